// FieldIO: the walks over a component's field list (Fields.h) that read a prefab's configured
// values, turn references into a copied tree and write the state dump.
//
// Field types: numbers, bool, std::string, enumerations (configured by number, from 0 to the
// value of the ADL-found constexpr function EnumMax(E{}); dumped by the ADL-found ToString),
// Vector2, Vector3 (configured from [x, y] with z 0), Color, Rect (dumped as [x, y, w, h]),
// Ref<GameObject> and Ref<T> of a component type T (configured by a reference to an object that
// carries a T; dumped as the object's name), and std::vector of any of these.
#pragma once

#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Config.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

namespace fields_detail {

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsRefVector : std::false_type {};
template <class T, class A>
struct IsRefVector<std::vector<Ref<T>, A>> : std::true_type {
    using Target = T;
};

/// The object a component reference names in the file, and its component of type T.
template <class T>
T* ReadComponent(const ConfigFields& fields, const char* key, GameObject* go) {
    if (!go) return nullptr;
    if constexpr (std::is_same_v<T, GameObject>) {
        return go;
    } else {
        T* c = go->GetComponent<T>();
        if (!c) fields.Fail(key, "the object \"" + go->name + "\" has no " + T::StaticTypeName());
        return c;
    }
}

template <class T>
void Read(const ConfigFields& fields, const char* key, T& out) {
    if constexpr (IsRef<T>::value) {
        using Target = typename IsRef<T>::Target;
        out = ReadComponent<Target>(fields, key, fields.Object(key));
    } else if constexpr (IsRefVector<T>::value) {
        using Target = typename IsRefVector<T>::Target;
        T refs;
        for (GameObject* go : fields.Objects(key))
            refs.push_back(ReadComponent<Target>(fields, key, go));
        out = std::move(refs);
    } else if constexpr (std::is_enum_v<T>) {
        int v = static_cast<int>(out);
        fields.Get(key, v);
        constexpr int kMax = EnumMax(T{});
        if (v < 0 || v > kMax) fields.Fail(key, "expected 0 to " + std::to_string(kMax));
        out = static_cast<T>(v);
    } else if constexpr (std::is_same_v<T, Vector3>) {
        Vector2 v;
        fields.Get(key, v);
        out = v;
    } else {
        fields.Get(key, out);
    }
}

}  // namespace fields_detail

/// A field's value as the state dump writes it.
template <class T>
nlohmann::json FieldJson(const T& value) {
    using fields_detail::IsRef;
    using fields_detail::IsVector;
    if constexpr (IsRef<T>::value) {
        // A reference is the name of the object it points at; null when empty or destroyed.
        const auto* target = value.get();
        if (!target) return nullptr;
        if constexpr (std::is_same_v<typename IsRef<T>::Target, GameObject>) {
            return target->name;
        } else {
            return target->gameObject() ? nlohmann::json(target->gameObject()->name)
                                        : nlohmann::json(nullptr);
        }
    } else if constexpr (IsVector<T>::value) {
        nlohmann::json list = nlohmann::json::array();
        for (const auto& item : value) list.push_back(FieldJson(item));
        return list;
    } else if constexpr (std::is_enum_v<T>) {
        return ToString(value);
    } else if constexpr (std::is_same_v<T, Vector3>) {
        return nlohmann::json::array({value.x, value.y, value.z});
    } else if constexpr (std::is_same_v<T, Rect>) {
        return nlohmann::json::array({value.x, value.y, value.width, value.height});
    } else {
        return nlohmann::json(value);
    }
}

/// Reads every configured field of `component` that the file sets; the others keep their
/// values. Throws ConfigError for a value of the wrong shape.
template <class C>
void ConfigureFields(C& component, const ConfigFields& fields) {
    ForEachField<C>([&](const char* name, auto member, auto flags) {
        if constexpr (IsConfiguredField(decltype(flags){}))
            if (fields.Has(name)) fields_detail::Read(fields, name, component.*member);
    });
}

/// After a tree was copied: every listed reference that points into the original tree points
/// into the copy instead.
template <class C>
void RemapFields(C& component, const CloneMap& map) {
    ForEachField<C>([&](const char*, auto member, auto) {
        auto& value = component.*member;
        using T = std::remove_reference_t<decltype(value)>;
        if constexpr (fields_detail::IsRef<T>::value) {
            value = map.Map(value.get());
        } else if constexpr (fields_detail::IsRefVector<T>::value) {
            for (auto& ref : value) ref = map.Map(ref.get());
        }
    });
}

/// Every dumped field under its own name.
template <class C>
nlohmann::json DumpFields(const C& component) {
    nlohmann::json out = nlohmann::json::object();
    ForEachField<C>([&](const char* name, auto member, auto flags) {
        if constexpr (IsDumpedField(decltype(flags){})) out[name] = FieldJson(component.*member);
    });
    return out;
}

}  // namespace engine

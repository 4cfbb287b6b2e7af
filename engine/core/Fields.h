// Fields: a component's fields listed once. A component lists its fields in a static member
// of its class:
//
//     template <class F>
//     static void Fields(F&& field) {
//         field("speed", &Mover::speed);                          // configured
//         field("target", &Mover::target);                        // a reference, remapped too
//         field("hits", &Mover::hits, engine::kFieldState);       // its own state
//         field("legacy", &Mover::legacy, engine::kFieldUnused);  // kept, nothing uses it
//     }
//
// and the walks over that list read a prefab's configured values (ConfigureFields in
// Configure), turn its references into a copied tree (RemapFields in Remap), write its member
// of the state dump (DumpFields; the three in FieldIO.h), and copy it (CopyFields, in a copy
// constructor that must leave its other members behind; a defaulted copy constructor copies
// every member anyway). A field added to the list takes part in all of them.
#pragma once

namespace engine {

/// How a listed field takes part: a set of the flags below, known when the walks are compiled
/// so that each walk is made only for the fields it touches. Flags combine with |.
template <unsigned Bits>
struct FieldFlags {
    static constexpr unsigned bits = Bits;
    template <unsigned Other>
    constexpr FieldFlags<Bits | Other> operator|(FieldFlags<Other>) const {
        return {};
    }
};

/// Read from prefab and scene files, copied with the component, dumped (no flag given).
inline constexpr FieldFlags<0> kFieldConfigured{};
/// The component's own state: never read from a file nor copied by CopyFields; dumped.
inline constexpr FieldFlags<1> kFieldState{};
/// Left out of the state dump.
inline constexpr FieldFlags<2> kFieldNoDump{};
/// Kept in the record because the design lists it; no operation reads it. Configured, copied
/// and dumped like any other field.
inline constexpr FieldFlags<4> kFieldUnused{};

/// A field that files configure and copies keep.
template <unsigned Bits>
constexpr bool IsConfiguredField(FieldFlags<Bits>) {
    return (Bits & kFieldState.bits) == 0;
}
template <unsigned Bits>
constexpr bool IsDumpedField(FieldFlags<Bits>) {
    return (Bits & kFieldNoDump.bits) == 0;
}

namespace fields_detail {

/// What a walk hands to Fields: `fn(name, member, flags)` for every entry, flags or not.
template <class Fn>
struct Visit {
    Fn fn;
    template <class Member>
    void operator()(const char* name, Member member) const {
        fn(name, member, kFieldConfigured);
    }
    template <class Member, unsigned Bits>
    void operator()(const char* name, Member member, FieldFlags<Bits> flags) const {
        fn(name, member, flags);
    }
};
template <class Fn>
Visit<Fn> Visitor(Fn fn) {
    return Visit<Fn>{fn};
}

}  // namespace fields_detail

/// Calls `fn(name, member, flags)` for every field `C` lists.
template <class C, class Fn>
void ForEachField(Fn fn) {
    C::Fields(fields_detail::Visitor(fn));
}

/// Copies every configured field of `from` into `to`.
template <class C>
void CopyFields(const C& from, C& to) {
    ForEachField<C>([&](const char*, auto member, auto flags) {
        if constexpr (IsConfiguredField(decltype(flags){})) to.*member = from.*member;
    });
}

}  // namespace engine

// TypeSlot: a small number for each type of a family (component types the scene indexes,
// module types the runtime looks up), handed out in the order the types are first asked for,
// so that per-type tables are plain vectors indexed by it.
#pragma once

namespace engine {

namespace type_slot_detail {
template <class Family>
int Next() {
    static int next = 0;
    return next++;
}
}  // namespace type_slot_detail

/// The slot of `T` among the types of `Family`: 0, 1, 2... process-wide.
template <class Family, class T>
int TypeSlot() {
    static const int slot = type_slot_detail::Next<Family>();
    return slot;
}

}  // namespace engine

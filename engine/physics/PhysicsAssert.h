// BS_PHYSICS_ASSERT: a precondition of the physics module, checked in debug builds. A broken
// one prints where and why and stops the program there, rather than going on with a record
// that points at the wrong ball. Release builds check nothing.
#pragma once

namespace engine::physics_detail {

/// Prints "physics: <message> (<condition>) at <file>:<line>" to stderr and aborts.
[[noreturn]] void AssertFailed(const char* condition, const char* message, const char* file,
                               int line);

}  // namespace engine::physics_detail

#ifdef NDEBUG
#define BS_PHYSICS_ASSERT(condition, message) static_cast<void>(sizeof((condition) ? 1 : 0))
#else
#define BS_PHYSICS_ASSERT(condition, message) \
    ((condition)                              \
         ? static_cast<void>(0)               \
         : ::engine::physics_detail::AssertFailed(#condition, message, __FILE__, __LINE__))
#endif

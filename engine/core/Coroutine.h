// The one place that includes the coroutine header, so that the same sources build with
// GCC's <coroutine> and with clang 14's libc++ 13, which only has <experimental/coroutine>.
#pragma once

#if __has_include(<coroutine>) && !defined(BALLSTREAM_EXPERIMENTAL_COROUTINE)
#include <coroutine>
namespace engine::co {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace engine::co
#else
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wdeprecated-experimental-coroutine"
#endif
#include <experimental/coroutine>
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
namespace engine::co {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace engine::co
#endif

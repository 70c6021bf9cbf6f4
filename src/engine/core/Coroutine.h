#pragma once
// The coroutine library types the tasks use, from wherever this toolchain keeps
// them. The web toolchain's libc++ has them only as <experimental/coroutine>; its
// compiler finds the promise machinery there by itself, so the few names the
// engine spells are brought into std and task code reads the same everywhere.
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
} // namespace std
#endif

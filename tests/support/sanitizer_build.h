// GRIDHOST_ASAN is defined when this build runs under AddressSanitizer,
// GRIDHOST_TSAN under ThreadSanitizer (GCC and clang say so differently):
// what cannot run beside them is skipped or arranged otherwise.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define GRIDHOST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GRIDHOST_ASAN 1
#endif
#endif

#if defined(__SANITIZE_THREAD__)
#define GRIDHOST_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define GRIDHOST_TSAN 1
#endif
#endif

// ThreadSanitizer hands a signal to the program's handler only when the
// thread next calls into the C library, and a script busy in Lua (`while
// true do end`) calls nothing: there the keys that cut such a script
// cannot act, and their tests are skipped.
#ifdef GRIDHOST_TSAN
constexpr bool kSignalsCutBusyScripts = false;
#else
constexpr bool kSignalsCutBusyScripts = true;
#endif

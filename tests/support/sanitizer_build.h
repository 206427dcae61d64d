// GRIDHOST_ASAN is defined when this build runs under AddressSanitizer
// (GCC and clang say so differently): what cannot run beside it is skipped
// or arranged otherwise.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define GRIDHOST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GRIDHOST_ASAN 1
#endif
#endif

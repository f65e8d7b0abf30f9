#pragma once
// Whether this build runs under AddressSanitizer (GCC says so with a macro, Clang with a feature
// test). The recycling heaps hand every block to the system allocator then, so the sanitizer
// still sees each allocation, and their tests skip what only a recycling heap does.

namespace engine {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

}  // namespace engine

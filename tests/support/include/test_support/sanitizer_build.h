#pragma once

// Whether this test is built with AddressSanitizer (scripts/sanitize-tests).

namespace StationTest {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool c_addressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool c_addressSanitizer = true;
#else
constexpr bool c_addressSanitizer = false;
#endif
#else
constexpr bool c_addressSanitizer = false;
#endif

} // namespace StationTest

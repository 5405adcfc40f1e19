// Time budgets of tests that measure how long something takes. They are set
// for the release build; sanitized debug builds run several times slower,
// and the faults these tests catch cost seconds or minutes either way.
#pragma once

namespace testsupport {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr long long kSlowBuildFactor = 4;
#else
inline constexpr long long kSlowBuildFactor = 1;
#endif

inline constexpr long long Budget(long long ms) { return ms * kSlowBuildFactor; }

} // namespace testsupport

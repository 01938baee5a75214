// Angles of the geometry tests.
#pragma once

namespace yrltest {

inline constexpr double kPi = 3.141592653589793;

}  // namespace yrltest

// Helpers of the tests of sorting and comparing functions.
#pragma once

namespace yrltest {

// -1, 0 or 1: the sign of a comparison's result, which only its sign promises.
inline int sign(int v) { return (v > 0) - (v < 0); }

// A qsort-style comparison of two ints.
inline int compare_ints(const void* a, const void* b) {
  const int x = *static_cast<const int*>(a);
  const int y = *static_cast<const int*>(b);
  return (x > y) - (x < y);
}

}  // namespace yrltest

// Helpers of the tests of the toolkit's local records and parameters.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>

namespace yrltest {

// The byte a record is filled with before a call, to see what the call leaves alone.
inline constexpr unsigned char kRecordFill = 0xAB;

// A record whose every byte is kRecordFill.
template <typename T>
T filled() {
  T record;
  std::memset(&record, kRecordFill, sizeof record);
  return record;
}

template <typename T>
bool same_bytes(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

inline std::u16string repeat(char16_t c, std::size_t n) { return std::u16string(n, c); }

}  // namespace yrltest

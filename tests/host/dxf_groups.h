// DXF files written by the tests, group by group.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace yrltest {

// The groups of a DXF file in order: each its code and its value.
using DxfGroups = std::vector<std::pair<int, std::string>>;

// The text of a DXF file: its groups, two lines each.
inline std::string dxf_text(const DxfGroups& groups) {
  std::string text;
  for (const auto& [code, value] : groups) text += std::to_string(code) + "\n" + value + "\n";
  return text;
}

}  // namespace yrltest

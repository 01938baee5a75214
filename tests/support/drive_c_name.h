// Windows names of POSIX paths on the stand-in's default drive table, where C: is "/".
#pragma once

#include <string>

namespace yrltest {

// "C:" and the path with its slashes turned to backslashes; nothing on disk is consulted.
inline std::string drive_c_name(const std::string& posix) {
  std::string name = "C:" + posix;
  for (char& c : name)
    if (c == '/') c = '\\';
  return name;
}

}  // namespace yrltest

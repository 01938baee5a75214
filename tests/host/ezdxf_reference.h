// python3-ezdxf as the reference of the DXF tests: a script run by /usr/bin/python3
// (YRL_EZDXF_PYTHON names another interpreter) that prints what ezdxf makes of a text or
// a file. Tests skip, saying why, where the interpreter has no ezdxf.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "tests/support/temp_dir.h"

namespace yrltest {

// What the script prints with argv[1] the path of a file holding input; nothing (why in
// why) when ezdxf is not there or the script fails.
inline std::optional<std::string> ezdxf_output(const std::string& script, const std::string& input,
                                               std::string& why) {
  const char* python = std::getenv("YRL_EZDXF_PYTHON");
  const std::string interpreter = python && *python ? python : "/usr/bin/python3";
  TempDir dir;
  std::ofstream(dir.file("script.py")) << "try:\n    import ezdxf\nexcept ImportError:\n    print('no-ezdxf')\n"
                                          "    raise SystemExit(0)\n"
                                       << script;
  std::ofstream(dir.file("input"), std::ios::binary) << input;
  const std::string command = "'" + interpreter + "' '" + dir.file("script.py") + "' '" + dir.file("input") + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    why = "cannot start " + interpreter;
    return std::nullopt;
  }
  std::string output;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  const int status = pclose(pipe);
  if (output.starts_with("no-ezdxf")) {
    why = interpreter + " has no ezdxf (apt-get install python3-ezdxf)";
    return std::nullopt;
  }
  if (status != 0) {
    why = "the ezdxf script failed: " + output;
    return std::nullopt;
  }
  return output;
}

}  // namespace yrltest

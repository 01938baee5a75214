// The application started in the stand-in host inside the benchmark program, as the
// application's tests start it: the run-time, toolkit and host in their load state, the
// host's function table and resources.
#pragma once

#include <string>
#include <vector>

#include "host/plugin/plugin_session.h"
#include "host/script/script.h"
#include "host/script/script_text.h"
#include "tests/support/runtime_test.h"
#include "tests/toolkit/toolkit_test.h"

namespace yrlbench {

struct AppSession {
  std::vector<win_export_entry> table;
  std::string text_dir;

  // Starts (or starts again) from the load state; false when the plug-in refused.
  bool start() {
    stop();
    yrltest::start_in_english();
    table = yrlhost::host_table_build();
    text_dir = yrlhost::session_defaults().text_dir;
    yrltest::StartArgs args;
    args.text_dir = text_dir.c_str();
    VynWchar error_text[64] = {};
    return yrltest::start_plugin(args, table, error_text) == 0;
  }
  void stop() {
    yrltest::reset_toolkit_state();
    yrltest::reset_runtime_state();
  }
  ~AppSession() { stop(); }
};

// Queues the user's actions, one a line, and runs them from the top level as a
// scenario does; the first script failure, or "" when every action ran as written.
inline std::string app_bench_user(const std::string& lines) {
  std::string error;
  for (std::size_t at = 0; at < lines.size();) {
    std::size_t end = lines.find('\n', at);
    if (end == std::string::npos) end = lines.size();
    const std::string line = lines.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && !yrlhost::script_push_text(line, error)) return line + ": " + error;
  }
  yrlhost::script_run();
  return yrlhost::script_failures().empty() ? std::string() : yrlhost::script_failures().front();
}

}  // namespace yrlbench

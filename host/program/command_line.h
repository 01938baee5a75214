// yrlhost's command line: the session the plug-in is started with and the scenario it
// runs, read from the program's arguments without starting anything.
#pragma once

#include <string>
#include <vector>

#include "host/plugin/plugin_session.h"

namespace yrlhost {

struct HostCommandLine {
  SessionOptions options;     // from session_defaults(); args holds the whole argv
  std::string scenario_path;  // "" for the embedded default scenario
  bool pictures = false;      // --svg was given
  std::string svg_dir;        // where the windows' pictures go
  bool help = false;          // --help came before anything wrong
  // Host calls refused on purpose (--refuse KEY:N, --refuse-next COUNT): the N-th call
  // of KEY in the run, counted from the plug-in's start, and the calls that follow it.
  struct Refusal {
    std::string key;
    int call = 0;
  };
  std::vector<Refusal> refusals;
  int refuse_next = 0;
  std::vector<std::string> save_paths;  // --save: where the current drawing is saved
  std::string call_counts_path;         // --call-counts: where each key's calls are counted
  int user_actions = -1;                // --user-actions: the actions run; -1 all
};

// Reads argv (argv[0] the program) into line, which starts from the session defaults.
// Options: --plugin, --version, --build, --text-dir, --scenario, --svg, --save (given again,
// one more path) and --call-counts take a text, --lang, --context, --refuse-next and
// --user-actions a whole number (the last two not below 0), --refuse (given again, one
// more key) a host function's key and the number of its call, KEY:N with N from 1; --help
// ends the reading. false for an unknown option, a missing value, a value that is no
// number or out of its range, or a key the host does not serve, with error
// "<reason>: <argument>".
bool host_command_line_parse(int argc, const char* const* argv, HostCommandLine& line,
                             std::string& error);

}  // namespace yrlhost

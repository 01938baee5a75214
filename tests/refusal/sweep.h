// The refusal sweep: runs a road (a scenario) with yrlhost once cleanly, then again with
// one of its host calls refused (yrlhost --refuse KEY:N), and judges each refused run:
// the user was told, or the road ended where the clean run ended, or where it stood
// before the command that met the refusal with the road's lines going on as they did; a
// run that differs silently, crashes or hangs fails. host/resources/README.md ("Refused host calls") gives the rules in full.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace yrlsweep {

// One road: a scenario file, and the name the sweep gives it (its file name without .txt).
struct Road {
  std::string name;
  std::string scenario;
};

// The folders whose *.txt scenarios the sweep runs: the roads that ship with the host
// (host/scenarios, every one of which the shipped-roads tests run) and the folders given.
// The one place a source of roads is added (the road generator's fixed seeds, written
// as scenario files into a folder, come in here).
std::vector<std::string> road_folders(const std::vector<std::string>& extra);
// The roads of the folders, by name (a name met twice keeps its first folder).
std::vector<Road> roads_of(const std::vector<std::string>& folders);

// How yrlhost is run.
struct Host {
  std::string program;  // yrlhost
  std::string plugin;   // the plug-in it loads
  std::chrono::milliseconds limit{60000};  // a run that takes longer hangs
};

// One run of yrlhost in a folder of its own (its working folder, the drawing saved there
// as road.drw with its parts beside it).
struct Run {
  bool hung = false;
  int signal = 0;     // the signal that ended it, 0 when it exited
  int exit_code = -1;
  std::string report;                          // what it printed
  std::map<std::string, std::string> saved;    // the saved files by name, with their bytes,
                                               // and config.yrl when the run wrote one
  std::map<std::string, std::size_t> counts;   // with count_calls: each key's calls
};

// A host call to refuse: the n-th call of key.
struct Call {
  std::string key;
  int n = 0;
  bool operator<(const Call& other) const { return std::tie(key, n) < std::tie(other.key, other.n); }
  bool operator==(const Call&) const = default;
};

// Runs road; with refuse.n > 0 the call is refused, and the refuse_next calls after it;
// with user_actions >= 0 only that many user actions run.
Run run_road(const Host& host, const Road& road, const Call& refuse, int refuse_next, int user_actions,
             bool count_calls);

// The state a run ended in: the files saved, and the models in session as the report
// lists them (their features, solids and drawing content).
std::string end_state(const Run& run);

// The events of a report that tell the user of a failure, each once per time it was
// told: a message whose key is not a prompt, a progress note or a success (generic
// errors and warnings included), an error dialog, an information window, a menu button
// shown unavailable, a start of the plug-in that failed.
std::vector<std::string> told_events(const std::string& report);

// Where a refusal fell in a run's events: the user actions taken up to it (the one in
// progress included) and the menu command in progress; found false when the report shows
// no refusal.
struct RefusalPlace {
  bool found = false;
  int actions = 0;  // user actions begun when the refusal fell
  int command = 0;  // the user action that began the menu command in progress (0: none)
};
RefusalPlace refusal_place(const std::string& report);

// The script failures of a report's events: the road's lines that met no such dialog or
// component.
int script_failure_count(const std::string& report);

enum class Verdict { told, same_end, as_before, not_reached, silent, crash, hang, bad_exit };
const char* verdict_name(Verdict verdict);
bool verdict_fails(Verdict verdict);

// The clean run of a road and the states it stood in before a given number of user
// actions (filled as they are asked for).
struct CleanRoad {
  Road road;
  Run run;
  std::string state;
  std::vector<std::string> told;
};

// Judges a refused run against the clean one; state_before(k) gives the state of the
// clean road after its first k user actions (the sweep asks for k at the top level,
// before a menu press). A run that stands as before the command but whose road's lines
// then failed more often than the clean run's is silent. detail says why.
Verdict judge(const CleanRoad& clean, const Run& refused,
              const std::function<std::string(int)>& state_before, std::string& detail);

// The runs a results file holds ("ROAD KEY N [+1] VERDICT ...", as the sweep writes them)
// and the singles among them that were told. A last line cut short by a stopped sweep is
// dropped from the file, so that lines added after it stand on lines of their own. A file
// that does not exist holds no runs; false when the file cannot be read or mended.
struct DoneRuns {
  std::set<std::tuple<std::string, Call, int>> runs;  // road, call, calls refused after it
  std::set<std::pair<std::string, Call>> told;
};
bool read_done_runs(const std::string& path, DoneRuns& done);

// A hash of a road's call, the same on every machine and run.
std::uint64_t call_hash(const std::string& road, const Call& call);

// Whether a call of a road is in the fixed sample: permille of the calls, chosen by a
// hash of road, key and n (the same on every machine and run).
bool in_sample(const std::string& road, const Call& call, int permille);

}  // namespace yrlsweep

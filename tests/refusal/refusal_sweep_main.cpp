// yrl_refusal_sweep: refuses the host calls of every road once, each in a run of its own,
// and judges each run (tests/refusal/sweep.h). Runs the fixed sample (the calls a hash
// picks, and the calls the sample file keeps) or every call; prints a line per failing
// run and a summary, and exits 1 when a run failed that the sample file does not know.
//
//   yrl_refusal_sweep [--all | --sample PERMILLE] [--jobs N] [--undo] [--road NAME]...
//                     [--roads-from DIR]... [--results FILE] [--limit-ms MS]
//                     [--sample-file FILE] [--host PATH] [--plugin PATH] [--resume]
//
// --undo runs once more each call whose refusal was told, with the call after it refused
// too (the first call of the path that undoes or reports the refusal). --resume goes on
// with a sweep stopped early: the runs the results file already holds are not run again,
// and the new ones are added to it (the same roads, host and plug-in assumed).
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "tests/refusal/sweep.h"

namespace {

using yrlsweep::Call;
using yrlsweep::CleanRoad;
using yrlsweep::Verdict;

struct Options {
  bool all = false;
  int permille = 10;
  int jobs = 2;
  bool undo = false;
  std::vector<std::string> only_roads;
  std::vector<std::string> extra_folders;
  std::string results;
  bool resume = false;
  std::string sample_file = YRL_REFUSAL_SAMPLE_FILE;
  yrlsweep::Host host{YRL_HOST_PROGRAM_PATH, YRL_PLUGIN_PATH};
};

// The calls the sample file names: "keep ROAD KEY N" (always run), "known ROAD KEY N" (run,
// but a failure there is a known fault, repaired elsewhere) and "open ROAD KEY N" (run, a
// failure there is a fault found and not repaired yet).
struct SampleFile {
  std::set<std::pair<std::string, Call>> keep, known, open;
};

bool read_sample_file(const std::string& path, SampleFile& sample) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string kind, road;
    Call call;
    if (!(words >> kind) || kind.starts_with("#")) continue;
    if (!(words >> road >> call.key >> call.n) || (kind != "keep" && kind != "known" && kind != "open")) {
      std::fprintf(stderr, "yrl_refusal_sweep: %s: not a line of the sample: %s\n", path.c_str(), line.c_str());
      return false;
    }
    (kind == "keep" ? sample.keep : kind == "known" ? sample.known : sample.open).insert({road, call});
  }
  return true;
}

bool read_options(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    const bool has_value = i + 1 < argc;
    if (option == "--all") options.all = true;
    else if (option == "--undo") options.undo = true;
    else if (option == "--resume") options.resume = true;
    else if (option == "--sample" && has_value) options.permille = std::atoi(argv[++i]);
    else if (option == "--jobs" && has_value) options.jobs = std::max(1, std::atoi(argv[++i]));
    else if (option == "--road" && has_value) options.only_roads.push_back(argv[++i]);
    else if (option == "--roads-from" && has_value) options.extra_folders.push_back(argv[++i]);
    else if (option == "--results" && has_value) options.results = argv[++i];
    else if (option == "--sample-file" && has_value) options.sample_file = argv[++i];
    else if (option == "--limit-ms" && has_value) options.host.limit = std::chrono::milliseconds(std::atoi(argv[++i]));
    else if (option == "--host" && has_value) options.host.program = argv[++i];
    else if (option == "--plugin" && has_value) options.host.plugin = argv[++i];
    else {
      std::fprintf(stderr, "yrl_refusal_sweep: bad option: %s\n", option.c_str());
      return false;
    }
  }
  if (options.resume && options.results.empty()) {
    std::fprintf(stderr, "yrl_refusal_sweep: --resume needs --results FILE\n");
    return false;
  }
  return true;
}


// One refused run to make.
struct Task {
  std::size_t road;  // index into the clean roads
  Call call;
  int refuse_next = 0;
};

// The clean roads' states before k user actions, made once each as they are asked for.
class StatesBefore {
 public:
  StatesBefore(const yrlsweep::Host& host, const std::vector<CleanRoad>& roads) : host_(host), roads_(roads) {}
  std::string get(std::size_t road, int actions) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      auto found = states_.find({road, actions});
      if (found != states_.end()) return found->second;
    }
    const yrlsweep::Run run = yrlsweep::run_road(host_, roads_[road].road, Call{}, 0, actions, false);
    std::string state = yrlsweep::end_state(run);
    std::lock_guard<std::mutex> lock(mutex_);
    return states_.emplace(std::make_pair(road, actions), std::move(state)).first->second;
  }

 private:
  const yrlsweep::Host& host_;
  const std::vector<CleanRoad>& roads_;
  std::mutex mutex_;
  std::map<std::pair<std::size_t, int>, std::string> states_;
};

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!read_options(argc, argv, options)) return 2;
  SampleFile sample;
  if (!read_sample_file(options.sample_file, sample)) {
    std::fprintf(stderr, "yrl_refusal_sweep: cannot read the sample file %s\n", options.sample_file.c_str());
    return 2;
  }
  const auto started = std::chrono::steady_clock::now();
  // Under the address sanitizer, a leak ends yrlhost with a failure of its own: the sweep
  // judges what the user is told and where the road ends, the test programs judge leaks.
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::string no_leaks = std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "detect_leaks=0";
  setenv("ASAN_OPTIONS", no_leaks.c_str(), 1);

  // The clean runs.
  std::vector<CleanRoad> roads;
  bool clean_ok = true;
  std::size_t calls = 0;
  for (const yrlsweep::Road& road : yrlsweep::roads_of(yrlsweep::road_folders(options.extra_folders))) {
    if (!options.only_roads.empty() &&
        std::find(options.only_roads.begin(), options.only_roads.end(), road.name) == options.only_roads.end())
      continue;
    CleanRoad clean{road, yrlsweep::run_road(options.host, road, Call{}, 0, -1, true), "", {}};
    if (clean.run.hung || clean.run.signal != 0 || clean.run.exit_code != 0 || clean.run.counts.empty()) {
      std::printf("road %s: the clean run failed (exit %d, signal %d%s)\n", road.name.c_str(), clean.run.exit_code,
                  clean.run.signal, clean.run.hung ? ", hung" : "");
      clean_ok = false;
      continue;
    }
    clean.state = yrlsweep::end_state(clean.run);
    clean.told = yrlsweep::told_events(clean.run.report);
    for (const auto& [key, count] : clean.run.counts) calls += count;
    roads.push_back(std::move(clean));
  }

  yrlsweep::DoneRuns already;
  if (options.resume && !yrlsweep::read_done_runs(options.results, already)) {
    std::fprintf(stderr, "yrl_refusal_sweep: cannot read the results file %s\n", options.results.c_str());
    return 2;
  }

  // The calls to refuse (on --resume, those not run yet, and the pairs of told singles
  // whose second run is not there yet).
  std::vector<Task> tasks;
  std::size_t kept_runs = 0;
  std::set<std::pair<std::string, Call>> listed;
  for (std::size_t r = 0; r < roads.size(); ++r) {
    for (const auto& [key, count] : roads[r].run.counts) {
      for (std::size_t n = 1; n <= count; ++n) {
        const Call call{key, static_cast<int>(n)};
        const std::pair<std::string, Call> named{roads[r].road.name, call};
        if (options.all || yrlsweep::in_sample(roads[r].road.name, call, options.permille) || sample.keep.count(named) ||
            sample.known.count(named) || sample.open.count(named)) {
          listed.insert(named);
          const bool single_done = already.runs.count({named.first, call, 0}) != 0;
          if (!single_done) tasks.push_back({r, call, 0});
          else ++kept_runs;
          if (!options.undo || !already.told.count(named)) continue;
          if (!already.runs.count({named.first, call, 1})) tasks.push_back({r, call, 1});
          else ++kept_runs;
        }
      }
    }
  }
  for (const auto* set : {&sample.keep, &sample.known, &sample.open})
    for (const auto& named : *set)
      if (!listed.count(named) && (options.only_roads.empty() || std::find(options.only_roads.begin(),
                                                                          options.only_roads.end(), named.first) !=
                                                                    options.only_roads.end()))
        std::printf("sample file: %s %s %d is no call of the clean run\n", named.first.c_str(),
                    named.second.key.c_str(), named.second.n);

  // In an order that spreads every road over the whole sweep (the same in every run), so
  // that a sweep stopped early has met every road alike.
  std::stable_sort(tasks.begin(), tasks.end(), [&](const Task& a, const Task& b) {
    return yrlsweep::call_hash(roads[a.road].road.name, a.call) < yrlsweep::call_hash(roads[b.road].road.name, b.call);
  });
  std::printf("roads %zu, calls counted %zu, refused runs to run %zu", roads.size(), calls, tasks.size());
  if (options.resume) std::printf(" (%zu runs of the results file kept)", kept_runs);
  std::printf("\n");
  std::fflush(stdout);

  // The runs, on jobs threads; a told refusal adds its run with the next call refused.
  StatesBefore states(options.host, roads);
  std::mutex mutex;
  std::size_t next = 0, done = 0;
  std::map<std::string, std::size_t> verdicts;
  std::size_t failures = 0, known_failures = 0;
  std::FILE* results = options.results.empty() ? nullptr : std::fopen(options.results.c_str(), options.resume ? "a" : "w");
  auto worker = [&] {
    for (;;) {
      Task task;
      {
        std::lock_guard<std::mutex> lock(mutex);
        if (next >= tasks.size()) return;
        task = tasks[next++];
      }
      const CleanRoad& clean = roads[task.road];
      const yrlsweep::Run run = yrlsweep::run_road(options.host, clean.road, task.call, task.refuse_next, -1, false);
      std::string detail;
      const Verdict verdict =
          yrlsweep::judge(clean, run, [&](int actions) { return states.get(task.road, actions); }, detail);
      const char* known = sample.known.count({clean.road.name, task.call})  ? " (known)"
                          : sample.open.count({clean.road.name, task.call}) ? " (open)"
                                                                            : "";
      std::lock_guard<std::mutex> lock(mutex);
      ++done;
      const std::string name = std::string(verdict_name(verdict)) + (task.refuse_next ? " (+1)" : "");
      ++verdicts[name];
      char line[1024];
      std::snprintf(line, sizeof line, "%s %s %d%s %s%s %s\n", clean.road.name.c_str(), task.call.key.c_str(),
                    task.call.n, task.refuse_next ? " +1" : "", verdict_name(verdict),
                    verdict_fails(verdict) ? known : "", detail.c_str());
      if (results) std::fputs(line, results);
      if (verdict_fails(verdict)) {
        std::fputs(line, stdout);
        std::fflush(stdout);
        ++(*known ? known_failures : failures);
      }
      // Next in line, so that a sweep stopped early has its pairs beside its singles.
      if (options.undo && verdict == Verdict::told && task.refuse_next == 0)
        tasks.insert(tasks.begin() + static_cast<std::ptrdiff_t>(next), Task{task.road, task.call, 1});
      if (done % 1000 == 0) {
        std::fprintf(stderr, "%zu runs, %lld s\n", done,
                     static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(
                                                std::chrono::steady_clock::now() - started)
                                                .count()));
        if (results) std::fflush(results);
      }
    }
  };
  std::vector<std::thread> threads;
  for (int j = 0; j < options.jobs; ++j) threads.emplace_back(worker);
  for (std::thread& thread : threads) thread.join();
  if (results) std::fclose(results);

  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started).count();
  std::printf("runs %zu in %lld s:", done, static_cast<long long>(seconds));
  for (const auto& [name, count] : verdicts) std::printf(" %s %zu,", name.c_str(), count);
  std::printf(" failures %zu, known or open failures %zu\n", failures, known_failures);
  return failures == 0 && clean_ok ? 0 : 1;
}

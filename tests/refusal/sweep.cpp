#include "tests/refusal/sweep.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "tests/support/temp_dir.h"

namespace yrlsweep {

std::vector<std::string> road_folders(const std::vector<std::string>& extra) {
  std::vector<std::string> folders = {YRL_SCENARIO_DIR};
  folders.insert(folders.end(), extra.begin(), extra.end());
  return folders;
}

std::vector<Road> roads_of(const std::vector<std::string>& folders) {
  std::map<std::string, std::string> found;
  for (const std::string& folder : folders) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (entry.path().extension() != ".txt") continue;
      found.emplace(entry.path().stem().string(), entry.path().string());
    }
  }
  std::vector<Road> roads;
  for (const auto& [name, path] : found) roads.push_back({name, path});
  return roads;
}

namespace {

// Runs argv in folder with its output to folder/report; the run's end. The sweep runs
// several at once from threads. posix_spawn starts the child without copying this large,
// many-threaded process's page tables as fork would: that copy cost the sweep a quarter
// of its time.
Run run_process(const std::vector<std::string>& argv, const std::string& folder, std::chrono::milliseconds limit) {
  Run run;
  const std::string report = folder + "/report";
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return run;
  const bool actions_made =
      posix_spawn_file_actions_addopen(&actions, 1, report.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644) == 0 &&
      posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0) == 0 &&
      posix_spawn_file_actions_addchdir_np(&actions, folder.c_str()) == 0;
  pid_t pid = -1;
  const int spawned = actions_made ? posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) : -1;
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return run;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  for (;;) {
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      run.hung = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (!run.hung) {
    if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    if (WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
  }
  run.report = yrltest::read_file(report);
  return run;
}

}  // namespace

Run run_road(const Host& host, const Road& road, const Call& refuse, int refuse_next, int user_actions,
             bool count_calls) {
  yrltest::TempDir folder;
  std::filesystem::create_directory(folder.file("saved"));
  std::vector<std::string> argv = {host.program, "--plugin", host.plugin, "--scenario",
                                   std::filesystem::absolute(road.scenario).string(), "--save",
                                   folder.file("saved/road.drw")};
  if (refuse.n > 0) {
    argv.insert(argv.end(), {"--refuse", refuse.key + ":" + std::to_string(refuse.n)});
    if (refuse_next > 0) argv.insert(argv.end(), {"--refuse-next", std::to_string(refuse_next)});
  }
  if (user_actions >= 0) argv.insert(argv.end(), {"--user-actions", std::to_string(user_actions)});
  if (count_calls) argv.insert(argv.end(), {"--call-counts", folder.file("counts")});
  Run run = run_process(argv, folder.path(), host.limit);
  run.saved = yrltest::folder_files(folder.file("saved"));
  // The preferences the run saved (the working folder's config.yrl) are part of its end.
  if (std::filesystem::exists(folder.file("config.yrl")))
    run.saved["config.yrl"] = yrltest::read_file(folder.file("config.yrl"));
  // The run's own folder named in its report (a section's error report) reads alike in
  // every run.
  for (std::size_t at = run.report.find(folder.path()); at != std::string::npos;
       at = run.report.find(folder.path(), at))
    run.report.replace(at, folder.path().size(), "<run>");
  if (count_calls) {
    std::istringstream counts(yrltest::read_file(folder.file("counts")));
    std::string key;
    std::size_t count = 0;
    while (counts >> key >> count) run.counts[key] = count;
  }
  return run;
}

namespace {

// A saved file as the state compares it: its lines, but a drawing's external data as the
// set of its classes and records ("class C", "class C slot S ..." each, sorted), in
// whatever order they were made.
std::string saved_file_state(const std::string& bytes) {
  std::string state, record_class;
  std::vector<std::string> records;
  bool in_records = false;
  std::istringstream in(bytes);
  for (std::string line; std::getline(in, line);) {
    if (in_records && line.starts_with("class ")) {
      record_class = line;
      records.push_back(line);  // a class without slots is part of the data too
      continue;
    }
    if (in_records && line.starts_with("slot ")) {
      records.push_back(record_class + " " + line);
      continue;
    }
    if (in_records) {
      std::sort(records.begin(), records.end());
      for (const std::string& record : records) state += record + "\n";
      records.clear();
      in_records = false;
    }
    in_records = line.starts_with("extdata ");
    state += line + "\n";
  }
  std::sort(records.begin(), records.end());
  for (const std::string& record : records) state += record + "\n";
  return state;
}

}  // namespace

std::string end_state(const Run& run) {
  std::string state;
  for (const auto& [name, bytes] : run.saved) state += "file " + name + "\n" + saved_file_state(bytes) + "\n";
  const std::size_t models = run.report.find("\nmodels:\n");
  if (models != std::string::npos) {
    std::size_t end = run.report.find("\nnot available:", models);
    if (end == std::string::npos) end = run.report.find("\nscript failures:", models);
    state += run.report.substr(models, end == std::string::npos ? std::string::npos : end - models);
  }
  return state;
}

namespace {

// The lines of the report's events, without their indent; continuation lines left out.
std::vector<std::string> event_lines(const std::string& report) {
  std::vector<std::string> lines;
  std::istringstream in(report);
  std::string line;
  bool in_events = false;
  while (std::getline(in, line)) {
    if (line == "events:") {
      in_events = true;
      continue;
    }
    if (!in_events) continue;
    if (!line.starts_with("  ")) break;
    if (line.starts_with("    ")) continue;
    lines.push_back(line.substr(2));
  }
  return lines;
}

// The keys of the messages that tell no failure: prompts, progress notes, successes and
// questions.
bool neutral_message_key(const std::string& key) {
  static const char* const keys[] = {"YRL_SAVED_CONFIG",      "YRL_ADD_REMOVE_PROMPT",      "YRL_ENT_VIEW_VALIDATE",
                                     "YRL_MDL_CREATE",        "YRL_MDL_CREATE_SET",         "YRL_FEAT_PROCESSING",
                                     "YRL_FEAT_SOLVING_SECTION", "YRL_FEAT_DTMPNT_ENTS_SELECT", "YRL_FEAT_DTM_CURVES",
                                     "YRL_SELECT_LAYER",      "YRL_SELECT_VIEWNAME"};
  if (std::find(std::begin(keys), std::end(keys), key) != std::end(keys)) return true;
  return key.ends_with("_PROMPT") || key.ends_with("_CONFIRM");
}

}  // namespace

std::vector<std::string> told_events(const std::string& report) {
  std::vector<std::string> told;
  std::istringstream in(report);
  std::string first;
  std::getline(in, first);
  if (first.starts_with("status: ") && first != "status: 0") told.push_back(first);
  for (const std::string& event : event_lines(report)) {
    if (event.starts_with("dialog error shown") || event.starts_with("information window:") ||
        (event.starts_with("script failure: ") && event.ends_with(" is not available (access state 0)"))) {
      // The last: a command the menu shows greyed, which the user sees before pressing it.
      told.push_back(event);
    } else if (event.starts_with("message: ")) {
      const std::string text = event.substr(9);
      std::string key;
      if (text.ends_with("]") && text.rfind(" [") != std::string::npos) {
        key = text.substr(text.rfind(" [") + 2);
        key.pop_back();
      } else if (text.starts_with("YRLFORM ")) {
        // A generic key carries its text: its second word says what it is.
        if (text.starts_with("YRLFORM ERROR") || text.starts_with("YRLFORM WARN")) told.push_back(event);
        continue;
      } else {
        key = text.substr(0, text.find(' '));  // a key without text
      }
      if (!neutral_message_key(key)) told.push_back(event);
    }
  }
  return told;
}

RefusalPlace refusal_place(const std::string& report) {
  RefusalPlace place;
  for (const std::string& event : event_lines(report)) {
    if (event.starts_with("user: ")) {
      ++place.actions;
      if (event.starts_with("user: menu ")) place.command = place.actions;
    } else if (event.starts_with("host refused ")) {
      place.found = true;
      return place;
    }
  }
  return place;
}

int script_failure_count(const std::string& report) {
  int count = 0;
  for (const std::string& event : event_lines(report))
    if (event.starts_with("script failure: ")) ++count;
  return count;
}

const char* verdict_name(Verdict verdict) {
  switch (verdict) {
    case Verdict::told: return "told";
    case Verdict::same_end: return "same-end";
    case Verdict::as_before: return "as-before";
    case Verdict::not_reached: return "not-reached";
    case Verdict::silent: return "SILENT";
    case Verdict::crash: return "CRASH";
    case Verdict::hang: return "HANG";
    case Verdict::bad_exit: return "BAD-EXIT";
  }
  return "?";
}

bool verdict_fails(Verdict verdict) {
  return verdict == Verdict::silent || verdict == Verdict::crash || verdict == Verdict::hang ||
         verdict == Verdict::bad_exit;
}

Verdict judge(const CleanRoad& clean, const Run& refused, const std::function<std::string(int)>& state_before,
              std::string& detail) {
  if (refused.hung) return Verdict::hang;
  if (refused.signal != 0) {
    detail = "signal " + std::to_string(refused.signal);
    return Verdict::crash;
  }
  if (refused.exit_code != 0 && refused.exit_code != 1) {
    detail = "exit " + std::to_string(refused.exit_code);
    return Verdict::bad_exit;
  }
  const RefusalPlace place = refusal_place(refused.report);
  if (!place.found) return Verdict::not_reached;
  // Told: a telling event the clean run does not have (each counted as often as it came).
  std::vector<std::string> told = told_events(refused.report);
  std::vector<std::string> clean_told = clean.told;
  std::sort(told.begin(), told.end());
  std::sort(clean_told.begin(), clean_told.end());
  std::vector<std::string> added;
  std::set_difference(told.begin(), told.end(), clean_told.begin(), clean_told.end(), std::back_inserter(added));
  if (!added.empty()) {
    detail = added.front();
    return Verdict::told;
  }
  const std::string state = end_state(refused);
  if (state == clean.state) return Verdict::same_end;
  // The command in progress changed nothing, and no later one did: the state before its
  // menu press (a run cut there stands at the top level, no dialog open). That passes
  // only when the road's lines went on as they did: a line that failed after the refusal
  // met a dialog the user was not told of (one that did not open, or another one), a
  // silent dead end.
  if (state == state_before(std::max(place.command - 1, 0))) {
    detail = "as before user action " + std::to_string(std::max(place.command, 1));
    if (script_failure_count(refused.report) <= script_failure_count(clean.run.report)) return Verdict::as_before;
    detail += ", and the road's lines then failed";
    return Verdict::silent;
  }
  detail = "during user action " + std::to_string(place.actions);
  return Verdict::silent;
}

std::uint64_t call_hash(const std::string& road, const Call& call) {
  // FNV-1a, 64 bits.
  std::uint64_t hash = 14695981039346656037ull;
  for (char c : road + " " + call.key + " " + std::to_string(call.n)) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

bool in_sample(const std::string& road, const Call& call, int permille) {
  return static_cast<int>(call_hash(road, call) % 1000) < permille;
}

bool read_done_runs(const std::string& path, DoneRuns& done) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return true;  // nothing run yet
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  const std::size_t whole = text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1;
  if (whole != text.size()) {
    text.resize(whole);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!(out << text) || !out.flush()) return false;
  }
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string road, word;
    Call call;
    if (!(words >> road >> call.key >> call.n >> word)) continue;
    int next = 0;
    if (word == "+1") {
      next = 1;
      if (!(words >> word)) continue;
    }
    done.runs.insert({road, call, next});
    if (next == 0 && word == yrlsweep::verdict_name(Verdict::told)) done.told.insert({road, call});
  }
  return true;
}

}  // namespace yrlsweep

// Benchmark folders that leave nothing behind, and reference programs run to their end.
#include "bench/support/bench_files.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

extern char** environ;

namespace yrlbench {
namespace {

// The folders to remove at exit. Plain data: still there when the exit handler runs,
// whatever static objects are gone by then.
constexpr int folders_max = 32;
constexpr std::size_t folder_path_max = 4096;
char folders[folders_max][folder_path_max];
int folder_count = 0;

void folders_remove() {
  for (int i = 0; i < folder_count; ++i) {
    std::error_code ignored;
    std::filesystem::remove_all(folders[i], ignored);
  }
}

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "benchmark: %s\n", why.c_str());
  std::abort();
}

// Starts a shell that waits for the end of a pipe whose only writer is this process,
// then removes path: it runs when the process is gone, however it ended. The shell has
// a process group of its own and ignores the terminal's signals, so that the ^C that
// cuts the benchmark short does not end it too.
void removal_watcher_start(const char* path) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) fail("no pipe for the folder's watcher");
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[0], 0);
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  const char* argv[] = {"sh", "-c", "trap '' INT HUP TERM QUIT; read _; rm -rf -- \"$1\"", "sh", path, nullptr};
  pid_t pid = 0;
  const int error = posix_spawn(&pid, "/bin/sh", &actions, &attributes, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(ends[0]);
  if (error != 0) fail(std::string("cannot start the folder's watcher: ") + std::strerror(error));
  // The write end stays open, unseen by the programs this one runs, until the end.
}

}  // namespace

std::string bench_folder_make(const std::string& name) {
  if (folder_count == folders_max) fail("too many benchmark folders");
  std::error_code error;
  std::filesystem::path base = std::filesystem::temp_directory_path(error);
  if (error) base = "/tmp";
  std::string pattern = (base / ("yrl-" + name + "-XXXXXX")).string();
  if (pattern.size() >= folder_path_max || !::mkdtemp(pattern.data())) fail("cannot make " + pattern);
  std::snprintf(folders[folder_count], folder_path_max, "%s", pattern.c_str());
  if (folder_count++ == 0) std::atexit(folders_remove);
  removal_watcher_start(folders[folder_count - 1]);
  return pattern;
}

void bench_file_write(const std::string& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) fail("cannot write " + path);
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (std::fclose(file) != 0 || !written) fail("cannot write " + path);
}

BenchRun bench_program_run(const std::vector<std::string>& argv, const std::string& folder) {
  BenchRun run;
  // The program's exit code and peak come through yrl_bench_peak, in a file of its own.
  static const std::string results = bench_folder_make("bench-runs");
  static int runs = 0;
  const std::string result = results + "/run" + std::to_string(++runs);
  int output[2];
  if (::pipe2(output, O_CLOEXEC) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, output[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  std::vector<char*> args = {const_cast<char*>(YRL_BENCH_PEAK_PROGRAM), const_cast<char*>(result.c_str())};
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int error = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(output[1]);
  if (error != 0) {
    ::close(output[0]);
    return run;
  }
  char buffer[65536];
  for (ssize_t n; (n = ::read(output[0], buffer, sizeof buffer)) != 0;) {
    if (n > 0) run.output.append(buffer, static_cast<std::size_t>(n));
    else if (errno != EINTR) break;
  }
  ::close(output[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return run;
  if (std::FILE* file = std::fopen(result.c_str(), "r")) {
    long peak_kb = 0;
    if (std::fscanf(file, "%d %ld", &run.exit_code, &peak_kb) != 2) run.exit_code = -1;
    run.peak_resident_bytes = static_cast<long long>(peak_kb) * 1024;
    std::fclose(file);
    std::remove(result.c_str());
  }
  return run;
}

}  // namespace yrlbench

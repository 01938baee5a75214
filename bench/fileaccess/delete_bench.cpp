// Deleting a flat directory of n empty files through the file layer (delete_directory),
// alone and after pfa_check_dir_deletable, beside the plain POSIX loop that unlinks the
// same files. The directory was last changed an hour ago, so that the directory cache
// trusts the listing it keeps. n runs from 5,000 to 80,000: us_per_entry stays the same
// when deleting n entries costs n times one.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <time.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/support/bench_files.h"
#include "fileaccess/core/pfa.h"
#include "fileaccess/core/pfadir.h"
#include "fileaccess/names/fnversion.h"
#include "platform/w32/winpath.h"

namespace {

const std::string& folder() {
  static const std::string path = yrlbench::bench_folder_make("delete-bench");
  return path;
}

// Makes the directory "d" of n empty files, last changed an hour ago; its POSIX path.
std::string make_flat(long n) {
  const std::string dir = folder() + "/d";
  if (::mkdir(dir.c_str(), 0755) != 0) std::abort();
  for (long i = 0; i < n; ++i) {
    const std::string name = dir + "/entry_" + std::to_string(i) + ".txt";
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) std::abort();
    ::close(fd);
  }
  timespec hour_ago[2];
  clock_gettime(CLOCK_REALTIME, &hour_ago[0]);
  hour_ago[0].tv_sec -= 3600;
  hour_ago[1] = hour_ago[0];
  if (utimensat(AT_FDCWD, dir.c_str(), hour_ago, 0) != 0) std::abort();
  return dir;
}

std::string windows(const std::string& posix) {
  char out[4096];
  if (!w32::w32_windows_path_from_posix(posix.c_str(), out, sizeof out)) std::abort();
  return out;
}

// The processor time of this process, in seconds.
double cpu_seconds() {
  timespec now;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// us_per_entry: the processor time of one run over its n entries, in microseconds.
void finish(benchmark::State& state, long n, double seconds) {
  state.counters["us_per_entry"] =
      seconds / static_cast<double>(state.iterations()) / static_cast<double>(n) * 1e6;
  state.SetItemsProcessed(state.iterations() * n);
}

void run_delete(benchmark::State& state, bool check_first) {
  const long n = state.range(0);
  double seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string dir = windows(make_flat(n));
    state.ResumeTiming();
    const double start = cpu_seconds();
    if (check_first) {
      vek::VynFile* handle = vek::pfa_alloc_dir(dir.c_str());
      int checked = handle ? vek::pfa_check_dir_deletable(handle) : -1;
      vek::pfa_free_vyn_file(&handle);
      if (checked != 0) state.SkipWithError("the check refused the directory");
    }
    if (vek::delete_directory(dir.c_str(), 0) != 1) state.SkipWithError("delete failed");
    seconds += cpu_seconds() - start;
  }
  finish(state, n, seconds);
}

void BM_DeleteDirectory(benchmark::State& state) { run_delete(state, false); }
void BM_CheckThenDeleteDirectory(benchmark::State& state) { run_delete(state, true); }

// The reference: the names read with readdir, each unlinked, then the directory removed.
void BM_PosixUnlinkLoop(benchmark::State& state) {
  const long n = state.range(0);
  double seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string dir = make_flat(n);
    state.ResumeTiming();
    const double start = cpu_seconds();
    std::vector<std::string> names;
    DIR* stream = ::opendir(dir.c_str());
    while (const dirent* e = ::readdir(stream))
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
        names.emplace_back(e->d_name);
    ::closedir(stream);
    for (const std::string& name : names) ::unlink((dir + "/" + name).c_str());
    if (::rmdir(dir.c_str()) != 0) state.SkipWithError("rmdir failed");
    seconds += cpu_seconds() - start;
  }
  finish(state, n, seconds);
}

void sizes(benchmark::internal::Benchmark* b) {
  for (long n : {5000L, 10000L, 20000L, 40000L, 80000L}) b->Arg(n);
  b->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime();
}

BENCHMARK(BM_DeleteDirectory)->Apply(sizes);
BENCHMARK(BM_CheckThenDeleteDirectory)->Apply(sizes);
BENCHMARK(BM_PosixUnlinkLoop)->Apply(sizes);

}  // namespace

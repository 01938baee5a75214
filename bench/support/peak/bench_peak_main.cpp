// yrl_bench_peak RESULT PROGRAM [ARG...]: runs PROGRAM with its arguments, its standard
// streams this one's, and writes into the file RESULT "<exit code> <peak kB>": the exit
// code (-1 when it did not exit) and the most memory it held resident at once (its
// ru_maxrss). A program started by a large process counts the memory of its starter in
// its peak (the starter's pages are its own until it execs), so the benchmarks start
// what they measure through this small program.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>

extern char** environ;

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: yrl_bench_peak RESULT PROGRAM [ARG...]\n");
    return 2;
  }
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[2], nullptr, nullptr, argv + 2, environ) != 0) return 127;
  int status = 0;
  struct rusage usage {};
  while (wait4(pid, &status, 0, &usage) < 0)
    if (errno != EINTR) return 127;
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::FILE* result = std::fopen(argv[1], "w");
  if (!result || std::fprintf(result, "%d %ld\n", code, usage.ru_maxrss) < 0 || std::fclose(result) != 0) return 127;
  return code < 0 ? 128 : code;
}

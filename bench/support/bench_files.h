// The files a benchmark program makes: folders under the temporary folder that are
// removed when the program ends, also when it is cut short, and the programs it runs as
// its references.
#pragma once

#include <string>
#include <vector>

namespace yrlbench {

// A new, empty folder named /tmp/yrl-<name>-XXXXXX (under $TMPDIR when set). It is
// removed with its content when the program exits; a watcher process (in a process
// group of its own, deaf to the terminal's signals) removes it when the program ends
// any other way: interrupted, killed or crashed. Aborts the program when no folder can
// be made.
std::string bench_folder_make(const std::string& name);

// Writes bytes into the file at path, replacing it; aborts the program when it cannot.
void bench_file_write(const std::string& path, const std::string& bytes);

// What a program run to its end did: its exit status (-1 when it did not exit, as when
// a signal ended it or it could not be started), its standard output, and the most
// memory it held resident at once (ru_maxrss), in bytes: its own, not counting the
// benchmark program's (it is started through the small program yrl_bench_peak).
struct BenchRun {
  int exit_code = -1;
  std::string output;
  long long peak_resident_bytes = 0;
};

// Runs a program (argv[0] is its path) in folder (the current one when empty), its
// standard input and error stream /dev/null, and waits for it.
BenchRun bench_program_run(const std::vector<std::string>& argv, const std::string& folder = "");

}  // namespace yrlbench

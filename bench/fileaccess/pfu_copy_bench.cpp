// Copying a file with pfu_copy beside a plain read/write loop of the same 512-byte
// blocks on POSIX descriptors.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/bench_files.h"
#include "fileaccess/backends/pfu.h"

namespace {

// One 64 MiB source file is made on first use and shared by both benchmarks. Each benchmark copies
// it three times to a target of its own. Throughput comes from the fixed file size, not from the
// bytes actually copied.
constexpr std::size_t kFileBytes = 64u << 20;  // 64 MB: a few seconds a run here
constexpr std::size_t kBlock = 512;

// The source, in a folder removed when the program ends.
const std::string& source_path() {
  // Static local initialisation runs this lambda only once, so later calls just return the path.
  // Sixty-four writes of one 1 MiB chunk fill exactly kFileBytes.
  static const std::string path = [] {
    const std::string name = yrlbench::bench_folder_make("pfu-bench") + "/source.bin";
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) std::abort();
    std::vector<char> chunk(1 << 20);
    // Byte i is the low eight bits of i*31, a repeating pattern rather than a file of zeros.
    for (std::size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<char>(i * 31);
    for (std::size_t done = 0; done < kFileBytes; done += chunk.size())
      if (::write(fd, chunk.data(), chunk.size()) != static_cast<ssize_t>(chunk.size())) std::abort();
    ::close(fd);
    return name;
  }();
  return path;
}

void BM_PfuCopy(benchmark::State& state) {
  const std::string target = source_path() + ".copy";
  for (auto _ : state) {
    if (vek::pfu_copy(source_path().c_str(), target.c_str()) != vek::PFU_SUCCESS)
      state.SkipWithError("pfu_copy failed");
  }
  std::remove(target.c_str());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kFileBytes));
}

void BM_PlainReadWriteLoop(benchmark::State& state) {
  const std::string target = source_path() + ".plain";
  char block[kBlock];
  for (auto _ : state) {
    int in = ::open(source_path().c_str(), O_RDONLY);
    // O_TRUNC lets each run overwrite the previous copy, and the file is removed only after the
    // last run.
    int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The loop ends on end of file (0) or a read error (-1), and each write is sized by what that
    // read returned.
    for (ssize_t n; (n = ::read(in, block, sizeof block)) > 0;)
      if (::write(out, block, static_cast<std::size_t>(n)) != n) state.SkipWithError("write failed");
    ::close(in);
    ::close(out);
  }
  std::remove(target.c_str());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kFileBytes));
}

BENCHMARK(BM_PfuCopy)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainReadWriteLoop)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// Opening DXF drawings of 10k to 100k entities (bench/support/bench_drawing.h) from their
// files, beside ezdxf's read of the same files as the reference: the Debian package
// python3-ezdxf run by /usr/bin/python3 (YRL_EZDXF_PYTHON names another interpreter),
// timed within the interpreter, around ezdxf.readfile alone. Both are timed in processor
// time. Without it the reference
// reports an error and the rest runs on. The goals: four times the drawing costs about
// four times as much (us_per_entity stays), and the open stays within 2x of ezdxf's read
// at 100k.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "bench/support/bench_drawing.h"
#include "bench/support/bench_files.h"
#include "host/dxf/dxf.h"
#include "host/store/models.h"
#include "host/util/host_testing.h"

namespace {

const yrlbench::BenchDrawingFile& drawing_file(int detail) {
  static const std::string folder = yrlbench::bench_folder_make("dxf-bench");
  return yrlbench::bench_drawing_file(detail, folder);
}

void counters(benchmark::State& state, const yrlbench::BenchDrawingFile& file, double seconds) {
  yrlbench::bench_drawing_counters(state, file.drawing, seconds);
  state.counters["file_MB"] = static_cast<double>(file.drawing.text.size()) / 1e6;
}

void BM_DxfOpen(benchmark::State& state) {
  const yrlbench::BenchDrawingFile& file = drawing_file(static_cast<int>(state.range(0)));
  yrlhost::host_testing_reset();
  double seconds = 0;
  for (auto _ : state) {
    yrlhost::DxfImport import;
    std::string error;
    VynMdl drawing =
        yrlbench::bench_timed(state, seconds, [&] { return yrlhost::host_dxf_open(file.path, import, error); });
    yrlhost::host_models_erase_all();
    if (!drawing) {
      state.SkipWithError(error.c_str());
      break;
    }
    if (import.items.size() != static_cast<std::size_t>(file.drawing.entities) || !import.skipped.empty()) {
      state.SkipWithError("the drawing does not hold what the file gives");
      break;
    }
  }
  counters(state, file, seconds);
  yrlhost::host_testing_reset();
}
BENCHMARK(BM_DxfOpen)->Apply(yrlbench::bench_drawing_sizes);

// The interpreter's processor time for ezdxf.readfile, printed in seconds.
const char* const ezdxf_read =
    "import sys, time\n"
    "try:\n"
    "    import ezdxf\n"
    "except ImportError:\n"
    "    print('no-ezdxf')\n"
    "    sys.exit(0)\n"
    "start = time.process_time()\n"
    "ezdxf.readfile(sys.argv[1])\n"
    "print(time.process_time() - start)\n";

void BM_EzdxfRead(benchmark::State& state) {
  const yrlbench::BenchDrawingFile& file = drawing_file(static_cast<int>(state.range(0)));
  const char* python = std::getenv("YRL_EZDXF_PYTHON");
  const std::string interpreter = python && *python ? python : "/usr/bin/python3";
  double seconds = 0;
  for (auto _ : state) {
    const yrlbench::BenchRun run = yrlbench::bench_program_run({interpreter, "-c", ezdxf_read, file.path});
    char* end = nullptr;
    const double taken = std::strtod(run.output.c_str(), &end);
    if (run.exit_code != 0 || end == run.output.c_str()) {
      const std::string why = run.output.starts_with("no-ezdxf") ? " has no ezdxf (apt-get install python3-ezdxf)"
                              : run.exit_code < 0 && run.output.empty() ? " cannot be run"
                                                                         : ": ezdxf cannot read the file";
      state.SkipWithError(("no reference: " + interpreter + why).c_str());
      break;
    }
    state.SetIterationTime(taken);
    seconds += taken;
  }
  counters(state, file, seconds);
}
BENCHMARK(BM_EzdxfRead)->Apply(yrlbench::bench_drawing_sizes);

}  // namespace

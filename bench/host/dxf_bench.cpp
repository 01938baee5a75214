// Opening DXF drawings of 10k to 100k entities (bench/support/bench_drawing.h) from their
// files, beside ezdxf's read of the same files as the reference: the Debian package
// python3-ezdxf run by /usr/bin/python3 (YRL_EZDXF_PYTHON names another interpreter),
// timed within the interpreter, around ezdxf.readfile alone. Both are timed in processor
// time. Without it the reference
// reports an error and the rest runs on. The goals: four times the drawing costs about
// four times as much (us_per_entity stays), and the open stays within 2x of ezdxf's read
// at 100k.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "bench/support/bench_drawing.h"
#include "bench/support/bench_files.h"
#include "host/dxf/dxf.h"
#include "host/store/drawings.h"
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

// A drawing whose every line lies on a layer of its own: n layers in the table (each
// with a line type and a colour), n lines, each naming its layer in another case than
// the table does. Opened from its file, then asked whether each line is hidden, as a
// pick, a box or the report asks. The goal: twice the drawing costs about twice as much
// (us_per_entity stays): a layer is found by its name, and an item's hidden state by
// the item, never by a scan of the layers.
const std::string& layered_file(int entities) {
  static std::map<int, std::string> paths;
  std::string& path = paths[entities];
  if (!path.empty()) return path;
  std::string text = "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n4\n0\nENDSEC\n"
                     "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n";
  for (int i = 0; i < entities; ++i)
    text += "0\nLAYER\n2\nLayer" + std::to_string(i) + "\n70\n0\n62\n" + std::to_string(1 + i % 6) +
            "\n6\n" + (i % 2 ? "CENTER" : "CONTINUOUS") + "\n";
  text += "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
  for (int i = 0; i < entities; ++i) {
    const std::string y = std::to_string(i % 1000), x = std::to_string(i / 1000 * 20);
    const std::string x2 = std::to_string(i / 1000 * 20 + 5);
    text += "0\nLINE\n8\nLAYER" + std::to_string(i) + "\n10\n" + x + "\n20\n" + y + "\n11\n" + x2 +
            "\n21\n" + y + "\n";
  }
  text += "0\nENDSEC\n0\nEOF\n";
  static const std::string folder = yrlbench::bench_folder_make("dxf-layers-bench");
  path = folder + "/layers" + std::to_string(entities) + ".dxf";
  yrlbench::bench_file_write(path, text);
  return path;
}

void BM_DxfOpenLayerEach(benchmark::State& state) {
  const int entities = static_cast<int>(state.range(0));
  const std::string& path = layered_file(entities);
  yrlhost::host_testing_reset();
  double seconds = 0;
  for (auto _ : state) {
    yrlhost::DxfImport import;
    std::string error;
    int shown = 0;
    VynMdl drawing = yrlbench::bench_timed(state, seconds, [&] {
      VynMdl opened = yrlhost::host_dxf_open(path, import, error);
      for (const yrlhost::DxfItem& item : import.items)
        shown += !yrlhost::stored_item_hidden(opened, item.type, item.id);
      return opened;
    });
    const bool whole = drawing && shown == entities && yrlhost::host_drawing(drawing)->layers.size() ==
                                                          static_cast<std::size_t>(entities);
    yrlhost::host_models_erase_all();
    if (!whole) {
      state.SkipWithError(drawing ? "the drawing does not hold what the file gives" : error.c_str());
      break;
    }
  }
  state.counters["entities"] = entities;
  state.counters["us_per_entity"] = seconds * 1e6 / static_cast<double>(entities) /
                                    static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
  yrlhost::host_testing_reset();
}
BENCHMARK(BM_DxfOpenLayerEach)->Arg(10000)->Arg(20000)->Arg(40000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

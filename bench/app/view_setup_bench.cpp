// View Setup and a feature on DXF drawings of 10k to 100k entities
// (bench/support/bench_drawing.h), the whole road as the user takes it:
//   BM_ViewSetupBoxAll    a fresh drawing opened, then the time of one View Setup that
//                         declares FRONT by a box over all of it;
//   BM_ProtrusionBuild    FRONT and TOP declared and the part set up, then the time of a
//                         protrusion of FRONT's outline to TOP's depth;
//   BM_ViewSetupPeakMemory  yrlhost run on the drawing's file with 0, 1 and several View
//                         Setups: the peak resident memory of the whole run (peak_MB).
// The goals: four times the drawing costs about four times as much (us_per_entity
// stays), and the peak after several View Setups stays within 15% of the peak after one.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <string>

#include "bench/app/app_bench_session.h"
#include "bench/support/bench_drawing.h"
#include "bench/support/bench_files.h"
#include "host/dxf/dxf.h"
#include "host/geometry/geometry.h"
#include "host/store/model_store.h"
#include "host/store/models.h"

namespace {

// The folder the runs work in: the drawings' files, the scenarios, what the application
// writes into its working folder.
const std::string& work_folder() {
  static const std::string folder = yrlbench::bench_folder_make("view-setup-bench");
  return folder;
}

const yrlbench::BenchDrawingFile& drawing_file(int detail) {
  return yrlbench::bench_drawing_file(detail, work_folder());
}

// The application started afresh with the drawing open and current; "" or what failed.
std::string fresh_session(yrlbench::AppSession& session, const yrlbench::BenchDrawingFile& file) {
  if (::chdir(work_folder().c_str()) != 0) return "cannot work in " + work_folder();
  if (!session.start()) return "the plug-in did not start";
  yrlhost::DxfImport import;
  std::string error;
  if (!yrlhost::host_dxf_open(file.path, import, error)) return error;
  return "";
}

void BM_ViewSetupBoxAll(benchmark::State& state) {
  const yrlbench::BenchDrawingFile& file = drawing_file(static_cast<int>(state.range(0)));
  const std::string view_setup = yrlbench::bench_view_setup_lines(file.drawing);
  yrlbench::AppSession session;
  double seconds = 0;
  for (auto _ : state) {
    std::string failure = fresh_session(session, file);
    if (failure.empty())
      failure = yrlbench::bench_timed(state, seconds, [&] { return yrlbench::app_bench_user(view_setup); });
    if (!failure.empty()) {
      state.SkipWithError(failure.c_str());
      break;
    }
  }
  yrlbench::bench_drawing_counters(state, file.drawing, seconds);
}
BENCHMARK(BM_ViewSetupBoxAll)->Apply(yrlbench::bench_drawing_sizes);

// FRONT and TOP declared, the part BENCH made and its views mapped.
std::string part_set_up(const yrlbench::BenchDrawing& drawing) {
  std::string lines = yrlbench::bench_view_setup_lines(drawing);
  // The View Setup again, TOP added before it closes.
  lines.erase(lines.rfind("press yrlviewsetup Close"));
  lines += std::string("radio yrlviewsetup RadioViewType TOP\n"
                       "press yrlviewsetup OrtViewPickBtn\n"
                       "press yrlselobj Add\n") +
           yrlbench::bench_box_lines(drawing.top_box) +
           "press yrlselobj Close\n"
           "press yrlviewsetup Close\n"
           "menu YrlMenuBar YrlPartSetup\n"
           "type yrlnewpart PartNameInput BENCH none\n"
           "press yrlnewpart OK\n"
           "menu YrlMenuBar YrlPartSetup\n"
           "press yrlpartsetup OK\n";
  return yrlbench::app_bench_user(lines);
}

// FRONT's outline (a chain from entity 1) drawn from TOP's far line (7) up to its near
// line (5): the block the two views show.
const char* const protrusion =
    "menu YrlFeatMenuBar YrlFProtrusion\n"
    "press yrlfeatdlg next_btn\n"
    "press yrlfeatdlg sketch_btn\n"
    "radio yrlselobj RadioSelType chain\n"
    "press yrlselobj Add\n"
    "pick 77 1\n"
    "press yrlselobj Close\n"
    "press yrlfeatdlg next_btn\n"
    "press yrlfeatdlg skt_plane_btn\n"
    "pick 77 7\n"
    "press yrlfeatdlg next_btn\n"
    "option yrlfeatdlg depth_type_list Until\n"
    "press yrlfeatdlg depth_ref_btn\n"
    "pick 77 5\n"
    "press yrlfeatdlg ok_btn\n";

// The part holds the block: FRONT's outline as wide and high, TOP's depth deep.
std::string block_built(const yrlbench::BenchDrawing& drawing) {
  VynMdl part = yrlhost::host_model_find(yrlhost::model_type_part, "BENCH");
  if (!part) return "no part BENCH";
  const double width = drawing.front_box[2] - drawing.front_box[0] - 10;
  const double height = drawing.front_box[3] - drawing.front_box[1] - 10;
  const double depth = drawing.top_box[3] - drawing.top_box[1] - 10;
  const double volume = yrlhost::geom::solid_summary(yrlhost::stored_model(part)->solid).volume;
  if (std::fabs(volume - width * height * depth) > 1e-6 * volume + 1e-9)
    return "the part's volume is " + std::to_string(volume) + ", not the block's";
  return "";
}

void BM_ProtrusionBuild(benchmark::State& state) {
  const yrlbench::BenchDrawingFile& file = drawing_file(static_cast<int>(state.range(0)));
  yrlbench::AppSession session;
  double seconds = 0;
  for (auto _ : state) {
    std::string failure = fresh_session(session, file);
    if (failure.empty()) failure = part_set_up(file.drawing);
    if (failure.empty())
      failure = yrlbench::bench_timed(state, seconds, [&] { return yrlbench::app_bench_user(protrusion); });
    if (failure.empty()) failure = block_built(file.drawing);
    if (!failure.empty()) {
      state.SkipWithError(failure.c_str());
      break;
    }
  }
  yrlbench::bench_drawing_counters(state, file.drawing, seconds);
}
BENCHMARK(BM_ProtrusionBuild)->Apply(yrlbench::bench_drawing_sizes);

// yrlhost opens the drawing's file and runs View Setup so many times, each declaring
// FRONT by the box over all of it again; the peak of the whole run.
void BM_ViewSetupPeakMemory(benchmark::State& state) {
  const yrlbench::BenchDrawingFile& file = drawing_file(static_cast<int>(state.range(0)));
  const int setups = static_cast<int>(state.range(1));
  std::string scenario = "open " + file.path + "\n";
  for (int i = 0; i < setups; ++i) scenario += yrlbench::bench_view_setup_lines(file.drawing);
  const std::string scenario_path =
      work_folder() + "/view_setup_" + std::to_string(state.range(0)) + "_" + std::to_string(setups) + ".txt";
  yrlbench::bench_file_write(scenario_path, scenario);
  double peak_mb = 0;
  for (auto _ : state) {
    const yrlbench::BenchRun run =
        yrlbench::bench_program_run({YRL_HOST_PROGRAM, "--scenario", scenario_path}, work_folder());
    if (run.exit_code != 0) {
      const std::size_t first = run.output.find("first failure:");
      state.SkipWithError(("yrlhost ended with " + std::to_string(run.exit_code) +
                           (first == std::string::npos ? "" : ": " + run.output.substr(first, 200)))
                              .c_str());
      break;
    }
    peak_mb = static_cast<double>(run.peak_resident_bytes) / 1e6;
  }
  state.counters["entities"] = file.drawing.entities;
  state.counters["view_setups"] = setups;
  state.counters["peak_MB"] = peak_mb;
}
BENCHMARK(BM_ViewSetupPeakMemory)
    ->ArgNames({"detail", "setups"})
    ->Args({10000, 0})->Args({10000, 1})->Args({10000, 4})
    ->Args({25000, 0})->Args({25000, 1})->Args({25000, 4})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

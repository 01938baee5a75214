// Box and chain selection in the selection dialog over drawings of the stand-in host:
// the whole pick as the user makes it, host calls (visits, highlights, selections)
// included. The box takes every entity; the chain runs through every entity.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/select/select.h"
#include "bench/app/app_bench_session.h"
#include "host/store/drawings.h"
#include "host/store/models.h"
#include "toolkit/api/app_api.h"

namespace {

// The plug-in started in the stand-in host with a new drawing of n connected lines
// along a zig-zag from (0, 0) to (n, 0 or 3).
struct HostDrawing {
  yrlbench::AppSession session;
  VynMdl drawing = nullptr;

  explicit HostDrawing(int n) {
    if (!session.start()) return;
    std::string error;
    drawing = yrlhost::host_model_create(yrlhost::model_type_drawing, "BENCH", error);
    for (int i = 0; drawing && i < n; ++i) {
      const double a[3] = {double(i), (i % 2) * 3.0, 0}, b[3] = {double(i + 1), ((i + 1) % 2) * 3.0, 0};
      yrlhost::DraftEntity e;
      e.curve = yrlhost::draft_line(a, b);
      yrlhost::host_entity_add(drawing, e, error);
    }
  }
};

void user(const std::string& line) {
  std::string error;
  yrlhost::script_push_text(line, error);
}

int select_once() {
  VynArray sels = nullptr;
  int count = 0;
  YrlSelect("draft_ent", 0, nullptr, nullptr, nullptr, 0, &sels, &count, 0);
  for (int i = 0; sels && i < count; ++i) VynSelectionFree(&static_cast<VynSelection*>(sels)[i]);
  if (sels) VynArrayFree(&sels);
  return count;
}

// Boxes over all n lines, each taking the expected number of them.
void box_runs(benchmark::State& state, int n, int expected) {
  for (auto _ : state) {
    user("radio yrlselobj RadioSelType inside");
    user("press yrlselobj Add");
    // The box runs from where the button went down to the drag's corner.
    user("mouse 1 -1 -1 0");
    user("box " + std::to_string(n + 2) + " 4 0");
    user("press yrlselobj Close");
    if (select_once() != expected) state.SkipWithError("box took entities it should not, or missed some");
  }
  state.SetComplexityN(n);
}

void BM_HostBoxSelect(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  HostDrawing host(n);
  box_runs(state, n, n);
}
BENCHMARK(BM_HostBoxSelect)->Arg(1000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond)->Complexity();

// A box over a drawing after Clean Up: every other line lies on a blanked layer, so the
// box takes half of the n lines and leaves the hidden half out.
void BM_HostBoxSelectWithHiddenHalf(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  HostDrawing host(n);
  yrlhost::DrawingLayer layer;
  layer.name = u"BLANK";
  layer.status = 3;
  std::string error;
  const int blank = host.drawing ? yrlhost::host_layer_add(host.drawing, layer, error) : -1;
  for (int id = 2; blank > 0 && id <= n; id += 2)
    yrlhost::host_layer_item_add(host.drawing, blank, {yrlhost::item_type_draft_entity, id}, error);
  box_runs(state, n, n - n / 2);
}
BENCHMARK(BM_HostBoxSelectWithHiddenHalf)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(40000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

void BM_HostChainSelect(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  HostDrawing host(n);
  for (auto _ : state) {
    user("radio yrlselobj RadioSelType chain");
    user("press yrlselobj Add");
    user("pick 77 " + std::to_string(n / 2));
    user("press yrlselobj Close");
    if (select_once() != n) state.SkipWithError("chain broken");
  }
  state.SetComplexityN(n);
}
BENCHMARK(BM_HostChainSelect)->Arg(1000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

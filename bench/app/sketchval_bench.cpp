// Sketch validation of large profiles: a closed polygon of n lines, and a grid of n/4
// small rectangles (many separate loops), validated as an extrude.
#include <benchmark/benchmark.h>

#include <initializer_list>
#include <vector>

#include "app/sketch/sketchval.h"
#include "tests/app/sketch/profile_fixture.h"

namespace {

void validate(benchmark::State& state, const std::vector<yrltest::Shape>& shapes) {
  yrltest::Profile profile(shapes);
  for (auto _ : state) {
    YrlSketchValidate(&profile.info, 0, nullptr);
    benchmark::DoNotOptimize(profile.info.valid);
  }
  // The profile validates (its loop count counts open chains and circles only, 0 for
  // closed lines: no measure of these profiles).
  state.counters["valid"] = profile.info.valid;
  // The memory the meetings take: what grows with the profile.
  double bytes = 0;
  for (int i = 0; i < profile.info.count; ++i)
    for (const YrlSketchIntPointList* list : {&profile.entities[i].start_side, &profile.entities[i].end_side})
      bytes += static_cast<double>(list->capacity) * sizeof(YrlSketchIntPoint);
  state.counters["meeting_bytes"] = bytes;
  state.counters["bytes_per_entity"] = bytes / profile.info.count;
}

void BM_SketchValidatePolygon(benchmark::State& state) {
  validate(state, yrltest::polygon(static_cast<int>(state.range(0)), 0, 0, 1000));
}
BENCHMARK(BM_SketchValidatePolygon)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_SketchValidateRectangles(benchmark::State& state) {
  std::vector<yrltest::Shape> shapes;
  int side = 1;
  while (side * side * 4 < state.range(0)) ++side;
  for (int k = 0; static_cast<int>(shapes.size()) < state.range(0); ++k) {
    double x = (k % side) * 10.0, y = (k / side) * 10.0;
    for (const yrltest::Shape& s : yrltest::rectangle(x, y, x + 5, y + 5)) shapes.push_back(s);
  }
  validate(state, shapes);
}
// Up to 2,500 rectangles (the argument counts entities, four each): the meetings' memory
// grows with the profile, the time with its square (every pair is tested).
BENCHMARK(BM_SketchValidateRectangles)->Arg(1000)->Arg(4000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

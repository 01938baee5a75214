// A DXF drawing of any size for the benchmarks: the views of a block, FRONT and TOP in
// third angle, FRONT full of detail (lines, arcs, circles, bulged polylines and block
// references) as a busy drawing is.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

namespace yrlbench {

struct BenchDrawing {
  std::string text;  // the DXF file (millimetres)
  int entities = 0;  // the draft entities the drawing holds once imported
  // FRONT: its outline (a closed polyline, entities 1 to 4) and all the detail within;
  // a box from front_box[0], [1] to [2], [3] takes them and nothing else.
  double front_box[4] = {};
  // TOP: a closed polyline above FRONT, entities 5 to 8: 5 its near line (the part's
  // front face), 7 its far line (the back face); top_box takes those four alone.
  double top_box[4] = {};
};

// A drawing of about detail_entities entities of detail (a multiple of 10: each cell of
// its grid holds two lines, an arc, a circle, a polyline of a line, an arc and a line,
// and a reference to a block of a circle and two lines) besides the two outlines.
BenchDrawing bench_drawing_make(int detail_entities);

// A drawing and the file it is written to, in folder, made once per program for each
// size (a size asked for again with another folder keeps its first file).
struct BenchDrawingFile {
  BenchDrawing drawing;
  std::string path;
};
const BenchDrawingFile& bench_drawing_file(int detail_entities, const std::string& folder);

// The sizes the drawing benchmarks run at: 10k, 25k (growth by four from there) and 100k
// entities of detail, timed by the benchmark itself (UseManualTime: processor time), in
// milliseconds.
void bench_drawing_sizes(benchmark::internal::Benchmark* benchmark);

// The scenario lines of a box pick from box[0], [1] to [2], [3]: the click, the drag.
std::string bench_box_lines(const double box[4]);

// The scenario lines of a View Setup that declares FRONT by a box over all of it.
std::string bench_view_setup_lines(const BenchDrawing& drawing);

// The processor time this process has taken so far, all its threads, in seconds.
double bench_cpu_seconds();

// Runs what an iteration of a benchmark with UseManualTime times, makes the processor
// time it takes the iteration's time and adds it to seconds; what run answers. Processor
// time, not time on the clock: on a machine that others share, it still says what the
// work costs.
template <typename Run>
auto bench_timed(benchmark::State& state, double& seconds, Run&& run) {
  const double start = bench_cpu_seconds();
  auto result = run();
  const double taken = bench_cpu_seconds() - start;
  state.SetIterationTime(taken);
  seconds += taken;
  return result;
}

// The counters of a benchmark over a drawing: its entities, and us_per_entity, the time
// of an iteration (seconds in all, over the iterations) in microseconds an entity. The
// same figure at two sizes means the cost grows in proportion to the drawing. (No
// complexity fit: the library crashes when every size of a fitted benchmark fails.)
void bench_drawing_counters(benchmark::State& state, const BenchDrawing& drawing, double seconds);

}  // namespace yrlbench

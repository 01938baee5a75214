// One protrusion of many regions on a part of as many teeth: a comb of n teeth, a boss of
// n regions, one standing on each tooth. Whether a region stands apart from the part is
// judged from the one boolean that adds the regions, so the combine grows about linearly
// with n, as the boolean itself does. The steps' benchmark shows the seconds of each step
// of the combine per call (the fuse is "boolean"), so that a step growing faster than the
// fuse shows.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

#include "host/geometry/geometry.h"

namespace {

namespace geom = yrlhost::geom;

constexpr double tolerance = 1e-6;

geom::SectionEntity line(int id, geom::Vec2 start, geom::Vec2 end) {
  geom::SectionEntity e;
  e.id = id;
  e.start = start;
  e.end = end;
  return e;
}

geom::Shape prism_of(const geom::Frame& frame, const std::vector<geom::SectionEntity>& section, double depth) {
  geom::Profile profile;
  geom::Shape out;
  if (geom::profile_make(frame, section, tolerance, profile, nullptr) != geom::Status::ok ||
      geom::prism(profile, {{geom::DepthKind::blind, depth, {}}, {}}, geom::Shape{}, 1, out) != geom::Status::ok)
    std::abort();
  return out;
}

// The comb: a bar 2n long and 2 wide, teeth 1 wide and 3 long on it, 2 deep (z 0..2).
geom::Shape comb(int teeth) {
  std::vector<geom::Vec2> corners = {{0, 0}, {2.0 * teeth, 0}, {2.0 * teeth, 2}};
  for (int k = teeth - 1; k >= 0; --k) {
    corners.push_back({2.0 * k + 1.5, 2});
    corners.push_back({2.0 * k + 1.5, 5});
    corners.push_back({2.0 * k + 0.5, 5});
    corners.push_back({2.0 * k + 0.5, 2});
  }
  corners.push_back({0, 2});
  std::vector<geom::SectionEntity> section;
  for (std::size_t i = 0; i < corners.size(); ++i)
    section.push_back(line(static_cast<int>(i) + 1, corners[i], corners[(i + 1) % corners.size()]));
  return prism_of(geom::standard_frame(geom::StandardPlane::front, 0), section, 2);
}

// The bosses: a square on the top face of each tooth (z 2..3), one region each.
geom::Shape bosses(int teeth) {
  std::vector<geom::SectionEntity> section;
  for (int k = 0; k < teeth; ++k) {
    const double u0 = 2.0 * k + 0.75, u1 = u0 + 0.5, v0 = 3, v1 = 4;
    const int id = 4 * k + 1;
    section.push_back(line(id, {u0, v0}, {u1, v0}));
    section.push_back(line(id + 1, {u1, v0}, {u1, v1}));
    section.push_back(line(id + 2, {u1, v1}, {u0, v1}));
    section.push_back(line(id + 3, {u0, v1}, {u0, v0}));
  }
  return prism_of(geom::standard_frame(geom::StandardPlane::front, 2), section, 1);
}

void BM_regions_on_a_comb(benchmark::State& state) {
  const int teeth = static_cast<int>(state.range(0));
  const geom::Shape part = comb(teeth), tool = bosses(teeth);
  for (auto _ : state) {
    geom::Shape out;
    if (geom::combine(part, tool, geom::Combine::add, out) != geom::Status::ok) std::abort();
    benchmark::DoNotOptimize(out.data);
  }
  state.SetComplexityN(teeth);
}
BENCHMARK(BM_regions_on_a_comb)->Arg(10)->Arg(20)->Arg(40)->Arg(80)->Unit(benchmark::kMillisecond)->Complexity();

void BM_combine_steps_on_a_comb(benchmark::State& state) {
  const int teeth = static_cast<int>(state.range(0));
  const geom::Shape part = comb(teeth), tool = bosses(teeth);
  geom::CombineSteps steps;
  geom::combine_steps_tally(&steps);
  for (auto _ : state) {
    geom::Shape out;
    if (geom::combine(part, tool, geom::Combine::add, out) != geom::Status::ok) std::abort();
    benchmark::DoNotOptimize(out.data);
  }
  geom::combine_steps_tally(nullptr);
  const std::pair<const char*, double> shown[] = {
      {"boolean", steps.boolean}, {"origins", steps.origins}, {"volumes", steps.volumes},
      {"material", steps.material}, {"apart", steps.apart},     {"check", steps.check},
      {"merge", steps.merge},       {"index", steps.index}};
  double beyond = 0;
  for (const auto& [name, seconds] : shown) {
    state.counters[name] = benchmark::Counter(seconds / steps.calls);
    if (name != std::string_view("boolean")) beyond += seconds;
  }
  state.counters["beyond_boolean"] = benchmark::Counter(beyond / steps.calls);
  state.SetComplexityN(teeth);
}
BENCHMARK(BM_combine_steps_on_a_comb)->Arg(40)->Arg(80)->Arg(160)->Arg(320)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

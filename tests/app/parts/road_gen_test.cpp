// Generated roads (tests/app/parts/road_gen.h): each seed's drawing run through its road as
// yrlhost runs a scenario, and the part it builds checked: one solid of the known volume and
// box, material where each feature has it and none where it has none, 0.5 either side of
// each of its walls. CI runs the fixed seeds below (YRL_ROAD_SHARE percent of them, all by
// default; below 100 MovedFeatures is left out); scripts/road-search runs others through
// YRL_ROAD_SEEDS ("FIRST-LAST").
// A road that fails prints its seed and leaves its scenario (and DXF) in YRL_ROAD_KEEP, or
// in road-failures/ of the test's folder, for yrlhost --scenario.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "host/geometry/geometry.h"
#include "host/script/scenario.h"
#include "host/store/model_store.h"
#include "host/store/models.h"
#include "tests/app/app_test.h"
#include "tests/app/parts/road_gen.h"
#include "tests/app/scenario_run.h"
#include "tests/support/temp_dir.h"

namespace {

using yrltest::road::Mutant;
using yrltest::road::Road;

// Classes of faults known and being repaired on other branches, skipped by the fixed set
// until the repair is merged (none open now: the generator's own classes are all repaired).
const std::array<const char*, 0> known_elsewhere{};

bool known_elsewhere_in(const Road& road) {
  for (const char* known : known_elsewhere)
    for (const std::string& k : road.known)
      if (k == known) return true;
  return false;
}

// The share of the fixed seeds a build runs, in percent: YRL_ROAD_SHARE of the environment,
// else the build's (CMake's YRL_ROAD_SHARE, 100 unless set). A seed runs when its hash falls
// below it, so each share holds the smaller ones.
int share_percent() {
  const char* text = std::getenv("YRL_ROAD_SHARE");
  if (!text || !*text) return YRL_ROAD_SHARE_DEFAULT;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  return *end || value < 0 ? 100 : static_cast<int>(std::min(value, 100L));
}

bool in_share(std::uint64_t seed, int percent) {
  std::uint64_t z = seed * 0x9e3779b97f4a7c15ULL;
  z = (z ^ (z >> 29)) * 0xbf58476d1ce4e5b9ULL;
  return static_cast<int>((z ^ (z >> 32)) % 100) < percent;
}

// The fixed seeds run from 1 to this: as many roads as the generator's checks and moved
// features leave time for in about the time the fixed set took before them.
constexpr std::uint64_t kFixedSeeds = 700;

std::vector<std::uint64_t> seeds() {
  std::vector<std::uint64_t> list;
  if (const char* range = std::getenv("YRL_ROAD_SEEDS")) {
    char* end = nullptr;
    const std::uint64_t first = std::strtoull(range, &end, 10);
    const std::uint64_t last = *end == '-' ? std::strtoull(end + 1, nullptr, 10) : first;
    for (std::uint64_t s = first; s <= last && s - first < 1000000; ++s) list.push_back(s);
    return list;
  }
  for (std::uint64_t s = 1; s <= kFixedSeeds; ++s) list.push_back(s);
  // Seeds the long search once found faults with (each repaired); the generator has grown
  // since, and they give other roads now.
  for (std::uint64_t s : {993, 1344, 1349, 1374, 1760, 2437, 2750}) list.push_back(s);
  return list;
}

// Keeps a failed road where a person can rerun it.
std::string keep_road(const Road& road, const std::string& name) {
  const char* keep = std::getenv("YRL_ROAD_KEEP");
  std::filesystem::path dir = keep ? keep : "road-failures";
  dir /= name;
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  std::ofstream(dir / "road.txt") << road.scenario;
  if (!road.dxf.empty()) std::ofstream(dir / "road.dxf") << road.dxf;
  return std::filesystem::absolute(dir / "road.txt").string();
}

// What a road's run came to: empty when it built its part (and told its refusal), else
// why not; material_failed when one of its checks of material failed.
struct Verdict {
  std::string failure;
  bool material_failed = false;
};

// Runs the road in the started application, as yrlhost would.
Verdict run_road(const Road& road) {
  Verdict verdict;
  yrltest::TempDir temp;
  if (!road.dxf.empty()) std::ofstream(temp.file("road.dxf")) << road.dxf;
  yrlhost::Scenario scenario;
  std::string error;
  if (!yrlhost::scenario_parse(road.scenario, temp.file(""), scenario, error)) {
    verdict.failure = "the scenario does not parse: " + error;
    return verdict;
  }
  int code = -1;
  const std::string report = yrltest::scenario_report(scenario, code);
  // The road's failures are its own, told in the verdict; the fixture must not count them.
  yrlhost::script_take_failures();
  const bool told = road.refusal.empty() || report.find(road.refusal) != std::string::npos;
  const bool clean = code == 0 && report.find("\nscript failures: 0\n") != std::string::npos;
  verdict.material_failed =
      report.find(", not inside") != std::string::npos || report.find(", not outside") != std::string::npos;
  VynMdl part = yrlhost::host_model_find(yrlhost::model_type_part, road.part);
  yrlhost::geom::SolidSummary solid;
  if (part) solid = yrlhost::geom::solid_summary(yrlhost::stored_model(part)->solid);
  const double size = road.box_max.x + road.box_max.y + road.box_max.z;
  const double tol = 1e-6 * size;
  const bool shaped = part && solid.solids == 1 && std::abs(solid.volume - road.volume) <= 1e-6 * road.volume &&
                      std::abs(solid.box.min[0] - road.box_min.x) <= tol &&
                      std::abs(solid.box.min[1] - road.box_min.y) <= tol &&
                      std::abs(solid.box.min[2] - road.box_min.z) <= tol &&
                      std::abs(solid.box.max[0] - road.box_max.x) <= tol &&
                      std::abs(solid.box.max[1] - road.box_max.y) <= tol &&
                      std::abs(solid.box.max[2] - road.box_max.z) <= tol;
  if (told && clean && shaped) return verdict;
  const std::size_t failures = report.rfind("script failures:");
  verdict.failure = (told ? "" : "not told: " + road.refusal + "\n") + "exit code " + std::to_string(code) +
                    ", solids " + std::to_string(solid.solids) + ", volume " + std::to_string(solid.volume) +
                    " (expected " + std::to_string(road.volume) + "), box (" + std::to_string(solid.box.min[0]) +
                    ", " + std::to_string(solid.box.min[1]) + ", " + std::to_string(solid.box.min[2]) + ") - (" +
                    std::to_string(solid.box.max[0]) + ", " + std::to_string(solid.box.max[1]) + ", " +
                    std::to_string(solid.box.max[2]) + ") (expected (" + std::to_string(road.box_min.x) + ", " +
                    std::to_string(road.box_min.y) + ", " + std::to_string(road.box_min.z) + ") - (" +
                    std::to_string(road.box_max.x) + ", " + std::to_string(road.box_max.y) + ", " +
                    std::to_string(road.box_max.z) + "))\n" +
                    (failures == std::string::npos ? report : report.substr(failures));
  return verdict;
}

class GeneratedRoads : public yrltest::AppTest, public ::testing::WithParamInterface<std::uint64_t> {};

TEST_P(GeneratedRoads, BuildsThePartItsDrawingShows) {
  const Road road = yrltest::road::road_generate(GetParam());
  const std::string summary = yrltest::road::road_summary(road);
  if (!std::getenv("YRL_ROAD_SEEDS")) {
    if (!in_share(road.seed, share_percent())) GTEST_SKIP() << summary << " (outside YRL_ROAD_SHARE)";
    if (known_elsewhere_in(road)) GTEST_SKIP() << summary << " (a known fault, repaired elsewhere)";
  }
  ASSERT_EQ(start_app(), 0);
  const Verdict verdict = run_road(road);
  if (!verdict.failure.empty())
    ADD_FAILURE() << summary << (known_elsewhere_in(road) ? "" : " [no class known elsewhere]") << "\n"
                  << verdict.failure << "\nrerun: yrlhost --scenario "
                  << keep_road(road, "seed-" + std::to_string(road.seed));
}

INSTANTIATE_TEST_SUITE_P(Seeds, GeneratedRoads, ::testing::ValuesIn(seeds()),
                         [](const ::testing::TestParamInfo<std::uint64_t>& info) {
                           return "seed" + std::to_string(info.param);
                         });

// The generator's checks proven: for each kind of feature a road can move (a family's, or
// the block's hole, slot, pocket or boss alone in its road) and each way (x, y, z, either
// sign) it moves, the first fixed seed whose road runs in the fixed set and holds that
// kind alone; drawn 1 unit off, the road must fail a check of its material. The seed is
// looked for in the test, not when the program starts, which every test process does.
struct Moved {
  std::string family, kind;  // kind: a way its road names; empty: the family's one feature
  Mutant mutant;
};

// Named as the test is, in place of the structure's bytes, where a failure prints its parameter.
void PrintTo(const Moved& m, std::ostream* os) {
  *os << m.family << (m.kind.empty() ? "" : " " + m.kind) << " moved " << m.mutant.by << " along "
      << "xyz"[m.mutant.axis];
}

std::vector<Moved> moved_kinds() {
  // The axes each kind moves along: a feature through the part has no wall across it.
  const std::vector<std::tuple<std::string, std::string, std::string>> kinds{
      {"block", "through-hole", "xz"}, {"block", "blind-hole", "xyz"},  {"block", "slot", "xz"},
      {"block", "slot-rounded", "xz"}, {"block", "pocket", "xyz"},      {"block", "boss", "xyz"},
      {"step", "through-hole", "xz"},  {"section", "", "xyz"},          {"aux", "aux-boss", "xyz"},
      {"detail", "detail-hole", "xy"}, {"detail", "detail-cut", "xy"}, {"detail", "detail-window", "xy"}};
  std::vector<Moved> list;
  for (const auto& [family, kind, axes] : kinds)
    for (char axis : axes)
      for (double by : {1.0, -1.0}) list.push_back({family, kind, {static_cast<int>(axis - 'x'), by}});
  return list;
}

// The first fixed seed whose road runs in the fixed set, holds m's kind of feature alone
// and has one the mutant moves; 0 when none does.
std::uint64_t moved_seed(const Moved& m) {
  const std::vector<std::string> block_kinds{"through-hole", "blind-hole", "slot", "slot-rounded", "pocket", "boss"};
  for (std::uint64_t seed = 1; seed <= kFixedSeeds; ++seed) {
    const Road plain = yrltest::road::road_generate(seed);
    if (plain.family != m.family || !plain.refusal.empty() || known_elsewhere_in(plain)) continue;
    auto has = [&](const std::string& way) { return std::find(plain.ways.begin(), plain.ways.end(), way) != plain.ways.end(); };
    if (!m.kind.empty() && !has(m.kind)) continue;
    if (m.family == "block" &&
        std::count_if(block_kinds.begin(), block_kinds.end(), [&](const std::string& k) { return has(k); }) != 1)
      continue;
    if (yrltest::road::road_generate(seed, m.mutant).moved > 0) return seed;
  }
  return 0;
}

class MovedFeatures : public yrltest::AppTest, public ::testing::WithParamInterface<Moved> {};

TEST_P(MovedFeatures, FailTheirMaterialChecks) {
  const Moved& m = GetParam();
  // They prove the generator, not the application: a build that runs a share of the fixed
  // roads leaves them to the build that runs them all.
  if (share_percent() < 100) GTEST_SKIP() << "YRL_ROAD_SHARE is below 100";
  const std::uint64_t seed = moved_seed(m);
  ASSERT_GT(seed, 0u) << "no fixed seed's road holds " << m.family << " " << m.kind << " alone";
  const Road road = yrltest::road::road_generate(seed, m.mutant);
  ASSERT_GT(road.moved, 0);
  ASSERT_EQ(start_app(), 0);
  const Verdict verdict = run_road(road);
  EXPECT_TRUE(verdict.material_failed) << yrltest::road::road_summary(road) << ": moved by " << m.mutant.by
                                       << " along axis " << m.mutant.axis << ", not caught by a check\n"
                                       << verdict.failure << "\nrerun: yrlhost --scenario "
                                       << keep_road(road, "moved-" + std::to_string(seed));
}

std::string moved_name(const ::testing::TestParamInfo<Moved>& info) {
  const Moved& m = info.param;
  std::string name = m.family + (m.kind.empty() ? "" : "_" + m.kind) + (m.mutant.by > 0 ? "_plus_" : "_minus_") +
                     "xyz"[m.mutant.axis];
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

INSTANTIATE_TEST_SUITE_P(Generator, MovedFeatures, ::testing::ValuesIn(moved_kinds()), moved_name);

// The roads that found faults, kept as the generator wrote them then (the generator has
// grown since, so their seeds now give other roads): each runs clean, its part where its
// checks say.
class FoundRoads : public yrltest::AppTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(FoundRoads, RunClean) {
  ASSERT_EQ(start_app(), 0);
  const std::string dir = YRL_FOUND_ROADS_DIR;
  std::string text, error;
  ASSERT_TRUE(yrlhost::file_text_read(dir + "/" + GetParam(), text)) << GetParam();
  yrlhost::Scenario scenario;
  ASSERT_TRUE(yrlhost::scenario_parse(text, dir, scenario, error)) << error;
  int code = -1;
  const std::string report = yrltest::scenario_report(scenario, code);
  EXPECT_EQ(code, 0);
  EXPECT_NE(report.find("\nscript failures: 0\n"), std::string::npos) << report;
  EXPECT_NE(report.find("lies inside its material, as checked"), std::string::npos) << report;
}

INSTANTIATE_TEST_SUITE_P(Kept, FoundRoads,
                         ::testing::Values("seed96_dim_on_ends.txt", "seed470_chain_in_view.txt",
                                           "seed2982_aux_front_edge.txt", "seed613_aux_first_angle.txt",
                                           "seed589_detail_points.txt", "seed280_detail_plain.txt"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           return name.substr(0, name.find('_'));
                         });

// The generator is reproducible: a seed gives the same road twice, and other seeds others.
TEST(RoadGenerator, ASeedGivesTheSameRoad) {
  const Road a = yrltest::road::road_generate(7), b = yrltest::road::road_generate(7);
  EXPECT_EQ(a.scenario, b.scenario);
  EXPECT_EQ(a.dxf, b.dxf);
  EXPECT_EQ(a.volume, b.volume);
  EXPECT_NE(yrltest::road::road_generate(8).scenario, a.scenario);
}

// With YRL_ROAD_FIGURES set, what the seeds' roads are: how many of each family, format,
// scale, way of drawing and picking and known class (scripts/road-search prints them).
TEST(RoadGenerator, Figures) {
  if (!std::getenv("YRL_ROAD_FIGURES")) GTEST_SKIP() << "YRL_ROAD_FIGURES is not set";
  std::map<std::string, int> counts;
  int skipped = 0, outside = 0;
  const std::vector<std::uint64_t> list = seeds();
  const int percent = share_percent();
  for (std::uint64_t seed : list) {
    const Road road = yrltest::road::road_generate(seed);
    ++counts["family " + road.family];
    ++counts["format " + road.format];
    ++counts["scale " + std::to_string(road.scale)];
    for (const std::string& way : road.ways) ++counts["way " + way];
    for (const std::string& k : road.known) ++counts["known " + k];
    if (!in_share(seed, percent)) ++outside;
    else if (known_elsewhere_in(road)) ++skipped;
    else ++counts["run in the fixed set: " + road.family];
  }
  std::printf("roads %zu, outside the share %d, skipped as known %d\n", list.size(), outside, skipped);
  for (const auto& [what, count] : counts) std::printf("%6d %s\n", count, what.c_str());
}

}  // namespace

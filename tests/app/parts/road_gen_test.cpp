// Generated roads (tests/app/parts/road_gen.h): each seed's drawing run through its road as
// yrlhost runs a scenario, and the part it builds checked: one solid of the known volume and
// box, material where each feature has it and none where it has none. CI runs the fixed
// seeds below; scripts/road-search runs others through YRL_ROAD_SEEDS ("FIRST-LAST").
// A road that fails prints its seed and leaves its scenario (and DXF) in YRL_ROAD_KEEP, or
// in road-failures/ of the test's folder, for yrlhost --scenario.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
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

using yrltest::road::Road;

// Classes of faults known and being repaired elsewhere: the fixed set skips a road that
// exercises one until its repair is in.
// Classes of faults known and repaired on other branches, skipped by the fixed set until
// they are merged (none now).
const char* const known_elsewhere[] = {""};

std::vector<std::uint64_t> seeds() {
  std::vector<std::uint64_t> list;
  if (const char* range = std::getenv("YRL_ROAD_SEEDS")) {
    char* end = nullptr;
    const std::uint64_t first = std::strtoull(range, &end, 10);
    const std::uint64_t last = *end == '-' ? std::strtoull(end + 1, nullptr, 10) : first;
    for (std::uint64_t s = first; s <= last && s - first < 1000000; ++s) list.push_back(s);
    return list;
  }
  for (std::uint64_t s = 1; s <= 800; ++s) list.push_back(s);
  // Seeds the long search found faults with (each repaired), past the range above: a DXF
  // dimension hung on two corners of FRONT's outline, measured by Calculate Scale as the
  // left side's height (720 too); a turned part's right half chained within FRONT, the
  // chain taking the other half where they share the axis, by the order FRONT's members
  // were picked in and on past where the loop had closed (470 too).
  for (std::uint64_t s : {993, 1344, 1349, 1374, 1760, 2437, 2750}) list.push_back(s);
  return list;
}

class GeneratedRoads : public yrltest::AppTest, public ::testing::WithParamInterface<std::uint64_t> {};

// Keeps a failed road where a person can rerun it.
std::string keep_road(const Road& road) {
  const char* keep = std::getenv("YRL_ROAD_KEEP");
  std::filesystem::path dir = keep ? keep : "road-failures";
  dir /= "seed-" + std::to_string(road.seed);
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  std::ofstream(dir / "road.txt") << road.scenario;
  if (!road.dxf.empty()) std::ofstream(dir / "road.dxf") << road.dxf;
  return std::filesystem::absolute(dir / "road.txt").string();
}

TEST_P(GeneratedRoads, BuildsThePartItsDrawingShows) {
  const Road road = yrltest::road::road_generate(GetParam());
  const std::string summary = yrltest::road::road_summary(road);
  if (!std::getenv("YRL_ROAD_SEEDS")) {
    for (const char* known : known_elsewhere)
      for (const std::string& k : road.known)
        if (k == known) GTEST_SKIP() << summary << " (a known fault, repaired elsewhere)";
  }
  ASSERT_EQ(start_app(), 0);
  yrltest::TempDir temp;
  if (!road.dxf.empty()) std::ofstream(temp.file("road.dxf")) << road.dxf;
  yrlhost::Scenario scenario;
  std::string error;
  ASSERT_TRUE(yrlhost::scenario_parse(road.scenario, temp.file(""), scenario, error)) << summary << "\n" << error;
  int code = -1;
  const std::string report = yrltest::scenario_report(scenario, code);
  if (!road.refusal.empty()) {
    // A road the system refuses: the user is told, whatever the rest of the road does.
    if (report.find(road.refusal) == std::string::npos)
      ADD_FAILURE() << summary << "\nnot told: " << road.refusal << "\nrerun: yrlhost --scenario " << keep_road(road);
    yrlhost::script_take_failures();
    return;
  }
  bool good = code == 0 && report.find("\nscript failures: 0\n") != std::string::npos;
  VynMdl part = yrlhost::host_model_find(yrlhost::model_type_part, road.part);
  yrlhost::geom::SolidSummary solid;
  if (part) solid = yrlhost::geom::solid_summary(yrlhost::stored_model(part)->solid);
  const double size = road.box_max.x + road.box_max.y + road.box_max.z;
  const double tol = 1e-6 * size;
  good = good && part && solid.solids == 1 && std::abs(solid.volume - road.volume) <= 1e-6 * road.volume &&
         std::abs(solid.box.min[0] - road.box_min.x) <= tol && std::abs(solid.box.min[1] - road.box_min.y) <= tol &&
         std::abs(solid.box.min[2] - road.box_min.z) <= tol && std::abs(solid.box.max[0] - road.box_max.x) <= tol &&
         std::abs(solid.box.max[1] - road.box_max.y) <= tol && std::abs(solid.box.max[2] - road.box_max.z) <= tol;
  if (!good) {
    const std::string kept = keep_road(road);
    ADD_FAILURE() << summary << "\nexit code " << code << ", solids " << solid.solids << ", volume " << solid.volume
                  << " (expected " << road.volume << "), box (" << solid.box.min[0] << ", " << solid.box.min[1] << ", "
                  << solid.box.min[2] << ") - (" << solid.box.max[0] << ", " << solid.box.max[1] << ", "
                  << solid.box.max[2] << ") (expected (" << road.box_min.x << ", " << road.box_min.y << ", "
                  << road.box_min.z << ") - (" << road.box_max.x << ", " << road.box_max.y << ", " << road.box_max.z
                  << "))\nrerun: yrlhost --scenario " << kept << "\n"
                  << report.substr(report.rfind("script failures:"));
  }
  // The road's failures are its own, told above; the fixture must not count them again.
  yrlhost::script_take_failures();
}

INSTANTIATE_TEST_SUITE_P(Seeds, GeneratedRoads, ::testing::ValuesIn(seeds()),
                         [](const ::testing::TestParamInfo<std::uint64_t>& info) {
                           return "seed" + std::to_string(info.param);
                         });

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
// scale, way of picking and known class (scripts/road-search prints them).
TEST(RoadGenerator, Figures) {
  if (!std::getenv("YRL_ROAD_FIGURES")) GTEST_SKIP() << "YRL_ROAD_FIGURES is not set";
  std::map<std::string, int> counts;
  int skipped = 0;
  const std::vector<std::uint64_t> list = seeds();
  for (std::uint64_t seed : list) {
    const Road road = yrltest::road::road_generate(seed);
    ++counts["family " + road.family];
    ++counts["format " + road.format];
    ++counts["scale " + std::to_string(road.scale)];
    for (const std::string& way : road.ways) ++counts["way " + way];
    for (const std::string& k : road.known) ++counts["known " + k];
    bool skip = false;
    for (const char* known : known_elsewhere)
      for (const std::string& k : road.known) skip = skip || k == known;
    if (skip) ++skipped;
    else ++counts["run in the fixed set: " + road.family];
  }
  std::printf("roads %zu, skipped as known %d\n", list.size(), skipped);
  for (const auto& [what, count] : counts) std::printf("%6d %s\n", count, what.c_str());
}

}  // namespace

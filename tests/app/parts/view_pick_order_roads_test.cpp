// The shipped round roads with their views picked in other ways than the road's own: a
// user who takes the guide's advice declares a view by a box, whose members come in the
// host's order, or picks them in any order. Each road asks where its part's material is,
// so a part built off the drawing fails the run.
#include <gtest/gtest.h>

#include <string>

#include "host/script/scenario.h"
#include "host/util/text_read.h"
#include "tests/app/app_test.h"
#include "tests/app/scenario_run.h"
#include "tests/support/temp_dir.h"

namespace {

struct Variant {
  const char* name;
  const char* file;
  const char* road_pick;  // the road's own lines that declare the view
  const char* user_pick;  // the user's in their place
};

constexpr char kBushingTop[] = "radio yrlselobj RadioSelType single\npress yrlselobj Add\npick 77 18 + 77 17 + 77 16 + 77 19\n";
constexpr char kSpoolTop[] = "radio yrlselobj RadioSelType single\npress yrlselobj Add\npick 77 17 + 77 16 + 77 19\n";
constexpr char kTopBox[] = "radio yrlselobj RadioSelType inside\npress yrlselobj Add\nmouse 1 -1 19 0\nbox 13 33 0\n";

const Variant variants[] = {
    {"BushingTopByBox", "bushing.txt", kBushingTop, kTopBox},
    {"BushingTopOuterCircleFirst", "bushing.txt", kBushingTop,
     "radio yrlselobj RadioSelType single\npress yrlselobj Add\npick 77 16 + 77 17 + 77 18 + 77 19\n"},
    {"BushingTopCentreLineFirst", "bushing.txt", kBushingTop,
     "radio yrlselobj RadioSelType single\npress yrlselobj Add\npick 77 19 + 77 17 + 77 16 + 77 18\n"},
    {"SpoolTopByBox", "revolve_on_axis.txt", kSpoolTop, kTopBox},
    {"SpoolTopOuterCircleFirst", "revolve_on_axis.txt", kSpoolTop,
     "radio yrlselobj RadioSelType single\npress yrlselobj Add\npick 77 16 + 77 17 + 77 19\n"},
    // FRONT by a box as well: its axis line lies inside the outline.
    {"SpoolBothByBox", "revolve_on_axis.txt",
     "radio yrlselobj RadioSelType single\npress yrlselobj Add\npick 77 8 + 77 1 + 77 2 + 77 3 + 77 4 + 77 5 + 77 6 + 77 7 + "
     "77 9 + 77 10 + 77 11 + 77 12\n",
     "radio yrlselobj RadioSelType inside\npress yrlselobj Add\nmouse 1 -1 -1 0\nbox 13 6 0\n"},
};

class ViewPickOrderRoad : public yrltest::AppTest, public ::testing::WithParamInterface<Variant> {};

// Fault: with TOP picked by a box (its outer circle first in the host's order) the spool
// stood at z -3 to 9 for 0 to 12, and the road's checks of where the material is failed.
TEST_P(ViewPickOrderRoad, ThePartStandsWhereTheDrawingPutsIt) {
  const Variant& v = GetParam();
  ASSERT_EQ(start_app(), 0);
  std::string text;
  ASSERT_TRUE(yrlhost::file_text_read(std::string(YRL_SCENARIO_DIR) + "/" + v.file, text));
  const std::string road_pick = v.road_pick;
  const std::size_t at = text.find(road_pick);
  ASSERT_NE(at, std::string::npos) << "the road no longer declares the view so";
  text.replace(at, road_pick.size(), v.user_pick);
  yrltest::TempDir temp;
  int code = -1;
  const std::string report = yrltest::run_scenario_text(text, temp.file("road.drw"), code);
  EXPECT_EQ(code, 0) << report;
  EXPECT_NE(report.find("\nscript failures: 0\n"), std::string::npos) << report;
}

INSTANTIATE_TEST_SUITE_P(Roads, ViewPickOrderRoad, ::testing::ValuesIn(variants),
                         [](const ::testing::TestParamInfo<Variant>& info) { return std::string(info.param.name); });

}  // namespace

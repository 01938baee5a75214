// Shipped roads with one host call refused while a pick is taken or read (the selection
// dialog, View Setup, the wizard's picks): the user is told what could not be done.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "host/plugin/call_log.h"
#include "host/script/script.h"
#include "tests/app/app_test.h"
#include "tests/app/scenario_run.h"
#include "tests/support/temp_dir.h"

namespace {

struct PickRefusal {
  const char* road;
  const char* key;
  int n;  // counted from the road's first action
  const char* told;
  int exit_code;  // the road's: 1 when its later checks fail for the lost pick
};

void PrintTo(const PickRefusal& r, std::ostream* out) { *out << r.road << " " << r.key << ":" << r.n; }

class PickRefused : public yrltest::AppTest, public ::testing::WithParamInterface<PickRefusal> {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    ASSERT_EQ(start_app(), 0);
  }
  yrltest::TempDir temp;
};

TEST_P(PickRefused, IsTold) {
  const PickRefusal& p = GetParam();
  const std::string saved = (std::filesystem::path(temp.path()) / "road.drw").string();
  auto refuse = [&](yrlhost::Scenario& scenario) {
    yrltest::scenario_check_before(scenario, scenario.actions.front().source, 1,
                                   [&] { yrlhost::call_log_refuse_call(p.key, p.n); });
  };
  const std::string report = yrltest::run_shipped_scenario(std::string(p.road) + ".txt", saved, refuse, p.exit_code);
  yrlhost::script_take_failures();
  const std::size_t refused = report.find("host refused " + std::string(p.key) + ", call " + std::to_string(p.n));
  ASSERT_NE(refused, std::string::npos) << report;
  EXPECT_NE(report.find(p.told, refused), std::string::npos) << report.substr(refused, 3000);
}

INSTANTIATE_TEST_SUITE_P(
    FailingCalls, PickRefused,
    ::testing::Values(
        // The selection dialog's single pick: the copy or the keeping of the pick refused.
        PickRefusal{"section_repick", "VynSelectionCopy_v", 1, "could not be added to the selection", 1},
        PickRefusal{"section_views_two", "VynSelectionCopy_v", 7, "could not be added to the selection", 0},
        PickRefusal{"repick", "VynArrayObjectAdd_v", 8, "could not be added to the selection", 1},
        PickRefusal{"hole_scale", "VynArrayObjectAdd_v", 19, "could not be added to the selection", 0},
        // The wizard's picks: the datum point's entities and a profile rebuilt by its repair.
        PickRefusal{"datum_point", "VynSelectionCopy_v", 6, "could not be kept", 1},
        PickRefusal{"revolve_whole", "VynSelectionCopy_v", 69, "could not be kept", 1},
        // View Setup: a picked member whose item cannot be read (an axis taken for an edge).
        PickRefusal{"centre_lines", "VynSelectionModelitemGet_v", 14, "a picked entity could not be read", 1},
        // A chain pick whose candidate entity cannot be read.
        PickRefusal{"bracket_dxf", "VynDtlentitydataCurveGet_v", 45, "The chain may stop short", 0},
        // The wizard's sketch plane from a picked line whose ends cannot be read.
        PickRefusal{"plate", "VynDtlentityDataGet_v", 294, "The picked line could not be read", 1},
        // The wizard's sketch plane from a picked line, where the profile's view point or
        // a profile entity's place is not carried into the part: no surface was looked
        // for, and a datum plane was made in its stead without a word.
        PickRefusal{"boss_plate", "VynPntTrfEval_v", 49, "The sketch plane could not be taken from the line", 1},
        PickRefusal{"boss_plate", "VynPntTrfEval_v", 50, "The sketch plane could not be taken from the line", 1},
        PickRefusal{"depth_change", "VynPntTrfEval_v", 73, "The sketch plane could not be taken from the line", 1},
        // The sketch-plane pick whose line's kind the host would not read, or whose pick
        // it would not copy: the attempt was lost without a word.
        PickRefusal{"boss_plate", "VynDtlentityDataGet_v", 168, "The picked line could not be read", 1},
        PickRefusal{"boss_plate", "VynSelectionModelitemGet_v", 150, "The picked line could not be read", 1},
        PickRefusal{"boss_plate", "VynSelectionCopy_v", 21, "The picked entity could not be kept", 1},
        // The same pick's line the host would not name, and a profile circle it would not
        // read while a surface was looked for under it.
        PickRefusal{"boss_plate", "VynSelectionModelitemGet_v", 152, "The sketch plane could not be taken from the line", 1},
        PickRefusal{"boss_plate", "VynDtlentityDataGet_v", 171, "The sketch plane could not be taken from the line", 1},
        PickRefusal{"boss_plate", "VynDtlentitydataCurveGet_v", 137, "The sketch plane could not be taken from the line", 1},
        // New Part's automatic view map cut short: the dialog opens with the map it has.
        PickRefusal{"yoke", "VynArraySizeGet_v", 171, "could not all be mapped to datum planes", 1},
        // The selection dialog's Close, taken away during a pick, not given back.
        PickRefusal{"cut_to_protrusion", "VynUIPushbuttonEnable_v", 11, "The Close button could not be made available", 1}));

}  // namespace

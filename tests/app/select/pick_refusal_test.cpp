// Shipped roads with one host call refused while a pick is taken or read (the selection
// dialog, View Setup, the wizard's picks and pages): the user is told what could not be done.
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
  // Runs road (a shipped scenario, without .txt) with the n-th call of key refused,
  // counted from its first action; its report.
  std::string run_refused(const std::string& road, const std::string& key, int n, int exit_code) {
    const std::string saved = (std::filesystem::path(temp.path()) / "road.drw").string();
    auto refuse = [&](yrlhost::Scenario& scenario) {
      yrltest::scenario_check_before(scenario, scenario.actions.front().source, 1,
                                     [&] { yrlhost::call_log_refuse_call(key, n); });
    };
    return yrltest::run_shipped_scenario(road + ".txt", saved, refuse, exit_code);
  }
  std::string run_refused(const PickRefusal& p) { return run_refused(p.road, p.key, p.n, p.exit_code); }
  yrltest::TempDir temp;
};

TEST_P(PickRefused, IsTold) {
  const PickRefusal& p = GetParam();
  const std::string report = run_refused(p);
  yrlhost::script_take_failures();
  // The report counts the calls from the host's start, the refusal from the road's first
  // action: only the key is sought.
  const std::size_t refused = report.find("host refused " + std::string(p.key) + ", call ");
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
        PickRefusal{"boss_plate", "VynSelectionModelitemGet_v", 150, "The sketch plane could not be taken from the line", 1},
        PickRefusal{"boss_plate", "VynSelectionCopy_v", 21, "The picked line could not be kept", 1},
        // The same pick's line the host would not name, and a profile circle it would not
        // read while a surface was looked for under it.
        PickRefusal{"boss_plate", "VynDtlentitydataCurveGet_v", 137, "The sketch plane could not be taken from the line", 1},
        // New Part's automatic view map cut short: the dialog opens with the map it has.
        PickRefusal{"yoke", "VynArraySizeGet_v", 171, "could not all be mapped to the part's datum planes", 1},
        // The selection dialog's Close, taken away during a pick, not given back.
        PickRefusal{"cut_to_protrusion", "VynUIPushbuttonEnable_v", 11, "The Close button could not be made available", 1},
        // A detail view's position line whose nearer end cannot be read: not taken.
        PickRefusal{"detail_groove", "VynDtlentityDataGet_v", 36, "The pick could not be taken whole", 1},
        // The selection dialog's Remove, made available by a pick.
        PickRefusal{"cut_to_protrusion", "VynUIPushbuttonEnable_v", 2, "The Remove of the dialog yrlselobj could not be made",
                    0},
        // The wizard's profile: an entity whose item cannot be read makes no profile.
        PickRefusal{"yoke", "VynSelectionModelitemGet_v", 178, "The profile's entities could not be read", 1},
        // The wizard's sketch-plane line whose item, data or curve cannot be read: not
        // taken for a line of another kind, picked again.
        PickRefusal{"last_page", "VynSelectionModelitemGet_v", 52, "The picked line could not be read", 1},
        PickRefusal{"bracket", "VynDtlentityDataGet_v", 115, "The picked line could not be read", 1},
        PickRefusal{"plate", "VynDtlentitydataCurveGet_v", 225, "The picked line could not be read", 1},
        // The look for the plane at the profile (an entity, the part's geometry at a point
        // or a surface there that cannot be read): no datum plane made instead.
        PickRefusal{"plate", "VynDtlentitydataCurveGet_v", 243, "The sketch plane could not be taken from the line", 1},
        PickRefusal{"hidden_lines", "VynGeometryAtPointFind_v", 1, "The sketch plane could not be taken from the line", 1},
        PickRefusal{"cut_to_protrusion", "VynGeomitemdataGet_v", 1, "The sketch plane could not be taken from the line",
                    1},
        // The depth line, and the sketch-plane line it is measured from, that cannot be read.
        PickRefusal{"bracket", "VynDtlentityDataGet_v", 127, "The picked line could not be read", 1},
        PickRefusal{"plate", "VynDtlentitydataCurveGet_v", 246, "Could not find the depth reference", 1},
        PickRefusal{"boss_plate", "VynPntTrfEval_v", 32, "Could not find the depth reference", 1},
        // The profile's place carried into the part while the plane is looked for.
        PickRefusal{"boss_plate", "VynPntTrfEval_v", 50, "The sketch plane could not be taken from the line", 1},
        PickRefusal{"depth_change", "VynPntTrfEval_v", 73, "The sketch plane could not be taken from the line", 1},
        // The sketch check's repair: a new entity its run could not list for the erase at
        // the end, or its view could not take (it went at once).
        PickRefusal{"revolve_whole", "VynArrayObjectAdd_v", 146, "The sketch could not be repaired whole", 1},
        PickRefusal{"revolve_whole", "VynExtdataSlotWrite_v", 29, "The sketch could not be repaired whole", 1},
        // The delete repair whose kept entities the host would not count: the profile was
        // emptied without a word.
        PickRefusal{"hidden_lines", "VynArraySizeGet_v", 119, "The sketch could not be repaired whole", 1},
        // Its list of kept entities that could not be made, or that would not give up an
        // entity the user picked out of it: the delete repair would take out the wrong ones.
        PickRefusal{"hidden_lines", "VynArrayAlloc_v", 53, "could not be listed for the delete repair", 1},
        PickRefusal{"hidden_lines", "VynArrayObjectRemove_v", 1, "The pick could not be taken whole", 1},
        // The selection dialog that the host would not show: told as such, not as "No
        // entity selected."
        PickRefusal{"hidden_lines", "VynUIDialogActivate_v", 3, "Could not set up the dialog: yrlselobj.", 1},
        // The view map's OK whose dialog the host would not close: the map was stored and the
        // dialog stayed, without a word.
        PickRefusal{"view_map", "VynUIDialogExit_v", 6, "The dialog yrlautoview could not be closed", 1},
        // A datum plane the wizard made for a sketch plane it then forgets, whose feature the
        // host would not look up: left in the part without a word.
        PickRefusal{"repick_built", "VynGeomitemFeatureGet_v", 1, "could not be looked up (status -1): it stays", 0},
        PickRefusal{"section_repick", "VynGeomitemFeatureGet_v", 1, "could not be looked up (status -1): it stays", 0},
        // View Setup's name input for a new section view that the host would not open.
        PickRefusal{"section_views_two", "VynUIInputpanelEnable_v", 2,
                    "The SecVNameInput of the dialog yrlviewsetup could not be made available", 1},
        // A section reference the host would not hand over for its projection.
        PickRefusal{"bracket", "VynSelectionAlloc_v", 26, "SECTION CREATION FAILURE", 1},
        // A detail view's scale and position point the host would not read while the
        // section's origin is carried to its parent view: taken as 1 and the sheet's
        // origin, they would place the groove elsewhere.
        PickRefusal{"detail_groove", "VynMdlCurrentGet_v", 2899, "SECTION CREATION FAILURE", 1},
        PickRefusal{"detail_groove", "VynMdlCurrentGet_v", 2900, "SECTION CREATION FAILURE", 1},
        // A section view's cutting line whose view outline the host would not read: its
        // own ends, drawn past the part, would place the section elsewhere.
        PickRefusal{"yoke", "VynExtdataSlotRead_v", 9664, "could not be made at the section view's cutting line", 1},
        // A box pick whose corner or drag the host would not take in.
        PickRefusal{"hidden_lines", "VynMouseBoxInput_v", 3, "The pick could not be taken whole", 1},
        PickRefusal{"hidden_lines", "VynMousePickGet_v", 1, "The pick could not be taken whole", 1},
        // Calculate Scale's dimension pick that the host would not run, or whose pick it
        // would not read.
        PickRefusal{"view_setup", "VynSelect_v", 3, "The pick could not be taken whole", 1},
        PickRefusal{"view_setup", "VynSelectionModelitemGet_v", 50, "The pick could not be taken whole", 0},
        // A pick of the hole's circle the host could not run; repair lines at the wizard's
        // end that the host would not erase.
        PickRefusal{"plate", "VynSelect_v", 7, "The pick could not be taken whole", 1},
        PickRefusal{"revolve_whole", "VynDtlentityDelete_v", 1, "repair lines could not be erased", 0},
        PickRefusal{"yoke", "VynDtlentityDelete_v", 1, "repair lines could not be erased", 0},
        // New Part's OK whose "make it active" the host would not read (the part was made
        // and left inactive): no part is made, the dialog stays.
        PickRefusal{"part_setup", "VynUICheckbuttonGetState_v", 1, "The state of SetActiveModel", 1},
        // The wizard's page switch back, its depth types after a change of feature type,
        // and a feature command whose list of repair entities the host would not give.
        PickRefusal{"repick_built", "VynArrayObjectAdd_v", 113, "The wizard's page LaySktPlane could not be shown", 1},
        PickRefusal{"bracket", "VynArrayObjectAdd_v", 201, "The depth types of depth_type_list could not be set", 1},
        PickRefusal{"centre_lines", "VynArrayAlloc_v", 36, "The feature command could not start", 1},
        // A revolve's sketch-plane arc that cannot be carried into the part, and repair
        // entities that cannot be counted for their erase at the command's end.
        PickRefusal{"revolve_whole", "VynPntTrfEval_v", 108, "The picked line could not be read", 1},
        PickRefusal{"revolve_whole", "VynArraySizeGet_v", 79, "The sketch's repair lines could not be listed", 0},
        // The view check of a profile rebuilt by a repair: a pick whose item cannot be read.
        PickRefusal{"revolve_whole", "VynSelectionModelitemGet_v", 120, "The picked entities' views could not be read",
                    1}));

// Every look at the part's geometry where a plane may lie (the sketch planes of the
// plate's features and its depth's reference surface): one the host refused is told,
// never taken for "no surface there" (a datum plane made or a depth measured instead).
class PlaneLookRefused : public PickRefused {};

TEST_P(PlaneLookRefused, IsTold) {
  const int n = GetParam().n;
  const std::string report = run_refused("plate", "VynGeometryAtPointFind_v", n, 1);
  yrlhost::script_take_failures();
  const std::size_t refused = report.find("host refused VynGeometryAtPointFind_v, call " + std::to_string(n));
  ASSERT_NE(refused, std::string::npos) << report;
  const std::string answer = report.substr(refused, report.find("user:", refused) - refused);
  EXPECT_TRUE(answer.find("The sketch plane could not be taken from the line") != std::string::npos ||
              answer.find("Could not find the depth reference") != std::string::npos)
      << answer;
  EXPECT_EQ(answer.find("DATUM PLANE will be created"), std::string::npos) << answer;
}

INSTANTIATE_TEST_SUITE_P(FailingCalls, PlaneLookRefused,
                         ::testing::Values(PickRefusal{"plate", "VynGeometryAtPointFind_v", 1, "", 1},
                                           PickRefusal{"plate", "VynGeometryAtPointFind_v", 2, "", 1},
                                           PickRefusal{"plate", "VynGeometryAtPointFind_v", 3, "", 1},
                                           PickRefusal{"plate", "VynGeometryAtPointFind_v", 4, "", 1},
                                           PickRefusal{"plate", "VynGeometryAtPointFind_v", 5, "", 1}));

}  // namespace

namespace {

// Fault (found by the refusal sweep): when the host would not count the repair entities
// while the sketch check's table was set up after a repair, Retain was greyed out as if
// there were none, and the road could not keep them. Retain stays offered: the road runs
// to its end as it does without the refusal.
class PickRefusedQuietly : public PickRefused {};

TEST_P(PickRefusedQuietly, ChangesNothing) {
  const PickRefusal& p = GetParam();
  const std::string report = run_refused(p);
  EXPECT_NE(report.find("host refused " + std::string(p.key) + ", call " + std::to_string(p.n)), std::string::npos);
  EXPECT_EQ(report.find("script failure:"), std::string::npos) << report;
}

INSTANTIATE_TEST_SUITE_P(FailingCalls, PickRefusedQuietly,
                         ::testing::Values(PickRefusal{"bracket_dxf", "VynArraySizeGet_v", 104, "", 0}));

// Fault: New Part's automatic view map cut short by a refusal was told twice, with
// advice that contradicts itself ("map the rest by hand", then "in the dialog"). Told
// once now, naming the dialog that follows.
TEST_F(PickRefused, AShortViewMapIsToldOnce) {
  const std::string report = run_refused("yoke", "VynArraySizeGet_v", 171, 1);
  yrlhost::script_take_failures();
  const std::string told = "could not all be mapped";
  const std::size_t first = report.find(told);
  ASSERT_NE(first, std::string::npos) << report;
  EXPECT_EQ(report.find(told, first + 1), std::string::npos) << report;
  EXPECT_NE(report.find("map the rest in the dialog", first), std::string::npos) << report;
}

// The sketch check whose list of kept entities could not be made does not offer the
// delete repair: run with no list, it would take every entity out of the profile.
TEST_F(PickRefused, ADeleteRepairWithoutItsListIsNotOffered) {
  const std::string report = run_refused("hidden_lines", "VynArrayAlloc_v", 53, 1);
  yrlhost::script_take_failures();
  const std::size_t told = report.find("could not be listed for the delete repair");
  ASSERT_NE(told, std::string::npos) << report;
  EXPECT_NE(report.find("\"rule2_del_btn\" is disabled", told), std::string::npos) << report.substr(told, 3000);
}

// A view picked on a View Setup page that the host would not name is told and not
// picked: its scale field unknown, the view was made at 1, not at the scale typed.
TEST_F(PickRefused, AViewOnAPageTheHostWouldNotNameIsNotPicked) {
  const std::string report = run_refused("hole_scale", "VynUITabSelectednamesGet_v", 8, 1);
  yrlhost::script_take_failures();
  const std::size_t told = report.find("The page in hand could not be read (status -1)");
  ASSERT_NE(told, std::string::npos) << report;
  const std::size_t next = report.find("user:", told);
  EXPECT_EQ(report.find("dialog yrlselobj shown", told), report.find("dialog yrlselobj shown", next))
      << report.substr(told, 3000);
  EXPECT_NE(report.find("the active dialog is \"yrlviewsetup\"", next), std::string::npos) << report.substr(told, 3000);
}

// The draft entities a report shows.
std::size_t drawn_entities(const std::string& report) {
  std::size_t count = 0;
  for (std::size_t at = report.find("background default"); at != std::string::npos;
       at = report.find("background default", at + 1))
    ++count;
  return count;
}

// A repair's new entity that the run could not list for its erase, or its view could not
// take, is erased at once: the drawing ends with the twelve entities the road ends with
// without the refusal (its repair entities erased at the command's end), none left behind.
class RepairEntityNotKept : public PickRefused {};

TEST_P(RepairEntityNotKept, IsNotLeftInTheDrawing) {
  const PickRefusal& p = GetParam();
  const std::string report = run_refused(p);
  yrlhost::script_take_failures();
  ASSERT_NE(report.find("host refused " + std::string(p.key) + ", call " + std::to_string(p.n)), std::string::npos);
  EXPECT_EQ(drawn_entities(report), 12u) << report;
}

INSTANTIATE_TEST_SUITE_P(FailingCalls, RepairEntityNotKept,
                         ::testing::Values(PickRefusal{"revolve_whole", "VynArrayObjectAdd_v", 146, "", 1},
                                           PickRefusal{"revolve_whole", "VynExtdataSlotWrite_v", 29, "", 1}));

}  // namespace

// The View Setup scenarios that ship with the host (host/scenarios), run from the host's
// menu: FRONT, TOP and RIGHT by box, chain and single picks, a section view and the
// drawing scale from a dimension; names refused before anything is picked; two section
// views on one page; a view emptied and picked again, then cleared. The saved drawings
// reopen with what the runs left.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/parts/autoview.h"
#include "app/storage/storage.h"
#include "app/views/viewdata.h"
#include "host/store/drawings.h"
#include "host/store/models.h"
#include "host/files/model_files.h"
#include "host/geometry/geometry.h"
#include "host/store/model_store.h"
#include "host/ui/ui.h"
#include "tests/app/app_test.h"
#include "tests/app/scenario_run.h"

namespace {

class ViewScenario : public yrltest::AppTest {
 protected:
  // Runs the shipped scenario (adjusted), which must end without script failures, and
  // reopens the drawing it saved: the report, or "" when the drawing does not reopen.
  std::string run_and_reopen(const std::string& file, const char* drawing_name,
                             const std::function<void(yrlhost::Scenario&)>& adjust = {}) {
    const std::string saved = temp.file("run.drw");
    std::string report = yrltest::run_shipped_scenario(file, saved, adjust);
    EXPECT_NE(report.find("script failures: 0"), std::string::npos) << report;
    VynMdl drawing = yrlhost::host_model_find(yrlhost::model_type_drawing, drawing_name);
    EXPECT_NE(drawing, nullptr) << drawing_name;
    if (!drawing || !yrlhost::host_model_erase(drawing)) return "";
    std::string error;
    reopened = yrlhost::host_model_open(saved, error);
    EXPECT_NE(reopened, nullptr) << error;
    EXPECT_EQ(YrlAllClassRegister(), 0);
    return reopened ? report : "";
  }

  static YrlViewData record(const char* name) {
    YrlViewData r{};
    EXPECT_EQ(YrlViewDataRead(name, &r), 0) << name;
    return r;
  }

  // The members of the view as their slots hold them.
  static std::vector<int> members(const char* name) {
    std::vector<int> ids;
    for (int i = 0; i < record(name).member_count; ++i) {
      int id = 0;
      EXPECT_EQ(YrlViewIntegerRetrieve((std::string(name) + "_" + std::to_string(i)).c_str(), &id), 0) << name << i;
      ids.push_back(id);
    }
    return ids;
  }

  yrltest::TempDir temp;
  VynMdl reopened = nullptr;
};

TEST_F(ViewScenario, DeclaredViewsReopenWithTheDrawing) {
  ASSERT_EQ(start_app(), 0);
  // The drawing is saved in a folder of the run's own, not beside the scenario.
  yrltest::TempDir temp;
  const std::string saved = temp.file("views.drw");
  std::string report = yrltest::run_shipped_scenario("view_setup.txt", saved);
  EXPECT_NE(report.find("script failures: 0"), std::string::npos) << report;

  VynMdl drawing = yrlhost::host_model_find(yrlhost::model_type_drawing, "VIEWS");
  ASSERT_NE(drawing, nullptr);
  ASSERT_TRUE(yrlhost::host_model_erase(drawing));
  std::string error;
  ASSERT_NE(yrlhost::host_model_open(saved, error), nullptr) << error;
  ASSERT_EQ(YrlViewClassRegister(), 0);
  struct Expected {
    const char* name;
    int type, group, members;
  };
  for (const Expected& v : {Expected{"FRONT", 1, 2, 4}, Expected{"TOP", 1, 1, 4}, Expected{"RIGHT", 1, 3, 4},
                            Expected{"SEC_A", 2, 10, 2}}) {
    YrlViewData r{};
    ASSERT_EQ(YrlViewDataRead(v.name, &r), 0) << v.name;
    EXPECT_EQ(r.view_type, v.type) << v.name;
    EXPECT_EQ(r.group_id, v.group) << v.name;
    EXPECT_EQ(r.member_count, v.members) << v.name;
  }
  double scale = 0;
  EXPECT_EQ(YrlViewDoubleRetrieve("YRL_DWGSCALE", &scale), 0);
  EXPECT_EQ(scale, 0.5);
}

TEST_F(ViewScenario, ASectionNamedLikeAnOrthographicViewIsRefused) {
  ASSERT_EQ(start_app(), 0);
  yrltest::TempDir temp;
  const std::string saved = temp.file("taken.drw");
  std::string report = yrltest::run_shipped_scenario("view_name_taken.txt", saved);
  EXPECT_NE(report.find("script failures: 0"), std::string::npos) << report;
  EXPECT_NE(report.find("The name FRONT belongs to another view or to the drawing's view data; choose another name."),
            std::string::npos)
      << report;

  // Saved and reopened: FRONT is still the orthographic view of its own four lines.
  VynMdl drawing = yrlhost::host_model_find(yrlhost::model_type_drawing, "TAKEN");
  ASSERT_NE(drawing, nullptr);
  ASSERT_TRUE(yrlhost::host_model_erase(drawing));
  std::string error;
  ASSERT_NE(yrlhost::host_model_open(saved, error), nullptr) << error;
  ASSERT_EQ(YrlViewClassRegister(), 0);
  YrlViewData front{};
  ASSERT_EQ(YrlViewDataRead("FRONT", &front), 0);
  EXPECT_EQ(front.view_type, 1);
  EXPECT_EQ(front.group_id, 2);
  EXPECT_EQ(front.member_count, 4);
  for (int i = 0; i < 4; ++i) {
    int id = 0;
    EXPECT_EQ(YrlViewIntegerRetrieve(("FRONT_" + std::to_string(i)).c_str(), &id), 0);
    EXPECT_GE(id, 1);
    EXPECT_LE(id, 4);
  }
  YrlViewData sec{};
  ASSERT_EQ(YrlViewDataRead("SEC_A", &sec), 0);
  EXPECT_EQ(sec.view_type, 2);
  EXPECT_EQ(sec.group_id, 10);  // the refused name handed out no group id
  EXPECT_EQ(sec.member_count, 2);
}

TEST_F(ViewScenario, ANameThatSharesAViewsMemberSlotsIsRefusedBeforeThePick) {
  ASSERT_EQ(start_app(), 0);
  std::string report = run_and_reopen("view_member_slots.txt", "SLOTS_DRW");
  ASSERT_NE(reopened, nullptr);
  EXPECT_NE(report.find("The name FRONT_10 is refused: a view keeps its members as <name>_0, <name>_1, ..., so a "
                        "view named FRONT_10 and the view FRONT would share slots in the drawing; choose another "
                        "name."),
            std::string::npos)
      << report;
  // The line the repair kept is FRONT's eleventh member, in the slot a section named
  // FRONT_10 would have had; no such section was made.
  std::vector<int> front = members("FRONT");
  ASSERT_EQ(front.size(), 11u);
  EXPECT_GE(front[10], 40);  // drawn by the repair
  YrlViewData none{};
  EXPECT_NE(YrlViewDataRead("FRONT_10", &none), 0);
  YrlViewData section = record("S_A");
  EXPECT_EQ(section.view_type, 2);
  EXPECT_EQ(section.group_id, 10);
  EXPECT_EQ(members("S_A"), (std::vector<int>{30, 31}));
}

TEST_F(ViewScenario, ASecondSectionIsDeclaredUnderItsOwnNameAndTheFirstKeepsItsCut) {
  ASSERT_EQ(start_app(), 0);
  // Once A_A is declared the page edits it: its name stands in the name input, which
  // takes no typing, so no other name can be typed over it and A_A picked again.
  auto adjust = [](yrlhost::Scenario& scenario) {
    yrltest::scenario_check_before(scenario, "option yrlviewsetup SecOptViewSel \"Create New View\"", 1, [] {
      auto input = yrlhost::ui_component("yrlviewsetup", "SecVNameInput");
      ASSERT_TRUE(input);
      EXPECT_FALSE(input->enabled);
      EXPECT_EQ(input->value, "A_A");
    });
  };
  run_and_reopen("section_views_two.txt", "SECTIONS_DRW", adjust);
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(record("A_A").cut_plane_id, 1);
  EXPECT_EQ(members("A_A"), (std::vector<int>{3, 4, 5, 6}));
  EXPECT_EQ(record("B_B").cut_plane_id, 2);
  EXPECT_EQ(members("B_B"), (std::vector<int>{7, 8, 9, 10}));
  // A_A's rectangle stands where A_A's own cutting line says.
  VynMdl part = yrlhost::host_model_find(yrlhost::model_type_part, "SECTIONS");
  ASSERT_NE(part, nullptr);
  const auto summary = yrlhost::geom::solid_summary(yrlhost::stored_model(part)->solid);
  const double lo[3] = {0, 0, 5}, hi[3] = {10, 5, 15};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(summary.box.min[i], lo[i], 1e-6) << i;
    EXPECT_NEAR(summary.box.max[i], hi[i], 1e-6) << i;
  }
}

TEST_F(ViewScenario, AViewEmptiedAndPickedAgainKeepsOneDrawingViewThatClearTakes) {
  ASSERT_EQ(start_app(), 0);
  // Before the Clear: FRONT has its four lines again, one drawing view and one pair.
  auto adjust = [](yrlhost::Scenario& scenario) {
    yrltest::scenario_check_before(scenario, "press yrlviewsetup OrtViewClearBtn", 1, [] {
      VynMdl drawing = yrlhost::host_model_find(yrlhost::model_type_drawing, "EMPTIED");
      ASSERT_NE(drawing, nullptr);
      EXPECT_EQ(yrlhost::host_drawing(drawing)->views.size(), 3u);
      VynArray views = nullptr;
      int count = 0;
      ASSERT_EQ(YrlMappedViewsGet("BLOCK", &views, nullptr, nullptr, &count), 0);
      int fronts = 0;
      for (int i = 0; i < count; ++i)
        fronts += std::string(static_cast<char*>(views) + YRL_MAP_FIELD_SIZE * i) == "FRONT";
      VynArrayFree(&views);
      EXPECT_EQ(fronts, 1);
    });
  };
  run_and_reopen("view_emptied_repick.txt", "EMPTIED", adjust);
  ASSERT_NE(reopened, nullptr);
  // Cleared: FRONT's record, drawing view and pair are gone; TOP's and RIGHT's stay.
  YrlViewData front{};
  EXPECT_NE(YrlViewDataRead("FRONT", &front), 0);
  EXPECT_EQ(yrlhost::host_drawing(reopened)->views.size(), 2u);
  VynArray views = nullptr;
  int count = 0;
  ASSERT_EQ(YrlMappedViewsGet("BLOCK", &views, nullptr, nullptr, &count), 0);
  std::vector<std::string> mapped;
  for (int i = 0; i < count; ++i) mapped.emplace_back(static_cast<char*>(views) + YRL_MAP_FIELD_SIZE * i);
  VynArrayFree(&views);
  std::sort(mapped.begin(), mapped.end());
  EXPECT_EQ(mapped, (std::vector<std::string>{"RIGHT", "TOP"}));
}

}  // namespace

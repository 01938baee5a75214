// Creating and clearing named views through the selection dialog, and the readers and
// writers of their records.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/parts/autoview.h"
#include "app/prefs/prefs.h"
#include "app/select/select.h"
#include "app/storage/storage.h"
#include "app/util/apputil.h"
#include "app/views/viewdata.h"
#include "app/views/views.h"
#include "host/plugin/call_log.h"
#include "host/script/script.h"
#include "host/util/host_testing.h"
#include "host/store/drawings.h"
#include "host/store/extdata.h"
#include "host/store/models.h"
#include "host/ui/messages.h"
#include "host/display/selection.h"
#include "tests/app/util/apputil_fixture.h"

namespace {

class ViewCreate : public yrltest::UtilTest {
 protected:
  void SetUp() override {
    UtilTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(lines());
  }

  // FRONT's two lines and the section's two.
  void lines() {
    ASSERT_EQ(YrlAllClassRegister(), 0);
    line_entity(1, {0, 0, 0}, {40, 0, 0});
    line_entity(2, {40, 0, 0}, {40, 20, 0});
    line_entity(3, {100, 100, 0}, {130, 100, 0});
    line_entity(4, {130, 100, 0}, {130, 110, 0});
  }

  // A new drawing with the lines and nothing else, and no dialog left open.
  void fresh_drawing() {
    YrlClearCurSel();
    yrlhost::ui_testing_reset();
    yrlhost::host_models_erase_all();
    drawing = new_drawing();
    YrlAllClassRegisterSet(0);
    ASSERT_NO_FATAL_FAILURE(lines());
  }

  // A fresh drawing that declares FRONT (lines 1 and 2) and the section SEC_A (3 and 4)
  // through the dialog; FRONT's members are the current group.
  void fresh_declared() {
    ASSERT_NO_FATAL_FAILURE(fresh_drawing());
    box_select(99, 99, 131, 111);
    ASSERT_EQ(YrlCreateView("yrlviewsetup", "SEC_A", 2), 0);
    YrlClearCurSel();
    box_select(-1, -1, 41, 21);
    ASSERT_EQ(YrlCreateView("yrlviewsetup", "FRONT", 1), 0);
  }

  // A record as a drawing of older data may hold it, with its members.
  static void record_write(const char* name, int type, int group, std::vector<int> members) {
    YrlViewData r{};
    r.view_type = type;
    r.group_id = group;
    std::snprintf(r.view_name, sizeof r.view_name, "%s", name);
    r.scale = 1;
    r.member_count = static_cast<int>(members.size());
    ASSERT_EQ(YrlViewDataWrite(name, r), 0);
    for (std::size_t i = 0; i < members.size(); ++i)
      ASSERT_EQ(YrlViewIntegerSave((std::string(name) + "_" + std::to_string(i)).c_str(), members[i]), 0);
  }

  static YrlViewData record(const char* name) {
    YrlViewData r{};
    EXPECT_EQ(YrlViewDataRead(name, &r), 0) << name;
    return r;
  }

  // The drawing's external data, all classes and slots, as the host saves it; the group
  // counter left out (a failed creation may have used up an id, which is never reused).
  std::vector<std::string> stored_data() const {
    std::vector<std::string> lines = yrlhost::extdata_save_lines(drawing);
    // A slot whose write failed is made but holds nothing: no read finds it.
    auto unkept = [](const std::string& l) {
      return l.rfind("slot YRL_V_GROUPID ", 0) == 0 || (l.rfind("slot ", 0) == 0 && l.find(" 0 -") != std::string::npos);
    };
    lines.erase(std::remove_if(lines.begin(), lines.end(), unkept), lines.end());
    return lines;
  }

  // A new section of the box's two lines takes group id group; the counter then holds
  // the next.
  static void expect_new_section(const char* name, int group) {
    YrlClearCurSel();
    box_select(99, 99, 131, 111);
    ASSERT_EQ(YrlCreateView("yrlviewsetup", name, 2), 0) << name;
    EXPECT_EQ(record(name).group_id, group) << name;
    int next = 0;
    EXPECT_EQ(YrlViewIntegerRetrieve("YRL_V_GROUPID", &next), 0);
    EXPECT_EQ(next, group + 1);
  }

  // The ids the view's member slots hold, as far as they can be read.
  static std::vector<int> members(const char* name) {
    std::vector<int> ids;
    YrlViewData r{};
    if (YrlViewDataRead(name, &r) != 0) return ids;
    for (int i = 0; i < r.member_count; ++i) {
      int id = 0;
      if (YrlViewIntegerRetrieve((std::string(name) + "_" + std::to_string(i)).c_str(), &id) != 0) break;
      ids.push_back(id);
    }
    return ids;
  }

  static int group_size() {
    int n = 0;
    if (view_sel) VynArraySizeGet(view_sel, &n);
    return n;
  }

  static std::size_t shown() { return yrlhost::messages_displayed().size(); }
  // What was said to the user since the from-th message, the selection dialog's prompts
  // left out: they come with every pick.
  static std::vector<std::string> said(std::size_t from) {
    std::vector<std::string> out;
    const auto all = yrlhost::messages_displayed();
    for (std::size_t i = from; i < all.size(); ++i)
      if (all[i].rfind("YRLFORM PROMPT ", 0) != 0 && all[i].rfind("Pick entities to add", 0) != 0)
        out.push_back(all[i]);
    return out;
  }
  static std::string last_shown() {
    auto all = yrlhost::messages_displayed();
    return all.empty() ? "" : all.back();
  }
};

// One host call of a road: its key and which call of that key it was, counted from the
// road's start (as call_log_fail_on_call counts).
struct HostCall {
  std::string key;
  int n;
};

// The calls logged since the log was cleared, from index from up to (not with) to; frees
// and messages are left out: their failure changes nothing the road keeps.
std::vector<HostCall> road_calls(std::size_t from = 0, std::size_t to = static_cast<std::size_t>(-1)) {
  std::map<std::string, int> seen;
  std::vector<HostCall> calls;
  const auto& log = yrlhost::call_log();
  for (std::size_t i = 0; i < log.size() && i < to; ++i) {
    const std::string& key = log[i].key;
    int n = ++seen[key];
    bool kept = key.find("Free_v") == std::string::npos && key != "VynMessageDisplay_v";
    if (i >= from && kept) calls.push_back(HostCall{key, n});
  }
  return calls;
}

// Where the first call of key stands in the log; the log's size when there is none.
std::size_t call_index(const std::string& key) {
  const auto& log = yrlhost::call_log();
  for (std::size_t i = 0; i < log.size(); ++i)
    if (log[i].key == key) return i;
  return log.size();
}

TEST_F(ViewCreate, AnOrthographicViewFromABoxPick) {
  box_select(-1, -1, 41, 21);
  ASSERT_EQ(YrlCreateView("yrlviewsetup", "FRONT", 1), 0);
  YrlViewData r = record("FRONT");
  EXPECT_EQ(r.view_type, 1);
  EXPECT_EQ(r.group_id, 2);
  EXPECT_EQ(r.member_count, 2);
  EXPECT_EQ(r.scale, 1.0);  // no scale input to read
  EXPECT_EQ(r.ref_point[0], 0);
  EXPECT_EQ(r.ref_point[1], 0);
  const double bounds[6] = {-10, -10, 0, 50, 30, 0};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(r.bounds[k], bounds[k]) << k;
  double scale = 0;
  EXPECT_EQ(YrlViewDoubleRetrieve("YRL_DWGSCALE", &scale), 0);
  EXPECT_EQ(scale, 1.0);
  int id = 0;
  EXPECT_EQ(YrlViewIntegerRetrieve("FRONT_1", &id), 0);
  EXPECT_EQ(id, 2);
  EXPECT_EQ(group_size(), 2);
  char name[YRL_VIEW_NAME_SIZE] = "";
  EXPECT_EQ(YrlViewSetupViewnameGet(2, name, nullptr, nullptr), 0);
  EXPECT_STREQ(name, "FRONT");

  // A section view takes a new group id and leaves the drawing scale alone.
  ASSERT_EQ(YrlViewDoubleSave("YRL_DWGSCALE", 3.0), 0);
  YrlClearCurSel();
  box_select(99, 99, 131, 111);
  ASSERT_EQ(YrlCreateView("yrlviewsetup", "SEC_A", 2), 0);
  EXPECT_EQ(record("SEC_A").group_id, 10);
  EXPECT_EQ(YrlViewDoubleRetrieve("YRL_DWGSCALE", &scale), 0);
  EXPECT_EQ(scale, 3.0);
  // Picked again: a new group id, the same name.
  box_select(99, 99, 131, 111);
  ASSERT_EQ(YrlCreateView("yrlviewsetup", "SEC_A", 2), 0);
  EXPECT_EQ(record("SEC_A").group_id, 11);
  EXPECT_EQ(record("SEC_A").member_count, 2);

  int views = 0, ortho = 0, section = 0, count = 0;
  EXPECT_EQ(YrlViewSetupFindNoOfViews(&views, &ortho, &section), 0);
  EXPECT_EQ(views, 2);
  EXPECT_EQ(YrlViewSetupMinNoOfViews(1, &count), 0);
  EXPECT_EQ(count, 1);
  VynArray narrow = nullptr, wide = nullptr;
  EXPECT_EQ(YrlViewNamesGet(2, &count, &narrow, &wide), 0);
  ASSERT_EQ(count, 1);
  EXPECT_STREQ(static_cast<const char*>(narrow), "SEC_A");
  VynArrayFree(&narrow);
  VynArrayFree(&wide);
}

TEST_F(ViewCreate, NothingPickedStoresAnEmptyViewAndAFailedPickKeepsTheOldOne) {
  box_select(-1, -1, 41, 21);
  ASSERT_EQ(YrlCreateView("yrlviewsetup", "FRONT", 1), 0);
  // The dialog cannot be built: the pick fails, FRONT stays as it was.
  yrlhost::call_log_fail_on_call("VynUIDialogCreate_v", 1, -1);
  EXPECT_EQ(YrlCreateView("yrlviewsetup", "FRONT", 1), -1);
  EXPECT_EQ(record("FRONT").member_count, 2);
  EXPECT_EQ(yrlhost::messages_displayed().back(), "No entity selected.");
  // The host cannot tell how many entities the dialog holds when it closes: a failed
  // pick too, not an empty one.
  check([] { yrlhost::call_log_set_result_word("VynArraySizeGet_v", -1); });
  user("press yrlselobj Close");
  EXPECT_EQ(YrlCreateView("yrlviewsetup", "FRONT", 1), -1);
  yrlhost::call_log_clear_result("VynArraySizeGet_v");
  EXPECT_EQ(record("FRONT").member_count, 2);

  // The user removes every member and closes: an empty view.
  user("press yrlselobj Remove");
  user("mouse 1 -1 -1 0");
  user("box 41 21 0");
  user("press yrlselobj Close");
  ASSERT_EQ(YrlCreateView("yrlviewsetup", "FRONT", 1), 0);
  EXPECT_EQ(record("FRONT").member_count, 0);
  double scale = 0, ref[3] = {1, 1, 1}, bounds[6];
  EXPECT_EQ(YrlViewDataGet("FRONT", &scale, ref, bounds, 0), 0);
  EXPECT_EQ(ref[0], 0);
}

TEST_F(ViewCreate, NamesHeldByOtherViewsOrTheDrawingsDataAreRefusedBeforeThePick) {
  // Every refusal comes before the pick: no selection dialog opens, since nothing is
  // queued for one (it would wait for the user), and nothing is stored.
  enum Start { fresh, declared, edited };
  struct Case {
    Start start;
    const char* name;
    int type;
    const char* other;  // the view whose slots the name would share; null: a name taken
    bool cased = false;  // other is a view whose name differs only in case
  };
  const Case cases[] = {
      // A new drawing: the drawing-wide slots are refused before the drawing has them, and
      // the six fixed names own their member slots whether declared or not.
      {fresh, "YRL_V_GROUPID", 2, nullptr},
      {fresh, "YRL_DWGSCALE", 3, nullptr},
      {fresh, "yrl_dwgscale", 4, nullptr},
      {fresh, "FRONT_10", 2, "FRONT"},
      {fresh, "top_0", 3, "TOP"},
      {fresh, "LEFT_007", 4, "LEFT"},
      // FRONT and SEC_A declared, and two sections of a drawing made before such names were
      // refused: REAR_0 and S_1.
      {declared, "FRONT", 2, nullptr},
      {declared, "front", 3, nullptr},
      {declared, "SEC_A", 4, nullptr},
      {declared, "YRL_DWGSCALE", 2, nullptr},
      {declared, "FRONT_1", 2, "FRONT"},
      {declared, "SEC_A_0", 3, "SEC_A"},
      {declared, "sec_a_12", 4, "SEC_A"},
      {declared, "REAR", 1, "REAR_0"},
      {declared, "S", 2, "S_1"},
      {declared, "S_1_2", 2, "S_1"},
      // A drawing edited by hand, whose views front and sec_b are not upper case: the host
      // keeps slot names as they are written, so FRONT and SEC_B would be second views.
      {edited, "FRONT", 1, "front", true},
      {edited, "SEC_B", 2, "sec_b", true},
  };
  auto edited_drawing = [this] {
    ASSERT_NO_FATAL_FAILURE(fresh_drawing());
    ASSERT_NO_FATAL_FAILURE(record_write("front", 1, 2, {1, 2}));
    ASSERT_NO_FATAL_FAILURE(record_write("sec_b", 2, 10, {3}));
  };
  for (const Case& c : cases) {
    ASSERT_NO_FATAL_FAILURE(c.start == fresh ? fresh_drawing() : c.start == declared ? fresh_declared() : edited_drawing());
    if (c.start == declared) {
      ASSERT_NO_FATAL_FAILURE(record_write("REAR_0", 2, 10, {3}));
      ASSERT_NO_FATAL_FAILURE(record_write("S_1", 2, 11, {4}));
    }
    const std::vector<std::string> before = stored_data();
    int next_before = 0, next_after = 0;
    int counter = YrlViewIntegerRetrieve("YRL_V_GROUPID", &next_before);
    EXPECT_EQ(YrlCreateView("yrlviewsetup", c.name, c.type), VYN_TK_E_FOUND) << c.name << " " << c.type;
    const std::string expected =
        c.cased ? std::string("The name ") + c.name + " is refused: the drawing holds the view " + c.other +
                      ", whose name differs from it only in case; two such views would be taken for one."
        : c.other ? std::string("The name ") + c.name + " is refused: a view keeps its members as <name>_0, "
                      "<name>_1, ..., so a view named " + c.name + " and the view " + c.other +
                      " would share slots in the drawing; choose another name."
                : std::string("The name ") + c.name +
                      " belongs to another view or to the drawing's view data; choose another name.";
    EXPECT_EQ(last_shown(), expected) << c.name;
    EXPECT_EQ(stored_data(), before) << c.name;
    EXPECT_EQ(YrlViewIntegerRetrieve("YRL_V_GROUPID", &next_after), counter) << c.name;
    EXPECT_EQ(next_after, next_before) << c.name;  // no group id was handed out
  }
  // Names that only look alike are free; a view of the same kind picks its own name again.
  ASSERT_NO_FATAL_FAILURE(fresh_declared());
  ASSERT_NO_FATAL_FAILURE(record_write("S_1", 2, 11, {4}));
  ASSERT_NO_FATAL_FAILURE(record_write("A", 2, 12, {4}));
  for (const char* name : {"FRONTAL", "FRONT_X", "FRONT_", "S_1_A", "SEC_A", "FRONX_1", "B_1", "AB_1"}) {
    YrlClearCurSel();
    box_select(99, 99, 131, 111);
    EXPECT_EQ(YrlCreateView("yrlviewsetup", name, 2), 0) << name;
    EXPECT_EQ(record(name).member_count, 2) << name;
  }
  // A view whose name is not upper case picks itself again under its own name; so does a
  // view beside it whose name differs only in case (both were in the drawing).
  ASSERT_NO_FATAL_FAILURE(edited_drawing());
  ASSERT_NO_FATAL_FAILURE(record_write("SEC_B", 2, 11, {4}));
  for (const char* name : {"sec_b", "SEC_B"}) {
    YrlClearCurSel();
    box_select(99, 99, 131, 111);
    EXPECT_EQ(YrlCreateView("yrlviewsetup", name, 2), 0) << name;
    EXPECT_EQ(record(name).member_count, 2) << name;
  }
}

// Every host call that creating a view makes before the pick, failed in turn: the view
// is refused with a message before anything is picked, and the drawing's data stays as
// it was. A check that cannot look refuses.
TEST_F(ViewCreate, ALookBeforeThePickThatFailsRefusesTheView) {
  struct Road {
    const char* name;
    int type;
  };
  for (const Road road : {Road{"SEC_B", 2}, Road{"FRONT", 1}, Road{"SEC_A", 2}}) {
    ASSERT_NO_FATAL_FAILURE(fresh_declared());
    yrlhost::call_log_clear();
    box_select(99, 99, 131, 111);
    ASSERT_EQ(YrlCreateView("yrlviewsetup", road.name, road.type), 0) << road.name;
    // The pick starts where the page's tab is read for the scale input.
    const std::vector<HostCall> calls = road_calls(0, call_index("VynUITabSelectednamesGet_v"));
    ASSERT_FALSE(calls.empty());
    for (const HostCall& call : calls) {
      ASSERT_NO_FATAL_FAILURE(fresh_declared());
      const std::vector<std::string> before = stored_data();
      const std::size_t messages = shown();
      yrlhost::call_log_clear();
      yrlhost::call_log_fail_on_call(call.key, call.n, -1);
      EXPECT_NE(YrlCreateView("yrlviewsetup", road.name, road.type), 0) << road.name << " " << call.key << " " << call.n;
      yrlhost::call_log_fail_on_call(call.key, 0);
      EXPECT_GT(shown(), messages) << road.name << " " << call.key << " " << call.n;
      EXPECT_EQ(stored_data(), before) << road.name << " " << call.key << " " << call.n;
    }
  }
  // The name check alone, with the slot listing refused: it cannot tell FRONT is taken.
  yrlhost::call_log_fail_on_call("VynExtdataSlotNamesList_v", 1, -1);
  EXPECT_EQ(YrlViewNameCheck("FRONT", 2), -1);
  EXPECT_EQ(last_shown(), "Could not read the drawing's view data (status -1); the view FRONT was left as it was.");
  EXPECT_EQ(record("FRONT").view_type, 1);
}

TEST_F(ViewCreate, ANewViewWithNoGroupIdLeftIsRefusedBeforeThePick) {
  ASSERT_NO_FATAL_FAILURE(record_write("LAST", 3, INT_MAX, {3}));
  const std::vector<std::string> before = stored_data();
  EXPECT_EQ(YrlCreateView("yrlviewsetup", "SEC_B", 2), VYN_TK_GENERAL_ERROR);
  EXPECT_EQ(last_shown(), "No group id is left for a new view in this drawing; the view SEC_B was not declared.");
  EXPECT_EQ(stored_data(), before);
  // An orthographic view needs none.
  box_select(-1, -1, 41, 21);
  EXPECT_EQ(YrlCreateView("yrlviewsetup", "FRONT", 1), 0);
}

TEST_F(ViewCreate, AViewWhoseMemberSlotsCannotBeNamedStoresNothing) {
  const std::string name(29, 'L');  // "<name>_1" is 31 characters: the slots fit
  const std::string longer(30, 'L');  // "<name>_1" would be 32
  box_select(99, 99, 131, 111);
  EXPECT_NE(YrlCreateView("yrlviewsetup", longer.c_str(), 2), 0);
  YrlViewData r{};
  EXPECT_NE(YrlViewDataRead(longer.c_str(), &r), 0);
  int id = 0;
  EXPECT_NE(YrlViewIntegerRetrieve((longer + "_0").c_str(), &id), 0);
  ASSERT_FALSE(yrlhost::messages_displayed().empty());
  EXPECT_NE(yrlhost::messages_displayed().back().find("is too long to be kept in the drawing"), std::string::npos);
  EXPECT_EQ(group_size(), 0);
  box_select(99, 99, 131, 111);
  ASSERT_EQ(YrlCreateView("yrlviewsetup", name.c_str(), 2), 0);
  EXPECT_EQ(record(name.c_str()).member_count, 2);
}

TEST_F(ViewCreate, AFailedStorePutsTheViewBackAsItWas) {
  box_select(-1, -1, 41, 21);
  ASSERT_EQ(YrlCreateView("yrlviewsetup", "FRONT", 1), 0);
  const YrlViewData before = record("FRONT");
  // Picked again as 3 and 4; the second member cannot be stored (the record, then the
  // members: the third write).
  YrlClearCurSel();
  box_select(99, 99, 131, 111);
  yrlhost::call_log_fail_on_call("VynExtdataSlotWrite_v", 3, -1);
  EXPECT_EQ(YrlCreateView("yrlviewsetup", "FRONT", 1), -1);
  YrlViewData after = record("FRONT");
  EXPECT_EQ(after.member_count, 2);
  EXPECT_EQ(std::memcmp(after.bounds, before.bounds, sizeof after.bounds), 0);
  for (int i = 0; i < 2; ++i) {
    int id = 0;
    EXPECT_EQ(YrlViewIntegerRetrieve(("FRONT_" + std::to_string(i)).c_str(), &id), 0);
    EXPECT_EQ(id, i + 1) << i;
  }
  EXPECT_EQ(group_size(), 2);  // FRONT's own members are the current group again

  // A new view whose second save fails leaves no record behind.
  YrlClearCurSel();
  box_select(99, 99, 131, 111);
  yrlhost::call_log_fail_on_call("VynExtdataSlotWrite_v", 5, -1);  // counter, record, 2 members, record
  EXPECT_EQ(YrlCreateView("yrlviewsetup", "SEC_A", 2), -1);
  YrlViewData r{};
  EXPECT_NE(YrlViewDataRead("SEC_A", &r), 0);

  // A new view whose group id cannot be counted is not stored under it: the next view
  // would be handed the same id.
  YrlClearCurSel();
  box_select(99, 99, 131, 111);
  yrlhost::call_log_fail_on_call("VynExtdataSlotWrite_v", 1, -1);  // the counter
  EXPECT_EQ(YrlCreateView("yrlviewsetup", "SEC_B", 2), -1);
  EXPECT_NE(YrlViewDataRead("SEC_B", &r), 0);
  expect_new_section("SEC_C", 11);
}

// Every host call that creating a view makes once the user closes the selection dialog,
// failed in turn: the creation fails, the user is told and the drawing's data is as it
// was, or the view is stored whole, as a run without the failure stores it (or, its pick
// told as failed, stored without members). Fault: a member whose outline could not be
// read was told, but the view was stored with bounds and a reference point that left it
// out.
TEST_F(ViewCreate, AFailureAfterThePickStoresTheViewWholeOrNothing) {
  struct Road {
    const char* name;
    int type;
    bool declared;              // FRONT and SEC_A declared first (FRONT's members the group)
    const char* box;            // the corners of the box the user adds
    std::vector<int> expected;  // the members a run without failures stores
  };
  const Road roads[] = {
      {"FRONT", 1, false, "-1 -1 41 21", {1, 2}},
      {"FRONT", 1, true, "99 99 131 111", {1, 2, 3, 4}},
      {"SEC_B", 2, true, "99 99 131 111", {1, 2, 3, 4}},  // FRONT's members were the current group
  };
  for (const Road& road : roads) {
    std::size_t closed = 0;  // where the log stood when the user closed the dialog
    auto run = [&](const HostCall* failed) {
      ASSERT_NO_FATAL_FAILURE(road.declared ? fresh_declared() : fresh_drawing());
      yrlhost::call_log_clear();
      if (failed) yrlhost::call_log_fail_on_call(failed->key, failed->n, -1);
      std::istringstream corners(road.box);
      double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
      corners >> x0 >> y0 >> x1 >> y1;
      user("press yrlselobj Add");
      user("mouse 1 " + std::to_string(x0) + " " + std::to_string(y0) + " 0");
      user("box " + std::to_string(x1) + " " + std::to_string(y1) + " 0");
      check([&closed] { closed = yrlhost::call_log().size(); });
      user("press yrlselobj Close");
    };
    ASSERT_NO_FATAL_FAILURE(run(nullptr));
    ASSERT_EQ(YrlCreateView("yrlviewsetup", road.name, road.type), 0) << road.name;
    const YrlViewData clean = record(road.name);
    ASSERT_EQ(members(road.name), road.expected) << road.name;
    const std::vector<HostCall> calls = road_calls(closed);
    ASSERT_FALSE(calls.empty());
    for (const HostCall& call : calls) {
      // Closing the dialog is the user's part: the host that cannot close it keeps it open.
      if (call.key == "VynUIDialogExit_v") continue;
      const std::string what = std::string(road.name) + " " + call.key + " " + std::to_string(call.n);
      ASSERT_NO_FATAL_FAILURE(road.declared ? fresh_declared() : fresh_drawing());
      const std::vector<std::string> before = stored_data();
      const std::size_t messages = shown();
      ASSERT_NO_FATAL_FAILURE(run(&call));
      int status = YrlCreateView("yrlviewsetup", road.name, road.type);
      // A failure inside the dialog may leave the user's actions unused.
      yrlhost::call_log_fail_on_call(call.key, 0);
      yrlhost::script_clear();
      yrlhost::script_take_failures();
      if (status != 0) {
        EXPECT_EQ(stored_data(), before) << what;
        // The user is told: the pick failed, a member's font or item could not be read, or
        // the view was not stored.
        const bool told = last_shown() == "No entity selected." ||
                          last_shown().rfind("The line font of entity ", 0) == 0 ||
                          last_shown().rfind(std::string("Could not store the view ") + road.name + " in the drawing", 0) == 0 ||
                          last_shown().rfind(std::string("YRLFORM ERROR The view ") + road.name + " was not stored", 0) == 0 ||
                          last_shown().rfind(std::string("The outline of an entity of the view ") + road.name, 0) == 0;
        EXPECT_TRUE(told) << what << ": " << last_shown();
        continue;
      }
      // The current group is the view's members, so that picking it again keeps them.
      EXPECT_EQ(group_size(), record(road.name).member_count) << what;
      YrlViewData r{};
      ASSERT_EQ(YrlViewDataRead(road.name, &r), 0) << what;
      const std::vector<int> ids = members(road.name);
      EXPECT_EQ(static_cast<int>(ids.size()), r.member_count) << what;  // no member slot missing
      // Whole, or (a pick the user was told failed) a new view stored without members.
      if (!said(messages).empty() && ids.empty()) continue;
      EXPECT_EQ(ids, road.expected) << what;
      unsigned char got[YRL_VIEW_DATA_SIZE], want[YRL_VIEW_DATA_SIZE];
      YrlViewDataToBytes(r, got);
      YrlViewDataToBytes(clean, want);
      EXPECT_EQ(std::memcmp(got, want, sizeof got), 0) << what << ": " << ::testing::PrintToString(said(messages));
    }
  }
}

TEST_F(ViewCreate, TheDrawingScaleNotStoredFailsTheNewViewAndStoresNothing) {
  const std::vector<std::string> before = stored_data();
  box_select(-1, -1, 41, 21);
  // The record, its two members, the record again, then the drawing scale.
  yrlhost::call_log_fail_on_call("VynExtdataSlotWrite_v", 5, -1);
  EXPECT_EQ(YrlCreateView("yrlviewsetup", "FRONT", 1), -1);
  const std::vector<std::string> expected{"Could not store the value YRL_DWGSCALE in the drawing (status -1).",
                                          "Could not store the view FRONT in the drawing (status -1)."};
  EXPECT_EQ(said(0), expected);
  EXPECT_EQ(stored_data(), before);
}

TEST_F(ViewCreate, AMemberIsNotAppendedOverAnotherViewsRecord) {
  // A drawing made before such names were refused: FRONT of two members beside a section
  // named FRONT_2, FRONT's next member slot.
  ASSERT_NO_FATAL_FAILURE(record_write("FRONT", 1, 2, {1, 2}));
  ASSERT_NO_FATAL_FAILURE(record_write("FRONT_2", 2, 10, {3, 4}));
  const std::vector<std::string> before = stored_data();
  EXPECT_EQ(YrlViewSetupEntityAdd("FRONT", 9), VYN_TK_E_FOUND);
  EXPECT_EQ(last_shown(),
            "The entity cannot join the view FRONT: its next member slot FRONT_2 is the view FRONT_2. Delete that "
            "view to add members to FRONT.");
  EXPECT_EQ(stored_data(), before);
  // A member slot left by a cleared view is no view's: it is taken.
  ASSERT_EQ(YrlViewStreamDelete("FRONT_2"), 0);
  ASSERT_EQ(YrlViewIntegerSave("FRONT_2", 3), 0);
  EXPECT_EQ(YrlViewSetupEntityAdd("FRONT", 9), 0);
  EXPECT_EQ(record("FRONT").member_count, 3);
  int id = 0;
  EXPECT_EQ(YrlViewIntegerRetrieve("FRONT_2", &id), 0);
  EXPECT_EQ(id, 9);
  // The record cannot be read: nothing is appended, and the host's status says why.
  yrlhost::call_log_fail_on_call("VynExtdataSlotRead_v", 1, -1);
  EXPECT_EQ(YrlViewSetupEntityAdd("FRONT", 10), -1);
  EXPECT_EQ(record("FRONT").member_count, 3);
  // FRONT_3 is a view again. Whichever read the host refuses, the next member slot that
  // could not be looked at is not written: the view there stays whole.
  ASSERT_NO_FATAL_FAILURE(record_write("FRONT_3", 2, 11, {3, 4}));
  const std::vector<std::string> with_view = stored_data();
  yrlhost::call_log_clear();
  EXPECT_EQ(YrlViewSetupEntityAdd("FRONT", 10), VYN_TK_E_FOUND);
  const int reads = static_cast<int>(yrlhost::call_log_count("VynExtdataSlotRead_v"));
  ASSERT_GE(reads, 2);
  for (int n = 1; n <= reads; ++n) {
    yrlhost::call_log_fail_on_call("VynExtdataSlotRead_v", n, -1);
    EXPECT_NE(YrlViewSetupEntityAdd("FRONT", 10), 0) << n;
    yrlhost::call_log_fail_on_call("VynExtdataSlotRead_v", 0);
    EXPECT_EQ(stored_data(), with_view) << n;
  }
}

TEST_F(ViewCreate, ClearingAView) {
  box_select(-1, -1, 41, 21);
  ASSERT_EQ(YrlCreateView("yrlviewsetup", "FRONT", 1), 0);
  // A drawing-view name whose view does not exist: the record still goes.
  ASSERT_EQ(YrlViewSetupAutoViewNameSet("FRONT", "VIEW_99"), 0);
  char dwg[YRL_VIEW_NAME_SIZE];
  EXPECT_EQ(YrlViewSetupAutoViewNameGet("FRONT", dwg), 0);
  EXPECT_STREQ(dwg, "VIEW_99");
  VynView view = nullptr;
  EXPECT_EQ(YrlViewNameToView("FRONT", &view), 0);
  EXPECT_EQ(view, nullptr);
  EXPECT_EQ(YrlClearView("FRONT"), 0);
  YrlViewData r{};
  EXPECT_NE(YrlViewDataRead("FRONT", &r), 0);
  EXPECT_EQ(group_size(), 0);
  int id = 0;
  EXPECT_EQ(YrlViewIntegerRetrieve("FRONT_0", &id), 0);  // member slots stay
  char name[YRL_VIEW_NAME_SIZE] = "";
  EXPECT_EQ(YrlViewSetupViewnameGet(1, name, nullptr, nullptr), 0);
  EXPECT_STREQ(name, "");
  EXPECT_EQ(YrlViewSetupAutoViewNameGet("FRONT", dwg), VYN_TK_E_NOT_FOUND);
}

// Clearing views that parts have drawing views and pairs of.
class ViewClear : public ViewCreate {
 protected:
  void SetUp() override {
    ViewCreate::SetUp();
    preferences.auto_drawing_view_create = 1;
  }

  // A fresh drawing with FRONT (lines 1, 2) and TOP (3, 4) declared and the parts BLOCK
  // and PLATE mapped to them, each with its drawing views on a sheet of its own.
  void fresh_parts() {
    ASSERT_NO_FATAL_FAILURE(fresh_drawing());
    ASSERT_NO_FATAL_FAILURE(record_write("FRONT", 1, 2, {1, 2}));
    ASSERT_NO_FATAL_FAILURE(record_write("TOP", 1, 1, {3, 4}));
    for (const char* name : {"BLOCK", "PLATE"}) {
      VynMdl part = template_part(name);
      ASSERT_EQ(YrlAutoView(part, drawing, 1, 0), 0) << name;
    }
    ASSERT_EQ(drawing_views(), 4u);
  }

  std::size_t drawing_views() const { return yrlhost::host_drawing(drawing)->views.size(); }

  // The views the part's map pairs, in stored order.
  static std::vector<std::string> mapped_views(const char* part) {
    VynArray views = nullptr;
    int count = 0;
    std::vector<std::string> out;
    if (YrlMappedViewsGet(part, &views, nullptr, nullptr, &count) != 0) return out;
    for (int i = 0; i < count; ++i) out.emplace_back(static_cast<char*>(views) + YRL_MAP_FIELD_SIZE * i);
    VynArrayFree(&views);
    return out;
  }

  // Whether the part keeps the name of a drawing view of the view of that group id.
  static bool part_names_view(const char* part, int group) {
    YrlSlotName slot;
    char name[YRL_STORE_STRING_SIZE];
    return YrlPartViewSlotName(slot, part, group) == 0 && YrlPartStringRetrieve(slot, name) == 0;
  }

  // FRONT picked from lines 1 and 2, and BLOCK, the active part, with its drawing view on
  // its sheet.
  void front_of_active_block() {
    box_select(-1, -1, 41, 21);
    ASSERT_EQ(YrlCreateView("yrlviewsetup", "FRONT", 1), 0);
    VynMdl block = template_part("BLOCK");
    ASSERT_EQ(YrlActiveClassRegister(), 0);
    ASSERT_EQ(YrlActiveModelSet(block), 0);
    ASSERT_EQ(YrlAutoView(block, drawing, 1, 0), 0);
    ASSERT_EQ(drawing_views(), 1u);
  }

  // FRONT is gone with everything that named it; TOP keeps its own.
  void expect_front_cleared(const std::string& what) {
    YrlViewData r{};
    EXPECT_NE(YrlViewDataRead("FRONT", &r), 0) << what;
    EXPECT_EQ(drawing_views(), 2u) << what;
    for (const char* part : {"BLOCK", "PLATE"}) {
      EXPECT_EQ(mapped_views(part), std::vector<std::string>{"TOP"}) << what << " " << part;
      EXPECT_FALSE(part_names_view(part, 2)) << what << " " << part;
      EXPECT_TRUE(part_names_view(part, 1)) << what << " " << part;
    }
  }
};

TEST_F(ViewClear, AClearThatTheHostRefusesKeepsTheViewForTheNextClear) {
  ASSERT_NO_FATAL_FAILURE(fresh_parts());
  // Refused on every call: nothing that names FRONT's drawing views goes.
  yrlhost::call_log_set_result_word("VynDrawingViewDelete_v", -1);
  EXPECT_EQ(YrlClearView("FRONT"), -1);
  const std::string shown = last_shown();
  EXPECT_EQ(shown.rfind("The view FRONT was not cleared: the drawing view VIEW_", 0), 0u) << shown;
  EXPECT_NE(shown.find(" of the part BLOCK could not be deleted (status -1). Clear it again to try once more."),
            std::string::npos)
      << shown;
  EXPECT_EQ(record("FRONT").member_count, 2);
  EXPECT_EQ(drawing_views(), 4u);
  for (const char* part : {"BLOCK", "PLATE"}) {
    EXPECT_EQ(mapped_views(part).size(), 2u) << part;
    EXPECT_TRUE(part_names_view(part, 2)) << part;
  }
  EXPECT_EQ(group_size(), 2);  // FRONT's members, as the dialog shows them
  // The next Clear that the host lets through takes everything.
  yrlhost::call_log_clear_result("VynDrawingViewDelete_v");
  EXPECT_EQ(YrlClearView("FRONT"), 0);
  expect_front_cleared("second Clear");
}

// Every host call of a Clear, failed in turn: the Clear succeeds and nothing that named
// the view is left, or it fails, says so, and keeps the record, and the next Clear takes
// everything. The record names the last drawing view made, or (picked again by an older
// version, which emptied the name) none: then only the parts' own slots lead to the views.
TEST_F(ViewClear, EveryRefusalOfAClearIsSaidAndLeavesTheViewForTheNextClear) {
  for (const bool named : {true, false}) {
    auto prepare = [named, this] {
      ASSERT_NO_FATAL_FAILURE(fresh_parts());
      if (named) return;
      ASSERT_EQ(YrlViewDataChange("FRONT", [](YrlViewData& r) { r.dwg_view_name[0] = '\0'; }), 0);
    };
    ASSERT_NO_FATAL_FAILURE(prepare());
    yrlhost::call_log_clear();
    ASSERT_EQ(YrlClearView("FRONT"), 0);
    ASSERT_NO_FATAL_FAILURE(expect_front_cleared("without failures"));
    const std::vector<HostCall> calls = road_calls();
    ASSERT_FALSE(calls.empty());
    for (const HostCall& call : calls) {
      const std::string what = call.key + " " + std::to_string(call.n) + (named ? ", named" : ", unnamed");
      ASSERT_NO_FATAL_FAILURE(prepare());
      const std::size_t messages = shown();
      yrlhost::call_log_clear();
      yrlhost::call_log_fail_on_call(call.key, call.n, -1);
      int status = YrlClearView("FRONT");
      yrlhost::call_log_fail_on_call(call.key, 0);
      if (status != 0) {
        EXPECT_GT(shown(), messages) << what;
        EXPECT_EQ(last_shown().rfind("The view FRONT was not cleared: ", 0), 0u) << what << ": " << last_shown();
        YrlViewData r{};
        EXPECT_EQ(YrlViewDataRead("FRONT", &r), 0) << what;
        EXPECT_EQ(YrlClearView("FRONT"), 0) << what;
      }
      expect_front_cleared(what);
    }
  }
}

// A drawing of older data, whose parts keep no name of their drawing views: only the
// view's record leads to its drawing view. A Clear whose delete the host refuses keeps the
// view's pair with the view, and the next Clear takes both.
TEST_F(ViewClear, AViewWhoseDrawingViewOnlyItsRecordNamesKeepsItsPairUntilTheViewGoes) {
  ASSERT_NO_FATAL_FAILURE(record_write("FRONT", 1, 2, {1, 2}));
  ASSERT_NO_FATAL_FAILURE(record_write("TOP", 1, 1, {3, 4}));
  VynMdl part = template_part("BLOCK");
  ASSERT_EQ(YrlAutoView(part, drawing, 1, 0), 0);
  ASSERT_EQ(drawing_views(), 2u);
  for (int group : {1, 2}) {
    YrlSlotName slot;
    ASSERT_EQ(YrlPartViewSlotName(slot, "BLOCK", group), 0);
    ASSERT_EQ(YrlPartStreamDelete(slot), 0);
  }
  auto fronts = [] {
    const std::vector<std::string> views = mapped_views("BLOCK");
    return std::count(views.begin(), views.end(), "FRONT");
  };
  ASSERT_EQ(fronts(), 1);
  yrlhost::call_log_set_result_word("VynDrawingViewDelete_v", -1);
  EXPECT_EQ(YrlClearView("FRONT"), -1);
  yrlhost::call_log_clear_result("VynDrawingViewDelete_v");
  EXPECT_EQ(last_shown().rfind("The view FRONT was not cleared: the drawing view VIEW_", 0), 0u) << last_shown();
  EXPECT_EQ(record("FRONT").member_count, 2);
  EXPECT_EQ(drawing_views(), 2u);
  EXPECT_EQ(fronts(), 1);
  EXPECT_EQ(YrlClearView("FRONT"), 0);
  EXPECT_EQ(drawing_views(), 1u);
  EXPECT_EQ(fronts(), 0);
  EXPECT_EQ(mapped_views("BLOCK"), std::vector<std::string>{"TOP"});
}

TEST_F(ViewClear, AViewWithoutDrawingViewsKeepsThePairsTheUserMade) {
  ASSERT_NO_FATAL_FAILURE(record_write("FRONT", 1, 2, {1, 2}));
  VynMdl part = template_part("BLOCK");
  ASSERT_EQ(YrlMappedViewAdd("BLOCK", part, "FRONT"), 0);
  ASSERT_EQ(YrlClearView("FRONT"), 0);
  EXPECT_EQ(mapped_views("BLOCK"), std::vector<std::string>{"FRONT"});
  // Only a view record is cleared: a name that is another slot is left alone.
  ASSERT_EQ(YrlViewIntegerSave("FRONT_0", 1), 0);
  EXPECT_EQ(YrlClearView("FRONT_0"), VYN_TK_E_NOT_FOUND);
  int id = 0;
  EXPECT_EQ(YrlViewIntegerRetrieve("FRONT_0", &id), 0);
}

// Every host call of making a part's drawing view of a declared view, failed in turn: the
// view is made and named in the view's record and the part's slot, or nothing is left of
// it and the failure is answered.
TEST_F(ViewClear, ADrawingViewThatCannotBeNamedIsTakenOutAgain) {
  VynMdl part = nullptr;
  // FRONT's record may name a drawing view no longer in the drawing (named).
  auto prepare = [&](const char* named = nullptr) {
    ASSERT_NO_FATAL_FAILURE(fresh_drawing());
    ASSERT_NO_FATAL_FAILURE(record_write("FRONT", 1, 2, {1, 2}));
    if (named) {
      ASSERT_EQ(YrlViewSetupAutoViewNameSet("FRONT", named), 0);
    }
    part = template_part("BLOCK");
    std::string error;
    ASSERT_EQ(yrlhost::host_sheet_add(drawing, error), 2) << error;
  };
  ASSERT_NO_FATAL_FAILURE(prepare());
  yrlhost::call_log_clear();
  ASSERT_EQ(YrlDrwPartSheetViewCreate("FRONT", drawing, part, 2), 0);
  const std::vector<HostCall> calls = road_calls();
  for (const HostCall& call : calls) {
    const std::string what = call.key + " " + std::to_string(call.n);
    ASSERT_NO_FATAL_FAILURE(prepare());
    yrlhost::call_log_clear();
    yrlhost::call_log_fail_on_call(call.key, call.n, -1);
    int status = YrlDrwPartSheetViewCreate("FRONT", drawing, part, 2);
    yrlhost::call_log_fail_on_call(call.key, 0);
    char name[YRL_VIEW_NAME_SIZE] = "";
    if (status != 0) {
      EXPECT_EQ(drawing_views(), 0u) << what;
      EXPECT_NE(YrlViewSetupAutoViewNameGet("FRONT", name), 0) << what;
      EXPECT_FALSE(part_names_view("BLOCK", 2)) << what;
      continue;
    }
    ASSERT_EQ(drawing_views(), 1u) << what;
    EXPECT_EQ(YrlViewSetupAutoViewNameGet("FRONT", name), 0) << what;
    const auto& made = yrlhost::host_drawing(drawing)->views[0].name;
    EXPECT_EQ(std::string(made.begin(), made.end()), name) << what;
    EXPECT_TRUE(part_names_view("BLOCK", 2)) << what;
  }
  // A record that named a drawing view no longer there: whichever write the host refuses,
  // the drawing view is taken out again and the record names what it named before.
  ASSERT_NO_FATAL_FAILURE(prepare("VIEW_GONE"));
  yrlhost::call_log_clear();
  ASSERT_EQ(YrlDrwPartSheetViewCreate("FRONT", drawing, part, 2), 0);
  const int writes = static_cast<int>(yrlhost::call_log_count("VynExtdataSlotWrite_v"));
  ASSERT_GE(writes, 2);
  for (int n = 1; n <= writes; ++n) {
    ASSERT_NO_FATAL_FAILURE(prepare("VIEW_GONE"));
    yrlhost::call_log_fail_on_call("VynExtdataSlotWrite_v", n, -1);
    EXPECT_NE(YrlDrwPartSheetViewCreate("FRONT", drawing, part, 2), 0) << n;
    yrlhost::call_log_fail_on_call("VynExtdataSlotWrite_v", 0);
    EXPECT_EQ(drawing_views(), 0u) << n;
    EXPECT_STREQ(record("FRONT").dwg_view_name, "VIEW_GONE") << n;
  }
  // The view cannot be taken out again either: the user is told it is left.
  ASSERT_NO_FATAL_FAILURE(prepare());
  yrlhost::call_log_fail_on_call("VynExtdataSlotWrite_v", 1, -1);
  yrlhost::call_log_fail_on_call("VynDrawingViewDelete_v", 1, -1);
  EXPECT_EQ(YrlDrwPartSheetViewCreate("FRONT", drawing, part, 2), -1);
  EXPECT_EQ(last_shown().rfind("The drawing view VIEW_", 0), 0u) << last_shown();
  EXPECT_NE(last_shown().find(" could not be taken out again (status -1); delete it in the drawing."),
            std::string::npos);
}

// A drawing of older data: the part keeps no slot naming its drawing view, only the view's
// record does. FRONT picked again keeps that one drawing view; a second part mapped later
// does not take the record's name from it; Clear removes both parts' drawing views.
TEST_F(ViewClear, AViewOfOlderDataPickedAgainKeepsItsOneDrawingView) {
  ASSERT_NO_FATAL_FAILURE(front_of_active_block());
  YrlSlotName slot;
  ASSERT_EQ(YrlPartViewSlotName(slot, "BLOCK", 2), 0);
  ASSERT_EQ(YrlPartStreamDelete(slot), 0);
  const std::string named = record("FRONT").dwg_view_name;
  ASSERT_FALSE(named.empty());
  for (int pick = 0; pick < 2; ++pick) {
    YrlClearCurSel();
    box_select(-1, -1, 41, 21);
    ASSERT_EQ(YrlCreateView("yrlviewsetup", "FRONT", 1), 0);
    EXPECT_EQ(drawing_views(), 1u) << pick;
    EXPECT_EQ(record("FRONT").dwg_view_name, named) << pick;
  }
  VynMdl plate = template_part("PLATE");
  ASSERT_EQ(YrlAutoView(plate, drawing, 1, 0), 0);
  ASSERT_EQ(drawing_views(), 2u);
  EXPECT_EQ(record("FRONT").dwg_view_name, named);
  EXPECT_TRUE(part_names_view("PLATE", 2));
  ASSERT_EQ(YrlClearView("FRONT"), 0);
  EXPECT_EQ(drawing_views(), 0u);
}

// The record names another part's drawing view (on that part's sheet): the active part,
// which has none of the view, gets its own on its sheet when the view is picked again.
TEST_F(ViewClear, TheRecordsDrawingViewOfAnotherPartIsNotTheActivePartsOwn) {
  ASSERT_NO_FATAL_FAILURE(record_write("TOP", 1, 1, {3, 4}));
  box_select(-1, -1, 41, 21);
  ASSERT_EQ(YrlCreateView("yrlviewsetup", "FRONT", 1), 0);
  VynMdl block = template_part("BLOCK");
  VynMdl plate = template_part("PLATE");
  ASSERT_EQ(YrlAutoView(block, drawing, 1, 0), 0);
  ASSERT_EQ(YrlAutoView(plate, drawing, 1, 0), 0);
  ASSERT_EQ(drawing_views(), 4u);
  // BLOCK's FRONT is named only by the record; PLATE's FRONT is gone with its slot.
  YrlSlotName slot;
  char plates[YRL_STORE_STRING_SIZE] = "";
  ASSERT_EQ(YrlPartViewSlotName(slot, "BLOCK", 2), 0);
  ASSERT_EQ(YrlPartStreamDelete(slot), 0);
  ASSERT_EQ(YrlPartViewSlotName(slot, "PLATE", 2), 0);
  ASSERT_EQ(YrlPartStringRetrieve(slot, plates), 0);
  VynView view = nullptr;
  for (const auto& v : yrlhost::host_drawing(drawing)->views)
    if (std::string(v.name.begin(), v.name.end()) == plates) view = v.handle;
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(VynDrawingViewDelete(drawing, view, 1), 0);
  ASSERT_EQ(YrlPartStreamDelete(slot), 0);
  ASSERT_STRNE(record("FRONT").dwg_view_name, plates);
  ASSERT_EQ(YrlActiveClassRegister(), 0);
  ASSERT_EQ(YrlActiveModelSet(plate), 0);
  YrlClearCurSel();
  box_select(-1, -1, 41, 21);
  ASSERT_EQ(YrlCreateView("yrlviewsetup", "FRONT", 1), 0);
  EXPECT_EQ(drawing_views(), 4u);
  ASSERT_TRUE(part_names_view("PLATE", 2));
  ASSERT_EQ(YrlClearView("FRONT"), 0);
  EXPECT_EQ(drawing_views(), 2u);
}

// A part's drawing view deleted in the drawing (its slot and the record still name it):
// FRONT picked again gets a new one, named in both.
TEST_F(ViewClear, AViewWhoseDrawingViewWasDeletedGetsANewOneWhenPickedAgain) {
  ASSERT_NO_FATAL_FAILURE(front_of_active_block());
  ASSERT_EQ(VynDrawingViewDelete(drawing, yrlhost::host_drawing(drawing)->views[0].handle, 1), 0);
  ASSERT_EQ(drawing_views(), 0u);
  YrlClearCurSel();
  box_select(-1, -1, 41, 21);
  ASSERT_EQ(YrlCreateView("yrlviewsetup", "FRONT", 1), 0);
  ASSERT_EQ(drawing_views(), 1u);
  const auto& made = yrlhost::host_drawing(drawing)->views[0].name;
  EXPECT_EQ(record("FRONT").dwg_view_name, std::string(made.begin(), made.end()));
  ASSERT_EQ(YrlClearView("FRONT"), 0);
  EXPECT_EQ(drawing_views(), 0u);
}

// Every host call of adding a declared view's pair to a part's map, failed in turn: the
// pair is added after the others, or the map is as it was; never are pairs lost.
TEST_F(ViewClear, APairIsAddedAfterTheOthersOrNotAtAll) {
  VynMdl part = nullptr;
  auto prepare = [&] {
    ASSERT_NO_FATAL_FAILURE(fresh_drawing());
    part = template_part("BLOCK");
    ASSERT_EQ(YrlMappedViewAdd("BLOCK", part, "TOP"), 0);
    ASSERT_EQ(YrlMappedViewAdd("BLOCK", part, "RIGHT"), 0);
  };
  ASSERT_NO_FATAL_FAILURE(prepare());
  yrlhost::call_log_clear();
  ASSERT_EQ(YrlMappedViewAdd("BLOCK", part, "FRONT"), 0);
  const std::vector<std::string> before{"TOP", "RIGHT"}, added{"TOP", "RIGHT", "FRONT"};
  ASSERT_EQ(mapped_views("BLOCK"), added);
  for (const HostCall& call : road_calls()) {
    const std::string what = call.key + " " + std::to_string(call.n);
    ASSERT_NO_FATAL_FAILURE(prepare());
    yrlhost::call_log_clear();
    yrlhost::call_log_fail_on_call(call.key, call.n, -1);
    int status = YrlMappedViewAdd("BLOCK", part, "FRONT");
    yrlhost::call_log_fail_on_call(call.key, 0);
    // A refusal, a datum plane's look among them, is answered: the pair was not added.
    EXPECT_EQ(mapped_views("BLOCK"), status == 0 ? added : before) << what << " " << status;
  }
}

TEST_F(ViewClear, ADeclaredViewWhoseDrawingViewFailsSaysSo) {
  ASSERT_NO_FATAL_FAILURE(record_write("TOP", 1, 1, {3, 4}));
  VynMdl part = template_part("BLOCK");
  ASSERT_EQ(YrlAutoView(part, drawing, 1, 0), 0);
  ASSERT_EQ(YrlActiveClassRegister(), 0);
  ASSERT_EQ(YrlActiveModelSet(part), 0);
  ASSERT_EQ(drawing_views(), 1u);
  box_select(-1, -1, 41, 21);
  yrlhost::call_log_fail_on_call("VynDrawingGeneralviewCreate_v", 1, -1);
  EXPECT_EQ(YrlCreateView("yrlviewsetup", "FRONT", 1), 0);  // the view itself is declared
  EXPECT_EQ(last_shown(), "Could not make the drawing view of the view FRONT for the part BLOCK (status -1).");
  EXPECT_EQ(drawing_views(), 1u);
  EXPECT_EQ(record("FRONT").member_count, 2);
  // Picked again, it gets the drawing view it lacks, once.
  for (int pick = 0; pick < 2; ++pick) {
    box_select(-1, -1, 41, 21);
    EXPECT_EQ(YrlCreateView("yrlviewsetup", "FRONT", 1), 0);
    EXPECT_EQ(drawing_views(), 2u) << pick;
    EXPECT_EQ(mapped_views("BLOCK"), (std::vector<std::string>{"TOP", "FRONT"})) << pick;
  }
  // The host will not tell the drawing's parts: whether a part is active is unknown, and
  // the user is told why the drawing view was not made.
  ASSERT_EQ(YrlClearView("FRONT"), 0);
  box_select(-1, -1, 41, 21);
  yrlhost::call_log_fail_on_call("VynDrawingSolidsCollect_v", 1, -1);
  EXPECT_EQ(YrlCreateView("yrlviewsetup", "FRONT", 1), 0);
  EXPECT_EQ(last_shown(), "Could not make the drawing view of the view FRONT: the active part could not be read (status -1).");
  EXPECT_EQ(drawing_views(), 1u);
}

// Every host call of declaring FRONT for an active part that has its sheet (TOP drawn on
// it), failed in turn: FRONT gets its drawing view, named in its record and the part's
// slot, and one pair; or what failed is said. No drawing view is left that nothing names,
// and no view is paired twice. Picked again without the failure, FRONT has one drawing
// view and one pair, and a Clear takes them.
TEST_F(ViewClear, EveryRefusalOfADeclarationForTheActivePartIsSaidAndOrphansNoDrawingView) {
  VynMdl part = nullptr;
  auto prepare = [&] {
    ASSERT_NO_FATAL_FAILURE(fresh_drawing());
    ASSERT_NO_FATAL_FAILURE(record_write("TOP", 1, 1, {3, 4}));
    part = template_part("BLOCK");
    ASSERT_EQ(YrlAutoView(part, drawing, 1, 0), 0);
    ASSERT_EQ(YrlActiveClassRegister(), 0);
    ASSERT_EQ(YrlActiveModelSet(part), 0);
    ASSERT_EQ(drawing_views(), 1u);
  };
  auto declare = [](const HostCall* failed) {
    yrlhost::call_log_clear();
    if (failed) yrlhost::call_log_fail_on_call(failed->key, failed->n, -1);
    box_select(-1, -1, 41, 21);
    int status = YrlCreateView("yrlviewsetup", "FRONT", 1);
    if (failed) yrlhost::call_log_fail_on_call(failed->key, 0);
    yrlhost::script_clear();
    yrlhost::script_take_failures();
    return status;
  };
  // Each drawing view is named by a record or by the part's slot of a view.
  auto unnamed_views = [this] {
    std::vector<std::string> unnamed;
    for (const auto& view : yrlhost::host_drawing(drawing)->views) {
      const std::string name(view.name.begin(), view.name.end());
      bool named = false;
      for (const char* declared : {"FRONT", "TOP"}) {
        YrlViewData r{};
        named = named || (YrlViewDataRead(declared, &r) == 0 && name == r.dwg_view_name);
      }
      for (int group : {1, 2}) {
        YrlSlotName slot;
        char kept[YRL_STORE_STRING_SIZE] = "";
        named = named || (YrlPartViewSlotName(slot, "BLOCK", group) == 0 &&
                          YrlPartStringRetrieve(slot, kept) == 0 && name == kept);
      }
      if (!named) unnamed.push_back(name);
    }
    return unnamed;
  };
  auto fronts = [] {
    const std::vector<std::string> views = mapped_views("BLOCK");
    return std::count(views.begin(), views.end(), "FRONT");
  };
  ASSERT_NO_FATAL_FAILURE(prepare());
  ASSERT_EQ(declare(nullptr), 0);
  ASSERT_EQ(drawing_views(), 2u);
  ASSERT_EQ(fronts(), 1);
  ASSERT_TRUE(part_names_view("BLOCK", 2));
  const std::vector<HostCall> calls = road_calls();
  ASSERT_FALSE(calls.empty());
  for (const HostCall& call : calls) {
    // A selection dialog the host would not close or destroy stays: the next pick cannot
    // open it.
    if (call.key == "VynUIDialogExit_v" || call.key == "VynUIDialogDestroy_v") continue;
    const std::string what = call.key + " " + std::to_string(call.n);
    ASSERT_NO_FATAL_FAILURE(prepare());
    const std::size_t messages = shown();
    int status = declare(&call);
    EXPECT_EQ(unnamed_views(), std::vector<std::string>{}) << what;
    EXPECT_LE(fronts(), 1) << what;
    const std::vector<std::string> told = said(messages);
    if (told.empty()) {
      EXPECT_EQ(status, 0) << what;
      EXPECT_EQ(drawing_views(), 2u) << what;
      EXPECT_EQ(fronts(), 1) << what;
      EXPECT_TRUE(part_names_view("BLOCK", 2)) << what;
    }
    const bool pair_refused =
        !told.empty() && told.back().rfind("Could not add the view FRONT to the view map", 0) == 0;
    // Picked again, FRONT has one drawing view and its pair (unless the user was told the
    // pair was not added: the view map makes it by hand); cleared, neither is left.
    EXPECT_EQ(declare(nullptr), 0) << what;
    EXPECT_EQ(drawing_views(), 2u) << what;
    EXPECT_EQ(fronts(), pair_refused ? 0 : 1) << what;
    EXPECT_EQ(YrlClearView("FRONT"), 0) << what;
    EXPECT_EQ(drawing_views(), 1u) << what;
    EXPECT_EQ(fronts(), 0) << what;
  }
}

// A failed store puts the view back; a second refusal while it is put back is said too:
// the user learns that the view may not be as it was.
TEST_F(ViewCreate, ARefusalWhileAViewIsPutBackIsSaid) {
  struct Road {
    const char* name;
    int type;
    bool declared;  // FRONT (1, 2) and SEC_A declared first; FRONT's members the group
  };
  for (const Road road : {Road{"FRONT", 1, true}, Road{"SEC_B", 2, true}, Road{"FRONT", 1, false}}) {
    auto prepare = [&] { ASSERT_NO_FATAL_FAILURE(road.declared ? fresh_declared() : fresh_drawing()); };
    auto run = [&](std::vector<HostCall> failures) {
      yrlhost::call_log_clear();
      for (const HostCall& f : failures) yrlhost::call_log_fail_on_call(f.key, f.n, -1);
      box_select(-1, -1, 131, 111);
      int status = YrlCreateView("yrlviewsetup", road.name, road.type);
      for (const HostCall& f : failures) yrlhost::call_log_fail_on_call(f.key, 0);
      yrlhost::script_clear();
      yrlhost::script_take_failures();
      return status;
    };
    // Each write of the view that fails it, then each call of putting it back.
    ASSERT_NO_FATAL_FAILURE(prepare());
    ASSERT_EQ(run({}), 0) << road.name;
    std::vector<HostCall> writes;
    for (const HostCall& call : road_calls())
      if (call.key == "VynExtdataSlotWrite_v") writes.push_back(call);
    ASSERT_FALSE(writes.empty());
    for (const HostCall& write : writes) {
      ASSERT_NO_FATAL_FAILURE(prepare());
      ASSERT_NE(run({write}), 0) << road.name << " " << write.n;
      // The calls after the failed write: putting the view back.
      std::size_t failed_at = 0;
      for (int seen = 0; failed_at < yrlhost::call_log().size(); ++failed_at)
        if (yrlhost::call_log()[failed_at].key == write.key && ++seen == write.n) break;
      for (const HostCall& back : road_calls(failed_at + 1)) {
        if (back.key == write.key) continue;
        const std::string what = std::string(road.name) + " write " + std::to_string(write.n) + ", then " + back.key +
                                 " " + std::to_string(back.n);
        ASSERT_NO_FATAL_FAILURE(prepare());
        const std::vector<std::string> before = stored_data();
        const std::size_t messages = shown();
        EXPECT_NE(run({write, back}), 0) << what;
        const std::vector<std::string> told = said(messages);
        const bool restore_said =
            std::find_if(told.begin(), told.end(), [&](const std::string& m) {
              return m.rfind(std::string("The view ") + road.name + " could not be put back as it was", 0) == 0;
            }) != told.end();
        if (stored_data() != before) {
          EXPECT_TRUE(restore_said) << what;
        }
        EXPECT_NE(std::find_if(told.begin(), told.end(),
                               [&](const std::string& m) {
                                 return m.rfind(std::string("Could not store the view ") + road.name, 0) == 0;
                               }),
                  told.end())
            << what;
      }
    }
  }
}

TEST_F(ViewCreate, RecordFieldsReadAndWritten) {
  box_select(99, 99, 131, 111);
  ASSERT_EQ(YrlCreateView("yrlviewsetup", "DET_A", 4), 0);
  char text[64] = "x";
  EXPECT_EQ(YrlViewVPRStringDisplayGet("DET_A", text), VYN_TK_E_NOT_FOUND);
  EXPECT_STREQ(text, "");
  YrlViewData r = record("DET_A");
  r.vpr_id = 3;
  r.cut_plane_id = 1;
  r.position_id = 2;
  ASSERT_EQ(YrlViewDataWrite("DET_A", r), 0);
  EXPECT_EQ(YrlViewVPRStringDisplayGet("DET_A", text), 0);
  EXPECT_STREQ(text, "ID3(DRAFT ENTITY)");
  EXPECT_EQ(YrlViewPositionStringDisplayGet("DET_A", text), 0);
  EXPECT_STREQ(text, "ID2(DRAFT ENTITY)");
  EXPECT_EQ(YrlViewPosition1StringDisplayGet("DET_A", text), VYN_TK_E_NOT_FOUND);
  int id = 0;
  double points[2][3];
  EXPECT_EQ(YrlViewCutPlaneOutlineGet("DET_A", &id, points), 0);
  EXPECT_EQ(id, 1);
  EXPECT_EQ(points[1][0], 40);
  EXPECT_EQ(YrlViewRefPlaneIdGet("DET_A", &id), 0);
  EXPECT_EQ(id, 3);
  EXPECT_EQ(YrlViewVPREntHighlight("DET_A"), 0);
  EXPECT_EQ(yrlhost::highlight_colour(VynModelitem{77, 3, drawing}), 5);
  EXPECT_EQ(YrlViewPosition1EntHighlight("DET_A"), VYN_TK_E_NOT_FOUND);
  EXPECT_EQ(YrlViewDataDwgScaleSet("DET_A", 2.5), 0);
  EXPECT_EQ(record("DET_A").scale, 2.5);
  EXPECT_EQ(YrlViewDataDwgScaleSet("NOPE", 2.5), VYN_TK_E_NOT_FOUND);
  EXPECT_EQ(YrlViewSetupEntityAdd("DET_A", 1), 0);
  EXPECT_EQ(YrlViewNameEntCountGet("DET_A", &id), 0);
  EXPECT_EQ(id, 3);
  EXPECT_EQ(YrlViewIntegerRetrieve("DET_A_2", &id), 0);
  EXPECT_EQ(id, 1);
  EXPECT_EQ(YrlViewCutPlaneIDGet("NOPE", &id), VYN_TK_E_NOT_FOUND);
}

}  // namespace

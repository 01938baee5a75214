// Part Setup through the scripted user: the drawing's parts and the active one, Cancel
// and OK, New Part from the dialog and straight from the command, and more parts than
// the table used to hold.
#include "app/parts/part_setup.h"

#include <gtest/gtest.h>

#include <string>

#include "app/parts/autoview.h"
#include "app/prefs/prefs.h"
#include "app/storage/storage.h"
#include "app/views/viewdata.h"
#include "app/util/apputil.h"
#include "host/store/drawings.h"
#include "host/store/models.h"
#include "host/ui/ui.h"
#include "host/plugin/call_log.h"
#include "host/ui/messages.h"
#include "tests/app/util/apputil_fixture.h"

namespace {

class PartSetup : public yrltest::UtilTest {
 protected:
  void SetUp() override {
    UtilTest::SetUp();
    ASSERT_EQ(YrlAllClassRegister(), 0);
    ASSERT_EQ(YrlActiveClassRegister(), 0);
  }

  static bool checked(const std::string& button) {
    auto c = yrlhost::ui_component_snapshot("yrlpartsetup", button);
    EXPECT_TRUE(c) << button;
    return c && c->checked;
  }

  static std::string cell(const std::string& row, const std::string& column) {
    auto table = yrlhost::ui_component_snapshot("yrlpartsetup", "PSTable");
    if (!table) return "?";
    auto found = table->cells.find({row, column});
    return found == table->cells.end() ? "none" : found->second.label;
  }

  static std::string active() {
    char name[YRL_MODEL_NAME_SIZE] = "";
    YrlActiveModelNameGet(name);
    return name;
  }
};

TEST_F(PartSetup, ShowsTheStoredActivePartAndCancelKeepsIt) {
  template_part("FIRST");
  VynMdl second = template_part("SECOND");
  ASSERT_EQ(YrlActiveModelSet(second), 0);
  user("toggle yrlpartsetup ActiveRow0");
  user("press yrlpartsetup Cancel");
  ASSERT_EQ(YrlPartSetupMain(), 0);
  EXPECT_EQ(cell("Row0", "PartName"), "FIRST");
  EXPECT_EQ(cell("Row1", "PartName"), "SECOND");
  EXPECT_TRUE(checked("ActiveRow0"));  // FIRST, as the user left it
  EXPECT_FALSE(checked("ActiveRow1"));
  EXPECT_EQ(active(), "SECOND");

  user("press yrlpartsetup Cancel");
  ASSERT_EQ(YrlPartSetup(), 0);
  EXPECT_FALSE(checked("ActiveRow0"));
  EXPECT_TRUE(checked("ActiveRow1"));

  user("toggle yrlpartsetup ActiveRow0");
  user("press yrlpartsetup OK");
  ASSERT_EQ(YrlPartSetup(), 0);
  EXPECT_EQ(active(), "FIRST");
  EXPECT_FALSE(checked("ActiveRow1"));
}

TEST_F(PartSetup, PartsNamedLikeTheDialogsComponentsGetTheirRows) {
  template_part("OK");
  template_part("Cancel");
  template_part("PSTable");
  template_part("ActiveBtn");
  user("toggle yrlpartsetup ActiveRow1");
  user("press yrlpartsetup OK");
  ASSERT_EQ(YrlPartSetup(), 0);
  EXPECT_EQ(cell("Row0", "PartName"), "OK");
  EXPECT_EQ(cell("Row2", "PartName"), "PSTable");
  EXPECT_EQ(cell("Row3", "PartName"), "ActiveBtn");
  EXPECT_EQ(active(), "Cancel");
  EXPECT_FALSE(checked("ActiveRow0"));
  EXPECT_TRUE(checked("ActiveRow1"));
}

TEST_F(PartSetup, ATableThatCannotBeFilledIsReportedAndNotShown) {
  template_part("FIRST");
  yrlhost::call_log_fail_on_call("VynUITableCellComponentCopy_v", 1, -1);
  EXPECT_EQ(YrlPartSetup(), -1);
  EXPECT_FALSE(yrlhost::ui_dialog_is_open("yrlpartsetup"));
  ASSERT_FALSE(yrlhost::messages_displayed().empty());
  EXPECT_EQ(yrlhost::messages_displayed().back(), "Could not set up the dialog: Table.");
}

TEST_F(PartSetup, WithoutPartsTheCommandGoesStraightToNewPart) {
  user("type yrlnewpart PartNameInput NEWONE none");
  user("press yrlnewpart OK");
  EXPECT_EQ(YrlPartSetupMain(), 0);
  ASSERT_EQ(yrlhost::host_drawing(drawing)->models.size(), 1u);
  EXPECT_EQ(yrlhost::host_drawing(drawing)->models[0], u"NEWONE");
  EXPECT_FALSE(yrlhost::ui_dialog_snapshot("yrlpartsetup"));
}

// Fault: a list of the drawing's parts that the host would not give (the current model,
// the collection, its size) was taken for a drawing without parts, and New Part opened:
// the user typed a name and was told a part was made beside the one the drawing had.
// Told now, and no dialog opened.
TEST_F(PartSetup, APartListTheHostWouldNotGiveIsToldAndOpensNoDialog) {
  for (const char* key : {"VynMdlCurrentGet_v", "VynDrawingSolidsCollect_v", "VynArraySizeGet_v"}) {
    SCOPED_TRACE(key);
    yrlhost::host_models_erase_all();
    drawing = new_drawing();
    template_part("FIRST");
    const std::size_t before = yrlhost::messages_displayed().size();
    yrlhost::call_log_refuse_call(key, 1);
    EXPECT_NE(YrlPartSetupMain(), 0);
    EXPECT_FALSE(yrlhost::ui_dialog_snapshot("yrlnewpart"));
    EXPECT_FALSE(yrlhost::ui_dialog_snapshot("yrlpartsetup"));
    EXPECT_EQ(yrlhost::host_drawing(drawing)->models.size(), 1u);
    ASSERT_GT(yrlhost::messages_displayed().size(), before);
    EXPECT_EQ(yrlhost::messages_displayed().back(),
              "YRLFORM ERROR The drawing's parts could not be listed (status -1): Part Setup was not opened.");
    yrlhost::script_clear();
    yrlhost::script_take_failures();
  }
}

TEST_F(PartSetup, APartMadeActiveInNewPartShowsChecked) {
  VynMdl first = template_part("FIRST");
  ASSERT_EQ(YrlActiveModelSet(first), 0);
  user("press yrlpartsetup PBNewPart");
  user("type yrlnewpart PartNameInput THIRD none");
  user("press yrlnewpart OK");
  user("press yrlpartsetup Cancel");
  ASSERT_EQ(YrlPartSetup(), 0);
  EXPECT_EQ(cell("Row1", "PartName"), "THIRD");
  EXPECT_TRUE(checked("ActiveRow1"));  // THIRD
  EXPECT_FALSE(checked("ActiveRow0"));
  EXPECT_EQ(active(), "THIRD");  // New Part stored it at once
}

TEST_F(PartSetup, MorePartsThanTwentyFiveGetTheirRows) {
  for (int i = 0; i < 30; ++i) template_part("P" + std::to_string(i));
  user("toggle yrlpartsetup ActiveRow29");
  user("press yrlpartsetup OK");
  ASSERT_EQ(YrlPartSetup(), 0);
  EXPECT_EQ(cell("Row29", "PartName"), "P29");
  EXPECT_EQ(active(), "P29");
}

TEST_F(PartSetup, TheMappedCountOfEachPart) {
  template_part("FIRST");
  VynArray list = nullptr;
  ASSERT_EQ(VynArrayAlloc(0, static_cast<int>(sizeof(char*)), 2, &list), 0);
  const char* entries[] = {"FRONT,FRONT(Side1),5", "TOP,TOP(Side1),3"};
  for (const char* e : entries) VynArrayObjectAdd(&list, -1, 1, &e);
  ASSERT_EQ(YrlPartStringArraySave("FIRST", list), 0);
  VynArrayFree(&list);
  user("press yrlpartsetup Cancel");
  ASSERT_EQ(YrlPartSetup(), 0);
  EXPECT_EQ(cell("Row0", "ViewsMapped"), "   2");
}

TEST_F(PartSetup, AViewMapRunFromTheDialogUpdatesItsRowsCount) {
  YrlViewData front{};
  front.view_type = 1;
  front.group_id = 2;
  std::snprintf(front.view_name, sizeof front.view_name, "FRONT");
  ASSERT_EQ(YrlViewDataWrite("FRONT", front), 0);
  template_part("FIRST");
  preferences.auto_drawing_view_create = 0;
  user("table yrlpartsetup PSTable Row0");
  user("press yrlpartsetup PBVwMap");
  user("list yrlautoview List1 FRONT");
  user("list yrlautoview List2 FRONT(Side1)");
  user("press yrlautoview PBMap");
  user("press yrlautoview OK");
  user("press okcancel Cancel");  // automatic drawing views stay off
  user("press yrlpartsetup Cancel");
  ASSERT_EQ(YrlPartSetup(), 0);
  EXPECT_EQ(cell("Row0", "ViewsMapped"), "   1");
  int sheet = 0;
  EXPECT_NE(YrlDrwPartSheetNumGet("FIRST", &sheet), 0);  // no sheet was made
}

// Fault: View Map whose chosen row the host would not give did nothing and said nothing.
TEST_F(PartSetup, AViewMapWhoseRowTheHostWouldNotGiveIsTold) {
  template_part("FIRST");
  user("table yrlpartsetup PSTable Row0");
  check([] { yrlhost::call_log_refuse_call("VynUITableSelectednamesGet_v", 1); });
  user("press yrlpartsetup PBVwMap");
  check([] {
    ASSERT_FALSE(yrlhost::messages_displayed().empty());
    EXPECT_EQ(yrlhost::messages_displayed().back(),
              "YRLFORM ERROR The part chosen in the table could not be read (status -1); choose it and press View Map "
              "again.");
  });
  user("press yrlpartsetup Cancel");
  ASSERT_EQ(YrlPartSetup(), 0);
  EXPECT_FALSE(yrlhost::ui_dialog_snapshot("yrlautoview"));
}

TEST(MapEntries, SplitIsBoundedAndMalformedEntriesAreRefused) {
  char fields[3][YRL_MAP_FIELD_SIZE];
  struct Case {
    const char* text;
    int result;
  } cases[] = {{"FRONT,FRONT(Side1),5", 3},
               {"FRONT,FRONT(Side1),5,6,7,8", -1},
               {"A,,", 3},
               {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456,B,1", -1},
               {"ABCDEFGHIJKLMNOPQRSTUVWXYZ01234,B,1", 3},
               {"", 1}};
  for (const Case& c : cases) EXPECT_EQ(YrlSplitAtSeperator(c.text, fields, 3), c.result) << c.text;
  EXPECT_EQ(YrlSplitAtSeperator("X,Y(Side2),12", fields, 3), 3);
  EXPECT_STREQ(fields[0], "X");
  EXPECT_STREQ(fields[1], "Y(Side2)");
  EXPECT_STREQ(fields[2], "12");
}

class MappedViews : public yrltest::UtilTest {};

TEST_F(MappedViews, StoredEntriesWithExtraCommasAreSkipped) {
  ASSERT_EQ(YrlAllClassRegister(), 0);
  VynArray list = nullptr;
  ASSERT_EQ(VynArrayAlloc(0, static_cast<int>(sizeof(char*)), 8, &list), 0);
  const char* entries[] = {"FRONT,FRONT(Side1),5", "A,B,C,D,E,F,G,H,I,J,K,L", "TOP,TOP(Side1),3", "RIGHT,RIGHT(Side1),7",
                           "LEFT,RIGHT(Side2),7", "REAR,FRONT(Side2),5", "BOTTOM,TOP(Side2),3", "X,Y,1"};
  for (const char* e : entries) VynArrayObjectAdd(&list, -1, 1, &e);
  ASSERT_EQ(YrlPartStringArraySave("PRT", list), 0);
  VynArrayFree(&list);
  VynArray views = nullptr, sides = nullptr, ids = nullptr;
  int count = 0;
  ASSERT_EQ(YrlMappedViewsGet("PRT", &views, &sides, &ids, &count), 0);
  ASSERT_EQ(count, 7);  // more than six pairs, the malformed one left out
  EXPECT_STREQ(static_cast<char*>(views) + YRL_MAP_FIELD_SIZE * 1, "TOP");
  EXPECT_STREQ(static_cast<char*>(sides) + YRL_MAP_FIELD_SIZE * 6, "Y");
  EXPECT_EQ(static_cast<int*>(ids)[3], 7);
  VynArrayFree(&views);
  VynArrayFree(&sides);
  VynArrayFree(&ids);
}

// Whatever call of OK the host refuses while the active part is changed (the session's
// model list, a model's name, the drawing's record of it, the dialog's exit), OK never
// closes the dialog over the old active part: the new one is active and the dialog
// closed, or the user is told and the dialog stays open with the old one active; a
// dialog that would not close over the new one says so. Each call is refused once at
// every one of its calls.
TEST_F(PartSetup, ARefusedChoiceOfTheActivePartIsToldAndKeepsTheDialogOpen) {
  struct Outcome {
    std::string active;
    bool kept_open = false;
    std::vector<std::string> shown;
  };
  auto run = [&](const std::string& key, int n) {
    yrlhost::host_models_erase_all();
    drawing = new_drawing();
    YrlAllClassRegisterSet(0);
    EXPECT_EQ(YrlAllClassRegister(), 0);
    EXPECT_EQ(YrlActiveClassRegister(), 0);
    template_part("FIRST");
    EXPECT_EQ(YrlActiveModelSet(template_part("SECOND")), 0);
    const std::size_t before = yrlhost::messages_displayed().size();
    Outcome out;
    user("toggle yrlpartsetup ActiveRow0");
    check([&] {
      yrlhost::call_log_clear();
      if (n > 0) yrlhost::call_log_fail_on_call(key, n);
    });
    user("press yrlpartsetup OK");
    check([&] {
      if (n > 0) yrlhost::call_log_fail_on_call(key, 1 << 30);
      out.kept_open = true;
      out.active = active();
    });
    user("press yrlpartsetup Cancel");
    EXPECT_EQ(YrlPartSetup(), 0);
    if (n > 0) yrlhost::call_log_fail_on_call(key, 1 << 30);
    yrlhost::script_clear();
    yrlhost::script_take_failures();
    if (!out.kept_open) out.active = active();
    const std::vector<std::string> all = yrlhost::messages_displayed();
    out.shown.assign(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    return out;
  };
  const Outcome usual = run("", 0);
  ASSERT_FALSE(usual.kept_open);
  ASSERT_EQ(usual.active, "FIRST");
  int refused = 0;
  for (const auto& [key, count] : calls_by_key()) {
    if (key == "VynMessageDisplay_v") continue;
    for (int n = 1; n <= count; ++n, ++refused) {
      SCOPED_TRACE(key + " refused at call " + std::to_string(n));
      const Outcome got = run(key, n);
      if (got.active == "FIRST" && !got.kept_open) continue;
      // Made active, but the dialog would not close: said, since Cancel keeps the choice.
      if (got.active == "FIRST") {
        EXPECT_TRUE(told_beyond(got.shown, usual.shown)) << ::testing::PrintToString(got.shown);
        continue;
      }
      EXPECT_TRUE(got.kept_open) << got.active;
      EXPECT_EQ(got.active, "SECOND");
      EXPECT_TRUE(told_beyond(got.shown, usual.shown)) << ::testing::PrintToString(got.shown);
    }
  }
  EXPECT_GE(refused, 4);
}

}  // namespace

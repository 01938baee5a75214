// The View Setup dialog through the scripted user: orthographic views by box, chain and
// single picks, a section view, the drawing scale from a dimension, and the views kept
// across saving and reopening the drawing.
#include "app/views/view_setup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "app/parts/autoview.h"
#include "app/storage/storage.h"
#include "app/views/viewdata.h"
#include "app/views/views.h"
#include "toolkit/api/app_api.h"
#include "host/plugin/call_log.h"
#include "host/store/drawings.h"
#include "host/ui/messages.h"
#include "host/store/models.h"
#include "host/files/model_files.h"
#include "host/ui/ui.h"
#include "tests/app/util/apputil_fixture.h"

namespace {

class ViewSetup : public yrltest::UtilTest {
 protected:
  void SetUp() override {
    UtilTest::SetUp();
    ASSERT_EQ(YrlAllClassRegister(), 0);
    rectangle(1, 0, 0, 40, 20);     // FRONT
    rectangle(5, 0, 40, 40, 20);    // TOP
    rectangle(9, 60, 0, 20, 20);    // RIGHT
    rectangle(13, 100, 0, 20, 20);  // the section
    yrlhost::DrawingDimension d;
    d.id = 20;
    d.value = 80;
    d.attachments = {{2, 0}, {4, 0}};  // the FRONT rectangle's sides, 40 apart
    std::string error;
    ASSERT_EQ(yrlhost::host_dimension_add(drawing, d, error), 20) << error;
  }

  void rectangle(int first, double x, double y, double w, double h) {
    line_entity(first, {x, y, 0}, {x + w, y, 0});
    line_entity(first + 1, {x + w, y, 0}, {x + w, y + h, 0});
    line_entity(first + 2, {x + w, y + h, 0}, {x, y + h, 0});
    line_entity(first + 3, {x, y + h, 0}, {x, y, 0});
  }

  static YrlViewData record(const char* name) {
    YrlViewData r{};
    EXPECT_EQ(YrlViewDataRead(name, &r), 0) << name;
    return r;
  }

  // FRONT declared (the other pages open after an orthographic view) and a detail DET_A
  // at scale 1 whose view-reference line (30) is twice as long as its position line (31).
  void detail_of_front_declared() {
    line_entity(30, {200, 0, 0}, {220, 0, 0});  // view reference, length 20
    line_entity(31, {0, 5, 0}, {10, 5, 0});     // position, length 10
    YrlViewData front{};
    front.view_type = 1;
    front.group_id = 2;
    std::strcpy(front.view_name, "FRONT");
    ASSERT_EQ(YrlViewDataWrite("FRONT", front), 0);
    YrlViewData det{};
    det.view_type = 4;
    det.group_id = 10;
    std::strcpy(det.view_name, "DET_A");
    det.scale = 1;
    det.vpr_id = 30;
    det.position_id = 31;
    ASSERT_EQ(YrlViewDataWrite("DET_A", det), 0);
  }

  static double dwg_scale() {
    double scale = -1;
    EXPECT_EQ(YrlViewDoubleRetrieve("YRL_DWGSCALE", &scale), 0);
    return scale;
  }

  // The user declares FRONT by a box and, on the section page, the section name by a
  // box around the fourth rectangle; the dialog stays open.
  static void front_and_section(const std::string& name) {
    user("press yrlviewsetup OrtViewPickBtn");
    box_select(-1, -1, 41, 21);
    user("tab yrlviewsetup MainTab Sec");
    user("type yrlviewsetup SecVNameInput " + name + " none");
    user("press yrlviewsetup SecViewPickBtn");
    box_select(99, -1, 121, 21);
  }

  // The user measures the drawing scale from the dimension on FRONT's sides (80 given
  // for 40 drawn: 0.5) and ends the measuring dialog with button (Ok or Cancel).
  static void compute_scale(const std::string& button) {
    user("press yrlviewsetup OrtComputeScale");
    user("press yrlmeasure DistDimSelect");
    user("pick 8 20");
    user("press yrlmeasure " + button);
  }

  // The scale a page's panel shows, the dialog open or as it closed; nan without one.
  static double scale_shown(const char* panel) {
    auto c = yrlhost::ui_component("yrlviewsetup", panel);
    if (!c) c = yrlhost::ui_component_snapshot("yrlviewsetup", panel);
    return c ? std::stod(c->value) : std::nan("");
  }

  static bool main_tab_enabled() {
    auto tab = yrlhost::ui_component_snapshot("yrlviewsetup", "MainTab");
    EXPECT_TRUE(tab);
    return tab && tab->enabled;
  }
};

TEST_F(ViewSetup, DeclaresViewsAndTheScaleAndTheyComeBackAfterReopening) {
  // FRONT by a box.
  user("press yrlviewsetup OrtViewPickBtn");
  box_select(-1, -1, 41, 21);
  // TOP by a chain.
  user("radio yrlviewsetup RadioViewType TOP");
  user("press yrlviewsetup OrtViewPickBtn");
  user("radio yrlselobj RadioSelType chain");
  user("press yrlselobj Add");
  user("pick 77 6");
  user("press yrlselobj Close");
  // RIGHT by single picks.
  user("radio yrlviewsetup RadioViewType RIGHT");
  user("press yrlviewsetup OrtViewPickBtn");
  user("radio yrlselobj RadioSelType single");
  user("press yrlselobj Add");
  user("pick 77 9 + 77 10 + 77 11 + 77 12");
  user("press yrlselobj Close");
  // The drawing scale from the dimension.
  compute_scale("Ok");
  // A section view named in lower case.
  user("tab yrlviewsetup MainTab Sec");
  user("type yrlviewsetup SecVNameInput sec_a none");
  user("press yrlviewsetup SecViewPickBtn");
  box_select(99, -1, 121, 21);
  user("press yrlviewsetup Close");
  ASSERT_EQ(YrlViewSetup(), 0);

  struct Expected {
    const char* name;
    int type;
    int group;
    double ref_x, ref_y;
  };
  const Expected views[] = {
      {"FRONT", 1, 2, 0, 0}, {"TOP", 1, 1, 0, 60}, {"RIGHT", 1, 3, 80, 0}, {"SEC_A", 2, 10, 100, 0}};
  auto check = [&](const char* when) {
    for (const Expected& v : views) {
      YrlViewData r = record(v.name);
      EXPECT_EQ(r.view_type, v.type) << when << " " << v.name;
      EXPECT_EQ(r.group_id, v.group) << when << " " << v.name;
      EXPECT_EQ(r.member_count, 4) << when << " " << v.name;
      EXPECT_EQ(r.ref_point[0], v.ref_x) << when << " " << v.name;
      EXPECT_EQ(r.ref_point[1], v.ref_y) << when << " " << v.name;
    }
    EXPECT_EQ(dwg_scale(), 0.5) << when;
  };
  check("in session");
  EXPECT_TRUE(main_tab_enabled());

  std::string error;
  ASSERT_TRUE(yrlhost::host_model_save(drawing, "views.drw", error)) << error;
  ASSERT_TRUE(yrlhost::host_model_erase(drawing));
  drawing = yrlhost::host_model_open("views.drw", error);
  ASSERT_NE(drawing, nullptr) << error;
  ASSERT_EQ(YrlViewClassRegister(), 0);
  check("reopened");
  char name[YRL_VIEW_NAME_SIZE] = "";
  EXPECT_EQ(YrlViewSetupViewnameGet(11, name, nullptr, nullptr), 0);
  EXPECT_STREQ(name, "RIGHT");
}

TEST_F(ViewSetup, MainTabFollowsTheOrthographicViews) {
  user("press yrlviewsetup Close");
  ASSERT_EQ(YrlViewSetup(), 0);
  EXPECT_FALSE(main_tab_enabled());

  user("press yrlviewsetup OrtViewPickBtn");
  box_select(-1, -1, 41, 21);
  user("press yrlviewsetup Close");
  ASSERT_EQ(YrlViewSetup(), 0);
  EXPECT_TRUE(main_tab_enabled());

  // Opened again: FRONT's members are the current group; clearing asks first.
  user("press yrlviewsetup OrtViewClearBtn");
  user("press okcancel OK");
  user("press yrlviewsetup Close");
  ASSERT_EQ(YrlViewSetup(), 0);
  EXPECT_FALSE(main_tab_enabled());
  YrlViewData r{};
  EXPECT_NE(YrlViewDataRead("FRONT", &r), 0);
}

// Fault (found by the refusal sweep): after a view was picked, a count of the views whose
// records the host would not list or hand out was taken for "no view": the other pages
// stayed shut without a word. Each listing of the view slots (and each read of the
// current drawing) from the pick on is refused in turn: when the view was stored, the
// pages open, or the user is told.
TEST_F(ViewSetup, AViewCountTheHostWouldNotGiveIsNotTakenForNone) {
  // Messages that tell something (the pick's prompts aside).
  auto told = [] {
    std::size_t n = 0;
    for (const yrlhost::MessageRecord& m : yrlhost::message_log()) n += m.key.find("PROMPT") == std::string::npos;
    return n;
  };
  int refusals_met = 0;
  for (const char* key : {"VynExtdataSlotNamesList_v", "VynMdlCurrentGet_v"}) {
    for (int n = 1; n <= 80; ++n) {
      std::size_t before = 0;
      bool enabled = false;
      check([&] {
        before = told();
        yrlhost::call_log_refuse_call(key, n);
      });
      user("press yrlviewsetup OrtViewPickBtn");
      box_select(-1, -1, 41, 21);
      check([&] {
        auto tab = yrlhost::ui_component("yrlviewsetup", "MainTab");
        enabled = tab && tab->enabled;
        yrlhost::call_log_fail_on_call(key, 0);
      });
      user("press yrlviewsetup Close");
      YrlViewSetup();
      yrlhost::script_take_failures();
      YrlViewData front{};
      if (!enabled && YrlViewDataRead("FRONT", &front) == VYN_TK_NO_ERROR) {
        ++refusals_met;
        EXPECT_GT(told(), before) << key << " call " << n << " refused: the pages shut, unsaid";
      }
      YrlViewStreamDelete("FRONT");
    }
  }
  EXPECT_GT(refusals_met, 0);  // the refusals did shut the pages
}

// Fault (found by the refusal sweep): a section's pick button whose page the host would
// not tell did nothing without a word. The user is told, and no view is made.
TEST_F(ViewSetup, APickWhosePageTheHostWouldNotTellIsTold) {
  std::size_t before = 0;
  user("press yrlviewsetup OrtViewPickBtn");
  box_select(-1, -1, 41, 21);
  user("tab yrlviewsetup MainTab Sec");
  user("type yrlviewsetup SecVNameInput a none");
  check([&] {
    before = yrlhost::message_log().size();
    yrlhost::call_log_refuse_call("VynUITabSelectednamesGet_v", 1);
  });
  user("press yrlviewsetup SecViewPickBtn");
  check([&] {
    yrlhost::call_log_fail_on_call("VynUITabSelectednamesGet_v", 0);
    bool told = false;
    for (std::size_t i = before; i < yrlhost::message_log().size(); ++i)
      told = told || yrlhost::message_log()[i].key == "YRLFORM ERROR %0s";
    EXPECT_TRUE(told);
  });
  user("press yrlviewsetup Close");
  ASSERT_EQ(YrlViewSetup(), 0);
  YrlViewData r{};
  EXPECT_NE(YrlViewDataRead("A", &r), 0);
  EXPECT_EQ(YrlViewDataRead("FRONT", &r), 0);
}

// Every host call of View Setup's opening refused in turn, FRONT declared: the dialog
// opens with FRONT chosen and its four entities the current group, or the user is told;
// and no dialog opens with another view chosen over FRONT's entities.
TEST_F(ViewSetup, AnOpeningTheHostRefusedIsToldOrShowsFront) {
  user("press yrlviewsetup OrtViewPickBtn");
  box_select(-1, -1, 41, 21);
  user("press yrlviewsetup Close");
  ASSERT_EQ(YrlViewSetup(), 0);
  struct Opened {
    bool shown = false;
    std::string chosen, selected;
    std::vector<std::string> messages;
  };
  auto open = [&](const std::string& key, int n, std::vector<std::pair<std::string, int>>* calls) {
    Opened out;
    const std::size_t before = yrlhost::messages_displayed().size();
    yrlhost::call_log_clear();
    if (!key.empty()) yrlhost::call_log_refuse_call(key, n);
    check([&] {
      out.shown = true;
      if (calls) *calls = calls_by_key();
      auto radio = yrlhost::ui_component("yrlviewsetup", "RadioViewType");
      if (radio && radio->selected.size() == 1) out.chosen = radio->selected.front();
      if (auto count = yrlhost::ui_component("yrlviewsetup", "OrtViewEntSelected")) out.selected = count->value;
    });
    user("press yrlviewsetup Close");
    YrlViewSetup();
    yrlhost::script_clear();
    yrlhost::script_take_failures();
    if (yrlhost::ui_dialog_is_open("yrlviewsetup")) VynUIDialogDestroy("yrlviewsetup");
    const auto shown = yrlhost::messages_displayed();
    out.messages.assign(shown.begin() + static_cast<std::ptrdiff_t>(before), shown.end());
    return out;
  };
  std::vector<std::pair<std::string, int>> calls;
  const Opened usual = open("", 0, &calls);
  ASSERT_TRUE(usual.shown);
  ASSERT_EQ(usual.chosen, "FRONT");
  ASSERT_EQ(usual.selected, " 4 selected");
  int told_runs = 0;
  for (const auto& [key, count] : calls) {
    if (key == "VynMessageDisplay_v") continue;
    for (int n = 1; n <= count; ++n) {
      SCOPED_TRACE(key + " refused at call " + std::to_string(n));
      const Opened got = open(key, n, nullptr);
      const bool told = told_beyond(got.messages, usual.messages);
      told_runs += told;
      if (!told) {
        EXPECT_TRUE(got.shown);
        EXPECT_EQ(got.chosen, "FRONT");
      }
      if (got.shown && got.chosen != "FRONT") {
        EXPECT_NE(got.selected, " 4 selected");
      }
    }
  }
  EXPECT_GT(told_runs, 0);
}

// Fault (found by the refusal sweep): a view chosen in the radio group that the host
// would not tell left the view shown before current, without a word, and the next pick
// added its entities to the new view. The user is told, the view shown before is let go,
// and the pick takes only what the user picked.
TEST_F(ViewSetup, AChosenViewTheHostWouldNotTellIsToldAndLetsTheShownViewGo) {
  user("press yrlviewsetup OrtViewPickBtn");
  box_select(-1, -1, 41, 21);  // FRONT, now the current group
  std::size_t before = 0;
  check([&] {
    before = yrlhost::messages_displayed().size();
    yrlhost::call_log_refuse_call("VynUIRadiogroupSelectednamesGet_v", 1);
  });
  user("radio yrlviewsetup RadioViewType TOP");
  check([&] {
    const auto shown = yrlhost::messages_displayed();
    EXPECT_EQ(std::vector<std::string>(shown.begin() + static_cast<std::ptrdiff_t>(before), shown.end()),
              std::vector<std::string>{"YRLFORM ERROR The view chosen could not be read (status -1); choose it again."});
    auto count = yrlhost::ui_component("yrlviewsetup", "OrtViewEntSelected");
    ASSERT_TRUE(count);
    EXPECT_EQ(count->value, " 0 selected");
  });
  user("press yrlviewsetup OrtViewPickBtn");
  box_select(-1, 39, 41, 61);  // TOP's rectangle
  user("press yrlviewsetup Close");
  ASSERT_EQ(YrlViewSetup(), 0);
  EXPECT_EQ(record("TOP").member_count, 4);
  EXPECT_EQ(record("FRONT").member_count, 4);
}

TEST_F(ViewSetup, MainTabOpensForAnyOrthographicOrSectionViewNotOnlyFront) {
  // The drawing holds one view, no FRONT: the other pages open when it is an
  // orthographic or a section view, so that a section of a drawing without FRONT stays
  // reachable.
  struct Case {
    const char* name;
    int type;
    bool enabled;
  };
  for (const Case& c : {Case{"TOP", 1, true}, Case{"SEC_A", 2, true}, Case{"AUX_A", 3, false},
                        Case{"DET_A", 4, false}}) {
    YrlViewData r{};
    r.view_type = c.type;
    r.group_id = c.type == 1 ? 1 : 10;
    std::strcpy(r.view_name, c.name);
    ASSERT_EQ(YrlViewDataWrite(c.name, r), 0);
    user("press yrlviewsetup Close");
    ASSERT_EQ(YrlViewSetup(), 0);
    EXPECT_EQ(main_tab_enabled(), c.enabled) << c.name;
    ASSERT_EQ(YrlViewStreamDelete(c.name), 0);
  }
}

TEST_F(ViewSetup, ASectionNamedLikeAnOrthographicViewIsRefusedAndTheViewKept) {
  user("press yrlviewsetup OrtViewPickBtn");
  box_select(-1, -1, 41, 21);
  user("tab yrlviewsetup MainTab Sec");
  user("type yrlviewsetup SecVNameInput front none");
  user("press yrlviewsetup SecViewPickBtn");  // refused: no selection dialog opens
  user("type yrlviewsetup SecVNameInput " + std::string(25, 'S') + " none");
  user("press yrlviewsetup SecViewPickBtn");  // too long: refused whole
  user("type yrlviewsetup SecVNameInput \"   \" none");
  user("press yrlviewsetup SecViewPickBtn");  // blanks: no name
  user("type yrlviewsetup SecVNameInput " + std::string(24, 'S') + " none");
  user("press yrlviewsetup SecViewPickBtn");
  box_select(99, -1, 121, 21);
  user("press yrlviewsetup Close");
  ASSERT_EQ(YrlViewSetup(), 0);
  YrlViewData front = record("FRONT");
  EXPECT_EQ(front.view_type, 1);
  EXPECT_EQ(front.group_id, 2);
  EXPECT_EQ(front.member_count, 4);
  int id = 0;
  EXPECT_EQ(YrlViewIntegerRetrieve("FRONT_0", &id), 0);
  EXPECT_EQ(id, 1);
  EXPECT_EQ(record(std::string(24, 'S').c_str()).member_count, 4);
  YrlViewData r{};
  EXPECT_NE(YrlViewDataRead(std::string(25, 'S').c_str(), &r), 0);
  const auto& shown = yrlhost::messages_displayed();
  EXPECT_NE(std::find(shown.begin(), shown.end(),
                      "The name FRONT belongs to another view or to the drawing's view data; choose another name."),
            shown.end());
  EXPECT_NE(std::find(shown.begin(), shown.end(), "The view name is too long: use at most 24 characters."),
            shown.end());
  EXPECT_NE(std::find(shown.begin(), shown.end(), "Choose or type a view name first."), shown.end());
  int views = 0, section = 0;
  EXPECT_EQ(YrlViewSetupFindNoOfViews(&views, nullptr, &section), 0);
  EXPECT_EQ(section, 1);
}

TEST_F(ViewSetup, NamesThatWouldShareAViewsSlotsAreRefusedOnThePagesBeforeThePick) {
  // Each refused name opens no selection dialog: the next action queued is for the page.
  front_and_section("a_a");
  user("option yrlviewsetup SecOptViewSel \"Create New View\"");
  for (const char* name : {"front_0", "a_a_1", "FRONT_10"}) {
    user(std::string("type yrlviewsetup SecVNameInput ") + name + " none");
    user("press yrlviewsetup SecViewPickBtn");
  }
  // A blank inside a name is part of it; around it, none.
  user("type yrlviewsetup SecVNameInput \"  a b  \" none");
  user("press yrlviewsetup SecViewPickBtn");
  box_select(99, -1, 121, 21);
  // The section's name on another page: another view's.
  user("tab yrlviewsetup MainTab Aux");
  user("type yrlviewsetup AuxVNameInput a_a none");
  user("press yrlviewsetup AuxViewPickBtn");
  user("press yrlviewsetup Close");
  ASSERT_EQ(YrlViewSetup(), 0);
  EXPECT_EQ(record("A_A").group_id, 10);
  EXPECT_EQ(record("A B").group_id, 11);  // the refusals handed out no id
  EXPECT_EQ(record("A B").member_count, 4);
  for (const char* refused : {"FRONT_0", "A_A_1", "FRONT_10"}) {
    YrlViewData r{};
    EXPECT_NE(YrlViewDataRead(refused, &r), 0) << refused;
  }
  const auto& shown = yrlhost::messages_displayed();
  auto slots = [](const char* name, const char* other) {
    return std::string("The name ") + name + " is refused: a view keeps its members as <name>_0, <name>_1, ..., so a "
           "view named " + name + " and the view " + other + " would share slots in the drawing; choose another name.";
  };
  for (const std::string& said :
       {slots("FRONT_0", "FRONT"), slots("A_A_1", "A_A"), slots("FRONT_10", "FRONT"),
        std::string("The name A_A belongs to another view or to the drawing's view data; choose another name.")})
    EXPECT_NE(std::find(shown.begin(), shown.end(), said), shown.end()) << said;
}

// With "Create New View" chosen, a typed name that is an existing view of the page is no
// new view: it is refused before the pick, in any case of letters, and the view keeps its
// members and group (picked again from the empty group it would lose them all).
TEST_F(ViewSetup, ATypedNameOfAnExistingViewIsRefusedBeforeThePick) {
  front_and_section("a_a");
  user("option yrlviewsetup SecOptViewSel \"Create New View\"");
  for (const char* name : {"a_a", "A_A"}) {
    user(std::string("type yrlviewsetup SecVNameInput ") + name + " none");
    user("press yrlviewsetup SecViewPickBtn");  // no selection dialog opens
  }
  user("press yrlviewsetup Close");
  ASSERT_EQ(YrlViewSetup(), 0);
  const std::string refused =
      "The view A_A exists already: choose it in the menu to pick its entities again, or type another name.";
  const auto messages = yrlhost::messages_displayed();
  EXPECT_EQ(std::count(messages.begin(), messages.end(), refused), 2);
  YrlViewData a = record("A_A");
  EXPECT_EQ(a.member_count, 4);
  EXPECT_EQ(a.group_id, 10);
}

TEST_F(ViewSetup, AnOrthographicViewPickedEmptyIsClearedWithItsDrawingViewAndPair) {
  user("press yrlviewsetup OrtViewPickBtn");
  box_select(-1, -1, 41, 21);
  user("press yrlviewsetup Close");
  ASSERT_EQ(YrlViewSetup(), 0);
  VynMdl part = template_part("BLOCK");
  ASSERT_EQ(YrlAutoView(part, drawing, 1, 0), 0);
  ASSERT_EQ(yrlhost::host_drawing(drawing)->views.size(), 1u);
  // FRONT is shown with its members; the user removes them all: FRONT stays declared,
  // empty, with its drawing view. Its Clear takes the view, the drawing view and the pair.
  user("press yrlviewsetup OrtViewPickBtn");
  user("radio yrlselobj RadioSelType inside");
  user("press yrlselobj Remove");
  user("mouse 1 -1 -1 0");
  user("box 41 21 0");
  user("press yrlselobj Close");
  check([] {
    auto count = yrlhost::ui_component("yrlviewsetup", "OrtViewEntSelected");
    ASSERT_TRUE(count);
    EXPECT_EQ(count->value, " 0 selected");
  });
  user("press yrlviewsetup OrtViewClearBtn");
  user("press okcancel OK");
  user("press yrlviewsetup Close");
  ASSERT_EQ(YrlViewSetup(), 0);
  YrlViewData r{};
  EXPECT_NE(YrlViewDataRead("FRONT", &r), 0);
  EXPECT_EQ(yrlhost::host_drawing(drawing)->views.size(), 0u);
  VynArray views = nullptr;
  int count = -1;
  EXPECT_EQ(YrlMappedViewsGet("BLOCK", &views, nullptr, nullptr, &count), 0);
  EXPECT_EQ(count, 0);
  if (views) VynArrayFree(&views);
  // A name that is no declared view has nothing to clear.
  user("radio yrlviewsetup RadioViewType TOP");
  check([] { EXPECT_FALSE(yrlhost::ui_component("yrlviewsetup", "OrtViewClearBtn")->enabled); });
  user("press yrlviewsetup Close");
  ASSERT_EQ(YrlViewSetup(), 0);
}

TEST_F(ViewSetup, APageEditsTheChosenViewAndNoOtherNameTypedOverIt) {
  front_and_section("a_a");
  // A_A is the page's view: chosen, its name in the input, which takes no typing.
  check([] {
    auto input = yrlhost::ui_component("yrlviewsetup", "SecVNameInput");
    ASSERT_TRUE(input);
    EXPECT_FALSE(input->enabled);
    EXPECT_EQ(input->value, "A_A");
    auto menu = yrlhost::ui_component("yrlviewsetup", "SecOptViewSel");
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->selected, std::vector<std::string>{"A_A"});
    // Another name in the input all the same: the page's actions refuse it.
    EXPECT_EQ(VynUIInputpanelStringSet("yrlviewsetup", "SecVNameInput", "b_b"), 0);
  });
  user("press yrlviewsetup SecViewPickBtn");  // no selection dialog opens
  user("press yrlviewsetup SecViewClearBtn");
  user("press yrlviewsetup SecCPPickBtn");    // nothing is picked
  user("press yrlviewsetup Close");
  ASSERT_EQ(YrlViewSetup(), 0);
  const std::string refused =
      "The typed name b_b is not the chosen view A_A: choose \"Create New View\" to declare a new view.";
  const auto messages = yrlhost::messages_displayed();
  EXPECT_EQ(std::count(messages.begin(), messages.end(), refused), 3);
  YrlViewData a = record("A_A");
  EXPECT_EQ(a.member_count, 4);
  EXPECT_EQ(a.cut_plane_id, 0);
  YrlViewData none{};
  EXPECT_NE(YrlViewDataRead("B_B", &none), 0);
}

TEST_F(ViewSetup, AChangeOfAViewThatIsNotStoredIsSaid) {
  front_and_section("a_a");
  user("press yrlviewsetup SecCPPickBtn");
  check([] { yrlhost::call_log_fail_on_call("VynExtdataSlotWrite_v", 1, -1); });
  user("pick 77 1");
  // The scale too.
  check([] { yrlhost::call_log_fail_on_call("VynExtdataSlotWrite_v", 1, -1); });
  user("type yrlviewsetup SecVScaleInput 3 focusout");
  check([] {
    auto cp = yrlhost::ui_component("yrlviewsetup", "SecCPEntSelected");
    ASSERT_TRUE(cp);
    EXPECT_EQ(cp->value, "");  // no line is shown as the cut
    auto vpr = yrlhost::ui_component("yrlviewsetup", "SecVPRPickBtn");
    ASSERT_TRUE(vpr);
    EXPECT_FALSE(vpr->enabled);
    EXPECT_EQ(scale_shown("SecVScaleInput"), 1.0);  // the stored scale again
  });
  user("press yrlviewsetup Close");
  ASSERT_EQ(YrlViewSetup(), 0);
  const auto messages = yrlhost::messages_displayed();
  EXPECT_EQ(std::count(messages.begin(), messages.end(), "Could not store the view A_A in the drawing (status -1)."), 2);
  YrlViewData a = record("A_A");
  EXPECT_EQ(a.cut_plane_id, 0);
  EXPECT_EQ(a.scale, 1.0);
}

TEST_F(ViewSetup, AClearOrDeleteThatFailsKeepsTheViewShown) {
  front_and_section("a_a");
  // Delete: the record cannot be deleted; A_A stays chosen with its four members.
  check([] { yrlhost::call_log_fail_on_call("VynExtdataSlotDelete_v", 1, -1); });
  user("press yrlviewsetup SecVNameDelete");
  user("press okcancel OK");
  check([] {
    auto menu = yrlhost::ui_component("yrlviewsetup", "SecOptViewSel");
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->selected, std::vector<std::string>{"A_A"});
    auto count = yrlhost::ui_component("yrlviewsetup", "SecViewEntSelected");
    ASSERT_TRUE(count);
    EXPECT_EQ(count->value, " 4 selected");
  });
  // Clear on the orthographic page: the same for FRONT.
  user("tab yrlviewsetup MainTab Ort");
  check([] { yrlhost::call_log_fail_on_call("VynExtdataSlotDelete_v", 1, -1); });
  user("press yrlviewsetup OrtViewClearBtn");
  user("press okcancel OK");
  check([] {
    auto count = yrlhost::ui_component("yrlviewsetup", "OrtViewEntSelected");
    ASSERT_TRUE(count);
    EXPECT_EQ(count->value, " 4 selected");
    EXPECT_TRUE(yrlhost::ui_component("yrlviewsetup", "MainTab")->enabled);
  });
  user("press yrlviewsetup Close");
  ASSERT_EQ(YrlViewSetup(), 0);
  EXPECT_EQ(record("FRONT").member_count, 4);
  EXPECT_EQ(record("A_A").member_count, 4);
  const auto messages = yrlhost::messages_displayed();
  for (const char* name : {"A_A", "FRONT"}) {
    const std::string said = std::string("The view ") + name +
                             " was not cleared: its record could not be deleted (status -1). Clear it again to try "
                             "once more.";
    EXPECT_NE(std::find(messages.begin(), messages.end(), said), messages.end()) << name;
  }
}

TEST_F(ViewSetup, AScaleTypedOnTheSectionPageChangesOnlyASectionView) {
  user("press yrlviewsetup OrtViewPickBtn");
  box_select(-1, -1, 41, 21);
  user("tab yrlviewsetup MainTab Sec");
  // A new section's name that FRONT holds, and its scale: FRONT keeps its own.
  user("type yrlviewsetup SecVNameInput front none");
  user("type yrlviewsetup SecVScaleInput 7 focusout");
  // The section's own scale is kept.
  user("type yrlviewsetup SecVNameInput sec_a none");
  user("press yrlviewsetup SecViewPickBtn");
  box_select(99, -1, 121, 21);
  user("type yrlviewsetup SecVScaleInput 3 focusout");
  user("press yrlviewsetup Close");
  ASSERT_EQ(YrlViewSetup(), 0);
  EXPECT_EQ(record("FRONT").scale, 1.0);
  EXPECT_EQ(dwg_scale(), 1.0);
  EXPECT_EQ(record("SEC_A").scale, 3.0);
}

// Fault (found by the refusal sweep): a section's scale typed while the host cut the walk
// over the drawing's views short was taken for no view's and dropped without a word, and
// a section picked then was left without its cutting-plane button. Every call of the
// scale's focus-out and of the pick refused in turn: the section takes what the user did,
// or the user is told.
TEST_F(ViewSetup, ASectionTheWalkOverTheViewsMissedIsTold) {
  struct Outcome {
    double scale = 0;
    bool cutting_plane = false;
    std::vector<std::string> shown;
  };
  auto run = [&](const std::string& key, int n, std::vector<std::pair<std::string, int>>* calls) {
    YrlViewStreamDelete("SEC_A");
    Outcome out;
    const std::size_t before = yrlhost::messages_displayed().size();
    user("tab yrlviewsetup MainTab Sec");
    user("type yrlviewsetup SecVNameInput sec_a none");
    check([&] {
      yrlhost::call_log_clear();
      if (!key.empty()) yrlhost::call_log_refuse_call(key, n);
    });
    user("press yrlviewsetup SecViewPickBtn");
    box_select(99, -1, 121, 21);
    user("type yrlviewsetup SecVScaleInput 3 focusout");
    check([&] {
      if (calls) *calls = calls_by_key();
      auto button = yrlhost::ui_component("yrlviewsetup", "SecCPPickBtn");
      out.cutting_plane = button && button->enabled;
    });
    user("press yrlviewsetup Close");
    YrlViewSetup();
    yrlhost::script_clear();
    yrlhost::script_take_failures();
    if (yrlhost::ui_dialog_is_open("yrlviewsetup")) VynUIDialogDestroy("yrlviewsetup");
    YrlViewData r{};
    if (YrlViewDataRead("SEC_A", &r) == VYN_TK_NO_ERROR) out.scale = r.scale;
    const auto shown = yrlhost::messages_displayed();
    out.shown.assign(shown.begin() + static_cast<std::ptrdiff_t>(before), shown.end());
    return out;
  };
  user("press yrlviewsetup OrtViewPickBtn");
  box_select(-1, -1, 41, 21);
  user("press yrlviewsetup Close");
  ASSERT_EQ(YrlViewSetup(), 0);
  std::vector<std::pair<std::string, int>> calls;
  const Outcome usual = run("", 0, &calls);
  ASSERT_EQ(usual.scale, 3.0);
  ASSERT_TRUE(usual.cutting_plane);
  for (const auto& [key, count] : calls) {
    if (key != "VynExtdataSlotNamesList_v" && key != "VynExtdataSlotRead_v") continue;
    for (int n = 1; n <= count; ++n) {
      SCOPED_TRACE(key + " refused at call " + std::to_string(n));
      const Outcome got = run(key, n, nullptr);
      if (got.scale != 3.0 || !got.cutting_plane) {
        EXPECT_TRUE(told_beyond(got.shown, usual.shown)) << got.scale << " " << got.cutting_plane;
      }
    }
  }
}

// Fault (found by the refusal sweep): a typed view name the host would not hand over was
// taken for no name, and the user was asked to type the name typed. The refusal is told,
// and nothing is picked.
TEST_F(ViewSetup, ATypedNameTheHostWouldNotHandOverIsTold) {
  user("press yrlviewsetup OrtViewPickBtn");
  box_select(-1, -1, 41, 21);
  user("tab yrlviewsetup MainTab Sec");
  user("type yrlviewsetup SecVNameInput sec_a none");
  std::size_t before = 0;
  check([&] {
    before = yrlhost::messages_displayed().size();
    yrlhost::call_log_refuse_call("VynUIInputpanelStringGet_v", 1);
  });
  user("press yrlviewsetup SecViewPickBtn");
  check([&] {
    const auto shown = yrlhost::messages_displayed();
    EXPECT_EQ(std::vector<std::string>(shown.begin() + static_cast<std::ptrdiff_t>(before), shown.end()),
              std::vector<std::string>{
                  "YRLFORM ERROR The view name typed could not be read (status -1); type it again."});
  });
  user("press yrlviewsetup Close");
  ASSERT_EQ(YrlViewSetup(), 0);
  YrlViewData r{};
  EXPECT_NE(YrlViewDataRead("SEC_A", &r), 0);
}

// Fault (found by the refusal sweep): a drawing scale the host would not read showed as 1
// when another view was chosen, without a word, and the next pick took that 1. Every
// call of the choice refused in turn, the drawing's scale 0.5: the page shows 0.5, or the
// user is told.
TEST_F(ViewSetup, ADrawingScaleTheHostWouldNotReadIsTold) {
  ASSERT_EQ(YrlViewDoubleSave("YRL_DWGSCALE", 0.5), 0);
  struct Outcome {
    double shown = 0;
    std::vector<std::string> messages;
  };
  auto run = [&](const std::string& key, int n, std::vector<std::pair<std::string, int>>* calls) {
    Outcome out;
    std::size_t before = 0;
    check([&] {
      before = yrlhost::messages_displayed().size();
      yrlhost::call_log_clear();
      if (!key.empty()) yrlhost::call_log_refuse_call(key, n);
    });
    user("radio yrlviewsetup RadioViewType TOP");
    check([&] {
      if (calls) *calls = calls_by_key();
      out.shown = scale_shown("OrtVScaleInput");
      const auto shown = yrlhost::messages_displayed();
      out.messages.assign(shown.begin() + static_cast<std::ptrdiff_t>(before), shown.end());
    });
    user("press yrlviewsetup Close");
    YrlViewSetup();
    yrlhost::script_clear();
    yrlhost::script_take_failures();
    if (yrlhost::ui_dialog_is_open("yrlviewsetup")) VynUIDialogDestroy("yrlviewsetup");
    return out;
  };
  std::vector<std::pair<std::string, int>> calls;
  const Outcome usual = run("", 0, &calls);
  ASSERT_EQ(usual.shown, 0.5);
  for (const auto& [key, count] : calls) {
    if (key == "VynMessageDisplay_v") continue;
    for (int n = 1; n <= count; ++n) {
      SCOPED_TRACE(key + " refused at call " + std::to_string(n));
      const Outcome got = run(key, n, nullptr);
      if (got.shown != 0.5) {
        EXPECT_TRUE(told_beyond(got.messages, usual.messages)) << got.shown;
      }
    }
  }
}

// Fault (found by the refusal sweep): a cutting-plane line whose pick the host refused,
// or whose item it would not tell, was dropped without a word. Both are told and no line
// is kept; a pick the user gave up is not told.
TEST_F(ViewSetup, ALinePickTheHostRefusedIsTold) {
  struct Case {
    const char* key;
    int n;             // the call refused: the line's item is read by the filter first
    int answer;
    bool picked;       // the user's pick reaches the host
    const char* told;  // or null
  };
  const Case cases[] = {
      {"VynSelect_v", 1, -1, false, "YRLFORM ERROR The pick could not be taken whole (status -1): pick again."},
      {"VynSelect_v", 1, -3, false, nullptr},
      {"VynSelectionModelitemGet_v", 2, -1, true,
       "YRLFORM ERROR The pick could not be taken whole (status -1): pick again."},
  };
  front_and_section("a_a");
  // The checks run inside the dialog, after this loop: what they share outlives it.
  std::size_t before[std::size(cases)] = {};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    check([&, i] {
      before[i] = yrlhost::messages_displayed().size();
      yrlhost::call_log_fail_on_call(cases[i].key, cases[i].n, cases[i].answer);
    });
    user("press yrlviewsetup SecCPPickBtn");
    if (c.picked) user("pick 77 1");
    check([&, i] {
      const Case& done = cases[i];
      SCOPED_TRACE(std::string(done.key) + " " + std::to_string(done.answer));
      const auto shown = yrlhost::messages_displayed();
      std::vector<std::string> told;
      for (std::size_t m = before[i]; m < shown.size(); ++m)
        if (shown[m].rfind("YRLFORM ERROR", 0) == 0) told.push_back(shown[m]);
      EXPECT_EQ(told, done.told ? std::vector<std::string>{done.told} : std::vector<std::string>{});
      auto text = yrlhost::ui_component("yrlviewsetup", "SecCPEntSelected");
      ASSERT_TRUE(text);
      EXPECT_TRUE(text->value.empty()) << text->value;
    });
  }
  user("press yrlviewsetup Close");
  ASSERT_EQ(YrlViewSetup(), 0);
  EXPECT_EQ(record("A_A").cut_plane_id, 0);
}

// Fault (found by the refusal sweep): a section's cutting-plane button that the host would
// not make available after the section's pick stayed out of reach without a word. Every
// button the page makes available after the pick, refused in turn, is told once.
TEST_F(ViewSetup, APageButtonTheHostWouldNotMakeAvailableIsTold) {
  user("press yrlviewsetup OrtViewPickBtn");
  box_select(-1, -1, 41, 21);
  user("press yrlviewsetup Close");
  ASSERT_EQ(YrlViewSetup(), 0);
  auto run = [&](int n, int* calls) {
    YrlViewStreamDelete("SEC_A");
    std::size_t before = 0;
    std::vector<std::string> told;
    user("tab yrlviewsetup MainTab Sec");
    user("type yrlviewsetup SecVNameInput sec_a none");
    user("press yrlviewsetup SecViewPickBtn");
    user("press yrlselobj Add");
    user("mouse 1 99 -1 0");
    user("box 121 21 0");
    check([&] {
      before = yrlhost::messages_displayed().size();
      yrlhost::call_log_clear();
      if (n > 0) yrlhost::call_log_refuse_call("VynUIPushbuttonEnable_v", n);
    });
    user("press yrlselobj Close");
    check([&] {
      if (calls) *calls = static_cast<int>(yrlhost::call_log_count("VynUIPushbuttonEnable_v"));
      const auto shown = yrlhost::messages_displayed();
      for (std::size_t i = before; i < shown.size(); ++i)
        if (shown[i].find("could not be made available") != std::string::npos) told.push_back(shown[i]);
    });
    user("press yrlviewsetup Close");
    EXPECT_EQ(YrlViewSetup(), 0);
    return told;
  };
  int calls = 0;
  ASSERT_TRUE(run(0, &calls).empty());
  ASSERT_GT(calls, 0);
  bool cutting_plane = false;
  for (int n = 1; n <= calls; ++n) {
    SCOPED_TRACE("VynUIPushbuttonEnable_v refused at call " + std::to_string(n));
    const std::vector<std::string> told = run(n, nullptr);
    ASSERT_EQ(told.size(), 1u);
    cutting_plane = cutting_plane ||
                    told[0] == "YRLFORM ERROR The SecCPPickBtn button could not be made available (status -1).";
  }
  EXPECT_TRUE(cutting_plane);
}

TEST_F(ViewSetup, ScalesAreKeptOnlyWhenAcceptedAndPositive) {
  ASSERT_EQ(YrlViewDoubleSave("YRL_DWGSCALE", 2.0), 0);
  // Computed and cancelled: the drawing scale stays.
  compute_scale("Cancel");
  // Typed scales that are not positive are refused.
  user("type yrlviewsetup OrtVScaleInput 0 focusout");
  user("type yrlviewsetup OrtVScaleInput -3 focusout");
  user("press yrlviewsetup Close");
  ASSERT_EQ(YrlViewSetup(), 0);
  EXPECT_EQ(dwg_scale(), 2.0);
  EXPECT_EQ(scale_shown("OrtVScaleInput"), 2.0);
  bool refused = false;
  for (const std::string& m : yrlhost::messages_displayed())
    refused = refused || m.find("The scale -3 is not usable: a scale must be from 0.001 to 1000") != std::string::npos;
  EXPECT_TRUE(refused);

  user("type yrlviewsetup OrtVScaleInput 4 focusout");
  user("press yrlviewsetup Close");
  ASSERT_EQ(YrlViewSetup(), 0);
  EXPECT_EQ(dwg_scale(), 4.0);
}

// Fault: a typed scale the host would not give was told as a scale that is no number.
// Told as what it is now; the drawing keeps its scale, and the panel shows it again.
TEST_F(ViewSetup, ATypedScaleTheHostWouldNotGiveIsToldAsSuch) {
  ASSERT_EQ(YrlViewDoubleSave("YRL_DWGSCALE", 2.0), 0);
  check([] { yrlhost::call_log_refuse_call("VynUIInputpanelDoubleGet_v", 1); });
  user("type yrlviewsetup OrtVScaleInput 4 focusout");
  check([] {
    EXPECT_EQ(yrlhost::messages_displayed().back(),
              "YRLFORM ERROR The scale typed could not be read (status -1); the scale shown is the one kept.");
    EXPECT_EQ(scale_shown("OrtVScaleInput"), 2.0);
  });
  user("press yrlviewsetup Close");
  ASSERT_EQ(YrlViewSetup(), 0);
  EXPECT_EQ(dwg_scale(), 2.0);
}

// A scale may be typed as a ratio a:b, as the range of scales is written (1:5 draws the
// part at a fifth of its size): on the orthographic page it is the drawing's scale, on
// the others the view's, and a view picked while its field holds one takes it. Blanks
// around its numbers are no matter. A ratio that is no scale (a zero or negative side,
// both sides negative, text, a third number, a side missing, one that is no finite
// number) is refused as text that is no number, and the scale stays. Fault: "1:5" was refused as "not a number" though the message writes the
// range as "1:1000 to 1000:1".
TEST_F(ViewSetup, AScaleTypedAsARatioIsTaken) {
  user("type yrlviewsetup OrtVScaleInput 1:5 focusout");
  check([] { EXPECT_DOUBLE_EQ(dwg_scale(), 0.2); });
  user("press yrlviewsetup OrtViewPickBtn");
  box_select(-1, -1, 41, 21);
  user("tab yrlviewsetup MainTab Sec");
  user("type yrlviewsetup SecVNameInput a_a none");
  user("type yrlviewsetup SecVScaleInput 2:1 none");
  user("press yrlviewsetup SecViewPickBtn");
  box_select(99, -1, 121, 21);
  check([] { EXPECT_DOUBLE_EQ(record("A_A").scale, 2.0); });
  user("option yrlviewsetup SecOptViewSel A_A");
  user("type yrlviewsetup SecVScaleInput \" 1 : 4 \" focusout");
  check([] { EXPECT_DOUBLE_EQ(record("A_A").scale, 0.25); });
  for (const char* refused : {"1:0", "0:1", "-1:2", "-1:-2", "1:x", "1:5:2", ":5", "1:", "1e999:1", "inf:1", "nan:1"})
    user(std::string("type yrlviewsetup SecVScaleInput \"") + refused + "\" focusout");
  user("press yrlviewsetup Close");
  ASSERT_EQ(YrlViewSetup(), 0);
  EXPECT_DOUBLE_EQ(dwg_scale(), 0.2);
  EXPECT_DOUBLE_EQ(record("A_A").scale, 0.25);
  const auto messages = yrlhost::messages_displayed();
  int not_numbers = 0;
  for (const std::string& m : messages) not_numbers += m.find("The scale typed is not a number") != std::string::npos;
  EXPECT_EQ(not_numbers, 11);
}

// Close tells which views lack a pick their features need, one message a view, and
// closes all the same: a section without its cutting-plane line, an auxiliary view
// without its cutting-plane and view-reference lines, a detail view without its position
// line. A view with all its picks is not named. Fault: Close said nothing, and the
// wizard met the views unusable later (a detail of FRONT without its position line was
// refused with a message about RIGHT or LEFT views).
TEST_F(ViewSetup, CloseTellsWhichViewsLackAPick) {
  line_entity(30, {200, 0, 0}, {220, 0, 0});  // the detail's view-reference line
  line_entity(31, {220, 0, 0}, {220, 10, 0});
  line_entity(40, {300, 0, 0}, {320, 0, 0});  // the auxiliary view
  line_entity(41, {320, 0, 0}, {320, 10, 0});
  // A detail whose position line no view holds (its view lost it): it has no parent.
  line_entity(50, {500, 0, 0}, {520, 0, 0});
  line_entity(51, {400, 0, 0}, {440, 0, 0});
  YrlViewData orphan{};
  orphan.view_type = YRL_VIEW_DETAIL;
  orphan.group_id = 12;
  std::strcpy(orphan.view_name, "DET_E");
  orphan.scale = 2;
  orphan.vpr_id = 51;
  orphan.position_id = 50;
  ASSERT_EQ(YrlViewDataWrite("DET_E", orphan), 0);
  ASSERT_EQ(YrlViewSetupEntityAdd("DET_E", 51), 0);
  user("press yrlviewsetup OrtViewPickBtn");
  box_select(-1, -1, 41, 21);
  user("tab yrlviewsetup MainTab Sec");
  user("type yrlviewsetup SecVNameInput sec_a none");
  user("press yrlviewsetup SecViewPickBtn");
  box_select(99, -1, 121, 21);
  user("tab yrlviewsetup MainTab Aux");
  user("type yrlviewsetup AuxVNameInput aux_b none");
  user("press yrlviewsetup AuxViewPickBtn");
  box_select(299, -1, 321, 11);
  user("tab yrlviewsetup MainTab Det");
  user("type yrlviewsetup DetVNameInput det_c none");
  user("press yrlviewsetup DetViewPickBtn");
  box_select(199, -1, 221, 11);
  user("press yrlviewsetup DetVPRPickBtn");
  user("pick 77 30");
  user("press yrlviewsetup Close");
  ASSERT_EQ(YrlViewSetup(), 0);
  EXPECT_FALSE(yrlhost::ui_dialog_is_open("yrlviewsetup"));
  std::vector<std::string> told;
  for (const std::string& m : yrlhost::messages_displayed())
    if (m.find(" lacks ") != std::string::npos) told.push_back(m);
  const std::vector<std::string> want = {
      "YRLFORM WARN The section view SEC_A lacks its cutting-plane line (SecCPPickBtn): pick it on View Setup's "
      "Sec page, or its features cannot use the view.",
      "YRLFORM WARN The auxiliary view AUX_B lacks its cutting-plane line (AuxCPPickBtn) and view-reference line "
      "(AuxVPRPickBtn): pick them on View Setup's Aux page, or its features cannot use the view.",
      "YRLFORM WARN The detail view DET_C lacks its position line (DetPosPickBtn): pick it on View Setup's Det page, "
      "or its features cannot use the view.",
      "YRLFORM WARN The detail view DET_E lacks its position line (DetPosPickBtn): pick it on View Setup's Det page, "
      "or its features cannot use the view.",
  };
  std::sort(told.begin(), told.end());
  std::vector<std::string> sorted = want;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(told, sorted);
}

// A measured scale that the drawing would not store is not shown as the drawing's: the
// panel shows the stored scale again, and the refusal is said.
TEST_F(ViewSetup, AComputedScaleThatIsNotStoredIsNotShown) {
  ASSERT_EQ(YrlViewDoubleSave("YRL_DWGSCALE", 2.0), 0);
  check([] { yrlhost::call_log_fail_on_call("VynExtdataSlotWrite_v", 1, -1); });
  compute_scale("Ok");
  check([] { EXPECT_EQ(scale_shown("OrtVScaleInput"), 2.0); });
  // Stored, the measured scale is shown.
  compute_scale("Ok");
  user("press yrlviewsetup Close");
  ASSERT_EQ(YrlViewSetup(), 0);
  EXPECT_EQ(dwg_scale(), 0.5);
  EXPECT_EQ(scale_shown("OrtVScaleInput"), 0.5);
  const auto messages = yrlhost::messages_displayed();
  EXPECT_EQ(std::count(messages.begin(), messages.end(),
                       "Could not store the value YRL_DWGSCALE in the drawing (status -1)."),
            1);
}

// With "Create New View" chosen, a typed name of an existing view is not that view (its
// pick is refused): a scale typed then leaves that view's scale as it is and says why.
// Chosen in the menu, the view takes the scale.
TEST_F(ViewSetup, OnlyTheViewChosenInTheMenuTakesATypedScale) {
  front_and_section("a_a");
  user("option yrlviewsetup SecOptViewSel \"Create New View\"");
  user("type yrlviewsetup SecVNameInput a_a none");
  user("type yrlviewsetup SecVScaleInput 7 focusout");
  check([] { EXPECT_EQ(record("A_A").scale, 1.0); });
  user("option yrlviewsetup SecOptViewSel A_A");
  user("type yrlviewsetup SecVScaleInput 3 focusout");
  user("press yrlviewsetup Close");
  ASSERT_EQ(YrlViewSetup(), 0);
  EXPECT_EQ(record("A_A").scale, 3.0);
  const auto messages = yrlhost::messages_displayed();
  EXPECT_EQ(std::count(messages.begin(), messages.end(),
                       "The view A_A exists already: choose it in the menu to pick its entities again, or type "
                       "another name."),
            1);
}

// A centre line drawn past FRONT's left side never moves where FRONT stands. When the
// host will not tell an entity's font, whether it may move the view is not known: the
// pick stores nothing, says why, and the view stays as it was; picked again it stands
// by its edges.
TEST_F(ViewSetup, AFontThatCannotBeReadPlacesNoView) {
  line_entity(30, {-3, 10, 0}, {43, 10, 0}, yrlhost::EntityFont::centre);
  const std::string unread =
      "The line font of entity 30 could not be read (status -1): without it the view FRONT cannot be placed, "
      "so it was left as it was. Pick its entities again.";
  // Every font read refused, then only the centre line's (the last of the five).
  check([] { yrlhost::call_log_set_result_word("VynDtlentitydataFontGet_v", -1); });
  user("press yrlviewsetup OrtViewPickBtn");
  box_select(-4, -1, 44, 21);
  check([] {
    yrlhost::call_log_clear_result("VynDtlentitydataFontGet_v");
    YrlViewData r{};
    EXPECT_NE(YrlViewDataRead("FRONT", &r), 0);
    yrlhost::call_log_fail_on_call("VynDtlentitydataFontGet_v", 5, -1);
  });
  user("press yrlviewsetup OrtViewPickBtn");
  box_select(-4, -1, 44, 21);
  check([] {
    YrlViewData r{};
    EXPECT_NE(YrlViewDataRead("FRONT", &r), 0);
  });
  user("press yrlviewsetup OrtViewPickBtn");
  box_select(-4, -1, 44, 21);
  user("press yrlviewsetup Close");
  ASSERT_EQ(YrlViewSetup(), 0);
  YrlViewData front = record("FRONT");
  EXPECT_EQ(front.member_count, 5);
  EXPECT_EQ(front.ref_point[0], 0);
  EXPECT_EQ(front.ref_point[1], 0);
  const auto messages = yrlhost::messages_displayed();
  const std::string first_unread =
      "The line font of entity 1 could not be read (status -1): without it the view FRONT cannot be placed, "
      "so it was left as it was. Pick its entities again.";
  EXPECT_EQ(std::count(messages.begin(), messages.end(), first_unread), 1);
  EXPECT_EQ(std::count(messages.begin(), messages.end(), unread), 1);
}

TEST_F(ViewSetup, ASectionPickedAgainKeepsItsNameAndGetsANewGroup) {
  front_and_section("sec_a");
  user("option yrlviewsetup SecOptViewSel SEC_A");
  user("press yrlviewsetup SecViewPickBtn");
  user("press yrlselobj Close");  // the members stay as they were
  // The cutting-plane line must lie in an orthographic view: a section line is refused.
  user("press yrlviewsetup SecCPPickBtn");
  user("pick 77 13");
  user("pick 77 1");
  user("press yrlviewsetup Close");
  ASSERT_EQ(YrlViewSetup(), 0);
  YrlViewData r = record("SEC_A");
  EXPECT_EQ(r.group_id, 11);
  EXPECT_EQ(r.member_count, 4);
  EXPECT_EQ(r.cut_plane_id, 1);
  int views = 0, section = 0;
  EXPECT_EQ(YrlViewSetupFindNoOfViews(&views, nullptr, &section), 0);
  EXPECT_EQ(section, 1);
}

// Found by the refusal sweep on the detail road: a detail's scale from its lines that the
// host would not show in DetVScaleInput was dropped without a word (the field, read again,
// gave the old scale). It is told, and the scale stays as it was; so are lines the host
// would not read.
TEST_F(ViewSetup, ADetailScaleTheHostWouldNotShowIsTold) {
  ASSERT_NO_FATAL_FAILURE(detail_of_front_declared());
  ASSERT_EQ(YrlViewDoubleSave("YRL_DWGSCALE", 1.0), 0);
  const struct {
    const char* key;
    const char* told;
  } cases[] = {
      {"VynUIInputpanelDoubleSet_v", "The scale 2 of DET_A could not be shown in DetVScaleInput (status -1); it was not "
                                     "taken."},
      {"VynDtlentityDataGet_v", "The lines of DET_A could not be read (status -1); no scale was taken from them."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    user("tab yrlviewsetup MainTab Det");
    user("option yrlviewsetup DetOptViewSel DET_A");
    check([&] { yrlhost::call_log_fail_on_call(c.key, 1, -1); });
    user("press yrlviewsetup DetCalcScalePickBtn");
    user("press yrlviewsetup Close");
    ASSERT_EQ(YrlViewSetup(), 0);
    EXPECT_EQ(record("DET_A").scale, 1.0);
    const std::vector<std::string> shown = yrlhost::messages_displayed();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), std::string("YRLFORM ERROR ") + c.told), 1);
  }
}

TEST_F(ViewSetup, DetailScaleFromItsLines) {
  ASSERT_NO_FATAL_FAILURE(detail_of_front_declared());
  line_entity(32, {0, 7, 0}, {0, 7, 0});  // a position line of no length
  user("tab yrlviewsetup MainTab Det");
  user("option yrlviewsetup DetOptViewSel DET_A");
  user("press yrlviewsetup DetCalcScalePickBtn");
  user("press yrlviewsetup Close");
  ASSERT_EQ(YrlViewDoubleSave("YRL_DWGSCALE", 1.0), 0);
  ASSERT_EQ(YrlViewSetup(), 0);
  EXPECT_EQ(record("DET_A").scale, 2.0);
  YrlViewData det = record("DET_A");
  det.position_id = 32;
  ASSERT_EQ(YrlViewDataWrite("DET_A", det), 0);
  user("tab yrlviewsetup MainTab Det");
  user("option yrlviewsetup DetOptViewSel DET_A");
  user("press yrlviewsetup DetCalcScalePickBtn");
  user("press yrlviewsetup Close");
  ASSERT_EQ(YrlViewSetup(), 0);
  EXPECT_EQ(record("DET_A").scale, 2.0);
  // (Close then names what the view lacks: its entities, and a position line in a view.)
  const std::vector<std::string> shown = yrlhost::messages_displayed();
  EXPECT_TRUE(std::any_of(shown.begin(), shown.end(),
                          [](const std::string& m) { return m.find("no length") != std::string::npos; }));
}

}  // namespace

namespace {

TEST_F(ViewSetup, TheLinesOfSectionAndDetailViewsPassTheirFilters) {
  line_entity(30, {200, 0, 0}, {220, 0, 0});   // the detail's view-reference line
  line_entity(31, {220, 0, 0}, {220, 10, 0});
  user("press yrlviewsetup OrtViewPickBtn");
  box_select(-1, -1, 41, 21);
  user("radio yrlviewsetup RadioViewType TOP");
  user("press yrlviewsetup OrtViewPickBtn");
  box_select(-1, 39, 41, 61);
  user("tab yrlviewsetup MainTab Sec");
  user("type yrlviewsetup SecVNameInput SEC_A none");
  user("press yrlviewsetup SecViewPickBtn");
  box_select(99, -1, 121, 21);
  user("press yrlviewsetup SecCPPickBtn");
  user("pick 77 1");
  user("press yrlviewsetup SecVPRPickBtn");
  user("pick 77 1");   // FRONT's: refused
  user("pick 77 13");
  user("press yrlviewsetup SecPosPickBtn");
  user("pick 77 5");   // TOP's: not the parent view
  user("pick 77 3");   // parallel to the cutting plane
  user("pick 77 2");
  user("press yrlviewsetup Sec1PosPickBtn");
  user("pick 77 4");
  // A detail view whose position line lies in FRONT, parallel to its reference line.
  user("tab yrlviewsetup MainTab Det");
  user("type yrlviewsetup DetVNameInput det_b none");
  user("press yrlviewsetup DetViewPickBtn");
  box_select(199, -1, 221, 11);
  user("press yrlviewsetup DetVPRPickBtn");
  user("pick 77 30");
  user("press yrlviewsetup DetPosPickBtn");
  user("pick 77 2");   // not parallel
  user("pick 77 1");
  user("press yrlviewsetup DetCalcScalePickBtn");
  user("press yrlviewsetup Close");
  ASSERT_EQ(YrlViewSetup(), 0);

  YrlViewData sec = record("SEC_A");
  EXPECT_EQ(sec.cut_plane_id, 1);
  EXPECT_EQ(sec.vpr_id, 13);
  EXPECT_EQ(sec.vpr_point[0], 100);
  EXPECT_EQ(sec.position_id, 2);
  EXPECT_EQ(sec.position_point[0], 40);  // where it crosses the cutting plane
  EXPECT_EQ(sec.position_point[1], 0);
  EXPECT_EQ(sec.position1_id, 4);
  YrlViewData det = record("DET_B");
  EXPECT_EQ(det.vpr_id, 30);
  EXPECT_EQ(det.position_id, 1);
  EXPECT_EQ(det.scale, 0.5);
  char parent[YRL_VIEW_NAME_SIZE] = "";
  EXPECT_EQ(YrlViewParentViewNameGet("DET_B", parent), 0);
  EXPECT_STREQ(parent, "FRONT");
  for (const char* text : {"Selection item belongs to FRONT view", "Selection item does not belong to parent view",
                           "Selection item is not perpendicular to the Reference Cutting Plane",
                           "Selection item is not parallel to the View Reference Plane"}) {
    bool shown = false;
    for (const std::string& m : yrlhost::messages_displayed()) shown = shown || m.find(text) != std::string::npos;
    EXPECT_TRUE(shown) << text;
  }
  auto cp = yrlhost::ui_component_snapshot("yrlviewsetup", "SecCPEntSelected");
  ASSERT_TRUE(cp);
  EXPECT_EQ(cp->value, "ID1(DRAFT ENTITY)");
}

}  // namespace

namespace {

TEST_F(ViewSetup, AnAuxiliaryViewWithItsLines) {
  user("press yrlviewsetup OrtViewPickBtn");
  box_select(-1, -1, 41, 21);
  user("tab yrlviewsetup MainTab Aux");
  user("type yrlviewsetup AuxVNameInput aux_a none");
  user("press yrlviewsetup AuxViewPickBtn");
  box_select(99, -1, 121, 21);
  user("press yrlviewsetup AuxCPPickBtn");
  user("pick 77 5");   // in no declared view: refused
  user("pick 77 2");
  user("press yrlviewsetup AuxVPRPickBtn");
  user("pick 77 13 0 101 0 0");
  user("press yrlviewsetup AuxPosPickBtn");
  user("pick 77 1 0 39 0 0");
  user("press yrlviewsetup Aux1PosPickBtn");
  user("pick 77 3 0 39 20 0");
  user("press yrlviewsetup Close");
  ASSERT_EQ(YrlViewSetup(), 0);
  YrlViewData aux = record("AUX_A");
  EXPECT_EQ(aux.view_type, 3);
  EXPECT_EQ(aux.group_id, 10);
  EXPECT_EQ(aux.cut_plane_id, 2);
  EXPECT_EQ(aux.vpr_point[0], 100);
  EXPECT_EQ(aux.position_id, 1);
  EXPECT_EQ(aux.position_point[0], 40);  // the end nearer the pick
  EXPECT_EQ(aux.position1_id, 3);
  EXPECT_EQ(aux.position1_point[0], 40);
  EXPECT_EQ(IsYrlViewTypeNonOrtho(10), 1);
}

}  // namespace

namespace {

// A round view: TOP of two circles about (200, 50), radii 20 and 10, with a hidden line
// (a bore's side seen from above) and a centre line 5 past the outer circle.
class RoundView : public ViewSetup {
 protected:
  void SetUp() override {
    ViewSetup::SetUp();
    arc_entity(40, {1, 0, 0}, {200, 50, 0}, 0, 6.283185307179586, 20);
    arc_entity(41, {1, 0, 0}, {200, 50, 0}, 0, 6.283185307179586, 10);
    line_entity(42, {175, 50, 0}, {225, 50, 0}, yrlhost::EntityFont::centre);
  }

  static void top_picked(const std::string& picks) {
    user("radio yrlviewsetup RadioViewType TOP");
    user("press yrlviewsetup OrtViewPickBtn");
    user("radio yrlselobj RadioSelType single");
    user("press yrlselobj Add");
    user("pick " + picks);
    user("press yrlselobj Close");
    user("press yrlviewsetup Close");
  }
};

// Fault: the reference point started at the first member's lower-left corner and later
// members moved it only towards the view's corner: a round view whose outer circle came
// first stood at its inner circle's top (y 60 for 70), so the part was built 10 off. The
// corner is the view's corner over the box of all its edges, whatever the order: solid
// and hidden lines count, the centre line past the outline does not.
TEST_F(RoundView, ARoundViewStandsAtItsCornerWhateverThePickOrder) {
  for (const char* picks : {"77 40 + 77 41 + 77 42", "77 41 + 77 40 + 77 42", "77 42 + 77 41 + 77 40"}) {
    SCOPED_TRACE(picks);
    top_picked(picks);
    ASSERT_EQ(YrlViewSetup(), 0);
    YrlViewData top = record("TOP");
    EXPECT_EQ(top.member_count, 3);
    EXPECT_EQ(top.ref_point[0], 180);
    EXPECT_EQ(top.ref_point[1], 70);
  }
  // A hidden line that reaches past the circles is an edge: the corner moves with it.
  line_entity(43, {170, 75, 0}, {230, 75, 0}, yrlhost::EntityFont::hidden);
  top_picked("77 41 + 77 43 + 77 40 + 77 42");
  ASSERT_EQ(YrlViewSetup(), 0);
  EXPECT_EQ(record("TOP").ref_point[0], 170);
  EXPECT_EQ(record("TOP").ref_point[1], 75);
  // FRONT and RIGHT stand at their lower-left and lower-right corners the same way.
  user("radio yrlviewsetup RadioViewType RIGHT");
  user("press yrlviewsetup OrtViewPickBtn");
  user("radio yrlselobj RadioSelType single");
  user("press yrlselobj Add");
  user("pick 77 41 + 77 40");
  user("press yrlselobj Close");
  user("press yrlviewsetup Close");
  ASSERT_EQ(YrlViewSetup(), 0);
  EXPECT_EQ(record("RIGHT").ref_point[0], 220);
  EXPECT_EQ(record("RIGHT").ref_point[1], 30);
}

// A view drawn only in centre lines (nothing else to place it by) takes them as its
// edges: it stands at the corner of their box, not at the start value 9999999.
TEST_F(RoundView, AViewOfCentreLinesOnlyStandsAtTheirCorner) {
  line_entity(44, {200, 25, 0}, {200, 75, 0}, yrlhost::EntityFont::centre);
  top_picked("77 42 + 77 44");
  ASSERT_EQ(YrlViewSetup(), 0);
  YrlViewData top = record("TOP");
  EXPECT_EQ(top.member_count, 2);
  EXPECT_EQ(top.ref_point[0], 175);
  EXPECT_EQ(top.ref_point[1], 75);
  EXPECT_EQ(top.bounds[0], 165);
  EXPECT_EQ(top.bounds[4], 85);
}

}  // namespace

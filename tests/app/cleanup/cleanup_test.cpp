// The Clean Up dialog through the scripted user: the automatic page's layers and colour
// rule, the preview, running Clean twice, the manual page's picks into new and existing
// layers, and the layers kept across saving and reopening the drawing.
#include "app/cleanup/cleanup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>
#include <string>

#include "app/prefs/prefs.h"
#include "host/store/drawings.h"
#include "host/ui/messages.h"
#include "host/store/models.h"
#include "host/files/model_files.h"
#include "host/ui/ui.h"
#include "host/plugin/call_log.h"
#include "host/script/script.h"
#include "tests/app/util/apputil_fixture.h"
#include "tests/host/host_test.h"

namespace {

using yrltest::rgb;

class Cleanup : public yrltest::UtilTest {
 protected:
  void SetUp() override {
    UtilTest::SetUp();
    drawing_fill();
  }

  // What the drawing holds when a test starts: entities of several colours, a note, a
  // symbol and a dimension.
  void drawing_fill() {
    coloured(1, rgb(1, 0, 0));        // red
    coloured(2, rgb(0.995, 0, 0));    // red within 0.01
    coloured(3, rgb(0.98, 0, 0));     // not red
    coloured(4, rgb(0, 0, 1));        // blue
    coloured(5, rgb(0.5, 0, 0.5));    // purple: never moved
    coloured(6, VynColor{});          // the default colour
    std::string error;
    yrlhost::DraftNote note;
    note.id = 10;
    note.lines = {u"NOTE"};
    ASSERT_EQ(yrlhost::host_note_add(drawing, note, error), 10) << error;
    yrlhost::SymbolInstance symbol;
    symbol.id = 11;
    symbol.name = u"ARROW";
    ASSERT_EQ(yrlhost::host_symbol_add(drawing, symbol, error), 11) << error;
    dimension(12);
  }

  // The entity's id (id 0: the next one).
  int coloured(int id, VynColor colour) {
    yrlhost::DraftEntity e;
    e.id = id;
    double a[3] = {0, double(id), 0}, b[3] = {10, double(id), 0};
    e.curve = yrlhost::draft_line(a, b);
    e.colour = colour;
    std::string error;
    int made = yrlhost::host_entity_add(drawing, e, error);
    EXPECT_GT(made, 0) << error;
    return made;
  }

  int dimension(int id) {
    yrlhost::DrawingDimension d;
    d.id = id;
    d.value = 10;
    d.attachments = {{1, 0}};
    std::string error;
    int made = yrlhost::host_dimension_add(drawing, d, error);
    EXPECT_GT(made, 0) << error;
    return made;
  }

  // A layer of the drawing's own, with its items (draft entities), before the dialog runs.
  void layer_add(const std::u16string& name, int status, const std::vector<int>& entities = {}) {
    std::string error;
    yrlhost::DrawingLayer made;
    made.name = name;
    made.status = status;
    int id = yrlhost::host_layer_add(drawing, made, error);
    ASSERT_GT(id, 0) << error;
    for (int item : entities) ASSERT_TRUE(yrlhost::host_layer_item_add(drawing, id, {77, item}, error)) << error;
  }

  // The drawing saved to that file, closed and opened again from it.
  void reopen(const char* file) {
    std::string error;
    ASSERT_TRUE(yrlhost::host_model_save(drawing, file, error)) << error;
    ASSERT_TRUE(yrlhost::host_model_erase(drawing));
    drawing = yrlhost::host_model_open(file, error);
    ASSERT_NE(drawing, nullptr) << error;
  }

  // The layer of that name: nullptr when missing.
  const yrlhost::DrawingLayer* layer(const std::u16string& name) const {
    for (const auto& [id, l] : yrlhost::host_drawing(drawing)->layers)
      if (l.name == name) return &l;
    return nullptr;
  }

  // The ids on a layer ("" for a missing layer), in order.
  std::string ids(const std::u16string& name) const {
    const yrlhost::DrawingLayer* l = layer(name);
    if (!l) return "missing";
    std::string out;
    for (const yrlhost::LayerMember& m : l->items) out += (out.empty() ? "" : " ") + std::to_string(m.id);
    return out;
  }

  // The user presses Pick on the manual page and adds single picks ("77 3 + 77 5").
  static void pick_into(const std::string& picks) {
    user("press yrlcleanup LPPickBtn");
    user("radio yrlselobj RadioSelType single");
    user("press yrlselobj Add");
    user("pick " + picks);
    user("press yrlselobj Close");
  }

  static bool shown(const std::string& text) {
    for (const std::string& m : yrlhost::messages_displayed())
      if (m.find(text) != std::string::npos) return true;
    return false;
  }

  static std::string panel(const char* component) {
    auto c = yrlhost::ui_component_snapshot("yrlcleanup", component);
    return c ? c->value : "?";
  }
};

TEST_F(Cleanup, CleanMovesItemsAndColoursIntoBlankLayersKeptAfterReopening) {
  user("toggle yrlcleanup Red");
  user("toggle yrlcleanup Blue");
  user("toggle yrlcleanup Purple");
  user("toggle yrlcleanup Green");
  user("press yrlcleanup Clean");
  user("press yrlcleanup Close");
  ASSERT_EQ(YrlCleanup(), 0);

  auto check = [&](const char* when) {
    EXPECT_EQ(ids(u"YRL_DIM"), "12") << when;
    EXPECT_EQ(ids(u"YRL_NOTES"), "10") << when;
    EXPECT_EQ(ids(u"YRL_SYMBOLS"), "11") << when;
    EXPECT_EQ(ids(u"YRL_RED"), "1 2") << when;  // 0.98 is not red
    EXPECT_EQ(ids(u"YRL_BLUE"), "4") << when;
    EXPECT_EQ(ids(u"YRL_GREEN"), "missing") << when;  // no green entity: no layer
    EXPECT_EQ(ids(u"YRL_PREVIEW"), "missing") << when;
    for (const auto& [id, l] : yrlhost::host_drawing(drawing)->layers)
      EXPECT_EQ(l.status, yrlhost::layer_status_blank) << when;
    EXPECT_FALSE(yrlhost::stored_item_hidden(drawing, 77, 5)) << when;  // purple stays
    EXPECT_TRUE(yrlhost::stored_item_hidden(drawing, 77, 1)) << when;
  };
  check("in session");
  ASSERT_NO_FATAL_FAILURE(reopen("clean.drw"));
  check("reopened");
}

TEST_F(Cleanup, CleanAgainMovesTheItemsMadeSinceAndCollectsNoBlankedEntityTwice) {
  user("toggle yrlcleanup Red");
  user("press yrlcleanup Clean");
  user("press yrlcleanup Close");
  ASSERT_EQ(YrlCleanup(), 0);
  int dim = dimension(0);
  int red = coloured(0, rgb(1, 0, 0));
  // The host takes an item its layer holds already without a word, so the layers alone
  // cannot show what the second run asked: its calls do. Only the two new items are
  // added, and only the new red entity is collected (1 and 2 lie on a blank layer).
  yrlhost::call_log_clear();
  user("toggle yrlcleanup Red");
  user("press yrlcleanup Clean");
  user("press yrlcleanup Close");
  ASSERT_EQ(YrlCleanup(), 0);
  EXPECT_EQ(ids(u"YRL_DIM"), "12 " + std::to_string(dim));
  EXPECT_EQ(ids(u"YRL_RED"), "1 2 " + std::to_string(red));
  EXPECT_EQ(yrlhost::call_log_of("VynLayerItemAdd_v").size(), 2u);
  EXPECT_EQ(yrlhost::call_log_of("VynSelectionAlloc_v").size(), 1u);
}

TEST_F(Cleanup, PreviewThenCloseLeavesTheDrawingAsBefore) {
  user("press yrlcleanup Preview");
  user("press yrlcleanup Close");
  ASSERT_EQ(YrlCleanup(), 0);
  EXPECT_TRUE(yrlhost::host_drawing(drawing)->layers.empty());
  EXPECT_FALSE(yrlhost::stored_item_hidden(drawing, 8, 12));
}

TEST_F(Cleanup, PreviewBlanksTheChosenItemsAndCleanDropsThePreview) {
  user("press yrlcleanup BtnUnSelAll");
  user("toggle yrlcleanup Notes");
  user("press yrlcleanup Preview");
  check([&] { EXPECT_EQ(ids(u"YRL_PREVIEW"), "10"); });
  user("press yrlcleanup Clean");
  // Clean itself drops the preview: Close would drop it too.
  check([&] {
    EXPECT_EQ(ids(u"YRL_PREVIEW"), "missing");
    EXPECT_EQ(ids(u"YRL_NOTES"), "10");
  });
  user("press yrlcleanup Close");
  ASSERT_EQ(YrlCleanup(), 0);
  EXPECT_EQ(ids(u"YRL_PREVIEW"), "missing");
  EXPECT_EQ(ids(u"YRL_NOTES"), "10");
  EXPECT_EQ(ids(u"YRL_DIM"), "missing");
  EXPECT_FALSE(yrlhost::stored_item_hidden(drawing, 8, 12));
}

TEST_F(Cleanup, LowerCasePrefixKeepsItsCaseExceptInColourLayers) {
  std::strcpy(preferences.layer_prefix, "ab_");
  user("toggle yrlcleanup Red");
  user("press yrlcleanup Clean");
  user("tab yrlcleanup MainTab LayoutManual");
  user("type yrlcleanup LNameInput mine none");
  pick_into("77 3");
  user("press yrlcleanup Close");
  ASSERT_EQ(YrlCleanup(), 0);
  EXPECT_EQ(ids(u"ab_DIM"), "12");
  EXPECT_EQ(ids(u"AB_RED"), "1 2");
  EXPECT_EQ(ids(u"ab_MINE"), "3");  // the typed text is upper-cased, the prefix kept
  EXPECT_EQ(ids(u"AB_MINE"), "missing");
}

// A drawing read from DXF names its layers in any case: Clean Up moves its items into the
// drawing's own layers of those names (yrl_dim, Yrl_Notes), which keep their spelling, and
// makes no second layer that differs only in case; so does a later Clean, after a reopen.
TEST_F(Cleanup, CleanUsesTheDrawingsLayerOfThatNameInAnyCase) {
  layer_add(u"yrl_dim", yrlhost::layer_status_shown, {6});
  layer_add(u"Yrl_Notes", yrlhost::layer_status_shown);
  user("press yrlcleanup Clean");
  user("press yrlcleanup Close");
  ASSERT_EQ(YrlCleanup(), 0);
  auto check = [&](const char* when) {
    EXPECT_EQ(ids(u"yrl_dim"), "6 12") << when;
    EXPECT_EQ(ids(u"Yrl_Notes"), "10") << when;
    EXPECT_EQ(ids(u"YRL_SYMBOLS"), "11") << when;
    EXPECT_EQ(ids(u"YRL_DIM"), "missing") << when;
    EXPECT_EQ(ids(u"YRL_NOTES"), "missing") << when;
    EXPECT_EQ(yrlhost::host_drawing(drawing)->layers.size(), 3u) << when;
    EXPECT_EQ(layer(u"yrl_dim")->status, yrlhost::layer_status_blank) << when;
    // The drawing's own entity on that layer is hidden with it, as on a layer named YRL_DIM.
    EXPECT_TRUE(yrlhost::stored_item_hidden(drawing, 77, 6)) << when;
    EXPECT_TRUE(yrlhost::stored_item_hidden(drawing, 8, 12)) << when;
  };
  check("first clean");
  ASSERT_NO_FATAL_FAILURE(reopen("dxfcase.drw"));
  user("press yrlcleanup Clean");
  user("press yrlcleanup Close");
  ASSERT_EQ(YrlCleanup(), 0);
  check("cleaned again after reopening");
}

TEST_F(Cleanup, APrefixWithoutRoomForTheLayerNamesIsRefused) {
  std::strcpy(preferences.layer_prefix, "0123456789012345678901234567890");
  EXPECT_NE(YrlCleanup(), 0);
  EXPECT_TRUE(shown("layer prefix is too long"));
  EXPECT_TRUE(yrlhost::host_drawing(drawing)->layers.empty());
  std::strcpy(preferences.layer_prefix, "012345678901234567890123");  // 24: fits
  user("press yrlcleanup Clean");
  user("press yrlcleanup Close");
  ASSERT_EQ(YrlCleanup(), 0);
  EXPECT_EQ(ids(u"012345678901234567890123SYMBOLS"), "11");
}

TEST_F(Cleanup, ManualPickMakesANewLayerAndRefusesAnExistingName) {
  user("tab yrlcleanup MainTab LayoutManual");
  user("press yrlcleanup LPPickBtn");  // no name typed
  user("type yrlcleanup LNameInput mine none");
  pick_into("77 3 + 77 5");
  user("type yrlcleanup LNameInput MINE none");
  user("press yrlcleanup LPPickBtn");
  user("press yrlcleanup Close");
  ASSERT_EQ(YrlCleanup(), 0);
  EXPECT_TRUE(shown("Type a layer name or choose a layer."));
  EXPECT_TRUE(shown("A layer of that name exists already."));
  EXPECT_EQ(ids(u"YRL_MINE"), "3 5");
  EXPECT_EQ(layer(u"YRL_MINE")->saved_status, yrlhost::layer_status_blank);
}

// A name typed on the manual page that the drawing has in another case (a DXF layer
// yrl_MINE) is an existing name: refused, and no YRL_MINE is made.
TEST_F(Cleanup, ManualPickRefusesANameTheDrawingHasInAnotherCase) {
  layer_add(u"yrl_MINE", yrlhost::layer_status_shown, {4});
  user("tab yrlcleanup MainTab LayoutManual");
  user("type yrlcleanup LNameInput mine none");
  user("press yrlcleanup LPPickBtn");
  user("press yrlcleanup Close");
  ASSERT_EQ(YrlCleanup(), 0);
  EXPECT_TRUE(shown("A layer of that name exists already."));
  EXPECT_EQ(ids(u"YRL_MINE"), "missing");
  EXPECT_EQ(ids(u"yrl_MINE"), "4");
  EXPECT_EQ(yrlhost::host_drawing(drawing)->layers.size(), 1u);
}

TEST_F(Cleanup, PickByColourTakesEveryVisibleEntityOfThePickedColour) {
  user("tab yrlcleanup MainTab LayoutManual");
  user("type yrlcleanup LNameInput reds none");
  user("toggle yrlcleanup LPFiltColorBtn");
  user("press yrlcleanup LPPickBtn");
  user("pick 77 1");
  user("press yrlcleanup Close");
  ASSERT_EQ(YrlCleanup(), 0);
  EXPECT_EQ(ids(u"YRL_REDS"), "1 2");
}

TEST_F(Cleanup, PickIntoAnExistingLayerStartsFromItsItemsAndKeepsOnlyThosePicked) {
  layer_add(u"YRL_MINE", yrlhost::layer_status_blank, {3, 4});

  // The user drops both items and closes: nothing picked, the layer keeps its items.
  user("tab yrlcleanup MainTab LayoutManual");
  user("option yrlcleanup OptLayerSel YRL_MINE");
  user("press yrlcleanup LPPickBtn");
  user("radio yrlselobj RadioSelType single");
  user("press yrlselobj Remove");
  user("pick 77 3 + 77 4");
  user("press yrlselobj Close");
  user("press yrlcleanup Close");
  ASSERT_EQ(YrlCleanup(), 0);
  EXPECT_EQ(ids(u"YRL_MINE"), "3 4");
  EXPECT_EQ(layer(u"YRL_MINE")->status, yrlhost::layer_status_blank);

  // A pick adding one more keeps the two it started from.
  user("tab yrlcleanup MainTab LayoutManual");
  user("option yrlcleanup OptLayerSel YRL_MINE");
  pick_into("77 6");
  user("press yrlcleanup Close");
  ASSERT_EQ(YrlCleanup(), 0);
  EXPECT_EQ(ids(u"YRL_MINE"), "3 4 6");

  // One item dropped from several leaves the layer and shows again; the others stay.
  user("tab yrlcleanup MainTab LayoutManual");
  user("option yrlcleanup OptLayerSel YRL_MINE");
  user("press yrlcleanup LPPickBtn");
  user("radio yrlselobj RadioSelType single");
  user("press yrlselobj Remove");
  user("pick 77 3");
  user("press yrlselobj Close");
  user("press yrlcleanup Close");
  ASSERT_EQ(YrlCleanup(), 0);
  EXPECT_EQ(ids(u"YRL_MINE"), "4 6");
  EXPECT_FALSE(yrlhost::stored_item_hidden(drawing, 77, 3));
  EXPECT_TRUE(yrlhost::stored_item_hidden(drawing, 77, 4));
}

// The layer menu offers the blank layers of the prefix only: not a shown one, not a
// blank layer of the user's own.
TEST_F(Cleanup, TheLayerMenuListsBlankLayersOfThePrefix) {
  layer_add(u"YRL_SHOWN", yrlhost::layer_status_shown);
  layer_add(u"YRL_BLANK", yrlhost::layer_status_blank);
  layer_add(u"TITLEBLOCK", yrlhost::layer_status_blank);
  user("tab yrlcleanup MainTab LayoutManual");
  check([] {
    auto menu = yrlhost::ui_component("yrlcleanup", "OptLayerSel");
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->names, (std::vector<std::string>{"Create New Layer", "YRL_BLANK"}));
  });
  user("press yrlcleanup Close");
  ASSERT_EQ(YrlCleanup(), 0);
}

// Without a prefix every layer would be Clean Up's own: the dialog does not open, and
// the user's layers stay as they are.
TEST_F(Cleanup, AnEmptyPrefixIsRefused) {
  layer_add(u"TITLEBLOCK", yrlhost::layer_status_blank, {3});
  preferences.layer_prefix[0] = '\0';
  EXPECT_EQ(YrlCleanup(), VYN_TK_BAD_INPUTS);
  EXPECT_TRUE(shown("The layer prefix is empty: set one in Preferences."));
  EXPECT_FALSE(yrlhost::ui_dialog_snapshot("yrlcleanup"));
  ASSERT_EQ(yrlhost::host_drawing(drawing)->layers.size(), 1u);
  EXPECT_NE(layer(u"TITLEBLOCK"), nullptr);
}

// Every refusal of the host on the layers is told, with what it leaves: a layer not made,
// not blanked, its display not saved in the drawing, a preview that stays.
TEST_F(Cleanup, RefusalsOfTheHostAreTold) {
  struct Case {
    const char* key;
    int n;
    std::vector<std::string> steps;  // the user's presses before Close
    const char* told;
    std::u16string layer = u"";      // a layer that must then hold no item
  };
  const Case cases[] = {
      {"VynLayerCreate_v", 1, {"press yrlcleanup Clean"}, "Could not create the layer."},
      {"VynLayerDisplaystatusSet_v", 1, {"press yrlcleanup Clean"},
       "The layer YRL_DIM could not be blanked: its items stay shown (status -1)", u"YRL_DIM"},
      {"VynLayerDisplaystatusSave_v", 1, {"press yrlcleanup Clean"},
       "The blank layers could not be saved in the drawing: they show again when it is reopened (status -1)"},
      // The colour layer: made and blanked, then blanked again after its items went in.
      {"VynLayerDisplaystatusSet_v", 1, {"press yrlcleanup BtnUnSelAll", "toggle yrlcleanup Red", "press yrlcleanup Clean"},
       "The layer YRL_RED could not be blanked", u"YRL_RED"},
      {"VynLayerDisplaystatusSet_v", 2, {"press yrlcleanup BtnUnSelAll", "toggle yrlcleanup Red", "press yrlcleanup Clean"},
       "The layer YRL_RED could not be blanked"},
      {"VynLayerDisplaystatusSave_v", 1,
       {"press yrlcleanup BtnUnSelAll", "toggle yrlcleanup Red", "press yrlcleanup Clean"},
       "The blank layers could not be saved in the drawing"},
      {"VynLayerDisplaystatusSet_v", 1, {"press yrlcleanup Preview"}, "The layer YRL_PREVIEW could not be blanked"},
      {"VynUICheckbuttonGetState_v", 2, {"press yrlcleanup Preview"},
       "The choices of the dialog could not be read: nothing is previewed (status -1)", u"YRL_PREVIEW"},
      {"VynUICheckbuttonGetState_v", 4, {"press yrlcleanup Clean"},
       "The choices of the dialog could not be read: nothing was moved (status -1)", u"YRL_DIM"},
      {"VynLayerDelete_v", 1, {"press yrlcleanup Preview", "press yrlcleanup Clean"},
       "The layer YRL_PREVIEW could not be deleted (status -1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.n) + " after " + c.steps.back());
    yrlhost::host_models_erase_all();
    drawing = new_drawing();
    coloured(1, rgb(1, 0, 0));
    dimension(12);
    const std::size_t before = yrlhost::messages_displayed().size();
    for (const std::string& step : c.steps) user(step);
    user("press yrlcleanup Close");
    yrlhost::call_log_fail_on_call(c.key, c.n);
    ASSERT_EQ(YrlCleanup(), 0);
    const std::vector<std::string> after = yrlhost::messages_displayed();
    EXPECT_TRUE(std::any_of(after.begin() + static_cast<std::ptrdiff_t>(before), after.end(),
                            [&](const std::string& m) { return m.find(c.told) != std::string::npos; }))
        << ::testing::PrintToString(std::vector<std::string>(after.begin() + static_cast<std::ptrdiff_t>(before),
                                                             after.end()));
    // A layer that could not be blanked takes no items: they stay where they showed.
    if (!c.layer.empty()) {
      EXPECT_TRUE(ids(c.layer) == "" || ids(c.layer) == "missing") << ids(c.layer);
    }
  }
}

// A manual pick whose layer the host will not blank or save says so as well.
TEST_F(Cleanup, ManualPickRefusalsAreTold) {
  struct Case {
    const char* key;
    const char* typed;
    const char* told;
  };
  for (const Case& c : {Case{"VynLayerDisplaystatusSet_v", "one", "The layer YRL_ONE could not be blanked: its items stay "
                                                                  "shown (status -1)"},
                        Case{"VynLayerDisplaystatusSave_v", "two", "The blank layers could not be saved in the drawing"}}) {
    SCOPED_TRACE(c.key);
    user("tab yrlcleanup MainTab LayoutManual");
    user(std::string("type yrlcleanup LNameInput ") + c.typed + " none");
    pick_into("77 3");
    user("press yrlcleanup Close");
    yrlhost::call_log_fail_on_call(c.key, 1);
    ASSERT_EQ(YrlCleanup(), 0);
    EXPECT_TRUE(shown(c.told));
  }
  const yrlhost::DrawingLayer* two = layer(u"YRL_TWO");
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(two->saved_status, yrlhost::layer_status_shown);
}

// The manual page's name input and colour filter that the host would not open are told:
// the page would take no layer name, without a word.
TEST_F(Cleanup, AManualPageTheHostWouldNotOpenIsTold) {
  for (const char* key : {"VynUIInputpanelEnable_v", "VynUICheckbuttonEnable_v"}) {
    SCOPED_TRACE(key);
    const bool input = std::string(key) == "VynUIInputpanelEnable_v";
    user("tab yrlcleanup MainTab LayoutManual");
    user("press yrlcleanup Close");
    yrlhost::call_log_fail_on_call(key, 1);
    ASSERT_EQ(YrlCleanup(), 0);
    yrlhost::call_log_fail_on_call(key, 0);
    EXPECT_TRUE(shown(std::string("The ") + (input ? "LNameInput" : "LPFiltColorBtn") +
                      " of the dialog yrlcleanup could not be made available (status -1)."));
  }
}

// Whatever call on layers, items and their collections the host refuses, Clean Up either
// leaves the layers as a run without the refusal leaves them or says what it could not
// do: never another state in silence. Each such call is refused once at every one of its
// calls, in each of the dialog's ways of moving items; so is reading the check buttons
// that choose what Clean and Preview move. (In the manual picks, the calls
// on selections and arrays are left out: the selection dialog makes them too, and its
// refusals are its own to tell; the picks' own are refused below.)
TEST_F(Cleanup, EachRefusalOfTheHostIsToldOrChangesNothing) {
  const std::vector<std::string> on_layers = {
      "VynMdlLayerGet_v",           "VynLayerCreate_v",          "VynLayerDisplaystatusSet_v",
      "VynLayerDisplaystatusSave_v", "VynLayerItemsGet_v",        "VynLayerItemInit_v",
      "VynLayerItemAdd_v",          "VynLayerItemRemove_v",      "VynLayerDelete_v",
      "VynMdlLayerVisit_v",         "VynDrawingDimensionVisit_v", "VynDrawingDtlnotesCollect_v",
      "VynDrawingDtlsyminstsCollect_v", "VynDrawingDtlentityVisit_v", "VynDtlentityDataGet_v",
      "VynDtlentitydataColorGet_v", "VynDtlnoteDataGet_v",       "VynDtlnotedataIdGet_v",
      "VynDtlsyminstDataGet_v",     "VynDtlsyminstdataIdGet_v",  "VynModelitemNameGet_v",
  };
  std::vector<std::string> with_arrays = on_layers;
  for (const char* key : {"VynArrayAlloc_v", "VynArrayObjectAdd_v", "VynArraySizeGet_v", "VynSelectionAlloc_v",
                          "VynSelectionModelitemGet_v", "VynUICheckbuttonGetState_v"})
    with_arrays.emplace_back(key);
  struct Way {
    const char* name;
    std::vector<std::string> steps;  // the user's actions before Close
    const std::vector<std::string>* refused;
  };
  const Way ways[] = {
      {"Clean", {"press yrlcleanup FBtnSelAll", "press yrlcleanup Clean"}, &with_arrays},
      {"Preview", {"press yrlcleanup Preview"}, &with_arrays},
      {"Clear",
       {"tab yrlcleanup MainTab LayoutManual", "option yrlcleanup OptLayerSel YRL_MINE", "press yrlcleanup LPClearBtn"},
       &with_arrays},
      {"pick into a new layer",
       {"tab yrlcleanup MainTab LayoutManual", "type yrlcleanup LNameInput one none", "press yrlcleanup LPPickBtn",
        "radio yrlselobj RadioSelType single", "press yrlselobj Add", "pick 77 3", "press yrlselobj Close"},
       &on_layers},
      {"pick into an existing layer",
       {"tab yrlcleanup MainTab LayoutManual", "option yrlcleanup OptLayerSel YRL_MINE", "press yrlcleanup LPPickBtn",
        "radio yrlselobj RadioSelType single", "press yrlselobj Remove", "pick 77 5", "press yrlselobj Add",
        "pick 77 2", "press yrlselobj Close"},
       &on_layers},
  };
  // Runs the way on a new drawing: the layers it leaves and the messages it shows.
  auto run = [&](const Way& way, const std::string& key, int n) {
    yrlhost::host_models_erase_all();
    drawing = new_drawing();
    drawing_fill();
    layer_add(u"YRL_MINE", yrlhost::layer_status_blank, {5, 6});  // of no colour Clean takes
    const std::size_t before = yrlhost::messages_displayed().size();
    for (const std::string& step : way.steps) user(step);
    user("press yrlcleanup Close");
    if (n > 0) yrlhost::call_log_fail_on_call(key, n);
    YrlCleanup();
    if (n > 0) yrlhost::call_log_fail_on_call(key, 1 << 30);
    // A refusal may end a dialog before the user's last actions.
    yrlhost::script_clear();
    yrlhost::script_take_failures();
    std::string layers;
    for (const auto& [id, l] : yrlhost::host_drawing(drawing)->layers) {
      layers += std::string(l.name.begin(), l.name.end()) + ":" + std::to_string(l.status) + "/" +
                std::to_string(l.saved_status) + "[" + ids(l.name) + "] ";
    }
    const std::vector<std::string> all = yrlhost::messages_displayed();
    return std::make_pair(layers,
                          std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()));
  };
  for (const Way& way : ways) {
    yrlhost::call_log_clear();
    const auto [expected, usual] = run(way, "", 0);
    std::vector<std::pair<std::string, int>> calls;
    for (const std::string& key : *way.refused)
      calls.emplace_back(key, static_cast<int>(yrlhost::call_log_of(key).size()));
    for (const auto& [key, count] : calls) {
      for (int n = 1; n <= count; ++n) {
        SCOPED_TRACE(std::string(way.name) + ", " + key + " refused at call " + std::to_string(n));
        const auto [layers, shown] = run(way, key, n);
        const bool told = std::any_of(shown.begin(), shown.end(), [&, &usual = usual](const std::string& m) {
          return std::find(usual.begin(), usual.end(), m) == usual.end();
        });
        EXPECT_TRUE(told || layers == expected) << "left " << layers << "\nwhere " << expected;
      }
    }
  }
}

// The manual pick's own calls on selections: a start the host will not build from the
// layer's items, or picks it will not read, leave the layer as it was, blank, and say so.
TEST_F(Cleanup, APickTheHostWillNotBuildOrReadLeavesTheLayerAndIsTold) {
  layer_add(u"YRL_MINE", yrlhost::layer_status_blank, {3, 4});
  // The start: the layer's first item cannot be made a selection. No pick is asked.
  user("tab yrlcleanup MainTab LayoutManual");
  user("option yrlcleanup OptLayerSel YRL_MINE");
  user("press yrlcleanup LPPickBtn");
  user("press yrlcleanup Close");
  yrlhost::call_log_fail_on_call("VynSelectionAlloc_v", 1);
  ASSERT_EQ(YrlCleanup(), 0);
  EXPECT_TRUE(shown("The items of the layer YRL_MINE could not be shown for the pick: nothing was picked (status -1)"));
  EXPECT_EQ(ids(u"YRL_MINE"), "3 4");
  EXPECT_EQ(layer(u"YRL_MINE")->status, yrlhost::layer_status_blank);

  // The picks: the first cannot be read once the selection dialog closed.
  user("tab yrlcleanup MainTab LayoutManual");
  user("option yrlcleanup OptLayerSel YRL_MINE");
  user("press yrlcleanup LPPickBtn");
  user("radio yrlselobj RadioSelType single");
  user("press yrlselobj Remove");
  user("pick 77 3");
  check([] { yrlhost::call_log_fail_on_call("VynSelectionModelitemGet_v", 1); });
  user("press yrlselobj Close");
  user("press yrlcleanup Close");
  ASSERT_EQ(YrlCleanup(), 0);
  EXPECT_TRUE(shown("The items picked for the layer YRL_MINE could not be read: none was moved (status -1)"));
  EXPECT_EQ(ids(u"YRL_MINE"), "3 4");
  EXPECT_EQ(layer(u"YRL_MINE")->status, yrlhost::layer_status_blank);
}

TEST_F(Cleanup, ClearDeletesTheChosenLayerAndShowsItsItems) {
  user("tab yrlcleanup MainTab LayoutManual");
  user("type yrlcleanup LNameInput mine none");
  pick_into("77 3");
  user("option yrlcleanup OptLayerSel YRL_MINE");
  user("press yrlcleanup LPClearBtn");
  user("press yrlcleanup Close");
  ASSERT_EQ(YrlCleanup(), 0);
  EXPECT_EQ(ids(u"YRL_MINE"), "missing");
  EXPECT_FALSE(yrlhost::stored_item_hidden(drawing, 77, 3));
}

VynColor colour_type(int type) {
  VynColor c{};
  c.method = 1;
  c.value.type = type;
  return c;
}

TEST(CleanupColour, RuleOfTheColourLayers) {
  struct Case {
    VynColor colour;
    VynColor wanted;
    int matches;
  } cases[] = {
      {rgb(1, 0, 0), rgb(1, 0, 0), 1},
      {rgb(0.995, 0, 0), rgb(1, 0, 0), 1},
      {rgb(1.005, 0.005, 0), rgb(1, 0, 0), 1},
      {rgb(0.98, 0, 0), rgb(1, 0, 0), 0},
      {rgb(1, 0, 0.02), rgb(1, 0, 0), 0},
      {VynColor{}, rgb(1, 0, 0), 0},
      {VynColor{}, VynColor{}, 1},
      // A colour type never matches a colour given as RGB, whatever the RGB's bytes.
      {colour_type(0), rgb(1, 1, 0), 0},
      {colour_type(0), rgb(1, 0, 1), 0},
      {colour_type(0), rgb(0, 1, 0), 0},
      {colour_type(0), rgb(1, 0, 0), 0},
      {colour_type(0), rgb(0, 0, 1), 0},
      {colour_type(1), rgb(0, 0, 1), 0},
      {rgb(0, 0, 0), colour_type(0), 0},
      {colour_type(3), colour_type(3), 1},
      {colour_type(3), colour_type(4), 0},
      {colour_type(0), VynColor{}, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(YrlCleanupColorMatches(&c.colour, &c.wanted), c.matches)
        << "method " << c.colour.method << " against method " << c.wanted.method << ", red " << c.wanted.value.rgb[0];
}

TEST_F(Cleanup, AnEntityOfAColourTypeStaysOutOfEveryColourLayer) {
  int typed = coloured(0, colour_type(0));
  user("press yrlcleanup FBtnSelAll");
  user("press yrlcleanup Clean");
  user("press yrlcleanup Close");
  ASSERT_EQ(YrlCleanup(), 0);
  for (const char16_t* name : {u"YRL_YELLOW", u"YRL_MAGENTA", u"YRL_GREEN", u"YRL_RED", u"YRL_BLUE"}) {
    const yrlhost::DrawingLayer* l = layer(name);
    if (!l) continue;
    for (const yrlhost::LayerMember& m : l->items) EXPECT_NE(m.id, typed) << std::string(name, name + 10);
  }
  EXPECT_FALSE(yrlhost::stored_item_hidden(drawing, 77, typed));
}

TEST(CleanupLayerName, PrefixComparedWithoutCase) {
  EXPECT_EQ(IsYrlLayer("YRL_", "yrl_dim"), 1);
  EXPECT_EQ(IsYrlLayer("YRL_", "YRL"), 0);
  EXPECT_EQ(IsYrlLayer("YRL_", "XRL_DIM"), 0);
  EXPECT_EQ(IsYrlLayer(nullptr, "YRL_"), 0);
}

}  // namespace

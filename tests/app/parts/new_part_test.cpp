// New Part through the scripted user: the template by the drawing's units, the two
// parameters, the active part, refused names, and the part kept in the drawing across
// saving and reopening.
#include "app/parts/new_part.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "app/parts/partinfo.h"
#include "app/prefs/prefs.h"
#include "app/storage/storage.h"
#include "app/util/apputil.h"
#include "host/plugin/call_log.h"
#include "host/store/drawings.h"
#include "host/ui/messages.h"
#include "host/store/models.h"
#include "host/files/model_files.h"
#include "host/ui/ui.h"
#include "host/script/script.h"
#include "tests/app/app_test.h"

namespace {

class NewPart : public yrltest::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    ASSERT_EQ(start_app(), 0);
  }

  void drawing_in(const std::string& units) {
    std::string error;
    drawing = yrlhost::host_model_create(yrlhost::model_type_drawing, "DRW0001", error, units);
    ASSERT_NE(drawing, nullptr) << error;
  }

  static std::string parameter(VynMdl part, const std::string& name) {
    VynModelitem item{};
    if (VynMdlToModelitem(part, &item) != 0) return "?";
    auto value = yrlhost::host_parameter_value(item, name);
    if (!value) return "none";
    std::string out;
    for (int i = 0; value->value.as_string[i]; ++i) out += static_cast<char>(value->value.as_string[i]);
    return out;
  }

  // The name the current drawing keeps for its active part.
  static std::string stored_active() {
    char name[YRL_STORE_STRING_SIZE] = "";
    int status = YrlActiveStringRetrieve("ACTIVE_PART", name);
    return status == 0 ? name : "status " + std::to_string(status);
  }

  // The messages shown since the first before of them.
  static std::vector<std::string> told_since(std::size_t before) {
    const std::vector<std::string> all = yrlhost::messages_displayed();
    return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
  }

  static bool shown(const std::string& text) {
    for (const std::string& m : yrlhost::messages_displayed())
      if (m.find(text) != std::string::npos) return true;
    return false;
  }

  VynMdl drawing = nullptr;
};

TEST_F(NewPart, CopiesTheTemplateOfTheUnitsSetsParametersAndKeepsThePartInTheDrawing) {
  drawing_in("MM");
  user("type yrlnewpart PartNameInput BLOCK none");
  user("type yrlnewpart DESCRIPTION \"A block\" none");
  user("type yrlnewpart MODELED_BY ME none");
  user("press yrlnewpart OK");
  VynMdl part = nullptr;
  int set_active = -1;
  ASSERT_EQ(YrlNewPartWithReturn(&part, &set_active), 0);
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(set_active, 1);  // the preference's default
  EXPECT_EQ(yrlhost::host_model_units(part), "MM");
  EXPECT_EQ(parameter(part, "DESCRIPTION"), "A block");
  EXPECT_EQ(parameter(part, "MODELED_BY"), "ME");
  VynMdl active = nullptr;
  EXPECT_EQ(YrlActiveModelGet(&active), 0);
  EXPECT_EQ(active, part);
  // The template left the session again: only the new part is a part in session.
  EXPECT_EQ(yrlhost::host_models(yrlhost::model_type_part).size(), 1u);
  EXPECT_TRUE(shown("The part was created and is the active part."));

  std::string error;
  ASSERT_TRUE(yrlhost::host_model_save(part, "block.prt", error)) << error;
  ASSERT_TRUE(yrlhost::host_model_save(drawing, "drw.drw", error)) << error;
  ASSERT_TRUE(yrlhost::host_model_erase(drawing));
  drawing = yrlhost::host_model_open("drw.drw", error);
  ASSERT_NE(drawing, nullptr) << error;
  const auto& models = yrlhost::host_drawing(drawing)->models;
  ASSERT_EQ(models.size(), 1u);
  EXPECT_EQ(models[0], u"BLOCK");
}

TEST_F(NewPart, UnreadableUnitsGiveTheInchTemplateAndEmptyInputsNoParameters) {
  drawing_in("MM");
  yrlhost::call_log_set_result_word("vyndb_get_model_units_v", -1);
  preferences.set_new_part_active = 0;
  user("type yrlnewpart PartNameInput p1 none");
  user("press yrlnewpart OK");
  VynMdl part = nullptr;
  int set_active = -1;
  ASSERT_EQ(YrlNewPartWithReturn(&part, &set_active), 0);
  EXPECT_EQ(yrlhost::host_model_units(part), "INCH");  // the drawing is in MM
  EXPECT_EQ(set_active, 0);
  EXPECT_EQ(parameter(part, "DESCRIPTION"), "none");
  EXPECT_EQ(parameter(part, "MODELED_BY"), "none");
  EXPECT_NE(YrlActiveModelGet(nullptr), 0);
  EXPECT_TRUE(shown("The part was created."));
  // The refusal is told (found by the refusal sweep: an inch part of a millimetre drawing
  // was made without a word); units of no kind the host keeps are not.
  EXPECT_TRUE(shown("YRLFORM WARN The drawing's units could not be read (status -1): the part is made from the INCH "
                    "template unless another is chosen."));
  yrlhost::call_log_set_result_word("vyndb_get_model_units_v", 0);
  const std::size_t before = yrlhost::messages_displayed().size();
  user("type yrlnewpart PartNameInput p2 none");
  user("press yrlnewpart OK");
  ASSERT_EQ(YrlNewPartWithReturn(&part, &set_active), 0);
  EXPECT_EQ(yrlhost::host_model_units(part), "INCH");
  const auto all = yrlhost::messages_displayed();
  for (std::size_t i = before; i < all.size(); ++i) EXPECT_EQ(all[i].find("units"), std::string::npos) << all[i];
}

TEST_F(NewPart, RefusedNamesKeepTheDialogOpenAndCreateNothing) {
  drawing_in("INCH");
  std::string error;
  ASSERT_NE(yrlhost::host_model_create(yrlhost::model_type_part, "TAKEN", error), nullptr) << error;
  yrlhost::host_model_make_current(drawing);
  user("type yrlnewpart PartNameInput \"\" none");
  user("press yrlnewpart OK");  // no name
  user("type yrlnewpart PartNameInput taken none");
  user("press yrlnewpart OK");  // in session (compared without case): the field empties
  check([] {
    auto input = yrlhost::ui_component("yrlnewpart", "PartNameInput");
    ASSERT_TRUE(input);
    EXPECT_EQ(input->value, "");
  });
  user("type yrlnewpart PartNameInput \"   \" none");
  user("press yrlnewpart OK");  // blanks only: no name
  user("type yrlnewpart PartNameInput ABCDEFGHIJKLMNOPQRSTUVWXYZ none");
  user("press yrlnewpart OK");  // 26 characters: the view map could not store it
  user("press yrlnewpart Cancel");
  EXPECT_EQ(YrlNewPartWithReturn(nullptr, nullptr), -1);
  const std::vector<std::string> messages = yrlhost::messages_displayed();
  EXPECT_EQ(std::count(messages.begin(), messages.end(), "Type a valid part name."), 2);
  EXPECT_TRUE(shown("A model of that name is in session already."));
  EXPECT_TRUE(shown("The part name is too long"));
  EXPECT_EQ(yrlhost::host_models(yrlhost::model_type_part).size(), 1u);
  EXPECT_TRUE(yrlhost::host_drawing(drawing)->models.empty());
}

TEST_F(NewPart, BlanksAroundTheNameAreDropped) {
  drawing_in("INCH");
  user("type yrlnewpart PartNameInput \" \tBLOCK  \" none");
  user("press yrlnewpart OK");
  EXPECT_EQ(YrlNewPart(), 0);
  EXPECT_NE(yrlhost::host_model_find(yrlhost::model_type_part, "BLOCK"), nullptr);
  EXPECT_EQ(yrlhost::host_models(yrlhost::model_type_part).size(), 1u);
}

TEST_F(NewPart, ATooLongDescriptionIsRefusedAndTheDialogStaysUsable) {
  drawing_in("INCH");
  const std::string longest(79, 'D');
  user("type yrlnewpart PartNameInput P1 none");
  user("type yrlnewpart DESCRIPTION " + longest + "X none");
  user("press yrlnewpart OK");  // 80 characters: refused, nothing made
  check([] {
    EXPECT_TRUE(shown("The text of DESCRIPTION is too long: use at most 79 characters."));
    EXPECT_TRUE(yrlhost::host_models(yrlhost::model_type_part).empty());
  });
  user("type yrlnewpart MODELED_BY " + std::string(200, 'M') + " none");
  user("type yrlnewpart DESCRIPTION " + longest + " none");
  user("press yrlnewpart OK");  // MODELED_BY now: refused
  check([] { EXPECT_TRUE(shown("The text of MODELED_BY is too long")); });
  user("type yrlnewpart MODELED_BY ME none");
  user("press yrlnewpart OK");
  VynMdl part = nullptr;
  ASSERT_EQ(YrlNewPartWithReturn(&part, nullptr), 0);
  EXPECT_EQ(parameter(part, "DESCRIPTION"), longest);
  EXPECT_EQ(parameter(part, "MODELED_BY"), "ME");
}

TEST_F(NewPart, ANameOfTwentyFiveCharactersIsTaken) {
  drawing_in("INCH");
  user("type yrlnewpart PartNameInput ABCDEFGHIJKLMNOPQRSTUVWXY none");
  user("press yrlnewpart OK");
  EXPECT_EQ(YrlNewPart(), 0);
  EXPECT_NE(yrlhost::host_model_find(yrlhost::model_type_part, "ABCDEFGHIJKLMNOPQRSTUVWXY"), nullptr);
}

TEST_F(NewPart, UnitsWithoutATemplateLeaveTheDialogOpenAndNoModelBehind) {
  drawing_in("FOOT");
  user("type yrlnewpart PartNameInput P2 none");
  user("press yrlnewpart OK");
  user("close yrlnewpart");
  EXPECT_EQ(YrlNewPart(), -1);
  EXPECT_TRUE(yrlhost::host_models(yrlhost::model_type_part).empty());
}

// Fault (found by the refusal sweep): a read of the current drawing the host refused as
// New Part began was taken for a drawing without units: a part of a millimetre drawing
// was made from the inch template without a word. Each read of the current drawing
// refused in turn: the part is made in millimetres, or none is made and the user told.
TEST_F(NewPart, ADrawingTheHostWouldNotGiveIsNotTakenForAnInchOne) {
  drawing_in("MM");
  auto run = [&](int n) {
    yrlhost::host_models_erase_all();
    drawing_in("MM");
    YrlActiveModelSet(nullptr);
    const std::size_t before = yrlhost::messages_displayed().size();
    user("type yrlnewpart PartNameInput B none");
    user("press yrlnewpart OK");
    yrlhost::call_log_clear();
    if (n > 0) yrlhost::call_log_refuse_call("VynMdlCurrentGet_v", n);
    VynMdl part = nullptr;
    const int result = YrlNewPartWithReturn(&part, nullptr);
    yrlhost::call_log_fail_on_call("VynMdlCurrentGet_v", 0);
    yrlhost::script_clear();
    yrlhost::script_take_failures();
    if (yrlhost::ui_dialog_is_open("yrlnewpart")) VynUIDialogDestroy("yrlnewpart");
    return std::make_tuple(result, part ? yrlhost::host_model_units(part) : std::string("none"),
                           told_since(before));
  };
  const auto [made, units, usual] = run(0);
  ASSERT_EQ(made, 0);
  ASSERT_EQ(units, "MM");
  const int reads = static_cast<int>(yrlhost::call_log_count("VynMdlCurrentGet_v"));
  ASSERT_GT(reads, 0);
  for (int n = 1; n <= reads; ++n) {
    const auto [result, got_units, shown] = run(n);
    EXPECT_TRUE(got_units == "MM" || (result != 0 && got_units == "none" && told_beyond(shown, usual)))
        << "read " << n << " refused: " << result << " " << got_units << " " << ::testing::PrintToString(shown);
  }
}

TEST_F(NewPart, TheDrawingNameStartsTheNameWhenThePreferenceSaysSo) {
  drawing_in("INCH");
  preferences.use_drawing_name = 1;
  user("press yrlnewpart OK");
  EXPECT_EQ(YrlNewPart(), 0);
  EXPECT_NE(yrlhost::host_model_find(yrlhost::model_type_part, "DRW0001"), nullptr);
}

// A New Part that fails after the template was copied leaves no part behind, and the part
// that was active before stays active, with the drawing's stored name naming it.
TEST_F(NewPart, FailuresAfterTheCopyLeaveNoPartInSession) {
  drawing_in("INCH");
  user("type yrlnewpart PartNameInput A none");
  user("press yrlnewpart OK");
  VynMdl a = nullptr;
  ASSERT_EQ(YrlNewPartWithReturn(&a, nullptr), 0);
  auto expect_a_alone_and_active = [&](const char* why) {
    SCOPED_TRACE(why);
    const std::vector<VynMdl> parts = yrlhost::host_models(yrlhost::model_type_part);
    EXPECT_EQ(parts, std::vector<VynMdl>{a});
    VynMdl active = nullptr;
    EXPECT_EQ(YrlActiveModelGet(&active), 0);
    EXPECT_EQ(active, a);
    EXPECT_EQ(stored_active(), "A");
    VynName name{};
    EXPECT_EQ(VynMdlNameGet(active, name), 0);
  };

  // The parameter cannot be made: the copy goes, the dialog stays open and says why.
  yrlhost::call_log_fail_on_call("VynParameterCreate_v", 1);
  user("type yrlnewpart PartNameInput B none");
  user("type yrlnewpart DESCRIPTION D none");
  user("press yrlnewpart OK");
  user("press yrlnewpart Cancel");
  EXPECT_EQ(YrlNewPart(), -1);
  EXPECT_TRUE(shown("Could not store DESCRIPTION on the part (status -1)"));
  expect_a_alone_and_active("parameter refused");

  // The drawing refuses the part: it goes, and A is active again under its name. The
  // user is told that it was not created, and never that it was.
  yrlhost::call_log_fail_on_call("VynDrawingSolidAdd_v", 1);
  user("type yrlnewpart PartNameInput B none");
  user("press yrlnewpart OK");
  std::size_t before = yrlhost::messages_displayed().size();
  EXPECT_EQ(YrlNewPart(), -1);
  EXPECT_EQ(told_since(before), std::vector<std::string>{"YRLFORM ERROR The drawing did not take the part B "
                                                         "(status -1): it was not created."});
  expect_a_alone_and_active("part refused");

  // The drawing refuses it, and then A's name when it is written back (the third write:
  // A's name again as the template is retrieved, B's, then A's): A stays active in the
  // session, and the user is told that the drawing could not store it.
  yrlhost::call_log_fail_on_call("VynDrawingSolidAdd_v", 1);
  yrlhost::call_log_fail_on_call("VynExtdataSlotWrite_v", 3);
  user("type yrlnewpart PartNameInput B none");
  user("press yrlnewpart OK");
  before = yrlhost::messages_displayed().size();
  EXPECT_EQ(YrlNewPart(), -1);
  EXPECT_EQ(told_since(before),
            (std::vector<std::string>{"YRLFORM ERROR The drawing did not take the part B (status -1): it was not created.",
                                      "Could not store the text ACTIVE_PART in the drawing (status -1)."}));
  VynMdl active = nullptr;
  EXPECT_EQ(YrlActiveModelGet(&active), 0);
  EXPECT_EQ(active, a);
  ASSERT_EQ(YrlActiveModelSet(a), 0);

  // The drawing refuses B's name as the active part's: B goes, and no handle to it stays
  // behind, so the next feature command still finds A.
  // (The first write is the drawing's name for A, stored again when the template is
  // retrieved; the second is B's.)
  yrlhost::call_log_fail_on_call("VynExtdataSlotWrite_v", 2);
  user("type yrlnewpart PartNameInput B none");
  user("press yrlnewpart OK");
  user("press yrlnewpart Cancel");
  EXPECT_EQ(YrlNewPart(), -1);
  EXPECT_TRUE(shown("Could not store the text ACTIVE_PART in the drawing (status -1)."));
  expect_a_alone_and_active("name refused");
  YrlPartInfo info{};
  EXPECT_EQ(YrlPartInfoFill(&info), 0);
  EXPECT_EQ(info.part, a);
}

// Without a part active before, a refused part leaves none active and no stored name.
TEST_F(NewPart, ARefusedFirstPartLeavesNoActivePartAndNoStoredName) {
  drawing_in("INCH");
  yrlhost::call_log_fail_on_call("VynDrawingSolidAdd_v", 1);
  user("type yrlnewpart PartNameInput B none");
  user("press yrlnewpart OK");
  EXPECT_EQ(YrlNewPart(), -1);
  EXPECT_TRUE(yrlhost::host_models(yrlhost::model_type_part).empty());
  EXPECT_NE(YrlActiveModelGet(nullptr), 0);
  char name[YRL_STORE_STRING_SIZE] = "";
  EXPECT_EQ(YrlActiveStringRetrieve("ACTIVE_PART", name), VYN_TK_E_NOT_FOUND);

  // The drawing refuses the part, and then to drop the name written for it: the name of
  // a part that is gone stays, and the user is told.
  yrlhost::call_log_fail_on_call("VynDrawingSolidAdd_v", 1);
  yrlhost::call_log_fail_on_call("VynExtdataSlotDelete_v", 1);
  user("type yrlnewpart PartNameInput B none");
  user("press yrlnewpart OK");
  const std::size_t before = yrlhost::messages_displayed().size();
  EXPECT_EQ(YrlNewPart(), -1);
  EXPECT_EQ(told_since(before),
            (std::vector<std::string>{"YRLFORM ERROR The drawing did not take the part B (status -1): it was not created.",
                                      "YRLFORM ERROR The drawing still names B as its active part: its name could not "
                                      "be taken out (status -1)."}));
  EXPECT_NE(YrlActiveModelGet(nullptr), 0);
}

// Whatever call the host refuses while part B is made (A active before), New Part leaves
// either B made with its description, in the drawing, active and named there, with 0; or everything as before
// (only A, active and named) with -1; or it says what it could not do. Each call is
// refused once at every one of its calls.
TEST_F(NewPart, EachRefusalOfTheHostIsToldOrChangesNothing) {
  struct Outcome {
    std::string state;  // result, parts in session, the drawing's parts, active, stored
    std::vector<std::string> shown;
  };
  auto run = [&](const std::string& key, int n) {
    yrlhost::host_models_erase_all();
    drawing_in("INCH");
    YrlActiveModelSet(nullptr);
    user("type yrlnewpart PartNameInput A none");
    user("press yrlnewpart OK");
    EXPECT_EQ(YrlNewPart(), 0);
    yrlhost::call_log_clear();
    const std::size_t before = yrlhost::messages_displayed().size();
    user("type yrlnewpart PartNameInput B none");
    user("type yrlnewpart DESCRIPTION D none");
    user("press yrlnewpart OK");
    user("press yrlnewpart Cancel");
    if (n > 0) yrlhost::call_log_fail_on_call(key, n);
    const int result = YrlNewPart();
    if (n > 0) yrlhost::call_log_fail_on_call(key, 1 << 30);
    // A refusal may end the dialog before the user's last actions, or keep it open.
    yrlhost::script_clear();
    yrlhost::script_take_failures();
    if (yrlhost::ui_dialog_is_open("yrlnewpart")) VynUIDialogDestroy("yrlnewpart");
    Outcome out;
    out.state = std::to_string(result) + " session:";
    for (VynMdl part : yrlhost::host_models(yrlhost::model_type_part)) {
      VynName name{};
      VynMdlNameGet(part, name);
      const std::string text(name, name + std::char_traits<char16_t>::length(name));
      out.state += " " + text;
      if (text == "B") out.state += "[" + parameter(part, "DESCRIPTION") + "]";
    }
    out.state += " drawing:";
    for (const std::u16string& name : yrlhost::host_drawing(drawing)->models)
      out.state += " " + std::string(name.begin(), name.end());
    char active[YRL_MODEL_NAME_SIZE] = "";
    YrlActiveModelNameGet(active);
    out.state += std::string(" active: ") + active + " stored: " + stored_active();
    out.shown = told_since(before);
    return out;
  };
  const Outcome usual = run("", 0);
  const std::string made = "0 session: A B[D] drawing: A B active: B stored: B";
  const std::string unchanged = "-1 session: A drawing: A active: A stored: A";
  ASSERT_EQ(usual.state, made);
  for (const auto& [key, count] : calls_by_key()) {
    for (int n = 1; n <= count; ++n) {
      SCOPED_TRACE(key + " refused at call " + std::to_string(n));
      const Outcome got = run(key, n);
      const bool told = told_beyond(got.shown, usual.shown);
      EXPECT_TRUE(got.state == made || got.state == unchanged || told)
          << got.state << "\n" << ::testing::PrintToString(got.shown);
    }
  }

  // Two refusals: the drawing refuses B, and then to take B out of the session, or the
  // name it kept before could not be read when New Part began.
  struct Pair {
    const char* second;
    int n;
  };
  for (const Pair& pair : {Pair{"VynMdlErase_v", 2}, Pair{"VynExtdataSlotRead_v", 1}}) {
    SCOPED_TRACE(std::string("VynDrawingSolidAdd_v and ") + pair.second);
    yrlhost::host_models_erase_all();
    drawing_in("INCH");
    YrlActiveModelSet(nullptr);
    user("type yrlnewpart PartNameInput A none");
    user("press yrlnewpart OK");
    ASSERT_EQ(YrlNewPart(), 0);
    const std::size_t before = yrlhost::messages_displayed().size();
    user("type yrlnewpart PartNameInput B none");
    user("press yrlnewpart OK");
    yrlhost::call_log_fail_on_call("VynDrawingSolidAdd_v", 1);
    yrlhost::call_log_fail_on_call(pair.second, pair.n);
    EXPECT_EQ(YrlNewPart(), -1);
    yrlhost::call_log_fail_on_call(pair.second, 1 << 30);
    const std::vector<std::string> shown = told_since(before);
    char active[YRL_MODEL_NAME_SIZE] = "";
    YrlActiveModelNameGet(active);
    EXPECT_STREQ(active, "A");
    if (std::string(pair.second) == "VynMdlErase_v") {
      EXPECT_EQ(shown.back(), "YRLFORM ERROR The new part B could not be taken out of the session (status -1): it "
                              "stays there.");
    } else {
      EXPECT_EQ(stored_active(), "A") << ::testing::PrintToString(shown);
    }
  }
}

// Fault: OK whose template the host would not load or copy did nothing and said nothing
// (the dialog stayed open); and a session the host would not list, or a name of its
// parts it would not give, let OK go past the check for a part of that name. Each is told
// now, no part is made and the dialog stays open for OK again or Cancel.
TEST_F(NewPart, AnOkTheHostCouldNotCarryOutIsToldAndMakesNoPart) {
  drawing_in("INCH");
  user("type yrlnewpart PartNameInput A none");
  user("press yrlnewpart OK");
  ASSERT_EQ(YrlNewPart(), 0);
  struct Case {
    const char* key;
    const char* told;
  };
  const Case cases[] = {
      {"VynMdlLoad_v", "YRLFORM ERROR The INCH template part could not be loaded (status -1); no part was made."},
      {"VynMdlCopy_v", "YRLFORM ERROR The part B could not be made from the template (status -1)."},
      {"VynSessionMdlList_v", "YRLFORM ERROR Whether a part B is in session could not be read (status -1); no part "
                              "was made."},
      {"VynMdlNameGet_v", "YRLFORM ERROR Whether a part B is in session could not be read (status -1); no part "
                          "was made."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const std::size_t before = yrlhost::messages_displayed().size();
    user("type yrlnewpart PartNameInput B none");
    check([&] { yrlhost::call_log_refuse_call(c.key, 1); });
    user("press yrlnewpart OK");
    check([&] {
      EXPECT_TRUE(yrlhost::ui_dialog_is_open("yrlnewpart"));
      const std::vector<std::string> shown = told_since(before);
      EXPECT_NE(std::find(shown.begin(), shown.end(), c.told), shown.end()) << ::testing::PrintToString(shown);
      EXPECT_EQ(yrlhost::host_models(yrlhost::model_type_part).size(), 1u);
    });
    user("press yrlnewpart Cancel");
    EXPECT_EQ(YrlNewPart(), -1);
    EXPECT_EQ(yrlhost::host_drawing(drawing)->models.size(), 1u);
  }
}

// OK whose dialog exit the host refuses leaves the dialog open over a part that is made
// but not the drawing's: the user is told; OK again makes it anew under the name then
// typed, and the one made first does not stay behind; Cancel takes it out.
TEST_F(NewPart, APartWhoseDialogCouldNotCloseIsNeitherKeptNorTwice) {
  auto session = [] {
    std::string names;
    for (VynMdl part : yrlhost::host_models(yrlhost::model_type_part)) {
      VynName name{};
      VynMdlNameGet(part, name);
      names += (names.empty() ? "" : " ") + std::string(name, name + std::char_traits<char16_t>::length(name));
    }
    return names;
  };
  auto drawing_parts = [this] {
    std::string names;
    for (const std::u16string& name : yrlhost::host_drawing(drawing)->models)
      names += (names.empty() ? "" : " ") + std::string(name.begin(), name.end());
    return names;
  };
  drawing_in("INCH");
  const std::string told = "YRLFORM ERROR The New Part dialog could not be closed (status -1): the part A is not "
                           "created yet. Press OK again, or Cancel.";
  // OK, OK again, then OK under a new name.
  std::size_t before = yrlhost::messages_displayed().size();
  user("type yrlnewpart PartNameInput A none");
  check([] { yrlhost::call_log_fail_on_call("VynUIDialogExit_v", 1); });
  user("press yrlnewpart OK");
  check([] { yrlhost::call_log_fail_on_call("VynUIDialogExit_v", 1); });
  user("press yrlnewpart OK");
  user("type yrlnewpart PartNameInput B none");
  user("press yrlnewpart OK");
  VynMdl made = nullptr;
  EXPECT_EQ(YrlNewPartWithReturn(&made, nullptr), 0);
  std::vector<std::string> shown = told_since(before);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), told), 2) << ::testing::PrintToString(shown);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "A model of that name is in session already."), 0);
  EXPECT_EQ(session(), "B");
  EXPECT_EQ(drawing_parts(), "B");
  // OK refused its exit, then Cancel: nothing is made, nor said to be.
  before = yrlhost::messages_displayed().size();
  user("type yrlnewpart PartNameInput C none");
  check([] { yrlhost::call_log_fail_on_call("VynUIDialogExit_v", 1); });
  user("press yrlnewpart OK");
  user("press yrlnewpart Cancel");
  EXPECT_EQ(YrlNewPart(), -1);
  shown = told_since(before);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "The part was created."), 0) << ::testing::PrintToString(shown);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "The part was created and is the active part."), 0);
  EXPECT_EQ(session(), "B");
  EXPECT_EQ(drawing_parts(), "B");
  char active[YRL_MODEL_NAME_SIZE] = "";
  YrlActiveModelNameGet(active);
  EXPECT_STREQ(active, "B");
}

// OK whose exit the host refuses made B active; OK again under a name in session already
// takes B out, puts back A as the active part before it, and says why it stops; Cancel
// then leaves A alone and active.
TEST_F(NewPart, APartTakenOutOnTheNextOkGivesBackThePartActiveBeforeIt) {
  drawing_in("INCH");
  user("type yrlnewpart PartNameInput A none");
  user("press yrlnewpart OK");
  VynMdl a = nullptr;
  ASSERT_EQ(YrlNewPartWithReturn(&a, nullptr), 0);
  user("type yrlnewpart PartNameInput B none");
  check([] { yrlhost::call_log_fail_on_call("VynUIDialogExit_v", 1); });
  user("press yrlnewpart OK");
  user("type yrlnewpart PartNameInput A none");
  user("press yrlnewpart OK");
  user("press yrlnewpart Cancel");
  const std::size_t before = yrlhost::messages_displayed().size();
  EXPECT_EQ(YrlNewPart(), -1);
  const std::vector<std::string> shown = told_since(before);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "A model of that name is in session already."), 1)
      << ::testing::PrintToString(shown);
  EXPECT_EQ(yrlhost::host_models(yrlhost::model_type_part), std::vector<VynMdl>{a});
  VynMdl active = nullptr;
  EXPECT_EQ(YrlActiveModelGet(&active), 0);
  EXPECT_EQ(active, a);
  EXPECT_EQ(stored_active(), "A");
}

TEST(RemoveExtraSpaces, TrimsBothEnds) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{" \tab c \n", "ab c"}, {"   ", ""}, {"", ""}, {"x", "x"}, {"\t\tx\r\n", "x"}};
  for (const Case& c : cases) {
    char text[32];
    std::snprintf(text, sizeof text, "%s", c.in);
    RemoveExtraSpaces(text);
    EXPECT_STREQ(text, c.out) << c.in;
  }
  RemoveExtraSpaces(nullptr);
}

}  // namespace

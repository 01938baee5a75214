// UI dialogs: layouts, component state, and the scripted user inside modal dialogs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "host/util/host_arrays.h"
#include "host/api/host_behaviours.h"
#include "host/plugin/host_table.h"
#include "host/util/events.h"
#include "host/util/live_objects.h"
#include "host/script/script.h"
#include "host/ui/ui.h"
#include "tests/host/host_test.h"
#include "tests/support/ascii_text.h"

namespace {

using yrlhost::HostApi;
using yrlhost::InputEvent;
using yrlhost::ScriptAction;
using yrlhost::ScriptActionKind;
using yrlhost::UiKind;

// Calls a host behaviour straight through its Behaviour<HostApi::row>::run, by the row's name. It
// does not go through the export table the way table_row and host_function do. The macro is
// undefined again at the end of the file.
#define UI(row) yrlhost::Behaviour<HostApi::row>::run

// An action the test gives a component: app_data points to a Hook, which runs the
// test's own code with the names the host passed.
struct Hook {
  // Optional. hook_call skips it when it is empty, so a Hook with no run only counts its calls and
  // records the names passed.
  std::function<void(const std::string& dialog, const std::string& component)> run;
  // Raised before run is called, so a call whose run fails an expectation or exits its dialog is
  // still counted.
  int calls = 0;
  // Each entry joins the dialog and component names with a slash. A dialog's close action passes
  // an empty component, which gives entries such as "yrlpreferences/".
  std::vector<std::string> seen;  // "dialog/component" per call
};

// Matches the host's action callback: two names and the app_data the test registered. It records
// the call first and then runs the test's code, so calls and seen are already up to date when run
// exits the dialog or opens a nested one. Both names must be non-null, because each is turned into
// a std::string.
void hook_call(char* dialog, char* component, void* app_data) {
  // app_data must be the address of a Hook that outlives the dialog's activation. Every
  // registration in this file passes a local Hook whose scope covers the activate call.
  Hook* hook = static_cast<Hook*>(app_data);
  ++hook->calls;
  hook->seen.push_back(std::string(dialog) + "/" + component);
  if (hook->run) hook->run(dialog, component);
}

// Builds a ScriptAction with only its kind and names filled in. name carries the item chosen (a
// radio button, tab page or option) or a menu item. Every other field keeps its default, so list
// names, text and mouse data must be set by the caller afterwards.
ScriptAction act(ScriptActionKind kind, const std::string& dialog, const std::string& component = "",
                 const std::string& name = "") {
  ScriptAction action;
  action.kind = kind;
  action.dialog = dialog;
  action.component = component;
  action.name = name;
  return action;
}

// A push-button press puts the button's name in component.
ScriptAction press(const std::string& dialog, const std::string& button) {
  return act(ScriptActionKind::button_press, dialog, button);
}

// A typing action sets the panel's text. Its event then says what follows: activate runs the
// panel's activate action, focus_out runs its focus-out action at once, and none leaves the field
// holding the keyboard focus.
ScriptAction typing(const std::string& dialog, const std::string& panel, const std::string& text,
                    InputEvent event) {
  ScriptAction action = act(ScriptActionKind::input_type, dialog, panel);
  action.text = text;
  action.event = event;
  return action;
}

// The free rows, called through the table as the plug-in calls them.
template <typename F>
F table_row(HostApi id) {
  // This is a function-local static inside a template, so each distinct F builds its own copy of
  // the table on first use and keeps it for the rest of the process.
  static const std::vector<win_export_entry> table = yrlhost::host_table_build();
  // Looks the row up by its API key and casts the address to F. F must match the row's true
  // signature, because calling through a mismatched function pointer is undefined.
  return reinterpret_cast<F>(yrlhost::host_table_find(table, yrlhost::host_api_key(id)));
}
// Frees a single string that a host getter gave out, such as the text from InputpanelStringGet or
// a cell name from TableFocusCellGet. The first argument is 1, as in every other host call here.
void string_free(char* text) { table_row<VynError (*)(int, char*)>(HostApi::VynStringFree)(1, text); }
// count must be the count the getter returned along with the array, because the host frees that
// many strings.
void string_array_free(char** texts, int count) {
  table_row<VynError (*)(int, char**, int)>(HostApi::VynStringarrayFree)(1, texts, count);
}
// Frees a VynArray of host strings, whether a getter returned it or host_string_vynarray_make
// built it.
void vynarray_free(VynArray texts) {
  table_row<VynError (*)(int, VynArray)>(HostApi::VynStringvynarrayFree)(1, texts);
}

// The base fixture for every UI test. Shipped layouts are read from the host's default resource
// folder. Layouts a test writes for itself go into own_dir_, which is removed again after each
// test.
class Ui : public yrltest::HostTest {
 protected:
  void TearDown() override {
    // remove_all on a path that does not exist removes nothing, so tests that never wrote a layout
    // tear down the same way. The folder goes before the base teardown runs.
    std::filesystem::remove_all(own_dir_);
    HostTest::TearDown();
  }

  VynError create(const std::string& dialog, const std::string& layout) {
    // Dialog name and layout name are separate. One layout can back several dialogs, as the focus
    // tests do with "first", "second", "inner" and "outer".
    return UI(VynUIDialogCreate)(1, dialog.c_str(), layout.c_str(), resource_dir_.c_str());
  }
  VynError create_own(const std::string& dialog, const std::string& layout) {
    // Only layouts that layout_write put into own_dir_ can be found this way. The shipped ones are
    // not in that folder.
    return UI(VynUIDialogCreate)(1, dialog.c_str(), layout.c_str(), own_dir_.c_str());
  }
  // Writes a layout of the test's own into a folder of its own.
  void layout_write(const std::string& name, const std::string& text) {
    // create_directories succeeds when the folder already exists, so a test may write several
    // layouts.
    std::filesystem::create_directories(own_dir_);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // any create_own can read the file. The ".dlg" suffix matches the "t.dlg line" prefix of parse
    // errors.
    std::ofstream(own_dir_ + "/" + name + ".dlg") << text;
  }
  // Sets hook as the exit-with-status action of a push button.
  void exit_on_press(const char* dialog, const char* button, Hook& hook, int status) {
    // status is captured by value. The dialog to exit is the one the host names in the call, not
    // the dialog given here, so the exit goes to whichever dialog ran the action.
    hook.run = [status](const std::string& d, const std::string&) {
      EXPECT_EQ(UI(VynUIDialogExit)(1, d.c_str(), status), 0);
    };
    // An ASSERT inside a void helper returns only from the helper, so the test goes on even when
    // the registration failed.
    ASSERT_EQ(UI(VynUIPushbuttonActivateActionSet)(1, dialog, button, hook_call, &hook), 0);
  }
  int activate(const char* dialog) {
    // The value 12345 is one no test expects, so an activation that never wrote the status fails
    // the caller's comparison instead of passing by chance.
    int status = 12345;
    // Uses EXPECT, not ASSERT, so the status is still returned and the caller's own check reports
    // it.
    EXPECT_EQ(UI(VynUIDialogActivate)(1, dialog, &status), 0);
    return status;
  }

  // The folder the shipped layouts (yrlpreferences, error, yrlabout and the rest) are loaded from.
  std::string resource_dir_ = yrlhost::ui_default_resource_dir();
  // The folder name joins the process id and the current test's name, so separate processes and
  // successive tests never share a folder. current_test_info is read while the fixture is being
  // built, and a test is current at that time.
  std::string own_dir_ = (std::filesystem::temp_directory_path() /
                          ("yrl-ui-test-" + std::to_string(::getpid()) + "-" +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                             .string();
};

// For each shipped layout, a dialog named after it is created and the kind of each listed
// component is checked. Then the projection radio group's items and its default choice are
// checked, along with the number of layouts loaded.
TEST_F(Ui, ShippedLayoutsHoldTheComponentsTheApplicationNames) {
  struct Case {
    const char* layout;
    std::vector<std::pair<const char*, UiKind>> components;
  } cases[] = {
      {"yrlpreferences",
       {{"i_yrl_layer_prefix", UiKind::inputpanel}, {"i_yrl_tolerance", UiKind::inputpanel},
        {"c_yrl_auto_view_map", UiKind::checkbutton}, {"c_yrl_set_new_part_active", UiKind::checkbutton},
        {"c_yrl_use_drawing_name", UiKind::checkbutton}, {"c_yrl_use_drawing_units", UiKind::checkbutton},
        {"c_yrl_auto_drawing_view_create", UiKind::checkbutton},
        {"c_yrl_automatic_forward", UiKind::checkbutton}, {"c_yrl_crdt_ent_sec_vyn_fix", UiKind::checkbutton},
        {"r_yrl_drawing_proj_system", UiKind::radiogroup}, {"OK", UiKind::pushbutton},
        {"Cancel", UiKind::pushbutton}, {"Default", UiKind::pushbutton}}},
      {"error", {{"label1", UiKind::label}, {"OK", UiKind::pushbutton}}},
      {"confirm", {{"label1", UiKind::label}, {"OK", UiKind::pushbutton}}},
      {"message", {{"label1", UiKind::label}, {"OK", UiKind::pushbutton}}},
      {"okcancel", {{"label1", UiKind::label}, {"OK", UiKind::pushbutton}, {"Cancel", UiKind::pushbutton}}},
      {"yrlconfirmdlg",
       {{"msg_label", UiKind::label}, {"yes_btn", UiKind::pushbutton}, {"no_btn", UiKind::pushbutton}}},
      {"yrlabout", {{"CloseButton", UiKind::pushbutton}}},
  };
  for (const Case& c : cases) {
    // On failure, ui_layout_error holds the parser's message for the layout that was refused.
    ASSERT_EQ(create(c.layout, c.layout), 0) << c.layout << ": " << yrlhost::ui_layout_error();
    for (const auto& [name, kind] : c.components) {
      // An empty optional means the dialog has no component of that name. The ASSERT stops the
      // test before kind is read through it.
      std::optional<yrlhost::UiComponent> component = yrlhost::ui_component(c.layout, name);
      ASSERT_TRUE(component) << c.layout << " " << name;
      EXPECT_EQ(component->kind, kind) << c.layout << " " << name;
    }
  }
  std::optional<yrlhost::UiComponent> projection =
      yrlhost::ui_component("yrlpreferences", "r_yrl_drawing_proj_system");
  // A radio group's names come from the layout in file order, and the first of them starts
  // selected.
  EXPECT_EQ(projection->names, (std::vector<std::string>{"third_angle", "first_angle"}));
  EXPECT_EQ(projection->selected, std::vector<std::string>{"third_angle"});
  // Each case creates one dialog from a distinct layout, so the host is expected to hold exactly
  // one loaded layout per case and nothing more.
  EXPECT_EQ(yrlhost::ui_layouts_loaded().size(), std::size(cases));
}

TEST_F(Ui, CreateRefusesWhatItCannotMake) {
  layout_write("broken", "pushbutton OK\nwidget W\n");
  // A layout name with no file behind it is reported as not found, unlike the refusals below,
  // which are bad inputs.
  EXPECT_EQ(create("a", "no_such_layout"), VYN_TK_E_NOT_FOUND);
  EXPECT_EQ(UI(VynUIDialogCreate)(1, nullptr, "yrlabout", resource_dir_.c_str()), VYN_TK_BAD_INPUTS);
  EXPECT_EQ(UI(VynUIDialogCreate)(1, "a", nullptr, resource_dir_.c_str()), VYN_TK_BAD_INPUTS);
  EXPECT_EQ(UI(VynUIDialogCreate)(1, "a", "yrlabout", nullptr), VYN_TK_BAD_INPUTS);
  // A layout name that carries path delimiters is refused as bad input. It is not looked up as a
  // path.
  EXPECT_EQ(create("a", "..\\resource\\yrlabout"), VYN_TK_BAD_INPUTS);
  EXPECT_EQ(create_own("a", "broken"), VYN_TK_GENERAL_ERROR);
  EXPECT_NE(yrlhost::ui_layout_error().find("line 2"), std::string::npos) << yrlhost::ui_layout_error();
  // None of the refused creates may leave a dialog open behind it.
  EXPECT_TRUE(yrlhost::ui_open_dialogs().empty());

  ASSERT_EQ(create("a", "yrlabout"), 0);
  // A second create under a name already in use reports VYN_TK_E_FOUND. The first dialog stays,
  // and keeps its own layout.
  EXPECT_EQ(create("a", "error"), VYN_TK_E_FOUND);
  EXPECT_EQ(yrlhost::ui_dialog("a")->layout, "yrlabout");
  // The plug-in's directory is in Windows form, with its own delimiters and any case.
  std::string windows_dir = resource_dir_.substr(0, resource_dir_.rfind('/')) + "\\RESOURCE";
  EXPECT_EQ(UI(VynUIDialogCreate)(1, "b", "yrlabout", windows_dir.c_str()), 0);
}

// Each text in bad names its own rule in its comment. The good layout at the end checks how the
// accepted syntax maps onto fields.
TEST_F(Ui, LayoutTextsThatAreRefused) {
  const char* bad[] = {
      "gadget X",                      // unknown kind
      "pushbutton",                    // no name
      "label A\nlabel A",              // a name twice
      "pushbutton A @blinking",        // unknown flag
      "pushbutton A B C",              // items on a kind without items
      "text Nobody hello",             // text for an unknown component
      "label A @in=Later\nlayout Later",  // a container must come first
      "layout A @in=A",                    // nor hold itself
      "tab T P Q\npushbutton P @in=T",    // a tab holds layouts, its pages
      "tab T P Q\nlayout R @in=T",        // named as its items
      "list S @policy=4",                 // a list's policy is 0 to 3
      "list S @policy=x",
      "table T A @policy=2",              // and only a list has one here
  };
  for (const char* text : bad) {
    std::string error;
    // The name "t" is what the error prefix "t.dlg" comes from.
    EXPECT_FALSE(yrlhost::ui_layout_parse("t", text, &error)) << text;
    EXPECT_NE(error.find("t.dlg line"), std::string::npos) << error;
  }
  std::string error;
  // This text covers a comment line ending in CRLF, a blank line, a title with extra blanks after
  // the keyword, a component placed in a layout with two flags, a text line that gives a panel its
  // value, and items for an option menu and a table.
  std::optional<yrlhost::UiLayout> good = yrlhost::ui_layout_parse(
      "t",
      "# comment\r\n\ntitle  Two words\nlayout L @hidden\ninputpanel P @in=L @read_only @disabled\n"
      "text P 1.5 mm\ncheckbutton C @set\noptionmenu O a b\ntable T Num Rule\nlist S\n",
      &error);
  ASSERT_TRUE(good) << error;
  // The blanks between the keyword and the title's first word are dropped. The blank between the
  // two words stays.
  EXPECT_EQ(good->title, "Two words");
  // Six components: the layout, the panel, the check button, the option menu, the table and the
  // list. The title and text lines set values but create no components.
  ASSERT_EQ(good->components.size(), 6u);
  // Components keep their file order, so index 1 is the panel P.
  const yrlhost::UiComponent& panel = good->components[1];
  EXPECT_EQ(panel.parent, "L");
  // @read_only clears editable and @disabled clears enabled. The panel's value is the rest of its
  // text line, inner blank included.
  EXPECT_FALSE(panel.editable);
  EXPECT_FALSE(panel.enabled);
  EXPECT_EQ(panel.value, "1.5 mm");
  // @hidden clears shown on the layout L, and @set checks the check button.
  EXPECT_FALSE(good->components[0].shown);
  EXPECT_TRUE(good->components[2].checked);
  // An option menu's value starts as its first item.
  EXPECT_EQ(good->components[3].value, "a");
  // A table's items are its column names.
  EXPECT_EQ(good->components[4].names, (std::vector<std::string>{"Num", "Rule"}));
  // A list with no items starts with nothing selected. A radio group, by contrast, selects its
  // first item.
  EXPECT_TRUE(good->components[5].selected.empty());
}

// Each case is run through three entry kinds: a typed row, a catalogue row taking words, and a
// getter. Every refusal must leave the dialog unchanged.
TEST_F(Ui, FunctionsRefuseUnknownNamesAndOtherKinds) {
  ASSERT_EQ(create("yrlpreferences", "yrlpreferences"), 0);
  auto table = yrlhost::host_table_build();
  // Through the table, as the plug-in calls them: a row from the typed tables, one of the
  // catalogue's word rows and a getter.
  auto enable = yrlhost::host_function<HostApi::VynUIPushbuttonEnable>(table);
  auto hide = yrlhost::host_function<HostApi::VynUICheckbuttonHide>(table);
  auto state = yrlhost::host_function<HostApi::VynUICheckbuttonGetState>(table);
  // Catalogue rows take every argument as a VynWord. A null char pointer becomes a null word, so
  // the null cases still test null names.
  auto word = [](const char* text) { return reinterpret_cast<VynWord>(text); };
  int value = 0;
  struct Case {
    const char* dialog;
    const char* component;
    VynError expected;
  } cases[] = {
      {"nodialog", "OK", VYN_TK_E_NOT_FOUND},
      {"yrlpreferences", "Nothing", VYN_TK_E_NOT_FOUND},
      {nullptr, "OK", VYN_TK_BAD_INPUTS},
      {"yrlpreferences", nullptr, VYN_TK_BAD_INPUTS},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(enable(1, c.dialog, c.component), c.expected);
    // The same refusal statuses are expected whether the names arrive as char pointers or as
    // words.
    EXPECT_EQ(hide(1, word(c.dialog), word(c.component)), c.expected);
    EXPECT_EQ(state(1, c.dialog, c.component, &value), c.expected);
  }
  // A function of one kind on a component of another.
  EXPECT_EQ(enable(1, "yrlpreferences", "c_yrl_auto_view_map"), VYN_TK_BAD_INPUTS);
  EXPECT_EQ(hide(1, word("yrlpreferences"), word("OK")), VYN_TK_BAD_INPUTS);
  EXPECT_EQ(state(1, "yrlpreferences", "OK", &value), VYN_TK_BAD_INPUTS);
  EXPECT_EQ(UI(VynUIInputpanelDoubleSet)(1, "yrlpreferences", "r_yrl_drawing_proj_system", 1.0), VYN_TK_BAD_INPUTS);
  // Only a push button can be the default button, so an input panel is refused.
  EXPECT_EQ(UI(VynUIDialogDefaultbuttonSet)(1, "yrlpreferences", "i_yrl_tolerance"), VYN_TK_BAD_INPUTS);
  // A null pointer for the answer is refused as bad input, even on the right kind.
  EXPECT_EQ(state(1, "yrlpreferences", "c_yrl_auto_view_map", nullptr), VYN_TK_BAD_INPUTS);
  // A negative digit count is refused.
  EXPECT_EQ(UI(VynUIInputpanelDigitsSet)(1, "yrlpreferences", "i_yrl_tolerance", -1), VYN_TK_BAD_INPUTS);
  // Nothing changed on the way.
  std::optional<yrlhost::UiComponent> ok = yrlhost::ui_component("yrlpreferences", "OK");
  EXPECT_TRUE(ok->enabled && ok->shown);
}

TEST_F(Ui, SettersChangeWhatGettersAndTheHostSee) {
  ASSERT_EQ(create("yrlpreferences", "yrlpreferences"), 0);
  const char* d = "yrlpreferences";
  int state = -1;
  // Set and Unset are paired with the getter, so the state must go to 1 and then back to 0.
  ASSERT_EQ(UI(VynUICheckbuttonSet)(1, d, "c_yrl_auto_view_map"), 0);
  ASSERT_EQ(UI(VynUICheckbuttonGetState)(1, d, "c_yrl_auto_view_map", &state), 0);
  EXPECT_EQ(state, 1);
  ASSERT_EQ(UI(VynUICheckbuttonUnset)(1, d, "c_yrl_auto_view_map"), 0);
  ASSERT_EQ(UI(VynUICheckbuttonGetState)(1, d, "c_yrl_auto_view_map", &state), 0);
  EXPECT_EQ(state, 0);

  ASSERT_EQ(UI(VynUIInputpanelDigitsSet)(1, d, "i_yrl_tolerance", 3), 0);
  // The digit count set first decides the format: with three digits after the point, 0.0125 shows
  // as "0.013".
  ASSERT_EQ(UI(VynUIInputpanelDoubleSet)(1, d, "i_yrl_tolerance", 0.0125), 0);
  EXPECT_EQ(yrlhost::ui_component(d, "i_yrl_tolerance")->value, "0.013");
  ASSERT_EQ(UI(VynUIInputpanelStringSet)(1, d, "i_yrl_layer_prefix", "YRL_"), 0);
  EXPECT_EQ(yrlhost::ui_component(d, "i_yrl_layer_prefix")->value, "YRL_");

  // Dialog titles are wide (UTF-16) strings, while component names are narrow.
  std::u16string title = yrltest::widen("Preferences");
  ASSERT_EQ(UI(VynUIDialogTitleSet)(1, d, title.c_str()), 0);
  ASSERT_EQ(UI(VynUIDialogDefaultbuttonSet)(1, d, "Cancel"), 0);
  ASSERT_EQ(UI(VynUIPushbuttonDisable)(1, d, "Default"), 0);
  // LayProjection is a layout inside the shipped yrlpreferences, which is why hiding it succeeds.
  ASSERT_EQ(UI(VynUILayoutHide)(1, d, "LayProjection"), 0);
  int enabled = -1;
  // A catalogue row taking words: even the address of the answer travels as a word.
  ASSERT_EQ(UI(VynUIPushbuttonIsEnabled)(1, reinterpret_cast<VynWord>(d), reinterpret_cast<VynWord>("Default"),
                                         reinterpret_cast<VynWord>(&enabled)),
            0);
  EXPECT_EQ(enabled, 0);
  // ui_dialog gives the host's own view of the dialog, which shows that the title and default
  // button reached it and not only the getters.
  std::optional<yrlhost::UiDialog> dialog = yrlhost::ui_dialog(d);
  EXPECT_EQ(dialog->title, "Preferences");
  EXPECT_EQ(dialog->default_button, "Cancel");
}

// Only a text that holds a single finite number is read. Blanks around the number are allowed;
// trailing characters, a second number, NaN and infinities are not.
TEST_F(Ui, DoubleGetReadsOnlyANumber) {
  ASSERT_EQ(create("yrlpreferences", "yrlpreferences"), 0);
  struct Case {
    const char* text;
    VynError status;
    double value;
  } cases[] = {
      {"0.005", 0, 0.005}, {"  2.5 ", 0, 2.5}, {"+1", 0, 1.0},  {"-3e2", 0, -300.0},
      {"", -18, 0},        {"abc", -18, 0},    {"1.5x", -18, 0}, {"1 2", -18, 0},
      {"nan", -18, 0},     {"inf", -18, 0},    {"-infinity", -18, 0},
  };
  // A text that is no number answers a status of its own (VYN_TK_INVALID_TYPE), apart
  // from a refusal's -1.
  for (const Case& c : cases) {
    // The text is set as a string, so DoubleGet has to parse it.
    ASSERT_EQ(UI(VynUIInputpanelStringSet)(1, "yrlpreferences", "i_yrl_tolerance", c.text), 0);
    // The value 99 shows whether a refused read still wrote the answer: it must not.
    double value = 99;
    EXPECT_EQ(UI(VynUIInputpanelDoubleGet)(1, "yrlpreferences", "i_yrl_tolerance", &value), c.status) << c.text;
    // Every refusal must leave value at 99.
    EXPECT_EQ(value, c.status == 0 ? c.value : 99) << c.text;
  }
}

// A pressed button's action exits the dialog with its status. A check action run inside the
// activation sees that dialog on the active stack, and actions still queued when the dialog exits
// stay in the script.
TEST_F(Ui, PressRunsTheButtonsActionWhichExitsWithItsStatus) {
  ASSERT_EQ(create("yrlabout", "yrlabout"), 0);
  Hook close;
  // The status passed, -1, is what activation has to return.
  exit_on_press("yrlabout", "CloseButton", close, -1);
  std::vector<std::string> stack_inside;
  // A check with no dialog runs the test's own code inside the modal loop, here to record the
  // active dialog stack while the dialog is up.
  ScriptAction inside = act(ScriptActionKind::check, "");
  inside.run = [&] { stack_inside = yrlhost::ui_active_dialogs(); };
  yrlhost::script_push(inside);
  // Script actions are taken in the order pushed, so the check runs first and the first press then
  // exits the dialog.
  yrlhost::script_push(press("yrlabout", "CloseButton"));
  yrlhost::script_push(press("yrlabout", "CloseButton"));  // left for whoever waits next

  auto table = yrlhost::host_table_build();
  int status = 0;
  // Called through the export table, the same way the plug-in calls it.
  ASSERT_EQ(yrlhost::host_function<HostApi::VynUIDialogActivate>(table)(1, "yrlabout", &status), 0);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(close.seen, std::vector<std::string>{"yrlabout/CloseButton"});
  EXPECT_EQ(stack_inside, std::vector<std::string>{"yrlabout"});
  // Only the second press is left, because the dialog exited before it could be taken.
  EXPECT_EQ(yrlhost::script_size(), 1u);
  EXPECT_TRUE(yrlhost::ui_active_dialogs().empty());
  // Taking actions and exiting records no failure in the script.
  EXPECT_TRUE(yrlhost::script_failures().empty());
  // Exit outside an activation changes nothing.
  EXPECT_EQ(UI(VynUIDialogExit)(1, "yrlabout", 0), VYN_TK_GENERAL_ERROR);
}

// Fault: the report said only "dialog error shown" for the plug-in's error dialog, whose
// text the user reads and acts on. A message box (a dialog of labels and push buttons)
// shown is told with its title and what its shown labels say, a line each without the
// blanks around it; another dialog by its name alone.
TEST_F(Ui, AMessageBoxShownIsToldWithItsTitleAndText) {
  ASSERT_EQ(create("error", "error"), 0);
  // u"..." is already UTF-16, so it needs no widen.
  ASSERT_EQ(UI(VynUIDialogTitleSet)(1, "error", u"PARTMODEL ERROR"), 0);
  // The text has blanks around its lines and an empty line in the middle. The event below has each
  // line trimmed and keeps the empty line.
  const std::u16string text = yrltest::widen("No VIEWS defined for this drawing. \n\n Use Yrlform View Setup dialog.\n");
  ASSERT_EQ(UI(VynUILabelTextSet)(1, "error", "label1", text.c_str()), 0);
  Hook ok;
  exit_on_press("error", "OK", ok, 0);
  yrlhost::script_push(press("error", "OK"));
  EXPECT_EQ(activate("error"), 0);
  // yrlpreferences holds panels and check buttons, so it is no message box, and its "shown" event
  // carries only its name.
  ASSERT_EQ(create("yrlpreferences", "yrlpreferences"), 0);
  Hook cancel;
  exit_on_press("yrlpreferences", "Cancel", cancel, -1);
  yrlhost::script_push(press("yrlpreferences", "Cancel"));
  EXPECT_EQ(activate("yrlpreferences"), -1);
  // The order matters: each shown event comes before the user's press, and the press before the
  // closed event with its status.
  EXPECT_EQ(yrlhost::host_events(),
            (std::vector<std::string>{
                "dialog error shown: PARTMODEL ERROR\nNo VIEWS defined for this drawing.\n\nUse Yrlform View Setup dialog.",
                "user: press error OK", "dialog error closed with status 0", "dialog yrlpreferences shown",
                "user: press yrlpreferences Cancel", "dialog yrlpreferences closed with status -1"}));
}

// A button's action opens a second dialog and activates it, so the inner activation runs inside
// the outer one's action. While it runs, only the inner dialog's actions can be taken.
TEST_F(Ui, ANestedDialogTakesTheActionsUntilItExits) {
  ASSERT_EQ(create("yrlpreferences", "yrlpreferences"), 0);
  Hook cancel, yes, open_confirm;
  exit_on_press("yrlpreferences", "Cancel", cancel, -1);
  int inner_status = 0;
  // The Hook for the inner yes_btn is set up here, inside the action, because the inner dialog
  // exists only while this action runs. It is destroyed again before the action returns.
  open_confirm.run = [&](const std::string&, const std::string&) {
    ASSERT_EQ(create("yrlconfirmdlg", "yrlconfirmdlg"), 0);
    exit_on_press("yrlconfirmdlg", "yes_btn", yes, 1);
    // This activation takes script actions from the same queue as the outer one, picking up where
    // the outer press left off.
    inner_status = activate("yrlconfirmdlg");
    EXPECT_EQ(UI(VynUIDialogDestroy)(1, "yrlconfirmdlg"), 0);
  };
  ASSERT_EQ(UI(VynUIPushbuttonActivateActionSet)(1, "yrlpreferences", "Default", hook_call, &open_confirm), 0);

  std::vector<std::string> stack_inside;
  ScriptAction look = act(ScriptActionKind::check, "");
  look.run = [&] { stack_inside = yrlhost::ui_active_dialogs(); };
  yrlhost::script_push(press("yrlpreferences", "Default"));
  yrlhost::script_push(look);
  // Pressing a button of the outer dialog while the inner one is active is refused, and the script
  // records one failure for it.
  yrlhost::script_push(press("yrlpreferences", "Cancel"));  // the outer one's: refused inside
  // This press exits the inner dialog with 1, so the outer action goes on and the next press
  // reaches the outer dialog again.
  yrlhost::script_push(press("yrlconfirmdlg", "yes_btn"));
  yrlhost::script_push(press("yrlpreferences", "Cancel"));

  EXPECT_EQ(activate("yrlpreferences"), -1);
  EXPECT_EQ(inner_status, 1);
  // The check ran inside the inner dialog, so both dialogs were on the stack, outer first.
  EXPECT_EQ(stack_inside, (std::vector<std::string>{"yrlpreferences", "yrlconfirmdlg"}));
  // Each of yes and cancel ran once. The refused Cancel press inside did not reach the outer
  // action.
  EXPECT_EQ(yes.calls, 1);
  EXPECT_EQ(cancel.calls, 1);
  std::vector<std::string> failures = yrlhost::script_take_failures();
  ASSERT_EQ(failures.size(), 1u);
  // The failure names the dialog that was active when the outer press was refused.
  EXPECT_NE(failures[0].find("yrlconfirmdlg"), std::string::npos) << failures[0];
}

// Each typing action sets the panel's text, and its event picks which action follows.
TEST_F(Ui, TypingSetsTheValueAndFiresTheEventAsked) {
  ASSERT_EQ(create("yrlpreferences", "yrlpreferences"), 0);
  const char* d = "yrlpreferences";
  Hook focus_out, activated, cancel;
  double seen = 0;
  focus_out.run = [&](const std::string& dialog, const std::string& component) {
    EXPECT_EQ(UI(VynUIInputpanelDoubleGet)(1, dialog.c_str(), component.c_str(), &seen), 0);
  };
  // Both actions go on the same panel, so the event decides which one the typing runs.
  ASSERT_EQ(UI(VynUIInputpanelFocusoutActionSet)(1, d, "i_yrl_tolerance", hook_call, &focus_out), 0);
  ASSERT_EQ(UI(VynUIInputpanelActivateActionSet)(1, d, "i_yrl_tolerance", hook_call, &activated), 0);
  exit_on_press(d, "Cancel", cancel, -1);
  // focus_out leaves the field at once, so the focus-out action reads 0.25 straight after the text
  // is set.
  yrlhost::script_push(typing(d, "i_yrl_tolerance", "0.25", InputEvent::focus_out));
  // activate runs only the activate action. The field keeps the focus, and later text replaces
  // this text.
  yrlhost::script_push(typing(d, "i_yrl_tolerance", "0.5", InputEvent::activate));
  // With none no action runs. The field keeps the focus until the Cancel press takes it.
  yrlhost::script_push(typing(d, "i_yrl_tolerance", "0.75", InputEvent::none));
  yrlhost::script_push(press(d, "Cancel"));
  std::vector<double> left;
  // This run replaces the one set above before the dialog is activated, so every focus-out call
  // during activation records the value it read.
  focus_out.run = [&](const std::string& dialog, const std::string& component) {
    EXPECT_EQ(UI(VynUIInputpanelDoubleGet)(1, dialog.c_str(), component.c_str(), &seen), 0);
    left.push_back(seen);
  };
  EXPECT_EQ(activate(d), -1);
  // Left at once by "focusout", and by the press of Cancel after "none".
  EXPECT_EQ(left, (std::vector<double>{0.25, 0.75}));
  // Only the "0.5" typing asked for activate.
  EXPECT_EQ(activated.calls, 1);
  // The value left in the panel is the last text typed.
  EXPECT_EQ(yrlhost::ui_component(d, "i_yrl_tolerance")->value, "0.75");
  EXPECT_TRUE(yrlhost::script_failures().empty());
}

// Every action in refused is one the user could not take. Each must record one script failure, run
// no action and change no state, and the script must go on to the final Cancel.
TEST_F(Ui, ActionsTheUserCannotTakeFailTheScriptAndAreDropped) {
  ASSERT_EQ(create("yrlpreferences", "yrlpreferences"), 0);
  const char* d = "yrlpreferences";
  Hook cancel, other;
  exit_on_press(d, "Cancel", cancel, -1);
  // Every action the refused list could reach is registered to other, so a single count of 0 shows
  // that none of them ran.
  for (const char* button : {"OK", "Default"})
    ASSERT_EQ(UI(VynUIPushbuttonActivateActionSet)(1, d, button, hook_call, &other), 0);
  ASSERT_EQ(UI(VynUICheckbuttonActivateActionSet)(1, d, "c_yrl_auto_view_map", hook_call, &other), 0);
  ASSERT_EQ(UI(VynUIRadiogroupSelectActionSet)(1, d, "r_yrl_drawing_proj_system", hook_call, &other), 0);
  // Disabling, hiding, hiding a containing layout and making a panel read-only are the four ways
  // used here to put a component out of reach.
  ASSERT_EQ(UI(VynUIPushbuttonDisable)(1, d, "OK"), 0);
  ASSERT_EQ(UI(VynUIPushbuttonHide)(1, d, "Default"), 0);
  ASSERT_EQ(UI(VynUILayoutHide)(1, d, "LayGeneral"), 0);
  ASSERT_EQ(UI(VynUIInputpanelReadOnly)(1, d, "i_yrl_layer_prefix"), 0);

  // A pick and a menu press with no dialog. The dialog's loop has to refuse both.
  ScriptAction pick = act(ScriptActionKind::pick, "");
  ScriptAction menu = act(ScriptActionKind::menu_press, "", "YrlMenu", "YrlPreferences");
  const ScriptAction refused[] = {
      press(d, "OK"),                                                     // disabled
      press(d, "Default"),                                                // hidden
      act(ScriptActionKind::check_toggle, d, "c_yrl_auto_view_map"),      // its layout is hidden
      press(d, "Nothing"),                                                // unknown
      act(ScriptActionKind::check_toggle, d, "Cancel"),                   // a push button
      press("yrlabout", "CloseButton"),                                   // not the active dialog
      act(ScriptActionKind::radio_choose, d, "r_yrl_drawing_proj_system", "fourth_angle"),
      typing(d, "i_yrl_layer_prefix", "ABC", InputEvent::activate),       // read-only (and hidden)
      act(ScriptActionKind::close_box, d),                                // no close action
      menu,
      pick,
  };
  // Pushed in order, before Cancel. Each refusal drops its own action, so Cancel is still reached
  // after all of them.
  for (const ScriptAction& action : refused) yrlhost::script_push(action);
  yrlhost::script_push(press(d, "Cancel"));
  EXPECT_EQ(activate(d), -1);
  EXPECT_EQ(other.calls, 0);
  // Exactly one failure per refused action.
  EXPECT_EQ(yrlhost::script_take_failures().size(), std::size(refused));
  std::optional<yrlhost::UiComponent> check = yrlhost::ui_component(d, "c_yrl_auto_view_map");
  // The toggle of the check button inside the hidden layout was refused, so the button stays
  // unchecked. The unknown radio item "fourth_angle" leaves the first choice in place.
  EXPECT_FALSE(check->checked);
  EXPECT_EQ(yrlhost::ui_component(d, "r_yrl_drawing_proj_system")->selected,
            std::vector<std::string>{"third_angle"});
}

// Toggling and choosing change the component's state before its action runs, so the action reads
// the new state.
TEST_F(Ui, ChoosingAndTogglingChangeStateBeforeTheAction) {
  ASSERT_EQ(create("yrlpreferences", "yrlpreferences"), 0);
  const char* d = "yrlpreferences";
  Hook toggled, chosen, cancel;
  int state = -1;
  toggled.run = [&](const std::string& dialog, const std::string& component) {
    // Reading the state inside the action: the state flips before the action runs, which gives 1
    // here.
    UI(VynUICheckbuttonGetState)(1, dialog.c_str(), component.c_str(), &state);
  };
  ASSERT_EQ(UI(VynUICheckbuttonActivateActionSet)(1, d, "c_yrl_automatic_forward", hook_call, &toggled), 0);
  ASSERT_EQ(UI(VynUIRadiogroupSelectActionSet)(1, d, "r_yrl_drawing_proj_system", hook_call, &chosen), 0);
  // cancel.run is set after the registration. The host holds the Hook's address, so the later
  // assignment still applies.
  ASSERT_EQ(UI(VynUIDialogCloseActionSet)(1, d, hook_call, &cancel), 0);
  // The close box has no button, so the dialog is exited from the close action itself.
  cancel.run = [](const std::string& dialog, const std::string&) { UI(VynUIDialogExit)(1, dialog.c_str(), -1); };
  yrlhost::script_push(act(ScriptActionKind::check_toggle, d, "c_yrl_automatic_forward"));
  yrlhost::script_push(act(ScriptActionKind::radio_choose, d, "r_yrl_drawing_proj_system", "first_angle"));
  yrlhost::script_push(act(ScriptActionKind::close_box, d));
  EXPECT_EQ(activate(d), -1);
  EXPECT_EQ(state, 1);
  EXPECT_EQ(chosen.seen, std::vector<std::string>{"yrlpreferences/r_yrl_drawing_proj_system"});
  // The close action gets an empty component name.
  EXPECT_EQ(cancel.seen, std::vector<std::string>{"yrlpreferences/"});
  EXPECT_EQ(yrlhost::ui_component(d, "r_yrl_drawing_proj_system")->selected,
            std::vector<std::string>{"first_angle"});
  EXPECT_TRUE(yrlhost::script_failures().empty());
}

// With an empty script the host closes the dialog itself, through its close action when there is
// one, so activation always returns.
TEST_F(Ui, ADryScriptClosesTheDialogAndNeverHangs) {
  struct Case {
    bool close_action;
    int close_exits_with;  // 0: the close action does not exit
    int status;
  } cases[] = {{false, 0, VYN_TK_USER_ABORT}, {true, -1, -1}, {true, 0, VYN_TK_USER_ABORT}};
  for (const Case& c : cases) {
    // Resets the host between cases, so the dialog created in one case does not make the next
    // case's create fail with VYN_TK_E_FOUND.
    yrlhost::host_testing_reset();
    ASSERT_EQ(create("yrlabout", "yrlabout"), 0);
    Hook close;
    if (c.close_action) {
      close.run = [&](const std::string& dialog, const std::string&) {
        if (c.close_exits_with) UI(VynUIDialogExit)(1, dialog.c_str(), c.close_exits_with);
      };
      ASSERT_EQ(UI(VynUIDialogCloseActionSet)(1, "yrlabout", hook_call, &close), 0);
    }
    EXPECT_EQ(activate("yrlabout"), c.status);
    EXPECT_EQ(close.calls, c.close_action ? 1 : 0);
    // Running out of script is recorded as one failure, whichever way the dialog closed.
    EXPECT_EQ(yrlhost::script_take_failures().size(), 1u);
    EXPECT_TRUE(yrlhost::ui_active_dialogs().empty());
  }
}

// Destroy removes the dialog but keeps a snapshot of its last state for tests to read. A new
// dialog of the same name starts from its layout, and the snapshot is replaced by the next
// destroy.
TEST_F(Ui, DestroyKeepsTheLastStateForTests) {
  ASSERT_EQ(create("yrlpreferences", "yrlpreferences"), 0);
  ASSERT_EQ(UI(VynUICheckbuttonSet)(1, "yrlpreferences", "c_yrl_use_drawing_units"), 0);
  Hook cancel;
  cancel.run = [](const std::string& dialog, const std::string&) {
    // A dialog cannot be destroyed from inside its own activation. The action then exits as usual.
    EXPECT_EQ(UI(VynUIDialogDestroy)(1, dialog.c_str()), VYN_TK_GENERAL_ERROR);  // still active
    UI(VynUIDialogExit)(1, dialog.c_str(), -1);
  };
  ASSERT_EQ(UI(VynUIPushbuttonActivateActionSet)(1, "yrlpreferences", "Cancel", hook_call, &cancel), 0);
  yrlhost::script_push(press("yrlpreferences", "Cancel"));
  EXPECT_EQ(activate("yrlpreferences"), -1);
  // After the activation has returned, destroy succeeds.
  ASSERT_EQ(UI(VynUIDialogDestroy)(1, "yrlpreferences"), 0);
  EXPECT_FALSE(yrlhost::ui_dialog_is_open("yrlpreferences"));
  // ui_component finds nothing once the dialog is gone, while the snapshot still shows the check
  // set before the activation.
  EXPECT_FALSE(yrlhost::ui_component("yrlpreferences", "c_yrl_use_drawing_units"));
  EXPECT_TRUE(yrlhost::ui_component_snapshot("yrlpreferences", "c_yrl_use_drawing_units")->checked);
  // A second destroy, and any setter on the name, reports not found.
  EXPECT_EQ(UI(VynUIDialogDestroy)(1, "yrlpreferences"), VYN_TK_E_NOT_FOUND);
  EXPECT_EQ(UI(VynUICheckbuttonSet)(1, "yrlpreferences", "c_yrl_use_drawing_units"), VYN_TK_E_NOT_FOUND);

  // A new dialog of the name starts from its layout; the snapshot is the last destroyed.
  ASSERT_EQ(create("yrlpreferences", "yrlpreferences"), 0);
  // The new dialog's check button starts unchecked from the layout, not from the snapshot.
  EXPECT_FALSE(yrlhost::ui_component("yrlpreferences", "c_yrl_use_drawing_units")->checked);
  ASSERT_EQ(UI(VynUIDialogDestroy)(1, "yrlpreferences"), 0);
  // This destroy replaces the snapshot with the new dialog's unchecked state.
  EXPECT_FALSE(yrlhost::ui_component_snapshot("yrlpreferences", "c_yrl_use_drawing_units")->checked);
}

TEST_F(Ui, EditableOptionMenusTakeTextAndDisabledLayoutsBlockWhatTheyHold) {
  // Only angle_val_list is @editable, and Inner sits inside the layout Lay, which the test
  // disables.
  layout_write("mixed", "optionmenu angle_val_list @editable\noptionmenu fixed_list\n"
                        "layout Lay\npushbutton Inner @in=Lay\npushbutton Done\n");
  ASSERT_EQ(create_own("mixed", "mixed"), 0);
  const char* d = "mixed";
  std::u16string typed;
  Hook value, inner, done;
  value.run = [&](const std::string& dialog, const std::string& component) {
    VynWchar* text = nullptr;
    // For an editable option menu, ValueGet gives the text the user typed.
    ASSERT_EQ(UI(VynUIOptionmenuValueGet)(1, dialog.c_str(), component.c_str(), &text), 0);
    typed = text;
  };
  ASSERT_EQ(UI(VynUIOptionmenuActivateActionSet)(1, d, "angle_val_list", hook_call, &value), 0);
  ASSERT_EQ(UI(VynUIPushbuttonActivateActionSet)(1, d, "Inner", hook_call, &inner), 0);
  exit_on_press(d, "Done", done, 0);
  auto word = [](const char* text) { return reinterpret_cast<VynWord>(text); };
  // A catalogue row taking words. Disabling Lay makes Inner unreachable while Inner itself stays
  // enabled.
  ASSERT_EQ(UI(VynUILayoutDisable)(1, word(d), word("Lay")), 0);

  // Typing into an editable option menu runs its activate action, which records the text.
  yrlhost::script_push(typing(d, "angle_val_list", "45", InputEvent::activate));
  yrlhost::script_push(typing(d, "fixed_list", "45", InputEvent::activate));  // not editable
  yrlhost::script_push(press(d, "Inner"));                                   // its layout is disabled
  // A check action enables Lay again in the middle of the script, so the second press of Inner is
  // reached.
  ScriptAction enable = act(ScriptActionKind::check, "");
  enable.run = [&] { UI(VynUILayoutEnable)(1, word(d), word("Lay")); };
  yrlhost::script_push(enable);
  yrlhost::script_push(press(d, "Inner"));
  yrlhost::script_push(press(d, "Done"));
  EXPECT_EQ(activate(d), 0);
  EXPECT_EQ(typed, yrltest::widen("45"));
  // Typed text does not select an item.
  EXPECT_TRUE(yrlhost::ui_component(d, "angle_val_list")->selected.empty());  // typed, not chosen
  EXPECT_EQ(inner.calls, 1);
  // One failure for typing into the fixed menu and one for pressing Inner while Lay was disabled.
  EXPECT_EQ(yrlhost::script_take_failures().size(), 2u);
}

// A tab's pages are the layouts that sit in it; what a page holds can be reached only
// while that page is the tab's selected one, also in a layout inside the page.
TEST_F(Ui, ComponentsOnATabPageThatIsNotSelectedCannotBeReached) {
  // Ort and Sec are the tab's pages. OrtViewPickBtn sits directly on Ort, and SecVNameInput sits
  // in SecNames, a layout inside Sec.
  layout_write("views", "tab MainTab Ort Sec\nlayout Ort @in=MainTab\nlayout Sec @in=MainTab\n"
                        "pushbutton OrtViewPickBtn @in=Ort\nlayout SecNames @in=Sec\n"
                        "inputpanel SecVNameInput @in=SecNames\npushbutton Close\n");
  ASSERT_EQ(create_own("views", "views"), 0);
  const char* d = "views";
  Hook pick, named, close;
  ASSERT_EQ(UI(VynUIPushbuttonActivateActionSet)(1, d, "OrtViewPickBtn", hook_call, &pick), 0);
  ASSERT_EQ(UI(VynUIInputpanelActivateActionSet)(1, d, "SecVNameInput", hook_call, &named), 0);
  exit_on_press(d, "Close", close, -1);
  ScriptAction to_ort = act(ScriptActionKind::check, "");
  // Plug-in code run inside the loop selects the Ort page through a setter, as opposed to the user
  // choosing a tab.
  to_ort.run = [&] {  // the plug-in selects the page itself
    VynArray page = yrlhost::host_string_vynarray_make({"Ort"});
    EXPECT_EQ(UI(VynUITabSelectednamesSet)(1, d, "MainTab", 1, page), 0);
    // The setter does not take ownership of the array, so the test frees it through the table.
    table_row<VynError (*)(int, VynArray)>(HostApi::VynStringvynarrayFree)(1, page);
  };
  // reached says whether the step's action may run. Each step that cannot run adds one expected
  // failure.
  struct Step {
    ScriptAction action;
    bool reached;
  } steps[] = {
      {press(d, "OrtViewPickBtn"), true},  // Ort starts selected
      {typing(d, "SecVNameInput", "a-a", InputEvent::activate), false},
      {act(ScriptActionKind::tab_choose, d, "MainTab", "Sec"), true},
      {typing(d, "SecVNameInput", "a-a", InputEvent::activate), true},
      {press(d, "OrtViewPickBtn"), false},
      {to_ort, true},
      {press(d, "OrtViewPickBtn"), true},
  };
  int failures_expected = 0;
  // All steps are queued before the activation, and counted on the way.
  for (const Step& step : steps) {
    yrlhost::script_push(step.action);
    if (!step.reached) ++failures_expected;
  }
  yrlhost::script_push(press(d, "Close"));
  EXPECT_EQ(activate(d), -1);
  // The pick button ran on the first step and on the last, while Ort was selected. In between, Sec
  // was selected and the press was refused.
  EXPECT_EQ(pick.calls, 2);
  EXPECT_EQ(named.calls, 1);
  std::vector<std::string> failures = yrlhost::script_take_failures();
  ASSERT_EQ(failures.size(), static_cast<std::size_t>(failures_expected));
  // The first failure is the typing into SecVNameInput while Ort was selected. Its message names
  // the page and the tab.
  EXPECT_NE(failures[0].find("page \"Sec\" of tab \"MainTab\" is not the selected page"), std::string::npos)
      << failures[0];
  EXPECT_NE(failures[1].find("page \"Ort\""), std::string::npos) << failures[1];
}

// ---- Functions that take or give host arrays and strings ------------------------------

class UiArrays : public Ui {
 protected:
  // A VynArray of narrow strings, as the plug-in fills one.
  VynArray names(const std::vector<std::string>& texts) {
    // Built by the host, so the array and its strings are freed through vynarray_free in
    // arrays_free.
    VynArray array = yrlhost::host_string_vynarray_make(texts);
    // Recorded so that arrays_free, or the teardown after it, frees each array once.
    name_arrays_.push_back(array);
    return array;
  }
  // A VynArray of wide strings (VynWchar* elements).
  VynArray labels(const std::vector<std::u16string>& texts) {
    // Each element is the size of a VynWchar pointer and holds the address of the caller's
    // u16string text, so those strings must outlive every use of the array.
    VynArray array = yrlhost::host_array_make(0, sizeof(VynWchar*));
    for (const std::u16string& text : texts) {
      const VynWchar* element = text.c_str();
      // The address of element is passed, which appends the pointer itself as one element.
      yrlhost::host_array_append(&array, &element, 1);
    }
    arrays_.push_back(array);
    return array;
  }
  // Frees both kinds of arrays and clears the lists, so a test may call it early, before checking
  // live objects, and the teardown then frees nothing twice.
  void arrays_free() {
    for (VynArray array : name_arrays_) vynarray_free(array);
    // The label arrays hold pointers to the test's own strings, so only the array is released.
    for (VynArray& array : arrays_) yrlhost::host_array_release(&array);
    name_arrays_.clear();
    arrays_.clear();
  }
  void TearDown() override {
    arrays_free();
    Ui::TearDown();
  }
  // These arrays hold strings the host made, so vynarray_free releases the strings together with
  // the array.
  std::vector<VynArray> name_arrays_;  // their strings are the host's too
  std::vector<VynArray> arrays_;
};

// Lists and tables: setting names and labels, inserting rows, labelling cells, and user selections
// that reach the list's and table's actions, which read the selection and free what the getters
// gave out.
TEST_F(UiArrays, ListAndTableSelectionReachTheirActions) {
  layout_write("picks", "list SelList\ntable VwTable VwName DtmPlane\npushbutton Close\n");
  ASSERT_EQ(create_own("picks", "picks"), 0);
  const char* d = "picks";
  std::u16string front = yrltest::widen("Front view"), top = yrltest::widen("Top view");
  // The count 2 with three names sets only the first two. EXTRA is therefore no item of the list.
  ASSERT_EQ(UI(VynUIListNamesSet)(1, d, "SelList", 2, names({"FRONT", "TOP", "EXTRA"})), 0);
  ASSERT_EQ(UI(VynUIListLabelsSet)(1, d, "SelList", 2, labels({front, top})), 0);
  // A count larger than the array's two elements is refused.
  EXPECT_EQ(UI(VynUIListNamesSet)(1, d, "SelList", 4, names({"A", "B"})), VYN_TK_BAD_INPUTS);
  EXPECT_EQ(yrlhost::ui_component(d, "SelList")->labels, (std::vector<std::string>{"Front view", "Top view"}));
  char row0[] = "Row0", row1[] = "Row1", row2[] = "Row2";
  char* first[] = {row0, row2};
  char* middle[] = {row1};
  // A null position inserts at the start, giving Row0 and Row2.
  ASSERT_EQ(UI(VynUITableRowsInsert)(1, d, "VwTable", nullptr, 2, first), 0);
  // The row is inserted after the named one, so Row1 goes between Row0 and Row2.
  ASSERT_EQ(UI(VynUITableRowsInsert)(1, d, "VwTable", "Row0", 1, middle), 0);
  // Inserting after a row that does not exist reports not found.
  EXPECT_EQ(UI(VynUITableRowsInsert)(1, d, "VwTable", "Row9", 1, middle), VYN_TK_E_NOT_FOUND);
  EXPECT_EQ(yrlhost::ui_component(d, "VwTable")->rows, (std::vector<std::string>{"Row0", "Row1", "Row2"}));
  std::u16string label = yrltest::widen("FRONT");
  ASSERT_EQ(UI(VynUITableCellLabelSet)(1, d, "VwTable", "Row1", "VwName", label.c_str()), 0);
  // A column the table does not have reports not found.
  EXPECT_EQ(UI(VynUITableCellLabelSet)(1, d, "VwTable", "Row1", "Nope", label.c_str()), VYN_TK_E_NOT_FOUND);

  std::vector<std::string> list_seen, table_seen;
  std::string focus;
  Hook list_hook, table_hook, close;
  list_hook.run = [&](const std::string& dialog, const std::string& component) {
    int count = 0;
    char** selected = nullptr;
    // The names come back as a host string array, which has to be freed with its count.
    ASSERT_EQ(UI(VynUIListSelectednamesGet)(1, dialog.c_str(), component.c_str(), &count, &selected), 0);
    list_seen.assign(selected, selected + count);
    string_array_free(selected, count);
  };
  table_hook.run = [&](const std::string& dialog, const std::string& component) {
    int count = 0;
    char** selected = nullptr;
    ASSERT_EQ(UI(VynUITableSelectednamesGet)(1, dialog.c_str(), component.c_str(), &count, &selected), 0);
    table_seen.assign(selected, selected + count);
    char* row = nullptr;
    char* column = nullptr;
    // The focus cell comes back as two separate host strings, each freed with string_free.
    ASSERT_EQ(UI(VynUITableFocusCellGet)(1, dialog.c_str(), component.c_str(), &row, &column), 0);
    focus = std::string(row) + ":" + column;
    string_array_free(selected, count);
    string_free(row);
    string_free(column);
  };
  ASSERT_EQ(UI(VynUIListSelectActionSet)(1, d, "SelList", hook_call, &list_hook), 0);
  // Extended lets the list take several names, which list_pick needs.
  ASSERT_EQ(UI(VynUIListSelectionpolicySet)(1, d, "SelList", yrlhost::ui_list_policy_extended), 0);
  ASSERT_EQ(UI(VynUITableSelectActionSet)(1, d, "VwTable", hook_call, &table_hook), 0);
  exit_on_press(d, "Close", close, -1);

  ScriptAction list_pick = act(ScriptActionKind::list_select, d, "SelList");
  // Names are kept in the order the user selected them, TOP before FRONT.
  list_pick.names = {"TOP", "FRONT"};
  ScriptAction list_bad = list_pick;
  list_bad.names = {"EXTRA"};  // dropped from the names: only two were set
  ScriptAction table_pick = act(ScriptActionKind::table_select, d, "VwTable");
  // A name without a colon selects a whole row. "row:column" selects a single cell.
  table_pick.names = {"Row2", "Row1:DtmPlane"};
  ScriptAction table_bad = table_pick;
  // Other is no column of the table, so this selection is refused.
  table_bad.names = {"Row1:Other"};
  for (const ScriptAction& action : {list_pick, list_bad, table_pick, table_bad, press(d, "Close")})
    yrlhost::script_push(action);
  EXPECT_EQ(activate(d), -1);
  EXPECT_EQ(list_seen, (std::vector<std::string>{"TOP", "FRONT"}));
  // The getter answers in row and column pairs. The whole row Row2 comes back with the first
  // column, VwName.
  EXPECT_EQ(table_seen, (std::vector<std::string>{"Row2", "VwName", "Row1", "DtmPlane"}));
  // The focus cell is the last cell selected.
  EXPECT_EQ(focus, "Row1:DtmPlane");
  // The two failures are list_bad and table_bad.
  EXPECT_EQ(yrlhost::script_take_failures().size(), 2u);
  arrays_free();
  // Once the test arrays are freed, no host strings or string arrays may remain, which shows that
  // each hook freed what its getters gave out.
  EXPECT_EQ(yrlhost::live_object_count(yrlhost::LiveKind::string), 0u);
  EXPECT_EQ(yrlhost::live_object_count(yrlhost::LiveKind::string_array), 0u);
}

// What a dialog's tables show goes into the events when the dialog is shown, and again
// after each of the user's actions that changed it (a validation dialog's verdict after
// a repair): each row's labelled cells in column order.
TEST_F(Ui, ATablesContentIsReportedWhenShownAndWhenAnActionChangesIt) {
  // The Num column never gets a label, so the report leaves it out.
  layout_write("verdict", "table Rules Num Rule Result\npushbutton Fix\npushbutton Same\npushbutton Close\n");
  ASSERT_EQ(create_own("verdict", "verdict"), 0);
  const char* d = "verdict";
  char gap[] = "Gap", cross[] = "Cross";
  char* rows[] = {gap, cross};
  ASSERT_EQ(UI(VynUITableRowsInsert)(1, d, "Rules", nullptr, 2, rows), 0);
  // Every call labels a cell of the Rules table and expects success.
  auto label_set = [d](const char* row, const char* column, const char* text) {
    std::u16string wide_text = yrltest::widen(text);
    EXPECT_EQ(UI(VynUITableCellLabelSet)(1, d, "Rules", row, column, wide_text.c_str()), 0);
  };
  label_set("Gap", "Rule", "Closed Loop");
  label_set("Gap", "Result", "Failure");
  label_set("Cross", "Rule", "Intersecting");
  Hook fix, same, close;
  fix.run = [&](const std::string&, const std::string&) { label_set("Gap", "Result", "Success"); };
  // This sets the label the cell already holds, so the table does not change and no new report is
  // made.
  same.run = [&](const std::string&, const std::string&) { label_set("Gap", "Result", "Success"); };
  ASSERT_EQ(UI(VynUIPushbuttonActivateActionSet)(1, d, "Fix", hook_call, &fix), 0);
  ASSERT_EQ(UI(VynUIPushbuttonActivateActionSet)(1, d, "Same", hook_call, &same), 0);
  exit_on_press(d, "Close", close, -1);
  for (const char* button : {"Fix", "Same", "Close"}) yrlhost::script_push(press(d, button));
  // Only events from this activation are looked at.
  const std::size_t before = yrlhost::host_events().size();
  EXPECT_EQ(activate(d), -1);
  std::vector<std::string> tables;
  for (std::size_t i = before; i < yrlhost::host_events().size(); ++i)
    if (yrlhost::host_events()[i].find(" table ") != std::string::npos) tables.push_back(yrlhost::host_events()[i]);
  // One report when the dialog is shown and one after Fix. Same and Close change nothing. Cells
  // are joined with " / " and rows with "; ", in row order.
  EXPECT_EQ(tables, (std::vector<std::string>{"dialog verdict table Rules: Closed Loop / Failure; Intersecting",
                                              "dialog verdict table Rules: Closed Loop / Success; Intersecting"}));
}

// A list that takes one name at a time (single, browse) refuses a user's or the
// plug-in's selection of several; multiple and extended take any number.
TEST_F(UiArrays, AListsSelectionPolicyIsEnforced) {
  // SelList has no policy flag and takes the default, single. List1 is given policy 2.
  layout_write("lists", "list SelList A B C\nlist List1 A B C @policy=2\npushbutton Close\n");
  ASSERT_EQ(create_own("lists", "lists"), 0);
  const char* d = "lists";
  // A list without @policy starts as single.
  EXPECT_EQ(yrlhost::ui_component(d, "SelList")->selection_policy, yrlhost::ui_list_policy_single);
  EXPECT_EQ(yrlhost::ui_component(d, "List1")->selection_policy, yrlhost::ui_list_policy_multiple);
  Hook close;
  exit_on_press(d, "Close", close, -1);
  auto word = [](auto value) { return reinterpret_cast<VynWord>(value); };
  // A catalogue row taking words. A count of 0 with a null array clears the selection.
  auto select_names = [&](int count, VynArray array) {  // a catalogue row, taking words
    return UI(VynUIListSelectednamesSet)(1, word(d), word("SelList"), count, word(array));
  };
  struct Case {
    int policy;
    std::vector<std::string> names;
    bool taken;
  } cases[] = {
      {0, {"A"}, true}, {0, {"A", "B"}, false}, {1, {"B", "C"}, false}, {1, {}, true},
      {2, {"A", "C"}, true}, {3, {"C", "B", "A"}, true}, {3, {"B"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.policy);
    ASSERT_EQ(UI(VynUIListSelectionpolicySet)(1, d, "SelList", c.policy), 0);
    // Each case starts from an empty selection, so a refused user selection leaves selected empty.
    ASSERT_EQ(select_names(0, nullptr), 0);
    ScriptAction choose = act(ScriptActionKind::list_select, d, "SelList");
    choose.names = c.names;
    yrlhost::script_push(choose);
    yrlhost::script_push(press(d, "Close"));
    EXPECT_EQ(activate(d), -1);
    // A refused selection records one failure and changes nothing.
    EXPECT_EQ(yrlhost::script_take_failures().size(), c.taken ? 0u : 1u);
    EXPECT_EQ(yrlhost::ui_component(d, "SelList")->selected,
              c.taken ? c.names : std::vector<std::string>{});
    // The plug-in's own setter follows the same rule: two names are taken only under a policy that
    // takes many.
    EXPECT_EQ(select_names(2, names({"A", "B"})),
              yrlhost::ui_list_policy_takes_many(c.policy) ? 0 : VYN_TK_BAD_INPUTS);
  }
  // Down to one at a time: the first selected name stays.
  ASSERT_EQ(select_names(2, names({"C", "A"})), 0);
  // Moving to a one-at-a-time policy keeps only the first selected name.
  ASSERT_EQ(UI(VynUIListSelectionpolicySet)(1, d, "SelList", yrlhost::ui_list_policy_browse), 0);
  EXPECT_EQ(yrlhost::ui_component(d, "SelList")->selected, std::vector<std::string>{"C"});
  // Policies outside 0 to 3 are refused, and the policy already set stays.
  EXPECT_EQ(UI(VynUIListSelectionpolicySet)(1, d, "SelList", 4), VYN_TK_BAD_INPUTS);
  EXPECT_EQ(UI(VynUIListSelectionpolicySet)(1, d, "SelList", -1), VYN_TK_BAD_INPUTS);
  EXPECT_EQ(yrlhost::ui_component(d, "SelList")->selection_policy, yrlhost::ui_list_policy_browse);
}

// Selected names must be items of the component. Getters return them in host memory the test must
// free, and every array, string and string array must be gone at the end.
TEST_F(UiArrays, SelectedNamesMustBeItemsAndComeBackAsFreeableStrings) {
  ASSERT_EQ(create("yrlpreferences", "yrlpreferences"), 0);
  const char* d = "yrlpreferences";
  // second_angle is not one of the group's items, so it is reported as not found.
  EXPECT_EQ(UI(VynUIRadiogroupSelectednamesSet)(1, d, "r_yrl_drawing_proj_system", 1, names({"second_angle"})),
            VYN_TK_E_NOT_FOUND);
  ASSERT_EQ(UI(VynUIRadiogroupSelectednamesSet)(1, d, "r_yrl_drawing_proj_system", 1, names({"first_angle"})), 0);
  // A count larger than the array is refused.
  EXPECT_EQ(UI(VynUIRadiogroupSelectednamesSet)(1, d, "r_yrl_drawing_proj_system", 2, names({"first_angle"})),
            VYN_TK_BAD_INPUTS);
  int count = 0;
  char** selected = nullptr;
  // A radio group gives its selection as a char** string array.
  ASSERT_EQ(UI(VynUIRadiogroupSelectednamesGet)(1, d, "r_yrl_drawing_proj_system", &count, &selected), 0);
  ASSERT_EQ(count, 1);
  EXPECT_STREQ(selected[0], "first_angle");
  string_array_free(selected, count);

  // New buttons (a catalogue row, taking words) keep one of them chosen.
  auto word = [](auto value) { return reinterpret_cast<VynWord>(value); };
  // Replacing a radio group's items selects the first new one, since a radio group always has one
  // chosen.
  ASSERT_EQ(UI(VynUIRadiogroupNamesSet)(1, word(d), word("r_yrl_drawing_proj_system"), 2,
                                        word(names({"left", "right"}))),
            0);
  EXPECT_EQ(yrlhost::ui_component(d, "r_yrl_drawing_proj_system")->selected, std::vector<std::string>{"left"});

  ASSERT_EQ(UI(VynUIInputpanelStringSet)(1, d, "i_yrl_layer_prefix", "ABC_"), 0);
  char* text = nullptr;
  // The text comes back as a fresh host string, freed with string_free.
  ASSERT_EQ(UI(VynUIInputpanelStringGet)(1, d, "i_yrl_layer_prefix", &text), 0);
  EXPECT_STREQ(text, "ABC_");
  string_free(text);

  layout_write("menus", "optionmenu depth_type_list\ntab MainTab Ortho Section\n");
  ASSERT_EQ(create_own("menus", "menus"), 0);
  std::u16string blind = yrltest::widen("Blind"), thru = yrltest::widen("Thru All");
  // Names and labels go in separate calls, matched by position: All carries the label "Thru All".
  ASSERT_EQ(UI(VynUIOptionmenuNamesSet)(1, "menus", "depth_type_list", 2, names({"Blind", "All"})), 0);
  ASSERT_EQ(UI(VynUIOptionmenuLabelsSet)(1, "menus", "depth_type_list", 2, labels({blind, thru})), 0);
  ASSERT_EQ(UI(VynUIOptionmenuSelectednamesSet)(1, "menus", "depth_type_list", 1, names({"All"})), 0);
  VynWchar* value = nullptr;
  // ValueGet answers with the label of the selected name, not the name itself.
  ASSERT_EQ(UI(VynUIOptionmenuValueGet)(1, "menus", "depth_type_list", &value), 0);
  EXPECT_EQ(std::u16string(value), thru);
  VynArray chosen = nullptr;
  // Unlike the radio group, an option menu gives its selection as a VynArray, freed with
  // vynarray_free.
  ASSERT_EQ(UI(VynUIOptionmenuSelectednamesGet)(1, "menus", "depth_type_list", &count, &chosen), 0);
  EXPECT_EQ(yrlhost::host_string_vynarray_read(chosen), std::vector<std::string>{"All"});
  vynarray_free(chosen);
  // The tab's selected page is set from a host array and read back the same way.
  ASSERT_EQ(UI(VynUITabSelectednamesSet)(1, "menus", "MainTab", 1, names({"Section"})), 0);
  ASSERT_EQ(UI(VynUITabSelectednamesGet)(1, "menus", "MainTab", &count, &chosen), 0);
  EXPECT_EQ(yrlhost::host_string_vynarray_read(chosen), std::vector<std::string>{"Section"});
  vynarray_free(chosen);

  arrays_free();
  // All three live-object kinds must be back at 0 once the test arrays are freed.
  for (auto kind : {yrlhost::LiveKind::string, yrlhost::LiveKind::string_array, yrlhost::LiveKind::array})
    EXPECT_EQ(yrlhost::live_object_count(kind), 0u) << yrlhost::live_kind_name(kind);
}

// A component copied into a table cell belongs to the table's dialog, can be reached there by its
// new name, and goes away when its cell component or its row is deleted.
TEST_F(Ui, ACopiedCellComponentBelongsToTheTablesDialog) {
  layout_write("parts", "table PSTable PartName ViewsMapped Active\npushbutton OK\n");
  layout_write("chk", "checkbutton ActiveBtn\n");
  ASSERT_EQ(create_own("parts", "parts"), 0);
  ASSERT_EQ(create_own("chk", "chk"), 0);
  char row0[] = "Row0", row1[] = "Row1";
  char* rows[] = {row0, row1};
  ASSERT_EQ(UI(VynUITableRowsInsert)(1, "parts", "PSTable", nullptr, 2, rows), 0);
  // The row and the source component must exist, or the copy reports not found.
  EXPECT_EQ(UI(VynUITableCellComponentCopy)(1, "parts", "PSTable", "Row9", "Active", "chk", "ActiveBtn", "P1"),
            VYN_TK_E_NOT_FOUND);
  EXPECT_EQ(UI(VynUITableCellComponentCopy)(1, "parts", "PSTable", "Row0", "Active", "chk", "Nothing", "P1"),
            VYN_TK_E_NOT_FOUND);
  // The new name must be free in the table's dialog: OK is already taken there, so the copy
  // reports VYN_TK_E_FOUND.
  EXPECT_EQ(UI(VynUITableCellComponentCopy)(1, "parts", "PSTable", "Row0", "Active", "chk", "ActiveBtn", "OK"),
            VYN_TK_E_FOUND);
  ASSERT_EQ(UI(VynUITableCellComponentCopy)(1, "parts", "PSTable", "Row0", "Active", "chk", "ActiveBtn", "PRT1"), 0);
  ASSERT_EQ(UI(VynUITableCellComponentCopy)(1, "parts", "PSTable", "Row1", "Active", "chk", "ActiveBtn", "PRT2"), 0);
  // Destroying the source dialog leaves the copies in parts.
  ASSERT_EQ(UI(VynUIDialogDestroy)(1, "chk"), 0);

  Hook toggled, ok;
  // The action is set on the copy's own name in the table's dialog.
  ASSERT_EQ(UI(VynUICheckbuttonActivateActionSet)(1, "parts", "PRT2", hook_call, &toggled), 0);
  exit_on_press("parts", "OK", ok, 0);
  yrlhost::script_push(act(ScriptActionKind::check_toggle, "parts", "PRT2"));
  yrlhost::script_push(press("parts", "OK"));
  EXPECT_EQ(activate("parts"), 0);
  EXPECT_EQ(toggled.seen, std::vector<std::string>{"parts/PRT2"});
  std::optional<yrlhost::UiComponent> copy = yrlhost::ui_component("parts", "PRT2");
  EXPECT_TRUE(copy->checked);
  // The copy's parent is the table, and the cell records the copy's name.
  EXPECT_EQ(copy->parent, "PSTable");
  EXPECT_EQ(yrlhost::ui_component("parts", "PSTable")->cells.at({"Row1", "Active"}).component, "PRT2");

  // Deleting the cell's component or its row takes the copy out of the dialog.
  ASSERT_EQ(UI(VynUITableCellComponentDelete)(1, "parts", "PSTable", "Row0", "Active"), 0);
  EXPECT_FALSE(yrlhost::ui_component("parts", "PRT1"));
  EXPECT_EQ(UI(VynUITableCellComponentDelete)(1, "parts", "PSTable", "Row0", "Active"), VYN_TK_E_NOT_FOUND);
  char* doomed[] = {row1};
  // Deleting a row removes the copies in its cells. Deleting it again reports not found.
  ASSERT_EQ(UI(VynUITableRowsDelete)(1, "parts", "PSTable", 1, doomed), 0);
  EXPECT_FALSE(yrlhost::ui_component("parts", "PRT2"));
  EXPECT_EQ(yrlhost::ui_component("parts", "PSTable")->rows, std::vector<std::string>{"Row0"});
  EXPECT_EQ(UI(VynUITableRowsDelete)(1, "parts", "PSTable", 1, doomed), VYN_TK_E_NOT_FOUND);
}

// A table copied into a cell does not own the components in the original's cells.
TEST_F(Ui, ACopiedTableLeavesTheOriginalsCellComponentsAlone) {
  // Box is copied into a cell of Inner, and Inner is then copied, cells and all, into a cell of
  // Outer as InnerCopy.
  layout_write("nest", "table Inner Col\ntable Outer Col\ncheckbutton Box\n");
  ASSERT_EQ(create_own("nest", "nest"), 0);
  char row[] = "R";
  char* rows[] = {row};
  ASSERT_EQ(UI(VynUITableRowsInsert)(1, "nest", "Inner", nullptr, 1, rows), 0);
  ASSERT_EQ(UI(VynUITableRowsInsert)(1, "nest", "Outer", nullptr, 1, rows), 0);
  ASSERT_EQ(UI(VynUITableCellComponentCopy)(1, "nest", "Inner", "R", "Col", "nest", "Box", "InnerBox"), 0);
  ASSERT_EQ(UI(VynUITableCellComponentCopy)(1, "nest", "Outer", "R", "Col", "nest", "Inner", "InnerCopy"), 0);

  // Deleting the copy's row must not remove InnerBox, which still belongs to the original Inner's
  // cell.
  ASSERT_EQ(UI(VynUITableRowsDelete)(1, "nest", "InnerCopy", 1, rows), 0);
  EXPECT_TRUE(yrlhost::ui_component("nest", "InnerBox"));
  EXPECT_EQ(yrlhost::ui_component("nest", "Inner")->cells.at({"R", "Col"}).component, "InnerBox");
}

// ---- Keyboard focus -------------------------------------------------------------------

// A field typed into holds the keyboard focus until the user acts elsewhere: each action
// that takes the focus runs the field's focus-out action once, before the action itself;
// typing into the field again, or a check, leaves it there.
TEST_F(UiArrays, AnActionElsewhereTakesTheFocusFromATypedField) {
  // One component of every kind whose action can take the focus from a field, plus a second field
  // and a Close button.
  layout_write("focus",
               "inputpanel Field\ninputpanel Other\npushbutton Go\ncheckbutton Check\n"
               "radiogroup Radio A B\noptionmenu Menu A B\ntab Tab P Q\nlayout P @in=Tab\nlayout Q @in=Tab\n"
               "list List A B\ntable Table Col\npushbutton Close\n");
  // Each row starts by typing 0.5 into Field with Enter, then runs its own actions and, unless its
  // last action is the close box, presses Close.
  struct Row {
    const char* what;
    std::vector<ScriptAction> actions;  // after typing 0.5 into Field with Enter
    std::vector<std::string> order;     // what the actions called, in order
    double left_with;                   // the value Field's focus-out read
  };
  const char* d = "focus";
  ScriptAction list = act(ScriptActionKind::list_select, d, "List");
  list.names = {"B"};
  ScriptAction table = act(ScriptActionKind::table_select, d, "Table");
  table.names = {"Row0"};
  // A mouse box with button 1 and a given start corner. Enter on Field answers it through
  // VynMouseBoxInput.
  ScriptAction box = act(ScriptActionKind::mouse_box, "");
  box.button = 1;
  box.has_start = true;
  box.corner[0] = box.corner[1] = 1;
  // The check says where it ran, among the actions.
  std::vector<std::string>* order_now = nullptr;
  ScriptAction check = act(ScriptActionKind::check, "");
  check.run = [&order_now] { order_now->push_back("check"); };
  // In every row, "focus out" comes right after Enter and before whatever takes the focus.
  // left_with is 0.75 only where the field was typed into again.
  const std::vector<Row> rows = {
      {"press", {press(d, "Go")}, {"Enter", "focus out", "Go", "Close"}, 0.5},
      {"toggle", {act(ScriptActionKind::check_toggle, d, "Check")}, {"Enter", "focus out", "Check", "Close"}, 0.5},
      {"radio", {act(ScriptActionKind::radio_choose, d, "Radio", "B")}, {"Enter", "focus out", "Radio", "Close"}, 0.5},
      {"option", {act(ScriptActionKind::option_choose, d, "Menu", "B")}, {"Enter", "focus out", "Menu", "Close"}, 0.5},
      {"tab", {act(ScriptActionKind::tab_choose, d, "Tab", "Q")}, {"Enter", "focus out", "Tab", "Close"}, 0.5},
      {"list", {list}, {"Enter", "focus out", "List", "Close"}, 0.5},
      {"table", {table}, {"Enter", "focus out", "Table", "Close"}, 0.5},
      // The other field takes the focus in turn, and loses it to Close.
      {"type elsewhere", {typing(d, "Other", "7", InputEvent::none)}, {"Enter", "focus out", "Other", "Close"}, 0.5},
      {"close box", {act(ScriptActionKind::close_box, d)}, {"Enter", "focus out", "close box"}, 0.5},
      // Enter asks for a mouse pick: the pick takes the focus.
      {"pick", {act(ScriptActionKind::mouse_pick, "")}, {"Enter", "focus out", "mouse", "Close"}, 0.5},
      {"box", {box}, {"Enter", "focus out", "box", "Close"}, 0.5},
      // Not leaving: typing into the field again, and a check; Close takes the focus.
      {"type again", {typing(d, "Field", "0.75", InputEvent::none)}, {"Enter", "focus out", "Close"}, 0.75},
      {"check", {check}, {"Enter", "check", "focus out", "Close"}, 0.5},
      // focusout leaves at once, and once: the press after it finds no focus to take.
      {"focusout, then press", {typing(d, "Field", "0.75", InputEvent::focus_out), press(d, "Go")},
       {"Enter", "focus out", "Go", "Close"}, 0.75},
  };
  // Each row gets a fresh dialog, which is destroyed at the end of the loop, so the rows share no
  // state.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ASSERT_EQ(create_own(d, "focus"), 0);
    char row0[] = "Row0";
    char* rows_in[] = {row0};
    // The table needs a row so that the table selection of Row0 can be taken.
    ASSERT_EQ(UI(VynUITableRowsInsert)(1, d, "Table", nullptr, 1, rows_in), 0);
    std::vector<std::string> order;
    order_now = &order;
    double seen = 0;
    Hook left, acted, entered, closing;
    left.run = [&](const std::string& dialog, const std::string& component) {
      order.push_back("focus out");
      EXPECT_EQ(UI(VynUIInputpanelDoubleGet)(1, dialog.c_str(), component.c_str(), &seen), 0);
    };
    acted.run = [&](const std::string&, const std::string& component) { order.push_back(component); };
    // Enter on the field asks for a mouse pick, or a box, when the row gives one.
    entered.run = [&](const std::string&, const std::string&) {
      order.push_back("Enter");
      // The box is read during Enter, so the box action in the script is used up there. The pick
      // below works the same way.
      if (row.actions.front().kind == ScriptActionKind::mouse_box) {
        double corners[6];
        EXPECT_EQ(UI(VynMouseBoxInput)(1, nullptr, corners), 0);
        order.push_back("box");
      }
      if (row.actions.front().kind != ScriptActionKind::mouse_pick) return;
      int button = 0;
      double point[3];
      EXPECT_EQ(UI(VynMousePickGet)(1, 0, &button, point), 0);
      order.push_back("mouse");
    };
    // Used both for the Close button and the dialog's close box. An empty component name tells the
    // two apart.
    closing.run = [&](const std::string& dialog, const std::string& component) {
      order.push_back(component.empty() ? "close box" : component);
      UI(VynUIDialogExit)(1, dialog.c_str(), 0);
    };
    ASSERT_EQ(UI(VynUIInputpanelFocusoutActionSet)(1, d, "Field", hook_call, &left), 0);
    ASSERT_EQ(UI(VynUIInputpanelActivateActionSet)(1, d, "Field", hook_call, &entered), 0);
    ASSERT_EQ(UI(VynUIPushbuttonActivateActionSet)(1, d, "Go", hook_call, &acted), 0);
    ASSERT_EQ(UI(VynUICheckbuttonActivateActionSet)(1, d, "Check", hook_call, &acted), 0);
    ASSERT_EQ(UI(VynUIRadiogroupSelectActionSet)(1, d, "Radio", hook_call, &acted), 0);
    ASSERT_EQ(UI(VynUIOptionmenuSelectActionSet)(1, d, "Menu", hook_call, &acted), 0);
    ASSERT_EQ(UI(VynUITabSelectActionSet)(1, d, "Tab", hook_call, &acted), 0);
    ASSERT_EQ(UI(VynUIListSelectActionSet)(1, d, "List", hook_call, &acted), 0);
    ASSERT_EQ(UI(VynUITableSelectActionSet)(1, d, "Table", hook_call, &acted), 0);
    // Other's focus-out records "Other", so in the "type elsewhere" row that entry comes from
    // Other losing the focus to Close.
    ASSERT_EQ(UI(VynUIInputpanelFocusoutActionSet)(1, d, "Other", hook_call, &acted), 0);
    ASSERT_EQ(UI(VynUIPushbuttonActivateActionSet)(1, d, "Close", hook_call, &closing), 0);
    ASSERT_EQ(UI(VynUIDialogCloseActionSet)(1, d, hook_call, &closing), 0);

    yrlhost::script_push(typing(d, "Field", "0.5", InputEvent::activate));
    for (const ScriptAction& action : row.actions) yrlhost::script_push(action);
    // A close box already exits the dialog, so Close is pushed only when the row does not end with
    // one.
    if (row.actions.back().kind != ScriptActionKind::close_box) yrlhost::script_push(press(d, "Close"));
    EXPECT_EQ(activate(d), 0);
    EXPECT_EQ(order, row.order);
    // seen is the value Field held when its focus-out read it.
    EXPECT_EQ(seen, row.left_with);
    EXPECT_TRUE(yrlhost::script_take_failures().empty());
    ASSERT_EQ(UI(VynUIDialogDestroy)(1, d), 0);
  }
}

// The field's dialog leaving the screen drops the focus without its action: an action
// after it, in another dialog, runs no focus-out of a dialog that is gone.
TEST_F(Ui, AFieldOfAClosedDialogHoldsNoFocus) {
  // The same layout backs two dialogs, first and second, one after the other.
  layout_write("focus", "inputpanel Field\npushbutton Close\n");
  ASSERT_EQ(create_own("first", "focus"), 0);
  Hook left, closing;
  ASSERT_EQ(UI(VynUIInputpanelFocusoutActionSet)(1, "first", "Field", hook_call, &left), 0);
  exit_on_press("first", "Close", closing, 0);
  // Enter exits the dialog: nothing took the focus from the field before it went.
  Hook entered;
  // Enter exits the dialog straight away, while the field still holds the focus.
  entered.run = [](const std::string& dialog, const std::string&) { UI(VynUIDialogExit)(1, dialog.c_str(), 0); };
  ASSERT_EQ(UI(VynUIInputpanelActivateActionSet)(1, "first", "Field", hook_call, &entered), 0);
  yrlhost::script_push(typing("first", "Field", "1", InputEvent::activate));
  EXPECT_EQ(activate("first"), 0);
  ASSERT_EQ(create_own("second", "focus"), 0);
  Hook second_closing;
  exit_on_press("second", "Close", second_closing, 0);
  // The press in the second dialog must not run the focus-out of the field in first.
  yrlhost::script_push(press("second", "Close"));
  EXPECT_EQ(activate("second"), 0);
  // The focus-out never ran: the focus was dropped with the dialog.
  EXPECT_EQ(left.calls, 0);
  EXPECT_TRUE(yrlhost::script_take_failures().empty());
}

// Nested dialogs: a field's Enter opens a dialog of its own; the user's first action
// there takes the focus from the field below (its focus-out runs once, before that
// action), the nested dialog's field holds it in turn and loses it to its OK, and the
// outer dialog's Close finds no focus left to take.
TEST_F(Ui, TheFocusMovesIntoANestedDialogOnce) {
  // One layout backs both dialogs, and each gets its own focus-out and Close actions.
  layout_write("focus", "inputpanel Field\npushbutton Close\n");
  ASSERT_EQ(create_own("outer", "focus"), 0);
  std::vector<std::string> order;
  Hook outer_left, inner_left, entered, outer_closing, inner_closing;
  outer_left.run = [&](const std::string&, const std::string&) { order.push_back("outer focus out"); };
  inner_left.run = [&](const std::string&, const std::string&) { order.push_back("inner focus out"); };
  inner_closing.run = [&](const std::string& dialog, const std::string&) {
    order.push_back("inner Close");
    UI(VynUIDialogExit)(1, dialog.c_str(), 0);
  };
  outer_closing.run = [&](const std::string& dialog, const std::string&) {
    order.push_back("outer Close");
    UI(VynUIDialogExit)(1, dialog.c_str(), 0);
  };
  // Enter on the outer field opens the inner dialog and activates it, so the inner activation runs
  // inside the outer Enter action.
  entered.run = [&](const std::string&, const std::string&) {
    order.push_back("Enter");
    ASSERT_EQ(create_own("inner", "focus"), 0);
    ASSERT_EQ(UI(VynUIInputpanelFocusoutActionSet)(1, "inner", "Field", hook_call, &inner_left), 0);
    ASSERT_EQ(UI(VynUIPushbuttonActivateActionSet)(1, "inner", "Close", hook_call, &inner_closing), 0);
    EXPECT_EQ(activate("inner"), 0);
    EXPECT_EQ(UI(VynUIDialogDestroy)(1, "inner"), 0);
  };
  ASSERT_EQ(UI(VynUIInputpanelFocusoutActionSet)(1, "outer", "Field", hook_call, &outer_left), 0);
  ASSERT_EQ(UI(VynUIInputpanelActivateActionSet)(1, "outer", "Field", hook_call, &entered), 0);
  ASSERT_EQ(UI(VynUIPushbuttonActivateActionSet)(1, "outer", "Close", hook_call, &outer_closing), 0);
  yrlhost::script_push(typing("outer", "Field", "1", InputEvent::activate));
  // Typing into the inner field is the first action inside, so the outer field's focus-out runs
  // before it, and the inner field then holds the focus.
  yrlhost::script_push(typing("inner", "Field", "2", InputEvent::none));
  yrlhost::script_push(press("inner", "Close"));
  yrlhost::script_push(press("outer", "Close"));
  EXPECT_EQ(activate("outer"), 0);
  // The inner field's focus-out runs before its Close, and the outer Close runs no second outer
  // focus-out.
  EXPECT_EQ(order, (std::vector<std::string>{"Enter", "outer focus out", "inner focus out", "inner Close",
                                             "outer Close"}));
  EXPECT_TRUE(yrlhost::script_take_failures().empty());
}

// A field that the plug-in hides (or disables) after the user typed into it has lost the
// keyboard focus as a real dialog's would: its focus-out action runs once, before the
// user's next action, and reads what was typed.
TEST_F(Ui, AFieldHiddenAfterTypingLeavesBeforeTheNextAction) {
  // Field sits inside Lay, so disabling the layout puts it out of reach the same way hiding it
  // does.
  layout_write("focus", "layout Lay\ninputpanel Field @in=Lay\npushbutton Go\npushbutton Close\n");
  // The same steps run once with the field hidden and once with its layout disabled.
  for (bool hide : {true, false}) {
    SCOPED_TRACE(hide);
    ASSERT_EQ(create_own("focus", "focus"), 0);
    std::vector<std::string> order;
    Hook left, entered, went, closing;
    left.run = [&](const std::string& dialog, const std::string& component) {
      double seen = 0;
      EXPECT_EQ(UI(VynUIInputpanelDoubleGet)(1, dialog.c_str(), component.c_str(), &seen), 0);
      // std::to_string prints a double with six digits after the point, hence "0.500000".
      order.push_back("focus out " + std::to_string(seen));
    };
    entered.run = [&](const std::string& dialog, const std::string&) {
      order.push_back("Enter");
      auto word = [](const char* text) { return reinterpret_cast<VynWord>(text); };
      // The plug-in puts the field out of reach inside its own Enter action, after the text has
      // been set.
      if (hide) {
        EXPECT_EQ(UI(VynUIInputpanelHide)(1, word(dialog.c_str()), word("Field")), 0);
      } else {
        EXPECT_EQ(UI(VynUILayoutDisable)(1, word(dialog.c_str()), word("Lay")), 0);
      }
    };
    went.run = [&](const std::string&, const std::string&) { order.push_back("Go"); };
    ASSERT_EQ(UI(VynUIInputpanelFocusoutActionSet)(1, "focus", "Field", hook_call, &left), 0);
    ASSERT_EQ(UI(VynUIInputpanelActivateActionSet)(1, "focus", "Field", hook_call, &entered), 0);
    ASSERT_EQ(UI(VynUIPushbuttonActivateActionSet)(1, "focus", "Go", hook_call, &went), 0);
    exit_on_press("focus", "Close", closing, 0);
    yrlhost::script_push(typing("focus", "Field", "0.5", InputEvent::activate));
    yrlhost::script_push(press("focus", "Go"));
    yrlhost::script_push(press("focus", "Close"));
    EXPECT_EQ(activate("focus"), 0);
    // The focus-out runs once, before Go. The Close press that follows adds no entry, because
    // closing's Hook has no order entry and the focus is already gone.
    EXPECT_EQ(order, (std::vector<std::string>{"Enter", "focus out 0.500000", "Go"}));
    EXPECT_TRUE(yrlhost::script_take_failures().empty());
    ASSERT_EQ(UI(VynUIDialogDestroy)(1, "focus"), 0);
  }
}

}  // namespace

// The sources compiled after this one in its batch see none of its macros.
#undef UI

// UI dialogs: creation from layouts, activation with the scripted user inside, exit and
// destruction, and the snapshots that destroyed dialogs leave for tests.
#include <algorithm>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/util/host_arrays.h"
#include "host/api/host_behaviours.h"
#include "host/util/events.h"
#include "host/util/host_testing.h"
#include "host/script/script.h"
#include "host/ui/ui_model.h"
#include "host/util/utf16.h"
#include "platform/w32/codepage.h"

namespace yrlhost {
namespace {

// An open dialog and its activation.
struct OpenDialog {
  // The dialog's state: copied from its layout at creation, then changed by the plug-in and by the
  // scripted user.
  UiDialog dialog;
  // True from the start to the end of VynUIDialogActivate; while it is true the dialog can be
  // neither destroyed nor activated again.
  bool active = false;
  bool exiting = false;  // VynUIDialogExit was called during the activation
  // Set by VynUIDialogExit, or to VYN_TK_USER_ABORT when the script runs dry; VynUIDialogActivate
  // hands it out.
  int exit_status = 0;
};

// Held through unique_ptr so that each OpenDialog keeps its address while other dialogs are
// created or destroyed, and pointers from open_find stay valid.
std::vector<std::unique_ptr<OpenDialog>>& open_dialogs() {
  static std::vector<std::unique_ptr<OpenDialog>> dialogs;
  return dialogs;
}

// Pushed and popped by VynUIDialogActivate, so nested activations stack with the innermost last.
std::vector<std::string>& active_stack() {
  static std::vector<std::string> names;
  return names;
}

// The state each destroyed dialog had when it was destroyed, keyed by name. A later dialog
// destroyed under the same name replaces the entry. In this file only ui_testing_reset clears it.
std::map<std::string, UiDialog>& snapshots() {
  static std::map<std::string, UiDialog> last;
  return last;
}

// The component that holds the keyboard focus (ui.h): empty names for none.
std::pair<std::string, std::string>& focus_holder() {
  static std::pair<std::string, std::string> holder;
  return holder;
}

// Drops the focus, without its action, when dialog holds it.
void focus_drop(const std::string& dialog) {
  // Only the dialog part is compared, so whichever component of that dialog holds the focus loses
  // it.
  if (focus_holder().first == dialog) focus_holder() = {};
}

// Linear search by name; a null name finds nothing.
OpenDialog* open_find(const char* name) {
  if (!name) return nullptr;
  for (auto& open : open_dialogs())
    if (open->dialog.name == name) return open.get();
  return nullptr;
}

// Copies text into a nul-terminated buffer that an action can take as a non-const char pointer, so
// any write through it reaches only the copy.
std::vector<char> modifiable(const std::string& text) {
  std::vector<char> copy(text.begin(), text.end());
  copy.push_back('\0');
  return copy;
}

void close_action_call(const std::string& dialog, const UiAction& close) {
  std::vector<char> name = modifiable(dialog);
  // The close action gets an empty component name.
  std::vector<char> none = modifiable("");
  close.action(name.data(), none.data(), close.app_data);
}

// What a dialog's tables show, by table: each row's cell labels in column order ("/"
// between them, cells without a label left out), rows apart by "; ". The report shows a
// table when the dialog is shown and again whenever the user's action changed it.
std::map<std::string, std::string> tables_shown(const UiDialog& dialog) {
  std::map<std::string, std::string> shown;
  for (const UiComponent& table : dialog.components) {
    // Tables without rows are left out of the map, so they are never reported.
    if (table.kind != UiKind::table || table.rows.empty()) continue;
    std::string text;
    for (const std::string& row : table.rows) {
      std::string cells;
      // Columns follow the table's names. Example: columns {c1, c2}, with row r1 labelled A and B
      // and row r2 labelled only C in c2, give A / B; C.
      for (const std::string& column : table.names) {
        auto cell = table.cells.find({row, column});
        if (cell == table.cells.end() || cell->second.label.empty()) continue;
        cells += (cells.empty() ? "" : " / ") + cell->second.label;
      }
      text += (text.empty() ? "" : "; ") + cells;
    }
    shown[table.name] = text;
  }
  return shown;
}

void tables_report(const UiDialog& dialog, std::map<std::string, std::string>& reported) {
  // reported keeps the last text reported for each table and starts empty for each activation, so
  // a table whose text is empty is never reported. Each change is reported once.
  for (const auto& [table, text] : tables_shown(dialog)) {
    std::string& last = reported[table];
    if (text == last) continue;
    last = text;
    host_event("dialog " + dialog.name + " table " + table + ": " + text);
  }
}

// The component an action names, when the user can reach it: known, of the kind, enabled
// and shown, inside containers that are shown, on the selected page of every tab it sits
// in. Otherwise a script failure and null.
UiComponent* reachable(UiDialog& dialog, const ScriptAction& action, UiKind kind) {
  std::string what = "\"" + script_action_text(action) + "\": ";
  UiComponent* component = ui::component_find(dialog, action.component);
  if (!component) {
    script_fail(what + "dialog \"" + dialog.name + "\" has no component \"" + action.component + "\"");
    return nullptr;
  }
  if (component->kind != kind) {
    script_fail(what + "\"" + action.component + "\" is a " + ui_kind_name(component->kind) +
                ", not a " + ui_kind_name(kind));
    return nullptr;
  }
  if (!component->enabled) {
    script_fail(what + "\"" + action.component + "\" is disabled");
    return nullptr;
  }
  // A hidden container hides what it holds; a disabled layout or table disables it too
  // (a disabled tab only keeps its page, so its pages' components stay usable).
  int depth = 0;
  // Walks from the component up through its parents; the first step checks the component itself.
  for (UiComponent* c = component; c; c = c->parent.empty() ? nullptr : ui::component_find(dialog, c->parent)) {
    // The depth cap ends the walk after 64 steps, so a chain of parents that loops back fails as
    // hidden instead of running without end.
    if (!c->shown || ++depth > 64) {
      script_fail(what + "\"" + c->name + "\" is hidden");
      return nullptr;
    }
    if (!c->enabled && (c->kind == UiKind::layout || c->kind == UiKind::table)) {
      script_fail(what + "\"" + c->name + "\" is disabled");
      return nullptr;
    }
    // A component whose parent is a tab is one of the tab's pages, and it is reachable only while
    // it is the tab's selected item.
    const UiComponent* tab = c->parent.empty() ? nullptr : ui::component_find(dialog, c->parent);
    if (tab && tab->kind == UiKind::tab &&
        std::find(tab->selected.begin(), tab->selected.end(), c->name) == tab->selected.end()) {
      script_fail(what + "page \"" + c->name + "\" of tab \"" + tab->name + "\" is not the selected page");
      return nullptr;
    }
  }
  return component;
}

bool known_items(const ScriptAction& action, const UiComponent& component,
                 const std::vector<std::string>& wanted) {
  // Stops at the first unknown name and reports that name.
  for (const std::string& name : wanted) {
    if (std::find(component.names.begin(), component.names.end(), name) == component.names.end()) {
      script_fail("\"" + script_action_text(action) + "\": \"" + component.name + "\" has no item \"" +
                  name + "\"");
      return false;
    }
  }
  return true;
}

// A table cell the user selects: "row" (its first column) or "row:column".
bool table_cells(const ScriptAction& action, const UiComponent& table, std::vector<std::string>* pairs) {
  for (const std::string& cell : action.names) {
    // The last colon splits the row from the column, so a row name may hold colons and a column
    // name may not. Example: r:1:c2 gives row r:1 and column c2.
    std::size_t colon = cell.rfind(':');
    std::string row = colon == std::string::npos ? cell : cell.substr(0, colon);
    // With no colon the first column is used. A table with no columns gives an empty column, which
    // then fails as unknown.
    std::string column = colon == std::string::npos ? (table.names.empty() ? "" : table.names.front())
                                                    : cell.substr(colon + 1);
    bool row_known = std::find(table.rows.begin(), table.rows.end(), row) != table.rows.end();
    bool column_known = std::find(table.names.begin(), table.names.end(), column) != table.names.end();
    if (!row_known || !column_known) {
      script_fail("\"" + script_action_text(action) + "\": table \"" + table.name + "\" has no cell \"" +
                  row + ":" + column + "\"");
      return false;
    }
    // Cells are stored as flat row and column pairs, the same layout as the table's selected list.
    pairs->push_back(row);
    pairs->push_back(column);
  }
  return true;
}

// Takes one of the user's actions inside the activation of dialog: changes the
// component's state as the user would and calls its action for the event.
void take_action(OpenDialog& open, const ScriptAction& action) {
  UiDialog& dialog = open.dialog;
  std::string what = "\"" + script_action_text(action) + "\"";
  // A check action runs the script's own test and touches no component. Menu and pick actions
  // cannot be taken while a dialog waits.
  switch (action.kind) {
    case ScriptActionKind::check:
      if (action.run) action.run();
      return;
    case ScriptActionKind::menu_press:
      script_fail(what + ": a menu cannot be used while dialog \"" + dialog.name + "\" is open");
      return;
    case ScriptActionKind::pick:
    case ScriptActionKind::pick_abort:
    case ScriptActionKind::mouse_pick:
    case ScriptActionKind::mouse_box:
      script_fail(what + ": dialog \"" + dialog.name + "\" waits for the user, not for a pick");
      return;
    default:
      break;
  }
  // Every remaining action must name the dialog being activated.
  if (action.dialog != dialog.name) {
    script_fail(what + ": the active dialog is \"" + dialog.name + "\"");
    return;
  }
  if (action.kind == ScriptActionKind::close_box) {
    // The close box calls the dialog's close action. That action ends the dialog only if it calls
    // VynUIDialogExit.
    if (!dialog.close.action) {
      script_fail(what + ": dialog \"" + dialog.name + "\" has no close action");
      return;
    }
    close_action_call(dialog.name, dialog.close);
    return;
  }
  // Gives the component kind each action needs. input_type is handled apart, since it fits both
  // input panels and editable option menus.
  static const std::map<ScriptActionKind, UiKind> kinds = {
      {ScriptActionKind::button_press, UiKind::pushbutton},
      {ScriptActionKind::check_toggle, UiKind::checkbutton},
      {ScriptActionKind::radio_choose, UiKind::radiogroup},
      {ScriptActionKind::option_choose, UiKind::optionmenu},
      {ScriptActionKind::tab_choose, UiKind::tab},
      {ScriptActionKind::list_select, UiKind::list},
      {ScriptActionKind::table_select, UiKind::table},
  };
  UiKind kind = UiKind::inputpanel;
  if (action.kind != ScriptActionKind::input_type) {
    kind = kinds.at(action.kind);
  } else if (UiComponent* typed = ui::component_find(dialog, action.component);
             typed && typed->kind == UiKind::optionmenu) {
    kind = UiKind::optionmenu;  // an editable option menu takes typed text too
  }
  UiComponent* component = reachable(dialog, action, kind);
  if (!component) return;
  // Choosing items and selecting cells or list names send the select event; pressing and toggling
  // send activate.
  UiEvent event = UiEvent::select;
  switch (action.kind) {
    case ScriptActionKind::button_press:
      event = UiEvent::activate;
      break;
    case ScriptActionKind::check_toggle:
      component->checked = !component->checked;
      event = UiEvent::activate;
      break;
    case ScriptActionKind::radio_choose:
    case ScriptActionKind::option_choose:
    case ScriptActionKind::tab_choose: {
      // The selection is replaced, not added to, and an option menu shows the chosen entry's label
      // as its value, as items_run does.
      if (!known_items(action, *component, {action.name})) return;
      component->selected = {action.name};
      if (kind == UiKind::optionmenu) {
        auto at = std::find(component->names.begin(), component->names.end(), action.name);
        component->value = component->labels[static_cast<std::size_t>(at - component->names.begin())];
      }
      break;
    }
    case ScriptActionKind::list_select:
      if (!known_items(action, *component, action.names)) return;
      // Checked against the list's policy, as items_run checks names that the plug-in selects.
      if (action.names.size() > 1 && !ui_list_policy_takes_many(component->selection_policy)) {
        script_fail(what + ": list \"" + component->name + "\" takes one name at a time (policy " +
                    std::to_string(component->selection_policy) + ")");
        return;
      }
      component->selected = action.names;
      break;
    case ScriptActionKind::table_select: {
      std::vector<std::string> pairs;
      if (!table_cells(action, *component, &pairs)) return;
      component->selected = pairs;
      // The focus goes to the last cell selected; an empty selection leaves the focus as it was.
      // Example: r1:c1 followed by r2 gives the focus r2 and the first column.
      if (!pairs.empty()) {
        component->focus_row = pairs[pairs.size() - 2];
        component->focus_column = pairs.back();
      }
      break;
    }
    case ScriptActionKind::input_type:
      if (!component->editable) {
        script_fail(what + ": \"" + component->name + "\" is read-only");
        return;
      }
      component->value = action.text;
      // A value typed into an option menu stands instead of a chosen entry.
      if (component->kind == UiKind::optionmenu) component->selected.clear();
      // The component typed into has the focus (what it held before lost it as the
      // action was taken); "focusout" leaves at once.
      focus_holder() = {dialog.name, component->name};
      // Typing with no event changes only the value and the focus; no action is called.
      if (action.event == InputEvent::none) return;
      if (action.event == InputEvent::focus_out) focus_holder() = {};
      // A focus_out event clears the holder before the action runs, so during the action the
      // component no longer holds the focus.
      event = action.event == InputEvent::activate ? UiEvent::activate : UiEvent::focus_out;
      break;
    default:
      return;
  }
  // Calls the action registered on the component for the event, if there is one.
  ui::action_call(dialog.name, component->name, event);
}

// How the report tells a dialog shown: its name, and for a message box (a dialog of labels
// and push buttons only, as the plug-in's error, message and confirmation dialogs are) its
// title and what its shown labels say, a line each, so the user reads what the plug-in
// said without the dialog.
std::string shown_text(const UiDialog& dialog) {
  std::string text = "dialog " + dialog.name + " shown";
  std::string said;
  for (const UiComponent& component : dialog.components) {
    // Any component that is not a label or a push button means the dialog is not a message box,
    // and only its name is reported.
    if (component.kind != UiKind::label && component.kind != UiKind::pushbutton) return text;
    if (component.kind != UiKind::label || !component.shown) continue;
    std::istringstream lines(component.text);
    for (std::string line; std::getline(lines, line);) {
      // Each line is trimmed at both ends. Blank lines count only after the first non-blank one,
      // and trailing blank lines are dropped. Example: title T and a label of two spaces, Saved.
      // and two newlines give the dialog's shown line, then T and a line Saved.
      line.erase(line.find_last_not_of(" \t\r") + 1);
      line.erase(0, line.find_first_not_of(" \t"));
      if (!line.empty() || !said.empty()) said += "\n" + line;
    }
    while (said.ends_with("\n")) said.pop_back();
  }
  return text + ": " + (dialog.title.empty() ? "(no title)" : dialog.title) + said;
}

}  // namespace

namespace ui {

UiDialog* dialog_find(const char* name) {
  OpenDialog* open = open_find(name);
  return open ? &open->dialog : nullptr;
}

// Linear search by name; the first match wins.
UiComponent* component_find(UiDialog& dialog, const std::string& name) {
  for (UiComponent& component : dialog.components)
    if (component.name == name) return &component;
  return nullptr;
}

// Null names give VYN_TK_BAD_INPUTS and an unknown dialog or component gives VYN_TK_E_NOT_FOUND. A
// component of another kind gives VYN_TK_BAD_INPUTS, with component null but dialog still set.
Target target(const char* dialog, const char* component, UiKind kind) {
  Target found;
  if (!dialog || !component) {
    found.status = VYN_TK_BAD_INPUTS;
    return found;
  }
  found.dialog = dialog_find(dialog);
  found.component = found.dialog ? component_find(*found.dialog, component) : nullptr;
  if (!found.component) {
    found.status = VYN_TK_E_NOT_FOUND;
  } else if (found.component->kind != kind) {
    found.status = VYN_TK_BAD_INPUTS;
    found.component = nullptr;
  }
  return found;
}

void action_call(const std::string& dialog, const std::string& component, UiEvent event) {
  // The dialog and the component are looked up again by name, so a call made after either is gone
  // does nothing.
  UiDialog* open = dialog_find(dialog.c_str());
  UiComponent* target = open ? component_find(*open, component) : nullptr;
  if (!target) return;
  // The action is copied before it runs, because the plug-in's code may change or erase the
  // component it came from.
  UiAction action = target->actions[static_cast<int>(event)];
  if (!action.action) return;
  std::vector<char> dialog_name = modifiable(dialog);
  std::vector<char> component_name = modifiable(component);
  action.action(dialog_name.data(), component_name.data(), action.app_data);
}

VynError names_read(int count, VynArray array, bool wide, std::vector<std::string>* out) {
  if (count < 0) return VYN_TK_BAD_INPUTS;
  // With a count of 0 the array is never looked at, and the result is an empty list.
  if (count == 0) {
    out->clear();
    return VYN_TK_NO_ERROR;
  }
  // The array must exist and hold at least count entries; entries past count are read and then
  // dropped.
  if (!host_array_is(array) || count > host_array_size(array)) return VYN_TK_BAD_INPUTS;
  std::vector<std::string> texts = wide ? host_wstring_vynarray_read(array) : host_string_vynarray_read(array);
  if (texts.size() < static_cast<std::size_t>(count)) return VYN_TK_BAD_INPUTS;
  texts.resize(static_cast<std::size_t>(count));
  *out = std::move(texts);
  return VYN_TK_NO_ERROR;
}

}  // namespace ui

// ---- The host functions ---------------------------------------------------------------

VynError Behaviour<HostApi::VynUIDialogCreate>::run(int, const char* dialog, const char* layout,
                                                    const char* dir) {
  // dir goes to the layout loader as given, even when it is null.
  if (!dialog || !*dialog || !layout) return VYN_TK_BAD_INPUTS;
  // Names are unique among open dialogs; a destroyed dialog's name can be used again.
  if (open_find(dialog)) return VYN_TK_E_FOUND;
  UiLayout loaded;
  VynError status = ui::layout_load(layout, dir, &loaded);
  if (status != VYN_TK_NO_ERROR) return status;
  auto open = std::make_unique<OpenDialog>();
  open->dialog.name = dialog;
  open->dialog.layout = loaded.name;
  open->dialog.title = loaded.title;
  // The dialog gets its own copy of the layout's components, so changes to them do not reach the
  // loaded layout.
  open->dialog.components = loaded.components;
  open_dialogs().push_back(std::move(open));
  return VYN_TK_NO_ERROR;
}

VynError Behaviour<HostApi::VynUIDialogDestroy>::run(int, const char* dialog) {
  OpenDialog* open = open_find(dialog);
  if (!open) return dialog ? VYN_TK_E_NOT_FOUND : VYN_TK_BAD_INPUTS;
  // The activation still runs on this dialog; it ends through VynUIDialogExit first.
  if (open->active) return VYN_TK_GENERAL_ERROR;
  // The snapshot is taken before the dialog is erased. Focus held in the dialog is dropped without
  // a focus-out action.
  snapshots()[open->dialog.name] = open->dialog;
  focus_drop(open->dialog.name);
  auto& dialogs = open_dialogs();
  dialogs.erase(std::find_if(dialogs.begin(), dialogs.end(), [&](const auto& d) { return d.get() == open; }));
  return VYN_TK_NO_ERROR;
}

VynError Behaviour<HostApi::VynUIDialogActivate>::run(int, const char* dialog, int* status) {
  if (!dialog || !status) return VYN_TK_BAD_INPUTS;
  OpenDialog* open = open_find(dialog);
  if (!open) return VYN_TK_E_NOT_FOUND;
  // A dialog can be in only one activation at a time; activating it again from inside is refused.
  if (open->active) return VYN_TK_GENERAL_ERROR;
  // Copied, because the messages after the loop use the name.
  std::string name = open->dialog.name;
  open->active = true;
  open->exiting = false;
  active_stack().push_back(name);
  host_event(shown_text(open->dialog));
  std::map<std::string, std::string> tables;
  // The tables are reported once when the dialog is shown, then again after each action.
  tables_report(open->dialog, tables);
  bool closed_by_host = false;
  // The dialog cannot be destroyed while active, so open stays valid across the actions.
  while (!open->exiting) {
    // When the script runs dry, the host reports it and calls the close action once, giving the
    // plug-in a chance to exit. If the dialog is still not exiting on the next pass, or has no
    // close action, it ends with VYN_TK_USER_ABORT.
    if (script_empty()) {
      if (!closed_by_host) {
        script_fail_dry("the script ran dry while dialog \"" + name + "\" waits for the user");
        closed_by_host = true;
        // As if the user closed the window; a dialog that still stays open is ended.
        if (open->dialog.close.action) {
          close_action_call(name, open->dialog.close);
          continue;
        }
      }
      open->exiting = true;
      open->exit_status = VYN_TK_USER_ABORT;
      break;
    }
    // An action may call VynUIDialogExit, which sets exiting; the loop then ends once that action
    // returns.
    take_action(*open, script_pop());
    tables_report(open->dialog, tables);
  }
  // Setup is undone in reverse: the activation is popped, its focus is dropped, and the flags are
  // cleared so the dialog can be activated again.
  active_stack().pop_back();
  focus_drop(name);
  open->active = false;
  open->exiting = false;
  *status = open->exit_status;
  host_event("dialog " + name + " closed with status " + std::to_string(*status));
  return VYN_TK_NO_ERROR;
}

VynError Behaviour<HostApi::VynUIDialogExit>::run(int, const char* dialog, int status) {
  OpenDialog* open = open_find(dialog);
  if (!open) return dialog ? VYN_TK_E_NOT_FOUND : VYN_TK_BAD_INPUTS;
  // Only an active dialog can exit. The activation loop picks up the status once the current
  // action returns.
  if (!open->active) return VYN_TK_GENERAL_ERROR;
  open->exiting = true;
  open->exit_status = status;
  return VYN_TK_NO_ERROR;
}

VynError Behaviour<HostApi::VynUIDialogCloseActionSet>::run(int, const char* dialog, VynUIAction action,
                                                            void* app_data) {
  UiDialog* open = ui::dialog_find(dialog);
  if (!open) return dialog ? VYN_TK_E_NOT_FOUND : VYN_TK_BAD_INPUTS;
  // A later call replaces the close action; with a null action the script's close box fails.
  open->close = UiAction{action, app_data};
  return VYN_TK_NO_ERROR;
}

VynError Behaviour<HostApi::VynUIDialogDefaultbuttonSet>::run(int, const char* dialog, const char* component) {
  ui::Target found = ui::target(dialog, component, UiKind::pushbutton);
  if (found.status != VYN_TK_NO_ERROR) return found.status;
  // The default button is kept by name, and it must be a push button of this dialog.
  found.dialog->default_button = component;
  return VYN_TK_NO_ERROR;
}

VynError Behaviour<HostApi::VynUIDialogTitleSet>::run(int, const char* dialog, const VynWchar* title) {
  UiDialog* open = ui::dialog_find(dialog);
  if (!open) return dialog ? VYN_TK_E_NOT_FOUND : VYN_TK_BAD_INPUTS;
  if (!title) return VYN_TK_BAD_INPUTS;
  // The new title is what a message box's shown line reports.
  open->title = utf8_from_utf16(title, wide_text_limit);
  return VYN_TK_NO_ERROR;
}

// ---- The host's view ------------------------------------------------------------------

void ui_focus_leave_before(const ScriptAction& action) {
  // Copied out, because the holder is cleared before the action runs.
  const auto [dialog, component] = focus_holder();
  // Without a holder, or for a check action, the focus stays as it is; typing again into the
  // holder keeps the focus too.
  if (dialog.empty() || action.kind == ScriptActionKind::check) return;
  if (action.kind == ScriptActionKind::input_type && action.dialog == dialog && action.component == component)
    return;
  // Cleared first, so no component holds the focus while the focus-out action runs.
  focus_holder() = {};
  ui::action_call(dialog, component, UiEvent::focus_out);
}

std::pair<std::string, std::string> ui_focus() { return focus_holder(); }

bool ui_dialog_is_open(const std::string& dialog) { return open_find(dialog.c_str()) != nullptr; }

std::vector<std::string> ui_open_dialogs() {
  std::vector<std::string> names;
  for (const auto& open : open_dialogs()) names.push_back(open->dialog.name);
  return names;
}

std::vector<std::string> ui_active_dialogs() { return active_stack(); }

// Returns a copy, so later changes to the open dialog do not show in it.
std::optional<UiDialog> ui_dialog(const std::string& dialog) {
  const UiDialog* open = ui::dialog_find(dialog.c_str());
  if (!open) return std::nullopt;
  return *open;
}

std::optional<UiDialog> ui_dialog_snapshot(const std::string& dialog) {
  auto found = snapshots().find(dialog);
  if (found == snapshots().end()) return std::nullopt;
  return found->second;
}

namespace {

std::optional<UiComponent> component_of(const std::optional<UiDialog>& dialog, const std::string& name) {
  if (!dialog) return std::nullopt;
  for (const UiComponent& component : dialog->components)
    if (component.name == name) return component;
  return std::nullopt;
}

}  // namespace

std::optional<UiComponent> ui_component(const std::string& dialog, const std::string& component) {
  return component_of(ui_dialog(dialog), component);
}

std::optional<UiComponent> ui_component_snapshot(const std::string& dialog, const std::string& component) {
  return component_of(ui_dialog_snapshot(dialog), component);
}

// Clears every open dialog, activation, snapshot and the focus, along with the loaded layouts and
// the kept option values; wide option values handed out before are no longer valid.
void ui_testing_reset() {
  open_dialogs().clear();
  active_stack().clear();
  snapshots().clear();
  focus_holder() = {};
  ui::layouts_reset();
  ui::components_reset();
}

}  // namespace yrlhost

// UI components: the host functions that set and read one component of a dialog.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>

#include "host/util/host_arrays.h"
#include "host/api/host_behaviours.h"
#include "host/util/text_read.h"
#include "host/ui/ui_model.h"
#include "host/util/utf16.h"

namespace yrlhost {
namespace {

// Reads a VynWord as a pointer to narrow text; the word-taking rows below pass dialog and
// component names this way.
const char* word_text(VynWord word) { return reinterpret_cast<const char*>(word); }

// Each operation writes one flag of the component: enable and disable set enabled, show and hide
// set shown, editable and read_only set editable, set and unset set checked.
enum class Switch { enable, disable, show, hide, editable, read_only, set, unset };
// is_enabled and is_visible answer a flag; integer answers the component's plain integer field.
enum class Query { is_enabled, is_visible, integer };

// Looks up the named component of the given kind and writes the one flag that op names. A failed
// lookup returns its status and changes nothing. Repeating an operation is harmless, since each
// one writes a fixed value.
VynError switch_run(UiKind kind, Switch op, const char* dialog, const char* component) {
  ui::Target found = ui::target(dialog, component, kind);
  if (found.status != VYN_TK_NO_ERROR) return found.status;
  UiComponent& c = *found.component;
  switch (op) {
    case Switch::enable: c.enabled = true; break;
    case Switch::disable: c.enabled = false; break;
    case Switch::show: c.shown = true; break;
    case Switch::hide: c.shown = false; break;
    case Switch::editable: c.editable = true; break;
    case Switch::read_only: c.editable = false; break;
    case Switch::set: c.checked = true; break;
    case Switch::unset: c.checked = false; break;
  }
  return VYN_TK_NO_ERROR;
}

VynError action_run(UiKind kind, UiEvent event, const char* dialog, const char* component,
                    VynUIAction action, void* app_data) {
  ui::Target found = ui::target(dialog, component, kind);
  if (found.status != VYN_TK_NO_ERROR) return found.status;
  // Stores the callback in the slot indexed by the event's number. A later call for the same event
  // replaces the pair, and a null action here empties the slot, because ui::action_call returns at
  // once for a null action.
  found.component->actions[static_cast<int>(event)] = UiAction{action, app_data};
  return VYN_TK_NO_ERROR;
}

// field points at the int member being set, so one routine serves every count, type, policy and
// integer row; each row's macro picks the member.
VynError number_run(UiKind kind, int UiComponent::*field, const char* dialog, const char* component,
                    int value) {
  ui::Target found = ui::target(dialog, component, kind);
  if (found.status != VYN_TK_NO_ERROR) return found.status;
  // Counts, types and policies are never negative; a plain integer value may be.
  if (value < 0 && field != &UiComponent::integer) return VYN_TK_BAD_INPUTS;
  UiComponent& c = *found.component;
  // A list's selection policy is bounded above by ui_list_policy_extended, and the selection is
  // trimmed before the new policy is stored. Example: a list with selected {a, b, c} that is set
  // to a one-at-a-time policy keeps {a}.
  if (kind == UiKind::list && field == &UiComponent::selection_policy) {
    if (value > ui_list_policy_extended) return VYN_TK_BAD_INPUTS;
    // A list that now takes one name at a time keeps the first of its selected names.
    if (!ui_list_policy_takes_many(value) && c.selected.size() > 1) c.selected.resize(1);
  }
  // Stored only after every check has passed, so a refused value leaves the field as it was.
  c.*field = value;
  return VYN_TK_NO_ERROR;
}

VynError query_run(UiKind kind, Query question, const char* dialog, const char* component, int* answer) {
  ui::Target found = ui::target(dialog, component, kind);
  if (found.status != VYN_TK_NO_ERROR) return found.status;
  // The answer pointer is checked after the lookup, so an unknown component reports its lookup
  // status even when answer is null.
  if (!answer) return VYN_TK_BAD_INPUTS;
  // The bool flags widen to 0 or 1 in the int answer; any other question answers the integer
  // field.
  const UiComponent& c = *found.component;
  *answer = question == Query::is_enabled ? c.enabled : question == Query::is_visible ? c.shown : c.integer;
  return VYN_TK_NO_ERROR;
}

VynError text_run(UiKind kind, const char* dialog, const char* component, const VynWchar* text) {
  ui::Target found = ui::target(dialog, component, kind);
  if (found.status != VYN_TK_NO_ERROR) return found.status;
  if (!text) return VYN_TK_BAD_INPUTS;
  // The UTF-16 text is converted to UTF-8 with wide_text_limit as the conversion's limit; the
  // component keeps only the converted copy.
  found.component->text = utf8_from_utf16(text, wide_text_limit);
  return VYN_TK_NO_ERROR;
}

enum class Items { names, labels, selected };

// Sets the names, labels or selected names of a component's items from the plug-in's
// array. New names drop the labels and the selected names that no longer fit them;
// selected names must be among the names.
VynError items_run(UiKind kind, Items what, const char* dialog, const char* component, int count,
                   VynArray array) {
  ui::Target found = ui::target(dialog, component, kind);
  if (found.status != VYN_TK_NO_ERROR) return found.status;
  std::vector<std::string> texts;
  // The array is read as wide text only for labels; names and selected names are read as narrow
  // text. A negative count, or an array shorter than count, is refused before anything changes.
  VynError status = ui::names_read(count, array, what == Items::labels, &texts);
  if (status != VYN_TK_NO_ERROR) return status;
  UiComponent& c = *found.component;
  // Searches the component's current names. In the names case it runs after they are replaced, so
  // the selection is filtered against the new list.
  auto known = [&](const std::string& name) {
    return std::find(c.names.begin(), c.names.end(), name) != c.names.end();
  };
  switch (what) {
    case Items::labels:
      // Labels line up with names: extra labels are cut off and missing ones fall back to the
      // item's name. Example: names {a, b, c}, with count 1 and labels {X}, give labels {X, b, c}.
      texts.resize(c.names.size());
      for (std::size_t i = static_cast<std::size_t>(count); i < texts.size(); ++i) texts[i] = c.names[i];
      c.labels = std::move(texts);
      break;
    case Items::names:
      c.names = std::move(texts);
      c.labels = c.names;
      // Example: selected {b, z} with new names {a, b} keeps {b}; the labels restart as copies of
      // the names.
      std::erase_if(c.selected, [&](const std::string& name) { return !known(name); });
      break;
    case Items::selected:
      // The whole selection is refused if any name is unknown, so a partial selection is never
      // stored.
      if (!std::all_of(texts.begin(), texts.end(), known)) return VYN_TK_E_NOT_FOUND;
      // A list whose policy takes one name at a time refuses several selected names rather than
      // trimming them, unlike number_run when the policy changes.
      if (kind == UiKind::list && texts.size() > 1 && !ui_list_policy_takes_many(c.selection_policy))
        return VYN_TK_BAD_INPUTS;
      c.selected = std::move(texts);
      break;
  }
  // An option menu, radio group or tab always has one of its items chosen (the first
  // unless another is); an option menu shows the chosen entry's label as its value.
  bool one_chosen = kind == UiKind::optionmenu || kind == UiKind::radiogroup || kind == UiKind::tab;
  // Example: a radio group with names {x, y} and nothing selected gets {x}; with no names the
  // selection stays empty.
  if (one_chosen && !c.names.empty() && c.selected.empty()) c.selected = {c.names.front()};
  if (kind == UiKind::optionmenu && !c.selected.empty()) {
    // The option menu's value becomes the label at the chosen name's position, so setting labels
    // also changes the shown value. Example: names {a, b}, labels {A, B} and selected {b} give the
    // value B.
    auto at = std::find(c.names.begin(), c.names.end(), c.selected.front());
    c.value = c.labels[static_cast<std::size_t>(at - c.names.begin())];
  }
  return VYN_TK_NO_ERROR;
}

// Hands a string list out as a char** the plug-in frees with VynStringarrayFree.
VynError string_array_out(const std::vector<std::string>& texts, int* count, char*** out) {
  // Both output pointers are checked before anything is allocated.
  if (!count || !out) return VYN_TK_BAD_INPUTS;
  char** made = host_string_array_make(texts);
  // A null result counts as a failure only when there were texts to copy. For an empty list the
  // null goes out with a count of 0.
  if (!made && !texts.empty()) return VYN_TK_GENERAL_ERROR;
  *out = made;
  *count = static_cast<int>(texts.size());
  return VYN_TK_NO_ERROR;
}

// Hands a string list out as a VynArray the plug-in frees with VynStringvynarrayFree.
VynError vynarray_out(const std::vector<std::string>& texts, int* count, VynArray* out) {
  if (!count || !out) return VYN_TK_BAD_INPUTS;
  VynArray made = host_string_vynarray_make(texts);
  // Unlike string_array_out, a null array is a failure here even for an empty list.
  if (!made) return VYN_TK_GENERAL_ERROR;
  *out = made;
  *count = static_cast<int>(texts.size());
  return VYN_TK_NO_ERROR;
}

// Formats a value for an input panel. A non-negative digits gives that many decimals, capped at
// 30. A negative one gives the shortest text that reads back as the same double. Example: 2.5 with
// digits 2 gives 2.50, and with digits -1 gives 2.5.
std::string double_text(double value, int digits) {
  char text[64];
  if (digits >= 0) {
    std::snprintf(text, sizeof text, "%.*f", std::min(digits, 30), value);
    return text;
  }
  auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

// The wide values handed out by VynUIOptionmenuValueGet: the host keeps each until the
// next call for the same component (or the host's reset); the plug-in never frees it.
std::map<std::pair<std::string, std::string>, std::u16string>& option_values() {
  // std::map keeps each string in its own node while other keys are added or removed, so the
  // pointer handed out for one component stays valid when another component's value is fetched.
  static std::map<std::pair<std::string, std::string>, std::u16string> values;
  return values;
}

// Linear search; rows and column names are kept as vectors.
bool has(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// A table and, when row and column are given, one of its cells; -4 for an unknown one.
struct TableCell {
  // Set only when the status is VYN_TK_NO_ERROR; on any failure the dialog and table are null.
  VynError status;
  UiDialog* dialog;
  UiComponent* table;
};

// Checks in order: the table lookup, that row and column are given, then that the row is among the
// table's rows and the column among its names, which serve as column names. The cell itself need
// not exist in the cells map yet.
TableCell table_cell(const char* dialog, const char* table, const char* row, const char* column) {
  ui::Target found = ui::target(dialog, table, UiKind::table);
  if (found.status != VYN_TK_NO_ERROR) return {found.status, nullptr, nullptr};
  if (!row || !column) return {VYN_TK_BAD_INPUTS, nullptr, nullptr};
  if (!has(found.component->rows, row) || !has(found.component->names, column))
    return {VYN_TK_E_NOT_FOUND, nullptr, nullptr};
  return {VYN_TK_NO_ERROR, found.dialog, found.component};
}

// Removes every component with that name. Pointers into the dialog's components that were taken
// before this call must not be used after it.
void component_erase(UiDialog& dialog, const std::string& name) {
  std::erase_if(dialog.components, [&](const UiComponent& c) { return c.name == name; });
}

}  // namespace

namespace ui {

// Clearing the kept values invalidates every wide pointer that VynUIOptionmenuValueGet has handed
// out.
void components_reset() { option_values().clear(); }

}  // namespace ui

// ---- The rows from the tables ---------------------------------------------------------

#define YRL_UI_DEFINE_SWITCH(row, kind, op)                                                       \
  VynError Behaviour<HostApi::row>::run(int, const char* dialog, const char* component) {        \
    return switch_run(UiKind::kind, Switch::op, dialog, component);                              \
  }
// The _WORDS forms of these macros take every argument as a VynWord and cast it back: names to
// text, counts and values to int, answers, actions, arrays and text to pointers. In every form the
// leading int parameter is ignored.
#define YRL_UI_DEFINE_SWITCH_WORDS(row, kind, op)                                                 \
  VynError Behaviour<HostApi::row>::run(int, VynWord dialog, VynWord component) {                \
    return switch_run(UiKind::kind, Switch::op, word_text(dialog), word_text(component));        \
  }
#define YRL_UI_DEFINE_ACTION(row, kind, event)                                                    \
  VynError Behaviour<HostApi::row>::run(int, const char* dialog, const char* component,          \
                                        VynUIAction action, void* app_data) {                    \
    return action_run(UiKind::kind, UiEvent::event, dialog, component, action, app_data);        \
  }
#define YRL_UI_DEFINE_ACTION_WORDS(row, kind, event)                                              \
  VynError Behaviour<HostApi::row>::run(int, VynWord dialog, VynWord component, VynWord action,  \
                                        VynWord app_data) {                                      \
    return action_run(UiKind::kind, UiEvent::event, word_text(dialog), word_text(component),     \
                      reinterpret_cast<VynUIAction>(action), reinterpret_cast<void*>(app_data)); \
  }
#define YRL_UI_DEFINE_NUMBER(row, kind, field)                                                    \
  VynError Behaviour<HostApi::row>::run(int, const char* dialog, const char* component,          \
                                        int value) {                                             \
    return number_run(UiKind::kind, &UiComponent::field, dialog, component, value);              \
  }
#define YRL_UI_DEFINE_NUMBER_WORDS(row, kind, field)                                              \
  VynError Behaviour<HostApi::row>::run(int, VynWord dialog, VynWord component, VynWord value) { \
    return number_run(UiKind::kind, &UiComponent::field, word_text(dialog), word_text(component), \
                      static_cast<int>(value));                                                  \
  }
#define YRL_UI_DEFINE_QUERY_WORDS(row, kind, question)                                            \
  VynError Behaviour<HostApi::row>::run(int, VynWord dialog, VynWord component, VynWord answer) { \
    return query_run(UiKind::kind, Query::question, word_text(dialog), word_text(component),     \
                     reinterpret_cast<int*>(answer));                                            \
  }
#define YRL_UI_DEFINE_TEXT(row, kind)                                                             \
  VynError Behaviour<HostApi::row>::run(int, const char* dialog, const char* component,          \
                                        const VynWchar* text) {                                  \
    return text_run(UiKind::kind, dialog, component, text);                                      \
  }
#define YRL_UI_DEFINE_ITEMS(row, kind, what)                                                      \
  VynError Behaviour<HostApi::row>::run(int, const char* dialog, const char* component,          \
                                        int count, VynArray names) {                             \
    return items_run(UiKind::kind, Items::what, dialog, component, count, names);                \
  }
#define YRL_UI_DEFINE_ITEMS_WORDS(row, kind, what)                                                \
  VynError Behaviour<HostApi::row>::run(int, VynWord dialog, VynWord component, VynWord count,   \
                                        VynWord names) {                                         \
    return items_run(UiKind::kind, Items::what, word_text(dialog), word_text(component),         \
                     static_cast<int>(count), reinterpret_cast<VynArray>(names));                \
  }
// Hands out a copy of the selected names in their stored order; the component keeps its own list.
#define YRL_UI_DEFINE_SELECTED(row, kind)                                                         \
  VynError Behaviour<HostApi::row>::run(int, const char* dialog, const char* component,          \
                                        int* count, char*** names) {                             \
    ui::Target found = ui::target(dialog, component, UiKind::kind);                              \
    if (found.status != VYN_TK_NO_ERROR) return found.status;                                    \
    return string_array_out(found.component->selected, count, names);                            \
  }
#define YRL_UI_DEFINE_SELECTED_ARRAY(row, kind)                                                   \
  VynError Behaviour<HostApi::row>::run(int, const char* dialog, const char* component,          \
                                        int* count, VynArray* names) {                           \
    ui::Target found = ui::target(dialog, component, UiKind::kind);                              \
    if (found.status != VYN_TK_NO_ERROR) return found.status;                                    \
    return vynarray_out(found.component->selected, count, names);                                \
  }
#define YRL_UI_DEFINE_TEXT_WORDS(row, kind)                                                       \
  VynError Behaviour<HostApi::row>::run(int, VynWord dialog, VynWord component, VynWord text) {  \
    return text_run(UiKind::kind, word_text(dialog), word_text(component),                       \
                    reinterpret_cast<const VynWchar*>(text));                                    \
  }

// Each rows list applies its macro to every row it names, defining one run function per row.
YRL_UI_SWITCH_ROWS(YRL_UI_DEFINE_SWITCH)
YRL_UI_SWITCH_WORD_ROWS(YRL_UI_DEFINE_SWITCH_WORDS)
YRL_UI_ACTION_ROWS(YRL_UI_DEFINE_ACTION)
YRL_UI_ACTION_WORD_ROWS(YRL_UI_DEFINE_ACTION_WORDS)
YRL_UI_NUMBER_ROWS(YRL_UI_DEFINE_NUMBER)
YRL_UI_NUMBER_WORD_ROWS(YRL_UI_DEFINE_NUMBER_WORDS)
YRL_UI_QUERY_WORD_ROWS(YRL_UI_DEFINE_QUERY_WORDS)
YRL_UI_TEXT_ROWS(YRL_UI_DEFINE_TEXT)
YRL_UI_TEXT_WORD_ROWS(YRL_UI_DEFINE_TEXT_WORDS)
YRL_UI_ITEMS_ROWS(YRL_UI_DEFINE_ITEMS)
YRL_UI_ITEMS_WORD_ROWS(YRL_UI_DEFINE_ITEMS_WORDS)
YRL_UI_SELECTED_ROWS(YRL_UI_DEFINE_SELECTED)
YRL_UI_SELECTED_ARRAY_ROWS(YRL_UI_DEFINE_SELECTED_ARRAY)

// ---- Check buttons and input panels ---------------------------------------------------

VynError Behaviour<HostApi::VynUICheckbuttonGetState>::run(int, const char* dialog, const char* component,
                                                           int* state) {
  ui::Target found = ui::target(dialog, component, UiKind::checkbutton);
  if (found.status != VYN_TK_NO_ERROR) return found.status;
  // A null state is refused after the lookup. The flag is then reported as exactly 1 or 0.
  if (!state) return VYN_TK_BAD_INPUTS;
  *state = found.component->checked ? 1 : 0;
  return VYN_TK_NO_ERROR;
}

VynError Behaviour<HostApi::VynUIInputpanelDoubleGet>::run(int, const char* dialog, const char* component,
                                                           double* value) {
  ui::Target found = ui::target(dialog, component, UiKind::inputpanel);
  if (found.status != VYN_TK_NO_ERROR) return found.status;
  if (!value) return VYN_TK_BAD_INPUTS;
  // The whole text, blanks around it aside, must be a number; one that is not answers a
  // status of its own, which a refusal (-1) does not.
  return number_from_text(found.component->value, *value) ? VYN_TK_NO_ERROR : VYN_TK_INVALID_TYPE;
}

VynError Behaviour<HostApi::VynUIInputpanelDoubleSet>::run(int, const char* dialog, const char* component,
                                                           double value) {
  ui::Target found = ui::target(dialog, component, UiKind::inputpanel);
  if (found.status != VYN_TK_NO_ERROR) return found.status;
  // The text is formatted with the component's own digits setting, so the string read back shows
  // those decimals. Example: digits 3 and the value 1.25 store 1.250.
  found.component->value = double_text(value, found.component->digits);
  return VYN_TK_NO_ERROR;
}

VynError Behaviour<HostApi::VynUIInputpanelStringGet>::run(int, const char* dialog, const char* component,
                                                           char** string) {
  ui::Target found = ui::target(dialog, component, UiKind::inputpanel);
  if (found.status != VYN_TK_NO_ERROR) return found.status;
  if (!string) return VYN_TK_BAD_INPUTS;
  // The plug-in gets a new copy of the value; the component's text is unchanged.
  char* made = host_string_make(found.component->value);
  if (!made) return VYN_TK_GENERAL_ERROR;
  *string = made;
  return VYN_TK_NO_ERROR;
}

VynError Behaviour<HostApi::VynUIInputpanelStringSet>::run(int, const char* dialog, const char* component,
                                                           const char* string) {
  ui::Target found = ui::target(dialog, component, UiKind::inputpanel);
  if (found.status != VYN_TK_NO_ERROR) return found.status;
  if (!string) return VYN_TK_BAD_INPUTS;
  // Any text is stored as given, even text that VynUIInputpanelDoubleGet will not read as a
  // number.
  found.component->value = string;
  return VYN_TK_NO_ERROR;
}

// ---- Option menus ---------------------------------------------------------------------

VynError Behaviour<HostApi::VynUIOptionmenuValueGet>::run(int, const char* dialog, const char* component,
                                                          VynWchar** value) {
  ui::Target found = ui::target(dialog, component, UiKind::optionmenu);
  if (found.status != VYN_TK_NO_ERROR) return found.status;
  if (!value) return VYN_TK_BAD_INPUTS;
  // The wide copy is rebuilt from the current value on each call, so it shows the value at the
  // time of the call; operator[] adds the entry on the first call.
  std::u16string& kept = option_values()[{dialog, component}];
  kept = utf16_from_text(found.component->value);
  *value = kept.data();
  return VYN_TK_NO_ERROR;
}

VynError Behaviour<HostApi::VynUIOptionmenuValueSet>::run(int, const char* dialog, const char* component,
                                                          const VynWchar* value) {
  ui::Target found = ui::target(dialog, component, UiKind::optionmenu);
  if (found.status != VYN_TK_NO_ERROR) return found.status;
  if (!value) return VYN_TK_BAD_INPUTS;
  // Changes only the shown text; the selected entry stays as it was.
  found.component->value = utf8_from_utf16(value, wide_text_limit);
  return VYN_TK_NO_ERROR;
}

// ---- Tables ---------------------------------------------------------------------------

VynError Behaviour<HostApi::VynUITableCellComponentCopy>::run(int, const char* dialog, const char* table,
                                                              const char* row, const char* column,
                                                              const char* source_dialog,
                                                              const char* source_component,
                                                              const char* name) {
  TableCell cell = table_cell(dialog, table, row, column);
  if (cell.status != VYN_TK_NO_ERROR) return cell.status;
  // A missing or empty new name is refused. The source may be a component of any open dialog,
  // including the table's own.
  if (!source_dialog || !source_component || !name || !*name) return VYN_TK_BAD_INPUTS;
  UiDialog* source = ui::dialog_find(source_dialog);
  UiComponent* original = source ? ui::component_find(*source, source_component) : nullptr;
  if (!original) return VYN_TK_E_NOT_FOUND;
  // operator[] creates the cell entry if the cell has none yet.
  UiCell& target = cell.table->cells[{row, column}];
  UiComponent* existing = ui::component_find(*cell.dialog, name);
  // The new name may repeat only the name of the component already in this cell, which the copy
  // then replaces. Any other component of that name in the table's dialog makes the copy fail.
  if (existing && existing->name != target.component) return VYN_TK_E_FOUND;
  // The copy is taken before anything is erased, so it does not depend on original staying valid
  // afterwards.
  UiComponent copy = *original;
  for (UiAction& action : copy.actions) action = UiAction{};  // actions belong to the source dialog
  // A copied table keeps its cells' labels, but the components in them stay the
  // original's: the copy's rows must not take them out of the dialog.
  for (auto& [at, cell_of_copy] : copy.cells) cell_of_copy.component.clear();
  copy.name = name;
  copy.parent = table;
  copy.row = row;
  copy.column = column;
  // The cell's earlier component makes way for the copy.
  std::string earlier = target.component;
  target.component = name;
  if (!earlier.empty()) component_erase(*cell.dialog, earlier);
  // The copy is added at the end of the dialog's components.
  cell.dialog->components.push_back(std::move(copy));
  return VYN_TK_NO_ERROR;
}

VynError Behaviour<HostApi::VynUITableCellComponentDelete>::run(int, const char* dialog, const char* table,
                                                                const char* row, const char* column) {
  TableCell cell = table_cell(dialog, table, row, column);
  if (cell.status != VYN_TK_NO_ERROR) return cell.status;
  auto found = cell.table->cells.find({row, column});
  // A cell that has only a label counts as having no component.
  if (found == cell.table->cells.end() || found->second.component.empty()) return VYN_TK_E_NOT_FOUND;
  // The cell keeps its entry and its label; only its component name is taken out, before the erase
  // that can move the table.
  std::string name = std::exchange(found->second.component, "");
  component_erase(*cell.dialog, name);
  return VYN_TK_NO_ERROR;
}

VynError Behaviour<HostApi::VynUITableCellLabelSet>::run(int, const char* dialog, const char* table,
                                                         const char* row, const char* column,
                                                         const VynWchar* label) {
  TableCell cell = table_cell(dialog, table, row, column);
  if (cell.status != VYN_TK_NO_ERROR) return cell.status;
  if (!label) return VYN_TK_BAD_INPUTS;
  // Creates the cell entry if it is missing; any component in the cell is left in place.
  cell.table->cells[{row, column}].label = utf8_from_utf16(label, wide_text_limit);
  return VYN_TK_NO_ERROR;
}

VynError Behaviour<HostApi::VynUITableFocusCellGet>::run(int, const char* dialog, const char* table,
                                                         char** row, char** column) {
  ui::Target found = ui::target(dialog, table, UiKind::table);
  if (found.status != VYN_TK_NO_ERROR) return found.status;
  if (!row || !column) return VYN_TK_BAD_INPUTS;
  // An empty focus row means that no cell has the focus yet.
  if (found.component->focus_row.empty()) return VYN_TK_E_NOT_FOUND;
  char* row_made = host_string_make(found.component->focus_row);
  char* column_made = host_string_make(found.component->focus_column);
  if (!row_made || !column_made) return VYN_TK_GENERAL_ERROR;
  *row = row_made;
  *column = column_made;
  return VYN_TK_NO_ERROR;
}

VynError Behaviour<HostApi::VynUITableRownamesGet>::run(int, const char* dialog, const char* table,
                                                        int* count, char*** names) {
  ui::Target found = ui::target(dialog, table, UiKind::table);
  if (found.status != VYN_TK_NO_ERROR) return found.status;
  return string_array_out(found.component->rows, count, names);
}

VynError Behaviour<HostApi::VynUITableRowsDelete>::run(int, const char* dialog, const char* table, int count,
                                                       char** names) {
  ui::Target found = ui::target(dialog, table, UiKind::table);
  if (found.status != VYN_TK_NO_ERROR) return found.status;
  // With a count of 0, names may be null and nothing is deleted.
  if (count < 0 || (count > 0 && !names)) return VYN_TK_BAD_INPUTS;
  UiComponent& t = *found.component;
  std::set<std::string> doomed;
  // Every name is checked before anything changes, so one null or unknown name leaves the table
  // whole. Repeated names collapse into one entry in the set.
  for (int i = 0; i < count; ++i) {
    if (!names[i]) return VYN_TK_BAD_INPUTS;
    if (!has(t.rows, names[i])) return VYN_TK_E_NOT_FOUND;
    doomed.insert(names[i]);
  }
  std::vector<std::string> gone;
  // Cells are keyed by (row, column). Every cell of a deleted row goes, and the names of the
  // components in them are kept for the end.
  for (auto it = t.cells.begin(); it != t.cells.end();) {
    if (doomed.count(it->first.first)) {
      if (!it->second.component.empty()) gone.push_back(it->second.component);
      it = t.cells.erase(it);
    } else {
      ++it;
    }
  }
  std::erase_if(t.rows, [&](const std::string& row) { return doomed.count(row) > 0; });
  std::vector<std::string> kept;
  // A table's selection is a flat list of row and column pairs. Example: {r1, c1, r2, c2} with r1
  // deleted becomes {r2, c2}. An odd last entry is dropped.
  for (std::size_t i = 0; i + 1 < t.selected.size(); i += 2) {
    if (doomed.count(t.selected[i])) continue;
    kept.push_back(t.selected[i]);
    kept.push_back(t.selected[i + 1]);
  }
  t.selected = std::move(kept);
  // The focus cell goes with its row, and both focus names are cleared.
  if (doomed.count(t.focus_row)) {
    t.focus_row.clear();
    t.focus_column.clear();
  }
  // Erasing components moves the table itself; it is not used after this.
  for (const std::string& name : gone) component_erase(*found.dialog, name);
  return VYN_TK_NO_ERROR;
}

VynError Behaviour<HostApi::VynUITableRowsInsert>::run(int, const char* dialog, const char* table,
                                                       const char* after_row, int count, char** names) {
  ui::Target found = ui::target(dialog, table, UiKind::table);
  if (found.status != VYN_TK_NO_ERROR) return found.status;
  if (count < 0 || (count > 0 && !names)) return VYN_TK_BAD_INPUTS;
  UiComponent& t = *found.component;
  // Null or "" inserts at the top, a row's name after that row.
  std::size_t at = 0;
  if (after_row && *after_row) {
    auto row = std::find(t.rows.begin(), t.rows.end(), after_row);
    if (row == t.rows.end()) return VYN_TK_E_NOT_FOUND;
    // at is the index just below after_row, where the first new row goes.
    at = static_cast<std::size_t>(row - t.rows.begin()) + 1;
  }
  // All names are checked first, so one null or empty name means nothing is inserted.
  for (int i = 0; i < count; ++i)
    if (!names[i] || !*names[i]) return VYN_TK_BAD_INPUTS;
  for (int i = 0; i < count; ++i) {
    // A row that exists already stays where it is, with its cells, so that a table
    // filled again shows the new labels in the same rows.
    if (has(t.rows, names[i])) continue;
    // at moves on only for rows that are actually inserted, so the new rows keep the given order,
    // and a name repeated in the list is skipped the second time. Example: rows {a, b}, after a,
    // with names {x, b, y}, give {a, x, y, b}.
    t.rows.insert(t.rows.begin() + static_cast<std::ptrdiff_t>(at++), names[i]);
  }
  return VYN_TK_NO_ERROR;
}

}  // namespace yrlhost

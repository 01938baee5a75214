// The scripted user's queue and its failures.
#include "host/script/script.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <utility>

#include "host/util/events.h"
#include "host/util/host_testing.h"
#include "host/util/text_fields.h"
#include "host/ui/menus.h"
#include "host/ui/ui.h"

namespace yrlhost {
namespace {

std::deque<ScriptAction>& queue() {
  static std::deque<ScriptAction> actions;
  return actions;
}

std::vector<std::string>& failures() {
  static std::vector<std::string> list;
  return list;
}

const char* kind_name(ScriptActionKind kind) {
  switch (kind) {
    case ScriptActionKind::menu_press: return "menu";
    case ScriptActionKind::button_press: return "press";
    case ScriptActionKind::check_toggle: return "toggle";
    case ScriptActionKind::radio_choose: return "radio";
    case ScriptActionKind::option_choose: return "option";
    case ScriptActionKind::tab_choose: return "tab";
    case ScriptActionKind::input_type: return "type";
    case ScriptActionKind::list_select: return "list";
    case ScriptActionKind::table_select: return "table";
    case ScriptActionKind::close_box: return "close";
    case ScriptActionKind::pick: return "pick";
    case ScriptActionKind::pick_abort: return "abort";
    case ScriptActionKind::mouse_pick: return "mouse";
    case ScriptActionKind::mouse_box: return "box";
    case ScriptActionKind::check: return "check";
  }
  return "?";
}

// Failures in a row with no action taken between them. A plug-in that asks the user
// again whenever the answer is an abort (a dialog activated in a loop, a selection
// retried) would otherwise spin for ever on a script that has run dry.
int& failures_in_a_row() {
  static int count = 0;
  return count;
}

constexpr int failures_in_a_row_limit = 1000;

// The scenario line of the action in hand: the one taken last, or the one a waiting call
// looked at last; 0 for none.
int& line_in_hand() {
  static int line = 0;
  return line;
}

// The line of the last action taken off the queue (0: none yet).
int& line_taken() {
  static int line = 0;
  return line;
}

void failure_record(const std::string& what) {
  failures().push_back(what);
  host_event("script failure: " + what);
  if (++failures_in_a_row() >= failures_in_a_row_limit) {
    std::fprintf(stderr, "yrlhost: %d script failures in a row, the plug-in waits for a user "
                 "who never comes; last: %s\n", failures_in_a_row_limit, shown_text(what).c_str());
    std::abort();
  }
}

}  // namespace

std::string script_action_text(const ScriptAction& action) {
  if (!action.source.empty()) return action.source;
  std::string text = kind_name(action.kind);
  for (const std::string* part : {&action.dialog, &action.component, &action.name, &action.text})
    if (!part->empty()) text += " " + *part;
  for (const std::string& name : action.names) text += " " + name;
  return text;
}

void script_push(ScriptAction action) { queue().push_back(std::move(action)); }

bool script_empty() { return queue().empty(); }

std::size_t script_size() { return queue().size(); }

const ScriptAction* script_front() { return queue().empty() ? nullptr : &queue().front(); }

const ScriptAction* script_next_for(const std::string& waiter) {
  while (const ScriptAction* action = script_front()) {
    if (action->kind != ScriptActionKind::check) {
      line_in_hand() = action->line;
      return action;
    }
    ScriptAction check = script_pop();
    if (check.run) check.run();
  }
  script_fail_dry(waiter + " waits for the user, but the script is empty");
  return nullptr;
}

ScriptAction script_pop() {
  if (queue().empty()) {
    std::fprintf(stderr, "yrlhost: script_pop on an empty script\n");
    std::abort();
  }
  ScriptAction action = std::move(queue().front());
  queue().pop_front();
  failures_in_a_row() = 0;
  // A check of the scenario's is an action of its line too: its failure names that line.
  // A test's check, without a line, leaves the line of the action before it.
  if (action.kind != ScriptActionKind::check || action.line > 0) line_in_hand() = line_taken() = action.line;
  if (action.kind != ScriptActionKind::check) host_event("user: " + script_action_text(action));
  // Whatever the user does elsewhere first takes the keyboard focus from a typed field.
  ui_focus_leave_before(action);
  return action;
}

void script_clear() { queue().clear(); }

void script_fail(const std::string& what) {
  int line = line_in_hand();
  failure_record(line > 0 ? "line " + std::to_string(line) + ": " + what : what);
}

void script_fail_dry(const std::string& what) {
  int line = line_taken();
  failure_record(line > 0 ? "after line " + std::to_string(line) + ": " + what : what);
}

const std::vector<std::string>& script_failures() { return failures(); }

std::vector<std::string> script_take_failures() { return std::exchange(failures(), {}); }

void script_run() {
  while (!queue().empty()) {
    ScriptAction action = script_pop();
    switch (action.kind) {
      case ScriptActionKind::menu_press:
        menu_press(action.component, action.name);
        break;
      case ScriptActionKind::check:
        if (action.run) action.run();
        break;
      default:
        script_fail("nothing waits for the user's action \"" + script_action_text(action) + "\"");
        break;
    }
  }
  line_in_hand() = line_taken() = 0;
}

void script_testing_reset() {
  failures_in_a_row() = 0;
  line_in_hand() = line_taken() = 0;
  queue().clear();
  failures().clear();
}

}  // namespace yrlhost

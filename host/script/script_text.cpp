// The scripted user's actions parsed from text.
#include "host/script/script_text.h"

#include <array>
#include <utility>

#include "host/script/part_checks.h"
#include "host/util/text_read.h"

namespace yrlhost {
namespace {

// Thin wrapper, so the pick and mouse parsers read as whole-number reads; number_from_text fills
// value through the int overload and returns false when the word is not such a number.
bool parse_int(const std::string& word, int& value) { return number_from_text(word, value); }

// The double counterpart, used for coordinates and pick parameters.
bool parse_double(const std::string& word, double& value) { return number_from_text(word, value); }

// Reads count numbers from words[first...] into values.
bool parse_point(const std::vector<std::string>& words, std::size_t first, double* values,
                 int count, std::string& error) {
  // The caller guarantees that words holds at least first + count entries; no bound is checked
  // here. On the first word that is not a number, it stops and names that word, leaving earlier
  // values written.
  for (int i = 0; i < count; ++i) {
    if (!parse_double(words[first + i], values[i])) {
      error = "not a number: \"" + words[first + i] + "\"";
      return false;
    }
  }
  return true;
}

// One pick: TYPE ID [WINDOW [X Y Z [U V]]].
bool parse_pick(const std::vector<std::string>& words, ScriptPick& pick, std::string& error) {
  // The four lengths are the four forms of TYPE ID [WINDOW [X Y Z [U V]]]. For example, 2 words
  // give an item in the current window, and 8 give the item, window, point and U V. Lengths 4, 5
  // and 7 leave a group half given.
  if (words.size() != 2 && words.size() != 3 && words.size() != 6 && words.size() != 8) {
    error = "a pick is TYPE ID [WINDOW [X Y Z [U V]]]";
    return false;
  }
  // Zeroed, so a two-word pick keeps window 0 (the current window) without a special case.
  int values[3] = {0, 0, 0};
  for (std::size_t i = 0; i < words.size() && i < 3; ++i) {
    if (!parse_int(words[i], values[i])) {
      error = "not a whole number: \"" + words[i] + "\"";
      return false;
    }
  }
  pick.item.type = values[0];
  pick.item.id = values[1];
  pick.window = values[2];
  // The flags follow the word count. The short-circuit below reads the point only when it is
  // given, and reads U V only after the point has parsed.
  pick.has_point = words.size() >= 6;
  pick.has_uv = words.size() == 8;
  return !pick.has_point ||
         (parse_point(words, 3, pick.point, 3, error) &&
          (!pick.has_uv || parse_point(words, 6, pick.uv, 2, error)));
}

// One row of the action table: the word that names the action, its kind, and the bounds on the
// words after it. usage becomes the error text when the count falls outside the bounds.
struct ActionForm {
  const char* word;
  ScriptActionKind kind;
  std::size_t min_words, max_words;  // the words after the first; max 0: any number
  const char* usage;
};

// The actions whose words are dialog, component and names; the others are parsed by hand
// below.
constexpr ActionForm forms[] = {
    {"menu", ScriptActionKind::menu_press, 2, 2, "menu MENU BUTTON"},
    {"press", ScriptActionKind::button_press, 2, 2, "press DIALOG COMPONENT"},
    {"toggle", ScriptActionKind::check_toggle, 2, 2, "toggle DIALOG COMPONENT"},
    {"radio", ScriptActionKind::radio_choose, 3, 3, "radio DIALOG COMPONENT NAME"},
    {"option", ScriptActionKind::option_choose, 3, 3, "option DIALOG COMPONENT NAME"},
    {"tab", ScriptActionKind::tab_choose, 3, 3, "tab DIALOG COMPONENT NAME"},
    {"type", ScriptActionKind::input_type, 3, 4, "type DIALOG COMPONENT TEXT [EVENT]"},
    {"answer", ScriptActionKind::input_type, 1, 1, "answer TEXT"},
    {"list", ScriptActionKind::list_select, 2, 0, "list DIALOG COMPONENT NAME..."},
    {"table", ScriptActionKind::table_select, 2, 0, "table DIALOG COMPONENT ROW..."},
    {"close", ScriptActionKind::close_box, 1, 1, "close DIALOG"},
    {"pick", ScriptActionKind::pick, 2, 0, "pick TYPE ID [WINDOW [X Y Z [U V]]] [+ ...]"},
    {"abort", ScriptActionKind::pick_abort, 0, 1, "abort [STATUS]"},
    {"mouse", ScriptActionKind::mouse_pick, 4, 4, "mouse BUTTON X Y Z"},
    {"box", ScriptActionKind::mouse_box, 3, 6, "box [X1 Y1 Z1] X2 Y2 Z2"},
    {"inside", ScriptActionKind::check, 4, 4, "inside PART X Y Z"},
    {"outside", ScriptActionKind::check, 4, 4, "outside PART X Y Z"},
};

}  // namespace

// Quotes open a word only at its start; a quote inside a bare word is kept as a character. After a
// closing quote the next character starts a new word, so "a"b gives a and b. A quoted "" gives an
// empty word. For example, type d c "x \"y\"" gives four words, the last being x "y".
bool script_split_words(const std::string& line, std::vector<std::string>& words,
                        std::string& error) {
  words.clear();
  std::size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r' || line[i] == '\n') {
      ++i;
      continue;
    }
    std::string word;
    if (line[i] == '"') {
      ++i;
      for (;;) {
        if (i >= line.size()) {
          error = "unterminated quote";
          return false;
        }
        // Inside quotes, blanks and line-end characters are ordinary characters; only the closing
        // quote and the backslash are special.
        char c = line[i++];
        if (c == '"') break;
        if (c == '\\') {
          if (i >= line.size() || (line[i] != '"' && line[i] != '\\')) {
            error = "a backslash in quotes stands before \" or \\ only";
            return false;
          }
          c = line[i++];
        }
        word += c;
      }
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' &&
             line[i] != '\n')
        word += line[i++];
    }
    words.push_back(std::move(word));
  }
  return true;
}

bool script_action_from_words(const std::vector<std::string>& words, ScriptAction& action,
                              std::string& error) {
  if (words.empty()) {
    error = "no action";
    return false;
  }
  const ActionForm* form = nullptr;
  for (const ActionForm& candidate : forms)
    if (words[0] == candidate.word) form = &candidate;
  if (!form) {
    error = "unknown action \"" + words[0] + "\"";
    return false;
  }
  std::size_t count = words.size() - 1;
  // max_words 0 leaves the count unbounded above (list, table, pick). For example, "menu File" has
  // count 1 < 2 and is refused with the menu usage.
  if (count < form->min_words || (form->max_words && count > form->max_words)) {
    error = std::string("usage: ") + form->usage;
    return false;
  }
  ScriptAction parsed;
  parsed.kind = form->kind;
  // The source is the words joined by single spaces, with quotes and escapes gone. Failure texts
  // show this rather than the line as written.
  for (std::size_t i = 0; i < words.size(); ++i) parsed.source += (i ? " " : "") + words[i];
  // arg(0) is the first word after the action's name, so arg(i) maps to words[i + 1].
  auto arg = [&](std::size_t i) -> const std::string& { return words[i + 1]; };

  switch (form->kind) {
    case ScriptActionKind::menu_press:
      parsed.component = arg(0);
      parsed.name = arg(1);
      break;
    case ScriptActionKind::close_box:
      parsed.dialog = arg(0);
      break;
    case ScriptActionKind::input_type:
      // "answer" shares input_type with "type" but names no dialog. The text goes to the message
      // component and is always activated, as Enter would do.
      if (words[0] == "answer") {
        // A prompt's answer goes to the message area's input panel.
        parsed.component = "message";
        parsed.text = arg(0);
        parsed.event = InputEvent::activate;
        break;
      }
      parsed.dialog = arg(0);
      parsed.component = arg(1);
      parsed.text = arg(2);
      parsed.event = InputEvent::activate;
      // Without a fourth word the event stays activate, set just above.
      if (count == 4) {
        if (arg(3) == "activate") parsed.event = InputEvent::activate;
        else if (arg(3) == "focusout") parsed.event = InputEvent::focus_out;
        else if (arg(3) == "none") parsed.event = InputEvent::none;
        else {
          error = "the event is activate, focusout or none, not \"" + arg(3) + "\"";
          return false;
        }
      }
      break;
    case ScriptActionKind::pick: {
      std::vector<std::string> pick_words;
      // The loop runs one past the last word, so the final group is parsed like a group ended by
      // "+". For example, pick 4 12 + 4 13 gives two picks. A stray "+" leaves an empty group,
      // which parse_pick refuses by its size.
      for (std::size_t i = 1; i <= words.size(); ++i) {
        if (i == words.size() || words[i] == "+") {
          ScriptPick pick;
          if (!parse_pick(pick_words, pick, error)) return false;
          parsed.picks.push_back(pick);
          pick_words.clear();
        } else {
          pick_words.push_back(words[i]);
        }
      }
      break;
    }
    case ScriptActionKind::pick_abort:
      // Without a word the status keeps the ScriptAction default, VYN_TK_USER_ABORT.
      if (count == 1 && !parse_int(arg(0), parsed.status)) {
        error = "not a whole number: \"" + arg(0) + "\"";
        return false;
      }
      break;
    case ScriptActionKind::mouse_pick:
      if (!parse_int(arg(0), parsed.button)) {
        error = "not a whole number: \"" + arg(0) + "\"";
        return false;
      }
      if (!parse_point(words, 2, parsed.point, 3, error)) return false;
      break;
    case ScriptActionKind::mouse_box:
      // The corner the box is dragged to, after its first corner when that is given.
      if (count != 3 && count != 6) {
        error = std::string("usage: ") + form->usage;
        return false;
      }
      // With 6 words the first corner is words 1 to 3 and the dragged-to corner is words 4 to 6.
      // With 3 words only the corner is read, from word 1.
      parsed.has_start = count == 6;
      if ((parsed.has_start && !parse_point(words, 1, parsed.point, 3, error)) ||
          !parse_point(words, parsed.has_start ? 4 : 1, parsed.corner, 3, error))
        return false;
      break;
    case ScriptActionKind::check: {
      // inside or outside: where a model point lies in a part's material, checked where
      // the line stands in the road.
      std::array<double, 3> point{};
      if (!parse_point(words, 2, point.data(), 3, error)) return false;
      // The closure copies the part name and the point, because the words are gone by the time the
      // check runs, when script_run or script_next_for reaches it.
      parsed.run = [part = arg(0), point, inside = words[0] == "inside"] {
        part_point_check(part, point.data(), inside);
      };
      break;
    }
    default:  // dialog, component and the chosen name or names
      parsed.dialog = arg(0);
      parsed.component = arg(1);
      // List and table names start at words[3], after the action, dialog and component. Two words
      // alone give an empty selection. The chosen-name kinds take word 3 only when the count is 3,
      // so press and toggle leave name empty.
      if (form->kind == ScriptActionKind::list_select ||
          form->kind == ScriptActionKind::table_select)
        parsed.names.assign(words.begin() + 3, words.end());
      else if (count == 3)
        parsed.name = arg(2);
      break;
  }
  // action is written only here, so a failed parse leaves the caller's action as it was.
  action = std::move(parsed);
  return true;
}

// Splitting and parsing both happen before the push, so a bad line queues nothing.
bool script_push_text(const std::string& line, std::string& error) {
  std::vector<std::string> words;
  ScriptAction action;
  if (!script_split_words(line, words, error) ||
      !script_action_from_words(words, action, error))
    return false;
  script_push(std::move(action));
  return true;
}

}  // namespace yrlhost

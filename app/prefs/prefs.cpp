#include "app/prefs/prefs.h"

#include <charconv>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "app/menus/app_init.h"
#include "app/storage/storage.h"
#include "app/util/apputil.h"
#include "app/views/viewdata.h"
#include "fileaccess/names/filereplace.h"
#include "platform/w32/path.h"
#include "runtime/text/lang.h"
#include "runtime/text/strutil.h"
#include "runtime/text/wide.h"
#include "runtime/text/wstring.h"
#include "toolkit/local/local_param.h"

YrlPreferencesData preferences;
int YrlSetMavrelActivePart;

namespace {

constexpr char kConfigName[] = "config.yrl";
constexpr char kDialog[] = "yrlpreferences";
constexpr char kPrefixPanel[] = "i_yrl_layer_prefix";
constexpr char kTolerancePanel[] = "i_yrl_tolerance";
constexpr char kProjectionGroup[] = "r_yrl_drawing_proj_system";
// The buttons of the projection radio group, the first the default.
constexpr char kThirdAngle[] = "third_angle";
constexpr char kFirstAngle[] = "first_angle";
// A line is read with at most 80 characters (and its terminator).
constexpr int kLineSize = 81;
// The tolerances taken: the smallest one the file's six decimals keep, up to 1 drawing
// unit. A chain pick joins an end to any end that lies within the tolerance, so a wider
// one joins what the drawing shows apart: the next outline, the next view (a tolerance of
// 100 took FRONT's and RIGHT's lines into TOP). A tolerance of 0 or less joins nothing,
// and nan joins nothing either, however close the ends lie.
constexpr double kToleranceMin = 0.000001;
constexpr double kToleranceMax = 1.0;
// The application's usual tolerance, used when the host gives no default.
constexpr double kToleranceFallback = 0.01;
constexpr char kToleranceRefused[] =
    "The tolerance must be a number from 0.000001 to 1 (a chain pick joins ends that lie no farther apart); nothing "
    "was saved.";
constexpr char kPrefixRefused[] =
    "The layer prefix must not be empty: Clean Up would take the drawing's own layers; nothing was saved.";

// A projection is a text that must name a button of the projection radio group.
enum class Kind { text, projection, flag, number };

// One option of the file: its key, the characters of the key a line is compared on, the
// kind of its value and where the value lives in the record.
struct OptionKey {
  const char* key;
  int compared;
  Kind kind;
  std::size_t offset;
};

#define YRL_PREF_FIELD(field) offsetof(YrlPreferencesData, field)

// The reader's keys in the order they are tried; the first whose compared characters
// begin the line takes it. Several are compared on one character less than their length.
constexpr OptionKey kReadKeys[] = {
    {"yrl_layer_prefix", 16, Kind::text, YRL_PREF_FIELD(layer_prefix)},
    {"yrl_auto_view_map", 17, Kind::flag, YRL_PREF_FIELD(auto_view_map)},
    {"yrl_set_new_part_active", 22, Kind::flag, YRL_PREF_FIELD(set_new_part_active)},
    {"yrl_use_drawing_name", 19, Kind::flag, YRL_PREF_FIELD(use_drawing_name)},
    {"yrl_use_drawing_units", 21, Kind::flag, YRL_PREF_FIELD(use_drawing_units)},
    {"yrl_drawing_proj_system", 22, Kind::projection, YRL_PREF_FIELD(drawing_proj_system)},
    {"yrl_tolerance", 12, Kind::number, YRL_PREF_FIELD(tolerance)},
    {"yrl_automatic_forward", 21, Kind::flag, YRL_PREF_FIELD(automatic_forward)},
    {"yrl_crdt_ent_sec_vyn_fix", 23, Kind::flag, YRL_PREF_FIELD(crdt_ent_sec_vyn_fix)},
    {"yrl_use_embed_browser", 21, Kind::flag, YRL_PREF_FIELD(use_embed_browser)},
    {"yrl_add_debug_commands", 21, Kind::flag, YRL_PREF_FIELD(add_debug_commands)},
    {"yrl_auto_drawing_view_create", 28, Kind::flag, YRL_PREF_FIELD(auto_drawing_view_create)},
};

// The writer's lines in file order. The debug-commands option is written last, so that
// saving from the dialog keeps a hand-set option instead of dropping it.
constexpr OptionKey kWriteKeys[] = {
    {"yrl_layer_prefix", 0, Kind::text, YRL_PREF_FIELD(layer_prefix)},
    {"yrl_auto_view_map", 0, Kind::flag, YRL_PREF_FIELD(auto_view_map)},
    {"yrl_set_new_part_active", 0, Kind::flag, YRL_PREF_FIELD(set_new_part_active)},
    {"yrl_use_drawing_name", 0, Kind::flag, YRL_PREF_FIELD(use_drawing_name)},
    {"yrl_use_drawing_units", 0, Kind::flag, YRL_PREF_FIELD(use_drawing_units)},
    {"yrl_drawing_proj_system", 0, Kind::projection, YRL_PREF_FIELD(drawing_proj_system)},
    {"yrl_auto_drawing_view_create", 0, Kind::flag, YRL_PREF_FIELD(auto_drawing_view_create)},
    {"yrl_tolerance", 0, Kind::number, YRL_PREF_FIELD(tolerance)},
    {"yrl_automatic_forward", 0, Kind::flag, YRL_PREF_FIELD(automatic_forward)},
    {"yrl_crdt_ent_sec_vyn_fix", 0, Kind::flag, YRL_PREF_FIELD(crdt_ent_sec_vyn_fix)},
    {"yrl_use_embed_browser", 0, Kind::flag, YRL_PREF_FIELD(use_embed_browser)},
    {"yrl_add_debug_commands", 0, Kind::flag, YRL_PREF_FIELD(add_debug_commands)},
};

// The dialog's check buttons in the order they are filled and read.
struct CheckButton {
  const char* component;
  std::size_t offset;
};
constexpr CheckButton kCheckButtons[] = {
    {"c_yrl_auto_view_map", YRL_PREF_FIELD(auto_view_map)},
    {"c_yrl_set_new_part_active", YRL_PREF_FIELD(set_new_part_active)},
    {"c_yrl_use_drawing_name", YRL_PREF_FIELD(use_drawing_name)},
    {"c_yrl_use_drawing_units", YRL_PREF_FIELD(use_drawing_units)},
    {"c_yrl_auto_drawing_view_create", YRL_PREF_FIELD(auto_drawing_view_create)},
    {"c_yrl_automatic_forward", YRL_PREF_FIELD(automatic_forward)},
    {"c_yrl_crdt_ent_sec_vyn_fix", YRL_PREF_FIELD(crdt_ent_sec_vyn_fix)},
};

#undef YRL_PREF_FIELD

int& int_field(YrlPreferencesData* record, std::size_t offset) {
  return *reinterpret_cast<int*>(reinterpret_cast<char*>(record) + offset);
}
int int_field(const YrlPreferencesData* record, std::size_t offset) {
  return *reinterpret_cast<const int*>(reinterpret_cast<const char*>(record) + offset);
}
char* text_field(YrlPreferencesData* record, std::size_t offset) {
  return reinterpret_cast<char*>(record) + offset;
}
const char* text_field(const YrlPreferencesData* record, std::size_t offset) {
  return reinterpret_cast<const char*>(record) + offset;
}
double& double_field(YrlPreferencesData* record, std::size_t offset) {
  return *reinterpret_cast<double*>(reinterpret_cast<char*>(record) + offset);
}
double double_field(const YrlPreferencesData* record, std::size_t offset) {
  return *reinterpret_cast<const double*>(reinterpret_cast<const char*>(record) + offset);
}

// Copies text into a text option; a longer text is cut after its last whole character
// within YRL_PREF_TEXT_SIZE - 1 bytes, so that no character is split.
void text_copy(char* to, const char* from) {
  auto n = static_cast<std::size_t>(
      vek::whole_characters_within(from, YRL_PREF_TEXT_SIZE - 1, vek::get_language()));
  std::memmove(to, from, n);
  to[n] = '\0';
}

// The button of the projection radio group that value stands for: "third_angle",
// compared without regard to case, means third-angle projection and any other value
// first-angle projection, as View Setup reads it; so the dialog always shows the
// projection in effect.
const char* projection_button(const char* value) {
  return !value || vek::u_strcmp_func(value, kThirdAngle) == 0 ? kThirdAngle : kFirstAngle;
}

bool tolerance_usable(double tolerance) {
  return tolerance >= kToleranceMin && tolerance <= kToleranceMax;
}

// Tells the user that a value of config.yrl was not taken as written.
void file_value_warning(const char* key, const char* value, const char* outcome) {
  YrlTell(YRL_TELL_WARN, "config.yrl: the %s value \"%s\" %s", key, value, outcome);
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The decimal text-to-double conversion of the C locale, whatever locale the host set:
// an optional sign, then the longest number the text begins with; 0 when there is none.
double c_locale_atof(const char* text) {
  const char* first = text;
  bool negative = false;
  if (*first == '+' || *first == '-') negative = *first++ == '-';
  // from_chars takes a minus sign of its own: a second sign makes no number, as for atof.
  if (*first == '+' || *first == '-') return 0.0;
  // atof reads "0x" as the start of a hexadecimal number; from_chars takes the digits
  // after it. "0x" with no digits after it is the number 0, as atof reads its "0".
  std::chars_format format = std::chars_format::general;
  if (first[0] == '0' && (first[1] == 'x' || first[1] == 'X')) {
    first += 2;
    format = std::chars_format::hex;
  }
  double value = 0.0;
  std::from_chars_result r = std::from_chars(first, first + std::strlen(first), value, format);
  if (r.ec != std::errc()) return 0.0;
  return negative ? -value : value;
}

// Takes one trimmed line over into record when it begins with a known key and has a value.
void option_line_take(char* line, YrlPreferencesData* record) {
  for (const OptionKey& key : kReadKeys) {
    if (vek::upper_strncmp_func(line, key.key, key.compared) != 0) continue;
    // The value starts at the line's first blank or tab; a line without one has none.
    char* value = line;
    while (*value && !is_blank(*value)) ++value;
    RemoveExtraSpaces(value);
    if (*value == '\0') return;
    switch (key.kind) {
      case Kind::text:
        text_copy(text_field(record, key.offset), value);
        break;
      case Kind::projection:
        if (vek::u_strcmp_func(value, kThirdAngle) != 0 && vek::u_strcmp_func(value, kFirstAngle) != 0)
          file_value_warning(key.key, value, "is neither third_angle nor first_angle: first-angle projection is used.");
        text_copy(text_field(record, key.offset), projection_button(value));
        break;
      case Kind::number: {
        double number = c_locale_atof(value);
        if (tolerance_usable(number))
          double_field(record, key.offset) = number;
        else
          file_value_warning(key.key, value, "is not a number from 0.000001 to 1: the default is used.");
        break;
      }
      case Kind::flag:
        if (vek::u_strcmp_func(value, "no") == 0)
          int_field(record, key.offset) = 0;
        else if (vek::u_strcmp_func(value, "yes") == 0)
          int_field(record, key.offset) = 1;
        break;
    }
    return;
  }
}

// Room for the wide name of config.yrl in a directory the host names.
constexpr std::size_t kConfigPathSize = VYN_PATH_SIZE + sizeof kConfigName + 1;
constexpr VynWchar kWideConfigName[] = u"config.yrl";

// The Windows name of config.yrl in the host's current directory (given as wide text),
// wide into name; false when the directory is not known or the name does not fit. The
// name stays wide: it reaches the file system without a code page between.
bool host_config_name(const VynWchar* host_directory, bool host_known,
                      VynWchar (&name)[kConfigPathSize]) {
  if (!host_known || host_directory[0] == 0 ||
      static_cast<std::size_t>(vek::wslen(host_directory)) + 1 + sizeof kConfigName > kConfigPathSize)
    return false;
  vek::wscat(vek::wscat(vek::wscpy(name, host_directory), u"\\"), kWideConfigName);
  return true;
}

// Opens config.yrl for reading in the process's current directory, else in the host's
// current directory.
std::FILE* config_open_read(const VynWchar* host_directory, bool host_known) {
  std::FILE* file = std::fopen(kConfigName, "r");
  if (file) return file;
  VynWchar name[kConfigPathSize];
  char posix[w32::W32_PATH_CAPACITY];
  if (!host_config_name(host_directory, host_known, name) ||
      !w32::w32_resolve_path_w(name, posix, sizeof posix))
    return nullptr;
  return std::fopen(posix, "r");
}

// Formats one line of config.yrl for key into line (size bytes); its length, or -1 when
// it does not fit.
int option_line_format(const OptionKey& key, const YrlPreferencesData* record, char* line,
                       std::size_t size) {
  int made = -1;
  switch (key.kind) {
    case Kind::text:
    case Kind::projection:
      made = std::snprintf(line, size, "%s\t%s\n", key.key, text_field(record, key.offset));
      break;
    case Kind::flag:
      made = std::snprintf(line, size, "%s\t%s\n", key.key,
                           int_field(record, key.offset) ? "Yes" : "No");
      break;
    case Kind::number: {
      // "%2.6f" in the C locale: fixed notation with six decimals (always wider than 2).
      char number[400];
      std::to_chars_result r = std::to_chars(number, number + sizeof number - 1,
                                             double_field(record, key.offset),
                                             std::chars_format::fixed, 6);
      *r.ptr = '\0';
      made = std::snprintf(line, size, "%s\t%s\n", key.key, number);
      break;
    }
  }
  return made >= 0 && static_cast<std::size_t>(made) < size ? made : -1;
}

// Writes the lines of record into the replacement's temporary file.
bool lines_write(vek::FileReplacement* file, const YrlPreferencesData* record) {
  for (const OptionKey& key : kWriteKeys) {
    char line[512];
    int length = option_line_format(key, record, line, sizeof line);
    if (length < 0 || !vek::file_replace_write(file, line, static_cast<std::size_t>(length)))
      return false;
  }
  return true;
}

// What the user is told when a config.yrl stands that is not replaced for what it is.
const char* refusal_text(int refused) {
  switch (refused) {
    case vek::FILE_REPLACE_LINK:
      return "config.yrl is a symbolic link, which is not replaced; it was left as it was "
             "and the preferences were not saved.";
    case vek::FILE_REPLACE_HARD_LINKED:
      return "config.yrl has other names (hard links) that would keep the old text; it was "
             "left as it was and the preferences were not saved.";
    default:
      return "config.yrl is a device or a pipe, not a file; it was left as it was and the "
             "preferences were not saved.";
  }
}

// Writes record as config.yrl, through the system's one way of replacing a file
// (fileaccess/names/filereplace.h): the new text goes to a temporary file beside the old
// file, which it replaces in one step only once all of it is written and flushed, keeping
// the old file's access, owner and group as far as the process may; a write that fails
// part-way (a full disk, a size limit) leaves the old file whole and removes the
// temporary one. The process's current directory comes first; its host's when that place
// cannot take the file. A config.yrl that is a symbolic link, has other names, or is a
// device or a pipe is not replaced, and nothing is written elsewhere (the next start
// would read it first): the user is told why. 0 when the file was replaced. With no place
// to write in, YRL_CONFIG_OPEN_FAILED is shown and the result is the directory query's
// failure, or -1 when the query succeeded, so that the caller never takes the options
// for saved.
int record_write(const YrlPreferencesData* record) {
  VynWchar directory[VYN_PATH_SIZE] = {};
  int status = VynDirectoryCurrentGet(directory);
  vek::FileReplacement file;
  VynWchar host[kConfigPathSize];
  int opened = vek::file_replace_open(u".\\config.yrl", &file);
  if (opened != vek::FILE_REPLACE_DONE && !vek::file_replace_refuses_what_stands(opened) &&
      host_config_name(directory, status == VYN_TK_NO_ERROR, host))
    opened = vek::file_replace_open(host, &file);
  if (vek::file_replace_refuses_what_stands(opened)) {
    YrlErrorTell("%s", refusal_text(opened));
    return VYN_TK_GENERAL_ERROR;
  }
  if (opened != vek::FILE_REPLACE_DONE) {
    VynMessageDisplay(YrlMsgFile, "YRL_CONFIG_OPEN_FAILED");
    return status != VYN_TK_NO_ERROR ? status : VYN_TK_GENERAL_ERROR;
  }
  bool written = lines_write(&file, record);
  if (vek::file_replace_close(&file, written) != vek::FILE_REPLACE_DONE) {
    YrlErrorTell("config.yrl could not be written; it was left as it was.");
    return VYN_TK_GENERAL_ERROR;
  }
  VynMessageDisplay(YrlMsgFile, "YRL_SAVED_CONFIG");
  return VYN_TK_NO_ERROR;
}

// Fills the dialog from record; with refill, a record the reader has not filled is read
// from config.yrl first. The dialog's own copies are shown as they are, so that the
// dialog opens with the options in memory and Default shows the defaults.
int dialog_fill(const char* dialog, YrlPreferencesData* record, bool refill) {
  if (!dialog || !record) return VYN_TK_BAD_INPUTS;
  YrlAllClassRegister();
  int status = VynUIInputpanelInputtypeSet(dialog, kPrefixPanel, 0);
  if (status == VYN_TK_NO_ERROR) status = VynUIInputpanelInputtypeSet(dialog, kTolerancePanel, 3);
  if (refill && record->loaded == 0) YrlPreferencesRead(record);
  if (status == VYN_TK_NO_ERROR)
    status = YrlPreferencesPrefixSet(dialog, kPrefixPanel, record->layer_prefix);
  for (const CheckButton& button : kCheckButtons) {
    if (status != VYN_TK_NO_ERROR) break;
    status = YrlPreferencesCheckbuttonSet(dialog, button.component,
                                          int_field(record, button.offset));
  }
  if (status == VYN_TK_NO_ERROR)
    status = YrlPreferencesDrwProjectionSet(dialog, kProjectionGroup,
                                            projection_button(record->drawing_proj_system));
  if (status == VYN_TK_NO_ERROR)
    status = YrlPreferencesToleranceSet(dialog, kTolerancePanel, record->tolerance);
  return status;
}

// Reads every component into out, which starts as a copy of the global record (the
// options the dialog does not show, such as debug commands, stay). The first failing
// read's status, with its component in *failed; out is then incomplete and must not be
// used.
int dialog_read(const char* dialog, YrlPreferencesData* out, const char** failed) {
  *out = preferences;
  *failed = kPrefixPanel;
  char* text = nullptr;
  int status = VynUIInputpanelStringGet(dialog, *failed, &text);
  if (status != VYN_TK_NO_ERROR) return status;
  if (text) {
    text_copy(out->layer_prefix, text);
    VynStringFree(text);
    // Blanks around the prefix would not come back from config.yrl, whose reader trims.
    RemoveExtraSpaces(out->layer_prefix);
  }
  for (const CheckButton& button : kCheckButtons) {
    int state = 0;
    *failed = button.component;
    status = VynUICheckbuttonGetState(dialog, button.component, &state);
    if (status != VYN_TK_NO_ERROR) return status;
    int_field(out, button.offset) = state ? 1 : 0;
  }
  int count = 0;
  char** names = nullptr;
  *failed = kProjectionGroup;
  status = VynUIRadiogroupSelectednamesGet(dialog, kProjectionGroup, &count, &names);
  if (status != VYN_TK_NO_ERROR) return status;
  if (count == 1 && names && names[0]) text_copy(out->drawing_proj_system, names[0]);
  if (names) VynStringarrayFree(names, count);
  double tolerance = 0.0;
  *failed = kTolerancePanel;
  status = VynUIInputpanelDoubleGet(dialog, *failed, &tolerance);
  if (status != VYN_TK_NO_ERROR) return status;
  out->tolerance = tolerance;
  *failed = nullptr;
  return VYN_TK_NO_ERROR;
}

// Why the options read from the dialog cannot be taken, or null when they can: an empty
// prefix would make Clean Up take layers that are not its own, and a tolerance out of
// range breaks chain picks without a word.
const char* options_refusal(const YrlPreferencesData& options) {
  if (options.layer_prefix[0] == '\0') return kPrefixRefused;
  if (!tolerance_usable(options.tolerance)) return kToleranceRefused;
  return nullptr;
}

// Stores every option of from in the global record; the loaded flag stays.
void options_commit(const YrlPreferencesData& from) {
  int loaded = preferences.loaded;
  preferences = from;
  preferences.loaded = loaded;
}

}  // namespace

int YrlPreferencesDefaultGet(YrlPreferencesData* record) {
  if (!record) return VYN_TK_BAD_INPUTS;
  text_copy(record->layer_prefix, "YRL_");
  record->auto_view_map = 1;
  record->set_new_part_active = 1;
  record->use_drawing_name = 1;
  record->use_drawing_units = 1;
  record->automatic_forward = 0;
  record->crdt_ent_sec_vyn_fix = 0;
  text_copy(record->drawing_proj_system, kThirdAngle);
  record->auto_drawing_view_create = 1;
  record->add_debug_commands = 0;
  record->use_embed_browser = 0;
  double tolerance = 0.0;
  int status = VynToleranceDefaultGet(0, 2, &tolerance);
  // Without a default from the host the tolerance would stay 0 (or whatever the record
  // held), and chain picks would join nothing.
  record->tolerance = status == VYN_TK_NO_ERROR ? tolerance : kToleranceFallback;
  return status;
}

int YrlPreferencesRead(YrlPreferencesData* record) {
  if (!record) record = &preferences;
  VynWchar directory[VYN_PATH_SIZE] = {};
  int directory_status = VynDirectoryCurrentGet(directory);
  std::FILE* file = config_open_read(directory, directory_status == VYN_TK_NO_ERROR);
  int status = YrlPreferencesDefaultGet(record);
  record->loaded = 1;
  if (!file) return status;
  char line[kLineSize];
  // The last byte stays nonzero unless fgets filled the whole buffer, which tells a cut
  // line apart from one that holds a NUL byte before its newline.
  for (;;) {
    line[kLineSize - 1] = 'x';
    if (!std::fgets(line, sizeof line, file)) break;
    // A line longer than the buffer is taken by its first 80 characters; the rest of it
    // is dropped, so that its tail is never read as a line of its own.
    if (line[kLineSize - 1] == '\0' && line[kLineSize - 2] != '\n') {
      int c;
      while ((c = std::fgetc(file)) != EOF && c != '\n') {
      }
    }
    RemoveExtraSpaces(line);
    option_line_take(line, record);
  }
  std::fclose(file);
  return status;
}

int YrlPreferencesWrite() { return record_write(&preferences); }

void YrlPreferencesCopy(YrlPreferencesData* record) {
  if (!record) return;
  int loaded = record->loaded;
  *record = preferences;
  record->loaded = loaded;
}

void YrlPreferencesLayerPrefixGet(char* buffer) {
  if (buffer) text_copy(buffer, preferences.layer_prefix);
}
int YrlPreferencesAutoViewMapGet() { return preferences.auto_view_map; }
int YrlPreferencesSetNewPartActiveGet() { return preferences.set_new_part_active; }
int YrlPreferencesUseDrawingNameGet() { return preferences.use_drawing_name; }
int YrlPreferencesUseDrawingUnitsGet() { return preferences.use_drawing_units; }
void YrlPreferencesDrawProjSystemGet(char* buffer) {
  if (buffer) text_copy(buffer, preferences.drawing_proj_system);
}
int YrlPreferencesAutoDrawingViewCreateGet() { return preferences.auto_drawing_view_create; }
int YrlPreferencesAutomaticForwardGet() { return preferences.automatic_forward; }
int YrlPreferencesCrtDetSecEntVynFixGet() { return preferences.crdt_ent_sec_vyn_fix; }
double YrlPreferencesToleranceGet() { return preferences.tolerance; }
int YrlPreferencesUseEmbedBrowserGet() { return preferences.use_embed_browser; }
int YrlPreferencesAddDebugCommandsGet() { return preferences.add_debug_commands; }
void YrlPreferencesAutoDrawingViewCreateSet(int flag) {
  preferences.auto_drawing_view_create = flag;
}

void YrlMavrelActivePartSet(int value) { YrlSetMavrelActivePart = value; }
int YrlMavrelActivePartGet() { return YrlSetMavrelActivePart; }

int YrlPreferences() {
  YrlPreferencesDialogData local = {};
  int status = VynUIDialogCreate(kDialog, kDialog);
  if (status != VYN_TK_NO_ERROR) return YrlDialogSetupFailed(kDialog, kDialog, status, false);
  status = VynUIPushbuttonActivateActionSet(kDialog, "Cancel", YrlPreferencesCancelAction, &local);
  if (status != VYN_TK_NO_ERROR) return YrlDialogSetupFailed(kDialog, "Cancel", status, true);
  status = VynUIPushbuttonActivateActionSet(kDialog, "OK", YrlPreferencesOKAction, &local);
  if (status != VYN_TK_NO_ERROR) return YrlDialogSetupFailed(kDialog, "OK", status, true);
  status = VynUIRadiogroupSelectActionSet(kDialog, kProjectionGroup, YrlPrefProjSystemAction,
                                          &local);
  if (status != VYN_TK_NO_ERROR) return YrlDialogSetupFailed(kDialog, "Projection system", status, true);
  status = VynUIPushbuttonActivateActionSet(kDialog, "Default", YrlPreferencesDefaultAction,
                                            &local);
  if (status != VYN_TK_NO_ERROR) return YrlDialogSetupFailed(kDialog, "Default", status, true);
  status = VynUIDialogTitleSet(kDialog, u"Preferences");
  if (status != VYN_TK_NO_ERROR) return YrlDialogSetupFailed(kDialog, "Title Set", status, true);
  VynUIDialogCloseActionSet(kDialog, YrlPreferencesCancelAction, &local);

  YrlPreferencesCopy(&local.shown);
  if (int filled = dialog_fill(kDialog, &local.shown, false)) {
    YrlErrorTell("The Preferences dialog could not be filled with the options (status %d); it was not opened.",
                 filled);
    VynUIDialogDestroy(kDialog);
    return filled;
  }

  VynUIDialogDefaultbuttonSet(kDialog, "Cancel");
  int exit_status = 0;
  status = YrlDialogActivate(kDialog, &exit_status);
  VynUIDialogDestroy(kDialog);
  return status;
}

int YrlPreferencesInit(const char* dialog, YrlPreferencesData* record) {
  return dialog_fill(dialog, record, true);
}

int YrlPreferencesUpdate(const char* dialog) {
  if (!dialog) return VYN_TK_BAD_INPUTS;
  YrlPreferencesData read;
  const char* failed = nullptr;
  int status = dialog_read(dialog, &read, &failed);
  if (status == VYN_TK_NO_ERROR && options_refusal(read)) status = VYN_TK_BAD_INPUTS;
  if (status == VYN_TK_NO_ERROR) options_commit(read);
  return status;
}

// OK: every field is read into a copy, the copy is written, and only a saved copy
// becomes the options in memory; any failure keeps the dialog open with memory and file
// as they were, and says so: the writer shows its own message, a component that cannot
// be read is named here.
void YrlPreferencesOKAction(char* dialog, char*, void* app_data) {
  if (!dialog) return;
  if (const auto* state = static_cast<const YrlPreferencesDialogData*>(app_data); state && state->unfilled) {
    YrlErrorTell("The dialog does not show every option (its filling failed): nothing was saved. Press Default to "
                 "fill it again, or Cancel.");
    return;
  }
  YrlPreferencesData read;
  const char* failed = nullptr;
  if (int status = dialog_read(dialog, &read, &failed)) {
    if (status == VYN_TK_INVALID_TYPE && std::strcmp(failed, kTolerancePanel) == 0)
      YrlErrorTell("The tolerance is not a number; nothing was saved.");
    else
      YrlErrorTell("Could not read %s (status %d); nothing was saved.", failed, status);
    return;
  }
  if (const char* refusal = options_refusal(read)) {
    YrlErrorTell("%s", refusal);
    return;
  }
  if (record_write(&read) != VYN_TK_NO_ERROR) return;
  options_commit(read);
  YrlDialogExit(dialog, 0);
}

void YrlPreferencesCancelAction(char* dialog, char*, void*) {
  if (dialog) YrlDialogExit(dialog, -1);
}

void YrlPreferencesDefaultAction(char* dialog, char*, void* app_data) {
  if (!dialog) return;
  YrlPreferencesData defaults = {};
  YrlPreferencesDefaultGet(&defaults);
  // A filling that stops part-way leaves components showing what the user had, beside
  // defaults: OK saves nothing until a filling succeeds.
  const int filled = dialog_fill(dialog, &defaults, false);
  if (filled != VYN_TK_NO_ERROR)
    YrlErrorTell("The defaults could not all be shown (status %d): OK saves nothing until Default fills the dialog; "
                 "Cancel keeps the preferences.",
                 filled);
  if (auto* state = static_cast<YrlPreferencesDialogData*>(app_data)) state->unfilled = filled != VYN_TK_NO_ERROR;
}

void YrlPrefProjSystemAction(char*, char*, void*) {
  int orthographic = 0;
  if (YrlViewSetupFindNoOfViews(nullptr, &orthographic, nullptr) == VYN_TK_NO_ERROR &&
      orthographic >= 1)
    MessageDialog("IMPORTANT NOTE", "Orthogonal views already defined. \n Remember to clear them.");
}

int YrlPreferencesPrefixSet(const char* dialog, const char* component, const char* text) {
  return VynUIInputpanelStringSet(dialog, component, text);
}

int YrlPreferencesToleranceSet(const char* dialog, const char* component, double value) {
  return VynUIInputpanelDoubleSet(dialog, component, value);
}

int YrlPreferencesCheckbuttonSet(const char* dialog, const char* component, int flag) {
  return flag ? VynUICheckbuttonSet(dialog, component) : VynUICheckbuttonUnset(dialog, component);
}

int YrlPreferencesDrwProjectionSet(const char* dialog, const char* component, const char* name) {
  if (!name) return VYN_TK_BAD_INPUTS;
  return YrlSelectedNameSet(VynUIRadiogroupSelectednamesSet, dialog, component, name);
}

int YrlOptionMenuValueGet(const char* dialog, const char* component, char* buffer) {
  if (!dialog || !component || !buffer) return VYN_TK_BAD_INPUTS;
  int count = 0;
  VynArray names = nullptr;
  int status = VynUIOptionmenuSelectednamesGet(dialog, component, &count, &names);
  if (status != VYN_TK_NO_ERROR) return status;
  if (count == 1 && names && static_cast<char**>(names)[0])
    text_copy(buffer, static_cast<char**>(names)[0]);
  else
    status = VYN_TK_E_NOT_FOUND;
  if (names) VynStringvynarrayFree(names);
  return status;
}

int YrlPreferencesOptionSet(const char* component, int flag) {
  return YrlSelectedNameSet(VynUIOptionmenuSelectednamesSet, kDialog, component, flag ? "Yes" : "No");
}

// Selects the single name in a radio group, option menu or tab through set, handing it a
// one-element host array of narrow names that is freed afterwards.
int YrlSelectedNameSet(VynError (*set)(const char*, const char*, int, VynArray), const char* dialog,
                       const char* component, const char* name) {
  VynArray names = nullptr;
  int status = VynArrayAlloc(0, static_cast<int>(sizeof(char*)), 1, &names);
  if (status != VYN_TK_NO_ERROR) return status;
  status = VynArrayObjectAdd(&names, -1, 1, &name);
  if (status == VYN_TK_NO_ERROR) status = set(dialog, component, 1, names);
  VynArrayFree(&names);
  return status;
}

void RemoveExtraSpaces(char* line) {
  if (!line) return;
  std::size_t n = std::strlen(line);
  while (n > 0 && (is_blank(line[n - 1]) || line[n - 1] == '\n' || line[n - 1] == '\r')) --n;
  line[n] = '\0';
  std::size_t lead = 0;
  while (lead < n && is_blank(line[lead])) ++lead;
  if (lead > 0) std::memmove(line, line + lead, n - lead + 1);
}

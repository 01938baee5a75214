/*
 * Proposes temporary file names through the run-time's _tempnam, trying up to 1024 times. Each
 * proposal's file part is cleaned, and a name the cleaning changed is taken only if nothing exists
 * under it. vyn_temp_fname_str is the core: vyn_temp_fname_in checks that its result lies in the
 * requested directory, vyn_temp_fname converts to and from the system code page and adds an
 * extension, and vyn_temp_path keeps only the directory of a default name.
 */
#include "fileaccess/names/tempname.h"

#include <strings.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fileaccess/names/fnversion.h"
#include "fileaccess/names/oshelp.h"
#include "platform/w32/codepage.h"
#include "platform/w32/crt.h"
#include "platform/w32/environment.h"
#include "runtime/diag/diag.h"
#include "runtime/system/sysinfo.h"
#include "runtime/text/strutil.h"
#include "runtime/text/wide.h"
#include "runtime/text/wstring.h"

namespace vek {

namespace {

constexpr int TEMP_NAME_TRIES = 1024;
constexpr std::size_t NAME_SIZE = 260;

// Cleans the file part of name beyond the prefix in place: true when nothing changed.
bool clean_file_part(char* name, std::size_t prefix_length) {
  // A '/' anywhere wins; '\\' is looked for only when the name has no '/'.
  char* file = std::strrchr(name, '/');
  if (!file) file = std::strrchr(name, '\\');
  file = file ? file + 1 : name;
  // A file part shorter than the prefix is left untouched and counts as clean.
  if (std::strlen(file) < prefix_length) return true;
  bool clean = true;
  for (char* p = file + prefix_length; *p; ++p) {
    if (is_valid_char(*p)) {
      // Lower-casing alone keeps the name clean; prefix "ab" turns "abX#" into "abx_" and reports
      // a change.
      if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
    } else {
      *p = '_';
      clean = false;
    }
  }
  return clean;
}

bool name_exists(const char* name) {
  w32::_stat st;
  // A successful stat is taken to mean the name is in use.
  return w32::stat(name, &st) == 0;
}

}  // namespace

int vyn_temp_fname_str(const char* directory, const char* prefix, char* out) {
  if (!out) return 0;
  std::string saved;
  bool swapped = false;
  if (directory) {
    // TMP is swapped only when it is already set; otherwise the directory reaches only _tempnam.
    if (const char* tmp = std::getenv("TMP")) {
      saved = tmp;
      // The flag records a successful change, so the old value is put back only then.
      swapped = vyn_putenv((std::string("TMP=") + directory).c_str()) == 0;
    }
  }
  int found = 0;
  std::size_t prefix_length = prefix ? std::strlen(prefix) : 0;
  for (int tries = 0; !found && tries < TEMP_NAME_TRIES; ++tries) {
    char* proposed = w32::_tempnam(directory, prefix);
    // A null proposal still uses up a try.
    if (!proposed) continue;
    if (std::strlen(proposed) < NAME_SIZE) {
      bool clean = clean_file_part(proposed, prefix_length);
      // Clean names are taken without checking whether they exist.
      if (clean || !name_exists(proposed)) {
        std::strcpy(out, proposed);
        found = 1;
      }
    }
    std::free(proposed);
  }
  if (swapped) vyn_putenv(("TMP=" + saved).c_str());
  return found;
}

int vyn_temp_fname_in(const char* directory, const char* prefix, char* out) {
  if (!directory || !out) return 0;
  // The service names its directory in full, as GetFullPathName gives it.
  char expected[NAME_SIZE];
  w32::DWORD length = w32::GetFullPathNameA(directory, sizeof expected, expected, nullptr);
  if (length == 0 || length >= sizeof expected) return 0;
  while (length > 0 && (expected[length - 1] == '\\' || expected[length - 1] == '/')) --length;
  if (!vyn_temp_fname_str(directory, prefix, out)) return 0;
  // The prefix is compared case-insensitively and must be followed by a separator, so "dir2\\x"
  // does not count as inside "dir".
  bool inside = strncasecmp(out, expected, length) == 0 && (out[length] == '\\' || out[length] == '/');
  return inside ? 1 : 0;
}

int vyn_temp_fname(const VynWchar* directory, const VynWchar* prefix,
                   const VynWchar* extension, VynWchar* out) {
  if (!out) return 0;
  // The run-time reads and makes its names in the system code page: the wide names go to
  // it in that form (none exact: no name) and its answer comes back from that form.
  char narrow_dir[NAME_SIZE];
  char narrow_prefix[NAME_SIZE];
  if (directory && !system_form_of_wide(directory, narrow_dir, sizeof narrow_dir)) return 0;
  if (prefix && !system_form_of_wide(prefix, narrow_prefix, sizeof narrow_prefix)) return 0;
  char name[NAME_SIZE];
  if (!vyn_temp_fname_str(directory ? narrow_dir : nullptr, prefix ? narrow_prefix : nullptr,
                          name))
    return 0;
  // The check is case-sensitive against the narrow directory text as given.
  if (directory && std::strncmp(name, narrow_dir, std::strlen(narrow_dir)) != 0) return 0;
  VynWchar wide[NAME_SIZE];
  // Characters invalid in the code page make the conversion fail and give no name.
  if (w32::MultiByteToWideChar(w32::CP_ACP, w32::MB_ERR_INVALID_CHARS, name, -1, wide, NAME_SIZE) == 0)
    return 0;
  const VynWchar tmp[] = u".tmp";
  const VynWchar* suffix = extension ? extension : tmp;
  if (static_cast<std::size_t>(wslen(wide) + wslen(suffix)) >= NAME_SIZE) return 0;
  wscpy(out, wide);
  wscpy(out + wslen(out), suffix);
  return 1;
}

int get_temp_fname(VynWchar* out, const VynWchar* directory, const VynWchar* extension) {
  return vyn_temp_fname(directory, nullptr, extension, out);
}

int vyn_temp_path(char* out) {
  if (!out) {
    dbg_err_syserr("vyn_temp_path", "NULL string pointer");
    return 0;
  }
  VynWchar name[NAME_SIZE];
  VynWchar path[NAME_SIZE];
  VynWchar base[NAME_SIZE];
  VynWchar extension[NAME_SIZE];
  out[0] = '\0';
  // When no name is found out stays empty, yet 1 is returned.
  if (!vyn_temp_fname(nullptr, nullptr, nullptr, name)) return 1;
  get_path_name_ext(name, path, base, extension);
  wstostr_bounded(out, NAME_SIZE, path);
  return 1;
}

}  // namespace vek

/*
 * Builds Windows-style temporary directory names and unique temporary file names on top of POSIX
 * calls. GetTempFileNameA and GetTempFileNameW both hand their work to temp_file_name, a template
 * over the character type. With a caller-given number it only forms the name. With number 0 it
 * first checks that the directory resolves to a real directory, then starts from a
 * clock-and-process number and tries to create each candidate until one is new. GetTempPathA reads
 * TMP, TEMP and TMPDIR itself.
 */
#include "platform/w32/tempfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/w32/ascii.h"
#include "platform/w32/error.h"
#include "platform/w32/fault.h"
#include "platform/w32/path.h"
#include "platform/w32/winpath.h"

namespace w32 {

namespace {

// Sets the thread's last error and returns 0, which is the failure result of the UINT entry
// points.
UINT fail(DWORD code) {
  SetLastError(code);
  return 0;
}


// The name "<directory><prefix><hex>.tmp" for one number (at most three characters of
// the prefix); false when it would not fit MAX_PATH.
template <typename Char>
bool form_name(const std::basic_string<Char>& directory, const Char* prefix, UINT number, Char* name) {
  std::basic_string<Char> full = directory;
  for (std::size_t i = 0; i < 3 && prefix[i] != 0; ++i) full.push_back(prefix[i]);
  char digits[16];
  // Only the low 16 bits are written, so 0x12345 becomes "2345". For example, directory "C:\t\",
  // prefix "abcd" and number 0x1A2B give "C:\t\abc1A2B.tmp".
  std::snprintf(digits, sizeof digits, "%X", number & 0xFFFFu);
  for (const char* d = digits; *d != '\0'; ++d) full.push_back(static_cast<Char>(*d));
  for (const char* d = ".tmp"; *d != '\0'; ++d) full.push_back(static_cast<Char>(*d));
  // The comparison uses >= because the terminator needs one more unit within MAX_PATH.
  if (full.size() >= MAX_PATH) return false;
  std::memcpy(name, full.c_str(), (full.size() + 1) * sizeof(Char));
  return true;
}

template <typename Char>
bool ends_with_delimiter(const std::basic_string<Char>& text) {
  return !text.empty() && (text.back() == Char('\\') || text.back() == Char('/'));
}

// GetTempFileName for either kind of name (see tempfile.h).
template <typename Char>
UINT temp_file_name(const Char* path, const Char* prefix, UINT unique, Char* name) {
  if (path == nullptr || name == nullptr) return fail(ERROR_INVALID_PARAMETER);
  static const Char no_prefix[1] = {0};
  if (prefix == nullptr) prefix = no_prefix;
  std::basic_string<Char> directory = path;
  if (!ends_with_delimiter(directory)) directory.push_back(Char('\\'));
  // A nonzero unique neither touches the file system nor checks the directory.
  if (unique != 0) {
    if (!form_name(directory, prefix, unique, name)) return fail(ERROR_BUFFER_OVERFLOW);
    return unique;
  }
  char posix[W32_PATH_CAPACITY];
  struct stat st;
  if (!w32_resolve_path(directory.c_str(), posix, sizeof posix) || stat(posix, &st) != 0 ||
      !S_ISDIR(st.st_mode))
    return fail(ERROR_DIRECTORY);
  // A starting number from the clock and the process, then counting up past 0xFFFF
  // back to 1, so that every number is tried once.
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  // For example, if the combined value is 0x3ABCD, the mask leaves 0xABCD.
  UINT number = static_cast<UINT>((now.tv_nsec / 1000) ^ now.tv_sec ^ getpid()) & 0xFFFFu;
  // There are 0xFFFF tries, so each number from 1 to 0xFFFF is tried once.
  for (UINT tries = 0; tries < 0xFFFFu; ++tries) {
    // Number 0 is skipped because 0 means "choose a number" to the caller.
    if (number == 0) number = 1;
    Char candidate[MAX_PATH];
    if (!form_name(directory, prefix, number, candidate)) return fail(ERROR_BUFFER_OVERFLOW);
    char file[W32_PATH_CAPACITY];
    if (!w32_resolve_path(candidate, file, sizeof file)) return 0;
    // O_EXCL makes a name that already exists fail with EEXIST instead of reusing that file.
    int fd = ::open(file, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::close(fd);
      std::memcpy(name, candidate, (std::char_traits<Char>::length(candidate) + 1) * sizeof(Char));
      return number;
    }
    if (errno != EEXIST) return fail(w32_error_from_errno(errno));
    // 0xFFFF wraps to 0, which the next pass turns into 1.
    number = (number + 1) & 0xFFFFu;
  }
  return fail(ERROR_FILE_EXISTS);
}

}  // namespace

DWORD GetTempPathA(DWORD size, char* buffer) {
  // A null buffer is accepted with size 0, so a caller can ask for the needed size.
  if (buffer == nullptr && size != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string directory;
  const char* value = std::getenv("TMP");
  // An empty TMP counts as unset.
  if (value == nullptr || value[0] == '\0') value = std::getenv("TEMP");
  if (value != nullptr && value[0] != '\0') {
    directory = value;
  } else {
    const char* posix = std::getenv("TMPDIR");
    // A TMPDIR that is not an absolute path is ignored in favour of "/tmp".
    if (posix == nullptr || posix[0] != '/') posix = "/tmp";
    char name[W32_PATH_CAPACITY];
    if (!w32_windows_path_from_posix(posix, name, sizeof name)) return 0;
    directory = name;
  }
  if (!is_path_delimiter(directory.back())) directory.push_back('\\');
  // For example, "C:\tmp\" has length 7: size 7 returns 8 with nothing copied, while size 8 copies
  // it and returns 7.
  if (directory.size() + 1 > size) return static_cast<DWORD>(directory.size() + 1);
  std::memcpy(buffer, directory.c_str(), directory.size() + 1);
  return static_cast<DWORD>(directory.size());
}

UINT GetTempFileNameA(const char* path, const char* prefix, UINT unique, char* name) {
  return temp_file_name(path, prefix, unique, name);
}

UINT GetTempFileNameW(const WCHAR* path, const WCHAR* prefix, UINT unique, WCHAR* name) {
  if (w32_fault_hit("GetTempFileNameW", path)) return 0;
  return temp_file_name(path, prefix, unique, name);
}

}  // namespace w32

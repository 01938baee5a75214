#include "toolkit/util/strinput.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/w32/ascii.h"
#include "platform/w32/crt.h"
#include "platform/w32/environment.h"
#include "platform/w32/error.h"
#include "platform/w32/file.h"
#include "platform/w32/handle.h"
#include "platform/w32/security.h"
#include "platform/w32/tempfile.h"
#include "platform/w32/thread.h"
#include "runtime/text/lang.h"
#include "runtime/text/strutil.h"
#include "runtime/text/vsprintf.h"
#include "runtime/text/wide.h"
#include "toolkit/api/app_api.h"
#include "toolkit/api/catalogue_feature_option_api.h"
#include "toolkit/local/mdldata.h"
#include "toolkit/util/strutil.h"
#include "toolkit/util/strutil_report.h"

VynError VynUtilMsgPrint(const char* prefix, const char* key, const void* v1, const void* v2,
                         const void* v3, const void* v4, const void* v5, const void* v6,
                         const void* v7, const void* v8, const void* v9, const void* v10) {
  static const char suffix[] = "_msg.txt";
  char narrow[VYN_UTIL_NARROW_SIZE] = "";
  if (prefix) {
    long room = static_cast<long>(sizeof narrow - sizeof suffix);
    long take = vek::whole_characters_within(prefix, room, vek::get_language());
    std::memcpy(narrow, prefix, static_cast<std::size_t>(take));
    narrow[take] = '\0';
  }
  std::strcat(narrow, suffix);
  VynWchar file[VYN_UTIL_NARROW_SIZE];
  vek::strtows_bounded(file, VYN_UTIL_NARROW_SIZE, narrow);
  return VynMessageDisplay(file, key, v1, v2, v3, v4, v5, v6, v7, v8, v9, v10);
}

int VynUtilYesnoGet(const char* default_text) {
  // An unusable default would send a user who gives nothing round forever.
  char fallback = 'N';
  if (default_text) {
    char first = vek::uppercase(default_text[0]);
    if (first == 'Y' || first == 'N') fallback = first;
  }
  for (int attempt = 0; attempt < VYN_UTIL_YESNO_ATTEMPTS; ++attempt) {
    VynWchar reply[8] = {};
    int first = fallback;
    if (VynMessageStringRead(4, reply) == VYN_TK_NO_ERROR && reply[0] != 0)
      first = reply[0] >= 'a' && reply[0] <= 'z' ? reply[0] - 32 : reply[0];
    if (first == 'Y') return 1;
    if (first == 'N') return 0;
    VynUtilMsgPrint("gen", "UTIL Please answer Y or N : ");
  }
  return fallback == 'Y' ? 1 : 0;
}

int VynUtilIntGet(const int* range, const int* default_value, int* out) {
  if (!out) return 0;
  int value = 0;
  if (VynMessageIntegerRead(range, &value) == VYN_TK_NO_ERROR) {
    *out = value;
    return 1;
  }
  if (!default_value) return 0;
  *out = *default_value;
  return 1;
}

int VynUtilDoubleGet(const double* range, const double* default_value, double* out) {
  if (!out) return 0;
  double value = 0.0;
  if (VynMessageDoubleRead(range, &value) == VYN_TK_NO_ERROR) {
    *out = value;
    return 1;
  }
  if (!default_value) return 0;
  *out = *default_value;
  return 1;
}

int VynUtilStringGet(VynWchar* out, const VynWchar* default_value, int max_length) {
  if (!out || max_length < 1) return 0;
  auto* text = static_cast<VynWchar*>(
      std::calloc(static_cast<std::size_t>(max_length) + 1, sizeof(VynWchar)));
  if (!text) return 0;
  int result = 1;
  if (VynMessageStringRead(max_length, text) == VYN_TK_NO_ERROR) {
    text[max_length] = 0;  // whatever the host wrote, no more than out holds
    VynUtilWstrcpy(out, text);
  } else if (default_value) {
    // The default is cut to the room the caller gave for an answer.
    int length = 0;
    while (length < max_length && default_value[length]) ++length;
    std::memcpy(text, default_value, static_cast<std::size_t>(length) * sizeof(VynWchar));
    text[length] = 0;
    VynUtilWstrcpy(out, text);
  } else {
    result = 0;
  }
  std::free(text);
  return result;
}

namespace {

// A wide name field (maybe without a terminator) lower-cased and narrow into out.
void name_to_lower_narrow(const VynName field, char* out) {
  VynName name;
  std::memcpy(name, field, sizeof name);
  name[31] = 0;
  char narrow[VYN_UTIL_MODELNAME_SIZE];
  vek::wstostr_bounded(narrow, sizeof narrow, name);
  VynUtilStringLower(narrow, out);
}

}  // namespace

char* VynUtilModelnameGet(VynMdl* model, char* name_out, char* type_out) {
  if (!model) return nullptr;
  if (!*model) {
    VynError status = VynMdlCurrentGet(model);
    util_call_report("VynMdlCurrentGet()", "VynUtilModelnameGet()", status);
    if (status != VYN_TK_NO_ERROR || !*model) return nullptr;
  }
  VynMdldata data;
  std::memset(&data, 0, sizeof data);
  VynError status = VynMdlDataGet(*model, &data);
  util_call_report("VynMdlDataGet()", "VynUtilModelnameGet()", status);
  if (status != VYN_TK_NO_ERROR) return nullptr;
  if (name_out) name_to_lower_narrow(data.name, name_out);
  if (type_out) name_to_lower_narrow(data.type, type_out);
  return name_out;
}

namespace {

// The narrow form of a wide file name into path (VYN_UTIL_NARROW_SIZE bytes); false when
// it does not fit whole or does not convert back to the same name: a cut name, or one
// with a character the session's encoding holds only as another's byte (in Japanese
// U+00A5 becomes a backslash), would name another file.
bool file_name_narrow(const VynWchar* file_name, char* path) {
  return vek::wstostr_exact(path, VYN_UTIL_NARROW_SIZE, file_name) == 0;
}

// A file written beside its target under a temporary name, which replaces the target in
// one step only once it is whole: the target holds its old content or the new one, never
// a part.
struct ReplacingFile {
  char target[VYN_UTIL_NARROW_SIZE];     // the full name of the file to replace
  char temporary[VYN_UTIL_NARROW_SIZE];  // the file written, in the target's folder
  std::FILE* stream;
};

// The longest name GetTempFileNameA makes in a folder: "yrl", four hex digits, ".tmp".
constexpr std::size_t kTemporaryNameLength = 11;

// Whether the target may be replaced (*exists tells whether it is there): it does not
// exist yet, or it is no folder and no symbolic link. A symbolic link is refused:
// replacing it would put a plain file in its place and leave what it leads to as it was,
// and writing what it leads to would write in a folder the caller never named.
bool target_replaceable(const char* target, bool* exists) {
  w32::DWORD attributes = w32::GetFileAttributesA(target);
  *exists = attributes != w32::INVALID_FILE_ATTRIBUTES;
  if (!*exists) return w32::GetLastError() == w32::ERROR_FILE_NOT_FOUND;
  return (attributes & (w32::FILE_ATTRIBUTE_REPARSE_POINT | w32::FILE_ATTRIBUTE_DIRECTORY)) == 0;
}

// The security of the target (its owner, group and access) into *descriptor, allocated;
// true with a null *descriptor when the target's volume keeps none. False when it cannot
// be read.
bool security_read(const char* target, w32::PSECURITY_DESCRIPTOR* descriptor) {
  const w32::SECURITY_INFORMATION all = w32::OWNER_SECURITY_INFORMATION |
                                        w32::GROUP_SECURITY_INFORMATION |
                                        w32::DACL_SECURITY_INFORMATION;
  *descriptor = nullptr;
  w32::DWORD needed = 0;
  if (!w32::GetFileSecurityA(target, all, nullptr, 0, &needed)) {
    w32::DWORD error = w32::GetLastError();
    if (error == w32::ERROR_NOT_SUPPORTED) return true;
    if (error != w32::ERROR_INSUFFICIENT_BUFFER) return false;
  }
  if (needed == 0) return false;
  *descriptor = std::malloc(needed);
  if (!*descriptor) return false;
  if (w32::GetFileSecurityA(target, all, *descriptor, needed, &needed)) return true;
  std::free(*descriptor);
  *descriptor = nullptr;
  return false;
}

// Whether the caller may write the file the descriptor was read from: another user's
// file in a folder the caller may write is not the caller's to replace. Asked of the
// system without opening the file, as opening a pipe's name would wait for its other end.
bool may_write(w32::PSECURITY_DESCRIPTOR descriptor) {
  if (!w32::ImpersonateSelf(2)) return false;  // SecurityImpersonation
  bool allowed = false;
  w32::HANDLE token = nullptr;
  if (w32::OpenThreadToken(w32::GetCurrentThread(), w32::TOKEN_ALL_ACCESS, 1, &token)) {
    unsigned char privileges[20] = {};
    w32::DWORD privileges_length = sizeof privileges;
    w32::DWORD granted = 0;
    w32::BOOL status = 0;
    allowed = w32::AccessCheck(descriptor, token, w32::FILE_WRITE_DATA, nullptr, privileges,
                               &privileges_length, &granted, &status) &&
              status;
    w32::CloseHandle(token);
  }
  w32::RevertToSelf();
  return allowed;
}

// Gives the temporary file the target's access (its mode), and its owner and group as
// far as the process may: a process that may not give files away still gives the group
// when it is one of the caller's, so that the group's members keep their access. True
// when the access was set.
bool security_give(const char* temporary, w32::PSECURITY_DESCRIPTOR descriptor) {
  // The owner first: a change of owner may clear mode bits that the access then sets.
  if (!w32::SetFileSecurityA(temporary,
                             w32::OWNER_SECURITY_INFORMATION | w32::GROUP_SECURITY_INFORMATION,
                             descriptor))
    w32::SetFileSecurityA(temporary, w32::GROUP_SECURITY_INFORMATION, descriptor);
  return w32::SetFileSecurityA(temporary, w32::DACL_SECURITY_INFORMATION, descriptor) != 0;
}

// Removes the temporary file; one that cannot be removed is named on the console, as
// nothing else would tell that it stays.
void temporary_remove(const ReplacingFile* file) {
  if (!w32::DeleteFileA(file->temporary))
    vek::vyn_printf("%s: temporary file left behind, it could not be removed\n", file->temporary);
}

// Makes the temporary file beside path and opens it for writing; false when the full
// name does not fit, names no file that may be replaced (target_replaceable) or one the
// caller may not write, the target's security cannot be read, or the temporary file
// cannot be made or given the target's access. A folder whose name leaves no room for
// the temporary file's takes it in the nearest folder above that does: a rename within
// the drive replaces the target as whole.
bool replacing_open(const char* path, ReplacingFile* file) {
  char* file_part = nullptr;
  w32::DWORD length =
      w32::GetFullPathNameA(path, static_cast<w32::DWORD>(sizeof file->target), file->target,
                            &file_part);
  if (length == 0 || length >= sizeof file->target || !file_part) return false;
  char folder[VYN_UTIL_NARROW_SIZE];
  std::size_t folder_length = static_cast<std::size_t>(file_part - file->target);
  while (folder_length + kTemporaryNameLength >= sizeof file->temporary) {
    // Back over the folder's trailing delimiter and its last name.
    std::size_t up = folder_length - 1;
    while (up > 0 && !w32::is_path_delimiter(file->target[up - 1])) --up;
    if (up == 0) return false;
    folder_length = up;
  }
  std::memcpy(folder, file->target, folder_length);
  folder[folder_length] = '\0';
  bool exists = false;
  if (!target_replaceable(file->target, &exists)) return false;
  w32::PSECURITY_DESCRIPTOR security = nullptr;
  if (exists && !security_read(file->target, &security)) return false;
  bool opened = false;
  if ((!security || may_write(security)) &&
      w32::GetTempFileNameA(folder, "yrl", 0, file->temporary) != 0) {
    // The access is set before a line is written, so nobody else reads them meanwhile.
    if (!security || security_give(file->temporary, security)) {
      file->stream = w32::fopen(file->temporary, "w");
      opened = file->stream != nullptr;
    }
    if (!opened) temporary_remove(file);
  }
  std::free(security);
  return opened;
}

// Closes the temporary file and, when it was written whole, puts it in the target's
// place; otherwise removes it. True when the target was replaced.
bool replacing_close(ReplacingFile* file, bool written) {
  if (std::fclose(file->stream) != 0) written = false;
  file->stream = nullptr;
  if (written)
    written = w32::MoveFileExA(file->temporary, file->target,
                               w32::MOVEFILE_REPLACE_EXISTING | w32::MOVEFILE_WRITE_THROUGH) != 0;
  if (!written) temporary_remove(file);
  return written;
}

// Writes the narrow form of each text, whole, as a line (a null text as an empty one),
// and flushes; false when a write or the flush failed.
bool lines_write(std::FILE* stream, VynWchar* const* texts, int size) {
  char fixed[VYN_UTIL_NARROW_SIZE];
  for (int i = 0; i < size; ++i) {
    const VynWchar* text = texts[i] ? texts[i] : u"";
    std::size_t room = vek::wstostr_room(static_cast<std::size_t>(VynUtilWstrLen(text)));
    char* line = room <= sizeof fixed ? fixed : static_cast<char*>(std::malloc(room));
    if (!line) return false;
    vek::wstostr(line, text);
    bool written = std::fprintf(stream, "%s\n", line) >= 0;
    if (line != fixed) std::free(line);
    if (!written) return false;
  }
  return std::fflush(stream) == 0;
}

}  // namespace

VynError VynUtilWstringArrayToFile(VynArray strings, const VynWchar* file_name) {
  int size = 0;
  VynError status = VynArraySizeGet(strings, &size);
  if (status != VYN_TK_NO_ERROR) return status;
  if (!file_name) return VYN_TK_GENERAL_ERROR;
  char path[VYN_UTIL_NARROW_SIZE];
  if (!file_name_narrow(file_name, path)) return VYN_TK_BAD_INPUTS;
  ReplacingFile file;
  if (!replacing_open(path, &file)) return VYN_TK_GENERAL_ERROR;
  bool written = lines_write(file.stream, static_cast<VynWchar* const*>(strings), size);
  return replacing_close(&file, written) ? VYN_TK_NO_ERROR : VYN_TK_GENERAL_ERROR;
}

VynError VynUtilFileToWstringArray(const VynWchar* file_name, VynArray* strings) {
  if (!file_name) return VYN_TK_GENERAL_ERROR;
  char path[VYN_UTIL_NARROW_SIZE];
  if (!file_name_narrow(file_name, path)) return VYN_TK_BAD_INPUTS;
  std::FILE* file = w32::fopen(path, "r");
  if (!file) return VYN_TK_GENERAL_ERROR;
  VynError status = VYN_TK_NO_ERROR;
  char line[VYN_UTIL_FILE_LINE_SIZE + 1];
  while (std::fgets(line, sizeof line, file)) {
    VynWchar text[VYN_UTIL_FILE_LINE_SIZE + 1];
    vek::strtows_bounded(text, VYN_UTIL_FILE_LINE_SIZE + 1, line);
    VynWchar* pointer = text;
    status = VynWstringArrayObjectAdd(strings, -1, 1, &pointer);
    if (status != VYN_TK_NO_ERROR) break;
  }
  // A read that failed is no end of the file: the lines after it were not read.
  if (status == VYN_TK_NO_ERROR && std::ferror(file)) status = VYN_TK_GENERAL_ERROR;
  std::fclose(file);
  return status;
}

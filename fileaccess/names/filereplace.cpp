#include "fileaccess/names/filereplace.h"

#include <cstdlib>

#include "platform/w32/crt.h"
#include "platform/w32/environment.h"
#include "platform/w32/error.h"
#include "platform/w32/file.h"
#include "platform/w32/fileio.h"
#include "platform/w32/handle.h"
#include "platform/w32/security.h"
#include "platform/w32/tempfile.h"
#include "platform/w32/thread.h"
#include "runtime/text/vsprintf.h"
#include "runtime/text/wide.h"

namespace vek {

namespace {

// The longest name GetTempFileNameW makes in a folder: "yrl", four hex digits, ".tmp".
constexpr std::size_t kTemporaryNameLength = 11;

constexpr w32::SECURITY_INFORMATION kAllSecurity = w32::OWNER_SECURITY_INFORMATION |
                                                   w32::GROUP_SECURITY_INFORMATION |
                                                   w32::DACL_SECURITY_INFORMATION;

// What stands under the full name target, for a replacement: FILE_REPLACE_DONE with
// *exists telling whether anything does, or the refusal.
int what_stands(const w32::WCHAR* target, bool* exists) {
  w32::DWORD attributes = w32::GetFileAttributesW(target);
  *exists = attributes != w32::INVALID_FILE_ATTRIBUTES;
  if (!*exists)
    return w32::GetLastError() == w32::ERROR_FILE_NOT_FOUND ? FILE_REPLACE_DONE
                                                            : FILE_REPLACE_NO_LOOKUP;
  if ((attributes & w32::FILE_ATTRIBUTE_REPARSE_POINT) != 0) return FILE_REPLACE_LINK;
  if ((attributes & w32::FILE_ATTRIBUTE_DIRECTORY) != 0) return FILE_REPLACE_FOLDER;
  if ((attributes & w32::FILE_ATTRIBUTE_READONLY) != 0) return FILE_REPLACE_READ_ONLY;
  // Its kind and its names, asked without opening it.
  w32::_stat record;
  if (w32::_wstat(target, &record) != 0) return FILE_REPLACE_NO_LOOKUP;
  if ((record.st_mode & w32::_S_IFMT) != w32::_S_IFREG) return FILE_REPLACE_DEVICE;
  if (record.st_nlink > 1) return FILE_REPLACE_HARD_LINKED;
  return FILE_REPLACE_DONE;
}

// The security of the target (its owner, group and access) into *descriptor, allocated;
// true with a null *descriptor when the target's volume keeps none. False when it cannot
// be read.
bool security_read(const w32::WCHAR* target, w32::PSECURITY_DESCRIPTOR* descriptor) {
  *descriptor = nullptr;
  w32::DWORD needed = 0;
  if (!w32::GetFileSecurityW(target, kAllSecurity, nullptr, 0, &needed)) {
    w32::DWORD error = w32::GetLastError();
    if (error == w32::ERROR_NOT_SUPPORTED) return true;
    if (error != w32::ERROR_INSUFFICIENT_BUFFER) return false;
  }
  if (needed == 0) return false;
  *descriptor = std::malloc(needed);
  if (!*descriptor) return false;
  if (w32::GetFileSecurityW(target, kAllSecurity, *descriptor, needed, &needed)) return true;
  std::free(*descriptor);
  *descriptor = nullptr;
  return false;
}

// Whether the caller may write the file the descriptor was read from: another user's
// file in a folder the caller may write is not the caller's to replace.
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

// Gives the temporary file the target's access, and its owner and group as far as the
// process may: a process that may not give files away still gives the group when it is
// one of the caller's, so that the group's members keep their access. True when the
// access was set. The file is open already: an access without write leaves its handle
// writable.
bool security_give(const w32::WCHAR* temporary, w32::PSECURITY_DESCRIPTOR descriptor) {
  // The owner first: a change of owner may clear mode bits that the access then sets.
  if (!w32::SetFileSecurityW(temporary,
                             w32::OWNER_SECURITY_INFORMATION | w32::GROUP_SECURITY_INFORMATION,
                             descriptor))
    w32::SetFileSecurityW(temporary, w32::GROUP_SECURITY_INFORMATION, descriptor);
  return w32::SetFileSecurityW(temporary, w32::DACL_SECURITY_INFORMATION, descriptor) != 0;
}

// Removes the temporary file, read-only or not; one that cannot be removed is named on
// the console, as nothing else would tell that it stays.
void temporary_remove(const FileReplacement* replacement) {
  if (w32::DeleteFileW(replacement->temporary)) return;
  if (w32::SetFileAttributesW(replacement->temporary, w32::FILE_ATTRIBUTE_NORMAL) &&
      w32::DeleteFileW(replacement->temporary))
    return;
  char name[wstostr_room(w32::MAX_PATH)];
  wstostr_bounded(name, sizeof name, replacement->temporary);
  vyn_printf("%s: temporary file left behind, it could not be removed\n", name);
}

// The folder that takes the temporary file: the target's, or the nearest one above it
// whose name leaves room for the temporary file's. Its length in target; 0 when none has.
std::size_t temporary_folder(const w32::WCHAR* target, const w32::WCHAR* file_part) {
  std::size_t length = static_cast<std::size_t>(file_part - target);
  while (length + kTemporaryNameLength >= w32::MAX_PATH) {
    // Back over the folder's trailing delimiter and its last name.
    std::size_t up = length - 1;
    while (up > 0 && target[up - 1] != u'\\') --up;
    if (up == 0) return 0;
    length = up;
  }
  return length;
}

// Makes, opens and secures the temporary file in folder: FILE_REPLACE_DONE, or
// FILE_REPLACE_NO_TEMPORARY with nothing left.
int temporary_open(const w32::WCHAR* folder, w32::PSECURITY_DESCRIPTOR security,
                   FileReplacement* replacement) {
  if (w32::GetTempFileNameW(folder, u"yrl", 0, replacement->temporary) == 0)
    return FILE_REPLACE_NO_TEMPORARY;
  // Opened before it is given the target's access: an access without write would keep
  // even this process from opening it, and a read-only file from removing it.
  replacement->file = w32::CreateFileW(replacement->temporary, w32::GENERIC_WRITE, 0, nullptr,
                                       w32::TRUNCATE_EXISTING, w32::FILE_ATTRIBUTE_NORMAL, nullptr);
  bool opened = replacement->file != w32::INVALID_HANDLE_VALUE;
  if (opened && security && !security_give(replacement->temporary, security)) {
    w32::CloseHandle(replacement->file);
    opened = false;
  }
  if (opened) return FILE_REPLACE_DONE;
  replacement->file = w32::INVALID_HANDLE_VALUE;
  temporary_remove(replacement);
  return FILE_REPLACE_NO_TEMPORARY;
}

}  // namespace

bool file_replace_refuses_what_stands(int status) {
  return status == FILE_REPLACE_LINK || status == FILE_REPLACE_HARD_LINKED ||
         status == FILE_REPLACE_DEVICE;
}

int file_replace_open(const w32::WCHAR* name, FileReplacement* replacement) {
  replacement->file = w32::INVALID_HANDLE_VALUE;
  replacement->temporary[0] = 0;
  w32::WCHAR* file_part = nullptr;
  w32::DWORD length = name ? w32::GetFullPathNameW(name, w32::MAX_PATH, replacement->target, &file_part) : 0;
  if (length == 0 || length >= w32::MAX_PATH || !file_part) return FILE_REPLACE_BAD_NAME;
  std::size_t folder_length = temporary_folder(replacement->target, file_part);
  if (folder_length == 0) return FILE_REPLACE_BAD_NAME;
  w32::WCHAR folder[w32::MAX_PATH];
  for (std::size_t i = 0; i < folder_length; ++i) folder[i] = replacement->target[i];
  folder[folder_length] = 0;
  bool exists = false;
  if (int refused = what_stands(replacement->target, &exists)) return refused;
  w32::PSECURITY_DESCRIPTOR security = nullptr;
  if (exists && !security_read(replacement->target, &security)) return FILE_REPLACE_NO_LOOKUP;
  int status = security && !may_write(security) ? FILE_REPLACE_NOT_WRITABLE
                                                : temporary_open(folder, security, replacement);
  std::free(security);
  return status;
}

bool file_replace_write(FileReplacement* replacement, const void* bytes, std::size_t count) {
  const char* at = static_cast<const char*>(bytes);
  while (count > 0) {
    w32::DWORD chunk = count > 0x40000000u ? 0x40000000u : static_cast<w32::DWORD>(count);
    w32::DWORD written = 0;
    if (!w32::WriteFile(replacement->file, at, chunk, &written, nullptr) || written != chunk)
      return false;
    at += chunk;
    count -= chunk;
  }
  return true;
}

int file_replace_close(FileReplacement* replacement, bool written) {
  if (written && !w32::FlushFileBuffers(replacement->file)) written = false;
  if (!w32::CloseHandle(replacement->file)) written = false;
  replacement->file = w32::INVALID_HANDLE_VALUE;
  int status = written ? FILE_REPLACE_DONE : FILE_REPLACE_WRITE_FAILED;
  if (written && !w32::MoveFileExW(replacement->temporary, replacement->target,
                                   w32::MOVEFILE_REPLACE_EXISTING | w32::MOVEFILE_WRITE_THROUGH))
    status = FILE_REPLACE_NOT_PLACED;
  if (status != FILE_REPLACE_DONE) temporary_remove(replacement);
  return status;
}

}  // namespace vek

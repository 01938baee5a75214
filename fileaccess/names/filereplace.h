// Replacing a file whole, the one way the system writes a file over an old one: the new
// content goes to a temporary file "yrl<hex>.tmp" beside the target, which takes the
// target's name in one step only once all of it is written, flushed and closed, so that
// the target holds its old content or the new one, never a part. The replacement keeps
// what the user set on the file: its access, and its owner and group as far as the
// process may give them.
//
// Names are wide and reach the system's wide entry points: no code page stands between a
// name and the file it names.
//
// What is not replaced, and why:
// - a symbolic link: a plain file would take its place and what it leads to would keep
//   the old content; writing through it would write in a folder the caller never named;
// - a file with other names (hard links): they would keep the old content;
// - a folder, a device or a pipe's name: they hold no content to replace;
// - a read-only file, and one whose access does not let the caller write it (asked of
//   the system without opening the file, which for a pipe would wait for its other end).
#pragma once

#include <cstddef>

#include "platform/w32/types.h"

namespace vek {

// What file_replace_open and file_replace_close answer.
enum : int {
  FILE_REPLACE_DONE = 0,
  // The name forms no full name of a file, or one that leaves no room for the temporary
  // file's anywhere on its path.
  FILE_REPLACE_BAD_NAME = 1,
  // What stands under the name, refused as above.
  FILE_REPLACE_FOLDER = 2,
  FILE_REPLACE_LINK = 3,
  FILE_REPLACE_HARD_LINKED = 4,
  FILE_REPLACE_DEVICE = 5,
  FILE_REPLACE_READ_ONLY = 6,
  FILE_REPLACE_NOT_WRITABLE = 7,
  // What stands there, or its access, could not be asked (its folder missing too).
  FILE_REPLACE_NO_LOOKUP = 8,
  // No temporary file could be made, opened or given the target's access.
  FILE_REPLACE_NO_TEMPORARY = 9,
  // A write, the flush or the close of the temporary file failed.
  FILE_REPLACE_WRITE_FAILED = 10,
  // The temporary file could not take the target's name.
  FILE_REPLACE_NOT_PLACED = 11,
};

// Whether status refuses the file that stands under the name for what it is (a link, a
// file with other names, a device or a pipe): another place would not be read in its
// stead.
bool file_replace_refuses_what_stands(int status);

struct FileReplacement {
  w32::WCHAR target[w32::MAX_PATH];     // the full name of the file to replace
  w32::WCHAR temporary[w32::MAX_PATH];  // the file written, beside it
  w32::HANDLE file;                     // the temporary file, open for writing
};

// Prepares the replacement of the file name (which need not exist yet): the temporary
// file is made beside it, opened, and given the target's access (and its owner and group
// where the process may) before anything is written, so that nobody reads the content
// meanwhile. A folder whose name leaves no room for the temporary file's takes it in the
// nearest folder above that does: a rename within the drive replaces the target as whole.
// FILE_REPLACE_DONE, or why not (nothing is then left behind).
int file_replace_open(const w32::WCHAR* name, FileReplacement* replacement);

// Writes count bytes to the temporary file: true when all of them were written.
bool file_replace_write(FileReplacement* replacement, const void* bytes, std::size_t count);

// Flushes and closes the temporary file and, when written (every write succeeded), puts
// it in the target's place. Otherwise, or when that fails, the temporary file is removed;
// one that cannot be removed stays, and its name is written on the console.
// FILE_REPLACE_DONE, FILE_REPLACE_WRITE_FAILED or FILE_REPLACE_NOT_PLACED.
int file_replace_close(FileReplacement* replacement, bool written);

}  // namespace vek

// The files of one save, put in place together: a drawing with the parts saved beside it
// and their solids. Nothing is written over a target in place: each file goes first to a
// new temporary file beside its target, written whole and flushed to the disk; then a
// journal beside the set's last file lists the set (targets, temporary and kept names);
// then each old target gets a second name (it is kept), each target is replaced by a
// rename (a file that goes, a stale solid, is taken away at the same point), the journal
// goes (the set is in place from then on) and last the kept old files go.
//
// A failure before the journal goes puts every old target back, by what the folder holds
// (so a put-back that fails does not take the next one with it), and takes away what the
// set wrote. A file the set made or kept is put back or taken away only while it is as
// the set left it (its device, inode, size, modification time and the digest of its
// bytes, which the journal keeps): a file put at its name since, or written over in
// place, stays, and so does the file it would have replaced, both told; a target that is
// missing while its old file cannot go back gets the new file. What cannot be undone
// stays under its name, named in the message: a target left holding the new file, an
// old file left under its kept name, a temporary file, a journal cut short; the journal
// then stays too, and the next save of any of its files, or the next open of a file in
// its folder (file_set_recover), puts the old files back. A process that ends
// during a save leaves the journal the same way. A kept old file that cannot be removed
// after the set is in place, like an earlier save undone first, is told in notes().
//
// Temporary, kept and journal names are the target's name (cut short at a whole UTF-8
// character where the folder's name limit would not leave room for the suffix) with
// ".yrlhost-XXXXXX", ".yrlhost-XXXXXX.old" and ".yrlhost-XXXXXX.save", so every name the
// file system takes can be saved and saved again; the mark keeps them apart from the
// user's own files beside the target, which are never taken for a save's leftovers. A target that is a symbolic link is written where the link
// leads (the link stays). A target that is there must be a file, and no two files of a
// set may share a target: a set that breaks either writes nothing and fails.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace yrlhost {

class FileSet {
 public:
  // A file of the set: its text.
  void write(const std::string& target, std::string text);
  // A file of the set that writer writes to the path it is given (false when it cannot).
  void write_with(const std::string& target, std::function<bool(const std::string& path)> writer);
  // A file that goes with the set when it is there (nothing when it is not).
  void remove(const std::string& target);
  // Puts the set in place; false, with "<target>: <what failed> (<reason>)" and what could
  // not be undone in error, when it could not.
  bool commit(std::string& error);
  // After a commit that succeeded, what it has to tell ("" when nothing): an earlier save
  // of its files that it undid first, files that an earlier save left beside them, and a
  // kept old file it could not remove (with the reason).
  const std::string& notes() const { return notes_; }

 private:
  struct Entry {
    std::string target;
    std::function<bool(const std::string& path)> writer;  // empty: the file goes
  };
  std::vector<Entry> entries_;
  std::string notes_;
};

// What one file of a set does, as its journal lists it: where it goes (its links
// followed), the new file beside it ("" for a file that goes), the old target's second
// name ("" when there was none), the new file's stamp and the old target's ("" for none):
// "<dev>:<ino>:<size>:<seconds>.<nanoseconds>:<digest>", the modification time and 16 hex
// digits of a digest of its bytes ("-" for a file that could not be read).
struct FileSetPlacement {
  std::string target;
  std::string temporary;
  std::string kept;
  std::string made;
  bool placed = false;  // the target was replaced or taken away (not in the journal)
  std::string old;
};
// A journal's text (its paths made absolute and plain, with no "." element), and the set
// a journal's text lists: false for a text that is no journal (each path absolute, plain
// and escaped as a one-word name of the model files, the last two words "-" or a stamp).
std::string file_set_journal_text(const std::vector<FileSetPlacement>& set);
bool file_set_journal_parse(const std::string& text, std::vector<FileSetPlacement>& set);
// The stamp a journal keeps of the file a path names ("" for none).
std::string file_set_stamp(const std::string& path);

// The folder of a path ("." for a bare name).
std::string folder_of(const std::string& path);

// The file a path names once its symbolic links are followed (the path itself when it is
// none, also when what a link leads to is not there yet); false with the reason (a loop
// of links, a link that cannot be read) in error.
bool file_set_link_target(const std::string& path, std::string& target, std::string& error);

// Before a file of a save is read: finishes the saves whose journals lie in the folders
// of these files and name any of them (every old file put back, what they wrote taken
// away), and finds the files that an earlier save left beside them without a journal
// (temporary and kept files, which it leaves as they are). Adds a sentence for each to
// notes. False when a journal's save could not be undone; its journal then stays.
bool file_set_recover(const std::vector<std::string>& files, std::vector<std::string>& notes);

// For a file that is not there to be read: the files that saves left in its folder beside
// other targets than it (file_set_recover tells those beside it), as one sentence added to
// notes. A first save of a drawing that ended before its journal leaves its parts' new
// files, and no drawing that would name the parts.
void file_set_folder_leftovers(const std::string& file, std::vector<std::string>& notes);

// For tests: the n-th step of the file sets from now on (from 0, in the order they run:
// each file written and flushed, the kept name of each file that goes made free, the
// journal written, each old target kept under its second name, each target replaced or
// taken away, the journal removed, each kept file removed; and the steps that undo a
// set: a journal whose writing failed removed, each target put back or taken away (or
// given the new file, its old one gone), each temporary file removed, the journal
// removed) fails as a full disk or a lost permission would, and so does the step
// `second`; -1 makes none fail. With no_links the file system is taken to have no hard
// links, so that an old target moves to its second name. The
// steps run so far are counted in file_set_steps; the end set below is cleared.
void file_set_failure_testing_set(int step, bool no_links = false, int second = -1);
int file_set_steps();
// For tests: the process ends (with exit code 0, as one killed would, running nothing
// more) when it comes to that step of the file sets; -1 for none.
void file_set_end_testing_set(int step);
// For tests: whether files and folders are flushed to the disk (at the start they are);
// a test that saves hundreds of times leaves it out, as nothing it sees depends on it.
void file_set_flush_testing_set(bool flush);

}  // namespace yrlhost

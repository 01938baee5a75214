// A drawing's save: its file, its part's and the part's solid put in place as one set.
// Whatever fails, once or twice, and wherever the process ends, no old file is lost, and a
// folder that is not as the last save left it is named file by file; the next open puts
// an unfinished save back, and never takes what the user wrote since. Any name the file
// system takes saves again; a save through a link writes the file the link leads to.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/files/file_set.h"
#include "host/files/model_files.h"
#include "host/util/events.h"
#include "tests/host/feature_test.h"
#include "tests/support/temp_dir.h"

namespace yrltest {
namespace {

using Files = std::map<std::string, std::string>;

// The three files of the save, as the folder must hold them after a save that worked or
// one that was undone.
const std::vector<std::string> set_names = {"d.drw", "BLOCK.prt", "BLOCK.brep"};
bool set_names_has(const std::string& name) {
  return std::find(set_names.begin(), set_names.end(), name) != set_names.end();
}

class Saves : public FeatureTest {
 protected:
  void SetUp() override {
    FeatureTest::SetUp();
    // Hundreds of saves: flushing each to the disk would take seconds and show nothing.
    yrlhost::file_set_flush_testing_set(false);
    std::string error;
    drawing = yrlhost::host_model_create(yrlhost::model_type_drawing, "D", error);
    ASSERT_NE(drawing, nullptr) << error;
    ASSERT_EQ(yrlhost::host_function<yrlhost::HostApi::VynDrawingSolidAdd>(table)(1, drawing, part), ok);
    solid = block();
    ASSERT_TRUE(yrlhost::host_model_save(drawing, path, error)) << error;
    old = folder_files(dir);
    ASSERT_EQ(old.size(), 3u);
    // The next save differs in every file: a sheet more, a cut more and its solid.
    int sheet = 0;
    ASSERT_EQ(yrlhost::host_function<yrlhost::HostApi::VynDrawingSheetCreate>(table)(1, drawing, &sheet), ok);
    cut = made_sketched(extrude(FRONT, through_all(), true), rect2d(2, 2, 4, 4));
    ASSERT_TRUE(yrlhost::host_model_save(drawing, path, error)) << error;
    fresh = folder_files(dir);
    ASSERT_EQ(fresh.size(), 3u);
    for (const std::string& name : set_names) ASSERT_NE(fresh.at(name), old.at(name)) << name;
    restore(old);
  }

  std::string file(const std::string& name) const { return dir + "/" + name; }

  // The part's features deleted: the part has no solid, and a save of the drawing removes
  // the .brep an earlier save left. What such a save leaves in an empty folder.
  Files solid_removed() {
    int ids[] = {cut.id, solid.id};
    EXPECT_EQ(feature_delete(1, part, ids, 2, nullptr, 0), ok);
    EXPECT_TRUE(stored().solid.empty());
    restore({});
    std::string error;
    EXPECT_TRUE(yrlhost::host_model_save(drawing, path, error)) << error;
    Files saved = folder_files(dir);
    EXPECT_EQ(saved.size(), 2u);
    EXPECT_FALSE(saved.count("BLOCK.brep"));
    return saved;
  }

  // A file of the user's put at a name, as a new file (another inode): written beside
  // and renamed over whatever the name holds.
  void user_file_put(const std::string& name, const std::string& text) {
    write_file(file("user.tmp"), text);
    ASSERT_EQ(std::rename(file("user.tmp").c_str(), file(name).c_str()), 0);
  }

  // A file of the user's written over the file a name holds, in place (as cp writes onto
  // a file that is there: the same inode, every name of it showing the new bytes).
  void user_file_write(const std::string& name, const std::string& text) {
    const int fd = ::open(file(name).c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    ASSERT_GE(fd, 0) << name;
    ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size())) << name;
    ASSERT_EQ(::close(fd), 0);
  }

  // Saves the drawing to `to` in a process of its own that ends at the step given, as a
  // process killed there would: 0 when it ended there, 3 when the save ran to its end
  // before the step, 4 when it failed.
  int save_ended_at(int step, const std::string& to, bool no_links = false) {
    pid_t child = ::fork();
    if (child == 0) {
      yrlhost::file_set_failure_testing_set(-1, no_links);
      yrlhost::file_set_end_testing_set(step);
      std::string error;
      ::_exit(yrlhost::host_model_save(drawing, to, error) ? 3 : 4);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  }

  // The folder holds these files and nothing else.
  void restore(const Files& files) {
    for (const auto& entry : std::filesystem::directory_iterator(dir)) std::filesystem::remove_all(entry.path());
    for (const auto& [name, bytes] : files) write_file(file(name), bytes);
  }

  // What the folder holds that a message must name: each file of the set that is not as
  // `as` has it, and each other file.
  std::vector<std::string> unlike(const Files& as) const {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : folder_files(dir))
      if (!as.count(name) || as.at(name) != bytes) names.push_back(name);
    for (const auto& [name, bytes] : as)
      if (!std::filesystem::exists(file(name))) names.push_back(name);
    return names;
  }

  // Looks at the set's files as a read of them does (file_set_recover); what it told.
  std::string recovered() {
    std::vector<std::string> notes;
    EXPECT_TRUE(yrlhost::file_set_recover({file("d.drw"), file("BLOCK.prt"), file("BLOCK.brep")}, notes));
    std::string told;
    for (const std::string& note : notes) told += note + "\n";
    return told;
  }

  // The set's files are as `whole` has them (none where it has none), and told names each
  // other file that is not as `whole` has it.
  void expect_set_as(const Files& whole, const std::string& told) const {
    for (const std::string& name : set_names) {
      if (whole.count(name)) {
        EXPECT_EQ(read_file(file(name)), whole.at(name)) << name << told;
      } else {
        EXPECT_FALSE(std::filesystem::exists(file(name))) << name << told;
      }
    }
    for (const std::string& name : unlike(whole)) EXPECT_NE(told.find(file(name)), std::string::npos) << name << told;
  }

  TempDir temp;
  const std::string dir = temp.path();
  const std::string path = file("d.drw");
  VynMdl drawing = nullptr;
  VynFeature solid{}, cut{};
  Files old, fresh;
};

// Fault: a failed put-back was ignored and its kept old file deleted: with hard links,
// the new .prt placed, the .brep failing, the old .prt failing to go back, the old .prt
// was gone and the folder mixed two saves under a message that named the .brep alone.
// Fault: a save that removes a stale .brep, whose kept name could not be made free,
// left an empty kept file that no message named.
// Every step of a save (each file written, the journal, each old file kept, each file
// placed, the journal removed, each kept file removed, and each step that undoes the set)
// is made to fail alone and with every later step, over the last save's three files, over
// its drawing alone (a part saved for the first time) and, once the part has no solid,
// over the three files again (the stale .brep removed): a save that fails leaves every
// old file in place or, named in the message, where it lies; every file of the folder
// that differs from the last save is named, a mix of two saves as such; and the next open
// of its files puts the last save back whole. A save that works leaves the new files, and
// names what it could not remove.
TEST_F(Saves, NoSingleOrDoubleFailureLosesAnOldFileOrHidesWhatIsLeft) {
  const Files drawing_alone = {{"d.drw", old.at("d.drw")}};
  // A save from start to after, whose steps that run when none fails are singles.
  auto sweep = [&](const Files& start, const Files& after, bool no_links, int singles_expected) {
    int singles = 0, doubles = 0;
    for (int first = 0;; ++first) {
      bool reached = true;
      for (int second = first;; ++second) {
        SCOPED_TRACE("steps " + std::to_string(first) + " and " + std::to_string(second));
        restore(start);
        yrlhost::file_set_failure_testing_set(first, no_links, second == first ? -1 : second);
        std::string error, notes;
        const bool saved = yrlhost::host_model_save(drawing, path, error, &notes);
        const int steps = yrlhost::file_set_steps();
        yrlhost::file_set_failure_testing_set(-1);
        if (steps <= second) {
          reached = second != first;
          break;
        }
        (second == first ? singles : doubles)++;
        const std::string& said = saved ? notes : error;
        auto named = [&](const std::string& name) { return said.find(file(name)) != std::string::npos; };
        // Every step fails as an I/O error: each reason told is that one.
        EXPECT_EQ(said.find("(No such file or directory)"), std::string::npos) << said;
        if (saved) {
          // Only a kept old file that could not be removed: the new files are in place.
          for (const std::string& name : set_names) {
            if (after.count(name)) {
              EXPECT_EQ(read_file(file(name)), after.at(name)) << name;
            } else {
              EXPECT_FALSE(std::filesystem::exists(file(name))) << name;
            }
          }
          for (const std::string& name : unlike(after)) {
            EXPECT_TRUE(name.ends_with(".old")) << name;
            EXPECT_TRUE(named(name)) << name << ": " << said;
          }
          if (second == first) {
            EXPECT_NE(said.find("(Input/output error)"), std::string::npos) << said;
          }
          continue;
        }
        bool starts_with_a_file = false;
        for (const std::string& name : set_names) starts_with_a_file |= error.starts_with(file(name) + ": ");
        EXPECT_TRUE(starts_with_a_file) << error;
        const Files now = folder_files(dir);
        // Every old file is in place, or named and kept under a name the message gives.
        for (const auto& [name, bytes] : start) {
          if (now.count(name) && now.at(name) == bytes) continue;
          EXPECT_TRUE(named(name)) << name << ": " << error;
          bool kept = false;
          for (const auto& [other, held] : now) kept |= held == bytes && named(other);
          EXPECT_TRUE(kept) << name << ": " << error;
        }
        bool mixed = false;
        for (const std::string& name : set_names) mixed |= after.count(name) && now.count(name) && now.at(name) == after.at(name);
        EXPECT_EQ(error.find("the files mix two saves") != std::string::npos, mixed) << error;
        for (const std::string& name : unlike(start)) EXPECT_TRUE(named(name)) << name << ": " << error;
        // A single failure leaves nothing behind but a file whose removal was the step
        // that failed: the free name made for a stale file's second name, empty.
        if (second == first) {
          for (const std::string& name : unlike(start)) {
            EXPECT_NE(error.find(file(name) + " is left, an empty file made for the old "), std::string::npos) << error;
            EXPECT_EQ(now.count(name) ? now.at(name) : "-", "") << name;
          }
        }
        // What is left is put back before the files are read again: the last save whole,
        // and only files the journal did not list (a temporary file from before it was
        // written) stay, named.
        expect_set_as(start, recovered());
      }
      if (!reached) break;
    }
    EXPECT_EQ(singles, singles_expected);
    EXPECT_GT(doubles, singles);
  };
  for (bool no_links : {false, true}) {
    for (const Files* before : std::vector<const Files*>{&old, &drawing_alone}) {
      const Files& start = *before;
      SCOPED_TRACE(std::string(no_links ? "without hard links" : "with hard links") + ", over " +
                   std::to_string(start.size()) + " old files");
      // Three files written, the journal, each old file kept, three placed, the journal
      // removed and each kept file removed.
      const int old_files = static_cast<int>(start.size());
      sweep(start, fresh, no_links, 3 + 1 + old_files + 3 + 1 + old_files);
    }
  }
  const Files stale = solid_removed();
  for (bool no_links : {false, true}) {
    SCOPED_TRACE(std::string(no_links ? "without hard links" : "with hard links") + ", the stale .brep removed");
    // Two files written, the kept name of the .brep made free, the journal, each old file
    // kept, three placed or removed, the journal removed and each kept file removed.
    sweep(old, stale, no_links, 2 + 1 + 1 + 3 + 3 + 1 + 3);
  }
}

// Fault: a save ended between its renames (the process killed) left a new .prt beside the
// old .drw and .brep, and opening the drawing read the mix without a word. The process is
// ended at every step of a save in turn: the next look at the files before a read puts
// the last save back whole while the set was not in place, and keeps the new one once it
// was, naming the kept files that it left; the open of the drawing says so in the events
// and reads one save. The same over the drawing alone (a part saved for the first time):
// a part file that the save had placed goes again.
TEST_F(Saves, ASaveEndedAtAnyStepIsPutBackOrKeptWholeWhenItsFilesAreOpened) {
  const Files drawing_alone = {{"d.drw", old.at("d.drw")}};
  int ended = 0;
  for (bool no_links : {false, true}) {
    for (const Files* before : std::vector<const Files*>{&old, &drawing_alone}) {
      const Files& start = *before;
      for (int step = 0;; ++step) {
        SCOPED_TRACE(std::to_string(step) + (no_links ? " without hard links" : " with hard links") + ", over " +
                     std::to_string(start.size()) + " old files");
        restore(start);
        const int ended_as = save_ended_at(step, path, no_links);
        if (ended_as == 3) break;  // the save ran to its end before the step
        ASSERT_EQ(ended_as, 0);
        ++ended;
        const std::string told = recovered();
        const bool in_place = read_file(file("d.drw")) == fresh.at("d.drw");
        expect_set_as(in_place ? fresh : start, told);
      }
    }
  }
  // Each step of a save over three old files and over one.
  EXPECT_EQ(ended, 2 * (14 + 10));

  // Ended after the part's file was placed: opening the drawing (out of session) puts the
  // last save back, says so, and reads it.
  restore(old);
  ASSERT_EQ(save_ended_at(8, path), 0);  // 3 written, the journal, 3 kept, the .prt placed
  EXPECT_EQ(read_file(file("BLOCK.prt")), fresh.at("BLOCK.prt"));
  EXPECT_EQ(read_file(file("d.drw")), old.at("d.drw"));
  ASSERT_TRUE(yrlhost::host_model_erase(drawing));
  ASSERT_TRUE(yrlhost::host_model_erase(part));
  yrlhost::events_testing_reset();
  std::string error;
  VynMdl opened = yrlhost::host_model_open(path, error);
  ASSERT_NE(opened, nullptr) << error;
  const std::vector<std::string> events = yrlhost::host_events();
  ASSERT_FALSE(events.empty());
  EXPECT_NE(events[0].find(": a save that did not finish was undone, the old " + file("BLOCK.prt")), std::string::npos)
      << events[0];
  for (const std::string& name : set_names) EXPECT_EQ(read_file(file(name)), old.at(name)) << name;
  VynMdl reopened = yrlhost::host_model_find(yrlhost::model_type_part, "BLOCK");
  ASSERT_NE(reopened, nullptr);
  std::string lines;
  for (const std::string& line : yrlhost::host_model_lines(reopened)) lines += line + "\n";
  EXPECT_EQ(lines, old.at("BLOCK.prt"));
}

// Fault: a save ended after its renames left its journal; a file the user then put at
// the part's name (a new file) was taken by the next open, which put the old part back
// over it and said so: the user's file was kept nowhere.
// Fault: the same with the user's part copied onto BLOCK.prt in place (the save's own new
// file, its inode unchanged): undone away, and removed where the part had no old file.
// Fault: without hard links, a file of the user's at the kept name of a drawing that was
// missing made the undo remove the new drawing too: the folder held no drawing.
// The process is ended at every step of a save in turn, over the last save's three files,
// its drawing alone, an empty folder and (the part without a solid) a save that removes
// the stale .brep; then the user writes a file of their own at one name: a target, a new
// file's name or a kept file's name the save made, as a new file or in place (as cp
// writes onto a file that is there, here to the same size), before the next look at the
// files. Nothing is lost: the user's file stays where it was written; every target that
// was there is there; every old file (every new one, once the set was in place) that the
// user did not write over stays at its name or where the message says; any target that
// is not as the last save (or the new one) left it is named, a mix of two saves as such.
TEST_F(Saves, AFileTheUserWritesAtANameAfterAnEndedSaveIsNeverLost) {
  enum class Write { new_file, in_place };
  enum class Role { target, temporary, kept };
  // The name the role of a target has after the ended save: the target, or the name its
  // journal or the folder gives ("" for none).
  auto role_name = [&](const Files& ended, const std::string& target, Role role) -> std::string {
    if (role == Role::target) return target;
    const std::string suffix = role == Role::kept ? ".old" : "";
    for (const auto& [name, bytes] : ended) {
      if (name.ends_with(".save")) {
        std::vector<yrlhost::FileSetPlacement> set;
        if (!yrlhost::file_set_journal_parse(bytes, set)) continue;
        for (const auto& p : set)
          if (p.target == file(target) && !(role == Role::kept ? p.kept : p.temporary).empty())
            return std::filesystem::path(role == Role::kept ? p.kept : p.temporary).filename().string();
      }
    }
    const std::string prefix = target + ".yrlhost-";
    for (const auto& [name, bytes] : ended)
      if (name.starts_with(prefix) && !name.ends_with(".save") && name.ends_with(".old") == (role == Role::kept))
        return name;
    return "";
  };
  auto inode = [&](const std::string& name) {
    struct stat info {};
    return ::lstat(file(name).c_str(), &info) == 0 ? info.st_ino : 0;
  };
  struct Action {
    Write write;
    std::string target;
    Role role;
  };
  // Each process ended costs a copy of this one's memory as it runs on: a sanitized build
  // (several times slower) runs every sixth action, the others each.
#ifdef YRL_SANITIZED_BUILD
  const int share = 6;
#else
  const int share = 1;
#endif
  int runs = 0, actions = 0;
  // Saves from start to after, ended at every step in turn.
  auto sweep = [&](const Files& start, const Files& after, bool no_links) {
    for (int step = 0;; ++step) {
      // The folder as the save ended there tells which names the step leaves (the same at
      // every end there; only the names' random letters differ).
      restore(start);
      int ended_as = save_ended_at(step, path, no_links);
      if (ended_as == 3) return;
      ASSERT_EQ(ended_as, 0) << "step " << step;
      Files ended = folder_files(dir);
      std::vector<Action> taken;
      for (Write write : {Write::new_file, Write::in_place})
        for (const std::string& target : set_names)
          for (Role role : {Role::target, Role::temporary, Role::kept}) {
            const std::string name = role_name(ended, target, role);
            if (!name.empty() && (write == Write::new_file || ended.count(name)) && actions++ % share == 0)
              taken.push_back({write, target, role});
          }
      for (std::size_t at = 0; at < taken.size(); ++at) {
        const auto& [write, target, role] = taken[at];
        if (at > 0) {
          restore(start);
          ended_as = save_ended_at(step, path, no_links);
          ASSERT_EQ(ended_as, 0) << "step " << step;
          ended = folder_files(dir);
        }
        const std::string name = role_name(ended, target, role);
        ASSERT_FALSE(name.empty());
        SCOPED_TRACE("ended at step " + std::to_string(step) + (no_links ? " without" : " with") +
                     " hard links over " + std::to_string(start.size()) + " old files, the user's file " +
                     (write == Write::in_place ? "written in place at " : "put at ") + name);
        ++runs;
        bool journal = false;
        for (const auto& [each, bytes] : ended) journal |= each.ends_with(".save");
        const bool in_place = !journal && ended.count("d.drw") && ended.at("d.drw") == after.at("d.drw");
        // In place, every name of that file shows the user's bytes.
        std::set<std::string> written = {name};
        std::string mine = "the user's own " + name + "\n";
        if (write == Write::in_place) {
          if (!ended.at(name).empty()) mine = std::string(ended.at(name).size() - 1, 'u') + "\n";
          for (const auto& [each, bytes] : ended)
            if (inode(each) == inode(name)) written.insert(each);
          user_file_write(name, mine);
        } else {
          user_file_put(name, mine);
        }
        const Files acted = folder_files(dir);
        const std::string told = recovered();
        const Files now = folder_files(dir);
        // Whether bytes were still in the folder after the user wrote: at a name the
        // user did not write at.
        auto held_anywhere = [&](const std::string& bytes) {
          for (const auto& [other, had] : acted)
            if (had == bytes && !written.count(other)) return true;
          return false;
        };
        auto named = [&](const std::string& each) { return told.find(file(each)) != std::string::npos; };
        // The user's file, where it was written (in place, under one of that file's names).
        bool mine_kept = false;
        for (const std::string& each : written) mine_kept |= now.count(each) && now.at(each) == mine;
        EXPECT_TRUE(mine_kept) << told;
        if (write == Write::new_file) {
          EXPECT_EQ(now.count(name) ? now.at(name) : "-", mine) << told;
        }
        Files expected = in_place ? after : start;
        for (const std::string& each : written)
          if (set_names_has(each)) expected[each] = mine;
        // A target not as expected holds one of the two saves' files, or none where
        // one of them has none, and is named; one that holds the new save's file (or
        // lacks the file the new save removes) while the rest was undone is a mix.
        bool mixed = false;
        for (const std::string& each : set_names) {
          const bool there = now.count(each);
          if (expected.count(each) == there && (!there || now.at(each) == expected.at(each))) continue;
          EXPECT_TRUE(named(each)) << each << ": " << told;
          const bool new_one = there ? after.count(each) && now.at(each) == after.at(each) : !after.count(each);
          const bool old_one = there ? start.count(each) && now.at(each) == start.at(each) : !start.count(each);
          EXPECT_TRUE(new_one || old_one || (!there && start.count(each) && !held_anywhere(start.at(each))))
              << each << ": " << told;
          mixed |= !in_place && new_one;
        }
        EXPECT_EQ(told.find("the files mix two saves") != std::string::npos, mixed) << told;
        // Each old file (each new one, once the set was in place) that the user did
        // not write over is at its name or where the message says.
        for (const auto& [each, bytes] : in_place ? after : start) {
          if (!held_anywhere(bytes) || (now.count(each) && now.at(each) == bytes)) continue;
          bool found = false;
          for (const auto& [other, has] : now) found |= has == bytes && named(other);
          EXPECT_TRUE(found) << each << ": " << told;
        }
        for (const std::string& each : unlike(expected)) {
          if (!written.count(each)) {
            EXPECT_TRUE(named(each)) << each << ": " << told;
          }
        }
      }
    }
  };
  const Files drawing_alone = {{"d.drw", old.at("d.drw")}}, none_before;
  for (bool no_links : {false, true})
    for (const Files* before : std::vector<const Files*>{&old, &drawing_alone, &none_before})
      sweep(*before, fresh, no_links);
  const Files stale = solid_removed();
  for (bool no_links : {false, true}) sweep(old, stale, no_links);
  EXPECT_EQ(actions, 1017);
  EXPECT_EQ(runs, (actions + share - 1) / share);
}

// Fault: a file the user put at a name the ended save's journal gives (its temporary
// file's, or its kept file's) was taken by the next open: removed as the save's new file,
// or put over the target as its old one. The process is ended at every step of a save in
// turn, and a file of the user's is put at each of those names at once: each stays as it
// is, named; an old file still held elsewhere goes back, and every other file of the
// folder that is not as the last save left it (or the new one, once it was in place) is
// named.
TEST_F(Saves, AFileTheUserPutsAtASavesOwnNameAfterAnEndedSaveIsNeverTaken) {
  const Files drawing_alone = {{"d.drw", old.at("d.drw")}};
  int runs = 0;
  auto sweep = [&](const Files& start, const Files& after, bool no_links) {
    for (int step = 0;; ++step) {
      SCOPED_TRACE(std::to_string(step) + (no_links ? " without hard links" : " with hard links") + ", over " +
                   std::to_string(start.size()) + " old files");
      restore(start);
      const int ended_as = save_ended_at(step, path, no_links);
      if (ended_as == 3) return;
      ASSERT_EQ(ended_as, 0);
      const Files ended = folder_files(dir);
      // The names the save made that are there, and those its journal gives.
      std::set<std::string> taken;
      bool journal = false;
      for (const auto& [name, bytes] : ended) {
        if (name.ends_with(".save")) {
          journal = true;
          std::vector<yrlhost::FileSetPlacement> set;
          if (!yrlhost::file_set_journal_parse(bytes, set)) continue;  // ended as it was written
          for (const auto& p : set)
            for (const std::string* side : {&p.temporary, &p.kept})
              if (!side->empty()) taken.insert(std::filesystem::path(*side).filename().string());
        } else if (name.find(".yrlhost-") != std::string::npos) {
          taken.insert(name);
        }
      }
      if (taken.empty()) continue;
      ++runs;
      const bool in_place = !journal && read_file(file("d.drw")) == after.at("d.drw");
      Files expected = in_place ? after : start;
      for (const std::string& name : taken) {
        user_file_put(name, "the user's " + name + "\n");
        expected[name] = "the user's " + name + "\n";
      }
      const std::string told = recovered();
      for (const std::string& name : taken) {
        EXPECT_EQ(read_file(file(name)), expected.at(name)) << told;
        EXPECT_NE(told.find(file(name)), std::string::npos) << name << ": " << told;
      }
      for (const std::string& name : set_names) {
        // An old file whose every copy the user's files replaced cannot come back: its
        // target must be named.
        bool held = !expected.count(name);
        for (const auto& [other, bytes] : ended) held |= !held && !taken.count(other) && bytes == expected.at(name);
        if (!held) {
          EXPECT_NE(told.find(file(name)), std::string::npos) << name << ": " << told;
          expected.erase(name);
          continue;
        }
        if (expected.count(name)) {
          EXPECT_EQ(read_file(file(name)), expected.at(name)) << name << ": " << told;
        } else {
          EXPECT_FALSE(std::filesystem::exists(file(name))) << name << ": " << told;
        }
      }
      for (const std::string& name : unlike(expected))
        EXPECT_NE(told.find(file(name)), std::string::npos) << name << ": " << told;
    }
  };
  for (bool no_links : {false, true}) {
    for (const Files* before : std::vector<const Files*>{&old, &drawing_alone}) sweep(*before, fresh, no_links);
  }
  const Files stale = solid_removed();
  for (bool no_links : {false, true}) sweep(old, stale, no_links);
  EXPECT_GT(runs, 60);
}

// The one file of the folder whose name begins with prefix and ends with suffix ("" for
// none): a name a save made beside its target.
std::string name_made(const Files& files, const std::string& prefix, const std::string& suffix) {
  std::string found;
  for (const auto& [name, bytes] : files)
    if (name.starts_with(prefix) && name.ends_with(suffix)) found = name;
  return found;
}

// Fault: a save ended after the part's file was placed; the user then copied a part of
// their own onto BLOCK.prt (cp writes into the file that is there: the save's new file,
// its inode unchanged), and the next open put the old part back over it, saying "the old
// BLOCK.prt put back": no file held the user's part. Where the part was saved for the
// first time, the user's part was removed as the save's new file. A file the save placed
// is undone only while it holds what the save wrote: written since, even to the same
// size and time, it stays, and the old part with it under its kept name, both named.
TEST_F(Saves, AFileTheUserWritesInPlaceAfterAnEndedSaveStays) {
  // As long as the save's new part, so that only what it holds tells it apart.
  std::string mine(fresh.at("BLOCK.prt").size() - 1, 'u');
  mine += "\n";
  for (bool first : {false, true}) {
    SCOPED_TRACE(first ? "the part saved for the first time" : "the part saved again");
    restore(first ? Files{{"d.drw", old.at("d.drw")}} : old);
    // The files written, the journal, the old files kept and the part's file placed.
    ASSERT_EQ(save_ended_at(first ? 6 : 8, path), 0);
    ASSERT_EQ(read_file(file("BLOCK.prt")), fresh.at("BLOCK.prt"));
    struct stat placed {};
    ASSERT_EQ(::stat(file("BLOCK.prt").c_str(), &placed), 0);
    user_file_write("BLOCK.prt", mine);
    // Even its time as the save left it (cp -p from a copy of that time): only the bytes
    // tell the user's part from the save's.
    const struct timespec times[2] = {placed.st_atim, placed.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, file("BLOCK.prt").c_str(), times, 0), 0);
    const std::string told = recovered();
    EXPECT_EQ(read_file(file("BLOCK.prt")), mine) << told;
    EXPECT_EQ(read_file(file("d.drw")), old.at("d.drw")) << told;
    if (first) {
      EXPECT_NE(told.find(file("BLOCK.prt") + " holds a file put there since the save"), std::string::npos) << told;
      EXPECT_FALSE(std::filesystem::exists(file("BLOCK.brep"))) << told;
      EXPECT_EQ(folder_files(dir).size(), 2u) << told;
      continue;
    }
    EXPECT_EQ(read_file(file("BLOCK.brep")), old.at("BLOCK.brep")) << told;
    const std::string kept = name_made(folder_files(dir), "BLOCK.prt.yrlhost-", ".old");
    ASSERT_FALSE(kept.empty()) << told;
    EXPECT_EQ(read_file(file(kept)), old.at("BLOCK.prt"));
    EXPECT_NE(told.find(file("BLOCK.prt") + " holds a file put there since the save, the old one is " + file(kept)),
              std::string::npos)
        << told;
    EXPECT_EQ(told.find("the old " + file("BLOCK.prt") + " put back"), std::string::npos) << told;
  }
}

// Fault: on a file system without hard links, a save ended while the drawing was moved
// to its kept name and the new drawing still lay under its temporary name; a file of the
// user's put at the kept name was reported, then the new drawing was removed as "still
// the save's", and the folder held no drawing at all. While a target is missing and its
// old file cannot go back, the new file takes its place: the drawing is there, named with
// the user's file and the mix of two saves.
TEST_F(Saves, ATargetWhoseOldFileCannotGoBackKeepsTheNewOne) {
  restore(old);
  // The files written, the journal, the three old files moved aside, the part's two
  // placed: the drawing is missing.
  ASSERT_EQ(save_ended_at(9, path, true), 0);
  ASSERT_FALSE(std::filesystem::exists(path));
  const std::string kept = name_made(folder_files(dir), "d.drw.yrlhost-", ".old");
  ASSERT_FALSE(kept.empty());
  user_file_put(kept, "the user's own\n");
  const std::string told = recovered();
  EXPECT_EQ(read_file(file("d.drw")), fresh.at("d.drw")) << told;
  EXPECT_EQ(read_file(file(kept)), "the user's own\n") << told;
  EXPECT_EQ(read_file(file("BLOCK.prt")), old.at("BLOCK.prt")) << told;
  EXPECT_EQ(read_file(file("BLOCK.brep")), old.at("BLOCK.brep")) << told;
  EXPECT_NE(told.find(file(kept) + " holds a file put there since the save, " + file("d.drw") + " the new one"),
            std::string::npos)
      << told;
  EXPECT_NE(told.find("the files mix two saves"), std::string::npos) << told;
  EXPECT_EQ(folder_files(dir).size(), 4u) << told;

  // The new drawing's rename refused (the undo's first step): it stays under its name,
  // named with the reason, and the journal with it; the next look places it.
  restore(old);
  ASSERT_EQ(save_ended_at(9, path, true), 0);
  const std::string kept_again = name_made(folder_files(dir), "d.drw.yrlhost-", ".old");
  const std::string temporary = kept_again.substr(0, kept_again.size() - 4);  // the kept name is "<new file>.old"
  user_file_put(kept_again, "the user's own\n");
  yrlhost::file_set_failure_testing_set(0, true);
  std::vector<std::string> notes;
  EXPECT_FALSE(yrlhost::file_set_recover({path}, notes));
  yrlhost::file_set_failure_testing_set(-1);
  ASSERT_FALSE(notes.empty());
  EXPECT_NE(notes[0].find(".save: a save that did not finish cannot be undone: "), std::string::npos) << notes[0];
  EXPECT_NE(notes[0].find(path + " is missing, the new one is " + file(temporary) + " (Input/output error)"),
            std::string::npos)
      << notes[0];
  EXPECT_NE(notes[0].find(".save stays: "), std::string::npos) << notes[0];
  EXPECT_EQ(read_file(file(temporary)), fresh.at("d.drw"));
  EXPECT_EQ(read_file(file("BLOCK.prt")), old.at("BLOCK.prt"));
  notes.clear();
  EXPECT_TRUE(yrlhost::file_set_recover({path}, notes));
  EXPECT_EQ(read_file(path), fresh.at("d.drw"));
  EXPECT_EQ(read_file(file("BLOCK.prt")), old.at("BLOCK.prt"));
  EXPECT_EQ(read_file(file("BLOCK.brep")), old.at("BLOCK.brep"));
  EXPECT_EQ(folder_files(dir).size(), 4u);
}

// A journal is taken only as a save writes it: its names beside their targets. One that
// names a file elsewhere as a target's kept file, or a kept file of another name, is no
// save's to undo and is left, told as a file beside the target; a file that took a new
// target's name after the save (of another device and inode) is never removed. A target
// whose name holds a blank, a '%' and a line break is put back like any other.
TEST_F(Saves, AJournalIsTakenOnlyForTheNamesASaveGives) {
  restore(old);
  const std::string victim = temp.file("victim.txt");
  write_file(victim, "mine\n");
  const std::string odd_name = file("d.drw.yrlhost-AAAAAA.save"), other_name = file("d.drw.yrlhost-BBBBBB.save");
  write_file(odd_name, "yrlhost-save-set 3\n" + file("d.drw") + " - " + victim + " - -\n");
  write_file(other_name, "yrlhost-save-set 3\n" + file("d.drw") + " - " + file("other.yrlhost-CCCCCC.old") + " - -\n");
  write_file(file("other.yrlhost-CCCCCC.old"), "kept\n");
  // A new file placed by a save, whose name another file took since.
  write_file(file("d.drw.yrlhost-DDDDDD.save"),
             "yrlhost-save-set 3\n" + file("new.prt") + " " + file("new.prt.yrlhost-EEEEEE") +
                 " - 1:1:15:0.000000000:0123456789abcdef -\n");
  write_file(file("new.prt"), "not the save's\n");
  // The journal of another drawing's save, whose new file is in place: it is that
  // drawing's to undo, not this one's.
  write_file(file("o.drw"), "new\n");
  write_file(file("o.drw.yrlhost-FFFFFF.old"), "old\n");
  const std::string other_journal = "yrlhost-save-set 3\n" + file("o.drw") + " " + file("o.drw.yrlhost-FFFFFF") + " " +
                                    file("o.drw.yrlhost-FFFFFF.old") + " " + yrlhost::file_set_stamp(file("o.drw")) +
                                    " " + yrlhost::file_set_stamp(file("o.drw.yrlhost-FFFFFF.old")) + "\n";
  write_file(file("o.drw.yrlhost-GGGGGG.save"), other_journal);
  std::vector<std::string> notes;
  EXPECT_TRUE(yrlhost::file_set_recover({file("d.drw"), file("new.prt")}, notes));
  std::string told;
  for (const std::string& note : notes) told += note + "\n";
  EXPECT_EQ(read_file(victim), "mine\n");
  EXPECT_EQ(read_file(file("other.yrlhost-CCCCCC.old")), "kept\n");
  EXPECT_EQ(read_file(file("new.prt")), "not the save's\n");
  for (const std::string& name : set_names) EXPECT_EQ(read_file(file(name)), old.at(name)) << name;
  EXPECT_FALSE(std::filesystem::exists(file("d.drw.yrlhost-DDDDDD.save")));
  EXPECT_EQ(read_file(file("o.drw")), "new\n");
  EXPECT_EQ(read_file(file("o.drw.yrlhost-FFFFFF.old")), "old\n");
  EXPECT_EQ(read_file(file("o.drw.yrlhost-GGGGGG.save")), other_journal);
  EXPECT_EQ(told.find("o.drw"), std::string::npos) << told;
  EXPECT_NE(told.find(file("d.drw") + ": an earlier save left " + odd_name + ", " + other_name + " beside it"),
            std::string::npos)
      << told;

  // Ended after the part's file was placed, a drawing of an odd name comes back whole.
  restore(old);
  const std::string odd = file("a b%25\nc.drw");
  write_file(odd, old.at("d.drw"));
  ::unlink(path.c_str());
  ASSERT_EQ(save_ended_at(8, odd), 0);
  EXPECT_EQ(read_file(file("BLOCK.prt")), fresh.at("BLOCK.prt"));
  notes.clear();
  EXPECT_TRUE(yrlhost::file_set_recover({odd}, notes));
  EXPECT_EQ(read_file(odd), old.at("d.drw"));
  EXPECT_EQ(read_file(file("BLOCK.prt")), old.at("BLOCK.prt"));
  EXPECT_EQ(read_file(file("BLOCK.brep")), old.at("BLOCK.brep"));
  EXPECT_EQ(folder_files(dir).size(), 3u);
}

// Fault: a first save of a drawing and its part, ended before its journal, left the new
// files of the part beside d.drw, and the next open of d.drw (which could not be read)
// named only the drawing's. With no drawing to name its parts, the open names every file
// a save left in the folder. The process is ended at every step of a first save: whatever
// the folder then holds but the files of a save in place is named by the open.
TEST_F(Saves, AFirstSaveEndedAtAnyStepHasEveryFileItLeftNamedAtTheOpen) {
  int unreadable = 0;
  for (bool no_links : {false, true}) {
    for (int step = 0;; ++step) {
      SCOPED_TRACE(std::to_string(step) + (no_links ? " without hard links" : " with hard links"));
      restore({});
      const int ended_as = save_ended_at(step, path, no_links);
      if (ended_as == 3) break;
      ASSERT_EQ(ended_as, 0);
      yrlhost::events_testing_reset();
      std::string error;
      // The drawing is in session: a drawing that reads is refused as such.
      EXPECT_EQ(yrlhost::host_model_open(path, error), nullptr);
      std::string told = error + "\n";
      for (const std::string& event : yrlhost::host_events()) told += event + "\n";
      const bool read = std::filesystem::exists(path);
      unreadable += !read;
      EXPECT_EQ(error, read ? error : path + ": cannot be read");
      for (const std::string& name : unlike(read ? fresh : Files{}))
        EXPECT_NE(told.find(file(name)), std::string::npos) << name << ": " << told;
      // The plug-in's load of the drawing tells the same.
      yrlhost::events_testing_reset();
      const std::u16string wide(path.begin(), path.end());
      VynMdl loaded = nullptr;
      EXPECT_EQ(yrlhost::host_function<yrlhost::HostApi::VynMdlLoad>(table)(1, wide.c_str(), -1, 0, &loaded),
                read ? VYN_TK_NO_ERROR : VYN_TK_E_NOT_FOUND);
      told.clear();
      for (const std::string& event : yrlhost::host_events()) told += event + "\n";
      for (const std::string& name : unlike(read ? fresh : Files{}))
        EXPECT_NE(told.find(file(name)), std::string::npos) << name << ": " << told;
    }
  }
  EXPECT_GT(unreadable, 8);
}

// A journal reads only as a save writes it: each path absolute and plain, each file's
// stamp its device, inode, size, modification time to the nanosecond (seconds may be
// negative) and digest (16 lower-case hex digits, or "-" for a file that could not be
// read); a journal that reads writes back as the same text.
TEST(SaveJournals, ReadOnlyTheStampsAndPlainPathsASaveWrites) {
  const std::string stamp = "2049:1311:1420:1797127780.277150355:a9a9de43f5427d56";
  auto journal = [](const std::string& target, const std::string& made) {
    return "yrlhost-save-set 3\n" + target + " " + target + ".yrlhost-Ab12Cd - " + made + " -\n";
  };
  struct Case {
    std::string target, made;
    bool reads;
  };
  const Case cases[] = {
      {"/d/a.prt", stamp, true},
      {"/d/a.prt", "1:2:0:-86400.500000000:-", true},
      {"/d/a.prt", "-", true},
      {"/d/../a.prt", stamp, true},
      {"/d/./a.prt", stamp, false},
      {"/d//a.prt", stamp, false},
      {"d/a.prt", stamp, false},
      {"/d/a.prt", "2049:1311", false},
      {"/d/a.prt", "2049:1311:1420:1797127780.27715035:a9a9de43f5427d56", false},
      {"/d/a.prt", "2049:1311:1420:1797127780:a9a9de43f5427d56", false},
      {"/d/a.prt", "2049:1311:1420:1797127780.277150355:A9A9DE43F5427D56", false},
      {"/d/a.prt", "2049:1311:1420:1797127780.277150355:a9a9de43f5427d5", false},
      {"/d/a.prt", "2049:1311:1420:1797127780.277150355:a9a9de43f5427d56x", false},
      {"/d/a.prt", "2049:1311:-1420:1797127780.277150355:a9a9de43f5427d56", false},
      {"/d/a.prt", "2049::1420:1797127780.277150355:a9a9de43f5427d56", false},
      {"/d/a.prt", "2049:1311:1420:--1.277150355:a9a9de43f5427d56", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target + " " + c.made);
    const std::string text = journal(c.target, c.made);
    std::vector<yrlhost::FileSetPlacement> set;
    ASSERT_EQ(yrlhost::file_set_journal_parse(text, set), c.reads);
    if (!c.reads) continue;
    EXPECT_EQ(set.at(0).made, c.made == "-" ? "" : c.made);
    EXPECT_EQ(yrlhost::file_set_journal_text(set), text);
  }
  // An earlier build's first line does not read.
  std::vector<yrlhost::FileSetPlacement> set;
  EXPECT_FALSE(yrlhost::file_set_journal_parse("yrlhost-save-set 2\n/d/a.prt - - 1:2 -\n", set));
  // The stamp changes with a write in place of the same size, and not with a rename.
  yrltest::TempDir temp;
  write_file(temp.file("a"), "one\n");
  const std::string before = yrlhost::file_set_stamp(temp.file("a"));
  ASSERT_TRUE(yrlhost::file_set_journal_parse(journal("/d/a.prt", before), set)) << before;
  ASSERT_EQ(std::rename(temp.file("a").c_str(), temp.file("b").c_str()), 0);
  EXPECT_EQ(yrlhost::file_set_stamp(temp.file("b")), before);
  // Its bytes as they were, its time another (touched, or written again alike): written
  // since, it is no longer the file the save left.
  const struct timespec touched[2] = {{0, UTIME_OMIT}, {86400, 5}};
  ASSERT_EQ(::utimensat(AT_FDCWD, temp.file("b").c_str(), touched, 0), 0);
  EXPECT_NE(yrlhost::file_set_stamp(temp.file("b")), before);
  write_file(temp.file("b"), "two\n");
  EXPECT_NE(yrlhost::file_set_stamp(temp.file("b")), before);
  EXPECT_EQ(yrlhost::file_set_stamp(temp.file("a")), "");
}

// Fault: the user's own files beside the targets, d.drw.backup and BLOCK.prt.v2copy,
// were told on every open and save as left by an earlier save. Only the names a save
// gives (its new, kept and journal names) are taken for a save's: files of other names
// beside the targets are neither told nor touched, by a save or an open; a save's own
// leftover among them is told alone.
TEST_F(Saves, TheUsersOwnFilesBesideTheTargetsAreNoSavesLeftovers) {
  Files start = old;
  for (const char* name : {"d.drw.backup", "BLOCK.prt.v2copy", "d.drw.backup.old", "BLOCK.brep.before.save",
                           "d.drw.abcdef", "d.drw.copy-of-abcdef", "BLOCK.prt.the-copy-v2abcd.old",
                           "BLOCK.prt.yrlhost-abc.old", "BLOCK.prt.yrlhost-abcdefg"})
    start[name] = std::string("the user's ") + name + "\n";
  restore(start);
  EXPECT_EQ(recovered(), "");
  std::string error, notes;
  ASSERT_TRUE(yrlhost::host_model_save(drawing, path, error, &notes)) << error;
  EXPECT_EQ(notes, "");
  Files after = fresh;
  for (const auto& [name, bytes] : start)
    if (!set_names_has(name)) after[name] = bytes;
  EXPECT_EQ(folder_files(dir), after);

  // A save ended as it wrote its first file leaves that file, which is told alone.
  restore(start);
  ASSERT_EQ(save_ended_at(0, path), 0);
  const std::string told = recovered();
  std::vector<std::string> left = unlike(start);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_TRUE(left[0].starts_with("BLOCK.prt.yrlhost-")) << left[0];
  EXPECT_EQ(told, file("BLOCK.prt") + ": an earlier save left " + file(left[0]) + " beside it\n");
}

// Fault: the journal an earlier build of yrlhost left (its names without the mark,
// "d.drw.Ab12Cd.save") was neither undone nor told, so a drawing whose save that build
// did not finish opened mixed without a word. Such a journal, known by its first line, is
// told (it names the files it left), and nothing is touched; a file of the user's of the
// same shape that is no journal is not told.
TEST_F(Saves, AJournalOfAnEarlierBuildIsToldAndLeft) {
  Files start = old;
  start["d.drw.Ab12Cd.save"] = "yrlhost-save-set 1\n" + file("BLOCK.prt") + " " + file("BLOCK.prt.Qw12Er") + " " +
                               file("BLOCK.prt.Qw12Er.old") + " 1:2\n";
  start["BLOCK.prt.Qw12Er.old"] = "the old part\n";
  start["d.drw.backup.save"] = "the user's\n";
  start["BLOCK.prt.backup"] = "the user's\n";
  restore(start);
  const std::string told = recovered();
  EXPECT_EQ(told, file("d.drw") + ": a save of an earlier yrlhost did not finish and is not undone, the files may mix "
                                   "two saves: see its journal " + file("d.drw.Ab12Cd.save") + "\n");
  EXPECT_EQ(folder_files(dir), start);
}

// Fault: beside a drawing whose name had 236 to 243 bytes, the journal an earlier build
// left was not found: that build cut its names short at 243 bytes (room for ".XXXXXX" and
// ".save"), the look for it at today's 235. Each earlier build's journal is looked for
// under the names that build gave: one of the build before the mark, and one of the build
// whose journals kept no more than the device and inode of each file, beside names of
// every length around both cuts.
TEST_F(Saves, AJournalOfAnEarlierBuildBesideALongNameIsTold) {
  const long most = ::pathconf(dir.c_str(), _PC_NAME_MAX);
  ASSERT_GT(most, 30);
  struct Build {
    const char* mark;
    const char* first_line;
  };
  for (const Build& build : {Build{".Ab12Cd", "yrlhost-save-set 1\n"}, Build{".yrlhost-Ab12Cd", "yrlhost-save-set 2\n"}}) {
    const long room = most - static_cast<long>(std::string(build.mark).size()) - 5;
    for (long length : {most - 21, most - 20, most - 19, most - 15, most - 12, most - 11, most}) {
      SCOPED_TRACE(std::string(build.first_line) + std::to_string(length) + " bytes");
      const std::string name = std::string(static_cast<std::size_t>(length) - 4, 'd') + ".drw";
      const std::string journal = name.substr(0, static_cast<std::size_t>(std::min(length, room))) + build.mark + ".save";
      restore({{name, old.at("d.drw")}, {journal, build.first_line + file(name) + " - - 1:2 -\n"}});
      std::vector<std::string> notes;
      EXPECT_TRUE(yrlhost::file_set_recover({file(name)}, notes));
      ASSERT_EQ(notes.size(), 1u);
      EXPECT_EQ(notes[0], file(name) + ": a save of an earlier yrlhost did not finish and is not undone, the files may "
                                       "mix two saves: see its journal " + file(journal));
    }
  }
}

// Fault: a drawing saved under a bare name ("d.drw", its part's file "./BLOCK.prt") kept
// "<folder>/./BLOCK.prt" in its journal, and the undo of that save named the part so. The
// journal keeps each path plain.
TEST_F(Saves, AJournalKeepsItsPathsPlain) {
  restore(old);
  const std::filesystem::path previous = std::filesystem::current_path();
  ASSERT_EQ(::chdir(dir.c_str()), 0);
  const std::string here = std::filesystem::current_path().string();
  // The files written, the journal, the old files kept and the part's file placed.
  const int ended_as = save_ended_at(8, "d.drw");
  const std::string journal = name_made(folder_files(dir), "d.drw.yrlhost-", ".save");
  const std::string text = read_file(file(journal));
  std::vector<std::string> notes;
  EXPECT_TRUE(yrlhost::file_set_recover({"d.drw"}, notes));
  ASSERT_EQ(::chdir(previous.c_str()), 0);
  ASSERT_EQ(ended_as, 0);
  EXPECT_EQ(text.find("/./"), std::string::npos) << text;
  EXPECT_NE(text.find(here + "/BLOCK.prt "), std::string::npos) << text;
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0], "./" + journal + ": a save that did not finish was undone, the old " + here + "/BLOCK.prt put back");
  EXPECT_EQ(folder_files(dir), old);
}

// A journal that another user owns is no save's of this user: a journal left by a save
// ended after its part's file was placed, handed to another user, makes the next look at
// the files rename and remove nothing, and is told with the files beside it; given back,
// it is undone.
TEST_F(Saves, AJournalOfAnotherUserIsLeftAndTold) {
  restore(old);
  ASSERT_EQ(save_ended_at(8, path), 0);
  std::string journal;
  for (const auto& [name, bytes] : folder_files(dir))
    if (name.ends_with(".save")) journal = file(name);
  ASSERT_FALSE(journal.empty());
  if (::lchown(journal.c_str(), ::geteuid() + 1, static_cast<gid_t>(-1)) != 0)
    GTEST_SKIP() << "this user cannot hand a file to another user";
  const Files left = folder_files(dir);
  std::vector<std::string> notes;
  EXPECT_TRUE(yrlhost::file_set_recover({path}, notes));
  EXPECT_EQ(folder_files(dir), left);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_TRUE(notes[0].starts_with(path + ": an earlier save left ")) << notes[0];
  EXPECT_NE(notes[0].find(journal), std::string::npos) << notes[0];

  ASSERT_EQ(::lchown(journal.c_str(), ::geteuid(), static_cast<gid_t>(-1)), 0);
  notes.clear();
  EXPECT_TRUE(yrlhost::file_set_recover({path}, notes));
  EXPECT_EQ(folder_files(dir), old);
}

// A save that finds an unfinished save of its files, and cannot undo it (its first
// put-back fails), writes nothing and says what stays: the journal, and the files as the
// unfinished save left them. The next save undoes it and saves.
TEST_F(Saves, ASaveThatCannotUndoAnEarlierOneWritesNothing) {
  for (bool no_links : {false, true}) {
    SCOPED_TRACE(no_links ? "without hard links" : "with hard links");
    restore(old);
    ASSERT_EQ(save_ended_at(8, path, no_links), 0);  // the .prt placed
    const Files left = folder_files(dir);
    ASSERT_EQ(read_file(file("BLOCK.prt")), fresh.at("BLOCK.prt"));
    yrlhost::file_set_failure_testing_set(0, no_links);
    std::string error;
    EXPECT_FALSE(yrlhost::host_model_save(drawing, path, error));
    yrlhost::file_set_failure_testing_set(-1, no_links);
    EXPECT_NE(error.find(".save: a save that did not finish cannot be undone: "), std::string::npos) << error;
    EXPECT_NE(error.find(".save stays: "), std::string::npos) << error;
    // The put-back's own reason, not that of a look at the folder after it.
    EXPECT_NE(error.find(" (Input/output error); "), std::string::npos) << error;
    EXPECT_EQ(error.find("(No such file or directory)"), std::string::npos) << error;
    // Nothing written; every old file is still there, under its name or its kept name.
    const Files now = folder_files(dir);
    for (const auto& [name, bytes] : now) EXPECT_TRUE(left.count(name) || old.count(name)) << name << ": " << error;
    for (const auto& [name, bytes] : old) {
      bool there = false;
      for (const auto& [other, held] : now) there |= held == bytes;
      EXPECT_TRUE(there) << name;
    }
    std::string notes;
    ASSERT_TRUE(yrlhost::host_model_save(drawing, path, error, &notes)) << error;
    EXPECT_EQ(folder_files(dir), fresh);
    EXPECT_NE(notes.find(".save: a save that did not finish was undone"), std::string::npos) << notes;
  }
}

// Fault: a drawing whose file name had 245 to 248 bytes saved once and never again (its
// kept name, "<name>.XXXXXX.old", passed the limit of 255), one of 249 to 255 never. The
// names beside a file are cut to fit: every length up to the limit saves, and saves
// again, leaving nothing beside the three files; a name of two-byte characters is cut at
// a whole character.
TEST_F(Saves, AnyNameTheFileSystemTakesSavesAndSavesAgain) {
  const long most = ::pathconf(dir.c_str(), _PC_NAME_MAX);
  ASSERT_GT(most, 20);
  std::vector<std::string> names;
  for (long length : {most - 11, most - 10, most - 7, most - 6, most - 1, most})
    names.push_back(std::string(static_cast<std::size_t>(length) - 4, 'd') + ".drw");
  std::string wide;
  while (static_cast<long>(wide.size()) + 2 + 4 <= most) wide += "\xc3\xa9";  // e acute
  names.push_back(wide + ".drw");
  for (const std::string& name : names) {
    SCOPED_TRACE(name.size());
    restore({});
    std::string error;
    for (int save = 0; save < 2; ++save) {
      EXPECT_TRUE(yrlhost::host_model_save(drawing, file(name), error)) << error;
      EXPECT_EQ(folder_files(dir).size(), 3u);
      EXPECT_EQ(read_file(file(name)), fresh.at("d.drw"));
    }
  }
}

// Fault: a save through a symbolic link replaced the link with a file, left the file it
// led to with the old drawing, and wrote the part's files beside the link. The save
// writes the file the link leads to, and the part's files beside that file; the link
// stays, and opening the drawing through it reads them. A loop of links is refused, with
// nothing written; a link to a file not there yet makes it.
// A drawing of a name near the folder's limit, whose names beside it are cut short to
// leave room for the mark and the endings: a save ended at every step is put back, or
// kept once in place, by the next look at its files, which takes the cut names for the
// save's; every file left is named.
TEST_F(Saves, ASaveOfALongNameEndedAtAnyStepIsPutBack) {
  const long most = ::pathconf(dir.c_str(), _PC_NAME_MAX);
  ASSERT_GT(most, 30);
  for (long length : {most - 20, most - 15, most}) {
    const std::string name = std::string(static_cast<std::size_t>(length) - 4, 'd') + ".drw";
    Files start = old, after = fresh;
    start.erase("d.drw");
    start[name] = old.at("d.drw");
    after.erase("d.drw");
    after[name] = fresh.at("d.drw");
    for (int step = 0;; ++step) {
      SCOPED_TRACE(std::to_string(length) + " bytes, ended at step " + std::to_string(step));
      restore(start);
      const int ended_as = save_ended_at(step, file(name));
      if (ended_as == 3) break;
      ASSERT_EQ(ended_as, 0);
      std::vector<std::string> notes;
      EXPECT_TRUE(yrlhost::file_set_recover({file(name), file("BLOCK.prt"), file("BLOCK.brep")}, notes));
      std::string told;
      for (const std::string& note : notes) told += note + "\n";
      const Files& expected = read_file(file(name)) == after.at(name) ? after : start;
      for (const auto& [each, bytes] : expected) EXPECT_EQ(read_file(file(each)), bytes) << each.size() << told;
      for (const std::string& each : unlike(expected)) EXPECT_NE(told.find(file(each)), std::string::npos) << told;
    }
  }
}

TEST_F(Saves, ASaveThroughALinkWritesTheFileItLeadsTo) {
  restore({});
  const std::string real = file("real");
  std::filesystem::create_directory(real);
  for (const auto& [name, bytes] : old) write_file(real + "/" + name, bytes);
  std::filesystem::create_symlink("real/d.drw", file("link.drw"));
  std::string error;
  ASSERT_TRUE(yrlhost::host_model_save(drawing, file("link.drw"), error)) << error;
  EXPECT_TRUE(std::filesystem::is_symlink(file("link.drw")));
  EXPECT_EQ(std::filesystem::read_symlink(file("link.drw")), "real/d.drw");
  EXPECT_EQ(folder_files(real), fresh);
  EXPECT_EQ(folder_files(dir), (Files{{"link.drw", fresh.at("d.drw")}}));

  ASSERT_TRUE(yrlhost::host_model_erase(drawing));
  ASSERT_TRUE(yrlhost::host_model_erase(part));
  ASSERT_NE(yrlhost::host_model_open(file("link.drw"), error), nullptr) << error;
  VynMdl reopened = yrlhost::host_model_find(yrlhost::model_type_part, "BLOCK");
  ASSERT_NE(reopened, nullptr);
  std::string lines;
  for (const std::string& line : yrlhost::host_model_lines(reopened)) lines += line + "\n";
  EXPECT_EQ(lines, fresh.at("BLOCK.prt"));
  drawing = yrlhost::host_model_find(yrlhost::model_type_drawing, "D");
  ASSERT_NE(drawing, nullptr);

  std::filesystem::create_symlink("b.drw", file("a.drw"));
  std::filesystem::create_symlink("a.drw", file("b.drw"));
  EXPECT_FALSE(yrlhost::host_model_save(drawing, file("a.drw"), error));
  EXPECT_EQ(error, file("a.drw") + ": Too many levels of symbolic links");
  EXPECT_TRUE(std::filesystem::is_symlink(file("a.drw")));
  EXPECT_EQ(folder_files(real), fresh);

  std::filesystem::create_symlink("real/new.drw", file("new.drw"));
  ASSERT_TRUE(yrlhost::host_model_save(drawing, file("new.drw"), error)) << error;
  EXPECT_TRUE(std::filesystem::is_symlink(file("new.drw")));
  EXPECT_EQ(read_file(real + "/new.drw"), fresh.at("d.drw"));
}

}  // namespace
}  // namespace yrltest

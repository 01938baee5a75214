// Whole-tree operations in each kind of session: a Japanese one (wide calls, EUC names),
// an English one (narrow calls, the system code page) and an English session on a
// Japanese system (names converted to Shift_JIS). A tree that holds a name the session
// cannot list exactly is never decided on, and a tree with the session's own non-ASCII
// names is deleted, replaced and moved as any other. Every run stands in a sandbox:
// drive C: and the UNC root are temporary folders.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "fileaccess/backends/ntlangwrap_testing.h"
#include "fileaccess/backends/pfu.h"
#include "fileaccess/core/pfa.h"
#include "fileaccess/core/pfadir.h"
#include "fileaccess/core/pfadircache.h"
#include "fileaccess/core/pfaname.h"
#include "fileaccess/names/fnstring.h"
#include "fileaccess/names/fnversion.h"
#include "platform/w32/codepage.h"
#include "platform/w32/error.h"
#include "platform/w32/fault_testing.h"
#include "platform/w32/fileio.h"
#include "platform/w32/handle.h"
#include "platform/w32/path.h"
#include "platform/w32/system_testing.h"
#include "runtime/memory/xar.h"
#include "runtime/text/lang.h"
#include "tests/fileaccess/disk_test.h"
#include "tests/fileaccess/fault_sweep.h"
#include "tests/fileaccess/fileaccess_test.h"
#include "tests/fileaccess/tree_test.h"
#include "tests/platform/iconv_reference.h"
#include "tests/support/console_capture.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct Session {
  const char* label;
  int language;
  w32::WORD system;
  w32::UINT code_page;
  // Names on disk (UTF-8, or raw bytes) that the session has no exact form of.
  std::vector<std::string> odd;
  // A non-ASCII name the session has: on disk, and in the session's own text.
  std::string disk_name;
  std::string session_name;
};

const std::string kRawByte = "x\xA4.txt";  // no UTF-8: no wide form names it

std::vector<Session> sessions() {
  return {
      {"Japanese", vek::LANG_JAPANESE, 0x0411, 932, {"caf\xC3\xA9.txt", kRawByte},
       "\xE3\x81\x82", "\xA4\xA2"},
      {"English", vek::LANG_ENGLISH, 0x0409, 1252, {"\xE3\x81\x82.txt", kRawByte},
       "caf\xC3\xA9", "caf\xE9"},
      // Code page 932 writes U+301C as U+FF5E's bytes and U+00A5 as a backslash, without
      // saying it gave no exact form: such a listed name would be another file's.
      {"converting", vek::LANG_ENGLISH, 0x0411, 932,
       {"caf\xC3\xA9.txt", kRawByte, "\xE3\x80\x9C.txt", "\xC2\xA5.txt"}, "\xE3\x81\x82",
       "\xA4\xA2"},
  };
}

class TreeSessions : public yrltest::FileaccessTest {
 protected:
  void SetUp() override {
    FileaccessTest::SetUp();
    ASSERT_TRUE(w32::w32_set_drive('C', drive_.path().c_str()));
    ASSERT_TRUE(w32::w32_set_unc_root(unc_.path().c_str()));
    fs::create_directories(unc_.file("srv/share"));
    char posix[4096];
    ASSERT_TRUE(w32::w32_resolve_path("C:\\", posix, sizeof posix));
    ASSERT_EQ(fs::path(posix).lexically_normal(), fs::path(drive_.path() + "/").lexically_normal());
  }

  static void start(const Session& s) {
    vek::ntlangwrap_testing_reset();
    vek::set_language(s.language);
    w32::system_testing_set_default_lang_id(s.system);
    ASSERT_TRUE(w32::set_system_code_page(s.code_page));
  }

  // Empties the drive and the share.
  void clear() {
    for (const std::string& root : {drive_.path(), unc_.file("srv/share")})
      for (const auto& e : fs::directory_iterator(root)) {
        fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(e.path());
      }
  }

  std::vector<std::string> entries_of(const std::string& root) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(root)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }

  yrltest::TempDir drive_;
  yrltest::TempDir unc_;
};

int deletable(const char* name) {
  vek::VynFile* dir = vek::pfa_alloc_dir(name);
  int result = dir ? vek::pfa_check_dir_deletable(dir) : -99;
  vek::pfa_free_vyn_file(&dir);
  return result;
}

int move_dir(const std::string& from, const std::string& to) {
  vek::VynFile* source = vek::pfa_alloc_dir(from.c_str());
  vek::VynFile* target = vek::pfa_alloc_dir(to.c_str());
  int result = source && target ? vek::pfa_move_dir(source, target) : -99;
  vek::pfa_free_vyn_file(&source);
  vek::pfa_free_vyn_file(&target);
  return result;
}

// The names a directory handle reads, and its answer at the end.
std::vector<std::string> read_names(const char* name, int* end) {
  std::vector<std::string> out;
  vek::VynFile* dir = vek::pfa_alloc_dir(name);
  vek::VynFile* entry = nullptr;
  vek::pfa_alloc_vyn_file(&entry);
  *end = vek::pfa_open_dir(dir);
  if (*end == vek::PFA_E_NO_ERROR || *end == vek::PFA_E_NOT_CACHABLE) {
    while ((*end = vek::pfa_read_dir(dir, entry)) == vek::PFA_E_NO_ERROR) {
      char got[vek::PFA_NAME_SIZE];
      vek::pfa_get_file_name(entry, 24, got);
      out.push_back(got);
    }
    vek::pfa_close(dir);
  }
  vek::pfa_free_vyn_file(&entry);
  vek::pfa_free_vyn_file(&dir);
  std::sort(out.begin(), out.end());
  return out;
}

// A tree that holds a name the session cannot list exactly (at its top or deeper) is
// not deletable, and no deletion, replacement or move decides on its part-listing: each
// fails with the tree whole. A reader still gets every entry it can name, and then an
// end that says the listing was not whole.
TEST_F(TreeSessions, ATreeHoldingANameTheSessionCannotListIsNeverDecidedOn) {
  for (const Session& s : sessions()) {
    for (const std::string& odd : s.odd) {
      for (const std::string& where : {std::string(), std::string("sub/")}) {
        SCOPED_TRACE(std::string(s.label) + " session, " + where + odd);
        start(s);
        clear();
        const std::vector<std::string> tree = {"a.txt=a", "sub/", "sub/b.txt=b", where + odd + "=odd"};
        yrltest::put_tree(drive_.file("t"), tree);
        yrltest::put_tree(drive_.file("from"), {"new=new"});
        const auto whole = yrltest::tree_of(drive_.file("t"));
        EXPECT_EQ(deletable("C:\\t"), vek::PFA_E_INVALID_NAME);
        for (int force : {0, 1}) {
          EXPECT_EQ(vek::delete_directory("C:\\t", force), 0);
          EXPECT_EQ(vek::delete_directory_contents("C:\\t", force), 0);
        }
        EXPECT_EQ(vek::rename_dir_even_if_exists("C:\\from", "C:\\t"), vek::PFA_E_INVALID_NAME);
        {
          yrltest::ConsoleCapture quiet;
          EXPECT_EQ(move_dir("C:\\t", "\\\\srv\\share\\t"), vek::PFA_E_INVALID_NAME);
        }
        EXPECT_EQ(yrltest::tree_of(drive_.file("t")), whole);
        EXPECT_EQ(yrltest::tree_of(drive_.file("from")), (std::vector<std::string>{"new=new"}));
        EXPECT_EQ(entries_of(drive_.path()), (std::vector<std::string>{"from", "t"}));
        EXPECT_TRUE(entries_of(unc_.file("srv/share")).empty());
        int end = 0;
        EXPECT_EQ(read_names("C:\\t", &end), (std::vector<std::string>{"a.txt", "sub"}));
        EXPECT_EQ(end, where.empty() ? vek::PFA_E_INVALID_NAME : vek::PFA_E_QUIT);
        // A scan of the directory is no listing either.
        vek::VynDirent** scanned = nullptr;
        EXPECT_EQ(vek::vyn_scandir(u"C:\\t", &scanned, nullptr, nullptr, nullptr, nullptr),
                  where.empty() ? -1 : 2);
        vek::xar_free(&scanned);

        // The portable walk reads every listing of the tree before it removes anything:
        // a name passed over, at the top or deeper, leaves the whole tree.
        for (int force : {0, 1}) {
          EXPECT_EQ(vek::pfu_rmdir_ext("C:\\t", 1, force), vek::PFU_INVALID_ARG);
          EXPECT_EQ(yrltest::tree_of(drive_.file("t")), whole);
        }
      }
    }
  }
}

// A name the session cannot list, at the top or deeper, in the source or in the target
// of a replacement on one drive or across location types: a tree that must be listed
// (the target, always; the source, when it is copied) refuses the replacement with
// both trees whole and nothing beside; a source renamed on its drive goes whole.
TEST_F(TreeSessions, AReplacementDecidesOnNoTreeItCannotListWhole) {
  const std::vector<std::string> plain = {"a.txt=a", "sub/", "sub/b.txt=b"};
  for (const Session& s : sessions()) {
    for (const std::string& odd : s.odd) {
      for (const std::string& where : {std::string(), std::string("sub/")}) {
        for (bool odd_in_source : {true, false}) {
          for (bool across : {true, false}) {
            SCOPED_TRACE(std::string(s.label) + " session, " + where + odd + " in the " +
                         (odd_in_source ? "source" : "target") + (across ? ", across" : ", on C:"));
            start(s);
            clear();
            std::vector<std::string> holding = plain;
            holding.push_back(where + odd + "=odd");
            std::sort(holding.begin(), holding.end());
            const std::vector<std::string>& source = odd_in_source ? holding : plain;
            const std::vector<std::string>& target = odd_in_source ? plain : holding;
            const std::string share = unc_.file("srv/share");
            const std::string from_disk = (across ? share : drive_.path()) + "/from";
            yrltest::put_tree(from_disk, source);
            yrltest::put_tree(drive_.file("to"), target);
            // Names from an earlier call: the call must empty both.
            char left[vek::PFA_NAME_SIZE] = "stale";
            char also[vek::PFA_NAME_SIZE] = "stale";
            int result;
            {
              yrltest::ConsoleCapture quiet;
              result = vek::rename_dir_even_if_exists(across ? "\\\\srv\\share\\from" : "C:\\from",
                                                      "C:\\to", left, also);
            }
            EXPECT_STREQ(left, "");
            EXPECT_STREQ(also, "");
            EXPECT_TRUE(yrltest::beside_of({drive_.path(), share}, {from_disk, drive_.file("to")}).empty());
            if (odd_in_source && !across) {
              EXPECT_EQ(result, vek::PFA_E_NO_ERROR);
              EXPECT_EQ(yrltest::tree_of(drive_.file("to")), source);
              EXPECT_FALSE(yrltest::on_disk(from_disk));
            } else {
              EXPECT_EQ(result, vek::PFA_E_INVALID_NAME);
              EXPECT_EQ(yrltest::tree_of(from_disk), source);
              EXPECT_EQ(yrltest::tree_of(drive_.file("to")), target);
            }
          }
        }
      }
    }
  }
}

// A tree that is or holds a name of the session's own (Japanese in the Japanese and the
// converting sessions) is deleted, replaced and moved to a share and back whole.
TEST_F(TreeSessions, ATreeWithTheSessionsOwnNamesIsDeletedReplacedAndMoved) {
  for (const Session& s : sessions()) {
    SCOPED_TRACE(std::string(s.label) + " session");
    start(s);
    yrltest::ConsoleCapture converter_notes;
    const std::string disk = s.disk_name;
    const std::string name = "C:\\" + s.session_name;
    std::vector<std::string> tree = {"a.txt=a", disk + "/", disk + "/" + disk + ".txt=j", "sub/",
                                     "sub/b.txt=b"};
    std::sort(tree.begin(), tree.end());
    auto fresh = [&] {
      clear();
      yrltest::put_tree(drive_.file(disk), tree);
    };
    fresh();
    EXPECT_EQ(deletable(name.c_str()), vek::PFA_E_NO_ERROR);
    EXPECT_EQ(vek::delete_directory_contents(name.c_str(), 0), 1);
    EXPECT_TRUE(fs::is_empty(drive_.file(disk)));
    fresh();
    EXPECT_EQ(vek::delete_directory(name.c_str(), 0), 1);
    EXPECT_TRUE(entries_of(drive_.path()).empty());

    // Replaced: the tree moves over an old one, whose name is the session's too.
    fresh();
    yrltest::put_tree(drive_.file("old" + disk), {"old=old", disk + "/"});
    char left[vek::PFA_NAME_SIZE] = "";
    EXPECT_EQ(vek::rename_dir_even_if_exists(name.c_str(), ("C:\\old" + s.session_name).c_str(), left),
              vek::PFA_E_NO_ERROR);
    EXPECT_EQ(yrltest::tree_of(drive_.file("old" + disk)), tree);
    EXPECT_EQ(entries_of(drive_.path()), (std::vector<std::string>{"old" + disk}));
    EXPECT_STREQ(left, "");

    // Fresh names inside it, each one free.
    fresh();
    std::vector<std::string> made;
    for (int i = 0; i < 2; ++i) {
      vek::VynFile* temp = vek::pfa_alloc_file((name + "\\x").c_str());
      ASSERT_NE(temp, nullptr);
      EXPECT_EQ(vek::pfa_make_temp_dir(temp), vek::PFA_E_NO_ERROR);
      char got[vek::PFA_NAME_SIZE] = "";
      vek::pfa_get_full_name(temp, got);
      made.push_back(got);
      vek::pfa_free_vyn_file(&temp);
    }
    EXPECT_NE(made[0], made[1]);
    for (const std::string& one : made) {
      EXPECT_EQ(one.rfind(name + "\\vyn", 0), 0u) << one;
      EXPECT_TRUE(fs::is_directory(drive_.file(disk + "/" + yrltest::last_element(one)))) << one;
    }

    // To a share (copied) and back.
    fresh();
    const std::string remote = "\\\\srv\\share\\" + s.session_name;
    EXPECT_EQ(move_dir(name, remote), vek::PFA_E_NO_ERROR);
    EXPECT_EQ(yrltest::tree_of(unc_.file("srv/share/" + disk)), tree);
    EXPECT_TRUE(entries_of(drive_.path()).empty());
    EXPECT_EQ(move_dir(remote, name), vek::PFA_E_NO_ERROR);
    EXPECT_EQ(yrltest::tree_of(drive_.file(disk)), tree);
    EXPECT_TRUE(entries_of(unc_.file("srv/share")).empty());
  }
}

// A tree whose parent has a name of the session's own is replaced and moved as any
// other: the fresh names beside it (the old tree's aside, the copy's stage, the source's
// rest) are made in that parent, each one free.
TEST_F(TreeSessions, ATreeInADirectoryOfTheSessionsOwnNameIsReplacedAndMoved) {
  for (const Session& s : sessions()) {
    SCOPED_TRACE(std::string(s.label) + " session");
    start(s);
    yrltest::ConsoleCapture converter_notes;
    clear();
    const std::string disk = s.disk_name;
    const std::string parent = "C:\\" + s.session_name + "\\";
    const std::vector<std::string> tree = {"a.txt=a", "sub/", "sub/b.txt=b"};
    yrltest::put_tree(drive_.file(disk + "/t"), tree);
    yrltest::put_tree(drive_.file(disk + "/old"), {"old=old"});
    char left[vek::PFA_NAME_SIZE] = "";
    EXPECT_EQ(vek::rename_dir_even_if_exists((parent + "t").c_str(), (parent + "old").c_str(), left),
              vek::PFA_E_NO_ERROR);
    EXPECT_STREQ(left, "");
    EXPECT_EQ(yrltest::tree_of(drive_.file(disk + "/old")), tree);
    EXPECT_EQ(entries_of(drive_.file(disk)), (std::vector<std::string>{"old"}));

    // To a share directory of the same name (copied) and back.
    fs::create_directories(unc_.file("srv/share/" + disk));
    const std::string remote = "\\\\srv\\share\\" + s.session_name + "\\t";
    EXPECT_EQ(move_dir(parent + "old", remote), vek::PFA_E_NO_ERROR);
    EXPECT_EQ(yrltest::tree_of(unc_.file("srv/share/" + disk + "/t")), tree);
    EXPECT_TRUE(entries_of(drive_.file(disk)).empty());
    EXPECT_EQ(move_dir(remote, parent + "t"), vek::PFA_E_NO_ERROR);
    EXPECT_EQ(yrltest::tree_of(drive_.file(disk + "/t")), tree);
    EXPECT_TRUE(entries_of(unc_.file("srv/share/" + disk)).empty());
    EXPECT_EQ(entries_of(drive_.path()), (std::vector<std::string>{disk}));
  }
}

// In every session, whatever call fails (one, or one and then one of the undo steps): a
// replacement across location types of a tree with the session's own names answers what
// stood and names every rest, a deletion answered as done leaves nothing and one
// answered as failed leaves the tree, and a tree holding a name the session cannot list
// (deeper down) is left whole by every walk that removes.
// One test a session: each sweeps thousands of runs.
class TreeSessionSweeps : public TreeSessions, public ::testing::WithParamInterface<int> {};

TEST_P(TreeSessionSweeps, EveryWalkLosesNothingUnderAnyFault) {
  for (const Session& s : {sessions()[GetParam()]}) {
    SCOPED_TRACE(std::string(s.label) + " session");
    start(s);
    yrltest::ConsoleCapture converter_notes;
    const std::string disk = s.disk_name;
    const std::string local = "C:\\" + s.session_name;
    const std::string remote = "\\\\srv\\share\\" + s.session_name;
    std::vector<std::string> fresh = {"a.txt=a", disk + "/", disk + "/" + disk + ".txt=j",
                                      "sub/", "sub/b.txt=b"};
    std::sort(fresh.begin(), fresh.end());
    const std::vector<std::string> old = {"deep/", "deep/old=old", "keep=keep"};
    const std::string share = unc_.file("srv/share");
    for (bool to_share : {true, false}) {
      char left[vek::PFA_NAME_SIZE];
      char also[vek::PFA_NAME_SIZE];
      const std::string from_disk = (to_share ? drive_.path() : share) + "/" + disk;
      const std::string to_disk = (to_share ? share : drive_.path()) + "/" + disk;
      yrltest::SweepOp op;
      op.label = to_share ? "replace on the share" : "replace on the drive";
      op.setup = [&] {
        clear();
        yrltest::put_tree(from_disk, fresh);
        yrltest::put_tree(to_disk, old);
      };
      op.run = [&] {
        return vek::rename_dir_even_if_exists((to_share ? local : remote).c_str(),
                                              (to_share ? remote : local).c_str(), left, also);
      };
      op.check = [&](const yrltest::SweepRun& run) {
        auto beside = yrltest::beside_of({drive_.path(), share}, {from_disk, to_disk});
        yrltest::check_move_answer(run.why, run.result, fresh, old, yrltest::tree_of(from_disk),
                                   yrltest::tree_of(to_disk), beside, left, also);
      };
      yrltest::sweep_faults(op);
      yrltest::sweep_fault_pairs(op);
    }
    {
      yrltest::SweepOp op;
      op.label = "delete_directory";
      op.setup = [&] {
        clear();
        yrltest::put_tree(drive_.file(disk), fresh);
      };
      op.run = [&] { return vek::delete_directory(local.c_str(), 0) == 1 ? 0 : 1; };
      op.check = [&](const yrltest::SweepRun& run) {
        if (run.result == 0) {
          EXPECT_TRUE(entries_of(drive_.path()).empty()) << run.why;
        } else {
          EXPECT_TRUE(yrltest::on_disk(drive_.file(disk))) << run.why << ": reported failed, gone";
          EXPECT_TRUE(yrltest::is_part_of(yrltest::tree_of(drive_.file(disk)), fresh, {})) << run.why;
        }
      };
      yrltest::sweep_faults(op);
    }
    // The portable layer names files in the system code page: its tree is named in ASCII.
    std::vector<std::string> holding = fresh;
    holding.push_back("sub/" + s.odd.front() + "=odd");
    std::sort(holding.begin(), holding.end());
    for (const char* what : {"pfu_rmdir_ext", "delete_directory", "delete_directory_contents",
                             "replace"}) {
      yrltest::SweepOp op;
      op.label = what;
      op.clean_fails = true;
      op.setup = [&] {
        clear();
        yrltest::put_tree(drive_.file("t"), holding);
        yrltest::put_tree(drive_.file("from"), {"new=new"});
      };
      op.run = [&] {
        const std::string w = what;
        if (w == "pfu_rmdir_ext") return vek::pfu_rmdir_ext("C:\\t", 1, 1) == vek::PFU_SUCCESS ? 0 : 1;
        if (w == "replace") return vek::rename_dir_even_if_exists("C:\\from", "C:\\t");
        int done = w == "delete_directory" ? vek::delete_directory("C:\\t", 1)
                                           : vek::delete_directory_contents("C:\\t", 1);
        return done == 1 ? 0 : 1;
      };
      op.check = [&](const yrltest::SweepRun& run) {
        EXPECT_NE(run.result, 0) << run.why;
        EXPECT_EQ(yrltest::tree_of(drive_.file("t")), holding) << run.why;
        EXPECT_EQ(entries_of(drive_.path()), (std::vector<std::string>{"from", "t"})) << run.why;
      };
      // A refusal changes nothing on the disk: there is no undo step to fail.
      yrltest::sweep_faults(op);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sessions, TreeSessionSweeps, ::testing::Range(0, 3),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(sessions()[info.param].label);
                         });

// A tree that changes while it is walked (a file added to it, or one of its files
// removed, just before any call the walk makes) is never answered as done when it is not:
// a deletion answered as done leaves nothing, one answered as failed leaves the tree, and
// a file added to it meanwhile is deleted only by a deletion that answers done.
TEST_F(TreeSessions, ATreeThatChangesWhileItIsWalkedIsAnsweredAsItStands) {
  struct Change {
    std::string path;
    bool add;
  };
  auto apply = [](void* data) {
    const Change* change = static_cast<const Change*>(data);
    if (change->add) {
      // Into the directory while it stands: made after its removal, it is a new tree.
      if (fs::is_directory(change->path)) yrltest::put_tree(change->path, {"late.txt=late"});
    } else {
      fs::remove(change->path);
    }
  };
  for (const Session& s : sessions()) {
    SCOPED_TRACE(std::string(s.label) + " session");
    start(s);
    yrltest::ConsoleCapture converter_notes;
    const std::string disk = s.disk_name;
    std::vector<std::string> tree = {"a.txt=a", disk + "/", disk + "/" + disk + ".txt=j", "sub/",
                                     "sub/b.txt=b"};
    std::sort(tree.begin(), tree.end());
    for (const char* what : {"delete_directory", "delete_directory_contents", "pfu_rmdir_ext"}) {
      const std::string w = what;
      auto setup = [&] {
        clear();
        yrltest::put_tree(drive_.file("t"), tree);
      };
      auto run = [&] {
        if (w == "pfu_rmdir_ext") return vek::pfu_rmdir_ext("C:\\t", 1, 0) == vek::PFU_SUCCESS;
        return (w == "delete_directory" ? vek::delete_directory("C:\\t", 0)
                                        : vek::delete_directory_contents("C:\\t", 0)) == 1;
      };
      setup();
      w32::fault_testing_reset();
      ASSERT_TRUE(run()) << what;
      const auto calls = yrltest::counted_calls();
      w32::fault_testing_reset();
      for (const Change& change : {Change{drive_.file("t/sub"), true}, Change{drive_.file("t/a.txt"), false},
                                   Change{drive_.file("t/" + disk), true}}) {
        for (const auto& [call, count] : calls) {
          for (long k = 1; k <= count; ++k) {
            const std::string why = w + ", " + (change.add ? "added in " : "removed ") + change.path +
                                    " before " + call + " #" + std::to_string(k);
            setup();
            w32::fault_testing_reset();
            ASSERT_TRUE(w32::fault_testing_hook_call(call.c_str(), static_cast<int>(k), apply,
                                                     const_cast<Change*>(&change)));
            const bool done = run();
            w32::fault_testing_reset();
            if (w == "delete_directory_contents" && done) {
              EXPECT_TRUE(fs::is_empty(drive_.file("t"))) << why;
            } else if (done) {
              EXPECT_FALSE(yrltest::on_disk(drive_.file("t"))) << why;
            } else {
              EXPECT_TRUE(yrltest::on_disk(drive_.file("t"))) << why;
              if (change.add && yrltest::on_disk(change.path)) {
                EXPECT_TRUE(yrltest::on_disk(change.path + "/late.txt")) << why;
              }
            }
          }
        }
      }
    }
  }
}

// A read-only directory moved to a share stays read-only there, as its entries keep
// their permissions.
TEST_F(TreeSessions, AReadOnlyDirectoryMovedToAShareStaysReadOnly) {
  yrltest::put_tree(drive_.file("ro"), {"a.txt=a", "sub/", "sub/b.txt=b"});
  ASSERT_EQ(::chmod(drive_.file("ro/sub").c_str(), 0555), 0);
  ASSERT_EQ(::chmod(drive_.file("ro").c_str(), 0555), 0);
  EXPECT_EQ(move_dir("C:\\ro", "\\\\srv\\share\\ro"), vek::PFA_E_NO_ERROR);
  EXPECT_FALSE(yrltest::on_disk(drive_.file("ro")));
  EXPECT_EQ(yrltest::tree_of(unc_.file("srv/share/ro")),
            (std::vector<std::string>{"a.txt=a", "sub/", "sub/b.txt=b"}));
  EXPECT_EQ(yrltest::mode_on_disk(unc_.file("srv/share/ro")) & 0222, 0u);
  EXPECT_EQ(yrltest::mode_on_disk(unc_.file("srv/share/ro/sub")) & 0222, 0u);
  EXPECT_NE(yrltest::mode_on_disk(unc_.file("srv/share/ro/a.txt")) & 0200, 0u);
}

// A replacement across location types that leaves two rests, one of the old tree (a
// file of it held open) and one of the source (likewise), names both, the old tree's
// first; the move stood.
TEST_F(TreeSessions, AReplacementThatLeavesTwoRestsNamesBoth) {
  const std::vector<std::string> fresh = {"a=new a", "sub/", "sub/b=new b"};
  const std::vector<std::string> old = {"deep/", "deep/old=old", "keep=keep"};
  yrltest::put_tree(unc_.file("srv/share/from"), fresh);
  yrltest::put_tree(drive_.file("to"), old);
  w32::HANDLE held_old = w32::CreateFileA("C:\\to\\keep", w32::GENERIC_READ, 0, nullptr,
                                          w32::OPEN_EXISTING, 0, nullptr);
  w32::HANDLE held_source = w32::CreateFileA("\\\\srv\\share\\from\\a", w32::GENERIC_READ, 0,
                                             nullptr, w32::OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held_old, w32::INVALID_HANDLE_VALUE);
  ASSERT_NE(held_source, w32::INVALID_HANDLE_VALUE);
  char left[vek::PFA_NAME_SIZE] = "";
  char also[vek::PFA_NAME_SIZE] = "";
  int result = vek::rename_dir_even_if_exists("\\\\srv\\share\\from", "C:\\to", left, also);
  w32::CloseHandle(held_old);
  w32::CloseHandle(held_source);
  EXPECT_EQ(result, vek::PFA_MOVED_LEFT_BESIDE);
  auto beside = yrltest::beside_of({drive_.path(), unc_.file("srv/share")},
                                   {drive_.file("to"), unc_.file("srv/share/from")});
  EXPECT_EQ(beside.size(), 2u);
  yrltest::check_move_answer("two rests", result, fresh, old,
                             yrltest::tree_of(unc_.file("srv/share/from")),
                             yrltest::tree_of(drive_.file("to")), beside, left, also);
}

// The same when the move does not stand: the copy cannot take the target's name nor be
// taken away, and the old tree cannot come back. Both are named, the old tree's first.
TEST_F(TreeSessions, AReplacementThatStandsNowhereNamesTheOldTreeAndTheCopy) {
  const std::vector<std::string> fresh = {"a=new a", "sub/", "sub/b=new b"};
  const std::vector<std::string> old = {"deep/", "deep/old=old", "keep=keep"};
  yrltest::put_tree(unc_.file("srv/share/from"), fresh);
  yrltest::put_tree(drive_.file("to"), old);
  // The renames: the old tree aside, two staged copies, then the copy to the target's
  // name and the old tree back, which fail; no deletion succeeds.
  ASSERT_TRUE(w32::fault_testing_fail_calls("MoveFileExA", 4, 5, w32::ERROR_ACCESS_DENIED));
  ASSERT_TRUE(w32::fault_testing_fail_calls("DeleteFileA", 1, 1000, w32::ERROR_ACCESS_DENIED));
  char left[vek::PFA_NAME_SIZE] = "";
  char also[vek::PFA_NAME_SIZE] = "";
  int result = vek::rename_dir_even_if_exists("\\\\srv\\share\\from", "C:\\to", left, also);
  w32::fault_testing_reset();
  EXPECT_EQ(result, vek::PFA_NOT_MOVED_LEFT_BESIDE);
  auto beside = yrltest::beside_of({drive_.path(), unc_.file("srv/share")},
                                   {drive_.file("to"), unc_.file("srv/share/from")});
  EXPECT_EQ(beside.size(), 2u);
  EXPECT_NE(std::string(also), "");
  yrltest::check_move_answer("two rests, no move", result, fresh, old,
                             yrltest::tree_of(unc_.file("srv/share/from")),
                             yrltest::tree_of(drive_.file("to")), beside, left, also);
}

// The portable walk takes names in the system's own form, which a session whose names
// are not the system's cannot tell from its own: there a name with a byte above ASCII is
// refused where a directory of it would go (removed, or replaced by a rename over it),
// and neither the directory the session means nor the one the system code page reads in
// those bytes is touched. Where the session's names are the system's, it goes.
TEST_F(TreeSessions, PortableRemovalRefusesANameTheSystemReadsOtherwise) {
  struct Removal {
    const char* label;
    int (*remove)(const std::string& name);
  };
  const Removal removals[] = {
      {"rmdir", [](const std::string& n) { return vek::pfu_rmdir_ext(n.c_str(), 0, 0); }},
      {"rmdir forced", [](const std::string& n) { return vek::pfu_rmdir_ext(n.c_str(), 0, 1); }},
      {"rmdir recursive", [](const std::string& n) { return vek::pfu_rmdir_ext(n.c_str(), 1, 0); }},
      {"rmdir recursive forced",
       [](const std::string& n) { return vek::pfu_rmdir_ext(n.c_str(), 1, 1); }},
      {"rename over", [](const std::string& n) { return vek::pfu_rename_ext("C:\\keep", n.c_str(), 1); }},
  };
  const std::vector<std::string> keep = {"k.txt=k"};
  for (const Session& s : sessions()) {
    SCOPED_TRACE(std::string(s.label) + " session");
    start(s);
    // What the system code page makes of the session's bytes (glibc's iconv decides).
    const std::string cp = "CP" + std::to_string(s.code_page);
    const std::optional<std::string> twin = yrltest::run_iconv("UTF-8", cp.c_str(), s.session_name);
    ASSERT_TRUE(twin.has_value());
    const bool own = s.language == vek::LANG_ENGLISH && s.system == 0x0409;
    const std::string name = "C:\\" + s.session_name;
    for (const Removal& removal : removals) {
      SCOPED_TRACE(removal.label);
      clear();
      yrltest::put_tree(drive_.file(s.disk_name), {"a.txt=a"});
      yrltest::put_tree(drive_.file(*twin), {"b.txt=b"});
      yrltest::put_tree(drive_.file("keep"), keep);
      if (own) {
        // The system reads the session's name as the directory meant (the twin is it).
        EXPECT_EQ(*twin, s.disk_name);
        if (std::string(removal.label) == "rmdir recursive") {
          EXPECT_EQ(removal.remove(name), vek::PFU_SUCCESS);
          EXPECT_FALSE(yrltest::on_disk(drive_.file(s.disk_name)));
        } else if (std::string(removal.label) == "rename over") {
          EXPECT_EQ(removal.remove(name), vek::PFU_SUCCESS);
          EXPECT_EQ(yrltest::tree_of(drive_.file(s.disk_name)), keep);
        }
        continue;
      }
      EXPECT_EQ(removal.remove(name), vek::PFU_INVALID_ARG);
      EXPECT_EQ(yrltest::tree_of(drive_.file(s.disk_name)), (std::vector<std::string>{"a.txt=a"}));
      EXPECT_EQ(yrltest::tree_of(drive_.file(*twin)), (std::vector<std::string>{"b.txt=b"}));
      EXPECT_EQ(yrltest::tree_of(drive_.file("keep")), keep);
    }
  }
}

// A move by copying while files are added to its source: a file written into the tree
// (at its top, or into a folder of it) just before any call the move makes is never
// lost. The move deletes only what it copied; what came since stays in the source's rest,
// which the answer names, or the move did not stand and it stays in the source.
TEST_F(TreeSessions, AFileAddedDuringAMoveByCopyingIsNeverLost) {
  struct Late {
    std::string folder;  // where the file goes, when that folder stands
    bool added = false;
  };
  auto add = [](void* data) {
    Late* late = static_cast<Late*>(data);
    if (late->added || !fs::is_directory(late->folder)) return;
    yrltest::write_file(late->folder + "/late.txt", "late");
    late->added = true;
  };
  // Where late.txt stands on either drive (relative to the drive), with its text.
  auto late_files = [&] {
    std::vector<std::string> found;
    for (const std::string& root : {drive_.path(), unc_.path()})
      for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.path().filename() == "late.txt") found.push_back(fs::relative(e.path(), root).string() + "=" + yrltest::read_file(e.path()));
    return found;
  };
  const std::vector<std::string> tree = {"a.txt=a", "sub/", "sub/b.txt=b"};
  for (const Session& s : sessions()) {
    SCOPED_TRACE(std::string(s.label) + " session");
    start(s);
    yrltest::ConsoleCapture converter_notes;
    auto setup = [&] {
      clear();
      yrltest::put_tree(drive_.file("t"), tree);
    };
    std::string left;
    auto run = [&] {
      vek::VynFile* source = vek::pfa_alloc_dir("C:\\t");
      vek::VynFile* target = vek::pfa_alloc_dir("\\\\srv\\share\\t");
      int result = vek::pfa_move_dir(source, target);
      char name[vek::PFA_NAME_SIZE] = "";
      if (result == vek::PFA_MOVED_LEFT_BESIDE) vek::pfa_get_full_name(source, name);
      if (result == vek::PFA_NOT_MOVED_LEFT_BESIDE) vek::pfa_get_full_name(target, name);
      left = name;
      vek::pfa_free_vyn_file(&source);
      vek::pfa_free_vyn_file(&target);
      return result;
    };
    setup();
    w32::fault_testing_reset();
    ASSERT_EQ(run(), vek::PFA_E_NO_ERROR);
    const auto calls = yrltest::counted_calls();
    w32::fault_testing_reset();
    long runs = 0, lost = 0;
    for (const std::string& into : {std::string("t"), std::string("t/sub")}) {
      for (const auto& [call, count] : calls) {
        for (long k = 1; k <= count; ++k) {
          setup();
          Late late{drive_.file(into)};
          w32::fault_testing_reset();
          ASSERT_TRUE(w32::fault_testing_hook_call(call.c_str(), static_cast<int>(k), add, &late));
          const int result = run();
          w32::fault_testing_reset();
          if (!late.added) continue;
          ++runs;
          const std::string why = "late.txt into " + into + " before " + call + " #" +
                                  std::to_string(k) + ", result " + std::to_string(result);
          const std::vector<std::string> found = late_files();
          if (found.empty()) ++lost;
          EXPECT_FALSE(found.empty()) << why << ": late.txt is on neither drive";
          const std::string rest = yrltest::last_element(left);
          const auto beside = yrltest::beside_of({drive_.path(), unc_.file("srv/share")},
                                                 {drive_.file("t"), unc_.file("srv/share/t")});
          if (result == vek::PFA_E_NO_ERROR) {
            // Whole: everything under the target's name, late.txt too, nothing beside.
            EXPECT_TRUE(beside.empty()) << why;
            EXPECT_FALSE(yrltest::on_disk(drive_.file("t"))) << why;
            EXPECT_EQ(yrltest::read_file(unc_.file("srv/share/" + into + "/late.txt")), "late") << why;
          } else if (result == vek::PFA_MOVED_LEFT_BESIDE) {
            // Not whole: the tree as it was copied at the target, what came since in the
            // named rest of the source.
            EXPECT_FALSE(yrltest::on_disk(drive_.file("t"))) << why;
            for (const auto& [name, entries] : beside) EXPECT_EQ(name, rest) << why << ": unnamed rest";
            EXPECT_EQ(yrltest::tree_of(unc_.file("srv/share/t")), tree) << why;
            const std::vector<std::string> came_since =
                into == "t" ? std::vector<std::string>{"late.txt=late"}
                            : std::vector<std::string>{"sub/", "sub/late.txt=late"};
            EXPECT_EQ(beside.count(rest) ? beside.at(rest) : std::vector<std::string>{}, came_since)
                << why << ": the rest holds more or less than what came since";
          } else {
            // Not moved: the source whole with late.txt, nothing at the target or beside.
            std::vector<std::string> with_late = tree;
            with_late.push_back(into == "t" ? "late.txt=late" : "sub/late.txt=late");
            std::sort(with_late.begin(), with_late.end());
            EXPECT_EQ(yrltest::tree_of(drive_.file("t")), with_late) << why;
            EXPECT_FALSE(yrltest::on_disk(unc_.file("srv/share/t"))) << why;
          }
        }
      }
    }
    EXPECT_GT(runs, 0);
    EXPECT_EQ(lost, 0) << "of " << runs << " runs";
  }
}

}  // namespace

// The portable file record against C stdio, its edge cases, the path helpers, the
// directory walks and the operations that must lose nothing under injected faults.
#include "fileaccess/backends/pfu.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/w32/codepage.h"
#include "platform/w32/error.h"
#include "platform/w32/fault_testing.h"
#include "runtime/diag/msgtool.h"
#include "runtime/memory/getmem.h"
#include "runtime/memory/xar.h"
#include "runtime/system/process.h"
#include "runtime/text/lang.h"
#include "tests/fileaccess/fault_sweep.h"
#include "tests/fileaccess/tree_test.h"
#include "tests/support/runtime_test.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using yrltest::live_blocks;
using yrltest::read_file;
using yrltest::write_file;

// Each test gets its own temporary directory; `path` names a file in it. `dir` is declared before
// `path`, so it is built first and `path`'s initializer can call `dir.file`.
class PfuOpsTest : public yrltest::RuntimeTest {
 protected:
  yrltest::TempDir dir;
  std::string path = dir.file("data.bin");
};

// Random reads, writes, seeks, tells, flushes and truncations on a record and on a C
// stream of a twin file give the same results and the same bytes. A read right after a
// write, or a write right after a read, is refused by the record (4) and skipped on the
// twin, where it needs a seek too.
TEST_F(PfuOpsTest, RandomOperationsMatchCStdio) {
  // Buffer sizes 0, 1, 512 and 4096 run against writes and reads of up to 700 bytes, so the record
  // is driven unbuffered, one byte at a time, and with buffers both smaller and larger than one
  // call.
  for (int buffer_size : {0, 1, 512, 4096}) {
    for (unsigned seed = 1; seed <= 6; ++seed) {
      SCOPED_TRACE(testing::Message() << "buffer " << buffer_size << " seed " << seed);
      // The twin is reopened with "w+b" on each of the 24 runs, which empties it.
      std::string twin_path = dir.file("twin.bin");
      vek::PF_File* file = nullptr;
      ASSERT_EQ(vek::pfu_fopen(path.c_str(), vek::PFU_ACCESS_CREATE_READ_WRITE, vek::PFU_BINARY,
                               buffer_size, &file),
                vek::PFU_SUCCESS);
      std::FILE* twin = std::fopen(twin_path.c_str(), "w+b");
      ASSERT_NE(twin, nullptr);
      // Mixing the seed with the buffer size gives each run its own stream, e.g. seed 2 with
      // buffer 512 starts from 2 * 7919 + 512 = 16350.
      std::mt19937 random(seed * 7919u + static_cast<unsigned>(buffer_size));
      // below(n) yields 0 to n - 1, so n must be positive; every caller adds at least 1.
      auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
      // Remembers the direction of the last call that reached the record. Seek, flush and truncate
      // reset it to PFU_OP_NONE because those are the steps after which either direction is
      // allowed; tell leaves it alone.
      int last = vek::PFU_OP_NONE;
      for (int step = 0; step < 400; ++step) {
        // Six equally likely steps: 0 write, 1 read, 2 seek, 3 tell, 4 flush, 5 truncate.
        int op = below(6);
        if (op == 0) {  // write
          std::vector<char> bytes(static_cast<std::size_t>(1 + below(700)));
          for (char& c : bytes) c = static_cast<char>(below(256));
          int status = vek::pfu_fwrite(file, static_cast<int>(bytes.size()), bytes.data());
          // The refused write leaves `last` at READ and the twin untouched, so both files stay
          // alike and later writes keep trapping until a seek, flush or truncate.
          if (last == vek::PFU_OP_READ) {
            ASSERT_EQ(status, vek::PFU_TRAP) << step;
            continue;
          }
          ASSERT_EQ(status, vek::PFU_SUCCESS) << step;
          // This point is reached only after a write or a reset step, so the C stream needs no
          // repositioning before it writes.
          ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), twin), bytes.size());
          last = vek::PFU_OP_WRITE;
        } else if (op == 1) {  // read
          int want = 1 + below(700);
          std::vector<char> got(static_cast<std::size_t>(want));
          std::vector<char> expected(static_cast<std::size_t>(want));
          int count = -1;
          int status = vek::pfu_fread(file, want, &count, got.data());
          if (last == vek::PFU_OP_WRITE) {
            ASSERT_EQ(status, vek::PFU_TRAP) << step;
            continue;
          }
          // The twin may return fewer bytes near its end; n is the true count.
          std::size_t n = std::fread(expected.data(), 1, expected.size(), twin);
          // The record must report the same count, and PFU_END_OF_FILE exactly when the read came
          // up short, e.g. 300 bytes left and 500 wanted gives count 300 with end of file.
          ASSERT_EQ(count, static_cast<int>(n)) << step;
          ASSERT_EQ(status, n == expected.size() ? vek::PFU_SUCCESS : vek::PFU_END_OF_FILE);
          // Only the first n bytes were filled by both sides, so only they are compared.
          ASSERT_EQ(std::memcmp(got.data(), expected.data(), n), 0) << step;
          last = vek::PFU_OP_READ;
        } else if (op == 2) {  // seek
          long size = static_cast<long>(fs::file_size(twin_path));
          // Bytes still buffered in the twin stream are not in the file yet; flushing first makes
          // file_size count them.
          std::fflush(twin);
          size = static_cast<long>(fs::file_size(twin_path));
          long at = std::ftell(twin);
          int origin = below(3);
          // Offsets keep the target at or past zero: origin 0 goes up to 49 past the end, origin 1
          // goes back at most min(at, 100), and origin 2 goes back at most min(size, 100). For
          // example, size 80 with origin 2 gives an offset from -80 to 69. The same origin number
          // goes to both calls.
          long offset = origin == 0   ? below(static_cast<int>(size) + 50)
                        : origin == 1 ? below(200) - std::min(at, 100L)
                                      : below(150) - std::min(size, 100L);
          ASSERT_EQ(vek::pfu_fseek(file, offset, origin), vek::PFU_SUCCESS) << step;
          ASSERT_EQ(std::fseek(twin, offset, origin), 0);
          last = vek::PFU_OP_NONE;
        } else if (op == 3) {  // tell
          // Tell is compared anywhere, even between a read and a write, and changes nothing.
          ASSERT_EQ(vek::pfu_ftell(file), std::ftell(twin)) << step;
        } else if (op == 4) {  // flush
          ASSERT_EQ(vek::pfu_fflush(file), vek::PFU_SUCCESS);
          // A C stream may switch direction only after a seek, so the twin seeks back to where it
          // stood, just as the record allows either direction after its flush.
          long at = std::ftell(twin);
          std::fflush(twin);
          std::fseek(twin, at, SEEK_SET);
          last = vek::PFU_OP_NONE;
        } else {  // truncate: the position goes to the new end
          long at = std::ftell(twin);
          std::fflush(twin);
          // The new length runs from 0 up to max(at, 1) + 99, so it may cut before the position or
          // extend the file; at 0 it is 0 to 100.
          long length = below(static_cast<int>(std::max(at, 1L)) + 100);
          ASSERT_EQ(vek::pfu_ftruncate(file, length), vek::PFU_SUCCESS) << step;
          // The twin was flushed above, so ftruncate on its descriptor sees every written byte;
          // the seek that follows puts the twin at the new end, where the record's position goes.
          ASSERT_EQ(::ftruncate(fileno(twin), length), 0);
          ASSERT_EQ(std::fseek(twin, length, SEEK_SET), 0);
          last = vek::PFU_OP_NONE;
        }
      }
      ASSERT_EQ(vek::pfu_fclose(&file), vek::PFU_SUCCESS);
      std::fclose(twin);
      // After both are closed, the two files must match byte for byte.
      ASSERT_EQ(read_file(path), read_file(twin_path));
    }
  }
  // Every run closed its record, so no allocated block may remain live.
  EXPECT_EQ(live_blocks(), 0);
}

// The record holds "abcdef" in its buffer. The truncation writes it out before cutting to "abc"
// and leaves the position at 3, so "Z" follows it. Were the bytes written after the cut, the
// result would not be "abcZ".
TEST_F(PfuOpsTest, TruncationFlushesPendingBytesFirst) {
  vek::PF_File* file = nullptr;
  ASSERT_EQ(vek::pfu_fopen(path.c_str(), vek::PFU_ACCESS_CREATE_WRITE, vek::PFU_BINARY, 512, &file),
            vek::PFU_SUCCESS);
  EXPECT_EQ(vek::pfu_fputs(file, "abcdef"), vek::PFU_SUCCESS);
  EXPECT_EQ(vek::pfu_ftruncate(file, 3), vek::PFU_SUCCESS);
  EXPECT_EQ(vek::pfu_fputs(file, "Z"), vek::PFU_SUCCESS);
  EXPECT_EQ(vek::pfu_fclose(&file), vek::PFU_SUCCESS);
  EXPECT_EQ(read_file(path), "abcZ");
}

// With a 512-byte buffer the first read fetches ahead, yet tell and a relative seek must count
// from the 2 bytes handed out: 2 + 1 = 3, which reads '3'.
TEST_F(PfuOpsTest, RelativeSeekAfterABufferedReadCountsFromTheReader) {
  write_file(path, "0123456789");
  vek::PF_File* file = nullptr;
  ASSERT_EQ(vek::pfu_fopen(path.c_str(), vek::PFU_ACCESS_READ_WRITE, vek::PFU_BINARY, 512, &file),
            vek::PFU_SUCCESS);
  char bytes[4] = {};
  int count = 0;
  EXPECT_EQ(vek::pfu_fread(file, 2, &count, bytes), vek::PFU_SUCCESS);
  EXPECT_EQ(vek::pfu_ftell(file), 2);
  EXPECT_EQ(vek::pfu_fseek(file, 1, 1), vek::PFU_SUCCESS);
  EXPECT_EQ(vek::pfu_ftell(file), 3);
  EXPECT_EQ(vek::pfu_fread(file, 1, &count, bytes), vek::PFU_SUCCESS);
  EXPECT_EQ(bytes[0], '3');
  // A flush after a read leaves the writer where the reader stood.
  EXPECT_EQ(vek::pfu_fflush(file), vek::PFU_SUCCESS);
  EXPECT_EQ(vek::pfu_fputs(file, "X"), vek::PFU_SUCCESS);
  EXPECT_EQ(vek::pfu_fclose(&file), vek::PFU_SUCCESS);
  EXPECT_EQ(read_file(path), "0123X56789");
}

// Opening a missing file for reading succeeds and creates it empty, so the first read gives end of
// file with a count of 0.
TEST_F(PfuOpsTest, MissingFileOpenedForReadingIsMadeEmpty) {
  vek::PF_File* file = nullptr;
  ASSERT_EQ(vek::pfu_fopen(path.c_str(), vek::PFU_ACCESS_READ, vek::PFU_TEXT, 512, &file),
            vek::PFU_SUCCESS);
  char bytes[4];
  int count = -1;
  EXPECT_EQ(vek::pfu_fread(file, 4, &count, bytes), vek::PFU_END_OF_FILE);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(vek::pfu_fclose(&file), vek::PFU_SUCCESS);
  EXPECT_TRUE(fs::exists(path));
}

// 3000 letters get a CRLF after each index divisible by 37, which is 82 breaks. Text mode must
// turn each into LF, giving 3082 bytes, even when a 1-byte piece or 1-byte buffer splits CR from
// LF.
TEST_F(PfuOpsTest, TextReadsGiveTheSameBytesWhateverTheReadSizes) {
  std::string stored;
  std::string expected;
  for (int i = 0; i < 3000; ++i) {
    char c = static_cast<char>('a' + i % 26);
    stored += c;
    expected += c;
    if (i % 37 == 0) {
      stored += "\r\n";
      expected += "\n";
    }
  }
  write_file(path, stored);
  for (int buffer_size : {0, 1, 512, 4096}) {
    for (int piece : {1, 7, 255, 600, 5000}) {
      vek::PF_File* file = nullptr;
      ASSERT_EQ(vek::pfu_fopen(path.c_str(), vek::PFU_ACCESS_READ, vek::PFU_TEXT, buffer_size, &file),
                vek::PFU_SUCCESS);
      std::string got;
      std::vector<char> bytes(static_cast<std::size_t>(piece));
      int count = 0;
      int status;
      // The last call answers end of file but may still carry a partial count, so its bytes are
      // appended before the loop ends.
      do {
        status = vek::pfu_fread(file, piece, &count, bytes.data());
        got.append(bytes.data(), static_cast<std::size_t>(count));
      } while (status == vek::PFU_SUCCESS);
      EXPECT_EQ(status, vek::PFU_END_OF_FILE);
      EXPECT_EQ(got, expected) << buffer_size << " " << piece;
      vek::pfu_fclose(&file);
    }
  }
}

TEST_F(PfuOpsTest, ChecksumAndStatusTexts) {
  write_file(path, "abc");
  long sum = 0;
  // The checksum of the three bytes "abc" is pinned to a fixed value.
  EXPECT_EQ(vek::pfu_calc_checksum_by_path(path.c_str(), &sum), vek::PFU_SUCCESS);
  EXPECT_EQ(sum, 0x00032660L);
  EXPECT_STREQ(vek::pfu_status_to_msg(1), "Success");
  EXPECT_STREQ(vek::pfu_status_to_msg(14), "Entry Is Not a Directory");
  EXPECT_STREQ(vek::pfu_status_to_msg(35), "Trans-Bomb Exploded");
  // Codes past 35, and negative ones, have no text and map to "UNDEFINED STATUS".
  EXPECT_STREQ(vek::pfu_status_to_msg(36), "UNDEFINED STATUS");
  EXPECT_STREQ(vek::pfu_status_to_msg(-1), "UNDEFINED STATUS");
}

TEST_F(PfuOpsTest, SplitAndCatPaths) {
  struct Case {
    const char* path;
    int status;
    const char* parent;
    const char* tail;
  };
  // '|' is the neutral delimiter, but backslash and slash split too, and the parent keeps the
  // input's own delimiter ("a\\b"). Roots answer 29 and have no parent; a bare name has an empty
  // parent; an empty path succeeds with both parts empty.
  const Case cases[] = {
      {"c:|a", 1, "c:|", "a"},          {"c:|", 29, "", ""},
      {"|", 29, "", ""},                {"|a", 1, "|", "a"},
      {"a|b|c", 1, "a|b", "c"},         {"a\\b/c", 1, "a\\b", "c"},
      {"name", 1, "", "name"},          {"", 1, "", ""},
  };
  for (const Case& c : cases) {
    char parent[vek::PFU_PATH_SIZE] = "";
    char tail[vek::PFU_PATH_SIZE] = "";
    EXPECT_EQ(vek::pfu_split_path(c.path, parent, tail), c.status) << c.path;
    // Parent and tail are checked only when the split succeeded.
    if (c.status != 1) continue;
    EXPECT_STREQ(parent, c.parent) << c.path;
    EXPECT_STREQ(tail, c.tail) << c.path;
  }
  char parent[vek::PFU_PATH_SIZE];
  char wd[vek::PFU_PATH_SIZE];
  ASSERT_EQ(vek::pfu_getwd(wd), vek::PFU_SUCCESS);
  // The parent of a bare relative name is the working directory; the third argument is passed as
  // null.
  EXPECT_EQ(vek::pfu_get_parent_path("name", parent, nullptr), vek::PFU_SUCCESS);
  EXPECT_STREQ(parent, wd);

  char joined[vek::PFU_PATH_SIZE];
  // The join puts exactly one '|' between the parts, turns a trailing '/' into it, and adds none
  // after an empty first part.
  EXPECT_EQ(vek::pfu_cat_path("a|", "b", joined), 1);
  EXPECT_STREQ(joined, "a|b");
  EXPECT_EQ(vek::pfu_cat_path("a/", "b", joined), 1);
  EXPECT_STREQ(joined, "a|b");
  EXPECT_EQ(vek::pfu_cat_path("", "b", joined), 1);
  EXPECT_STREQ(joined, "b");
  std::string a(200, 'a');
  // 200 + 55 + 1 = 256 characters is refused with an emptied output; one byte fewer, 255
  // characters, is accepted.
  std::string b(55, 'b');  // 200 + 55 + 1 = 256
  EXPECT_EQ(vek::pfu_cat_path(a.c_str(), b.c_str(), joined), 0);
  EXPECT_STREQ(joined, "");
  b.pop_back();
  EXPECT_EQ(vek::pfu_cat_path(a.c_str(), b.c_str(), joined), 1);
  // The trail byte 0x5C of a Shift_JIS character is no delimiter to replace.
  ASSERT_TRUE(w32::set_system_code_page(932));
  vek::set_language(vek::LANG_GENERIC_MULTIBYTE);
  EXPECT_EQ(vek::pfu_cat_path("d\x95\x5C", "b", joined), 1);
  EXPECT_STREQ(joined, "d\x95\x5C|b");
  // A real backslash after the two-byte character is still a delimiter and becomes the single '|'.
  EXPECT_EQ(vek::pfu_cat_path("d\x95\x5C\\", "b", joined), 1);
  EXPECT_STREQ(joined, "d\x95\x5C|b");
  // The language goes back to English so later joins treat 0x5C as a delimiter again.
  vek::set_language(vek::LANG_ENGLISH);

  // The tail is what follows the last delimiter of either kind, the whole string when there is
  // none, and null for an empty string.
  EXPECT_STREQ(vek::pfu_path_tail("a|b\\c"), "c");
  EXPECT_STREQ(vek::pfu_path_tail("abc"), "abc");
  EXPECT_EQ(vek::pfu_path_tail(""), nullptr);
}

TEST_F(PfuOpsTest, NeutralAbsoluteAndParentPaths) {
  struct Neutral {
    const char* path;
    int result;
    const char* neutral;
  };
  // Conversion is in place: slashes and backslashes become '|' and a trailing delimiter is
  // dropped, except at a root ("|", "c:|"). A space or tab answers 0 and leaves only the part
  // before it.
  for (const Neutral& c : {Neutral{"a/b\\c/", 1, "a|b|c"}, Neutral{"a b/c", 0, "a"},
                           Neutral{"x\ty", 0, "x"}, Neutral{"", 1, ""},
                           Neutral{"/", 1, "|"}, Neutral{"c:\\", 1, "c:|"}}) {
    char path[vek::PFU_PATH_SIZE];
    std::strcpy(path, c.path);
    EXPECT_EQ(vek::pfu_path_to_neut(path), c.result) << c.path;
    EXPECT_STREQ(path, c.neutral);
  }
  struct Absolute {
    const char* path;
    int absolute;
  };
  // A leading delimiter, a drive letter with or without a delimiter after it, and a leading double
  // backslash each count as absolute; "x/y" does not.
  for (const Absolute& c : {Absolute{"/x", 1}, Absolute{"c:\\x", 1}, Absolute{"c:x", 1},
                            Absolute{"x/y", 0}, Absolute{"\\\\host\\share", 1}}) {
    char path[vek::PFU_PATH_SIZE];
    std::strcpy(path, c.path);
    EXPECT_EQ(vek::pfu_is_abs_path(path), c.absolute) << c.path;
  }
  char result[vek::PFU_PATH_SIZE];
  char wd[vek::PFU_PATH_SIZE];
  ASSERT_EQ(vek::pfu_getwd(wd), vek::PFU_SUCCESS);
  EXPECT_EQ(vek::pfu_path_to_abs("d/e", result), vek::PFU_SUCCESS);
  // A relative path is joined to the working directory with '|' and turned neutral.
  EXPECT_EQ(std::string(result), std::string(wd) + "|d|e");
  EXPECT_EQ(vek::pfu_path_to_abs("/d/e", result), vek::PFU_SUCCESS);
  EXPECT_STREQ(result, "|d|e");
  EXPECT_EQ(vek::pfu_path_to_abs("/", result), vek::PFU_SUCCESS);  // the root, not here
  EXPECT_STREQ(result, "|");

  struct Parent {
    const char* child;
    const char* parent;
    int result;
    const char* rest;
  };
  // The parent must end at a delimiter of the child, so "a/b" is no parent of "a/bc". An empty
  // parent contains everything and gives the whole child, neutral, as the rest. The same path
  // written with other delimiters gives an empty rest, and an empty child has no parent.
  for (const Parent& c : {Parent{"a/b/c", "a/b", 1, "c"}, Parent{"a/bc", "a/b", 0, ""},
                          Parent{"a/b", "", 1, "a|b"}, Parent{"a|b", "a\\b", 1, ""},
                          Parent{"", "a", 0, ""}}) {
    char rest[vek::PFU_PATH_SIZE] = "";
    EXPECT_EQ(vek::pfu_is_parent_path(c.child, c.parent, rest), c.result) << c.child;
    if (c.result) {
      EXPECT_STREQ(rest, c.rest) << c.child;
    }
  }
}

// An over-long path fails before the system is asked: an emptied path would name the
// current drive's root, which a recursive delete would walk.
TEST_F(PfuOpsTest, OverLongPathsFailBeforeAnySystemCall) {
  // A 300-character name alone exceeds the path size, whatever the directory's length.
  std::string long_path = dir.path() + "/" + std::string(300, 'n');
  // Counters are cleared so that the checks below see only the calls made here.
  w32::fault_testing_reset();
  vek::PfuDir* listing = nullptr;
  vek::PfuStat info;
  long long size = 0;
  char out[vek::PFU_PATH_SIZE];
  const char* p = long_path.c_str();
  EXPECT_EQ(vek::pfu_rmdir_ext(p, 1, 1), vek::PFU_NAME_TOO_LONG);
  EXPECT_EQ(vek::pfu_opendir(p, &listing), vek::PFU_NAME_TOO_LONG);
  EXPECT_EQ(vek::pfu_mkdir_ext(p, 1, 0), vek::PFU_NAME_TOO_LONG);
  EXPECT_EQ(vek::pfu_unlink(p), vek::PFU_NAME_TOO_LONG);
  EXPECT_EQ(vek::pfu_rmdir(p), vek::PFU_NAME_TOO_LONG);
  EXPECT_EQ(vek::pfu_stat(p, &info), vek::PFU_NAME_TOO_LONG);
  EXPECT_EQ(vek::pfu_get_file_size(p, &size), vek::PFU_NAME_TOO_LONG);
  EXPECT_EQ(vek::pfu_copy(path.c_str(), p), vek::PFU_NAME_TOO_LONG);
  EXPECT_EQ(vek::pfu_rename_ext(p, path.c_str(), 0), vek::PFU_NAME_TOO_LONG);
  EXPECT_EQ(vek::pfu_path_to_abs(p, out), vek::PFU_NAME_TOO_LONG);
  EXPECT_EQ(vek::pfu_chdir(p), vek::PFU_NAME_TOO_LONG);
  // None of these system calls may have been reached by any of the operations above.
  for (const char* call : {"FindFirstFileA", "GetFileAttributesA", "CreateFileA", "DeleteFileA",
                           "_chdir", "MoveFileExA"})
    EXPECT_EQ(w32::fault_testing_calls(call), 0) << call;
  EXPECT_EQ(live_blocks(), 0);
}

// System failures map by meaning: a missing entry 5, an existing one 7, a directory
// where a file was wanted 8, a file where a directory was wanted 14.
TEST_F(PfuOpsTest, FailuresMapByMeaning) {
  std::string file = dir.file("f");
  std::string sub = dir.file("d");
  write_file(file, "x");
  fs::create_directory(sub);
  write_file(sub + "/inside", "y");
  EXPECT_EQ(vek::pfu_unlink(dir.file("missing").c_str()), vek::PFU_NOT_EXIST);
  EXPECT_EQ(vek::pfu_mkdir(sub.c_str()), vek::PFU_ALREADY_EXISTS);
  EXPECT_EQ(vek::pfu_unlink(sub.c_str()), vek::PFU_ACCESS_DENIED);
  EXPECT_EQ(vek::pfu_rmdir(file.c_str()), vek::PFU_NOT_DIRECTORY);
  EXPECT_EQ(vek::pfu_rmdir(dir.file("missing").c_str()), vek::PFU_NOT_EXIST);
  EXPECT_EQ(vek::pfu_rename_ext(dir.file("missing").c_str(), file.c_str(), 0), vek::PFU_NOT_EXIST);
  EXPECT_EQ(vek::pfu_copy(dir.file("missing").c_str(), file.c_str()), vek::PFU_NOT_EXIST);
  EXPECT_FALSE(fs::exists(dir.file("missing")));  // the copy made no empty source
  EXPECT_EQ(read_file(file), "x");
  // A directory with an entry is not removed; the exact status is left open, but the entry must
  // survive.
  EXPECT_NE(vek::pfu_rmdir(sub.c_str()), vek::PFU_SUCCESS);  // not empty
  EXPECT_TRUE(fs::exists(sub + "/inside"));
}

// The stat record's size is 32 bits and saturates; the size query is 64 bits. Times
// set with pfu_utime come back in the record.
TEST_F(PfuOpsTest, StatSaturatesTheSizeAndCarriesTheTime) {
  write_file(path, "");
  // 5 << 30 is 5368709120 bytes, more than 4294967295, so the 32-bit size must stay at 0xFFFFFFFF
  // while the 64-bit query gives the full count.
  fs::resize_file(path, 5ull << 30);  // sparse
  vek::PfuStat info;
  ASSERT_EQ(vek::pfu_stat(path.c_str(), &info), vek::PFU_SUCCESS);
  EXPECT_EQ(info.size, 0xFFFFFFFFu);
  EXPECT_EQ(info.is_dir, 0);
  EXPECT_EQ(info.is_readable, 1);
  long long size = 0;
  EXPECT_EQ(vek::pfu_get_file_size(path.c_str(), &size), vek::PFU_SUCCESS);
  EXPECT_EQ(size, 5ll << 30);
  const long times[2] = {1000, 3000000000L};  // a time past 2038 still fits unsigned
  EXPECT_EQ(vek::pfu_utime(path.c_str(), times), vek::PFU_SUCCESS);
  ASSERT_EQ(vek::pfu_stat(path.c_str(), &info), vek::PFU_SUCCESS);
  // The second time, 3000000000, comes back as mtime; it exceeds 2147483647 but fits in 32
  // unsigned bits.
  EXPECT_EQ(info.mtime, 3000000000u);
  EXPECT_EQ(vek::pfu_stat(dir.file("missing").c_str(), &info), vek::PFU_NOT_EXIST);
  // The file is shrunk back before the exclusive-open check.
  fs::resize_file(path, 0);

  // Records open files exclusively.
  vek::PF_File* first = nullptr;
  vek::PF_File* second = nullptr;
  ASSERT_EQ(vek::pfu_fopen(path.c_str(), vek::PFU_ACCESS_READ, vek::PFU_BINARY, 0, &first),
            vek::PFU_SUCCESS);
  // The second open of the same file fails and leaves its output pointer null.
  EXPECT_NE(vek::pfu_fopen(path.c_str(), vek::PFU_ACCESS_READ, vek::PFU_BINARY, 0, &second),
            vek::PFU_SUCCESS);
  EXPECT_EQ(second, nullptr);
  vek::pfu_fclose(&first);
}

TEST_F(PfuOpsTest, DirectoryRemovalRefusesFilesAndNeverFollowsLinks) {
  std::string file = dir.file("plain");
  write_file(file, "x");
  // Both the plain and the recursive removal refuse a file with PFU_NOT_DIRECTORY and leave it in
  // place.
  EXPECT_EQ(vek::pfu_rmdir(file.c_str()), vek::PFU_NOT_DIRECTORY);
  EXPECT_EQ(vek::pfu_rmdir_ext(file.c_str(), 1, 1), vek::PFU_NOT_DIRECTORY);
  EXPECT_TRUE(fs::exists(file));

  yrltest::TempDir outside;
  write_file(outside.file("keep.txt"), "keep");
  std::string tree = dir.file("tree");
  fs::create_directories(tree + "/sub/deeper");
  write_file(tree + "/sub/deeper/f.txt", "f");
  write_file(tree + "/top.txt", "t");
  fs::create_directory_symlink(outside.path(), tree + "/sub/link");
  fs::create_symlink(outside.file("keep.txt"), tree + "/filelink");
  EXPECT_EQ(vek::pfu_rmdir_ext(tree.c_str(), 1, 0), vek::PFU_SUCCESS);
  // symlink_status does not follow links, so a link left behind would still count as existing.
  EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
  // The directory link and the file link inside the tree were removed as links, so the file they
  // point to keeps its text.
  EXPECT_EQ(read_file(outside.file("keep.txt")), "keep");

  // A link given as the directory is removed itself.
  std::string link = dir.file("dirlink");
  fs::create_directory_symlink(outside.path(), link);
  EXPECT_EQ(vek::pfu_rmdir_ext(link.c_str(), 1, 0), vek::PFU_SUCCESS);
  EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
  EXPECT_EQ(read_file(outside.file("keep.txt")), "keep");

  // The permission walk does not go through the link either.
  fs::create_directories(tree + "/a");
  write_file(tree + "/a/b.txt", "b");
  fs::create_directory_symlink(outside.path(), tree + "/a/out");
  std::vector<std::string> seen;
  auto record = [](const char* p, void* data) -> int {
    static_cast<std::vector<std::string>*>(data)->push_back(p);
    return vek::PFU_SUCCESS;
  };
  EXPECT_EQ(vek::pfu_chmod_ext(tree.c_str(), record, &seen), vek::PFU_SUCCESS);
  for (const std::string& p : seen) EXPECT_EQ(p.find("keep.txt"), std::string::npos) << p;
  // The walk reports the tree, `a`, `a/b.txt` and the link `a/out`, but never enters the link, so
  // no path under it, such as keep.txt, appears.
  EXPECT_EQ(seen.size(), 4u);  // tree, a, b.txt, the link itself
}

// The recursive removal and the permission walk, swept: whatever call fails, nothing
// beside the tree changes, a removal that answers success left nothing, and a walk that
// answers success changed every entry. A lookup that fails is a failure, never a
// directory already gone nor a file without entries.
TEST_F(PfuOpsTest, RemovalAndPermissionWalkSweptAnswerWhatTheyDid) {
  const std::string tree = dir.file("tree");
  const std::string beside = dir.file("beside.txt");
  // Three files and two directories; with the tree itself, that makes the six paths a successful
  // permission walk must report.
  const std::vector<std::string> entries = {"a.txt=a", "sub/", "sub/b.txt=b", "sub/deeper/",
                                            "sub/deeper/c.txt=c"};
  std::vector<std::string> changed;
  auto record = [](const char* p, void* data) -> int {
    static_cast<std::vector<std::string>*>(data)->push_back(p);
    return vek::PFU_SUCCESS;
  };
  // Both sweeps share one setup and one check; `remove` picks the operation.
  for (bool remove : {true, false}) {
    yrltest::SweepOp op;
    op.label = remove ? "pfu_rmdir_ext" : "pfu_chmod_ext";
    op.setup = [&] {
      fs::remove_all(tree);
      yrltest::put_tree(tree, entries);
      write_file(beside, "beside");
      changed.clear();
    };
    op.run = [&] {
      int status = remove ? vek::pfu_rmdir_ext(tree.c_str(), 1, 0)
                          : vek::pfu_chmod_ext(tree.c_str(), record, &changed);
      // The sweep treats 0 as success, so PFU_SUCCESS becomes 0 and any other status passes
      // through.
      return status == vek::PFU_SUCCESS ? 0 : status;
    };
    op.check = [&](const yrltest::SweepRun& run) {
      // The file beside the tree must be untouched after every run; the rest is checked only when
      // the run answered success.
      EXPECT_EQ(read_file(beside), "beside") << run.why;
      if (run.result != 0) return;
      if (remove) {
        EXPECT_FALSE(fs::exists(tree)) << run.why;
      } else {
        EXPECT_EQ(changed.size(), entries.size() + 1) << run.why;
      }
    };
    yrltest::sweep_faults(op);
  }
}

TEST_F(PfuOpsTest, MakeDirectoriesWithParentsAndListThem) {
  std::string deep = dir.file("m/n/o");
  // With the second argument 0 a missing parent gives PFU_NOT_EXIST; with 1 every missing level is
  // made, and asking again for an existing directory still succeeds.
  EXPECT_EQ(vek::pfu_mkdir_ext(deep.c_str(), 0, 0), vek::PFU_NOT_EXIST);
  EXPECT_EQ(vek::pfu_mkdir_ext(deep.c_str(), 1, 0), vek::PFU_SUCCESS);
  EXPECT_TRUE(fs::is_directory(deep));
  EXPECT_EQ(vek::pfu_mkdir_ext(deep.c_str(), 1, 0), vek::PFU_SUCCESS);
  write_file(deep + "/x.txt", "1");
  write_file(deep + "/y.dat", "2");
  // A file standing at the path gives PFU_NOT_DIRECTORY.
  EXPECT_EQ(vek::pfu_mkdir_ext((deep + "/x.txt").c_str(), 1, 0), vek::PFU_NOT_DIRECTORY);
  char** names = nullptr;
  // Only x.txt matches "*.txt". The caller owns the result: each name is released with rlsmem and
  // the array with xar_free, or live_blocks would not reach 0.
  ASSERT_EQ(vek::pfu_expand_pattern(deep.c_str(), "*.txt", &names), vek::PFU_SUCCESS);
  ASSERT_EQ(vek::xar_count(&names), 1);
  EXPECT_STREQ(names[0], "x.txt");
  vek::rlsmem(names[0]);
  vek::xar_free(&names);
  // A search that breaks off is a failure, not the end of the listing.
  for (int i = 0; i < 6; ++i) write_file(deep + "/f" + std::to_string(i) + ".txt", "");
  // Seven .txt files stand in the directory, so failing the third continuation call breaks the
  // search partway through.
  ASSERT_TRUE(w32::fault_testing_fail_on_call("FindNextFileW", 3, w32::ERROR_ACCESS_DENIED));
  EXPECT_EQ(vek::pfu_expand_pattern(deep.c_str(), "*.txt", &names), vek::PFU_ACCESS_DENIED);
  w32::fault_testing_reset();
  // After the failure no list is handed back, and the check at the end shows that none of the
  // names already gathered leaked.
  EXPECT_EQ(names, nullptr);
  EXPECT_EQ(vek::pfu_is_dir(deep.c_str()), 1);
  EXPECT_EQ(vek::pfu_is_dir((deep + "/x.txt").c_str()), 0);
  long long size = 0;
  EXPECT_EQ(vek::pfu_get_file_size((deep + "/y.dat").c_str(), &size), vek::PFU_SUCCESS);
  EXPECT_EQ(size, 1);
  EXPECT_EQ(live_blocks(), 0);
}

// Replacement works on byte counts, so zero bytes in the file are data, and finds
// matches that straddle the reading blocks.
TEST_F(PfuOpsTest, ReplaceStringMatchesAStringReplacement) {
  std::mt19937 random(5);
  std::string text;
  // "ab\0c" holds four chars before its terminator, so each byte is 'a', 'b', a zero byte or 'c'.
  for (int i = 0; i < 5000; ++i) text += "ab\0c"[random() % 4];
  const std::string olds[] = {"a", std::string("ab\0c", 4), std::string("b\0ca", 4),
                              std::string(300, 'a')};
  // A run of 300 'a' is inserted at offset 509 so that a match straddles the reading blocks.
  text.insert(509, std::string(300, 'a'));
  std::string to = dir.file("out.bin");
  for (const std::string& old_text : olds) {
    // Only "a" and the 300-'a' run are tried, because c_str would cut the others at their zero
    // byte.
    if (old_text.find('\0') != std::string::npos) continue;  // the old text is a C string
    write_file(path, text);
    std::string expected;
    std::size_t from = 0;
    // The expected text replaces left to right without overlap, e.g. a run of 302 'a' under the
    // 300-byte old text gives "XY" followed by two 'a'.
    for (std::size_t at; (at = text.find(old_text, from)) != std::string::npos;) {
      expected.append(text, from, at - from).append("XY");
      from = at + old_text.size();
    }
    expected.append(text, from, std::string::npos);
    EXPECT_EQ(vek::pfu_replace_string(old_text.c_str(), "XY", path.c_str(), to.c_str()),
              vek::PFU_SUCCESS);
    EXPECT_EQ(read_file(to), expected) << old_text.size();
  }
  // A 512-byte old text is refused with PFU_TRAP, while 300 bytes is accepted above.
  EXPECT_EQ(vek::pfu_replace_string(std::string(512, 'a').c_str(), "x", path.c_str(), to.c_str()),
            vek::PFU_TRAP);
}

TEST_F(PfuOpsTest, CollectedRecordsAreListedUntilClosed) {
  // With collection off, nothing is listed.
  EXPECT_EQ(vek::pfu_dbg_list_open_files(), nullptr);
  vek::pfu_enable_dbg_collect(1);
  vek::PF_File* a = nullptr;
  vek::PF_File* b = nullptr;
  ASSERT_EQ(vek::pfu_fopen(path.c_str(), 6, vek::PFU_BINARY, 0, &a), vek::PFU_SUCCESS);
  ASSERT_EQ(vek::pfu_fopen(dir.file("b").c_str(), 6, vek::PFU_BINARY, 0, &b), vek::PFU_SUCCESS);
  vek::pfu_fclose(&a);
  char** names = vek::pfu_dbg_list_open_files();
  ASSERT_EQ(vek::xar_count(&names), 1);
  // Only b is still open; its path is listed in neutral form, so it ends in "|b".
  EXPECT_EQ(std::string(names[0]).substr(std::string(names[0]).size() - 2), "|b");
  // The list and each name in it belong to the caller and are released here.
  vek::rlsmem(names[0]);
  vek::xar_free(&names);
  vek::pfu_fclose(&b);
  vek::pfu_enable_dbg_collect(0);
  EXPECT_EQ(live_blocks(), 0);
}

TEST_F(PfuOpsTest, AnonymousPipeCarriesTextBothWays) {
  vek::PF_File* writer = nullptr;
  vek::PF_File* reader = nullptr;
  ASSERT_EQ(vek::pfu_pipe(vek::PFU_TEXT, vek::PFU_TEXT, 512, 512, &writer, &reader),
            vek::PFU_SUCCESS);
  // The writer end reports itself as a pipe; seeking on it traps and tell answers -1.
  EXPECT_EQ(writer->kind, vek::PFU_Pipe);
  EXPECT_EQ(vek::pfu_fputs(writer, "one\ntwo\n"), vek::PFU_SUCCESS);
  EXPECT_EQ(vek::pfu_fseek(writer, 0, 0), vek::PFU_TRAP);
  EXPECT_EQ(vek::pfu_ftell(writer), -1);
  // Closing the writer is what lets the reader see end of input after the two lines.
  EXPECT_EQ(vek::pfu_fclose(&writer), vek::PFU_SUCCESS);
  char line[16];
  EXPECT_EQ(vek::pfu_fgets(reader, line, sizeof line), vek::PFU_SUCCESS);
  EXPECT_STREQ(line, "one\n");
  EXPECT_EQ(vek::pfu_fgets(reader, line, sizeof line), vek::PFU_SUCCESS);
  EXPECT_STREQ(line, "two\n");
  EXPECT_EQ(vek::pfu_fgets(reader, line, sizeof line), vek::PFU_END_OF_FILE);
  EXPECT_EQ(vek::pfu_fclose(&reader), vek::PFU_SUCCESS);

  // Unbuffered, a line cut by the size loses nothing: the rest comes with the next read.
  for (int size : {0, 1, 512}) {
    ASSERT_EQ(vek::pfu_pipe(vek::PFU_BINARY, vek::PFU_BINARY, 0, size, &writer, &reader),
              vek::PFU_SUCCESS);
    EXPECT_EQ(vek::pfu_fputs(writer, "abcdef\nxy"), vek::PFU_SUCCESS);
    vek::pfu_fclose(&writer);
    std::string lines;
    int status;
    // fgets with size 4 hands back at most 3 chars, so "abcdef\nxy" comes as "abc", "def", "\n"
    // and then "xy". The call that answers end of file may still fill `line`, which is why `line`
    // is appended after the loop.
    while ((status = vek::pfu_fgets(reader, line, 4)) != vek::PFU_END_OF_FILE) {
      EXPECT_LT(std::strlen(line), 4u);
      lines += line;
    }
    lines += line;
    EXPECT_EQ(lines, "abcdef\nxy") << size;
    vek::pfu_fclose(&reader);
  }
  EXPECT_EQ(live_blocks(), 0);
}

// Fault sweeps: each counted call of the stand-in fails in turn with a full disk, a
// denied access, or after the source vanished. After every run the original bytes are
// whole in the source or the complete target, no half-written file stands under the
// target's name, nothing is left beside it, and the result says whether it worked.
struct Sweep {
  // A system call name and how often it ran in one run without faults.
  const char* call;
  long calls;
};

// The system calls whose every occurrence the copy and rename sweeps fail in turn.
const char* const PFU_SWEPT_CALLS[] = {"CreateFileA", "ReadFile",   "WriteFile",
                                   "SetFilePointer", "MoveFileExA", "DeleteFileA",
                                   "GetFileAttributesA", "FindFirstFileA", "FindNextFileA"};

// Runs `run` once with no faults, records the count for each swept call, and resets the counters
// so they do not carry into the sweep.
std::vector<Sweep> count_calls(const std::function<void()>& run) {
  w32::fault_testing_reset();
  run();
  std::vector<Sweep> sweeps;
  for (const char* call : PFU_SWEPT_CALLS) sweeps.push_back({call, w32::fault_testing_calls(call)});
  w32::fault_testing_reset();
  return sweeps;
}

struct Vanish {
  std::string path;
};
// The hook deletes the source at the moment the hooked call is reached, so the copy loses its
// source partway through.
void vanish(void* data) { fs::remove_all(static_cast<Vanish*>(data)->path); }

TEST_F(PfuOpsTest, CopyLosesNothingUnderFaults) {
  std::string source = dir.file("source.bin");
  std::string target = dir.file("target.bin");
  std::string original(3000, '\0');
  // Bytes are i * 7 mod 256, so zero bytes appear (i = 0) and values repeat.
  for (std::size_t i = 0; i < original.size(); ++i) original[i] = static_cast<char>(i * 7);
  auto setup = [&] {
    write_file(source, original);
    write_file(target, "old target");
  };
  setup();
  // An ASSERT inside the lambda leaves only the lambda, but its failure is still recorded.
  std::vector<Sweep> sweeps = count_calls([&] {
    ASSERT_EQ(vek::pfu_copy(source.c_str(), target.c_str()), vek::PFU_SUCCESS);
  });
  int runs = 0;
  for (const Sweep& sweep : sweeps) {
    // Each occurrence n, up to the sweep depth for that call's count, is failed in each of the
    // three ways.
    for (long n = 1; n <= yrltest::sweep_depth(sweep.calls); ++n) {
      for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(testing::Message() << sweep.call << " #" << n << " kind " << kind);
        setup();
        Vanish gone{source};
        if (kind == 0) w32::fault_testing_fail_on_call(sweep.call, static_cast<int>(n), w32::ERROR_DISK_FULL);
        if (kind == 1) w32::fault_testing_fail_on_call(sweep.call, static_cast<int>(n), w32::ERROR_ACCESS_DENIED);
        if (kind == 2) w32::fault_testing_hook_call(sweep.call, static_cast<int>(n), vanish, &gone);
        yrltest::note_swept(sweep.call);
        int status = vek::pfu_copy(source.c_str(), target.c_str());
        // Reset straight away so that no fault or hook stays armed into the checks or the next
        // run.
        w32::fault_testing_reset();
        ++runs;
        std::string now = read_file(target);
        if (status == vek::PFU_SUCCESS) {
          EXPECT_EQ(now, original);
        } else {
          EXPECT_EQ(now, "old target");
          if (kind != 2) {
            EXPECT_EQ(read_file(source), original);
          }
        }
        // The name beside the target, ending in ".pfu~", must never remain, whatever the outcome.
        EXPECT_FALSE(fs::exists(target + ".pfu~"));
        EXPECT_EQ(live_blocks(), 0);
      }
    }
  }
  EXPECT_GT(runs, 0);
}

TEST_F(PfuOpsTest, RenameLosesNothingUnderFaults) {
  std::string from = dir.file("from");
  std::string to = dir.file("to");
  struct Shape {
    bool from_dir;
    bool to_dir;
  };
  // Three shapes are swept: a file over a file, a directory over a directory, and a file over a
  // directory.
  for (Shape shape : {Shape{false, false}, Shape{true, true}, Shape{false, true}}) {
    SCOPED_TRACE(testing::Message() << shape.from_dir << shape.to_dir);
    auto setup = [&] {
      fs::remove_all(from);
      fs::remove_all(to);
      // The aside name is cleared too, since a failed run might leave it and spoil the next.
      fs::remove_all(to + ".pfu-aside");
      if (shape.from_dir) {
        fs::create_directories(from + "/in");
        write_file(from + "/in/new.txt", "new");
      } else {
        write_file(from, "new");
      }
      if (shape.to_dir) {
        fs::create_directories(to + "/in");
        write_file(to + "/in/old.txt", "old");
      } else {
        write_file(to, "old");
      }
    };
    // Directories are read through their in/new.txt and in/old.txt, so the comparisons with "new"
    // and "old" work for both shapes.
    auto content = [](const std::string& p) {
      if (!fs::exists(p)) return std::string("missing");
      return fs::is_directory(p) ? read_file(p + "/in/new.txt") + read_file(p + "/in/old.txt")
                                 : read_file(p);
    };
    setup();
    std::vector<Sweep> sweeps = count_calls([&] {
      ASSERT_EQ(vek::pfu_rename_ext(from.c_str(), to.c_str(), 0), vek::PFU_SUCCESS);
    });
    for (const Sweep& sweep : sweeps) {
      for (long n = 1; n <= yrltest::sweep_depth(sweep.calls); ++n) {
        // Only a full disk and denied access are swept here; nothing vanishes.
        for (int kind = 0; kind < 2; ++kind) {
          SCOPED_TRACE(testing::Message() << sweep.call << " #" << n << " kind " << kind);
          setup();
          w32::fault_testing_fail_on_call(sweep.call, static_cast<int>(n),
                                          kind ? w32::ERROR_ACCESS_DENIED : w32::ERROR_DISK_FULL);
          yrltest::note_swept(sweep.call);
          int status = vek::pfu_rename_ext(from.c_str(), to.c_str(), 0);
          w32::fault_testing_reset();
          if (status == vek::PFU_SUCCESS) {
            EXPECT_EQ(content(to), "new");
            EXPECT_FALSE(fs::exists(from));
          } else {
            // A failed rename must leave both names holding what they held, with no aside name
            // left behind.
            EXPECT_EQ(content(to), "old");
            EXPECT_EQ(content(from), "new");
            EXPECT_FALSE(fs::exists(to + ".pfu-aside"));
          }
        }
      }
    }
  }
  EXPECT_EQ(live_blocks(), 0);
}

// A directory renamed over a directory, under two faults in a row (the second failing
// the rename back of the old tree, or its deletion): no tree is lost. A success has the
// new tree under the target's name and the source's name free; a failure leaves the new
// tree under the source's name, and the old one under the target's or, when the rename
// back failed too, under the name beside it.
TEST_F(PfuOpsTest, RenameOverADirectoryUnderTwoFaultsLosesNothing) {
  const std::string from = dir.file("from"), to = dir.file("to"), aside = to + ".pfu-aside";
  const std::vector<std::string> fresh = {"in/", "in/new.txt=new"};
  const std::vector<std::string> old = {"in/", "in/old.txt=old"};
  // Reports go to the standard error stream, here a file read after each run.
  vek::dbg_set_allow_print(1);
  std::FILE* reports = std::tmpfile();
  ASSERT_NE(reports, nullptr);
  std::fflush(stderr);
  const int saved_stderr = dup(2);
  dup2(fileno(reports), 2);
  // Returns all text reported so far, then empties the file and rewinds it, so each run's check
  // sees only that run's reports.
  auto reported = [&] {
    std::string text;
    char buffer[512];
    std::rewind(reports);
    while (std::size_t got = std::fread(buffer, 1, sizeof buffer, reports)) text.append(buffer, got);
    (void)!ftruncate(fileno(reports), 0);
    std::rewind(reports);
    return text;
  };
  yrltest::SweepOp op;
  op.label = "pfu_rename_ext over a directory";
  op.setup = [&] {
    // Setup drains the file, dropping reports made by the run before.
    reported();
    for (const std::string& p : {from, to, aside}) fs::remove_all(p);
    yrltest::put_tree(from, fresh);
    yrltest::put_tree(to, old);
  };
  op.run = [&] {
    int status = vek::pfu_rename_ext(from.c_str(), to.c_str(), 0);
    return status == vek::PFU_SUCCESS ? 0 : status;
  };
  op.check = [&](const yrltest::SweepRun& run) {
    const auto now_from = yrltest::tree_of(from), now_to = yrltest::tree_of(to);
    const auto now_aside = yrltest::tree_of(aside);
    if (run.result == 0) {
      EXPECT_EQ(now_to, fresh) << run.why;
      EXPECT_FALSE(fs::exists(from)) << run.why;
      // What is left of the old tree may stay beside; never a part of the new one.
      EXPECT_TRUE(yrltest::is_part_of(now_aside, old, {})) << run.why;
    } else {
      EXPECT_EQ(now_from, fresh) << run.why;
      // On failure, either the old tree is back under the target's name with nothing beside it, or
      // the target's name is empty and the old tree is whole under the aside name.
      EXPECT_TRUE(now_to == old || (now_to.empty() && now_aside == old)) << run.why;
      if (now_to == old) {
        EXPECT_FALSE(fs::exists(aside)) << run.why;
      } else {
        // The old tree stays beside its name: the report says where.
        std::string said = reported();
        // When the old tree is left beside, the report must name the aside path so that it can be
        // found.
        EXPECT_NE(said.find(aside), std::string::npos) << run.why << "\n" << said;
      }
    }
  };
  // First every single fault, then every pair of faults, is run.
  yrltest::sweep_faults(op);
  yrltest::sweep_fault_pairs(op);
  // Descriptor 2 is restored only after both sweeps; then the saved copy and the report file are
  // closed.
  dup2(saved_stderr, 2);
  close(saved_stderr);
  std::fclose(reports);
}

}  // namespace

namespace {

// A loopback pair: a listener on a chosen port, a connection and its accepted end.
TEST_F(PfuOpsTest, LoopbackSocketPairCarriesAFile) {
  int port = 0;
  vek::PfuSocket* listener = nullptr;
  // The port starts at 0 and comes back as the one the listener took.
  ASSERT_EQ(vek::pfu_socket(4, &port, &listener), vek::PFU_SUCCESS);
  EXPECT_GT(port, 0);
  vek::PF_File* client = nullptr;
  vek::PF_File* server = nullptr;
  // Connect comes before accept so that a connection is already waiting when accept is called on
  // this one thread.
  ASSERT_EQ(vek::pfu_connect("127.0.0.1", port, vek::PFU_ACCESS_READ_WRITE, vek::PFU_BINARY, 512,
                             &client),
            vek::PFU_SUCCESS);
  ASSERT_EQ(vek::pfu_accept(listener, vek::PFU_ACCESS_READ_WRITE, vek::PFU_BINARY, 512, &server),
            vek::PFU_SUCCESS);
  EXPECT_EQ(client->kind, vek::PFU_INET_Socket);
  // A socket record carries no file handle, and seeking on it traps.
  EXPECT_EQ(client->handle, nullptr);
  EXPECT_EQ(vek::pfu_fseek(client, 0, 0), vek::PFU_TRAP);

  write_file(path, "line one\r\nline two\r\n");
  EXPECT_EQ(vek::pfu_send_file(path.c_str(), client), vek::PFU_SUCCESS);
  std::string received = dir.file("received.txt");
  // The received file keeps every byte, including the CRLF pairs.
  EXPECT_EQ(vek::pfu_recieve_file(server, received.c_str()), vek::PFU_SUCCESS);
  EXPECT_EQ(read_file(received), "line one\r\nline two\r\n");

  // A byte 4 cannot be sent: it ends a transmission.
  write_file(path, std::string("a\x04z", 3));
  // The 'a' ahead of the refused byte had already gone out, as the read below shows.
  EXPECT_EQ(vek::pfu_send_file(path.c_str(), client), vek::PFU_TRAP);

  // Closing one end is the other's end of input.
  EXPECT_EQ(vek::pfu_fclose(&client), vek::PFU_SUCCESS);
  char bytes[8];
  int count = 0;
  // With the client closed, the server gets that 'a' and then end of input in the same call.
  EXPECT_EQ(vek::pfu_fread(server, 8, &count, bytes), vek::PFU_END_OF_FILE);
  EXPECT_EQ(std::string(bytes, static_cast<std::size_t>(count)), "a");
  EXPECT_EQ(vek::pfu_fclose(&server), vek::PFU_SUCCESS);
  EXPECT_EQ(vek::pfu_socket_close(&listener), vek::PFU_SUCCESS);
  // A name that cannot be resolved maps to PFU_NOT_EXIST.
  EXPECT_EQ(vek::pfu_connect("no-such-host.invalid", port, 3, vek::PFU_BINARY, 0, &client),
            vek::PFU_NOT_EXIST);
  EXPECT_EQ(live_blocks(), 0);
}

TEST_F(PfuOpsTest, ExecRunsAChildOnTheRecordsStreams) {
  write_file(path, "from a file\n");
  std::string out_path = dir.file("out.txt");
  vek::PF_File* in = nullptr;
  vek::PF_File* out = nullptr;
  ASSERT_EQ(vek::pfu_fopen(path.c_str(), vek::PFU_ACCESS_READ, vek::PFU_BINARY, 0, &in),
            vek::PFU_SUCCESS);
  // `in` is unbuffered; `out` holds "first\n" in its 512-byte buffer when the child starts.
  ASSERT_EQ(vek::pfu_fopen(out_path.c_str(), vek::PFU_ACCESS_CREATE_WRITE, vek::PFU_BINARY, 512,
                           &out),
            vek::PFU_SUCCESS);
  EXPECT_EQ(vek::pfu_fputs(out, "first\n"), vek::PFU_SUCCESS);
  vek::VynProc* child = nullptr;
  // The command has spaces around it and quotes inside. The child uppercases its input from `in`
  // and writes "err" to its error stream; both output streams go to `out`.
  ASSERT_EQ(vek::pfu_exec(" sh -c \"tr a-z A-Z; echo err >&2\" ", in, out, out, &child),
            vek::PFU_SUCCESS);
  int code = -1;
  // Waits for the one child and takes its exit code, which must be 0.
  EXPECT_EQ(vek::vyn_wait_for_subproc(1, &child, &code), 0);
  EXPECT_EQ(code, 0);
  vek::vyn_free_proc_handle(&child);
  vek::pfu_fclose(&in);
  vek::pfu_fclose(&out);
  // "first\n" stands ahead of the child's output, so the record's pending bytes reached the file
  // before the child wrote.
  EXPECT_EQ(read_file(out_path), "first\nFROM A FILE\nerr\n");
  // A null command is refused with PFU_INVALID_ARG.
  EXPECT_EQ(vek::pfu_exec(nullptr, nullptr, nullptr, nullptr, &child), vek::PFU_INVALID_ARG);
  EXPECT_EQ(live_blocks(), 0);
}

TEST_F(PfuOpsTest, NamesFallBackWithinTheCallersSize) {
  char name[64];
  // A 64-byte buffer holds the computer name; the call answers 1 and the name is not empty.
  EXPECT_EQ(vek::pfu_get_computer_name(name, sizeof name), 1);
  EXPECT_GT(std::strlen(name), 0u);
  char tiny[4] = "zz";
  // With room for one byte, neither the name nor the fallback fits, so the call answers 0 and
  // leaves an empty string.
  EXPECT_EQ(vek::pfu_get_computer_name(tiny, 1), 0);  // no name fits one byte
  EXPECT_STREQ(tiny, "");  // nor does "UnknownComputer"
  ASSERT_TRUE(w32::fault_testing_fail_on_call("GetUserNameA", 1, w32::ERROR_ACCESS_DENIED));
  // With the system query failing, the user name falls back to "UnknownUser" and the call answers
  // 0.
  EXPECT_EQ(vek::pfu_get_user_name(name, sizeof name), 0);
  EXPECT_STREQ(name, "UnknownUser");
  int n = 0;
  // The argument limit is pinned to a fixed value.
  EXPECT_EQ(vek::pfu_get_arg_max(&n), vek::PFU_SUCCESS);
  EXPECT_EQ(n, 14500);
}

}  // namespace

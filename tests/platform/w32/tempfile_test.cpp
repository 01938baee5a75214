/*
 * Tests how the w32 layer finds the temporary folder, how GetTempFileNameA and GetTempFileNameW
 * name and make files, and how CopyFileA, DeleteFileA and MoveFileExA treat existing, read-only,
 * directory, missing and null names, with the error code each failure leaves. The fixture records
 * and unsets TMP, TEMP and TMPDIR before each test and restores them afterwards, so every test
 * starts from the /tmp fallback and may set them freely. Files live in a scratch folder and are
 * reached by their Windows spelling, often in other letter case, so the tests also rely on names
 * resolving without regard to case.
 */
#include "platform/w32/tempfile.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <utility>

#include "platform/w32/error.h"
#include "platform/w32/fault_testing.h"
#include "platform/w32/file.h"
#include "tests/platform/w32/process_test_support.h"

namespace {

using namespace w32;

class TempFileTest : public yrltest::W32ProcessTest {
 protected:
  void SetUp() override {
    W32ProcessTest::SetUp();
    for (const char* name : {"TMP", "TEMP", "TMPDIR"}) {
      const char* value = getenv(name);
      // Each value is kept as (was set, text), so a variable that was absent is unset again in
      // TearDown rather than set to an empty string.
      saved_[name] = value != nullptr ? std::make_pair(true, std::string(value))
                                      : std::make_pair(false, std::string());
      unsetenv(name);
    }
  }
  // The variables are restored before the base fixture tears down.
  void TearDown() override {
    for (auto& [name, value] : saved_)
      if (value.first)
        setenv(name.c_str(), value.second.c_str(), 1);
      else
        unsetenv(name.c_str());
    W32ProcessTest::TearDown();
  }

  static std::string temp_path() {
    char buffer[MAX_PATH + 1];
    // The returned length counts characters without the terminator; the next check ties it to
    // strlen of what was written.
    DWORD length = GetTempPathA(sizeof buffer, buffer);
    EXPECT_GT(length, 0u);
    EXPECT_EQ(length, std::strlen(buffer));
    return buffer;
  }

  // Keyed by variable name; the bool tells whether the variable was set before the test.
  std::map<std::string, std::pair<bool, std::string>> saved_;
  yrltest::ScratchDir dir_;
};

TEST_F(TempFileTest, TempPathComesFromTmpTempTmpdirOrTmp) {
  // The variables are set in rising precedence: TMPDIR beats the /tmp fallback, TEMP beats TMPDIR,
  // TMP beats TEMP; a backslash is added only where the value lacks one.
  EXPECT_EQ(temp_path(), windows("/tmp") + "\\");
  setenv("TMPDIR", dir_.path().c_str(), 1);
  EXPECT_EQ(temp_path(), windows(dir_.path()) + "\\");
  setenv("TEMP", "D:\\temp", 1);
  EXPECT_EQ(temp_path(), "D:\\temp\\");
  setenv("TMP", "E:\\tmp\\", 1);
  EXPECT_EQ(temp_path(), "E:\\tmp\\");
  // Too small: the size needed, terminator included, nothing written.
  char small[4] = "abc";
  // "E:\tmp\" is 7 characters, so 8 comes back with the terminator and the 4-byte buffer keeps
  // "abc".
  EXPECT_EQ(GetTempPathA(sizeof small, small), 8u);
  EXPECT_STREQ(small, "abc");
}

TEST_F(TempFileTest, TempFileNamesAreUniqueAndMadeWithTheirPrefix) {
  std::string directory = windows(dir_.path());
  std::set<std::string> names;
  for (int i = 0; i < 20; ++i) {
    char name[MAX_PATH];
    // Number 0 asks for a new file each time; the set checked after the loop proves all 20 names
    // differ.
    UINT number = GetTempFileNameA(directory.c_str(), "vekx", 0, name);
    ASSERT_NE(number, 0u);
    char expected[32];
    // Only the first three characters of the prefix "vekx" are used, and the number is written in
    // uppercase hex without leading zeros, 1 to 4 digits as the regex requires.
    std::snprintf(expected, sizeof expected, "\\vek%X.tmp", number);
    EXPECT_EQ(std::string(name), directory + expected);
    EXPECT_TRUE(std::regex_match(name, std::regex(".*\\\\vek[0-9A-F]{1,4}\\.tmp")));
    EXPECT_EQ(GetFileAttributesA(name), FILE_ATTRIBUTE_ARCHIVE) << "the file is made";
    names.insert(name);
  }
  EXPECT_EQ(names.size(), 20u);

  // A number of the caller's: only the name, the number given back.
  char name[MAX_PATH];
  // A nonzero number only builds the name: 0x2B gives "ab2B.tmp", the directory's trailing
  // backslash is not doubled, and no file is made.
  EXPECT_EQ(GetTempFileNameA((directory + "\\").c_str(), "ab", 0x2B, name), 0x2Bu);
  EXPECT_EQ(std::string(name), directory + "\\ab2B.tmp");
  EXPECT_EQ(GetFileAttributesA(name), INVALID_FILE_ATTRIBUTES);

  SetLastError(0);
  EXPECT_EQ(GetTempFileNameA((directory + "\\missing").c_str(), "vek", 0, name), 0u);
  EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
  // A 303-character directory plus a file name cannot fit in MAX_PATH, so even number 1, which
  // makes no file, fails with ERROR_BUFFER_OVERFLOW.
  std::string deep = "C:\\" + std::string(300, 'd');
  EXPECT_EQ(GetTempFileNameA(deep.c_str(), "vek", 1, name), 0u);
  EXPECT_EQ(GetLastError(), ERROR_BUFFER_OVERFLOW);
}

// The wide form makes its names in a folder of any name (one no narrow code page here
// holds whole, too), with the same rules; it consults the fault facility first.
TEST_F(TempFileTest, WideTempFileNamesAreMadeInAFolderOfAnyName) {
  // Made on disk in UTF-8; the wide name below holds the same characters, U+1F600 as a surrogate
  // pair.
  dir_.make_dir("\xE8\xA1\xA8\xF0\x9F\x98\x80");  // U+8868 and U+1F600
  const std::string ascii = windows(dir_.path());
  const std::u16string directory = std::u16string(ascii.begin(), ascii.end()) + u"\\\u8868\U0001F600";
  WCHAR name[MAX_PATH];
  UINT number = GetTempFileNameW(directory.c_str(), u"yrlx", 0, name);
  ASSERT_NE(number, 0u);
  char digits[8];
  std::snprintf(digits, sizeof digits, "%X", number);
  // Built like the narrow case: the prefix cut to "yrl", the hex digits widened one byte to one
  // unit.
  const std::u16string expected = directory + u"\\yrl" + std::u16string(digits, digits + std::strlen(digits)) + u".tmp";
  EXPECT_EQ(std::u16string(name), expected);
  EXPECT_EQ(read_all(dir_.at("\xE8\xA1\xA8\xF0\x9F\x98\x80/yrl" + std::string(digits) + ".tmp")), "");
  EXPECT_EQ(GetTempFileNameW(directory.c_str(), u"ab", 0x2B, name), 0x2Bu);
  EXPECT_EQ(std::u16string(name), directory + u"\\ab2B.tmp");
  // The fault facility makes GetTempFileNameW fail with ERROR_DISK_FULL, which must reach the
  // caller through GetLastError.
  ASSERT_TRUE(fault_testing_fail_on_call("GetTempFileNameW", 1, ERROR_DISK_FULL));
  EXPECT_EQ(GetTempFileNameW(directory.c_str(), u"yrl", 0, name), 0u);
  EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
  EXPECT_EQ(GetTempFileNameW((directory + u"\\missing").c_str(), u"yrl", 0, name), 0u);
  EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
}

TEST_F(TempFileTest, CopyKeepsBytesAndModeAndHonoursFailIfExists) {
  // The length is given so the embedded NUL is kept; the copy must match byte for byte, CR LF
  // included.
  std::string bytes("binary\0data\r\n", 13);
  dir_.make_file("source.exe", bytes);
  chmod(dir_.at("source.exe").c_str(), 0751);
  std::string source = windows(dir_.at("source.exe"));
  std::string target = windows(dir_.path()) + "\\COPY.EXE";
  ASSERT_TRUE(CopyFileA(source.c_str(), target.c_str(), TRUE));
  EXPECT_EQ(read_all(dir_.at("COPY.EXE")), bytes);
  struct stat st;
  ASSERT_EQ(stat(dir_.at("COPY.EXE").c_str(), &st), 0);
  // The mask 07777 drops the file-type bits, leaving the 0751 permissions the copy must carry.
  EXPECT_EQ(st.st_mode & 07777, 0751u);

  // An existing target: kept under fail-if-exists, replaced otherwise.
  dir_.make_file("other", "other");
  std::string other = windows(dir_.at("other"));
  SetLastError(0);
  EXPECT_FALSE(CopyFileA(other.c_str(), target.c_str(), TRUE));
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
  EXPECT_EQ(read_all(dir_.at("COPY.EXE")), bytes);
  EXPECT_TRUE(CopyFileA(other.c_str(), target.c_str(), FALSE));
  EXPECT_EQ(read_all(dir_.at("COPY.EXE")), "other");

  // Onto itself (by another spelling): refused, the file whole.
  EXPECT_FALSE(
      CopyFileA(source.c_str(), windows(dir_.path()).append("\\SOURCE.exe").c_str(), FALSE));
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  // The source still reads whole, so the refusal came before anything was written.
  EXPECT_EQ(read_all(dir_.at("source.exe")), bytes);

  struct Case {
    std::string from;
    std::string to;
    DWORD error;
  };
  dir_.make_dir("sub");
  // A missing source, a directory as source, a directory as target, and a target whose folder does
  // not exist.
  const Case cases[] = {
      {windows(dir_.at("missing")), target, ERROR_FILE_NOT_FOUND},
      {windows(dir_.at("sub")), target, ERROR_ACCESS_DENIED},
      {source, windows(dir_.at("sub")), ERROR_ACCESS_DENIED},
      {source, windows(dir_.at("no/dir/x")), ERROR_PATH_NOT_FOUND},
  };
  for (const Case& c : cases) {
    SetLastError(0);
    EXPECT_FALSE(CopyFileA(c.from.c_str(), c.to.c_str(), FALSE)) << c.from << " -> " << c.to;
    EXPECT_EQ(GetLastError(), c.error) << c.from << " -> " << c.to;
  }
  EXPECT_FALSE(CopyFileA(nullptr, target.c_str(), FALSE));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(TempFileTest, DeleteRemovesFilesOnly) {
  dir_.make_file("gone.tmp");
  dir_.make_file("kept.txt");
  // Read-only, so deleting it is refused with ERROR_ACCESS_DENIED, as is deleting the directory
  // made below.
  chmod(dir_.at("kept.txt").c_str(), 0444);
  dir_.make_dir("sub");
  std::string base = windows(dir_.path()) + "\\";
  // Named in upper case; the lower-case file is the one removed.
  EXPECT_TRUE(DeleteFileA((base + "GONE.TMP").c_str()));
  EXPECT_EQ(GetFileAttributesA((base + "gone.tmp").c_str()), INVALID_FILE_ATTRIBUTES);
  struct Case {
    const char* name;
    DWORD error;
  };
  for (const Case& c :
       {Case{"gone.tmp", ERROR_FILE_NOT_FOUND}, Case{"kept.txt", ERROR_ACCESS_DENIED},
        Case{"sub", ERROR_ACCESS_DENIED}, Case{"no\\x", ERROR_PATH_NOT_FOUND}}) {
    SetLastError(0);
    EXPECT_FALSE(DeleteFileA((base + c.name).c_str())) << c.name;
    EXPECT_EQ(GetLastError(), c.error) << c.name;
  }
}

TEST_F(TempFileTest, MoveReplacesOnlyWhenAskedAndNeverADirectoryOrReadOnlyFile) {
  std::string base = windows(dir_.path()) + "\\";
  dir_.make_file("new.tmp", "new");
  dir_.make_file("config", "old");
  SetLastError(0);
  // Without MOVEFILE_REPLACE_EXISTING an existing target is kept and ERROR_ALREADY_EXISTS is
  // reported.
  EXPECT_FALSE(MoveFileExA((base + "new.tmp").c_str(), (base + "config").c_str(), 0));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(read_all(dir_.at("config")), "old");
  EXPECT_TRUE(MoveFileExA((base + "NEW.TMP").c_str(), (base + "Config").c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
  EXPECT_EQ(read_all(dir_.at("config")), "new");
  EXPECT_EQ(GetFileAttributesA((base + "new.tmp").c_str()), INVALID_FILE_ATTRIBUTES);

  // To a free name, and to another spelling of its own name.
  EXPECT_TRUE(MoveFileExA((base + "config").c_str(), (base + "renamed").c_str(), 0));
  EXPECT_EQ(read_all(dir_.at("renamed")), "new");
  // Moving a file onto another case spelling of its own name, with replace asked, succeeds and
  // keeps its bytes.
  EXPECT_TRUE(MoveFileExA((base + "renamed").c_str(), (base + "RENAMED").c_str(),
                          MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(read_all(dir_.at("renamed")), "new");
  dir_.make_dir("folder");
  // A directory moves to a free name like a file.
  EXPECT_TRUE(MoveFileExA((base + "folder").c_str(), (base + "moved").c_str(), 0));
  EXPECT_EQ(GetFileAttributesA((base + "moved").c_str()), FILE_ATTRIBUTE_DIRECTORY);

  dir_.make_file("locked", "keep");
  chmod(dir_.at("locked").c_str(), 0444);
  dir_.make_dir("dir");
  struct Case {
    const char* from;
    const char* to;
    DWORD error;
  };
  // Replace is asked in every case, yet a read-only file and a directory are never overwritten,
  // and a directory never replaces a file.
  for (const Case& c : {Case{"renamed", "locked", ERROR_ACCESS_DENIED},
                        Case{"renamed", "dir", ERROR_ACCESS_DENIED},
                        Case{"moved", "locked", ERROR_ACCESS_DENIED},
                        Case{"missing", "other", ERROR_FILE_NOT_FOUND},
                        Case{"renamed", "no\\dir\\x", ERROR_PATH_NOT_FOUND}}) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    SetLastError(0);
    EXPECT_FALSE(MoveFileExA((base + c.from).c_str(), (base + c.to).c_str(),
                             MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), c.error);
  }
  // Both files still hold their bytes after the refused moves.
  EXPECT_EQ(read_all(dir_.at("locked")), "keep");
  EXPECT_EQ(read_all(dir_.at("renamed")), "new");
  EXPECT_FALSE(MoveFileExA(nullptr, (base + "x").c_str(), 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(MoveFileExA((base + "renamed").c_str(), nullptr, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// Across file systems a file moves only as a copy, when the caller allows it.
TEST_F(TempFileTest, MoveToAnotherFileSystemNeedsCopyAllowed) {
  struct stat here, shm;
  // Runs only when /dev/shm has a different device number from the scratch folder, that is, lies
  // on another file system.
  if (stat(dir_.path().c_str(), &here) != 0 || stat("/dev/shm", &shm) != 0 ||
      here.st_dev == shm.st_dev)
    GTEST_SKIP() << "no second file system at /dev/shm";
  std::string target = "/dev/shm/yrl-move-" + std::to_string(getpid());
  dir_.make_file("far", "bytes");
  std::string from = windows(dir_.at("far"));
  SetLastError(0);
  // Without MOVEFILE_COPY_ALLOWED the move fails with ERROR_NOT_SAME_DEVICE and the source stays.
  EXPECT_FALSE(MoveFileExA(from.c_str(), windows(target).c_str(), 0));
  EXPECT_EQ(GetLastError(), ERROR_NOT_SAME_DEVICE);
  EXPECT_EQ(read_all(dir_.at("far")), "bytes");
  EXPECT_TRUE(MoveFileExA(from.c_str(), windows(target).c_str(), MOVEFILE_COPY_ALLOWED));
  EXPECT_EQ(read_all(target), "bytes");
  // After a move by copy the source is gone.
  EXPECT_EQ(GetFileAttributesA(from.c_str()), INVALID_FILE_ATTRIBUTES);
  // The target lies outside the scratch folder, so it is removed here.
  std::remove(target.c_str());
}

}  // namespace

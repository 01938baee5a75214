// Searches in both forms, the layer's per-drive current directories and full names.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/w32/codepage.h"
#include "platform/w32/environment.h"
#include "platform/w32/error.h"
#include "platform/w32/fileio.h"
#include "platform/w32/findfile.h"
#include "platform/w32/handle.h"
#include "platform/w32/path.h"
#include "tests/platform/w32/process_test_support.h"

namespace {

using namespace w32;

// Drive D maps to the scratch root; unlike CrtTest, no current directory is set here.
class DirectoriesTest : public yrltest::W32ProcessTest {
 protected:
  void SetUp() override {
    W32ProcessTest::SetUp();
    ASSERT_TRUE(w32_set_drive('D', dir_.path().c_str()));
  }

  // Each ASCII byte becomes one UTF-16 unit.
  static std::u16string wide(const std::string& ascii) {
    return std::u16string(ascii.begin(), ascii.end());
  }
  // Both searches' names are brought to UTF-8 for comparison; passing -1 converts the terminator
  // too, so out comes back terminated.
  static std::string utf8(const WCHAR* text) {
    char out[4096];
    EXPECT_NE(WideCharToMultiByte(CP_UTF8, 0, text, -1, out, sizeof out, nullptr, nullptr), 0);
    return out;
  }

  yrltest::ScratchDir dir_;
};

// An Entry is one search result as compared, and the defaulted operator== compares all four
// fields.
struct Entry {
  std::string name;
  DWORD attributes, size_high, size_low;
  bool operator==(const Entry&) const = default;
};

TEST_F(DirectoriesTest, WideAndNarrowSearchesAgree) {
  dir_.make_file("plain.txt", "12345");
  dir_.make_file("\xc3\xa9t\xc3\xa9.txt", "summer");  // held by code page 1252
  dir_.make_file("\xe6\x97\xa5.txt", "day");           // not held by 1252
  dir_.make_dir("folder.txt");
  // A link to a directory is expected to be listed as a directory that is also a reparse point.
  symlink("folder.txt", dir_.at("link.txt").c_str());
  // A sparse file beyond 4 GiB: its size needs both halves.
  ASSERT_EQ(truncate((dir_.at("plain.txt")).c_str(), (5LL << 30) + 7), 0);

  std::vector<Entry> narrow, wide_entries;
  WIN32_FIND_DATAA a;
  HANDLE search = FindFirstFileA("D:\\*.TXT", &a);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  do {
    WCHAR back[MAX_PATH];
    // The narrow name is taken back to wide through the ANSI code page and then to UTF-8, so both
    // lists are compared as the same text.
    ASSERT_NE(MultiByteToWideChar(CP_ACP, 0, a.cFileName, -1, back, MAX_PATH), 0);
    narrow.push_back({utf8(back), a.dwFileAttributes, a.nFileSizeHigh, a.nFileSizeLow});
  } while (FindNextFileA(search, &a));
  // The loop has to end on ERROR_NO_MORE_FILES, not on some other failure.
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
  EXPECT_TRUE(FindClose(search));

  WIN32_FIND_DATAW w;
  search = FindFirstFileW(u"D:\\*.TXT", &w);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  do wide_entries.push_back({utf8(w.cFileName), w.dwFileAttributes, w.nFileSizeHigh, w.nFileSizeLow});
  while (FindNextFileW(search, &w));
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
  EXPECT_TRUE(FindClose(search));

  // Both searches must give this exact order; plain.txt's size of (5 << 30) + 7 is 2^32 + 2^30 +
  // 7, which splits into a high half of 1 and a low half of 0x40000007.
  const std::vector<Entry> expected = {
      {"folder.txt", FILE_ATTRIBUTE_DIRECTORY, 0, 0},
      {"link.txt", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT, 0, 0},
      {"plain.txt", FILE_ATTRIBUTE_ARCHIVE, 1, 0x40000007},
      {"\xc3\xa9t\xc3\xa9.txt", FILE_ATTRIBUTE_ARCHIVE, 0, 6},
      {"\xe6\x97\xa5.txt", FILE_ATTRIBUTE_ARCHIVE, 0, 3},
  };
  EXPECT_EQ(wide_entries, expected);
  // The A search leaves out only the name its code page cannot hold.
  std::vector<Entry> held(expected.begin(), expected.end() - 1);
  EXPECT_EQ(narrow, held);

  // A pattern with no match in an existing directory gives ERROR_FILE_NOT_FOUND, while a missing
  // directory gives ERROR_PATH_NOT_FOUND.
  EXPECT_EQ(FindFirstFileW(u"D:\\none*", &w), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(FindFirstFileW(u"D:\\missing\\*", &w), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(FindFirstFileW(nullptr, &w), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(DirectoriesTest, CurrentDirectoriesArePerDriveAndNeverTheProcesss) {
  char before[4096];
  ASSERT_NE(getcwd(before, sizeof before), nullptr);
  dir_.make_dir("Work/Deep");
  dir_.make_file("Work/note.txt", "n");
  // The lowercase name is accepted but stored as the disk spells it.
  EXPECT_TRUE(SetCurrentDirectoryA("D:\\work"));
  char buffer[4096];
  // The returned length leaves out the terminator.
  DWORD length = GetCurrentDirectoryA(sizeof buffer, buffer);
  EXPECT_EQ(std::string(buffer, length), "D:\\Work");  // as the disk spells it
  WCHAR wbuffer[4096];
  length = GetCurrentDirectoryW(4096, wbuffer);
  EXPECT_EQ(std::u16string(wbuffer, length), u"D:\\Work");
  // Relative names continue it; the process's own directory stays.
  EXPECT_EQ(GetFileAttributesA("note.txt"), FILE_ATTRIBUTE_ARCHIVE);
  // A relative name moves on from D:\Work, matching "deep" without regard to case.
  EXPECT_TRUE(SetCurrentDirectoryW(u"deep"));
  EXPECT_EQ(GetFileAttributesA("..\\note.txt"), FILE_ATTRIBUTE_ARCHIVE);
  char after[4096];
  ASSERT_NE(getcwd(after, sizeof after), nullptr);
  EXPECT_STREQ(after, before);
  // Going to another drive keeps this drive's directory for "D:x" names.
  EXPECT_TRUE(SetCurrentDirectoryA("C:\\"));
  // "C:\" is 3 characters long.
  EXPECT_EQ(GetCurrentDirectoryA(sizeof buffer, buffer), 3u);
  // A drive-relative name resolves against D's remembered directory, D:\Work\Deep, so ".." reaches
  // Work.
  EXPECT_EQ(GetFileAttributesA("D:..\\note.txt"), FILE_ATTRIBUTE_ARCHIVE);
  // A bare "D:" returns to that drive's remembered directory.
  EXPECT_TRUE(SetCurrentDirectoryA("D:"));
  length = GetCurrentDirectoryA(sizeof buffer, buffer);
  EXPECT_EQ(std::string(buffer, length), "D:\\Work\\Deep");

  // A file gives ERROR_DIRECTORY, a missing last part ERROR_FILE_NOT_FOUND, a missing parent
  // ERROR_PATH_NOT_FOUND, and a UNC name ERROR_NOT_SUPPORTED.
  struct Case {
    const char* name;
    DWORD error;
  } refused[] = {
      {"D:\\Work\\note.txt", ERROR_DIRECTORY},
      {"D:\\missing", ERROR_FILE_NOT_FOUND},
      {"D:\\missing\\deeper", ERROR_PATH_NOT_FOUND},
      {"Q:\\", ERROR_PATH_NOT_FOUND},
      {"\\\\host\\share", ERROR_NOT_SUPPORTED},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    // Clearing the code keeps a stale value from passing the check.
    SetLastError(0);
    EXPECT_FALSE(SetCurrentDirectoryA(c.name));
    EXPECT_EQ(GetLastError(), c.error);
  }
  EXPECT_FALSE(SetCurrentDirectoryW(nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  length = GetCurrentDirectoryA(sizeof buffer, buffer);
  EXPECT_EQ(std::string(buffer, length), "D:\\Work\\Deep");  // the refusals changed nothing
}

TEST_F(DirectoriesTest, FullNamesAreFormedFromTheTextAlone) {
  dir_.make_dir("Cur");
  ASSERT_TRUE(SetCurrentDirectoryA("D:\\Cur"));
  // Results come from the text alone: ".." stops at the root, slashes become backslashes, a
  // trailing separator leaves no file part, and UNC ".." stays within the share.
  struct Case {
    const char* name;
    const char* full;
    const char* file_part;  // null: none
  } cases[] = {
      {"a.txt", "D:\\Cur\\a.txt", "a.txt"},
      {"sub\\..\\b", "D:\\Cur\\b", "b"},
      {"..\\..\\..\\x", "D:\\x", "x"},
      {"\\top/down\\", "D:\\top\\down\\", nullptr},
      {"D:", "D:\\Cur", "Cur"},
      {"C:\\", "C:\\", nullptr},
      {"D:./Missing/File", "D:\\Cur\\Missing\\File", "File"},
      {"\\\\srv\\data\\a\\..\\b.txt", "\\\\srv\\data\\b.txt", "b.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char buffer[300];
    // file_part starts non-null so that a null result shows the call wrote null.
    char* file_part = buffer + 299;
    DWORD length = GetFullPathNameA(c.name, sizeof buffer, buffer, &file_part);
    EXPECT_EQ(std::string(buffer, length), c.full);
    if (c.file_part == nullptr) {
      EXPECT_EQ(file_part, nullptr);
    } else {
      ASSERT_NE(file_part, nullptr);
      EXPECT_STREQ(file_part, c.file_part);
    }
    // The wide form gives the same, in units.
    const std::u16string wide_name(c.name, c.name + std::strlen(c.name));
    WCHAR wide[300];
    WCHAR* wide_part = wide + 299;
    DWORD units = GetFullPathNameW(wide_name.c_str(), 300, wide, &wide_part);
    EXPECT_EQ(std::u16string(wide, units), std::u16string(c.full, c.full + std::strlen(c.full)));
    if (c.file_part == nullptr) {
      EXPECT_EQ(wide_part, nullptr);
    } else {
      ASSERT_NE(wide_part, nullptr);
      EXPECT_EQ(std::u16string(wide_part),
                std::u16string(c.file_part, c.file_part + std::strlen(c.file_part)));
    }
  }
  // A last name whose second byte in code page 932 is the delimiter's ("表" is 0x95 0x5C):
  // the file part is the whole name, in either form.
  ASSERT_TRUE(set_system_code_page(932));
  char buffer[300];
  char* file_part = nullptr;
  // The trail byte 0x5C must not be taken for a separator under code page 932.
  DWORD length = GetFullPathNameA("x\\\x95\x5C", sizeof buffer, buffer, &file_part);
  EXPECT_EQ(std::string(buffer, length), "D:\\Cur\\x\\\x95\x5C");
  ASSERT_NE(file_part, nullptr);
  EXPECT_STREQ(file_part, "\x95\x5C");
  WCHAR wide[300];
  WCHAR* wide_part = nullptr;
  DWORD units = GetFullPathNameW(u"x\\\u8868", 300, wide, &wide_part);
  EXPECT_EQ(std::u16string(wide, units), u"D:\\Cur\\x\\\u8868");
  ASSERT_NE(wide_part, nullptr);
  EXPECT_EQ(std::u16string(wide_part), u"\u8868");
  WCHAR small_wide[5] = u"keep";
  // "D:\Cur\a.txt" is 12 units, so the call returns 13, the size needed including the terminator,
  // and leaves the short buffer untouched.
  EXPECT_EQ(GetFullPathNameW(u"a.txt", 5, small_wide, nullptr), 13u);
  EXPECT_EQ(std::u16string(small_wide), u"keep");
  char small[5] = "keep";
  EXPECT_EQ(GetFullPathNameA("a.txt", sizeof small, small, nullptr), 13u);
  EXPECT_STREQ(small, "keep");
  // An empty name fails with ERROR_PATH_NOT_FOUND, while a null name fails with
  // ERROR_INVALID_PARAMETER.
  EXPECT_EQ(GetFullPathNameA("", sizeof small, small, nullptr), 0u);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(GetFullPathNameA(nullptr, sizeof small, small, nullptr), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace

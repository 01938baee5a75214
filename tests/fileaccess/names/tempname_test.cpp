// Temporary names: where they go, what their file part may hold, TMP kept as it was.
#include "fileaccess/names/tempname.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/w32/codepage.h"
#include "platform/w32/path.h"
#include "platform/w32/winpath.h"
#include "runtime/text/lang.h"
#include "runtime/text/wide.h"
#include "tests/fileaccess/disk_test.h"
#include "tests/fileaccess/fileaccess_test.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace {

class TempName : public yrltest::FileaccessTest {};

// The file part after the prefix holds only lower-case letters, digits, '_' and '-'.
void expect_clean_file_part(const std::string& name, std::size_t prefix_length) {
  std::size_t cut = name.find_last_of("\\/");
  std::string file = name.substr(cut == std::string::npos ? 0 : cut + 1);
  ASSERT_GE(file.size(), prefix_length) << name;
  for (char c : file.substr(prefix_length))
    EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-')
        << name;
}

TEST_F(TempName, NamesInTheGivenDirectoryWithTmpRestored) {
  yrltest::TempDir tmp;
  yrltest::TempDir other;
  yrltest::ScopedEnv env("TMP", yrltest::windows_name(tmp.path()).c_str());
  const std::string dir = yrltest::windows_name(other.path());
  char first[260];
  char second[260];
  ASSERT_EQ(vek::vyn_temp_fname_str(dir.c_str(), "Ab", first), 1);
  ASSERT_EQ(vek::vyn_temp_fname_str(dir.c_str(), "Ab", second), 1);
  EXPECT_EQ(std::string(first).rfind(dir, 0), 0u) << first;
  EXPECT_NE(std::string(first), std::string(second));
  expect_clean_file_part(first, 2);
  EXPECT_EQ(std::string(std::getenv("TMP")), yrltest::windows_name(tmp.path()));
  // Without a directory the name goes to TMP.
  ASSERT_EQ(vek::vyn_temp_fname_str(nullptr, nullptr, first), 1);
  EXPECT_EQ(std::string(first).rfind(yrltest::windows_name(tmp.path()), 0), 0u) << first;
  expect_clean_file_part(first, 0);
  EXPECT_EQ(vek::vyn_temp_fname_str(nullptr, nullptr, nullptr), 0);
}

TEST_F(TempName, WideNamesTakeTheirExtensionAndThePathIsTmp) {
  yrltest::TempDir tmp;
  const std::string tmp_name = yrltest::windows_name(tmp.path());
  yrltest::ScopedEnv env("TMP", tmp_name.c_str());
  struct Case {
    const VynWchar* extension;
    const char* suffix;
  };
  const Case cases[] = {{nullptr, ".tmp"}, {u".prt", ".prt"}, {u"", ""}};
  for (const Case& c : cases) {
    VynWchar wide[260];
    ASSERT_EQ(vek::get_temp_fname(wide, nullptr, c.extension), 1);
    char name[520];
    vek::wstostr(name, wide);
    std::string text = name;
    ASSERT_GE(text.size(), std::strlen(c.suffix));
    EXPECT_EQ(text.substr(text.size() - std::strlen(c.suffix)), c.suffix) << text;
    EXPECT_EQ(text.rfind(tmp_name, 0), 0u) << text;
  }
  char path[260];
  ASSERT_EQ(vek::vyn_temp_path(path), 1);
  EXPECT_EQ(std::string(path), tmp_name + "\\");
  EXPECT_EQ(vek::vyn_temp_path(nullptr), 0);
}

// The run-time's temporary names read their folder in the system code page: a wide
// folder of the session's own (Japanese) name is handed to it in that form, so that the
// name made lies in that folder, on a Japanese system; on a system whose code page lacks
// the name there is no such form, and no name. The session's own narrow form (EUC) would
// be read by the system as another folder's name.
TEST_F(TempName, AWideFolderOfTheSessionsOwnNameTakesTheName) {
  yrltest::TempDir drive;
  yrltest::TempDir tmp;
  yrltest::ScopedEnv env("TMP", yrltest::windows_name(tmp.path()).c_str());
  ASSERT_TRUE(w32::w32_set_drive('D', drive.path().c_str()));
  ASSERT_TRUE(std::filesystem::create_directory(drive.file("\xE3\x81\x82")));
  vek::set_language(vek::LANG_JAPANESE);
  for (w32::UINT page : {932u, 1252u}) {
    SCOPED_TRACE(page);
    ASSERT_TRUE(w32::set_system_code_page(page));
    VynWchar made[260] = {};
    const int result = vek::vyn_temp_fname(u"D:\\\u3042", u"ab", nullptr, made);
    if (page == 932) {
      ASSERT_EQ(result, 1);
      EXPECT_EQ(std::u16string(made).rfind(u"D:\\\u3042\\ab", 0), 0u);
      EXPECT_EQ(std::u16string(made).substr(std::u16string(made).size() - 4), u".tmp");
    } else {
      EXPECT_EQ(result, 0);
    }
  }
}

}  // namespace

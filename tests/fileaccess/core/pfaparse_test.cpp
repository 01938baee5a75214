// Parsing names into handles and reading them back: the edge cases of the grammar, the
// location types, substitution, joining, the masked names and the derived handles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "fileaccess/backends/pfafs.h"
#include "fileaccess/core/pfacomp.h"
#include "fileaccess/core/pfadir.h"
#include "fileaccess/core/pfaloc.h"
#include "fileaccess/core/pfaname.h"
#include "fileaccess/names/oshelp.h"
#include "fileaccess/names/pfavers.h"
#include "platform/w32/codepage.h"
#include "platform/w32/path_testing.h"
#include "runtime/text/lang.h"
#include "tests/fileaccess/fileaccess_test.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace {

using vek::VynFile;

// The helpers turn a handle into strings, so each case in a table compares as one string.
class PfaParse : public yrltest::HandleTest {
 protected:
  // Returns the name, or "error N" when the call fails. A failure then shows as a mismatch with
  // its code instead of whatever text was left in the buffer.
  std::string full(const VynFile* file) const {
    char buffer[vek::PFA_NAME_SIZE];
    int answer = vek::pfa_get_full_name(file, buffer);
    return answer == 0 ? std::string(buffer) : "error " + std::to_string(answer);
  }
  std::string neutral(const VynFile* file) const {
    char buffer[vek::PFA_NAME_SIZE];
    int answer = vek::pfa_get_neutral_name(file, buffer);
    return answer == 0 ? std::string(buffer) : "error " + std::to_string(answer);
  }
  // The components 0 to 4, the version, the type and the location type.
  std::string parts() const {
    // For "a.prt.3" this gives "|||a|prt|3|2|1": empty host, device and path, base "a", extension
    // "prt", version 3, type 2 and location type 1.
    return slot(0) + "|" + slot(1) + "|" + slot(2) + "|" + slot(3) + "|" + slot(4) + "|" +
           std::to_string(file_->version) + "|" + std::to_string(file_->object_type) + "|" +
           std::to_string(file_->location_type);
  }
};

TEST_F(PfaParse, NamesSplitByTheGrammarAndTheLocationTypes) {
  struct Case {
    const char* name;
    const char* parts;  // components 0-4|version|type|location type
    const char* full;
  };
  const Case cases[] = {
      {"a.prt.3", "|||a|prt|3|2|1", "a.prt.3"},
      {"A.PRT", "|||A|PRT|0|2|1", "a.prt"},  // a part's name reads lower-cased
      {"a.prt.40000", "|||a.prt|40000|0|-6|1", "a.prt.40000"},
      {"a.prt.03", "|||a.prt|03|0|-6|1", "a.prt.03"},
      {"a.prt.0", "|||a.prt|0|0|-6|1", "a.prt.0"},
      {"a.prt.-3", "|||a|prt|-3|2|1", "a.prt.-3"},
      {"a.prt.-03", "|||a.prt|-03|0|-6|1", "a.prt.-03"},
      {"a.prt.-32768", "|||a|prt|-32768|2|1", "a.prt.-32768"},
      // A version must fit 16 bits: one past either end is no version, never a wrapped one.
      {"a.prt.32767", "|||a|prt|32767|2|1", "a.prt.32767"},
      {"a.prt.32768", "|||a.prt|32768|0|-6|1", "a.prt.32768"},
      {"a.prt.-32769", "|||a.prt|-32769|0|-6|1", "a.prt.-32769"},
      {"a.prt.65539", "|||a.prt|65539|0|-6|1", "a.prt.65539"},
      {"a3", "|||a3||0|-6|1", "a3"},
      {"Mixed.txt", "|||Mixed|txt|0|146|1", "Mixed.txt"},
      {"a.zzz", "|||a|zzz|0|-6|1", "a.zzz"},
      {".profile", "|||.profile||0|-6|1", ".profile"},
      {".profile.2", "|||.profile.2||0|-6|1", ".profile.2"},
      {"C:\\dir\\sub\\", "|C|/dir/sub/||DIR|0|-5|1", "C:\\dir\\sub\\"},
      {"C:/dir/a.prt", "|C|/dir/|a|prt|0|2|1", "C:\\dir\\a.prt"},
      {"D:x.txt", "|D||x|txt|0|146|1", "D:x.txt"},
      {"\\\\srv\\data\\a\\b.txt", "//srv|/data|/a/|b|txt|0|146|4", "\\\\srv\\data\\a\\b.txt"},
      {"//srv/data", "//srv|/data|/||DIR|0|-5|4", "\\\\srv\\data\\"},
      {"\\\\srv", "//srv||||DIR|0|-5|4", "\\\\srv"},
      {"stdio://in", "|stdio://||in||0|-6|8", "stdio://in"},
      {"stdio://nope", "stdio||/|nope||0|-6|1", "stdio:/nope"},  // a host
      // A run of delimiters is one: in front, two would make a network name.
      {"C:\\a\\\\b//x.txt", "|C|/a/b/|x|txt|0|146|1", "C:\\a\\b\\x.txt"},
      {"://///x", "||/|x||0|-6|1", "\\x"},
      {"pfafs:drives", "|/|||DIR|0|-5|1", "pfafs:drives"},
      {"///C/dir/a.txt", "|C|/dir/|a|txt|0|146|1", "C:\\dir\\a.txt"},
      {"/////host///C/a.txt", "host|C|/|a|txt|0|146|1", "\\\\host\\C$\\a.txt"},
      {"host::C:\\a.txt", "host|C|/|a|txt|0|146|1", "\\\\host\\C$\\a.txt"},
      {"host:/dir/a.txt", "host||/dir/|a|txt|0|146|1", "host:/dir\\a.txt"},
      {"h::/dir/a.txt", "h||/dir/|a|txt|0|146|1", "h::/dir\\a.txt"},  // not drive h
      {"dir/../a.txt", "||dir/../|a|txt|0|146|1", "a.txt"},
      {"dir/..", "||dir/../||DIR|0|-5|1", ".\\"},
      {"x/./", "||x/||DIR|0|-5|1", "x\\"},
  };
  for (const Case& c : cases) {
    // ASSERT stops at the first name that does not parse, and the streamed name shows which case
    // it was.
    ASSERT_EQ(vek::pfa_parse_to_vyn_file(file_, c.name), 0) << c.name;
    // Both the parts and the full name are checked, so a case cannot pass by storing the parts
    // wrongly and still printing the expected name.
    EXPECT_EQ(parts(), c.parts) << c.name;
    EXPECT_EQ(full(file_), c.full) << c.name;
  }
}

TEST_F(PfaParse, ADoubleByteCharacterEndingInABackslashStaysInThePath) {
  // Under code page 932 with a multibyte language, \x95\x5C is one double-byte character whose
  // second byte equals the backslash byte. The path keeps both bytes together instead of splitting
  // at the second one.
  ASSERT_TRUE(w32::set_system_code_page(932));
  vek::set_language(vek::LANG_GENERIC_MULTIBYTE);
  ASSERT_EQ(vek::pfa_parse_to_vyn_file(file_, "C:\\\x95\x5C\\x.txt"), 0);
  EXPECT_EQ(parts(), "|C|/\x95\x5C/|x|txt|0|146|1");
  EXPECT_EQ(full(file_), "C:\\\x95\x5C\\x.txt");
  // English is set back so that the following tests parse single-byte.
  vek::set_language(vek::LANG_ENGLISH);
}

TEST_F(PfaParse, RefusedNamesLeaveAResetHandle) {
  struct Case {
    const char* name;
    int code;
  };
  // 260 characters is past the limit, so the name is refused with 9.
  const std::string long_name(260, 'n');
  // A device name of 40 characters followed by ":x" is refused as too long.
  const std::string device_too_long = std::string(40, 'd') + ":x";
  const Case cases[] = {
      {long_name.c_str(), 9},
      {"~someone/x.txt", 9},
      {"\\\\\\x", 9},  // three backslashes: no host, and no administrative share
      {device_too_long.c_str(), 9},
      // A device or host with a delimiter or ':' would be read back as another location.
      {"$a\\b/x.txt", 9},
      {"///a:b/x.txt", 9},
  };
  for (const Case& c : cases) {
    // Each refusal follows a good parse, so the check below shows that a refused name resets the
    // handle rather than leaving the earlier name in it.
    ASSERT_EQ(vek::pfa_parse_to_vyn_file(file_, "C:\\keep\\me.txt"), 0);
    EXPECT_EQ(vek::pfa_parse_to_vyn_file(file_, c.name), c.code) << c.name;
    // The reset state has every component empty, version 0, type -4 and location type 1.
    EXPECT_EQ(parts(), "|||||0|-4|1") << c.name;
  }
  // A null name gives 9 and a null handle gives 11.
  EXPECT_EQ(vek::pfa_parse_to_vyn_file(file_, nullptr), 9);
  EXPECT_EQ(vek::pfa_parse_to_vyn_file(nullptr, "a"), 11);
}

TEST_F(PfaParse, ParsingIntoAnOpenHandleIsRefusedAndChangesNothing) {
  ASSERT_EQ(vek::pfa_parse_to_vyn_file(file_, "C:\\keep\\me.txt"), 0);
  std::string before = parts();
  // With the open flag set, neither parse entry point may change the handle.
  file_->flags |= vek::PFA_FLAG_OPEN;
  EXPECT_EQ(vek::pfa_parse_to_vyn_file(file_, "other.txt"), vek::PFA_E_NOT_ALLOWED);
  EXPECT_EQ(vek::parse_to_pfa(file_, -1, "other.txt"), vek::PFA_E_NOT_ALLOWED);
  EXPECT_EQ(parts(), before);
  // The flag is cleared again so the handle leaves the test as it came in.
  file_->flags &= ~vek::PFA_FLAG_OPEN;
}

TEST_F(PfaParse, VariablesAndTheHomeDirectoryAreSubstituted) {
  yrltest::ScopedEnv env("YRL_T_DIR", "C:\\vars");
  // An unset variable is left in the name as written, "$" included.
  env.set("YRL_T_UNSET", nullptr);
  env.set("YRL_T_EXT", "base");
  // "~" takes the value of HOME and becomes a directory with a trailing separator.
  env.set("HOME", "C:\\home\\me");
  struct Case {
    const char* name;
    const char* full;
  };
  const Case cases[] = {
      {"$YRL_T_DIR\\x.txt", "C:\\vars\\x.txt"},
      {"$YRL_T_UNSET\\x.txt", "$YRL_T_UNSET\\x.txt"},
      {"$YRL_T_EXT.txt", "base.txt"},  // the dot ends the variable's name
      {"~", "C:\\home\\me\\"},
      {"~/a.txt", "C:\\home\\me\\a.txt"},
      {"~\\sub\\", "C:\\home\\me\\sub\\"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(vek::pfa_parse_to_vyn_file(file_, c.name), 0) << c.name;
    EXPECT_EQ(full(file_), c.full) << c.name;
  }
}

TEST_F(PfaParse, ANameThatSubstitutionTakesPastTheLimitIsRefused) {
  // Cut at its '$', the name would be another file's.
  std::string value(250, 'v');
  yrltest::ScopedEnv env("YRL_T_LONG", value.c_str());
  ASSERT_EQ(vek::pfa_parse_to_vyn_file(file_, "C:\\keep\\me.txt"), 0);
  EXPECT_EQ(vek::pfa_parse_to_vyn_file(file_, "C:\\dir\\$YRL_T_LONG.txt"), 9);
  // As with other refused names, the handle is reset.
  EXPECT_EQ(parts(), "|||||0|-4|1");
  // "C:\" plus 255 characters makes a home of 258, and "/abc.txt" takes it past the limit, so "~"
  // is refused too.
  yrltest::ScopedEnv home("HOME", ("C:\\" + std::string(255, 'h')).c_str());
  EXPECT_EQ(vek::pfa_parse_to_vyn_file(file_, "~/abc.txt"), 9);
}

TEST_F(PfaParse, HomeFromHomeDriveAndHomePathJoinedWithoutSeparator) {
  yrltest::ScopedEnv env("HOME", nullptr);
  env.set("HOMESHARE", nullptr);
  // With HOME and HOMESHARE unset, "C:" and "\Users\me" are joined as they are to form
  // "C:\Users\me".
  env.set("HOMEDRIVE", "C:");
  env.set("HOMEPATH", "\\Users\\me");
  ASSERT_EQ(vek::pfa_parse_to_vyn_file(file_, "~"), 0);
  EXPECT_EQ(full(file_), "C:\\Users\\me\\");
}

TEST_F(PfaParse, NeutralNamesParseBackToTheSameFullName) {
  for (const char* name : {"C:\\dir\\a.prt.3", "\\\\srv\\data\\a\\b.txt", "D:x.txt", "a.txt",
                           "C:\\dir\\sub\\", "pfafs:drives", "host::C:\\a.txt",
                           "stdio://err", "C:dir\\a.prt", "C:dir\\sub\\", "host:dir\\a.txt"}) {
    ASSERT_EQ(vek::pfa_parse_to_vyn_file(file_, name), 0) << name;
    // Each name goes full name, then neutral name, then parse, then full name, and the two full
    // names must match.
    std::string first = full(file_);
    std::string text = neutral(file_);
    ASSERT_EQ(vek::pfa_parse_to_vyn_file(file_, text.c_str()), 0) << text;
    EXPECT_EQ(full(file_), first) << name << " via " << text;
  }
}

// A drive-relative name keeps its drive apart from its path, in every form.
TEST_F(PfaParse, ADriveRelativeNameKeepsItsDevice) {
  struct Case {
    const char* name;
    const char* parts;
    const char* full;
    const char* neutral;
  };
  // In the neutral form a path relative to the drive follows "|" and a rooted path follows "/":
  // "///C|dir/a.prt" against "///C/dir/a.prt".
  const Case cases[] = {
      {"C:dir\\sub\\", "|C|dir/sub/||DIR|0|-5|1", "C:dir\\sub\\", "///C|dir/sub/"},
      {"C:dir\\a.prt", "|C|dir/|a|prt|0|2|1", "C:dir\\a.prt", "///C|dir/a.prt"},
      {"C:a.prt", "|C||a|prt|0|2|1", "C:a.prt", "///C|a.prt"},
      {"C:\\dir\\a.prt", "|C|/dir/|a|prt|0|2|1", "C:\\dir\\a.prt", "///C/dir/a.prt"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(vek::pfa_parse_to_vyn_file(file_, c.name), 0) << c.name;
    EXPECT_EQ(parts(), c.parts) << c.name;
    EXPECT_EQ(full(file_), c.full) << c.name;
    EXPECT_EQ(neutral(file_), c.neutral) << c.name;
    char device[32];
    // The device comes back as "C" without the colon, in every form of the name.
    ASSERT_EQ(vek::pfa_get_device(file_, device), 0);
    EXPECT_STREQ(device, "C") << c.name;
    // The neutral name reads back as the same name.
    std::string text = neutral(file_);
    ASSERT_EQ(vek::pfa_parse_to_vyn_file(file_, text.c_str()), 0) << text;
    EXPECT_EQ(full(file_), c.full) << text;
  }
  // The directory allocator adds the trailing separator to "C:dir\sub", and the drive stays
  // relative.
  VynFile* dir = vek::pfa_alloc_dir("C:dir\\sub");
  ASSERT_NE(dir, nullptr);
  EXPECT_EQ(full(dir), "C:dir\\sub\\");
  vek::pfa_free_vyn_file(&dir);
}

// A host keeps its drive and a relative path behind it apart in the full name too: that
// name parses back to the same host, drive and path (never a share named after the drive
// and the path, never a drive named after the host).
TEST_F(PfaParse, AHostQualifiedNameKeepsItsPartsInItsFullName) {
  struct Case {
    const char* name;
    const char* parts;
    const char* full;
  };
  // "host::" separates the host from a device or a relative path, while a single colon is followed
  // only by a rooted path ("host:/dir"). "/////host///C|a.prt" reads as host, drive C and a
  // relative path.
  const Case cases[] = {
      {"host::C:dir\\a.prt", "host|C|dir/|a|prt|0|2|1", "host::C:dir\\a.prt"},
      {"/////host///C|a.prt", "host|C||a|prt|0|2|1", "host::C:a.prt"},
      {"host::C:", "host|C|||DIR|0|-5|1", "host::C:"},
      {"host::dir\\a.prt", "host||dir/|a|prt|0|2|1", "host::dir\\a.prt"},
      {"/////host|a.prt", "host|||a|prt|0|2|1", "host::a.prt"},
      {"/////host|", "host||||DIR|0|-5|1", "host::"},
      // A rooted path keeps its form.
      {"host:/dir/a.prt", "host||/dir/|a|prt|0|2|1", "host:/dir\\a.prt"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(vek::pfa_parse_to_vyn_file(file_, c.name), 0) << c.name;
    EXPECT_EQ(parts(), c.parts) << c.name;
    const std::string first = full(file_);
    EXPECT_EQ(first, c.full) << c.name;
    // The full name is parsed again and must give the same parts and the same full name.
    ASSERT_EQ(vek::pfa_parse_to_vyn_file(file_, first.c_str()), 0) << first;
    EXPECT_EQ(parts(), c.parts) << first;
    EXPECT_EQ(full(file_), first) << first;
  }
}

TEST_F(PfaParse, FullNamesOfDirectoriesWithoutLocationAndOverlongNames) {
  // An empty name with no location reads as the current directory: ".\" in full and "./" in
  // neutral form.
  ASSERT_EQ(vek::parse_to_pfa(file_, 0, ""), 0);
  EXPECT_EQ(full(file_), ".\\");
  EXPECT_EQ(neutral(file_), "./");
  // A name that fits only without its version: 1 and an empty buffer.
  std::string base(250, 'b');
  // "C:\dir\" plus 250 characters is 257, which fits. The version added next brings ".32000" and
  // takes it past the limit.
  ASSERT_EQ(vek::pfa_parse_to_vyn_file(file_, ("C:\\dir\\" + base).c_str()), 0);
  EXPECT_EQ(vek::pfa_put_version(file_, 32000), 0);
  char buffer[vek::PFA_NAME_SIZE];
  // The buffer is filled with 'x' first, so an empty string can only come from the call writing
  // it.
  std::memset(buffer, 'x', sizeof buffer);
  // 1 means the name did not fit, and the buffer is then left as an empty string.
  EXPECT_EQ(vek::pfa_get_full_name(file_, buffer), 1);
  EXPECT_STREQ(buffer, "");
  // A null buffer or a null handle both give 11.
  EXPECT_EQ(vek::pfa_get_full_name(file_, nullptr), 11);
  EXPECT_EQ(vek::pfa_get_neutral_name(nullptr, buffer), 11);
}

// Every mask on one handle of each location type.
TEST_F(PfaParse, MaskedNamesForEveryMaskAndLocationType) {
  struct Kind {
    const char* name;
    const char* host;
    const char* device;
    const char* path;
    // Only a drive name can have its device and path masked apart; the other two fail unless the
    // location is masked whole or not at all.
    bool local;  // location parts masked one by one
  };
  const Kind kinds[] = {
      {"C:\\dir\\a.prt.3", "", "C:", "\\dir\\", true},
      {"\\\\srv\\data\\a\\b.txt.2", "", "", "\\\\srv\\data\\a\\", false},
      {"stdio://out", "", "", "stdio://", false},
  };
  for (const Kind& k : kinds) {
    ASSERT_EQ(vek::pfa_parse_to_vyn_file(file_, k.name), 0) << k.name;
    char base[64], extension[64];
    // Base and extension are read back from the handle to build the expected name.
    vek::pfa_get_component(file_, 3, base, 64);
    vek::pfa_get_component(file_, 4, extension, 64);
    // The code reads six mask bits: 2 is the device, 4 the path, 8 the name (without it the handle
    // reads as a directory), 16 the extension and 32 the version. For "C:\dir\a.prt.3", mask 6
    // gives "C:\dir\" and mask 56 gives "a.prt.3".
    for (int mask = 0; mask < 64; ++mask) {
      char buffer[vek::PFA_NAME_SIZE];
      int answer = vek::pfa_get_file_name(file_, mask, buffer);
      int location_bits = mask & 7;
      // A network or stdio location with only some of bits 1, 2 and 4 set is refused with 9.
      if (!k.local && location_bits != 0 && location_bits != 7) {
        EXPECT_EQ(answer, 9) << k.name << " mask " << mask;
        continue;
      }
      std::string location;
      if (k.local) {
        if (mask & 2) location += k.device;
        if (mask & 4) location += k.path;
      } else if (location_bits == 7) {
        location = k.path;
      }
      bool directory = !(mask & 8);
      std::string expected = location;
      // A directory with no location parts reads as ".\".
      if (directory && location.empty()) expected = ".\\";
      if (!directory) expected += base;
      // The extension appears only when bit 16 is set and the extension is not empty.
      if (!directory && (mask & 16) && extension[0]) expected += std::string(".") + extension;
      if ((mask & 32) && file_->version) expected += "." + std::to_string(file_->version);
      EXPECT_EQ(answer, 0) << k.name << " mask " << mask;
      EXPECT_EQ(std::string(buffer), expected) << k.name << " mask " << mask;
    }
  }
}

TEST_F(PfaParse, JoiningRelativeNamesToDirectories) {
  VynFile* dir = vek::pfa_alloc_file("C:\\top\\dir\\");
  ASSERT_NE(dir, nullptr);
  ASSERT_EQ(vek::pfa_parse_to_vyn_file_in_dir(file_, dir, "sub\\a.txt"), 0);
  EXPECT_EQ(full(file_), "C:\\top\\dir\\sub\\a.txt");
  ASSERT_EQ(vek::pfa_parse_to_vyn_file_in_dir(file_, dir, "../b.txt"), 0);
  EXPECT_EQ(full(file_), "C:\\top\\b.txt");
  // Absolute and drive-relative names are not joined.
  ASSERT_EQ(vek::pfa_parse_to_vyn_file_in_dir(file_, dir, "D:\\x.txt"), 0);
  EXPECT_EQ(full(file_), "D:\\x.txt");
  ASSERT_EQ(vek::pfa_parse_to_vyn_file_in_dir(file_, dir, "D:x.txt"), 0);
  EXPECT_EQ(full(file_), "D:x.txt");
  // A ".." never climbs past the root into the drive, host or share: refused.
  struct Join {
    const char* dir;
    const char* name;
    int result;
    const char* full;
  };
  // On a rooted drive or a share, one ".." more than the depth is refused. "C:dir\sub\" can climb
  // to "C:" itself ("C:x.prt"), but the third ".." is refused.
  const Join joins[] = {
      {"C:\\dir\\", "../x.prt", 0, "C:\\x.prt"},
      {"C:\\dir\\", "../../x.prt", vek::PFA_E_ROOT_DIR, ""},
      {"C:\\dir\\", "../../../../x.prt", vek::PFA_E_ROOT_DIR, ""},
      {"C:\\", "../x.prt", vek::PFA_E_ROOT_DIR, ""},
      {"\\\\srv\\share\\a\\", "../x.prt", 0, "\\\\srv\\share\\x.prt"},
      {"\\\\srv\\share\\a\\", "../../x.prt", vek::PFA_E_ROOT_DIR, ""},
      {"\\\\srv\\share\\a\\", "../../../x.prt", vek::PFA_E_ROOT_DIR, ""},
      {"\\\\srv\\share\\", "../x.prt", vek::PFA_E_ROOT_DIR, ""},
      {"C:dir\\sub\\", "../x.prt", 0, "C:dir\\x.prt"},
      {"C:dir\\sub\\", "../../x.prt", 0, "C:x.prt"},
      {"C:dir\\sub\\", "../../../x.prt", vek::PFA_E_ROOT_DIR, ""},
  };
  for (const Join& j : joins) {
    // The base directory is allocated for each case and freed below.
    VynFile* base = vek::pfa_alloc_file(j.dir);
    ASSERT_NE(base, nullptr) << j.dir;
    EXPECT_EQ(vek::pfa_parse_to_vyn_file_in_dir(file_, base, j.name), j.result)
        << j.dir << " + " << j.name;
    if (j.result == 0) {
      EXPECT_EQ(full(file_), j.full) << j.dir << " + " << j.name;
    }
    vek::pfa_free_vyn_file(&base);
  }
  // A relative location keeps the ".." it cannot resolve.
  VynFile* relative = vek::pfa_alloc_file("a\\");
  ASSERT_NE(relative, nullptr);
  VynFile* joined = nullptr;
  ASSERT_EQ(vek::pfa_alloc_vyn_file(&joined), 0);
  EXPECT_EQ(vek::pfa_location_append(relative, joined, "../../x/"), 0);
  char path[vek::PFA_NAME_SIZE];
  // Component 2 is the path.
  ASSERT_EQ(vek::pfa_get_component(joined, 2, path, vek::PFA_NAME_SIZE), 0);
  EXPECT_STREQ(path, "../x/");
  vek::pfa_free_vyn_file(&joined);
  vek::pfa_free_vyn_file(&relative);
  // One level below the root, a "../" has nowhere to go.
  VynFile* shallow = vek::pfa_alloc_file("/top/");
  ASSERT_NE(shallow, nullptr);
  EXPECT_EQ(vek::pfa_location_append(shallow, file_, "../x/"), vek::PFA_E_ROOT_DIR);
  // A join that reaches 260 characters.
  EXPECT_EQ(vek::pfa_location_append(dir, file_, std::string(250, 'p').c_str()),
            vek::PFA_E_INVALID_NAME);
  vek::pfa_free_vyn_file(&shallow);
  vek::pfa_free_vyn_file(&dir);
}

TEST_F(PfaParse, ParentsSubdirectoriesAndRelativePaths) {
  VynFile* out = nullptr;
  ASSERT_EQ(vek::pfa_alloc_vyn_file(&out), 0);
  ASSERT_EQ(vek::pfa_parse_to_vyn_file(file_, "C:\\a\\b\\c.txt.4"), 0);
  // A file's parent is its directory, and the version is dropped.
  ASSERT_EQ(vek::pfa_make_parent(file_, out), 0);
  EXPECT_EQ(full(out), "C:\\a\\b\\");
  EXPECT_EQ(out->version, 0);
  // Input and output may be the same handle.
  ASSERT_EQ(vek::pfa_make_parent(out, out), 0);
  EXPECT_EQ(full(out), "C:\\a\\");
  // The parent of a drive root is the drive list; the drive list has none.
  ASSERT_EQ(vek::pfa_parse_to_vyn_file(file_, "C:\\"), 0);
  // The parent of a drive root is the drive list, "pfafs:drives", which has no parent of its own.
  ASSERT_EQ(vek::pfa_make_parent(file_, out), 0);
  EXPECT_EQ(full(out), "pfafs:drives");
  EXPECT_EQ(vek::pfa_make_parent(out, file_), vek::PFA_E_ROOT_DIR);
  // A host's parent is the network root, which has none.
  ASSERT_EQ(vek::pfa_parse_to_vyn_file(file_, "\\\\srv"), 0);
  // A host's parent is the network root "\\", and a share's parent is its host.
  ASSERT_EQ(vek::pfa_make_parent(file_, out), 0);
  EXPECT_EQ(full(out), "\\\\");
  EXPECT_EQ(vek::pfa_make_parent(out, file_), vek::PFA_E_ROOT_DIR);
  ASSERT_EQ(vek::pfa_parse_to_vyn_file(file_, "\\\\srv\\share\\"), 0);
  ASSERT_EQ(vek::pfa_make_parent(file_, out), 0);
  EXPECT_EQ(full(out), "\\\\srv");

  VynFile* base = vek::pfa_alloc_file("C:\\a\\");
  VynFile* target = vek::pfa_alloc_file("C:\\a\\b\\c\\");
  ASSERT_NE(base, nullptr);
  ASSERT_NE(target, nullptr);
  ASSERT_EQ(vek::pfa_get_relative_path(base, target, out), 0);
  EXPECT_EQ(full(out), "b\\c\\");
  EXPECT_EQ(vek::pfa_get_relative_path(target, base, out), 1);
  ASSERT_EQ(vek::pfa_make_subdir(base, "new", out), 0);
  EXPECT_EQ(full(out), "C:\\a\\new\\");
  // file_ is never null here, so out is passed; the null subdirectory name is refused with 9.
  EXPECT_EQ(vek::pfa_make_subdir(file_ == nullptr ? base : out, nullptr, out), 9);
  // Each handle is freed through its address.
  for (VynFile** f : {&base, &target, &out}) vek::pfa_free_vyn_file(f);
}

// ".." is the parent, never the directory itself; "\\\\srv\\" is a host, not a share named "/";
// the parent of "C:" is the parent of drive C's current directory; the parent of a name
// that holds ".." is the parent of the directory it names.
TEST_F(PfaParse, BareUpDirsHostsWithADelimiterAndTheParentOfADrive) {
  // ".." is a directory whose path is "../", not an empty name.
  ASSERT_EQ(vek::pfa_parse_to_vyn_file(file_, ".."), 0);
  EXPECT_EQ(file_->object_type, vek::PFA_TYPE_DIRECTORY);
  EXPECT_EQ(slot(2), "../");
  EXPECT_EQ(full(file_), "..\\");
  ASSERT_EQ(vek::pfa_parse_to_vyn_file(file_, "."), 0);
  EXPECT_EQ(full(file_), ".\\");
  // "\\srv\" is the host on location type UNC with an empty share, and its full name drops the
  // trailing separator.
  ASSERT_EQ(vek::pfa_parse_to_vyn_file(file_, "\\\\srv\\"), 0);
  EXPECT_EQ(file_->location_type, vek::PFA_LOC_UNC);
  EXPECT_EQ(slot(0), "//srv");
  EXPECT_EQ(slot(1), "");
  EXPECT_EQ(full(file_), "\\\\srv");

  // Drive C's current directory is set to \work\here, which the drive-relative cases below resolve
  // against.
  ASSERT_TRUE(w32::path_testing_set_directory('C', "\\work\\here"));
  VynFile* out = nullptr;
  ASSERT_EQ(vek::pfa_alloc_vyn_file(&out), 0);
  // "C:sub\" resolves to C:\work\here\sub\, so its parent is C:\work\here\. "C:\dir\..\" is C:\,
  // so its parent is the drive list.
  const struct {
    const char* name;
    const char* parent;
  } parents[] = {
      {"C:", "C:\\work\\"},
      {"C:sub\\", "C:\\work\\here\\"},
      {"C:a.txt", "C:\\work\\here\\"},
      {"..", "C:\\"},
      // A ".." is never the element cut off: the parent of "X\.." is above X, and a ".."
      // above the root stays at the root.
      {"C:..", "C:\\"},
      {"C:\\work\\here\\sub\\..\\", "C:\\work\\"},
      {"C:\\dir\\..\\", "pfafs:drives"},
      {"C:\\..\\", "pfafs:drives"},
      {"C:\\dir\\..\\..\\", "pfafs:drives"},
      {"..\\..\\", "pfafs:drives"},
      {"\\\\srv\\share\\a\\..\\", "\\\\srv"},
      {"\\\\srv\\share\\..\\", "\\\\srv"},
  };
  for (const auto& p : parents) {
    ASSERT_EQ(vek::pfa_parse_to_vyn_file(file_, p.name), 0) << p.name;
    ASSERT_EQ(vek::pfa_make_parent(file_, out), 0) << p.name;
    EXPECT_EQ(full(out), p.parent) << p.name;
  }
  vek::pfa_free_vyn_file(&out);
}

TEST_F(PfaParse, CurrentDirectoryRecordIsLoadedAndProtected) {
  ASSERT_TRUE(w32::path_testing_set_directory('C', "\\work\\here"));
  // The current-directory record is loaded from drive C's current directory, and get_Cur_Dir gives
  // the same pointer.
  VynFile* cur = vek::pfa_get_cur_dir();
  ASSERT_NE(cur, nullptr);
  EXPECT_EQ(vek::get_Cur_Dir(), cur);
  EXPECT_EQ(full(cur), "C:\\work\\here\\");
  // The record cannot be re-parsed; the refusal is 9.
  EXPECT_EQ(vek::pfa_parse_to_vyn_file(cur, "x"), 9);
  yrltest::FileaccessTest::show_serious_reports();
  VynFile* alias = cur;
  // Freeing the record is refused with 9, and the caller's pointer is not cleared.
  EXPECT_EQ(vek::pfa_free_vyn_file(&alias), 9);
  EXPECT_EQ(alias, cur);
  // A relative name is made absolute against it.
  ASSERT_EQ(vek::pfa_parse_to_vyn_file(file_, "sub\\a.txt"), 0);
  // A relative name is joined to the current-directory record.
  ASSERT_EQ(vek::pfa_make_absolute_path(file_), 0);
  EXPECT_EQ(full(file_), "C:\\work\\here\\sub\\a.txt");
  char16_t wide[vek::PFA_NAME_SIZE];
  EXPECT_EQ(vek::pfa_filename_to_absolute(u"x.txt", wide), 0);
  EXPECT_EQ(std::u16string(wide), u"C:\\work\\here\\x.txt");
  // An empty wide name gives the current directory itself, with its trailing separator.
  EXPECT_EQ(vek::pfa_filename_to_absolute(u"", wide), 0);
  EXPECT_EQ(std::u16string(wide), u"C:\\work\\here\\");
}

// A current-directory hook that returns the handle it was registered with and answers 1.
int supply_dir(VynWord data, VynFile*, VynFile** out) {
  *out = reinterpret_cast<VynFile*>(data);
  return 1;
}

TEST_F(PfaParse, AHookOfKindOneSuppliesTheCurrentDirectory) {
  // The handle travels as the hook's data word, and the returned id is needed to remove the hook.
  int id = vek::PfaNotificationAdd(vek::PFA_NOTIFY_CUR_DIR, supply_dir,
                                   reinterpret_cast<VynWord>(file_), nullptr);
  EXPECT_EQ(vek::pfa_get_cur_dir(), file_);
  vek::PfaNotificationIdRemove(vek::PFA_NOTIFY_CUR_DIR, id);
  // Once the hook is removed, the current directory comes from the record again.
  EXPECT_NE(vek::pfa_get_cur_dir(), file_);
}

TEST_F(PfaParse, RuleZeroGivesTheHandlesVersion) {
  ASSERT_EQ(vek::pfa_parse_to_vyn_file(file_, "a.prt.7"), 0);
  int version = -1;
  // Rule 0 reads the version stored in the handle, 7 here.
  EXPECT_EQ(vek::pfa_get_file_vers(file_, 0, &version), 0);
  EXPECT_EQ(version, 7);
  // Rule 3 and a null output are refused with 9; a null handle gives 11.
  EXPECT_EQ(vek::pfa_get_file_vers(file_, 3, &version), 9);
  EXPECT_EQ(vek::pfa_get_file_vers(file_, 0, nullptr), 9);
  EXPECT_EQ(vek::pfa_get_file_vers(nullptr, 0, &version), 11);
}

TEST_F(PfaParse, DriveHelpers) {
  // Letters map to 1 to 26 in either case, and anything else gives -1.
  EXPECT_EQ(vek::pfafs_NT_drive_letter_to_int('A'), 1);
  EXPECT_EQ(vek::pfafs_NT_drive_letter_to_int('z'), 26);
  EXPECT_EQ(vek::pfafs_NT_drive_letter_to_int('1'), -1);
  ASSERT_EQ(vek::pfa_parse_to_vyn_file(file_, "D:x"), 0);
  // "D:x" is relative to drive D, so it is not an absolute path, while "D:\x" is.
  EXPECT_EQ(vek::pfafs_loc_is_NT_drive_relative(file_), 1);
  EXPECT_EQ(vek::pfa_path_is_absolute(file_), 0);
  ASSERT_EQ(vek::pfa_parse_to_vyn_file(file_, "D:\\x"), 0);
  EXPECT_EQ(vek::pfafs_loc_is_NT_drive_relative(file_), 0);
  EXPECT_EQ(vek::pfa_path_is_absolute(file_), 1);
}

}  // namespace

namespace {

TEST_F(PfaParse, SettersDeriveTheType) {
  ASSERT_EQ(vek::pfa_parse_to_vyn_file(file_, "C:\\dir\\a.txt"), 0);
  // "PRT" is matched without regard to case and sets type 2.
  EXPECT_EQ(vek::pfa_put_extension(file_, "PRT"), 0);
  EXPECT_EQ(file_->object_type, 2);
  EXPECT_EQ(vek::pfa_put_extension(file_, "dir"), 0);  // the directory type's extension
  EXPECT_EQ(file_->object_type, -6);
  // A null extension leaves the type at -6.
  EXPECT_EQ(vek::pfa_put_extension(file_, nullptr), 0);
  EXPECT_EQ(file_->object_type, -6);
  // A table type sets the table's extension, lower-cased unless asked otherwise.
  EXPECT_EQ(vek::pfa_put_obj_type(file_, 4), 0);
  EXPECT_EQ(slot(4), "drw");
  EXPECT_EQ(vek::pfa_put_obj_type_lower(file_, 1, 0), 0);
  EXPECT_EQ(slot(4), "ASM");
  // The pdm setter with -1 gives type -6.
  EXPECT_EQ(vek::pfa_put_obj_type_pdm(file_, -1), 0);
  EXPECT_EQ(file_->object_type, -6);
  EXPECT_EQ(vek::pfa_put_obj_type(file_, 813), 9);  // a type without an extension
  // A part's base name of 32 characters or more no longer suits it.
  EXPECT_EQ(vek::pfa_put_obj_type(file_, 2), 0);
  // 32 characters and a space each stop the base name from suiting type 2, so the type falls back
  // to -6.
  EXPECT_EQ(vek::pfa_put_name(file_, std::string(32, 'n').c_str()), 0);
  EXPECT_EQ(file_->object_type, -6);
  EXPECT_EQ(vek::pfa_put_obj_type(file_, 2), 0);
  EXPECT_EQ(vek::pfa_put_name(file_, "bad name"), 0);
  EXPECT_EQ(file_->object_type, -6);
  // Making a file handle a directory makes its name a subdirectory of the location.
  ASSERT_EQ(vek::pfa_parse_to_vyn_file(file_, "C:\\dir\\sub.d"), 0);
  // Type -5 moves "sub.d" from the base name into the last element of the path.
  EXPECT_EQ(vek::pfa_put_obj_type(file_, -5), 0);
  EXPECT_EQ(full(file_), "C:\\dir\\sub.d\\");
  EXPECT_STREQ(vek::pfa_extract_path_tail(file_), "sub.d");
  // And back: the last element of its path becomes the base name.
  EXPECT_EQ(vek::pfa_put_obj_type(file_, 146), 0);
  EXPECT_EQ(full(file_), "C:\\dir\\sub.d.txt");
  EXPECT_EQ(vek::pfa_extract_path_tail(file_), nullptr);
}

TEST_F(PfaParse, ComponentsObjectInfoAndCopies) {
  char16_t location[260], base[260], extension[32];
  int type = 0, version = 0;
  // The type output is 4, the same location type the parts strings give network names.
  EXPECT_EQ(vek::pfa_parse_to_components(u"\\\\srv\\data\\a\\b.txt.5", location, &type, base,
                                         extension, &version),
            0);
  EXPECT_EQ(std::u16string(location), u"\\\\srv\\data\\a\\");
  EXPECT_EQ(type, 4);
  EXPECT_EQ(std::u16string(base), u"b");
  EXPECT_EQ(std::u16string(extension), u"txt");
  EXPECT_EQ(version, 5);
  // A user's home such as "~nobody" is refused with 9, as on the narrow side.
  EXPECT_EQ(vek::pfa_parse_to_components(u"~nobody", nullptr, nullptr, nullptr, nullptr, nullptr),
            9);

  ASSERT_EQ(vek::pfa_parse_to_vyn_file(file_, "C:\\dir\\a.prt.3"), 0);
  vek::VynObjInfo info;
  // The device goes to its own field without a colon, and the path keeps its backslashes.
  ASSERT_EQ(vek::pfa_to_vyn_obj_info(file_, &info), 0);
  EXPECT_EQ(std::u16string(info.device), u"C");
  EXPECT_EQ(std::u16string(info.path), u"\\dir\\");
  EXPECT_EQ(std::u16string(info.name), u"a");
  EXPECT_EQ(std::u16string(info.extension), u"prt");
  EXPECT_EQ(info.version, 3);
  VynFile* back = nullptr;
  ASSERT_EQ(vek::pfa_alloc_vyn_file(&back), 0);
  ASSERT_EQ(vek::vyn_obj_info_to_pfa(&info, back), 0);
  EXPECT_EQ(full(back), "C:\\dir\\a.prt.3");
  // A network name goes whole into the path field.
  ASSERT_EQ(vek::pfa_parse_to_vyn_file(file_, "\\\\srv\\data\\b.txt"), 0);
  ASSERT_EQ(vek::pfa_to_vyn_obj_info(file_, &info), 0);
  // The host and share are written into the path field together with the directories.
  EXPECT_EQ(std::u16string(info.path), u"\\\\srv\\data\\");
  ASSERT_EQ(vek::vyn_obj_info_to_pfa(&info, back), 0);
  EXPECT_EQ(full(back), "\\\\srv\\data\\b.txt");

  ASSERT_EQ(vek::pfa_parse_to_vyn_file(back, "D:\\other\\z.asm"), 0);
  ASSERT_EQ(vek::pfa_parse_to_vyn_file(file_, "C:\\dir\\a.prt.3"), 0);
  // Flag 0 copies base, extension and version into back and keeps back's location. Flag 7 is
  // refused with 9.
  EXPECT_EQ(vek::pfa_copy_name_ext_vers(file_, back, 0), 0);
  EXPECT_EQ(full(back), "D:\\other\\a.prt.3");
  EXPECT_EQ(vek::pfa_copy_name_ext_vers(file_, back, 7), 9);
  char16_t wide[260];
  EXPECT_EQ(vek::pfa_get_full_wname(back, wide), 0);
  EXPECT_EQ(std::u16string(wide), u"D:\\other\\a.prt.3");
  // A null handle gives 11 and leaves the wide buffer empty.
  EXPECT_EQ(vek::pfa_get_full_wname(nullptr, wide), 11);
  EXPECT_EQ(wide[0], 0);
  // A null output buffer is refused with 9.
  EXPECT_EQ(vek::pfa_get_full_wname(back, nullptr), 9);
  vek::pfa_free_vyn_file(&back);
}

// A name crosses between narrow and wide text only in a form that converts back: a
// character the session cannot hold, or a byte its wide text cannot, gives no parts, no
// record and no substitution, never '?', U+FFFD or a name cut at 0xFF.
TEST_F(PfaParse, ComponentsAndRecordsCrossOnlyInAnExactForm) {
  char16_t location[260], base[260], extension[32];
  // U+5171 cannot be held in the current session, so the whole split is refused rather than giving
  // a partial result.
  EXPECT_EQ(vek::pfa_parse_to_components(u"C:\\d\\caf\u5171.prt", location, nullptr, base,
                                         extension, nullptr),
            vek::PFA_E_INVALID_INPUT);
  vek::VynObjInfo info = {};
  std::u16string name = u"a\u5171";
  // end() + 1 takes the string's terminating null as well, so info.name is terminated.
  std::copy(name.begin(), name.end() + 1, info.name);
  // Four units copy "C:\" with its terminator.
  std::copy_n(u"C:\\", 4, info.path);
  VynFile* back = nullptr;
  ASSERT_EQ(vek::pfa_alloc_vyn_file(&back), 0);
  EXPECT_EQ(vek::vyn_obj_info_to_pfa(&info, back), vek::PFA_E_INVALID_NAME);
  vek::pfa_free_vyn_file(&back);
  char16_t out[64] = u"kept";
  yrltest::ScopedEnv env("HOME", "C:\\home");
  // The result is 0 and the input is copied through unchanged, replacing "kept".
  EXPECT_EQ(vek::w_substitute_vars(u"~/\u5171", out, 64), 0);
  EXPECT_EQ(std::u16string(out), u"~/\u5171");
  // In a Japanese session 0xFF ends the wide text.
  vek::set_language(vek::LANG_JAPANESE);
  // The narrow parse succeeds, but converting to the wide record is refused when 0xFF is in the
  // path or in the name.
  ASSERT_EQ(vek::pfa_parse_to_vyn_file(file_, "C:\\x\xFF\xFF\\a.prt"), 0);
  EXPECT_EQ(vek::pfa_to_vyn_obj_info(file_, &info), vek::PFA_E_INVALID_NAME);
  ASSERT_EQ(vek::pfa_parse_to_vyn_file(file_, "C:\\x\\a\xFF.prt"), 0);
  EXPECT_EQ(vek::pfa_to_vyn_obj_info(file_, &info), vek::PFA_E_INVALID_NAME);
}

TEST_F(PfaParse, WideSubstitutionAndAllocationInADirectory) {
  yrltest::ScopedEnv env("YRL_T_DIR", "C:\\vars");
  env.set("HOME", "C:\\home");
  char16_t out[64];
  // 1 means something was substituted.
  EXPECT_EQ(vek::w_substitute_vars(u"$YRL_T_DIR\\x", out, 64), 1);
  EXPECT_EQ(std::u16string(out), u"C:\\vars\\x");
  EXPECT_EQ(vek::w_substitute_vars(u"~/y", out, 64), 1);
  EXPECT_EQ(std::u16string(out), u"C:\\home\\y");
  // Beyond the limit: a plain copy and 0.
  EXPECT_EQ(vek::w_substitute_vars(u"$YRL_T_DIR\\x", out, 8), 0);
  EXPECT_EQ(std::u16string(out), u"$YRL_T_");
  // A named user's home is not substituted, and the name is copied as written.
  EXPECT_EQ(vek::w_substitute_vars(u"~user", out, 64), 0);
  EXPECT_EQ(std::u16string(out), u"~user");

  VynFile* dir = vek::pfa_alloc_dir("C:\\top");
  ASSERT_NE(dir, nullptr);
  // The wide name is joined to the directory "C:\top\".
  VynFile* in = vek::pfa_alloc_wfile_in_dir(dir, u"a.txt");
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(full(in), "C:\\top\\a.txt");
  // A refused name gives no handle.
  EXPECT_EQ(vek::pfa_alloc_file_in_dir(dir, "~nobody"), nullptr);
  for (VynFile** f : {&in, &dir}) vek::pfa_free_vyn_file(f);
}

// The parent hook answers whatever hook_answer holds, so one registration covers both the final
// answer and the pass-through case.
int hook_answer = 2;
int hook_parent(VynFile*, VynFile*) { return hook_answer; }
int hook_hints = 0;
// Records the count it was given and answers 5, which the entry point does not pass back.
int count_hints(VynFile*, int count, void*) {
  hook_hints = count;
  return 5;
}

TEST_F(PfaParse, UserManagedParentsAndTagHints) {
  VynFile* out = nullptr;
  ASSERT_EQ(vek::pfa_alloc_vyn_file(&out), 0);
  ASSERT_EQ(vek::pfa_parse_to_vyn_file(file_, "C:\\a\\b\\"), 0);
  // With no manager registered the call answers 2, the same value that hands the question back to
  // the generic rule below.
  EXPECT_EQ(vek::pfaum_make_parent(file_, out), 2);
  // The first registration answers 1 and the second answers 0.
  EXPECT_EQ(vek::pfa_register_ui_mgr(nullptr, nullptr, nullptr, hook_parent), 1);
  show_serious_reports();
  EXPECT_EQ(vek::pfa_register_ui_mgr(nullptr, nullptr, nullptr, hook_parent), 0);
  // An answer of PFA_E_ROOT_DIR from the hook becomes the result of pfa_make_parent.
  hook_answer = vek::PFA_E_ROOT_DIR;  // final for a directory
  EXPECT_EQ(vek::pfa_make_parent(file_, out), vek::PFA_E_ROOT_DIR);
  hook_answer = 2;  // not the hook's: the generic rule
  EXPECT_EQ(vek::pfa_make_parent(file_, out), 0);
  EXPECT_EQ(full(out), "C:\\a\\");
  // Registering with all four null answers 1, and pfaum_top_level_folders then answers 0.
  EXPECT_EQ(vek::pfa_register_ui_mgr(nullptr, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(vek::pfaum_top_level_folders(nullptr, nullptr), 0);
  vek::pfa_free_vyn_file(&out);

  const char16_t* tags[] = {u"one", u"two"};
  // File_'s location type has no tag-hint method, so support is 0. Putting hints still answers 0,
  // while a negative count gives 9 and a null handle 11.
  EXPECT_EQ(vek::pfaloc_supports_ugc_tag_hints(file_), 0);
  EXPECT_EQ(vek::pfaloc_put_ugc_tag_hints(file_, 2, tags), 0);
  EXPECT_EQ(vek::pfaloc_put_ugc_tag_hints(file_, -1, tags), 9);
  EXPECT_EQ(vek::pfaloc_put_ugc_tag_hints(nullptr, 2, tags), 11);
  ASSERT_TRUE(vek::pfa_loc_register_setup(vek::PFA_LOC_LIST));
  // The hint method is registered on the list location with the PLM_CALL_FIP sequence, and the
  // registry is then closed with PFA_LOC_NONE.
  vek::pfa_loc_method_register(vek::PFA_LOC_LIST, vek::PfaLocUgcTagHint, vek::PLM_CALL_FIP,
                               vek::as_method(&count_hints));
  vek::pfa_loc_register_setup(vek::PFA_LOC_NONE);
  file_->location_type = vek::PFA_LOC_LIST;
  EXPECT_NE(vek::pfaloc_supports_ugc_tag_hints(file_), 0);
  // The count 2 reaches the method.
  EXPECT_EQ(vek::pfaloc_put_ugc_tag_hints(file_, 2, tags), 0);  // whatever the method answers
  EXPECT_EQ(hook_hints, 2);
}

TEST_F(PfaParse, TheCommandProcessorsUncCheckAndDirGet) {
  // Until the DisableUNCCheck value is set to 1 under the command processor key, a UNC current
  // directory is not allowed.
  EXPECT_EQ(vek::nt_can_have_unc_cwd(), 0);
  ASSERT_EQ(vek::nt_set_registry_value(w32::HKEY_CURRENT_USER,
                                       "Software\\Microsoft\\Command Processor",
                                       "DisableUNCCheck", 1),
            1);
  EXPECT_EQ(vek::nt_can_have_unc_cwd(), 1);
  ASSERT_TRUE(w32::path_testing_set_directory('C', "\\"));
  char16_t out[64];
  EXPECT_EQ(vek::dir_get(out, 64), 1);
  EXPECT_EQ(std::u16string(out), u"C:\\");
  // The size bounds it: a cut directory would name another.
  EXPECT_EQ(vek::dir_get(out, 3), 0);
  EXPECT_EQ(out[0], 0);
  // An absolute handle loads the record as a copy.
  VynFile* dir = vek::pfa_alloc_dir("D:\\elsewhere");
  ASSERT_NE(dir, nullptr);
  EXPECT_EQ(vek::load_pfa_cur_dir(dir), 0);
  EXPECT_EQ(full(vek::get_Cur_Dir()), "D:\\elsewhere\\");
  vek::pfa_free_vyn_file(&dir);
}

}  // namespace

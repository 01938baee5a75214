// Product identity, platform, build date code, versions, display address and the
// application-information registry.
#include "runtime/system/appinfo.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/w32/error.h"
#include "platform/w32/registry.h"
#include "platform/w32/registry_testing.h"
#include "runtime/diag/diag.h"
#include "runtime/diag/runmode.h"
#include "runtime/memory/xar.h"
#include "runtime/system/appinfo_testing.h"
#include "runtime/system/ntsys.h"
#include "tests/support/console_capture.h"
#include "tests/support/runtime_test.h"
#include "tests/support/scoped_env.h"

namespace {

// Shared fixture for every test in this file; AppinfoRegistry and MimeRegistration derive from it,
// so all three share the setup and teardown of yrltest::RuntimeTest.
class Appinfo : public yrltest::RuntimeTest {};

// The identity getters read zero and empty strings before anything is set, return exactly what the
// setters were given, and go back to zero and empty after appinfo_testing_reset.
TEST_F(Appinfo, ProductIdentityStartsEmptyAndKeepsWhatIsSet) {
  EXPECT_EQ(vek::product_id(), 0);
  EXPECT_EQ(vek::product_stamp_id(), 0);
  EXPECT_STREQ(vek::product_title(), "");
  EXPECT_STREQ(vek::product_window_title(), "");

  static const char title[] = "Drawing to part";
  static const char window[] = "Window";
  // set_appl_info returns the product id it was given (42), and set_appl_window_title returns its
  // own argument pointer.
  EXPECT_EQ(vek::set_appl_info(42, 7, title), 42);
  EXPECT_EQ(vek::set_appl_window_title(window), window);
  EXPECT_EQ(vek::product_id(), 42);
  EXPECT_EQ(vek::product_stamp_id(), 7);
  // Compared as pointers, not as text: the getters hand back the caller's arrays themselves. title
  // and window are static, so those pointers stay valid after the test body ends.
  EXPECT_EQ(vek::product_title(), title);
  EXPECT_EQ(vek::product_window_title(), window);

  vek::appinfo_testing_reset();
  EXPECT_EQ(vek::product_id(), 0);
  EXPECT_STREQ(vek::product_title(), "");
}

TEST_F(Appinfo, PlatformNames) {
  // In this build get_platform reports 29, which the table below maps to "i486_nt".
  EXPECT_EQ(vek::get_platform(), 29);
  struct Case {
    int id;
    const char* name;
  };
  // Listed ids map to names. Ids with no name, including 0, -1 and 36 (above every named id), give
  // an empty string rather than null, because EXPECT_STREQ fails on null against "".
  const Case cases[] = {
      {29, "i486_nt"}, {1, "vax"},        {21, "nec_risc"},   {35, "ia64_nt"},
      {34, "i486_linux"}, {24, "alpha_unix"}, {2, ""},     {15, ""},
      {6, ""},         {0, ""},           {-1, ""},           {36, ""},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(vek::platform_name_by_id(c.id), c.name) << "id " << c.id;
  }
}

TEST_F(Appinfo, BuildDateCodeIsNormalisedInPlace) {
  // The default stored code is seven digits: a four-digit year, a two-digit week and one sub-build
  // digit. vyn_ver_datecode puts "240" in front of it.
  EXPECT_STREQ(vek::vyn_get_datecode(), "2003100");
  EXPECT_STREQ(vek::vyn_ver_datecode(), "2402003100");

  struct Case {
    const char* stored;
    const char* expected;  // "INVALID": the stored code stays as it was
  };
  // Worked example: "03105" is a two-digit year, week 10 and sub-build 5, so it becomes 2003, 10,
  // 5, giving "2003105". A four- or six-character code has no sub-build and gets 0. Two-digit
  // years 85–99 become 19xx and 00–84 become 20xx, so only years 1985–2084 and weeks up to 53 are
  // accepted.
  const Case cases[] = {
      {"2003100", "2003100"},
      {"0310", "2003100"},   // two-digit year, no sub-build
      {"03105", "2003105"},  // two-digit year with a sub-build
      {"200310", "2003100"}, // four-digit year, no sub-build
      {"9952", "1999520"},
      {"8500", "1985000"},   // 85 is the first two-digit year of the 1900s
      {"8453", "2084530"},   // 84 the last of the 2000s
      {"85001", "1985001"},
      {"0053", "2000530"},
      {"198500", "1985000"},
      {"208453", "2084530"},
      {"2003539", "2003539"},
      {"200354", "INVALID"}, // week 54
      {"0054", "INVALID"},
      {"2003549", "INVALID"},
      {"198452", "INVALID"}, // years before 1985
      {"208500", "INVALID"}, // and after 2084
      {"123", "INVALID"},    // too short
      {"", "INVALID"},
      {"-0310", "INVALID"},  // negative
      {"-123", "INVALID"},
      // Anything but digits, though strtol would read these as 2000310, 2000310 and
      // 2000120.
      {"+0310", "INVALID"},
      {" 0310", "INVALID"},
      {"12ab", "INVALID"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // The hook returns 1 when the code fits the seven-character store.
    ASSERT_EQ(vek::appinfo_testing_set_datecode(c.stored), 1);
    EXPECT_STREQ(vek::vyn_get_datecode(), c.expected);
    // A valid code is rewritten in place to its seven-digit form. A rejected one reads back as
    // "INVALID" while the store keeps the raw text, so the repeated read below checks that
    // normalising an already-normalised store is a no-op.
    std::string expected_store = std::string(c.expected) == "INVALID" ? c.stored : c.expected;
    EXPECT_EQ(std::string(vek::appinfo_testing_stored_datecode()), expected_store);
    // Normalising twice changes nothing.
    EXPECT_STREQ(vek::vyn_get_datecode(), c.expected);
  }

  ASSERT_EQ(vek::appinfo_testing_set_datecode("9952"), 1);
  // The prefix goes in front of whatever vyn_get_datecode gives, including the "INVALID" marker
  // for week 54.
  EXPECT_STREQ(vek::vyn_ver_datecode(), "2401999520");
  ASSERT_EQ(vek::appinfo_testing_set_datecode("200354"), 1);
  EXPECT_STREQ(vek::vyn_ver_datecode(), "240INVALID");

  // The store holds 7 characters; the hook refuses a longer code.
  EXPECT_EQ(vek::appinfo_testing_set_datecode("20031000"), 0);
  // The refused eight-character code leaves the previous store, "200354", untouched.
  EXPECT_STREQ(vek::appinfo_testing_stored_datecode(), "200354");
  vek::appinfo_testing_reset();
  // Reset brings back the default code.
  EXPECT_STREQ(vek::vyn_get_datecode(), "2003100");
}

// check_week returns 1 for weeks 0 through 53 and 0 otherwise, including at both int extremes.
TEST_F(Appinfo, CheckWeek) {
  struct Case {
    int week;
    int expected;
  };
  const Case cases[] = {
      {-1, 0}, {0, 1},  {1, 1},       {52, 1},
      {53, 1}, {54, 0}, {INT_MIN, 0}, {INT_MAX, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(vek::check_week(c.week), c.expected) << c.week;
}

TEST_F(Appinfo, VersionStrings) {
  // The name-and-number form is the bare version with "Version " in front.
  EXPECT_STREQ(vek::get_version_only_(), "J-03-42");
  EXPECT_STREQ(vek::get_version_namenum_(), "Version J-03-42");
  const char* internal = vek::get_internal_version();
  EXPECT_STREQ(internal, "J-03-42");
  // get_internal_version gives the same text in a distinct buffer, and returns that same pointer
  // again on later calls.
  EXPECT_NE(internal, vek::get_version_only_());  // a copy of its own
  EXPECT_EQ(vek::get_internal_version(), internal);
}

// Accepted: an optional single '-' followed by decimal digits with no leading zero, within
// -32768..32767. "0" passes but "-0" and "-05" do not. Any sign other than one '-', any
// whitespace, any letter or any overflowing value gives 0, and so does null.
TEST_F(Appinfo, VersionNumberStrings) {
  struct Case {
    const char* text;
    int expected;
  };
  const Case cases[] = {
      {"0", 0},      {"-0", 0},     {"-05", 0},     {"1", 1},       {"7", 1},
      {"32767", 1},  {"32768", 0},  {"-32768", 1},  {"-32769", 0},
      {"", 0},       {"1a", 0},     {"-", 0},       {"01", 0},
      {"a1", 0},     {"+1", 0},     {"1 ", 0},      {" 1", 0},
      {"--1", 0},    {"-1", 1},     {"99999999999999999999999", 0},
      {"-99999999999999999999999", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(vek::is_vers_string(c.text), c.expected) << '"' << c.text << '"';
  }
  EXPECT_EQ(vek::is_vers_string(nullptr), 0);
}

// The address is the part of DISPLAY before its first ':', cut to 255 characters. When that part
// is empty or "unix", or DISPLAY is empty or unset, the computer name is used instead.
TEST_F(Appinfo, DisplayAddressIsTheHostOfDisplayOrTheComputerName) {
  char computer[256];
  // NT_gethostname returns nonzero on success. Its result is the expected fallback for the last
  // four cases.
  ASSERT_NE(vek::NT_gethostname(computer, sizeof computer), 0);
  // 300 host characters, to check the cut to 255.
  const std::string long_display = std::string(300, 'h') + ":0";
  struct Case {
    const char* display;  // null: unset
    std::string expected;
  };
  const Case cases[] = {
      {"workstation:0.0", "workstation"},
      {"plainhost", "plainhost"},
      {"a:b:c", "a"},
      {long_display.c_str(), std::string(255, 'h')},
      {":0", computer},
      {"unix:0", computer},
      {"", computer},
      {nullptr, computer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.display ? c.display : "<unset>");
    // Sets DISPLAY for this case only, or leaves it unset when the case gives null.
    yrltest::ScopedEnv env("DISPLAY", c.display);
    EXPECT_EQ(std::string(vek::vyn_get_display_address()), c.expected);
  }

  int keyboard = 5;
  int screen = 6;
  // Both outputs are overwritten with 0, whatever they held, and null pointers are accepted.
  vek::get_display_kbd_screen(&keyboard, &screen);
  EXPECT_EQ(keyboard, 0);
  EXPECT_EQ(screen, 0);
  vek::get_display_kbd_screen(nullptr, nullptr);
  EXPECT_STREQ(vek::get_raw_display(), "");
}

// What the type functions were called with, in order.
std::vector<std::string> type_calls;
// Argument pointer passed to the most recent post-copy function, checked against what
// appinfo_copy_array was given.
void* last_argument;

// The free functions log their type letter and the value being freed, so tests can check which
// entries were freed and in what order.
void free_a(VynWord value) { type_calls.push_back("free a " + std::to_string(value)); }
void free_b(VynWord value) { type_calls.push_back("free b " + std::to_string(value)); }
// Logs the value and the target slot's current content, then stores value + 100. Source 1 gives
// 101.
void copy_a(VynWord value, VynWord* slot) {
  type_calls.push_back("copy a " + std::to_string(value) + " into " + std::to_string(*slot));
  *slot = value + 100;
}
void copy_c(VynWord value, VynWord* slot) {
  type_calls.push_back("copy c " + std::to_string(value));
  *slot = value + 300;
}
// Increments the slot already filled by copy_a, so 101 becomes 102. This is why the target ends
// with {a, 102}.
void post_a(VynWord value, VynWord* slot, void* argument) {
  type_calls.push_back("post a " + std::to_string(value) + " on " + std::to_string(*slot));
  last_argument = argument;
  *slot += 1;
}
// Type b has no copy function, so its slot starts at 0. post_b overwrites it with value + 200, so
// source 2 gives 202.
void post_b(VynWord value, VynWord* slot, void* argument) {
  type_calls.push_back("post b " + std::to_string(value) + " on " + std::to_string(*slot));
  last_argument = argument;
  *slot = value + 200;
}

class AppinfoRegistry : public Appinfo {
 protected:
  // The recording globals outlive each test, so they are cleared before each one.
  void SetUp() override {
    Appinfo::SetUp();
    type_calls.clear();
    last_argument = nullptr;
  }
};

// The (type, value) entries of an info array.
std::vector<std::pair<int, VynWord>> entries(const vek::AppinfoEntry* info) {
  std::vector<std::pair<int, VynWord>> out;
  // Reads type and value pairs in array order, with the count taken from the xar header through
  // the array's address.
  for (int i = 0; i < vek::xar_count(&info); ++i) out.emplace_back(info[i].type, info[i].value);
  return out;
}

// Registered types get ids 0, 1, 2 in registration order. A type may have no functions at all.
TEST_F(AppinfoRegistry, RegisterFindAndFree) {
  EXPECT_EQ(vek::appinfo_register_type(free_a, nullptr, nullptr), 0);
  EXPECT_EQ(vek::appinfo_register_type(free_b, nullptr, nullptr), 1);
  EXPECT_EQ(vek::appinfo_register_type(nullptr, nullptr, nullptr), 2);
  EXPECT_EQ(vek::appinfo_testing_type_count(), 3);

  // Every allocation made below must be released by the end, bringing the live block count back to
  // this baseline.
  int baseline = yrltest::live_blocks();
  vek::AppinfoEntry* info = nullptr;
  // With the create flag 0, a lookup on an empty list returns null and allocates nothing.
  // find_info_low gives -1 for an absent type.
  EXPECT_EQ(vek::appinfo_find_info(&info, 1, 0), nullptr);
  EXPECT_EQ(info, nullptr);
  EXPECT_EQ(vek::appinfo_find_info_low(info, 1), -1);

  // With the create flag 1, the array is allocated and a new entry with value 0 is appended. The
  // call returns a pointer to that value slot.
  VynWord* b = vek::appinfo_find_info(&info, 1, 1);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(*b, 0);
  *b = 11;
  *vek::appinfo_find_info(&info, 0, 1) = 10;
  *vek::appinfo_find_info(&info, 2, 1) = 12;
  EXPECT_EQ(*vek::appinfo_find_info(&info, 1, 1), 11);  // found, not added again
  EXPECT_EQ(*vek::appinfo_find_info(&info, 1, 0), 11);
  // Entries stay in the order they were first created (1, 0, 2), not sorted by type.
  EXPECT_EQ(entries(info), (std::vector<std::pair<int, VynWord>>{{1, 11}, {0, 10}, {2, 12}}));
  // find_info_low returns the entry's index in the array.
  EXPECT_EQ(vek::appinfo_find_info_low(info, 0), 1);
  EXPECT_EQ(vek::appinfo_find_info_low(info, 2), 2);

  // Entries are pointer-sized: a pointer stored as a value comes back whole.
  int size = 0;
  // xar_params reports the element size, which must equal the entry struct so values can hold
  // pointers.
  vek::xar_params(&info, &size, nullptr, nullptr, nullptr);
  EXPECT_EQ(size, static_cast<int>(sizeof(vek::AppinfoEntry)));
  static int target;
  *vek::appinfo_find_info(&info, 2, 0) = reinterpret_cast<VynWord>(&target);
  EXPECT_EQ(reinterpret_cast<int*>(*vek::appinfo_find_info(&info, 2, 0)), &target);

  // A type that was never registered gets no entry.
  EXPECT_EQ(vek::appinfo_find_info(&info, 3, 1), nullptr);
  EXPECT_EQ(vek::appinfo_find_info(&info, -1, 1), nullptr);
  EXPECT_EQ(entries(info).size(), 3u);

  // Returns 1 when an entry was removed, after calling its type's free function with the stored
  // value.
  EXPECT_EQ(vek::appinfo_free_one_info(&info, 1), 1);
  EXPECT_EQ(type_calls, std::vector<std::string>{"free b 11"});
  EXPECT_EQ(vek::appinfo_free_one_info(&info, 1), 0);  // gone
  EXPECT_EQ(type_calls.size(), 1u);
  EXPECT_EQ(vek::appinfo_free_one_info(&info, 2), 1);  // no free function: removed only
  EXPECT_EQ(entries(info), (std::vector<std::pair<int, VynWord>>{{0, 10}}));
  EXPECT_EQ(vek::appinfo_free_one_info(&info, 0), 1);
  // Removing the last entry releases the array and nulls the caller's pointer.
  EXPECT_EQ(info, nullptr);  // an emptied array is released
  EXPECT_EQ(type_calls, (std::vector<std::string>{"free b 11", "free a 10"}));
  EXPECT_EQ(yrltest::live_blocks(), baseline);

  // A null list pointer gives 0 or null.
  EXPECT_EQ(vek::appinfo_free_one_info(nullptr, 0), 0);
  EXPECT_EQ(vek::appinfo_find_info(nullptr, 0, 1), nullptr);
}

// The free pass walks entries in array order (type 1, 2, 0) and calls only the free functions that
// exist; type 2 has none. It then nulls the handle.
TEST_F(AppinfoRegistry, FreeAllCallsEachFreeFunctionInOrder) {
  vek::appinfo_register_type(free_a, nullptr, nullptr);
  vek::appinfo_register_type(free_b, nullptr, nullptr);
  vek::appinfo_register_type(nullptr, nullptr, nullptr);
  int baseline = yrltest::live_blocks();
  void* info = nullptr;  // records hold their list in an untyped handle
  *vek::appinfo_find_info(&info, 1, 1) = 21;
  *vek::appinfo_find_info(&info, 2, 1) = 22;
  *vek::appinfo_find_info(&info, 0, 1) = 20;
  vek::appinfo_free_all_info(&info);
  EXPECT_EQ(info, nullptr);
  EXPECT_EQ(type_calls, (std::vector<std::string>{"free b 21", "free a 20"}));
  EXPECT_EQ(yrltest::live_blocks(), baseline);

  // An already-null list and a null handle pointer both free nothing.
  vek::appinfo_free_all_info(&info);  // an empty list
  vek::appinfo_free_all_info(nullptr);
  EXPECT_EQ(type_calls.size(), 2u);
}

// Trace: the source order is c, b, d, a. The copy pass runs c (3 to 303) and a (1 to 101); b and d
// have no copy function. The post pass then runs b (on a fresh slot 0, giving 202) and a (101 to
// 102). Type d has neither function, so it is absent from the target.
TEST_F(AppinfoRegistry, CopyRunsCopiesThenPostCopiesInEntryOrder) {
  const int a = vek::appinfo_register_type(free_a, copy_a, post_a);
  const int b = vek::appinfo_register_type(free_b, nullptr, post_b);
  const int c = vek::appinfo_register_type(nullptr, copy_c, nullptr);
  const int d = vek::appinfo_register_type(nullptr, nullptr, nullptr);
  vek::AppinfoEntry* source = nullptr;
  *vek::appinfo_find_info(&source, c, 1) = 3;
  *vek::appinfo_find_info(&source, b, 1) = 2;
  *vek::appinfo_find_info(&source, d, 1) = 4;
  *vek::appinfo_find_info(&source, a, 1) = 1;

  vek::AppinfoEntry* target = nullptr;
  int argument = 0;
  // Returns 1 on success. The source is left with all four entries.
  EXPECT_EQ(vek::appinfo_copy_array(&source, &target, &argument), 1);
  EXPECT_EQ(type_calls, (std::vector<std::string>{"copy c 3", "copy a 1 into 0", "post b 2 on 0",
                                             "post a 1 on 101"}));
  // The third argument is handed to every post-copy function.
  EXPECT_EQ(last_argument, &argument);
  // Slots appear in the order they were first asked for; a type without copy
  // functions is not carried over.
  EXPECT_EQ(entries(target),
            (std::vector<std::pair<int, VynWord>>{{c, 303}, {a, 102}, {b, 202}}));
  EXPECT_EQ(entries(source).size(), 4u);

  // Without post-copy functions only the copies run.
  type_calls.clear();
  vek::AppinfoEntry* only_c = nullptr;
  *vek::appinfo_find_info(&only_c, c, 1) = 5;
  vek::AppinfoEntry* copy_of_c = nullptr;
  // A null argument is accepted when no post-copy function runs.
  EXPECT_EQ(vek::appinfo_copy_array(&only_c, &copy_of_c, nullptr), 1);
  EXPECT_EQ(type_calls, std::vector<std::string>{"copy c 5"});
  EXPECT_EQ(entries(copy_of_c), (std::vector<std::pair<int, VynWord>>{{c, 305}}));

  // An empty source leaves the target null.
  vek::AppinfoEntry* empty = nullptr;
  vek::AppinfoEntry* from_empty = nullptr;
  // An empty source returns 1 and creates no target array.
  EXPECT_EQ(vek::appinfo_copy_array(&empty, &from_empty, nullptr), 1);
  EXPECT_EQ(from_empty, nullptr);

  // A null source or target pointer returns 0.
  EXPECT_EQ(vek::appinfo_copy_array(nullptr, &from_empty, nullptr), 0);
  EXPECT_EQ(vek::appinfo_copy_array(&source, nullptr, nullptr), 0);
  // Copying a list onto itself would drop it: refused, the list kept.
  EXPECT_EQ(vek::appinfo_copy_array(&source, &source, nullptr), 0);
  EXPECT_EQ(entries(source).size(), 4u);

  for (auto* list : {&source, &target, &only_c, &copy_of_c}) vek::appinfo_free_all_info(list);
}

class MimeRegistration : public Appinfo {
 protected:
  void TearDown() override {
    // Each test must leave no registry handle open, which covers both the helpers below and the
    // code under test.
    EXPECT_EQ(w32::registry_testing_open_handles(), 0);
    Appinfo::TearDown();
  }
};

// A string value under HKEY_CLASSES_ROOT as stored (terminator included); nullopt when
// the key or value is missing or is no REG_SZ.
std::optional<std::string> class_value(const char* key, const char* name) {
  // Returns the stored bytes including the terminator, so results compare against sz().
  w32::HKEY opened = nullptr;
  if (w32::RegOpenKeyExA(w32::HKEY_CLASSES_ROOT, key, 0, w32::KEY_READ, &opened) !=
      w32::ERROR_SUCCESS) {
    return std::nullopt;
  }
  char data[1024];
  w32::DWORD size = sizeof data;
  w32::DWORD type = 0;
  w32::LONG result = w32::RegQueryValueExA(opened, name, nullptr, &type,
                                           reinterpret_cast<w32::BYTE*>(data), &size);
  w32::RegCloseKey(opened);
  if (result != w32::ERROR_SUCCESS || type != w32::REG_SZ) return std::nullopt;
  // size is the byte count written by RegQueryValueExA.
  return std::string(data, size);
}

bool class_key_exists(const char* key) {
  w32::HKEY opened = nullptr;
  if (w32::RegOpenKeyExA(w32::HKEY_CLASSES_ROOT, key, 0, w32::KEY_READ, &opened) !=
      w32::ERROR_SUCCESS) {
    return false;
  }
  w32::RegCloseKey(opened);
  return true;
}

void make_class_value(const char* key, const char* name, const char* text) {
  // Creates the key, or opens it if it exists. A null text makes the key with no value. ASSERT in
  // a void helper only returns from the helper, not from the test.
  w32::HKEY opened = nullptr;
  ASSERT_EQ(w32::RegCreateKeyExA(w32::HKEY_CLASSES_ROOT, key, 0, nullptr, 0,
                                 w32::KEY_ALL_ACCESS, nullptr, &opened, nullptr),
            w32::ERROR_SUCCESS);
  if (text) {
    ASSERT_EQ(w32::RegSetValueExA(opened, name, 0, w32::REG_SZ,
                                  reinterpret_cast<const w32::BYTE*>(text),
                                  static_cast<w32::DWORD>(std::strlen(text) + 1)),
              w32::ERROR_SUCCESS);
  }
  w32::RegCloseKey(opened);
}

// A stored string with its terminator.
std::optional<std::string> sz(const char* text) { return std::string(text, std::strlen(text) + 1); }

constexpr char kType[] = "application/x-yrl";
constexpr char kProgram[] = "C:\\Program Files\\Yrl\\yrlview.exe";
constexpr char kDescription[] = "Yrl drawing";
constexpr char kClass[] = "Yrl.Drawing";
constexpr char kIcon[] = "C:\\Program Files\\Yrl\\yrlview.exe,1";
const char* const kExtensions[] = {"yrl", "yrd"};

// On an empty registry every key is written. Each extension key gets the class name and Content
// Type. The MIME database key gets the first extension, with its dot, as Extension. The class key
// gets the description, plus an open command quoting the program with %1 and a DefaultIcon.
TEST_F(MimeRegistration, WritesEveryMissingKey) {
  EXPECT_EQ(vek::nt_insure_mime_type_registered(kType, kProgram, kDescription, kClass, kIcon,
                                                kExtensions, 2),
            0);
  for (const char* key : {".yrl", ".yrd"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(class_value(key, ""), sz(kClass));
    EXPECT_EQ(class_value(key, "Content Type"), sz(kType));
  }
  EXPECT_EQ(class_value("MIME\\Database\\Content Type\\application/x-yrl", "Extension"),
            sz(".yrl"));
  EXPECT_EQ(class_value(kClass, ""), sz(kDescription));
  // A null value name reads the key's default value, the same as "".
  EXPECT_EQ(class_value("Yrl.Drawing\\shell\\open\\command", nullptr),
            sz("\"C:\\Program Files\\Yrl\\yrlview.exe\" %1"));
  EXPECT_EQ(class_value("Yrl.Drawing\\DefaultIcon", ""), sz(kIcon));

  // Everything there: a second call writes nothing and still succeeds.
  make_class_value(".yrl", "", "Changed.Class");
  // Every key now exists, so the new description and icon are ignored and the changed .yrl value
  // survives.
  EXPECT_EQ(vek::nt_insure_mime_type_registered(kType, kProgram, "Other", kClass, "other.ico",
                                                kExtensions, 2),
            0);
  EXPECT_EQ(class_value(".yrl", ""), sz("Changed.Class"));
  EXPECT_EQ(class_value(kClass, ""), sz(kDescription));
  EXPECT_EQ(class_value("Yrl.Drawing\\DefaultIcon", ""), sz(kIcon));
}

TEST_F(MimeRegistration, LeavesExistingKeysAlone) {
  // Keys count as present when they can be opened, whatever values they hold.
  make_class_value(".yrl", "", "Other.Class");
  make_class_value("MIME\\Database\\Content Type\\application/x-yrl", "", nullptr);
  make_class_value("Yrl.Drawing\\shell\\open\\command", "", "old command");
  // Only .yrd is missing, so only it is written. The existing MIME key is not given an Extension.
  // Because the command key exists, the class description is skipped too, and with no icon no
  // DefaultIcon key is made.
  EXPECT_EQ(vek::nt_insure_mime_type_registered(kType, kProgram, kDescription, kClass, nullptr,
                                                kExtensions, 2),
            0);
  EXPECT_EQ(class_value(".yrl", ""), sz("Other.Class"));
  EXPECT_EQ(class_value(".yrl", "Content Type"), std::nullopt);
  EXPECT_EQ(class_value(".yrd", ""), sz(kClass));
  EXPECT_EQ(class_value(".yrd", "Content Type"), sz(kType));
  EXPECT_EQ(class_value("MIME\\Database\\Content Type\\application/x-yrl", "Extension"),
            std::nullopt);
  EXPECT_EQ(class_value("Yrl.Drawing\\shell\\open\\command", ""), sz("old command"));
  EXPECT_EQ(class_value(kClass, ""), std::nullopt);  // described together with the command
  EXPECT_FALSE(class_key_exists("Yrl.Drawing\\DefaultIcon"));  // no icon given
}

TEST_F(MimeRegistration, WithoutExtensionsNoContentTypeKeyIsMade) {
  // With no extensions there is no MIME key to make, but the class key and its description are
  // still written.
  EXPECT_EQ(vek::nt_insure_mime_type_registered(kType, kProgram, kDescription, kClass, nullptr,
                                                nullptr, 0),
            0);
  EXPECT_FALSE(class_key_exists("MIME\\Database\\Content Type\\application/x-yrl"));
  EXPECT_EQ(class_value(kClass, ""), sz(kDescription));
}

TEST_F(MimeRegistration, BadInputAndFailedWritesGive355) {
  // Count 2 with a null second entry.
  const char* const with_null[] = {"yrl", nullptr};
  const std::string long_name(600, 'n');
  struct Case {
    const char* what;
    const char* content_type;
    const char* program;
    const char* class_name;
    const char* const* extensions;
    int count;
  };
  // Each case must return 355: a null required string or extension list, a null extension within
  // the count, a 600-character class key name, or a key name with an empty path component.
  const Case cases[] = {
      {"no content type", nullptr, kProgram, kClass, kExtensions, 2},
      {"no program", kType, nullptr, kClass, kExtensions, 2},
      {"no class", kType, kProgram, nullptr, kExtensions, 2},
      {"no extension list", kType, kProgram, kClass, nullptr, 2},
      {"null extension", kType, kProgram, kClass, with_null, 2},
      {"key too long", kType, kProgram, long_name.c_str(), kExtensions, 0},
      {"key the registry refuses", kType, kProgram, "Yrl\\\\Drawing", kExtensions, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case runs against a reset test registry.
    w32::registry_testing_reset();
    EXPECT_EQ(vek::nt_insure_mime_type_registered(c.content_type, c.program, kDescription,
                                                  c.class_name, nullptr, c.extensions,
                                                  c.count),
              355);
  }
}

}  // namespace

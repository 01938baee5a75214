// The local parameter, string and argument functions of the toolkit API.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "host/util/host_arrays.h"
#include "runtime/text/lang.h"
#include "runtime/text/wstring.h"
#include "tests/support/console_capture.h"
#include "tests/toolkit/local/record_bytes.h"
#include "tests/toolkit/toolkit_test.h"
#include "toolkit/api/app_api.h"
#include "toolkit/local/local_param.h"

namespace {

// Adds nothing to yrltest::ToolkitTest; ArgumentTest and SimprepVisitTest below derive from it and
// add their own setup.
class LocalParamTest : public yrltest::ToolkitTest {};

// ---- Strings

TEST_F(LocalParamTest, StringToWstringConvertsByTheCurrentLanguage) {
  VynWchar target[32];
  // The converter returns its target pointer, so a caller can nest the call; plain ASCII comes
  // through unit for unit.
  EXPECT_EQ(VynStringToWstring(target, "yrlform_msg.txt"), target);
  EXPECT_EQ(vek::wscmp(target, u"yrlform_msg.txt"), 0);
  // English: byte 128 is the euro sign, other bytes the character of the same code.
  EXPECT_EQ(VynStringToWstring(target, "a\x80\xe9"), target);
  EXPECT_EQ(vek::wscmp(target, u"a\u20ac\u00e9"), 0);
  // An empty source still writes a terminator, so target[0] is zero rather than a unit left over
  // from the previous conversion.
  EXPECT_EQ(VynStringToWstring(target, ""), target);
  EXPECT_EQ(target[0], 0);
}

TEST_F(LocalParamTest, StringToWstringWithANullTargetConvertsNothing) {
  yrltest::ConsoleCapture console;
  // A null target yields null before the source is looked at, so even a null source then prints
  // nothing, unlike the null-source case below.
  EXPECT_EQ(VynStringToWstring(nullptr, "text"), nullptr);
  EXPECT_EQ(VynStringToWstring(nullptr, nullptr), nullptr);
  EXPECT_EQ(console.out() + console.err(), "");
}

TEST_F(LocalParamTest, StringToWstringOfANullSourceIsReportedAndEmpty) {
  yrltest::ConsoleCapture console;
  // The target is prefilled with non-zero units so that target[0] being zero proves the call wrote
  // the terminator itself.
  VynWchar target[4] = {u'x', u'y', 0, 0};
  // With a null source the target is still returned, emptied, and the problem goes to the console
  // as an "Illegal NULL pointer" message.
  EXPECT_EQ(VynStringToWstring(target, nullptr), target);
  EXPECT_EQ(target[0], 0);
  EXPECT_NE((console.out() + console.err()).find("Illegal NULL pointer"), std::string::npos);
}

TEST_F(LocalParamTest, WstringToStringIsTheInverseAndRefusesANullTarget) {
  char target[32];
  // Runs the mapping of the first test backwards: the euro sign becomes byte 0x80 and U+00E9
  // becomes byte 0xE9, with the ASCII tail unchanged.
  EXPECT_EQ(VynWstringToString(target, u"a\u20ac\u00e9.prt"), target);
  EXPECT_STREQ(target, "a\x80\xe9.prt");
  // Capture starts only after the good conversion, so the empty-output check covers just the
  // null-target call.
  yrltest::ConsoleCapture console;
  EXPECT_EQ(VynWstringToString(nullptr, u"text"), nullptr);
  EXPECT_EQ(console.out() + console.err(), "");
}

TEST_F(LocalParamTest, WcharSizeVerifyAcceptsOnlyTwoAndAlwaysReportsTwo) {
  struct Case {
    int size;
    VynError status;
  };
  // Only a size of 2 passes with status 0; sizes 4, 1 and 0 each give -1.
  for (const Case& c : {Case{2, 0}, Case{4, -1}, Case{1, -1}, Case{0, -1}}) {
    // Starts at -7 so that reading 2 afterwards shows the call wrote it, and wrote 2 even when the
    // size was refused.
    int reported = -7;
    EXPECT_EQ(VynWcharSizeVerify(c.size, &reported), c.status) << c.size;
    EXPECT_EQ(reported, 2);
  }
  // A null out-pointer is tolerated, and the status still follows the size alone.
  EXPECT_EQ(VynWcharSizeVerify(2, nullptr), 0);
  EXPECT_EQ(VynWcharSizeVerify(4, nullptr), -1);
}

// ---- Parameter values

TEST_F(LocalParamTest, ParamvalueKeepsEachTypesValue) {
  // Every byte starts as 0xAB, so bytes the setter does not write can be spotted later.
  VynParamvalue record = yrltest::filled<VynParamvalue>();
  double d = -2.75;
  ASSERT_EQ(VynParamvalueSet(&record, &d, VYN_PARAM_DOUBLE), 0);
  int type = 0;
  EXPECT_EQ(VynParamvalueTypeGet(&record, &type), 0);
  EXPECT_EQ(type, VYN_PARAM_DOUBLE);
  double d_out = 0;
  EXPECT_EQ(VynParamvalueValueGet(&record, VYN_PARAM_DOUBLE, &d_out), 0);
  EXPECT_EQ(d_out, d);

  // Integer and ID values both travel as int; each round trip also rewrites the type field, which
  // is checked directly on the record.
  for (int int_type : {VYN_PARAM_INTEGER, VYN_PARAM_ID}) {
    int i = -123456, i_out = 0;
    ASSERT_EQ(VynParamvalueValueSet(&record, &i, int_type), 0);
    EXPECT_EQ(record.type, int_type);
    EXPECT_EQ(VynParamvalueValueGet(&record, int_type, &i_out), 0);
    EXPECT_EQ(i_out, i);
  }

  // The boolean is 16 bits: the bytes behind it are neither written nor read.
  record = yrltest::filled<VynParamvalue>();
  short b = 1;
  ASSERT_EQ(VynParamvalueSet(&record, &b, VYN_PARAM_BOOLEAN), 0);
  // Byte 2 of the value is the first byte past the 16-bit boolean and keeps the fill, so only two
  // bytes were written.
  EXPECT_EQ(reinterpret_cast<unsigned char*>(&record.value)[2], 0xAB);
  // Starts at -1 (0xFFFFFFFF); on a little-endian host the getter fills only the low half, giving
  // 0xFFFF0001, so the low 16 bits read 1 and a shift by 16 still gives -1.
  int wide_out = -1;
  EXPECT_EQ(VynParamvalueValueGet(&record, VYN_PARAM_BOOLEAN, &wide_out), 0);
  EXPECT_EQ(wide_out & 0xFFFF, 1);
  EXPECT_EQ(wide_out >> 16, -1);

  // Sized like the record's string field, the largest string a getter can hand back with its
  // terminator.
  VynWchar text[VYN_PARAM_STRING_SIZE];
  // The CJK character is kept as one 16-bit unit, so the string is stored as wide text with no
  // narrowing.
  ASSERT_EQ(VynParamvalueSet(&record, u"Thick\u4e2d", VYN_PARAM_STRING), 0);
  EXPECT_EQ(VynParamvalueValueGet(&record, VYN_PARAM_STRING, text), 0);
  EXPECT_EQ(std::u16string(text), u"Thick\u4e2d");
}

// A caller may hand the record's own value field back in, as the source or the target.
TEST_F(LocalParamTest, ParamvalueOwnValueFieldAsSourceOrTarget) {
  VynParamvalue record = yrltest::filled<VynParamvalue>();
  double d = 4.5;
  ASSERT_EQ(VynParamvalueSet(&record, &d, VYN_PARAM_DOUBLE), 0);
  // Setting from the record's own value field must leave it intact, so the double is still 4.5
  // afterwards.
  EXPECT_EQ(VynParamvalueSet(&record, &record.value, VYN_PARAM_DOUBLE), 0);
  // Likewise the getter may write straight into the field it reads from.
  EXPECT_EQ(VynParamvalueValueGet(&record, VYN_PARAM_DOUBLE, &record.value), 0);
  EXPECT_EQ(record.value.as_double, 4.5);
  ASSERT_EQ(VynParamvalueSet(&record, u"Depth", VYN_PARAM_STRING), 0);
  // The string case repeats the same aliasing, with the array field itself as the source and then
  // as the target.
  EXPECT_EQ(VynParamvalueSet(&record, record.value.as_string, VYN_PARAM_STRING), 0);
  EXPECT_EQ(VynParamvalueValueGet(&record, VYN_PARAM_STRING, record.value.as_string), 0);
  EXPECT_EQ(std::u16string(record.value.as_string), u"Depth");
}

TEST_F(LocalParamTest, ParamvalueVoidStoresOnlyTheType) {
  VynParamvalue record = yrltest::filled<VynParamvalue>();
  VynParamvalue before = record;
  // A void value needs no source, so nullptr is accepted and only the type changes.
  EXPECT_EQ(VynParamvalueSet(&record, nullptr, VYN_PARAM_VOID), 0);
  EXPECT_EQ(record.type, VYN_PARAM_VOID);
  // Compares the value bytes with the copy taken before, so any write into the union would show.
  EXPECT_EQ(std::memcmp(&record.value, &before.value, sizeof record.value), 0);
  int out = 5;
  // Getting a void value succeeds but writes nothing, so out keeps its 5.
  EXPECT_EQ(VynParamvalueValueGet(&record, VYN_PARAM_VOID, &out), 0);
  EXPECT_EQ(out, 5);
}

TEST_F(LocalParamTest, ParamvalueSetRefusesBadInputsAndLeavesTheRecordAlone) {
  int i = 3;
  struct Case {
    const char* what;
    const void* value;
    int type;
  };
  // fits is SIZE-1 units, so with its terminator it fills the field exactly; too_long needs one
  // unit more than the field holds and must be refused.
  std::u16string fits = yrltest::repeat(u'x', VYN_PARAM_STRING_SIZE - 1);
  std::u16string too_long = yrltest::repeat(u'x', VYN_PARAM_STRING_SIZE);
  // An unknown type (55, and 0), a null source for a number or a string, and an overlong string
  // all give -2.
  for (const Case& c : {Case{"unknown type 55", &i, 55}, Case{"type 0", &i, 0},
                        Case{"null value", nullptr, VYN_PARAM_INTEGER},
                        Case{"null string", nullptr, VYN_PARAM_STRING},
                        Case{"string over the record", too_long.c_str(), VYN_PARAM_STRING}}) {
    VynParamvalue record = yrltest::filled<VynParamvalue>();
    VynParamvalue before = record;
    EXPECT_EQ(VynParamvalueSet(&record, c.value, c.type), -2) << c.what;
    // A refused set leaves every byte of the record as it was, type included.
    EXPECT_TRUE(yrltest::same_bytes(record, before)) << c.what;
  }
  // A null record is refused the same way.
  EXPECT_EQ(VynParamvalueSet(nullptr, &i, VYN_PARAM_INTEGER), -2);

  // The longest string that fits comes back whole, with its terminator.
  VynParamvalue record = yrltest::filled<VynParamvalue>();
  // The boundary case: SIZE-1 characters are accepted and come back unshortened.
  ASSERT_EQ(VynParamvalueSet(&record, fits.c_str(), VYN_PARAM_STRING), 0);
  VynWchar text[VYN_PARAM_STRING_SIZE];
  EXPECT_EQ(VynParamvalueValueGet(&record, VYN_PARAM_STRING, text), 0);
  EXPECT_EQ(std::u16string(text), fits);
}

TEST_F(LocalParamTest, ParamvalueGetRefusesAnotherTypeAndNulls) {
  VynParamvalue record = yrltest::filled<VynParamvalue>();
  int id = 12;
  ASSERT_EQ(VynParamvalueSet(&record, &id, VYN_PARAM_ID), 0);
  int out = -1;
  // The stored type is ID, so asking for INTEGER fails with -2 even though both are ints, and out
  // keeps -1.
  EXPECT_EQ(VynParamvalueValueGet(&record, VYN_PARAM_INTEGER, &out), -2);
  EXPECT_EQ(out, -1);
  // A null record, a null target and a null type pointer each give -2.
  EXPECT_EQ(VynParamvalueValueGet(nullptr, VYN_PARAM_ID, &out), -2);
  EXPECT_EQ(VynParamvalueValueGet(&record, VYN_PARAM_ID, nullptr), -2);
  EXPECT_EQ(VynParamvalueTypeGet(nullptr, &out), -2);
  EXPECT_EQ(VynParamvalueTypeGet(&record, nullptr), -2);
}

TEST_F(LocalParamTest, ParamvalueStringFilledWithoutTerminatorComesOutCut) {
  // As a host might leave it: every unit of the value used.
  VynParamvalue record = yrltest::filled<VynParamvalue>();
  record.type = VYN_PARAM_STRING;
  // The whole field is overwritten with 'q', terminator slot included.
  for (VynWchar& c : record.value.as_string) c = u'q';
  VynWchar text[VYN_PARAM_STRING_SIZE];
  EXPECT_EQ(VynParamvalueValueGet(&record, VYN_PARAM_STRING, text), 0);
  // The getter stops one unit short of the field and adds its own terminator, so the last 'q' is
  // dropped.
  EXPECT_EQ(std::u16string(text), yrltest::repeat(u'q', VYN_PARAM_STRING_SIZE - 1));
}

// ---- Labelled arguments

class ArgumentTest : public LocalParamTest {
 protected:
  // The table is bound before the array is made, and the array starts with no rows, each row the
  // size of VynArgument.
  void SetUp() override {
    LocalParamTest::SetUp();
    bind_table();
    arguments = yrlhost::host_array_make(0, sizeof(VynArgument));
  }
  // Frees the array before the base teardown, the reverse of the order in SetUp.
  void TearDown() override {
    VynArrayFree(&arguments);
    LocalParamTest::TearDown();
  }
  // Adds one row whose label is the given text and whose value bytes all equal tag, so any byte of
  // a found value names the row.
  void add(const std::u16string& label, unsigned char tag) {
    VynArgument row;
    std::memset(&row, 0, sizeof row);
    // Copies at most 32 units, 2 bytes each, into the zeroed row; a 32-unit label fills the field
    // and has no terminator.
    std::memcpy(row.label, label.data(), std::min(label.size(), std::size_t{32}) * 2);
    std::memset(row.value.bytes, tag, sizeof row.value.bytes);
    // Each call adds exactly one row.
    ASSERT_EQ(VynArrayObjectAdd(&arguments, -1, 1, &row), 0);
  }
  VynArray arguments = nullptr;
};

TEST_F(ArgumentTest, FindsTheFirstRowWithTheLabelExactly) {
  // Two rows share the label "Angle"; the lookup must return the first, tagged 2, not the later
  // one tagged 3.
  add(u"DEPTH", 1);
  add(u"Angle", 2);
  add(u"Angle", 3);
  add(yrltest::repeat(u'L', 32), 4);  // a label that fills its field, without terminator
  VynArgvalue value;
  EXPECT_EQ(VynArgumentByLabelGet(arguments, u"Angle", &value), 0);
  EXPECT_EQ(value.bytes[0], 2);
  // Checking byte 15 as well as byte 0 shows the value is copied beyond its first byte.
  EXPECT_EQ(value.bytes[15], 2);
  EXPECT_EQ(VynArgumentByLabelGet(arguments, u"DEPTH", &value), 0);
  EXPECT_EQ(value.bytes[0], 1);
  // A 32-unit query matches the unterminated 32-unit label, so the comparison is bounded by the
  // field width.
  EXPECT_EQ(VynArgumentByLabelGet(arguments, yrltest::repeat(u'L', 32).c_str(), &value), 0);
  EXPECT_EQ(value.bytes[0], 4);

  // value is filled with 9 so that a failed lookup that wrote anything would show.
  std::memset(&value, 9, sizeof value);
  // A case change, a prefix, a longer label, and 31 or 33 'L's: none is an exact match, so each
  // gives -4.
  for (const std::u16string& label :
       {std::u16string(u"depth"), std::u16string(u"Ang"), std::u16string(u"Angles"),
        yrltest::repeat(u'L', 31), yrltest::repeat(u'L', 33)}) {
    EXPECT_EQ(VynArgumentByLabelGet(arguments, label.c_str(), &value), -4);
  }
  EXPECT_EQ(value.bytes[0], 9);
}

TEST_F(ArgumentTest, AnArrayTheHostDoesNotKnowOrNullsAreBadInputs) {
  add(u"A", 1);
  VynArgvalue value;
  // A zeroed plain array has the right element type but was not made by the host, and is refused
  // with -2.
  VynArgument not_a_host_array[1] = {};
  EXPECT_EQ(VynArgumentByLabelGet(not_a_host_array, u"A", &value), -2);
  // A null array, a null label and a null output each give -2.
  EXPECT_EQ(VynArgumentByLabelGet(nullptr, u"A", &value), -2);
  EXPECT_EQ(VynArgumentByLabelGet(arguments, nullptr, &value), -2);
  EXPECT_EQ(VynArgumentByLabelGet(arguments, u"A", nullptr), -2);
}

// ---- Simplified representations

TEST_F(LocalParamTest, SimprepActionInitClearsAndCopiesTheData) {
  // The values 1 to 120 are all non-zero, so the cleared case below can be told apart.
  unsigned char data[120];
  for (int i = 0; i < 120; ++i) data[i] = static_cast<unsigned char>(i + 1);
  VynSimprepAction action = yrltest::filled<VynSimprepAction>();
  // The type is stored and all 120 data bytes are copied.
  EXPECT_EQ(VynSimprepActionInit(6, data, &action), 0);
  EXPECT_EQ(action.type, 6);
  EXPECT_EQ(std::memcmp(action.data, data, 120), 0);

  action = yrltest::filled<VynSimprepAction>();
  // With no data the 120 bytes are cleared to zero over the 0xAB fill; the first and last bytes
  // are checked.
  EXPECT_EQ(VynSimprepActionInit(2, nullptr, &action), 0);
  EXPECT_EQ(action.type, 2);
  EXPECT_EQ(action.data[0], 0);
  EXPECT_EQ(action.data[119], 0);
  // A null action gives -2.
  EXPECT_EQ(VynSimprepActionInit(2, data, nullptr), -2);
}

TEST_F(LocalParamTest, SimprepNamesAreCutToThirtyOneCharactersAndAlwaysTerminated) {
  struct Case {
    std::u16string given;
    std::u16string kept;
  };
  // Empty, short, exactly 31, and 40 characters, the last cut to 31.
  for (const Case& c : {Case{u"", u""}, Case{u"LIGHT", u"LIGHT"},
                        Case{yrltest::repeat(u'a', 31), yrltest::repeat(u'a', 31)},
                        Case{yrltest::repeat(u'b', 40), yrltest::repeat(u'b', 31)}}) {
    VynSimprepdata data = yrltest::filled<VynSimprepdata>();
    EXPECT_EQ(VynSimprepdataNameSet(&data, c.given.c_str()), 0);
    EXPECT_EQ(std::u16string(data.name), c.kept);
    // Every unit from the end of the kept name up to 32 must be zero, so the field is padded with
    // zeros, not just terminated.
    for (std::size_t i = c.kept.size(); i < 32; ++i) EXPECT_EQ(data.name[i], 0) << i;

    VynName out;
    // The output is prefilled with 0xAB so that out[31] being zero proves the getter terminates
    // it.
    std::memset(out, 0xAB, sizeof out);
    EXPECT_EQ(VynSimprepdataNameGet(&data, out), 0);
    EXPECT_EQ(std::u16string(out), c.kept);
    EXPECT_EQ(out[31], 0);
  }
  // A name the host filled to the last unit still comes out terminated.
  VynSimprepdata data = yrltest::filled<VynSimprepdata>();
  // All 32 units are 'z' with no terminator, yet the getter returns 31 'z's and a terminator.
  for (VynWchar& c : data.name) c = u'z';
  VynName out;
  EXPECT_EQ(VynSimprepdataNameGet(&data, out), 0);
  EXPECT_EQ(std::u16string(out), yrltest::repeat(u'z', 31));

  // Each null argument to either accessor gives -2.
  EXPECT_EQ(VynSimprepdataNameGet(nullptr, out), -2);
  EXPECT_EQ(VynSimprepdataNameGet(&data, nullptr), -2);
  EXPECT_EQ(VynSimprepdataNameSet(nullptr, u"x"), -2);
  EXPECT_EQ(VynSimprepdataNameSet(&data, nullptr), -2);
}

TEST_F(LocalParamTest, SimprepFlagsAreKeptAndTheOutputsPresetOnFailure) {
  VynSimprepdata data = yrltest::filled<VynSimprepdata>();
  // Both flags are set to 1 and read back as 1; the outputs start at 5 so the reads are seen to
  // write.
  EXPECT_EQ(VynSimprepdataTmpvalSet(&data, 1), 0);
  EXPECT_EQ(VynSimprepdataDefltSet(&data, 1), 0);
  int temporary = 5, is_default = 5;
  EXPECT_EQ(VynSimprepdataTmpvalGet(&data, &temporary), 0);
  EXPECT_EQ(VynSimprepdataDefltGet(&data, &is_default), 0);
  EXPECT_EQ(temporary, 1);
  EXPECT_EQ(is_default, 1);

  // A failing getter still writes its output: the temporary flag gets -1 and the default flag gets
  // 0.
  EXPECT_EQ(VynSimprepdataTmpvalGet(nullptr, &temporary), -2);
  EXPECT_EQ(temporary, -1);
  EXPECT_EQ(VynSimprepdataDefltGet(nullptr, &is_default), -2);
  EXPECT_EQ(is_default, 0);
  EXPECT_EQ(VynSimprepdataTmpvalSet(nullptr, 1), -2);
  EXPECT_EQ(VynSimprepdataDefltSet(nullptr, 1), -2);
  // Null output pointers are refused.
  EXPECT_EQ(VynSimprepdataTmpvalGet(&data, nullptr), -2);
  EXPECT_EQ(VynSimprepdataDefltGet(&data, nullptr), -2);
}

// Re-initialising from the record's own fields keeps them.
TEST_F(LocalParamTest, SimprepInitsFromTheirOwnFieldsKeepThem) {
  VynSimprepAction action;
  unsigned char data[120];
  // Bytes 200 down to 81, none zero, so a cleared or partial copy would show.
  for (int i = 0; i < 120; ++i) data[i] = static_cast<unsigned char>(200 - i);
  ASSERT_EQ(VynSimprepActionInit(3, data, &action), 0);
  // Source and destination are the same buffer; the data survives and only the type changes to 4.
  EXPECT_EQ(VynSimprepActionInit(4, action.data, &action), 0);
  EXPECT_EQ(action.type, 4);
  EXPECT_EQ(std::memcmp(action.data, data, sizeof data), 0);

  VynSimprepdataitem item;
  const int ids[] = {41, 42};
  ASSERT_EQ(VynSimprepdataitemInit(ids, 2, 7, &action, &item), 0);
  // Every input is a field of item itself: path ids, path size and action; only the feature id
  // changes, to 9.
  EXPECT_EQ(VynSimprepdataitemInit(item.path_ids, item.path_size, 9, &item.action, &item), 0);
  EXPECT_EQ(item.path_size, 2);
  EXPECT_EQ(item.path_ids[0], 41);
  EXPECT_EQ(item.path_ids[1], 42);
  EXPECT_EQ(item.feature_id, 9);
  EXPECT_EQ(item.action.type, 4);
  EXPECT_EQ(std::memcmp(item.action.data, data, sizeof data), 0);
}

TEST_F(LocalParamTest, SimprepdataitemInitChecksThePathAndCopiesOnlyItsIds) {
  VynSimprepAction action;
  ASSERT_EQ(VynSimprepActionInit(3, nullptr, &action), 0);
  // Exactly as many ids as the size says are read (the sanitizer sees any more).
  std::vector<int> ids = {41, 42, 43};
  // full holds 25 ids, 100 to 124, the most a path may carry.
  std::vector<int> full(25);
  for (int i = 0; i < 25; ++i) full[static_cast<std::size_t>(i)] = 100 + i;
  struct Case {
    const char* what;
    const int* ids;
    int size;
    int feature;
    VynError status;
    int stored_size;
    int stored_ids;
  };
  // Accepted: 0 to 25 ids, size -1 with a feature id (ids ignored, size kept as -1), and a
  // positive size without ids (stored as 0). Refused with -2: size 26, size -1 with feature -1,
  // and sizes below -1.
  const Case cases[] = {
      {"three ids", ids.data(), 3, 7, 0, 3, 3},
      {"twenty-five ids", full.data(), 25, 7, 0, 25, 25},
      {"no path, a feature", nullptr, -1, 12, 0, -1, 0},
      {"ids with size -1", ids.data(), -1, 12, 0, -1, 0},
      {"size without ids", nullptr, 5, 7, 0, 0, 0},
      {"empty path", ids.data(), 0, -1, 0, 0, 0},
      {"size 26", full.data(), 26, 7, -2, 0, 0},
      {"size -1 without feature", nullptr, -1, -1, -2, 0, 0},
      {"size -2", ids.data(), -2, 7, -2, 0, 0},
      {"size -5 without ids", nullptr, -5, 7, -2, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh 0xAB-filled item per case, so refused cases can be checked byte for byte.
    VynSimprepdataitem item = yrltest::filled<VynSimprepdataitem>();
    VynSimprepdataitem before = item;
    ASSERT_EQ(VynSimprepdataitemInit(c.ids, c.size, c.feature, &action, &item), c.status);
    // With a null item the status matches the case, so a missing item is no error here, unlike a
    // missing action.
    EXPECT_EQ(VynSimprepdataitemInit(c.ids, c.size, c.feature, &action, nullptr), c.status);
    if (c.status != 0) {
      EXPECT_TRUE(yrltest::same_bytes(item, before));
      continue;
    }
    EXPECT_EQ(item.path_size, c.stored_size);
    // All 25 slots are checked: the first stored_ids hold the given ids and the rest are zero.
    for (int i = 0; i < 25; ++i)
      EXPECT_EQ(item.path_ids[i], i < c.stored_ids ? c.ids[i] : 0) << i;
    EXPECT_EQ(item.feature_id, c.feature);
    // The action is copied whole into the item.
    EXPECT_TRUE(yrltest::same_bytes(item.action, action));
  }
  VynSimprepdataitem item;
  // A null action is refused even with a valid path.
  EXPECT_EQ(VynSimprepdataitemInit(ids.data(), 3, 7, nullptr, &item), -2);
}

// Visit recorders: the items seen, and what the filter and the action answer.
struct VisitLog {
  // Feature ids passed to the filter, in call order.
  std::vector<int> filtered;
  std::vector<int> visited;
  // The status the action was handed for each item it saw.
  std::vector<VynError> filter_statuses;
  // What record_filter returns for every item.
  VynError filter_answer = 0;
  int stop_at = -1;  // feature id at which the action answers -5
};

// Logs the item's feature id and answers the same status for every item.
VynError record_filter(void* item, void* data) {
  auto* log = static_cast<VisitLog*>(data);
  log->filtered.push_back(static_cast<VynSimprepdataitem*>(item)->feature_id);
  return log->filter_answer;
}

// Logs the id and the filter status it was given, and answers VYN_TK_E_FOUND only for the item
// whose id equals stop_at.
VynError record_action(void* item, VynError filter_status, void* data) {
  auto* log = static_cast<VisitLog*>(data);
  int id = static_cast<VynSimprepdataitem*>(item)->feature_id;
  log->visited.push_back(id);
  log->filter_statuses.push_back(filter_status);
  return id == log->stop_at ? VYN_TK_E_FOUND : 0;
}

class SimprepVisitTest : public LocalParamTest {
 protected:
  void SetUp() override {
    LocalParamTest::SetUp();
    bind_table();
    // The record is zeroed before the item array is attached; TearDown frees only the array.
    std::memset(&data, 0, sizeof data);
    data.items = yrlhost::host_array_make(0, sizeof(VynSimprepdataitem));
    VynSimprepAction action;
    // One action, type 1 with cleared data, is copied into every item.
    VynSimprepActionInit(1, nullptr, &action);
    for (int id : {10, 20, 30}) {
      VynSimprepdataitem item;
      // Size -1 with no ids is accepted because each item has a feature id: 10, 20 and 30, added
      // in that order.
      ASSERT_EQ(VynSimprepdataitemInit(nullptr, -1, id, &action, &item), 0);
      ASSERT_EQ(VynArrayObjectAdd(&data.items, -1, 1, &item), 0);
    }
  }
  void TearDown() override {
    VynArrayFree(&data.items);
    LocalParamTest::TearDown();
  }
  VynSimprepdata data;
  VisitLog log;
};

TEST_F(SimprepVisitTest, VisitsEveryItemInOrder) {
  // Filter and action each see all three items in array order, and the visit returns 0.
  EXPECT_EQ(VynSimprepdataitemsVisit(&data, record_filter, record_action, &log), 0);
  EXPECT_EQ(log.filtered, std::vector<int>({10, 20, 30}));
  EXPECT_EQ(log.visited, std::vector<int>({10, 20, 30}));
  log = VisitLog();
  // A null filter lets the action see every item; with neither callback the visit still succeeds.
  EXPECT_EQ(VynSimprepdataitemsVisit(&data, nullptr, record_action, &log), 0);
  EXPECT_EQ(log.visited, std::vector<int>({10, 20, 30}));
  EXPECT_EQ(VynSimprepdataitemsVisit(&data, nullptr, nullptr, &log), 0);
}

TEST_F(SimprepVisitTest, AFilterThatSkipsEverythingCallsNoAction) {
  // A filter answering VYN_TK_CONTINUE skips the action for that item but the visit goes on, so
  // all three are filtered and none visited.
  log.filter_answer = VYN_TK_CONTINUE;
  EXPECT_EQ(VynSimprepdataitemsVisit(&data, record_filter, record_action, &log), 0);
  EXPECT_EQ(log.filtered.size(), 3u);
  EXPECT_TRUE(log.visited.empty());
}

TEST_F(SimprepVisitTest, TheFirstNonzeroStatusEndsTheVisit) {
  // The action's VYN_TK_E_FOUND for id 20 ends the visit and is returned; item 30 is never
  // reached.
  log.stop_at = 20;
  EXPECT_EQ(VynSimprepdataitemsVisit(&data, record_filter, record_action, &log), VYN_TK_E_FOUND);
  EXPECT_EQ(log.visited, std::vector<int>({10, 20}));

  // A filter's other status goes to the action, which has the last word on it.
  log = VisitLog();
  // Every filter answer of -1 reaches the action, whose 0 lets the visit continue to the end.
  log.filter_answer = -1;
  EXPECT_EQ(VynSimprepdataitemsVisit(&data, record_filter, record_action, &log), 0);
  EXPECT_EQ(log.filter_statuses, std::vector<VynError>({-1, -1, -1}));
  // Without an action it ends the visit.
  log = VisitLog();
  log.filter_answer = -1;
  // With no action the filter's -1 is returned after the first item.
  EXPECT_EQ(VynSimprepdataitemsVisit(&data, record_filter, nullptr, &log), -1);
  EXPECT_EQ(log.filtered, std::vector<int>({10}));
}

TEST_F(SimprepVisitTest, AnItemArrayTheHostCannotSizeEndsTheVisitWithItsStatus) {
  VynSimprepdata bad = data;
  VynSimprepdataitem plain[1] = {};
  // A plain array the host did not make cannot be sized, so the visit returns -2.
  bad.items = plain;
  EXPECT_EQ(VynSimprepdataitemsVisit(&bad, record_filter, record_action, &log), -2);
  // Makes the host's size call answer -4; the visit passes that status back before calling the
  // filter.
  yrlhost::call_log_set_result("VynArraySizeGet_v", -4);
  EXPECT_EQ(VynSimprepdataitemsVisit(&data, record_filter, record_action, &log), -4);
  EXPECT_TRUE(log.filtered.empty());
  // A null record gives -2.
  EXPECT_EQ(VynSimprepdataitemsVisit(nullptr, record_filter, record_action, &log), -2);
}

// ---- Rules

TEST_F(LocalParamTest, RuleInitNameTakesUpToThirtyCharacters) {
  // Thirty characters is the longest name accepted.
  std::u16string thirty = yrltest::repeat(u'n', 30);
  VynRule rule = yrltest::filled<VynRule>();
  EXPECT_EQ(VynRuleInitName(thirty.c_str(), &rule), 0);
  EXPECT_EQ(rule.type, VYN_RULE_NAME);
  EXPECT_EQ(std::u16string(rule.data.name), thirty);

  // 31, 32 and 200 characters are all refused with -2, and the rule stays byte for byte as filled.
  for (int length : {31, 32, 200}) {
    std::u16string name = yrltest::repeat(u'n', length);
    VynRule untouched = yrltest::filled<VynRule>();
    EXPECT_EQ(VynRuleInitName(name.c_str(), &untouched), -2) << length;
    EXPECT_TRUE(yrltest::same_bytes(untouched, yrltest::filled<VynRule>()));
  }
  EXPECT_EQ(VynRuleInitName(nullptr, &rule), -2);
  // With a null rule a good name still returns 0, whereas the null name above is refused.
  EXPECT_EQ(VynRuleInitName(u"ok", nullptr), 0);
}

TEST_F(LocalParamTest, RuleInitCopiesEachKindsBytes) {
  // The whole handle, high bits included.
  auto expression = reinterpret_cast<VynExpression>(static_cast<std::uintptr_t>(0x1234567890abcdefULL));
  VynRule rule = yrltest::filled<VynRule>();
  EXPECT_EQ(VynRuleInitExpr(expression, &rule), 0);
  EXPECT_EQ(rule.type, VYN_RULE_EXPR);
  EXPECT_EQ(rule.data.expression, expression);
  // A null expression is refused.
  EXPECT_EQ(VynRuleInitExpr(nullptr, &rule), -2);

  unsigned char bytes[32];
  // Counting up from 0x40, a distinct byte per position.
  for (int i = 0; i < 32; ++i) bytes[i] = static_cast<unsigned char>(0x40 + i);
  rule = yrltest::filled<VynRule>();
  // A distance rule copies all 32 bytes.
  EXPECT_EQ(VynRuleInitDist(bytes, &rule), 0);
  EXPECT_EQ(rule.type, VYN_RULE_DIST);
  EXPECT_EQ(std::memcmp(rule.data.distance, bytes, 32), 0);

  rule = yrltest::filled<VynRule>();
  EXPECT_EQ(VynRuleInitSize(bytes, &rule), 0);
  EXPECT_EQ(rule.type, VYN_RULE_SIZE);
  // A size rule copies only 16 bytes; byte 16 of the union keeps the 0xAB fill.
  EXPECT_EQ(std::memcmp(rule.data.size, bytes, 16), 0);
  EXPECT_EQ(reinterpret_cast<unsigned char*>(&rule.data)[16], 0xAB);

  EXPECT_EQ(VynRuleInitDist(nullptr, &rule), -2);
  EXPECT_EQ(VynRuleInitSize(nullptr, &rule), -2);
  // As with a name, a null rule is accepted by the distance initializer.
  EXPECT_EQ(VynRuleInitDist(bytes, nullptr), 0);
}

}  // namespace

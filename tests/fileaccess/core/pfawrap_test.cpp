// The stream methods over an inner handle: a location type whose slot holds another
// VynFile reads, writes and positions through it, forwards the rest to the inner
// handle's location, and answers without an inner handle.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fileaccess/core/pfainst.h"
#include "fileaccess/core/pfaloc.h"
#include "fileaccess/core/pfaname.h"
#include "tests/fileaccess/fileaccess_test.h"
#include "tests/support/console_capture.h"
#include "tests/support/temp_dir.h"

namespace {

using vek::VynFile;

// kWrap is the location type under test; kInner is the type whose methods SetUp replaces with
// recorders, so that forwarded calls can be seen.
constexpr int kWrap = vek::PFA_LOC_VAULTIX;
constexpr int kInner = vek::PFA_LOC_LIST;

// What the inner location's methods were called with.
std::vector<std::string> calls;

// Turns a pointer argument into text for the record, "null" when it is null, so that a copy passed
// a null second pointer records as "copy 1>2 buf null".
std::string text_of(const void* p) { return p ? static_cast<const char*>(p) : "null"; }

// Hands c back unchanged, so the test sees both the argument ('q' recorded as 113) and that the
// inner answer reaches the caller.
int rec_ungetc(VynFile*, void**, int c) {
  calls.push_back("ungetc " + std::to_string(c));
  return c;
}
int rec_fputs(VynFile*, void**, void* text) {
  calls.push_back("fputs " + text_of(text));
  return 0;
}
int rec_flush(VynFile*, void**) {
  calls.push_back("flush");
  return 0;
}
int rec_rewind(VynFile*, void**) {
  calls.push_back("rewind");
  return 0;
}
int rec_unwind(VynFile*, void**) {
  calls.push_back("unwind");
  return 0;
}
int rec_setbuf(VynFile*, void**, void* buffer) {
  calls.push_back("setbuf " + text_of(buffer));
  return 0;
}
// Records the pointer's text and the three ints in the order received, so passing buffer, 1, 2, 3
// must record "fseek buf 1 2 3".
int rec_fseek(VynFile*, void**, void* p, int a, int b, int c) {
  calls.push_back("fseek " + text_of(p) + " " + std::to_string(a) + " " + std::to_string(b) +
                  " " + std::to_string(c));
  return 0;
}
// Records the version of both handles, which recording_inner sets as a mark, so "copy 1>2" shows
// that the inner handles of both wrappers were passed and not the outer ones.
int rec_copy(VynFile* from, void**, VynFile* to, void**, void* a, void* b) {
  calls.push_back("copy " + std::to_string(from->version) + ">" + std::to_string(to->version) +
                  " " + text_of(a) + " " + text_of(b));
  return 0;
}

class PfaWrap : public yrltest::FileaccessTest {
 protected:
  // Each type's registrations sit between a setup call for that type and a setup call with 0,
  // first for kWrap's file functions, then for kInner's recorders.
  void SetUp() override {
    FileaccessTest::SetUp();
    // calls is a global that every test shares, so each test starts with it empty.
    calls.clear();
    VynFile* first = nullptr;
    // The handle is freed at once; only the side effect of allocating it is wanted.
    ASSERT_EQ(vek::pfa_alloc_vyn_file(&first), 0);  // registers the standard types
    vek::pfa_free_vyn_file(&first);
    ASSERT_EQ(vek::pfa_loc_register_setup(kWrap), 1);
    EXPECT_EQ(vek::pfawrap_register_file_funcs(kWrap), 1);
    ASSERT_EQ(vek::pfa_loc_register_setup(0), 1);
    ASSERT_EQ(vek::pfa_loc_register_setup(kInner), 1);
    using namespace vek;
    // Each recorder is registered with the call shape (FLI, FLP, FL, FLPIII, FLFLPP) that matches
    // the function type it is cast to.
    pfa_loc_method_register(kInner, PfaUngetc, PLM_CALL_FLI,
                            vek::as_method(static_cast<PfaLocFn_FLI>(rec_ungetc)));
    pfa_loc_method_register(kInner, PfaFputs, PLM_CALL_FLP,
                            vek::as_method(static_cast<PfaLocFn_FLP>(rec_fputs)));
    pfa_loc_method_register(kInner, PfaFlushFile, PLM_CALL_FL,
                            vek::as_method(static_cast<PfaLocFn_FL>(rec_flush)));
    pfa_loc_method_register(kInner, PfaRewindFile, PLM_CALL_FL,
                            vek::as_method(static_cast<PfaLocFn_FL>(rec_rewind)));
    pfa_loc_method_register(kInner, PfaUnwindFile, PLM_CALL_FL,
                            vek::as_method(static_cast<PfaLocFn_FL>(rec_unwind)));
    pfa_loc_method_register(kInner, PfaSetbuf, PLM_CALL_FLP,
                            vek::as_method(static_cast<PfaLocFn_FLP>(rec_setbuf)));
    pfa_loc_method_register(kInner, PfaFseek, PLM_CALL_FLPIII,
                            vek::as_method(static_cast<PfaLocFn_FLPIII>(rec_fseek)));
    pfa_loc_method_register(kInner, PfaCopyThruCookie, PLM_CALL_FLFLPP,
                            vek::as_method(static_cast<PfaLocFn_FLFLPP>(rec_copy)));
    ASSERT_EQ(vek::pfa_loc_register_setup(0), 1);
  }
  // The slot of each wrapping handle is emptied before its inner handle is disposed, so the outer
  // handle no longer points at freed memory when it is disposed. A test that nests a tracked
  // wrapper inside another must empty the outer slot itself, or the nested one would be disposed
  // twice.
  void TearDown() override {
    for (VynFile*& f : files_) {
      if (f && f->location_type == static_cast<unsigned>(kWrap)) {
        auto* inner = static_cast<VynFile*>(f->location_slot);
        f->location_slot = nullptr;
        vek::pfa_dispose(&inner);
      }
      vek::pfa_dispose(&f);
    }
    FileaccessTest::TearDown();
  }
  // A handle of the wrapping type over inner (may be null).
  VynFile* wrap(VynFile* inner) {
    VynFile* f = nullptr;
    EXPECT_EQ(vek::pfa_alloc_vyn_file(&f), 0);
    EXPECT_EQ(vek::pfa_put_location_type(f, kWrap), 0);
    // The slot is set directly with no check, which lets a test build a wrapper over nothing.
    f->location_slot = inner;
    files_.push_back(f);
    return f;
  }
  // Not added to files_: the wrapper holding it owns it, and TearDown disposes it through that
  // wrapper's slot.
  VynFile* recording_inner(int mark) {
    VynFile* f = nullptr;
    EXPECT_EQ(vek::pfa_alloc_vyn_file(&f), 0);
    EXPECT_EQ(vek::pfa_put_location_type(f, kInner), 0);
    f->version = static_cast<std::int16_t>(mark);
    return f;
  }
  std::vector<VynFile*> files_;
};

// Trace: writing 11 bytes leaves the position at 11. Setting it to 1 makes fgetc give 'e'. fgets
// then stops after the newline with "llo\n", the read takes the remaining 5 bytes "world", and a
// second read at the end answers PFA_E_QUIT.
TEST_F(PfaWrap, ReadsWritesAndPositionsGoThroughTheInnerStream) {
  yrltest::TempDir dir;
  std::string path = dir.file("inner.txt");
  // The file is made empty first because it is opened with "r+".
  yrltest::write_file(path, "");
  VynFile* inner = vek::pfa_fopen_file_vers(path.c_str(), "r+", vek::PFA_RULE_AS_NAMED);
  ASSERT_NE(inner, nullptr);
  VynFile* outer = wrap(inner);

  EXPECT_EQ(vek::pfaloc_call_FLPII(outer, vek::PfaWriteFile, const_cast<char*>("hello\nworld"),
                                   11, 0),
            0);
  long position = -1;
  EXPECT_EQ(vek::pfaloc_call_FLP(outer, vek::PfaGetFilePosition, &position), 0);
  EXPECT_EQ(position, 11);
  position = 1;
  EXPECT_EQ(vek::pfaloc_call_FLP(outer, vek::PfaSetFilePosition, &position), 0);
  EXPECT_EQ(vek::pfaloc_call_FL(outer, vek::PfaFgetc), 'e');
  char line[32];
  int count = 0;
  EXPECT_EQ(vek::pfaloc_call_FLPPI(outer, vek::PfaFgets, line, &count, sizeof line), 0);
  EXPECT_STREQ(line, "llo\n");
  char rest[32] = {};
  EXPECT_EQ(vek::pfaloc_call_FLPPI(outer, vek::PfaReadFile, rest, &count, sizeof rest), 0);
  EXPECT_EQ(std::string(rest, static_cast<size_t>(count)), "world");
  EXPECT_EQ(vek::pfaloc_call_FLPPI(outer, vek::PfaReadFile, rest, &count, sizeof rest),
            vek::PFA_E_QUIT);
  // A null position pointer is refused before anything reaches the inner stream.
  EXPECT_EQ(vek::pfaloc_call_FLP(outer, vek::PfaSetFilePosition, nullptr),
            vek::PFA_E_INVALID_INPUT);

  // Closing disposes of the inner handle and empties the slot.
  EXPECT_EQ(vek::pfaloc_call_FL(outer, vek::PfaCloseFile), 0);
  EXPECT_EQ(outer->location_slot, nullptr);
  // The disk holds the written bytes once the close has disposed of the inner handle.
  EXPECT_EQ(yrltest::read_file(path), "hello\nworld");
}

// Each forwarded call reaches the inner location's recorder exactly once and in order, and its
// answer comes back unchanged.
TEST_F(PfaWrap, TheOtherMethodsReachTheInnerHandlesLocation) {
  VynFile* outer = wrap(recording_inner(1));
  VynFile* other = wrap(recording_inner(2));
  char buffer[] = "buf";
  using namespace vek;
  EXPECT_EQ(pfaloc_call_FLI(outer, PfaUngetc, 'q'), 'q');
  EXPECT_EQ(pfaloc_call_FLP(outer, PfaFputs, const_cast<char*>("text")), 0);
  EXPECT_EQ(pfaloc_call_FL(outer, PfaFlushFile), 0);
  EXPECT_EQ(pfaloc_call_FL(outer, PfaRewindFile), 0);
  EXPECT_EQ(pfaloc_call_FL(outer, PfaUnwindFile), 0);
  EXPECT_EQ(pfaloc_call_FLP(outer, PfaSetbuf, buffer), 0);
  EXPECT_EQ(pfaloc_call_FLPIII(outer, PfaFseek, buffer, 1, 2, 3), 0);
  // The destination is another wrapper, so the copy must unwrap both sides: its inner handle is
  // the one marked 2.
  EXPECT_EQ(pfaloc_call_FLFLPP(outer, PfaCopyThruCookie, other, buffer, nullptr), 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"ungetc 113", "fputs text", "flush", "rewind",
                                             "unwind", "setbuf buf", "fseek buf 1 2 3",
                                             "copy 1>2 buf null"}));
}

// A copy between inner handles of different location types is refused as the layer's
// copy refuses it: the local file's method would read the other's slot as its stream.
TEST_F(PfaWrap, ACopyBetweenInnerHandlesOfDifferentLocationsIsRefused) {
  yrltest::TempDir dir;
  std::string from_path = dir.file("from.txt"), to_path = dir.file("to.txt");
  yrltest::write_file(from_path, "ab@@cd");
  // The source wraps a local file that holds ab@@cd; the copy is given "@@" and &end.
  VynFile* from = wrap(vek::pfa_fopen_file_vers(from_path.c_str(), "r", vek::PFA_RULE_AS_NAMED));
  VynFile* to_local = vek::pfa_fopen_file_vers(to_path.c_str(), "w", vek::PFA_RULE_AS_NAMED);
  ASSERT_NE(from->location_slot, nullptr);
  ASSERT_NE(to_local, nullptr);
  // The target's inner handle is itself a wrapping one, whose slot holds a handle.
  VynFile* to = wrap(wrap(to_local));
  // The refusal is checked in the console text, so reports are switched on before the capture
  // begins.
  show_serious_reports();
  yrltest::ConsoleCapture console;
  int end = -1;
  using namespace vek;
  EXPECT_EQ(pfaloc_call_FLFLPP(from, PfaCopyThruCookie, to, const_cast<char*>("@@"), &end),
            PFA_E_NOT_VALID);
  EXPECT_NE(console.out().find("tried to call with different locations 1 and " +
                               std::to_string(kWrap)),
            std::string::npos)
      << console.out();
  // Nor whatever the other slot's record holds: a handle with a short name, read as a
  // stream record, would hand the copy a stream address made of the name's bytes.
  VynFile* short_named = vek::pfa_alloc_file("C:\\ab\\c.txt");
  // A handle made from a name alone, never opened, wrapped twice like the first target.
  ASSERT_NE(short_named, nullptr);
  VynFile* over_short = wrap(wrap(short_named));
  EXPECT_EQ(pfaloc_call_FLFLPP(from, PfaCopyThruCookie, over_short, const_cast<char*>("@@"), &end),
            PFA_E_NOT_VALID);
  over_short->location_slot = nullptr;  // its inner handle is disposed on its own
  // Between two local files the copy goes through.
  VynFile* same = wrap(to_local);
  static_cast<VynFile*>(to->location_slot)->location_slot = nullptr;
  to->location_slot = nullptr;  // its inner handle is disposed on its own
  EXPECT_EQ(pfaloc_call_FLFLPP(from, PfaCopyThruCookie, same, const_cast<char*>("@@"), &end),
            PFA_E_NO_ERROR);
  // The copy stopped before the "@@" marker, so to.txt holds only "ab" once the close has disposed
  // of to_local.
  EXPECT_EQ(pfaloc_call_FL(same, PfaCloseFile), 0);
  EXPECT_EQ(yrltest::read_file(to_path), "ab");
}

// Every call is made while the array is built, on a wrapper with an empty slot. fgetc and ungetc
// answer -1, setbuf answers no error, and the rest answer invalid input.
TEST_F(PfaWrap, WithoutAnInnerHandleTheMethodsRefuse) {
  VynFile* empty = wrap(nullptr);
  VynFile* full = wrap(recording_inner(1));
  char buffer[16];
  int count = 0;
  long position = 0;
  using namespace vek;
  struct Case {
    const char* method;
    int answer;
    int expected;
  } cases[] = {
      {"close", pfaloc_call_FL(empty, PfaCloseFile), PFA_E_INVALID_INPUT},
      {"fgetc", pfaloc_call_FL(empty, PfaFgetc), -1},
      {"ungetc", pfaloc_call_FLI(empty, PfaUngetc, 'a'), -1},
      {"read", pfaloc_call_FLPPI(empty, PfaReadFile, buffer, &count, 16), PFA_E_INVALID_INPUT},
      {"fgets", pfaloc_call_FLPPI(empty, PfaFgets, buffer, &count, 16), PFA_E_INVALID_INPUT},
      {"write", pfaloc_call_FLPII(empty, PfaWriteFile, buffer, 1, 0), PFA_E_INVALID_INPUT},
      {"fputs", pfaloc_call_FLP(empty, PfaFputs, buffer), PFA_E_INVALID_INPUT},
      {"flush", pfaloc_call_FL(empty, PfaFlushFile), PFA_E_INVALID_INPUT},
      {"copy from", pfaloc_call_FLFLPP(empty, PfaCopyThruCookie, full, nullptr, nullptr),
       PFA_E_INVALID_INPUT},
      {"copy to", pfaloc_call_FLFLPP(full, PfaCopyThruCookie, empty, nullptr, nullptr),
       PFA_E_INVALID_INPUT},
      {"setbuf", pfaloc_call_FLP(empty, PfaSetbuf, buffer), PFA_E_NO_ERROR},
      {"get position", pfaloc_call_FLP(empty, PfaGetFilePosition, &position),
       PFA_E_INVALID_INPUT},
      {"set position", pfaloc_call_FLP(empty, PfaSetFilePosition, &position),
       PFA_E_INVALID_INPUT},
      {"rewind", pfaloc_call_FL(empty, PfaRewindFile), PFA_E_INVALID_INPUT},
      {"unwind", pfaloc_call_FL(empty, PfaUnwindFile), PFA_E_INVALID_INPUT},
      {"fseek", pfaloc_call_FLPIII(empty, PfaFseek, buffer, 0, 0, 0), PFA_E_INVALID_INPUT},
  };
  // Each failure is labelled with its method, since all answers sit in one table.
  for (const Case& c : cases) EXPECT_EQ(c.answer, c.expected) << c.method;
  // No recorder ran, not even the one behind full in the two copy cases.
  EXPECT_TRUE(calls.empty());
}

}  // namespace

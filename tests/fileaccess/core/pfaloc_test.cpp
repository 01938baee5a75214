// Location types: registration, inheritance, lookup and its messages, the dispatchers,
// claiming a location and the transaction entry points.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fileaccess/core/pfa.h"
#include "fileaccess/core/pfaloc.h"
#include "runtime/diag/diag.h"
#include "runtime/diag/runmode.h"
#include "tests/fileaccess/fileaccess_test.h"
#include "tests/support/console_capture.h"
#include "tests/support/serious_reports.h"

namespace {

using vek::as_method;
using vek::PfaLocMethod;
using vek::VynFile;

// Methods that record what reached them.
std::vector<std::string> method_calls;
// Set by answer_fl to the slot pointer it was handed, so a test can check which slot a dispatcher
// passed; SetUp clears it before each test.
void* seen_slot;
// Answers 40, a value no missing method gives, so a result of 40 proves the F dispatcher reached
// this function rather than returning the -1 of an empty slot.
int answer_f(VynFile*) { return 40; }
// Answers 41 and keeps the slot argument, which lets a test tell an FL call from an F call and
// check that the slot is the handle's location_slot.
int answer_fl(VynFile*, void** slot) {
  seen_slot = slot;
  return 41;
}
// Used as a PfaLocSupportsMethod answer: it denies PfaFgetc with 0 and grants every other method
// with 1, so the two results show that the location's own answer was used.
int answer_fi(VynFile*, int method) { return method == vek::PfaFgetc ? 0 : 1; }
// A claim method that turns down every name with PFA_E_INVALID_NAME; the parse search still moves
// on to lower types after this refusal.
int claim_none(VynFile*, void*, void*, void*) { return vek::PFA_E_INVALID_NAME; }
// Claims a name only when a colon was found, and reports the offset just past it. For "stdio:out"
// the colon is at index 5, so the offset is 6. With no colon it answers PFA_E_NOT_FOUND.
int claim_colon(VynFile*, void* text, void* colon, void* offset) {
  if (!colon) return vek::PFA_E_NOT_FOUND;
  *static_cast<int*>(offset) =
      static_cast<int>(static_cast<char*>(colon) - static_cast<char*>(text)) + 1;
  return 0;
}
// Claims any name and reports offset 0, so the whole name belongs to the location.
int claim_all(VynFile*, void*, void*, void* offset) {
  *static_cast<int*>(offset) = 0;
  return 0;
}
// Packs what reached it into one string. The first part is "1" only when the slot is the handle's
// own location_slot, then "g" when a second handle came through, then the sum of the three ints,
// then "pppp" when all four pointers are non-null. Arguments 1, 2 and 3 with four pointers give
// "1g6pppp". It answers 7.
int record_entry_info(VynFile* f, void** l, VynFile* g, int a, int b, int c, void* p, void* q,
               void* r, void* s) {
  method_calls.push_back(std::to_string(l == &f->location_slot) + (g ? "g" : "-") +
                  std::to_string(a + b + c) + (p && q && r && s ? "pppp" : ""));
  return 7;
}
// Writes kind into the first output and kind + 1 into the second, so kind 4 gives 4 and 5. This
// shows that the transaction entry point forwarded both output pointers.
int txn_test(VynFile*, int kind, void*, void* out1, void* out2) {
  *static_cast<int*>(out1) = kind;
  *static_cast<int*>(out2) = kind + 1;
  return 0;
}
// Answers 3 for a non-null message and 4 for null, which shows whether the pointer was passed
// through unchanged.
int txn_free(void* message) { return message ? 3 : 4; }

class PfaLoc : public yrltest::FileaccessTest {
 protected:
  // Each test starts with empty recorders and a zeroed record whose location type is 0.
  void SetUp() override {
    FileaccessTest::SetUp();
    method_calls.clear();
    seen_slot = nullptr;
    // A bare record of location type 0; the registry is left to each test.
    file_ = VynFile{};
    file_.magic = vek::VYN_FILE_MAGIC;
  }
  // Registers type with the given claim method and the F method 49.
  static void register_type(int type, PfaLocMethod claim) {
    // ASSERT inside this void helper leaves only the helper, not the test. A test whose
    // registration fails therefore runs on and fails at its own checks.
    ASSERT_EQ(vek::pfa_loc_register_setup(type), 1);
    // With a null claim the type is registered with no methods at all, which the tests use as an
    // empty location.
    if (claim) {
      // Claim methods are registered with the PLM_CALL_FPPP sequence: the handle followed by three
      // untyped pointers, as the claim_* functions take them.
      ASSERT_EQ(vek::pfa_loc_method_register(type, vek::PfaClaimLocation, vek::PLM_CALL_FPPP,
                                             claim),
                1);
    }
    // Passing 0 closes the registry opened above, so the test's later lookups and registrations
    // run against a closed registry.
    ASSERT_EQ(vek::pfa_loc_register_setup(0), 1);
  }
  VynFile file_;
};

TEST_F(PfaLoc, TablesNameTypesMethodsAndCodes) {
  EXPECT_STREQ(vek::pfaloc_type_name(0), "NoLocation");
  EXPECT_STREQ(vek::pfaloc_type_name(8), "PfaStdio");
  EXPECT_STREQ(vek::pfaloc_type_name(11), "PfaZip");
  // Type 11 is the last named type, so 12 is out of range and gets "?".
  EXPECT_STREQ(vek::pfaloc_type_name(12), "?");
  EXPECT_STREQ(vek::pfaloc_method_name(0), "PfaDeviceIdx");
  EXPECT_STREQ(vek::pfaloc_method_name(59), "PfaDirGetEntryInfo");
  EXPECT_STREQ(vek::pfaloc_method_name(87), "PfaLocGetVersioning");
  // Method 59 (PfaDirGetEntryInfo) uses calling sequence 31, the PLM_CALL_FLFIIIPP sequence the
  // dispatcher test registers it with.
  EXPECT_EQ(vek::pfaloc_method_code(59), 31);
  EXPECT_EQ(vek::pfaloc_method_code(10), 16);
  // Method 87 is the last one, so 88 has no code and gives -1.
  EXPECT_EQ(vek::pfaloc_method_code(88), -1);
  EXPECT_STREQ(vek::pfaloc_code_name(0), "PLM_CALL_F");
  EXPECT_STREQ(vek::pfaloc_code_name(31), "PLM_CALL_FLFIIIPP");
  EXPECT_STREQ(vek::pfaloc_code_name(32), "PLM_CALL_FFPPPP");
  // Every method index must map to a calling sequence inside the code table, or a lookup could
  // index past it.
  for (int m = 0; m < vek::PFA_LOC_METHOD_COUNT; ++m) {
    int code = vek::pfaloc_method_code(m);
    EXPECT_GE(code, 0);
    EXPECT_LT(code, vek::PFA_LOC_CODE_COUNT);
  }
}

TEST_F(PfaLoc, RegistrationFaultsGiveTheirMessagesAndChangeNothing) {
  // SeriousReports gathers the reported lines in order, and the list at the end compares them one
  // for one with the calls above.
  yrltest::SeriousReports reports;
  EXPECT_EQ(vek::pfa_loc_register_setup(12), 0);
  EXPECT_EQ(vek::pfa_loc_register_setup(-1), 0);
  EXPECT_EQ(vek::pfa_location_type_registered(12), 0);
  // Closing with nothing open still answers 1 and only adds the "closing unopened registry"
  // report.
  EXPECT_EQ(vek::pfa_loc_register_setup(0), 1);  // nothing open
  EXPECT_EQ(vek::pfa_loc_register_append(3), 0);  // no registry yet
  // Type 2 stays open for the next five method registrations, each of which is refused.
  EXPECT_EQ(vek::pfa_loc_register_setup(2), 1);
  // The type argument must match the open registry: 3 is refused while 2 is open.
  EXPECT_EQ(vek::pfa_loc_method_register(3, 0, 0, as_method(&answer_f)), 0);
  EXPECT_EQ(vek::pfa_loc_method_register(2, 88, 0, as_method(&answer_f)), 0);
  // A method's calling sequence is fixed: PfaIsFolder is PLM_CALL_F (code 0), so registering it as
  // code 6 is refused and the report names both sequences.
  EXPECT_EQ(vek::pfa_loc_method_register(2, vek::PfaIsFolder, 6, as_method(&answer_fl)), 0);
  // Codes run from 0 to 32 (PLM_CALL_FFPPPP is 32), so 33 and -1 are unknown.
  EXPECT_EQ(vek::pfa_loc_method_register(2, vek::PfaIsFolder, 33, as_method(&answer_f)), 0);
  EXPECT_EQ(vek::pfa_loc_method_register(2, vek::PfaIsFolder, -1, as_method(&answer_f)), 0);
  EXPECT_EQ(vek::pfa_loc_register_setup(0), 1);
  // Type 2 was registered by the setup at the top, so it cannot be set up a second time; extending
  // it needs pfa_loc_register_append.
  EXPECT_EQ(vek::pfa_loc_register_setup(2), 0);
  EXPECT_EQ(vek::pfa_loc_register_append(12), 0);
  EXPECT_EQ(vek::pfa_loc_register_append(5), 0);
  // Inheriting needs an open registry for the target type, and none is open after the close just
  // above.
  EXPECT_EQ(vek::pfa_loc_type_inherit_methods(2, 1), 0);  // not registering
  EXPECT_EQ(vek::pfa_loc_type_inherit_methods(2, 12), 0);
  // Type 0 cannot be unregistered and is reported. An unregistered type 5 gives the same null
  // answer without any report.
  EXPECT_EQ(vek::pfa_location_unregister(0), nullptr);
  EXPECT_EQ(vek::pfa_location_unregister(5), nullptr);  // not registered: silent
  EXPECT_EQ(reports.lines(),
            (std::vector<std::string>{
                "pfa_loc_register_setup:  invalid type index 12",
                "pfa_loc_register_setup:  invalid type index -1",
                "pfa_loc_register_setup:  closing unopened registry",
                "pfa_loc_register_append:  no known locations",
                "pfa_loc_method_register:  registry open for type UniFilesystem, not type "
                "PfaWorkspace",
                "pfa_loc_method_register:  invalid input",
                "pfa_loc_method_register:  PfaIsFolder should be PLM_CALL_F, not PLM_CALL_FL",
                "pfa_loc_method_register:  unknown calling sequence code 33",
                "pfa_loc_method_register:  unknown calling sequence code -1",
                "pfa_loc_register_setup:  type UniFilesystem (2) already registered",
                "pfa_loc_register_append:  invalid type index 12",
                "pfa_loc_register_append:  type index 5 not registered",
                "pfa_loc_type_inherit_methods:  not currently registering UniFilesystem",
                "pfa_loc_type_inherit_methods:  args out of range",
                "pfa_location_unregister:  invalid type index 0",
            }));
  // None of the refused registrations installed anything.
  file_.location_type = 2;
  // Type 2 is registered but has no method installed, so the F dispatcher finds an empty slot and
  // returns -1.
  EXPECT_EQ(vek::pfaloc_call_F(&file_, vek::PfaIsFolder), -1);
}

TEST_F(PfaLoc, InheritanceCopiesSlotsAndLaterRegistrationsOverride) {
  yrltest::SeriousReports reports;
  ASSERT_EQ(vek::pfa_loc_register_setup(3), 1);
  // Type 1 has not been set up yet, so inheriting from it fails. Type 3 is still registered by the
  // setup, which is why the append below succeeds.
  EXPECT_EQ(vek::pfa_loc_type_inherit_methods(3, 1), 0);  // 1 not yet registered
  EXPECT_EQ(vek::pfa_loc_register_setup(0), 1);
  EXPECT_EQ(reports.lines(),
            std::vector<std::string>{"pfa_loc_type_inherit_methods:  can't inherit methods "
                                     "from as-yet-unregistered PfaStdFilesystem"});
  ASSERT_EQ(vek::pfa_loc_register_setup(1), 1);
  ASSERT_EQ(vek::pfa_loc_method_register(1, vek::PfaIsFolder, 0, as_method(&answer_f)), 1);
  ASSERT_EQ(vek::pfa_loc_method_register(1, vek::PfaFgetc, 6, as_method(&answer_fl)), 1);
  ASSERT_EQ(vek::pfa_loc_register_setup(0), 1);
  // Append reopens the already-registered type 3 so that methods can be added to it.
  ASSERT_EQ(vek::pfa_loc_register_append(3), 1);
  // This copies every filled slot of type 1 into type 3; the registration on the next line then
  // overwrites the PfaFgetc slot.
  EXPECT_EQ(vek::pfa_loc_type_inherit_methods(3, 1), 1);
  EXPECT_EQ(vek::pfa_loc_method_register(3, vek::PfaFgetc, 6, as_method(&answer_fl)), 1);
  // Removing the inherited slot and then inheriting just that one method puts back only
  // PfaIsFolder.
  EXPECT_EQ(vek::pfa_loc_method_unregister(3, vek::PfaIsFolder), 1);
  EXPECT_EQ(vek::pfa_loc_type_inherit_method(3, 1, vek::PfaIsFolder), 1);
  // Type 1 has no PfaHostIdx method, so there is nothing to inherit and the call answers 0.
  EXPECT_EQ(vek::pfa_loc_type_inherit_method(3, 1, vek::PfaHostIdx), 0);  // empty there
  EXPECT_EQ(vek::pfa_loc_register_setup(0), 1);
  file_.location_type = 3;
  // 40 comes from answer_f through the slot that was re-inherited.
  EXPECT_EQ(vek::pfaloc_call_F(&file_, vek::PfaIsFolder), 40);
  EXPECT_EQ(vek::pfaloc_call_FL(&file_, vek::PfaFgetc), 41);
  // The FL dispatcher hands the method the address of the handle's own location_slot.
  EXPECT_EQ(seen_slot, &file_.location_slot);
  // Type 3 never received PfaHostIdx, so the call falls back to -1.
  EXPECT_EQ(vek::pfaloc_call_F(&file_, vek::PfaHostIdx), -1);
}

TEST_F(PfaLoc, LookupFaultsAreReportedInOrder) {
  // Type 1 is registered with every slot empty.
  register_type(1, nullptr);
  yrltest::SeriousReports reports;
  vek::PfaLocMethod found = nullptr;
  // Method 88 is out of range and is reported as "no such method", before the type is looked at.
  EXPECT_EQ(vek::pfaloc_get_func_low(1, 88, 0, &found), 0);
  // The type 99 is out of range too, but only the attrs mismatch is reported: PfaIsFolder is code
  // 0, not 3.
  EXPECT_EQ(vek::pfaloc_get_func_low(99, vek::PfaIsFolder, 3, &found), 0);  // code first
  EXPECT_EQ(vek::pfaloc_get_func_low(12, vek::PfaIsFolder, 0, &found), 0);
  EXPECT_EQ(vek::pfaloc_get_func_low(1, vek::PfaIsFolder, 0, &found), 0);  // empty: silent
  // A null handle answers 0 and adds no report, as the list below shows.
  EXPECT_EQ(vek::pfaloc_get_func(nullptr, vek::PfaIsFolder, 0, &found), 0);
  file_.location_type = 12;
  // pfaloc_supports_method checks the type itself and reports under its own name.
  EXPECT_EQ(vek::pfaloc_supports_method(&file_, vek::PfaIsFolder), 0);
  EXPECT_EQ(reports.lines(),
            (std::vector<std::string>{
                "pfaloc_get_func:  no such method 88",
                "pfaloc_get_func:  tried to call PfaIsFolder with attrs 3",
                "pfaloc_get_func:  unknown location type 12 (out of range)",
                "pfaloc_supports_method:  unknown location type 12 (out of range)",
            }));
  // None of the failing lookups wrote a method into found.
  EXPECT_EQ(found, nullptr);
}

TEST_F(PfaLoc, TraceModeNamesMissingMethodsExceptForLocationTypeZero) {
  register_type(4, nullptr);
  yrltest::ConsoleCapture capture;
  // Verbose mode together with run mode 9998 turns on the trace of undefined methods, and run mode
  // 1 below turns it off again.
  vek::set_verbose_mode(1);
  vek::set_run_mode(9998);
  // The record is still at location type 0, which never traces, for F and FL calls alike.
  EXPECT_EQ(vek::pfaloc_call_F(&file_, vek::PfaIsFolder), -1);  // type 0: silent
  EXPECT_EQ(vek::pfaloc_call_FL(&file_, vek::PfaCloseFile), -1);
  EXPECT_EQ(capture.out(), "");
  file_.location_type = 4;
  EXPECT_EQ(vek::pfaloc_call_F(&file_, vek::PfaIsFolder), -1);
  // Type 4 is registered with no methods, so the trace names both the method and the type name,
  // PfaUNC.
  EXPECT_NE(capture.out().find("pfaloc_get_func:  calling undefined PfaIsFolder method for PfaUNC"),
            std::string::npos);
  capture.clear();
  vek::set_run_mode(1);
  EXPECT_EQ(vek::pfaloc_call_F(&file_, vek::PfaIsFolder), -1);
  EXPECT_EQ(capture.out(), "");
}

TEST_F(PfaLoc, DispatchersPassTheLocationSlotAndTheirArguments) {
  ASSERT_EQ(vek::pfa_loc_register_setup(5), 1);
  // Code 31 is PLM_CALL_FLFIIIPP, the sequence that pfaloc_method_code gives for
  // PfaDirGetEntryInfo.
  ASSERT_EQ(vek::pfa_loc_method_register(5, vek::PfaDirGetEntryInfo, 31, as_method(&record_entry_info)),
            1);
  ASSERT_EQ(vek::pfa_loc_method_register(5, vek::PfaTxnMsgFree, 27, as_method(&txn_free)), 1);
  ASSERT_EQ(vek::pfa_loc_register_setup(0), 1);
  file_.location_type = 5;
  VynFile other{};
  int a = 0, b = 0, c = 0, d = 0;
  // The record reads "1g6pppp": the slot is the handle's own, other is non-null, 1 + 2 + 3 = 6,
  // and all four pointers arrived.
  EXPECT_EQ(vek::pfaloc_call_FLFIIIPPPP(&file_, vek::PfaDirGetEntryInfo, &other, 1, 2, 3, &a, &b,
                                        &c, &d),
            7);
  EXPECT_EQ(method_calls, std::vector<std::string>{"1g6pppp"});
  // The transaction-message entry points take a location type, not a handle.
  EXPECT_EQ(vek::pfaloc_txnmsg_free(5, &a), 3);
  EXPECT_EQ(vek::pfaloc_txnmsg_free(5, nullptr), 4);
  // Type 4 has no PfaTxnMsgFree method, so the answer is -1.
  EXPECT_EQ(vek::pfaloc_txnmsg_free(4, &a), -1);
  // Type 5 has no method for getinfo, so it also answers -1.
  EXPECT_EQ(vek::pfaloc_txnmsg_getinfo(5, &a, &b, &c, &d), -1);
  // Calling a method through another code's dispatcher finds nothing.
  yrltest::SeriousReports reports;
  // PfaDirGetEntryInfo is stored with code 31, and the F dispatcher asks for code 0, so the lookup
  // refuses it and reports the mismatch.
  EXPECT_EQ(vek::pfaloc_call_F(&file_, vek::PfaDirGetEntryInfo), -1);
  EXPECT_EQ(reports.lines(), std::vector<std::string>{
                                 "pfaloc_get_func:  tried to call PfaDirGetEntryInfo with attrs 0"});
}

TEST_F(PfaLoc, SupportsMethodAsksTheLocationAndCountsAMissingAnswerAsYes) {
  ASSERT_EQ(vek::pfa_loc_register_setup(6), 1);
  ASSERT_EQ(vek::pfa_loc_method_register(6, vek::PfaFgetc, 6, as_method(&answer_fl)), 1);
  ASSERT_EQ(vek::pfa_loc_method_register(6, vek::PfaIsFolder, 0, as_method(&answer_f)), 1);
  ASSERT_EQ(vek::pfa_loc_register_setup(0), 1);
  file_.location_type = 6;
  // With no PfaLocSupportsMethod on the type, a method that is present counts as supported: the
  // answer is the non-zero -1.
  EXPECT_EQ(vek::pfaloc_supports_method(&file_, vek::PfaFgetc), -1);  // no method 80
  // PfaCloseFile has no slot on type 6, so it is unsupported whatever the location would say.
  EXPECT_EQ(vek::pfaloc_supports_method(&file_, vek::PfaCloseFile), 0);
  ASSERT_EQ(vek::pfa_loc_register_append(6), 1);
  ASSERT_EQ(vek::pfa_loc_method_register(6, vek::PfaLocSupportsMethod, 3, as_method(&answer_fi)),
            1);
  ASSERT_EQ(vek::pfa_loc_register_setup(0), 1);
  // Now the location answers for itself: answer_fi gives 0 for PfaFgetc even though the method is
  // registered.
  EXPECT_EQ(vek::pfaloc_supports_method(&file_, vek::PfaFgetc), 0);
  EXPECT_EQ(vek::pfaloc_supports_method(&file_, vek::PfaIsFolder), 1);
  // A null handle or method 88 gives 0 rather than a fault.
  EXPECT_EQ(vek::pfaloc_supports_method(nullptr, vek::PfaIsFolder), 0);
  EXPECT_EQ(vek::pfaloc_supports_method(&file_, 88), 0);
}

TEST_F(PfaLoc, ParseLocationAsksFromElevenDownAndKeepsTheTypeOnFailure) {
  int offset = -1;
  file_.location_type = 1;
  // No type has a claim method yet, so no location claims the name.
  EXPECT_EQ(vek::pfa_parse_location(&file_, "a:b", &offset, -1), vek::PFA_E_NOT_FOUND);
  // Type 1 claims everything, type 8 claims names with a colon, and type 9 refuses every name.
  register_type(1, as_method(&claim_all));
  register_type(8, as_method(&claim_colon));
  register_type(9, as_method(&claim_none));
  file_.location_type = 0;
  // The search with -1 goes from type 11 downward. Types 11 and 10 are unregistered, 9 refuses,
  // and 8 claims "stdio:out" at offset 6, one past the colon at index 5.
  EXPECT_EQ(vek::pfa_parse_location(&file_, "stdio:out", &offset, -1), 0);
  EXPECT_EQ(file_.location_type, 8u);
  EXPECT_EQ(offset, 6);
  // "plain" has no colon: 9 refuses, 8 answers not found, 7 to 2 are unregistered, and 1 claims it
  // with offset 0.
  EXPECT_EQ(vek::pfa_parse_location(&file_, "plain", &offset, -1), 0);
  EXPECT_EQ(file_.location_type, 1u);
  EXPECT_EQ(offset, 0);
  // Only the named type is asked; a refusal restores the previous type.
  file_.location_type = 1;
  // With a type index only that type is asked. Type 8 finds no colon, and the handle keeps type 1
  // rather than 8.
  EXPECT_EQ(vek::pfa_parse_location(&file_, "plain", &offset, 8), vek::PFA_E_NOT_FOUND);
  EXPECT_EQ(file_.location_type, 1u);
  // Type 9's own refusal code is passed back, not PFA_E_NOT_FOUND.
  EXPECT_EQ(vek::pfa_parse_location(&file_, "x:y", &offset, 9), vek::PFA_E_INVALID_NAME);
  EXPECT_EQ(file_.location_type, 1u);
  // Type 5 is unregistered, so asking it alone finds nothing.
  EXPECT_EQ(vek::pfa_parse_location(&file_, "x", &offset, 5), vek::PFA_E_NOT_FOUND);
  EXPECT_EQ(vek::pfa_parse_location(&file_, nullptr, &offset, -1), vek::PFA_E_INVALID_INPUT);
  EXPECT_EQ(vek::pfa_parse_location(nullptr, "x", &offset, -1), vek::PFA_E_NOT_VALID);
}

TEST_F(PfaLoc, UnregisterKeepsOnlyTheClaimAndRefusesAccess) {
  ASSERT_EQ(vek::pfa_loc_register_setup(7), 1);
  // The claim is registered here with code 19 rather than through register_type.
  ASSERT_EQ(vek::pfa_loc_method_register(7, vek::PfaClaimLocation, 19, as_method(&claim_all)),
            1);
  ASSERT_EQ(vek::pfa_loc_method_register(7, vek::PfaIsFolder, 0, as_method(&answer_f)), 1);
  ASSERT_EQ(vek::pfa_loc_register_setup(0), 1);
  // Unregistering hands back the claim method, and the type still counts as registered.
  EXPECT_EQ(vek::pfa_location_unregister(7), as_method(&claim_all));
  EXPECT_EQ(vek::pfa_location_type_registered(7), 1);
  file_.location_type = 7;
  // The type's other methods are gone, so PfaIsFolder falls back to -1.
  EXPECT_EQ(vek::pfaloc_call_F(&file_, vek::PfaIsFolder), -1);
  // PfaAccess answers 0 for the unregistered type, not the -1 of a missing method.
  EXPECT_EQ(vek::pfaloc_call_FII(&file_, vek::PfaAccess, 4, 0), 0);
  int offset = -1;
  // The kept claim still claims names when type 7 is asked by index.
  EXPECT_EQ(vek::pfa_parse_location(&file_, "any", &offset, 7), 0);
}

TEST_F(PfaLoc, TransactionsGiveFixedAnswersWhenTheMethodIsMissing) {
  // Type 10 is registered with no methods, so each transaction call below takes its fixed answer.
  register_type(10, nullptr);
  file_.location_type = 10;
  vek::PfaTxnHint hint{};
  int out1 = 5, out2 = 5;
  EXPECT_EQ(vek::pfaloc_open_transaction(&file_, 1, &hint), 0);
  // Without a method both outputs are overwritten with 0, not left at 5.
  EXPECT_EQ(vek::pfaloc_test_transaction(&file_, 1, &hint, &out1, &out2), 0);
  EXPECT_EQ(out1, 0);
  EXPECT_EQ(out2, 0);
  out1 = out2 = 5;
  // Closing also writes both outputs: they start at 5 each and must add up to 0.
  EXPECT_EQ(vek::pfaloc_close_transaction(&file_, 1, &out1, &out2), 0);
  EXPECT_EQ(out1 + out2, 0);
  // Asking for an owner without a method is the only call here that answers with an error.
  EXPECT_EQ(vek::pfaloc_get_transaction_owner(&file_, &file_), vek::PFA_E_NOT_FOUND);
  ASSERT_EQ(vek::pfa_loc_register_append(10), 1);
  ASSERT_EQ(vek::pfa_loc_method_register(10, vek::PfaTestTransaction, 30, as_method(&txn_test)),
            1);
  ASSERT_EQ(vek::pfa_loc_register_setup(0), 1);
  // With the method present its outputs come back as they were written: kind 4 gives 4 and 5.
  EXPECT_EQ(vek::pfaloc_test_transaction(&file_, 4, &hint, &out1, &out2), 0);
  EXPECT_EQ(out1, 4);
  EXPECT_EQ(out2, 5);
}

TEST_F(PfaLoc, HintSettersFillKindAndValue) {
  using Setter = vek::PfaTxnHint* (*)(vek::PfaTxnHint*, VynWord);
  // The position in this array is the kind each setter must store, from 0 for the mode to 6 for
  // the retrieval mode.
  const Setter setters[] = {
      vek::pfaloc_txnhint_set_mode,    vek::pfaloc_txnhint_set_transdir,
      vek::pfaloc_txnhint_set_file,    vek::pfaloc_txnhint_set_ndinst,
      vek::pfaloc_txnhint_set_ndprop,  vek::pfaloc_txnhint_set_overconf,
      vek::pfaloc_txnhint_set_retrmode,
  };
  for (int kind = 0; kind < 7; ++kind) {
    // Both fields start at -1, so each one must be written by the setter.
    vek::PfaTxnHint hint{-1, -1};
    // Each setter returns the hint it was given, which allows chained calls.
    EXPECT_EQ(setters[kind](&hint, 100 + kind), &hint);
    EXPECT_EQ(hint.kind, kind);
    EXPECT_EQ(hint.value, 100 + kind);
  }
  // A null hint gives null back.
  EXPECT_EQ(vek::pfaloc_txnhint_set_mode(nullptr, 1), nullptr);
}

}  // namespace

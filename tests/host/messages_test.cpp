// Message files, formatting, the message area and the user's typed answers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/api/host_behaviours.h"
#include "host/plugin/host_table.h"
#include "host/ui/messages.h"
#include "host/plugin/plugin_session.h"
#include "host/script/script.h"
#include "host/util/events.h"
#include "host/util/utf16.h"
#include "tests/host/host_test.h"

namespace {

using yrlhost::Behaviour;
using yrlhost::HostApi;
using Display = Behaviour<HostApi::VynMessageDisplay>;
using ToBuffer = Behaviour<HostApi::VynMessageToBuffer>;

// The host's own message files are read from the text/usascii folder under the session's text
// directory; the shipped-file and generic-key tests use this folder instead of the fixture's
// temporary one.
std::string shipped_dir() { return yrlhost::session_defaults().text_dir + "/text/usascii"; }

// A message directory of its own with one file, "test_msg.txt".
class MessagesTest : public yrltest::HostTest {
 protected:
  // The base SetUp runs first, so the host is reset before this test's message file exists.
  void SetUp() override {
    HostTest::SetUp();
    // The folder name joins gtest's random seed and the current test's name, so each test has its
    // own folder and never reads another test's leftover file.
    dir_ = std::filesystem::temp_directory_path() /
           ("yrl-messages-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    // There is one key for each placeholder letter (s, w, d, f). ORDER uses value numbers out of
    // order and twice, PERCENT uses the %% escape, LONG and LONGW are for cutting the buffer, and
    // LINES has two text lines; each text line is indented under its key.
    write("test_msg.txt",
          "# a test file\n"
          "STRING\n    say %0s\n"
          "WIDE\n    wide %0w\n"
          "INT\n    count %0d\n"
          "DOUBLE\n    value %0f\n"
          "ORDER\n    %1s before %0s, %1s again\n"
          "PERCENT\n    100%% of %0d\n"
          "PLAIN\n    no values\n"
          "LONG\n    %0s\n"
          "LONGW\n    %0w\n"
          "LINES\n    first line\n    second line\n");
  }
  // The folder is removed before the base TearDown resets the host.
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    HostTest::TearDown();
  }
  // Binary mode writes each "\n" as given, so the parser sees exactly this content. The stream is
  // a temporary, so it closes and the file is complete when the statement ends; an existing file
  // is overwritten.
  void write(const std::string& name, const std::string& content) {
    std::ofstream(dir_ / name, std::ios::binary) << content;
  }
  // Shows key of test_msg.txt with values; the status.
  VynError show(const char* key, const void* v1 = nullptr, const void* v2 = nullptr,
                const void* v3 = nullptr) {
    // The value slots after the three given ones are null. The last argument is the directory the
    // file is looked up in.
    return Display::run(1, u"test_msg.txt", key, v1, v2, v3, nullptr, nullptr, nullptr,
                        nullptr, nullptr, nullptr, nullptr, dir_.c_str());
  }
  std::filesystem::path dir_;
};

TEST_F(MessagesTest, FormatsEachValueTypeFromTheValuesAddress) {
  const char* name = "profile";
  const VynWchar* wide = u"Gr\u00fc\u00dfe";
  int count = -42;
  double value = 0.25, tiny = 1e-7;
  // An address no placeholder names must never be read.
  const void* unread = reinterpret_cast<const void*>(std::uintptr_t{0x10});
  struct Case {
    const char* key;
    const void *v1, *v2;
    const char* text;
  } cases[] = {
      {"STRING", name, unread, "say profile"},
      {"STRING", "caf\xe9", unread, "say caf\u00e9"},  // narrow text is in the code page
      {"WIDE", wide, unread, "wide Gr\u00fc\u00dfe"},
      {"INT", &count, unread, "count -42"},
      {"DOUBLE", &value, unread, "value 0.25"},
      {"DOUBLE", &tiny, unread, "value 1e-07"},
      {"ORDER", "first", "second", "second before first, second again"},
      {"PERCENT", &count, unread, "100% of -42"},
      {"PLAIN", unread, unread, "no values"},
      {"STRING", nullptr, unread, "say (null)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // Every case passes unread as the third value, so no key here may read %2.
    EXPECT_EQ(show(c.key, c.v1, c.v2, unread), 0);
    EXPECT_EQ(yrlhost::message_log().back().text, c.text);
  }
  // Each case counts as one display, including PLAIN with no values and the null string that
  // prints "(null)". Ten cases give ten entries.
  EXPECT_EQ(yrlhost::messages_displayed().size(), std::size(cases));
  // The record keeps each value that a placeholder read, by its number.
  show("ORDER", "a", "b");
  const yrlhost::MessageRecord& record = yrlhost::message_log().back();
  EXPECT_EQ(record.file, "test_msg.txt");
  EXPECT_EQ(record.key, "ORDER");
  EXPECT_EQ(record.values, (std::vector<std::string>{"a", "b"}));
}

TEST_F(MessagesTest, UnknownFileOrKeyIsNotFoundAndLoggedWithTheKey) {
  EXPECT_EQ(show("NO_SUCH_KEY"), VYN_TK_E_NOT_FOUND);
  EXPECT_EQ(Display::run(1, u"none_msg.txt", "STRING", "x", nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr, nullptr, nullptr, nullptr, dir_.c_str()),
            VYN_TK_E_NOT_FOUND);
  EXPECT_EQ(Display::run(1, u"test_msg.txt", "STRING", "x", nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr, nullptr, nullptr, nullptr, "/no/such/dir"),
            VYN_TK_E_NOT_FOUND);
  // A null key answers bad inputs instead of not found. It still adds a log record, which makes
  // four in all, and none of the four reaches the displayed list.
  EXPECT_EQ(show(nullptr), VYN_TK_BAD_INPUTS);
  ASSERT_EQ(yrlhost::message_log().size(), 4u);
  EXPECT_EQ(yrlhost::message_log()[0].text, "NO_SUCH_KEY");
  EXPECT_EQ(yrlhost::message_log()[0].status, VYN_TK_E_NOT_FOUND);
  EXPECT_EQ(yrlhost::message_log()[1].file, "none_msg.txt");
  EXPECT_TRUE(yrlhost::messages_displayed().empty());
}

// Fault: the report printed a message as its file and key, then its text, so a generic
// key showed its placeholder ("message yrlform_msg.txt YRLFORM PROMPT %0s: YRLFORM PROMPT
// Pick two ..."). The events give the text the user reads, its further lines on lines
// of their own, then the key (not for a generic key, whose text is its value); a key
// without a text says so.
TEST_F(MessagesTest, TheEventsGiveAMessageAsTheUserReadsIt) {
  const int two = 2;
  ASSERT_EQ(show("STRING", "hello"), 0);
  ASSERT_EQ(show("INT", &two), 0);
  ASSERT_EQ(show("LINES"), 0);
  // In a generic key the key is itself the format, so %0s takes the prompt text. The event gives
  // only that text, without a bracketed key.
  ASSERT_EQ(Display::run(1, u"yrlform_msg.txt", "YRLFORM PROMPT %0s", "Pick two diagonal points.", nullptr, nullptr,
                         nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, shipped_dir().c_str()),
            0);
  EXPECT_EQ(show("NO_SUCH_KEY"), VYN_TK_E_NOT_FOUND);
  // Events follow the order of the calls. The two lines of LINES are joined by a newline before
  // the key, and the missing key has no text, so its event names the file and status instead.
  EXPECT_EQ(yrlhost::host_events(),
            (std::vector<std::string>{"message: say hello [STRING]", "message: count 2 [INT]",
                                      "message: first line\nsecond line [LINES]",
                                      "message: YRLFORM PROMPT Pick two diagonal points.",
                                      "message: NO_SUCH_KEY (no text: test_msg.txt gives none, status -4)"}));
}

// The function is taken from the same table a plug-in gets. This shows that the table entry logs
// under the "_v" name and keeps the directory argument, which the base SetUp's record keeping
// makes readable.
TEST_F(MessagesTest, ThroughTheTableTheCallIsLoggedWithTheDirectory) {
  auto table = yrlhost::host_table_build();
  auto display = yrlhost::host_function<HostApi::VynMessageDisplay>(table);
  ASSERT_NE(display, nullptr);
  int count = 3;
  EXPECT_EQ(display(1, u"test_msg.txt", "INT", &count, nullptr, nullptr, nullptr, nullptr,
                    nullptr, nullptr, nullptr, nullptr, nullptr, dir_.c_str()),
            0);
  auto calls = yrlhost::call_log_of("VynMessageDisplay_v");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].dir, dir_.string());
  EXPECT_EQ(yrlhost::messages_displayed(), (std::vector<std::string>{"count 3"}));
}

// The log gets PLAIN, then the clear, then "after", so the clear is record 1. The message area
// holds only what came after the clear, while displayed keeps both messages.
TEST_F(MessagesTest, ClearEmptiesTheMessageAreaButNotTheLog) {
  show("PLAIN");
  Behaviour<HostApi::VynMessageClear>::run(1);
  show("STRING", "after");
  EXPECT_EQ(yrlhost::message_area(), (std::vector<std::string>{"say after"}));
  EXPECT_EQ(yrlhost::messages_displayed().size(), 2u);
  EXPECT_EQ(yrlhost::message_log()[1].event, yrlhost::MessageEvent::clear);
}

// The file is rewritten between the two calls, yet the second call still shows the first text. The
// content read the first time is kept and the file is not read again.
TEST_F(MessagesTest, AFileIsReadOnceAndKept) {
  show("PLAIN");
  write("test_msg.txt", "PLAIN\n    changed\n");
  show("PLAIN");
  EXPECT_EQ(yrlhost::message_log().back().text, "no values");
}

TEST_F(MessagesTest, ToBufferWritesATerminatedLineCutAtTheHostsLength) {
  // The buffer has 8 units past room, all '#', so any write beyond the host's length shows up.
  constexpr std::size_t room = yrlhost::message_buffer_units;
  std::vector<VynWchar> buffer(room + 8, u'#');
  // fill resets every unit to '#' before each call, so each check sees only that call's writes.
  auto fill = [&](const char* key, const void* v1) {
    std::fill(buffer.begin(), buffer.end(), u'#');
    return ToBuffer::run(1, buffer.data(), u"test_msg.txt", key, v1, nullptr, nullptr, nullptr,
                         nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, dir_.c_str());
  };
  int count = 7;
  ASSERT_EQ(fill("INT", &count), 0);
  // The conversion is allowed room units, yet the result is "count 7", so the text ended at its
  // terminator.
  EXPECT_EQ(yrlhost::utf8_from_utf16(buffer.data(), room), "count 7");

  // Longer than the line: room - 1 characters and the terminator, nothing beyond.
  std::string long_text(room + 40, 'x');
  // With room = 80, for example, units 0 to 78 hold 'x', unit 79 holds the terminator, and unit 80
  // stays '#'.
  ASSERT_EQ(fill("LONG", long_text.c_str()), 0);
  EXPECT_EQ(buffer[room - 2], u'x');
  EXPECT_EQ(buffer[room - 1], u'\0');
  EXPECT_EQ(buffer[room], u'#');

  // A surrogate pair across the cut is left out whole.
  std::u16string with_pair(room - 2, u'y');
  with_pair += u"\U0001F600";
  // room - 2 'y' units plus a two-unit pair would need room units before the terminator. The pair
  // is dropped, and the terminator goes at room - 2 instead of a lone high surrogate there.
  ASSERT_EQ(fill("LONGW", with_pair.c_str()), 0);
  EXPECT_EQ(buffer[room - 3], u'y');
  EXPECT_EQ(buffer[room - 2], u'\0');
  EXPECT_EQ(buffer[room], u'#');

  // Failures leave the buffer as it was.
  EXPECT_EQ(fill("NO_SUCH_KEY", nullptr), VYN_TK_E_NOT_FOUND);
  // A key that is not found writes nothing, so even the first unit keeps its '#'.
  EXPECT_EQ(buffer[0], u'#');
  EXPECT_EQ(ToBuffer::run(1, nullptr, u"test_msg.txt", "PLAIN", nullptr, nullptr, nullptr,
                          nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                          dir_.c_str()),
            VYN_TK_BAD_INPUTS);
  // Nothing of ToBuffer reaches the message area.
  EXPECT_TRUE(yrlhost::messages_displayed().empty());
}

// The good content covers a comment, a blank line, a key with blanks and a placeholder, indents of
// spaces and of a tab, and a "\r\n" ending. Its continuation line is joined to the text with "\n",
// and quotes keep a key's or text's leading and trailing blanks.
TEST(MessageFileParse, AcceptsTheFormatAndNamesEachFault) {
  auto good = yrlhost::message_file_parse(
      "# comment\n\nKEY ONE %0s\n    text %0s\r\n\tgoes on\n\"QUOTED \"\n  \" spaced \"\n");
  EXPECT_TRUE(good.errors.empty());
  EXPECT_EQ(good.texts["KEY ONE %0s"], "text %0s\ngoes on");
  EXPECT_EQ(good.texts["QUOTED "], " spaced ");

  struct Case {
    const char* content;
    const char* error;
  } cases[] = {
      {"    text first\n", "line 1: a text before any key"},
      {"A\n    one\nA\n    two\n", "line 3: key \"A\" given twice"},
      {"A\nB\n    two\n", "key \"A\" has no text"},
      {"A\n    one\nB\n", "key \"B\" has no text"},
      {"A\n    50% off\n", "line 2: a '%' stands before a value number or another '%' only"},
      {"A\n    %0x\n", "line 2: a placeholder is %<0-9><s|w|d|f>"},
      {"A\n    end %\n", "line 2: a '%' stands before a value number or another '%' only"},
  };
  // Each bad content gives exactly one error. Errors found on a line carry its number, while a key
  // with no text is reported without one, since that is known only at the next key or at the end.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    auto parsed = yrlhost::message_file_parse(c.content);
    ASSERT_EQ(parsed.errors.size(), 1u);
    EXPECT_EQ(parsed.errors[0], c.error);
  }
}

// The same duplicate key that the parser rejects makes the whole file unusable, so the display
// answers not found rather than showing either text.
TEST_F(MessagesTest, ABrokenFileAnswersNotFound) {
  write("broken_msg.txt", "A\n    one\nA\n    two\n");
  EXPECT_EQ(Display::run(1, u"broken_msg.txt", "A", nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr, nullptr, nullptr, nullptr, dir_.c_str()),
            VYN_TK_E_NOT_FOUND);
}

// Every key the application and the toolkit utilities show, by message file.
TEST(ShippedMessageFiles, ParseAndHoldEveryKeyInUse) {
  struct FileKeys {
    const char* file;
    std::vector<std::string> keys;
  } files[] = {
      {"yrlform_msg.txt",
       {"YRLFORM ERROR %0s", "YRLFORM INFO %0s", "YRLFORM INFO %0s %1f", "YRLFORM INFO %0s %1s",
        "YRLFORM INFO %0s %1s %2s %3d", "YRLFORM PROMPT %0s", "YRLFORM WARN %0s",
        "YRLFORM_SCALE_SET_ERROR", "YRL_ADD_REMOVE_PROMPT", "YRL_AUX_SEC_VIEW_NO_SRF_EDGE",
        "YRL_BROWSER_OPEN_FAILED", "YRL_CONFIG_OPEN_FAILED", "YRL_COULD_NOT_SELECT_BLIND",
        "YRL_DIALOG_ERROR", "YRL_DOUBLE_STORAGE_ERROR", "YRL_ENT_VIEW_VALIDATE",
        "YRL_EXTREF_CLEAR_CONFIRM", "YRL_FEATDLG_CANCEL_CONFIRM", "YRL_FEAT_DTMPNT_ENTS_SELECT",
        "YRL_FEAT_DTM_CURVES", "YRL_FEAT_EXISTS", "YRL_FEAT_NO_DATUM_FOR_VIEW",
        "YRL_FEAT_OVERLAP_ENTITIES", "YRL_FEAT_PROCESSING", "YRL_FEAT_SKT_INTERNAL_FAILURE",
        "YRL_FEAT_SOLVING_SECTION", "YRL_INT_STORAGE_ERROR", "YRL_INVALID_ANGLE_VALUE",
        "YRL_INVALID_MDLNAME", "YRL_LAYERITEM_ADD_FAILED", "YRL_LAYERITEM_INIT_FAILED",
        "YRL_LAYER_CREATE_FAILED", "YRL_LAYER_EXISTS", "YRL_LINE_FOR_DATUM",
        "YRL_LOCATE_DATUM_FAILED", "YRL_MDL_CREATE", "YRL_MDL_CREATE_SET", "YRL_MDL_EXISTS",
        "YRL_NEWPART_LENGTH", "YRL_NOTEDATAGET_FAILED", "YRL_NOTEIDGET_FAILED",
        "YRL_NO_ENT_SELECTED", "YRL_REFPLN_NOT_VALID", "YRL_SAVED_CONFIG", "YRL_SECTION_EXISTS",
        "YRL_SECTION_FIND_FAILED", "YRL_SELECTION_ABORTED", "YRL_SELECT_LAYER",
        "YRL_SELECT_LINE_FAILED", "YRL_SELECT_SECTPLN_FAILED", "YRL_SELECT_VALID_LINE_1",
        "YRL_SELECT_VALID_LINE_2", "YRL_SELECT_VALID_LINE_3", "YRL_SELECT_VIEWNAME",
        "YRL_SEL_CUT_PLANE_PROMPT", "YRL_SEL_REF_AUX_POS_PROMPT", "YRL_SEL_REF_DET_POS_PROMPT",
        "YRL_SEL_REF_POS1_PROMPT", "YRL_SEL_REF_POS_PROMPT", "YRL_SEL_VPR_PROMPT",
        "YRL_SKTPLN_CLEAR_CONFIRM", "YRL_SKT_CLEAR_CONFIRM", "YRL_STR_STORAGE_ERROR",
        "YRL_SYMINSTDATAGET_FAILED", "YRL_SYMINSTIDGET_FAILED", "YRL_TRANS_MATRIX_GET_FAILED"}},
      {"transition_msg.txt", {"YRL_DIALOG_ERROR", "YRL_FEAT_PROCESSING", "YRL_FEAT_EXISTS"}},
      {"gen_msg.txt", {"UTIL Please answer Y or N : ", "USER %0s", "TEST %0s"}},
      {"yrl_menubar_msg.txt",
       {"Yrlform", "YrlFeature", "Button Preferences", "Button Preferences Help",
        "Button Clean Up", "Button Clean Up Help", "Button View Setup",
        "Button View Setup Help", "Button Part Setup", "Button Part Setup Help", "Button Help",
        "Button Help Help", "Button About", "Button About Help", "Button EndPoints",
        "Button EndPoints Help", "Button Protrusion", "Button Protrusion Help",
        "Button Revolve", "Button Revolve Help", "Button SHole", "Button SHole Help",
        "Button DPlane", "Button DPlane Help", "Button DCurve", "Button DCurve Help",
        "Button DPoint", "Button DPoint Help"}},
  };
  for (const FileKeys& file : files) {
    SCOPED_TRACE(file.file);
    // The optional is asserted to hold a value, and the check that follows expects no parse
    // errors, so a shipped file must both be readable and parse cleanly.
    auto content = yrlhost::message_file_read(shipped_dir() + "/" + file.file);
    ASSERT_TRUE(content.has_value());
    EXPECT_EQ(content->errors, std::vector<std::string>{});
    for (const std::string& key : file.keys)
      EXPECT_TRUE(content->texts.count(key)) << "no text for \"" << key << "\"";
  }
  // The generic keys are their own formats.
  auto yrlform = yrlhost::message_file_read(shipped_dir() + "/yrlform_msg.txt");
  ASSERT_TRUE(yrlform.has_value());
  for (const auto& [key, text] : yrlform->texts) {
    // An rfind starting at position 0 is a prefix test. Every key starting "YRLFORM " must have a
    // text equal to itself, so the values given fill the key's own placeholders.
    if (key.rfind("YRLFORM ", 0) == 0) {
      EXPECT_EQ(text, key);
    }
  }
}

// The user's typed answers.
class MessageReadTest : public yrltest::HostTest {
 protected:
  // Each call queues one typed answer, which is activated in the "message" component. Every read
  // prompt takes answers from the front of the script in the order they were queued.
  static void answer(const std::string& text) {
    yrlhost::ScriptAction action;
    action.kind = yrlhost::ScriptActionKind::input_type;
    action.component = "message";
    action.text = text;
    action.event = yrlhost::InputEvent::activate;
    yrlhost::script_push(action);
  }
};

TEST_F(MessageReadTest, StringReadTakesTheAnswerCutToTheLength) {
  using Read = Behaviour<HostApi::VynMessageStringRead>;
  VynWchar text[8];
  std::fill(std::begin(text), std::end(text), u'#');
  answer("yes please");
  // With length 4 the answer becomes "yes " followed by a terminator at unit 4. Unit 5 keeps its
  // '#', so nothing is written past length + 1.
  ASSERT_EQ(Read::run(1, 4, text), 0);
  EXPECT_EQ(yrlhost::utf8_from_utf16(text, 8), "yes ");
  EXPECT_EQ(text[5], u'#');
  EXPECT_TRUE(yrlhost::script_failures().empty());
  EXPECT_EQ(yrlhost::message_log().back().event, yrlhost::MessageEvent::input);
}

TEST_F(MessageReadTest, NothingGivenIsAnAbortAndAMissingAnswerAScriptFailure) {
  using Read = Behaviour<HostApi::VynMessageStringRead>;
  VynWchar text[8] = {u'#'};
  answer("");
  // An empty answer is taken as the user giving up. The buffer is untouched and the script records
  // no failure, since an answer was there.
  EXPECT_EQ(Read::run(1, 4, text), VYN_TK_USER_ABORT);
  EXPECT_EQ(text[0], u'#');
  EXPECT_TRUE(yrlhost::script_failures().empty());

  // The queue is now empty, so this read aborts and adds the first script failure.
  EXPECT_EQ(Read::run(1, 4, text), VYN_TK_USER_ABORT);
  yrlhost::ScriptAction press;
  press.kind = yrlhost::ScriptActionKind::button_press;
  press.dialog = "yrlabout";
  press.component = "CloseButton";
  yrlhost::script_push(press);
  // A queued button press is no answer, so this read aborts as well, which makes the second
  // failure.
  EXPECT_EQ(Read::run(1, 4, text), VYN_TK_USER_ABORT);
  EXPECT_EQ(yrlhost::script_take_failures().size(), 2u);
  // The press is not the prompt's to take: it stays for the dialog that waits for it.
  ASSERT_EQ(yrlhost::script_size(), 1u);
  EXPECT_EQ(yrlhost::script_front()->kind, yrlhost::ScriptActionKind::button_press);
  EXPECT_EQ(Read::run(1, 4, nullptr), VYN_TK_BAD_INPUTS);
}

TEST_F(MessageReadTest, NumbersOutsideTheRangeOrUnreadableAreAskedAgain) {
  const int range[2] = {0, 10};
  int value = -1;
  // "seven" cannot be read and "12" lies outside 0..10, so both are asked again. " 7 " is read as
  // 7 despite its blanks.
  for (const char* text : {"seven", "12", " 7 "}) answer(text);
  EXPECT_EQ(Behaviour<HostApi::VynMessageIntegerRead>::run(1, range, &value), 0);
  EXPECT_EQ(value, 7);

  double number = 0;
  answer("2.5x");
  answer("-2.5");
  // A null range sets no bounds. "2.5x" is refused for its trailing text, and "-2.5" is accepted.
  EXPECT_EQ(Behaviour<HostApi::VynMessageDoubleRead>::run(1, nullptr, &number), 0);
  EXPECT_EQ(number, -2.5);
  // Fault: "nan" passed every range check; a number is finite.
  const double bounds[2] = {0, 10};
  for (const char* text : {"nan", "inf", "5"}) answer(text);
  EXPECT_EQ(Behaviour<HostApi::VynMessageDoubleRead>::run(1, bounds, &number), 0);
  EXPECT_EQ(number, 5);

  value = -1;
  // 99 is outside the range and no answer follows, so the read aborts with value unchanged and one
  // script failure.
  answer("99");
  EXPECT_EQ(Behaviour<HostApi::VynMessageIntegerRead>::run(1, range, &value), VYN_TK_USER_ABORT);
  EXPECT_EQ(value, -1);
  EXPECT_EQ(yrlhost::script_take_failures().size(), 1u);
}

}  // namespace

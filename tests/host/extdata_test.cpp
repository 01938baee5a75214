// External data per model: classes, typed slots, read copies, and the lines a drawing
// keeps them in.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <string>
#include <vector>

#include "host/api/data_behaviours.h"
#include "host/store/extdata.h"
#include "host/util/host_arrays.h"
#include "host/plugin/host_table.h"
#include "host/util/live_objects.h"
#include "host/store/models.h"
#include "host/files/model_files.h"
#include "tests/host/host_test.h"

namespace {

using yrlhost::Behaviour;
using yrlhost::HostApi;
using yrlhost::live_object_count;
using yrlhost::LiveKind;

// The only key the slot calls accept here: write, read and delete all refuse 0, 4097 and 4099 with
// -2.
constexpr int key = 4098;

// Each test gets two drawings, so a test can show that external data belongs to one model and is
// not shared with another model of the same type.
class HostExtdata : public yrltest::HostTest {
 protected:
  // A failed creation is fatal in SetUp, so gtest skips the test body and reports the host's error
  // text.
  void SetUp() override {
    HostTest::SetUp();
    std::string error;
    drawing = yrlhost::host_model_create(yrlhost::model_type_drawing, "D1", error);
    ASSERT_NE(drawing, nullptr) << error;
    other = yrlhost::host_model_create(yrlhost::model_type_drawing, "D2", error);
    ASSERT_NE(other, nullptr) << error;
  }

  VynMdl drawing = nullptr;
  VynMdl other = nullptr;

  // Initialises extdata on the model and registers one class. EXPECT lets the test go on with
  // whatever the record holds. Callers take the address of the returned record and hand it to slot
  // records, so it must outlive them.
  static VynExtdataClass registered(VynMdl model, const std::u16string& name) {
    VynExtdataClass record{};
    EXPECT_EQ(Behaviour<HostApi::VynExtdataInit>::run(1, model), 0);
    EXPECT_EQ(Behaviour<HostApi::VynExtdataClassRegister>::run(1, model, name.c_str(), &record), 0);
    return record;
  }
  // A slot record built by hand, as the application's readers build it.
  static VynExtdataSlot slot_of(VynExtdataClass* record, const std::u16string& name) {
    // The slot holds a pointer to the class record, not a copy of it. The copy includes the
    // terminator: for u"S" it copies two units, four bytes.
    VynExtdataSlot slot{record, {}};
    std::memcpy(slot.slot_name, name.c_str(), (name.size() + 1) * sizeof(VynWchar));
    return slot;
  }
  // Creation returns nonzero when the slot already exists (-5 in the tests). Falling back to a
  // hand-built record lets a second write overwrite. Types 1 to 3 are passed size 0 by every
  // caller; type 4 gets a byte count.
  static VynError write(VynExtdataClass* record, const std::u16string& name, int type, int size,
                        const void* data) {
    VynExtdataSlot slot{};
    VynError created = Behaviour<HostApi::VynExtdataSlotCreate>::run(1, record, name.c_str(), &slot);
    if (created != 0) slot = slot_of(record, name);
    return Behaviour<HostApi::VynExtdataSlotWrite>::run(1, &slot, key, type, size, data);
  }
  struct Read {
    VynError status;
    int type;
    std::vector<unsigned char> bytes;
  };
  // Copies the slot's value into an owned vector and frees the host's copy at once, so the extdata
  // live count is back to zero after each call. A failed read leaves type at -1, bytes empty, and
  // frees nothing.
  static Read read(VynExtdataClass* record, const std::u16string& name) {
    VynExtdataSlot slot = slot_of(record, name);
    Read result{0, -1, {}};
    int size = -1;
    void* data = nullptr;
    result.status = Behaviour<HostApi::VynExtdataSlotRead>::run(1, &slot, key, &result.type, &size, &data);
    if (result.status == 0) {
      const auto* bytes = static_cast<const unsigned char*>(data);
      // size counts bytes, not elements: a 13-unit UTF-16 string plus its terminator gives 28.
      result.bytes.assign(bytes, bytes + size);
      EXPECT_EQ(Behaviour<HostApi::VynExtdataFree>::run(1, &data), 0);
    }
    return result;
  }
  // Checks the element size and count before casting the array to VynName. Each name is read up to
  // its terminator.
  static std::vector<std::u16string> names_of(VynArray names, int count) {
    EXPECT_EQ(yrlhost::host_array_element_size(names), static_cast<int>(sizeof(VynName)));
    EXPECT_EQ(yrlhost::host_array_size(names), count);
    std::vector<std::u16string> out;
    for (int i = 0; i < count; ++i) out.emplace_back(static_cast<const VynName*>(names)[i]);
    return out;
  }
  // Keeps the host's order, and frees the array so tests can check that no array stays alive.
  static std::vector<std::u16string> slot_names(VynExtdataClass* record) {
    int count = -1;
    VynArray names = nullptr;
    EXPECT_EQ(Behaviour<HostApi::VynExtdataSlotNamesList>::run(1, record, &count, &names), 0);
    std::vector<std::u16string> out = names_of(names, count);
    EXPECT_EQ(Behaviour<HostApi::VynArrayFree>::run(1, &names), 0);
    return out;
  }
};

// The value's bytes in host order, which is what a type 1 or type 2 slot gives back.
template <typename T>
std::vector<unsigned char> bytes_of(const T& value) {
  std::vector<unsigned char> bytes(sizeof value);
  std::memcpy(bytes.data(), &value, sizeof value);
  return bytes;
}

// The application's road: initialise, list the classes, register the missing one, load.
TEST_F(HostExtdata, ClassRegistrationThroughTheTable) {
  // The functions come from the table the application uses, not from Behaviour directly, so this
  // also checks that the table is wired to the same calls.
  auto table = yrlhost::host_table_build();
  auto init = yrlhost::host_function<HostApi::VynExtdataInit>(table);
  auto list = yrlhost::host_function<HostApi::VynExtdataClassNamesList>(table);
  auto reg = yrlhost::host_function<HostApi::VynExtdataClassRegister>(table);
  auto load = yrlhost::host_function<HostApi::VynExtdataLoadAll>(table);
  VynExtdataClass record{};
  // Before Init, both register and load answer -1.
  EXPECT_EQ(reg(1, drawing, u"Y_V", &record), -1);  // before Init
  EXPECT_EQ(load(1, drawing), -1);
  ASSERT_EQ(init(1, drawing), 0);
  // The same record is reused, so after the loop it describes the last class registered, Y_A.
  for (const char16_t* name : {u"Y_V", u"Y_P", u"Y_A"}) ASSERT_EQ(reg(1, drawing, name, &record), 0);
  EXPECT_EQ(record.model, drawing);
  EXPECT_EQ(std::u16string(record.name), u"Y_A");
  VynExtdataClass again{};
  // A duplicate name gives -5 but still fills the record, so a caller can use the record either
  // way.
  EXPECT_EQ(reg(1, drawing, u"Y_P", &again), -5);  // the existing class, filled in
  EXPECT_EQ(std::u16string(again.name), u"Y_P");
  EXPECT_EQ(init(1, drawing), 0);  // a second Init keeps the classes
  int count = -1;
  VynArray names = nullptr;
  ASSERT_EQ(list(1, drawing, &count, &names), 0);
  // Registration order, not sorted.
  EXPECT_EQ(names_of(names, count), (std::vector<std::u16string>{u"Y_V", u"Y_P", u"Y_A"}));
  EXPECT_EQ(Behaviour<HostApi::VynArrayFree>::run(1, &names), 0);
  EXPECT_EQ(load(1, drawing), 0);
  // Null output pointer, null or empty name, null record and null model are each -2.
  EXPECT_EQ(list(1, drawing, &count, nullptr), -2);
  EXPECT_EQ(reg(1, drawing, nullptr, &record), -2);
  EXPECT_EQ(reg(1, drawing, u"", &record), -2);
  EXPECT_EQ(reg(1, drawing, u"Y_Q", nullptr), -2);
  EXPECT_EQ(reg(1, nullptr, u"Y_Q", &record), -2);
  // Closed, the data answers nothing until the next Init, and is still there after it.
  EXPECT_EQ(Behaviour<HostApi::VynExtdataTerm>::run(1, drawing), 0);
  // After Term, calls answer -1 again. After a new Init, Y_V is still there, so registering it
  // gives -5.
  EXPECT_EQ(load(1, drawing), -1);
  EXPECT_EQ(reg(1, drawing, u"Y_V", &record), -1);
  ASSERT_EQ(init(1, drawing), 0);
  EXPECT_EQ(reg(1, drawing, u"Y_V", &record), -5);
  // Every array handed out by the list call has been freed.
  EXPECT_EQ(live_object_count(LiveKind::array), 0u);
}

TEST_F(HostExtdata, ModelsOutsideTheSessionAreRefused) {
  VynExtdataClass view = registered(drawing, u"Y_V");
  const int value = 1;
  ASSERT_EQ(write(&view, u"S", 1, 0, &value), 0);
  // An address that host_model_create never returned; Init and register both refuse it with -2.
  const VynMdl foreign = reinterpret_cast<VynMdl>(std::uintptr_t{0x5eed0});
  VynExtdataClass record{};
  EXPECT_EQ(Behaviour<HostApi::VynExtdataInit>::run(1, foreign), -2);
  EXPECT_EQ(Behaviour<HostApi::VynExtdataClassRegister>::run(1, foreign, u"Y_V", &record), -2);
  // An erased model's handle is stale: its records are refused and its data is gone.
  ASSERT_TRUE(yrlhost::host_model_erase(drawing));
  EXPECT_EQ(Behaviour<HostApi::VynExtdataInit>::run(1, drawing), -2);
  // The erased model gives -2, not -1. A live model whose data was dropped answers -1 instead, as
  // SavedLinesReopenIntoAnotherModel shows.
  EXPECT_EQ(read(&view, u"S").status, -2);
  EXPECT_TRUE(yrlhost::extdata_save_lines(drawing).empty());
}

// The models module keeps the lines in the drawing's file.
TEST_F(HostExtdata, ADrawingFileKeepsItsExternalData) {
  VynExtdataClass part = registered(drawing, u"Y_P");
  // Type 3 with size 0: the length comes from the terminated UTF-16 string.
  ASSERT_EQ(write(&part, u"V_PRT1_0", 3, 0, u"FRONT,DTM1,12"), 0);
  const char* tmp = std::getenv("YRL_TEST_TMP");
  // YRL_TEST_TMP picks the directory, otherwise /tmp. The parent is created in case the named
  // directory does not exist yet.
  std::string path = std::string(tmp ? tmp : "/tmp") + "/extdata_drawing.txt";
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::string error;
  ASSERT_TRUE(yrlhost::host_model_save(drawing, path, error)) << error;
  // Erasing before the reopen makes the data read afterwards come from the file, not from the
  // drawing still in memory.
  ASSERT_TRUE(yrlhost::host_model_erase(drawing));
  VynMdl reopened = yrlhost::host_model_open(path, error);
  ASSERT_NE(reopened, nullptr) << error;
  std::filesystem::remove(path);
  VynExtdataClass record{};
  // The reopened model still needs Init before register. Register answers -5 because the file
  // brought the class back.
  ASSERT_EQ(Behaviour<HostApi::VynExtdataInit>::run(1, reopened), 0);
  ASSERT_EQ(Behaviour<HostApi::VynExtdataClassRegister>::run(1, reopened, u"Y_P", &record), -5);
  Read got = read(&record, u"V_PRT1_0");
  ASSERT_EQ(got.status, 0);
  EXPECT_EQ(got.type, 3);
  // 13 units plus the terminator, two bytes each: 28.
  EXPECT_EQ(got.bytes.size(), 28u);
  EXPECT_EQ(std::memcmp(got.bytes.data(), u"FRONT,DTM1,12", 28), 0);
}

TEST_F(HostExtdata, EachSlotTypeReadsBackAsWritten) {
  VynExtdataClass view = registered(drawing, u"Y_V");
  const int group = 10;
  const double scale = 0.125;
  // Holds a character beyond Latin-1 and a surrogate pair: 9 + 1 + 1 + 2 = 13 code units.
  const std::u16string wide = u"FRONT,DTM\u03a9,\U0001F600";
  std::vector<unsigned char> record(256);
  // i * 7 wraps modulo 256. Since 7 is odd, each of the 256 byte values appears exactly once, zero
  // included.
  for (std::size_t i = 0; i < record.size(); ++i) record[i] = static_cast<unsigned char>(i * 7);
  // The expected type 3 value is the code units plus a zero terminator: 14 units, 28 bytes.
  std::vector<unsigned char> wide_bytes((wide.size() + 1) * 2, 0);
  std::memcpy(wide_bytes.data(), wide.c_str(), wide.size() * 2);
  struct Case {
    std::u16string slot;
    int type, size;
    const void* data;
    std::vector<unsigned char> stored;
  };
  // Type 1 is an int and type 2 a double. Type 3 is terminated UTF-16 and type 4 raw bytes of the
  // given size. Type 4 with size 0 and null data stores an empty value.
  const Case cases[] = {
      {u"YRL_V_GROUPID", 1, 0, &group, bytes_of(group)},
      {u"YRL_DWGSCALE", 2, 0, &scale, bytes_of(scale)},
      {u"ACTIVE_PART", 3, 0, wide.c_str(), wide_bytes},
      {u"FRONT", 4, 256, record.data(), record},
      {u"EMPTY", 4, 0, nullptr, {}},
  };
  for (const Case& c : cases) ASSERT_EQ(write(&view, c.slot, c.type, c.size, c.data), 0);
  for (const Case& c : cases) {
    Read got = read(&view, c.slot);
    ASSERT_EQ(got.status, 0);
    EXPECT_EQ(got.type, c.type);
    EXPECT_EQ(got.bytes, c.stored);
  }
  // Writing again overwrites, also with another type.
  ASSERT_EQ(write(&view, u"YRL_V_GROUPID", 2, 0, &scale), 0);
  EXPECT_EQ(read(&view, u"YRL_V_GROUPID").bytes, bytes_of(scale));
  // read frees every copy it takes.
  EXPECT_EQ(live_object_count(LiveKind::extdata), 0u);
}

TEST_F(HostExtdata, BadArgumentsAreRefused) {
  VynExtdataClass view = registered(drawing, u"Y_V");
  const int value = 1;
  ASSERT_EQ(write(&view, u"S", 1, 0, &value), 0);
  VynExtdataSlot slot = slot_of(&view, u"S");
  int type = 0, size = 0;
  void* data = nullptr;
  for (int other_key : {0, 4097, 4099}) {
    EXPECT_EQ(Behaviour<HostApi::VynExtdataSlotWrite>::run(1, &slot, other_key, 1, 0, &value), -2);
    EXPECT_EQ(Behaviour<HostApi::VynExtdataSlotRead>::run(1, &slot, other_key, &type, &size, &data), -2);
    EXPECT_EQ(Behaviour<HostApi::VynExtdataSlotDelete>::run(1, &slot, other_key), -2);
  }
  // Types outside 1 to 4 are refused, as are a negative size and null data with a nonzero size.
  // Null data for an int is refused too, even though type 4 with size 0 accepts null.
  for (int bad_type : {0, 5, -1}) EXPECT_EQ(Behaviour<HostApi::VynExtdataSlotWrite>::run(1, &slot, key, bad_type, 4, &value), -2);
  EXPECT_EQ(Behaviour<HostApi::VynExtdataSlotWrite>::run(1, &slot, key, 4, -1, &value), -2);
  EXPECT_EQ(Behaviour<HostApi::VynExtdataSlotWrite>::run(1, &slot, key, 4, 4, nullptr), -2);
  EXPECT_EQ(Behaviour<HostApi::VynExtdataSlotWrite>::run(1, &slot, key, 1, 0, nullptr), -2);
  EXPECT_EQ(Behaviour<HostApi::VynExtdataSlotWrite>::run(1, nullptr, key, 1, 0, &value), -2);
  // The refused writes left the stored int as it was.
  EXPECT_EQ(read(&view, u"S").bytes, bytes_of(value));  // nothing changed
  // The failed reads never set the output pointer.
  EXPECT_EQ(data, nullptr);

  // Unknown class or slot: -4.
  VynExtdataClass unknown = view;
  std::memcpy(unknown.name, u"Y_X", 8);
  VynExtdataSlot elsewhere = slot_of(&unknown, u"S");
  EXPECT_EQ(Behaviour<HostApi::VynExtdataSlotRead>::run(1, &elsewhere, key, &type, &size, &data), -4);
  EXPECT_EQ(Behaviour<HostApi::VynExtdataSlotCreate>::run(1, &unknown, u"T", &slot), -4);
  // A known class with an unknown slot is -4 as well.
  EXPECT_EQ(read(&view, u"NOPE").status, -4);
  // A slot record whose class record is missing.
  VynExtdataSlot orphan = slot_of(nullptr, u"S");
  EXPECT_EQ(Behaviour<HostApi::VynExtdataSlotRead>::run(1, &orphan, key, &type, &size, &data), -2);
}

TEST_F(HostExtdata, SlotCreationNamesAndOrder) {
  VynExtdataClass view = registered(drawing, u"Y_V");
  const std::u16string name31(31, u'N');
  const std::u16string name32(32, u'N');
  VynExtdataSlot slot{};
  // The 32-unit name is refused while the 31-unit one below is accepted.
  EXPECT_EQ(Behaviour<HostApi::VynExtdataSlotCreate>::run(1, &view, name32.c_str(), &slot), -2);
  EXPECT_EQ(Behaviour<HostApi::VynExtdataSlotCreate>::run(1, &view, u"", &slot), -2);
  EXPECT_EQ(Behaviour<HostApi::VynExtdataSlotCreate>::run(1, &view, u"X", nullptr), -2);
  ASSERT_EQ(Behaviour<HostApi::VynExtdataSlotCreate>::run(1, &view, name31.c_str(), &slot), 0);
  EXPECT_EQ(slot.p_class, &view);
  EXPECT_EQ(std::u16string(slot.slot_name), name31);
  VynExtdataSlot second{};
  // A duplicate gives -5 and leaves the output record untouched.
  EXPECT_EQ(Behaviour<HostApi::VynExtdataSlotCreate>::run(1, &view, name31.c_str(), &second), -5);
  EXPECT_EQ(second.p_class, nullptr);  // left alone
  // Created but never written: listed, but there is nothing to read.
  EXPECT_EQ(read(&view, name31).status, -4);

  const int value = 3;
  for (const char16_t* name : {u"FRONT", u"FRONT_0", u"A", u"FRONT_1"}) ASSERT_EQ(write(&view, name, 1, 0, &value), 0);
  // Creation order, not sorted: FRONT_0 comes before A.
  EXPECT_EQ(slot_names(&view), (std::vector<std::u16string>{name31, u"FRONT", u"FRONT_0", u"A", u"FRONT_1"}));
  VynExtdataSlot front0 = slot_of(&view, u"FRONT_0");
  EXPECT_EQ(Behaviour<HostApi::VynExtdataSlotDelete>::run(1, &front0, key), 0);
  // A second delete finds nothing: -4.
  EXPECT_EQ(Behaviour<HostApi::VynExtdataSlotDelete>::run(1, &front0, key), -4);
  EXPECT_EQ(read(&view, u"FRONT_0").status, -4);
  ASSERT_EQ(write(&view, u"FRONT_0", 1, 0, &value), 0);  // comes back last
  EXPECT_EQ(slot_names(&view), (std::vector<std::u16string>{name31, u"FRONT", u"A", u"FRONT_1", u"FRONT_0"}));

  // Another model's class of the same name is a class of its own.
  VynExtdataClass view_elsewhere = registered(other, u"Y_V");
  EXPECT_TRUE(slot_names(&view_elsewhere).empty());
  EXPECT_EQ(live_object_count(LiveKind::array), 0u);
}

TEST_F(HostExtdata, ReadCopiesAreCountedAndFreedOnce) {
  VynExtdataClass view = registered(drawing, u"Y_V");
  const double scale = 2.0;
  ASSERT_EQ(write(&view, u"YRL_DWGSCALE", 2, 0, &scale), 0);
  VynExtdataSlot slot = slot_of(&view, u"YRL_DWGSCALE");
  void* first = nullptr;
  void* second = nullptr;
  // Null type and size pointers are accepted. Each read makes a separate counted copy.
  ASSERT_EQ(Behaviour<HostApi::VynExtdataSlotRead>::run(1, &slot, key, nullptr, nullptr, &first), 0);
  ASSERT_EQ(Behaviour<HostApi::VynExtdataSlotRead>::run(1, &slot, key, nullptr, nullptr, &second), 0);
  EXPECT_NE(first, second);
  EXPECT_EQ(*static_cast<double*>(first), 2.0);
  EXPECT_EQ(live_object_count(LiveKind::extdata), 2u);
  void* kept = first;
  // Free sets the caller's pointer to null. A second copy of the freed address is refused as
  // stale, so a double free is caught.
  EXPECT_EQ(Behaviour<HostApi::VynExtdataFree>::run(1, &first), 0);
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(Behaviour<HostApi::VynExtdataFree>::run(1, &kept), -2);  // stale
  double mine = 0;
  void* foreign = &mine;
  // Memory the host did not hand out is refused.
  EXPECT_EQ(Behaviour<HostApi::VynExtdataFree>::run(1, &foreign), -2);
  EXPECT_EQ(Behaviour<HostApi::VynExtdataFree>::run(1, &first), -2);  // null
  EXPECT_EQ(Behaviour<HostApi::VynExtdataFree>::run(1, nullptr), -2);
  EXPECT_EQ(live_object_count(LiveKind::extdata), 1u);
  EXPECT_EQ(Behaviour<HostApi::VynExtdataFree>::run(1, &second), 0);
  EXPECT_EQ(live_object_count(LiveKind::extdata), 0u);
}

// A view keeps one slot per member: many slots stay found by their exact names, and in
// creation order, through deletes, creations again and a reopen from the saved lines.
TEST_F(HostExtdata, ManySlotsStayFoundAndInOrderThroughDeletesAndAReopen) {
  VynExtdataClass view = registered(drawing, u"Y_V");
  // Widens each ASCII character to one UTF-16 unit.
  auto name_of = [](int i) {
    std::string text = "FRONT_" + std::to_string(i);
    return std::u16string(text.begin(), text.end());
  };
  constexpr int count = 300;
  // Each slot holds its own index as an int.
  for (int i = 0; i < count; ++i) ASSERT_EQ(write(&view, name_of(i), 1, 0, &i), 0);
  // Every third one goes; the first, the last and a run in the middle too.
  std::vector<std::u16string> kept;
  for (int i = 0; i < count; ++i) {
    // Deletes i % 3 == 1, plus 0, 299 and 100 to 119. So 2, 3 and 297 stay, while 4 and 110 go.
    if (i % 3 == 1 || i == 0 || i == count - 1 || (i >= 100 && i < 120)) {
      VynExtdataSlot slot = slot_of(&view, name_of(i));
      ASSERT_EQ(Behaviour<HostApi::VynExtdataSlotDelete>::run(1, &slot, key), 0) << i;
    } else {
      kept.push_back(name_of(i));
    }
  }
  EXPECT_EQ(read(&view, name_of(0)).status, -4);
  EXPECT_EQ(read(&view, name_of(110)).status, -4);
  // 110 comes back holding 300 and is listed last.
  ASSERT_EQ(write(&view, name_of(110), 1, 0, &count), 0);  // created again: last
  kept.push_back(name_of(110));
  EXPECT_EQ(slot_names(&view), kept);
  // Names are compared exactly: another case or a blank is another slot, and another class.
  EXPECT_EQ(read(&view, u"front_2").status, -4);
  EXPECT_EQ(read(&view, u"FRONT_2 ").status, -4);
  const int lower = -1;
  ASSERT_EQ(write(&view, u"front_2", 1, 0, &lower), 0);
  kept.push_back(u"front_2");
  // front_2 is a new slot; FRONT_2 still holds 2.
  EXPECT_EQ(read(&view, name_of(2)).bytes, bytes_of(2));
  VynExtdataClass lower_class{};
  // Register answers 0 here, so y_v is a new class and not Y_V.
  ASSERT_EQ(Behaviour<HostApi::VynExtdataClassRegister>::run(1, drawing, u"y_v", &lower_class), 0);
  EXPECT_TRUE(slot_names(&lower_class).empty());

  std::string error;
  // The saved lines of the drawing are loaded into the second model. The record there is built by
  // hand, with no register call.
  ASSERT_TRUE(yrlhost::extdata_load_lines(other, yrlhost::extdata_save_lines(drawing), error)) << error;
  VynExtdataClass reopened{other, {}};
  std::memcpy(reopened.name, u"Y_V", 8);
  EXPECT_EQ(slot_names(&reopened), kept);
  for (int i : {2, 3, 200, 297}) EXPECT_EQ(read(&reopened, name_of(i)).bytes, bytes_of(i)) << i;
  EXPECT_EQ(read(&reopened, name_of(110)).bytes, bytes_of(count));
  EXPECT_EQ(read(&reopened, name_of(4)).status, -4);
  // The reopened slots go on as the ones made in session do.
  VynExtdataSlot second = slot_of(&reopened, kept[1]);
  ASSERT_EQ(Behaviour<HostApi::VynExtdataSlotDelete>::run(1, &second, key), 0);
  VynExtdataSlot made{};
  EXPECT_EQ(Behaviour<HostApi::VynExtdataSlotCreate>::run(1, &reopened, kept[2].c_str(), &made), -5);
  ASSERT_EQ(Behaviour<HostApi::VynExtdataSlotCreate>::run(1, &reopened, kept[1].c_str(), &made), 0);
  std::vector<std::u16string> expected = kept;
  expected.erase(expected.begin() + 1);
  expected.push_back(kept[1]);
  EXPECT_EQ(slot_names(&reopened), expected);
  // Loading copied the data; the saved drawing's own slots are unchanged.
  EXPECT_EQ(slot_names(&view), kept);  // the model saved keeps its own
}

// ---- Lines ------------------------------------------------------------------------------

TEST_F(HostExtdata, SavedLinesReopenIntoAnotherModel) {
  // Names with a space, a percent sign, characters beyond Latin-1 and a lone surrogate.
  const std::u16string names[] = {u"Y_V", u"a b%c", u"\u65e5\u672c\U0001F600", std::u16string(u"x\xD800y")};
  VynExtdataClass first = registered(drawing, names[0]);
  VynExtdataClass second{};
  ASSERT_EQ(Behaviour<HostApi::VynExtdataClassRegister>::run(1, drawing, names[1].c_str(), &second), 0);
  const int value = -7;
  const double scale = 1.0 / 3.0;
  const unsigned char stream[] = {0, 1, 0xfe, 0xff};
  ASSERT_EQ(write(&first, names[2], 1, 0, &value), 0);
  ASSERT_EQ(write(&first, names[3], 2, 0, &scale), 0);
  ASSERT_EQ(write(&first, u"TEXT", 3, 0, u"\u00e9t\u00e9 \u03a9"), 0);
  ASSERT_EQ(write(&second, u"STREAM", 4, 4, stream), 0);
  ASSERT_EQ(write(&second, u"NONE", 4, 0, nullptr), 0);
  VynExtdataSlot unwritten{};
  // A created but unwritten slot is still saved.
  ASSERT_EQ(Behaviour<HostApi::VynExtdataSlotCreate>::run(1, &second, u"LATER", &unwritten), 0);

  // The eight lines are: class Y_V, its three slots, class a b%c, STREAM, NONE and LATER. Data is
  // lowercase hex, or "-" when there is none. The unwritten slot shows type 0.
  std::vector<std::string> lines = yrlhost::extdata_save_lines(drawing);
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], "class Y_V");
  EXPECT_EQ(lines[5], "slot STREAM 4 0001feff");
  EXPECT_EQ(lines[7], "slot LATER 0 -");
  // No line holds a newline, CR or tab, so each record stays on one line of the file.
  for (const std::string& line : lines) EXPECT_EQ(line.find_first_of("\n\r\t"), std::string::npos) << line;

  std::string error;
  ASSERT_TRUE(yrlhost::extdata_load_lines(other, lines, error)) << error;
  // Loading then saving gives the same lines back.
  EXPECT_EQ(yrlhost::extdata_save_lines(other), lines);
  // The reopened model answers without a new Init.
  VynExtdataClass reopened{other, {}};
  std::memcpy(reopened.name, names[0].c_str(), (names[0].size() + 1) * 2);
  EXPECT_EQ(slot_names(&reopened), (std::vector<std::u16string>{names[2], names[3], u"TEXT"}));
  EXPECT_EQ(read(&reopened, names[3]).bytes, bytes_of(scale));
  EXPECT_EQ(read(&reopened, names[2]).type, 1);

  // Drops only the drawing's data, not the model; the second model's copy still reads.
  yrlhost::extdata_model_erased(drawing);
  EXPECT_TRUE(yrlhost::extdata_save_lines(drawing).empty());
  EXPECT_EQ(read(&first, names[2]).status, -1);  // a live model without data: not initialised
  EXPECT_EQ(read(&reopened, names[2]).status, 0);
}

TEST_F(HostExtdata, MalformedLinesAreRefusedAndChangeNothing) {
  VynExtdataClass view = registered(drawing, u"Y_V");
  const int value = 5;
  ASSERT_EQ(write(&view, u"KEEP", 1, 0, &value), 0);
  // Each refused load below must leave exactly these lines.
  const std::vector<std::string> before = yrlhost::extdata_save_lines(drawing);
  // In each case only the last line is at fault. An int must be four bytes and a double eight.
  // Text needs exactly one terminator, at its end. Hex must be of even length with valid digits. A
  // duplicate class or slot, a 32-unit name, a bad escape, an empty line and an unknown keyword
  // are all refused.
  const std::vector<std::string> bad_lines[] = {
      {"slot A 1 05000000"},                         // no class yet
      {"class Y_V", "slot A 1 050000"},              // an int of three bytes
      {"class Y_V", "slot A 2 0500000000000000ff"},  // a double of nine bytes
      {"class Y_V", "slot A 3 4100"},                // no terminator
      {"class Y_V", "slot A 3 000041000000"},        // a terminator inside
      {"class Y_V", "slot A 5 -"},
      {"class Y_V", "slot A 0 00"},
      {"class Y_V", "slot A 4 0g"},
      {"class Y_V", "slot A 4 012"},
      {"class Y_V", "slot A 4"},
      {"class Y_V", "slot A 4 - x"},
      {"class Y_V", "class Y_V"},
      {"class Y_V", "slot A 4 -", "slot A 4 -"},
      {"class " + std::string(32, 'n')},
      {"class %zz"},
      {"class %u0041"},                              // only surrogates are written so
      {"class %ff"},                                 // not UTF-8
      {"class a%00b"},
      {"class "},
      {"class"},
      {"class Y_V", ""},
      {"klass Y_V"},
  };
  // Each load must fail and name the last line in its error. It must also change nothing, so a
  // load checks every line before replacing any data.
  for (const std::vector<std::string>& lines : bad_lines) {
    std::string error;
    EXPECT_FALSE(yrlhost::extdata_load_lines(drawing, lines, error)) << lines.back();
    std::string number = "line " + std::to_string(lines.size());
    EXPECT_NE(error.find(number), std::string::npos) << error;
    EXPECT_EQ(yrlhost::extdata_save_lines(drawing), before);
  }
  std::string error;
  // A good load replaces everything: class Y_V and its slot KEEP are gone.
  EXPECT_TRUE(yrlhost::extdata_load_lines(drawing, {"class Y_P", "slot A 4 -"}, error)) << error;
  EXPECT_EQ(yrlhost::extdata_save_lines(drawing), (std::vector<std::string>{"class Y_P", "slot A 4 -"}));
}

}  // namespace

// The local Init and Get functions of the geometry data records: curves, surfaces and
// their shapes, contours, datums, interface data, quilts, import-feature sources, the
// new-surface stamp and the B-spline inner-knot check.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "host/util/host_arrays.h"
#include "tests/toolkit/local/record_bytes.h"
#include "tests/toolkit/toolkit_test.h"
#include "toolkit/api/app_api.h"
#include "toolkit/local/geomdata.h"
#include "toolkit/local/geomdata_testing.h"

namespace {

// Fixture for every test here. It clears the geomdata testing state on both sides of each test,
// because set_new_vek_srf_flavour changes process-wide state that later surface Inits read.
// Without the reset, a stamp flag left on by one test would change the records that other tests
// build.
class GeomdataTest : public yrltest::ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    // The reset runs after the base SetUp, so the toolkit is ready before the geomdata state is
    // touched.
    geomdata_testing_reset();
  }
  void TearDown() override {
    // The reset runs before the base TearDown, the mirror of SetUp, so the flag is off before the
    // toolkit goes down.
    geomdata_testing_reset();
    ToolkitTest::TearDown();
  }
};

// Reads a double at a raw byte offset through memcpy. The tests can then check the record layout
// by offset, whatever the field names or alignment are, without casting into the struct.
double double_at(const void* record, std::size_t offset) {
  double value;
  std::memcpy(&value, static_cast<const unsigned char*>(record) + offset, sizeof value);
  return value;
}

// Same as double_at but for a 4-byte int word, such as the type word at offset 0 or the
// orientation at offset 88 of a surface.
int int_at(const void* record, std::size_t offset) {
  int value;
  std::memcpy(&value, static_cast<const unsigned char*>(record) + offset, sizeof value);
  return value;
}

// The first offset in [from, to) whose byte is not value; to when there is none.
std::size_t first_byte_not(const void* record, std::size_t from, std::size_t to,
                           unsigned char value) {
  // The tests compare the result with to, so a region is proven to hold value throughout. On
  // failure the returned index names the first wrong byte.
  const auto* bytes = static_cast<const unsigned char*>(record);
  for (std::size_t i = from; i < to; ++i) {
    if (bytes[i] != value) return i;
  }
  return to;
}

// A curve record of the given kind whose other bytes are kRecordFill.
VynCurvedata curve_of_type(int type) {
  // Only the first word is set, so every other field keeps the kRecordFill bytes. The tests use
  // this where only the type decides the outcome: Get rejecting a kind, or a surface Init copying
  // the whole 664-byte curve as it stands.
  VynCurvedata curve = yrltest::filled<VynCurvedata>();
  std::memcpy(&curve, &type, sizeof type);
  return curve;
}

// ---- Typed curves

// Each kind is initialised with the values 1, 2, 3, ... in argument order (points and
// vectors as three each), which the layout puts as consecutive doubles from byte 8.
struct CurveKind {
  // Shown in SCOPED_TRACE so a failure names the kind being checked.
  const char* name;
  // The word that Init must write at offset 0, compared with int_at(&curve, 0).
  int type;
  // How many consecutive doubles Init writes from byte 8. For example, arc is three points (9)
  // plus three scalars = 12, and circle is two points plus one radius = 7.
  int doubles;
  // Initialises with p1, p2, p3 and then the scalars that continue the 1, 2, 3, ... sequence, so
  // double i must equal i + 1.
  std::function<VynError(VynCurvedata*)> init;
  // Reads every field into out, in argument order.
  std::function<VynError(const VynCurvedata*, double* out)> get;
};

// p1, p2 and p3 hold 1 to 9 in order, so three points passed together read back as the first nine
// values of the sequence.
const double p1[3] = {1, 2, 3};
const double p2[3] = {4, 5, 6};
const double p3[3] = {7, 8, 9};

// Each get lambda spaces its outputs in out exactly as Init lays them out: three slots per point
// and one per scalar. For the arc, o, o + 3 and o + 6 take the points and o + 9 to o + 11 take 10,
// 11 and 12, so out[i] == i + 1 holds for every kind.
std::vector<CurveKind> curve_kinds() {
  return {
      {"point", VYN_CURVE_POINT, 3, [](VynCurvedata* c) { return VynPointdataInit(p1, c); },
       [](const VynCurvedata* c, double* o) { return VynPointdataGet(c, o); }},
      {"line", VYN_CURVE_LINE, 6, [](VynCurvedata* c) { return VynLinedataInit(p1, p2, c); },
       [](const VynCurvedata* c, double* o) { return VynLinedataGet(c, o, o + 3); }},
      {"arc", VYN_CURVE_ARC, 12,
       [](VynCurvedata* c) { return VynArcdataInit(p1, p2, p3, 10, 11, 12, c); },
       [](const VynCurvedata* c, double* o) {
         // The six outputs are passed in Init's order. Swapping two of them would show up as
         // out[i] != i + 1.
         return VynArcdataGet(c, o, o + 3, o + 6, o + 9, o + 10, o + 11);
       }},
      {"ellipse", VYN_CURVE_ELLIPSE, 13,
       [](VynCurvedata* c) { return VynEllipsedataInit(p1, p2, p3, 10, 11, 12, 13, c); },
       [](const VynCurvedata* c, double* o) {
         // The ellipse has the most values, 13, which sets the size of the out arrays in the tests
         // below.
         return VynEllipsedataGet(c, o, o + 3, o + 6, o + 9, o + 10, o + 11, o + 12);
       }},
      {"circle", VYN_CURVE_CIRCLE, 7,
       [](VynCurvedata* c) { return VynCircledataInit(c, p1, p2, 7); },
       [](const VynCurvedata* c, double* o) { return VynCircledataGet(o, o + 3, o + 6, c); }},
      {"arrow", VYN_CURVE_ARROW, 6, [](VynCurvedata* c) { return VynArrowdataInit(p1, p2, c); },
       [](const VynCurvedata* c, double* o) { return VynArrowdataGet(c, o, o + 3); }},
  };
}

// Starting from a filled record shows both what Init writes and that it writes nothing more.
TEST_F(GeomdataTest, CurveInitWritesTheTypeAndFieldsAtTheirOffsetsAndNothingElse) {
  for (const CurveKind& kind : curve_kinds()) {
    SCOPED_TRACE(kind.name);
    VynCurvedata curve = yrltest::filled<VynCurvedata>();
    // ASSERT stops this kind's checks, since the layout checks below mean nothing if Init failed.
    ASSERT_EQ(kind.init(&curve), 0);
    EXPECT_EQ(int_at(&curve, 0), kind.type);
    // The type is an int at 0 and the first double is at 8, so bytes 4 to 7 must still hold
    // kRecordFill.
    EXPECT_EQ(first_byte_not(&curve, 4, 8, yrltest::kRecordFill), 8u);  // bytes 4 to 7 are not used
    // Double i sits at 8 + 8i. For example, the arc's third scalar (12) is at 8 + 8 * 11 = 96.
    for (int i = 0; i < kind.doubles; ++i) EXPECT_EQ(double_at(&curve, 8 + 8 * i), i + 1.0);
    // One past the last written double. The ellipse's 13 doubles end at 8 + 104 = 112, and every
    // byte from there to the end of the record must still be fill.
    const std::size_t end = 8 + 8 * static_cast<std::size_t>(kind.doubles);
    EXPECT_EQ(first_byte_not(&curve, end, sizeof curve, yrltest::kRecordFill), sizeof curve);

    // Thirteen slots cover the largest kind, the ellipse.
    double out[13] = {};
    ASSERT_EQ(kind.get(&curve, out), 0);
    // Get must read back the same sequence from the record Init just wrote.
    for (int i = 0; i < kind.doubles; ++i) EXPECT_EQ(out[i], i + 1.0);
  }
}

// Get must refuse a record of any other type word before it writes a single output.
TEST_F(GeomdataTest, CurveGetOfAnotherTypeIsInvalidAndWritesNothing) {
  for (const CurveKind& kind : curve_kinds()) {
    SCOPED_TRACE(kind.name);
    // Another kind, and the kind's code with a higher byte set: Get compares the whole
    // word, although the type getter reads the low byte.
    const int other = kind.type == VYN_CURVE_ARC ? VYN_CURVE_LINE : VYN_CURVE_ARC;
    // The three words tried are a different kind, the right low byte with 0x100 set, and zero. The
    // middle one shows that Get compares the full 4-byte word.
    for (int word : {other, kind.type | 0x100, 0}) {
      VynCurvedata curve = curve_of_type(word);
      double out[13];
      // Prefilling out with kRecordFill lets the next check prove that no output byte was written.
      std::memset(out, yrltest::kRecordFill, sizeof out);
      EXPECT_EQ(kind.get(&curve, out), VYN_TK_INVALID_TYPE);
      EXPECT_EQ(first_byte_not(out, 0, sizeof out, yrltest::kRecordFill), sizeof out);
    }
    // A null record must also be refused, and so must Init with nowhere to write.
    double out[13];
    EXPECT_EQ(kind.get(nullptr, out), VYN_TK_BAD_INPUTS);
    EXPECT_EQ(kind.init(nullptr), VYN_TK_BAD_INPUTS);
  }
}

// The outputs start at -1 and -2, values a line Get could never copy from this arc, so any write
// shows.
TEST_F(GeomdataTest, LinedataGetOnAnArcLeavesTheOutputsUntouched) {
  VynCurvedata arc = yrltest::filled<VynCurvedata>();
  ASSERT_EQ(VynArcdataInit(p1, p2, p3, 0.5, 1.5, 2.5, &arc), 0);
  double end1[3] = {-1, -1, -1};
  double end2[3] = {-2, -2, -2};
  // Asking for line data from an arc record gives -18, and end1 and end2 keep their sentinels.
  EXPECT_EQ(VynLinedataGet(&arc, end1, end2), -18);
  EXPECT_EQ(end1[0], -1);
  EXPECT_EQ(end2[2], -2);
}

// Every output pointer of the arc Get may be null. Only the non-null ones are written.
TEST_F(GeomdataTest, GetWritesOnlyTheOutputsGiven) {
  VynCurvedata arc = yrltest::filled<VynCurvedata>();
  ASSERT_EQ(VynArcdataInit(p1, p2, p3, 0.5, 1.5, 2.5, &arc), 0);
  double radius = 0;
  // The radius is the last Init scalar, 2.5, and the last Get output.
  EXPECT_EQ(VynArcdataGet(&arc, nullptr, nullptr, nullptr, nullptr, nullptr, &radius), 0);
  EXPECT_EQ(radius, 2.5);
  double start = 0;
  double origin[3] = {};
  // The third point passed to Init, p3 = (7, 8, 9), comes back through the third point output, so
  // origin[2] is 9. The first scalar, 0.5, is the start.
  EXPECT_EQ(VynArcdataGet(&arc, nullptr, nullptr, origin, &start, nullptr, nullptr), 0);
  EXPECT_EQ(start, 0.5);
  EXPECT_EQ(origin[2], 9);
}

// Each entry leaves out one required pointer. Text needs its string, point and font; the others
// need each of their points.
TEST_F(GeomdataTest, CurveInitWithAMissingPointWritesNothing) {
  const std::vector<std::pair<const char*, std::function<VynError(VynCurvedata*)>>> calls = {
      {"point", [](VynCurvedata* c) { return VynPointdataInit(nullptr, c); }},
      {"line end1", [](VynCurvedata* c) { return VynLinedataInit(nullptr, p2, c); }},
      {"line end2", [](VynCurvedata* c) { return VynLinedataInit(p1, nullptr, c); }},
      {"arc", [](VynCurvedata* c) { return VynArcdataInit(p1, p2, nullptr, 0, 1, 2, c); }},
      {"ellipse", [](VynCurvedata* c) { return VynEllipsedataInit(p1, nullptr, p3, 1, 2, 3, 4, c); }},
      {"circle", [](VynCurvedata* c) { return VynCircledataInit(c, p1, nullptr, 1); }},
      {"arrow", [](VynCurvedata* c) { return VynArrowdataInit(nullptr, p2, c); }},
      {"text", [](VynCurvedata* c) { return VynTextdataInit(u"t", nullptr, 0, 0, u"f", 0, 0, 0, 0, c); }},
      {"text font", [](VynCurvedata* c) { return VynTextdataInit(u"t", p1, 0, 0, nullptr, 0, 0, 0, 0, c); }},
      {"text string", [](VynCurvedata* c) { return VynTextdataInit(nullptr, p1, 0, 0, u"f", 0, 0, 0, 0, c); }},
  };
  for (const auto& [name, call] : calls) {
    SCOPED_TRACE(name);
    VynCurvedata curve = yrltest::filled<VynCurvedata>();
    EXPECT_EQ(call(&curve), VYN_TK_BAD_INPUTS);
    // The record must still equal a fresh filled record, so each Init checks all its inputs before
    // it writes any field, not even the type.
    EXPECT_TRUE(yrltest::same_bytes(curve, yrltest::filled<VynCurvedata>()));
  }
}

// The getter and the setter use different widths: Get keeps only the low byte, while Set writes
// all four bytes.
TEST_F(GeomdataTest, TypeGetReadsTheLowByteAndTypeSetTheWholeWord) {
  // The word 0x103 has low byte 3, which is the type TypeGet reports.
  VynCurvedata curve = curve_of_type(0x103);
  int type = -1;
  EXPECT_EQ(VynCurvedataTypeGet(&curve, &type), 0);
  EXPECT_EQ(type, 3);
  // After Set the whole word reads back as 0x7654321, but TypeGet reports only the low byte 0x21.
  EXPECT_EQ(VynCurvedataTypeSet(&curve, 0x7654321), 0);
  EXPECT_EQ(int_at(&curve, 0), 0x7654321);
  // Set touches only the first word. Bytes 4 onward keep the fill.
  EXPECT_EQ(first_byte_not(&curve, 4, sizeof curve, yrltest::kRecordFill), sizeof curve);
  EXPECT_EQ(VynCurvedataTypeGet(&curve, &type), 0);
  EXPECT_EQ(type, 0x21);

  // A null record or a null output both give -2, and so does a null record for Set.
  EXPECT_EQ(VynCurvedataTypeGet(nullptr, &type), -2);
  EXPECT_EQ(VynCurvedataTypeGet(&curve, nullptr), -2);
  EXPECT_EQ(VynCurvedataTypeSet(nullptr, 2), -2);
}

// ---- Text curves

TEST_F(GeomdataTest, TextInitPlacesEveryValueAndGetReadsThemBack) {
  // Init receives "Note", p1, the scalar 4.5, the int -7, "font3" and four trailing doubles 0.25
  // to 1.0.
  VynCurvedata curve = yrltest::filled<VynCurvedata>();
  ASSERT_EQ(VynTextdataInit(u"Note", p1, 4.5, -7, u"font3", 0.25, 0.5, 0.75, 1.0, &curve), 0);
  EXPECT_EQ(int_at(&curve, 0), VYN_CURVE_TEXT);
  // The text field starts at 4. Its 10 bytes are four 2-byte units plus the terminator.
  EXPECT_EQ(std::memcmp(reinterpret_cast<const unsigned char*>(&curve) + 4, u"Note", 10), 0);
  // The text field holds 260 units (520 bytes) and ends at 524. The point follows at 528, after
  // four padding bytes, so its x is p1[0] = 1 and its z at 544 is 3.
  EXPECT_EQ(double_at(&curve, 528), 1);
  EXPECT_EQ(double_at(&curve, 544), 3);
  // After the point come the double 4.5 at 552 and the int -7 at 560. The font starts at 564, 32
  // units up to 628.
  EXPECT_EQ(double_at(&curve, 552), 4.5);
  EXPECT_EQ(int_at(&curve, 560), -7);
  EXPECT_EQ(std::memcmp(reinterpret_cast<const unsigned char*>(&curve) + 564, u"font3", 12), 0);
  // The four trailing doubles run from 632 to 656 in argument order, so the fourth, 1.0, is at 632
  // + 24.
  EXPECT_EQ(double_at(&curve, 632), 0.25);
  EXPECT_EQ(double_at(&curve, 656), 1.0);
  // The rest of each string field is cleared, the unused bytes 524..527 and 628..631
  // (padding) are left alone.
  EXPECT_EQ(first_byte_not(&curve, 4 + 10, 524, 0), 524u);
  EXPECT_EQ(first_byte_not(&curve, 564 + 12, 628, 0), 628u);
  EXPECT_EQ(first_byte_not(&curve, 524, 528, yrltest::kRecordFill), 528u);

  // The buffers have the field sizes, 260 and 32 units, so Get can copy the whole field.
  VynWchar text[260];
  VynWchar font[32];
  double point[3];
  double value = 0;
  double values[4] = {};
  int int_value = 0;
  ASSERT_EQ(VynTextdataGet(&curve, text, point, &value, &int_value, font, &values[0], &values[1],
                           &values[2], &values[3]),
            0);
  EXPECT_EQ(std::u16string(text), u"Note");
  EXPECT_EQ(std::u16string(font), u"font3");
  EXPECT_EQ(point[1], 2);
  EXPECT_EQ(value, 4.5);
  EXPECT_EQ(int_value, -7);
  EXPECT_EQ(values[2], 0.75);
  // Every output may be null, and the call still succeeds.
  EXPECT_EQ(VynTextdataGet(&curve, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr, nullptr),
            0);
}

TEST_F(GeomdataTest, TextInitReadsTheStringsOnlyToTheirTerminatorsAndCutsLongOnes) {
  // Exactly as long as the strings: reading one unit further is a heap overflow.
  const std::u16string short_text = u"AB";
  // The buffer has exactly size + 1 units, so Init can only succeed by stopping at the terminator.
  auto* text = new VynWchar[short_text.size() + 1];
  std::memcpy(text, short_text.c_str(), (short_text.size() + 1) * sizeof(VynWchar));
  // An empty font: one terminator unit only.
  auto* font = new VynWchar[1]{0};
  VynCurvedata curve = yrltest::filled<VynCurvedata>();
  EXPECT_EQ(VynTextdataInit(text, p1, 0, 0, font, 0, 0, 0, 0, &curve), 0);
  EXPECT_EQ(std::u16string(curve.text.text), u"AB");
  // The empty font gives a field whose first unit is the terminator.
  EXPECT_EQ(curve.text.font[0], 0);
  delete[] text;
  delete[] font;

  // Longer than the fields: 259 and 31 characters are kept, then the terminator.
  const std::u16string long_text = yrltest::repeat(u'T', 300);
  const std::u16string long_font = yrltest::repeat(u'F', 40);
  curve = yrltest::filled<VynCurvedata>();
  EXPECT_EQ(VynTextdataInit(long_text.c_str(), p1, 0, 0, long_font.c_str(), 0, 0, 0, 0, &curve), 0);
  EXPECT_EQ(std::u16string(curve.text.text), yrltest::repeat(u'T', 259));
  EXPECT_EQ(std::u16string(curve.text.font), yrltest::repeat(u'F', 31));
  // The point still holds p1[0] = 1, so cutting the text did not spill into the next field.
  EXPECT_EQ(double_at(&curve, 528), 1);  // the point after the text is intact
  // The first trailing double was passed as 0 in this call. Reading 0 at 632 shows that the long
  // font did not write past 628.
  EXPECT_EQ(double_at(&curve, 632), 0);  // and the value after the font
}

// ---- Component curves

TEST_F(GeomdataTest, ComponentCurveCopiesTheWholeCurveAndTheDirection) {
  // A real line, not a type-only record, so the byte copy is checked against meaningful content.
  VynCurvedata line = yrltest::filled<VynCurvedata>();
  ASSERT_EQ(VynLinedataInit(p1, p2, &line), 0);
  VynComponentCurvedata component = yrltest::filled<VynComponentCurvedata>();
  EXPECT_EQ(VynComponentCurvedataInit(&line, -1, &component), 0);
  // The whole 664-byte curve is copied into component.curve, byte for byte.
  EXPECT_TRUE(yrltest::same_bytes(component.curve, line));
  // The direction follows the curve, at offset 664, right after its 664 bytes.
  EXPECT_EQ(int_at(&component, 664), -1);

  // The output starts as a zero-type record, so only a full copy can make it equal the line.
  VynCurvedata out = curve_of_type(0);
  int direction = 0;
  EXPECT_EQ(VynComponentCurvedataGet(&component, &out, &direction), 0);
  EXPECT_TRUE(yrltest::same_bytes(out, line));
  EXPECT_EQ(direction, -1);
  // The direction output may be null. The curve output may not, as shown below.
  EXPECT_EQ(VynComponentCurvedataGet(&component, &out, nullptr), 0);

  // Either missing record, or a missing curve output, gives -2.
  EXPECT_EQ(VynComponentCurvedataInit(nullptr, 1, &component), -2);
  EXPECT_EQ(VynComponentCurvedataInit(&line, 1, nullptr), -2);
  EXPECT_EQ(VynComponentCurvedataGet(&component, nullptr, &direction), -2);
  EXPECT_EQ(VynComponentCurvedataGet(nullptr, &out, &direction), -2);
}

// ---- Contours

TEST_F(GeomdataTest, ContourInitWritesTheTraversalOnlyAndGetsReadBothWords) {
  // The pointer field is set by hand before Init, to check that Init writes only the traversal
  // word.
  VynContourdata contour = yrltest::filled<VynContourdata>();
  int edge_ids_stand_in = 0;
  // The address of a local int gives the pointer a value to recognise. Nothing dereferences it in
  // this test.
  contour.edge_ids = &edge_ids_stand_in;
  EXPECT_EQ(VynContourdataInit(-1, &contour), 0);
  // The traversal is the int at offset 0.
  EXPECT_EQ(int_at(&contour, 0), -1);
  // The pointer still holds the local int's address, so Init leaves edge_ids alone.
  EXPECT_EQ(contour.edge_ids, &edge_ids_stand_in);

  int traversal = 0;
  VynArray edge_ids = nullptr;
  EXPECT_EQ(VynContourdataGet(&contour, &traversal), 0);
  EXPECT_EQ(traversal, -1);
  // EdgeIdArrayGet hands back the stored pointer itself, the same address, not a new array.
  EXPECT_EQ(VynContourdataEdgeIdArrayGet(&contour, &edge_ids), 0);
  EXPECT_EQ(edge_ids, &edge_ids_stand_in);

  // A null record or a null output gives -2, for both the Init and the two Gets.
  EXPECT_EQ(VynContourdataInit(0, nullptr), -2);
  EXPECT_EQ(VynContourdataGet(&contour, nullptr), -2);
  EXPECT_EQ(VynContourdataGet(nullptr, &traversal), -2);
  EXPECT_EQ(VynContourdataEdgeIdArrayGet(&contour, nullptr), -2);
  EXPECT_EQ(VynContourdataEdgeIdArrayGet(nullptr, &edge_ids), -2);
}

// ---- Surfaces and the stamp

VynSurfaceShape shape_with_pattern() {
  // Byte i holds (i * 7 + 1) mod 256, so a copy that is shifted or short no longer matches. For
  // example, byte 0 is 1, byte 1 is 8 and byte 37 is 260 mod 256 = 4.
  VynSurfaceShape shape;
  auto* bytes = reinterpret_cast<unsigned char*>(&shape);
  for (std::size_t i = 0; i < sizeof shape; ++i) bytes[i] = static_cast<unsigned char>(i * 7 + 1);
  return shape;
}

TEST_F(GeomdataTest, SurfaceInitClearsTheRecordAndPlacesEveryField) {
  // The uv bounds, the -1 orientation and the id 77 all differ from zero and from each other, so
  // each can be found at its own offset.
  const double uv_min[2] = {-1.5, -2.5};
  const double uv_max[2] = {3.5, 4.5};
  const VynSurfaceShape shape = shape_with_pattern();
  VynSurfacedata surface = yrltest::filled<VynSurfacedata>();
  ASSERT_EQ(VynSurfacedataInit(VYN_SRF_CONE, uv_min, uv_max, -1, &shape, 77, &surface), 0);
  // The layout is: type at 0, uv_min at 8 and 16, uv_max at 24 and 32, orientation at 88, the
  // shape at 96, the four-int stamp at 2944 and the id at 2960.
  EXPECT_EQ(int_at(&surface, 0), VYN_SRF_CONE);
  EXPECT_EQ(double_at(&surface, 8), -1.5);
  EXPECT_EQ(double_at(&surface, 16), -2.5);
  EXPECT_EQ(double_at(&surface, 24), 3.5);
  EXPECT_EQ(double_at(&surface, 32), 4.5);
  EXPECT_EQ(int_at(&surface, 88), -1);
  // The shape is copied in full: 2848 bytes, from 96 up to the stamp at 2944.
  EXPECT_EQ(std::memcmp(reinterpret_cast<const unsigned char*>(&surface) + 96, &shape, 2848), 0);
  EXPECT_EQ(int_at(&surface, 2960), 77);
  // Everything else is zero: the words after the type, bytes 40 to 87, the stamp (the
  // flag is off) and the tail.
  EXPECT_EQ(first_byte_not(&surface, 4, 8, 0), 8u);
  EXPECT_EQ(first_byte_not(&surface, 40, 88, 0), 88u);
  EXPECT_EQ(first_byte_not(&surface, 92, 96, 0), 96u);
  EXPECT_EQ(first_byte_not(&surface, 2944, 2960, 0), 2960u);
  EXPECT_EQ(first_byte_not(&surface, 2964, sizeof surface, 0), sizeof surface);

  // Missing uv pairs stay zero.
  ASSERT_EQ(VynSurfacedataInit(VYN_SRF_PLANE, nullptr, nullptr, 1, &shape, 5, &surface), 0);
  EXPECT_EQ(first_byte_not(&surface, 8, 40, 0), 40u);

  surface = yrltest::filled<VynSurfacedata>();
  // With a null shape nothing at all is cleared. The check comes before the clear.
  EXPECT_EQ(VynSurfacedataInit(VYN_SRF_PLANE, uv_min, uv_max, 1, nullptr, 5, &surface), -2);
  EXPECT_TRUE(yrltest::same_bytes(surface, yrltest::filled<VynSurfacedata>()));
  // A null output record also gives -2.
  EXPECT_EQ(VynSurfacedataInit(VYN_SRF_PLANE, uv_min, uv_max, 1, &shape, 5, nullptr), -2);
}

TEST_F(GeomdataTest, SurfaceInitStampsOnlyWhileTheFlagIsOn) {
  // The fixture reset has turned the flag off before the test begins.
  EXPECT_EQ(get_new_vek_srf_flavour(), 0);
  const VynSurfaceShape shape = shape_with_pattern();
  VynSurfacedata surface = yrltest::filled<VynSurfacedata>();
  set_new_vek_srf_flavour(1);
  EXPECT_EQ(get_new_vek_srf_flavour(), 1);
  // With the flag on, Init stamps the record, using id 31.
  ASSERT_EQ(VynSurfacedataInit(VYN_SRF_PLANE, nullptr, nullptr, 1, &shape, 31, &surface), 0);
  // Stamp word 0 gets 1234567890 and words 1 and 2 are zero from the clear. The value is checked
  // only as the one set_new_vek_surf also writes.
  EXPECT_EQ(int_at(&surface, 2944), 1234567890);
  EXPECT_EQ(int_at(&surface, 2948), 0);
  EXPECT_EQ(int_at(&surface, 2952), 0);
  // Stamp word 3 repeats the id, 31, the same value as the id field at 2960.
  EXPECT_EQ(int_at(&surface, 2956), 31);
  EXPECT_EQ(is_new_vek_surf(surface.stamp), 1);

  // Turning the flag off mid-test shows that stamping follows the flag at each call, not once.
  geomdata_testing_reset();
  EXPECT_EQ(get_new_vek_srf_flavour(), 0);
  // The record still carries the stamp from the call above. Because Init clears the whole record
  // first, the stamp is gone after this call.
  ASSERT_EQ(VynSurfacedataInit(VYN_SRF_PLANE, nullptr, nullptr, 1, &shape, 31, &surface), 0);
  EXPECT_EQ(is_new_vek_surf(surface.stamp), 0);
}

TEST_F(GeomdataTest, SurfaceGetGivesTheStampedIdOfAStampedRecord) {
  const double uv_min[2] = {0.5, 1.5};
  const double uv_max[2] = {2.5, 3.5};
  const VynSurfaceShape shape = shape_with_pattern();
  // No fill is needed, since Init clears the record before writing.
  VynSurfacedata surface;
  ASSERT_EQ(VynSurfacedataInit(VYN_SRF_TORUS, uv_min, uv_max, -1, &shape, 12, &surface), 0);

  int type = 0;
  int orient = 0;
  int id = 0;
  double min[2] = {};
  double max[2] = {};
  VynSurfaceShape out_shape;
  // A zeroed output shape, so the comparison shows a real copy.
  std::memset(&out_shape, 0, sizeof out_shape);
  ASSERT_EQ(VynSurfacedataGet(&surface, &type, min, max, &orient, &out_shape, &id), 0);
  EXPECT_EQ(type, VYN_SRF_TORUS);
  EXPECT_EQ(min[1], 1.5);
  EXPECT_EQ(max[0], 2.5);
  EXPECT_EQ(orient, -1);
  EXPECT_TRUE(yrltest::same_bytes(out_shape, shape));
  EXPECT_EQ(id, 12);

  // The record was built unstamped, with the flag off. Marking it afterwards and setting a stamp
  // id of 4000 changes where Get takes the id from.
  ASSERT_EQ(set_new_vek_surf(surface.stamp), 1);
  ASSERT_EQ(set_new_vek_surf_id(surface.stamp, 4000), 1);
  id = 0;
  // For a stamped record Get reports the stamp's id, 4000, not the id field.
  ASSERT_EQ(VynSurfacedataGet(&surface, nullptr, nullptr, nullptr, nullptr, nullptr, &id), 0);
  EXPECT_EQ(id, 4000);
  // The id field itself still holds 12. Get chooses between the two sources; it does not rewrite
  // either.
  EXPECT_EQ(int_at(&surface, 2960), 12);
  EXPECT_EQ(VynSurfacedataGet(nullptr, &type, min, max, &orient, &out_shape, &id), -2);
}

TEST_F(GeomdataTest, StampOperationsActOnlyOnAStampedStamp) {
  // Word 0 is 0, so the stamp starts unmarked. The distinct 11, 22 and 33 show which words each
  // call touches.
  int stamp[4] = {0, 11, 22, 33};
  EXPECT_EQ(is_new_vek_surf(stamp), 0);
  EXPECT_EQ(get_new_vek_surf_id(stamp), 0);
  // Setting the id of an unmarked stamp is refused and word 3 keeps 33.
  EXPECT_EQ(set_new_vek_surf_id(stamp, 9), 0);
  EXPECT_EQ(stamp[3], 33);
  // The contour setter stores into holder[3] only for a marked stamp, and returns 0 otherwise.
  VynArray holder[4] = {nullptr, nullptr, nullptr, nullptr};
  int contour_stand_in = 0;
  EXPECT_EQ(set_new_vek_surf_contour_arr(stamp, holder, &contour_stand_in), 0);
  EXPECT_EQ(holder[3], nullptr);

  EXPECT_EQ(set_new_vek_surf(stamp), 1);
  // Marking writes only word 0. Words 1 to 3 keep 11, 22 and 33.
  EXPECT_EQ(stamp[0], 1234567890);
  EXPECT_EQ(stamp[1], 11);  // words 1 and 2 are the host's
  EXPECT_EQ(stamp[2], 22);
  EXPECT_EQ(is_new_vek_surf(stamp), 1);
  // The stamp id is word 3, so a newly marked stamp reports the 33 that was already there.
  EXPECT_EQ(get_new_vek_surf_id(stamp), 33);
  EXPECT_EQ(set_new_vek_surf_id(stamp, 9), 1);
  EXPECT_EQ(get_new_vek_surf_id(stamp), 9);
  // Once the stamp is marked, the setter writes the given array into holder[3], and the getter
  // reads holder[3] back.
  EXPECT_EQ(set_new_vek_surf_contour_arr(stamp, holder, &contour_stand_in), 1);
  EXPECT_EQ(holder[3], &contour_stand_in);
  EXPECT_EQ(get_new_vek_surf_contour_arr(stamp, holder), &contour_stand_in);
  // A null holder gives null rather than a read.
  EXPECT_EQ(get_new_vek_surf_contour_arr(stamp, nullptr), nullptr);

  // A null stamp gives 0, or null for the array getter, from every stamp operation.
  EXPECT_EQ(is_new_vek_surf(nullptr), 0);
  EXPECT_EQ(set_new_vek_surf(nullptr), 0);
  EXPECT_EQ(get_new_vek_surf_id(nullptr), 0);
  EXPECT_EQ(set_new_vek_surf_id(nullptr, 1), 0);
  EXPECT_EQ(get_new_vek_surf_contour_arr(nullptr, holder), nullptr);
  EXPECT_EQ(set_new_vek_surf_contour_arr(nullptr, holder, nullptr), 0);
}

// ---- Simple shapes

// Each shape is initialised with e1 = (1, 2, 3), e2 missing, e3 = (7, 8, 9), origin
// (10, 11, 12) and its further doubles 13, 14, which lie as consecutive doubles.
struct ShapeKind {
  // Shown in SCOPED_TRACE.
  const char* name;
  // The count of consecutive doubles from byte 0. A plane has 12 (e1, e2, e3, origin), cylinder
  // and cone add a radius for 13, and a torus adds two for 14.
  int doubles;
  std::function<VynError(VynSurfaceShape*)> init;
  std::function<VynError(const VynSurfaceShape*, double* out)> get;
};

// The values 10, 11 and 12 follow p3's 7 to 9, so the origin continues the sequence checked by
// index.
const double origin_values[3] = {10, 11, 12};

// Every Init passes null for e2, so the expected values hold zeros at positions 3 to 5. The extra
// scalars are 13 and 14.
std::vector<ShapeKind> shape_kinds() {
  return {
      {"plane", 12,
       [](VynSurfaceShape* s) { return VynPlanedataInit(p1, nullptr, p3, origin_values, s); },
       [](const VynSurfaceShape* s, double* o) {
         return VynPlanedataGet(s, o, o + 3, o + 6, o + 9);
       }},
      {"cylinder", 13,
       [](VynSurfaceShape* s) {
         return VynCylinderdataInit(p1, nullptr, p3, origin_values, 13, s);
       },
       [](const VynSurfaceShape* s, double* o) {
         return VynCylinderdataGet(s, o, o + 3, o + 6, o + 9, o + 12);
       }},
      {"cone", 13,
       [](VynSurfaceShape* s) { return VynConedataInit(p1, nullptr, p3, origin_values, 13, s); },
       [](const VynSurfaceShape* s, double* o) {
         return VynConedataGet(s, o, o + 3, o + 6, o + 9, o + 12);
       }},
      {"torus", 14,
       [](VynSurfaceShape* s) {
         return VynTorusdataInit(p1, nullptr, p3, origin_values, 13, 14, s);
       },
       [](const VynSurfaceShape* s, double* o) {
         return VynTorusdataGet(s, o, o + 3, o + 6, o + 9, o + 12, o + 13);
       }},
  };
}

TEST_F(GeomdataTest, ShapeInitWritesMissingVectorsAsZerosAndGetReadsBack) {
  for (const ShapeKind& kind : shape_kinds()) {
    SCOPED_TRACE(kind.name);
    VynSurfaceShape shape = yrltest::filled<VynSurfaceShape>();
    ASSERT_EQ(kind.init(&shape), 0);
    const double expected[14] = {1, 2, 3, 0, 0, 0, 7, 8, 9, 10, 11, 12, 13, 14};
    // Shape fields start at byte 0, unlike curve fields, which start at 8 after the type word.
    for (int i = 0; i < kind.doubles; ++i) EXPECT_EQ(double_at(&shape, 8 * i), expected[i]);
    const std::size_t end = 8 * static_cast<std::size_t>(kind.doubles);
    // Nothing past the last double is written. For a plane that means from byte 96 onward.
    EXPECT_EQ(first_byte_not(&shape, end, sizeof shape, yrltest::kRecordFill), sizeof shape);

    double out[14];
    // Prefilling out shows that each expected value really came from Get.
    std::memset(out, yrltest::kRecordFill, sizeof out);
    ASSERT_EQ(kind.get(&shape, out), 0);
    for (int i = 0; i < kind.doubles; ++i) EXPECT_EQ(out[i], expected[i]);

    // A null shape gives -2 for both Init and Get.
    EXPECT_EQ(kind.init(nullptr), -2);
    EXPECT_EQ(kind.get(nullptr, out), -2);
  }
  // Outputs not given are skipped.
  VynSurfaceShape shape = yrltest::filled<VynSurfaceShape>();
  // p2 is given here, and the second torus scalar 6 is read alone through the last output.
  ASSERT_EQ(VynTorusdataInit(p1, p2, p3, origin_values, 5, 6, &shape), 0);
  double radius2 = 0;
  EXPECT_EQ(VynTorusdataGet(&shape, nullptr, nullptr, nullptr, nullptr, nullptr, &radius2), 0);
  EXPECT_EQ(radius2, 6);
}

TEST_F(GeomdataTest, SplineSurfaceShapesCopyTheHostsBytes) {
  // The 32 bytes hold 1 to 32, so an offset or length error in the copy shows.
  unsigned char spline_surface[32];
  for (int i = 0; i < 32; ++i) spline_surface[i] = static_cast<unsigned char>(i + 1);
  using Init = VynError (*)(const double*, const double*, const double*, const double*,
                            const void*, VynSurfaceShape*);
  using Get = VynError (*)(const VynSurfaceShape*, double*, double*, double*, double*, void*);
  const std::vector<std::pair<Init, Get>> kinds = {
      {VynCylsplsrfdataInit, VynCylsplsrfdataGet}, {VynSphsplsrfdataInit, VynSphsplsrfdataGet}};
  for (const auto& [init, get] : kinds) {
    VynSurfaceShape shape = yrltest::filled<VynSurfaceShape>();
    // e1 is null and the spline data is required. The vectors sit at 0, 24, 48 and 72, and the
    // data at 96.
    ASSERT_EQ(init(nullptr, p2, p3, origin_values, spline_surface, &shape), 0);
    // The missing e1 reads as zero, and byte 24 holds e2's x, which is p2[0] = 4.
    EXPECT_EQ(double_at(&shape, 0), 0);
    EXPECT_EQ(double_at(&shape, 24), 4);
    EXPECT_EQ(std::memcmp(reinterpret_cast<unsigned char*>(&shape) + 96, spline_surface, 32), 0);
    // Only the 32 spline bytes, from 96 to 128, are copied. The rest keeps the fill.
    EXPECT_EQ(first_byte_not(&shape, 128, sizeof shape, yrltest::kRecordFill), sizeof shape);
    unsigned char out[32] = {};
    double origin[3] = {};
    // Only the origin and data outputs are asked for. The origin reads back as 10, 11, 12.
    EXPECT_EQ(get(&shape, nullptr, nullptr, nullptr, origin, out), 0);
    EXPECT_EQ(origin[0], 10);
    EXPECT_EQ(std::memcmp(out, spline_surface, 32), 0);

    VynSurfaceShape untouched = yrltest::filled<VynSurfaceShape>();
    // A null spline gives -2, and the record is left untouched.
    EXPECT_EQ(init(p1, p2, p3, origin_values, nullptr, &untouched), -2);
    EXPECT_TRUE(yrltest::same_bytes(untouched, yrltest::filled<VynSurfaceShape>()));
    EXPECT_EQ(init(p1, p2, p3, origin_values, spline_surface, nullptr), -2);
  }
}

TEST_F(GeomdataTest, FilletShapeCopiesThreeSplineRecords) {
  // Each record is filled with its own byte value, 1, 2 or 3, so their placement can be read off.
  unsigned char pnt[20], ctr[20], tan[20];
  std::memset(pnt, 1, sizeof pnt);
  std::memset(ctr, 2, sizeof ctr);
  std::memset(tan, 3, sizeof tan);
  VynSurfaceShape shape = yrltest::filled<VynSurfaceShape>();
  ASSERT_EQ(VynFilsrfdataInit(pnt, ctr, tan, &shape), 0);
  // The three 20-byte records are packed back to back at 0, 20 and 40, and nothing past 60 is
  // written.
  EXPECT_EQ(first_byte_not(&shape, 0, 20, 1), 20u);
  EXPECT_EQ(first_byte_not(&shape, 20, 40, 2), 40u);
  EXPECT_EQ(first_byte_not(&shape, 40, 60, 3), 60u);
  EXPECT_EQ(first_byte_not(&shape, 60, sizeof shape, yrltest::kRecordFill), sizeof shape);
  unsigned char out[20] = {};
  // Only the third output is given, and it receives bytes 40 to 59, all 3.
  EXPECT_EQ(VynFilsrfdataGet(&shape, nullptr, nullptr, out), 0);
  EXPECT_EQ(first_byte_not(out, 0, 20, 3), 20u);

  VynSurfaceShape untouched = yrltest::filled<VynSurfaceShape>();
  // If any one of the three inputs is missing, Init gives -2 before writing.
  EXPECT_EQ(VynFilsrfdataInit(pnt, nullptr, tan, &untouched), -2);
  EXPECT_EQ(VynFilsrfdataInit(nullptr, ctr, tan, &untouched), -2);
  EXPECT_EQ(VynFilsrfdataInit(pnt, ctr, nullptr, &untouched), -2);
  EXPECT_TRUE(yrltest::same_bytes(untouched, yrltest::filled<VynSurfaceShape>()));
  EXPECT_EQ(VynFilsrfdataInit(pnt, ctr, tan, nullptr), -2);
  // A null shape gives -2 even with every output present.
  EXPECT_EQ(VynFilsrfdataGet(nullptr, pnt, ctr, tan), -2);
}

// ---- B-splines: the inner-knot check and the curves of swept and ruled surfaces

class BsplineTest : public GeomdataTest {
 protected:
  void SetUp() override {
    GeomdataTest::SetUp();
    bind_table();
  }
  void TearDown() override {
    // Frees every host array that bspline() made during the test, once the test is done with them.
    for (VynArray& array : arrays) VynArrayFree(&array);
    GeomdataTest::TearDown();
  }
  // A B-spline curve record of the given degree whose parameter array is a host array
  // holding params.
  VynCurvedata bspline(int degree, const std::vector<double>& params) {
    // Host arrays are made with an element count and size, so the knot check can find the length
    // of params.
    VynArray array = yrlhost::host_array_make(static_cast<int>(params.size()), sizeof(double));
    // An empty params vector has no data, so the copy is skipped.
    if (!params.empty()) std::memcpy(array, params.data(), params.size() * sizeof(double));
    // Kept for TearDown to free.
    arrays.push_back(array);
    // Only the type, degree and params are set. The other fields keep the fill.
    VynCurvedata curve = curve_of_type(VYN_CURVE_BSPLINE);
    curve.bspline.degree = degree;
    curve.bspline.params = array;
    return curve;
  }
  VynCurvedata line() {
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    VynCurvedata curve = yrltest::filled<VynCurvedata>();
    EXPECT_EQ(VynLinedataInit(p1, p2, &curve), 0);
    return curve;
  }
  std::vector<VynArray> arrays;
};

// Degree 2, with three 0s and three 1s at the ends. 0.5 appears twice among the inner knots, which
// the check flags.
const std::vector<double> kDoubleInnerKnot = {0, 0, 0, 0.5, 0.5, 1, 1, 1};

TEST_F(BsplineTest, InnerKnotCheckFindsRepeatedInnerKnots) {
  struct Case {
    const char* name;
    int degree;
    std::vector<double> params;
    VynError expected;
  };
  // Expected -2 covers both repeated inner knots and params the check cannot use, so this value
  // alone does not tell the two apart.
  const std::vector<Case> cases = {
      {"double inner knot", 2, kDoubleInnerKnot, -2},
      {"distinct inner knots", 2, {0, 0, 0, 0.25, 0.5, 0.75, 1, 1, 1}, 0},
      {"no inner knot", 2, {0, 0, 0, 1, 1, 1}, 0},
      {"cubic, distinct", 3, {0, 0, 0, 0, 1, 2, 3, 3, 3, 3}, 0},
      {"cubic, triple knot", 3, {0, 0, 0, 0, 1, 2, 2, 2, 3, 3, 3, 3}, -2},
      // The closeness is relative to the whole range.
      {"closer than 1e-9 of the range", 1, {0, 0, 50, 50 + 1e-8, 100, 100}, -2},
      {"further than 1e-9 of the range", 1, {0, 0, 50, 50 + 1e-6, 100, 100}, 0},
      {"descending range", 1, {100, 100, 50, 50, 0, 0}, -2},
      {"fewer parameters than degree + 1", 3, {0, 0, 1}, -2},
      {"exactly degree + 1 parameters", 2, {0, 0, 1}, -2},
      {"empty array", 0, {}, -2},
      {"negative degree", -3, {0, 1, 2, 3, 4, 5, 6, 7}, -2},
  };
  // Each case makes its own host array, and TearDown frees them all.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const VynCurvedata curve = bspline(c.degree, c.params);
    EXPECT_EQ(VynBsplinedataCheckInnerKnotsMultiplicity(&curve), c.expected);
  }
}

TEST_F(BsplineTest, InnerKnotCheckRefusesOtherCurvesAndUnknownArrays) {
  const VynCurvedata straight = line();
  // A line is refused with -2 even though it has no knots, and so is a null record.
  EXPECT_EQ(VynBsplinedataCheckInnerKnotsMultiplicity(&straight), -2);
  EXPECT_EQ(VynBsplinedataCheckInnerKnotsMultiplicity(nullptr), -2);
  // A plain stack array was not made by host_array_make, and is refused just like a null params.
  double not_a_host_array[4] = {0, 0, 1, 1};
  VynCurvedata curve = curve_of_type(VYN_CURVE_BSPLINE);
  curve.bspline.degree = 1;
  curve.bspline.params = not_a_host_array;
  EXPECT_EQ(VynBsplinedataCheckInnerKnotsMultiplicity(&curve), -2);
  curve.bspline.params = nullptr;
  EXPECT_EQ(VynBsplinedataCheckInnerKnotsMultiplicity(&curve), -2);
  // The type is read from the low byte, as the surfaces that take B-splines read it.
  curve = bspline(2, {0, 0, 0, 0.5, 1, 1, 1});
  // Setting 0x100 keeps the low byte a B-spline, and the check still runs and passes on distinct
  // knots. The typed curve Gets above compare the whole word instead.
  const int word = 0x100 | VYN_CURVE_BSPLINE;
  std::memcpy(&curve, &word, sizeof word);
  EXPECT_EQ(VynBsplinedataCheckInnerKnotsMultiplicity(&curve), 0);
}

using CurveShapeInit = VynError (*)(const double*, const double*, const double*, const double*,
                                    const VynCurvedata*, VynSurfaceShape*);
using CurveShapeGet = VynError (*)(const VynSurfaceShape*, double*, double*, double*, double*,
                                   VynCurvedata*);

TEST_F(BsplineTest, SweptSurfacesTakeOnlyLinesArcsEllipsesAndSplines) {
  // Revolution and tabulated-cylinder shapes share one signature and the same rules, so one loop
  // checks both.
  const std::vector<std::pair<CurveShapeInit, CurveShapeGet>> kinds = {
      {VynSrfrevdataInit, VynSrfrevdataGet}, {VynTabcyldataInit, VynTabcyldataGet}};
  for (const auto& [init, get] : kinds) {
    for (int type : {VYN_CURVE_LINE, VYN_CURVE_ARC, VYN_CURVE_ELLIPSE, VYN_CURVE_SPLINE}) {
      SCOPED_TRACE(type);
      // Only the type word is real, so acceptance depends on the type alone.
      const VynCurvedata curve = curve_of_type(type);
      VynSurfaceShape shape = yrltest::filled<VynSurfaceShape>();
      // e2 is null, so byte 24 (its x) is zero. Byte 88 is the origin's z, 72 + 16, which holds
      // 12.
      EXPECT_EQ(init(p1, nullptr, p3, origin_values, &curve, &shape), 0);
      EXPECT_EQ(double_at(&shape, 24), 0);
      EXPECT_EQ(double_at(&shape, 88), 12);
      // The curve is copied whole, 664 bytes at 96, and everything from 760 on keeps the fill.
      EXPECT_EQ(std::memcmp(reinterpret_cast<unsigned char*>(&shape) + 96, &curve, 664), 0);
      EXPECT_EQ(first_byte_not(&shape, 760, sizeof shape, yrltest::kRecordFill), sizeof shape);
      VynCurvedata out = curve_of_type(0);
      double e1[3] = {};
      // Only e1 and the curve are asked back. e1's z is p1[2] = 3.
      EXPECT_EQ(get(&shape, e1, nullptr, nullptr, nullptr, &out), 0);
      EXPECT_EQ(e1[2], 3);
      EXPECT_TRUE(yrltest::same_bytes(out, curve));
    }
    // A refused type gives VYN_TK_BAD_SRF_CRV and no byte is written.
    for (int type : {VYN_CURVE_CIRCLE, VYN_CURVE_POINT, VYN_CURVE_TEXT, VYN_CURVE_COMPOSITE}) {
      SCOPED_TRACE(type);
      const VynCurvedata curve = curve_of_type(type);
      VynSurfaceShape shape = yrltest::filled<VynSurfaceShape>();
      EXPECT_EQ(init(p1, p2, p3, origin_values, &curve, &shape), VYN_TK_BAD_SRF_CRV);
      EXPECT_TRUE(yrltest::same_bytes(shape, yrltest::filled<VynSurfaceShape>()));
    }
    VynSurfaceShape shape = yrltest::filled<VynSurfaceShape>();
    // A null curve gives -2, also before writing.
    EXPECT_EQ(init(p1, p2, p3, origin_values, nullptr, &shape), -2);
    EXPECT_TRUE(yrltest::same_bytes(shape, yrltest::filled<VynSurfaceShape>()));
    const VynCurvedata curve = line();
    EXPECT_EQ(init(p1, p2, p3, origin_values, &curve, nullptr), -2);
    // A null shape gives -2 even when every output is null.
    EXPECT_EQ(get(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), -2);
  }
}

TEST_F(BsplineTest, ASweptSurfaceOfABsplineWithRepeatedInnerKnotsIsWrittenAndFlagged) {
  for (CurveShapeInit init : {VynSrfrevdataInit, VynTabcyldataInit}) {
    // Made inside the loop, so each Init gets its own host array.
    const VynCurvedata repeated = bspline(2, kDoubleInnerKnot);
    VynSurfaceShape shape = yrltest::filled<VynSurfaceShape>();
    // Repeated inner knots still produce a complete record. Init writes everything and then
    // reports the condition.
    EXPECT_EQ(init(p1, p2, p3, origin_values, &repeated, &shape), VYN_TK_BSPL_MULTI_INNER_KNOTS);
    // e1's x, 1, is there, and so is the full curve.
    EXPECT_EQ(double_at(&shape, 0), 1);
    EXPECT_EQ(std::memcmp(reinterpret_cast<unsigned char*>(&shape) + 96, &repeated, 664), 0);

    const VynCurvedata distinct = bspline(2, {0, 0, 0, 0.5, 1, 1, 1});
    // Init on the same shape with distinct knots returns 0 and replaces the stored curve.
    EXPECT_EQ(init(p1, p2, p3, origin_values, &distinct, &shape), 0);
    EXPECT_EQ(std::memcmp(reinterpret_cast<unsigned char*>(&shape) + 96, &distinct, 664), 0);
  }
}

TEST_F(BsplineTest, RuledSurfaceTakesAPointWithAnotherCurveButNotTwoPoints) {
  VynCurvedata point = yrltest::filled<VynCurvedata>();
  ASSERT_EQ(VynPointdataInit(p3, &point), 0);
  const VynCurvedata straight = line();
  VynSurfaceShape shape = yrltest::filled<VynSurfaceShape>();
  // A point as the first curve is accepted when the second is a line. e3 is null, so its x at 48
  // is zero.
  EXPECT_EQ(VynRulsrfdataInit(p1, p2, nullptr, origin_values, &point, &straight, &shape), 0);
  EXPECT_EQ(double_at(&shape, 48), 0);
  // The two curves are 664 bytes each, at 96 and 760, ending at 1424. The rest keeps the fill.
  EXPECT_EQ(std::memcmp(reinterpret_cast<unsigned char*>(&shape) + 96, &point, 664), 0);
  EXPECT_EQ(std::memcmp(reinterpret_cast<unsigned char*>(&shape) + 760, &straight, 664), 0);
  EXPECT_EQ(first_byte_not(&shape, 1424, sizeof shape, yrltest::kRecordFill), sizeof shape);
  VynCurvedata out1 = curve_of_type(0);
  VynCurvedata out2 = curve_of_type(0);
  // Only the curve outputs are given. Both come back byte for byte.
  EXPECT_EQ(VynRulsrfdataGet(&shape, nullptr, nullptr, nullptr, nullptr, &out1, &out2), 0);
  EXPECT_TRUE(yrltest::same_bytes(out1, point));
  EXPECT_TRUE(yrltest::same_bytes(out2, straight));
  EXPECT_EQ(VynRulsrfdataGet(nullptr, nullptr, nullptr, nullptr, nullptr, &out1, &out2), -2);

  // A type-only circle record, which a ruled surface refuses.
  const VynCurvedata circle = curve_of_type(VYN_CURVE_CIRCLE);
  struct Refused {
    const char* name;
    const VynCurvedata* first;
    const VynCurvedata* second;
    VynError expected;
  };
  // Two points are refused even though one point is allowed, a circle is refused on either side,
  // and a missing curve gives -2. In every case nothing is written.
  const Refused refused[] = {
      {"two points", &point, &point, VYN_TK_BAD_SRF_CRV},
      {"circle first", &circle, &straight, VYN_TK_BAD_SRF_CRV},
      {"circle second", &straight, &circle, VYN_TK_BAD_SRF_CRV},
      {"no first curve", nullptr, &straight, -2},
      {"no second curve", &straight, nullptr, -2},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.name);
    VynSurfaceShape untouched = yrltest::filled<VynSurfaceShape>();
    EXPECT_EQ(VynRulsrfdataInit(p1, p2, p3, origin_values, r.first, r.second, &untouched),
              r.expected);
    EXPECT_TRUE(yrltest::same_bytes(untouched, yrltest::filled<VynSurfaceShape>()));
  }
  EXPECT_EQ(VynRulsrfdataInit(p1, p2, p3, origin_values, &point, &straight, nullptr), -2);

  // A B-spline with repeated inner knots, on either side, flags the written record.
  const VynCurvedata repeated = bspline(2, kDoubleInnerKnot);
  // A repeated-knot B-spline on either side gives -43, with that curve still written in its slot.
  EXPECT_EQ(VynRulsrfdataInit(p1, p2, p3, origin_values, &straight, &repeated, &shape), -43);
  EXPECT_EQ(std::memcmp(reinterpret_cast<unsigned char*>(&shape) + 760, &repeated, 664), 0);
  EXPECT_EQ(VynRulsrfdataInit(p1, p2, p3, origin_values, &repeated, &point, &shape), -43);
  EXPECT_EQ(std::memcmp(reinterpret_cast<unsigned char*>(&shape) + 96, &repeated, 664), 0);
  // But a refused kind outranks it, and nothing is written.
  VynSurfaceShape untouched = yrltest::filled<VynSurfaceShape>();
  // A circle beside the repeated B-spline gives -44 and no write, so the type check runs before
  // the knot check.
  EXPECT_EQ(VynRulsrfdataInit(p1, p2, p3, origin_values, &repeated, &circle, &untouched), -44);
  EXPECT_TRUE(yrltest::same_bytes(untouched, yrltest::filled<VynSurfaceShape>()));
}

TEST_F(BsplineTest, DatumCurveCopiesTheCurveAndFlagsRepeatedInnerKnots) {
  const VynCurvedata straight = line();
  VynDatumCurvedata datum_curve = yrltest::filled<VynDatumCurvedata>();
  // The line is copied into datum_curve.curve byte for byte.
  EXPECT_EQ(VynDatumCurvedataInit(&straight, &datum_curve), 0);
  EXPECT_TRUE(yrltest::same_bytes(datum_curve.curve, straight));

  const VynCurvedata repeated = bspline(2, kDoubleInnerKnot);
  // Repeated inner knots give -43, but the curve is still copied.
  EXPECT_EQ(VynDatumCurvedataInit(&repeated, &datum_curve), -43);
  EXPECT_TRUE(yrltest::same_bytes(datum_curve.curve, repeated));

  VynCurvedata out = curve_of_type(0);
  // Get returns the stored curve whatever Init reported.
  EXPECT_EQ(VynDatumCurvedataGet(&datum_curve, &out), 0);
  EXPECT_TRUE(yrltest::same_bytes(out, repeated));

  VynDatumCurvedata untouched = yrltest::filled<VynDatumCurvedata>();
  // A missing curve gives -2 and nothing is written. A missing output gives -2 too.
  EXPECT_EQ(VynDatumCurvedataInit(nullptr, &untouched), -2);
  EXPECT_TRUE(yrltest::same_bytes(untouched, yrltest::filled<VynDatumCurvedata>()));
  EXPECT_EQ(VynDatumCurvedataInit(&straight, nullptr), -2);
  EXPECT_EQ(VynDatumCurvedataGet(nullptr, &out), -2);
  EXPECT_EQ(VynDatumCurvedataGet(&datum_curve, nullptr), -2);
}

// ---- Datums

TEST_F(GeomdataTest, DatumInitAcceptsItsThreeTypes) {
  VynCurvedata curve = yrltest::filled<VynCurvedata>();
  ASSERT_EQ(VynLinedataInit(p1, p2, &curve), 0);
  // These are the three type values Init accepts. 7, in the next test, is refused.
  for (int type : {25, 62, 176}) {
    SCOPED_TRACE(type);
    VynDatumdata datum = yrltest::filled<VynDatumdata>();
    // The value -9 goes at 0, the type at 4, the name from 8 (32 units, up to 72) and the curve
    // from 72.
    EXPECT_EQ(VynDatumdataInit(-9, type, u"DTM1", &curve, &datum), 0);
    EXPECT_EQ(int_at(&datum, 0), -9);
    EXPECT_EQ(int_at(&datum, 4), type);
    EXPECT_EQ(std::u16string(reinterpret_cast<const VynWchar*>(
                  reinterpret_cast<const unsigned char*>(&datum) + 8)),
              u"DTM1");
    // "DTM1" takes 10 bytes including its terminator. The rest of the field up to 72 is cleared.
    EXPECT_EQ(first_byte_not(&datum, 8 + 10, 72, 0), 72u);  // the rest of the name cleared
    EXPECT_EQ(std::memcmp(reinterpret_cast<const unsigned char*>(&datum) + 72, &curve, 664), 0);

    int value = 0;
    int out_type = 0;
    VynName name;
    VynCurvedata out_curve = curve_of_type(0);
    EXPECT_EQ(VynDatumdataGet(&datum, &value, &out_type, name, &out_curve), 0);
    EXPECT_EQ(value, -9);
    EXPECT_EQ(out_type, type);
    // The whole name buffer, terminator and cleared tail included, comes back as stored.
    EXPECT_EQ(std::memcmp(name, datum.name, sizeof name), 0);
    EXPECT_TRUE(yrltest::same_bytes(out_curve, curve));
    // Null outputs are skipped here as well.
    EXPECT_EQ(VynDatumdataGet(&datum, nullptr, &out_type, nullptr, nullptr), 0);
  }
}

TEST_F(GeomdataTest, DatumInitOfAnotherTypeFailsAfterWritingTheNameAndCurve) {
  VynCurvedata curve = yrltest::filled<VynCurvedata>();
  ASSERT_EQ(VynArcdataInit(p1, p2, p3, 0, 1, 2, &curve), 0);
  VynDatumdata datum = yrltest::filled<VynDatumdata>();
  // Type 7 is refused with -2, yet the value, name and curve are already written. Only the type
  // word at 4 keeps the fill.
  EXPECT_EQ(VynDatumdataInit(3, 7, u"A_1", &curve, &datum), -2);
  EXPECT_EQ(int_at(&datum, 0), 3);
  EXPECT_EQ(first_byte_not(&datum, 4, 8, yrltest::kRecordFill), 8u);  // the type is left as it was
  EXPECT_EQ(std::u16string(datum.name), u"A_1");
  EXPECT_TRUE(yrltest::same_bytes(datum.curve, curve));
}

TEST_F(GeomdataTest, DatumInitCutsTheNameAndReadsItOnlyToItsTerminator) {
  VynCurvedata curve = curve_of_type(VYN_CURVE_LINE);
  VynDatumdata datum = yrltest::filled<VynDatumdata>();
  const std::u16string long_name = yrltest::repeat(u'N', 40);
  // Forty units are cut to 31 plus the terminator, in the 32-unit field.
  EXPECT_EQ(VynDatumdataInit(0, 25, long_name.c_str(), &curve, &datum), 0);
  EXPECT_EQ(std::u16string(datum.name), yrltest::repeat(u'N', 31));

  // A name exactly as long as its text: reading further is a heap overflow.
  auto* name = new VynWchar[3]{u'X', u'Y', 0};
  // The buffer holds exactly the two units and the terminator.
  EXPECT_EQ(VynDatumdataInit(0, 25, name, &curve, &datum), 0);
  EXPECT_EQ(std::u16string(datum.name), u"XY");
  // From the terminator at 8 + 4 up to 72, every byte is zero.
  EXPECT_EQ(first_byte_not(&datum, 8 + 4, 72, 0), 72u);
  delete[] name;

  // No name clears the field.
  EXPECT_EQ(VynDatumdataInit(0, 25, nullptr, &curve, &datum), 0);
  EXPECT_EQ(first_byte_not(&datum, 8, 72, 0), 72u);

  VynDatumdata untouched = yrltest::filled<VynDatumdata>();
  EXPECT_EQ(VynDatumdataInit(0, 25, u"N", nullptr, &untouched), -2);
  EXPECT_TRUE(yrltest::same_bytes(untouched, yrltest::filled<VynDatumdata>()));
  EXPECT_EQ(VynDatumdataInit(0, 25, u"N", &curve, nullptr), -2);
  EXPECT_EQ(VynDatumdataGet(nullptr, nullptr, nullptr, nullptr, nullptr), -2);
}

TEST_F(GeomdataTest, DatumPlaneAndCsysCopyTheirNinetySixBytes) {
  VynDatumPlanedata plane;
  // Byte i holds i, and csys below holds the complement of i, so the two patterns differ and a
  // swapped copy shows.
  for (std::size_t i = 0; i < sizeof plane; ++i) plane.bytes[i] = static_cast<unsigned char>(i);
  VynDatumPlanedata plane_out = yrltest::filled<VynDatumPlanedata>();
  EXPECT_EQ(VynDatumPlanedataInit(&plane, &plane_out), 0);
  EXPECT_TRUE(yrltest::same_bytes(plane_out, plane));
  plane_out = yrltest::filled<VynDatumPlanedata>();
  // Get copies all 96 bytes as well.
  EXPECT_EQ(VynDatumPlanedataGet(&plane, &plane_out), 0);
  EXPECT_TRUE(yrltest::same_bytes(plane_out, plane));
  EXPECT_EQ(VynDatumPlanedataInit(nullptr, &plane_out), -2);
  EXPECT_EQ(VynDatumPlanedataGet(&plane, nullptr), -2);

  VynDatumCsysdata csys;
  // The complement is cut to a byte: byte 0 is 255, byte 1 is 254.
  for (std::size_t i = 0; i < sizeof csys; ++i) csys.bytes[i] = static_cast<unsigned char>(~i);
  VynDatumCsysdata csys_out = yrltest::filled<VynDatumCsysdata>();
  EXPECT_EQ(VynDatumCsysdataInit(&csys, &csys_out), 0);
  EXPECT_TRUE(yrltest::same_bytes(csys_out, csys));
  csys_out = yrltest::filled<VynDatumCsysdata>();
  EXPECT_EQ(VynDatumCsysdataGet(&csys, &csys_out), 0);
  EXPECT_TRUE(yrltest::same_bytes(csys_out, csys));
  EXPECT_EQ(VynDatumCsysdataInit(&csys, nullptr), -2);
  EXPECT_EQ(VynDatumCsysdataGet(nullptr, &csys_out), -2);
}

// ---- Interface data, import-feature sources and quilts

TEST_F(GeomdataTest, InterfaceDataFieldsAtTheirOffsets) {
  VynIntfData data = yrltest::filled<VynIntfData>();
  const double outline[2][3] = {{1, 2, 3}, {4, 5, 6}};
  // The accuracy type goes at 0, the accuracy at 8 after four bytes that stay as fill, and the 2 x
  // 3 outline as six doubles from 16.
  EXPECT_EQ(VynIntfDataAccuracytypeSet(&data, 2), 0);
  EXPECT_EQ(VynIntfDataAccuracySet(&data, 0.0025), 0);
  EXPECT_EQ(VynIntfDataOutlineSet(&data, outline), 0);
  EXPECT_EQ(int_at(&data, 0), 2);
  EXPECT_EQ(first_byte_not(&data, 4, 8, yrltest::kRecordFill), 8u);
  EXPECT_EQ(double_at(&data, 8), 0.0025);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(double_at(&data, 16 + 8 * i), i + 1.0);

  int accuracy_type = 0;
  double accuracy = 0;
  double out[2][3] = {};
  EXPECT_EQ(VynIntfDataAccuracytypeGet(&data, &accuracy_type), 0);
  EXPECT_EQ(VynIntfDataAccuracyGet(&data, &accuracy), 0);
  EXPECT_EQ(VynIntfDataOutlineGet(&data, out), 0);
  EXPECT_EQ(accuracy_type, 2);
  EXPECT_EQ(accuracy, 0.0025);
  EXPECT_EQ(out[1][2], 6);
  // Null outputs are accepted with 0, unlike a null record.
  EXPECT_EQ(VynIntfDataAccuracytypeGet(&data, nullptr), 0);
  EXPECT_EQ(VynIntfDataAccuracyGet(&data, nullptr), 0);
  EXPECT_EQ(VynIntfDataOutlineGet(&data, nullptr), 0);

  EXPECT_EQ(VynIntfDataAccuracytypeGet(nullptr, &accuracy_type), -2);
  EXPECT_EQ(VynIntfDataAccuracyGet(nullptr, &accuracy), -2);
  EXPECT_EQ(VynIntfDataOutlineGet(nullptr, out), -2);
  EXPECT_EQ(VynIntfDataAccuracytypeSet(nullptr, 1), -2);
  EXPECT_EQ(VynIntfDataAccuracySet(nullptr, 1.0), -2);
  EXPECT_EQ(VynIntfDataOutlineSet(nullptr, outline), -2);
  VynIntfData untouched = yrltest::filled<VynIntfData>();
  // A null outline gives -2 and the record is untouched.
  EXPECT_EQ(VynIntfDataOutlineSet(&untouched, nullptr), -2);
  EXPECT_TRUE(yrltest::same_bytes(untouched, yrltest::filled<VynIntfData>()));
}

TEST_F(GeomdataTest, SourceTypeMappings) {
  // Interface type 1 maps to 2, and 0, 2 and -1 map to 1. For the import source, 0 maps to 1, 1
  // maps to 2, and 2 and -1 map to 0.
  const int intf_cases[][2] = {{1, 2}, {0, 1}, {2, 1}, {-1, 1}};
  for (const auto& c : intf_cases) EXPECT_EQ(VynIntfTypeToIntfDataSourceType(c[0]), c[1]);
  const int import_cases[][2] = {{0, 1}, {1, 2}, {2, 0}, {-1, 0}};
  for (const auto& c : import_cases) EXPECT_EQ(VynImportfeatRedefSourceTypeGet(c[0]), c[1]);
}

TEST_F(GeomdataTest, ImportfeatSourceCopiesTheDataOfItsType) {
  const unsigned char data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  VynImportfeatRedefSource source = yrltest::filled<VynImportfeatRedefSource>();
  // Type 0 stores its type and copies four data bytes at offset 4. Bytes from 8 on keep the fill.
  EXPECT_EQ(VynImportfeatRedefSourceInit(0, data, &source), 0);
  EXPECT_EQ(int_at(&source, 0), 0);
  EXPECT_EQ(std::memcmp(reinterpret_cast<unsigned char*>(&source) + 4, data, 4), 0);
  EXPECT_EQ(first_byte_not(&source, 8, sizeof source, yrltest::kRecordFill), sizeof source);

  source = yrltest::filled<VynImportfeatRedefSource>();
  // Type 1 copies all eight bytes from offset 4.
  EXPECT_EQ(VynImportfeatRedefSourceInit(1, data, &source), 0);
  EXPECT_EQ(int_at(&source, 0), 1);
  EXPECT_EQ(std::memcmp(reinterpret_cast<unsigned char*>(&source) + 4, data, 8), 0);

  // Source data of exactly four bytes for type 0: nothing further is read.
  auto* four = new unsigned char[4]{9, 9, 9, 9};
  // For type 0 a buffer of exactly four bytes is enough, since Init reads no further than that.
  EXPECT_EQ(VynImportfeatRedefSourceInit(0, four, &source), 0);
  delete[] four;

  // Another source type is stored with no data: one byte of data is all it reads.
  for (int type : {2, -1}) {
    // Types 2 and -1 store only the type word. Every byte from 4 on keeps the fill.
    source = yrltest::filled<VynImportfeatRedefSource>();
    auto* one = new unsigned char[1]{7};
    EXPECT_EQ(VynImportfeatRedefSourceInit(type, one, &source), 0) << type;
    delete[] one;
    EXPECT_EQ(int_at(&source, 0), type);
    EXPECT_EQ(first_byte_not(&source, 4, sizeof source, yrltest::kRecordFill), sizeof source);
  }

  VynImportfeatRedefSource untouched = yrltest::filled<VynImportfeatRedefSource>();
  // Null data gives -2 even for type 0, and nothing is written.
  EXPECT_EQ(VynImportfeatRedefSourceInit(0, nullptr, &untouched), -2);
  EXPECT_TRUE(yrltest::same_bytes(untouched, yrltest::filled<VynImportfeatRedefSource>()));
  EXPECT_EQ(VynImportfeatRedefSourceInit(1, data, nullptr), -2);
}

TEST_F(GeomdataTest, QuiltDataIsOneWord) {
  VynQuiltdata quilt = yrltest::filled<VynQuiltdata>();
  // The record is a single int at 0, written as given, -42 here.
  EXPECT_EQ(VynQuiltdataInit(-42, &quilt), 0);
  EXPECT_EQ(int_at(&quilt, 0), -42);
  int value = 0;
  EXPECT_EQ(VynQuiltdataGet(&quilt, &value), 0);
  EXPECT_EQ(value, -42);
  // A null output is accepted with 0, while a null record gives -2.
  EXPECT_EQ(VynQuiltdataGet(&quilt, nullptr), 0);
  EXPECT_EQ(VynQuiltdataInit(1, nullptr), -2);
  EXPECT_EQ(VynQuiltdataGet(nullptr, &value), -2);
}

}  // namespace

// The value a DXF dimension's text shows: every form drafters write (format codes,
// characters by number, special codes, stacks, tolerances, fits, counts, references,
// decimal commas, feet-inches and fractions), read alone and through the import in files
// of R12, R2000 and R2018 at style factors 1 and 100; dimensions in a block inserted at
// a scale.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "host/dxf/dxf.h"
#include "host/dxf/dxf_read.h"
#include "host/store/drawings.h"
#include "host/store/models.h"
#include "host/util/utf16.h"
#include "tests/host/dxf_groups.h"
#include "tests/host/ezdxf_reference.h"
#include "host_test.h"

namespace {

using yrlhost::DxfTextUnit;

struct TextCase {
  const char* text;  // as an R2018 file holds it (UTF-8)
  std::optional<double> value;  // none: the text shows no value
  DxfTextUnit unit = DxfTextUnit::file;
  const char16_t* line = nullptr;  // the first line shown, where it is not the text's own
};

// Length dimensions (linear, aligned, radius, diameter).
const TextCase length_texts[] = {
    {"40", 40},
    {" 12.5 ", 12.5},
    // Format codes around the number.
    {"\\A1;40", 40, DxfTextUnit::file, u"40"},
    {"{\\fArial|b0|i0|c0|p34;40}", 40, DxfTextUnit::file, u"40"},
    {"\\H2.5;40", 40, DxfTextUnit::file, u"40"},
    {"\\H0.7x;\\W0.8;\\Q15;\\T1.1;\\C1;40", 40, DxfTextUnit::file, u"40"},
    {"40\\P", 40, DxfTextUnit::file, u"40"},
    {"\\P40", 40},
    {"\\pxqc;{\\L40\\l}", 40, DxfTextUnit::file, u"40"},
    // Tolerances and limits, stacked or written.
    {"40\\S+0.1^-0.2;", 40, DxfTextUnit::file, u"40 +0.1/-0.2"},
    {"40\\S+0.1^ -0.2;", 40, DxfTextUnit::file, u"40 +0.1/-0.2"},
    {"\\S40.1^39.9;", 40, DxfTextUnit::file, u"40.1/39.9"},
    {"40.1/39.9", 40},
    {"40%%p0.1", 40, DxfTextUnit::file, u"40\u00B10.1"},
    {"40 %%p0.1", 40},
    // Fits.
    {"40 H7", 40},
    {"40h6", 40},
    {"40 m6", 40},
    {"40H7/g6", 40},
    {"%%c10 H7", 10, DxfTextUnit::file, u"\u230010 H7"},
    // Reference and counted sizes, notes after the number.
    {"(40)", 40},
    {"[40]", 40},
    {"2x 40", 40},
    {"2X %%c10", 10},
    {"4X%%c10 THRU", 10},
    {"2\u00D7 R5", 5},
    {"R5 TYP", 5},
    {"40.5 REF", 40.5},
    {"40 2 PLCS", 40},
    // Signs before the number, in any form.
    {"R40", 40},
    {"r5", 5},
    {"SR5", 5},
    {"%%c40", 40, DxfTextUnit::file, u"\u230040"},
    {"\\U+230040", 40, DxfTextUnit::file, u"\u230040"},
    {"\\U+230010", 10},
    {"\u221510", std::nullopt},  // a division slash is no sign
    {"\u220510", 10},
    {"\u00D810", 10},
    {"\u00F810", 10},
    {"\u230010", 10},
    {"S%%c8", 8},
    {"\u25A112", 12},
    {"M10x1.5", 10},
    {"(%%c10)", 10},
    // A decimal comma.
    {"40,0", 40},
    {"12,5", 12.5},
    // Units named after the number.
    {"40 mm", 40, DxfTextUnit::mm},
    {"4 cm", 40, DxfTextUnit::mm},
    {"0.04 m", 40, DxfTextUnit::mm},
    {"1.5 in", 1.5, DxfTextUnit::inch},
    {"2 ft", 24, DxfTextUnit::inch},
    // Chamfers: the length, never the angle; a size of two numbers: the first.
    {"2 x 45%%d", 2},
    {"2x45%%d", 2},
    {"45%%d x 2", 2},
    {"40x20", 40},
    {"40 x 20", 40},
    // Feet-inches and fractions (inches or feet marked; plain numbers in the file's units).
    {"1'-6\"", 18, DxfTextUnit::inch},
    {"1'6\"", 18, DxfTextUnit::inch},
    {"1' 6\"", 18, DxfTextUnit::inch},
    {"18\"", 18, DxfTextUnit::inch},
    {"1'", 12, DxfTextUnit::inch},
    {"1'-0\"", 12, DxfTextUnit::inch},
    {"1'-6 1/2\"", 18.5, DxfTextUnit::inch},
    {"1'-6\\S1/2;\"", 18.5, DxfTextUnit::inch, u"1'-6 1/2\""},
    {"1 1/2", 1.5},
    {"1-1/2", 1.5},
    {"1\\S1/2;", 1.5, DxfTextUnit::file, u"1 1/2"},
    {"1\\S1#2;", 1.5, DxfTextUnit::file, u"1 1/2"},
    {"3/4", 0.75},
    {"\\S3/4;\"", 0.75, DxfTextUnit::inch},
    {"2x 1/2", 0.5},
    {"%%c1/2", 0.5},
    {"1 1/2\" REF", 1.5, DxfTextUnit::inch},
    {"0", 0},
    {"-40", -40},
    // What shows no value: words before it, a tolerance or an angle alone, nothing.
    {"REF", std::nullopt},
    {"SEE NOTE 3", std::nullopt},
    {"TYP 40", std::nullopt},
    {"%%p0.1", std::nullopt},
    {"\\S+0.1^-0.2;", std::nullopt},
    {"45%%d", std::nullopt},
    {" ", std::nullopt},
    {"\\P\\P", std::nullopt},
    {"{\\H2;}", std::nullopt},
    {"1/0", 1},
    {"x", std::nullopt},
    {".", std::nullopt},
    {"1e-05", 1e-05},
    {"2.5E+2 TYP", 250},
    {"40EQ", 40},
    {"1e999", std::nullopt},
};

// Angle dimensions: degrees, minutes and seconds.
const TextCase angle_texts[] = {
    {"45%%d", 45},
    {"45\u00B0", 45},
    {"\\A1;45%%d", 45},
    {"45.5", 45.5},
    {"45%%d30'", 45.5},
    {"30%%d15'36\"", 30.26},
    {"2x 45%%d", 45},
    {"(90%%d)", 90},
    {"REF", std::nullopt},
};

std::string trace(const char* text) { return std::string("text ") + text; }

// Each text shows its value in its unit, or none; the line it shows.
TEST(DxfDimensionText, ValuesTheTextsShow) {
  for (const auto& [texts, angle] : {std::pair{std::vector<TextCase>(std::begin(length_texts), std::end(length_texts)), false},
                                     std::pair{std::vector<TextCase>(std::begin(angle_texts), std::end(angle_texts)), true}}) {
    for (const TextCase& c : texts) {
      SCOPED_TRACE(trace(c.text));
      const std::u16string text = yrlhost::utf16_from_text(c.text);
      const std::optional<yrlhost::DxfTextValue> shown = yrlhost::dxf_dimension_text_value(text, angle);
      ASSERT_EQ(shown.has_value(), c.value.has_value());
      if (shown) {
        EXPECT_NEAR(shown->value, *c.value, 1e-12);
        EXPECT_EQ(shown->unit, c.unit);
      }
      if (c.line) {
        EXPECT_EQ(yrlhost::dxf_text_lines(text, true).at(0), c.line);
      }
    }
  }
  // Numbers beyond a double's range, read or reckoned, show no value.
  const std::u16string huge(400, u'9'), large = u"1" + std::u16string(308, u'0');
  for (const std::u16string& text : {huge, large + u"/" + large + u".5", u"\\S" + large + u"^" + large + u";"})
    EXPECT_FALSE(yrlhost::dxf_dimension_text_value(text, false)) << yrlhost::utf8_from_utf16(text).substr(0, 20);
}

// Where ezdxf renders a text without its format codes (plain_mtext), the host shows the
// same: codes dropped, special codes the characters (its diameter sign the Latin O with
// stroke, the host's the diameter sign), lines broken where the text breaks them.
TEST(DxfDimensionText, FormatCodesAreDroppedAsEzdxfDropsThem) {
  const char* texts[] = {"\\A1;40", "{\\fArial|b0|i0|c0|p34;40}", "\\H2.5;40", "\\H0.7x;\\W0.8;\\Q15;\\T1.1;\\C1;40",
                         "40\\P", "\\pxqc;{\\L40\\l}", "40%%p0.1", "%%c10 H7", "{\\fIsocp|b0;%%c}10\\PREF",
                         "\\O40\\o \\K2\\k", "40 %%d TYP", "a\\\\b \\{c\\}"};
  std::string input;
  for (const char* text : texts) input += std::string(text) + "\n";
  std::string why;
  const std::optional<std::string> rendered = yrltest::ezdxf_output(
      "import sys\nfrom ezdxf.tools.text import plain_mtext\n"
      "for line in open(sys.argv[1], encoding='utf-8').read().split('\\n')[:-1]:\n"
      "    print('\\t'.join(plain_mtext(line, split=True)))\n",
      input, why);
  if (!rendered && why.find("has no ezdxf") != std::string::npos) GTEST_SKIP() << why;
  ASSERT_TRUE(rendered) << why;
  std::istringstream lines(*rendered);
  for (const char* text : texts) {
    SCOPED_TRACE(trace(text));
    std::string reference;
    ASSERT_TRUE(std::getline(lines, reference));
    std::string ours;
    for (const std::u16string& line : yrlhost::dxf_text_lines(yrlhost::utf16_from_text(text), true))
      ours += (ours.empty() ? "" : "\t") + yrlhost::utf8_from_utf16(line);
    std::string theirs;
    for (std::size_t at = 0; at < reference.size();) {
      if (reference.compare(at, 2, "\xC3\x98") == 0) {
        theirs += "\xE2\x8C\x80";  // their diameter sign, U+00D8, as ours, U+2300
        at += 2;
      } else {
        theirs += reference[at++];
      }
    }
    // A last empty line, which one drops and the other keeps, is no difference.
    while (!ours.empty() && ours.back() == '\t') ours.pop_back();
    while (!theirs.empty() && theirs.back() == '\t') theirs.pop_back();
    EXPECT_EQ(ours, theirs);
  }
}

// ---- Through the import ----------------------------------------------------------------

using yrltest::DxfGroups;
using yrltest::dxf_text;

// A text as a file of a version holds it: an R2018 file UTF-8, an older one every
// character beyond ASCII as \U+XXXX (as CAD programs write what their code page lacks).
std::string as_version(const char* text, const std::string& version) {
  if (version == "AC1032") return text;
  std::string out;
  for (char16_t c : yrlhost::utf16_from_text(text)) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      char code[8];
      std::snprintf(code, sizeof code, "\\U+%04X", static_cast<unsigned>(c));
      out += code;
    }
  }
  return out;
}

class DxfDimensionImport : public yrltest::HostTest {
 protected:
  // A drawing of a line 20 long and a linear dimension of it with the text given, in a
  // file of the version and $INSUNITS given, its style's factor given; the dimension.
  const yrlhost::DrawingDimension* dimension_of(const std::string& text, const std::string& version, double factor,
                                                int insunits = 4, const DxfGroups& more = {}) {
    const std::string f = std::to_string(factor);
    DxfGroups all = {{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, version}, {9, "$INSUNITS"},
                  {70, std::to_string(insunits)}, {0, "ENDSEC"},
                  {0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "DIMSTYLE"}, {0, "DIMSTYLE"}, {2, "STANDARD"},
                  {144, f}, {0, "ENDTAB"}, {0, "ENDSEC"},
                  {0, "SECTION"}, {2, "ENTITIES"},
                  {0, "LINE"}, {10, "0"}, {20, "0"}, {11, "20"}, {21, "0"},
                  {0, "DIMENSION"}, {70, "0"}, {13, "0"}, {23, "0"}, {14, "20"}, {24, "0"}, {10, "0"}, {20, "-10"}};
    if (!text.empty()) all.push_back({1, text});
    all.insert(all.end(), more.begin(), more.end());
    all.insert(all.end(), {{0, "ENDSEC"}, {0, "EOF"}});
    std::string error;
    const std::string name = "T" + std::to_string(++files_);
    VynMdl drawing = yrlhost::host_dxf_load(dxf_text(all), name, name + ".dxf", import, error);
    EXPECT_NE(drawing, nullptr) << error;
    if (!drawing) return nullptr;
    const yrlhost::DrawingContent& content = *yrlhost::host_drawing(drawing);
    EXPECT_EQ(content.dimensions.size(), 1u);
    return content.dimensions.empty() ? nullptr : &content.dimensions.begin()->second;
  }

  yrlhost::DxfImport import;
  int files_ = 0;
};

// Fault: a plate drawn at 1:2 whose dimension text was \A1;40 (or any form but the
// number alone) was read as its measurement, 20, and Calculate Scale gave 1. Every form
// shows its value, the same in R12, R2000 and R2018 files and at style factors 1 and 100
// (a text's value takes no factor); a text that shows none gives 0, never the measurement.
TEST_F(DxfDimensionImport, EveryTextFormShowsItsValueInEveryVersionAndAtEveryFactor) {
  for (const char* version : {"AC1009", "AC1015", "AC1032"})
    for (double factor : {1.0, 100.0})
      for (const TextCase& c : length_texts) {
        SCOPED_TRACE(std::string(version) + " factor " + std::to_string(factor) + " " + trace(c.text));
        const std::string text = as_version(c.text, version);
        // A text of blanks only is how a file hides a dimension's text.
        const yrlhost::DrawingDimension* d = dimension_of(text, version, factor);
        ASSERT_NE(d, nullptr);
        const double mm = c.unit == DxfTextUnit::inch ? 25.4 : 1;
        EXPECT_NEAR(d->value, c.value.value_or(0) * mm, 1e-9);
        if (c.line) {
          EXPECT_EQ(d->lines.at(0), c.line);
        }
        EXPECT_DOUBLE_EQ(import.items.back().measured, 20);
      }
}

// The value "<>" (or no text) stands for is the measurement times the style's factor;
// the text shows it.
TEST_F(DxfDimensionImport, TheMeasurementWhereTheTextShowsIt) {
  struct Case {
    const char* text;
    double factor;
    double value;
    std::u16string line;
  };
  const Case cases[] = {{"", 1, 20, u"20"},          {"", 100, 2000, u"2000"},
                        {"<> TYP", 100, 2000, u"2000 TYP"}, {"80<>", 1, 20, u"8020"},
                        {"\\A1;<>\\S+0.1^-0.2;", 2, 40, u"40 +0.1/-0.2"}, {"2x <>", 0.5, 10, u"2x 10"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(trace(c.text));
    const yrlhost::DrawingDimension* d = dimension_of(c.text, "AC1032", c.factor);
    ASSERT_NE(d, nullptr);
    EXPECT_DOUBLE_EQ(d->value, c.value);
    EXPECT_EQ(d->lines.at(0), c.line);
  }
}

// A number a text shows is of the file's units, as its points are: in a file of
// centimetres the text 4 is 40 mm. Feet and inches are inches whatever the file's units
// (an inch drawing takes them as they are, a millimetre drawing 25.4 times); a unit named
// is converted into the drawing's. An angle's degrees are degrees.
TEST_F(DxfDimensionImport, TextValuesAreTakenIntoTheDrawingsUnits) {
  struct Case {
    const char* text;
    int insunits;
    double value;
  };
  const Case cases[] = {
      {"4", 5, 40},          {"\\A1;4", 5, 40},   {"1'-6\"", 1, 18},  {"1 1/2", 1, 1.5},  {"1\\S1/2;", 1, 1.5},
      {"1'-6\"", 2, 18},     {"1.5", 2, 18},      {"1\"", 4, 25.4},  {"25.4 mm", 1, 1},   {"40 mm", 4, 40},
      {"2 ft", 4, 609.6},    {"REF", 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(trace(c.text)) + " $INSUNITS " + std::to_string(c.insunits));
    const yrlhost::DrawingDimension* d = dimension_of(c.text, "AC1032", 1, c.insunits);
    ASSERT_NE(d, nullptr);
    EXPECT_NEAR(d->value, c.value, 1e-9);
  }
}

// Radius, diameter and angle dimensions read their texts as lengths and as degrees; a
// diameter's sign on a radius, or a radius's on a diameter, shows the other size.
TEST_F(DxfDimensionImport, RoundAndAngleDimensionsReadTheirTexts) {
  struct Case {
    DxfGroups groups;
    const char* text;
    double value;
  };
  const DxfGroups radius = {{70, "4"}, {10, "1"}, {20, "1"}, {15, "4"}, {25, "5"}};
  const DxfGroups diameter = {{70, "3"}, {10, "1"}, {20, "1"}, {15, "4"}, {25, "5"}};
  const DxfGroups angle = {{70, "2"}, {13, "0"}, {23, "0"}, {14, "1"}, {24, "0"}, {15, "0"}, {25, "0"}, {10, "1"}, {20, "1"}};
  const Case cases[] = {{radius, "R3", 3},          {radius, "\\A1;R3 TYP", 3}, {radius, "2x R3", 3},
                        {diameter, "%%c4 H7", 4},   {diameter, "\\U+23004", 4}, {diameter, "\xE2\x88\x85" "4", 4},
                        {angle, "\\A1;30%%d", 30}, {angle, "30%%d30'", 30.5}, {angle, "REF", 0},
                        // A radius shown by its diameter, a diameter by its radius.
                        {radius, "%%c6", 3},        {diameter, "R2", 4},       {diameter, "SR2", 4}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(trace(c.text));
    DxfGroups all = {{0, "SECTION"}, {2, "ENTITIES"}, {0, "DIMENSION"}};
    all.insert(all.end(), c.groups.begin(), c.groups.end());
    all.insert(all.end(), {{1, c.text}, {0, "ENDSEC"}, {0, "EOF"}});
    std::string error;
    const std::string name = "R" + std::to_string(n++);
    VynMdl drawing = yrlhost::host_dxf_load(dxf_text(all), name, name + ".dxf", import, error);
    ASSERT_NE(drawing, nullptr) << error;
    const yrlhost::DrawingContent& content = *yrlhost::host_drawing(drawing);
    ASSERT_EQ(content.dimensions.size(), 1u);
    EXPECT_NEAR(content.dimensions.begin()->second.value, c.value, 1e-12);
  }
}

// Fault: a plate drawn full size in a block with its dimension "40" (its points 40
// apart), the block inserted at 0.5, was read as 20 where the drawing shows 40, and
// Calculate Scale gave 1. A dimension in a block keeps the value of the block's own
// units, its measurement there times its style's factor, or its text: the reference's
// scale is the scale the drawing shows the block at. Its points are placed, so that it
// hangs on the placed entities.
TEST_F(DxfDimensionImport, ADimensionInAScaledBlockKeepsItsBlocksValue) {
  struct Case {
    const char* what;
    DxfGroups dimension;  // the dimension's groups in the block
    const char* scale;
    const char* factor;
    double value;
    std::u16string line;
  };
  const DxfGroups linear = {{0, "DIMENSION"}, {70, "0"}, {13, "0"},  {23, "0"},  {14, "40"},
                         {24, "0"},         {10, "0"}, {20, "-10"}, {11, "20"}, {21, "-10"}};
  const DxfGroups aligned = {{0, "DIMENSION"}, {70, "1"}, {13, "0"},  {23, "0"},  {14, "40"},
                          {24, "0"},         {10, "0"}, {20, "-10"}, {11, "20"}, {21, "-10"}};
  const DxfGroups radius = {{0, "DIMENSION"}, {70, "4"}, {10, "20"}, {20, "20"}, {15, "30"}, {25, "20"}};
  const DxfGroups angle = {{0, "DIMENSION"}, {70, "5"}, {13, "40"}, {23, "0"}, {14, "20"}, {24, "20"}, {15, "0"}, {25, "0"}};
  auto with_text = [](DxfGroups groups, const char* text) {
    groups.push_back({1, text});
    return groups;
  };
  const Case cases[] = {
      {"linear at 0.5", linear, "0.5", "1", 40, u"40"},
      {"aligned at 0.5", aligned, "0.5", "1", 40, u"40"},
      {"its text at 0.5", with_text(linear, "\\A1;40"), "0.5", "1", 40, u"40"},
      {"at 2", linear, "2", "1", 40, u"40"},
      {"at 0.5 in a style of factor 2", linear, "0.5", "2", 80, u"80"},
      {"a radius at 0.5", radius, "0.5", "1", 10, u"R10"},
      {"an angle at 0.5 along x only", angle, "0.5", "1", 45, u"45\u00B0"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DxfGroups all = {{0, "SECTION"}, {2, "HEADER"}, {9, "$INSUNITS"}, {70, "4"}, {0, "ENDSEC"},
                  {0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "DIMSTYLE"}, {0, "DIMSTYLE"}, {2, "STANDARD"},
                  {144, c.factor}, {0, "ENDTAB"}, {0, "ENDSEC"},
                  {0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {2, "PLATE"}, {10, "0"}, {20, "0"},
                  {0, "LINE"}, {10, "0"}, {20, "0"}, {11, "40"}, {21, "0"},
                  {0, "CIRCLE"}, {10, "20"}, {20, "20"}, {40, "10"}};
    all.insert(all.end(), c.dimension.begin(), c.dimension.end());
    const bool along_x = std::string(c.what).find("along x") != std::string::npos;
    all.insert(all.end(), {{0, "ENDBLK"}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"},
                           {0, "INSERT"}, {2, "PLATE"}, {10, "100"}, {20, "0"}, {41, c.scale},
                           {42, along_x ? "1" : c.scale}, {0, "ENDSEC"}, {0, "EOF"}});
    std::string error;
    const std::string name = "B" + std::to_string(n++);
    VynMdl drawing = yrlhost::host_dxf_load(dxf_text(all), name, name + ".dxf", import, error);
    ASSERT_NE(drawing, nullptr) << error;
    const yrlhost::DrawingContent& content = *yrlhost::host_drawing(drawing);
    ASSERT_EQ(content.dimensions.size(), 1u);
    const yrlhost::DrawingDimension& d = content.dimensions.begin()->second;
    EXPECT_NEAR(d.value, c.value, 1e-9);
    EXPECT_EQ(d.lines.at(0), c.line);
    // Placed where the reference puts the block, on the placed line or circle.
    const double scale = std::stod(c.scale);
    if (d.type != yrlhost::dimension_angle) {
      ASSERT_EQ(d.attachments.size(), 1u);
      EXPECT_EQ(d.attachments[0].entity, d.type == yrlhost::dimension_radius ? 2 : 1);
    }
    if (d.type == yrlhost::dimension_linear) {
      EXPECT_NEAR(d.position[0], 100 + 20 * scale, 1e-9);
      EXPECT_NEAR(d.position[1], -10 * scale, 1e-9);
    }
  }
}

}  // namespace

// The Calculate Scale dialog through the scripted user: radius and linear dimensions,
// values read from the text, refused scales, and the blank layers shown while picking.
#include "app/measure/measure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/prefs/prefs.h"
#include "host/dxf/dxf.h"
#include "host/plugin/call_log.h"
#include "host/script/script.h"
#include "host/store/models.h"
#include "host/store/drawings.h"
#include "host/ui/messages.h"
#include "host/ui/ui.h"
#include "tests/app/util/apputil_fixture.h"
#include "tests/support/angles.h"

namespace {

class Measure : public yrltest::UtilTest {
 protected:
  void SetUp() override {
    UtilTest::SetUp();
    entities_draw();
  }

  // Lines x=0 and x=20, and an arc of radius 5.
  void entities_draw() {
    line_entity(1, {0, 0, 0}, {0, 30, 0});
    line_entity(2, {20, 0, 0}, {20, 30, 0});
    arc_entity(3, {1, 0, 0}, {50, 50, 0}, 0, yrltest::kPi / 2, 5);
  }

  void dimension(int id, int type, double value, std::vector<int> entities, std::u16string text = u"",
                 std::vector<int> sides = {}) {
    yrlhost::DrawingDimension d;
    d.id = id;
    d.type = type;
    d.value = value;
    if (!text.empty()) d.lines = {text};
    for (std::size_t i = 0; i < entities.size(); ++i)
      d.attachments.push_back({entities[i], i < sides.size() ? sides[i] : 0});
    std::string error;
    ASSERT_EQ(yrlhost::host_dimension_add(drawing, d, error), id) << error;
  }

  // The user picks the dimension and presses Ok: the dialog's result, its scale in *scale.
  static int dimension_measured(int id, double* scale) {
    user("press yrlmeasure DistDimSelect");
    user("pick 8 " + std::to_string(id));
    user("press yrlmeasure Ok");
    *scale = -1;
    return YrlMeasureDialog(scale);
  }

  // Clean Up's blank layer of dimensions (prefix "YRL_"), holding dimension 10; its id.
  int dimension_layer_add() {
    std::strcpy(preferences.layer_prefix, "YRL_");
    std::string error;
    yrlhost::DrawingLayer dims;
    dims.name = u"YRL_DIM";
    dims.status = 3;
    const int layer = yrlhost::host_layer_add(drawing, dims, error);
    EXPECT_GT(layer, 0) << error;
    EXPECT_TRUE(yrlhost::host_layer_item_add(drawing, layer, {8, 10}, error)) << error;
    return layer;
  }

  static bool shown(const std::string& text) {
    for (const std::string& m : yrlhost::messages_displayed())
      if (m.find(text) != std::string::npos) return true;
    return false;
  }
};

TEST_F(Measure, ScaleFromRadiusAndLinearDimensions) {
  struct Case {
    int type;
    double value;
    std::vector<int> entities;
    double scale;
    bool to_enabled;
  };
  const Case cases[] = {
      {3, 10.0, {3}, 0.5, false},     // radius 5 on the sheet
      {9, 40.0, {1, 2}, 0.5, true},   // lines 20 apart
      {4, 2.5, {3}, 4.0, false},      // diameter: twice the radius
  };
  int id = 10;
  for (const Case& c : cases) {
    dimension(id, c.type, c.value, c.entities);
    user("press yrlmeasure DistDimSelect");
    user("pick 8 " + std::to_string(id));
    user("press yrlmeasure Ok");
    double scale = -1;
    EXPECT_EQ(YrlMeasureDialog(&scale), 0) << c.type;
    EXPECT_DOUBLE_EQ(scale, c.scale) << c.type;
    auto to = yrlhost::ui_component_snapshot("yrlmeasure", "DistToSelect");
    ASSERT_TRUE(to);
    EXPECT_EQ(to->enabled, c.to_enabled) << c.type;
    // The scale found is told, as a number and as a ratio. Fault: nothing was said.
    EXPECT_TRUE(shown(c.scale < 1 ? "The scale found is 0.5 (1:2)." : "The scale found is 4 (4:1).")) << c.type;
    ++id;
  }
  // A diameter dimension measured again from a picked arc: twice its radius.
  user("press yrlmeasure DistDimSelect");
  user("pick 8 12");
  user("press yrlmeasure DistFromSelect");
  user("pick 77 3");
  user("press yrlmeasure Ok");
  double scale = 0;
  EXPECT_EQ(YrlMeasureDialog(&scale), 0);
  EXPECT_DOUBLE_EQ(scale, 4.0);
}

// Fault: a dimension hung on the ends of two lines (as a DXF dimension between two corners
// of an outline is) was measured from the first line's first end to the second line, so a
// width dimensioned from the lower-left corner (the left side's lower end) to the
// lower-right corner (the bottom line's right end) measured the left side's height. The
// ends the dimension names are where it measures from and to.
TEST_F(Measure, ADimensionOnEndsMeasuresBetweenThoseEnds) {
  line_entity(4, {0, 30, 0}, {0, 0, 0});   // the left side, its second end at (0, 0)
  line_entity(5, {0, 0, 0}, {40, 0, 0});   // the bottom, its second end at (40, 0)
  line_entity(6, {40, 0, 0}, {40, 30, 0});  // the right side, its first end at (40, 0)
  struct Case {
    std::vector<int> entities, sides;
    double scale;
  };
  const Case cases[] = {
      {{4, 5}, {2, 2}, 0.5},  // corner to corner along the bottom: 40
      {{5, 6}, {1, 2}, 0.5},  // the bottom's first end to the right side's top: 40 across
      {{4, 6}, {2, 1}, 0.5},  // the two sides' lower ends: 40
      {{1, 2}, {1, 2}, 0.5},  // lines x 0 and x 20 by their ends, value 40: 20 apart
  };
  int id = 20;
  for (const Case& c : cases) {
    dimension(id, 9, c.entities[0] == 1 ? 40 : 80, c.entities, u"", c.sides);
    double scale = -1;
    EXPECT_EQ(dimension_measured(id, &scale), 0) << id;
    EXPECT_DOUBLE_EQ(scale, c.scale) << id;
    ++id;
  }
}

// A dimension's end on a circle is its centre and on a point its position: the distance
// from there to the other entity's line. Lines x=0 and x=20; a circle and a point at
// (70, 15), 50 from line 2. Two ends without a line give no direction: no scale, and the
// user is told.
TEST_F(Measure, CirclesAndPointsMeasureFromTheirCentreAndPosition) {
  arc_entity(4, {1, 0, 0}, {70, 15, 0}, 0, 2 * yrltest::kPi, 5);
  point_entity(5, {70, 15, 0});
  struct Case {
    std::vector<int> entities;
    double value;
    int result;
    double scale;
  };
  const Case cases[] = {
      {{1, 2}, 40, 0, 0.5},  {{4, 2}, 100, 0, 0.5}, {{5, 2}, 100, 0, 0.5},
      {{2, 4}, 100, 0, 0.5}, {{2, 5}, 100, 0, 0.5}, {{4, 5}, 100, -1, 0.0},
  };
  int id = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(id);
    dimension(id, 9, c.value, c.entities);
    const std::size_t before = yrlhost::messages_displayed().size();
    double scale = 0;
    EXPECT_EQ(dimension_measured(id, &scale), c.result);
    EXPECT_DOUBLE_EQ(scale, c.scale);
    const std::vector<std::string> shown = yrlhost::messages_displayed();
    const bool told = std::any_of(shown.begin() + static_cast<std::ptrdiff_t>(before), shown.end(), [](const auto& m) {
      return m.find("Cannot measure between two circles or points. Please select a line as the From or To "
                    "entity.") != std::string::npos;
    });
    EXPECT_EQ(told, c.result != 0);
    ++id;
  }
  // Picked by hand on an unattached dimension, in either order; two without a line are
  // refused the same way, and the scale measured before them goes.
  dimension(20, 9, 100, {});
  user("press yrlmeasure DistDimSelect");
  user("pick 8 20");
  user("press yrlmeasure DistFromSelect");
  user("pick 77 4");
  user("press yrlmeasure DistToSelect");
  user("pick 77 2");
  check([] {
    auto computed = yrlhost::ui_component("yrlmeasure", "ComputeInput");
    ASSERT_TRUE(computed);
    EXPECT_DOUBLE_EQ(std::stod(computed->value), 0.5);
  });
  user("press yrlmeasure DistToSelect");
  user("pick 77 5");
  user("press yrlmeasure Ok");
  double scale = -1;
  EXPECT_EQ(YrlMeasureDialog(&scale), -1);
  EXPECT_EQ(scale, 0.0);
}

// Ends are carried into drawing coordinates alike: a circle's centre goes through the
// sheet's transform as a line's ends do.
TEST_F(Measure, ACircleCentreIsTransformedAsLineEndsAre) {
  arc_entity(4, {1, 0, 0}, {70, 15, 0}, 0, 2 * yrltest::kPi, 5);
  dimension(10, 9, 100, {4, 2});
  const double twice[4][4] = {{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {0, 0, 0, 1}};
  std::memcpy(scr_to_drw_matrix, twice, sizeof twice);
  ScrToDrwMatix_Set = 1;
  double scale = 0;
  EXPECT_EQ(dimension_measured(10, &scale), 0);
  EXPECT_DOUBLE_EQ(scale, 1.0);  // (140 - 40) / 100
}

// Nothing measured before is taken for what is picked now: not the scale of the
// dimension picked before, not ends the host would not read.
TEST_F(Measure, NoScaleIsLeftFromAnEarlierPickOrRun) {
  dimension(10, 9, 40, {1, 2});
  dimension(11, 9, 80, {});
  user("press yrlmeasure DistDimSelect");
  user("pick 8 10");
  user("press yrlmeasure DistDimSelect");
  user("pick 8 11");  // unattached: its entities are still to be picked
  user("press yrlmeasure Ok");
  double scale = -1;
  EXPECT_EQ(YrlMeasureDialog(&scale), -1);
  EXPECT_EQ(scale, 0.0);

  // The host refuses to read the first attached entity: no distance, and the user is told.
  yrlhost::call_log_fail_on_call("VynDtlentityDataGet_v", 1);
  EXPECT_EQ(dimension_measured(10, &scale), -1);
  EXPECT_EQ(scale, 0.0);
  EXPECT_TRUE(shown("Cannot read the selected entity. Please select another entity."));

  // The entities of the dimension picked before are no ends of the next one: a From
  // picked for it has no To to be measured against yet.
  arc_entity(30, {1, 0, 0}, {70, 15, 0}, 0, 2 * yrltest::kPi, 5);
  user("press yrlmeasure DistDimSelect");
  user("pick 8 10");
  user("press yrlmeasure DistDimSelect");
  user("pick 8 11");
  user("press yrlmeasure DistFromSelect");
  user("pick 77 30");
  user("press yrlmeasure Ok");
  EXPECT_EQ(YrlMeasureDialog(&scale), -1);
  EXPECT_EQ(scale, 0.0);

  // Nor are those of an earlier run: a To picked with a typed value has no From yet.
  EXPECT_EQ(dimension_measured(10, &scale), 0);
  user("type yrlmeasure DistDimValueInput 40 focusout");
  user("press yrlmeasure DistToSelect");
  user("pick 77 2");
  user("press yrlmeasure Ok");
  EXPECT_EQ(YrlMeasureDialog(&scale), -1);
  EXPECT_EQ(scale, 0.0);
}

// An angle is no length: an angular dimension gives no scale, however its lines lie or
// whatever value is typed for it, and the user is told.
TEST_F(Measure, AnAngularDimensionGivesNoScale) {
  dimension(10, 21, 90, {1, 2});
  const std::size_t before = yrlhost::messages_displayed().size();
  double scale = -1;
  EXPECT_EQ(dimension_measured(10, &scale), -1);
  EXPECT_EQ(scale, 0.0);
  user("press yrlmeasure DistDimSelect");
  user("pick 8 10");
  user("type yrlmeasure DistDimValueInput 40 focusout");
  user("press yrlmeasure Ok");
  EXPECT_EQ(YrlMeasureDialog(&scale), -1);
  EXPECT_EQ(scale, 0.0);
  const std::vector<std::string> all = yrlhost::messages_displayed();
  EXPECT_EQ(std::count(all.begin() + static_cast<std::ptrdiff_t>(before), all.end(),
                       "YRLFORM ERROR Cannot compute scale. Please select a different dimension."),
            3);
}

// Fault: attachments the host would not give (nor the drawing they are asked of) were
// told as a dimension attached to nothing, "Please select reference entity(ies)"; and a
// value it would not give was told "Cannot compute scale" twice. Each is told once, as
// what it is.
TEST_F(Measure, AttachmentsAndValuesTheHostWouldNotGiveAreToldOnceAsSuch) {
  dimension(10, 9, 40, {1, 2});
  for (const char* key : {"VynMdlCurrentGet_v", "VynDrawingDimAttachsGet_v", "VynDimensionValueGet_v"}) {
    SCOPED_TRACE(key);
    std::size_t before = 0;
    user("press yrlmeasure DistDimSelect");
    check([&] {
      before = yrlhost::messages_displayed().size();
      yrlhost::call_log_refuse_call(key, 1);
    });
    user("pick 8 10");
    check([&] {
      const std::vector<std::string> all = yrlhost::messages_displayed();
      const std::vector<std::string> shown(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
      const std::string value_unread = "YRLFORM ERROR Cannot compute scale. Please select a different dimension.";
      const std::string attachments_unread = "YRLFORM ERROR The dimension's attached entities could not be read "
                                             "(status -1): pick them as From and To.";
      const std::string& told = std::string(key) == "VynDimensionValueGet_v" ? value_unread : attachments_unread;
      EXPECT_EQ(std::count(shown.begin(), shown.end(), told), 1) << ::testing::PrintToString(shown);
      for (const std::string& m : shown) EXPECT_EQ(m.find("not attached"), std::string::npos) << m;
    });
    user("press yrlmeasure Cancel");
    double scale = -1;
    EXPECT_EQ(YrlMeasureDialog(&scale), -1);
  }
}

TEST_F(Measure, AZeroValueIsReadFromTheTextOrRefused) {
  dimension(10, 9, 0.0, {1, 2}, u"{1:40}");
  dimension(11, 9, 0.0, {1, 2});
  double scale = 0;
  EXPECT_EQ(dimension_measured(10, &scale), 0);
  EXPECT_DOUBLE_EQ(scale, 0.5);

  // No value anywhere: no infinite scale, the dialog's error, and -1 after Ok.
  EXPECT_EQ(dimension_measured(11, &scale), -1);
  EXPECT_EQ(scale, 0.0);
  EXPECT_TRUE(shown("Cannot compute scale. Please select a different dimension."));
}

// A dimension whose value is 0 and whose text shows no number to read (a DXF text such
// as "REF", which the host reads as no value): the user is told which text could not be
// read and that 0 is its value, besides the dialog's own error, and no scale is made. A
// text that is the number 0 (with a decimal comma too), or no text, needs no such
// telling; a text the host refuses is told with its status.
TEST_F(Measure, ADimensionTextThatShowsNoValueIsNamed) {
  dimension(10, 9, 0.0, {1, 2}, u"SEE NOTE 3");
  dimension(11, 9, 0.0, {1, 2}, u"0");
  dimension(12, 9, 0.0, {1, 2});
  dimension(13, 9, 0.0, {1, 2}, u"NAN");
  dimension(14, 9, 0.0, {1, 2}, u"0,0");
  double scale = 0;
  const std::string told = "YRLFORM ERROR The dimension's text \"SEE NOTE 3\" shows no value that can be read: its "
                           "value is taken as 0. Type the value it stands for into the dimension value, or select a "
                           "different dimension.";
  std::size_t before = yrlhost::messages_displayed().size();
  EXPECT_EQ(dimension_measured(10, &scale), -1);
  EXPECT_EQ(scale, 0.0);
  std::vector<std::string> all = yrlhost::messages_displayed();
  EXPECT_EQ(std::count(all.begin() + static_cast<std::ptrdiff_t>(before), all.end(), told), 1);
  EXPECT_TRUE(shown("Cannot compute scale. Please select a different dimension."));
  // A word the C library would read as a number is a word.
  before = yrlhost::messages_displayed().size();
  EXPECT_EQ(dimension_measured(13, &scale), -1);
  all = yrlhost::messages_displayed();
  EXPECT_EQ(std::count_if(all.begin() + static_cast<std::ptrdiff_t>(before), all.end(),
                          [](const std::string& m) { return m.find("text \"NAN\" shows no value") != std::string::npos; }),
            1);
  for (int id : {11, 12, 14}) {
    before = yrlhost::messages_displayed().size();
    EXPECT_EQ(dimension_measured(id, &scale), -1);
    all = yrlhost::messages_displayed();
    EXPECT_EQ(std::count_if(all.begin() + static_cast<std::ptrdiff_t>(before), all.end(),
                            [](const std::string& m) { return m.find("dimension's text") != std::string::npos; }),
              0)
        << id;
  }
  // The text refused: said with the host's status.
  yrlhost::call_log_refuse_call("VynDimensionTextGet_v", 2);
  before = yrlhost::messages_displayed().size();
  EXPECT_EQ(dimension_measured(10, &scale), -1);
  all = yrlhost::messages_displayed();
  EXPECT_EQ(std::count_if(all.begin() + static_cast<std::ptrdiff_t>(before), all.end(),
                          [](const std::string& m) {
                            return m.find("its text could not be read (status") != std::string::npos;
                          }),
            1);
}

// Fault: a DXF dimension whose text showed its value in any form but the number alone
// (\A1;40 on a plate drawn at 1:2) was taken at its measurement, and Calculate Scale
// gave 1; so was one in a block inserted at 0.5. Both give 0.5 now.
TEST_F(Measure, DxfDimensionTextsAndScaledBlocksGiveTheDrawingsScale) {
  const std::string header = "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n4\n0\nENDSEC\n";
  const std::string plate = "0\nLINE\n10\n0\n20\n0\n11\n0\n21\n30\n0\nLINE\n10\n40\n20\n0\n11\n40\n21\n30\n";
  const std::string dimension = "0\nDIMENSION\n70\n0\n13\n0\n23\n0\n14\n40\n24\n0\n10\n0\n20\n-10\n";
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"a text with a format code at 1:2",
       header + "0\nSECTION\n2\nENTITIES\n" +
           "0\nLINE\n10\n0\n20\n0\n11\n0\n21\n15\n0\nLINE\n10\n20\n20\n0\n11\n20\n21\n15\n" +
           "0\nDIMENSION\n70\n0\n13\n0\n23\n0\n14\n20\n24\n0\n10\n0\n20\n-10\n1\n\\A1;40\n0\nENDSEC\n0\nEOF\n"},
      {"a block of the plate inserted at 0.5",
       header + "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nPLATE\n10\n0\n20\n0\n" + plate + dimension +
           "0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nPLATE\n10\n0\n20\n0\n41\n0.5\n42\n0.5\n"
           "0\nENDSEC\n0\nEOF\n"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    yrlhost::DxfImport import;
    std::string error;
    const std::string name = "PLATE" + std::to_string(n++);
    ASSERT_NE(yrlhost::host_dxf_load(c.text, name, name + ".dxf", import, error), nullptr) << error;
    ASSERT_EQ(import.items.size(), 3u);
    double scale = -1;
    EXPECT_EQ(dimension_measured(import.items[2].id, &scale), 0);
    EXPECT_DOUBLE_EQ(scale, 0.5);
  }
}

TEST_F(Measure, ValuesOfRadiusAndDiameterDimensionsFromTheirTexts) {
  struct Case {
    int type;
    std::u16string text;
    double value;
  };
  // A radius text skips one more field than a diameter text before its value.
  const Case cases[] = {
      {9, u"{1:40}", 40},          {3, u"{0:R}{1:X}{2:6}", 6}, {4, u"{0:D}{1:7}", 7},
      {4, u"{0:D}{1:X}{2:6}", 0},  {3, u"{0:R}{1:5}", 0},     {4, u"{0:D}", 0},
  };
  int id = 10;
  for (const Case& c : cases) {
    dimension(id, c.type, 0.0, {3}, c.text);
    VynDimension item{8, id, drawing};
    double value = -1;
    EXPECT_EQ(YrlDimensionValueGet(&item, &value), 0) << c.type << " " << std::string(c.text.begin(), c.text.end());
    EXPECT_DOUBLE_EQ(value, c.value) << c.type << " " << std::string(c.text.begin(), c.text.end());
    ++id;
  }
  // Through the dialog: the arc's radius 5 over the radius text's 6, twice it over 7.
  double scale = 0;
  EXPECT_EQ(dimension_measured(11, &scale), 0);
  EXPECT_DOUBLE_EQ(scale, 5.0 / 6.0);
  EXPECT_EQ(dimension_measured(12, &scale), 0);
  EXPECT_DOUBLE_EQ(scale, 10.0 / 7.0);
}

TEST_F(Measure, ANegativeScaleTypedIsNoScale) {
  user("type yrlmeasure DistMeasureInput -30 focusout");
  user("type yrlmeasure DistDimValueInput 10 focusout");
  user("press yrlmeasure Ok");
  double scale = -1;
  EXPECT_EQ(YrlMeasureDialog(&scale), -1);
  EXPECT_EQ(scale, 0.0);
  EXPECT_TRUE(shown("Cannot compute scale. Please select a different dimension."));
  auto computed = yrlhost::ui_component_snapshot("yrlmeasure", "ComputeInput");
  ASSERT_TRUE(computed);
  EXPECT_EQ(std::stod(computed->value), 0.0);
}

TEST_F(Measure, CancelAndHandTypedValues) {
  dimension(10, 9, 40.0, {1, 2});
  user("press yrlmeasure DistDimSelect");
  user("pick 8 10");
  user("press yrlmeasure Cancel");
  double scale = 0;
  EXPECT_EQ(YrlMeasureDialog(&scale), -1);
  EXPECT_DOUBLE_EQ(scale, 0.5);  // written after Cancel too

  user("type yrlmeasure DistMeasureInput 30 focusout");
  user("type yrlmeasure DistDimValueInput 10 focusout");
  user("press yrlmeasure Ok");
  EXPECT_EQ(YrlMeasureDialog(&scale), 0);
  EXPECT_DOUBLE_EQ(scale, 3.0);
  // A small usable scale is a scale (1:200); one below 1:1000, or above 1000:1, is none,
  // and the user is told.
  user("type yrlmeasure DistMeasureInput 0.005 focusout");
  user("type yrlmeasure DistDimValueInput 1 focusout");
  user("press yrlmeasure Ok");
  EXPECT_EQ(YrlMeasureDialog(&scale), 0);
  EXPECT_DOUBLE_EQ(scale, 0.005);
  // The range's edges are scales, whatever the dimension's value: a block 0.008 long
  // drawn 8 long is drawn at 1000:1 (a value under 0.01 gave no scale).
  struct Edge {
    const char* measured;
    const char* value;
    double scale;
  };
  for (const Edge& e : {Edge{"8", "0.008", 1000}, Edge{"1000", "1", 1000}, Edge{"0.001", "1", 0.001},
                        Edge{"0.00001", "0.01", 0.001}}) {
    SCOPED_TRACE(e.value);
    user(std::string("type yrlmeasure DistMeasureInput ") + e.measured + " focusout");
    user(std::string("type yrlmeasure DistDimValueInput ") + e.value + " focusout");
    user("press yrlmeasure Ok");
    EXPECT_EQ(YrlMeasureDialog(&scale), 0);
    EXPECT_NEAR(scale, e.scale, e.scale * 1e-12);
  }
  for (const char* measured : {"0.0005", "2000"}) {
    SCOPED_TRACE(measured);
    user(std::string("type yrlmeasure DistMeasureInput ") + measured + " focusout");
    user("type yrlmeasure DistDimValueInput 1 focusout");
    user("press yrlmeasure Ok");
    EXPECT_EQ(YrlMeasureDialog(&scale), -1);
    EXPECT_EQ(scale, 0.0);
    const auto said = yrlhost::messages_displayed();
    EXPECT_EQ(said.back(), std::string("YRLFORM ERROR The computed scale ") + (measured[0] == '0' ? "0.0005" : "2000") +
                               " is not usable: a scale must be from 0.001 to 1000 (1:1000 to 1000:1). Please select a "
                               "different dimension.");
  }
}

// A dimension attached to no entity warns, and one whose attachments the host would not
// count is told (found by the refusal sweep: it measured nothing and said nothing); the
// user then picks the entities as From and To.
TEST_F(Measure, ADimensionWithoutAttachmentsToMeasureIsToldAndItsEntitiesArePicked) {
  struct Case {
    int id;
    std::vector<int> attached;
    const char* refused;  // the host call refused during the dimension's pick, or null
    const char* told;
  };
  const Case cases[] = {
      {10, {}, nullptr, "Selected dimension is not attached to entities on the drawing."},
      {12, {1, 2}, "VynArraySizeGet_v",
       "The dimension's attached entities could not be read (status -1): pick them as From and To."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.told);
    dimension(c.id, 9, 40.0, c.attached);
    user("press yrlmeasure DistDimSelect");
    check([&] {
      if (c.refused) yrlhost::call_log_refuse_call(c.refused, 1);
    });
    user("pick 8 " + std::to_string(c.id));
    user("press yrlmeasure DistFromSelect");
    user("pick 77 1");
    user("press yrlmeasure DistToSelect");
    user("pick 77 2");
    user("press yrlmeasure Ok");
    double scale = 0;
    EXPECT_EQ(YrlMeasureDialog(&scale), 0);
    EXPECT_DOUBLE_EQ(scale, 0.5);
    EXPECT_TRUE(shown(c.told));
  }
}

TEST_F(Measure, BlankDimensionLayersAreShownWhilePicking) {
  dimension(10, 9, 40.0, {1, 2});
  dimension_layer_add();
  std::string error;
  yrlhost::DrawingLayer notes;
  notes.name = u"YRL_NOTES";
  const int visible = yrlhost::host_layer_add(drawing, notes, error);
  ASSERT_GT(visible, 0) << error;
  // Picking the blanked dimension works only while the layer is shown.
  double scale = 0;
  EXPECT_EQ(dimension_measured(10, &scale), 0);
  EXPECT_TRUE(yrlhost::stored_item_hidden(drawing, 8, 10));
  EXPECT_EQ(yrlhost::host_drawing(drawing)->layers.at(visible).status, 1);
}

// Whatever call the host refuses, Calculate Scale never gives a wrong scale as computed:
// Ok answers 0 only with the scale the drawing has (0.5), and the blank layer of the
// dimensions it showed for the pick is blank again afterwards, or the user is told. Each
// call of a road is refused once at every one of its calls: a dimension on two lines, on
// a radius, on a circle and a line, and one unattached whose entities are picked by hand.
TEST_F(Measure, NoRefusalOfTheHostGivesAWrongScale) {
  struct Road {
    const char* name;
    int type;
    double value;
    std::vector<int> entities;
    std::vector<std::string> picks;  // the user's actions after the dimension's pick
    bool another_first = false;      // dimension 11 (value 80 on the lines) is picked first
  };
  const Road roads[] = {
      {"two lines", 9, 40, {1, 2}, {}},
      {"radius", 3, 10, {3}, {}},
      {"circle and line", 9, 100, {4, 2}, {}},
      {"picked by hand", 9, 40, {}, {"press yrlmeasure DistFromSelect", "pick 77 1", "press yrlmeasure DistToSelect",
                                     "pick 77 2"}},
      // The value typed over the dimension's 80.
      {"value typed", 9, 80, {1, 2}, {"type yrlmeasure DistDimValueInput 40 focusout"}},
      // Another dimension (value 80, scale 0.25) picked before this one.
      {"after another", 9, 40, {1, 2}, {}, true},
  };
  // Runs the road on a new drawing: the dialog's result and scale, whether the dimension
  // layer is blank afterwards, and the messages shown.
  struct Outcome {
    int result;
    double scale;
    bool blank;
    std::string dimension_shown;  // what "DistDimInput" shows at the end
    std::vector<std::string> shown;
  };
  auto run = [&](const Road& road, const std::string& key, int n) {
    yrlhost::host_models_erase_all();
    drawing = new_drawing();
    entities_draw();
    arc_entity(4, {1, 0, 0}, {70, 15, 0}, 0, 2 * yrltest::kPi, 5);
    dimension(10, road.type, road.value, road.entities);
    dimension(11, 9, 80, {1, 2});
    const int layer = dimension_layer_add();
    const std::size_t before = yrlhost::messages_displayed().size();
    if (road.another_first) {
      user("press yrlmeasure DistDimSelect");
      user("pick 8 11");
    }
    user("press yrlmeasure DistDimSelect");
    user("pick 8 10");
    for (const std::string& step : road.picks) user(step);
    user("press yrlmeasure Ok");
    if (n > 0) yrlhost::call_log_fail_on_call(key, n);
    Outcome out{};
    out.scale = -1;
    out.result = YrlMeasureDialog(&out.scale);
    if (n > 0) yrlhost::call_log_fail_on_call(key, 1 << 30);
    // A refusal may end the dialog before the user's last actions, or keep it open (a
    // refused destroy) for the next run.
    yrlhost::script_clear();
    if (yrlhost::ui_dialog_is_open("yrlmeasure")) VynUIDialogDestroy("yrlmeasure");
    yrlhost::script_take_failures();
    out.blank = yrlhost::host_drawing(drawing)->layers.at(layer).status == 3;
    auto dimension_input = yrlhost::ui_component_snapshot("yrlmeasure", "DistDimInput");
    out.dimension_shown = dimension_input ? dimension_input->value : "";
    const std::vector<std::string> all = yrlhost::messages_displayed();
    out.shown.assign(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    return out;
  };
  for (const Road& road : roads) {
    yrlhost::call_log_clear();
    const Outcome usual = run(road, "", 0);
    ASSERT_EQ(usual.result, 0) << road.name;
    ASSERT_DOUBLE_EQ(usual.scale, 0.5) << road.name;
    ASSERT_TRUE(usual.blank) << road.name;
    for (const auto& [key, count] : calls_by_key()) {
      for (int n = 1; n <= count; ++n) {
        SCOPED_TRACE(std::string(road.name) + ", " + key + " refused at call " + std::to_string(n));
        const Outcome got = run(road, key, n);
        const bool told = told_beyond(got.shown, usual.shown);
        // A second pick that did not take leaves the first dimension's scale, as a pick
        // given up does; the dimension is then shown as none.
        const bool first_kept = road.another_first && got.scale == 0.25 && got.dimension_shown == " ";
        if (got.result == 0 && !first_kept) {
          EXPECT_DOUBLE_EQ(got.scale, 0.5);
        }
        EXPECT_TRUE(got.blank || told) << "the dimension layer stays shown without a word";
      }
    }
  }
}

// A dialog that could not be set up or shown gives no scale, and the user is told (a
// dialog the host would not show once did nothing without a word).
TEST_F(Measure, SetUpFailures) {
  for (const char* key : {"VynUIDialogCreate_v", "VynUIDialogTitleSet_v", "VynUIDialogActivate_v"}) {
    const std::size_t before = yrlhost::messages_displayed().size();
    yrlhost::call_log_fail_on_call(key, 1, -1);
    double scale = -1;
    EXPECT_EQ(YrlMeasureDialog(&scale), -1) << key;
    EXPECT_EQ(scale, 0.0);
    EXPECT_FALSE(yrlhost::ui_dialog_is_open("yrlmeasure"));
    EXPECT_EQ(yrlhost::messages_displayed().size(), before + 1) << key;
  }
}

// Fault: a DXF drawing at 1:2 whose dimension shows 80 over a line drawn 40 long
// (DIMLFAC 2 in the dimension's style override) gave the scale 1, and the part was
// built at half its size. Calculate Scale on imported dimensions: at 1:2 by the style
// override and by the style, at 2:1 by the style, and a style without a factor.
TEST_F(Measure, ADxfDimensionGivesTheScaleItsDrawingIsDrawnAt) {
  struct Case {
    const char* length;  // between the two lines the dimension measures, in the drawing
    const char* style;   // the dimension's style
    const char* override_factor;  // DIMLFAC of its own override; null: none
    double scale;
  };
  const Case cases[] = {
      {"40", "STANDARD", "2", 0.5}, {"40", "half", nullptr, 0.5}, {"80", "TWICE", nullptr, 2}, {"40", "STANDARD", nullptr, 1}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    const std::string len = c.length;
    std::string text = "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n4\n0\nENDSEC\n"
                       "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nDIMSTYLE\n0\nDIMSTYLE\n2\nHALF\n144\n2\n"
                       "0\nDIMSTYLE\n2\nTWICE\n144\n0.5\n0\nENDTAB\n0\nENDSEC\n"
                       "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n0\n20\n0\n11\n0\n21\n30\n"
                       "0\nLINE\n10\n" + len + "\n20\n0\n11\n" + len + "\n21\n30\n"
                       "0\nDIMENSION\n70\n0\n3\n" + c.style + "\n13\n0\n23\n0\n14\n" + len + "\n24\n0\n10\n0\n20\n-10\n";
    if (c.override_factor)
      text += std::string("1001\nACAD\n1000\nDSTYLE\n1002\n{\n1070\n144\n1040\n") + c.override_factor + "\n1002\n}\n";
    text += "0\nENDSEC\n0\nEOF\n";
    yrlhost::DxfImport import;
    std::string error;
    const std::string name = "SCALED" + std::to_string(n++);
    ASSERT_NE(yrlhost::host_dxf_load(text, name, name + ".dxf", import, error), nullptr) << error;
    ASSERT_EQ(import.items.size(), 3u);
    double scale = -1;
    EXPECT_EQ(dimension_measured(import.items[2].id, &scale), 0);
    EXPECT_DOUBLE_EQ(scale, c.scale);

  }
}

}  // namespace

namespace {

// A line along y = 0 and arcs about (30, 50), 50 from it, of radius 20, from their top
// (30, 70): a half arc (to (30, 30)), an arc 1e-9 short of full, a full circle.
class MeasureArc : public Measure {
 protected:
  void SetUp() override {
    Measure::SetUp();
    line_entity(30, {0, 0, 0}, {60, 0, 0});
    arc_entity(31, {0, 1, 0}, {30, 50, 0}, 0, yrltest::kPi, 20);
    arc_entity(32, {0, 1, 0}, {30, 50, 0}, 0, 2 * yrltest::kPi - 1e-9, 20);
    arc_entity(33, {1, 0, 0}, {30, 50, 0}, 0, 6.283185307179586, 20);
  }
  void attached(int id, std::vector<yrlhost::DimensionAttachment> attachments) {
    yrlhost::DrawingDimension d;
    d.id = id;
    d.type = 9;
    d.value = 100;
    d.attachments = std::move(attachments);
    std::string error;
    ASSERT_EQ(yrlhost::host_dimension_add(drawing, d, error), id) << error;
  }
};

}  // namespace

// Fault: a dimension of 100 between a half arc whose centre lies 50 from a line and that
// line gave 0.7 with {arc, line} (the arc's first end to the line) and 0.3 with {line,
// arc} (the line's end to the arc's chord); a full circle gave 0.5. An arc the dimension
// attaches as a whole stands for its centre, as a circle does, in either order and
// however near full it is; picked by hand as From or To, too.
TEST_F(MeasureArc, AnArcStandsForItsCentreAsACircleDoes) {
  int id = 40;
  for (int arc : {31, 32, 33}) {
    for (bool arc_first : {true, false}) {
      SCOPED_TRACE(std::to_string(arc) + (arc_first ? " first" : " second"));
      attached(id, arc_first ? std::vector<yrlhost::DimensionAttachment>{{arc, 0}, {30, 0}}
                             : std::vector<yrlhost::DimensionAttachment>{{30, 0}, {arc, 0}});
      double scale = -1;
      EXPECT_EQ(dimension_measured(id, &scale), 0);
      EXPECT_DOUBLE_EQ(scale, 0.5);
      ++id;
    }
  }
  // From and To picked by hand: the half arc and the line.
  user("press yrlmeasure DistDimSelect");
  user("pick 8 40");
  user("press yrlmeasure DistFromSelect");
  user("pick 77 30");
  user("press yrlmeasure DistToSelect");
  user("pick 77 31");
  user("press yrlmeasure Ok");
  double scale = -1;
  EXPECT_EQ(YrlMeasureDialog(&scale), 0);
  EXPECT_DOUBLE_EQ(scale, 0.5);
}

// A dimension that attaches an arc by one of its ends measures from a point the arc's
// centre does not stand for: no scale, and the user is told what to pick instead.
TEST_F(MeasureArc, AnArcAttachedByAnEndIsRefusedAndTold) {
  for (int side : {1, 2}) {
    SCOPED_TRACE(side);
    attached(50 + side, {{31, side}, {30, 0}});
    double scale = -1;
    EXPECT_EQ(dimension_measured(50 + side, &scale), -1);
    EXPECT_EQ(scale, 0.0);
    EXPECT_EQ(yrlhost::messages_displayed().back(),
              "YRLFORM ERROR The dimension is attached to an end of an arc: only an arc's centre can be measured. Please "
              "select the From and To entities (the arc for its centre).");
  }
}

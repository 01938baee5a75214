// DXF drawings read into the drawing store: every kind of entity the import takes, the
// entities it does not take, units, colours, text codes and files that are not DXF.
#include "host/dxf/dxf.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "host/store/drawings.h"
#include "host/dxf/dxf_read.h"
#include "host/api/host_behaviours.h"
#include "host/store/models.h"
#include "host/files/model_files.h"
#include "host/util/utf16.h"
#include "host_test.h"
#include "tests/host/dxf_groups.h"
#include "tests/host/ezdxf_reference.h"
#include "tests/support/temp_dir.h"

namespace {

using yrltest::DxfGroups;
using yrltest::dxf_text;

// A whole file: the header's groups, then the entities' in an ENTITIES section.
std::string dxf_file(const DxfGroups& entities, const DxfGroups& header = {}) {
  DxfGroups all = {{0, "SECTION"}, {2, "HEADER"}};
  all.insert(all.end(), header.begin(), header.end());
  all.insert(all.end(), {{0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}});
  all.insert(all.end(), entities.begin(), entities.end());
  all.insert(all.end(), {{0, "ENDSEC"}, {0, "EOF"}});
  return dxf_text(all);
}

std::string fixture(const char* name) { return std::string(YRL_HOST_DXF_DIR) + "/" + name; }

bool rgb_is(const VynColor& colour, double r, double g, double b) {
  return colour.method == 2 && std::fabs(colour.value.rgb[0] - r) < 1e-12 &&
         std::fabs(colour.value.rgb[1] - g) < 1e-12 && std::fabs(colour.value.rgb[2] - b) < 1e-12;
}

void expect_point(const double* p, double x, double y, double z = 0) {
  EXPECT_NEAR(p[0], x, 1e-9);
  EXPECT_NEAR(p[1], y, 1e-9);
  EXPECT_NEAR(p[2], z, 1e-9);
}

// A curve's points at its start, middle and end.
void expect_curve_through(const yrlhost::DraftCurve& curve, const double (&points)[3][2]) {
  for (int i = 0; i < 3; ++i) {
    double at[3];
    ASSERT_TRUE(yrlhost::draft_curve_point(curve, i / 2.0, at));
    EXPECT_NEAR(at[0], points[i][0], 1e-9) << "point " << i;
    EXPECT_NEAR(at[1], points[i][1], 1e-9) << "point " << i;
  }
}

// A curve's type and its points at its start, middle and end.
struct CurveThrough {
  int id;
  int type;
  double points[3][2];
};

class DxfTest : public yrltest::HostTest {
 protected:
  // A drawing from a file's text; fails the test when it does not load.
  const yrlhost::DrawingContent& load(const std::string& text, const std::string& name = "DXF") {
    std::string error;
    drawing_ = yrlhost::host_dxf_load(text, name, name + ".dxf", import, error);
    EXPECT_NE(drawing_, nullptr) << error;
    static const yrlhost::DrawingContent none;
    return drawing_ ? *yrlhost::host_drawing(drawing_) : none;
  }

  yrlhost::DxfImport import;
  VynMdl drawing_ = nullptr;
};

// Every kind of entity the import takes, in one file: curves with their colours (by
// index, true colour and by layer), notes, dimensions attached to the entities they
// measure, the layer of each, the layer table; a reopened copy of the drawing is the same.
TEST_F(DxfTest, EveryKindOfEntityBecomesTheDrawingsContent) {
  std::string error;
  VynMdl drawing = yrlhost::host_dxf_open(fixture("every_kind.dxf"), import, error);
  ASSERT_NE(drawing, nullptr) << error;
  EXPECT_EQ(yrlhost::host_current_model(), drawing);
  EXPECT_EQ(yrlhost::host_model_name(drawing), "every_kind");
  EXPECT_EQ(yrlhost::host_model_units(drawing), "MM");
  EXPECT_EQ(yrlhost::host_model_path(drawing), fixture("every_kind.dxf"));
  EXPECT_TRUE(import.skipped.empty()) << yrlhost::dxf_skipped_text(import);
  const yrlhost::DrawingContent& content = *yrlhost::host_drawing(drawing);
  ASSERT_EQ(content.sheets.size(), 1u);

  const double h = std::sqrt(0.5);
  const CurveThrough curves[] = {
      {1, VYN_CURVE_LINE, {{0, 0}, {50, 0}, {100, 0}}},
      {2, VYN_CURVE_LINE, {{100, 0}, {100, 25}, {100, 50}}},
      {4, VYN_CURVE_ARC, {{60, 50}, {50 + 10 * h, 50 + 10 * h}, {50, 60}}},
      {5, VYN_CURVE_ARC, {{25, 30}, {15, 30}, {25, 30}}},
      // Seen from below (extrusion -z): x turns round.
      {6, VYN_CURVE_ARC, {{-28, 0}, {-32, 0}, {-28, 0}}},
      {7, VYN_CURVE_ARC, {{-10, 1}, {-10 - h, h}, {-11, 0}}},
      // The closed lightweight polyline: a line, the half circle of bulge 1, two lines.
      {8, VYN_CURVE_LINE, {{0, 60}, {10, 60}, {20, 60}}},
      {9, VYN_CURVE_ARC, {{20, 60}, {30, 70}, {20, 80}}},
      {10, VYN_CURVE_LINE, {{20, 80}, {10, 80}, {0, 80}}},
      {11, VYN_CURVE_LINE, {{0, 80}, {0, 70}, {0, 60}}},
      // The old-form polyline: bulge -0.5 runs clockwise, so the arc is kept the other way.
      {12, VYN_CURVE_ARC, {{80, 60}, {70, 65}, {60, 60}}},
      {13, VYN_CURVE_LINE, {{80, 60}, {80, 70}, {80, 80}}},
  };
  ASSERT_EQ(content.entities.size(), 13u);
  for (const CurveThrough& c : curves) {
    SCOPED_TRACE("entity " + std::to_string(c.id));
    const yrlhost::DraftCurve& curve = content.entities.at(c.id).curve;
    EXPECT_EQ(curve.record.point.type, c.type);
    expect_curve_through(curve, c.points);
  }
  expect_point(content.entities.at(3).curve.record.point.pos, 10, 10);
  // Circles are arcs whose sweep is exactly 2 pi.
  for (int id : {5, 6}) EXPECT_EQ(content.entities.at(id).curve.record.arc.end_angle, 6.283185307179586);
  EXPECT_EQ(content.entities.at(5).curve.record.arc.radius, 5);

  EXPECT_TRUE(rgb_is(content.entities.at(1).colour, 1, 0, 0));        // by layer: Outline is 1
  EXPECT_TRUE(rgb_is(content.entities.at(2).colour, 0, 1, 0));        // 3
  EXPECT_EQ(content.entities.at(3).colour.method, 0);                 // 7: the foreground
  EXPECT_TRUE(rgb_is(content.entities.at(4).colour, 0, 1, 0));        // by layer: Hidden is -3
  EXPECT_TRUE(rgb_is(content.entities.at(5).colour, 0.2, 0.4, 0.6));  // by layer: true colour
  EXPECT_TRUE(rgb_is(content.entities.at(6).colour, 1, 0.5, 0));      // 30
  EXPECT_TRUE(rgb_is(content.entities.at(7).colour, 0.2, 0.2, 0.2));  // 250
  // The old-form polyline's colour is its own, not its vertices' or SEQEND's.
  for (int id : {12, 13}) EXPECT_TRUE(rgb_is(content.entities.at(id).colour, 0, 1, 1)) << id;

  ASSERT_EQ(content.notes.size(), 2u);
  EXPECT_EQ(content.notes.at(14).lines, std::vector<std::u16string>{u"Part \u230010"});
  EXPECT_TRUE(rgb_is(content.notes.at(14).colour, 1, 1, 0));
  expect_point(content.notes.at(14).attachment.location, 5, 5);
  EXPECT_EQ(content.notes.at(15).lines, (std::vector<std::u16string>{u"Header", u"Bold text", u"second"}));
  EXPECT_EQ(content.notes.at(15).attachment.kind, yrlhost::attach_free);

  struct Dimension {
    int id;
    int type;
    double value;
    std::u16string text;
    std::vector<std::pair<int, int>> attached;  // entity, side
  };
  const Dimension dimensions[] = {
      // The second end point is shared by lines 1 and 2: the other line than the first's.
      {16, yrlhost::dimension_linear, 100, u"100", {{1, 1}, {2, 1}}},
      {17, yrlhost::dimension_linear, 50, u"50 mm", {{1, 2}, {2, 2}}},
      {18, yrlhost::dimension_radius, 10, u"R10", {{4, 0}}},
      {19, yrlhost::dimension_diameter, 10, u"\u230010", {{5, 0}}},
      {20, yrlhost::dimension_angle, 90, u"90\u00B0", {}},
  };
  ASSERT_EQ(content.dimensions.size(), 5u);
  for (const Dimension& d : dimensions) {
    SCOPED_TRACE("dimension " + std::to_string(d.id));
    const yrlhost::DrawingDimension& stored = content.dimensions.at(d.id);
    EXPECT_EQ(stored.type, d.type);
    EXPECT_NEAR(stored.value, d.value, 1e-9);
    EXPECT_EQ(stored.lines, std::vector<std::u16string>{d.text});
    std::vector<std::pair<int, int>> attached;
    for (const yrlhost::DimensionAttachment& a : stored.attachments) attached.emplace_back(a.entity, a.side);
    EXPECT_EQ(attached, d.attached);
  }
  expect_point(content.dimensions.at(16).position, 50, -10);

  // The items in store order, with their entities' types, layers and lines.
  ASSERT_EQ(import.items.size(), 20u);
  struct Item {
    std::size_t index;
    int type;
    int id;
    const char* entity;
    const char16_t* layer;
  };
  const Item items[] = {
      {0, yrlhost::item_type_draft_entity, 1, "LINE", u"Outline"},
      {8, yrlhost::item_type_draft_entity, 9, "LWPOLYLINE", u"Outline"},
      {12, yrlhost::item_type_draft_entity, 13, "POLYLINE", u"Poly"},
      {13, yrlhost::item_type_note, 14, "TEXT", u"Notes"},
      {14, yrlhost::item_type_note, 15, "MTEXT", u"Notes"},
      {19, yrlhost::item_type_dimension, 20, "DIMENSION", u"Dims"},
  };
  for (const Item& item : items) {
    const yrlhost::DxfItem& got = import.items[item.index];
    EXPECT_EQ(got.type, item.type);
    EXPECT_EQ(got.id, item.id);
    EXPECT_EQ(got.entity, item.entity);
    EXPECT_EQ(got.layer, item.layer);
  }
  EXPECT_EQ(import.items[8].line, import.items[9].line);  // one polyline, one line of the file
  EXPECT_LT(import.items[0].line, import.items[1].line);

  ASSERT_EQ(import.layers.size(), 4u);
  EXPECT_EQ(import.layers[2].name, u"Hidden");
  EXPECT_TRUE(import.layers[2].off);
  EXPECT_TRUE(import.layers[2].frozen);
  EXPECT_FALSE(import.layers[1].off || import.layers[1].frozen);
  EXPECT_TRUE(rgb_is(import.layers[3].colour, 0.2, 0.4, 0.6));

  // The drawing's layers: the table's in file order (Hidden, off and frozen, blank), then
  // the names only entities give; every item is on its entity's layer.
  std::vector<std::u16string> names;
  for (const auto& [id, layer] : content.layers) {
    names.push_back(layer.name);
    EXPECT_EQ(layer.status, layer.name == u"Hidden" ? yrlhost::layer_status_blank
                                                    : yrlhost::layer_status_shown)
        << std::string(layer.name.begin(), layer.name.end());
  }
  EXPECT_EQ(names, (std::vector<std::u16string>{u"0", u"Outline", u"Hidden", u"Tc", u"Poly",
                                                u"Notes", u"Dims"}));
  for (const yrlhost::DxfItem& item : import.items) {
    int holders = 0;
    for (const auto& [id, layer] : content.layers) {
      bool holds = std::find(layer.items.begin(), layer.items.end(),
                             yrlhost::LayerMember{item.type, item.id}) != layer.items.end();
      if (holds) {
        EXPECT_EQ(layer.name, item.layer) << item.id;
      }
      holders += holds;
    }
    EXPECT_EQ(holders, 1) << item.id;
    EXPECT_EQ(yrlhost::stored_item_hidden(drawing, item.type, item.id), item.layer == u"Hidden")
        << item.id;
  }

  // The drawing keeps it all in the host's own format, full circles exact.
  std::vector<std::string> lines = yrlhost::host_model_lines(drawing);
  yrlhost::host_models_erase_all();
  VynMdl again = yrlhost::host_model_read(lines, "again", error);
  ASSERT_NE(again, nullptr) << error;
  EXPECT_EQ(yrlhost::host_model_lines(again), lines);
  EXPECT_EQ(yrlhost::host_drawing(again)->entities.at(5).curve.record.arc.end_angle, yrlhost::full_circle_sweep);
}

// Entities the drawing cannot hold are counted by type, or by type and reason; a block's
// entities are taken where a reference places them, a spline and an ellipse as curves.
TEST_F(DxfTest, EntitiesNotTakenAreCountedByType) {
  std::string error;
  VynMdl drawing = yrlhost::host_dxf_open(fixture("unsupported.dxf"), import, error);
  ASSERT_NE(drawing, nullptr) << error;
  const std::map<std::string, int> skipped = {
      {"ATTRIB", 1},          {"CIRCLE (not in the sheet plane)", 1},
      {"DIMENSION (ordinate)", 1}, {"HATCH", 2},
      {"LINE (paper space)", 1},
  };
  EXPECT_EQ(import.skipped, skipped);
  EXPECT_EQ(yrlhost::dxf_skipped_text(import),
            "1 ATTRIB, 1 CIRCLE (not in the sheet plane), 1 DIMENSION (ordinate), 2 HATCH, "
            "1 LINE (paper space)");
  const yrlhost::DrawingContent& content = *yrlhost::host_drawing(drawing);
  // The line, the spline, the block's circle at the reference's point, the ellipse.
  ASSERT_EQ(content.entities.size(), 4u);
  const int types[] = {VYN_CURVE_LINE, VYN_CURVE_SPLINE, VYN_CURVE_ARC, VYN_CURVE_SPLINE};
  for (int id = 1; id <= 4; ++id) EXPECT_EQ(content.entities.at(id).curve.record.point.type, types[id - 1]) << id;
  expect_point(content.entities.at(3).curve.record.arc.origin, 5, 5);
  EXPECT_EQ(yrlhost::host_model_units(drawing), "INCH");
}

// Block references: each is its block's entities, placed by the reference (base point to
// insertion point, scaled, turned, seen from below, in columns and rows), nested ones
// within; layer 0 and colour "by block" take the reference's. Ids follow the file, a
// reference's entities in its block's order. A reference to a block that places itself,
// a missing block or a scale of 0 is counted.
TEST_F(DxfTest, BlockReferencesArePlacedWhereTheySay) {
  std::string error;
  VynMdl drawing = yrlhost::host_dxf_open(fixture("blocks.dxf"), import, error);
  ASSERT_NE(drawing, nullptr) << error;
  const std::map<std::string, int> skipped = {
      {"INSERT (block inserts itself)", 2}, {"INSERT (no such block)", 1}, {"INSERT (scale 0)", 1}};
  EXPECT_EQ(import.skipped, skipped);
  const yrlhost::DrawingContent& content = *yrlhost::host_drawing(drawing);
  ASSERT_EQ(content.entities.size(), 21u);
  const double r = std::sqrt(2.0), h = 3 * std::sqrt(2.0);
  const CurveThrough curves[] = {
      // PLATE turned 90 degrees about its base (10, 0) put at (100, 50): its outline,
      // and the BOLT inside it at (15, 5) of the plate.
      {1, VYN_CURVE_LINE, {{100, 50}, {100, 60}, {100, 70}}},
      {2, VYN_CURVE_LINE, {{100, 70}, {95, 70}, {90, 70}}},
      {3, VYN_CURVE_LINE, {{90, 70}, {90, 60}, {90, 50}}},
      {4, VYN_CURVE_LINE, {{90, 50}, {95, 50}, {100, 50}}},
      {5, VYN_CURVE_ARC, {{96, 55}, {94, 55}, {96, 55}}},
      {6, VYN_CURVE_LINE, {{95, 53}, {95, 55}, {95, 57}}},
      // BOLT scaled 2 along x: its circle an ellipse.
      {7, VYN_CURVE_SPLINE, {{2, 0}, {-2, 0}, {2, 0}}},
      {8, VYN_CURVE_LINE, {{-4, 0}, {0, 0}, {4, 0}}},
      // BOLT seen from below at (50, 0): x turns round.
      {9, VYN_CURVE_ARC, {{-49, 0}, {-51, 0}, {-49, 0}}},
      {10, VYN_CURVE_LINE, {{-48, 0}, {-50, 0}, {-52, 0}}},
      // Two columns 10 apart and two rows 20 apart from (0, 100).
      {11, VYN_CURVE_ARC, {{1, 100}, {-1, 100}, {1, 100}}},
      {13, VYN_CURVE_ARC, {{11, 100}, {9, 100}, {11, 100}}},
      {15, VYN_CURVE_ARC, {{1, 120}, {-1, 120}, {1, 120}}},
      {18, VYN_CURVE_LINE, {{8, 120}, {10, 120}, {12, 120}}},
      // SELF's own line; its reference to itself is counted.
      {19, VYN_CURVE_LINE, {{0, 0}, {0.5, 0}, {1, 0}}},
      // HOOK's quarter arc mirrored in y at (0, -50): it runs from -90 to 0 degrees.
      {20, VYN_CURVE_ARC, {{0, -52}, {r, -50 - r}, {2, -50}}},
      // HOOK scaled 3 and turned 45 degrees at (0, -80): from 45 to 135 degrees.
      {21, VYN_CURVE_ARC, {{h, -80 + h}, {0, -74}, {-h, -80 + h}}},
  };
  for (const CurveThrough& c : curves) {
    SCOPED_TRACE("entity " + std::to_string(c.id));
    const yrlhost::DraftCurve& curve = content.entities.at(c.id).curve;
    EXPECT_EQ(curve.record.point.type, c.type);
    expect_curve_through(curve, c.points);
  }
  for (int id : {5, 9, 11}) EXPECT_EQ(content.entities.at(id).curve.record.arc.end_angle, yrlhost::full_circle_sweep);
  EXPECT_DOUBLE_EQ(content.entities.at(21).curve.record.arc.radius, 6);
  // The ellipse of the scaled circle passes (0, 1) a quarter along.
  double quarter[3];
  ASSERT_TRUE(yrlhost::draft_curve_point(content.entities.at(7).curve, 0.25, quarter));
  expect_point(quarter, 0, 1);

  // The plate's text, turned with it.
  ASSERT_EQ(content.notes.size(), 1u);
  EXPECT_EQ(content.notes.at(22).lines, std::vector<std::u16string>{u"PLATE"});
  expect_point(content.notes.at(22).attachment.location, 92, 52);

  // Looks: the plate's layer-0 entities take its layer Parts (green by layer), its
  // bolt's circle (by block) the plate's colour; the bolt's centre line keeps its layer
  // Centre (red); the scaled bolt's circle takes that reference's blue.
  const std::u16string parts = u"Parts";
  for (int id : {1, 4, 5}) {
    EXPECT_TRUE(rgb_is(content.entities.at(id).colour, 0, 1, 0)) << id;
    EXPECT_EQ(import.items[static_cast<std::size_t>(id - 1)].layer, parts) << id;
  }
  EXPECT_TRUE(rgb_is(content.entities.at(6).colour, 1, 0, 0));
  EXPECT_EQ(import.items[5].layer, u"Centre");
  EXPECT_TRUE(rgb_is(content.entities.at(7).colour, 0, 0, 1));
  EXPECT_EQ(import.items[6].layer, u"0");
  EXPECT_EQ(content.entities.at(9).colour.method, 0);
  EXPECT_EQ(import.items[21].layer, parts);
  EXPECT_EQ(import.items[0].entity, "LWPOLYLINE");
  EXPECT_EQ(import.items[4].entity, "CIRCLE");

  // Saved and read back, the placed curves stay.
  std::vector<std::string> lines = yrlhost::host_model_lines(drawing);
  yrlhost::host_models_erase_all();
  VynMdl again = yrlhost::host_model_read(lines, "again", error);
  ASSERT_NE(again, nullptr) << error;
  EXPECT_EQ(yrlhost::host_model_lines(again), lines);
}

// Splines and ellipses: a cubic through its end points with its own tangents, a rational
// quarter circle, a degree-1 spline as lines, a spline with a corner as two, one of fit
// points through them; ellipses as splines, or as arcs when their axes are equal (seen
// from below, turned round, whole or in part). Ones the import cannot take are counted
// with the reason.
TEST_F(DxfTest, SplinesAndEllipsesBecomeCurves) {
  std::string error;
  VynMdl drawing = yrlhost::host_dxf_open(fixture("curves.dxf"), import, error);
  ASSERT_NE(drawing, nullptr) << error;
  EXPECT_EQ(import.skipped, (std::map<std::string, int>{{"ELLIPSE (radius not positive)", 1},
                                                        {"SPLINE (knots do not fit)", 1}}));
  const yrlhost::DrawingContent& content = *yrlhost::host_drawing(drawing);
  ASSERT_EQ(content.entities.size(), 12u);
  const double c = 5 / std::sqrt(2.0), e = 10 / std::sqrt(2.0);
  const CurveThrough curves[] = {
      {1, VYN_CURVE_SPLINE, {{0, 0}, {20, 15}, {40, 0}}},
      {3, VYN_CURVE_LINE, {{0, 30}, {5, 30}, {10, 30}}},
      {4, VYN_CURVE_LINE, {{10, 30}, {10, 35}, {10, 40}}},
      {5, VYN_CURVE_SPLINE, {{20, 30}, {25, 32.5}, {30, 30}}},
      {6, VYN_CURVE_SPLINE, {{30, 30}, {35, 27.5}, {40, 30}}},
      {8, VYN_CURVE_SPLINE, {{120, 0}, {80, 0}, {120, 0}}},
      {9, VYN_CURVE_ARC, {{100, 55}, {100 - c, 50 + c}, {95, 50}}},
      {10, VYN_CURVE_SPLINE, {{10, -50}, {e, -50 - c}, {0, -55}}},
      {11, VYN_CURVE_ARC, {{5, -80}, {-5, -80}, {5, -80}}},
      // A quarter circle seen from below: its parameters run clockwise as seen from
      // above, from the major axis's end (10, -100) to (0, -110).
      {12, VYN_CURVE_ARC, {{0, -110}, {e, -100 - e}, {10, -100}}},
  };
  for (const CurveThrough& curve : curves) {
    SCOPED_TRACE("entity " + std::to_string(curve.id));
    EXPECT_EQ(content.entities.at(curve.id).curve.record.point.type, curve.type);
    expect_curve_through(content.entities.at(curve.id).curve, curve.points);
  }
  // The cubic: its two ends with the tangents 3 (P1 - P0) and 3 (P3 - P2).
  const std::vector<yrlhost::SplineKnot>& cubic = content.entities.at(1).curve.spline;
  ASSERT_EQ(cubic.size(), 2u);
  expect_point(cubic[0].tangent, 30, 60);
  expect_point(cubic[1].tangent, 30, -60);
  // The quarter circle of radius 10 about (50, 0), from (60, 0) to (50, 10).
  for (double t : {0.0, 0.03, 0.1, 0.37, 0.5, 0.81, 1.0}) {
    double at[3];
    ASSERT_TRUE(yrlhost::draft_curve_point(content.entities.at(2).curve, t, at));
    EXPECT_NEAR(std::hypot(at[0] - 50, at[1]), 10, 1e-6) << t;
  }
  // The fit points are the spline's points; the end tangents the file's.
  const std::vector<yrlhost::SplineKnot>& fit = content.entities.at(7).curve.spline;
  ASSERT_EQ(fit.size(), 3u);
  expect_point(fit[1].point, 10, 55);
  expect_point(fit[0].tangent, 1, 0);
  expect_point(fit[2].tangent, 1, 0);
  // The ellipse of ratio 0.5: a quarter along it lies at the end of its minor axis, and
  // it keeps within 1e-6 of its major axis of the ellipse.
  double quarter[3];
  ASSERT_TRUE(yrlhost::draft_curve_point(content.entities.at(8).curve, 0.25, quarter));
  expect_point(quarter, 100, 10);
  for (double t = 0; t <= 1; t += 0.0123) {
    double at[3];
    ASSERT_TRUE(yrlhost::draft_curve_point(content.entities.at(8).curve, t, at));
    const double x = (at[0] - 100) / 20, y = at[1] / 10;
    EXPECT_NEAR(std::hypot(x, y), 1, 1e-6) << t;
  }
  EXPECT_EQ(content.entities.at(11).curve.record.arc.end_angle, yrlhost::full_circle_sweep);
  EXPECT_DOUBLE_EQ(content.entities.at(11).curve.record.arc.radius, 5);
}

// A spline of degree 4 made from the cubic of curves.dxf by raising its degree is the
// same curve; the drawing's spline of it keeps to it within 1e-6.
TEST(DxfCurves, AHigherDegreeSplineKeepsToItsCurve) {
  yrlhost::DxfSpline spline;
  spline.degree = 4;
  spline.knots = {0, 0, 0, 0, 0, 1, 1, 1, 1, 1};
  spline.control = {{0, 0, 0}, {7.5, 15, 0}, {20, 20, 0}, {32.5, 15, 0}, {40, 0, 0}};
  std::string reason;
  const std::vector<yrlhost::DraftCurve> curves = yrlhost::dxf_spline_curves(spline, reason);
  ASSERT_EQ(curves.size(), 1u) << reason;
  for (double t = 0; t <= 1; t += 0.0625) {
    const double u = 1 - t;
    const double x = 3 * u * u * t * 10 + 3 * u * t * t * 30 + t * t * t * 40;
    const double y = 3 * u * u * t * 20 + 3 * u * t * t * 20;
    double at[3];
    ASSERT_TRUE(yrlhost::draft_curve_point(curves[0], t, at));
    EXPECT_NEAR(at[0], x, 1e-6) << t;
    EXPECT_NEAR(at[1], y, 1e-6) << t;
  }
  // Without knots to fit, weights to fit or points, nothing.
  struct Case {
    std::vector<double> knots;
    std::vector<double> weights;
    const char* reason;
  };
  const Case cases[] = {
      {{0, 0, 0, 0, 1, 1, 1, 1, 1}, {}, "knots do not fit"},
      {{0, 0, 0, 0, 0, 1, 1, 1, 1, 0}, {}, "knots do not fit"},
      {{1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {}, "knots do not fit"},
      {spline.knots, {1, 1, 0, 1, 1}, "weights do not fit"},
      {spline.knots, {1, 1}, "weights do not fit"},
  };
  for (const Case& c : cases) {
    yrlhost::DxfSpline broken = spline;
    broken.knots = c.knots;
    broken.weights = c.weights;
    EXPECT_TRUE(yrlhost::dxf_spline_curves(broken, reason).empty()) << c.reason;
    EXPECT_EQ(reason, c.reason);
  }
  yrlhost::DxfSpline point = spline;
  point.control.assign(5, {1, 1, 0});
  EXPECT_TRUE(yrlhost::dxf_spline_curves(point, reason).empty());
  EXPECT_EQ(reason, "no length");
}

// Fault: a SPLINE of fit points alone was drawn through them with tangents along the
// chords of their neighbours, up to 0.78 off the curve CAD programs draw. It is now that
// curve: the cubic spline through the points, twice continuously differentiable, with
// chord-length parameters and the file's end tangents or, without them, the ends'
// directions estimated from five points; compared with ezdxf's curve through the same
// points (fit_points_to_cad_cv) at 41 parameters each.
TEST(DxfCurves, AFitPointSplineIsTheCurveCadProgramsDrawThroughItsPoints) {
  struct Case {
    std::vector<std::array<double, 3>> fit;
    std::optional<std::array<double, 3>> start, end;
  };
  const Case cases[] = {
      {{{0, 0, 0}, {10, 8, 0}, {20, 0, 0}, {35, 12, 0}, {40, -6, 0}, {60, 0, 0}}, {}, {}},
      {{{0, 0, 0}, {10, 10, 0}, {30, 10, 0}, {40, 0, 0}}, {{0, 1, 0}}, {{1, -2, 0}}},
      {{{0, 0, 0}, {5, 5, 5}, {10, 0, 12}}, {}, {}},
      {{{0, 0, 0}, {1, 3, 0}, {2, 0, 0}, {3, 3, 0}, {4, 0, 0}, {5, 3, 0}, {6, 0, 0}, {7, 3, 0}, {8, 0, 0}}, {}, {}},
      {{{0, 0, 0}, {100, 1, 0}, {101, 50, 0}}, {{1, 0, 0}}, {{0, 1, 0}}},
  };
  std::string input;
  std::vector<yrlhost::DraftCurve> ours;
  for (const Case& c : cases) {
    yrlhost::DxfSpline spline;
    spline.degree = 3;
    spline.fit = c.fit;
    spline.start_tangent = c.start;
    spline.end_tangent = c.end;
    std::string reason;
    std::vector<yrlhost::DraftCurve> curves = yrlhost::dxf_spline_curves(spline, reason);
    ASSERT_EQ(curves.size(), 1u) << reason;
    ours.push_back(curves[0]);
    auto triple = [](const std::array<double, 3>& p) {
      return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
    };
    std::string line;
    for (const auto& p : c.fit) line += (line.empty() ? "" : ";") + triple(p);
    if (c.start) line += "|" + triple(*c.start) + ";" + triple(*c.end);
    input += line + "\n";
  }
  std::string why;
  const std::optional<std::string> reference = yrltest::ezdxf_output(
      "import sys\nfrom ezdxf.math import fit_points_to_cad_cv\n"
      "def triples(text):\n    return [tuple(float(v) for v in p.split(',')) for p in text.split(';')]\n"
      "for line in open(sys.argv[1]).read().split('\\n')[:-1]:\n"
      "    parts = line.split('|')\n"
      "    curve = fit_points_to_cad_cv(triples(parts[0]), tangents=triples(parts[1]) if len(parts) > 1 else None)\n"
      "    print(' '.join('%.17g %.17g %.17g' % tuple(curve.point(i / 40)) for i in range(41)))\n",
      input, why);
  if (!reference && why.find("has no ezdxf") != std::string::npos) GTEST_SKIP() << why;
  ASSERT_TRUE(reference) << why;
  std::istringstream lines(*reference);
  for (std::size_t n = 0; n < ours.size(); ++n) {
    SCOPED_TRACE("case " + std::to_string(n));
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    std::istringstream numbers(line);
    for (int i = 0; i <= 40; ++i) {
      double theirs[3], at[3];
      ASSERT_TRUE(numbers >> theirs[0] >> theirs[1] >> theirs[2]);
      ASSERT_TRUE(yrlhost::draft_curve_point(ours[n], i / 40.0, at));
      EXPECT_NEAR(std::hypot(at[0] - theirs[0], at[1] - theirs[1], at[2] - theirs[2]), 0, 1e-9) << "at " << i;
    }
  }
}

// Points on a line give the line through them; two points the chord; a closed spline is
// smooth at its seam, along the chord of the points either side of it.
TEST(DxfCurves, FitPointSplinesThatDoNotTurnOrThatClose) {
  yrlhost::DxfSpline line;
  line.fit = {{0, 0, 0}, {1, 1, 0}, {3, 3, 0}, {4, 4, 0}};
  std::string reason;
  std::vector<yrlhost::DraftCurve> curves = yrlhost::dxf_spline_curves(line, reason);
  ASSERT_EQ(curves.size(), 1u) << reason;
  for (double t = 0; t <= 1; t += 0.05) {
    double at[3];
    ASSERT_TRUE(yrlhost::draft_curve_point(curves[0], t, at));
    EXPECT_NEAR(at[0], at[1], 1e-12) << t;
  }
  line.fit = {{0, 0, 0}, {3, 4, 0}};
  curves = yrlhost::dxf_spline_curves(line, reason);
  ASSERT_EQ(curves.size(), 1u);
  expect_point(curves[0].spline[0].tangent, 0.6, 0.8);
  expect_point(curves[0].spline[1].tangent, 0.6, 0.8);
  yrlhost::DxfSpline closed;
  closed.flags = 1;
  closed.fit = {{10, 0, 0}, {0, 10, 0}, {-10, 0, 0}, {0, -10, 0}};
  curves = yrlhost::dxf_spline_curves(closed, reason);
  ASSERT_EQ(curves.size(), 1u);
  const std::vector<yrlhost::SplineKnot>& knots = curves[0].spline;
  ASSERT_EQ(knots.size(), 5u);
  expect_point(knots.back().point, 10, 0);
  expect_point(knots.front().tangent, 0, 1);
  expect_point(knots.back().tangent, 0, 1);
}

// A block's curves in a file of centimetres: lengths, the reference's point and the
// curves read without dxflib (splines, ellipses) all scaled into millimetres.
TEST_F(DxfTest, BlockCurvesAreScaledIntoTheDrawingsUnits) {
  const DxfGroups file = {
      {0, "SECTION"}, {2, "HEADER"}, {9, "$INSUNITS"}, {70, "5"}, {0, "ENDSEC"},
      {0, "SECTION"}, {2, "BLOCKS"},
      {0, "BLOCK"}, {2, "Part"}, {10, "1"}, {20, "0"}, {30, "0"},
      {0, "ARC"}, {10, "1"}, {20, "0"}, {40, "1"}, {50, "0"}, {51, "180"},
      {0, "ELLIPSE"}, {10, "1"}, {20, "0"}, {11, "2"}, {21, "0"}, {40, "0.5"}, {41, "0"}, {42, "3.141592653589793"},
      {0, "SPLINE"}, {71, "1"}, {40, "0"}, {40, "0"}, {40, "1"}, {40, "1"}, {10, "1"}, {20, "0"}, {10, "1"}, {20, "3"},
      {0, "DIMENSION"}, {70, "1"}, {13, "0"}, {23, "0"}, {14, "2"}, {24, "0"}, {11, "1"}, {21, "1"},
      {0, "ENDBLK"}, {0, "ENDSEC"},
      {0, "SECTION"}, {2, "ENTITIES"},
      {0, "INSERT"}, {2, "PART"}, {10, "5"}, {20, "5"}, {41, "2"}, {42, "2"}, {43, "2"},
      {0, "ENDSEC"}, {0, "EOF"}};
  const yrlhost::DrawingContent& content = load(dxf_text(file));
  ASSERT_EQ(content.entities.size(), 3u) << yrlhost::dxf_skipped_text(import);
  // The block's base (1, 0) lies at (5, 5): (1 + x, y) becomes (50 + 20 x, 50 + 20 y) mm.
  const VynArcCurve& arc = content.entities.at(1).curve.record.arc;
  expect_point(arc.origin, 50, 50);
  EXPECT_DOUBLE_EQ(arc.radius, 20);
  const CurveThrough expected[] = {
      {1, VYN_CURVE_ARC, {{70, 50}, {50, 70}, {30, 50}}},
      {2, VYN_CURVE_SPLINE, {{90, 50}, {50, 70}, {10, 50}}},
      {3, VYN_CURVE_LINE, {{50, 50}, {50, 80}, {50, 110}}},
  };
  for (const CurveThrough& c : expected) {
    SCOPED_TRACE("entity " + std::to_string(c.id));
    EXPECT_EQ(content.entities.at(c.id).curve.record.point.type, c.type);
    expect_curve_through(content.entities.at(c.id).curve, c.points);
  }
  // The dimension measures 2 cm of the block: 20 mm, whatever scale the block is shown
  // at; it stands where the reference places it.
  ASSERT_EQ(content.dimensions.size(), 1u);
  EXPECT_DOUBLE_EQ(content.dimensions.at(4).value, 20);
  expect_point(content.dimensions.at(4).position, 50, 70);
}

// An entity's line type becomes its font: its own, its layer's when it is BYLAYER (or
// gives none; a layer the table lacks draws continuous lines), the block reference's
// when it is BYBLOCK (continuous outside a block), and on layer 0 in a block the
// reference's layer's. The fonts are kept in the drawing's file.
TEST_F(DxfTest, LineTypesBecomeTheEntitiesFonts) {
  auto line = [](const char* layer, const char* line_type, int y) {
    DxfGroups g = {{0, "LINE"}, {8, layer}};
    if (line_type) g.push_back({6, line_type});
    g.insert(g.end(), {{10, "0"}, {20, std::to_string(y)}, {11, "10"}, {21, std::to_string(y)}});
    return g;
  };
  DxfGroups file = {{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"},
                 {0, "LAYER"}, {2, "Axes"}, {6, "CENTER"}, {70, "0"}, {62, "1"},
                 {0, "LAYER"}, {2, "Hid"}, {6, "hidden"}, {70, "0"}, {62, "3"},
                 {0, "LAYER"}, {2, "Parts"}, {6, "CONTINUOUS"}, {70, "0"}, {62, "5"},
                 {0, "ENDTAB"}, {0, "ENDSEC"},
                 {0, "SECTION"}, {2, "BLOCKS"},
                 {0, "BLOCK"}, {2, "MARK"}, {10, "0"}, {20, "0"}, {30, "0"}};
  for (const DxfGroups& g : {line("0", "BYBLOCK", 0), line("0", nullptr, 1), line("Parts", "BYLAYER", 2)})
    file.insert(file.end(), g.begin(), g.end());
  file.insert(file.end(), {{0, "ENDBLK"}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}});
  const DxfGroups entities[] = {
      line("Axes", nullptr, 0),        // 1: the layer's CENTER
      line("Axes", "ByLayer", 1),      // 2: the same, spelled otherwise
      line("Hid", nullptr, 2),         // 3: the layer's hidden
      line("Hid", "Continuous", 3),    // 4: its own, over the layer's
      line("0", "PHANTOM2", 4),        // 5
      line("0", "DashDot", 5),         // 6
      line("0", "DASHEDX2", 6),        // 7
      line("0", "BORDER", 7),          // 8: a line type of its own: solid
      line("0", "BYBLOCK", 8),         // 9: outside a block: continuous
      line("Nowhere", nullptr, 9),     // 10: a layer not in the table
      line("Axes", "CENTRE", 10),      // 11
      line("0", "DIVIDE", 11),         // 12
  };
  for (const DxfGroups& g : entities) file.insert(file.end(), g.begin(), g.end());
  // The block on layer Hid with line type CENTER: its BYBLOCK line takes CENTER, its
  // layer-0 line by layer takes Hid's, its line on Parts stays continuous.
  file.insert(file.end(), {{0, "INSERT"}, {2, "MARK"}, {8, "Hid"}, {6, "CENTER"}, {10, "0"}, {20, "100"}});
  file.insert(file.end(), {{0, "LWPOLYLINE"}, {8, "0"}, {6, "HIDDEN2"}, {90, "3"}, {70, "0"},
                           {10, "0"}, {20, "50"}, {10, "5"}, {20, "50"}, {10, "5"}, {20, "55"}});
  file.insert(file.end(), {{0, "CIRCLE"}, {8, "Axes"}, {10, "0"}, {20, "70"}, {40, "2"}});
  // Layers named in another case than the table's: their line types and colours all
  // the same (19: Axes's CENTER, red; 20: Hid's hidden, green).
  for (const DxfGroups& g : {line("axes", nullptr, 12), line("HID", "BYLAYER", 13)})
    file.insert(file.end(), g.begin(), g.end());
  file.insert(file.end(), {{0, "ENDSEC"}, {0, "EOF"}});
  const yrlhost::DrawingContent& content = load(dxf_text(file));
  using F = yrlhost::EntityFont;
  const F expected[] = {F::centre, F::centre, F::hidden,  F::solid,  F::phantom, F::centre, F::hidden, F::solid,
                        F::solid,  F::solid,  F::centre,  F::phantom, F::centre, F::hidden, F::solid,
                        F::hidden, F::hidden, F::centre, F::centre, F::hidden};
  EXPECT_TRUE(rgb_is(content.entities.at(19).colour, 1, 0, 0));
  EXPECT_TRUE(rgb_is(content.entities.at(20).colour, 0, 1, 0));
  ASSERT_EQ(content.entities.size(), std::size(expected)) << yrlhost::dxf_skipped_text(import);
  int id = 1;
  for (F font : expected) {
    EXPECT_EQ(content.entities.at(id).font, font) << "entity " << id;
    ++id;
  }
  // Saved and read back, each keeps its font.
  std::string error;
  std::vector<std::string> lines = yrlhost::host_model_lines(drawing_);
  yrlhost::host_models_erase_all();
  VynMdl again = yrlhost::host_model_read(lines, "again", error);
  ASSERT_NE(again, nullptr) << error;
  id = 1;
  for (F font : expected) EXPECT_EQ(yrlhost::host_drawing(again)->entities.at(id++).font, font);
}

// Two table entries whose names differ only in case are one layer: the first entry
// stands for it, for the line type, the colour and whether it is shown, and an entity
// on either spelling, or a third, is on that one layer.
TEST_F(DxfTest, TableLayersDifferingOnlyInCaseAreOneLayer) {
  auto line = [](const char* layer, int y) {
    return DxfGroups{{0, "LINE"}, {8, layer}, {10, "0"}, {20, std::to_string(y)}, {11, "10"}, {21, std::to_string(y)}};
  };
  for (bool first_frozen : {true, false}) {
    SCOPED_TRACE(first_frozen);
    DxfGroups file = {{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"},
                   {0, "LAYER"}, {2, "Axes"}, {6, "CENTER"}, {70, first_frozen ? "1" : "0"}, {62, "1"},
                   {0, "LAYER"}, {2, "AXES"}, {6, "CONTINUOUS"}, {70, first_frozen ? "0" : "1"}, {62, "3"},
                   {0, "ENDTAB"}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}};
    for (const DxfGroups& g : {line("Axes", 0), line("AXES", 1), line("axes", 2)}) file.insert(file.end(), g.begin(), g.end());
    file.insert(file.end(), {{0, "ENDSEC"}, {0, "EOF"}});
    const yrlhost::DrawingContent& content = load(dxf_text(file), first_frozen ? "CASE1" : "CASE2");
    ASSERT_EQ(content.entities.size(), 3u);
    ASSERT_EQ(content.layers.size(), 1u);
    const yrlhost::DrawingLayer& layer = content.layers.begin()->second;
    EXPECT_TRUE(layer.name == u"Axes");
    EXPECT_EQ(layer.status, first_frozen ? 3 : 1);
    EXPECT_EQ(layer.items.size(), 3u);
    for (const auto& [id, entity] : content.entities) {
      EXPECT_EQ(entity.font, yrlhost::EntityFont::centre) << id;
      EXPECT_TRUE(rgb_is(entity.colour, 1, 0, 0)) << id;
      EXPECT_EQ(yrlhost::stored_item_hidden(drawing_, yrlhost::item_type_draft_entity, id), first_frozen) << id;
    }
  }
}

TEST(DxfLineType, NamesToFonts) {
  using F = yrlhost::EntityFont;
  const std::pair<const char*, F> cases[] = {
      {"CONTINUOUS", F::solid}, {"", F::solid},          {"HIDDEN", F::hidden},     {"hiddenx2", F::hidden},
      {"DASHED2", F::hidden},   {"CENTER", F::centre},   {"center2", F::centre},    {"CENTERX2", F::centre},
      {"Centre", F::centre},    {"DASHDOT", F::centre},  {"CHAIN", F::centre},      {"PHANTOM", F::phantom},
      {"phantomx2", F::phantom}, {"DIVIDE2", F::phantom}, {"DOT", F::solid},        {"BORDER", F::solid},
      {" HIDDEN", F::solid},
  };
  for (const auto& [name, font] : cases) EXPECT_EQ(yrlhost::dxf_line_type_font(name), font) << name;
}

// What block references may not do: nest past the bound, or place more than the import
// takes; both refuse the file with the reference's line; a reference in paper space, to
// an external block or out of the sheet's plane is counted.
TEST_F(DxfTest, BlockReferencesAreBounded) {
  // Seven blocks each placing the next ten times: ten million lines.
  DxfGroups blocks = {{0, "SECTION"}, {2, "BLOCKS"}};
  for (int level = 0; level < 7; ++level) {
    blocks.insert(blocks.end(), {{0, "BLOCK"}, {2, "L" + std::to_string(level)}});
    if (level == 6) blocks.insert(blocks.end(), {{0, "LINE"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}});
    for (int i = 0; level < 6 && i < 10; ++i)
      blocks.insert(blocks.end(), {{0, "INSERT"}, {2, "L" + std::to_string(level + 1)}, {10, std::to_string(i)}});
    blocks.push_back({0, "ENDBLK"});
  }
  blocks.push_back({0, "ENDSEC"});
  auto file_of = [&](const DxfGroups& extra_blocks, const DxfGroups& entities) {
    DxfGroups all = blocks;
    all.insert(all.end() - 1, extra_blocks.begin(), extra_blocks.end());
    all.insert(all.end(), {{0, "SECTION"}, {2, "ENTITIES"}});
    all.insert(all.end(), entities.begin(), entities.end());
    all.insert(all.end(), {{0, "ENDSEC"}, {0, "EOF"}});
    return dxf_text(all);
  };
  std::string error;
  EXPECT_EQ(yrlhost::host_dxf_load(file_of({}, {{0, "INSERT"}, {2, "L0"}}), "DXF", "DXF.dxf", import, error), nullptr);
  EXPECT_NE(error.find("INSERT: block references place more than 1000000 groups of entities"), std::string::npos) << error;
  EXPECT_EQ(error.substr(0, 8), "DXF.dxf:");
  // An empty block in an array of 32767 by 32767 references.
  const DxfGroups empty = {{0, "BLOCK"}, {2, "EMPTY"}, {0, "ENDBLK"}};
  EXPECT_EQ(yrlhost::host_dxf_load(file_of(empty, {{0, "INSERT"}, {2, "EMPTY"}, {70, "32767"}, {71, "32767"}}), "DXF",
                                   "DXF.dxf", import, error),
            nullptr);
  EXPECT_NE(error.find("block references place more than"), std::string::npos) << error;
  EXPECT_TRUE(yrlhost::host_models().empty());

  // Forty blocks, each placing the next once and a line of its own: the nesting stops at
  // 32 and is counted there.
  DxfGroups chain;
  for (int level = 0; level < 40; ++level) {
    chain.insert(chain.end(), {{0, "BLOCK"}, {2, "C" + std::to_string(level)},
                               {0, "LINE"}, {10, "0"}, {20, std::to_string(level)}, {11, "1"}, {21, std::to_string(level)},
                               {0, "INSERT"}, {2, "C" + std::to_string(level + 1)}, {0, "ENDBLK"}});
  }
  chain.insert(chain.end(), {{0, "BLOCK"}, {2, "XREF"}, {70, "4"}, {0, "ENDBLK"}});
  const yrlhost::DrawingContent& content =
      load(file_of(chain, {{0, "INSERT"}, {2, "C0"},
                           {0, "INSERT"}, {2, "L6"}, {67, "1"},
                           {0, "INSERT"}, {2, "XREF"},
                           {0, "INSERT"}, {2, "L6"}, {210, "1"}, {220, "0"}, {230, "0"}}));
  EXPECT_EQ(content.entities.size(), 32u);
  EXPECT_EQ(import.skipped, (std::map<std::string, int>{{"INSERT (external reference)", 1},
                                                        {"INSERT (nested too deep)", 1},
                                                        {"INSERT (not in the sheet plane)", 1},
                                                        {"INSERT (paper space)", 1}}));
}


// Entities of kinds the import takes that it cannot take as they are.
TEST_F(DxfTest, EntitiesOfTakenKindsSkippedWithTheirReason) {
  const DxfGroups entities = {
      {0, "CIRCLE"}, {10, "1"}, {20, "1"}, {40, "0"},
      {0, "ARC"}, {10, "1"}, {20, "1"}, {40, "-2"}, {50, "0"}, {51, "90"},
      {0, "TEXT"}, {10, "0"}, {20, "0"}, {1, "  %%u"},
      {0, "MTEXT"}, {10, "0"}, {20, "0"}, {1, "{\\fArial;}\\P"},
      {0, "LWPOLYLINE"}, {90, "1"}, {10, "0"}, {20, "0"},
      {0, "LWPOLYLINE"}, {90, "2"}, {10, "3"}, {20, "3"}, {10, "3"}, {20, "3"},
      {0, "POLYLINE"}, {70, "16"}, {0, "VERTEX"}, {10, "0"}, {20, "0"}, {0, "VERTEX"}, {10, "1"}, {20, "0"},
      {0, "SEQEND"},
      {0, "VERTEX"}, {10, "0"}, {20, "0"},
      {0, "TEXT"}, {10, "0"}, {20, "0"}, {1, "x"}, {210, "0"}, {220, "1"}, {230, "0"},
      {0, "DIMENSION"}, {70, "1"}, {210, "1"}, {220, "0"}, {230, "0"},
      // A line whose ends meet in the sheet, as a polyline's segment without length.
      {0, "LINE"}, {10, "3"}, {20, "3"}, {11, "3"}, {21, "3"},
      {0, "LINE"}, {10, "3"}, {20, "3"}, {30, "0"}, {11, "3"}, {21, "3"}, {31, "5"},
      {0, "LINE"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"},
      // Segments without length in polylines that have others, counted one by one as
      // such lines are: a vertex repeated at each end (2 lines made), and a closed
      // polyline whose last vertex is its first (2 lines made), a 2-D POLYLINE's repeat.
      {0, "LWPOLYLINE"}, {10, "0"}, {20, "0"}, {10, "0"}, {20, "0"}, {10, "5"}, {20, "0"}, {10, "5"}, {20, "5"},
      {10, "5"}, {20, "5"},
      {0, "LWPOLYLINE"}, {70, "1"}, {10, "0"}, {20, "0"}, {10, "5"}, {20, "0"}, {10, "0"}, {20, "0"},
      {0, "POLYLINE"}, {0, "VERTEX"}, {10, "0"}, {20, "0"}, {0, "VERTEX"}, {10, "0"}, {20, "0"},
      {0, "VERTEX"}, {10, "1"}, {20, "0"}, {0, "SEQEND"},
  };
  const std::map<std::string, int> skipped = {
      {"ARC (radius not positive)", 1},  {"CIRCLE (radius not positive)", 1},
      {"DIMENSION (not in the sheet plane)", 1}, {"LINE (no length)", 2},
      {"LWPOLYLINE (fewer than 2 vertices)", 1}, {"LWPOLYLINE (no length)", 1},
      {"LWPOLYLINE (segment without length)", 3}, {"POLYLINE (segment without length)", 1},
      {"MTEXT (no text)", 1},            {"POLYLINE (mesh)", 1},
      {"TEXT (no text)", 1},             {"TEXT (not in the sheet plane)", 1},
      {"VERTEX", 1},
  };
  const yrlhost::DrawingContent& content = load(dxf_file(entities));
  EXPECT_EQ(import.skipped, skipped);
  EXPECT_EQ(content.entities.size(), 1u + 2 + 2 + 1);
  EXPECT_TRUE(content.notes.empty());
}

// Files that are not DXF the import can read are refused with the line and leave
// nothing in session; the model current before stays current.
TEST_F(DxfTest, MalformedFilesAreRefusedWithTheLineAndLeaveNothing) {
  const std::string line = dxf_text({{0, "LINE"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "1"}});
  const std::string entities_start = dxf_text({{0, "SECTION"}, {2, "ENTITIES"}});
  const std::string entities_end = dxf_text({{0, "ENDSEC"}, {0, "EOF"}});
  std::string binary(64, '\0');
  for (std::size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>(i * 37 + 11);
  struct Case {
    std::string text;
    std::string says;
  };
  const Case cases[] = {
      {"", "DXF.dxf: the file is empty"},
      {"\n\n", "DXF.dxf:1: \"\" is not a group code"},
      {binary, "DXF.dxf:1: \"?0U"},
      {"  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n 10\n", "DXF.dxf:7: group 10 has no value: the file is cut short"},
      {entities_start + line, "DXF.dxf: the file ends inside section \"ENTITIES\": it is cut short"},
      {entities_start + line + "0\nENDSEC\n", "DXF.dxf: the file ends without EOF: it is cut short"},
      {entities_start + line + "0\nEOF\n", "DXF.dxf:16: EOF inside section \"ENTITIES\", which has no ENDSEC"},
      {entities_start + line + entities_start, "DXF.dxf:16: SECTION inside section \"ENTITIES\""},
      {line + "0\nEOF\n", "DXF.dxf:2: \"LINE\" stands outside a section"},
      {"999\ncomment\n10\n1\n0\nEOF\n", "DXF.dxf:4: group 10 stands outside a section"},
      {"0\nSECTION\n0\nEOF\n", "DXF.dxf:4: a SECTION without its name (group 2)"},
      {"2000\nx\n0\nEOF\n", "DXF.dxf:1: \"2000\" is not a group code"},
      {"-1\nx\n0\nEOF\n", "DXF.dxf:1: \"-1\" is not a group code"},
      {dxf_file({{0, "LINE"}, {10, "nan"}}), "DXF.dxf:14: LINE: group 10 \"nan\" is not a finite number"},
      {dxf_file({{0, "LINE"}, {10, "1e999"}}), "DXF.dxf:14: LINE: group 10 \"1e999\" is not a finite number"},
      {dxf_file({{0, "LINE"}, {20, "-1e400"}}), "DXF.dxf:14: LINE: group 20 \"-1e400\" is not a finite number"},
      {dxf_file({{0, "LINE"}, {20, "1000e306"}}), "DXF.dxf:14: LINE: group 20 \"1000e306\" is not a finite number"},
      {dxf_file({{0, "LINE"}, {20, "0.001e312"}}), "DXF.dxf:14: LINE: group 20 \"0.001e312\" is not a finite number"},
      {dxf_file({{0, "LINE"}, {20, "+-1e-400"}}), "DXF.dxf:14: LINE: group 20 \"+-1e-400\" is not a finite number"},
      {dxf_file({{0, "LINE"}, {20, "1e-400x"}}), "DXF.dxf:14: LINE: group 20 \"1e-400x\" is not a finite number"},
      {dxf_file({{0, "CIRCLE"}, {40, "1,5"}}), "DXF.dxf:14: CIRCLE: group 40 \"1,5\" is not a finite number"},
      {dxf_file({{0, "LINE"}, {62, "70000"}}), "LINE: group 62 \"70000\" is not a whole number from -32768 to 32767"},
      {dxf_file({}, {{9, "$INSUNITS"}, {70, "25"}}), "DXF.dxf:8: $INSUNITS: group 70 \"25\" is not a whole number from 0 to 24"},
      {dxf_file({{0, "LWPOLYLINE"}, {42, "1"}, {10, "0"}, {20, "0"}, {10, "1"}, {20, "0"}}),
       "DXF.dxf:14: LWPOLYLINE: group 42 \"1\" comes before the first vertex (group 10)"},
      {dxf_file({{0, "TEXT"}, {1, std::string(1001, 'x')}}), "TEXT: group 1 \"xxxx"},
      {dxf_file({{0, "TEXT"}, {1, std::string("a\0b", 3)}}), "DXF.dxf:14: TEXT: group 1 \"a?b\" holds a NUL byte"},
      {dxf_file({{0, "SPLINE"}, {20, "1"}, {10, "0"}}),
       "DXF.dxf:14: SPLINE: group 20 \"1\" comes before the first control point (group 10)"},
      {dxf_file({{0, "SPLINE"}, {31, "1"}}), "DXF.dxf:14: SPLINE: group 31 \"1\" comes before the first fit point (group 11)"},
      {dxf_file({{0, "ELLIPSE"}, {40, "inf"}}), "DXF.dxf:14: ELLIPSE: group 40 \"inf\" is not a finite number"},
      {dxf_file({{0, "INSERT"}, {2, std::string(1001, 'b')}}), "INSERT: group 2 \"bbbb"},
      {dxf_file({{0, "LI NE"}}), "DXF.dxf:12: \"LI NE\" is not an entity type"},
      {dxf_file({{0, ""}}), "DXF.dxf:12: \"\" is not an entity type"},
  };
  std::string error;
  VynMdl before = yrlhost::host_model_create(yrlhost::model_type_drawing, "BEFORE", error);
  for (const Case& c : cases) {
    error.clear();
    import.items.push_back({});
    EXPECT_EQ(yrlhost::host_dxf_load(c.text, "DXF", "DXF.dxf", import, error), nullptr) << c.says;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_EQ(yrlhost::host_models(), std::vector<VynMdl>{before}) << c.says;
    EXPECT_EQ(yrlhost::host_current_model(), before) << c.says;
    EXPECT_EQ(import.items.size(), 1u) << "the import record is left as it was";
    import.items.clear();
  }
  // A drawing of the file's name already in session.
  EXPECT_EQ(yrlhost::host_dxf_load(dxf_file({}), "BEFORE", "BEFORE.dxf", import, error), nullptr);
  EXPECT_EQ(error, "BEFORE.dxf: a model named \"BEFORE\" of that type is already in session");
  EXPECT_EQ(yrlhost::host_models(), std::vector<VynMdl>{before});
  EXPECT_EQ(yrlhost::host_dxf_open(fixture("missing.dxf"), import, error), nullptr);
  EXPECT_EQ(error, fixture("missing.dxf") + ": cannot be read");
}

// What dxflib alone would trust: a vertex count far above the vertices given, texts of
// any length up to the limit, a group of a long value it does not read. The import
// counts the vertices itself.
TEST_F(DxfTest, CountsAndLengthsTheFileStatesAreNotTrusted) {
  const DxfGroups entities = {
      {0, "LWPOLYLINE"}, {90, "1073741825"}, {10, "0"}, {20, "0"}, {10, "4"}, {20, "0"},
      {0, "LWPOLYLINE"}, {90, "-5"}, {10, "0"}, {20, "1"}, {42, "1"}, {10, "4"}, {20, "1"},
      {0, "TEXT"}, {10, "0"}, {20, "0"}, {1, std::string(1000, 'x')},
      {0, "HATCH"}, {1, std::string(5000, 'y')}, {91, "999999999999"},
  };
  const yrlhost::DrawingContent& content = load(dxf_file(entities));
  ASSERT_EQ(content.entities.size(), 2u);
  EXPECT_EQ(content.entities.at(1).curve.record.point.type, VYN_CURVE_LINE);
  EXPECT_EQ(content.entities.at(2).curve.record.point.type, VYN_CURVE_ARC);
  EXPECT_EQ(content.notes.at(3).lines[0].size(), 1000u);
  EXPECT_EQ(import.skipped, (std::map<std::string, int>{{"HATCH", 1}}));
}

// A number too small in size for a normal double is 0, wherever the import reads it
// (a LINE through dxflib, an ELLIPSE by itself): subnormal, or below the smallest double.
TEST_F(DxfTest, NumbersBelowTheSmallestNormalDoubleAreZero) {
  const char* const tiny[] = {"1e-310", "-1e-310", "4.9e-324", "1e-400", "-1e-400",
                              " +0.001e-400 ", "123.4e-400", "1e-99999999999999999999"};
  int n = 0;
  for (const char* value : tiny) {
    SCOPED_TRACE(value);
    const yrlhost::DrawingContent& content =
        load(dxf_file({{0, "LINE"}, {10, value}, {20, value}, {11, "1"}, {21, "1"},
                       {0, "ELLIPSE"}, {10, value}, {20, "2"}, {11, "1"}, {21, "0"}, {40, "1"}}),
             "T" + std::to_string(n++));
    ASSERT_EQ(content.entities.size(), 2u);
    const VynLineCurve& line = content.entities.at(1).curve.record.line;
    EXPECT_EQ(line.end1[0], 0.0);
    EXPECT_EQ(line.end1[1], 0.0);
    EXPECT_EQ(content.entities.at(2).curve.record.arc.origin[0], 0.0);
  }
}

// A bulged segment is an arc that starts and ends at its vertices, bent to the side its
// bulge says; it is a line where the arc keeps within the chains' tolerance (1e-6) of
// its chord, or is so flat that doubles cannot end it there. So a polyline stays one
// chain whatever bulges rounding left on it.
TEST_F(DxfTest, BulgedSegmentsEndAtTheirVertices) {
  struct Case {
    double from[2], to[2], bulge;
    int type;
  };
  const Case cases[] = {
      {{0, 0}, {10, 0}, 1e-11, VYN_CURVE_LINE},   // sagitta 5e-11 (radius 2.5e11)
      {{0, 0}, {10, 0}, -2e-7, VYN_CURVE_LINE},   // sagitta 1e-6
      {{0, 0}, {10, 0}, 1e-6, VYN_CURVE_ARC},     // sagitta 5e-6, radius 2.5e6
      {{0, 0}, {1000, 0}, 1e-8, VYN_CURVE_LINE},  // sagitta 5e-6, radius 2.5e10
      {{12345.678, -987.6}, {12355.678, -977.6}, 0.3, VYN_CURVE_ARC},
      {{5, 5}, {6, 7}, -2.5, VYN_CURVE_ARC},      // more than half a circle, clockwise
      {{0, 0}, {0, 3}, 1e6, VYN_CURVE_ARC},       // all but a sliver of a circle
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    const auto number = [](double v) {
      char text[40];
      std::snprintf(text, sizeof text, "%.17g", v);
      return std::string(text);
    };
    const yrlhost::DrawingContent& content =
        load(dxf_file({{0, "LWPOLYLINE"}, {10, number(c.from[0])}, {20, number(c.from[1])}, {42, number(c.bulge)},
                       {10, number(c.to[0])}, {20, number(c.to[1])}}),
             "B" + std::to_string(n++));
    ASSERT_EQ(content.entities.size(), 1u);
    const yrlhost::DraftCurve& curve = content.entities.at(1).curve;
    EXPECT_EQ(curve.record.point.type, c.type);
    // An arc runs counter-clockwise: from the second vertex when the bulge turns clockwise.
    const double(&start)[2] = c.bulge > 0 || c.type == VYN_CURVE_LINE ? c.from : c.to;
    const double(&end)[2] = c.bulge > 0 || c.type == VYN_CURVE_LINE ? c.to : c.from;
    double at[3];
    yrlhost::draft_curve_point(curve, 0, at);
    EXPECT_NEAR(at[0], start[0], 1e-9);
    EXPECT_NEAR(at[1], start[1], 1e-9);
    yrlhost::draft_curve_point(curve, 1, at);
    EXPECT_NEAR(at[0], end[0], 1e-9);
    EXPECT_NEAR(at[1], end[1], 1e-9);
    if (c.type != VYN_CURVE_ARC) continue;
    // The arc's middle lies the sagitta (half the chord times the bulge) to the right of
    // the chord's middle, seen from the first vertex.
    const double dx = c.to[0] - c.from[0], dy = c.to[1] - c.from[1];
    yrlhost::draft_curve_point(curve, 0.5, at);
    EXPECT_NEAR(at[0], (c.from[0] + c.to[0]) / 2 + dy * c.bulge / 2, 1e-6);
    EXPECT_NEAR(at[1], (c.from[1] + c.to[1]) / 2 - dx * c.bulge / 2, 1e-6);
  }
}

// Fault: a long, gently bulged segment ((0, 0) to (100000, 0), bulge 2.5e-6: a sagitta of
// 0.125 on a radius of 1e10) made an arc whose ends its record placed 1.8e-6 from the
// vertices, and the outline's chain broke. Such an arc is lines along it: each ends
// exactly where the next starts, the first and last at the vertices, and each keeps
// within 5e-7 of the arc, or, at 1000 lines (a sagitta of 15 over 1e6), within a
// millionth of the sagitta.
TEST_F(DxfTest, AnArcTooLargeForItsEndsIsLinesAlongIt) {
  struct Case {
    double length, bulge;
  };
  const Case cases[] = {{100000, 2.5e-6}, {100000, -2.5e-6}, {1e6, 3e-5}, {3e5, 1e-5}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    char bulge[40], length[40];
    std::snprintf(bulge, sizeof bulge, "%.17g", c.bulge);
    std::snprintf(length, sizeof length, "%.17g", c.length);
    const yrlhost::DrawingContent& content =
        load(dxf_file({{0, "LWPOLYLINE"}, {70, "1"}, {10, "0"}, {20, "0"}, {42, bulge}, {10, length}, {20, "0"},
                       {10, length}, {20, "1000"}, {10, "0"}, {20, "1000"}}),
             "L" + std::to_string(n++));
    ASSERT_GE(content.entities.size(), 4u);
    // The chain: each entity's end is the next one's start (lines run in order), the last
    // ends where the first starts.
    std::vector<std::array<double, 3>> ends;
    const double chord = c.length, sagitta = std::fabs(c.bulge) * chord / 2;
    const double radius = (chord * chord / 4 + sagitta * sagitta) / (2 * sagitta);
    // The arc's height over the chord at x, reckoned without its far centre: a positive
    // bulge turns counter-clockwise from (0, 0), below the chord.
    const auto arc_y = [&](double x) {
      const double u = x - chord / 2, rise = sagitta - u * u / (radius + std::sqrt(radius * radius - u * u));
      return c.bulge > 0 ? -rise : rise;
    };
    for (const auto& [id, entity] : content.entities) {
      ASSERT_EQ(entity.curve.record.point.type, VYN_CURVE_LINE) << id;
      double from[3], to[3];
      yrlhost::draft_curve_point(entity.curve, 0, from);
      yrlhost::draft_curve_point(entity.curve, 1, to);
      if (!ends.empty()) {
        EXPECT_EQ(from[0], ends.back()[0]) << id;
        EXPECT_EQ(from[1], ends.back()[1]) << id;
      }
      ends.push_back({to[0], to[1], to[2]});
      if (from[1] > 500 || to[1] > 500 || (from[0] == to[0])) continue;
      // On the bulged side: the line's ends and middle lie within 5e-7 of the arc.
      for (double t : {0.0, 0.5, 1.0}) {
        const double x = from[0] + t * (to[0] - from[0]), y = from[1] + t * (to[1] - from[1]);
        EXPECT_LE(std::fabs(y - arc_y(x)), std::max(5e-7, 1.01 * sagitta / 1e6)) << id << " at " << x;
      }
    }
    EXPECT_EQ(ends.back()[0], 0);
    EXPECT_EQ(ends.back()[1], 0);
    // Few enough pieces for a drawing: at most 1000 for one segment.
    EXPECT_LE(content.entities.size(), 1003u);
  }
}

// A bulge far above 1 on a long segment: nearly the whole circle, of a radius too large
// for its ends. It is lines along it too, at most 1000, closed as a chain; at that cap a
// line strays from the arc by radius (1 - cos(sweep / 2000)), the piece's sagitta (for a
// flat arc a millionth of its own sagitta, for a circle about radius / 200000).
TEST_F(DxfTest, AHugeBulgeBeyondItsDoublesIsAtMost1000LinesAlongItsCircle) {
  struct Case {
    double length, bulge;
  };
  const Case cases[] = {{1e5, 1e6}, {1e7, -1000}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    char bulge[40], length[40], far[40];
    std::snprintf(bulge, sizeof bulge, "%.17g", c.bulge);
    std::snprintf(length, sizeof length, "%.17g", c.length);
    std::snprintf(far, sizeof far, "%.17g", 3 * c.length);
    const yrlhost::DrawingContent& content =
        load(dxf_file({{0, "LWPOLYLINE"}, {70, "1"}, {10, "0"}, {20, "0"}, {42, bulge}, {10, length}, {20, "0"},
                       {10, length}, {20, far}, {10, "0"}, {20, far}}),
             "H" + std::to_string(n++));
    ASSERT_EQ(content.entities.size(), 1003u);
    // The circle: sagitta s = |bulge| chord / 2 on the bulge's side (below the chord for a
    // positive bulge), its centre s - r beyond the chord on that side.
    const long double chord = c.length, s = std::fabs(c.bulge) * chord / 2;
    const long double r = (chord * chord / 4 + s * s) / (2 * s);
    const long double centre_y = (c.bulge > 0 ? -1 : 1) * (s - r);
    const double half_sweep = 2 * std::atan(std::fabs(c.bulge));
    const double stray = static_cast<double>(r) * (1 - std::cos(half_sweep / 1000));
    EXPECT_GT(stray, static_cast<double>(s) / 1e6);  // more than a millionth of the sagitta
    double last[3] = {0, 0, 0};
    int along = 0;
    for (const auto& [id, entity] : content.entities) {
      ASSERT_EQ(entity.curve.record.point.type, VYN_CURVE_LINE) << id;
      double from[3], to[3];
      yrlhost::draft_curve_point(entity.curve, 0, from);
      yrlhost::draft_curve_point(entity.curve, 1, to);
      // Each starts where the last ended, as a line's record gives its ends back at
      // coordinates of 1e10: within the chains' tolerance.
      EXPECT_LE(std::hypot(from[0] - last[0], from[1] - last[1]), 1e-6) << id;
      std::copy_n(to, 3, last);
      if (++along > 1000) continue;  // the three lines back
      for (double t : {0.0, 0.5, 1.0}) {
        double p[3];
        yrlhost::draft_curve_point(entity.curve, t, p);
        const long double off = std::hypot(static_cast<long double>(p[0]) - chord / 2, p[1] - centre_y) - r;
        // The ends lie on the circle, as near as doubles of its size place them (1e-14
        // of the radius); the middle strays inside it by at most the bound.
        const double placed = 1e-14 * static_cast<double>(r);
        if (t == 0.5) {
          EXPECT_LE(static_cast<double>(-off), 1.01 * stray + placed) << id;
          EXPECT_GE(static_cast<double>(-off), -placed) << id;
        } else {
          EXPECT_LE(static_cast<double>(std::fabs(off)), placed) << id;
        }
      }
    }
    EXPECT_EQ(last[0], 0);
    EXPECT_EQ(last[1], 0);
  }
}

// A block reference scaled 0 along x or along y would fold its block onto a line: it is
// counted, not placed. 0 along z alone folds nothing in the sheet.
TEST_F(DxfTest, AReferenceScaledZeroAlongXOrYIsCounted) {
  struct Case {
    DxfGroups scale;
    std::size_t placed;
  };
  const Case cases[] = {
      {{{41, "0"}}, 0}, {{{42, "0"}}, 0}, {{{41, "0"}, {42, "0"}}, 0}, {{{43, "0"}}, 1}, {{{42, "-2"}}, 1}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    DxfGroups all = {{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {2, "B"}, {0, "CIRCLE"}, {10, "1"}, {20, "1"},
                  {40, "1"}, {0, "ENDBLK"}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}, {0, "INSERT"}, {2, "B"}};
    all.insert(all.end(), c.scale.begin(), c.scale.end());
    all.insert(all.end(), {{0, "ENDSEC"}, {0, "EOF"}});
    const yrlhost::DrawingContent& content = load(dxf_text(all), "S" + std::to_string(n++));
    EXPECT_EQ(content.entities.size(), c.placed);
    EXPECT_EQ(import.skipped.count("INSERT (scale 0)"), c.placed == 0 ? 1u : 0u);
  }
}

// How lines end and what follows the end of the file change nothing: CR LF line ends, a
// byte-order mark, ^Z padding or any other bytes after "0 EOF".
TEST_F(DxfTest, LineEndsAndBytesAfterTheEndChangeNothing) {
  const std::string plain = yrltest::read_file(fixture("every_kind.dxf"));
  ASSERT_NE(plain.find("EOF\n"), std::string::npos);
  std::string crlf;
  for (char c : plain) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  load(plain);
  const std::vector<std::string> expected = yrlhost::host_model_lines(drawing_);
  const yrlhost::DxfImport expected_import = import;
  const std::string variants[] = {crlf, "\xEF\xBB\xBF" + crlf, plain + std::string(128, '\x1a'), crlf + "\x1a",
                                  plain + "  0\nLINE\n 10\nnan\n", plain + "not DXF"};
  for (const std::string& variant : variants) {
    SCOPED_TRACE(variant.substr(variant.size() - 8));
    yrlhost::host_models_erase_all();
    import = {};
    load(variant);
    ASSERT_NE(drawing_, nullptr);
    EXPECT_EQ(yrlhost::host_model_lines(drawing_), expected);
    EXPECT_EQ(import.skipped, expected_import.skipped);
    ASSERT_EQ(import.items.size(), expected_import.items.size());
    ASSERT_EQ(import.layers.size(), expected_import.layers.size());
    for (std::size_t i = 0; i < import.items.size(); ++i) {
      EXPECT_EQ(import.items[i].layer, expected_import.items[i].layer) << i;
      EXPECT_EQ(import.items[i].line, expected_import.items[i].line) << i;
    }
    for (std::size_t i = 0; i < import.layers.size(); ++i) {
      EXPECT_EQ(import.layers[i].name, expected_import.layers[i].name) << i;
      EXPECT_EQ(import.layers[i].line_type, expected_import.layers[i].line_type) << i;
    }
  }
}

// $INSUNITS decides the drawing's units, and lengths are scaled into them.
TEST_F(DxfTest, UnitsFollowInsunitsAndLengthsAreScaled) {
  struct Case {
    DxfGroups header;
    const char* units;
    double scale;
  };
  const double survey_foot = 12 / (39.37 * 0.0254);
  const Case cases[] = {
      {{}, "INCH", 1},
      {{{9, "$INSUNITS"}, {70, "0"}, {9, "$MEASUREMENT"}, {70, "1"}}, "MM", 1},
      {{{9, "$MEASUREMENT"}, {70, "0"}}, "INCH", 1},
      {{{9, "$INSUNITS"}, {70, "1"}}, "INCH", 1},
      {{{9, "$INSUNITS"}, {70, "2"}}, "INCH", 12},
      {{{9, "$INSUNITS"}, {70, "10"}}, "INCH", 36},
      {{{9, "$INSUNITS"}, {70, "9"}}, "INCH", 1e-3},
      {{{9, "$INSUNITS"}, {70, "21"}}, "INCH", survey_foot},
      {{{9, "$INSUNITS"}, {70, "4"}, {9, "$MEASUREMENT"}, {70, "0"}}, "MM", 1},
      {{{9, "$INSUNITS"}, {70, "5"}}, "MM", 10},
      {{{9, "$INSUNITS"}, {70, "6"}}, "MM", 1000},
      {{{9, "$INSUNITS"}, {70, "13"}}, "MM", 1e-3},
  };
  const DxfGroups entities = {
      {0, "LINE"}, {10, "0"}, {20, "0"}, {11, "2"}, {21, "0"},
      {0, "CIRCLE"}, {10, "1"}, {20, "0"}, {40, "0.5"},
      {0, "TEXT"}, {10, "3"}, {20, "0"}, {1, "T"},
      {0, "DIMENSION"}, {70, "1"}, {13, "0"}, {23, "0"}, {14, "2"}, {24, "0"}, {11, "1"}, {21, "1"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    const yrlhost::DrawingContent& content = load(dxf_file(entities, c.header), "U" + std::to_string(n++));
    EXPECT_EQ(yrlhost::host_model_units(drawing_), c.units);
    EXPECT_EQ(import.units, c.units);
    EXPECT_DOUBLE_EQ(import.scale, c.scale);
    EXPECT_DOUBLE_EQ(content.entities.at(1).curve.record.line.end2[0], 2 * c.scale);
    EXPECT_DOUBLE_EQ(content.entities.at(2).curve.record.arc.radius, 0.5 * c.scale);
    EXPECT_DOUBLE_EQ(content.notes.at(3).attachment.location[0], 3 * c.scale);
    EXPECT_DOUBLE_EQ(content.dimensions.at(4).value, 2 * c.scale);
    EXPECT_DOUBLE_EQ(content.dimensions.at(4).position[1], c.scale);
    // The line's ends, scaled as the dimension's points are: the dimension measures the line.
    ASSERT_EQ(content.dimensions.at(4).attachments.size(), 1u);
    EXPECT_EQ(content.dimensions.at(4).attachments[0].entity, 1);
    EXPECT_EQ(content.dimensions.at(4).attachments[0].side, 0);
  }
}

// Arcs from start to end counter-clockwise, from above and from below; bulges of either
// sign, open and closed polylines, 3-D polylines with their vertices' heights.
TEST_F(DxfTest, ArcsAndPolylineSegmentsRunWhereTheFileSays) {
  struct Case {
    DxfGroups entity;
    std::vector<std::vector<double>> points;  // per entity: start, middle, end (x, y)
  };
  const double h = std::sqrt(0.5);
  const Case cases[] = {
      // 350 to 10 degrees passes 0.
      {{{0, "ARC"}, {10, "0"}, {20, "0"}, {40, "1"}, {50, "350"}, {51, "10"}},
       {{std::cos(-10 * M_PI / 180), std::sin(-10 * M_PI / 180), 1, 0, std::cos(10 * M_PI / 180),
         std::sin(10 * M_PI / 180)}}},
      // Equal angles: a full circle.
      {{{0, "ARC"}, {10, "0"}, {20, "0"}, {40, "2"}, {50, "90"}, {51, "450"}}, {{0, 2, 0, -2, 0, 2}}},
      // From below, 0 to 90 is 180 - 90 to 180 - 0.
      {{{0, "ARC"}, {10, "1"}, {20, "0"}, {40, "1"}, {50, "0"}, {51, "90"}, {230, "-1"}}, {{-1, 1, -1 - h, h, -2, 0}}},
      // Bulge 1 and -1 between the same points: the half circles on either side.
      {{{0, "LWPOLYLINE"}, {10, "0"}, {20, "0"}, {42, "1"}, {10, "2"}, {20, "0"}}, {{0, 0, 1, -1, 2, 0}}},
      {{{0, "LWPOLYLINE"}, {10, "0"}, {20, "0"}, {42, "-1"}, {10, "2"}, {20, "0"}}, {{2, 0, 1, 1, 0, 0}}},
      // tan(22.5 degrees): a quarter circle counter-clockwise from (1, 0) to (0, 1).
      {{{0, "LWPOLYLINE"}, {10, "1"}, {20, "0"}, {42, "0.41421356237309503"}, {10, "0"}, {20, "1"}}, {{1, 0, h, h, 0, 1}}},
      // From below, the bulge turns round with x.
      {{{0, "LWPOLYLINE"}, {230, "-1"}, {10, "0"}, {20, "0"}, {42, "1"}, {10, "2"}, {20, "0"}}, {{-2, 0, -1, -1, 0, 0}}},
      // Closed: the last vertex's bulge closes the ring.
      {{{0, "LWPOLYLINE"}, {70, "1"}, {10, "0"}, {20, "0"}, {10, "2"}, {20, "0"}, {42, "1"}},
       {{0, 0, 1, 0, 2, 0}, {2, 0, 1, 1, 0, 0}}},
      // A 3-D polyline: vertices as given, bulges not read.
      {{{0, "POLYLINE"}, {70, "8"}, {0, "VERTEX"}, {10, "0"}, {20, "0"}, {30, "1"}, {42, "1"},
        {0, "VERTEX"}, {10, "2"}, {20, "0"}, {30, "3"}, {0, "SEQEND"}},
       {{0, 0, 1, 0, 2, 0}}},
      // A polyline without SEQEND ends at the next entity; a spline's frame vertex is no vertex.
      {{{0, "POLYLINE"}, {0, "VERTEX"}, {10, "0"}, {20, "0"}, {0, "VERTEX"}, {70, "16"}, {10, "5"}, {20, "5"},
        {0, "VERTEX"}, {10, "2"}, {20, "0"}, {0, "POINT"}, {10, "7"}, {20, "7"}},
       {{0, 0, 1, 0, 2, 0}, {7, 7, 7, 7, 7, 7}}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    const yrlhost::DrawingContent& content = load(dxf_file(c.entity), "C" + std::to_string(n++));
    ASSERT_EQ(content.entities.size(), c.points.size());
    auto entity = content.entities.begin();
    for (const std::vector<double>& p : c.points) {
      const double points[3][2] = {{p[0], p[1]}, {p[2], p[3]}, {p[4], p[5]}};
      expect_curve_through((entity++)->second.curve, points);
    }
  }
  // The 3-D polyline's heights.
  const yrlhost::DrawingContent& content = load(dxf_file(cases[8].entity), "HEIGHTS");
  EXPECT_EQ(content.entities.at(1).curve.record.line.end1[2], 1);
  EXPECT_EQ(content.entities.at(1).curve.record.line.end2[2], 3);
}

// A dimension's value comes from its points; its text from the file, "<>" standing for
// the value.
TEST_F(DxfTest, DimensionValuesAndTextsFromTheirPoints) {
  struct Case {
    DxfGroups dimension;
    int type;
    double value;
    std::vector<std::u16string> text;
  };
  const Case cases[] = {
      {{{70, "0"}, {50, "30"}, {13, "0"}, {23, "0"}, {14, "3"}, {24, "4"}},
       yrlhost::dimension_linear, 1.5 * std::sqrt(3.0) + 2, {u"4.5981"}},
      // Seen from below, the dimension line's angle turns round with x.
      {{{70, "0"}, {50, "30"}, {13, "0"}, {23, "0"}, {14, "3"}, {24, "4"}, {230, "-1"}},
       yrlhost::dimension_linear, 1.5 * std::sqrt(3.0) - 2, {u"0.5981"}},
      {{{70, "1"}, {13, "0"}, {23, "0"}, {14, "3"}, {24, "4"}, {1, "<> typ.\\P(<>)"}},
       yrlhost::dimension_linear, 5, {u"5 typ.", u"(5)"}},
      {{{70, "4"}, {10, "1"}, {20, "1"}, {15, "4"}, {25, "5"}}, yrlhost::dimension_radius, 5, {u"R5"}},
      // A text that shows no value gives 0, never the measurement.
      {{{70, "3"}, {10, "1"}, {20, "1"}, {15, "4"}, {25, "5"}, {1, "HOLE"}}, yrlhost::dimension_diameter, 0, {u"HOLE"}},
      // A number after a known sign is the value the drawing shows: R for a radius, the
      // diameter sign (%%c, or a slashed O) for a diameter; a diameter shown as a radius
      // is twice it, and a diameter sign on a linear dimension names its size.
      {{{70, "4"}, {10, "1"}, {20, "1"}, {15, "4"}, {25, "5"}, {1, "R3"}}, yrlhost::dimension_radius, 3, {u"R3"}},
      {{{70, "3"}, {10, "1"}, {20, "1"}, {15, "4"}, {25, "5"}, {1, "%%c4"}}, yrlhost::dimension_diameter, 4, {u"\u23004"}},
      {{{70, "3"}, {10, "1"}, {20, "1"}, {15, "4"}, {25, "5"}, {1, "\xC3\x98" "2.5"}}, yrlhost::dimension_diameter, 2.5, {u"\u00D82.5"}},
      {{{70, "3"}, {10, "1"}, {20, "1"}, {15, "4"}, {25, "5"}, {1, "R4"}}, yrlhost::dimension_diameter, 8, {u"R4"}},
      {{{70, "1"}, {13, "0"}, {23, "0"}, {14, "3"}, {24, "4"}, {1, "%%c4"}}, yrlhost::dimension_linear, 4, {u"\u23004"}},
      {{{70, "2"}, {13, "0"}, {23, "0"}, {14, "1"}, {24, "0"}, {15, "0"}, {25, "0"}, {10, "1"}, {20, "1"}},
       yrlhost::dimension_angle, 45, {u"45\u00B0"}},
      {{{70, "5"}, {13, "1"}, {23, "0"}, {14, "-1"}, {24, "0"}, {15, "0"}, {25, "0"}},
       yrlhost::dimension_angle, 180, {u"180\u00B0"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    DxfGroups entity = {{0, "DIMENSION"}};
    entity.insert(entity.end(), c.dimension.begin(), c.dimension.end());
    const yrlhost::DrawingContent& content = load(dxf_file(entity), "D" + std::to_string(n++));
    ASSERT_EQ(content.dimensions.size(), 1u);
    const yrlhost::DrawingDimension& dimension = content.dimensions.begin()->second;
    EXPECT_EQ(dimension.type, c.type);
    EXPECT_NEAR(dimension.value, std::fabs(c.value), 1e-12);
    EXPECT_EQ(dimension.lines, c.text);
  }
}

// A dimension's value is what the drawing shows: what its points measure times the
// linear factor of its style (DIMLFAC of its DIMSTYLE entry, or of the style override in
// its extended data), or the value its text shows; the measurement is kept. A
// drawing at 1:2 measures 40 where it shows 80, one at 2:1 measures 80 where it shows 40.
TEST_F(DxfTest, DimensionValuesAreScaledByTheirStylesFactor) {
  // The style table: SCALE_HALF for 1:2 drawings (factor 2), TWICE for 2:1 (0.5), and
  // styles whose factor does not apply: 0, and negative (paper space only).
  auto styles = [](const DxfGroups& more) {
    DxfGroups all = {{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "DIMSTYLE"},
                  {0, "DIMSTYLE"}, {2, "Standard"}, {144, "1"},
                  {0, "DIMSTYLE"}, {2, "SCALE_HALF"}, {144, "2"},
                  {0, "DIMSTYLE"}, {2, "TWICE"}, {144, "0.5"},
                  {0, "DIMSTYLE"}, {2, "NOUGHT"}, {144, "0"},
                  {0, "DIMSTYLE"}, {2, "PAPER"}, {144, "-2"},
                  {0, "ENDTAB"}, {0, "ENDSEC"}};
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  // The style override in the dimension's extended data: DIMLFAC (144) and another
  // variable before it.
  auto override_of = [](const char* factor) {
    return DxfGroups{{1001, "ACAD"}, {1000, "DSTYLE"}, {1002, "{"}, {1070, "40"}, {1040, "3.5"},
                  {1070, "144"}, {1040, factor}, {1002, "}"}};
  };
  struct Case {
    const char* what;
    double length;   // of the line, from (0, 0) along x, in the drawing
    DxfGroups groups;   // the dimension's own groups after its points
    double value;    // what the drawing shows
    std::u16string text;
  };
  const std::vector<Case> cases = {
      {"1:2 by the style", 40, {{3, "SCALE_HALF"}}, 80, u"80"},
      {"style names without regard to case", 40, {{3, "scale_half"}}, 80, u"80"},
      {"2:1 by the style", 80, {{3, "twice"}}, 40, u"40"},
      {"no style: STANDARD's", 40, {}, 40, u"40"},
      {"a style not in the table", 40, {{3, "NONE"}}, 40, u"40"},
      {"a factor of 0 does not apply", 40, {{3, "NOUGHT"}}, 40, u"40"},
      {"a negative factor is for paper space", 40, {{3, "PAPER"}}, 40, u"40"},
      {"1:2 by the dimension's override", 40, [&] { DxfGroups g = {{3, "Standard"}}; auto o = override_of("2"); g.insert(g.end(), o.begin(), o.end()); return g; }(), 80, u"80"},
      {"2:1, the override before the style's factor", 80, [&] { DxfGroups g = {{3, "SCALE_HALF"}}; auto o = override_of("0.5"); g.insert(g.end(), o.begin(), o.end()); return g; }(), 40, u"40"},
      {"another application's data is not the override", 40, {{3, "Standard"}, {1001, "OTHER"}, {1000, "DSTYLE"}, {1002, "{"}, {1070, "144"}, {1040, "2"}, {1002, "}"}}, 40, u"40"},
      {"a number as text overrides the measurement", 40, {{3, "SCALE_HALF"}, {1, "75"}}, 75, u"75"},
      {"a text around the value shows it scaled", 40, {{3, "SCALE_HALF"}, {1, "<> typ."}}, 80, u"80 typ."},
      // A count, a sign or a unit around the number: the number (every form in
      // dxf_dimension_text_test.cpp); a text around "<>" shows the scaled measurement.
      {"a count", 40, {{3, "SCALE_HALF"}, {1, "2x 40"}}, 40, u"2x 40"},
      {"a sign", 40, {{3, "SCALE_HALF"}, {1, "R40"}}, 40, u"R40"},
      {"a unit", 40, {{3, "SCALE_HALF"}, {1, "40 mm"}}, 40, u"40 mm"},
      {"a number before the value", 40, {{3, "SCALE_HALF"}, {1, "80<>"}}, 80, u"8080"},
      {"a text that shows no value", 40, {{3, "SCALE_HALF"}, {1, "REF"}}, 0, u"REF"},
      // "0" is a number: the value 0, which Calculate Scale refuses with its message.
      {"the text 0", 40, {{3, "SCALE_HALF"}, {1, "0"}}, 0, u"0"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string end = std::to_string(c.length);
    DxfGroups entities = {{0, "LINE"}, {10, "0"}, {20, "0"}, {11, end}, {21, "0"},
                       {0, "DIMENSION"}, {70, "0"}, {13, "0"}, {23, "0"}, {14, end}, {24, "0"}, {10, "0"}, {20, "-10"}};
    entities.insert(entities.end(), c.groups.begin(), c.groups.end());
    DxfGroups all = {{0, "SECTION"}, {2, "HEADER"}, {9, "$INSUNITS"}, {70, "4"}, {0, "ENDSEC"}};
    DxfGroups tables = styles({});
    all.insert(all.end(), tables.begin(), tables.end());
    all.insert(all.end(), {{0, "SECTION"}, {2, "ENTITIES"}});
    all.insert(all.end(), entities.begin(), entities.end());
    all.insert(all.end(), {{0, "ENDSEC"}, {0, "EOF"}});
    const yrlhost::DrawingContent& content = load(dxf_text(all), "S" + std::to_string(n++));
    ASSERT_EQ(content.dimensions.size(), 1u);
    const yrlhost::DrawingDimension& dimension = content.dimensions.begin()->second;
    EXPECT_DOUBLE_EQ(dimension.value, c.value);
    EXPECT_EQ(dimension.lines, std::vector<std::u16string>{c.text});
    // The measured distance is kept with the import's item, and the dimension still
    // hangs on the line it measures.
    ASSERT_EQ(import.items.size(), 2u);
    EXPECT_EQ(import.items[1].type, yrlhost::item_type_dimension);
    EXPECT_DOUBLE_EQ(import.items[1].measured, c.length);
    ASSERT_EQ(dimension.attachments.size(), 1u);
    EXPECT_EQ(dimension.attachments[0].entity, 1);
  }
}

// A style factor scales lengths only: radius and diameter dimensions take it, an angle
// does not.
TEST_F(DxfTest, AnAngleDimensionTakesNoStyleFactor) {
  DxfGroups all = {{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "DIMSTYLE"}, {0, "DIMSTYLE"}, {2, "HALF"},
                {144, "2"}, {0, "ENDTAB"}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"},
                {0, "DIMENSION"}, {70, "4"}, {3, "HALF"}, {10, "1"}, {20, "1"}, {15, "4"}, {25, "5"},
                {0, "DIMENSION"}, {70, "3"}, {3, "HALF"}, {10, "1"}, {20, "1"}, {15, "4"}, {25, "5"},
                {0, "DIMENSION"}, {70, "5"}, {3, "HALF"}, {13, "1"}, {23, "0"}, {14, "0"}, {24, "1"}, {15, "0"}, {25, "0"},
                {0, "ENDSEC"}, {0, "EOF"}};
  const yrlhost::DrawingContent& content = load(dxf_text(all));
  ASSERT_EQ(content.dimensions.size(), 3u);
  auto at = content.dimensions.begin();
  EXPECT_DOUBLE_EQ(at->second.value, 10);
  EXPECT_EQ(at->second.lines, std::vector<std::u16string>{u"R10"});
  EXPECT_DOUBLE_EQ((++at)->second.value, 10);
  EXPECT_NEAR((++at)->second.value, 90, 1e-12);
}

// Colours by index (the palette), by true colour, by layer; 7, by block and out of
// range are the default colour.
TEST(DxfColour, IndexAndTrueColour) {
  struct Case {
    int index;
    int true_colour;
    int method;
    double rgb[3];
  };
  const Case cases[] = {
      {1, -1, 2, {1, 0, 0}},        {2, -1, 2, {1, 1, 0}},          {3, -1, 2, {0, 1, 0}},
      {4, -1, 2, {0, 1, 1}},        {5, -1, 2, {0, 0, 1}},          {6, -1, 2, {1, 0, 1}},
      {7, -1, 0, {}},               {0, -1, 0, {}},                 {256, -1, 0, {}},
      {257, -1, 0, {}},             {-1, -1, 0, {}},                {8, -1, 2, {128 / 255.0, 128 / 255.0, 128 / 255.0}},
      {10, -1, 2, {1, 0, 0}},       {11, -1, 2, {1, 0.5, 0.5}},     {12, -1, 2, {0.65, 0, 0}},
      {19, -1, 2, {0.15, 0.075, 0.075}}, {20, -1, 2, {1, 0.25, 0}}, {50, -1, 2, {1, 1, 0}},
      {90, -1, 2, {0, 1, 0}},       {130, -1, 2, {0, 1, 1}},        {170, -1, 2, {0, 0, 1}},
      {210, -1, 2, {1, 0, 1}},      {249, -1, 2, {0.15, 0.075, 0.09375}}, {250, -1, 2, {0.2, 0.2, 0.2}},
      {255, -1, 2, {1, 1, 1}},      {1, 0x336699, 2, {0.2, 0.4, 0.6}}, {256, 0, 2, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    VynColor colour = yrlhost::dxf_colour(c.index, c.true_colour);
    EXPECT_EQ(colour.method, c.method) << c.index;
    if (c.method == 2) {
      EXPECT_TRUE(rgb_is(colour, c.rgb[0], c.rgb[1], c.rgb[2])) << c.index;
    }
  }
}

// Special codes, characters by number and mtext formatting.
TEST(DxfText, CodesAndFormattingBecomeLines) {
  struct Case {
    const char16_t* text;
    bool mtext;
    std::vector<std::u16string> lines;
  };
  const Case cases[] = {
      {u"%%c10 %%D %%p0.1 50%%%", false, {u"\u230010 \u00B0 \u00B10.1 50%"}},
      {u"%%uunder%%u %%o%%k%%065", false, {u"under A"}},
      {u"\\U+00E9t\\U+00e9 \\U+00G1", false, {u"\u00E9t\u00E9 \\U+00G1"}},
      {u"a\\Pb %%", false, {u"a\\Pb %%"}},
      {u"a\\Pb\\Xc^Jd", true, {u"a", u"b", u"c", u"d"}},
      {u"{\\fArial|b1;Bold} {\\H2.5x;big}", true, {u"Bold big"}},
      {u"\\\\ \\{x\\} a\\~b", true, {u"\\ {x} a\u00A0b"}},
      {u"\\S1^2; \\S3#4; \\LUnder\\l\\O\\o", true, {u"1/2 3/4 Under"}},
      {u"\\A1;\\C3;\\c255;\\Q15;\\T2;\\W0.8;\\pi1;x", true, {u"x"}},
      {u"^I^ ^z \\\\U+0041 \\U+0041 \\H", true, {u"\t^^z \\U+0041 A "}},
      {u"unclosed \\S1^2", true, {u"unclosed 1/2"}},
      {u"a\u0001b\rc", false, {u"abc"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(yrlhost::dxf_text_lines(c.text, c.mtext), c.lines) << yrlhost::utf8_from_utf16(c.text);
}

// Text is UTF-8 from AC1021 on; before, and without a version, valid UTF-8 is taken as
// UTF-8 and anything else in the file's code page (1252 when unknown).
TEST(DxfText, CodingFromVersionAndCodePage) {
  struct Case {
    const char* version;
    const char* code_page;
    std::string raw;
    std::u16string text;
  };
  const Case cases[] = {
      {"AC1021", "ANSI_1252", "\xC3\xA9", u"\u00E9"},
      {"AC1021", "ANSI_1252", "\xE9", u"\uFFFD"},
      {"AC1015", "ANSI_1252", "\xE9\x80", u"\u00E9\u20AC"},
      {"AC1015", "ANSI_1252", "\xC3\xA9", u"\u00E9"},
      {"AC1015", "ANSI_1251", "\xC0", u"\u0410"},
      {"AC1015", "ansi_1251", "\xC0", u"\u0410"},
      {"", "", "\xE9", u"\u00E9"},
      {"AC1009", "ANSI_99999", "\xE9", u"\u00E9"},
      {"junk", "DOS437", "\xE9", u"\u00E9"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(yrlhost::dxf_text_decode(c.raw, yrlhost::dxf_text_coding(c.version, c.code_page)), c.text)
        << c.version << " " << c.code_page;
}

// The drawing's name is the file's, cut to 31 characters; any extension case is DXF.
TEST_F(DxfTest, TheDrawingIsNamedAfterTheFile) {
  yrltest::TempDir temp;
  const std::filesystem::path dir = temp.path();
  const std::string long_name = "a_drawing_whose_name_is_longer_than_a_model_name";
  const std::filesystem::path path = dir / (long_name + ".DXF");
  std::ofstream(path) << dxf_file({{0, "POINT"}});
  std::string error;
  VynMdl drawing = yrlhost::host_dxf_open(path.string(), import, error);
  ASSERT_NE(drawing, nullptr) << error;
  EXPECT_EQ(yrlhost::host_model_name(drawing), long_name.substr(0, 31));
  EXPECT_TRUE(yrlhost::dxf_path_is(path.string()));
  EXPECT_TRUE(yrlhost::dxf_path_is("x.Dxf"));
  EXPECT_FALSE(yrlhost::dxf_path_is("x.drw"));
  EXPECT_FALSE(yrlhost::dxf_path_is("dxf"));
}

std::vector<VynMdl> retrieved_models;
VynError record_retrieved_model(VynMdl model) {
  retrieved_models.push_back(model);
  return 0;
}

// The plug-in is told of the drawing as of any drawing opened; a refused file tells it
// nothing.
TEST_F(DxfTest, TheRetrieveNotificationFiresForAnImportedDrawing) {
  retrieved_models.clear();
  ASSERT_EQ(yrlhost::Behaviour<yrlhost::HostApi::VynNotificationSet>::run(
                1, yrlhost::notification_model_retrieve, reinterpret_cast<VynNotificationFunction>(&record_retrieved_model)),
            0);
  std::string error;
  EXPECT_EQ(yrlhost::host_dxf_load("0\nSECTION\n", "BAD", "BAD.dxf", import, error), nullptr);
  EXPECT_TRUE(retrieved_models.empty());
  load(dxf_file({{0, "POINT"}}));
  EXPECT_EQ(retrieved_models, std::vector<VynMdl>{drawing_});
}

}  // namespace

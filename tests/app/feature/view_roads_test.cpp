// Roads whose profiles, sketch planes and depths stand in any of the six orthographic
// views, drawn in first and in third angle: each view is drawn as a drafter draws it (the
// part seen from its side, the same image in either projection, only its place on the
// sheet differs), and the part built must be the one drawn: its volume, its box, and
// material 0.5 inside and 0.5 outside every wall of every feature.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "host/geometry/geometry.h"
#include "host/script/scenario.h"
#include "host/store/model_store.h"
#include "host/store/models.h"
#include "host/util/text_read.h"
#include "tests/app/app_test.h"
#include "tests/app/scenario_run.h"
#include "tests/support/angles.h"
#include "tests/support/temp_dir.h"

namespace {

using Vec = std::array<double, 3>;

// The six views as drafters read them: the model directions of the sheet's x and y in
// each (model x to the right in FRONT, y up, z towards FRONT's viewer). TOP from above,
// its back edge up; BOTTOM from below, x as in FRONT and its front edge up; RIGHT from
// the right, LEFT from the left, REAR from behind.
enum ViewName { TOP, FRONT, RIGHT, BOTTOM, REAR, LEFT };
struct ViewDirections {
  const char* name;
  Vec right;
  Vec up;
};
const ViewDirections kViews[6] = {
    {"TOP", {1, 0, 0}, {0, 0, -1}},  {"FRONT", {1, 0, 0}, {0, 1, 0}}, {"RIGHT", {0, 0, -1}, {0, 1, 0}},
    {"BOTTOM", {1, 0, 0}, {0, 0, 1}}, {"REAR", {-1, 0, 0}, {0, 1, 0}}, {"LEFT", {0, 0, 1}, {0, 1, 0}},
};

// The model axis a direction runs along.
int axis_of(const Vec& v) { return v[0] != 0 ? 0 : v[1] != 0 ? 1 : 2; }
int depth_axis(int view) { return 3 - axis_of(kViews[view].right) - axis_of(kViews[view].up); }
// The views that show planes square to the axis edge-on (every view not looking along it).
bool shows_edge_on(int view, int axis) { return depth_axis(view) != axis; }

std::string num_10_digits(double value) {
  if (value == 0) value = 0;
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

// A drawing of a part whose box is size (model units) in the views it needs, laid out in
// first or third angle and drawn at the drawing scale given, with the road that declares
// them.
class ViewSheet {
 public:
  ViewSheet(const Vec& size, bool third_angle, double scale = 1) : size_(size), scale_(scale) {
    const double g = 20, sx = size[0], sy = size[1], sz = size[2];
    place_[FRONT] = {0, 0};
    place_[TOP] = {0, third_angle ? sy + g : -g - sz};
    place_[BOTTOM] = {0, third_angle ? -g - sz : sy + g};
    place_[RIGHT] = {third_angle ? sx + g : -g - sz, 0};
    place_[LEFT] = {third_angle ? -g - sz : sx + g, 0};
    place_[REAR] = {sx + g + sz + g, 0};  // beside RIGHT (third angle) or LEFT (first)
  }

  // The sheet point of a model point in a view: the view's image placed with the lower
  // left corner of the part's box at the view's place.
  std::pair<double, double> at(int view, const Vec& p) const {
    const ViewDirections& d = kViews[view];
    double x = place_[view].first, y = place_[view].second;
    for (int k = 0; k < 3; ++k) {
      x += d.right[k] * p[k] - std::min(0.0, d.right[k] * size_[k]);
      y += d.up[k] * p[k] - std::min(0.0, d.up[k] * size_[k]);
    }
    return {x * scale_, y * scale_};
  }

  int line(int view, const Vec& p, const Vec& q, const char* font = nullptr) {
    use(view);
    const auto [x0, y0] = at(view, p);
    const auto [x1, y1] = at(view, q);
    return add("line " + num_10_digits(x0) + " " + num_10_digits(y0) + " 0 " + num_10_digits(x1) + " " + num_10_digits(y1) + " 0" +
               (font ? std::string(" font ") + font : ""));
  }
  // A full circle about centre (model) in a view.
  int circle(int view, const Vec& centre, double radius) {
    use(view);
    const auto [x, y] = at(view, centre);
    return add("arc 1 0 0 0 1 0 " + num_10_digits(x) + " " + num_10_digits(y) + " 0 0 6.283185307179586 " + num_10_digits(radius * scale_));
  }
  // A closed outline through model points; the ids in order.
  std::vector<int> outline(int view, const std::vector<Vec>& points) {
    std::vector<int> ids;
    for (std::size_t i = 0; i < points.size(); ++i) ids.push_back(line(view, points[i], points[(i + 1) % points.size()]));
    return ids;
  }
  // The line of a view that shows the plane where the model's axis has the value: an edge
  // of the part's box when the plane is one of its faces (drawn once), else a hidden line
  // across the view. The view must show the plane edge-on.
  // A plane off the part (a neighbouring part's face) is drawn as a phantom line, which
  // leaves the view's outline as it is.
  int plane_line(int view, int axis, double value) {
    EXPECT_TRUE(shows_edge_on(view, axis)) << kViews[view].name << " axis " << axis;
    const auto key = std::make_tuple(view, axis, value);
    if (auto found = lines_.find(key); found != lines_.end()) return found->second;
    const int across = 3 - depth_axis(view) - axis;
    Vec p{0, 0, 0}, q{0, 0, 0};
    p[axis] = q[axis] = value;
    q[across] = size_[across];
    const bool face = value == 0 || value == size_[axis];
    const bool off = value < 0 || value > size_[axis];
    return lines_[key] = line(view, p, q, face ? nullptr : off ? "phantom" : "hidden");
  }
  // Records that the view's box edges are drawn by the entities given (a profile that
  // spans the box), at (axis, value) each.
  void edge_is(int view, int axis, double value, int id) { lines_[std::make_tuple(view, axis, value)] = id; }
  // Records that a view's own entities span the part's box (no box outline is drawn).
  void outlined(int view) { outlined_[view] = true; }
  // The box's outline in each view used that has none yet.
  void box_outlines() {
    for (int view = 0; view < 6; ++view) {
      if (!used_[view] || outlined_[view]) continue;
      const int a = axis_of(kViews[view].right), b = axis_of(kViews[view].up);
      for (int axis : {a, b}) {
        for (double value : {0.0, size_[axis]}) {
          if (lines_.count(std::make_tuple(view, axis, value))) continue;
          plane_line(view, axis, value);
        }
      }
    }
  }

  std::string drawing() const {
    std::string text = "begin drawing\nyrlhost-model 1\ntype drawing\nname VIEWS_DRW\nnext-id " +
                       std::to_string(entities_.size() + 10) + "\n";
    for (std::size_t i = 0; i < entities_.size(); ++i)
      text += "entity " + std::to_string(i + 1) + " 1 background 0 default " + entities_[i] + "\n";
    return text + "end\nend drawing\n";
  }
  // View Setup: each view used by a box around it (wide enough for a phantom line 5 off
  // the part), the drawing scale typed after the first.
  std::string view_setup() const {
    std::string text = "menu YrlMenuBar YrlViewSetup\n";
    const double margin = 8 * scale_;
    bool first = true;
    for (int view = 0; view < 6; ++view) {
      if (!used_[view]) continue;
      const auto [x0, y0] = at(view, {0, 0, 0});
      const auto [x1, y1] = at(view, size_);
      text += std::string("radio yrlviewsetup RadioViewType ") + kViews[view].name +
              "\npress yrlviewsetup OrtViewPickBtn\nradio yrlselobj RadioSelType inside\npress yrlselobj Add\n"
              "mouse 1 " + num_10_digits(std::min(x0, x1) - margin) + " " + num_10_digits(std::min(y0, y1) - margin) + " 0\nbox " +
              num_10_digits(std::max(x0, x1) + margin) + " " + num_10_digits(std::max(y0, y1) + margin) + " 0\npress yrlselobj Close\n";
      if (first && scale_ != 1) text += "type yrlviewsetup OrtVScaleInput " + num_10_digits(scale_) + "\n";
      first = false;
    }
    return text + "press yrlviewsetup Close\n";
  }

 private:
  void use(int view) { used_[view] = true; }
  int add(const std::string& curve) {
    entities_.push_back(curve);
    return static_cast<int>(entities_.size());
  }

  Vec size_;
  double scale_;
  std::pair<double, double> place_[6];
  bool used_[6] = {};
  bool outlined_[6] = {};
  std::vector<std::string> entities_;
  std::map<std::tuple<int, int, double>, int> lines_;
};

std::string picks(const std::vector<int>& ids) {
  std::string text = "pick";
  for (std::size_t i = 0; i < ids.size(); ++i) text += (i ? " + 77 " : " 77 ") + std::to_string(ids[i]);
  return text + "\n";
}

struct Check {
  Vec at;
  bool inside;
};

// A road: the scenario and what the part must be.
struct ViewRoad {
  std::string name;
  std::string scenario;
  std::string part;
  double volume = 0;
  Vec box_min{0, 0, 0}, box_max{0, 0, 0};
  std::vector<Check> checks;
  // A datum plane the road makes: the axis it is square to and where along it.
  std::vector<std::pair<int, double>> planes;
};

void PrintTo(const ViewRoad& road, std::ostream* out) { *out << road.name; }

std::string checks_text(const ViewRoad& road) {
  std::string text;
  for (const Check& c : road.checks)
    text += std::string(c.inside ? "inside " : "outside ") + road.part + " " + num_10_digits(c.at[0]) + " " + num_10_digits(c.at[1]) + " " +
            num_10_digits(c.at[2]) + "\n";
  return text;
}

// A model point from its coordinates along three axes.
Vec point(int a, double va, int b, double vb, int c, double vc) {
  Vec p{0, 0, 0};
  p[a] = va, p[b] = vb, p[c] = vc;
  return p;
}

const char* const kPartSetup =
    "menu YrlMenuBar YrlPartSetup\ntype yrlnewpart PartNameInput VIEWS none\npress yrlnewpart OK\n"
    "menu YrlMenuBar YrlPartSetup\npress yrlpartsetup OK\n";

// ---- The block: a protrusion, a cut and a hole ----------------------------------------

// A block 40 x 20 x 30 built from the profile view's outline, a notch 6 x 4 through it at
// the outline's far corner (largest coordinates); a pocket 6 x 5 cut into it from a face
// of another view; a hole of radius 2.5. Each feature takes the axes of its profile view
// (a along the view's x, b along its y, n its depth); the three lie apart whichever views
// they are drawn in.
const Vec kBlock{40, 20, 30};

// How a feature's depth is given.
enum class Depth {
  until_far,      // sketched on the near face (n 0), Until a line where it ends
  until_near,     // sketched on the far face, Until a line nearer the origin
  until_face,     // a cut sketched on the far face, Until the near face (found there)
  blind,          // sketched on the near face, the depth typed
  all,            // a cut or hole sketched on the near face, through all
};
const char* depth_name(Depth d) {
  switch (d) {
    case Depth::until_far: return "UntilFar";
    case Depth::until_near: return "UntilNear";
    case Depth::until_face: return "UntilFace";
    case Depth::blind: return "Blind";
    case Depth::all: return "All";
  }
  return "";
}

// A profile view and a view that shows its plane edge-on.
struct Pair {
  int profile;
  int line;
};
std::vector<Pair> view_pairs() {
  std::vector<Pair> pairs;
  for (int p = 0; p < 6; ++p)
    for (int l = 0; l < 6; ++l)
      if (shows_edge_on(l, depth_axis(p))) pairs.push_back({p, l});
  return pairs;
}

struct BlockCase {
  bool third_angle;
  Pair base, cut, hole;
  Depth base_depth, cut_depth, hole_depth;
  double scale = 1;
};

// The name's mark of a drawing scale other than 1.
std::string scale_name(double scale) { return scale == 1 ? "" : "_Scale" + std::to_string(static_cast<int>(scale * 100)); }

// The wizard's depth page for a feature along axis n whose material runs from lo to hi,
// after its sketch-plane page: the plane line and the depth.
std::string sheet_plane_and_depth(ViewSheet& sheet, int line_view, int n, Depth depth, double lo, double hi, double full) {
  const double plane = depth == Depth::until_near || depth == Depth::until_face ? full : 0;
  std::string text = "press yrlfeatdlg skt_plane_btn\npick 77 " + std::to_string(sheet.plane_line(line_view, n, plane)) +
                     "\npress yrlfeatdlg next_btn\n";
  switch (depth) {
    case Depth::until_far:
      return text + "option yrlfeatdlg depth_type_list Until\npress yrlfeatdlg depth_ref_btn\npick 77 " +
             std::to_string(sheet.plane_line(line_view, n, hi)) + "\n";
    case Depth::until_near:
    case Depth::until_face:
      return text + "option yrlfeatdlg depth_type_list Until\npress yrlfeatdlg depth_ref_btn\npick 77 " +
             std::to_string(sheet.plane_line(line_view, n, lo)) + "\n";
    case Depth::blind:
      return text + "option yrlfeatdlg depth_type_list Blind\ntype yrlfeatdlg depth_val_txt " + num_10_digits(hi - lo) + "\n";
    case Depth::all:
      return text + "option yrlfeatdlg depth_type_list All\n";
  }
  return text;
}

// Where a feature of depth kind d along an axis of length full runs (its range).
std::pair<double, double> feature_range(Depth d, double depth, double full) {
  switch (d) {
    case Depth::until_far:
    case Depth::blind: return {0, depth};
    case Depth::until_near: return {full - depth, full};
    case Depth::until_face:
    case Depth::all: return {0, full};
  }
  return {0, full};
}

// The block with its notch drawn in view v (its outline, less its far corner): the
// profile's ids; the block's volume, and the checks of the notch's walls and of the box's
// faces (0.5 in and out, at a place no feature reaches), into road.
std::vector<int> notched_block(ViewSheet& sheet, int v, ViewRoad& road) {
  const int a = axis_of(kViews[v].right), b = axis_of(kViews[v].up), n = depth_axis(v);
  const double A = kBlock[a], B = kBlock[b], N = kBlock[n];
  const std::vector<int> ids =
      sheet.outline(v, {point(a, 0, b, 0, n, 0), point(a, A, b, 0, n, 0), point(a, A, b, B - 4, n, 0),
                        point(a, A - 6, b, B - 4, n, 0), point(a, A - 6, b, B, n, 0), point(a, 0, b, B, n, 0)});
  sheet.edge_is(v, b, 0, ids[0]);
  sheet.edge_is(v, a, A, ids[1]);
  sheet.edge_is(v, b, B, ids[4]);
  sheet.edge_is(v, a, 0, ids[5]);
  road.volume = kBlock[0] * kBlock[1] * kBlock[2] - 6 * 4 * N;
  const double mid = N / 2;
  road.checks.push_back({point(a, A - 6.5, b, B - 2, n, mid), true});  // the notch's walls
  road.checks.push_back({point(a, A - 5.5, b, B - 2, n, mid), false});
  road.checks.push_back({point(a, A - 3, b, B - 4.5, n, mid), true});
  road.checks.push_back({point(a, A - 3, b, B - 3.5, n, mid), false});
  road.checks.push_back({point(a, A - 3, b, B - 3.5, n, 0.5), false});  // through the whole depth
  road.checks.push_back({point(a, A - 3, b, B - 3.5, n, N - 0.5), false});
  for (int k = 0; k < 3; ++k) {
    for (bool far : {false, true}) {
      Vec in{2, 1.5, 20}, out{2, 1.5, 20};
      in[k] = far ? kBlock[k] - 0.5 : 0.5;
      out[k] = far ? kBlock[k] + 0.5 : -0.5;
      road.checks.push_back({in, true});
      road.checks.push_back({out, false});
    }
  }
  road.box_max = kBlock;
  return ids;
}

// A protrusion's first pages: its profile picked singly, on to the sketch plane's page.
std::string protrusion_picks(const std::vector<int>& ids) {
  return "menu YrlFeatMenuBar YrlFProtrusion\npress yrlfeatdlg next_btn\npress yrlfeatdlg sketch_btn\n"
         "radio yrlselobj RadioSelType single\npress yrlselobj Add\n" +
         picks(ids) + "press yrlselobj Close\npress yrlfeatdlg next_btn\n";
}

ViewRoad view_block_road(const BlockCase& c) {
  ViewRoad road;
  road.part = "VIEWS";
  road.name = std::string(c.third_angle ? "Third" : "First") + "_Block" + kViews[c.base.profile].name +
              kViews[c.base.line].name + depth_name(c.base_depth) + "_Cut" + kViews[c.cut.profile].name +
              kViews[c.cut.line].name + depth_name(c.cut_depth) + "_Hole" + kViews[c.hole.profile].name +
              kViews[c.hole.line].name + depth_name(c.hole_depth) + scale_name(c.scale);
  ViewSheet sheet(kBlock, c.third_angle, c.scale);
  std::string features;

  const int n = depth_axis(c.base.profile);
  features += protrusion_picks(notched_block(sheet, c.base.profile, road)) +
              sheet_plane_and_depth(sheet, c.base.line, n, c.base_depth, 0, kBlock[n], kBlock[n]) + "press yrlfeatdlg ok_btn\n";

  // The pocket: a 6 x 5 rectangle at (6..12, 3..8) of its view, 8 deep (or through).
  {
    const int v = c.cut.profile, a = axis_of(kViews[v].right), b = axis_of(kViews[v].up), n = depth_axis(v);
    const double N = kBlock[n];
    const std::vector<int> ids = sheet.outline(
        v, {point(a, 6, b, 3, n, 0), point(a, 12, b, 3, n, 0), point(a, 12, b, 8, n, 0), point(a, 6, b, 8, n, 0)});
    const auto [lo, hi] = feature_range(c.cut_depth, 8, N);
    features += "menu YrlFeatMenuBar YrlFProtrusion\npress yrlfeatdlg ftype_btn\npress yrlfeatdlg next_btn\n"
                "press yrlfeatdlg sketch_btn\nradio yrlselobj RadioSelType single\npress yrlselobj Add\n" +
                picks(ids) + "press yrlselobj Close\npress yrlfeatdlg next_btn\n" +
                sheet_plane_and_depth(sheet, c.cut.line, n, c.cut_depth, lo, hi, N) + "press yrlfeatdlg ok_btn\n";
    road.volume -= 6 * 5 * (hi - lo);
    const double mid = (lo + hi) / 2;
    road.checks.push_back({point(a, 5.5, b, 5.5, n, mid), true});  // its four walls
    road.checks.push_back({point(a, 6.5, b, 5.5, n, mid), false});
    road.checks.push_back({point(a, 12.5, b, 5.5, n, mid), true});
    road.checks.push_back({point(a, 11.5, b, 5.5, n, mid), false});
    road.checks.push_back({point(a, 9, b, 2.5, n, mid), true});
    road.checks.push_back({point(a, 9, b, 3.5, n, mid), false});
    road.checks.push_back({point(a, 9, b, 8.5, n, mid), true});
    road.checks.push_back({point(a, 9, b, 7.5, n, mid), false});
    for (double end : {lo, hi}) {  // its floor, or the face it opens on
      const bool open = end == 0 || end == N;
      const double step = end == lo ? 0.5 : -0.5;
      road.checks.push_back({point(a, 9, b, 5.5, n, end + step), false});
      if (!open) road.checks.push_back({point(a, 9, b, 5.5, n, end - step), true});
    }
  }

  // The hole: radius 2.5, its centre at (24, 16) in a view seen along y, (24, 12) along
  // z and (18, 12) along x; 10 deep (or through).
  {
    const int v = c.hole.profile, a = axis_of(kViews[v].right), b = axis_of(kViews[v].up), n = depth_axis(v);
    const double N = kBlock[n];
    const double ca = n == 0 ? 18 : 24, cb = n == 1 ? 16 : 12;
    const int circle = sheet.circle(v, point(a, ca, b, cb, n, 0), 2.5);
    const auto [lo, hi] = feature_range(c.hole_depth, 10, N);
    features += "menu YrlFeatMenuBar YrlFSHole\npress yrlfeatdlg next_btn\npress yrlfeatdlg hole_prf_btn\npick 77 " +
                std::to_string(circle) + "\npress yrlfeatdlg next_btn\n" +
                sheet_plane_and_depth(sheet, c.hole.line, n, c.hole_depth, lo, hi, N) + "press yrlfeatdlg ok_btn\n";
    road.volume -= yrltest::kPi * 2.5 * 2.5 * (hi - lo);
    const double mid = (lo + hi) / 2;
    road.checks.push_back({point(a, ca, b, cb, n, mid), false});  // its axis, and its wall each way
    for (int side : {-1, 1}) {
      road.checks.push_back({point(a, ca + side * 3, b, cb, n, mid), true});
      road.checks.push_back({point(a, ca + side * 2, b, cb, n, mid), false});
      road.checks.push_back({point(a, ca, b, cb + side * 3, n, mid), true});
      road.checks.push_back({point(a, ca, b, cb + side * 2, n, mid), false});
    }
    for (double end : {lo, hi}) {
      const bool open = end == 0 || end == N;
      const double step = end == lo ? 0.5 : -0.5;
      road.checks.push_back({point(a, ca, b, cb, n, end + step), false});
      if (!open) road.checks.push_back({point(a, ca, b, cb, n, end - step), true});
    }
  }

  sheet.box_outlines();
  road.scenario = sheet.drawing() + sheet.view_setup() + kPartSetup + features;
  return road;
}

// Every pair of views for each feature, in both projections: the n-th road takes the
// n-th pair for its block and pairs further on for its cut and hole, and each feature's
// depth kinds in turn, so every pair meets every feature and projection, and each depth
// kind many pairs.
std::vector<ViewRoad> block_roads(double scale = 1) {
  const std::vector<Pair> pairs = view_pairs();
  const Depth base[] = {Depth::until_far, Depth::until_near, Depth::blind};
  const Depth cut[] = {Depth::until_near, Depth::until_face, Depth::all, Depth::blind, Depth::until_far};
  const Depth hole[] = {Depth::all, Depth::blind};
  std::vector<ViewRoad> roads;
  const int n = static_cast<int>(pairs.size());
  for (int third = 0; third < 2; ++third) {
    for (int i = 0; i < n; ++i) {
      BlockCase c;
      c.third_angle = third != 0;
      c.base = pairs[i];
      c.cut = pairs[(i + 7) % n];
      c.hole = pairs[(i + 13) % n];
      c.base_depth = base[(i + third) % 3];
      c.cut_depth = cut[(i + 2 * third) % 5];
      c.hole_depth = hole[(i + third) % 2];
      c.scale = scale;
      // At another scale, the roads whose block is drawn in BOTTOM, REAR or LEFT.
      if (scale != 1 && c.base.profile < BOTTOM) continue;
      roads.push_back(view_block_road(c));
    }
  }
  return roads;
}

// A drawing of one view: the block drawn in it alone, its depth typed. The view's own
// datum plane (TOP's for BOTTOM, FRONT's for REAR, RIGHT's for LEFT) is the sketch plane,
// the part's face the view sees nearest the origin, and the block runs from it into the
// part.
ViewRoad single_view_road(int view, double scale = 1) {
  ViewRoad road;
  road.part = "VIEWS";
  road.name = std::string("Single_") + kViews[view].name + scale_name(scale);
  ViewSheet sheet(kBlock, true, scale);
  const int n = depth_axis(view);
  const std::string features = protrusion_picks(notched_block(sheet, view, road)) +
                               "press yrlfeatdlg next_btn\noption yrlfeatdlg depth_type_list Blind\n"
                               "type yrlfeatdlg depth_val_txt " + num_10_digits(kBlock[n]) + "\npress yrlfeatdlg ok_btn\n";
  road.scenario = sheet.drawing() + sheet.view_setup() + kPartSetup + features;
  return road;
}

// ---- A revolve -------------------------------------------------------------------------

// A stepped shaft turned about an axis along the profile view's y (b): radius 8 up to b 6,
// radius 4 up to b 12, its axis at a 8, n 8. The profile is its outline's half on the
// larger a, with the edge on the axis; the sketch plane (n 8, through the axis) is a
// centre line of another view, or a circle of a view that sees the axis end-on.
struct RevolveCase {
  bool third_angle;
  int profile;
  int plane_view;
  bool by_circle;
  double scale = 1;
};

ViewRoad revolve_road(const RevolveCase& c) {
  ViewRoad road;
  road.part = "VIEWS";
  const int v = c.profile, a = axis_of(kViews[v].right), b = axis_of(kViews[v].up), n = depth_axis(v);
  road.name = std::string(c.third_angle ? "Third" : "First") + "_Revolve" + kViews[v].name +
              kViews[c.plane_view].name + (c.by_circle ? "Circle" : "Line") + scale_name(c.scale);
  const Vec size = point(a, 16, b, 12, n, 16);
  ViewSheet sheet(size, c.third_angle, c.scale);
  // The profile view: both halves, the profile's the one on the larger a.
  const std::vector<int> half = sheet.outline(v, {point(a, 8, b, 0, n, 8), point(a, 16, b, 0, n, 8),
                                                  point(a, 16, b, 6, n, 8), point(a, 12, b, 6, n, 8),
                                                  point(a, 12, b, 12, n, 8), point(a, 8, b, 12, n, 8)});
  for (const auto& [p, q] : std::vector<std::pair<Vec, Vec>>{{point(a, 8, b, 0, n, 8), point(a, 0, b, 0, n, 8)},
                                                             {point(a, 0, b, 0, n, 8), point(a, 0, b, 6, n, 8)},
                                                             {point(a, 0, b, 6, n, 8), point(a, 4, b, 6, n, 8)},
                                                             {point(a, 4, b, 6, n, 8), point(a, 4, b, 12, n, 8)},
                                                             {point(a, 4, b, 12, n, 8), point(a, 8, b, 12, n, 8)}})
    sheet.line(v, p, q);
  const int axis = sheet.line(v, point(a, 8, b, 0, n, 8), point(a, 8, b, 12, n, 8), "centre");
  sheet.outlined(v);
  // The sketch plane's view: one along the axis shows the shaft's two circles, one
  // across it the shaft's side; either draws the plane through the axis as a centre line.
  const int pv = c.plane_view;
  const bool along_axis = depth_axis(pv) == b;
  int plane = along_axis ? sheet.line(pv, point(a, 0, b, 0, n, 8), point(a, 16, b, 0, n, 8), "centre")
                         : sheet.line(pv, point(a, 0, b, 0, n, 8), point(a, 0, b, 12, n, 8), "centre");
  if (along_axis) {
    const int outer = sheet.circle(pv, point(a, 8, b, 0, n, 8), 8);
    sheet.circle(pv, point(a, 8, b, 0, n, 8), 4);
    sheet.outlined(pv);
    if (c.by_circle) plane = outer;
  }
  sheet.box_outlines();
  road.scenario = sheet.drawing() + sheet.view_setup() + kPartSetup +
                  "menu YrlFeatMenuBar YrlFRevolve\npress yrlfeatdlg next_btn\npress yrlfeatdlg rev_axis_btn\npick 77 " +
                  std::to_string(axis) +
                  "\npress yrlfeatdlg next_btn\npress yrlfeatdlg sketch_btn\nradio yrlselobj RadioSelType single\n"
                  "press yrlselobj Add\n" +
                  picks(half) + "press yrlselobj Close\npress yrlfeatdlg next_btn\npress yrlfeatdlg skt_plane_btn\npick 77 " +
                  std::to_string(plane) +
                  "\npress yrlfeatdlg next_btn\noption yrlfeatdlg angle_val_list Angle360\npress yrlfeatdlg ok_btn\n";
  road.volume = yrltest::kPi * (64 * 6 + 16 * 6);
  road.box_max = size;
  // Round the axis (a 8, n 8): the flange 0.5 in from and past its rim, the hub the same,
  // along a and along n both ways; the ends.
  for (int side : {-1, 1}) {
    for (int along : {a, n}) {
      const int other = along == a ? n : a;
      auto at = [&](double radius, double height) {
        Vec p{0, 0, 0};
        p[along] = 8 + side * radius, p[other] = 8, p[b] = height;
        return p;
      };
      road.checks.push_back({at(7.5, 3), true});
      road.checks.push_back({at(8.5, 3), false});
      road.checks.push_back({at(3.5, 9), true});
      road.checks.push_back({at(4.5, 9), false});
      road.checks.push_back({at(6, 5.5), true});
      road.checks.push_back({at(6, 6.5), false});
    }
  }
  road.checks.push_back({point(a, 8, b, 0.5, n, 8), true});
  road.checks.push_back({point(a, 8, b, -0.5, n, 8), false});
  road.checks.push_back({point(a, 8, b, 11.5, n, 8), true});
  road.checks.push_back({point(a, 8, b, 12.5, n, 8), false});
  return road;
}

std::vector<ViewRoad> revolve_roads(double scale = 1) {
  std::vector<ViewRoad> roads;
  int i = 0;
  for (int v = scale == 1 ? 0 : BOTTOM; v < 6; ++v) {
    const int b = axis_of(kViews[v].up), n = depth_axis(v);
    for (int pv = 0; pv < 6; ++pv) {
      if (!shows_edge_on(pv, n)) continue;
      // A line in every view that shows the plane, in either projection by turns; a
      // circle in the views along the axis, in both.
      roads.push_back(revolve_road({i++ % 2 == 0, v, pv, false, scale}));
      if (depth_axis(pv) == b)
        for (bool third : {false, true}) roads.push_back(revolve_road({third, v, pv, true, scale}));
    }
  }
  return roads;
}

// ---- Datum planes ------------------------------------------------------------------------

// Datum planes from lines of one view: a vertical line at 14 along the view's x axis, a
// horizontal one at 6 along its y axis (model coordinates), and a phantom line 5 off the
// part on the origin's side, each where the line is: a line past the origin stands for
// a plane there, not for one as far on the part's side.
ViewRoad datum_road(int view, bool third_angle, double scale = 1) {
  ViewRoad road;
  road.part = "VIEWS";
  road.name = std::string(third_angle ? "Third" : "First") + "_Datum" + kViews[view].name + scale_name(scale);
  ViewSheet sheet(kBlock, third_angle, scale);
  const int a = axis_of(kViews[view].right), b = axis_of(kViews[view].up);
  std::string features;
  for (const auto& [axis, value] :
       {std::pair<int, double>{a, 14}, std::pair<int, double>{b, 6}, std::pair<int, double>{a, -5}}) {
    features += "menu YrlFeatMenuBar YrlFDPlane\npress yrlfeatdlg next_btn\npress yrlfeatdlg plane_ref_btn\npick 77 " +
                std::to_string(sheet.plane_line(view, axis, value)) + "\npress yrlfeatdlg ok_btn\n";
    road.planes.push_back({axis, value});
  }
  sheet.box_outlines();
  road.scenario = sheet.drawing() + sheet.view_setup() + kPartSetup + features;
  return road;
}

std::vector<ViewRoad> datum_roads() {
  std::vector<ViewRoad> roads;
  for (bool third : {false, true})
    for (int view = 0; view < 6; ++view) roads.push_back(datum_road(view, third));
  return roads;
}

// ---- The test ----------------------------------------------------------------------------

class ViewRoads : public yrltest::AppTest, public ::testing::WithParamInterface<ViewRoad> {
 protected:
  void TearDown() override {
    yrlhost::script_take_failures();  // the run's own failures were judged from its report
    AppTest::TearDown();
  }
};

TEST_P(ViewRoads, BuildsThePartDrawn) {
  const ViewRoad& road = GetParam();
  ASSERT_EQ(start_app(), 0);
  const std::string text = road.scenario + checks_text(road);
  yrltest::TempDir temp;
  int code = -1;
  const std::string report = yrltest::run_scenario_text(text, temp.file("road.drw"), code);
  EXPECT_EQ(code, 0) << report;
  EXPECT_NE(report.find("\nscript failures: 0\n"), std::string::npos) << text << report;
  VynMdl part = yrlhost::host_model_find(yrlhost::model_type_part, road.part);
  ASSERT_NE(part, nullptr) << report;
  const yrlhost::StoredModel* model = yrlhost::stored_model(part);
  if (road.planes.empty()) {
    const yrlhost::geom::SolidSummary s = yrlhost::geom::solid_summary(model->solid);
    EXPECT_EQ(s.solids, 1);
    EXPECT_NEAR(s.volume, road.volume, 1e-6 * road.volume);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(s.box.min[k], road.box_min[k], 1e-6) << k;
      EXPECT_NEAR(s.box.max[k], road.box_max[k], 1e-6) << k;
    }
  }
  // Each datum plane the road made, in order after the template's: square to its axis,
  // where its line is.
  if (road.planes.empty()) return;
  std::vector<const yrlhost::StoredDatum*> made;
  for (const yrlhost::StoredDatum& d : model->datums)
    if (d.kind == yrlhost::DatumKind::plane && d.name != u"TOP" && d.name != u"FRONT" && d.name != u"RIGHT")
      made.push_back(&d);
  ASSERT_EQ(made.size(), road.planes.size()) << report;
  for (std::size_t i = 0; i < made.size(); ++i) {
    const auto& [axis, value] = road.planes[i];
    EXPECT_NEAR(std::fabs(made[i]->plane.normal[axis]), 1, 1e-9) << i;
    EXPECT_NEAR(made[i]->plane.origin[axis], value, 1e-6) << i;
  }
}

std::vector<ViewRoad> all_roads() {
  std::vector<ViewRoad> roads = block_roads();
  for (ViewRoad& r : revolve_roads()) roads.push_back(std::move(r));
  for (ViewRoad& r : datum_roads()) roads.push_back(std::move(r));
  for (int view = 0; view < 6; ++view) roads.push_back(single_view_road(view));
  // BOTTOM, REAR and LEFT drawn at 1:2: each view's origin, turn and axis must be read at
  // the drawing's scale as well.
  const double half = 0.5;
  for (ViewRoad& r : block_roads(half)) roads.push_back(std::move(r));
  for (ViewRoad& r : revolve_roads(half)) roads.push_back(std::move(r));
  for (int view = BOTTOM; view < 6; ++view) {
    roads.push_back(datum_road(view, true, half));
    roads.push_back(single_view_road(view, half));
  }
  return roads;
}

INSTANTIATE_TEST_SUITE_P(Matrix, ViewRoads, ::testing::ValuesIn(all_roads()),
                         [](const ::testing::TestParamInfo<ViewRoad>& info) { return info.param.name; });

}  // namespace

namespace {

// A section's cutting line drawn in BOTTOM: section_view.txt with its TOP read from below,
// the cutting line 5 in front of the back line (sheet y 105 over 100, BOTTOM's z running
// up); its block stands where TOP's did, x 0 to 10, y 0 to 5, z 5 to 15, as the road's own
// checks say. Fault: BOTTOM's line was read as TOP's, the cutting plane stood at z -5, and
// the block at z -5 to 5.
TEST_F(ViewRoads, ASectionsCuttingLineInBottom) {
  ASSERT_EQ(start_app(), 0);
  std::string text;
  ASSERT_TRUE(yrlhost::file_text_read(std::string(YRL_SCENARIO_DIR) + "/section_view.txt", text));
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"line 0 95 0 10 95 0", "line 0 105 0 10 105 0"},
                                 {"RadioViewType TOP", "RadioViewType BOTTOM"}}) {
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
  }
  yrltest::TempDir temp;
  int code = -1;
  const std::string report = yrltest::run_scenario_text(text, temp.file("road.drw"), code);
  EXPECT_EQ(code, 0) << report;
  EXPECT_NE(report.find("\nscript failures: 0\n"), std::string::npos) << report;
  EXPECT_NE(report.find("box (0, 0, 5) - (10, 5, 15)"), std::string::npos) << report;
}

}  // namespace

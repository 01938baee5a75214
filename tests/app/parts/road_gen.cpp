#include "tests/app/parts/road_gen.h"
#include "tests/support/angles.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cctype>
#include <functional>
#include <numeric>
#include <tuple>
#include <string>
#include <utility>
#include <vector>

namespace yrltest::road {
namespace {

// splitmix64: the same numbers on every machine, unlike the standard distributions.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  // A whole number from lo to hi.
  int between(int lo, int hi) { return lo + static_cast<int>(next() % static_cast<std::uint64_t>(hi - lo + 1)); }
  bool chance(int percent) { return between(1, 100) <= percent; }
  template <class T>
  const T& pick(const std::vector<T>& from) {
    return from[static_cast<std::size_t>(between(0, static_cast<int>(from.size()) - 1))];
  }
  template <class T>
  void shuffle(std::vector<T>& items) {
    for (std::size_t i = items.size(); i > 1; --i) std::swap(items[i - 1], items[next() % i]);
  }

 private:
  std::uint64_t state_;
};

// The length of (dx, dy) by sqrt, which IEEE rounds the same everywhere (hypot need not).
double length(double dx, double dy) { return std::sqrt(dx * dx + dy * dy); }

std::string num(double value) {
  if (value == 0) value = 0;  // no "-0" in a road
  char text[32];
  auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

// The views a drawing may hold. FRONT, TOP and RIGHT are slots: a drawing may show the
// part from the other side in each instead, as REAR, BOTTOM and LEFT.
enum View { front, top, right, section, aux, detail, title, view_count };
enum class Font { solid, hidden, centre, phantom };

// How the drawing is laid out: the projection (third angle: TOP above FRONT, RIGHT to its
// right, BOTTOM below, LEFT to its left; first angle the other way round) and which slots
// show the part from the other side.
struct Layout {
  bool first_angle = false;
  std::array<bool, 3> opposite{};  // front, top, right drawn as REAR, BOTTOM, LEFT
};

const char* view_name(const Layout& layout, View view) {
  static const char* const names[] = {"FRONT", "TOP", "RIGHT", "A_A", "AUX_A", "DET_A", "TITLE"};
  static const char* const opposite_names[] = {"REAR", "BOTTOM", "LEFT"};
  return view <= right && layout.opposite[view] ? opposite_names[view] : names[view];
}

struct Entity {
  View view = front;
  Font font = Font::solid;
  bool circle = false;
  int half = 0;                           // a half circle: 1 the right half, -1 the left
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // a line's (or half circle's) ends on the sheet
  double cx = 0, cy = 0, r = 0;           // a circle (or half circle) on the sheet
  int id = 0;
};

struct Note {
  double x = 0, y = 0;
  std::string text;
  int id = 0;
};

// A linear dimension between two entities (each as a whole), of a value in model units.
// Or a diameter dimension (type 4) of the circle a; or (host's format only) a linear one
// from the centre of the half circle a to the line b, which the known arc fault measures
// wrong. In DXF, text is the text it shows (empty: its value as a plain number), and a
// dimension in a block stands in a block of its own, defined at the part's size and
// inserted at the drawing's scale (its text then shows the measurement, <>).
struct Dimension {
  int type = 9;
  int a = -1, b = -1;
  double value = 0;
  double ax = 0, ay = 0, bx = 0, by = 0;  // the points it measures between, on the sheet
  int id = 0;
  std::string known;  // the class of known fault it exercises, if any
  std::string text;
  bool in_block = false;
};

// The drawing: each view placed on the sheet at the drawing scale as the layout puts it,
// entities given in the view's own model coordinates: FRONT and REAR (x, y), TOP and
// BOTTOM (x, z), RIGHT and LEFT (z, y). Each view shows the part as seen from its side:
// FRONT x right and y up, REAR x left, TOP x right and z down, BOTTOM z up, RIGHT z left,
// LEFT z right (the front of the part nearest FRONT in third angle).
class Sheet {
 public:
  Sheet() = default;
  Sheet(double scale, double width, double height, double depth, double ox, double oy, double gap, Layout layout)
      : k_(scale), w_(width), d_(depth), layout_(layout), fx_(ox), fy_(oy) {
    // TOP above FRONT in third angle, BOTTOM in first; RIGHT to its right in third angle,
    // LEFT in first.
    const bool above = layout.opposite[top] == layout.first_angle;
    ty_ = above ? oy + scale * height + gap : oy - gap - scale * depth;
    const bool to_the_right = layout.opposite[right] == layout.first_angle;
    rx_ = to_the_right ? ox + scale * width + gap : ox - gap - scale * depth;
  }
  // The sheet point of a view's model point.
  std::pair<double, double> at(View view, double a, double b) const {
    switch (view) {
      case front: return {fx_ + k_ * (layout_.opposite[front] ? w_ - a : a), fy_ + k_ * b};
      case top: return {fx_ + k_ * a, ty_ + k_ * (layout_.opposite[top] ? b : d_ - b)};
      case right: return {rx_ + k_ * (layout_.opposite[right] ? a : d_ - a), fy_ + k_ * b};
      case section: return {section_x_ + section_k_ * a, section_y_ - section_k_ * b};
      case aux: return {aux_x_ + k_ * (a * aux_u_[0] + b * aux_v_[0]), aux_y_ + k_ * (a * aux_u_[1] + b * aux_v_[1])};
      case detail: {
        // FRONT's point, magnified about the detail's own anchor.
        const auto p = at(front, a, b), o = at(front, detail_a_, detail_b_);
        return {detail_x_ + detail_f_ * (p.first - o.first), detail_y_ + detail_f_ * (p.second - o.second)};
      }
      default: return {a, b};
    }
  }
  // The sheet length of a model length in a view.
  double factor(View view) const { return view == section ? section_k_ : view == detail ? k_ * detail_f_ : k_; }
  int line(View view, Font font, double a0, double b0, double a1, double b1) {
    Entity e;
    e.view = view;
    e.font = font;
    std::tie(e.x0, e.y0) = at(view, a0, b0);
    std::tie(e.x1, e.y1) = at(view, a1, b1);
    entities.push_back(e);
    return static_cast<int>(entities.size()) - 1;
  }
  int circle(View view, Font font, double a, double b, double r) {
    Entity e;
    e.view = view;
    e.font = font;
    e.circle = true;
    std::tie(e.cx, e.cy) = at(view, a, b);
    e.r = factor(view) * r;
    entities.push_back(e);
    return static_cast<int>(entities.size()) - 1;
  }
  // The right (side 1) or left (side -1) half of a circle, counter-clockwise on the sheet
  // (in the view's own coordinates when side is not turned by the view).
  int half_circle(View view, Font font, double a, double b, double r, int side) {
    Entity e;
    e.view = view;
    e.font = font;
    e.half = side;
    std::tie(e.cx, e.cy) = at(view, a, b);
    e.r = factor(view) * r;
    e.x0 = e.x1 = e.cx;
    e.y0 = e.cy - side * e.r;
    e.y1 = e.cy + side * e.r;
    entities.push_back(e);
    return static_cast<int>(entities.size()) - 1;
  }
  // A closed outline through the points, one line each side; the handles in order.
  std::vector<int> outline(View view, const std::vector<std::pair<double, double>>& points, Font font = Font::solid) {
    std::vector<int> handles;
    for (std::size_t i = 0; i < points.size(); ++i) {
      const auto& p = points[i];
      const auto& q = points[(i + 1) % points.size()];
      handles.push_back(line(view, font, p.first, p.second, q.first, q.second));
    }
    return handles;
  }
  // A centre line across a circle in each direction, overshoot past it on the sheet.
  void centre_cross(View view, double a, double b, double r, double overshoot) {
    const double o = overshoot / factor(view);
    line(view, Font::centre, a - r - o, b, a + r + o, b);
    line(view, Font::centre, a, b - r - o, a, b + r + o);
  }
  // A line turned round: drawn from its other end.
  void reverse(int handle) {
    Entity& e = entities[static_cast<std::size_t>(handle)];
    std::swap(e.x0, e.x1);
    std::swap(e.y0, e.y1);
  }
  double scale() const { return k_; }
  const Layout& layout() const { return layout_; }
  // Whether the slot view shows the part from the other side (REAR, BOTTOM, LEFT).
  bool opposite(View view) const { return view <= right && layout_.opposite[view]; }
  const char* name(View view) const { return view_name(layout_, view); }

  // A section read as TOP (x to the right, z down from its upper edge), its upper left
  // corner at (x, y), drawn at factor times the drawing's scale.
  void section_place(double x, double y, double factor) {
    section_x_ = x;
    section_y_ = y;
    section_k_ = k_ * factor;
  }
  // An auxiliary view: a along u and b along v (unit sheet directions) from (x, y).
  void aux_place(double x, double y, std::pair<double, double> u, std::pair<double, double> v) {
    aux_x_ = x;
    aux_y_ = y;
    aux_u_ = {u.first, u.second};
    aux_v_ = {v.first, v.second};
  }
  // A detail of FRONT: its point (a, b) drawn at (x, y), everything magnified by factor.
  void detail_place(double x, double y, double a, double b, double factor) {
    detail_x_ = x;
    detail_y_ = y;
    detail_a_ = a;
    detail_b_ = b;
    detail_f_ = factor;
  }

  std::vector<Entity> entities;
  std::vector<Note> notes;
  std::vector<Dimension> dimensions;

 private:
  double k_ = 1, w_ = 1, d_ = 1;
  Layout layout_;
  double fx_ = 0, fy_ = 0, ty_ = 0, rx_ = 0;
  double section_x_ = 0, section_y_ = 0, section_k_ = 1;
  double aux_x_ = 0, aux_y_ = 0;
  std::array<double, 2> aux_u_{1, 0}, aux_v_{0, 1};
  double detail_x_ = 0, detail_y_ = 0, detail_a_ = 0, detail_b_ = 0, detail_f_ = 1;
};

struct Box2 {
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  void add(double x, double y) {
    x0 = std::min(x0, x);
    y0 = std::min(y0, y);
    x1 = std::max(x1, x);
    y1 = std::max(y1, y);
  }
  bool meets(const Box2& o, double margin) const {
    return x0 - margin < o.x1 && o.x0 < x1 + margin && y0 - margin < o.y1 && o.y0 < y1 + margin;
  }
};

Box2 entity_box(const Entity& e) {
  Box2 box;
  if (e.half) {
    box.add(e.cx, e.cy - e.r);
    box.add(e.cx + e.half * e.r, e.cy + e.r);
  } else if (e.circle) {
    box.add(e.cx - e.r, e.cy - e.r);
    box.add(e.cx + e.r, e.cy + e.r);
  } else {
    box.add(e.x0, e.y0);
    box.add(e.x1, e.y1);
  }
  return box;
}

Box2 handles_box(const Sheet& sheet, const std::vector<int>& handles) {
  Box2 box;
  for (int h : handles) {
    const Box2 b = entity_box(sheet.entities[static_cast<std::size_t>(h)]);
    box.add(b.x0, b.y0);
    box.add(b.x1, b.y1);
  }
  return box;
}

// The box of everything drawn so far.
Box2 sheet_box(const Sheet& sheet) {
  std::vector<int> every(sheet.entities.size());
  std::iota(every.begin(), every.end(), 0);
  return handles_box(sheet, every);
}

// The scenario under construction, and what the road is.
struct Writer {
  Rng& rng;
  Sheet& sheet;
  Road& road;
  std::vector<std::string> lines;

  void add(const std::string& line) { lines.push_back(line); }
  void way(const std::string& what) {
    if (std::find(road.ways.begin(), road.ways.end(), what) == road.ways.end()) road.ways.push_back(what);
  }
  void known(const std::string& what) {
    if (std::find(road.known.begin(), road.known.end(), what) == road.known.end()) road.known.push_back(what);
  }
  const Entity& entity(int handle) const { return sheet.entities[static_cast<std::size_t>(handle)]; }
  int id(int handle) const { return entity(handle).id; }
  // A feature's pick of entities of a view that shows the part from the other side.
  void uses(const std::vector<int>& handles) {
    for (int h : handles)
      if (sheet.opposite(entity(h).view)) known("65-opposite-views");
  }
  std::string picks(const std::vector<int>& handles) const {
    std::string text = "pick";
    for (std::size_t i = 0; i < handles.size(); ++i) text += (i ? " + 77 " : " 77 ") + std::to_string(id(handles[i]));
    return text;
  }
  void pick(int handle) { add("pick 77 " + std::to_string(id(handle))); }
  // A pick of a line at t along it from its first end (0.5: its middle), or without a
  // point for t below 0.
  void pick_along(int handle, double t) {
    if (t < 0) return pick(handle);
    const Entity& e = entity(handle);
    add("pick 77 " + std::to_string(e.id) + " 0 " + num(e.x0 + t * (e.x1 - e.x0)) + " " + num(e.y0 + t * (e.y1 - e.y0)) +
        " 0");
  }

  // The selection dialog, singly: the handles in a random order, in one or two picks.
  // The handles in the order picked.
  std::vector<int> select_single(std::vector<int> handles) {
    rng.shuffle(handles);
    add("radio yrlselobj RadioSelType single");
    std::size_t split = handles.size() > 1 && rng.chance(30) ? static_cast<std::size_t>(rng.between(1, static_cast<int>(handles.size()) - 1)) : handles.size();
    add("press yrlselobj Add");
    add(picks(std::vector<int>(handles.begin(), handles.begin() + static_cast<long>(split))));
    if (split < handles.size()) {
      add("press yrlselobj Add");
      add(picks(std::vector<int>(handles.begin() + static_cast<long>(split), handles.end())));
    }
    add("press yrlselobj Close");
    return handles;
  }
  // A box around the sheet box, margin beyond it, dragged from a random corner.
  void select_box(const Box2& box, double margin) {
    add("radio yrlselobj RadioSelType inside");
    add("press yrlselobj Add");
    double xs[2] = {box.x0 - margin, box.x1 + margin};
    double ys[2] = {box.y0 - margin, box.y1 + margin};
    const int cx = rng.between(0, 1), cy = rng.between(0, 1);
    add("mouse 1 " + num(xs[cx]) + " " + num(ys[cy]) + " 0");
    add("box " + num(xs[1 - cx]) + " " + num(ys[1 - cy]) + " 0");
    add("press yrlselobj Close");
  }
  // Chains: one pick of a random entity of each chain until every handle is taken, as the
  // application chains (ends within its tolerance, the lowest id where several meet, over
  // every entity of the drawing). A start whose chain runs past the handles is not taken;
  // what no chain takes alone is picked singly. The handles in the order they are taken.
  std::vector<int> select_chain(const std::vector<int>& handles) {
    add("radio yrlselobj RadioSelType chain");
    std::vector<int> order;
    std::vector<int> every(sheet.entities.size());
    std::iota(every.begin(), every.end(), 0);
    std::vector<int> left = handles;
    rng.shuffle(left);
    std::vector<int> single;
    while (!left.empty()) {
      const int start = left.front();
      std::vector<int> taken = chain_from(start, every);
      const bool inside = std::all_of(taken.begin(), taken.end(), [&](int h) {
        return std::find(handles.begin(), handles.end(), h) != handles.end();
      });
      if (!inside) {
        single.push_back(start);
        left.erase(left.begin());
        continue;
      }
      add("press yrlselobj Add");
      pick(start);
      order.insert(order.end(), taken.begin(), taken.end());
      std::erase_if(left, [&](int h) { return std::find(taken.begin(), taken.end(), h) != taken.end(); });
      std::erase_if(single, [&](int h) { return std::find(taken.begin(), taken.end(), h) != taken.end(); });
    }
    if (!single.empty()) {
      add("radio yrlselobj RadioSelType single");
      add("press yrlselobj Add");
      add(picks(single));
      order.insert(order.end(), single.begin(), single.end());
      way("chain-and-single");
    }
    add("press yrlselobj Close");
    return order;
  }
  // What a chain from start takes as the application grows it: at each step the lowest id
  // among the entities with an end at either open end, until the ends meet or none does.
  std::vector<int> chain_from(int start, const std::vector<int>& among) const {
    const double tolerance = 0.01;
    const Entity& picked = entity(start);
    std::vector<int> taken{start};
    if (picked.circle) return taken;
    std::pair<double, double> ends[2] = {{picked.x0, picked.y0}, {picked.x1, picked.y1}};
    auto near = [&](std::pair<double, double> a, double x, double y) {
      return length(a.first - x, a.second - y) < tolerance;
    };
    while (!near(ends[0], ends[1].first, ends[1].second)) {
      int best = -1;
      for (int h : among) {
        const Entity& e = entity(h);
        if (e.circle || std::find(taken.begin(), taken.end(), h) != taken.end()) continue;
        bool meets = false;
        for (const auto& end : ends) meets = meets || near(end, e.x0, e.y0) || near(end, e.x1, e.y1);
        if (meets && (best < 0 || id(h) < id(best))) best = h;
      }
      if (best < 0) break;
      const Entity& e = entity(best);
      // The app moves the chain's end first when the entity meets it, else its start.
      bool moved = false;
      for (int side : {1, 0}) {
        if (moved) break;
        if (near(ends[side], e.x0, e.y0)) ends[side] = {e.x1, e.y1}, moved = true;
        else if (near(ends[side], e.x1, e.y1)) ends[side] = {e.x0, e.y0}, moved = true;
      }
      taken.push_back(best);
    }
    return taken;
  }
};

// The reference corner of a view over the box of its edges (solid and hidden), and whether
// the corner taken from the first member's lower-left corner, folding only the others,
// differs from it for the first member of members (any member, with any_first): a view
// the known corner fault builds off. TOP and REAR take the upper-left corner, RIGHT the
// lower-right one, the others the lower-left one.
bool corner_depends_on_first_member(const Sheet& sheet, View view, const std::vector<int>& members, bool any_first) {
  std::vector<Box2> boxes;
  for (int h : members) {
    const Entity& e = sheet.entities[static_cast<std::size_t>(h)];
    if (e.font != Font::centre) boxes.push_back(entity_box(e));
  }
  if (boxes.empty()) return false;
  const std::string name = sheet.name(view);
  const bool x_small = name != "RIGHT", y_large = name == "TOP" || name == "REAR";
  auto fold = [&](std::size_t first_index) {
    double rx = boxes[first_index].x0, ry = boxes[first_index].y0;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      if (i == first_index) continue;
      for (double x : {boxes[i].x0, boxes[i].x1}) rx = x_small ? std::min(rx, x) : std::max(rx, x);
      for (double y : {boxes[i].y0, boxes[i].y1}) ry = y_large ? std::max(ry, y) : std::min(ry, y);
    }
    return std::make_pair(rx, ry);
  };
  Box2 all;
  for (const Box2& b : boxes) {
    all.add(b.x0, b.y0);
    all.add(b.x1, b.y1);
  }
  const std::pair<double, double> truth{x_small ? all.x0 : all.x1, y_large ? all.y1 : all.y0};
  if (!any_first) return fold(0) != truth;
  for (std::size_t i = 0; i < boxes.size(); ++i)
    if (fold(i) != truth) return true;
  return false;
}

// The sketch plane's page: one of the lines that show the plane edge-on, sometimes picked
// again in another view before going on.
int plane_page(Writer& w, const std::vector<int>& planes, bool symmetric = false) {
  w.add("press yrlfeatdlg skt_plane_btn");
  const int first = w.rng.pick(planes);
  w.pick(first);
  // A circle through a turned part's axis stands where it stands seen from either side.
  if (!symmetric) w.uses({first});
  if (planes.size() > 1 && w.rng.chance(25)) {
    int again = first;
    while (again == first) again = w.rng.pick(planes);
    w.add("press yrlfeatdlg skt_plane_btn");
    w.pick(again);
    if (!symmetric) w.uses({again});
    w.way("plane-repicked");
    w.add("press yrlfeatdlg next_btn");
    return again;
  }
  w.add("press yrlfeatdlg next_btn");
  return first;
}

// The depth page: Until a line where the feature ends (no face there yet, so Blind the
// distance) or Blind typed; flip turns a typed depth round (a pocket cut from the top, a
// feature sketched on its far face). The line of Until lies in the view of the sketch
// plane's line, plane. The Until line picked, or -1 for a typed depth.
int depth_page(Writer& w, int plane, std::vector<int> until, double blind, bool flip = false) {
  std::erase_if(until, [&](int h) { return w.entity(h).view != w.entity(plane).view; });
  if (!until.empty() && w.rng.chance(60)) {
    const int line = w.rng.pick(until);
    w.add("option yrlfeatdlg depth_type_list Until");
    w.add("press yrlfeatdlg depth_ref_btn");
    w.pick(line);
    w.uses({line});
    w.way("depth-until");
    return line;
  }
  w.add("option yrlfeatdlg depth_type_list Blind");
  w.add("type yrlfeatdlg depth_val_txt " + num(blind) + (w.rng.chance(50) ? " focusout" : ""));
  if (flip) w.add("press yrlfeatdlg depth_flip_btn");
  w.way("depth-typed");
  return -1;
}

// The sketch plane and the depth, a plane among planes and a depth line among until (the
// lines of the face where the feature ends); far: the planes show the face where the
// feature ends, the depth running back from there (a typed depth flipped). Now and then the
// sketch plane is picked again once the depth is set: back to its page, another line of
// the same face, on again. A depth line of another view than the new plane's is forgotten
// then, and picked again in the new plane's view. Whether the depth was typed, and whether
// the plane was picked again after it.
struct PlaneAndDepth {
  bool typed = false;
  bool plane_after_depth = false;
};

PlaneAndDepth plane_and_depth(Writer& w, const std::vector<int>& planes, const std::vector<int>& until, double blind,
                     bool flip = false, bool far = false) {
  if (far) w.way("plane-far");
  const int plane = plane_page(w, planes);
  const int line = depth_page(w, plane, until, blind, flip || far);
  if (planes.size() < 2 || !w.rng.chance(15)) return {line < 0, false};
  int again = plane;
  while (again == plane) again = w.rng.pick(planes);
  w.add("press yrlfeatdlg prev_btn");
  w.add("press yrlfeatdlg skt_plane_btn");
  w.pick(again);
  w.uses({again});
  w.add("press yrlfeatdlg next_btn");
  w.way("plane-after-depth");
  if (line < 0 || w.entity(line).view == w.entity(again).view) return {line < 0, true};
  std::vector<int> there = until;
  std::erase_if(there, [&](int h) { return w.entity(h).view != w.entity(again).view; });
  w.way("depth-forgotten");
  if (there.empty()) {
    w.add("option yrlfeatdlg depth_type_list Blind");
    w.add("type yrlfeatdlg depth_val_txt " + num(blind) + " focusout");
    if (flip || far) w.add("press yrlfeatdlg depth_flip_btn");
    return {true, true};
  }
  const int repicked = w.rng.pick(there);
  w.add("option yrlfeatdlg depth_type_list Until");
  w.add("press yrlfeatdlg depth_ref_btn");
  w.pick(repicked);
  w.uses({repicked});
  return {false, true};
}

// The profile page: the profile's entities singly, by chain, or (when box is not empty) by
// a box around them that takes only the part's visible edges.
void profile_page(Writer& w, const std::vector<int>& profile, const Box2* box, double margin, bool next = true) {
  w.add("press yrlfeatdlg sketch_btn");
  w.uses(profile);
  const int how = w.rng.between(0, box ? 2 : 1);
  if (how == 0) {
    w.select_single(profile);
    w.way("profile-single");
  } else if (how == 1) {
    w.select_chain(profile);
    w.way("profile-chain");
  } else {
    w.select_box(*box, margin);
    w.way("profile-box");
  }
  if (next) w.add("press yrlfeatdlg next_btn");
}

struct Build {
  Rng rng;
  Road road;
  Sheet sheet;
  Mutant move;
  std::array<std::vector<int>, view_count> members;
  std::vector<std::function<void(Writer&)>> features;
  int scale_a = -1, scale_b = -1;  // FRONT's left and right sides, which a dimension measures
  double scale_value = 0;
  int section_cut = -1;        // the section's cutting line, when the drawing has a section
  double section_factor = 1;   // the section's scale over the drawing's
  // An auxiliary view's sloping line and reference line, where the reference line is
  // picked (t along it; none: without a point) and the line of its plane in TOP, which
  // the road picks as the view's position now and then (-1: none).
  int aux_cut = -1, aux_reference = -1, aux_position = -1;
  double aux_pick = -1;
  // A detail view's reference line and position line, where each is picked, its scale.
  int detail_reference = -1, detail_position = -1;
  double detail_pick[2] = {-1, -1};
  double detail_factor = 1;

  // How far the mutant moves a feature along axis; counted as a move when it does.
  double shift(int axis) {
    if (move.axis != axis) return 0;
    ++road.moved;
    return move.by;
  }
};

void check(Road& road, double x, double y, double z, bool inside, const std::string& what) {
  road.checks.push_back({{x, y, z}, inside, what});
}

// Material on both sides of a wall: 0.5 in from it on the feature's side (void for a cut,
// material for a boss) and 0.5 out of it, along axis (0 x, 1 y, 2 z) at p, the wall's
// point, whose side step the feature lies towards (+1 or -1).
void wall_checks(Road& road, Point3 p, int axis, int step, bool cut, const std::string& what) {
  auto at = [&](double by) {
    Point3 q = p;
    (axis == 0 ? q.x : axis == 1 ? q.y : q.z) += by;
    return q;
  };
  const Point3 in = at(0.5 * step), out = at(-0.5 * step);
  check(road, in.x, in.y, in.z, !cut, what + ": just inside its wall");
  check(road, out.x, out.y, out.z, cut, what + ": just outside its wall");
}

enum class Cut { through_hole, blind_hole, slot, pocket, boss };

struct BlockFeature {
  Cut cut;
  double cx, cz;  // the centre in TOP
  double r;       // a hole's or the boss's radius
  double a, b;    // a slot's or pocket's half sizes along x and z
  double d;       // a blind hole's or pocket's depth, the boss's height
};

// A block W by H by D with a feature standing in each of its cells along x: a through hole,
// a blind hole, a slot or a pocket (profiles in TOP), or one boss on its top face. The
// views show the part from either side: TOP or BOTTOM (a feature on the top seen from
// below in hidden lines), FRONT or REAR, RIGHT or LEFT.
void block_family(Build& b, double W, double H, double D, int cells, bool step) {
  Sheet& s = b.sheet;
  Road& road = b.road;
  Rng& rng = b.rng;
  const bool from_below = s.opposite(top), from_left = s.opposite(right);
  const double overshoot = rng.between(2, 5);
  // The step: FRONT an L, high at the left up to x a, low (h1) at the right.
  const double a = step ? std::round(W * rng.between(35, 60) / 100.0) : W;
  const double h1 = step ? std::round(H * rng.between(35, 65) / 100.0) : H;
  std::vector<BlockFeature> cuts;
  bool boss_taken = step;
  const double x_from = step ? a : 0, cw = (W - x_from) / cells;
  for (int i = 0; i < cells; ++i) {
    const double cx = x_from + cw * (i + 0.5);
    const double h = step ? h1 : H;
    std::vector<Cut> kinds{Cut::through_hole, Cut::blind_hole, Cut::slot, Cut::pocket};
    if (!boss_taken) kinds.push_back(Cut::boss);
    if (step) kinds = {Cut::through_hole};
    BlockFeature f{rng.pick(kinds), cx, 0, 0, 0, 0, 0};
    const double room_x = cw / 2 - 2, room_z = D / 2 - 2;
    if (f.cut == Cut::slot || f.cut == Cut::pocket) {
      f.a = rng.between(2, static_cast<int>(std::floor(room_x)));
      f.b = rng.between(2, static_cast<int>(std::floor(room_z)));
    } else {
      f.r = rng.between(2, static_cast<int>(std::floor(std::min(room_x, room_z))));
    }
    const double half_z = f.r > 0 ? f.r : f.b;
    f.cz = D / 2 + rng.between(-static_cast<int>(room_z - half_z), static_cast<int>(room_z - half_z));
    if (f.cut == Cut::blind_hole || f.cut == Cut::pocket) f.d = rng.between(2, static_cast<int>(h) - 2);
    if (f.cut == Cut::boss) {
      f.d = rng.between(3, 10);
      boss_taken = true;
    }
    cuts.push_back(f);
  }
  // Where each feature is drawn: where it stands, unless the mutant moves it (along y its
  // floor or top, for the features that have one).
  std::vector<BlockFeature> drawn = cuts;
  for (BlockFeature& g : drawn) {
    g.cx += b.shift(0);
    g.cz += b.shift(2);
    if (g.cut == Cut::blind_hole || g.cut == Cut::pocket) g.d -= b.shift(1);
    if (g.cut == Cut::boss) g.d += b.shift(1);
  }
  const BlockFeature* boss = nullptr;
  for (const BlockFeature& g : drawn)
    if (g.cut == Cut::boss) boss = &g;
  const double top_h = boss ? H + boss->d : H;

  // FRONT: the outline (split where the boss stands on the top or at the step), the hidden
  // sides of holes, slots and pockets, centre lines of holes and boss.
  std::vector<std::pair<double, double>> front_points{{0, 0}, {W, 0}};
  if (step) {
    front_points.insert(front_points.end(), {{W, h1}, {a, h1}, {a, H}, {0, H}});
  } else if (boss) {
    front_points.insert(front_points.end(), {{W, H},
                                             {boss->cx + boss->r, H},
                                             {boss->cx + boss->r, top_h},
                                             {boss->cx - boss->r, top_h},
                                             {boss->cx - boss->r, H},
                                             {0, H}});
  } else {
    front_points.insert(front_points.end(), {{W, H}, {0, H}});
  }
  const std::vector<int> front_outline = s.outline(front, front_points);
  for (int h : front_outline) b.members[front].push_back(h);
  b.scale_a = front_outline.back();  // the left side, x 0
  b.scale_b = front_outline[1];      // the right side, x W
  b.scale_value = W;
  // The lines of FRONT (y 0, y H or the step's h1) where a TOP profile's plane or depth lies.
  std::vector<int> front_bottom{front_outline[0]}, front_top, front_boss_top;
  for (int h : front_outline) {
    const Entity& e = s.entities[static_cast<std::size_t>(h)];
    const double level_sheet = s.at(front, 0, step ? h1 : H).second;
    if (!e.circle && e.y0 == e.y1 && e.y0 == level_sheet) front_top.push_back(h);
    if (boss && e.y0 == e.y1 && e.y0 == s.at(front, 0, top_h).second) front_boss_top.push_back(h);
  }
  // TOP: the outline (with the step's edge), the features' circles and rectangles.
  const std::vector<int> top_outline = s.outline(top, {{0, 0}, {W, 0}, {W, D}, {0, D}});
  for (int h : top_outline) b.members[top].push_back(h);
  if (step) b.members[top].push_back(s.line(top, from_below ? Font::hidden : Font::solid, a, 0, a, D));
  // RIGHT: z 0 at its right edge; the outline (with the boss's bump, the step's edge).
  std::vector<std::pair<double, double>> right_points{{0, 0}, {D, 0}, {D, H}};
  if (boss) {
    right_points.insert(right_points.end(), {{boss->cz + boss->r, H},
                                             {boss->cz + boss->r, top_h},
                                             {boss->cz - boss->r, top_h},
                                             {boss->cz - boss->r, H}});
  }
  right_points.push_back({0, H});
  const std::vector<int> right_outline = s.outline(right, right_points);
  for (int h : right_outline) {
    b.members[right].push_back(h);
    const Entity& e = s.entities[static_cast<std::size_t>(h)];
    if (boss && e.y0 == e.y1 && e.y0 == s.at(right, 0, top_h).second) front_boss_top.push_back(h);
  }
  std::vector<int> right_bottom{right_outline[0]}, right_top;
  if (step) {
    // The low step's top, seen from the right; from the left the high step hides it.
    right_top.push_back(s.line(right, from_left ? Font::hidden : Font::solid, 0, h1, D, h1));
    b.members[right].push_back(right_top.back());
  } else {
    for (int h : right_outline) {
      const Entity& e = s.entities[static_cast<std::size_t>(h)];
      if (e.y0 == e.y1 && e.y0 == s.at(right, 0, H).second) right_top.push_back(h);
    }
  }

  double volume = step ? (W * h1 + a * (H - h1)) * D : W * H * D;
  road.box_min = {0, 0, 0};
  road.box_max = {W, H, D};
  for (const BlockFeature& f : cuts)
    if (f.cut == Cut::boss) road.box_max.y = H + f.d;
  check(road, 0.5, 0.5, 0.5, true, "block corner");
  check(road, W - 0.5, 0.5, D - 0.5, true, "block corner");
  check(road, 0.5, H - 0.5, D - 0.5, true, "block corner");
  check(road, W / 2, -0.5, D / 2, false, "under the block");
  check(road, W + 0.5, 0.5, D / 2, false, "beside the block");
  check(road, -0.5, 0.5, D / 2, false, "beside the block");
  check(road, 0.5, H - 0.5, D + 0.5, false, "before the block");
  check(road, 0.5, 0.5, -0.5, false, "behind the block");
  if (step) {
    check(road, a - 0.5, H - 0.5, D / 2, true, "high step");
    check(road, a + 0.5, h1 + 0.5, D / 2, false, "above the low step");
    check(road, W - 0.5, h1 - 0.5, D / 2, true, "low step");
  }

  // The base: its profile in TOP, FRONT (no boss) or RIGHT (no boss); now and then sketched
  // on its far face, the depth running back to the near one.
  const int base_view = step ? front : boss ? top : rng.pick(std::vector<int>{top, front, right});
  const bool far = rng.chance(25);
  std::vector<int> top_back, top_front, top_left, top_right, front_left, front_right, right_left, right_right;
  // The lines where the base starts and ends, seen edge-on in the other views.
  top_back = {top_outline[0]};    // z 0: TOP's upper line
  top_front = {top_outline[2]};   // z D
  top_left = {top_outline[3]};    // x 0
  top_right = {top_outline[1]};   // x W
  front_left = {front_outline.back()};
  front_right = {front_outline[1]};
  right_right = {right_outline.back()};  // z 0 at the right of RIGHT
  right_left = {right_outline[1]};       // z D
  const double margin = 1.0;
  b.features.push_back([=, &s](Writer& w) {
    w.add("menu YrlFeatMenuBar YrlFProtrusion");
    w.add("press yrlfeatdlg next_btn");
    std::vector<int> near, distant;
    if (base_view == top) {
      profile_page(w, top_outline, nullptr, 0);
      near = {front_bottom[0], right_bottom[0]};
      distant = front_top;
      distant.insert(distant.end(), right_top.begin(), right_top.end());
      w.way("base-top");
    } else {
      // FRONT's outline sketched on the back (z 0) through D, or RIGHT's on the left side
      // (x 0) through W; a box around it takes only the outline's solid lines.
      const bool in_front = base_view == front;
      const std::vector<int>& outline = in_front ? front_outline : right_outline;
      const Box2 box = handles_box(s, outline);
      profile_page(w, outline, &box, margin * s.scale() + 0.5);
      near = in_front ? std::vector<int>{top_back[0], right_right[0]} : std::vector<int>{top_left[0], front_left[0]};
      distant = in_front ? std::vector<int>{top_front[0], right_left[0]} : std::vector<int>{top_right[0], front_right[0]};
      w.way(in_front ? "base-front" : "base-right");
    }
    plane_and_depth(w, far ? distant : near, far ? near : distant, base_view == top ? H : base_view == front ? D : W,
                    false, far);
    w.add("press yrlfeatdlg ok_btn");
  });

  for (std::size_t i = 0; i < cuts.size(); ++i) {
    const BlockFeature& f = cuts[i];
    const BlockFeature& g = drawn[i];
    const double h = step ? h1 : H;
    const std::string which = "feature " + std::to_string(i + 1);
    if (f.cut == Cut::slot || f.cut == Cut::pocket) {
      // A slot with round ends (half circles of radius b) where it is long enough.
      const bool rounded = f.cut == Cut::slot && f.a >= f.b + 1 && rng.chance(50);
      const double e = rounded ? f.a - f.b : f.a;  // the straight sides' half length
      const Font font = f.cut == Cut::pocket && from_below ? Font::hidden : Font::solid;
      std::vector<int> rect;
      if (rounded) {
        rect = {s.line(top, font, g.cx - e, g.cz - g.b, g.cx + e, g.cz - g.b),
                s.half_circle(top, font, g.cx + e, g.cz, g.b, 1),
                s.line(top, font, g.cx + e, g.cz + g.b, g.cx - e, g.cz + g.b),
                s.half_circle(top, font, g.cx - e, g.cz, g.b, -1)};
      } else {
        rect = s.outline(top, {{g.cx - e, g.cz - g.b}, {g.cx + e, g.cz - g.b}, {g.cx + e, g.cz + g.b}, {g.cx - e, g.cz + g.b}},
                         font);
      }
      for (int r : rect) b.members[top].push_back(r);
      if (rounded) {
        // From the right end's centre to TOP's back side, across the half circle's ends:
        // the known arc fault's road.
        Dimension d;
        d.a = rect[1];
        d.b = top_outline[0];
        d.value = g.cz;
        d.ax = d.bx = s.entities[static_cast<std::size_t>(rect[1])].cx;
        d.ay = s.at(top, 0, g.cz).second;
        d.by = s.at(top, 0, 0).second;
        d.known = "57-calc-scale-arc";
        s.dimensions.push_back(d);
      }
      const double floor = f.cut == Cut::slot ? 0 : h - f.d;
      const double drawn_floor = f.cut == Cut::slot ? 0 : h - g.d;
      for (double x : {g.cx - g.a, g.cx + g.a})
        b.members[front].push_back(s.line(front, Font::hidden, x, drawn_floor, x, h));
      for (double z : {g.cz - g.b, g.cz + g.b})
        b.members[right].push_back(s.line(right, Font::hidden, z, drawn_floor, z, h));
      if (f.cut == Cut::pocket) {
        b.members[front].push_back(s.line(front, Font::hidden, g.cx - g.a, drawn_floor, g.cx + g.a, drawn_floor));
        b.members[right].push_back(s.line(right, Font::hidden, g.cz - g.b, drawn_floor, g.cz + g.b, drawn_floor));
      }
      volume -= (4 * e * f.b + (rounded ? yrltest::kPi * f.b * f.b : 0)) * (h - floor);
      const double mid = (floor + h) / 2;
      const std::string what = which + (f.cut == Cut::slot ? " (slot)" : " (pocket)");
      check(road, f.cx, mid, f.cz, false, what + ": its middle");
      wall_checks(road, {f.cx - f.a, mid, f.cz}, 0, 1, true, what);
      wall_checks(road, {f.cx + f.a, mid, f.cz}, 0, -1, true, what);
      wall_checks(road, {f.cx, mid, f.cz - f.b}, 2, 1, true, what);
      wall_checks(road, {f.cx, mid, f.cz + f.b}, 2, -1, true, what);
      check(road, f.cx + e - 0.5, mid, f.cz + f.b - 0.5, false, what + ": its corner");
      if (rounded) check(road, f.cx + f.a - 0.5, mid, f.cz + f.b - 0.5, true, what + ": beside its round end");
      if (f.cut == Cut::pocket) wall_checks(road, {f.cx, floor, f.cz}, 1, 1, true, what + " floor");
      const bool slot = f.cut == Cut::slot;
      const bool hidden = font != Font::solid;
      b.features.push_back([=, &s](Writer& w) {
        w.add("menu YrlFeatMenuBar YrlFProtrusion");
        w.add("press yrlfeatdlg ftype_btn");
        w.add("press yrlfeatdlg next_btn");
        const Box2 box = handles_box(s, rect);
        profile_page(w, rect, hidden ? nullptr : &box, 0.5 * s.scale());
        if (slot) {
          std::vector<int> planes = front_bottom;
          planes.push_back(right_bottom[0]);
          plane_page(w, planes);
          w.add("option yrlfeatdlg depth_type_list All");
          w.way(rounded ? "slot-rounded" : "slot");
        } else {
          std::vector<int> planes = front_top;
          planes.insert(planes.end(), right_top.begin(), right_top.end());
          plane_and_depth(w, planes, {}, g.d, true);
          w.way("pocket");
        }
        w.add("press yrlfeatdlg ok_btn");
      });
    } else if (f.cut == Cut::boss) {
      const int circle = s.circle(top, from_below ? Font::hidden : Font::solid, g.cx, g.cz, g.r);
      b.members[top].push_back(circle);
      volume += yrltest::kPi * f.r * f.r * f.d;
      const double mid = H + f.d / 2;
      const std::string what = which + " (boss)";
      check(road, f.cx, mid, f.cz, true, what + ": its axis");
      wall_checks(road, {f.cx - f.r, mid, f.cz}, 0, 1, false, what);
      wall_checks(road, {f.cx + f.r, mid, f.cz}, 0, -1, false, what);
      wall_checks(road, {f.cx, mid, f.cz - f.r}, 2, 1, false, what);
      wall_checks(road, {f.cx, mid, f.cz + f.r}, 2, -1, false, what);
      wall_checks(road, {f.cx, H + f.d, f.cz}, 1, -1, false, what + " top");
      const double height = g.d;
      // Now and then sketched on its top, Until the block's top or typed down from there.
      const bool far = rng.chance(25);
      b.features.push_back([=](Writer& w) {
        w.add("menu YrlFeatMenuBar YrlFProtrusion");
        w.add("press yrlfeatdlg next_btn");
        profile_page(w, {circle}, nullptr, 0);
        std::vector<int> block_top = front_top;
        block_top.insert(block_top.end(), right_top.begin(), right_top.end());
        const PlaneAndDepth road =
            plane_and_depth(w, far ? front_boss_top : block_top, far ? block_top : front_boss_top, height, false, far);
        // Typed from its top, it is built up from there first, apart from the part, and
        // flipped then: the known fault forgets the plane made for it with that build (a
        // plane picked again after it is made afresh).
        if (far && road.typed && !road.plane_after_depth) w.known("65-flip-after-failed-build");
        // Built down from its top Until the block, it has a face of its own there: the
        // known fault takes that for the plane picked again.
        if (far && !road.typed && road.plane_after_depth) w.known("65-repick-own-face");
        w.add("press yrlfeatdlg ok_btn");
        w.way("boss");
      });
    } else {
      const bool through = f.cut == Cut::through_hole;
      const double floor = through ? 0 : h - f.d;
      const double drawn_floor = through ? 0 : h - g.d;
      const int circle = s.circle(top, through || !from_below ? Font::solid : Font::hidden, g.cx, g.cz, g.r);
      b.members[top].push_back(circle);
      {
        Dimension d;
        d.type = 4;
        d.a = circle;
        d.value = 2 * f.r;
        const Entity& e = s.entities[static_cast<std::size_t>(circle)];
        d.ax = e.cx - e.r;
        d.bx = e.cx + e.r;
        d.ay = d.by = e.cy;
        s.dimensions.push_back(d);
      }
      for (double x : {g.cx - g.r, g.cx + g.r})
        b.members[front].push_back(s.line(front, Font::hidden, x, drawn_floor, x, h));
      for (double z : {g.cz - g.r, g.cz + g.r})
        b.members[right].push_back(s.line(right, Font::hidden, z, drawn_floor, z, h));
      if (!through) {
        b.members[front].push_back(s.line(front, Font::hidden, g.cx - g.r, drawn_floor, g.cx + g.r, drawn_floor));
        b.members[right].push_back(s.line(right, Font::hidden, g.cz - g.r, drawn_floor, g.cz + g.r, drawn_floor));
      }
      // Centre lines past the outline: the hole's axis in FRONT and RIGHT, a cross in TOP.
      const double o = overshoot / s.scale();
      b.members[front].push_back(s.line(front, Font::centre, g.cx, -o, g.cx, h + o));
      b.members[right].push_back(s.line(right, Font::centre, g.cz, -o, g.cz, h + o));
      const std::size_t before = s.entities.size();
      s.centre_cross(top, g.cx, g.cz, g.r, overshoot);
      for (std::size_t e = before; e < s.entities.size(); ++e) b.members[top].push_back(static_cast<int>(e));
      volume -= yrltest::kPi * f.r * f.r * (h - floor);
      const double mid = (floor + h) / 2;
      const std::string what = which + (through ? " (through hole)" : " (blind hole)");
      check(road, f.cx, mid, f.cz, false, what + ": its axis");
      wall_checks(road, {f.cx - f.r, mid, f.cz}, 0, 1, true, what);
      wall_checks(road, {f.cx + f.r, mid, f.cz}, 0, -1, true, what);
      wall_checks(road, {f.cx, mid, f.cz - f.r}, 2, 1, true, what);
      wall_checks(road, {f.cx, mid, f.cz + f.r}, 2, -1, true, what);
      if (!through) wall_checks(road, {f.cx, floor, f.cz}, 1, 1, true, what + " floor");
      const double hole_depth = g.d;
      std::vector<int> starts = front_top;
      starts.insert(starts.end(), right_top.begin(), right_top.end());
      if (through && rng.chance(30)) starts = {front_bottom[0], right_bottom[0]};
      b.features.push_back([=](Writer& w) {
        w.add("menu YrlFeatMenuBar YrlFSHole");
        w.add("press yrlfeatdlg next_btn");
        w.add("press yrlfeatdlg hole_prf_btn");
        w.pick(circle);
        w.uses({circle});
        w.add("press yrlfeatdlg next_btn");
        plane_page(w, starts);
        if (through) {
          w.add("option yrlfeatdlg depth_type_list All");
        } else {
          w.add("option yrlfeatdlg depth_type_list Blind");
          w.add("type yrlfeatdlg depth_val_txt " + num(hole_depth) + (w.rng.chance(50) ? " focusout" : ""));
        }
        w.add("press yrlfeatdlg ok_btn");
        w.way(through ? "through-hole" : "blind-hole");
      });
    }
  }
  road.volume = volume;
}

// A block W by H by D with a blind hole from its top whose depth shows only in the section
// A_A: FRONT's cutting line at y cut (solid from edge to edge, or phantom past the
// outline), the section seen from above (as TOP) at its own scale factor, the block's
// cross-section there and the hole's circle. The hole is cut from A_A on the plane through
// the cutting line, up through the top: H - cut deep.
void section_family(Build& b, double W, double H, double D, double factor) {
  Sheet& s = b.sheet;
  Road& road = b.road;
  Rng& rng = b.rng;
  const double cut = rng.between(2, static_cast<int>(H) - 2);
  const double r = rng.between(2, static_cast<int>(std::min(W, D) / 2) - 2);
  const double cx = rng.between(static_cast<int>(r) + 2, static_cast<int>(W - r) - 2);
  const double cz = rng.between(static_cast<int>(r) + 2, static_cast<int>(D - r) - 2);
  const double overshoot = rng.between(2, 5);
  // Where the hole is drawn, and the cutting line (its floor) with it.
  const double gx = cx + b.shift(0), gz = cz + b.shift(2), g_cut = cut + b.shift(1);
  const std::vector<int> front_outline = s.outline(front, {{0, 0}, {W, 0}, {W, H}, {0, H}});
  const std::vector<int> top_outline = s.outline(top, {{0, 0}, {W, 0}, {W, D}, {0, D}});
  const std::vector<int> right_outline = s.outline(right, {{0, 0}, {D, 0}, {D, H}, {0, H}});
  const bool phantom = rng.chance(50);
  const double o = phantom ? overshoot / s.scale() : 0;
  const int cutting = s.line(front, phantom ? Font::phantom : Font::solid, -o, g_cut, W + o, g_cut);
  b.members[front] = front_outline;
  b.members[front].push_back(cutting);
  b.members[top] = top_outline;
  // The hole from the top: seen from below, hidden.
  const int top_circle = s.circle(top, s.opposite(top) ? Font::hidden : Font::solid, gx, gz, r);
  b.members[top].push_back(top_circle);
  const std::size_t cross = s.entities.size();
  s.centre_cross(top, gx, gz, r, overshoot);
  for (std::size_t e = cross; e < s.entities.size(); ++e) b.members[top].push_back(static_cast<int>(e));
  b.members[right] = right_outline;
  for (double z : {gz - r, gz + r}) b.members[right].push_back(s.line(right, Font::hidden, z, g_cut, z, H));
  for (double x : {gx - r, gx + r}) b.members[front].push_back(s.line(front, Font::hidden, x, g_cut, x, H));
  // The section right of the views, its upper edge level with their top.
  const Box2 views = sheet_box(s);
  s.section_place(views.x1 + rng.between(16, 30), views.y1, factor);
  b.members[section] = s.outline(section, {{0, 0}, {W, 0}, {W, D}, {0, D}});
  const int hole = s.circle(section, Font::solid, gx, gz, r);
  b.members[section].push_back(hole);
  b.section_cut = cutting;
  b.section_factor = factor;
  b.scale_a = front_outline[3];
  b.scale_b = front_outline[1];
  b.scale_value = W;

  road.volume = W * H * D - yrltest::kPi * r * r * (H - cut);
  road.box_min = {0, 0, 0};
  road.box_max = {W, H, D};
  const double mid = (cut + H) / 2;
  check(road, 0.5, 0.5, 0.5, true, "block corner");
  check(road, W - 0.5, H - 0.5, D - 0.5, true, "block corner");
  check(road, W / 2, -0.5, D / 2, false, "under the block");
  check(road, cx, mid, cz, false, "the hole: its axis");
  wall_checks(road, {cx, cut, cz}, 1, 1, true, "the hole's floor");
  wall_checks(road, {cx - r, mid, cz}, 0, 1, true, "the hole");
  wall_checks(road, {cx + r, mid, cz}, 0, -1, true, "the hole");
  wall_checks(road, {cx, mid, cz - r}, 2, 1, true, "the hole");
  wall_checks(road, {cx, mid, cz + r}, 2, -1, true, "the hole");

  const int base_view = rng.pick(std::vector<int>{top, right});
  b.features.push_back([=, &s](Writer& w) {
    w.add("menu YrlFeatMenuBar YrlFProtrusion");
    w.add("press yrlfeatdlg next_btn");
    if (base_view == top) {
      profile_page(w, top_outline, nullptr, 0);
      plane_and_depth(w, {front_outline[0], right_outline[0]}, {front_outline[2], right_outline[2]}, H);
      w.way("base-top");
    } else {
      const Box2 box = handles_box(s, right_outline);
      profile_page(w, right_outline, &box, 0.5 * s.scale());
      plane_and_depth(w, {top_outline[3], front_outline[3]}, {top_outline[1], front_outline[1]}, W);
      w.way("base-right");
    }
    w.add("press yrlfeatdlg ok_btn");
  });
  b.features.push_back([=, &s](Writer& w) {
    w.add("menu YrlFeatMenuBar YrlFProtrusion");
    w.add("press yrlfeatdlg ftype_btn");
    w.add("press yrlfeatdlg next_btn");
    const Box2 box = handles_box(s, {hole});
    profile_page(w, {hole}, &box, 0.5 * s.scale());
    // The sketch plane is the cutting line's: its page is complete at once.
    w.add("press yrlfeatdlg next_btn");
    w.add("option yrlfeatdlg depth_type_list Blind");
    w.add("type yrlfeatdlg depth_val_txt " + num(H - cut) + (w.rng.chance(50) ? " focusout" : ""));
    w.add("press yrlfeatdlg ok_btn");
    w.way(phantom ? "section-cut-phantom" : "section-cut-solid");
  });
}

// A wedge W wide and D deep, H0 high at the left and H1 at the right, with a boss of t
// standing on its slope: the auxiliary view AUX_A, cut by FRONT's sloping line (drawn from
// either end), is projected square to the slope in the drawing's projection (beyond the
// slope in third angle, across FRONT in first), the slope's face seen from outside: u up
// the slope from its lower end, z across it, the part's front (z D) towards FRONT in
// both. It holds the face's outline and the boss's rectangle (u0 to u1, z0 to z1), one of
// the face's long edges (its back at z 0 or its front at z D) the view's reference line,
// picked at either end, in its middle or without a point. A reference line drawn past
// the face is refused: the part left is the wedge.
void aux_family(Build& b, double W, double H0, double H1, double D) {
  Sheet& s = b.sheet;
  Road& road = b.road;
  Rng& rng = b.rng;
  const double L = length(W, H0 - H1);
  const double ux = -W / L, uy = (H0 - H1) / L;  // up the slope
  const double nx = uy, ny = W / L;              // out of the slope
  // The boss off the face's middle either way, its sides at whole units.
  const double u0 = rng.between(1, static_cast<int>(L / 2) - 1), u1 = u0 + rng.between(2, static_cast<int>(L / 2) - 1);
  const double z0 = rng.between(1, static_cast<int>(D / 2) - 1), z1 = z0 + rng.between(2, static_cast<int>(D / 2) - 1);
  const double t = rng.between(2, 6);
  // Where the boss is drawn: moved up the slope (x), out of it (y), across it (z).
  const double du = b.shift(0), dt = b.shift(1), dz = b.shift(2);
  const double g_u0 = u0 + du, g_u1 = u1 + du, g_z0 = z0 + dz, g_z1 = z1 + dz, g_t = t + dt;
  const std::vector<int> front_outline = s.outline(front, {{0, 0}, {W, 0}, {W, H1}, {0, H0}});
  const std::vector<int> top_outline = s.outline(top, {{0, 0}, {W, 0}, {W, D}, {0, D}});
  b.members[front] = front_outline;
  b.members[top] = top_outline;
  const bool slope_down = rng.chance(50);  // the slope drawn from its upper end
  if (slope_down) {
    s.reverse(front_outline[2]);
    b.road.ways.push_back("aux-slope-drawn-down");
  }
  // The view: square to the slope on the sheet, far enough from it to stand clear of the
  // other views.
  const std::pair<double, double> foot = s.at(front, W, H1);
  const double k = s.scale();
  const bool first = s.layout().first_angle;
  const std::pair<double, double> along{ux, uy}, out{nx, ny};
  const Box2 others = sheet_box(s);
  double gap = rng.between(16, 30);
  auto view_box = [&](double g) {
    Box2 box;
    for (double u : {0.0, L})
      for (double z : {0.0, D}) {
        const double off = first ? -(g + k * z) : g + k * (D - z);
        box.add(foot.first + k * u * along.first + off * out.first, foot.second + k * u * along.second + off * out.second);
      }
    return box;
  };
  while (view_box(gap).meets(others, 8)) gap += 5;
  const double off0 = first ? -gap : gap + k * D;  // where z 0 stands out of the slope
  s.aux_place(foot.first + off0 * out.first, foot.second + off0 * out.second, along, {-out.first, -out.second});
  // The face's outline; its reference edge drawn past the face now and then: at its far
  // end, or at the end that is picked.
  const bool front_edge = rng.chance(50);
  const double ref_z = front_edge ? D : 0;
  const int past = rng.chance(20) ? rng.between(1, 2) : 0;
  const double over = past ? rng.between(2, 4) : 0;
  const int back_edge = s.line(aux, Font::solid, past && !front_edge ? (past == 2 ? -over : 0) : 0, 0,
                               L + (past == 1 && !front_edge ? over : 0), 0);
  const int upper_end = s.line(aux, Font::solid, L, 0, L, D);
  const int front_line = s.line(aux, Font::solid, L + (past == 1 && front_edge ? over : 0), D,
                                past == 2 && front_edge ? -over : 0, D);
  const int lower_end = s.line(aux, Font::solid, 0, D, 0, 0);
  const int reference = front_edge ? front_line : back_edge;
  const std::vector<int> rect = s.outline(aux, {{g_u0, g_z0}, {g_u1, g_z0}, {g_u1, g_z1}, {g_u0, g_z1}});
  b.members[aux] = rect;
  for (int h : {back_edge, upper_end, front_line, lower_end}) b.members[aux].push_back(h);
  b.aux_cut = front_outline[2];
  b.aux_reference = reference;
  // Where the reference line is picked: at the slope's lower end, its upper end, in its
  // middle, or without a point (its middle too).
  const Entity& ref_line = s.entities[static_cast<std::size_t>(reference)];
  const int pick_at = rng.between(0, 3);
  if (pick_at < 2) {
    // t along the line of the point a quarter in from the end at u = 0 (or u = L).
    const auto lower = s.at(aux, 0, ref_z);
    const bool first_end_lower = length(ref_line.x0 - lower.first, ref_line.y0 - lower.second) <
                                 length(ref_line.x1 - lower.first, ref_line.y1 - lower.second);
    b.aux_pick = (pick_at == 0) == first_end_lower ? 0.25 : 0.75;
    b.road.ways.push_back(pick_at == 0 ? "aux-pick-lower-end" : "aux-pick-upper-end");
  } else {
    b.aux_pick = pick_at == 2 ? 0.5 : -1;
    b.road.ways.push_back(pick_at == 2 ? "aux-pick-middle" : "aux-pick-no-point");
  }
  if (rng.chance(40)) {
    b.aux_position = front_edge ? top_outline[2] : top_outline[0];
    b.road.ways.push_back("aux-position");
  }
  b.road.ways.push_back(front_edge ? "aux-reference-front" : "aux-reference-back");
  b.road.ways.push_back(first ? "aux-first-angle" : "aux-third-angle");
  // The boss a reference line on the front edge places turned: a road the known aux fault
  // builds wrong (a refused one builds no boss).
  if (front_edge && !past) b.road.known.push_back("65-aux-reference-edge");
  b.scale_a = front_outline[3];
  b.scale_b = front_outline[1];
  b.scale_value = W;

  road.box_min = {0, 0, 0};
  auto on_slope = [&](double u, double outward, double z, bool inside, const std::string& what) {
    check(road, W + u * ux + outward * nx, H1 + u * uy + outward * ny, z, inside, what);
  };
  check(road, 0.5, 0.5, 0.5, true, "wedge corner");
  check(road, W - 0.5, 0.5, D - 0.5, true, "wedge corner");
  check(road, W / 2, -0.5, D / 2, false, "under the wedge");
  on_slope(L / 2, -0.5, z0 / 2, true, "under the slope");
  on_slope(L / 2, 0.5, z0 / 2, false, "over the slope beside the boss");
  const double um = (u0 + u1) / 2, zm = (z0 + z1) / 2;
  // A reference line past the face moves the boss along it: the feature refuses it, and
  // the part keeps no boss.
  const bool boss = !past;
  if (past) {
    b.road.ways.push_back("aux-reference-past");
    road.refusal = "YRLFORM ERROR The view-reference line of AUX_A (entity ";
  }
  road.volume = W * (H0 + H1) / 2 * D + (boss ? (u1 - u0) * (z1 - z0) * t : 0);
  double max_x = W, max_y = H0;
  for (double u : {u0, u1}) {
    if (!boss) break;
    const double px = W + u * ux + t * nx, py = H1 + u * uy + t * ny;
    max_x = std::max(max_x, px);
    max_y = std::max(max_y, py);
  }
  road.box_max = {max_x, max_y, D};
  on_slope(um, t / 2, zm, boss, "the boss: its middle");
  auto boss_wall = [&](double u, double outward, double z, double du_, double dout, double dz_, const std::string& what) {
    on_slope(u + 0.5 * du_, outward + 0.5 * dout, z + 0.5 * dz_, boss, what + ": just inside its wall");
    on_slope(u - 0.5 * du_, outward - 0.5 * dout, z - 0.5 * dz_, false, what + ": just outside its wall");
  };
  boss_wall(u0, t / 2, zm, 1, 0, 0, "the boss's lower end");
  boss_wall(u1, t / 2, zm, -1, 0, 0, "the boss's upper end");
  boss_wall(um, t / 2, z0, 0, 0, 1, "the boss's back");
  boss_wall(um, t / 2, z1, 0, 0, -1, "the boss's front");
  boss_wall(um, t, zm, 0, -1, 0, "the boss's top");

  b.features.push_back([=, &s](Writer& w) {
    w.add("menu YrlFeatMenuBar YrlFProtrusion");
    w.add("press yrlfeatdlg next_btn");
    const Box2 box = handles_box(s, front_outline);
    profile_page(w, front_outline, &box, 0.5 * s.scale());
    plane_and_depth(w, {top_outline[0]}, {top_outline[2]}, D);
    w.add("press yrlfeatdlg ok_btn");
    w.way("wedge");
  });
  b.features.push_back([=, &s](Writer& w) {
    w.add("menu YrlFeatMenuBar YrlFProtrusion");
    w.add("press yrlfeatdlg next_btn");
    const Box2 box = handles_box(s, rect);
    profile_page(w, rect, &box, 0.5 * s.scale(), boss);
    if (!boss) {
      // Refused: the user gives the feature up.
      w.add("press yrlfeatdlg cancel_btn");
      w.add("press yrlconfirmdlg yes_btn");
      return;
    }
    // The sketch plane is the slope's: its page is complete at once.
    w.add("press yrlfeatdlg next_btn");
    w.add("option yrlfeatdlg depth_type_list Blind");
    w.add("type yrlfeatdlg depth_val_txt " + num(g_t) + (w.rng.chance(50) ? " focusout" : ""));
    w.add("press yrlfeatdlg ok_btn");
    w.way("aux-boss");
  });
}

// A part turned about a vertical axis: steps of radius r[i] and height h[i] up from the
// bottom, a bore of radius bore (0: none). A disc is one low step, a bushing a flange and
// a hub about a bore, a stepped shaft two or three steps without one. FRONT (or REAR)
// draws it in section: the right and left halves, the bore's walls, the axis as a centre
// line past the outline (and, without a bore, as the solid edge both halves share); TOP
// (or BOTTOM) its circles.
struct Turned {
  std::vector<double> r, h;
  double bore = 0;
};

void revolve_family(Build& b, const Turned& t) {
  Sheet& s = b.sheet;
  Road& road = b.road;
  Rng& rng = b.rng;
  const double R = *std::max_element(t.r.begin(), t.r.end());
  const double c = R;  // the axis stands at x c, z c
  std::vector<double> y{0};
  for (double h : t.h) y.push_back(y.back() + h);
  const double top_y = y.back();
  const double overshoot = rng.between(2, 5);
  const std::size_t n = t.r.size();
  // One half's outline, from the bore (or axis) at the bottom round to the top; side 1
  // for the right half, -1 for the left.
  auto half = [&](double side) {
    std::vector<std::pair<double, double>> p{{c + side * t.bore, 0}};
    for (std::size_t i = 0; i < n; ++i) {
      p.push_back({c + side * t.r[i], y[i]});
      p.push_back({c + side * t.r[i], y[i + 1]});
    }
    p.push_back({c + side * t.bore, top_y});
    return p;
  };
  std::vector<int> right_half, left_half;
  int axis_edge = -1;
  for (double side : {1.0, -1.0}) {
    std::vector<std::pair<double, double>> p = half(side);
    std::vector<int>& into = side > 0 ? right_half : left_half;
    for (std::size_t i = 0; i + 1 < p.size(); ++i) {
      if (p[i] == p[i + 1]) continue;
      into.push_back(s.line(front, Font::solid, p[i].first, p[i].second, p[i + 1].first, p[i + 1].second));
    }
    if (t.bore > 0 || side > 0) {
      // The closing edge: the bore's wall, or the axis the halves share.
      const int edge = s.line(front, Font::solid, p.back().first, p.back().second, p.front().first, p.front().second);
      into.push_back(edge);
      if (t.bore == 0) axis_edge = edge;
    } else {
      left_half.push_back(axis_edge);
    }
  }
  const int axis = s.line(front, Font::centre, c, -overshoot / s.scale(), c, top_y + overshoot / s.scale());
  for (int h : right_half) b.members[front].push_back(h);
  for (int h : left_half)
    if (h != axis_edge) b.members[front].push_back(h);
  b.members[front].push_back(axis);
  // FRONT's widest sides measure the width for Calculate Scale.
  const std::size_t widest = static_cast<std::size_t>(std::max_element(t.r.begin(), t.r.end()) - t.r.begin());
  b.scale_a = left_half[1 + 2 * widest];
  b.scale_b = right_half[1 + 2 * widest];
  b.scale_value = 2 * R;
  // TOP: each step's circle, solid where seen from above (no wider step above it), hidden
  // where a wider one covers it; BOTTOM the same seen from below; the bore's circle; the
  // centre cross.
  const bool from_below = s.opposite(top);
  std::vector<int> circles;
  for (std::size_t i = 0; i < n; ++i) {
    bool covered = false, repeated = false;
    for (std::size_t j = 0; j < n; ++j)
      if (from_below ? j < i : j > i) covered = covered || t.r[j] > t.r[i];
    for (std::size_t j = i + 1; j < n; ++j) repeated = repeated || t.r[j] == t.r[i];
    if (repeated) continue;
    circles.push_back(s.circle(top, covered ? Font::hidden : Font::solid, c, c, t.r[i]));
  }
  if (t.bore > 0) circles.push_back(s.circle(top, Font::solid, c, c, t.bore));
  for (int h : circles) b.members[top].push_back(h);
  const std::size_t cross = s.entities.size();
  s.centre_cross(top, c, c, R, overshoot);
  for (std::size_t e = cross; e < s.entities.size(); ++e) b.members[top].push_back(static_cast<int>(e));

  double volume = -yrltest::kPi * t.bore * t.bore * top_y;
  for (std::size_t i = 0; i < n; ++i) volume += yrltest::kPi * t.r[i] * t.r[i] * t.h[i];
  road.volume = volume;
  road.box_min = {0, 0, 0};
  road.box_max = {2 * R, top_y, 2 * R};
  for (std::size_t i = 0; i < n; ++i) {
    const double mid = (y[i] + y[i + 1]) / 2;
    const std::string what = "step " + std::to_string(i + 1);
    wall_checks(road, {c + t.r[i], mid, c}, 0, -1, false, what + "'s rim");
    wall_checks(road, {c, mid, c - t.r[i]}, 2, 1, false, what + "'s rim");
    check(road, c, mid, c, t.bore == 0, t.bore > 0 ? "in the bore" : "on the axis");
    if (t.bore > 0) {
      wall_checks(road, {c - t.bore, mid, c}, 0, 1, true, what + "'s bore");
      wall_checks(road, {c, mid, c + t.bore}, 2, -1, true, what + "'s bore");
    }
    // The shoulder to the next step, between the two radii.
    if (i + 1 < n && t.r[i] != t.r[i + 1]) {
      const bool wider_below = t.r[i] > t.r[i + 1];
      wall_checks(road, {c + (t.r[i] + t.r[i + 1]) / 2, y[i + 1], c}, 1, wider_below ? -1 : 1, false,
                  what + "'s shoulder");
    }
  }
  check(road, c, -0.5, c, false, "under the part");
  check(road, c, top_y + 0.5, c, false, "above the part");
  check(road, 0.5, 0.5, 0.5, false, "outside the round");

  // The profile: the right half, by chain only where the chain takes it alone.
  const Box2 profile_box = handles_box(s, right_half);
  std::vector<int> planes = circles;
  std::erase_if(planes, [&](int h) { return s.entities[static_cast<std::size_t>(h)].font != Font::solid; });
  b.features.push_back([=, &s](Writer& w) {
    w.add("menu YrlFeatMenuBar YrlFRevolve");
    w.add("press yrlfeatdlg next_btn");
    w.add("press yrlfeatdlg rev_axis_btn");
    const int picked_axis = axis_edge >= 0 && w.rng.chance(50) ? axis_edge : axis;
    w.pick(picked_axis);
    w.uses({picked_axis});
    w.add("press yrlfeatdlg next_btn");
    w.add("press yrlfeatdlg sketch_btn");
    w.uses(right_half);
    const int how = w.rng.between(0, 2);
    if (how == 0) {
      w.select_single(right_half);
      w.way("profile-single");
    } else if (how == 1) {
      // A box around the right half from just right of the axis (or on it, without a bore).
      Box2 box = profile_box;
      w.select_box(box, 0.25 * s.scale());
      w.way("profile-box");
    } else {
      w.select_chain(right_half);
      w.way("profile-chain");
    }
    w.add("press yrlfeatdlg next_btn");
    plane_page(w, planes, true);
    w.add("option yrlfeatdlg angle_val_list Angle360");
    w.add("press yrlfeatdlg ok_btn");
    w.way("revolve");
  });
}

// A block W by H by D whose FRONT has a notch in its top edge (nx to nx + nw, ne deep,
// through the block along z) and, below it, a hole or a rectangular window through the
// block along z; the detail view DET_A shows the notch and the hole at factor times the
// drawing's scale. Its reference line is the notch's floor drawn there, its position line
// the floor in FRONT, the two drawn the same way or opposite ways. The base is FRONT's
// outline (the notch with it); the hole or window is made from DET_A: a hole from its
// circle, or a cut from its circle or rectangle.
void detail_family(Build& b, double W, double H, double D, double factor) {
  Sheet& s = b.sheet;
  Road& road = b.road;
  Rng& rng = b.rng;
  const double nw = rng.between(2, 6), ne = rng.between(1, 3);
  const double nx = rng.between(static_cast<int>(W / 4), static_cast<int>(W / 2));
  const bool window = rng.chance(35);
  // The hole's (or window's) half sizes along x and y, its centre below the notch's floor,
  // off the notch's middle either way.
  const double hr = rng.between(1, 2);
  const double ha = window ? rng.between(1, 3) : hr, hb = window ? rng.between(1, 2) : hr;
  const double hx = nx + nw / 2 + rng.between(-2, 2), hy = H - ne - hb - rng.between(1, 3);
  const double gx = hx + b.shift(0), gy = hy + b.shift(1);
  const std::vector<int> front_outline =
      s.outline(front, {{0, 0}, {W, 0}, {W, H}, {nx + nw, H}, {nx + nw, H - ne}, {nx, H - ne}, {nx, H}, {0, H}});
  const std::vector<int> top_outline = s.outline(top, {{0, 0}, {W, 0}, {W, D}, {0, D}});
  const std::vector<int> right_outline = s.outline(right, {{0, 0}, {D, 0}, {D, H}, {0, H}});
  b.members[front] = front_outline;
  b.members[top] = top_outline;
  b.members[right] = right_outline;
  // The notch through along z: its sides in TOP (hidden from below), its floor in RIGHT
  // (hidden from the left... and from the right: the block's sides hide it).
  for (double x : {nx, nx + nw}) b.members[top].push_back(s.line(top, s.opposite(top) ? Font::hidden : Font::solid, x, 0, x, D));
  b.members[right].push_back(s.line(right, Font::hidden, 0, H - ne, D, H - ne));
  auto hole_in = [&](View v) {
    std::vector<int> loop;
    if (window) loop = s.outline(v, {{gx - ha, gy - hb}, {gx + ha, gy - hb}, {gx + ha, gy + hb}, {gx - ha, gy + hb}});
    else loop = {s.circle(v, Font::solid, gx, gy, hr)};
    return loop;
  };
  for (int h : hole_in(front)) b.members[front].push_back(h);
  // Its sides hidden in TOP and RIGHT.
  for (double x : {gx - ha, gx + ha}) b.members[top].push_back(s.line(top, Font::hidden, x, 0, x, D));
  for (double y : {gy - hb, gy + hb}) b.members[right].push_back(s.line(right, Font::hidden, 0, y, D, y));
  // The detail right of the views, about the notch and the hole.
  const double margin = 2;
  const Box2 views = sheet_box(s);
  s.detail_place(views.x1 + rng.between(20, 30), views.y0, std::min(nx - margin, gx - ha) - 1, gy - hb - 1, factor);
  // The detail's stubs of the top edge, the notch, the hole.
  std::vector<int> in_detail{s.line(detail, Font::solid, nx - margin, H, nx, H), s.line(detail, Font::solid, nx, H, nx, H - ne)};
  const int floor_detail = rng.chance(50) ? s.line(detail, Font::solid, nx, H - ne, nx + nw, H - ne)
                                          : s.line(detail, Font::solid, nx + nw, H - ne, nx, H - ne);
  in_detail.push_back(floor_detail);
  in_detail.push_back(s.line(detail, Font::solid, nx + nw, H - ne, nx + nw, H));
  in_detail.push_back(s.line(detail, Font::solid, nx + nw, H, nx + nw + margin, H));
  const std::vector<int> detail_hole = hole_in(detail);
  for (int h : detail_hole) in_detail.push_back(h);
  b.members[detail] = in_detail;
  b.detail_reference = floor_detail;
  b.detail_position = front_outline[4];  // the notch's floor in FRONT, drawn towards -x
  b.detail_factor = factor;
  // Each line picked without a point, or a quarter in from one end or the other.
  for (double& at : b.detail_pick) at = rng.pick(std::vector<double>{-1, 0.25, 0.75});
  // The application pairs the ends nearer each pick (the first end without a point): the
  // known fault's road where those are not the same end of the floor.
  auto rightwards = [&](int handle) {
    const Entity& e = s.entities[static_cast<std::size_t>(handle)];
    return e.x1 > e.x0;
  };
  const bool same_way = rightwards(floor_detail) == rightwards(front_outline[4]);
  b.road.ways.push_back(same_way ? "detail-lines-same-way" : "detail-lines-opposite");
  const bool reference_second = b.detail_pick[0] > 0.5, position_second = b.detail_pick[1] > 0.5;
  if ((reference_second == position_second) != same_way) b.road.known.push_back("65-detail-ends");
  b.scale_a = front_outline.back();
  b.scale_b = front_outline[1];
  b.scale_value = W;

  road.volume = W * H * D - nw * ne * D - (window ? 4 * ha * hb : yrltest::kPi * hr * hr) * D;
  road.box_min = {0, 0, 0};
  road.box_max = {W, H, D};
  check(road, 0.5, 0.5, 0.5, true, "block corner");
  check(road, W - 0.5, H - 0.5, D - 0.5, true, "block corner");
  check(road, W / 2, -0.5, D / 2, false, "under the block");
  check(road, nx + nw / 2, H - ne / 2, D / 2, false, "in the notch");
  wall_checks(road, {nx, H - ne / 2, D / 2}, 0, 1, true, "the notch");
  wall_checks(road, {nx + nw, H - ne / 2, D / 2}, 0, -1, true, "the notch");
  wall_checks(road, {nx + nw / 2, H - ne, D / 2}, 1, 1, true, "the notch's floor");
  const std::string what = window ? "the window" : "the hole";
  check(road, hx, hy, D / 2, false, what + ": its middle");
  wall_checks(road, {hx - ha, hy, D / 2}, 0, 1, true, what);
  wall_checks(road, {hx + ha, hy, D / 2}, 0, -1, true, what);
  wall_checks(road, {hx, hy - hb, D / 2}, 1, 1, true, what);
  wall_checks(road, {hx, hy + hb, D / 2}, 1, -1, true, what);

  const bool far = rng.chance(25);
  b.features.push_back([=](Writer& w) {
    w.add("menu YrlFeatMenuBar YrlFProtrusion");
    w.add("press yrlfeatdlg next_btn");
    // FRONT's hole lies inside its outline: no box, which would take it too.
    profile_page(w, front_outline, nullptr, 0);
    const std::vector<int> back{top_outline[0], right_outline.back()}, before{top_outline[2], right_outline[1]};
    plane_and_depth(w, far ? before : back, far ? back : before, D, false, far);
    w.add("press yrlfeatdlg ok_btn");
    w.way("base-front");
  });
  const bool as_hole = !window && rng.chance(50);
  b.features.push_back([=, &s](Writer& w) {
    if (as_hole) {
      w.add("menu YrlFeatMenuBar YrlFSHole");
      w.add("press yrlfeatdlg next_btn");
      w.add("press yrlfeatdlg hole_prf_btn");
      w.pick(detail_hole[0]);
      w.add("press yrlfeatdlg next_btn");
      // The hole runs into the part from the face it starts on, back or front.
      plane_page(w, {top_outline[0], top_outline[2], right_outline.back(), right_outline[1]});
      w.add("option yrlfeatdlg depth_type_list All");
      w.add("press yrlfeatdlg ok_btn");
      w.way("detail-hole");
      return;
    }
    w.add("menu YrlFeatMenuBar YrlFProtrusion");
    w.add("press yrlfeatdlg ftype_btn");
    w.add("press yrlfeatdlg next_btn");
    const Box2 box = handles_box(s, detail_hole);
    profile_page(w, detail_hole, &box, 0.5 * s.scale());
    // Sketched on the back, through all along FRONT's normal.
    plane_page(w, {top_outline[0], right_outline.back()});
    w.add("option yrlfeatdlg depth_type_list All");
    w.add("press yrlfeatdlg ok_btn");
    w.way(window ? "detail-window" : "detail-cut");
  });
}

// The drawing in the host's format: the entities in the order of their handles' ids.
std::string host_drawing(const Sheet& s, const std::vector<int>& order, int next_id, bool inch) {
  std::string t = "begin drawing\nyrlhost-model 1\ntype drawing\nname ROAD_DRW\nunits " + std::string(inch ? "INCH" : "MM") +
                  "\nnext-id " + std::to_string(next_id) + "\n";
  for (int h : order) {
    const Entity& e = s.entities[static_cast<std::size_t>(h)];
    t += "entity " + std::to_string(e.id) + " 1 background 0 default ";
    if (e.half > 0) t += "arc 0 -1 0 1 0 0 " + num(e.cx) + " " + num(e.cy) + " 0 0 3.141592653589793 " + num(e.r);
    else if (e.half < 0) t += "arc 0 1 0 -1 0 0 " + num(e.cx) + " " + num(e.cy) + " 0 0 3.141592653589793 " + num(e.r);
    else if (e.circle) t += "arc 1 0 0 0 1 0 " + num(e.cx) + " " + num(e.cy) + " 0 0 6.283185307179586 " + num(e.r);
    else t += "line " + num(e.x0) + " " + num(e.y0) + " 0 " + num(e.x1) + " " + num(e.y1) + " 0";
    if (e.font == Font::hidden) t += " font hidden";
    if (e.font == Font::centre) t += " font centre";
    if (e.font == Font::phantom) t += " font phantom";
    t += "\n";
  }
  for (const Note& n : s.notes)
    t += "note " + std::to_string(n.id) + " 1 background default free " + num(n.x) + " " + num(n.y) + " 0 1\ntext " +
         n.text + "\n";
  for (const Dimension& d : s.dimensions) {
    const Entity& a = s.entities[static_cast<std::size_t>(d.a)];
    t += "dimension " + std::to_string(d.id) + " 1 background " + std::to_string(d.type) + " " + num(d.value) + " " +
         num((d.ax + d.bx) / 2) + " " + num(d.ay - 6) + " 0 ";
    if (d.b < 0) t += "1 " + std::to_string(a.id) + " 0 0\n";
    else t += "2 " + std::to_string(a.id) + " 0 " + std::to_string(s.entities[static_cast<std::size_t>(d.b)].id) + " 0 0\n";
  }
  return t + "end\nend drawing\n";
}

// The same drawing as DXF: hidden and centre lines by their own line type or by their
// layer's (the layer's name written in another case now and then), ids by file order; a
// dimension in a block of its own (defined at the part's size, inserted at the drawing's
// scale) where the drawing says so.
std::string dxf_drawing(Rng& rng, Road& road, const Sheet& s, const std::vector<int>& order, bool inch) {
  std::string t;
  auto g = [&](int code, const std::string& value) { t += std::to_string(code) + "\n" + value + "\n"; };
  auto mixed_case = [&](std::string name) {
    for (char& c : name)
      if (rng.chance(40)) c = static_cast<char>(std::isupper(static_cast<unsigned char>(c)) ? std::tolower(c) : std::toupper(c));
    return name;
  };
  const std::string hidden_layer = mixed_case("Hidden"), centre_layer = mixed_case("Center");
  const bool other_case = rng.chance(20);
  g(0, "SECTION");
  g(2, "HEADER");
  g(9, "$ACADVER");
  g(1, "AC1009");
  g(9, "$INSUNITS");
  g(70, inch ? "1" : "4");
  g(9, "$DIMLFAC");
  g(40, num(1 / s.scale()));
  g(0, "ENDSEC");
  g(0, "SECTION");
  g(2, "TABLES");
  g(0, "TABLE");
  g(2, "LAYER");
  g(70, "4");
  const std::pair<std::string, std::string> layers[] = {
      {"Outline", "CONTINUOUS"}, {hidden_layer, "HIDDEN"}, {centre_layer, "CENTER"}, {"Title", "CONTINUOUS"}};
  for (const auto& [name, type] : layers) {
    g(0, "LAYER");
    g(2, name);
    g(70, "0");
    g(62, "7");
    g(6, type);
  }
  g(0, "ENDTAB");
  g(0, "ENDSEC");
  // A linear dimension from (ax, ay) to (bx, by), its line 6 below, relative to (x, y) and
  // divided by k: where a block defined at the part's size holds it.
  auto linear = [&](const Dimension& d, double x, double y, double k, const std::string& text) {
    g(0, "DIMENSION");
    g(8, "Dims");
    g(10, num((d.bx - x) / k));
    g(20, num((d.ay - 6 - y) / k));
    g(30, "0");
    g(11, num(((d.ax + d.bx) / 2 - x) / k));
    g(21, num((d.ay - 6 - y) / k));
    g(31, "0");
    g(70, "1");
    if (!text.empty()) g(1, text);
    g(13, num((d.ax - x) / k));
    g(23, num((d.ay - y) / k));
    g(33, "0");
    g(14, num((d.bx - x) / k));
    g(24, num((d.by - y) / k));
    g(34, "0");
  };
  bool blocks = false;
  for (std::size_t i = 0; i < s.dimensions.size(); ++i) {
    const Dimension& d = s.dimensions[i];
    if (!d.in_block) continue;
    if (!blocks) {
      g(0, "SECTION");
      g(2, "BLOCKS");
      blocks = true;
    }
    g(0, "BLOCK");
    g(8, "0");
    g(2, "DIM" + std::to_string(i));
    g(70, "0");
    g(10, "0");
    g(20, "0");
    g(30, "0");
    g(3, "DIM" + std::to_string(i));
    linear(d, d.ax, d.ay, s.scale(), d.text);
    g(0, "ENDBLK");
    g(8, "0");
  }
  if (blocks) g(0, "ENDSEC");
  g(0, "SECTION");
  g(2, "ENTITIES");
  const char* const hidden_types[] = {"HIDDEN", "DASHED", "HIDDEN2", "hidden"};
  const char* const centre_types[] = {"CENTER", "CENTER2", "DASHDOT", "center"};
  for (int h : order) {
    const Entity& e = s.entities[static_cast<std::size_t>(h)];
    std::string layer = e.view == title ? "Title" : "Outline";
    std::string type;
    if (e.font != Font::solid) {
      const bool by_layer = rng.chance(50);
      const std::string& table_name = e.font == Font::hidden ? hidden_layer : centre_layer;
      if (e.font == Font::phantom) {
        type = rng.chance(50) ? "PHANTOM" : "phantom2";
      } else if (by_layer) {
        layer = other_case ? mixed_case(table_name) : table_name;
        if (layer != table_name) {
          road.known.push_back("56-layer-case");
        }
        type = rng.chance(50) ? "BYLAYER" : "";
      } else {
        layer = rng.chance(50) ? "0" : "Outline";
        type = e.font == Font::hidden ? hidden_types[rng.between(0, 3)] : centre_types[rng.between(0, 3)];
      }
    }
    g(0, e.half ? "ARC" : e.circle ? "CIRCLE" : "LINE");
    g(8, layer);
    if (!type.empty()) g(6, type);
    if (e.half) {
      g(10, num(e.cx));
      g(20, num(e.cy));
      g(30, "0");
      g(40, num(e.r));
      g(50, e.half > 0 ? "270" : "90");
      g(51, e.half > 0 ? "90" : "270");
    } else if (e.circle) {
      g(10, num(e.cx));
      g(20, num(e.cy));
      g(30, "0");
      g(40, num(e.r));
    } else {
      g(10, num(e.x0));
      g(20, num(e.y0));
      g(30, "0");
      g(11, num(e.x1));
      g(21, num(e.y1));
      g(31, "0");
    }
  }
  for (const Note& n : s.notes) {
    g(0, "TEXT");
    g(8, "Title");
    g(10, num(n.x));
    g(20, num(n.y));
    g(30, "0");
    g(40, "2.5");
    g(1, n.text);
  }
  for (std::size_t i = 0; i < s.dimensions.size(); ++i) {
    const Dimension& d = s.dimensions[i];
    if (d.in_block) {
      g(0, "INSERT");
      g(8, "Dims");
      g(2, "DIM" + std::to_string(i));
      g(10, num(d.ax));
      g(20, num(d.ay));
      g(30, "0");
      g(41, num(s.scale()));
      g(42, num(s.scale()));
      g(43, num(s.scale()));
      continue;
    }
    if (d.type == 4) {
      // Across the circle, from (ax, ay) to (bx, by).
      g(0, "DIMENSION");
      g(8, "Dims");
      g(10, num(d.ax));
      g(20, num(d.ay));
      g(30, "0");
      g(11, num(d.bx + 3));
      g(21, num(d.by + 3));
      g(31, "0");
      g(70, "3");
      g(1, d.text.empty() ? "%%c" + num(d.value) : d.text);
      g(15, num(d.bx));
      g(25, num(d.by));
      g(35, "0");
      continue;
    }
    if (d.b < 0 || s.entities[static_cast<std::size_t>(d.a)].half) continue;
    linear(d, 0, 0, 1, d.text.empty() ? num(d.value) : d.text);
  }
  g(0, "ENDSEC");
  g(0, "EOF");
  std::sort(road.known.begin(), road.known.end());
  road.known.erase(std::unique(road.known.begin(), road.known.end()), road.known.end());
  return t;
}

// A dimension's text as CAD programs write it, with format codes around the number; the
// code's name in way.
std::string coded_text(Rng& rng, const std::string& number, std::string& way) {
  const std::pair<const char*, std::string> forms[] = {{"A", "\\A1;" + number},
                                                       {"H", "{\\H2.5;" + number + "}"},
                                                       {"f", "{\\fArial|b0|i0|c0|p34;" + number + "}"},
                                                       {"C", "\\C1;" + number},
                                                       {"L", "{\\L" + number + "}"},
                                                       {"P", number + "\\P"}};
  const auto& form = forms[rng.between(0, 5)];
  way = std::string("dim-text-code-") + form.first;
  return form.second;
}

// A section, auxiliary or detail view on its page of View Setup (Sec, Aux, Det): its name
// typed, its members picked singly, by a box or by chains.
void view_page(Writer& w, const std::string& page, const std::string& name, const std::string& way,
               const std::vector<int>& members) {
  w.add("tab yrlviewsetup MainTab " + page);
  w.add("type yrlviewsetup " + page + "VNameInput " + name + " none");
  w.add("press yrlviewsetup " + page + "ViewPickBtn");
  const int how = w.rng.between(0, 2);
  if (how == 0) w.select_single(members);
  else if (how == 1) w.select_box(handles_box(w.sheet, members), 1.5);
  else w.select_chain(members);
  w.way(way + (how == 0 ? "-single" : how == 1 ? "-box" : "-chain"));
}

}  // namespace

Road road_generate(std::uint64_t seed, const Mutant& mutant) {
  Build b{Rng(seed), Road{}, Sheet(), mutant, {}, {}};
  Rng& rng = b.rng;
  Road& road = b.road;
  road.seed = seed;
  road.part = "ROAD";
  const std::vector<std::string> families{"block", "block", "step", "disc", "bushing", "shaft", "section", "aux", "detail"};
  road.family = rng.pick(families);
  road.format = rng.chance(50) ? "host" : "dxf";
  road.scale = rng.pick(std::vector<double>{1, 1, 2, 0.5, 0.02});
  // Now and then a drawing of 1:200, which the known small-scale fault builds at 1.
  if (rng.chance(4)) road.scale = 0.005;
  // The drawing's conventions: its units, its projection, the slots that show the part
  // from the other side.
  const bool inch = rng.chance(15);
  Layout layout;
  layout.first_angle = rng.chance(30);
  if (rng.chance(35)) {
    while (!(layout.opposite[0] || layout.opposite[1] || layout.opposite[2]))
      for (bool& side : layout.opposite) side = rng.chance(50);
  }
  // A view with a feature's lines drawn from FRONT keeps FRONT; a turned part has no RIGHT.
  if (road.family == "section" || road.family == "aux" || road.family == "detail") layout.opposite[front] = false;
  const bool turned = road.family == "disc" || road.family == "bushing" || road.family == "shaft";
  if (turned) layout.opposite[right] = false;
  if (inch) road.ways.push_back("inch");
  road.ways.push_back(layout.first_angle ? "first-angle" : "third-angle");
  for (View v : {front, top, right})
    if (layout.opposite[v]) road.ways.push_back(std::string("view-") + view_name(layout, v));
  if (turned) {
    Turned t;
    if (road.family == "disc") {
      t.r = {static_cast<double>(rng.between(10, 40))};
      t.h = {static_cast<double>(rng.between(3, 10))};
      if (rng.chance(50)) t.bore = rng.between(2, static_cast<int>(t.r[0]) - 4);
    } else if (road.family == "bushing") {
      t.r = {static_cast<double>(rng.between(12, 30)), 0};
      t.r[1] = rng.between(6, static_cast<int>(t.r[0]) - 3);
      t.h = {static_cast<double>(rng.between(2, 6)), static_cast<double>(rng.between(5, 20))};
      t.bore = rng.between(2, static_cast<int>(t.r[1]) - 3);
      if (rng.chance(30)) std::swap(t.r[0], t.r[1]), std::swap(t.h[0], t.h[1]);
    } else {
      const int steps = rng.between(2, 3);
      for (int i = 0; i < steps; ++i) {
        double r = rng.between(4, 20);
        while (!t.r.empty() && r == t.r.back()) r = rng.between(4, 20);
        t.r.push_back(r);
        t.h.push_back(rng.between(5, 30));
      }
    }
    const double R = *std::max_element(t.r.begin(), t.r.end());
    double height = 0;
    for (double h : t.h) height += h;
    b.sheet = Sheet(road.scale, 2 * R, height, 2 * R, rng.between(0, 40), rng.between(0, 40), rng.between(16, 30), layout);
    revolve_family(b, t);
  } else if (road.family == "aux") {
    const double W = rng.between(10, 50), D = rng.between(12, 40), H1 = rng.between(4, 20);
    const double H0 = H1 + rng.between(4, 30);
    b.sheet = Sheet(road.scale, W, H0, D, rng.between(0, 40), rng.between(0, 40), rng.between(16, 30), layout);
    aux_family(b, W, H0, H1, D);
  } else if (road.family == "section") {
    const double W = rng.between(16, 60), H = rng.between(8, 30), D = rng.between(16, 50);
    b.sheet = Sheet(road.scale, W, H, D, rng.between(0, 40), rng.between(0, 40), rng.between(16, 30), layout);
    section_family(b, W, H, D, rng.pick(std::vector<double>{1, 1, 2, 0.5}));
  } else if (road.family == "detail") {
    const double W = rng.between(24, 60), H = rng.between(12, 24), D = rng.between(10, 40);
    b.sheet = Sheet(road.scale, W, H, D, rng.between(0, 40), rng.between(0, 40), rng.between(16, 30), layout);
    detail_family(b, W, H, D, rng.pick(std::vector<double>{2, 5}));
  } else {
    const int cells = road.family == "step" ? rng.between(0, 1) : rng.between(1, 3);
    const double W = road.family == "step" ? rng.between(40, 80) : rng.between(14 * cells + 8, std::max(80, 14 * cells + 20));
    const double H = rng.between(road.family == "step" ? 12 : 8, 24);
    const double D = rng.between(14, 50);
    b.sheet = Sheet(road.scale, W, H + 12, D, rng.between(0, 40), rng.between(0, 40), rng.between(16, 30), layout);
    block_family(b, W, H, D, cells, road.family == "step");
  }
  Sheet& s = b.sheet;

  // A title block and notes, well clear of the views.
  {
    const Box2 all = sheet_box(s);
    const double tx = all.x1 + 30, ty = all.y0;
    for (int h : s.outline(title, {{tx, ty}, {tx + 80, ty}, {tx + 80, ty + 25}, {tx, ty + 25}})) (void)h;
    s.line(title, Font::solid, tx, ty + 12, tx + 80, ty + 12);
    s.notes.push_back({tx + 2, ty + 15, "ROAD " + std::to_string(seed), 0});
    s.notes.push_back({tx + 2, ty + 3, "SCALE " + num(road.scale), 0});
    s.notes.push_back({all.x0, all.y0 - 15, inch ? "UNLESS NOTED ALL DIMENSIONS IN INCHES" : "UNLESS NOTED ALL DIMENSIONS IN MM", 0});
  }
  // The dimension Calculate Scale reads: FRONT's width, between its left and right sides.
  {
    Dimension d;
    d.a = b.scale_a;
    d.b = b.scale_b;
    d.value = b.scale_value;
    const Entity& left = s.entities[static_cast<std::size_t>(d.a)];
    const Entity& right_side = s.entities[static_cast<std::size_t>(d.b)];
    d.ax = std::min({left.x0, left.x1, right_side.x0, right_side.x1});
    d.ay = std::min({left.y0, left.y1, right_side.y0, right_side.y1});
    d.bx = std::max({left.x0, left.x1, right_side.x0, right_side.x1});
    d.by = d.ay;
    // In DXF its text carries format codes now and then, or it stands in a block of its
    // own at the part's size, inserted at the drawing's scale, showing its measurement.
    if (road.format == "dxf") {
      const int how = rng.between(0, 9);
      if (how < 3) {
        std::string way;
        d.text = coded_text(rng, num(d.value), way);
        if (road.scale != 1) d.known = "65-dxf-dim-text";
        road.ways.push_back(way);
      } else if (how < 5) {
        d.in_block = true;
        d.text = rng.chance(50) ? "<>" : "";
        if (road.scale != 1) d.known = "65-dxf-dim-block";
        road.ways.push_back("dim-in-block");
      }
    }
    s.dimensions.insert(s.dimensions.begin(), d);
  }
  // In the host's format a dimension from a slot's round end is left out of DXF.
  if (road.format == "dxf")
    std::erase_if(s.dimensions, [&](const Dimension& d) { return d.b >= 0 && s.entities[static_cast<std::size_t>(d.a)].half; });

  // Ids in a random order.
  std::vector<int> order(s.entities.size());
  std::iota(order.begin(), order.end(), 0);
  rng.shuffle(order);
  for (std::size_t i = 0; i < order.size(); ++i) s.entities[static_cast<std::size_t>(order[i])].id = static_cast<int>(i) + 1;
  int next_id = static_cast<int>(order.size()) + 1;
  for (Note& n : s.notes) n.id = next_id++;
  for (Dimension& d : s.dimensions) d.id = next_id++;

  Writer w{rng, s, road, {}};
  if (road.scale < 0.01) w.known("57-small-scale");
  if (road.format == "host") {
    w.add(host_drawing(s, order, next_id, inch));
  } else {
    road.dxf = dxf_drawing(rng, road, s, order, inch);
    w.add("open road.dxf");
  }

  // View Setup: the views in a random order, each by single picks, a box or chains; the
  // scale set after one of them.
  std::vector<View> views;
  for (View v : {front, top, right})
    if (!b.members[v].empty()) views.push_back(v);
  rng.shuffle(views);
  const int scale_after = rng.between(0, static_cast<int>(views.size()) - 1);
  w.add("menu YrlMenuBar YrlViewSetup");
  for (int i = 0; i < static_cast<int>(views.size()); ++i) {
    const View v = views[static_cast<std::size_t>(i)];
    const std::vector<int>& members = b.members[v];
    w.add(std::string("radio yrlviewsetup RadioViewType ") + s.name(v));
    w.add("press yrlviewsetup OrtViewPickBtn");
    const int how = rng.between(0, 2);
    std::vector<int> picked = members;
    if (how == 0) {
      picked = w.select_single(members);
      w.way("view-single");
    } else if (how == 1) {
      // A box takes the view's entities in id order.
      w.select_box(handles_box(s, members), 1.5);
      std::sort(picked.begin(), picked.end(), [&](int p, int q) { return w.id(p) < w.id(q); });
      w.way("view-box");
    } else {
      picked = w.select_chain(members);
      w.way("view-chain");
    }
    // The first member is the first the selection holds.
    if (corner_depends_on_first_member(s, v, picked, false))
      w.known("57-corner-first-member");
    if (i == scale_after && (road.scale != 1 || rng.chance(50))) {
      const int how_scale = rng.between(0, 2);
      if (how_scale == 0) {
        w.add("type yrlviewsetup OrtVScaleInput " + num(road.scale) + " focusout");
        w.way("scale-typed-focusout");
      } else if (how_scale == 1) {
        w.add("type yrlviewsetup OrtVScaleInput " + num(road.scale));
        w.way("scale-typed-enter");
        w.known("56-enter-dropped");
      } else {
        w.add("press yrlviewsetup OrtComputeScale");
        w.add("press yrlmeasure DistDimSelect");
        // A dimension on a slot's round end, where there is one, half the time.
        const auto on_arc = std::find_if(s.dimensions.begin(), s.dimensions.end(),
                                         [](const Dimension& each) { return each.known == "57-calc-scale-arc"; });
        const Dimension& d = on_arc == s.dimensions.end() || rng.chance(50) ? rng.pick(s.dimensions) : *on_arc;
        w.add("pick 8 " + std::to_string(d.id));
        if (!d.known.empty()) w.known(d.known);
        if (d.type == 4) w.way("scale-from-diameter");
        w.add("press yrlmeasure Ok");
        w.way("scale-computed");
        if (road.format == "dxf" && road.scale != 1) w.known("56-dxf-dimlfac");
      }
    }
  }
  if (!b.members[section].empty()) {
    view_page(w, "Sec", "a_a", "section", b.members[section]);
    if (b.section_factor != 1) {
      const bool enter = rng.chance(30);
      w.add("type yrlviewsetup SecVScaleInput " + num(b.section_factor) + (enter ? "" : " focusout"));
      w.way("section-scale");
      if (enter) w.known("56-enter-dropped");
    }
    w.add("press yrlviewsetup SecCPPickBtn");
    w.pick(b.section_cut);
  }
  if (!b.members[aux].empty()) {
    view_page(w, "Aux", "aux_a", "aux", b.members[aux]);
    w.add("press yrlviewsetup AuxCPPickBtn");
    w.pick(b.aux_cut);
    w.add("press yrlviewsetup AuxVPRPickBtn");
    w.pick_along(b.aux_reference, b.aux_pick);
    if (b.aux_position >= 0) {
      w.add("press yrlviewsetup AuxPosPickBtn");
      w.pick(b.aux_position);
    }
  }
  if (!b.members[detail].empty()) {
    view_page(w, "Det", "det_a", "detail", b.members[detail]);
    w.add("press yrlviewsetup DetVPRPickBtn");
    w.pick_along(b.detail_reference, b.detail_pick[0]);
    w.add("press yrlviewsetup DetPosPickBtn");
    w.pick_along(b.detail_position, b.detail_pick[1]);
    w.way(b.detail_pick[0] < 0 && b.detail_pick[1] < 0 ? "detail-picked-without-points" : "detail-picked-at-points");
    if (rng.chance(50)) {
      w.add("press yrlviewsetup DetCalcScalePickBtn");
      w.way("detail-scale-computed");
    } else {
      w.add("type yrlviewsetup DetVScaleInput " + num(b.detail_factor) + " focusout");
      w.way("detail-scale-typed");
    }
    w.way(b.detail_factor == 2 ? "detail-2:1" : "detail-5:1");
  }
  w.add("press yrlviewsetup Close");
  w.add("menu YrlMenuBar YrlPartSetup");
  w.add("type yrlnewpart PartNameInput " + road.part + " none");
  w.add("press yrlnewpart OK");
  w.add("menu YrlMenuBar YrlPartSetup");
  w.add("press yrlpartsetup OK");
  for (auto& feature : b.features) feature(w);
  for (const MaterialCheck& c : road.checks)
    w.add(std::string(c.inside ? "inside " : "outside ") + road.part + " " + num(c.at.x) + " " + num(c.at.y) + " " +
          num(c.at.z));
  for (const std::string& line : w.lines) road.scenario += line + (line.ends_with('\n') ? "" : "\n");
  std::sort(road.known.begin(), road.known.end());
  road.known.erase(std::unique(road.known.begin(), road.known.end()), road.known.end());
  return road;
}

std::string road_summary(const Road& road) {
  std::string t = "seed " + std::to_string(road.seed) + ": " + road.family + ", " + road.format + ", scale " +
                  num(road.scale) + ";";
  for (const std::string& way : road.ways) t += " " + way;
  if (!road.known.empty()) {
    t += "; known:";
    for (const std::string& k : road.known) t += " " + k;
  }
  return t;
}

}  // namespace yrltest::road

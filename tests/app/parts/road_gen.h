// A generator of drawings whose part is known, with the road a user would write for each:
// a seed gives the drawing (in the host's format or as DXF), the scenario that declares its
// views, sets its scale and builds its features, and what the part must be (volume, box,
// points inside and outside each feature). The same seed gives the same road on every
// machine: the generator draws from its own 64-bit generator and prints its numbers in the
// shortest form that reads back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace yrltest::road {

struct Point3 {
  double x = 0, y = 0, z = 0;
};

struct MaterialCheck {
  Point3 at;
  bool inside = true;
  std::string what;  // the feature the point is about, for the failure's text
};

struct Road {
  std::uint64_t seed = 0;
  std::string family;             // block, step, disc, bushing, shaft, section, aux, detail
  std::string format;             // host or dxf
  double scale = 1;               // the drawing's scale
  std::string part;               // the part's name
  std::vector<std::string> ways;  // how the road draws, picks and sets (views, projection, units, ...)
  std::vector<std::string> known; // classes of faults known and repaired elsewhere it exercises
  std::string refusal;            // a road the system refuses: what the user is told
  std::string dxf;                // the DXF file's text, when format is dxf
  std::string scenario;           // the scenario; a DXF road opens "road.dxf" beside it
  // The part the road leaves: after a refusal, the part without the feature refused.
  double volume = 0;
  Point3 box_min, box_max;
  std::vector<MaterialCheck> checks;  // also written into the scenario as inside/outside lines
  int moved = 0;                      // features a Mutant moved in the drawing (0: it changed nothing)
};

// A fault planted in the generator to prove its checks: every feature the road builds from
// a hole, boss, slot, pocket or window is drawn 1 unit off along one axis (0 x, 1 y, 2 z;
// for a boss on a slope, along the slope, out of it and along z), while what the part must
// be stays as without it. A road drawn so must fail its material checks.
struct Mutant {
  int axis = -1;  // -1: none
  double by = 0;
};

// The road of a seed.
Road road_generate(std::uint64_t seed, const Mutant& mutant = {});

// One line that says what the road is: seed, family, format, scale, ways and classes.
std::string road_summary(const Road& road);

}  // namespace yrltest::road

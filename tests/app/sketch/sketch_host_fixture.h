// A fixture for repairs and the validation dialog in the stand-in host's drawing: FRONT
// declared with the profile's lines, the profile picked as a protrusion run's.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/feature/featinfo.h"
#include "app/storage/storage.h"
#include "app/views/viewdata.h"
#include "tests/app/feature/part_drawing_fixture.h"
#include "tests/app/sketch/profile_fixture.h"

namespace yrltest {

// A rectangle 10 by 5 with a gap of 1 at its lower left corner.
inline std::vector<Shape> gap_rectangle() {
  return {line(0, 0, 10, 0), line(10, 0, 10, 5), line(10, 5, 0, 5), line(0, 5, 0, 1)};
}

class SketchFixHost : public PartDrawingTest {
 protected:
  void declare_front(const std::vector<int>& members) { declare_view("FRONT", 2, 0, 0, members); }

  std::vector<int> front_members() {
    YrlViewData view;
    EXPECT_EQ(YrlViewDataRead("FRONT", &view), 0);
    std::vector<int> ids;
    for (int i = 0; i < view.member_count; ++i) {
      int id = 0;
      EXPECT_EQ(YrlViewIntegerRetrieve(("FRONT_" + std::to_string(i)).c_str(), &id), 0);
      ids.push_back(id);
    }
    return ids;
  }


  // Draft lines 1 to 4 of the rectangle with one gap, FRONT's members, picked as the
  // profile of a protrusion run.
  void gap_rectangle_run(YrlFeatInfo& info) {
    const std::vector<Shape> shapes = gap_rectangle();
    for (int k = 0; k < 4; ++k) {
      const Shape& l = shapes[static_cast<size_t>(k)];
      line_entity(k + 1, {l.a, l.b, 0}, {l.c, l.d, 0});
    }
    declare_front({1, 2, 3, 4});
    ASSERT_EQ(YrlFeatInfoBegin(&info, YRL_FEAT_EXTRUDE), 0);
    profile(info, {1, 2, 3, 4});
  }

  static int fix_count(const YrlFeatInfo& info) {
    int n = 0;
    VynArraySizeGet(info.fix_entities, &n);
    return n;
  }
};

}  // namespace yrltest

// Checks a scenario makes of the parts its road built: whether material stands where
// the drawing puts it. Volume, faces and box cannot tell a hole from the same hole 3 mm
// away; a point inside or outside the solid can.
#pragma once

#include <string>

namespace yrlhost {

// Whether the model point lies inside (want_inside) or outside the solid of the part
// named part. What was found goes into the host's events; a script failure when it is
// not so, when the part is not in session, or when the point lies on the solid's
// boundary (within 1e-6), which is neither: a check asks about a point clearly in or
// out of the material.
void part_point_check(const std::string& part, const double point[3], bool want_inside);

}  // namespace yrlhost

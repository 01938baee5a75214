// The scenario's checks of a part's material.
#include "host/script/part_checks.h"

#include "host/geometry/geometry.h"
#include "host/script/script.h"
#include "host/store/model_store.h"
#include "host/store/models.h"
#include "host/util/events.h"
#include "host/util/text_fields.h"

namespace yrlhost {

void part_point_check(const std::string& part, const double point[3], bool want_inside) {
  const std::string where = "(" + number_text(point[0]) + ", " + number_text(point[1]) + ", " +
                            number_text(point[2]) + ")";
  const std::string wanted = want_inside ? "inside" : "outside";
  VynMdl model = host_model_find(model_type_part, part);
  // A model that is found but has no stored entry fails the same way as a part that is not in
  // session.
  const StoredModel* stored = model ? stored_model(model) : nullptr;
  if (!stored) {
    script_fail("no part " + part + " in session to find " + where + " " + wanted + " of");
    return;
  }
  // The tolerance decides how close to the solid's surface counts as on it, and the fixed 1e-6
  // goes to point_place as the distance for that test.
  constexpr double tolerance = 1e-6;
  const geom::PointPlace place = geom::point_place(stored->solid, {point[0], point[1], point[2]}, tolerance);
  // Since wanted is only ever "inside" or "outside", a point found on the boundary never matches
  // and always fails the check.
  const std::string found = place == geom::PointPlace::inside    ? "inside"
                            : place == geom::PointPlace::outside ? "outside"
                                                                 : "on the boundary of";
  if (found != wanted) {
    script_fail(where + " lies " + found + " part " + part + ", not " + wanted);
    return;
  }
  host_event("part " + part + ": " + where + " lies " + found + " its material, as checked");
}

}  // namespace yrlhost

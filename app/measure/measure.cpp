// The Calculate Scale dialog.
#include "app/measure/measure.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "app/cleanup/cleanup.h"
#include "app/menus/app_init.h"
#include "app/prefs/prefs.h"
#include "app/select/select.h"
#include "app/util/apputil.h"
#include "app/views/viewdata.h"
#include "app/views/views.h"
#include "runtime/text/wide.h"
#include "toolkit/api/app_api.h"
#include "toolkit/util/vecmath.h"

namespace {

constexpr char kDialog[] = "yrlmeasure";
constexpr char kCannotCompute[] = "Cannot compute scale. Please select a different dimension.";
constexpr int kLinear = 9;
constexpr int kRadius = 3;
constexpr int kDiameter = 4;
constexpr int kAngle = 21;

constexpr char kCannotRead[] = "Cannot read the selected entity. Please select another entity.";
constexpr char kArcByAnEnd[] =
    "The dimension is attached to an end of an arc: only an arc's centre can be measured. Please select the From and "
    "To entities (the arc for its centre).";
constexpr char kNoLine[] =
    "Cannot measure between two circles or points. Please select a line as the From or To entity.";

// What a picked entity gives as one end of the dimension (YrlDimensionEndGet): the point
// it stands for and, for a line or an arc, the line through its ends.
struct MeasureEnd {
  bool read;      // the entity gave its point
  bool has_line;  // line is set
  bool centre;    // point is a circle's or an arc's centre
  double point[3];
  double line[2][3];
  bool end_named;  // the dimension hangs on the end of the line given in point
};

// The dialog's state (one dialog at a time), reset whenever it opens.
VynModelitem from_mdlitem;
VynModelitem to_mdlitem;
VynModelitem dim_mdlitem;
MeasureEnd from_outline;
MeasureEnd to_outline;
int dim_type;
double dim_value;
double meas_value;
double dwg_scale;
VynLayer dimlayer;
VynLayer notelayer;
int dim_layer_blanked;
int note_layer_blanked;

void text_set(const char* component, const char* text) { VynUIInputpanelStringSet(kDialog, component, text); }

void item_text_set(const char* component, const VynModelitem& item) {
  char text[64];
  YrlEntityDisplayGet(&item, text);
  text_set(component, text);
}

// A dimension hung on an end of a line (side 1 or 2) measures from that end: it stands
// for the entity's point.
void end_name(MeasureEnd* end, int side) {
  if (!end->read || !end->has_line || (side != 1 && side != 2)) return;
  VynUtilVectorCopy(end->line[side - 1], end->point);
  end->end_named = true;
}

// Picks one item of the filter; false (nothing written) unless exactly one was picked. A
// pick the host failed, not the user's ending, is told.
bool pick_one(const char* filter, VynModelitem* item) {
  VynArray picks = nullptr;
  int count = 0;
  if (int status = VynSelect(filter, 1, nullptr, nullptr, nullptr, 0, &picks, &count)) {
    YrlPickEndTell(status);
    return false;
  }
  if (count != 1 || !picks) return false;
  if (int status = VynSelectionModelitemGet(static_cast<VynSelection*>(picks)[0], item)) {
    YrlPickRefusedTell("The pick", status);
    return false;
  }
  return true;
}

// The name of Clean Up's layer P + suffix (name holds kLayerNameSize chars).
constexpr int kLayerNameSize = YRL_PREF_TEXT_SIZE + 8;
void layer_name(const char* suffix, char* name) {
  char prefix[YRL_PREF_TEXT_SIZE] = "";
  YrlPreferencesLayerPrefixGet(prefix);
  std::snprintf(name, kLayerNameSize, "%s%s", prefix, suffix);
}

// Shows a blank layer P + suffix for picking, once.
void layer_show(const char* suffix, VynLayer* layer, int* shown) {
  if (*shown) return;
  char name[kLayerNameSize];
  layer_name(suffix, name);
  VynWchar wide[kLayerNameSize];
  vek::strtows_bounded(wide, kLayerNameSize, name);
  VynMdl model = nullptr;
  int status = 0;
  if (VynMdlCurrentGet(&model) != VYN_TK_NO_ERROR || VynMdlLayerGet(model, wide, layer) != VYN_TK_NO_ERROR ||
      VynLayerDisplaystatusGet(layer, &status) != VYN_TK_NO_ERROR || status != 3)
    return;
  if (VynLayerDisplaystatusSet(layer, 1) == VYN_TK_NO_ERROR) {
    *shown = 1;
    VynWindowRepaint(-1);
  }
}

void ends_read(const VynModelitem& item, MeasureEnd* end) {
  VynModelitem copy = item;
  int has_line = 0, centre = 0;
  *end = MeasureEnd{};
  end->read = YrlDimensionEndGet(&copy, end->point, end->line, &has_line, &centre) == VYN_TK_NO_ERROR;
  end->has_line = has_line != 0;
  end->centre = centre != 0;
}

// Whether the dimension attaches an arc or a circle by one of its ends (side 1 or 2),
// which the arc's centre does not stand for: then the user is told, and nothing is
// measured from it.
bool attached_by_an_end(const MeasureEnd& end, const VynArray sides, int index) {
  int count = 0;
  if (!end.centre || !sides || VynArraySizeGet(sides, &count) != VYN_TK_NO_ERROR || index >= count) return false;
  const int side = static_cast<const int*>(sides)[index];
  if (side != 1 && side != 2) return false;
  YrlErrorTell("%s", kArcByAnEnd);
  return true;
}

// The distance the dimension means between the from and to entities: from the point one
// stands for to the other's line, the to entity's when it has one. Two circles or points
// give no direction to measure along, and an entity that cannot be read gives no point:
// then nothing is measured (meas_value 0) and the user is told why.
bool distance_measure() {
  const MeasureEnd& from = from_outline;
  const MeasureEnd& to = to_outline;
  meas_value = 0.0;
  if (!from.read || !to.read) {
    YrlErrorTell("%s", kCannotRead);
    return false;
  }
  if (!from.has_line && !to.has_line) {
    YrlErrorTell("%s", kNoLine);
    return false;
  }
  meas_value = to.has_line ? VynUtilPointLineDist(from.point, to.line[0], to.line[1])
                           : VynUtilPointLineDist(to.point, from.line[0], from.line[1]);
  // Two named ends of which the first lies on the second's line (corner to corner along
  // an edge): the distance between the ends, not across the line.
  if (from.end_named && to.end_named && to.has_line) {
    const double along = VynUtilPointLineDist(from.point, to.line[0], to.line[1]);
    const double size = std::fabs(to.line[1][0] - to.line[0][0]) + std::fabs(to.line[1][1] - to.line[0][1]);
    if (along <= 1e-9 * size) {
      const double dx = to.point[0] - from.point[0], dy = to.point[1] - from.point[1], dz = to.point[2] - from.point[2];
      meas_value = std::sqrt(dx * dx + dy * dy + dz * dz);
    }
  }
  return true;
}

// No scale until something is measured again.
void scale_drop(char* dialog) {
  dwg_scale = 0.0;
  VynUIInputpanelDoubleSet(dialog, "ComputeInput", 0.0);
}

// Shows the measured length and the scale computed from it; a length that could not be
// measured leaves no scale, so that Ok never takes one an earlier measure left. The scale
// is computed from what the panels show: a length (or, with value_shown false, a value)
// the host would not show there leaves no scale either, since the panel still holds an
// earlier one, and the user is told.
void measured_show(char* dialog, bool measured, bool value_shown = true) {
  bool shown = VynUIInputpanelDoubleSet(dialog, "DistMeasureInput", meas_value) == VYN_TK_NO_ERROR && value_shown;
  if (measured && shown) {
    YrlComputeAction(dialog, nullptr, nullptr);
    return;
  }
  scale_drop(dialog);
  if (measured) YrlErrorTell("%s", kCannotCompute);
}

// Forgets the from and to entities and what was measured between them.
void ends_forget() {
  from_mdlitem = to_mdlitem = VynModelitem{};
  from_mdlitem.id = to_mdlitem.id = -1;
  from_outline = to_outline = MeasureEnd{};
  meas_value = 0.0;
}

double radius_of(const VynModelitem& item) {
  VynModelitem copy = item;
  double radius = 0.0;
  YrlGetRadiusFromEntity(&copy, &radius);
  return radius;
}

// A dimension whose value is 0 after its text was read (the host gave none, and its
// text shows none that can be read): the user is told which text, and that 0 is all it
// gives, so that the value it stands for can be typed in. A text that is the number 0
// says so itself; one the host would not give is told with the host's status.
void zero_value_tell(VynModelitem* dimension) {
  VynArray lines = nullptr;
  const int status = VynDimensionTextGet(dimension, &lines);
  char message[256];
  if (status != VYN_TK_NO_ERROR || !lines) {
    std::snprintf(message, sizeof message,
                  "The dimension's value is 0 and its text could not be read (status %d). Type the value it stands "
                  "for into the dimension value, or select a different dimension.",
                  status);
    VynMessageDisplay(YrlMsgFile, "YRLFORM ERROR %0s", message);
    return;
  }
  int count = 0;
  VynArraySizeGet(lines, &count);
  char shown[80] = "";
  for (int i = 0; i < count; ++i) {
    const VynWchar* line = static_cast<VynWchar**>(lines)[i];
    if (!line) continue;
    char narrow[80];
    vek::wstostr_bounded(narrow, sizeof narrow, line);
    if (i > 0 && shown[0]) std::strncat(shown, " ", sizeof shown - std::strlen(shown) - 1);
    std::strncat(shown, narrow, sizeof shown - std::strlen(shown) - 1);
  }
  VynWstringArrayFree(&lines);
  // A number in digits alone ("0", "0.00", "0,0" with a decimal comma): not "nan" or
  // "inf", which are words here.
  char number[sizeof shown];
  std::memcpy(number, shown, sizeof shown);
  for (char* c = number; *c; ++c)
    if (*c == ',') *c = '.';
  const char* first = number + std::strspn(number, " \t");
  char* end = nullptr;
  const bool digits = *first && std::strchr("0123456789+-.", *first) != nullptr;
  std::strtod(first, &end);
  const bool zero_shown = digits && end != first && end[std::strspn(end, " \t")] == '\0';
  if (!*first || zero_shown) return;
  std::snprintf(message, sizeof message,
                "The dimension's text \"%s\" shows no value that can be read: its value is taken as 0. Type the value "
                "it stands for into the dimension value, or select a different dimension.",
                shown);
  VynMessageDisplay(YrlMsgFile, "YRLFORM ERROR %0s", message);
}

}  // namespace

int YrlDimensionValueGet(VynDimension* dimension, double* value) {
  if (!dimension || !value) return VYN_TK_BAD_INPUTS;
  double v = 0.0;
  int status = VynDimensionValueGet(dimension, &v);
  if (status == VYN_TK_NO_ERROR && std::fabs(v) > 0.01) {
    *value = v;
    return status;
  }
  int type = 0;
  VynDimensionTypeGet(dimension, &type);
  VynArray lines = nullptr;
  if (VynDimensionTextGet(dimension, &lines) == VYN_TK_NO_ERROR && lines) {
    int count = 0;
    VynArraySizeGet(lines, &count);
    const VynWchar* first = count >= 1 ? static_cast<VynWchar**>(lines)[0] : nullptr;
    if (first) {
      char line[32];
      vek::wstostr_bounded(line, sizeof line, first);
      char* save = nullptr;
      char* token = strtok_r(line, ":", &save);
      for (int pass = 1; token; ++pass) {
        char* candidate = strtok_r(nullptr, "}", &save);
        if (!candidate || !*candidate) break;
        if (type == kLinear || pass == 2) {
          v = std::atof(candidate);
          break;
        }
        if (type == kRadius) strtok_r(nullptr, ":", &save);
        token = strtok_r(nullptr, ":", &save);
      }
    }
    VynWstringArrayFree(&lines);
  }
  *value = v;
  return status;
}

void YrlMeasureOkAction(char* dialog, char*, void*) { YrlDialogExit(dialog, 0); }
void YrlMeasureCancelAction(char* dialog, char*, void*) { YrlDialogExit(dialog, -1); }

void YrlComputeAction(char* dialog, char*, void*) {
  double measured = 0.0, value = 0.0;
  if (VynUIInputpanelDoubleGet(dialog, "DistMeasureInput", &measured) == VYN_TK_NO_ERROR &&
      VynUIInputpanelDoubleGet(dialog, "DistDimValueInput", &value) == VYN_TK_NO_ERROR) {
    meas_value = measured;
    dim_value = value;
    // A zero dimension value gives no scale, nor does an angle, which is no length. A
    // small value is divided as any other: the range judges the scale it gives.
    double scale = value != 0.0 && dim_type != kAngle ? measured / value : 0.0;
    if (IsYrlScaleUsable(scale)) {
      dwg_scale = scale;
      VynUIInputpanelDoubleSet(dialog, "ComputeInput", dwg_scale);
      char ratio[48];
      YrlScaleRatioText(scale, ratio, sizeof ratio);
      YrlTell(YRL_TELL_INFO, "The scale found is %g (%s).", scale, ratio);
      return;
    }
    // A length and a value that give a scale the application cannot use: no scale, and
    // the user is told which (rather than an old scale kept in silence).
    if (std::isfinite(scale) && scale > 0.0) {
      scale_drop(dialog);
      YrlScaleRefusedTell("The computed scale", scale, "Please select a different dimension.");
      return;
    }
  }
  // Values that cannot be read or divided leave no scale: not the one computed before them.
  scale_drop(dialog);
  YrlErrorTell("%s", kCannotCompute);
}

void YrlDimPickAction(char* dialog, char*, void*) {
  text_set("DistFromInput", " ");
  text_set("DistToInput", " ");
  layer_show("DIM", &dimlayer, &dim_layer_blanked);
  layer_show("NOTES", &notelayer, &note_layer_blanked);
  const char* word = " ";
  char dim_text[64] = " ";
  bool scale_told = false;  // a scale computed from the measure, or its failure told
  VynModelitem picked{};
  if (pick_one("dimension,any_note", &picked)) {
    dim_mdlitem = picked;
    YrlEntityDisplayGet(&dim_mdlitem, dim_text);
    dim_type = 0;
    VynDimensionTypeGet(&dim_mdlitem, &dim_type);
    YrlDimensionValueGet(&dim_mdlitem, &dim_value);
    if (std::fabs(dim_value) <= 0.01) zero_value_tell(&dim_mdlitem);
    word = dim_type == kLinear ? "LINEAR" : dim_type == kRadius ? "RADIUS" : dim_type == kDiameter ? "DIAMETER"
                                                                 : dim_type == kAngle ? "ANGLE" : " ";
    // A new dimension is measured afresh: the entities and the length of the one before
    // are no part of it.
    ends_forget();
    VynUIInputpanelDoubleSet(dialog, "DistMeasureInput", 0.0);
    scale_drop(dialog);
    VynMdl drawing = nullptr;
    VynArray attachments = nullptr, sides = nullptr;
    int count = 0;
    // A dimension without attachments is warned of; attachments the host would not give
    // (nor the drawing they are asked of) are told as what they are.
    int attached = VynMdlCurrentGet(&drawing);
    if (attached == VYN_TK_NO_ERROR) attached = VynDrawingDimAttachsGet(drawing, &dim_mdlitem, &attachments, &sides);
    if (attached == VYN_TK_NO_ERROR) attached = VynArraySizeGet(attachments, &count);
    if (attached == VYN_TK_E_NOT_FOUND) {
      YrlTell(YRL_TELL_WARN,
              "Selected dimension is not attached to entities on the drawing. Please select reference entity(ies).");
    } else if (attached != VYN_TK_NO_ERROR) {
      YrlErrorTell("The dimension's attached entities could not be read (status %d): pick them as From and To.",
                   attached);
    } else {
      const auto* items = static_cast<const VynModelitem*>(attachments);
      int side_count = 0;
      if (sides) VynArraySizeGet(sides, &side_count);
      const int* side = static_cast<const int*>(sides);
      if (count >= 1) {
        from_mdlitem = items[0];
        item_text_set("DistFromInput", from_mdlitem);
        ends_read(from_mdlitem, &from_outline);
        if (side_count >= 1) end_name(&from_outline, side[0]);
        bool measured = true;
        if (count >= 2) {
          to_mdlitem = items[1];
          ends_read(to_mdlitem, &to_outline);
          if (side_count >= 2) end_name(&to_outline, side[1]);
          if (attached_by_an_end(from_outline, sides, 0) || attached_by_an_end(to_outline, sides, 1)) {
            meas_value = 0.0;
            measured = false;
          } else {
            measured = distance_measure();
          }
        } else {
          // A diameter measures twice the radius, as it does when From is picked.
          meas_value = radius_of(from_mdlitem) * (dim_type == kDiameter ? 2.0 : 1.0);
          text_set("DistToInput", " ");
        }
        // The value goes in before the scale is computed from it.
        bool value_shown = VynUIInputpanelDoubleSet(dialog, "DistDimValueInput", dim_value) == VYN_TK_NO_ERROR;
        measured_show(dialog, measured, value_shown);
        scale_told = measured;
      }
    }
    if (attachments) VynArrayFree(&attachments);
    if (sides) VynArrayFree(&sides);
  }
  text_set("DistDimInput", dim_text);
  text_set("DistDimTypeInput", word);
  VynUIInputpanelDoubleSet(dialog, "DistDimValueInput", dim_value);
  VynWchar layout[16];
  if (dim_type == kRadius || dim_type == kDiameter) {
    vek::strtows_bounded(layout, 16, dim_type == kRadius ? "Radius" : "Diameter");
    VynUILayoutTextSet(dialog, "DistFrom", layout);
    VynUIPushbuttonDisable(dialog, "DistToSelect");
  } else if (dim_type == kLinear) {
    vek::strtows_bounded(layout, 16, "From");
    VynUILayoutTextSet(dialog, "DistFrom", layout);
    YrlComponentSwitch(VynUIPushbuttonEnable, dialog, "DistToSelect", "available");
  }
  // (Once: a scale computed from the measure has told its own failure.)
  if (!scale_told && dim_mdlitem.id != -1 && std::fabs(dim_value) <= 0.01) YrlErrorTell("%s", kCannotCompute);
}

void YrlFromPickAction(char* dialog, char*, void*) {
  VynModelitem picked{};
  if (!pick_one("draft_ent", &picked)) {
    text_set("DistFromInput", " ");
    from_mdlitem.id = -1;
    return;
  }
  from_mdlitem = picked;
  ends_read(from_mdlitem, &from_outline);
  item_text_set("DistFromInput", from_mdlitem);
  if (dim_type == kLinear && to_mdlitem.id >= 1) {
    ends_read(to_mdlitem, &to_outline);
    measured_show(dialog, distance_measure());
  } else if (dim_type == kRadius || dim_type == kDiameter) {
    meas_value = radius_of(from_mdlitem) * (dim_type == kDiameter ? 2.0 : 1.0);
    measured_show(dialog, true);
  }
}

void YrlToPickAction(char* dialog, char*, void*) {
  VynModelitem picked{};
  if (!pick_one("draft_ent", &picked)) {
    text_set("DistToInput", " ");
    to_mdlitem.id = -1;
    return;
  }
  to_mdlitem = picked;
  item_text_set("DistToInput", to_mdlitem);
  ends_read(to_mdlitem, &to_outline);
  if (from_mdlitem.id >= 0) {
    ends_read(from_mdlitem, &from_outline);
    measured_show(dialog, distance_measure());
  }
}

namespace {

// Builds and runs the dialog; the exit status, -1 when it could not be set up.
int measure_run() {
  int status = VynUIDialogCreate(kDialog, kDialog);
  if (status != VYN_TK_NO_ERROR) return YrlDialogSetupFailed(kDialog, kDialog, status, false);
  struct Button {
    const char* name;
    VynUIAction action;
  };
  const Button buttons[] = {{"Cancel", YrlMeasureCancelAction},
                            {"Ok", YrlMeasureOkAction},
                            {"DistFromSelect", YrlFromPickAction},
                            {"DistToSelect", YrlToPickAction},
                            {"DistDimSelect", YrlDimPickAction}};
  for (const Button& b : buttons)
    if ((status = VynUIPushbuttonActivateActionSet(kDialog, b.name, b.action, nullptr)) != VYN_TK_NO_ERROR)
      return YrlDialogSetupFailed(kDialog, b.name, status, true);
  for (const char* panel : {"DistMeasureInput", "DistDimValueInput"})
    if ((status = VynUIInputpanelFocusoutActionSet(kDialog, panel, YrlComputeAction, nullptr)) != VYN_TK_NO_ERROR)
      return YrlDialogSetupFailed(kDialog, panel, status, true);
  VynWchar title[32];
  vek::strtows_bounded(title, 32, "Calculate Scale");
  if ((status = VynUIDialogTitleSet(kDialog, title)) != VYN_TK_NO_ERROR) return YrlDialogSetupFailed(kDialog, "Title Set", status, true);
  for (const char* panel : {"DistFromInput", "DistToInput", "DistDimInput", "DistDimTypeInput"})
    VynUIInputpanelInputtypeSet(kDialog, panel, 0);
  for (const char* panel : {"DistDimValueInput", "DistMeasureInput", "ComputeInput"}) {
    VynUIInputpanelInputtypeSet(kDialog, panel, 3);
    VynUIInputpanelDigitsSet(kDialog, panel, 8);
  }
  VynUIDialogCloseActionSet(kDialog, YrlMeasureCancelAction, nullptr);
  VynUIDialogDefaultbuttonSet(kDialog, "Cancel");
  int exit_status = -1;
  status = YrlDialogActivate(kDialog, &exit_status);
  VynUIDialogDestroy(kDialog);
  return status == VYN_TK_NO_ERROR ? exit_status : -1;
}

}  // namespace

int YrlMeasureDialog(double* scale) {
  ends_forget();
  dim_mdlitem = VynModelitem{};
  dim_mdlitem.id = -1;
  dwg_scale = 0.0;
  dim_value = 0.0;
  dim_type = 0;
  dimlayer = notelayer = VynLayer{};
  dim_layer_blanked = note_layer_blanked = 0;
  int exit_status = measure_run();
  // The layers shown for the pick are blanked again; one the host keeps shown is told.
  bool repaint = false;
  const struct {
    const char* suffix;
    VynLayer* layer;
    int shown;
  } picked_from[] = {{"DIM", &dimlayer, dim_layer_blanked}, {"NOTES", &notelayer, note_layer_blanked}};
  for (const auto& shown : picked_from) {
    if (!shown.shown) continue;
    char name[kLayerNameSize];
    layer_name(shown.suffix, name);
    YrlCleanupLayerBlank(shown.layer, name);
    repaint = true;
  }
  if (repaint) VynWindowRepaint(-1);
  dim_layer_blanked = note_layer_blanked = 0;
  if (scale) *scale = dwg_scale;
  return exit_status == 0 && IsYrlScaleUsable(dwg_scale) ? 0 : -1;
}

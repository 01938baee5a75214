// Drawing and part information: what the current drawing and the active part are, read
// once at the start of a feature command.
#include <cstdio>
#include <cstring>

#include "app/parts/partinfo.h"
#include "app/menus/app_init.h"
#include "app/storage/storage.h"
#include "app/util/apputil.h"
#include "app/views/viewdata.h"
#include "app/views/views.h"
#include "runtime/text/wide.h"
#include "toolkit/api/app_api.h"

namespace {

// Tells the user that the sheet's transform could not be got (or its scale read) with
// the status.
void transform_failed(const YrlDrawInfo& info, int status) {
  char size[vek::wstostr_room(sizeof info.sheet_size / sizeof info.sheet_size[0])];
  vek::wstostr_bounded(size, sizeof size, info.sheet_size);
  VynMessageDisplay(YrlMsgFile, "YRLFORM INFO %0s %1s %2s %3d", "Sheet size:", size,
                    "Sheet Number", &info.sheet);
  VynMessageDisplay(YrlMsgFile, "YRL_TRANS_MATRIX_GET_FAILED", &status);
}

// The drawing's window or its views that the host would not give: the command cannot go
// on, and the user is told so.
int views_unread(int status) {
  YrlErrorTell("The drawing's window or views could not be read; the command cannot go on. Try it again.");
  return status;
}

// The first declared view whose own scale is not usable: told, and -1; else 0.
int views_scales_check() {
  struct Bad {
    char name[YRL_VIEW_NAME_SIZE];
    double scale;
  } bad{"", 1.0};
  const int walked = YrlViewRecordsVisit(
      [](const char* name, const YrlViewData& record, void* data) {
        // A record that never had a scale (0, as older data holds it) is read at 1.
        if (record.scale == 0.0 || IsYrlScaleUsable(record.scale)) return 0;
        auto* b = static_cast<Bad*>(data);
        std::snprintf(b->name, sizeof b->name, "%s", name);
        b->scale = record.scale;
        return 1;
      },
      &bad);
  // A view the host would not hand out may be the one with a bad scale.
  if (!bad.name[0]) return walked == VYN_TK_NO_ERROR ? VYN_TK_NO_ERROR : views_unread(walked);
  char what[YRL_VIEW_NAME_SIZE + 32];
  std::snprintf(what, sizeof what, "The scale of the view %s,", bad.name);
  YrlScaleRefusedTell(what, bad.scale, "Set its scale again in View Setup.");
  return VYN_TK_GENERAL_ERROR;
}

// The drawing and its sheet's transform; stops at the first failure.
int drawing_read(YrlDrawInfo& info) {
  int status = VynMdlCurrentGet(&info.drawing);
  if (status == VYN_TK_NO_ERROR) status = VynDrawingCurrentSheetGet(info.drawing, &info.sheet);
  if (status == VYN_TK_NO_ERROR) status = VynMdlNameGet(info.drawing, info.name);
  if (status != VYN_TK_NO_ERROR) return status;
  char name[vek::wstostr_room(sizeof info.name / sizeof info.name[0])];
  vek::wstostr_bounded(name, sizeof name, info.name);
  if (name[0] == '\0') return VYN_TK_GENERAL_ERROR;
  return VynDrawingSheetTrfGet(info.drawing, info.sheet, info.sheet_size, info.sheet_trf);
}

}  // namespace

int YrlDrawingScaleGet(double* scale, int* damaged) {
  double stored = 1.0;
  int status = YrlViewDoubleRetrieve("YRL_DWGSCALE", &stored);
  if (status != VYN_TK_NO_ERROR) stored = 1.0;
  double usable = YrlViewScaleUsable(stored);
  if (damaged) *damaged = usable != stored ? 1 : 0;
  if (scale) *scale = usable;
  return status;
}

void YrlDrawingScaleDamagedTell(const char* advice) {
  double stored = 0.0;
  YrlViewDoubleRetrieve("YRL_DWGSCALE", &stored);
  YrlScaleRefusedTell("The drawing scale stored in this drawing,", stored, advice);
}

int YrlDrawInfoFill(YrlDrawInfo* info) {
  if (!info) return VYN_TK_BAD_INPUTS;
  int status = drawing_read(*info);
  if (status != VYN_TK_NO_ERROR) {
    transform_failed(*info, status);
    return status;
  }

  // A drawing without a stored scale is drawn at scale 1. Every usable scale is used as
  // it is (0.005 too); a stored one outside them (a drawing edited elsewhere) would build
  // the part at a size the drawing does not give: the command is refused, and said why.
  double scale = 1.0;
  int damaged = 0;
  int scale_status = YrlDrawingScaleGet(&scale, &damaged);
  if (scale_status == VYN_TK_NO_ERROR) {
    if (damaged) {
      YrlDrawingScaleDamagedTell("Set the scale again in View Setup.");
      return VYN_TK_GENERAL_ERROR;
    }
    for (int i = 0; i < 3; ++i) info->sheet_trf[i][i] = info->sheet_trf[i][i] / scale;
  } else if (scale_status != VYN_TK_E_NOT_FOUND) {
    transform_failed(*info, scale_status);
  }
  // So is a view whose own stored scale is not usable.
  if (int refused = views_scales_check()) return refused;

  status = VynWindowCurrentGet(&info->window);
  if (status != VYN_TK_NO_ERROR) return views_unread(status);

  info->view_count = 0;
  status = YrlViewSetupFindNoOfViews(&info->view_count, nullptr, nullptr);
  if (info->view_count < 1) {
    ErrorDialog("PARTMODEL ERROR", "No VIEWS defined for this drawing. \n\n Use Yrlform View Setup dialog.\n");
    return VYN_TK_GENERAL_ERROR;
  }
  return status == VYN_TK_NO_ERROR ? status : views_unread(status);
}

int YrlPartInfoFill(YrlPartInfo* info) {
  if (!info) return VYN_TK_BAD_INPUTS;
  int status = YrlActiveModelGet(&info->part);
  if (status == VYN_TK_NO_ERROR) status = VynMdlNameGet(info->part, info->name);
  info->model_type = YRL_MDL_TYPE_PART;
  // A look at the active part that the host refused is no missing part: the user is told
  // so, not asked to make one.
  if (status != VYN_TK_NO_ERROR && status != VYN_TK_E_NOT_FOUND) {
    VynMessageDisplay(YrlMsgFile, "YRL_ACTIVE_PART_UNREAD", &status);
    return VYN_TK_GENERAL_ERROR;
  }

  info->datums_found = 0;
  if (status == VYN_TK_NO_ERROR) {
    // A datum plane the host would not let be read is no missing part model: told as the
    // part that could not be read.
    const struct {
      const char* name;
      VynModelitem* item;
    } planes[] = {{"FRONT", &info->front}, {"TOP", &info->top}, {"RIGHT", &info->right}};
    int found = 1;
    for (const auto& plane : planes) {
      if (!found) break;
      if (int unread = YrlDatumLookup(info->part, plane.name, plane.item, &found)) {
        VynMessageDisplay(YrlMsgFile, "YRL_ACTIVE_PART_UNREAD", &unread);
        return VYN_TK_GENERAL_ERROR;
      }
    }
    info->datums_found = found;
  }
  if (status != VYN_TK_NO_ERROR || !info->datums_found) {
    ErrorDialog("FEATURE ERROR", "No PART MODEL has been initialized. \n\n Use Yrlform New Part dialog.\n");
    return VYN_TK_GENERAL_ERROR;
  }
  info->has_first_feature = YrlPartHasFirstFeat(info->part);
  if (info->has_first_feature < 0) {
    // Whether the part has its first feature decides what the wizard builds: unknown, the
    // command does not go on.
    info->has_first_feature = 0;
    int unread = VYN_TK_GENERAL_ERROR;
    VynMessageDisplay(YrlMsgFile, "YRL_ACTIVE_PART_UNREAD", &unread);
    return VYN_TK_GENERAL_ERROR;
  }
  return VYN_TK_NO_ERROR;
}

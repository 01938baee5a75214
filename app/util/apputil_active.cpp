// The active part: the part model features are built into, kept in the drawing's
// "ACTIVE_PART" slot so that reopening the drawing makes the same part active again.
#include <cstdio>
#include <cstring>

#include "app/menus/app_init.h"
#include "app/storage/storage.h"
#include "app/util/apputil.h"
#include "runtime/text/wide.h"
#include "toolkit/api/app_api.h"
#include "toolkit/util/strutil.h"

VynMdl active_mdl;

namespace {

constexpr char kActivePartSlot[] = "ACTIVE_PART";

// Wide characters of the converted names that are compared with model names: more than
// any model name has, so a name that does not fit can match none.
constexpr int kWideNameRoom = 128;

}  // namespace

namespace {

// Whether model is one of the current drawing's models: 0, -4 when it is not, or the
// failure of a look the host refused. The active part is kept per process, but each
// drawing has its own parts: a part of another drawing is not active in this one, so
// that no feature is built into it and no view mapped to it from here.
int in_current_drawing(VynMdl model) {
  VynMdl drawing = nullptr;
  if (!model) return VYN_TK_E_NOT_FOUND;
  if (int status = VynMdlCurrentGet(&drawing)) return status;
  if (!drawing) return VYN_TK_E_NOT_FOUND;
  VynArray solids = nullptr;
  if (int status = VynDrawingSolidsCollect(drawing, &solids)) return status;
  if (!solids) return VYN_TK_E_NOT_FOUND;
  int count = 0;
  int status = VynArraySizeGet(solids, &count);
  const auto* list = static_cast<const VynMdl*>(solids);
  bool found = false;
  for (int i = 0; status == VYN_TK_NO_ERROR && i < count && !found; ++i) found = list[i] == model;
  VynArrayFree(&solids);
  if (status != VYN_TK_NO_ERROR) return status;
  return found ? VYN_TK_NO_ERROR : VYN_TK_E_NOT_FOUND;
}

// The part in session of that name, or null (with the host's failure of the listing).
int session_part_find(const char* name, VynMdl* match) {
  *match = nullptr;
  VynWchar wanted[kWideNameRoom];
  bool fits = vek::strtows_bounded(wanted, kWideNameRoom, name) == 0;
  VynArray models = nullptr;
  int count = 0;
  VynError status = VynSessionMdlList(YRL_MDL_TYPE_PART, &models, &count);
  if (status != VYN_TK_NO_ERROR) return status;
  const VynMdl* list = static_cast<const VynMdl*>(models);
  for (int i = 0; fits && list && i < count; ++i) {
    VynName model_name = {};
    status = VynMdlNameGet(list[i], model_name);
    if (status != VYN_TK_NO_ERROR) break;
    if (VynUtilWstrcmp(model_name, wanted) == 0) {
      *match = list[i];
      break;
    }
  }
  if (models) VynArrayFree(&models);
  return status;
}

// Whether model is a model of the current drawing, as in_current_drawing says; when the
// active part is not (another drawing's part was made active since), the part that the
// current drawing's "ACTIVE_PART" slot names becomes active again when it is one of this
// drawing's models: each drawing keeps its own active part. No active part (cleared) stays
// none.
int active_in_current_drawing() {
  int status = in_current_drawing(active_mdl);
  if (!active_mdl || status != VYN_TK_E_NOT_FOUND || !YrlCurrentModelIsDrawing()) return status;
  YrlActiveClassRegister();
  char name[YRL_MODEL_NAME_SIZE] = "";
  VynMdl named = nullptr;
  if (YrlActiveStringRetrieve(kActivePartSlot, name, sizeof name) != VYN_TK_NO_ERROR || !name[0] ||
      session_part_find(name, &named) != VYN_TK_NO_ERROR || !named || named == active_mdl)
    return status;
  if (in_current_drawing(named) != VYN_TK_NO_ERROR) return status;
  active_mdl = named;  // the slot names it already
  return VYN_TK_NO_ERROR;
}

// The active part when it is a model of the current drawing, else null.
VynMdl active_here() { return active_in_current_drawing() == VYN_TK_NO_ERROR ? active_mdl : nullptr; }

}  // namespace

// The name is stored first and the handle set only once it is: a part whose name the
// drawing refused is not active, so that New Part can erase it without leaving a handle
// to a model that is gone.
int YrlActiveModelSet(VynMdl model) {
  char name[YRL_MODEL_NAME_SIZE] = "";
  if (model) {
    VynName wide = {};
    int status = VynMdlNameGet(model, wide);
    if (status != VYN_TK_NO_ERROR) {
      // The store tells its own refusal; this one would pass in silence.
      YrlErrorTell("The name of the part could not be read (status %d): it was not made the active part.", status);
      return status;
    }
    vek::wstostr_bounded(name, sizeof name, wide);
  }
  int status = YrlActiveStringSave(kActivePartSlot, name);
  if (status == VYN_TK_NO_ERROR) active_mdl = model;
  return status;
}

int YrlActiveModelGet(VynMdl* model) {
  int status = active_in_current_drawing();
  if (model) *model = status == VYN_TK_NO_ERROR ? active_mdl : nullptr;
  return status;
}

void YrlActiveModelNameGet(char* name) {
  if (!name) return;
  name[0] = '\0';
  VynMdl part = active_here();
  if (!part) return;
  VynName wide = {};
  if (VynMdlNameGet(part, wide) != VYN_TK_NO_ERROR) return;
  vek::wstostr_bounded(name, YRL_MODEL_NAME_SIZE, wide);
}

void YrlActivePartSnapshotTake(YrlActivePartSnapshot* snapshot) {
  if (!snapshot) return;
  snapshot->part = active_mdl;
  snapshot->name[0] = '\0';
  // The operation stores the active part's name in the current drawing: its class is
  // registered there first, so that what the drawing kept can be read now.
  YrlActiveClassRegister();
  snapshot->stored = YrlActiveStringRetrieve(kActivePartSlot, snapshot->name, sizeof snapshot->name);
}

int YrlActivePartSnapshotRestore(const YrlActivePartSnapshot* snapshot) {
  if (!snapshot) return VYN_TK_BAD_INPUTS;
  active_mdl = snapshot->part;
  if (snapshot->stored == VYN_TK_NO_ERROR) return YrlActiveStringSave(kActivePartSlot, snapshot->name);
  // A name that could not be read was overwritten since: the part active again names it,
  // or, with none active here, no name is kept, rather than one of a part that is gone.
  if (snapshot->stored != VYN_TK_E_NOT_FOUND) {
    char name[YRL_MODEL_NAME_SIZE];
    YrlActiveModelNameGet(name);
    if (name[0]) return YrlActiveStringSave(kActivePartSlot, name);
  }
  // A drawing that kept no name keeps none.
  int status = YrlStreamDelete(&active_class, kActivePartSlot);
  if (status == VYN_TK_E_NOT_FOUND) return VYN_TK_NO_ERROR;
  if (status != VYN_TK_NO_ERROR) {
    // Unlike a refused write, a refused delete says nothing of itself.
    char name[YRL_STORE_STRING_SIZE] = "";
    YrlActiveStringRetrieve(kActivePartSlot, name, sizeof name);
    YrlErrorTell("The drawing still names %s as its active part: its name could not be taken out (status %d).", name,
                 status);
  }
  return status;
}

int YrlActiveModelNameSet(const char* name) {
  if (!name) return VYN_TK_BAD_INPUTS;
  VynMdl match = nullptr;
  if (int status = session_part_find(name, &match)) return status;
  return YrlActiveModelSet(match);
}

bool YrlCurrentModelIsDrawing() {
  VynMdl model = nullptr;
  if (VynMdlCurrentGet(&model) != VYN_TK_NO_ERROR) return false;
  int type = 0;
  return VynMdlTypeGet(model, &type) == VYN_TK_NO_ERROR && type == YRL_MDL_TYPE_DRAWING;
}

// The host calls this after it retrieves any model, parts included; registering the
// class in a part would save an empty class with every part.
int YrlActiveModelNameRetrieve(VynMdl) {
  // No current model, a part, or a drawing that names no active part: nothing to restore.
  VynMdl model = nullptr;
  int status = VynMdlCurrentGet(&model);
  if (status == VYN_TK_E_NOT_FOUND) return status;
  int type = 0;
  if (status == VYN_TK_NO_ERROR) status = VynMdlTypeGet(model, &type);
  if (status == VYN_TK_NO_ERROR && type != YRL_MDL_TYPE_DRAWING) return VYN_TK_E_NOT_FOUND;
  if (status == VYN_TK_NO_ERROR) status = YrlActiveClassRegister();
  char name[YRL_MODEL_NAME_SIZE] = "";
  if (status == VYN_TK_NO_ERROR) {
    status = YrlActiveStringRetrieve(kActivePartSlot, name, YRL_MODEL_NAME_SIZE);
    if (status == VYN_TK_E_NOT_FOUND) return status;
  }
  // What the host would not hand over may be a drawing's active part, then not restored:
  // the user hears it.
  if (status != VYN_TK_NO_ERROR) {
    YrlTell(YRL_TELL_WARN,
            "The model opened could not be read whole (status %d): a drawing's active part was not restored; choose "
            "it in Part Setup.",
            status);
    return status;
  }
  if (name[0] != '\0') YrlActiveModelNameSet(name);
  return status;
}

int YrlModelRetrievePostActions(VynMdl model) { return YrlActiveModelNameRetrieve(model); }

VynError YrlPartHasFirstFeatAction(VynFeature* feature, VynError, void* app_data) {
  int type = -1;
  if (int status = VynFeatureTypeGet(feature, &type)) {
    // A feature whose type cannot be read may be the first one: the answer is unknown.
    *static_cast<int*>(app_data) = -1;
    return status;
  }
  if (type != 0 && type != 917) return VYN_TK_NO_ERROR;
  *static_cast<int*>(app_data) = 1;
  return VYN_TK_E_FOUND;
}

int YrlPartHasFirstFeat(VynSolid part) {
  int found = 0;
  int status = VynSolidFeatVisit(part, YrlPartHasFirstFeatAction, nullptr, &found);
  if (found == 0 && status != VYN_TK_NO_ERROR && status != VYN_TK_E_NOT_FOUND) return -1;
  return found;
}

int YrlModelInSessionLookup(const VynWchar* name, int* found) {
  if (found) *found = 0;
  if (!name || !found) return VYN_TK_BAD_INPUTS;
  char wanted[vek::wstostr_room(kWideNameRoom)];
  if (vek::wstostr_bounded(wanted, sizeof wanted, name) != 0) return VYN_TK_BAD_INPUTS;
  VynUtilStringLower(wanted, wanted);

  VynArray models = nullptr;
  int count = 0;
  int status = VynSessionMdlList(YRL_MDL_TYPE_PART, &models, &count);
  const VynMdl* list = static_cast<const VynMdl*>(models);
  for (int i = 0; status == VYN_TK_NO_ERROR && list && i < count && !*found; ++i) {
    // A model whose name the host would not give may be the one of that name.
    VynName model_name = {};
    if ((status = VynMdlNameGet(list[i], model_name)) != VYN_TK_NO_ERROR) break;
    char narrow[vek::wstostr_room(sizeof model_name / sizeof model_name[0])];
    vek::wstostr_bounded(narrow, sizeof narrow, model_name);
    VynUtilStringLower(narrow, narrow);
    *found = std::strcmp(narrow, wanted) == 0;
  }
  if (models) VynArrayFree(&models);
  if (status != VYN_TK_NO_ERROR) *found = 0;
  return status;
}

int YrlCheckModelinMemory(const VynWchar* name, int* flag) {
  int found = 0;
  YrlModelInSessionLookup(name, &found);
  if (flag) *flag = found;
  return found ? VYN_TK_NO_ERROR : VYN_TK_GENERAL_ERROR;
}

/*
 * Gathers what the host's visit functions enumerate into a VynArray and finds single items by
 * name, with test-call reports along the way. Each collector goes through collect, which allocates
 * the array, sets the report texts, runs one host visit whose data is the array's address, and
 * drops the array unless the visit answered 0. The public visit actions append what the host hands
 * them through that address; the filters accept with 0 and skip with -7. The finders use an action
 * that copies the match and answers -3 to stop the visit, which find_result turns into success.
 * The two assembly walks keep a component path that they extend and shorten level by level as they
 * recurse.
 */
#include "toolkit/util/collect.h"

#include <cmath>
#include <cstring>

#include "toolkit/api/app_api.h"
#include "toolkit/api/catalogue_2d_draw_api.h"
#include "toolkit/api/catalogue_drawing_featref_api.h"
#include "toolkit/api/catalogue_feature_option_api.h"
#include "toolkit/api/catalogue_output_udfreference_api.h"
#include "toolkit/api/catalogue_udfvardim_xsec_api.h"
#include "toolkit/api/older_api.h"
#include "toolkit/local/geomdata.h"
#include "toolkit/local/local_param.h"
#include "toolkit/testreport/testreport.h"
#include "toolkit/util/collect_testing.h"
#include "toolkit/util/strutil.h"
#include "toolkit/util/vecmath.h"

namespace {

// Codes compared with, or passed as, the host's feature, item, model and surface types; the
// finders and filters only match against them.
constexpr int kFeatureComponent = 1000;
constexpr int kFeatureDatumCurve = 949;
constexpr int kFeatureDatumPoint = 931;
constexpr int kTypeSurface = 5;
constexpr int kTypeAxis = 21;
constexpr int kTypeCsys = 25;
constexpr int kTypePoint = 66;
constexpr int kModelAssembly = 1;
constexpr int kSurfacePlane = 34;
// Element size of the handle arrays: the opaque actions store the handle value itself, not what it
// points to.
constexpr int kHandleSize = static_cast<int>(sizeof(void*));
constexpr int kItemSize = static_cast<int>(sizeof(VynModelitem));

// The texts the visit actions and the default filter report with.
const char* action_text = "";
// collect sets both before each visit and they stay set after it; the actions and the default
// filter, which the host calls during the visit, read them to report under the running collector's
// text.
const char* filter_text = "";

// Status 0 with error flag 0, so in the report mode this writes one line per callback and in the
// statistic mode counts it, but it can never stop the host.
void report_callback(const char* text, const char* function) {
  VynTestCallReport(text, function, 0, 0);
}

// A collector's visit status: reported as an error unless 0 or -4.
VynError report_visit(const char* function, const char* caller, VynError status) {
  // -4 is how a visit answers that it met nothing to collect, so it is reported but not flagged as
  // an error.
  VynTestCallReport(function, caller, status,
                    status != VYN_TK_NO_ERROR && status != VYN_TK_E_NOT_FOUND);
  return status;
}

// The array's address is passed so that an add that replaces the array handle updates the caller's
// handle too.
VynError append(void* data, const void* element) {
  return VynArrayObjectAdd(static_cast<VynArray*>(data), -1, 1, element);
}

// The release used when the elements own nothing of their own.
VynError plain_array_free(VynArray* array) { return VynArrayFree(array); }

// The shared procedure of the collectors: a new array of element_size, the report texts,
// the visit (run with the array's address as its data), and the array dropped on failure
// with release, which also frees what its elements own.
template <typename Visit>
VynError collect(VynArray* array, int element_size, const char* action, const char* filter,
                 const char* visit_name, const char* caller, Visit visit,
                 VynError (*release)(VynArray*) = plain_array_free) {
  // The new array is written over *array: a handle it held before is not freed here.
  if (!array) return VYN_TK_BAD_INPUTS;
  VynError status = VynArrayAlloc(0, element_size, 1, array);
  if (status != VYN_TK_NO_ERROR) return status;
  // Both texts must be set before the visit starts, since the callbacks read them while it runs.
  action_text = action;
  filter_text = filter;
  // The visit gets the array's address as its data, which is exactly what append expects, and its
  // status is reported before it is acted on.
  status = report_visit(visit_name, caller, visit(static_cast<void*>(array)));
  // Any nonzero status, -4 included, leaves the caller with a null array: an empty result is
  // answered as -4 with nothing to free.
  if (status != VYN_TK_NO_ERROR) {
    release(array);
    *array = nullptr;
  }
  return status;
}

// The collectors of a solid's handles (csys, axes, quilts, surfaces): one visit shape.
typedef VynError (*SolidHandleVisit)(VynSolid, VynItemVisitAction, VynItemFilterAction, void*);
// Declared ahead because collect_solid_handles names it before its definition below.
VynError handle_action3(void* handle, VynError status, void* data);
VynError collect_solid_handles(VynSolid solid, VynArray* array, SolidHandleVisit visit,
                               const char* action, const char* filter, const char* visit_name,
                               const char* caller) {
  // The lambda captures solid and visit by reference; both live until collect returns, which runs
  // the visit at once.
  return collect(array, kHandleSize, action, filter, visit_name, caller, [&](void* data) {
    return visit(solid, handle_action3, VynUtilDefaultFilter, data);
  });
}

// Typed forms of the public actions and of the default filter, one per callback type.
VynError item_action3(VynModelitem* item, VynError status, void* data) {
  // These wrappers have the exact parameter types of each host callback and forward to the public
  // actions and filter, which take plain void* items.
  return VynUtilCollect3ParamDBVisitAction(item, status, data);
}
VynError handle_action3(void* handle, VynError status, void* data) {
  return VynUtilCollect3ParamOpaqueVisitAction(handle, status, data);
}
VynError item_filter(VynModelitem* item, void* data) { return VynUtilDefaultFilter(item, data); }
// The element's path is not looked at: only the element goes to the default filter.
VynError element_filter(VynElement element, VynElempath, void* data) {
  return VynUtilDefaultFilter(element, data);
}
// A curve's components are judged by the component, not by the curve they belong to.
VynError curve_filter(VynCurve, VynCurve component, int, int, void* data) {
  return VynUtilDefaultFilter(component, data);
}
VynError find_geomitem_action(void* handle, VynError status, void* data) {
  return VynUtilFindGeomitemVisitAction(handle, status, data);
}
VynError geomitem_by_name_filter(void* handle, void* data) {
  return VynUtilGeomitemByNameFilterAction(handle, data);
}
VynError axis_by_vector_filter(void* axis, void* data) {
  return VynUtilAxisByVectorFilterAction(axis, data);
}

// A feature's type, or -1 when it cannot be read.
int feature_type(VynFeature* feature) {
  // -1 on a failed read equals none of the feature codes, so the type filters then skip the
  // feature.
  int type = -1;
  if (VynFeatureTypeGet(feature, &type) != VYN_TK_NO_ERROR) return -1;
  return type;
}

// The geometry item a handle of the target's type names, owned by the target's owner.
VynError handle_to_item(void* handle, const VynModelitem& target, VynGeomitem* item) {
  // The target's type selects the conversion and its owner the model; a type none of the three
  // cases handles fails with -1, which the filter and action return to the visit.
  switch (target.type) {
    case kTypeSurface:
      return VynSurfaceToGeomitem(target.owner, static_cast<VynSurface>(handle), item);
    case kTypeAxis:
      return VynAxisToGeomitem(target.owner, static_cast<VynAxis>(handle), item);
    case kTypeCsys:
      return VynCsysToGeomitem(target.owner, static_cast<VynCsys>(handle), item);
    default:
      return VYN_TK_GENERAL_ERROR;
  }
}

// -3 (stopped at a find) is success; any other status is the visit's own, reported as an
// error unless 0 or -4.
VynError find_result(const char* visit, const char* caller, VynError status) {
  // -3 is the status the find action uses to stop the visit after copying its match, so it reads
  // as success here.
  if (status == VYN_TK_USER_ABORT) return VYN_TK_NO_ERROR;
  // Every other status, -4 included, goes back to the caller after being reported.
  report_visit(visit, caller, status);
  return status;
}

VynError find_geomitem(VynSolid solid, const VynWchar* name, VynGeomitem* item, int type,
                       const char* caller) {
  // The solid is not checked here; a null name or result slot is refused before any visit.
  if (!name || !item) return VYN_TK_BAD_INPUTS;
  // target is both the pattern the filter and action read (wanted type, the solid) and the slot
  // the action copies the found item into.
  VynModelitem target{type, 0, solid};
  VynUtilFindData data{&target, name};
  VynError status;
  const char* visit;
  // Only the csys and axis codes have their own visits; every other type searches the surfaces.
  switch (type) {
    case kTypeCsys:
      visit = "VynSolidCsysVisit()";
      status = VynSolidCsysVisit(solid, find_geomitem_action, geomitem_by_name_filter, &data);
      break;
    case kTypeAxis:
      visit = "VynSolidAxisVisit()";
      status = VynSolidAxisVisit(solid, find_geomitem_action, geomitem_by_name_filter, &data);
      break;
    default:
      visit = "VynSolidSurfaceVisit()";
      status = VynSolidSurfaceVisit(solid, find_geomitem_action, geomitem_by_name_filter, &data);
      break;
  }
  // The caller's item is written only after a find; on any other status it is left as it was.
  if (status == VYN_TK_USER_ABORT) *item = target;
  return find_result(visit, caller, status);
}

// ---- Assembly traversal

struct Traversal {
  // What traverse_action needs from one call to the next: the caller's data, its action and the
  // one path shared by every level.
  void* app_data;
  VynUtilAsmTraverseAction action;
  VynAsmcomppath path;
};

// Pushes the visited component onto the shared path, hands the path to the caller's action,
// descends into the component's model when it is an assembly, then pops the component again.
VynError traverse_action(VynFeature* component, VynError, void* data) {
  Traversal* traversal = static_cast<Traversal*>(data);
  VynAsmcomppath& path = traversal->path;
  int length = path.table_num;
  // A path holds VYN_ASMCOMPPATH_MAX levels: a component below them is left out.
  if (length < 0 || length >= VYN_ASMCOMPPATH_MAX) {
    // The component is skipped, not the visit: 0 lets the siblings still be seen, while the
    // flagged report stops the host in the crash mode.
    VynTestCallReport("VynUtilAsmTraverse()", "VynUtilAsmTraverse()", VYN_TK_GENERAL_ERROR, 1);
    return VYN_TK_NO_ERROR;
  }
  // Example: path {7, 12} with table_num 2 and component 30 becomes {7, 12, 30, -1} with table_num
  // 3.
  path.comp_id_table[length] = component->id;
  path.table_num = length + 1;
  // A full table has no slot for the -1 end mark, so the count alone then bounds the path.
  if (length + 1 < VYN_ASMCOMPPATH_MAX) path.comp_id_table[length + 1] = -1;
  VynMdl model = nullptr;
  VynError status = VynAsmcompMdlGet(component, &model);
  // A failed model read is reported but the action is still called with the path; only the descent
  // below is skipped.
  VynTestCallReport("VynAsmcompMdlGet()", "VynUtilAsmTraverse()", status, status != 0);
  // The action's status is not looked at, so it cannot stop the traversal.
  traversal->action(&path, traversal->app_data);
  int type = 0;
  // Only assemblies are descended into, with the same Traversal so that deeper components extend
  // this path.
  if (status == VYN_TK_NO_ERROR && VynMdlTypeGet(model, &type) == VYN_TK_NO_ERROR &&
      type == kModelAssembly)
    VynUtilAsmcompVisit(model, traverse_action, traversal);
  // Popping restores the path the parent had, so that the next sibling is written at this same
  // level: in the example above it is {7, 12, -1} with table_num 2 again.
  path.comp_id_table[length] = -1;
  path.table_num = length;
  return VYN_TK_NO_ERROR;
}

}  // namespace

// Returns the report texts to their load values.
void collect_testing_reset() {
  action_text = "";
  filter_text = "";
}

// ---- Visit actions and filters

VynError VynUtilCollect2ParamDBVisitAction(void* item, void* data) {
  report_callback(action_text, "VynUtilCollect2ParamDBVisitAction");
  // The host's item is copied whole into the array, whose element size must therefore be the
  // item's size.
  return append(data, item);
}

VynError VynUtilCollect3ParamDBVisitAction(void* item, VynError, void* data) {
  report_callback(action_text, "VynUtilCollect3ParamDBVisitAction");
  return append(data, item);
}

VynError VynUtilCollect2ParamOpaqueVisitAction(void* handle, void* data) {
  report_callback(action_text, "VynUtilCollect2ParamOpaqueVisitAction");
  // The handle variable's address is passed, so the array stores the handle value, one pointer in
  // size.
  return append(data, &handle);
}

VynError VynUtilCollect3ParamOpaqueVisitAction(void* handle, VynError, void* data) {
  report_callback(action_text, "VynUtilCollect3ParamOpaqueVisitAction");
  return append(data, &handle);
}

VynError VynUtilCollect2ParamIdVisitAction(int id, void* data) {
  report_callback(action_text, "VynUtilCollect2ParamIdVisitAction");
  // id is a parameter copy, so its address holds for the add.
  return append(data, &id);
}

VynError VynUtilCollectExtobjReferencesVisitAction(const VynWord* reference, VynWord second,
                                                   void* data, VynWord fourth) {
  report_callback(action_text, "VynUtilCollectExtobjReferencesVisitAction");
  // Zeroed first, so a null reference leaves the reference field all zero.
  VynUtilExtobjRefRecord record{};
  if (reference) std::memcpy(record.reference, reference, sizeof record.reference);
  record.second = second;
  record.fourth = fourth;
  return append(data, &record);
}

VynError VynUtilCollectElemtreeElementVisitAction(VynElement element, VynElempath path,
                                                  void* data) {
  report_callback(action_text, "VynUtilCollectElemtreeElementVisitAction");
  VynUtilElemRecord record{element, nullptr};
  // Each record owns a path of its own, copied from the one the host hands over;
  // VynUtilElemtreeElementArrayFree frees these paths.
  VynError status = VynElempathAlloc(&record.path);
  if (status != VYN_TK_NO_ERROR) return status;
  status = VynElempathCopy(path, record.path);
  if (status == VYN_TK_NO_ERROR) status = append(data, &record);
  // On a failed copy or add the new path is freed here, since no record in the array holds it.
  if (status != VYN_TK_NO_ERROR) VynElempathFree(&record.path);
  return status;
}

VynError VynUtilCollectCurveComponentVisitAction(VynCurve curve, VynCurve component, int index,
                                                 int flip, void* data) {
  report_callback(action_text, "VynUtilCollectCurveComponentVisitAction");
  VynUtilCurveCompRecord record{curve, component, index, flip};
  return append(data, &record);
}

VynError VynUtilDefaultFilter(void*, void*) {
  // Accepts every item; it exists so that each visit reports its filter step too.
  report_callback(filter_text, "VynUtilDefaultFilter");
  return VYN_TK_NO_ERROR;
}

VynError VynUtilFindModelitemVisitAction(VynModelitem* item, VynError, void* data) {
  VynUtilFindData* find = static_cast<VynUtilFindData*>(data);
  // The copy is made only when there is a slot and an item, but the visit stops with -3 either
  // way.
  if (find && find->item && item) *find->item = *item;
  // -3 ends the visit at the first item that passed the filter; find_result reads it as success.
  return VYN_TK_USER_ABORT;
}

VynError VynUtilFindGeomitemVisitAction(void* handle, VynError, void* data) {
  VynUtilFindData* find = static_cast<VynUtilFindData*>(data);
  // The slot is needed as pattern: its type and owner say how to turn the handle into an item.
  if (!find || !find->item) return VYN_TK_BAD_INPUTS;
  VynGeomitem item{};
  VynError status = handle_to_item(handle, *find->item, &item);
  if (status != VYN_TK_NO_ERROR) return status;
  // The converted item goes to the common find action, which copies it over the pattern and stops
  // the visit.
  return VynUtilFindModelitemVisitAction(&item, 0, data);
}

VynError VynUtilAsmcompFilterAction(VynFeature* feature, void*) {
  // 0 accepts the feature, -7 skips it: only features of the component type remain.
  return feature_type(feature) == kFeatureComponent ? VYN_TK_NO_ERROR : VYN_TK_CONTINUE;
}

VynError VynUtilCollectDtmCurveFeatFilter(VynFeature* feature, void*) {
  return feature_type(feature) == kFeatureDatumCurve ? VYN_TK_NO_ERROR : VYN_TK_CONTINUE;
}

VynError VynUtilCollectDtmPointFeatFilter(VynFeature* feature, void*) {
  return feature_type(feature) == kFeatureDatumPoint ? VYN_TK_NO_ERROR : VYN_TK_CONTINUE;
}

VynError VynUtilCollectNCSeqFeatFilter(VynFeature* feature, void*) {
  int ncseq = 0;
  // A feature whose check fails counts as not of that kind and is skipped.
  return VynFeatureIsNcseq(feature, &ncseq) == VYN_TK_NO_ERROR && ncseq == 1 ? VYN_TK_NO_ERROR
                                                                             : VYN_TK_CONTINUE;
}

VynError VynUtilFeatvisFilterAction(VynFeature* feature, void*) {
  int visible = 0;
  VynError status = VynFeatureVisibilityGet(feature, &visible);
  // A failed visibility read is not a skip: its status goes back to the visit as it is.
  if (status != VYN_TK_NO_ERROR) return status;
  return visible == 1 ? VYN_TK_NO_ERROR : VYN_TK_CONTINUE;
}

VynError VynUtilGeomitemactiveFilterAction(VynGeomitem* item, void*) {
  int inactive = 0;
  // Only an item known to be inactive is skipped; one whose state cannot be read is kept.
  return VynGeomitemIsInactive(item, &inactive) == VYN_TK_NO_ERROR && inactive == 1
             ? VYN_TK_CONTINUE
             : VYN_TK_NO_ERROR;
}

VynError VynUtilByNameFilterAction(VynModelitem* item, void* data) {
  const VynUtilFindData* find = static_cast<const VynUtilFindData*>(data);
  // The name to match is required; without it the filter answers -2.
  if (!find || !find->name) return VYN_TK_BAD_INPUTS;
  VynName name = {};
  VynError status = VynModelitemNameGet(item, name);
  // An item without a name cannot match, so it is skipped rather than reported as an error.
  if (status == VYN_TK_E_NOT_FOUND) return VYN_TK_CONTINUE;
  if (status != VYN_TK_NO_ERROR) return status;
  // The host may fill the whole field without a terminator: the name is its first 31
  // characters, as everywhere a host name is read.
  name[31] = 0;
  // The whole name must match, by VynUtilWstrCmp.
  return VynUtilWstrCmp(name, find->name) == 0 ? VYN_TK_NO_ERROR : VYN_TK_CONTINUE;
}

VynError VynUtilFeatvisByNameFilterAction(VynFeature* feature, void* data) {
  // Visibility first: an invisible feature is skipped without its name being read.
  VynError status = VynUtilFeatvisFilterAction(feature, data);
  if (status != VYN_TK_NO_ERROR) return status;
  return VynUtilByNameFilterAction(feature, data);
}

VynError VynUtilGeomitemByNameFilterAction(void* handle, void* data) {
  const VynUtilFindData* find = static_cast<const VynUtilFindData*>(data);
  // As in the find action, the slot serves as pattern for turning the handle into an item, which
  // is then matched by name.
  if (!find || !find->item) return VYN_TK_BAD_INPUTS;
  VynGeomitem item{};
  VynError status = handle_to_item(handle, *find->item, &item);
  if (status != VYN_TK_NO_ERROR) return status;
  return VynUtilByNameFilterAction(&item, data);
}

VynError VynUtilAxisByVectorFilterAction(void* axis, void* data) {
  const VynUtilAxisByVectorData* by = static_cast<const VynUtilAxisByVectorData*>(data);
  if (!by) return VYN_TK_BAD_INPUTS;
  // An axis whose geometry cannot be read, or that is not a line, is skipped rather than failing
  // the visit.
  VynGeomitemdata* geometry = nullptr;
  if (VynAxisDataGet(static_cast<VynAxis>(axis), &geometry) != VYN_TK_NO_ERROR || !geometry)
    return VYN_TK_CONTINUE;
  double end1[3] = {}, end2[3] = {};
  VynError status = geometry->data.p_curve_data
                        ? VynLinedataGet(geometry->data.p_curve_data, end1, end2)
                        : VYN_TK_BAD_INPUTS;
  // The geometry is freed before the decision, on success and failure alike.
  VynGeomitemdataFree(&geometry);
  if (status != VYN_TK_NO_ERROR) return VYN_TK_CONTINUE;
  double d[3], unit[3];
  // The axis direction is the line from end1 to end2, made unit length before the dot product.
  VynUtilVectorDiff(end2, end1, d);
  VynUtilVectorNormalize(d, unit);
  // With a unit direction, c is the cosine of the angle between the lines, its sign dropped so
  // that opposite directions count alike: axis (0,0,0) to (0,0,5) gives unit (0,0,1); direction
  // (0,0,-1) gives c = 1, direction (1,0,0) gives c = 0.
  double c = std::fabs(VynUtilVectorDot(unit, by->direction));
  // Mode 0 keeps axes parallel to the direction within 1e-6 of c, mode 1 those perpendicular to
  // it; any other mode keeps none.
  if (by->mode == 0) return 1.0 - c < 1e-6 ? VYN_TK_NO_ERROR : VYN_TK_CONTINUE;
  if (by->mode == 1) return c < 1e-6 ? VYN_TK_NO_ERROR : VYN_TK_CONTINUE;
  return VYN_TK_CONTINUE;
}

// ---- Collectors

VynError VynUtilCollectExplstate(VynSolid solid, VynArray* array) {
  // Items of every exploded state of the solid, each stored whole.
  return collect(array, kItemSize, "VynGeomitemAction", "VynGeomitemFilter",
                 "VynSolidExpldstateVisit()", "VynUtilCollectExplstate()", [&](void* data) {
                   return VynSolidExpldstateVisit(solid, item_action3, item_filter, data);
                 });
}

VynError VynUtilCollectFamtableInstance(VynFamtable* famtable, VynArray* array) {
  return collect(array, VYN_UTIL_FAMTABLE_INSTANCE_SIZE, "VynFamtableInstanceAction",
                 "VynFamtableInstanceFilter", "VynFamtableInstanceVisit()",
                 "VynUtilCollectFamtableInstance()", [&](void* data) {
                   // The public actions and filter are passed straight in where the host's
                   // callback types take them.
                   return VynFamtableInstanceVisit(famtable, VynUtilCollect3ParamDBVisitAction,
                                                   VynUtilDefaultFilter, data);
                 });
}

VynError VynUtilCollectFamtableItem(VynFamtable* famtable, VynArray* array) {
  return collect(array, VYN_UTIL_FAMTABLE_ITEM_SIZE, "VynFamtableItemAction",
                 "VynFamtableItemFilter", "VynFamtableItemVisit()", "VynUtilCollectFamtableItem()",
                 [&](void* data) {
                   return VynFamtableItemVisit(famtable, VynUtilCollect3ParamDBVisitAction,
                                               VynUtilDefaultFilter, data);
                 });
}

VynError VynUtilCollectAnimFrames(VynAnimmovie movie, VynArray* array) {
  return collect(array, kHandleSize, "VynAnimFrameAct", "VynAnimFrameAct",
                 "VynAnimmovieFrameVisit()", "VynUtilCollectAnimFrames()", [&](void* data) {
                   // Frames are stored as handles, one pointer each.
                   return VynAnimmovieFrameVisit(movie, VynUtilCollect2ParamOpaqueVisitAction,
                                                 VynUtilDefaultFilter, data);
                 });
}

VynError VynUtilCollectAnimObjects(VynAnimframe frame, VynArray* array) {
  return collect(array, kHandleSize, "VynAnimObjAct", "VynAnimObjAct", "VynAnimframeObjVisit()",
                 "VynUtilCollectAnimObjects()", [&](void* data) {
                   return VynAnimframeObjVisit(frame, VynUtilCollect2ParamOpaqueVisitAction,
                                               VynUtilDefaultFilter, data);
                 });
}

VynError VynUtilCollectParameters(VynModelitem* owner, VynArray* array) {
  return collect(array, VYN_UTIL_PARAMETER_SIZE, "VynParameterAction", "VynParameterFilter",
                 "VynParameterVisit()", "VynUtilCollectParameters()", [&](void* data) {
                   // This visit takes its filter before its action, unlike most visits here.
                   return VynParameterVisit(owner, VynUtilDefaultFilter,
                                            VynUtilCollect3ParamDBVisitAction, data);
                 });
}

VynError VynUtilCollectModelNotes(VynMdl model, VynArray* array) {
  return collect(array, kItemSize, "VynMdlNoteVisitAction", "VynMdlNoteFilterAction",
                 "VynMdlNoteVisit()", "VynUtilCollectModelNotes()", [&](void* data) {
                   return VynMdlNoteVisit(model, item_action3, item_filter, data);
                 });
}

VynError VynUtilCollectMfgTools(VynMfg mfg, VynArray* array) {
  return collect(array, VYN_UTIL_MFG_TOOL_SIZE, "VynMfgToolAction", "", "VynMfgToolVisit()",
                 "VynUtilCollectMfgTools()", [&](void* data) {
                   // This visit takes no filter, so the filter text is empty.
                   return VynMfgToolVisit(mfg, VynUtilCollect2ParamDBVisitAction, data);
                 });
}

VynError VynUtilCollectRelset(VynSolid solid, VynArray* array) {
  return collect(array, kItemSize, "VynSolidRelsetVisitAction", "", "VynSolidRelsetVisit()",
                 "VynUtilCollectRelset()", [&](void* data) {
                   return VynSolidRelsetVisit(solid, VynUtilCollect2ParamDBVisitAction, data);
                 });
}

VynError VynUtilCollectFeatureGeomitems(VynFeature* feature, int type, VynArray* array) {
  return collect(array, kItemSize, "VynGeomitemAction", "VynGeomitemFilter",
                 "VynFeatureGeomitemVisit()", "VynUtilCollectFeatureGeomitems()", [&](void* data) {
                   return VynFeatureGeomitemVisit(feature, type, item_action3, item_filter, data);
                 });
}

VynError VynUtilCollectExtobjReferences(VynWord extobj, VynArray* array) {
  VynUtilExtobjRefVisitAction action = VynUtilCollectExtobjReferencesVisitAction;
  VynError (*filter)(void*, void*) = VynUtilDefaultFilter;
  // This visit takes its callbacks and data as VynWord values, so the action, the filter and the
  // array's address are cast to that type and back by the host.
  return collect(array, static_cast<int>(sizeof(VynUtilExtobjRefRecord)), "VynExtobjRefVisitAction",
                 "VynExtobjRefFilterAction", "VynExtobjRefVisit()",
                 "VynUtilCollectExtobjReferences()", [&](void* data) {
                   return VynExtobjRefVisit(extobj, reinterpret_cast<VynWord>(action),
                                            reinterpret_cast<VynWord>(filter),
                                            reinterpret_cast<VynWord>(data));
                 });
}

VynError VynUtilCollectExtobj(VynMdl model, VynExtobjClass* ext_class, VynArray* array) {
  return collect(array, kItemSize, "VynExtobjVisitAction", "VynExtobjFilterAction",
                 "VynExtobjVisit()", "VynUtilCollectExtobj()", [&](void* data) {
                   return VynExtobjVisit(model, ext_class, item_action3, item_filter, data);
                 });
}

VynError VynUtilCollectElemtreeElements(VynElement tree, VynElempath path, VynArray* array) {
  VynError status =
      collect(array, static_cast<int>(sizeof(VynUtilElemRecord)), "VynElemtreeVisitAction",
              "VynElemtreeVisitFilter", "VynElemtreeElementVisit()",
              "VynUtilCollectElemtreeElements()",
              [&](void* data) {
                // Filter before action here too; on failure collect frees each record's path along
                // with the array.
                return VynElemtreeElementVisit(tree, path, element_filter,
                                               VynUtilCollectElemtreeElementVisitAction, data);
              },
              VynUtilElemtreeElementArrayFree);
  return status;
}

VynError VynUtilCollectCurveComponents(VynCurve curve, VynArray* array) {
  return collect(array, static_cast<int>(sizeof(VynUtilCurveCompRecord)), "VynCurveCompAction",
                 "VynCurveCompFilter", "VynCurveCompVisit()", "VynUtilCollectCurveComponents()",
                 [&](void* data) {
                   // Each record keeps the curve, the component, its index and its flip flag as
                   // the host reports them.
                   return VynCurveCompVisit(curve, VynUtilCollectCurveComponentVisitAction,
                                            curve_filter, data);
                 });
}

VynError VynUtilCollectContourEdges(VynSurface surface, VynContour contour, VynArray* array) {
  return collect(array, kHandleSize, "VynContourEdgeVisitAction", "VynContourEdgeFilterAction",
                 "VynContourEdgeVisit()", "VynUtilCollectContourEdges()", [&](void* data) {
                   return VynContourEdgeVisit(surface, contour, handle_action3,
                                              VynUtilDefaultFilter, data);
                 });
}

VynError VynUtilCollectSolidCsys(VynSolid solid, VynArray* array) {
  // Csys, axes, quilts and surfaces differ only in the host visit and the report texts.
  return collect_solid_handles(solid, array, VynSolidCsysVisit, "VynCsysVisitAction",
                               "VynCsysFilterAction", "VynSolidCsysVisit()",
                               "VynUtilCollectSolidCsys()");
}

VynError VynUtilCollectSolidAxis(VynSolid solid, VynArray* array) {
  return collect_solid_handles(solid, array, VynSolidAxisVisit, "VynAxisVisitAction",
                               "VynAxisFilterAction", "VynSolidAxisVisit()",
                               "VynUtilCollectSolidAxis()");
}

VynError VynUtilCollectSolidQuilts(VynSolid solid, VynArray* array) {
  return collect_solid_handles(solid, array, VynSolidQuiltVisit, "VynQuiltVisitAction",
                               "VynQuiltFilterAction", "VynSolidQuiltVisit()",
                               "VynUtilCollectSolidQuilts()");
}

VynError VynUtilCollectSolidSurfaces(VynSolid solid, VynArray* array) {
  return collect_solid_handles(solid, array, VynSolidSurfaceVisit, "VynSurfaceVisitAction",
                               "VynSurfaceFilterAction", "VynSolidSurfaceVisit()",
                               "VynUtilCollectSolidSurfaces()");
}

VynError VynUtilCollectQuiltSurfaces(VynQuilt quilt, VynArray* array) {
  return collect(array, kHandleSize, "VynQuiltSurfaceVisitAction", "VynQuiltSurfaceFilterAction",
                 "VynQuiltSurfaceVisit()", "VynUtilCollectQuiltSurfaces()", [&](void* data) {
                   return VynQuiltSurfaceVisit(quilt, handle_action3, VynUtilDefaultFilter, data);
                 });
}

VynError VynUtilCollectSolidSimpreps(VynSolid solid, VynArray* array) {
  return collect(array, kItemSize, "VynGeomitemAction", "VynGeomitemFilter",
                 "VynSolidSimprepVisit()", "VynUtilCollectSolidSimpreps()", [&](void* data) {
                   // Filter before action for this visit.
                   return VynSolidSimprepVisit(solid, item_filter, item_action3, data);
                 });
}

VynError VynUtilCollectSimprepsdataitems(const VynSimprepdata* simprep, VynArray* array) {
  return collect(array, VYN_UTIL_SIMPREP_ITEM_SIZE, "VynFunction", "VynFunction",
                 "VynSimprepdataitemsVisit()", "VynUtilCollectSimprepsdataitems()",
                 [&](void* data) {
                   return VynSimprepdataitemsVisit(simprep, VynUtilDefaultFilter,
                                                   VynUtilCollect3ParamDBVisitAction, data);
                 });
}

VynError VynUtilCollectSolidFeaturesWithFilter(VynSolid solid, VynFeatureFilterAction filter,
                                               VynArray* array) {
  // The caller's filter decides which features are kept; the collectors below differ only in it.
  return collect(array, kItemSize, "VynFeatureVisitAction", "VynFeatureFilterAction",
                 "VynSolidFeatVisit()", "VynUtilCollectSolidFeaturesWithFilter()",
                 [&](void* data) { return VynSolidFeatVisit(solid, item_action3, filter, data); });
}

VynError VynUtilCollectSurfaceContours(VynSurface surface, VynArray* array) {
  return collect(
      array, kHandleSize, "VynSurfaceContourVisitAction", "VynSurfaceContourFilterAction",
      "VynSurfaceContourVisit()", "VynUtilCollectSurfaceContours()", [&](void* data) {
        return VynSurfaceContourVisit(surface, handle_action3, VynUtilDefaultFilter, data);
      });
}

VynError VynUtilCollectMdlLayers(VynMdl model, VynArray* array) {
  // The host calls a layer visit's action with the filter's status, as every item visit.
  return collect(array, kItemSize, "VynLayerAction", "VynLayerAction", "VynMdlLayerVisit()",
                 "VynUtilCollectMdlLayers()", [&](void* data) {
                   return VynMdlLayerVisit(model, item_action3, item_filter, data);
                 });
}

VynError VynUtilCollectProcstep(VynSolid solid, VynArray* array) {
  return collect(array, kItemSize, "VynGeomitemAction", "VynGeomitemFilter", "VynProcstepVisit()",
                 "VynUtilCollectProcstep()", [&](void* data) {
                   return VynProcstepVisit(solid, item_action3, item_filter, data);
                 });
}

VynError VynUtilCollectWindowIds(VynArray* array) {
  // Only the window ids are stored, one int each.
  return collect(array, static_cast<int>(sizeof(int)), "VynWindowVisitAction", "",
                 "VynWindowsVisit()", "VynUtilCollectWindowIds()", [&](void* data) {
                   return VynWindowsVisit(VynUtilCollect2ParamIdVisitAction, data);
                 });
}

VynError VynUtilCollectSolidXsec(VynSolid solid, VynArray* array) {
  // Same first steps as collect, but the visit's status does not decide the result.
  if (!array) return VYN_TK_BAD_INPUTS;
  VynError status = VynArrayAlloc(0, VYN_UTIL_XSEC_SIZE, 1, array);
  if (status != VYN_TK_NO_ERROR) return status;
  action_text = "VynSolidXsecVisitAction";
  filter_text = "";
  // What the visit found is kept whatever its status; an empty array is a result too.
  report_visit("VynSolidXsecVisit()", "VynUtilCollectSolidXsec()",
               VynSolidXsecVisit(solid, VynUtilCollect2ParamDBVisitAction, array));
  int size = 0;
  // Only a failed size read drops the array, so a visit that found nothing still gives 0 and an
  // empty array.
  status = VynArraySizeGet(*array, &size);
  if (status != VYN_TK_NO_ERROR) {
    VynArrayFree(array);
    *array = nullptr;
  }
  return status;
}

VynError VynUtilCollectSolidAnalysis(VynSolid solid, VynArray* array) {
  return collect(array, kHandleSize, "VynAnalysisVisitAction", "VynAnalysisFilterAction",
                 "VynSolidAnalysisVisit()", "VynUtilCollectSolidAnalysis()", [&](void* data) {
                   return VynSolidAnalysisVisit(solid, handle_action3, VynUtilDefaultFilter, data);
                 });
}

VynError VynUtilCollectSolidFeatures(VynSolid solid, VynArray* array) {
  // item_filter forwards to VynUtilDefaultFilter, so every feature is kept.
  return VynUtilCollectSolidFeaturesWithFilter(solid, item_filter, array);
}
VynError VynUtilCollectNCSeqFeat(VynSolid solid, VynArray* array) {
  return VynUtilCollectSolidFeaturesWithFilter(solid, VynUtilCollectNCSeqFeatFilter, array);
}
VynError VynUtilCollectDtmCurveFeat(VynSolid solid, VynArray* array) {
  return VynUtilCollectSolidFeaturesWithFilter(solid, VynUtilCollectDtmCurveFeatFilter, array);
}
VynError VynUtilCollectSolidFeatvis(VynSolid solid, VynArray* array) {
  return VynUtilCollectSolidFeaturesWithFilter(solid, VynUtilFeatvisFilterAction, array);
}
VynError VynUtilCollectAsmcomp(VynSolid solid, VynArray* array) {
  return VynUtilCollectSolidFeaturesWithFilter(solid, VynUtilAsmcompFilterAction, array);
}

VynError VynUtilCollectDimension(VynMdl model, int kind, int filter, VynArray* array) {
  if (!array) return VYN_TK_BAD_INPUTS;
  int* ids = nullptr;
  // n is the number of ids, or a negative status; only a negative one is flagged in the report.
  VynError n = vyndim_get_dim_ids(model, kind, filter, &ids);
  VynTestCallReport("vyndim_get_dim_ids()", "VynUtilCollectDimension()", n, n < 0);
  // No dimensions: -4 before any array is made, so *array is not written.
  if (n == 0) return VYN_TK_E_NOT_FOUND;
  if (n < 0 || !ids) return VYN_TK_GENERAL_ERROR;
  VynError status = VynArrayAlloc(0, static_cast<int>(sizeof(int)), 1, array);
  if (status != VYN_TK_NO_ERROR) return status;
  // All n ids are added in one call.
  status = VynArrayObjectAdd(array, -1, n, ids);
  if (status != VYN_TK_NO_ERROR) {
    VynArrayFree(array);
    *array = nullptr;
  }
  return status;
}

VynError VynUtilCollectSolidAxisByVector(VynSolid solid, const double* direction, int mode,
                                         VynArray* array) {
  if (!array || !direction) return VYN_TK_BAD_INPUTS;
  VynError status = VynArrayAlloc(0, kHandleSize, 1, array);
  if (status != VYN_TK_NO_ERROR) return status;
  // The action reads data as a VynArray*, so it appends into data.array; the array must stay the
  // struct's first member for that to work.
  VynUtilAxisByVectorData data{*array, {direction[0], direction[1], direction[2]}, mode};
  action_text = "VynAxisVisitAction";
  filter_text = "VynAxisFilterAction";
  // The direction is copied into data as the caller gave it, not made unit length, so the filter's
  // tolerances assume a unit vector.
  status = report_visit("VynSolidAxisVisit()", "VynUtilCollectSolidAxisByVector()",
                        VynSolidAxisVisit(solid, handle_action3, axis_by_vector_filter, &data));
  *array = data.array;
  if (status != VYN_TK_NO_ERROR) {
    VynArrayFree(array);
    *array = nullptr;
  }
  return status;
}

VynError VynUtilCollectSolidAxisByPlane(VynSolid solid, VynSurface surface, int mode,
                                        VynArray* array) {
  int type = 0;
  // Any surface that is not a plane is refused before the solid is visited.
  if (VynSurfaceTypeGet(surface, &type) != VYN_TK_NO_ERROR || type != kSurfacePlane)
    return VYN_TK_BAD_INPUTS;
  VynGeomitemdata* geometry = nullptr;
  if (VynSurfaceDataGet(surface, &geometry) != VYN_TK_NO_ERROR || !geometry)
    return VYN_TK_BAD_INPUTS;
  double normal[3] = {};
  VynError status = VYN_TK_BAD_INPUTS;
  // The normal comes from the plane's shape data; any failure on the way leaves status nonzero.
  if (geometry->data.p_surface_data) {
    VynSurfaceShape shape;
    std::memset(&shape, 0, sizeof shape);
    status = VynSurfacedataGet(geometry->data.p_surface_data, nullptr, nullptr, nullptr, nullptr,
                               &shape, nullptr);
    if (status == VYN_TK_NO_ERROR)
      status = VynPlanedataGet(&shape, nullptr, nullptr, normal, nullptr);
  }
  // Freed on every path once the normal has been copied out or the read has failed.
  VynGeomitemdataFree(&geometry);
  if (status != VYN_TK_NO_ERROR) return VYN_TK_BAD_INPUTS;
  // The plane's normal becomes the direction: mode 0 then keeps axes at right angles to the plane,
  // mode 1 axes lying parallel to it.
  return VynUtilCollectSolidAxisByVector(solid, normal, mode, array);
}

VynError VynUtilCollectOneLevelAsmcomppath(VynSolid model, VynAsmcomppath* path, int level,
                                           VynArray* array) {
  // Depth first, one call per level: each component's path is stored, then the components below it
  // when it is an assembly.
  if (!path || !array) return VYN_TK_BAD_INPUTS;
  VynArray components = nullptr;
  VynError status = VynUtilCollectAsmcomp(model, &components);
  // A level without components is no error, so leaf sub-assemblies add nothing and the walk goes
  // on.
  if (status == VYN_TK_E_NOT_FOUND) return VYN_TK_NO_ERROR;  // a model without components
  if (status != VYN_TK_NO_ERROR) return status;
  int n = 0;
  // n stays 0 when the size cannot be read, so the loop then does nothing.
  VynArraySizeGet(components, &n);
  const VynAsmcomp* list = static_cast<const VynAsmcomp*>(components);
  // The loop stops at the first failing add or deeper level, and that status is returned.
  for (int i = 0; i < n && status == VYN_TK_NO_ERROR; ++i) {
    // The table holds VYN_ASMCOMPPATH_MAX levels: a deeper component cannot be written.
    if (level < 0 || level >= VYN_ASMCOMPPATH_MAX) {
      VynTestCallReport("VynUtilCollectOneLevelAsmcomppath()", "VynUtilCollectAsmcomppath()",
                        VYN_TK_GENERAL_ERROR, 1);
      status = VYN_TK_GENERAL_ERROR;
      break;
    }
    // Writing this level also cuts off what a previous sibling's descent left below it, by the -1
    // end mark after it.
    path->comp_id_table[level] = list[i].id;
    if (level + 1 < VYN_ASMCOMPPATH_MAX) path->comp_id_table[level + 1] = -1;
    path->table_num = level + 1;
    // A copy of the whole path is stored: example, components 3 (holding 8 and 9) and 5 give rows
    // {3}, {3, 8}, {3, 9}, {5}.
    status = VynArrayObjectAdd(array, -1, 1, path);
    VynMdl placed = nullptr;
    int type = 0;
    // Only components whose model is an assembly are descended into, with the same path one level
    // deeper.
    if (status == VYN_TK_NO_ERROR &&
        VynAsmcompMdlGet(const_cast<VynAsmcomp*>(&list[i]), &placed) == VYN_TK_NO_ERROR &&
        VynMdlTypeGet(placed, &type) == VYN_TK_NO_ERROR && type == kModelAssembly)
      status = VynUtilCollectOneLevelAsmcomppath(placed, path, level + 1, array);
  }
  // The component list is freed on every path out of the loop, success or failure.
  VynArrayFree(&components);
  return status;
}

VynError VynUtilCollectAsmcomppath(VynSolid assembly, VynArray* array, int* count) {
  if (!array || !count) return VYN_TK_BAD_INPUTS;
  // Each element holds a whole VynAsmcomppath.
  VynError status = VynArrayAlloc(0, static_cast<int>(sizeof(VynAsmcomppath)), 10, array);
  if (status != VYN_TK_NO_ERROR) return status;
  VynAsmcomppath path;
  // Zeroed, so table_num starts at 0; the -1 end mark makes the top-level path empty.
  std::memset(&path, 0, sizeof path);
  path.owner = assembly;
  path.comp_id_table[0] = -1;
  status = VynUtilCollectOneLevelAsmcomppath(assembly, &path, 0, array);
  int size = 0;
  if (status == VYN_TK_NO_ERROR) VynArraySizeGet(*array, &size);
  // An assembly with no components at any level answers -4, like a visit that found nothing.
  if (status == VYN_TK_NO_ERROR && size == 0) status = VYN_TK_E_NOT_FOUND;
  // On failure the array is freed and nulled and *count is left untouched.
  if (status != VYN_TK_NO_ERROR) {
    VynArrayFree(array);
    *array = nullptr;
    return status;
  }
  *count = size;
  return VYN_TK_NO_ERROR;
}

// One selection per datum point of this model, made with path (null for the top model) and stored
// as a handle.
VynError VynUtilCollectOneLevelDtmPnts(VynSolid model, VynAsmcomppath* path, VynArray* array) {
  if (!array) return VYN_TK_BAD_INPUTS;
  VynArray features = nullptr;
  VynError status =
      VynUtilCollectSolidFeaturesWithFilter(model, VynUtilCollectDtmPointFeatFilter, &features);
  // A model without datum point features answers -4 here, through the collect inside.
  if (status != VYN_TK_NO_ERROR) return status;
  int n = 0;
  VynArraySizeGet(features, &n);
  VynFeature* list = static_cast<VynFeature*>(features);
  for (int i = 0; i < n; ++i) {
    VynArray points = nullptr;
    // A feature whose points cannot be collected is skipped without failing the level.
    if (VynUtilCollectFeatureGeomitems(&list[i], kTypePoint, &points) != VYN_TK_NO_ERROR) continue;
    int m = 0;
    VynArraySizeGet(points, &m);
    VynGeomitem* items = static_cast<VynGeomitem*>(points);
    for (int k = 0; k < m; ++k) {
      VynSelection selection = nullptr;
      // A selection that cannot be made is skipped, and the add's status is not looked at.
      if (VynSelectionAlloc(path, &items[k], &selection) == VYN_TK_NO_ERROR)
        VynArrayObjectAdd(array, -1, 1, &selection);
    }
    // Only the item list is freed: the selections now belong to array.
    VynArrayFree(&points);
  }
  // Reached once the features were found, so this returns 0 even when no point was added.
  VynArrayFree(&features);
  return VYN_TK_NO_ERROR;
}

VynError VynUtilCollectSolidDtmPnts(VynSolid solid, VynArray* array, int* count) {
  if (!array || !count) return VYN_TK_BAD_INPUTS;
  VynError status = VynArrayAlloc(0, kHandleSize, 10, array);
  if (status != VYN_TK_NO_ERROR) return status;
  // A level without datum points (-4) leaves the others to look at.
  status = VynUtilCollectOneLevelDtmPnts(solid, nullptr, array);
  // Only a missing datum point feature is forgiven; any other failure ends the search below.
  if (status == VYN_TK_E_NOT_FOUND) status = VYN_TK_NO_ERROR;
  int type = 0;
  if (status == VYN_TK_NO_ERROR && VynMdlTypeGet(solid, &type) == VYN_TK_NO_ERROR &&
      type == kModelAssembly) {
    VynArray paths = nullptr;
    int n = 0;
    // Assemblies add the points of every component model, each with its own component path.
    if (VynUtilCollectAsmcomppath(solid, &paths, &n) == VYN_TK_NO_ERROR) {
      VynAsmcomppath* list = static_cast<VynAsmcomppath*>(paths);
      for (int i = 0; i < n; ++i) {
        VynMdl model = nullptr;
        if (VynAsmcomppathMdlGet(&list[i], &model) == VYN_TK_NO_ERROR)
          VynUtilCollectOneLevelDtmPnts(model, &list[i], array);
      }
      // The path list is freed after all selections of this search were made.
      VynArrayFree(&paths);
    }
  }
  int size = 0;
  if (status == VYN_TK_NO_ERROR) VynArraySizeGet(*array, &size);
  // No point at any level answers -4 and frees the array.
  if (status == VYN_TK_NO_ERROR && size == 0) status = VYN_TK_E_NOT_FOUND;
  if (status != VYN_TK_NO_ERROR) {
    VynArrayFree(array);
    *array = nullptr;
    // With a failure no selection was added yet, so freeing only the array leaves nothing behind.
    return status;
  }
  *count = size;
  return VYN_TK_NO_ERROR;
}

VynError VynUtilSelectionArrayFree(VynArray* array) {
  // A null address or an already null array is a no-op success.
  if (!array || !*array) return VYN_TK_NO_ERROR;
  int n = 0;
  VynArraySizeGet(*array, &n);
  VynSelection* list = static_cast<VynSelection*>(*array);
  // Each selection is freed before the array that holds them.
  for (int i = 0; i < n; ++i) VynSelectionFree(&list[i]);
  VynArrayFree(array);
  *array = nullptr;
  return VYN_TK_NO_ERROR;
}

VynError VynUtilElemtreeElementArrayFree(VynArray* array) {
  if (!array || !*array) return VYN_TK_NO_ERROR;
  int n = 0;
  VynError status = VynArraySizeGet(*array, &n);
  VynUtilElemRecord* list = static_cast<VynUtilElemRecord*>(*array);
  // Every element's path is freed; the status kept is the array free's own.
  for (int i = 0; i < n; ++i) status = VynElempathFree(&list[i].path);
  status = VynArrayFree(array);
  *array = nullptr;
  return status;
}

// ---- Finders

VynError VynUtilFindFeatureByName(VynSolid solid, const VynWchar* name, VynFeature* feature) {
  if (!name || !feature) return VYN_TK_BAD_INPUTS;
  // The caller's feature is the slot: it is written only when a feature of that name is found.
  VynUtilFindData data{feature, name};
  // Any visible or invisible feature may match; no match gives the visit's own status, reported.
  return find_result(
      "VynSolidFeatVisit()", "VynUtilFindFeatureByName()",
      VynSolidFeatVisit(solid, VynUtilFindModelitemVisitAction, VynUtilByNameFilterAction, &data));
}

VynError VynUtilFindFeatvisByName(VynSolid solid, const VynWchar* name, VynFeature* feature) {
  if (!name || !feature) return VYN_TK_BAD_INPUTS;
  VynUtilFindData data{feature, name};
  // As VynUtilFindFeatureByName, but only visible features can match.
  return find_result("VynSolidFeatVisit()", "VynUtilFindFeatvisByName()",
                     VynSolidFeatVisit(solid, VynUtilFindModelitemVisitAction,
                                       VynUtilFeatvisByNameFilterAction, &data));
}

VynError VynUtilFindFeatureGeomitemByName(VynFeature* feature, int type, const VynWchar* name,
                                          VynGeomitem* item) {
  if (!name || !item) return VYN_TK_BAD_INPUTS;
  VynUtilFindData data{item, name};
  // Searches the feature's items of the given type for the name.
  return find_result("VynFeatureGeomitemVisit()", "VynUtilFindFeatureGeomitemByName()",
                     VynFeatureGeomitemVisit(feature, type, VynUtilFindModelitemVisitAction,
                                             VynUtilByNameFilterAction, &data));
}

VynError VynUtilFindCsysByName(VynSolid solid, const VynWchar* name, VynGeomitem* item) {
  return find_geomitem(solid, name, item, kTypeCsys, "VynUtilFindCsysByName()");
}
VynError VynUtilFindAxisByName(VynSolid solid, const VynWchar* name, VynGeomitem* item) {
  return find_geomitem(solid, name, item, kTypeAxis, "VynUtilFindAxisByName()");
}
VynError VynUtilFindSurfaceByName(VynSolid solid, const VynWchar* name, VynGeomitem* item) {
  return find_geomitem(solid, name, item, kTypeSurface, "VynUtilFindSurfaceByName()");
}

// ---- Traversal

VynError VynUtilAsmcompVisit(VynSolid solid, VynFeatureVisitAction action, void* data) {
  // Visits only the solid's component features, with the caller's action and data.
  return VynSolidFeatVisit(solid, action, VynUtilAsmcompFilterAction, data);
}

VynError VynUtilFeatvisVisit(VynSolid solid, VynFeatureVisitAction action, void* data) {
  // Visits only the visible features.
  return VynSolidFeatVisit(solid, action, VynUtilFeatvisFilterAction, data);
}

VynError VynUtilGeomitemactiveVisit(VynFeature* feature, int type, VynGeomitemVisitAction action,
                                    void* data) {
  // Visits the feature's items of the given type, skipping the ones known to be inactive.
  return VynFeatureGeomitemVisit(feature, type, action, VynUtilGeomitemactiveFilterAction, data);
}

VynError VynUtilAsmTraverse(VynSolid assembly, VynUtilAsmTraverseAction action, void* app_data) {
  // Only a missing action is refused; every later failure is reported and the walk goes on.
  if (!action) return VYN_TK_BAD_INPUTS;
  Traversal traversal;
  // Zeroed, so a path init that fails leaves a path with table_num 0.
  std::memset(&traversal, 0, sizeof traversal);
  traversal.app_data = app_data;
  traversal.action = action;
  int table[VYN_ASMCOMPPATH_MAX] = {};
  // The path starts at the assembly with no component ids: an empty table of length 0.
  VynError status = VynAsmcomppathInit(assembly, table, 0, &traversal.path);
  VynTestCallReport("VynAsmcomppathInit()", "VynUtilAsmTraverse()", status, status != 0);
  // The top-level components are visited here; traverse_action recurses into sub-assemblies and
  // keeps the path in step.
  VynUtilAsmcompVisit(assembly, traverse_action, &traversal);
  // The visit's status is not looked at, so the result is always 0.
  return VYN_TK_NO_ERROR;
}

VynError VynUtilAsmFeatsTraverse(VynSolid assembly, VynUtilAsmTraverseAction action,
                                 void* app_data) {
  // Identical to VynUtilAsmTraverse.
  return VynUtilAsmTraverse(assembly, action, app_data);
}

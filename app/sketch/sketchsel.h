// The profile pick of a sketched feature: picked draft entities of one declared view
// made into sketch-entity records in view coordinates, and validated.
#pragma once

#include "app/feature/featinfo.h"

// The profile pick of the feature dialog; 0, or -1 after its message.
int YrlSketchSelect(YrlFeatInfo* info, const YrlDrawInfo* draw, YrlSketchValInfo* sketch);
// The pick itself: the selection dialog on chain picks, duplicates dropped.
int YrlSketchEntitiesSelect(VynArray* selections, int* count);
// 0 and the common view of the selections (the revolve axis's view for a revolve), -1
// when there is no view to compare with, -2 and the first view that differs, -3 after
// telling when a pick's item or the views could not be read.
int YrlSketchViewValidate(const YrlFeatInfo* info, const VynSelection* selections, int count, int* view_id);
// Tells why picks were refused by YrlSketchViewValidate's result (-1 an entity of no
// view, -2 two views), repaints and clears the message area; -1.
int YrlSketchViewRefusalShow(const YrlFeatInfo* info, int result);
// Fills one record per selection; the host's status at the first read it refuses.
int YrlSketchGetPointsFromSelection(const YrlDrawInfo* draw, const VynSelection* selections, int count,
                                    YrlSketchEntity* entities);
// Replaces the profile by copies of count selections, rebuilds its records and checks
// its view (the view id, or -1 / -2 as YrlSketchViewValidate); 0, or the host's status
// after its message when a selection or its view could not be copied or read (the
// profile stays; -3 in view_result for a view).
int YrlSketchProfileSet(YrlFeatInfo* info, const VynSelection* selections, int count, int* view_result);

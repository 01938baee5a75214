// Sheets, drawing models, drawing views and scales through the host functions.
#include <cstring>
#include <string>
#include <vector>

#include "host/util/host_arrays.h"
#include "host/files/model_files.h"
#include "drawing_test.h"
#include "tests/support/ascii_text.h"

namespace {

using yrlhost::HostApi;

// The empty fixture only names the suite; drawing, part, content(), call and line, used below but
// not declared in this file, come with DrawingTest.
class DrawingSheets : public yrltest::DrawingTest {};

// Turns a NUL-terminated VynWchar buffer into a u16string, so that EXPECT_EQ compares the text
// instead of two pointers.
std::u16string text(const VynWchar* name) { return std::u16string(name); }
// Sheet numbers count up from 1. Creating a sheet hands out the next number but keeps the current
// sheet, and only a number the drawing holds can be made current.
TEST_F(DrawingSheets, ANewDrawingHasSheetOneCurrentAndSheetsAreNumberedOnward) {
  int sheet = 0;
  EXPECT_EQ(call<HostApi::VynDrawingCurrentSheetGet>(drawing, &sheet), 0);
  EXPECT_EQ(sheet, 1);
  // A new sheet takes the next number and does not become current.
  for (int expected : {2, 3}) {
    EXPECT_EQ(call<HostApi::VynDrawingSheetCreate>(drawing, &sheet), 0);
    EXPECT_EQ(sheet, expected);
  }
  EXPECT_EQ(call<HostApi::VynDrawingCurrentSheetGet>(drawing, &sheet), 0);
  EXPECT_EQ(sheet, 1);
  EXPECT_EQ(call<HostApi::VynDrawingCurrentSheetSet>(drawing, 3), 0);
  EXPECT_EQ(call<HostApi::VynDrawingCurrentSheetGet>(drawing, &sheet), 0);
  EXPECT_EQ(sheet, 3);
  // Only sheets 1 to 3 exist at this point, so both 4 and 0 fall outside the range.
  EXPECT_EQ(call<HostApi::VynDrawingCurrentSheetSet>(drawing, 4), VYN_TK_BAD_INPUTS);
  EXPECT_EQ(call<HostApi::VynDrawingCurrentSheetSet>(drawing, 0), VYN_TK_BAD_INPUTS);
  // content() reads the host's own record, which shows that the two refused calls left the current
  // sheet at 3.
  EXPECT_EQ(content().current_sheet, 3);
}

TEST_F(DrawingSheets, TheSheetTransformAndSizeAreHandedOutExactlyAsHeld) {
  yrlhost::DrawingSheet sheet;
  sheet.number = 1;
  sheet.size = u"A0";
  sheet.scale = 0.5;
  // Values whose decimal forms do not round trip through fewer than 17 digits.
  const double m[4][4] = {{0.1, 0.2, 0, 0}, {-0.2, 0.1, 0, 0}, {0, 0, 1.0 / 3, 0}, {25.4, -7e-300, 1e300, 1}};
  // memcpy is used because C arrays cannot be assigned. sizeof m is 16 doubles, and this relies on
  // sheet.transform having the same 4x4 double layout.
  std::memcpy(sheet.transform, m, sizeof m);
  std::string error;
  // host_sheet_set writes the host side directly rather than going through the plug-in API. On
  // failure it fills error, which the assertion then prints.
  ASSERT_TRUE(yrlhost::host_sheet_set(drawing, sheet, error)) << error;

  // A new sheet copies the current one's size, scale and transform.
  int second = 0;
  ASSERT_EQ(call<HostApi::VynDrawingSheetCreate>(drawing, &second), 0);
  // memcmp compares bits, not values. Any rounding on the way out would change a byte of 1.0/3 or
  // -7e-300, and the failure message names the sheet.
  for (int number : {1, second}) {
    VynName size = {};
    double got[4][4] = {};
    // Each sheet hands back the size and the transform set above; the new sheet shows what it
    // copied.
    EXPECT_EQ(call<HostApi::VynDrawingSheetTrfGet>(drawing, number, size, got), 0);
    EXPECT_EQ(text(size), u"A0");
    EXPECT_EQ(std::memcmp(got, m, sizeof m), 0) << number;
  }
  // The size output may be left out; the transform may not.
  double got[4][4] = {};
  EXPECT_EQ(call<HostApi::VynDrawingSheetTrfGet>(drawing, 1, nullptr, got), 0);
  // With both outputs null the call is refused, because the transform is the one output it
  // requires.
  EXPECT_EQ(call<HostApi::VynDrawingSheetTrfGet>(drawing, 1, nullptr, nullptr), VYN_TK_BAD_INPUTS);

  // A sheet the drawing does not hold, and rules of the host-side setter.
  EXPECT_EQ(call<HostApi::VynDrawingSheetTrfGet>(drawing, 3, nullptr, got), VYN_TK_BAD_INPUTS);
  // Only sheets 1 and 2 exist, so the setter refuses 3 and gives this exact message.
  sheet.number = 3;
  EXPECT_FALSE(yrlhost::host_sheet_set(drawing, sheet, error));
  EXPECT_EQ(error, "sheet 3 does not exist");
  // The number goes back to 1 before each bad field, so each refusal comes from one broken rule
  // only: the space in the size, then a zero scale.
  sheet.number = 1;
  sheet.size = u"A 0";
  EXPECT_FALSE(yrlhost::host_sheet_set(drawing, sheet, error));
  sheet.size = u"A0";
  sheet.scale = 0;
  EXPECT_FALSE(yrlhost::host_sheet_set(drawing, sheet, error));
}

// Every sheet owns two views whose names come from the sheet number. The ternary assumes that the
// first sheet created is numbered 2.
TEST_F(DrawingSheets, EachSheetHasItsOwnBackgroundAndOverlayViews) {
  int second = 0;
  ASSERT_EQ(call<HostApi::VynDrawingSheetCreate>(drawing, &second), 0);
  std::vector<VynView> views;
  for (int sheet : {1, second}) {
    VynView background = nullptr, overlay = nullptr;
    EXPECT_EQ(call<HostApi::VynDrawingBackgroundViewGet>(drawing, sheet, &background), 0);
    EXPECT_EQ(call<HostApi::VynDrawingOverlayviewGet>(drawing, sheet, &overlay), 0);
    views.push_back(background);
    views.push_back(overlay);
    VynName name = {};
    EXPECT_EQ(call<HostApi::VynDrawingViewNameGet>(drawing, background, name), 0);
    EXPECT_EQ(text(name), sheet == 1 ? u"SHEET1_BACKGROUND" : u"SHEET2_BACKGROUND");
    EXPECT_EQ(call<HostApi::VynDrawingViewNameGet>(drawing, overlay, name), 0);
    EXPECT_EQ(text(name), sheet == 1 ? u"SHEET1_OVERLAY" : u"SHEET2_OVERLAY");
    // A sheet's own views are not drawing views: they cannot be deleted.
    EXPECT_EQ(call<HostApi::VynDrawingViewDelete>(drawing, background, 1), VYN_TK_BAD_INPUTS);
  }
  // Checks every pair once: the four handles give six comparisons, so no handle is shared between
  // sheets or roles.
  for (std::size_t i = 0; i < views.size(); ++i)
    for (std::size_t j = i + 1; j < views.size(); ++j) EXPECT_NE(views[i], views[j]);
  // Another drawing's views are not this drawing's.
  std::string error;
  // error is not checked here; the call only supplies a second drawing to ask with.
  VynMdl other = yrlhost::host_model_create(yrlhost::model_type_drawing, "OTHER", error);
  VynName name = {};
  // views[0] is sheet 1's background of drawing. It is refused by other even though other has a
  // sheet 1 too, so a view handle belongs to the drawing that issued it.
  EXPECT_EQ(call<HostApi::VynDrawingViewNameGet>(other, views[0], name), VYN_TK_BAD_INPUTS);
}

TEST_F(DrawingSheets, BadDrawingsSheetsAndOutputsAnswerBadInputs) {
  int sheet = 0;
  VynView view = nullptr;
  double m[4][4];
  std::string error;
  // Created and then erased, so the handle stands for a drawing that no longer exists.
  VynMdl erased = yrlhost::host_model_create(yrlhost::model_type_drawing, "GONE", error);
  yrlhost::host_model_erase(erased);
  // Three kinds of bad model: null, a part that is not a drawing, and an erased drawing. Every
  // sheet call must refuse each one.
  for (VynMdl bad : {static_cast<VynMdl>(nullptr), part, erased}) {
    EXPECT_EQ(call<HostApi::VynDrawingCurrentSheetGet>(bad, &sheet), VYN_TK_BAD_INPUTS);
    EXPECT_EQ(call<HostApi::VynDrawingCurrentSheetSet>(bad, 1), VYN_TK_BAD_INPUTS);
    EXPECT_EQ(call<HostApi::VynDrawingSheetCreate>(bad, &sheet), VYN_TK_BAD_INPUTS);
    EXPECT_EQ(call<HostApi::VynDrawingSheetTrfGet>(bad, 1, nullptr, m), VYN_TK_BAD_INPUTS);
    EXPECT_EQ(call<HostApi::VynDrawingBackgroundViewGet>(bad, 1, &view), VYN_TK_BAD_INPUTS);
    EXPECT_EQ(call<HostApi::VynDwgSheetRegenerate>(bad, 1), VYN_TK_BAD_INPUTS);
  }
  EXPECT_EQ(call<HostApi::VynDrawingCurrentSheetGet>(drawing, nullptr), VYN_TK_BAD_INPUTS);
  EXPECT_EQ(call<HostApi::VynDrawingSheetCreate>(drawing, nullptr), VYN_TK_BAD_INPUTS);
  EXPECT_EQ(call<HostApi::VynDrawingOverlayviewGet>(drawing, 1, nullptr), VYN_TK_BAD_INPUTS);
  // This drawing has only sheet 1, so sheet 2 is refused both for the overlay and for
  // regeneration.
  EXPECT_EQ(call<HostApi::VynDrawingOverlayviewGet>(drawing, 2, &view), VYN_TK_BAD_INPUTS);
  EXPECT_EQ(call<HostApi::VynDwgSheetRegenerate>(drawing, 2), VYN_TK_BAD_INPUTS);
  // None of the refused calls added a sheet, and the regeneration count moves only on the accepted
  // call, from 0 to 1.
  EXPECT_EQ(content().sheets.size(), 1u);
  EXPECT_EQ(content().sheets[0].regenerations, 0);
  EXPECT_EQ(call<HostApi::VynDwgSheetRegenerate>(drawing, 1), 0);
  EXPECT_EQ(content().sheets[0].regenerations, 1);
}

TEST_F(DrawingSheets, DrawingModelsAreAddedOnceAndCollectedWhileInSession) {
  std::string error;
  VynMdl second = yrlhost::host_model_create(yrlhost::model_type_part, "SECOND", error);
  EXPECT_EQ(call<HostApi::VynDrawingSolidAdd>(drawing, part), 0);
  EXPECT_EQ(call<HostApi::VynDrawingSolidAdd>(drawing, second), 0);
  // A repeat add gets E_FOUND, a code of its own, while a drawing added to itself and a part used
  // as the drawing get BAD_INPUTS.
  EXPECT_EQ(call<HostApi::VynDrawingSolidAdd>(drawing, part), VYN_TK_E_FOUND);
  EXPECT_EQ(call<HostApi::VynDrawingSolidAdd>(drawing, drawing), VYN_TK_BAD_INPUTS);
  EXPECT_EQ(call<HostApi::VynDrawingSolidAdd>(part, part), VYN_TK_BAD_INPUTS);

  VynArray solids = nullptr;
  // The collected array lists the models in the order they were added.
  ASSERT_EQ(call<HostApi::VynDrawingSolidsCollect>(drawing, &solids), 0);
  ASSERT_EQ(yrlhost::host_array_size(solids), 2);
  // The VynArray handle is cast to a VynMdl pointer to index its elements directly.
  EXPECT_EQ(static_cast<VynMdl*>(solids)[0], part);
  EXPECT_EQ(static_cast<VynMdl*>(solids)[1], second);
  EXPECT_TRUE(yrlhost::host_array_release(&solids));

  // A part out of session stays a model by name and is collected again once it is back.
  yrlhost::host_model_erase(part);
  ASSERT_EQ(call<HostApi::VynDrawingSolidsCollect>(drawing, &solids), 0);
  ASSERT_EQ(yrlhost::host_array_size(solids), 1);
  EXPECT_EQ(static_cast<VynMdl*>(solids)[0], second);
  EXPECT_TRUE(yrlhost::host_array_release(&solids));
  // A new part under the name BLOCK, the name the fixture part carries, is collected again in its
  // first place.
  VynMdl back = yrlhost::host_model_create(yrlhost::model_type_part, "BLOCK", error);
  ASSERT_EQ(call<HostApi::VynDrawingSolidsCollect>(drawing, &solids), 0);
  EXPECT_EQ(yrlhost::host_array_size(solids), 2);
  EXPECT_EQ(static_cast<VynMdl*>(solids)[0], back);
  EXPECT_TRUE(yrlhost::host_array_release(&solids));
  EXPECT_EQ(call<HostApi::VynDrawingSolidsCollect>(drawing, nullptr), VYN_TK_BAD_INPUTS);
}

TEST_F(DrawingSheets, ScalesArePerModelAndSheetAndReadBackWhatWasSet) {
  std::string error;
  VynMdl second = yrlhost::host_model_create(yrlhost::model_type_part, "SECOND", error);
  ASSERT_EQ(call<HostApi::VynDrawingSolidAdd>(drawing, part), 0);
  ASSERT_EQ(call<HostApi::VynDrawingSolidAdd>(drawing, second), 0);
  int sheet2 = 0;
  ASSERT_EQ(call<HostApi::VynDrawingSheetCreate>(drawing, &sheet2), 0);
  // sheets[1] is the new sheet's host record. Its scale is changed to 0.25 and written back so
  // that a sheet default can be told apart.
  yrlhost::DrawingSheet sheet = content().sheets[1];
  sheet.scale = 0.25;
  ASSERT_TRUE(yrlhost::host_sheet_set(drawing, sheet, error));

  EXPECT_EQ(call<HostApi::VynDrawingScaleSet>(drawing, part, sheet2, 0.1), 0);
  EXPECT_EQ(call<HostApi::VynDrawingScaleSet>(drawing, part, 1, 2.0), 0);
  // A second set for the same model and sheet replaces 0.1 rather than adding a value.
  EXPECT_EQ(call<HostApi::VynDrawingScaleSet>(drawing, part, sheet2, 1.0 / 3), 0);  // replaces
  struct Case {
    VynMdl model;
    int sheet;
    double scale;
  } cases[] = {{part, sheet2, 1.0 / 3}, {part, 1, 2.0}, {second, 1, 1.0}, {second, sheet2, 0.25}};
  for (const Case& c : cases) {
    // Starts at -1 so that a call which wrote nothing fails the comparison.
    double scale = -1;
    EXPECT_EQ(call<HostApi::VynDrawingScaleGet>(drawing, c.model, c.sheet, &scale), 0);
    // An exact comparison works because the stored value comes back unchanged, 1.0/3 included.
    EXPECT_EQ(scale, c.scale);
  }

  // Refusals: a part that is not a model of the drawing, a sheet it does not have, a
  // scale that is not positive, a null output.
  VynMdl stranger = yrlhost::host_model_create(yrlhost::model_type_part, "STRANGER", error);
  double scale = 0;
  // A part that is not a model of the drawing gives NOT_FOUND, while a bad sheet, scale or output
  // gives BAD_INPUTS.
  EXPECT_EQ(call<HostApi::VynDrawingScaleSet>(drawing, stranger, 1, 2.0), VYN_TK_E_NOT_FOUND);
  EXPECT_EQ(call<HostApi::VynDrawingScaleGet>(drawing, stranger, 1, &scale), VYN_TK_E_NOT_FOUND);
  EXPECT_EQ(call<HostApi::VynDrawingScaleSet>(drawing, part, 5, 2.0), VYN_TK_BAD_INPUTS);
  // 1.0/0.0 is positive infinity, so the refused set is zero, negative and infinite.
  for (double bad : {0.0, -1.0, 1.0 / 0.0})
    EXPECT_EQ(call<HostApi::VynDrawingScaleSet>(drawing, part, 1, bad), VYN_TK_BAD_INPUTS);
  EXPECT_EQ(call<HostApi::VynDrawingScaleGet>(drawing, part, 1, nullptr), VYN_TK_BAD_INPUTS);
  // Passing the drawing as the model is bad input rather than "not found".
  EXPECT_EQ(call<HostApi::VynDrawingScaleGet>(drawing, drawing, 1, &scale), VYN_TK_BAD_INPUTS);
}

TEST_F(DrawingSheets, GeneralViewsTakeTheModelsScaleForZeroAndAreNamedByTheirIds) {
  ASSERT_EQ(call<HostApi::VynDrawingSolidAdd>(drawing, part), 0);
  ASSERT_EQ(call<HostApi::VynDrawingScaleSet>(drawing, part, 1, 0.5), 0);
  const double position[3] = {100, 50, 0};
  const double front[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  const double top[4][4] = {{1, 0, 0, 0}, {0, 0, 1, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}};
  VynView first = nullptr, second = nullptr;
  // Scale 0.0 asks for the model's scale on that sheet, so this view gets 0.5. The next call
  // passes 2.0 and keeps it.
  ASSERT_EQ(call<HostApi::VynDrawingGeneralviewCreate>(drawing, part, 1, 0, position, 0.0, front, &first), 0);
  ASSERT_EQ(call<HostApi::VynDrawingGeneralviewCreate>(drawing, part, 1, 0, position, 2.0, top, &second), 0);
  ASSERT_EQ(content().views.size(), 2u);
  const yrlhost::DrawingView& a = content().views[0];
  const yrlhost::DrawingView& b = content().views[1];
  EXPECT_EQ(a.handle, first);
  EXPECT_EQ(a.scale, 0.5);
  EXPECT_EQ(b.scale, 2.0);
  // The orientation is stored bit for bit, and the model by its name BLOCK rather than by handle.
  EXPECT_EQ(std::memcmp(b.orientation, top, sizeof top), 0);
  EXPECT_EQ(b.position[0], 100);
  EXPECT_EQ(b.model, u"BLOCK");
  // Making a view changes no scale.
  double scale = 0;
  EXPECT_EQ(call<HostApi::VynDrawingScaleGet>(drawing, part, 1, &scale), 0);
  EXPECT_EQ(scale, 0.5);

  VynName name = {};
  EXPECT_EQ(call<HostApi::VynDrawingViewNameGet>(drawing, second, name), 0);
  // The view's name is VIEW_ followed by its id, and ids differ between views.
  EXPECT_EQ(text(name), yrltest::widen("VIEW_" + std::to_string(b.id)));
  EXPECT_NE(a.id, b.id);

  VynArray views = nullptr;
  // Views are collected in the order they were made.
  ASSERT_EQ(call<HostApi::VynDrawingViewsCollect>(drawing, &views), 0);
  ASSERT_EQ(yrlhost::host_array_size(views), 2);
  EXPECT_EQ(static_cast<VynView*>(views)[0], first);
  EXPECT_EQ(static_cast<VynView*>(views)[1], second);
  yrlhost::host_array_release(&views);

  // Refusals: a part not in the drawing, a sheet it lacks, a negative scale, null inputs.
  std::string error;
  VynMdl stranger = yrlhost::host_model_create(yrlhost::model_type_part, "STRANGER", error);
  VynView view = nullptr;
  EXPECT_EQ(call<HostApi::VynDrawingGeneralviewCreate>(drawing, stranger, 1, 0, position, 0.0, front, &view),
            VYN_TK_E_NOT_FOUND);
  EXPECT_EQ(call<HostApi::VynDrawingGeneralviewCreate>(drawing, part, 2, 0, position, 0.0, front, &view),
            VYN_TK_BAD_INPUTS);
  EXPECT_EQ(call<HostApi::VynDrawingGeneralviewCreate>(drawing, part, 1, 0, position, -1.0, front, &view),
            VYN_TK_BAD_INPUTS);
  EXPECT_EQ(call<HostApi::VynDrawingGeneralviewCreate>(drawing, part, 1, 0, nullptr, 0.0, front, &view),
            VYN_TK_BAD_INPUTS);
  EXPECT_EQ(call<HostApi::VynDrawingGeneralviewCreate>(drawing, part, 1, 0, position, 0.0, nullptr, &view),
            VYN_TK_BAD_INPUTS);
  // After five refusals view is still null, so a failed call writes no handle, and no view is
  // added.
  EXPECT_EQ(view, nullptr);
  EXPECT_EQ(content().views.size(), 2u);
}

TEST_F(DrawingSheets, DeletingAViewTakesItsItemsAndWithChildrenTheViewsBelowIt) {
  std::string error;
  // Adds BLOCK as a drawing model by name on the host side, so views can name it.
  ASSERT_TRUE(yrlhost::host_drawing_model_add(drawing, u"BLOCK", error));
  yrlhost::DrawingView view;
  view.name = u"MAIN";
  view.model = u"BLOCK";
  // host_view_add returns the new id, above 0, and -1 on failure.
  int main_id = yrlhost::host_view_add(drawing, view, error);
  ASSERT_GT(main_id, 0) << error;
  view.name = u"CHILD";
  // MAIN, CHILD and GRANDCHILD form a chain through parent, while OTHER has parent 0 and stands
  // alone.
  view.parent = main_id;
  int child_id = yrlhost::host_view_add(drawing, view, error);
  view.name = u"GRANDCHILD";
  view.parent = child_id;
  int grandchild_id = yrlhost::host_view_add(drawing, view, error);
  view.name = u"OTHER";
  view.parent = 0;
  int other_id = yrlhost::host_view_add(drawing, view, error);
  ASSERT_GT(other_id, 0) << error;
  const double a[3] = {0, 0, 0}, b[3] = {1, 0, 0};
  // The three entity ids are kept to check which ones survive the deletion.
  int on_grandchild = line(a, b, 1, grandchild_id);
  int on_other = line(a, b, 1, other_id);
  int on_background = line(a, b);

  // The view's handle, as the plug-in gets it.
  auto handle = [this](int id) {
    for (const yrlhost::DrawingView& v : content().views)
      if (v.id == id) return v.handle;
    return static_cast<VynView>(nullptr);
  };
  VynView main_view = handle(main_id);
  // MAIN has children, so without the flag the call gives BAD_CONTEXT and all four views stay.
  EXPECT_EQ(call<HostApi::VynDrawingViewDelete>(drawing, main_view, 0), VYN_TK_BAD_CONTEXT);
  EXPECT_EQ(content().views.size(), 4u);
  // With the flag the whole chain goes, 4 views down to 1, and so does the entity in the
  // grandchild. The entities in OTHER and the background stay.
  EXPECT_EQ(call<HostApi::VynDrawingViewDelete>(drawing, main_view, 1), 0);
  ASSERT_EQ(content().views.size(), 1u);
  EXPECT_EQ(content().views[0].id, other_id);
  EXPECT_FALSE(yrlhost::stored_item_exists(drawing, yrlhost::item_type_draft_entity, on_grandchild));
  EXPECT_TRUE(yrlhost::stored_item_exists(drawing, yrlhost::item_type_draft_entity, on_other));
  EXPECT_TRUE(yrlhost::stored_item_exists(drawing, yrlhost::item_type_draft_entity, on_background));
  // A deleted view's handle names nothing any more.
  EXPECT_EQ(call<HostApi::VynDrawingViewDelete>(drawing, main_view, 1), VYN_TK_BAD_INPUTS);
  VynName name = {};
  EXPECT_EQ(call<HostApi::VynDrawingViewNameGet>(drawing, main_view, name), VYN_TK_BAD_INPUTS);
  // A leaf view goes without the flag.
  EXPECT_EQ(call<HostApi::VynDrawingViewDelete>(drawing, handle(other_id), 0), 0);
  EXPECT_TRUE(content().views.empty());

  // The host-side rules of views: a unique name, a parent that exists, a known model.
  view.name = u"OTHER";
  view.parent = 0;
  ASSERT_GT(yrlhost::host_view_add(drawing, view, error), 0);
  // Adding the same name a second time fails with -1 and this message.
  EXPECT_EQ(yrlhost::host_view_add(drawing, view, error), -1);
  EXPECT_EQ(error, "the drawing has a view of that name already");
  view.name = u"ORPHAN";
  // main_id was deleted above, so the parent no longer exists.
  view.parent = main_id;
  EXPECT_EQ(yrlhost::host_view_add(drawing, view, error), -1);
  view.parent = 0;
  // This name was never added as a drawing model.
  view.model = u"NOT A MODEL";
  EXPECT_EQ(yrlhost::host_view_add(drawing, view, error), -1);
  EXPECT_EQ(error, "the view's part is not a model of the drawing");
}

}  // namespace

namespace {

// A copy keeps view ids and entities, but issues new handles for its views and its sheets' views.
TEST_F(DrawingSheets, ACopiedDrawingHasTheSameContentUnderViewHandlesOfItsOwn) {
  ASSERT_EQ(call<HostApi::VynDrawingSolidAdd>(drawing, part), 0);
  const double position[3] = {1, 2, 0};
  const double front[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  VynView view = nullptr;
  ASSERT_EQ(call<HostApi::VynDrawingGeneralviewCreate>(drawing, part, 1, 0, position, 0.0, front, &view), 0);
  const double a[3] = {0, 0, 0}, b[3] = {1, 0, 0};
  int entity = line(a, b);
  VynMdl copy = nullptr;
  ASSERT_EQ(call<HostApi::VynMdlCopy>(drawing, u"PLATE COPY", &copy), 0);
  // host_drawing returns a pointer to the copy's content, which is dereferenced here without a
  // check.
  const yrlhost::DrawingContent& copied = *yrlhost::host_drawing(copy);
  ASSERT_EQ(copied.views.size(), 1u);
  EXPECT_EQ(copied.views[0].id, content().views[0].id);
  // The id is the same but the handle is new; the background handles of sheet 1 differ too.
  EXPECT_NE(copied.views[0].handle, view);
  EXPECT_NE(copied.sheets[0].background, content().sheets[0].background);
  EXPECT_TRUE(yrlhost::stored_item_exists(copy, yrlhost::item_type_draft_entity, entity));
  // The copy's view handle is the copy's; the original's is not.
  VynName name = {};
  EXPECT_EQ(call<HostApi::VynDrawingViewNameGet>(copy, copied.views[0].handle, name), 0);
  // Asked of the copy, the original's handle is refused, while the copy's own handle gives its
  // name.
  EXPECT_EQ(call<HostApi::VynDrawingViewNameGet>(copy, view, name), VYN_TK_BAD_INPUTS);
  // The copy holds as many lines as the source drawing.
  EXPECT_EQ(yrlhost::host_model_lines(copy).size(), yrlhost::host_model_lines(drawing).size());
}

}  // namespace

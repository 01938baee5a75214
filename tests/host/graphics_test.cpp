// Windows, the display list of the graphics calls, and the small session services.
#include "host/display/graphics.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "host/plugin/call_log.h"
#include "host/api/host_behaviours.h"
#include "host/plugin/host_table.h"
#include "host/store/models.h"
#include "host/util/events.h"
#include "host/util/utf16.h"
#include "tests/host/host_test.h"
#include "tests/support/temp_dir.h"

namespace {

using yrlhost::Behaviour;
using yrlhost::DrawEntry;
using yrlhost::DrawKind;
using yrlhost::HostApi;
using yrlhost::main_window_id;
using yrltest::colour_type;
using yrltest::rgb;

class Graphics : public yrltest::HostTest {
 protected:
  // Creates an accessory window of type 2 and returns the id the call wrote. EXPECT rather than
  // ASSERT lets the calling test go on; after a failed call the id stays 0.
  static int create_window(const VynWchar* name = u"PRT0001") {
    int id = 0;
    EXPECT_EQ(Behaviour<HostApi::VynAccessorywindowCreate>::run(1, name, 2, &id), 0);
    return id;
  }

  // Returns a reference to the display list stored in the window's own record. window_find's
  // result is dereferenced unchecked, so the window id must exist.
  static const std::vector<DrawEntry>& display_list(int window = main_window_id) {
    return yrlhost::window_find(window)->display_list;
  }
};

using Points = std::vector<std::vector<double>>;

// The main window is current at start and can never be deleted. Created windows get distinct ids,
// and deleting the current window makes the main window current again.
TEST_F(Graphics, WindowsHaveIdsAndTheMainWindowStays) {
  int current = 0;
  ASSERT_EQ(Behaviour<HostApi::VynWindowCurrentGet>::run(1, &current), 0);
  EXPECT_EQ(current, main_window_id);

  int first = create_window(u"PRT0001");
  int second = create_window(u"PRT0002");
  EXPECT_NE(first, main_window_id);
  EXPECT_NE(second, first);
  EXPECT_EQ(yrlhost::window_find(first)->name, "PRT0001");
  EXPECT_EQ(yrlhost::window_find(first)->type, 2);
  // window_ids lists the main window first, then the created windows in creation order.
  EXPECT_EQ(yrlhost::window_ids(), (std::vector<int>{main_window_id, first, second}));

  // Across these tests, -2 is the status that every rejected input returns: an unknown window id,
  // a null name or a null output pointer.
  EXPECT_EQ(Behaviour<HostApi::VynWindowCurrentSet>::run(1, 99), -2);
  ASSERT_EQ(Behaviour<HostApi::VynWindowCurrentSet>::run(1, second), 0);
  ASSERT_EQ(Behaviour<HostApi::VynWindowDelete>::run(1, second), 0);
  ASSERT_EQ(Behaviour<HostApi::VynWindowCurrentGet>::run(1, &current), 0);
  EXPECT_EQ(current, main_window_id);  // the deleted window was current
  // The id is gone after the first delete, so a second delete is rejected like any unknown id.
  EXPECT_EQ(Behaviour<HostApi::VynWindowDelete>::run(1, second), -2);
  EXPECT_EQ(Behaviour<HostApi::VynWindowDelete>::run(1, main_window_id), -2);
  EXPECT_EQ(Behaviour<HostApi::VynWindowCurrentSet>::run(1, second), -2);
  EXPECT_EQ(Behaviour<HostApi::VynAccessorywindowCreate>::run(1, nullptr, 2, &current), -2);
  EXPECT_EQ(Behaviour<HostApi::VynWindowCurrentGet>::run(1, nullptr), -2);
}

// A part previewed in an accessory window: making the drawing's window current again
// makes the drawing the current model again, and each window keeps the model it shows.
TEST_F(Graphics, MakingAWindowCurrentMakesTheModelItShowsCurrent) {
  // Through the table, as the plug-in calls them.
  const std::vector<win_export_entry> table = yrlhost::host_table_build();
  // host_function takes each entry from the built export table, so these calls follow the
  // plug-in's path rather than going through Behaviour::run directly.
  auto window_create = yrlhost::host_function<HostApi::VynAccessorywindowCreate>(table);
  auto window_get = yrlhost::host_function<HostApi::VynWindowCurrentGet>(table);
  auto window_set = yrlhost::host_function<HostApi::VynWindowCurrentSet>(table);
  auto window_delete = yrlhost::host_function<HostApi::VynWindowDelete>(table);
  auto display = yrlhost::host_function<HostApi::VynMdlDisplay>(table);
  auto model_get = yrlhost::host_function<HostApi::VynMdlCurrentGet>(table);
  std::string error;
  // On failure host_model_create returns null and fills error, which the assertion below prints.
  VynMdl part = yrlhost::host_model_create(yrlhost::model_type_part, "PRT0001", error);
  VynMdl drawing = yrlhost::host_model_create(yrlhost::model_type_drawing, "DRW0001", error);
  ASSERT_TRUE(part && drawing) << error;
  // Reads the current model through the table. The EXPECT records a failed read but still returns
  // whatever was written, which is null in that case.
  auto current_model = [&] {
    VynMdl model = nullptr;
    EXPECT_EQ(model_get(1, &model), 0);
    return model;
  };
  int drawing_window = 0;
  // Before any accessory window exists, the current window is the one showing the drawing. Its id
  // is kept so the steps below can switch back to it.
  ASSERT_EQ(window_get(1, &drawing_window), 0);

  int preview = 0;
  ASSERT_EQ(window_create(1, u"PRT0001", 2, &preview), 0);
  int current = 0;
  ASSERT_EQ(window_get(1, &current), 0);
  EXPECT_EQ(current, preview);             // a new accessory window is current
  EXPECT_EQ(current_model(), drawing);     // and shows nothing yet
  // display puts the part into the current window, the preview, and makes the part the current
  // model.
  ASSERT_EQ(display(1, part), 0);
  EXPECT_EQ(current_model(), part);

  // Each step makes a window current and checks the model that must then be current. Making
  // preview current twice in a row shows that re-selecting the already-current window changes
  // nothing.
  struct Step {
    int window;
    VynMdl model;  // the current model afterwards
  } steps[] = {{drawing_window, drawing}, {preview, part}, {preview, part}, {drawing_window, drawing}};
  for (const Step& step : steps) {
    ASSERT_EQ(window_set(1, step.window), 0);
    EXPECT_EQ(current_model(), step.model) << "window " << step.window;
  }
  // window_model answers for every window, not only the current one.
  EXPECT_EQ(yrlhost::window_model(preview), part);
  EXPECT_EQ(yrlhost::window_model(drawing_window), drawing);

  // Deleting the current preview window brings the drawing's window and the drawing back.
  ASSERT_EQ(window_set(1, preview), 0);
  // Deleting the current window falls back to the drawing's window, as in the first test, and the
  // model follows that window.
  ASSERT_EQ(window_delete(1, preview), 0);
  EXPECT_EQ(current_model(), drawing);

  // A window whose model left the session shows none: the current model stays.
  int second = 0;
  // A second preview shows the part. Then the drawing's window is made current before the part is
  // erased, so the erased model is not the current one.
  ASSERT_EQ(window_create(1, u"PRT0001", 2, &second), 0);
  ASSERT_EQ(display(1, part), 0);
  ASSERT_EQ(window_set(1, drawing_window), 0);
  ASSERT_EQ(Behaviour<HostApi::VynMdlErase>::run(1, part), 0);
  // Erasing the model clears it from every window that showed it.
  EXPECT_EQ(yrlhost::window_model(second), nullptr);
  ASSERT_EQ(window_set(1, second), 0);
  EXPECT_EQ(current_model(), drawing);
  // An unknown window id gives null rather than an error.
  EXPECT_EQ(yrlhost::window_model(99), nullptr);
}

// Each window has its own matrix. Setting one for a window that is not current leaves the current
// window's matrix as it was.
TEST_F(Graphics, MatricesStartAsIdentityAndBelongToTheirWindow) {
  double matrix[4][4];
  ASSERT_EQ(Behaviour<HostApi::VynWindowCurrentMatrixGet>::run(1, matrix), 0);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_EQ(matrix[i][j], i == j ? 1.0 : 0.0);

  int other = create_window();
  ASSERT_EQ(Behaviour<HostApi::VynWindowCurrentSet>::run(1, main_window_id), 0);
  // Scale 2 on the diagonal. Row 3 holds the translation (5, 6, 0), which is the row-vector
  // convention that the point transform test below also uses.
  const double zoom[4][4] = {{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {5, 6, 0, 1}};
  ASSERT_EQ(Behaviour<HostApi::VynWindowPanZoomMatrixSet>::run(1, other, zoom), 0);
  ASSERT_EQ(Behaviour<HostApi::VynWindowCurrentMatrixGet>::run(1, matrix), 0);
  EXPECT_EQ(matrix[3][0], 0);  // the main window's
  ASSERT_EQ(Behaviour<HostApi::VynWindowCurrentSet>::run(1, other), 0);
  ASSERT_EQ(Behaviour<HostApi::VynWindowCurrentMatrixGet>::run(1, matrix), 0);
  EXPECT_EQ(matrix[0][0], 2);
  EXPECT_EQ(matrix[3][0], 5);
  EXPECT_EQ(matrix[3][1], 6);

  // An unknown window and a null matrix are rejected, and so is a null output for the current
  // matrix.
  EXPECT_EQ(Behaviour<HostApi::VynWindowPanZoomMatrixSet>::run(1, 99, zoom), -2);
  EXPECT_EQ(Behaviour<HostApi::VynWindowPanZoomMatrixSet>::run(1, other, nullptr), -2);
  EXPECT_EQ(Behaviour<HostApi::VynWindowCurrentMatrixGet>::run(1, nullptr), -2);
}

// A window id of -1 names the current window, which here is the main window. That is why the size
// read through -1 gives the 300 set on the main window.
TEST_F(Graphics, SizeBrowserAndPageOfAWindow) {
  double width = 0, height = 0;
  ASSERT_EQ(Behaviour<HostApi::VynWindowSizeGet>::run(1, main_window_id, &width, &height), 0);
  EXPECT_EQ(width, yrlhost::window_default_width);
  EXPECT_EQ(height, yrlhost::window_default_height);
  ASSERT_TRUE(yrlhost::window_size_set(main_window_id, 300, 200));
  ASSERT_EQ(Behaviour<HostApi::VynWindowSizeGet>::run(1, -1, &width, &height), 0);
  EXPECT_EQ(width, 300);
  EXPECT_EQ(Behaviour<HostApi::VynWindowSizeGet>::run(1, 99, &width, &height), -2);

  // 98 is accepted, while 150 and NaN are both rejected, so the browser size is checked against a
  // range. NaN fails any comparison, so it has to be turned away on its own.
  ASSERT_EQ(Behaviour<HostApi::VynWindowBrowserSizeSet>::run(1, main_window_id, 98.0), 0);
  EXPECT_EQ(yrlhost::window_find(main_window_id)->browser_size, 98.0);
  EXPECT_EQ(Behaviour<HostApi::VynWindowBrowserSizeSet>::run(1, main_window_id, 150.0), -2);
  EXPECT_EQ(Behaviour<HostApi::VynWindowBrowserSizeSet>::run(1, main_window_id, std::nan("")),
            -2);
  // The UTF-16 path is stored as UTF-8 with its backslashes kept as they are.
  ASSERT_EQ(Behaviour<HostApi::VynWindowURLShow>::run(1, main_window_id, u"C:\\text\\start.htm"),
            0);
  EXPECT_EQ(yrlhost::window_find(main_window_id)->url, "C:\\text\\start.htm");
  EXPECT_EQ(Behaviour<HostApi::VynWindowURLShow>::run(1, main_window_id, nullptr), -2);
}

// Each drawing call adds an entry to the current window's list. The entry carries a copy of the
// colour, line style and text attributes current at that moment. Pen position only moves the pen
// and adds no entry, which is why seven drawing calls give six entries.
TEST_F(Graphics, DrawingCallsBuildTheCurrentWindowsDisplayList) {
  int old_colour = -1;
  ASSERT_EQ(Behaviour<HostApi::VynGraphicsColorSet>::run(1, 18, &old_colour), 0);
  // The start state is colour method 0 and line style 0, and both setters hand back the value they
  // replace.
  EXPECT_EQ(old_colour, 0);
  int old_style = -1;
  ASSERT_EQ(Behaviour<HostApi::VynLinestyleSet>::run(1, 2, &old_style), 0);
  EXPECT_EQ(old_style, 0);
  const double p0[3] = {0, 0, 0}, p1[3] = {10, 0, 0}, p2[3] = {10, 5, 0};
  Behaviour<HostApi::VynGraphicsPenPosition>::run(1, p0);
  Behaviour<HostApi::VynGraphicsLineDraw>::run(1, p1);
  Behaviour<HostApi::VynGraphicsLineDraw>::run(1, p2);  // from where the last line ended
  Behaviour<HostApi::VynGraphicsCircleDraw>::run(1, p1, 5.0);

  // ColorModify sets an RGB colour (method 2), and the previous colour comes back as method 1 with
  // index 18, the value that ColorSet stored.
  VynColor blue = rgb(0, 0, 1), previous{};
  ASSERT_EQ(Behaviour<HostApi::VynGraphicsColorModify>::run(1, &blue, &previous), 0);
  EXPECT_EQ(previous.method, 1);
  EXPECT_EQ(previous.value.type, 18);
  const double v1[3] = {1, 0, 0}, v2[3] = {0, 1, 0};
  // The arc entry stores the centre followed by the two vectors as its three points, with the
  // radius kept apart.
  ASSERT_EQ(Behaviour<HostApi::VynGraphicsArcDraw>::run(1, p0, 3.0, v1, v2), 0);

  ASSERT_EQ(Behaviour<HostApi::VynTextHeightCurrentSet>::run(1, 15.0), 0);
  ASSERT_EQ(Behaviour<HostApi::VynTextWidthFactorCurrentSet>::run(1, 0.75), 0);
  // Text is drawn with the current height 15 and width factor 0.75. The UTF-16 string is stored as
  // UTF-8, so é takes the two bytes C3 A9.
  ASSERT_EQ(Behaviour<HostApi::VynGraphicsTextDisplay>::run(1, p2, u"X\u00e9"), 0);
  VynColor text_red = colour_type(3);
  // Setting only a text colour leaves the graphics colour alone. From here on, text entries use
  // type 3 while other entries still use the RGB blue.
  ASSERT_EQ(Behaviour<HostApi::VynTextColorModify>::run(1, &text_red, nullptr), 0);
  ASSERT_EQ(Behaviour<HostApi::VynGraphicsTextDisplay>::run(1, p0, u"Y"), 0);

  const std::vector<DrawEntry>& list = display_list();
  ASSERT_EQ(list.size(), 6u);
  EXPECT_EQ(list[0].kind, DrawKind::line);
  EXPECT_EQ(list[0].points, (Points{{0, 0, 0}, {10, 0, 0}}));
  EXPECT_EQ(list[1].points, (Points{{10, 0, 0}, {10, 5, 0}}));
  EXPECT_EQ(list[2].kind, DrawKind::circle);
  EXPECT_EQ(list[2].points, (Points{{10, 0, 0}}));
  EXPECT_EQ(list[2].radius, 5.0);
  // The first three entries were drawn before ColorModify, so they all carry colour index 18 and
  // line style 2.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(list[i].colour.method, 1) << i;
    EXPECT_EQ(list[i].colour.value.type, 18) << i;
    EXPECT_EQ(list[i].line_style, 2) << i;
  }
  EXPECT_EQ(list[3].kind, DrawKind::arc);
  EXPECT_EQ(list[3].points, (Points{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
  EXPECT_EQ(list[3].radius, 3.0);
  EXPECT_EQ(list[3].colour.method, 2);
  EXPECT_EQ(list[3].colour.value.rgb[2], 1.0);
  EXPECT_EQ(list[4].kind, DrawKind::text);
  EXPECT_EQ(list[4].text, "X\xc3\xa9");
  EXPECT_EQ(list[4].points, (Points{{10, 5, 0}}));
  EXPECT_EQ(list[4].text_height, 15.0);
  EXPECT_EQ(list[4].text_width_factor, 0.75);
  EXPECT_EQ(list[4].colour.method, 2);  // no text colour yet: the graphics colour
  EXPECT_EQ(list[5].colour.method, 1);
  EXPECT_EQ(list[5].colour.value.type, 3);
}

// The text attributes read back what the setters set, so that a caller can draw with
// its own and put the previous ones back.
TEST_F(Graphics, TextAttributesAnswerTheCurrentHeightAndWidthFactor) {
  // The fields start at -1, so a value that the call did not write would show up in the
  // comparison.
  auto attributes = [] {
    VynTextAttribute now{-1, -1};
    EXPECT_EQ(Behaviour<HostApi::VynTextAttributesCurrentGet>::run(1, &now), 0);
    return std::pair(now.height, now.width_factor);
  };
  EXPECT_EQ(attributes(), std::pair(yrlhost::text_default_height, yrlhost::text_default_width_factor));
  ASSERT_EQ(Behaviour<HostApi::VynTextHeightCurrentSet>::run(1, 15.0), 0);
  ASSERT_EQ(Behaviour<HostApi::VynTextWidthFactorCurrentSet>::run(1, 0.75), 0);
  std::pair saved = attributes();
  EXPECT_EQ(saved, std::pair(15.0, 0.75));

  // Doubling the saved height gives 30, the value the entry below must carry.
  ASSERT_EQ(Behaviour<HostApi::VynTextHeightCurrentSet>::run(1, 2 * saved.first), 0);
  ASSERT_EQ(Behaviour<HostApi::VynTextWidthFactorCurrentSet>::run(1, 0.5), 0);
  EXPECT_EQ(Behaviour<HostApi::VynTextWidthFactorCurrentSet>::run(1, 0.0), -2);  // kept
  EXPECT_EQ(attributes(), std::pair(30.0, 0.5));
  const double at[3] = {0, 0, 0};
  // The entry copies the attributes at draw time. Putting the saved ones back afterwards does not
  // change it, as the last two checks show.
  ASSERT_EQ(Behaviour<HostApi::VynGraphicsTextDisplay>::run(1, at, u"FRONT"), 0);
  ASSERT_EQ(Behaviour<HostApi::VynTextHeightCurrentSet>::run(1, saved.first), 0);
  ASSERT_EQ(Behaviour<HostApi::VynTextWidthFactorCurrentSet>::run(1, saved.second), 0);
  EXPECT_EQ(attributes(), saved);
  ASSERT_EQ(display_list().size(), 1u);
  EXPECT_EQ(display_list()[0].text_height, 30.0);
  EXPECT_EQ(display_list()[0].text_width_factor, 0.5);
}

// Each window keeps its own list. Refresh leaves a list as it is, repaint empties it, and each
// window counts both kinds of call.
TEST_F(Graphics, ARepaintClearsTheDisplayListAndARefreshKeepsIt) {
  int other = create_window();
  ASSERT_EQ(Behaviour<HostApi::VynWindowCurrentSet>::run(1, main_window_id), 0);
  const double centre[3] = {1, 1, 0};
  Behaviour<HostApi::VynGraphicsCircleDraw>::run(1, centre, 5.0);
  ASSERT_EQ(Behaviour<HostApi::VynWindowCurrentSet>::run(1, other), 0);
  Behaviour<HostApi::VynGraphicsCircleDraw>::run(1, centre, 2.0);
  EXPECT_EQ(display_list(main_window_id).size(), 1u);
  ASSERT_EQ(display_list(other).size(), 1u);
  EXPECT_EQ(display_list(other)[0].radius, 2.0);

  // -1 again names the current window, which is other, so only other's list is touched.
  ASSERT_EQ(Behaviour<HostApi::VynWindowRefresh>::run(1, -1), 0);
  EXPECT_EQ(display_list(other).size(), 1u);
  ASSERT_EQ(Behaviour<HostApi::VynWindowRepaint>::run(1, -1), 0);
  EXPECT_TRUE(display_list(other).empty());
  EXPECT_EQ(display_list(main_window_id).size(), 1u);
  ASSERT_EQ(Behaviour<HostApi::VynWindowRepaint>::run(1, main_window_id), 0);
  ASSERT_EQ(Behaviour<HostApi::VynWindowRefresh>::run(1, main_window_id), 0);
  EXPECT_EQ(Behaviour<HostApi::VynWindowRepaint>::run(1, 99), -2);
  EXPECT_EQ(Behaviour<HostApi::VynWindowRefresh>::run(1, 99), -2);

  // Calls with the unknown id 99 failed and count nowhere. Each window saw exactly one repaint and
  // one refresh.
  EXPECT_EQ(yrlhost::window_find(main_window_id)->repaints, 1);
  EXPECT_EQ(yrlhost::window_find(main_window_id)->refreshes, 1);
  EXPECT_EQ(yrlhost::window_find(other)->repaints, 1);
  EXPECT_EQ(yrlhost::window_find(other)->refreshes, 1);
}

// Rejected inputs: colour method 3, an RGB component of 1.5, a negative colour type or index, a
// zero or NaN text height, a negative width factor, a null arc vector and a negative radius. None
// of them may change the state or add an entry.
TEST_F(Graphics, BadGraphicsInputsChangeNothing) {
  VynColor bad_method{};
  bad_method.method = 3;
  VynColor too_bright = rgb(1.5, 0, 0);
  VynColor bad_type = colour_type(-2);
  VynColor previous{};
  const double p[3] = {0, 0, 0};
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(Behaviour<HostApi::VynGraphicsColorSet>::run(1, -1, nullptr), -2);
  EXPECT_EQ(Behaviour<HostApi::VynLinestyleSet>::run(1, -1, nullptr), -2);
  EXPECT_EQ(Behaviour<HostApi::VynGraphicsColorModify>::run(1, &bad_method, &previous), -2);
  EXPECT_EQ(Behaviour<HostApi::VynGraphicsColorModify>::run(1, &too_bright, &previous), -2);
  EXPECT_EQ(Behaviour<HostApi::VynTextColorModify>::run(1, &bad_type, &previous), -2);
  EXPECT_EQ(Behaviour<HostApi::VynTextHeightCurrentSet>::run(1, 0.0), -2);
  EXPECT_EQ(Behaviour<HostApi::VynTextHeightCurrentSet>::run(1, nan), -2);
  EXPECT_EQ(Behaviour<HostApi::VynTextWidthFactorCurrentSet>::run(1, -0.5), -2);
  EXPECT_EQ(Behaviour<HostApi::VynGraphicsArcDraw>::run(1, p, 1.0, nullptr, p), -2);
  EXPECT_EQ(Behaviour<HostApi::VynGraphicsArcDraw>::run(1, p, -1.0, p, p), -2);
  EXPECT_EQ(Behaviour<HostApi::VynGraphicsTextDisplay>::run(1, p, nullptr), -2);
  EXPECT_EQ(Behaviour<HostApi::VynTextAttributesCurrentGet>::run(1, nullptr), -2);
  // These calls return nothing, so the only sign that null points or a NaN radius were ignored is
  // the empty display list below.
  Behaviour<HostApi::VynGraphicsPenPosition>::run(1, nullptr);
  Behaviour<HostApi::VynGraphicsLineDraw>::run(1, nullptr);
  Behaviour<HostApi::VynGraphicsCircleDraw>::run(1, nullptr, 1.0);
  Behaviour<HostApi::VynGraphicsCircleDraw>::run(1, p, nan);

  EXPECT_TRUE(display_list().empty());
  const yrlhost::GraphicsState& state = yrlhost::graphics_state();
  EXPECT_EQ(state.colour.method, 0);
  EXPECT_EQ(state.text_colour.method, 0);
  EXPECT_EQ(state.line_style, 0);
  EXPECT_EQ(state.text_height, yrlhost::text_default_height);
  EXPECT_EQ(state.text_width_factor, yrlhost::text_default_width_factor);
}

// A void call through the table is logged under its name with the suffix "_v" and still reaches
// the behaviour that draws.
TEST_F(Graphics, VoidDrawingCallsThroughTheTableAreLogged) {
  auto table = yrlhost::host_table_build();
  auto circle = yrlhost::host_function<HostApi::VynGraphicsCircleDraw>(table);
  ASSERT_NE(circle, nullptr);
  const double centre[3] = {3, 4, 0};
  circle(1, centre, 5.0);
  EXPECT_EQ(yrlhost::call_log_of("VynGraphicsCircleDraw_v").size(), 1u);
  ASSERT_EQ(display_list().size(), 1u);
  EXPECT_EQ(display_list()[0].radius, 5.0);
}

// Row vector times matrix: x row 0 + y row 1 + z row 2 + row 3 (for a point).
TEST_F(Graphics, PointTransformIsRowVectorTimesMatrix) {
  // Row 0 sends x to +y, row 1 sends y to -x, and row 2 keeps z. Row 3 adds (10, 20, 30). For (1,
  // 2, 3) the sum is 1*(0,1,0) + 2*(-1,0,0) + 3*(0,0,1) + (10,20,30) = (8, 21, 33).
  const double quarter_turn_and_shift[4][4] = {
      {0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {10, 20, 30, 1}};
  double point[3] = {1, 2, 3};
  double result[3] = {};
  ASSERT_EQ(Behaviour<HostApi::VynPntTrfEval>::run(1, point, quarter_turn_and_shift, result), 0);
  EXPECT_EQ(std::vector<double>(result, result + 3), (std::vector<double>{8, 21, 33}));
  // In place, as callers that map a point onto itself do.
  ASSERT_EQ(Behaviour<HostApi::VynPntTrfEval>::run(1, point, quarter_turn_and_shift, point), 0);
  EXPECT_EQ(std::vector<double>(point, point + 3), (std::vector<double>{8, 21, 33}));
  // A direction takes no origin.
  const double direction[3] = {1, 0, 0};
  // Only rows 0 to 2 apply to a direction, so (1, 0, 0) goes to row 0, which is (0, 1, 0), with no
  // shift added.
  ASSERT_EQ(Behaviour<HostApi::VynVectorTrfEval>::run(1, direction, quarter_turn_and_shift, result),
            0);
  EXPECT_EQ(std::vector<double>(result, result + 3), (std::vector<double>{0, 1, 0}));
  EXPECT_EQ(Behaviour<HostApi::VynPntTrfEval>::run(1, point, nullptr, result), -2);
  EXPECT_EQ(Behaviour<HostApi::VynPntTrfEval>::run(1, nullptr, quarter_turn_and_shift, result),
            -2);
}

// The tolerance is 10 to the minus decimals: 2 gives 0.01, 0 gives 1 and 3 gives 0.001. Type 2 and
// the decimals -1 and 15 are rejected, and on rejection the output keeps its -1.
TEST_F(Graphics, DefaultToleranceIsOneUnitInTheLastDecimal) {
  struct Case {
    int type, decimals;
    VynError status;
    double tolerance;
  } cases[] = {{0, 2, 0, 0.01}, {0, 0, 0, 1.0}, {1, 3, 0, 0.001},
               {2, 2, -2, -1},  {0, -1, -2, -1}, {0, 15, -2, -1}};
  for (const Case& c : cases) {
    double tolerance = -1;
    EXPECT_EQ(Behaviour<HostApi::VynToleranceDefaultGet>::run(1, c.type, c.decimals, &tolerance),
              c.status)
        << c.type << " " << c.decimals;
    // EXPECT_DOUBLE_EQ is used because a power of ten such as 0.001 is not exact in binary.
    EXPECT_DOUBLE_EQ(tolerance, c.tolerance) << c.type << " " << c.decimals;
  }
  EXPECT_EQ(Behaviour<HostApi::VynToleranceDefaultGet>::run(1, 0, 2, nullptr), -2);
}

TEST_F(Graphics, CurrentDirectoryIsTheWorkingDirectoryOnDriveC) {
  char cwd[PATH_MAX];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  // The expected answer is the working directory with "C:" in front and every '/' turned into '\'.
  std::string expected = std::string("C:") + cwd;
  for (char& c : expected)
    if (c == '/') c = '\\';
  VynWchar path[VYN_PATH_SIZE];
  ASSERT_EQ(Behaviour<HostApi::VynDirectoryCurrentGet>::run(1, path), 0);
  EXPECT_EQ(yrlhost::utf8_from_utf16(path, VYN_PATH_SIZE), expected);

  // host_directory_set replaces the answer. The é goes through the UTF-16 buffer and comes back as
  // the same UTF-8 bytes.
  yrlhost::host_directory_set("D:\\w\xc3\xa9rk");
  ASSERT_EQ(Behaviour<HostApi::VynDirectoryCurrentGet>::run(1, path), 0);
  EXPECT_EQ(yrlhost::utf8_from_utf16(path, VYN_PATH_SIZE), "D:\\w\xc3\xa9rk");

  // Three characters plus VYN_PATH_SIZE - 4 give VYN_PATH_SIZE - 1 characters. With the terminator
  // that fills the buffer exactly, and one more character is too long.
  std::string longest = "C:\\" + std::string(VYN_PATH_SIZE - 4, 'x');  // 260 with its end
  yrlhost::host_directory_set(longest);
  EXPECT_EQ(Behaviour<HostApi::VynDirectoryCurrentGet>::run(1, path), 0);
  EXPECT_EQ(yrlhost::utf8_from_utf16(path, VYN_PATH_SIZE), longest);
  yrlhost::host_directory_set(longest + "x");
  // On overflow the call returns VYN_TK_LINE_TOO_LONG and leaves an empty string, not a cut-off
  // path.
  EXPECT_EQ(Behaviour<HostApi::VynDirectoryCurrentGet>::run(1, path), VYN_TK_LINE_TOO_LONG);
  EXPECT_EQ(path[0], 0);
  EXPECT_EQ(Behaviour<HostApi::VynDirectoryCurrentGet>::run(1, nullptr), -2);
}

// Load appends to the loaded list. Execute moves the whole list into the executed record as one
// batch and empties it, so executing with nothing loaded adds no batch.
TEST_F(Graphics, MacrosRunInBatchesOfWhatWasLoaded) {
  ASSERT_EQ(Behaviour<HostApi::VynMacroLoad>::run(1, u"~ Command `ShowDim`"), 0);
  ASSERT_EQ(Behaviour<HostApi::VynMacroLoad>::run(1, u"~ Close `dlg`"), 0);
  EXPECT_EQ(yrlhost::macros_loaded().size(), 2u);
  ASSERT_EQ(Behaviour<HostApi::VynMacroExecute>::run(1), 0);
  ASSERT_EQ(Behaviour<HostApi::VynMacroExecute>::run(1), 0);  // nothing loaded: nothing run
  ASSERT_EQ(yrlhost::macros_executed().size(), 1u);
  EXPECT_EQ(yrlhost::macros_executed()[0],
            (std::vector<std::string>{"~ Command `ShowDim`", "~ Close `dlg`"}));
  EXPECT_TRUE(yrlhost::macros_loaded().empty());
  EXPECT_EQ(Behaviour<HostApi::VynMacroLoad>::run(1, nullptr), -2);
}

// Each shown page is recorded with its URL and title, and a null title is recorded as an empty
// one. A null URL, or a null file for an information window, is rejected.
TEST_F(Graphics, PagesAndInformationWindowsShownAreRecorded) {
  ASSERT_EQ(Behaviour<HostApi::VynURLShow>::run(1, u"C:\\t\\start.htm", u"Help"), 0);
  ASSERT_EQ(Behaviour<HostApi::VynURLShow>::run(1, u"C:\\t\\other.htm", nullptr), 0);
  ASSERT_EQ(yrlhost::urls_shown().size(), 2u);
  EXPECT_EQ(yrlhost::urls_shown()[0].url, "C:\\t\\start.htm");
  EXPECT_EQ(yrlhost::urls_shown()[0].title, "Help");
  EXPECT_EQ(yrlhost::urls_shown()[1].title, "");
  EXPECT_EQ(Behaviour<HostApi::VynURLShow>::run(1, nullptr, u"Help"), -2);

  ASSERT_EQ(Behaviour<HostApi::VynInfoWindowDisplay>::run(1, u"elemtree.inf", 0, 0), 0);
  ASSERT_EQ(yrlhost::info_windows_shown().size(), 1u);
  EXPECT_EQ(yrlhost::info_windows_shown()[0].file, "elemtree.inf");
  EXPECT_EQ(Behaviour<HostApi::VynInfoWindowDisplay>::run(1, nullptr, 0, 0), -2);
}

// Fault: the report did not say that the plug-in opened an information window (the
// section's error report of a failed build, "<drawing>.ent"), nor which file it showed.
// The events tell the file, where it lies, and its first 40 lines; a file that cannot be
// read says so.
TEST_F(Graphics, AnInformationWindowIsToldWithTheFileItShows) {
  // The file has 48 lines: the header, a blank line, the column heading and 45 numbered lines.
  yrltest::TempDir temp;
  // The trailing space after "successfully" is absent from the expected event, so that line is
  // reported without it.
  std::string text = "The section was not solved successfully \n\nIndex   Entity ID       Error Message\n";
  for (int i = 0; i < 45; ++i) text += "  " + std::to_string(i) + "   open end\n";
  yrltest::write_file(temp.file("D.ent"), text);
  std::string windows_path = temp.file("D.ent");
  // The plug-in gets a backslash path, but the event names the file by its forward-slash path.
  // That means the host maps the path back before reading the file.
  std::replace(windows_path.begin(), windows_path.end(), '/', '\\');
  std::u16string wide;
  yrlhost::utf16_from_text(windows_path, wide);
  ASSERT_EQ(Behaviour<HostApi::VynInfoWindowDisplay>::run(1, wide.c_str(), 0, 0), 0);
  std::u16string missing;
  yrlhost::utf16_from_text(windows_path + "x", missing);
  // A file that cannot be read is still accepted with status 0. Only its event differs.
  ASSERT_EQ(Behaviour<HostApi::VynInfoWindowDisplay>::run(1, missing.c_str(), 0, 0), 0);
  std::string shown = "information window: " + temp.file("D.ent") +
                      "\nThe section was not solved successfully\n\nIndex   Entity ID       Error Message";
  for (int i = 0; i < 37; ++i) shown += "\n  " + std::to_string(i) + "   open end";
  shown += "\n... 8 more lines";
  EXPECT_EQ(yrlhost::host_events(), (std::vector<std::string>{
                                        shown, "information window: " + temp.file("D.entx") + " (cannot be read)"}));
}

// host_testing_reset drops every window except the main one and makes it current. It also puts the
// colour back to method 0, empties the loaded macros and restarts the window ids.
TEST_F(Graphics, ResetRestoresTheStartState) {
  int other = create_window();
  ASSERT_EQ(Behaviour<HostApi::VynWindowCurrentSet>::run(1, other), 0);
  ASSERT_EQ(Behaviour<HostApi::VynGraphicsColorSet>::run(1, 5, nullptr), 0);
  ASSERT_EQ(Behaviour<HostApi::VynMacroLoad>::run(1, u"x"), 0);
  yrlhost::host_testing_reset();
  EXPECT_EQ(yrlhost::window_current(), main_window_id);
  EXPECT_EQ(yrlhost::window_ids(), std::vector<int>{main_window_id});
  EXPECT_EQ(yrlhost::graphics_state().colour.method, 0);
  EXPECT_TRUE(yrlhost::macros_loaded().empty());
  // The first window created after the reset gets the same id that the first window got before it.
  EXPECT_EQ(create_window(), other);  // ids start again
}

}  // namespace

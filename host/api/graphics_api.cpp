// The window, graphics and session functions of the host (windows and their display
// lists: host/display/graphics.cpp; which model a window shows: host/store/models.h).
#include <cmath>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <utility>

#include "host/api/host_behaviours.h"
#include "host/display/selection.h"
#include "host/display/window_store.h"
#include "host/store/models.h"
#include "host/util/events.h"
#include "host/util/text_read.h"
#include "host/util/utf16.h"
#include "platform/w32/codepage.h"
#include "platform/w32/path.h"

namespace yrlhost {
namespace {

// The pointer must reach at least three doubles; only x, y and z are copied.
std::vector<double> point_of(const double* point) { return {point[0], point[1], point[2]}; }

// Replaces a colour of the graphics state, handing back the one it replaces; a null new
// colour only reads it.
VynError colour_modify(VynColor& current, const VynColor* new_color, VynColor* old_color) {
  // An invalid new colour is refused before old_color is written, so neither colour changes on
  // failure.
  if (new_color && !host_colour_valid(*new_color)) return VYN_TK_BAD_INPUTS;
  // The old colour is read before the new one is stored, so it receives the colour being replaced.
  if (old_color) *old_color = current;
  if (new_color) current = *new_color;
  return VYN_TK_NO_ERROR;
}

// A point or direction as a row vector times the matrix: x row 0 + y row 1 + z row 2,
// plus row 3 (the origin) for a point. The last column is not read (the transforms are
// affine). The result may be the input.
VynError transform_row_vector(const double* in, const double transform[4][4], bool point,
                              double* result) {
  if (!in || !transform || !result) return VYN_TK_BAD_INPUTS;
  // Results go to a temporary first, which is what lets result be the same array as in.
  double mapped[3];
  for (int j = 0; j < 3; ++j)
    mapped[j] = in[0] * transform[0][j] + in[1] * transform[1][j] + in[2] * transform[2][j] +
                (point ? transform[3][j] : 0.0);
  // For example, point (1,2,3) with the identity plus row 3 = (10,0,0) gives (11,2,3); the same
  // input as a direction gives (1,2,3).
  std::memcpy(result, mapped, sizeof mapped);
  return VYN_TK_NO_ERROR;
}

}  // namespace

// ---- Windows --------------------------------------------------------------------------

VynError Behaviour<HostApi::VynAccessorywindowCreate>::run(int, const VynWchar* name, int type,
                                                            int* window_id) {
  if (!name || !window_id) return VYN_TK_BAD_INPUTS;
  // Ids come from a counter that only grows, so this call never reuses the id of a deleted window.
  int id = windows().next_id++;
  WindowState& window = windows().by_id[id];
  window.id = id;
  // The name is converted with a bound of 32 passed to utf8_from_utf16. type is stored without a
  // check.
  window.name = utf8_from_utf16(name, 32);
  window.type = type;
  // A new window becomes current at once.
  window_make_current(id);
  *window_id = id;
  return VYN_TK_NO_ERROR;
}

VynError Behaviour<HostApi::VynWindowCurrentGet>::run(int, int* window_id) {
  if (!window_id) return VYN_TK_BAD_INPUTS;
  *window_id = windows().current;
  return VYN_TK_NO_ERROR;
}

VynError Behaviour<HostApi::VynWindowCurrentSet>::run(int, int window_id) {
  // Only an id that window_named resolves is accepted; the id stored is the window's own.
  WindowState* window = window_named(window_id);
  if (!window) return VYN_TK_BAD_INPUTS;
  window_make_current(window->id);
  return VYN_TK_NO_ERROR;
}

// The main window stays; deleting the current window makes the main window current.
VynError Behaviour<HostApi::VynWindowDelete>::run(int, int window_id) {
  WindowState* window = window_named(window_id);
  // The main window can never be deleted; an unknown id is refused the same way.
  if (!window || window->id == main_window_id) return VYN_TK_BAD_INPUTS;
  int id = window->id;
  // Highlights are cleared and the current window is moved while the window still exists, before
  // erase removes it.
  highlights_clear(id);
  if (windows().current == id) window_make_current(main_window_id);
  windows().by_id.erase(id);
  return VYN_TK_NO_ERROR;
}

VynError Behaviour<HostApi::VynWindowRepaint>::run(int, int window_id) {
  WindowState* window = window_named(window_id);
  if (!window) return VYN_TK_BAD_INPUTS;
  // A repaint is counted and empties the display list and the window's highlights. Refresh only
  // counts.
  ++window->repaints;
  window->display_list.clear();
  highlights_clear(window->id);
  return VYN_TK_NO_ERROR;
}

VynError Behaviour<HostApi::VynWindowsVisit>::run(int, VynWindowVisitAction action,
                                                  void* app_data) {
  if (!action) return VYN_TK_BAD_INPUTS;
  // Ids whose window is no longer found are skipped rather than handed to the action.
  for (int id : window_ids()) {
    if (!window_find(id)) continue;
    VynError status = action(id, app_data);
    // The first status other than VYN_TK_NO_ERROR stops the visit, and that status is returned.
    if (status != VYN_TK_NO_ERROR) return status;
  }
  return VYN_TK_NO_ERROR;
}

VynError Behaviour<HostApi::VynWindowRefresh>::run(int, int window_id) {
  WindowState* window = window_named(window_id);
  if (!window) return VYN_TK_BAD_INPUTS;
  ++window->refreshes;
  return VYN_TK_NO_ERROR;
}

VynError Behaviour<HostApi::VynWindowCurrentMatrixGet>::run(int, double matrix[4][4]) {
  if (!matrix) return VYN_TK_BAD_INPUTS;
  // All 16 doubles of the matrix of the window named by -1 are copied.
  std::memcpy(matrix, window_named(-1)->matrix, sizeof(double[4][4]));
  return VYN_TK_NO_ERROR;
}

VynError Behaviour<HostApi::VynWindowPanZoomMatrixSet>::run(int, int window_id,
                                                             const double matrix[4][4]) {
  WindowState* window = window_named(window_id);
  if (!window || !matrix) return VYN_TK_BAD_INPUTS;
  // memmove rather than memcpy, so a matrix that overlaps the window's own storage is still copied
  // whole.
  std::memmove(window->matrix, matrix, sizeof window->matrix);
  return VYN_TK_NO_ERROR;
}

VynError Behaviour<HostApi::VynWindowSizeGet>::run(int, int window_id, double* width,
                                                    double* height) {
  WindowState* window = window_named(window_id);
  if (!window || !width || !height) return VYN_TK_BAD_INPUTS;
  *width = window->width;
  *height = window->height;
  return VYN_TK_NO_ERROR;
}

// The browser pane's share of the window, in percent.
VynError Behaviour<HostApi::VynWindowBrowserSizeSet>::run(int, int window_id, double size) {
  WindowState* window = window_named(window_id);
  // The negated form also refuses NaN, which fails both comparisons. Sizes 0 and 100 are accepted.
  if (!window || !(size >= 0 && size <= 100)) return VYN_TK_BAD_INPUTS;
  window->browser_size = size;
  return VYN_TK_NO_ERROR;
}

VynError Behaviour<HostApi::VynWindowURLShow>::run(int, int window_id, const VynWchar* url) {
  WindowState* window = window_named(window_id);
  if (!window || !url) return VYN_TK_BAD_INPUTS;
  // The URL is stored on the window only; it is not added to the session's URL records.
  window->url = utf8_from_utf16(url, VYN_PATH_SIZE);
  return VYN_TK_NO_ERROR;
}

// ---- Graphics -------------------------------------------------------------------------

// The three drawing calls without a result ignore a null point.
void Behaviour<HostApi::VynGraphicsPenPosition>::run(int, const double* point) {
  // The pen moves without drawing anything.
  if (point) std::memcpy(graphics_state_edit().pen, point, sizeof graphics_state_edit().pen);
}

void Behaviour<HostApi::VynGraphicsLineDraw>::run(int, const double* point) {
  if (!point) return;
  DrawEntry entry;
  entry.kind = DrawKind::line;
  // The line runs from the pen to the point.
  entry.points = {point_of(graphics_state_edit().pen), point_of(point)};
  graphics_draw(std::move(entry));
  // The pen moves to the end point after drawing, so successive LineDraw calls draw a connected
  // polyline.
  std::memcpy(graphics_state_edit().pen, point, sizeof graphics_state_edit().pen);
}

void Behaviour<HostApi::VynGraphicsCircleDraw>::run(int, const double* center, double radius) {
  // !(radius >= 0) refuses negative and NaN radii; a radius of 0 is drawn. The pen is not moved.
  if (!center || !(radius >= 0)) return;
  DrawEntry entry;
  entry.kind = DrawKind::circle;
  entry.points = {point_of(center)};
  entry.radius = radius;
  graphics_draw(std::move(entry));
}

VynError Behaviour<HostApi::VynGraphicsArcDraw>::run(int, const double* center, double radius,
                                                      const double* vector1,
                                                      const double* vector2) {
  if (!center || !vector1 || !vector2 || !(radius >= 0)) return VYN_TK_BAD_INPUTS;
  DrawEntry entry;
  entry.kind = DrawKind::arc;
  // The two vectors are stored as given beside the centre, with no check of length or direction.
  entry.points = {point_of(center), point_of(vector1), point_of(vector2)};
  entry.radius = radius;
  graphics_draw(std::move(entry));
  return VYN_TK_NO_ERROR;
}

VynError Behaviour<HostApi::VynGraphicsTextDisplay>::run(int, const double* point,
                                                          const VynWchar* text) {
  if (!point || !text) return VYN_TK_BAD_INPUTS;
  DrawEntry entry;
  entry.kind = DrawKind::text;
  entry.points = {point_of(point)};
  entry.text = utf8_from_utf16(text, wide_text_limit);
  // Text height and width factor are copied into the entry, so later changes to the state do not
  // alter text already drawn.
  entry.text_height = graphics_state_edit().text_height;
  entry.text_width_factor = graphics_state_edit().text_width_factor;
  graphics_draw(std::move(entry));
  return VYN_TK_NO_ERROR;
}

// The colour handed back is the colour type in effect, 0 (the default) when the colour
// in effect is the default or given as red, green and blue.
VynError Behaviour<HostApi::VynGraphicsColorSet>::run(int, int new_color, int* old_color) {
  if (new_color < 0) return VYN_TK_BAD_INPUTS;
  // Method 1 is the colour-by-type form. A colour set through ColorModify with red, green and blue
  // reports 0 here.
  if (old_color) *old_color = graphics_state_edit().colour.method == 1 ? graphics_state_edit().colour.value.type : 0;
  // The whole colour is reset first, so no field of an earlier colour survives into the new one.
  graphics_state_edit().colour = VynColor{};
  graphics_state_edit().colour.method = 1;
  graphics_state_edit().colour.value.type = new_color;
  return VYN_TK_NO_ERROR;
}

VynError Behaviour<HostApi::VynGraphicsColorModify>::run(int, VynColor* new_color,
                                                          VynColor* old_color) {
  // Graphics and text colours are separate fields, so changing one leaves the other as it was.
  return colour_modify(graphics_state_edit().colour, new_color, old_color);
}

VynError Behaviour<HostApi::VynTextColorModify>::run(int, VynColor* new_color,
                                                      VynColor* old_color) {
  return colour_modify(graphics_state_edit().text_colour, new_color, old_color);
}

VynError Behaviour<HostApi::VynLinestyleSet>::run(int, int new_style, int* old_style) {
  if (new_style < 0) return VYN_TK_BAD_INPUTS;
  // Line styles are checked only for being non-negative.
  if (old_style) *old_style = graphics_state_edit().line_style;
  graphics_state_edit().line_style = new_style;
  return VYN_TK_NO_ERROR;
}

VynError Behaviour<HostApi::VynTextAttributesCurrentGet>::run(int, VynTextAttribute* attributes) {
  if (!attributes) return VYN_TK_BAD_INPUTS;
  // Both values come from the shared graphics state that the two setters below change.
  attributes->height = graphics_state_edit().text_height;
  attributes->width_factor = graphics_state_edit().text_width_factor;
  return VYN_TK_NO_ERROR;
}

VynError Behaviour<HostApi::VynTextHeightCurrentSet>::run(int, double height) {
  // Zero, negative, infinite and NaN heights are refused.
  if (!(height > 0) || !std::isfinite(height)) return VYN_TK_BAD_INPUTS;
  graphics_state_edit().text_height = height;
  return VYN_TK_NO_ERROR;
}

VynError Behaviour<HostApi::VynTextWidthFactorCurrentSet>::run(int, double width_factor) {
  // The same checks as for height, so text never gets a zero or non-finite width factor.
  if (!(width_factor > 0) || !std::isfinite(width_factor)) return VYN_TK_BAD_INPUTS;
  graphics_state_edit().text_width_factor = width_factor;
  return VYN_TK_NO_ERROR;
}

// ---- Session services -----------------------------------------------------------------

VynError Behaviour<HostApi::VynPntTrfEval>::run(int, const double* point,
                                                 const double transform[4][4], double* result) {
  // As a point, row 3 (the translation) is added.
  return transform_row_vector(point, transform, true, result);
}

VynError Behaviour<HostApi::VynVectorTrfEval>::run(int, const double* vector,
                                                    const double transform[4][4],
                                                    double* result) {
  // As a direction, translation is ignored and only rows 0 to 2 apply.
  return transform_row_vector(vector, transform, false, result);
}

// Tolerance types 0 (linear) and 1 (angular); the default tolerance for a number of
// decimal places is one unit in the last place, 10^-decimals.
VynError Behaviour<HostApi::VynToleranceDefaultGet>::run(int, int type, int decimals,
                                                          double* tolerance) {
  // decimals is bounded to 0–14. Type only selects between the two accepted values and does not
  // change the result.
  if (!tolerance || (type != 0 && type != 1) || decimals < 0 || decimals > 14)
    return VYN_TK_BAD_INPUTS;
  *tolerance = std::pow(10.0, -decimals);
  return VYN_TK_NO_ERROR;
}

// A path buffer of VYN_PATH_SIZE wide characters; a directory that does not fit is
// refused with an empty buffer.
VynError Behaviour<HostApi::VynDirectoryCurrentGet>::run(int, VynWchar* path) {
  if (!path) return VYN_TK_BAD_INPUTS;
  std::string directory = host_directory();
  // With -1 the terminator is converted too, so the whole string, terminator included, must fit in
  // VYN_PATH_SIZE units.
  int units = w32::MultiByteToWideChar(w32::CP_UTF8, 0, directory.c_str(), -1, path,
                                       VYN_PATH_SIZE);
  // Zero means the conversion failed; a buffer too small is reported that way. The partly written
  // buffer is then emptied.
  if (units == 0) {
    path[0] = 0;
    return VYN_TK_LINE_TOO_LONG;
  }
  return VYN_TK_NO_ERROR;
}

VynError Behaviour<HostApi::VynURLShow>::run(int, const VynWchar* url, const VynWchar* title) {
  if (!url) return VYN_TK_BAD_INPUTS;
  // Only a record is kept. The URL and title are converted to UTF-8, each bounded by
  // wide_text_limit.
  session_records().urls.push_back(
      UrlShown{utf8_from_utf16(url, wide_text_limit), utf8_from_utf16(title, wide_text_limit)});
  return VYN_TK_NO_ERROR;
}

namespace {

// How the report tells an information window: the file it shows (where it lies) and the
// file's first lines, as the user would read them in the window.
std::string info_window_text(const VynWchar* file) {
  // At most 40 lines are copied into the text; any beyond that are only counted.
  constexpr int lines_shown = 40;
  std::string text = "information window: ";
  char posix[w32::W32_PATH_CAPACITY];
  std::string content;
  // A path that does not resolve is reported by its original wide-character name.
  if (!w32::w32_resolve_path_w(file, posix, sizeof posix))
    return text + utf8_from_utf16(file, VYN_PATH_SIZE) + " (the path does not resolve)";
  // The resolved path is shown as an absolute path with "." and ".." steps removed.
  text += std::filesystem::absolute(posix).lexically_normal().string();
  if (!file_text_read(posix, content)) return text + " (cannot be read)";
  std::istringstream in(content);
  int count = 0;
  // count covers every line of the file, while only the first 40 are appended.
  for (std::string line; std::getline(in, line); ++count)
    if (count < lines_shown) text += "\n" + line.erase(line.find_last_not_of(" \t\r") + 1);
  // For example, a 45-line file ends with "... 5 more lines"; a 40-line file gets no such line.
  if (count > lines_shown) text += "\n... " + std::to_string(count - lines_shown) + " more lines";
  return text;
}

}  // namespace

VynError Behaviour<HostApi::VynInfoWindowDisplay>::run(int, const VynWchar* file, int flag1,
                                                        int flag2) {
  if (!file) return VYN_TK_BAD_INPUTS;
  // The call is recorded with both flags before the event text is built, so a file that cannot be
  // read is still recorded.
  session_records().info_windows.push_back(InfoShown{utf8_from_utf16(file, VYN_PATH_SIZE), flag1, flag2});
  host_event(info_window_text(file));
  return VYN_TK_NO_ERROR;
}

VynError Behaviour<HostApi::VynMacroLoad>::run(int, const VynWchar* macro) {
  if (!macro) return VYN_TK_BAD_INPUTS;
  // Loading only queues the macro name; nothing runs until Execute.
  session_records().macros_loaded.push_back(utf8_from_utf16(macro, VYN_PATH_SIZE));
  return VYN_TK_NO_ERROR;
}

// Runs the loaded lines as one batch; with none loaded there is nothing to run.
VynError Behaviour<HostApi::VynMacroExecute>::run(int) {
  if (!session_records().macros_loaded.empty())
    session_records().macros_executed.push_back(std::exchange(session_records().macros_loaded, {}));
  return VYN_TK_NO_ERROR;
}

}  // namespace yrlhost

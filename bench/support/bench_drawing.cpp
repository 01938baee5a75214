// The benchmarks' DXF drawing, written as a CAD program writes a DXF 2000 file: group
// codes right aligned in three columns, each entity and table entry with its handle and
// subclass markers (which strict readers, ezdxf among them, ask for).
#include "bench/support/bench_drawing.h"

#include "bench/support/bench_files.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <initializer_list>
#include <map>
#include <utility>

namespace yrlbench {
namespace {

class DxfWriter {
 public:
  void group(int code, const std::string& value) {
    char line[16];
    std::snprintf(line, sizeof line, "%3d\n", code);
    text += line;
    text += value;
    text += '\n';
  }
  void group(int code, double value) {
    char number[32];
    std::snprintf(number, sizeof number, "%.6f", value);
    group(code, std::string(number));
  }
  void group(int code, int value) { group(code, std::to_string(value)); }
  void groups(std::initializer_list<std::pair<int, const char*>> list) {
    for (const auto& [code, value] : list) group(code, std::string(value));
  }
  void point(int code, double x, double y) {
    group(code, x);
    group(code + 10, y);
    group(code + 20, 0.0);
  }
  // An entity's type, handle, layer and its own subclass marker.
  void entity(const char* type, const char* layer, const char* subclass) {
    group(0, type);
    handle();
    group(100, "AcDbEntity");
    group(8, layer);
    group(100, subclass);
  }
  void handle() {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%X", next_handle_++);
    group(5, std::string(hex));
  }
  // A closed or open lightweight polyline; bulges[i] bends the segment from vertex i.
  void polyline(const char* layer, const double (*vertices)[2], const double* bulges, int count, bool closed) {
    entity("LWPOLYLINE", layer, "AcDbPolyline");
    group(90, count);
    group(70, closed ? 1 : 0);
    for (int i = 0; i < count; ++i) {
      group(10, vertices[i][0]);
      group(20, vertices[i][1]);
      if (bulges && bulges[i] != 0) group(42, bulges[i]);
    }
  }
  void rectangle(const char* layer, double x1, double y1, double x2, double y2) {
    const double corners[4][2] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
    polyline(layer, corners, nullptr, 4, true);
  }

  std::string text;

 private:
  unsigned next_handle_ = 0x20;
};

constexpr double cell = 10;    // the side of a cell of detail
constexpr double margin = 10;  // between FRONT's outline and its detail
constexpr double gap = 20;     // between FRONT and TOP
constexpr double depth = 40;   // the part's depth: TOP's height
constexpr int cell_entities = 10;

// One cell of detail with its lower left corner at (x, y).
void detail_cell(DxfWriter& out, double x, double y) {
  out.entity("LINE", "Detail", "AcDbLine");
  out.point(10, x + 1, y + 1);
  out.point(11, x + 4, y + 1);
  out.entity("LINE", "Detail", "AcDbLine");
  out.point(10, x + 1, y + 2);
  out.point(11, x + 4, y + 3.5);
  out.entity("ARC", "Detail", "AcDbCircle");
  out.point(10, x + 7, y + 2);
  out.group(40, 1.5);
  out.group(100, "AcDbArc");
  out.group(50, 0.0);
  out.group(51, 180.0);
  out.entity("CIRCLE", "Detail", "AcDbCircle");
  out.point(10, x + 2.5, y + 6.5);
  out.group(40, 1.0);
  const double vertices[4][2] = {{x + 5, y + 4.5}, {x + 7, y + 4.5}, {x + 7, y + 6.5}, {x + 5, y + 6.5}};
  const double bulges[4] = {0, 0.4, 0, 0};
  out.polyline("Detail", vertices, bulges, 4, false);
  out.entity("INSERT", "Detail", "AcDbBlockReference");
  out.group(2, "BOLT");
  out.point(10, x + 8.3, y + 8.3);
  out.group(41, 0.5);
  out.group(42, 0.5);
  out.group(43, 0.5);
  out.group(50, 30.0);
}

}  // namespace

BenchDrawing bench_drawing_make(int detail_entities) {
  const int cells = std::max(detail_entities / cell_entities, 1);
  const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(cells))));
  const int rows = (cells + columns - 1) / columns;
  const double width = 2 * margin + columns * cell, height = 2 * margin + rows * cell;

  DxfWriter out;
  out.groups({{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1015"}, {9, "$INSUNITS"}, {70, "4"},
              {0, "ENDSEC"}});
  out.groups({{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"}});
  out.handle();
  out.groups({{100, "AcDbSymbolTable"}, {70, "3"}});
  for (const auto& [name, colour] : {std::pair{"0", "7"}, std::pair{"Outline", "7"}, std::pair{"Detail", "3"}}) {
    out.group(0, "LAYER");
    out.handle();
    out.groups({{100, "AcDbSymbolTableRecord"}, {100, "AcDbLayerTableRecord"}, {2, name}, {70, "0"}, {62, colour},
                {6, "CONTINUOUS"}});
  }
  out.groups({{0, "ENDTAB"}, {0, "ENDSEC"}});
  // A bolt seen end on: its circle and two crossing lines, about its base point.
  out.groups({{0, "SECTION"}, {2, "BLOCKS"}});
  out.entity("BLOCK", "0", "AcDbBlockBegin");
  out.groups({{2, "BOLT"}, {70, "0"}});
  out.point(10, 0, 0);
  out.groups({{3, "BOLT"}, {1, ""}});
  out.entity("CIRCLE", "0", "AcDbCircle");
  out.point(10, 0, 0);
  out.group(40, 1.5);
  out.entity("LINE", "0", "AcDbLine");
  out.point(10, -2, 0);
  out.point(11, 2, 0);
  out.entity("LINE", "0", "AcDbLine");
  out.point(10, 0, -2);
  out.point(11, 0, 2);
  out.entity("ENDBLK", "0", "AcDbBlockEnd");
  out.groups({{0, "ENDSEC"}});

  out.groups({{0, "SECTION"}, {2, "ENTITIES"}});
  out.rectangle("Outline", 0, 0, width, height);
  out.rectangle("Outline", 0, height + gap, width, height + gap + depth);
  for (int i = 0; i < cells; ++i)
    detail_cell(out, margin + (i % columns) * cell, margin + static_cast<double>(i / columns) * cell);
  out.groups({{0, "ENDSEC"}, {0, "EOF"}});

  BenchDrawing drawing;
  drawing.text = std::move(out.text);
  drawing.entities = 8 + cells * cell_entities;
  const double front[4] = {-5, -5, width + 5, height + 5};
  const double top[4] = {-5, height + gap - 5, width + 5, height + gap + depth + 5};
  std::copy(front, front + 4, drawing.front_box);
  std::copy(top, top + 4, drawing.top_box);
  return drawing;
}

std::string bench_box_lines(const double box[4]) {
  char lines[160];
  std::snprintf(lines, sizeof lines, "mouse 1 %.6f %.6f 0\nbox %.6f %.6f 0\n", box[0], box[1], box[2], box[3]);
  return lines;
}

std::string bench_view_setup_lines(const BenchDrawing& drawing) {
  return std::string("menu YrlMenuBar YrlViewSetup\n"
                     "radio yrlviewsetup RadioViewType FRONT\n"
                     "press yrlviewsetup OrtViewPickBtn\n"
                     "radio yrlselobj RadioSelType inside\n"
                     "press yrlselobj Add\n") +
         bench_box_lines(drawing.front_box) + "press yrlselobj Close\npress yrlviewsetup Close\n";
}

const BenchDrawingFile& bench_drawing_file(int detail_entities, const std::string& folder) {
  static std::map<int, BenchDrawingFile> files;
  auto [it, added] = files.try_emplace(detail_entities);
  if (added) {
    it->second.drawing = bench_drawing_make(detail_entities);
    it->second.path = folder + "/bench_" + std::to_string(detail_entities) + ".dxf";
    bench_file_write(it->second.path, it->second.drawing.text);
  }
  return it->second;
}

void bench_drawing_sizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->Arg(10000)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime();
}

double bench_cpu_seconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void bench_drawing_counters(benchmark::State& state, const BenchDrawing& drawing, double seconds) {
  state.counters["entities"] = drawing.entities;
  if (state.iterations() > 0)
    state.counters["us_per_entity"] = seconds / static_cast<double>(state.iterations()) / drawing.entities * 1e6;
}

}  // namespace yrlbench

// Roads a user writes for drawings of their own, run from the host's menu: the part must
// stand where the drawing puts it (each road asks where its material is), or the road's
// refusal must be told to the user.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "host/geometry/geometry.h"
#include "host/plugin/call_log.h"
#include "host/script/scenario.h"
#include "host/util/text_read.h"
#include "host/store/model_store.h"
#include "host/store/models.h"
#include "host/ui/messages.h"
#include "host/ui/ui.h"
#include "app/views/viewdata.h"
#include "tests/app/feature/wizard_state.h"
#include "tests/app/app_test.h"
#include "tests/app/scenario_run.h"
#include "tests/support/temp_dir.h"

namespace {

class DrawingRoad : public yrltest::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    ASSERT_EQ(start_app(), 0);
  }
  void TearDown() override {
    // The roads' checks that failed were told by the run; the test judged its report.
    yrlhost::script_take_failures();
    AppTest::TearDown();
  }

  // Runs the scenario text (adjust, when given, puts checks into it); its report, with
  // its exit code in code.
  std::string run(const std::string& text, const std::function<void(yrlhost::Scenario&)>& adjust = {}) {
    return yrltest::run_scenario_text(text, temp.file("road.drw"), code, adjust);
  }
  static bool clean(const std::string& report) { return report.find("\nscript failures: 0\n") != std::string::npos; }
  static bool said(const std::string& report, const std::string& text) { return report.find(text) != std::string::npos; }
  static yrlhost::geom::SolidSummary solid(const std::string& part) {
    VynMdl model = yrlhost::host_model_find(yrlhost::model_type_part, part);
    EXPECT_NE(model, nullptr) << part;
    return model ? yrlhost::geom::solid_summary(yrlhost::stored_model(model)->solid) : yrlhost::geom::SolidSummary{};
  }

  yrltest::TempDir temp;
  int code = -1;
};

// New Part of that name, and a protrusion of a block drawn with FRONT's outline 1 to 4
// and TOP's lines 5 (its front) and 7 (its back): FRONT's outline sketched on TOP's back
// line, Until TOP's front line; OK is left to the road.
std::string block_road(const std::string& part) {
  return "menu YrlMenuBar YrlPartSetup\ntype yrlnewpart PartNameInput " + part +
         " none\npress yrlnewpart OK\nmenu YrlMenuBar YrlPartSetup\npress yrlpartsetup OK\n"
         "menu YrlFeatMenuBar YrlFProtrusion\npress yrlfeatdlg next_btn\npress yrlfeatdlg sketch_btn\n"
         "radio yrlselobj RadioSelType single\npress yrlselobj Add\npick 77 1 + 77 2 + 77 3 + 77 4\n"
         "press yrlselobj Close\npress yrlfeatdlg next_btn\npress yrlfeatdlg skt_plane_btn\npick 77 7\n"
         "press yrlfeatdlg next_btn\noption yrlfeatdlg depth_type_list Until\npress yrlfeatdlg depth_ref_btn\n"
         "pick 77 5\n";
}

// A block 4000 by 2000 by 1000 drawn at 1:200: FRONT (0, 0) to (20, 10), TOP above it
// (0, 20) to (20, 25), and a dimension of 4000 on FRONT's bottom and top... sides 20
// apart: FRONT's left and right sides.
const std::string kSmallScaleDrawing = R"(begin drawing
yrlhost-model 1
type drawing
name SMALL_DRW
next-id 40
entity 1 1 background 0 default line 0 0 0 20 0 0
entity 2 1 background 0 default line 20 0 0 20 10 0
entity 3 1 background 0 default line 20 10 0 0 10 0
entity 4 1 background 0 default line 0 10 0 0 0 0
entity 5 1 background 0 default line 0 20 0 20 20 0
entity 6 1 background 0 default line 20 20 0 20 25 0
entity 7 1 background 0 default line 20 25 0 0 25 0
entity 8 1 background 0 default line 0 25 0 0 20 0
dimension 20 1 background 9 4000 10 -5 0 2 4 0 2 0 0
end
end drawing
menu YrlMenuBar YrlViewSetup
)";

const std::string kSmallScaleRoad = R"(press yrlviewsetup OrtViewPickBtn
radio yrlselobj RadioSelType inside
press yrlselobj Add
mouse 1 -1 -1 0
box 21 11 0
press yrlselobj Close
radio yrlviewsetup RadioViewType TOP
press yrlviewsetup OrtViewPickBtn
press yrlselobj Add
mouse 1 -1 19 0
box 21 26 0
press yrlselobj Close
press yrlviewsetup Close
)" + block_road("SMALL") + R"(press yrlfeatdlg ok_btn
inside SMALL 10 10 10
inside SMALL 3990 1990 990
outside SMALL 4010 10 10
outside SMALL 10 2010 10
outside SMALL 10 10 1010
)";

// Fault: a typed scale of 0.005 (1:200) was stored but the feature command took it as 1
// without a word (the plate was built at its drawn size), and a computed one was dropped
// in silence. Typed or computed, a usable scale is used whole.
TEST_F(DrawingRoad, ASmallScaleTypedOrComputedIsUsedWhole) {
  const std::string typed = "type yrlviewsetup OrtVScaleInput 0.005 focusout\n";
  const std::string computed =
      "press yrlviewsetup OrtComputeScale\npress yrlmeasure DistDimSelect\npick 8 20\npress yrlmeasure Ok\n";
  for (const std::string& scale : {typed, computed}) {
    SCOPED_TRACE(scale);
    const std::string report = run(kSmallScaleDrawing + scale + kSmallScaleRoad);
    EXPECT_EQ(code, 0) << report;
    EXPECT_TRUE(clean(report)) << report;
    const yrlhost::geom::SolidSummary s = solid("SMALL");
    EXPECT_NEAR(s.volume, 4000.0 * 2000 * 1000, 1e-3);
    yrlhost::host_models_erase_all();
  }
}

// Fault: 1e6 and 1e300 were taken, and the protrusion then failed with messages about
// something else. Typed or computed outside 1:1000 to 1000:1, a scale is refused and the
// user is told; the drawing keeps the scale it had.
TEST_F(DrawingRoad, AScaleOutsideTheUsableOnesIsRefusedAndTold) {
  struct Case {
    const char* actions;
    const char* told;
  };
  const Case cases[] = {
      {"type yrlviewsetup OrtVScaleInput 1e6 focusout\n", "The scale 1e+06 is not usable"},
      {"type yrlviewsetup OrtVScaleInput 1e300 focusout\n", "The scale 1e+300 is not usable"},
      {"type yrlviewsetup OrtVScaleInput 0.0005 focusout\n", "The scale 0.0005 is not usable"},
      // 20 drawn for a value of 0.0125: 1600.
      {"press yrlviewsetup OrtComputeScale\npress yrlmeasure DistDimSelect\npick 8 20\n"
       "type yrlmeasure DistDimValueInput 0.0125 focusout\npress yrlmeasure Ok\n",
       "The computed scale 1600 is not usable"},
      // Text that is no number (or none the field can hold) was left in the field
      // without a word, and a view then picked took 1.
      {"type yrlviewsetup OrtVScaleInput abc focusout\n", "The scale typed is not a number"},
      {"type yrlviewsetup OrtVScaleInput nan focusout\n", "The scale typed is not a number"},
      {"type yrlviewsetup OrtVScaleInput 1e999 focusout\n", "The scale typed is not a number"},
      {"type yrlviewsetup OrtVScaleInput focusout\n", "The scale typed is not a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.actions);
    const std::string report = run(kSmallScaleDrawing + "type yrlviewsetup OrtVScaleInput 0.5 focusout\n" +
                                   c.actions + "press yrlviewsetup Close\n");
    EXPECT_TRUE(clean(report)) << report;
    EXPECT_TRUE(said(report, c.told)) << report;
    EXPECT_TRUE(said(report, "a scale must be from 0.001 to 1000 (1:1000 to 1000:1)")) << report;
    yrlhost::host_models_erase_all();
  }
}

// A scale typed with Enter is taken when the pick button takes the focus from its field:
// one outside the usable scales, or text that is no number, is refused and told there, the
// field shows the kept scale again, and the view is picked at that scale. A usable one is
// the view's.
TEST_F(DrawingRoad, AViewPickedAfterAnUnusableScaleIsTypedTakesTheKeptScale) {
  struct Case {
    const char* typed;
    const char* told;  // null: the typed scale is the view's
  };
  const Case cases[] = {
      {"0.005", nullptr},  // first: the messages of one run stay for the next
      {"1e6", "The scale 1e+06 is not usable"},
      {"0", "The scale 0 is not usable"},
      {"abc", "The scale typed is not a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    bool looked = false;
    const std::string report = run(kSmallScaleDrawing + "type yrlviewsetup OrtVScaleInput " + c.typed +
                                       "\npress yrlviewsetup OrtViewPickBtn\n"
                                       "radio yrlselobj RadioSelType single\npress yrlselobj Add\npick 77 1\n"
                                       "press yrlselobj Close\npress yrlviewsetup Close\n",
                                   [&](yrlhost::Scenario& scenario) {
                                     yrltest::scenario_check_before(scenario, "press yrlviewsetup Close", 1, [&] {
                                       looked = true;
                                       YrlViewData record{};
                                       ASSERT_EQ(YrlViewRecordRead("FRONT", &record), 0);
                                       EXPECT_DOUBLE_EQ(record.scale, c.told ? 1.0 : 0.005);
                                     });
                                   });
    EXPECT_TRUE(looked);
    EXPECT_TRUE(clean(report)) << report;
    if (c.told) {
      EXPECT_TRUE(said(report, c.told)) << report;
    } else {
      EXPECT_FALSE(said(report, "not usable")) << report;
    }
    yrlhost::host_models_erase_all();
  }
}

// A block 20 wide, 10 high and 30 deep: FRONT (0, 0) to (20, 10); TOP above it, (0, 20)
// to (20, 50), with a line across at y 40 (z 10) and a circle of radius 3 about (10, 35).
// The drawing's head and a block's outline 20 by 10 in FRONT (1 to 4) and TOP's 30 deep
// above it (5 to 8), under the drawing's name.
std::string block_drawing_head(const std::string& name) {
  return "begin drawing\nyrlhost-model 1\ntype drawing\nname " + name + "\nnext-id 40\n" + R"(entity 1 1 background 0 default line 0 0 0 20 0 0
entity 2 1 background 0 default line 20 0 0 20 10 0
entity 3 1 background 0 default line 20 10 0 0 10 0
entity 4 1 background 0 default line 0 10 0 0 0 0
entity 5 1 background 0 default line 0 20 0 20 20 0
entity 6 1 background 0 default line 20 20 0 20 50 0
entity 7 1 background 0 default line 20 50 0 0 50 0
entity 8 1 background 0 default line 0 50 0 0 20 0
)";
}

const std::string kDepthDrawing = block_drawing_head("DEPTH_DRW") + R"(entity 9 1 background 0 default arc 1 0 0 0 1 0 10 35 0 0 6.283185307179586 3
entity 10 1 background 0 default line 0 40 0 20 40 0
end
end drawing
menu YrlMenuBar YrlViewSetup
press yrlviewsetup OrtViewPickBtn
radio yrlselobj RadioSelType single
press yrlselobj Add
pick 77 1 + 77 2 + 77 3 + 77 4
press yrlselobj Close
radio yrlviewsetup RadioViewType TOP
press yrlviewsetup OrtViewPickBtn
radio yrlselobj RadioSelType single
press yrlselobj Add
pick 77 5 + 77 6 + 77 7 + 77 8 + 77 9 + 77 10
press yrlselobj Close
press yrlviewsetup Close
)" + block_road("DEPTH");

// Fault: a depth outlived the plane it was picked for. With the profile moved to TOP's
// circle and the plane asked again (FRONT's bottom line), the depth line of TOP still
// gave Blind 30 and a cylinder along y to 30 was built; with only the plane picked again
// on TOP's far line, the block stood at z 30 to 60. A depth line the new plane's view
// cannot use is forgotten, with the user told, and OK waits for a new depth; one it can
// use is read again against the new plane.
TEST_F(DrawingRoad, ADepthIsReadAgainOrForgottenWhenThePlaneChanges) {
  struct Case {
    const char* name;
    const char* repick;  // after the depth pick, up to the depth page again
    int next_after_plane;  // which "next_btn" of the road follows the new plane's pick
    bool forgotten;
    const char* after;   // the rest of the road, to OK and the checks
  };
  const Case cases[] = {
      {"plane on TOP's line at z 10",
       "press yrlfeatdlg prev_btn\npress yrlfeatdlg skt_plane_btn\npick 77 10\npress yrlfeatdlg next_btn\n", 4, false,
       "press yrlfeatdlg ok_btn\ninside DEPTH 10 5 11\ninside DEPTH 10 5 29\noutside DEPTH 10 5 9\noutside DEPTH 10 5 31\n"},
      {"profile moved to TOP's circle",
       "press yrlfeatdlg prev_btn\npress yrlfeatdlg prev_btn\npress yrlfeatdlg sketch_btn\nradio yrlselobj RadioSelType "
       "single\npress yrlselobj Remove\npick 77 1 + 77 2 + 77 3 + 77 4\npress yrlselobj Add\npick 77 9\npress yrlselobj "
       "Close\npress yrlfeatdlg next_btn\npress yrlfeatdlg skt_plane_btn\npick 77 1\npress yrlfeatdlg next_btn\n",
       5, true,
       "press yrlfeatdlg depth_ref_btn\npick 77 3\npress yrlfeatdlg ok_btn\ninside DEPTH 10 5 15\ninside DEPTH 12.5 9.5 "
       "15\noutside DEPTH 10 10.5 15\noutside DEPTH 13.5 5 15\n"},
      {"plane on TOP's far line, the depth line",
       "press yrlfeatdlg prev_btn\npress yrlfeatdlg skt_plane_btn\npick 77 5\npress yrlfeatdlg next_btn\n", 4, true,
       "press yrlfeatdlg cancel_btn\npress yrlconfirmdlg yes_btn\n"},
  };
  // The events of one run stay for the next: the road that keeps its depth runs first.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string after = c.after;
    const std::string repick = c.repick;
    bool looked = false;
    std::size_t builds = 0;
    auto processing_count = [] {
      std::size_t n = 0;
      for (const yrlhost::MessageRecord& r : yrlhost::message_log()) n += r.key == "YRL_FEAT_PROCESSING";
      return n;
    };
    const std::string report = run(kDepthDrawing + repick + after, [&](yrlhost::Scenario& scenario) {
      const std::string first_after = after.substr(0, after.find('\n'));
      yrltest::scenario_check_before(scenario, first_after, 1, [&] {
        looked = true;
        const YrlExtDlgInfo* dlg = yrltest::wizard_state();
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->info->extent.line_item.id > 0, !c.forgotten);
        std::optional<yrlhost::UiComponent> ok = yrlhost::ui_component("yrlfeatdlg", "ok_btn");
        ASSERT_TRUE(ok.has_value());
        EXPECT_EQ(ok->enabled, !c.forgotten);
      });
      // Right after the new plane's pick, on its own page: a forgotten depth is no depth
      // (no build is even tried from it, OK stays off); one read again builds the feature.
      yrltest::scenario_check_before(scenario, "press yrlfeatdlg skt_plane_btn", 2,
                                     [&] { builds = processing_count(); });
      yrltest::scenario_check_before(scenario, "press yrlfeatdlg next_btn", c.next_after_plane, [&] {
        const YrlExtDlgInfo* dlg = yrltest::wizard_state();
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->info->feature.id > 0, !c.forgotten);
        EXPECT_EQ(processing_count() > builds, !c.forgotten);
        EXPECT_EQ(yrlhost::ui_component("yrlfeatdlg", "ok_btn").value_or(yrlhost::UiComponent{}).enabled, !c.forgotten);
      });
    });
    EXPECT_TRUE(looked);
    EXPECT_EQ(code, 0) << report;
    EXPECT_TRUE(clean(report)) << report;
    EXPECT_EQ(said(report, "The depth line (entity 5) cannot give the depth from the new SKETCH PLANE"), c.forgotten)
        << report;
    yrlhost::host_models_erase_all();
  }
}

// Fault: a depth picked from a line and then typed over was read again from the line
// after a new plane, and the typed value was lost. The typed depth is the user's latest
// word: a new plane keeps it. With the plane on TOP's line at z 10 the block stands at
// z 10 to 22 (the line would give 20); with the plane moved onto the depth line itself,
// the line goes, the user is told, and the typed 12 still builds (20 x 10 x 12). A line
// picked again after the typing gives the depth again, and is read again: z 10 to 30.
TEST_F(DrawingRoad, ADepthTypedOverItsLineIsKeptWhenThePlaneChanges) {
  struct Case {
    const char* name;
    const char* repick;  // after the depth typed
    int plane_line;
    bool line_kept;
    double depth;
    const char* checks;
  };
  const Case cases[] = {
      {"plane on TOP's line at z 10", "", 10, true, 12,
       "inside DEPTH 10 5 11\ninside DEPTH 10 5 21\noutside DEPTH 10 5 9\noutside DEPTH 10 5 23\n"},
      {"depth line picked again, then the plane on TOP's line at z 10", "press yrlfeatdlg depth_ref_btn\npick 77 5\n", 10,
       true, 20, "inside DEPTH 10 5 11\ninside DEPTH 10 5 29\noutside DEPTH 10 5 9\noutside DEPTH 10 5 31\n"},
      // Typed, then Until chosen again: the line gives the depth, and the new plane reads
      // it again (z 10 to 30).
      {"typed, Until again, then the plane on TOP's line at z 10", "option yrlfeatdlg depth_type_list Until\n", 10,
       true, 20, "inside DEPTH 10 5 11\ninside DEPTH 10 5 29\noutside DEPTH 10 5 9\noutside DEPTH 10 5 31\n"},
      // Last: the messages of one run stay for the next.
      {"plane on the depth line", "", 5, false, 12, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool looked = false;
    const std::string report =
        run(kDepthDrawing + "type yrlfeatdlg depth_val_txt 12\n" + c.repick +
                "press yrlfeatdlg prev_btn\npress yrlfeatdlg skt_plane_btn\npick 77 " + std::to_string(c.plane_line) + "\npress yrlfeatdlg next_btn\npress yrlfeatdlg ok_btn\n" + c.checks,
            [&](yrlhost::Scenario& scenario) {
              yrltest::scenario_check_before(scenario, "press yrlfeatdlg ok_btn", 1, [&] {
                looked = true;
                const YrlExtDlgInfo* dlg = yrltest::wizard_state();
                ASSERT_NE(dlg, nullptr);
                EXPECT_EQ(dlg->info->extent.line_item.id > 0, c.line_kept);
                EXPECT_EQ(dlg->info->extent.depth_type, YRL_DEPTH_BLIND);
                EXPECT_DOUBLE_EQ(dlg->info->extent.depth, c.depth);
              });
            });
    EXPECT_TRUE(looked);
    EXPECT_EQ(code, 0) << report;
    EXPECT_TRUE(clean(report)) << report;
    EXPECT_FALSE(said(report, "Pick the depth again")) << report;
    EXPECT_EQ(said(report, "The depth line (entity 5) cannot be used with the new SKETCH PLANE; the depth typed, 12, is "
                           "kept."),
              !c.line_kept)
        << report;
    EXPECT_NEAR(solid("DEPTH").volume, 20.0 * 10 * c.depth, 1e-6);
    yrlhost::host_models_erase_all();
  }
}

}  // namespace

namespace {

// The shipped auxiliary-view road with its view-reference line (entity 11, 10 long from
// (100, 0)) drawn otherwise, up to the second protrusion's profile; then the wizard is
// left.
std::string aux_road(const std::string& reference_line) {
  std::string text;
  EXPECT_TRUE(yrlhost::file_text_read(std::string(YRL_SCENARIO_DIR) + "/aux_view.txt", text));
  const std::string line = "entity 11 1 background 0 default line 100 0 0 110 0 0";
  const std::size_t at = text.find(line);
  EXPECT_NE(at, std::string::npos);
  if (at == std::string::npos) return "";
  text.replace(at, line.size(), "entity 11 1 background 0 default line " + reference_line);
  const std::string profile = "pick 77 12 + 77 13 + 77 14 + 77 15\npress yrlselobj Close\n";
  const std::size_t end = text.find(profile);
  EXPECT_NE(end, std::string::npos);
  if (end == std::string::npos) return "";
  return text.substr(0, end + profile.size()) +
         "press yrlfeatdlg next_btn\npress yrlfeatdlg cancel_btn\npress yrlconfirmdlg yes_btn\n";
}

}  // namespace

// Fault: the shipped auxiliary road with its view-reference line drawn 3 past the
// outline built the boss 3 along the slope, and the run ended clean. A view-reference
// line longer than the face its cutting line shows (11.18 here) reaches past it: the
// profile's plane is refused, its step stays incomplete and the user is told. Drawn
// within the face (the road's own 10), or as long as it, the plane is found.
TEST_F(DrawingRoad, AnAuxiliaryReferenceLineDrawnPastTheFaceIsRefused) {
  struct Case {
    const char* line;
    const char* length;  // as told on a refusal; nullptr when the plane is found
  };
  for (const Case& c : {Case{"100 0 0 110 0 0", nullptr}, Case{"100 0 0 111.18 0 0", nullptr},
                        Case{"97 0 0 110 0 0", "13"}, Case{"100 0 0 113 0 0", "13"}, Case{"100 0 0 112 0 0", "12"}}) {
    const bool refused = c.length != nullptr;
    SCOPED_TRACE(c.line);
    bool looked = false;
    const std::string report = run(aux_road(c.line), [&](yrlhost::Scenario& scenario) {
      yrltest::scenario_check_before(scenario, "press yrlfeatdlg cancel_btn", 1, [&] {
        looked = true;
        const YrlExtDlgInfo* dlg = yrltest::wizard_state();
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->info->sketch.aux_placed, refused ? 0 : 1);
      });
    });
    EXPECT_TRUE(looked);
    EXPECT_TRUE(clean(report)) << report;
    EXPECT_EQ(said(report, "longer than the face its cutting line shows (11.1803): it reaches past"), refused) << report;
    if (refused) {
      EXPECT_TRUE(said(report, std::string("is ") + c.length + " long, longer than the face")) << report;
    }
    yrlhost::host_models_erase_all();
  }
}

// Found with the auxiliary road: a cutting line drawn past FRONT's outline in a phantom
// line type, as drawings draw it (entity 16, 2.236 past either end of the slope), placed
// the auxiliary view's features by its own ends, off the face. It is read where it
// crosses its view's outline, as a section's is: the road's boss stands where its checks
// say. The face the view-reference line is measured against is the cutting line across
// the outline too: a reference line 3 past the face is refused with it.
TEST_F(DrawingRoad, AnAuxiliaryCuttingLineDrawnPastTheOutlineIsReadAtTheOutline) {
  std::string text;
  ASSERT_TRUE(yrlhost::file_text_read(std::string(YRL_SCENARIO_DIR) + "/aux_view.txt", text));
  const std::pair<std::string, std::string> changes[] = {
      {"entity 15 1 background 0 default line 103 -4 0 103 -2 0\n",
       "entity 15 1 background 0 default line 103 -4 0 103 -2 0\n"
       "entity 16 1 background 0 default line 12 4 0 -2 11 0 font phantom\n"},
      {"pick 77 1 + 77 2 + 77 3 + 77 4\npress yrlselobj Close\nradio yrlviewsetup RadioViewType TOP",
       "pick 77 1 + 77 2 + 77 3 + 77 4 + 77 16\npress yrlselobj Close\nradio yrlviewsetup RadioViewType TOP"},
      {"press yrlviewsetup AuxCPPickBtn\npick 77 3\n", "press yrlviewsetup AuxCPPickBtn\npick 77 16\n"},
  };
  for (const auto& [from, to] : changes) {
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
  }
  const std::string report = run(text);
  EXPECT_EQ(code, 0) << report;
  EXPECT_TRUE(clean(report)) << report;
  yrlhost::host_models_erase_all();

  const std::string line = "entity 11 1 background 0 default line 100 0 0 110 0 0";
  text.replace(text.find(line), line.size(), "entity 11 1 background 0 default line 97 0 0 110 0 0");
  const std::string past = run(text);
  EXPECT_TRUE(said(past, "is 13 long, longer than the face its cutting line shows (11.1803)")) << past;
  yrlhost::script_take_failures();  // the road goes on past the refused plane
}

namespace {

// A block 20 by 10 by 30 (x, y, z) in three views: FRONT 1 to 4 (0, 0) to (20, 10); TOP
// 5 to 8 above it, 5 its front line (z 30), 7 its back (z 0), 6 and 8 its sides x 20 and
// x 0; RIGHT 11 to 14 beside FRONT, 11 and 13 its bottom and top, 12 its back (z 0), 14
// its front (z 30). FRONT's 21 to 24 outline a pocket, whose floor at z 20 is TOP's 25.
const std::string kThreeViewBlock = block_drawing_head("SIDE_DRW") + R"(entity 11 1 background 0 default line 30 0 0 60 0 0
entity 12 1 background 0 default line 60 0 0 60 10 0
entity 13 1 background 0 default line 60 10 0 30 10 0
entity 14 1 background 0 default line 30 10 0 30 0 0
entity 21 1 background 0 default line 5 3 0 15 3 0
entity 22 1 background 0 default line 15 3 0 15 7 0
entity 23 1 background 0 default line 15 7 0 5 7 0
entity 24 1 background 0 default line 5 7 0 5 3 0
entity 25 1 background 0 default line 0 30 0 20 30 0
end
end drawing
menu YrlMenuBar YrlViewSetup
press yrlviewsetup OrtViewPickBtn
radio yrlselobj RadioSelType single
press yrlselobj Add
pick 77 1 + 77 2 + 77 3 + 77 4 + 77 21 + 77 22 + 77 23 + 77 24
press yrlselobj Close
radio yrlviewsetup RadioViewType TOP
press yrlviewsetup OrtViewPickBtn
radio yrlselobj RadioSelType single
press yrlselobj Add
pick 77 5 + 77 6 + 77 7 + 77 8 + 77 25
press yrlselobj Close
radio yrlviewsetup RadioViewType RIGHT
press yrlviewsetup OrtViewPickBtn
radio yrlselobj RadioSelType single
press yrlselobj Add
pick 77 11 + 77 12 + 77 13 + 77 14
press yrlselobj Close
press yrlviewsetup Close
menu YrlMenuBar YrlPartSetup
type yrlnewpart PartNameInput SIDE none
press yrlnewpart OK
menu YrlMenuBar YrlPartSetup
press yrlpartsetup OK
)";

// A sketched feature of the profile's entities, on the plane line, Until the depth line;
// with flip, the depth's flip button pressed before OK.
std::string feature_road(const char* menu, const char* profile, int plane, int depth, bool cut, bool flip) {
  std::string road = std::string("menu YrlFeatMenuBar ") + menu + "\n";
  if (cut) road += "press yrlfeatdlg ftype_btn\n";
  road += "press yrlfeatdlg next_btn\npress yrlfeatdlg sketch_btn\nradio yrlselobj RadioSelType single\n"
          "press yrlselobj Add\npick " +
          std::string(profile) + "\npress yrlselobj Close\npress yrlfeatdlg next_btn\npress yrlfeatdlg skt_plane_btn\n"
          "pick 77 " + std::to_string(plane) + "\npress yrlfeatdlg next_btn\noption yrlfeatdlg depth_type_list Until\n"
          "press yrlfeatdlg depth_ref_btn\npick 77 " + std::to_string(depth) + "\n";
  if (flip) road += "press yrlfeatdlg depth_flip_btn\n";
  return road + "press yrlfeatdlg ok_btn\n";
}

// Points at the block's centre, moved along axis to the coordinate c.
std::string point_at(const char* check, int axis, double c) {
  double p[3] = {10, 5, 15};
  p[axis] = c;
  char text[128];
  std::snprintf(text, sizeof text, "%s SIDE %g %g %g\n", check, p[0], p[1], p[2]);
  return text;
}

}  // namespace

// Fault: a parallel depth line picked "the other way round" (the sketch plane on the
// face the sketch frame's normal points out of) built the part beyond the line, and the
// run said it was built. The part runs from the sketch plane towards the depth line,
// for each view of the profile, each view of the lines and either way; the depth's flip
// button still turns it to the other side.
TEST_F(DrawingRoad, AnUntilDepthRunsFromThePlaneTowardsItsLine) {
  struct Case {
    const char* name;
    const char* profile;
    int plane, depth;
    int axis;          // the model axis the profile's view looks along
    double from, to;   // the plane's and the depth line's coordinates along it
  };
  const char* front = "77 1 + 77 2 + 77 3 + 77 4";
  const char* top = "77 5 + 77 6 + 77 7 + 77 8";
  const char* right = "77 11 + 77 12 + 77 13 + 77 14";
  const Case cases[] = {
      {"FRONT, TOP back to front", front, 7, 5, 2, 0, 30},  {"FRONT, TOP front to back", front, 5, 7, 2, 30, 0},
      {"FRONT, RIGHT back to front", front, 12, 14, 2, 0, 30}, {"FRONT, RIGHT front to back", front, 14, 12, 2, 30, 0},
      {"TOP, FRONT up", top, 1, 3, 1, 0, 10},                {"TOP, FRONT down", top, 3, 1, 1, 10, 0},
      {"TOP, RIGHT up", top, 11, 13, 1, 0, 10},              {"TOP, RIGHT down", top, 13, 11, 1, 10, 0},
      {"RIGHT, TOP left to right", right, 8, 6, 0, 0, 20},   {"RIGHT, TOP right to left", right, 6, 8, 0, 20, 0},
      {"RIGHT, FRONT left to right", right, 4, 2, 0, 0, 20}, {"RIGHT, FRONT right to left", right, 2, 4, 0, 20, 0},
  };
  for (const Case& c : cases) {
    for (bool flip : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (flip ? ", flipped" : ""));
      // Along the run from the plane: 0 the plane, 1 the line; flipped, -1 is its end.
      const double span = c.to - c.from, sign = flip ? -1 : 1;
      auto at = [&](double t) { return c.from + sign * t * span; };
      std::string checks = point_at("inside", c.axis, at(0.05)) + point_at("inside", c.axis, at(0.95)) +
                           point_at("outside", c.axis, at(-0.05)) + point_at("outside", c.axis, at(1.05));
      const std::string report =
          run(kThreeViewBlock + feature_road("YrlFProtrusion", c.profile, c.plane, c.depth, false, flip) + checks);
      EXPECT_EQ(code, 0) << report;
      EXPECT_TRUE(clean(report)) << report;
      yrlhost::script_take_failures();
      yrlhost::host_models_erase_all();
    }
  }
}

// The same for a cut: a pocket sketched on the block's front face (TOP's 5), Until the
// line of its floor at z 20 (TOP's 25, where the part has no face yet) is cut into the
// part, z 20 to 30, not out of it; sketched on the floor's line Until the face, the same.
TEST_F(DrawingRoad, AnUntilCutRunsFromThePlaneTowardsItsLine) {
  const std::string block = feature_road("YrlFProtrusion", "77 1 + 77 2 + 77 3 + 77 4", 7, 5, false, false);
  const std::string pocket = "77 21 + 77 22 + 77 23 + 77 24";
  const std::string checks = "outside SIDE 10 5 21\noutside SIDE 10 5 29\ninside SIDE 10 5 19\ninside SIDE 2 5 25\n";
  for (int plane : {5, 25}) {
    SCOPED_TRACE(plane);
    const int depth = plane == 5 ? 25 : 5;
    const std::string report =
        run(kThreeViewBlock + block + feature_road("YrlFProtrusion", pocket.c_str(), plane, depth, true, false) + checks);
    EXPECT_EQ(code, 0) << report;
    EXPECT_TRUE(clean(report)) << report;
    yrlhost::script_take_failures();
    yrlhost::host_models_erase_all();
  }
}

// The side goes with the line, read again whenever its depth is. Sketched on TOP's back
// line (z 0) Until the pocket floor's line (z 20), then the plane picked again on the
// front line (z 30): the line now lies the other way, and the block stands at z 20 to 30,
// not 30 to 40. A line cleared takes its side with it: Blind 5 typed after the Clear runs
// along the sketch frame's normal, z 30 to 35. So does a line forgotten under a depth
// typed over it: sketched on the front line Until the back one, 12 typed, the plane
// picked again on the back line: z 0 to 12.
TEST_F(DrawingRoad, TheDepthLinesSideIsReadAgainWithItsDepth) {
  struct Case {
    const char* name;
    int plane, depth;
    const char* after_depth;
    double lo, hi;
  };
  const Case cases[] = {
      {"plane picked again", 7, 25,
       "press yrlfeatdlg prev_btn\npress yrlfeatdlg skt_plane_btn\npick 77 5\npress yrlfeatdlg next_btn\n", 20, 30},
      {"plane picked again, line cleared", 7, 25,
       "press yrlfeatdlg prev_btn\npress yrlfeatdlg skt_plane_btn\npick 77 5\npress yrlfeatdlg next_btn\n"
       "press yrlfeatdlg depth_ref_clear_btn\npress yrlconfirmdlg yes_btn\noption yrlfeatdlg depth_type_list Blind\n"
       "type yrlfeatdlg depth_val_txt 5\n",
       30, 35},
      {"depth typed, plane moved onto the line", 5, 7,
       "type yrlfeatdlg depth_val_txt 12\npress yrlfeatdlg prev_btn\npress yrlfeatdlg skt_plane_btn\npick 77 7\n"
       "press yrlfeatdlg next_btn\n",
       0, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string road = feature_road("YrlFProtrusion", "77 1 + 77 2 + 77 3 + 77 4", c.plane, c.depth, false, false);
    road.erase(road.rfind("press yrlfeatdlg ok_btn\n"));
    const double span = c.hi - c.lo;
    const std::string checks = point_at("inside", 2, c.lo + 0.05 * span) + point_at("inside", 2, c.hi - 0.05 * span) +
                               point_at("outside", 2, c.lo - 0.05 * span) + point_at("outside", 2, c.hi + 0.05 * span);
    const std::string report = run(kThreeViewBlock + road + c.after_depth + "press yrlfeatdlg ok_btn\n" + checks);
    EXPECT_EQ(code, 0) << report;
    EXPECT_TRUE(clean(report)) << report;
    yrlhost::script_take_failures();
    yrlhost::host_models_erase_all();
  }
}

namespace {

// A plate 40 by 10 by 30 (x, y, z) with a boss of 10 by 10 on its top, x 15 to 25, z 10 to
// 20, up to y 16. FRONT 1 to 8: 1 the bottom, 7 and 3 the plate's top (y 10) beside the
// boss, 5 the boss's top (y 16). TOP above it: its outline 9 to 12 (9 the front, z 30), the
// boss 13 to 16, and a hole's circle 25 of radius 2 at x 32, z 15. RIGHT beside FRONT: 17 to
// 24, 19 and 23 the plate's top, 21 the boss's. The road builds the plate: TOP's outline on
// FRONT's bottom line, Until the plate's top.
const std::string kBossPlate = R"(begin drawing
yrlhost-model 1
type drawing
name BOSS_DRW
next-id 40
entity 1 1 background 0 default line 0 0 0 40 0 0
entity 2 1 background 0 default line 40 0 0 40 10 0
entity 3 1 background 0 default line 40 10 0 25 10 0
entity 4 1 background 0 default line 25 10 0 25 16 0
entity 5 1 background 0 default line 25 16 0 15 16 0
entity 6 1 background 0 default line 15 16 0 15 10 0
entity 7 1 background 0 default line 15 10 0 0 10 0
entity 8 1 background 0 default line 0 10 0 0 0 0
entity 9 1 background 0 default line 0 30 0 40 30 0
entity 10 1 background 0 default line 40 30 0 40 60 0
entity 11 1 background 0 default line 40 60 0 0 60 0
entity 12 1 background 0 default line 0 60 0 0 30 0
entity 13 1 background 0 default line 15 40 0 25 40 0
entity 14 1 background 0 default line 25 40 0 25 50 0
entity 15 1 background 0 default line 25 50 0 15 50 0
entity 16 1 background 0 default line 15 50 0 15 40 0
entity 17 1 background 0 default line 60 0 0 90 0 0
entity 18 1 background 0 default line 90 0 0 90 10 0
entity 19 1 background 0 default line 90 10 0 80 10 0
entity 20 1 background 0 default line 80 10 0 80 16 0
entity 21 1 background 0 default line 80 16 0 70 16 0
entity 22 1 background 0 default line 70 16 0 70 10 0
entity 23 1 background 0 default line 70 10 0 60 10 0
entity 24 1 background 0 default line 60 10 0 60 0 0
entity 25 1 background 0 default arc 1 0 0 0 1 0 32 45 0 0 6.283185307179586 2
end
end drawing
menu YrlMenuBar YrlViewSetup
press yrlviewsetup OrtViewPickBtn
radio yrlselobj RadioSelType single
press yrlselobj Add
pick 77 1 + 77 2 + 77 3 + 77 4 + 77 5 + 77 6 + 77 7 + 77 8
press yrlselobj Close
radio yrlviewsetup RadioViewType TOP
press yrlviewsetup OrtViewPickBtn
radio yrlselobj RadioSelType single
press yrlselobj Add
pick 77 9 + 77 10 + 77 11 + 77 12 + 77 13 + 77 14 + 77 15 + 77 16 + 77 25
press yrlselobj Close
radio yrlviewsetup RadioViewType RIGHT
press yrlviewsetup OrtViewPickBtn
radio yrlselobj RadioSelType single
press yrlselobj Add
pick 77 17 + 77 18 + 77 19 + 77 20 + 77 21 + 77 22 + 77 23 + 77 24
press yrlselobj Close
press yrlviewsetup Close
menu YrlMenuBar YrlPartSetup
type yrlnewpart PartNameInput BOSS none
press yrlnewpart OK
menu YrlMenuBar YrlPartSetup
press yrlpartsetup OK
menu YrlFeatMenuBar YrlFProtrusion
press yrlfeatdlg next_btn
press yrlfeatdlg sketch_btn
radio yrlselobj RadioSelType chain
press yrlselobj Add
pick 77 9
press yrlselobj Close
press yrlfeatdlg next_btn
press yrlfeatdlg skt_plane_btn
pick 77 1
press yrlfeatdlg next_btn
option yrlfeatdlg depth_type_list Until
press yrlfeatdlg depth_ref_btn
pick 77 7
press yrlfeatdlg ok_btn
)";

// A feature of the boss's outline (TOP's 13 to 16), a cut with cut, up to its depth page
// with the sketch plane on the line given.
std::string boss_outline_road(int plane, bool cut) {
  return std::string("menu YrlFeatMenuBar YrlFProtrusion\n") + (cut ? "press yrlfeatdlg ftype_btn\n" : "") +
         "press yrlfeatdlg next_btn\npress yrlfeatdlg sketch_btn\nradio yrlselobj RadioSelType chain\n"
         "press yrlselobj Add\npick 77 13\npress yrlselobj Close\npress yrlfeatdlg next_btn\n"
         "press yrlfeatdlg skt_plane_btn\npick 77 " +
         std::to_string(plane) + "\npress yrlfeatdlg next_btn\n";
}

// The plate, and the boss on the plane line given, Until the depth line given.
std::string boss_until_road(int plane, int depth) {
  return kBossPlate + boss_outline_road(plane, false) +
         "option yrlfeatdlg depth_type_list Until\npress yrlfeatdlg depth_ref_btn\npick 77 " + std::to_string(depth) +
         "\n";
}

// A hole of TOP's circle 25, up to its depth page with the sketch plane on the line given.
std::string hole_road(int plane) {
  return "menu YrlFeatMenuBar YrlFSHole\npress yrlfeatdlg next_btn\npress yrlfeatdlg hole_prf_btn\npick 77 25\n"
         "press yrlfeatdlg next_btn\npress yrlfeatdlg skt_plane_btn\npick 77 " +
         std::to_string(plane) + "\npress yrlfeatdlg next_btn\n";
}

// The plate, 0.5 in from two opposite corners.
const std::string kPlateChecks = "inside BOSS 0.5 0.5 0.5\ninside BOSS 39.5 9.5 29.5\n";
// The boss on the plate: in it near its top and its foot's corners, none above it or
// beside it either way.
const std::string kBossChecks =
    "inside BOSS 20 15.5 15\ninside BOSS 15.5 10.5 10.5\ninside BOSS 24.5 10.5 19.5\noutside BOSS 20 16.5 15\n"
    "outside BOSS 14.5 13 15\noutside BOSS 25.5 13 15\noutside BOSS 20 13 9.5\noutside BOSS 20 13 20.5\n";

// The first line of actions, and which occurrence of it in road + actions is the one in
// actions (scenario_check_before's count).
std::pair<std::string, int> first_action(const std::string& road, const std::string& actions) {
  const std::string line = actions.substr(0, actions.find('\n'));
  int n = 1;
  for (std::size_t at = road.find(line + "\n"); at != std::string::npos; at = road.find(line + "\n", at + 1))
    n += at == 0 || road[at - 1] == '\n';
  return {line, n};
}

int offset_planes(const std::string& part) {
  VynMdl model = yrlhost::host_model_find(yrlhost::model_type_part, part);
  if (model == nullptr) return -1;
  const yrlhost::StoredModel* stored = yrlhost::stored_model(model);
  return static_cast<int>(std::count_if(stored->features.begin(), stored->features.end(),
                                        [](const yrlhost::StoredFeature& f) {
                                          return f.name.rfind(u"OFFSET_DTM_PLN", 0) == 0;
                                        }));
}

}  // namespace

// Fault: a boss sketched on its own top (the wizard makes a datum plane there) and given a
// Blind depth ran up, away from the part, and was refused as the message says; the flip the
// message asks for then built nothing, without a word, and OK stayed off: the failed build
// had deleted the made plane and forgotten the pick. The plane and the pick stay: the
// user's next try builds on them, a flip or another depth alike. A cut and a hole into the
// plate from a plane in the air, flipped the same way, and a cut through all run out of the
// part, turned on the plane's page (which did nothing either while no feature stood), are
// cut.
TEST_F(DrawingRoad, AFeatureWhoseBuildFailedIsBuiltByTheNextTry) {
  struct Case {
    const char* name;
    std::string start;    // up to the depth page
    const char* failing;  // the depth page's actions whose build is refused
    const char* next_try;
    int made_planes;
    std::string checks;
  };
  const Case cases[] = {
      {"boss, Blind flipped", boss_outline_road(5, false),
       "option yrlfeatdlg depth_type_list Blind\ntype yrlfeatdlg depth_val_txt 6 focusout\n",
       "press yrlfeatdlg depth_flip_btn\n", 1, kBossChecks},
      {"boss, Until the plate's top", boss_outline_road(5, false),
       "option yrlfeatdlg depth_type_list Blind\ntype yrlfeatdlg depth_val_txt 6 focusout\n",
       "option yrlfeatdlg depth_type_list Until\npress yrlfeatdlg depth_ref_btn\npick 77 7\n", 1, kBossChecks},
      {"cut from the boss's height, Blind flipped", boss_outline_road(5, true),
       "option yrlfeatdlg depth_type_list Blind\ntype yrlfeatdlg depth_val_txt 8 focusout\n",
       "press yrlfeatdlg depth_flip_btn\n", 1,
       "outside BOSS 20 9.5 15\noutside BOSS 20 8.5 15\ninside BOSS 20 7.5 15\ninside BOSS 14.5 9.5 15\n"
       "inside BOSS 25.5 9.5 15\ninside BOSS 20 9.5 9.5\ninside BOSS 20 9.5 20.5\n"},
      // A hole runs down from the plane unless flipped: flipped, it runs up and away.
      {"hole from the boss's height, flipped back", hole_road(5),
       "option yrlfeatdlg depth_type_list Blind\npress yrlfeatdlg depth_flip_btn\n"
       "type yrlfeatdlg depth_val_txt 8 focusout\n",
       "press yrlfeatdlg depth_flip_btn\n", 1,
       "outside BOSS 32 9.5 15\noutside BOSS 32 8.5 15\ninside BOSS 32 7.5 15\ninside BOSS 32 9.5 17.5\n"
       "inside BOSS 29.5 9.5 15\n"},
      {"cut on the plate's top, All turned on the plane's page", boss_outline_road(7, true),
       "option yrlfeatdlg depth_type_list All\n", "press yrlfeatdlg prev_btn\npress yrlfeatdlg skt_plane_flip_btn\n", 0,
       "outside BOSS 20 9.5 15\noutside BOSS 20 0.5 15\ninside BOSS 14.5 5 15\ninside BOSS 25.5 5 15\n"
       "inside BOSS 20 5 9.5\ninside BOSS 20 5 20.5\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The events of one run stay for the next: refusals are counted from the feature's start.
    auto refusals = [] {
      const std::vector<yrlhost::MessageRecord>& log = yrlhost::message_log();
      return std::count_if(log.begin(), log.end(),
                           [](const yrlhost::MessageRecord& r) { return r.key == "YRL_FEAT_NO_INTERSECTION"; });
    };
    std::ptrdiff_t at_start = -1, at_next_try = -1;
    const std::string failing = kBossPlate + c.start + c.failing;
    const std::string report =
        run(failing + c.next_try + "press yrlfeatdlg ok_btn\n" + kPlateChecks + c.checks, [&](yrlhost::Scenario& scenario) {
          const auto [menu, menu_occurrence] = first_action(kBossPlate, c.start);
          yrltest::scenario_check_before(scenario, menu, menu_occurrence, [&] { at_start = refusals(); });
          const auto [line, occurrence] = first_action(failing, c.next_try);
          yrltest::scenario_check_before(scenario, line, occurrence, [&] { at_next_try = refusals(); });
        });
    EXPECT_GE(at_start, 0);
    EXPECT_EQ(at_next_try, at_start + 1) << report;  // the road's first build was refused, once
    EXPECT_EQ(code, 0) << report;
    EXPECT_TRUE(clean(report)) << report;
    EXPECT_EQ(offset_planes("BOSS"), c.made_planes);
    yrlhost::script_take_failures();
    yrlhost::host_models_erase_all();
  }
}

// The same for a redefinition that failed: the boss built on the plane made at its top
// (flipped, Blind 6), then 8 typed, and the host refuses the redefinition that follows the
// change in place. The boss goes (the user is told), the plane and the pick stay, and the
// next depth typed builds the boss again on them.
TEST_F(DrawingRoad, AFeatureWhoseRedefinitionFailedIsBuiltByTheNextTry) {
  const std::string built = kBossPlate + boss_outline_road(5, false) +
                            "option yrlfeatdlg depth_type_list Blind\npress yrlfeatdlg depth_flip_btn\n"
                            "type yrlfeatdlg depth_val_txt 6 focusout\n";
  const std::string report =
      run(built + "type yrlfeatdlg depth_val_txt 8 focusout\ntype yrlfeatdlg depth_val_txt 6 focusout\n"
                  "press yrlfeatdlg ok_btn\n" + kPlateChecks + kBossChecks,
          [&](yrlhost::Scenario& scenario) {
            // The change in place redefines the boss (call 1), then the driver does (call 2).
            yrltest::scenario_check_before(scenario, "type yrlfeatdlg depth_val_txt 8 focusout", 1,
                                           [] { yrlhost::call_log_refuse_call("VynFeatureRedefine_v", 2); });
          });
  EXPECT_EQ(code, 0) << report;
  EXPECT_TRUE(clean(report)) << report;
  EXPECT_TRUE(said(report, "host refused VynFeatureRedefine_v")) << report;
  EXPECT_TRUE(said(report, "[YRL_FEAT_BUILD_FAILED]")) << report;
  EXPECT_EQ(offset_planes("BOSS"), 1);
}

// The plane a failed build leaves for the next try is the run's: Cancel takes it out with
// the rest, and the part is the plate alone.
TEST_F(DrawingRoad, ACancelAfterAFailedBuildTakesTheMadePlaneOut) {
  const std::string report =
      run(kBossPlate + boss_outline_road(5, false) +
          "option yrlfeatdlg depth_type_list Blind\ntype yrlfeatdlg depth_val_txt 6 focusout\n"
          "press yrlfeatdlg cancel_btn\npress yrlconfirmdlg yes_btn\n" + kPlateChecks + "outside BOSS 20 13 15\n");
  EXPECT_EQ(code, 0) << report;
  EXPECT_TRUE(clean(report)) << report;
  EXPECT_TRUE(said(report, "[YRL_FEAT_NO_INTERSECTION]")) << report;
  EXPECT_EQ(offset_planes("BOSS"), 0);
  EXPECT_NEAR(solid("BOSS").volume, 40.0 * 10 * 30, 1e-6);
}

// Fault: a boss built, then its sketch plane picked again on its top (the same line, or
// the top seen in RIGHT): the plane search found the boss's own top face, the boss went
// (a changed plane rebuilds it) and its face with it, and every build after failed, OK
// off. And a boss whose depth line (its top: no face there yet, Blind 6) was picked again
// once it stood ran up to its own top, which failed the same way. The faces of the
// feature the wizard redefines are no plane and no depth for it: the plane made at its
// top is found again, the depth is Blind 6 again, and the boss stands where it stood.
TEST_F(DrawingRoad, AFeaturesOwnFacesAreNoPlaneOrDepthForIt) {
  struct Case {
    const char* name;
    int plane, depth;
    const char* again;  // after the depth's pick, with the boss built
  };
  const Case cases[] = {
      {"plane again on the same line", 5, 7, "press yrlfeatdlg prev_btn\npress yrlfeatdlg skt_plane_btn\npick 77 5\n"
                                             "press yrlfeatdlg next_btn\n"},
      {"plane again in RIGHT, depth there", 5, 7,
       "press yrlfeatdlg prev_btn\npress yrlfeatdlg skt_plane_btn\npick 77 21\npress yrlfeatdlg next_btn\n"
       "option yrlfeatdlg depth_type_list Until\npress yrlfeatdlg depth_ref_btn\npick 77 19\n"},
      {"depth line again", 7, 5, "press yrlfeatdlg depth_ref_btn\npick 77 5\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool built = false;
    const std::string road = boss_until_road(c.plane, c.depth);
    const std::string report =
        run(road + c.again + "press yrlfeatdlg ok_btn\n" + kPlateChecks + kBossChecks,
            [&](yrlhost::Scenario& scenario) {
              const auto [line, occurrence] = first_action(road, c.again);
              yrltest::scenario_check_before(scenario, line, occurrence, [&] {
                const YrlExtDlgInfo* dlg = yrltest::wizard_state();
                ASSERT_NE(dlg, nullptr);
                built = dlg->info->created && dlg->info->feature.id > 0;
              });
            });
    EXPECT_TRUE(built);  // the boss stood when its pick was made again
    EXPECT_EQ(code, 0) << report;
    EXPECT_TRUE(clean(report)) << report;
    EXPECT_FALSE(said(report, "YRL_FEAT_BUILD_FAILED")) << report;
    EXPECT_EQ(offset_planes("BOSS"), c.plane == 5 ? 1 : 0);
    yrlhost::script_take_failures();
    yrlhost::host_models_erase_all();
  }
}

// The host refusing to say whose a face is, while the boss stands: the face may be the
// boss's own, so the look for a plane or a depth ends there and the user is told; the
// pick is not taken for one that found no face. The boss stands as it stood, and OK keeps it.
TEST_F(DrawingRoad, AFaceWhoseFeatureIsNotToldEndsTheLookTold) {
  struct Case {
    const char* name;
    int plane, depth;
    const char* again;
    const char* told;
  };
  const Case cases[] = {
      {"plane again", 5, 7, "press yrlfeatdlg prev_btn\npress yrlfeatdlg skt_plane_btn\npick 77 5\n",
       "The sketch plane could not be taken from the line"},
      {"depth again", 7, 5, "press yrlfeatdlg depth_ref_btn\npick 77 5\n", "[YRL_SELECT_SECTPLN_FAILED]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string built = boss_until_road(c.plane, c.depth);
    const std::string report =
        run(built + c.again + "press yrlfeatdlg ok_btn\n" + kPlateChecks + kBossChecks,
            [&](yrlhost::Scenario& scenario) {
              const auto [line, occurrence] = first_action(built, c.again);
              yrltest::scenario_check_before(scenario, line, occurrence,
                                             [] { yrlhost::call_log_refuse_call("VynGeomitemFeatureGet_v", 1); });
            });
    EXPECT_TRUE(said(report, "host refused VynGeomitemFeatureGet_v")) << report;
    EXPECT_TRUE(said(report, c.told)) << report;
    EXPECT_EQ(code, 0) << report;
    EXPECT_TRUE(clean(report)) << report;
    yrlhost::script_take_failures();
    yrlhost::host_models_erase_all();
  }
}

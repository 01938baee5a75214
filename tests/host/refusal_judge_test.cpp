// The refusal sweep's judge (tests/refusal/sweep.h): what tells the user, what counts as
// the same end, and where a refusal fell, on reports written by hand.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "tests/refusal/sweep.h"
#include "tests/support/temp_dir.h"

namespace {

using yrlsweep::Verdict;

// A report with these events and a models section.
std::string report(const std::string& events, const std::string& models = "  part P (MM), 1 features\n") {
  return "status: 0\nrelease: Release 25\n\nevents:\n" + events + "menus:\nmenu X\nmodels:\n" + models +
         "script failures: 0\n";
}

TEST(RefusalJudge, ToldEventsAreFailuresNotPromptsProgressOrSuccesses) {
  const std::string events =
      "  user: menu YrlMenuBar YrlViewSetup\n"
      "  message: Pick entities to add; pick a selected entity again to remove it. [YRL_ADD_REMOVE_PROMPT]\n"
      "  message: YRLFORM PROMPT Pick entities on screen.\n"
      "  message: YRLFORM INFO The section was solved successfully..\n"
      "  message: Building the feature... [YRL_FEAT_PROCESSING]\n"
      "  message: The part was created and is the active part. [YRL_MDL_CREATE_SET]\n"
      "  message: Pick the cutting-plane line of the view. [YRL_SEL_CUT_PLANE_PROMPT]\n"
      "  message: Clear the profile? [YRL_SKT_CLEAR_CONFIRM]\n"
      "  message: Could not set up the dialog: yrlfeatdlg. [YRL_DIALOG_ERROR]\n"
      "  message: YRLFORM ERROR Selected section profile entities are not from the same view.\n"
      "  message: YRLFORM WARN The drawing scale is not usable.\n"
      "  message: YRL_X (no text: yrlform_msg.txt gives none, status -4)\n"
      "  dialog error shown: FEATURE ERROR\n"
      "    No PART MODEL has been initialized.\n"
      "  dialog yrlfeatdlg shown\n"
      "  information window: <run>/D.ent\n"
      "    The section was not solved successfully\n"
      "  script failure: line 3: \"press x y\": \"y\" is disabled\n"
      "  script failure: line 5: menu M / B: command C is not available (access state 0)\n";
  EXPECT_EQ(yrlsweep::told_events(report(events)),
            (std::vector<std::string>{
                "message: Could not set up the dialog: yrlfeatdlg. [YRL_DIALOG_ERROR]",
                "message: YRLFORM ERROR Selected section profile entities are not from the same view.",
                "message: YRLFORM WARN The drawing scale is not usable.",
                "message: YRL_X (no text: yrlform_msg.txt gives none, status -4)", "dialog error shown: FEATURE ERROR",
                "information window: <run>/D.ent",
                "script failure: line 5: menu M / B: command C is not available (access state 0)"}));
  // A plug-in that refused to start tells it by its status.
  EXPECT_EQ(yrlsweep::told_events("status: -1\nrelease: Release 25\nerror: x\n"),
            std::vector<std::string>{"status: -1"});
}

TEST(RefusalJudge, TheRefusalFallsInTheCommandOfTheLastMenuPress) {
  const yrlsweep::RefusalPlace place = yrlsweep::refusal_place(report(
      "  user: menu A B\n  user: press d ok\n  user: menu A C\n  user: press e next\n  host refused K, call 2\n"
      "  user: press e ok\n"));
  EXPECT_TRUE(place.found);
  EXPECT_EQ(place.actions, 4);
  EXPECT_EQ(place.command, 3);
  EXPECT_FALSE(yrlsweep::refusal_place(report("  user: menu A B\n")).found);
  const yrlsweep::RefusalPlace at_open = yrlsweep::refusal_place(report("  host refused K, call 1\n  user: menu A\n"));
  EXPECT_TRUE(at_open.found);
  EXPECT_EQ(at_open.actions, 0);
  EXPECT_EQ(at_open.command, 0);
}

TEST(RefusalJudge, VerdictsByWhatTheUserSawAndWhereTheRoadEnded) {
  yrlsweep::CleanRoad clean;
  clean.run.exit_code = 0;
  clean.run.report = report("  user: menu A B\n  message: YRLFORM ERROR a road's own error\n  user: menu A C\n");
  clean.run.saved = {{"road.drw", "entity 1\nentity 2\nextdata 4\nclass Y_A\nslot S 1 00\nclass Y_V\nslot T 1 01\nend\n"}};
  clean.state = yrlsweep::end_state(clean.run);
  clean.told = yrlsweep::told_events(clean.run.report);
  const std::string before = "the state before";
  int asked = -1;
  auto state_before = [&](int actions) {
    asked = actions;
    return before;
  };
  auto verdict = [&](const yrlsweep::Run& run) {
    std::string detail;
    return yrlsweep::judge(clean, run, state_before, detail);
  };
  const std::string refused = "  user: menu A B\n  user: menu A C\n  user: press d ok\n  host refused K, call 1\n";

  yrlsweep::Run run = clean.run;
  run.report = report(refused);
  EXPECT_EQ(verdict(run), Verdict::same_end);
  // The records made in another order are the same records; entities in another order
  // are not the same drawing.
  run.saved = {{"road.drw", "entity 1\nentity 2\nextdata 4\nclass Y_V\nslot T 1 01\nclass Y_A\nslot S 1 00\nend\n"}};
  EXPECT_EQ(verdict(run), Verdict::same_end);
  run.saved = {{"road.drw", "entity 2\nentity 1\nextdata 4\nclass Y_A\nslot S 1 00\nclass Y_V\nslot T 1 01\nend\n"}};
  EXPECT_EQ(verdict(run), Verdict::silent);
  EXPECT_EQ(asked, 1) << "the state before the second command's menu press, not before its press of ok";
  // A slot that moved to another class is another record.
  run.saved = {{"road.drw", "entity 1\nentity 2\nextdata 4\nclass Y_A\nclass Y_V\nslot S 1 00\nslot T 1 01\nend\n"}};
  EXPECT_EQ(verdict(run), Verdict::silent);
  // Another end of the models alone.
  run = clean.run;
  run.report = report(refused, "  part P (MM), 2 features\n");
  EXPECT_EQ(verdict(run), Verdict::silent);
  // The error the clean road shows too tells nothing new; a second one does.
  run.report = report(refused + "  message: YRLFORM ERROR a road's own error\n", "  part P (MM), 2 features\n");
  EXPECT_EQ(verdict(run), Verdict::silent);
  run.report = report("  message: YRLFORM ERROR a road's own error\n" + refused +
                          "  message: YRLFORM ERROR a road's own error\n",
                      "  part P (MM), 2 features\n");
  EXPECT_EQ(verdict(run), Verdict::told);
  // Where the command changed nothing.
  run.saved.clear();
  run.report = report(refused, "");
  const std::string cut_short = yrlsweep::end_state(run);
  auto as_cut_short = [&](int) { return cut_short; };
  std::string detail;
  EXPECT_EQ(yrlsweep::judge(clean, run, as_cut_short, detail), Verdict::as_before);
  // As before, but the road's next lines then failed: the command did nothing, or opened
  // another dialog, without a word (a silent dead end).
  run.report = report(refused + "  user: press d next\n  script failure: line 9: \"press d next\": no dialog d\n", "");
  EXPECT_EQ(yrlsweep::judge(clean, run, as_cut_short, detail), Verdict::silent);
  EXPECT_EQ(detail, "as before user action 2, and the road's lines then failed");
  // A command the menu shows unavailable fails its line too, but the user sees it greyed.
  run.report = report(refused + "  script failure: line 9: menu A C: command C is not available (access state 0)\n", "");
  EXPECT_EQ(yrlsweep::judge(clean, run, as_cut_short, detail), Verdict::told);

  // A crash, a hang, an exit code of a bad input, and a refusal the run never met.
  run = clean.run;
  run.signal = 11;
  EXPECT_EQ(verdict(run), Verdict::crash);
  run = clean.run;
  run.hung = true;
  EXPECT_EQ(verdict(run), Verdict::hang);
  run = clean.run;
  run.exit_code = 2;
  EXPECT_EQ(verdict(run), Verdict::bad_exit);
  run = clean.run;
  EXPECT_EQ(verdict(run), Verdict::not_reached);
  for (Verdict v : {Verdict::silent, Verdict::crash, Verdict::hang, Verdict::bad_exit})
    EXPECT_TRUE(yrlsweep::verdict_fails(v)) << yrlsweep::verdict_name(v);
  for (Verdict v : {Verdict::told, Verdict::same_end, Verdict::as_before, Verdict::not_reached})
    EXPECT_FALSE(yrlsweep::verdict_fails(v)) << yrlsweep::verdict_name(v);
}

// The preferences a run saves (config.yrl in its working folder) are part of where it
// ended: a Preferences road that saves other options than the clean one is no same end.
TEST(RefusalJudge, TheConfigARunSavedIsPartOfItsEnd) {
  const yrlsweep::Host host{YRL_HOST_PROGRAM_PATH, YRL_PLUGIN_PATH};
  const yrlsweep::Road road{"preferences", std::string(YRL_SCENARIO_DIR) + "/preferences.txt"};
  const yrlsweep::Run run = yrlsweep::run_road(host, road, {}, 0, -1, false);
  ASSERT_EQ(run.exit_code, 0) << run.report;
  ASSERT_EQ(run.saved.count("config.yrl"), 1u) << run.report;
  EXPECT_NE(run.saved.at("config.yrl").find("yrl_layer_prefix\tPRE_\n"), std::string::npos);
  // Cut where the dialog opened: nothing saved yet.
  const yrlsweep::Run opened = yrlsweep::run_road(host, road, {}, 0, 8, false);
  EXPECT_EQ(opened.saved.count("config.yrl"), 0u);
  yrlsweep::Run other = run;
  other.saved["config.yrl"] = "yrl_layer_prefix\tYRL_\n";
  EXPECT_NE(yrlsweep::end_state(other), yrlsweep::end_state(run));
}

// The sample is the same on every run, about the share asked for, and grows with it.
TEST(RefusalJudge, TheSampleIsFixedAndItsShareIsAsAsked) {
  int picked = 0, picked_more = 0;
  for (int n = 1; n <= 20000; ++n) {
    const yrlsweep::Call call{"VynMdlCurrentGet_v", n};
    const bool in = yrlsweep::in_sample("bracket", call, 6);
    EXPECT_EQ(in, yrlsweep::in_sample("bracket", call, 6));
    picked += in;
    if (yrlsweep::in_sample("bracket", call, 60)) ++picked_more;
    else EXPECT_FALSE(in);
  }
  EXPECT_NEAR(picked, 120, 40);
  EXPECT_NEAR(picked_more, 1200, 150);
  EXPECT_EQ(yrlsweep::call_hash("bracket", {"K", 1}), yrlsweep::call_hash("bracket", {"K", 1}));
  EXPECT_NE(yrlsweep::call_hash("bracket", {"K", 1}), yrlsweep::call_hash("bracket", {"K", 2}));
}

}  // namespace

// A sweep stopped early goes on from its results file: the runs it holds, the told
// singles (whose second run is due), and a last line cut short that must not glue itself
// to the first line added after it.
TEST(RefusalJudge, ResultsFileOfAStoppedSweep) {
  yrltest::TempDir dir;
  const std::string path = dir.file("results.txt");
  yrlsweep::DoneRuns none;
  EXPECT_TRUE(yrlsweep::read_done_runs(path, none));
  EXPECT_TRUE(none.runs.empty());

  {
    std::FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("plate VynArrayAlloc_v 3 told YRLFORM ERROR x\n"
               "plate VynArrayAlloc_v 3 +1 SILENT during user action 4\n"
               "plate VynMdlCurrentGet_v 12 same-end \n"
               "yoke VynUIDialogExit_v 2 told (+1)\n"
               "bushing VynArrayAlloc_v 5 +1 told YRLFORM ERROR y\n"
               "yoke VynArrayFree_v 9 sa",
               file);
    std::fclose(file);
  }
  yrlsweep::DoneRuns done;
  ASSERT_TRUE(yrlsweep::read_done_runs(path, done));
  using Run = std::tuple<std::string, yrlsweep::Call, int>;
  const std::set<Run> runs{{"plate", {"VynArrayAlloc_v", 3}, 0},
                           {"plate", {"VynArrayAlloc_v", 3}, 1},
                           {"plate", {"VynMdlCurrentGet_v", 12}, 0},
                           {"yoke", {"VynUIDialogExit_v", 2}, 0},
                           {"bushing", {"VynArrayAlloc_v", 5}, 1}};
  EXPECT_EQ(done.runs, runs);
  const std::set<std::pair<std::string, yrlsweep::Call>> told{{"plate", {"VynArrayAlloc_v", 3}},
                                                               {"yoke", {"VynUIDialogExit_v", 2}}};
  EXPECT_EQ(done.told, told);

  std::FILE* file = std::fopen(path.c_str(), "r");
  ASSERT_NE(file, nullptr);
  std::string text(4096, '\0');
  text.resize(std::fread(text.data(), 1, text.size(), file));
  std::fclose(file);
  EXPECT_EQ(text.back(), '\n');
  EXPECT_EQ(text.find("VynArrayFree_v"), std::string::npos);
}

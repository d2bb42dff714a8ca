// The report's choices as a run goes: which calls get a picture (the byte limit, the looking's
// share of the run's time, errors always), steps inside a performed script, and the page written
// whole after each step.
#include "host/report/run_report.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "host/calc/engine.h"
#include "host/calc/function_caller.h"

namespace larkspur_report {
namespace {

using larkspur_calc::ScriptFile;
using larkspur_calc::ScriptStep;

// Answers every look with one page, and counts how it was asked; a full look may take a while.
class FakeProbe final : public PageProbe {
 public:
  PageLook Look(LookDetail detail) override {
    ++(detail == LookDetail::kFull ? full_looks : address_looks);
    if (detail == LookDetail::kFull) std::this_thread::sleep_for(full_look_takes);
    PageLook look;
    look.has_window = true;
    look.url = "http://127.0.0.1/page";
    look.title = "Page";
    // Each full look shows a page of its own, so that none repeats the one before.
    if (detail == LookDetail::kFull) look.markup = "<p>page " + std::to_string(full_looks) + "</p>";
    return look;
  }
  std::string EngineName() const override { return "fake"; }

  int full_looks = 0;
  int address_looks = 0;
  std::chrono::milliseconds full_look_takes{0};
};

class RunReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ =
        (std::filesystem::temp_directory_path() /
         ("larkspur_run_report_test_" +
          std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".html"))
            .string();
    file_.path = "run.lks";
    file_.source = "Lksp_Navigate ( \"x\" )\nLksp_InputText ( \"f\" ; \"u\" ; \"a\" )\nStep 3\n";
    for (size_t offset : {size_t{0}, size_t{22}, size_t{57}}) {
      steps_.emplace_back();
      steps_.back().offset = offset;
      steps_.back().text_end = file_.source.find('\n', offset);
    }
  }
  void TearDown() override { std::filesystem::remove(path_); }

  // One step that makes one call of `name`, returning `code`.
  void StepCalling(RunReport& report, size_t step, const char16_t* name, int16_t code = 0) {
    report.BeginStep(file_, steps_[step]);
    fmx_host::RegisteredFunction function;
    function.name = name;
    larkspur_host::CallOutcome outcome;
    outcome.code = code;
    report.PluginCalled(function, {larkspur_calc::Value::Text(u"f")}, outcome);
    report.EndStep();
  }

  std::string Page() const {
    std::ifstream in(path_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  static size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
      ++count;
    return count;
  }

  larkspur_calc::DirectFunctionCaller caller_;
  std::ostringstream diagnostics_;
  larkspur_calc::Engine engine_{caller_, diagnostics_};
  FakeProbe probe_;
  std::string path_;
  ScriptFile file_;
  std::vector<ScriptStep> steps_;
};

TEST_F(RunReportTest, PastTheByteLimitOnlyErrorsArePictured) {
  RunReport report(engine_, path_, {"run.lks", "run"}, &probe_, Pictures::kChanges, 1);
  std::string error;
  ASSERT_TRUE(report.Start(&error)) << error;
  StepCalling(report, 0, u"Lksp_Navigate");   // pictured; the page is now past its limit
  StepCalling(report, 1, u"Lksp_InputText");  // the address only
  StepCalling(report, 2, u"Lksp_Click", 4);   // an error: pictured
  report.Finish(false);
  EXPECT_EQ(probe_.full_looks, 2);
  EXPECT_EQ(probe_.address_looks, 1);
  const std::string page = Page();
  EXPECT_NE(page.find("at step 2: from there on, pictures and markup only at errors"),
            std::string::npos);
  EXPECT_EQ(Count(page, "data-markup="), 2);
  EXPECT_NE(page.find("<a id=\"first-failed\" href=\"#step-3\">"), std::string::npos);
}

TEST_F(RunReportTest, SlowLooksGiveWayToTheRunButNotErrorsNorTheEnd) {
  // A look far longer than the run's own time, so that a loaded machine's stalls (up to half a
  // second) cannot make the run catch up with it.
  probe_.full_look_takes = std::chrono::milliseconds(100);
  RunReport report(engine_, path_, {"run.lks", "run"}, &probe_, Pictures::kChanges);
  std::string error;
  ASSERT_TRUE(report.Start(&error)) << error;
  StepCalling(report, 0, u"Lksp_Navigate");   // looked at: nothing was spent on looking yet
  StepCalling(report, 1, u"Lksp_InputText");  // 100 ms of looking in a run of far less: skipped
  StepCalling(report, 1, u"Lksp_InputText");
  StepCalling(report, 2, u"Lksp_Click", 4);   // an error: looked at all the same
  StepCalling(report, 1, u"Lksp_InputText");  // skipped again
  report.Finish(true);                        // the page as the run left it
  EXPECT_EQ(probe_.full_looks, 3);
  const std::string page = Page();
  EXPECT_EQ(Count(page, "page not looked at</span>"), 3);
  EXPECT_NE(page.find("3 calls went without a look at the page"), std::string::npos);
  EXPECT_NE(page.find("The page as the run left it:"), std::string::npos);
  EXPECT_EQ(Count(page, "data-markup="), 3);
}

TEST_F(RunReportTest, StepsOfAPerformedScriptFollowItsStepAndTheFileIsWholeMeanwhile) {
  RunReport report(engine_, path_, {"run.lks", "run"}, &probe_, Pictures::kNone);
  std::string error;
  ASSERT_TRUE(report.Start(&error)) << error;
  report.BeginStep(file_, steps_[0]);  // a Perform Script
  report.BeginStep(file_, steps_[1]);  // the step it runs
  report.VariableSet(u"$x", larkspur_calc::Value::Text(u"one"));
  report.EndStep();
  // Written after the inner step: the outer one shows as not finished yet.
  std::string page = Page();
  EXPECT_NE(page.find("id=\"step-1\" tabindex=\"-1\" data-depth=\"0\""), std::string::npos);
  EXPECT_NE(page.find("id=\"step-2\" tabindex=\"-1\" data-depth=\"1\""), std::string::npos);
  EXPECT_NE(page.find("class=\"step running\" id=\"step-1\""), std::string::npos);
  EXPECT_NE(page.find("$x = &quot;one&quot;"), std::string::npos);
  EXPECT_NE(page.find("</html>"), std::string::npos);
  report.StepFailed("run.lks:1:1: it went wrong");
  report.EndStep();
  report.Finish(false);
  page = Page();
  EXPECT_LT(page.find("run.lks:1</span>"), page.find("run.lks:2</span>"));
  EXPECT_NE(page.find("class=\"step failed\" id=\"step-1\""), std::string::npos);
  EXPECT_EQ(probe_.full_looks + probe_.address_looks, 0);
  EXPECT_EQ(Count(page, "run.lks:1:1: it went wrong"), 2);  // the header and the step
}

}  // namespace
}  // namespace larkspur_report

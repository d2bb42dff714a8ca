// A GoogleTest fixture for handler tests on the embedded engine: the configured engine in the
// class registry, no window open, fixture pages written to a fresh folder and opened with
// Lksp_Navigate, and the loopback test site on demand. Every window is quit afterwards and the
// live COM count is back where it started.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "browser/shared_browser.h"
#include "engines/selection/engine_selection.h"
#include "plugin/handlers.h"
#include "testing/fakes/handler_call.h"
#include "testing/fakes/scripted_browser.h"
#include "testing/hooks/test_hooks.h"
#include "testing/site/test_site.h"

namespace fake {

class EnginePageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    com_registry::SetDefaultClasses(&RegisterConfiguredBrowserEngine);
    com_registry::Reset();
    SharedBrowser().reset();
    FrameSelector() = ArgumentBuffer{};
    engines::embedded::TestHook_QuitAllWindows();
    objects_at_start_ = LiveComObjects();
    folder_ = std::filesystem::temp_directory_path() /
              ("larkspur-functions-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    SharedBrowser().reset();
    FrameSelector() = ArgumentBuffer{};
    engines::embedded::TestHook_QuitAllWindows();
    if (site_) site_->stop();
    EXPECT_EQ(LiveComObjects(), objects_at_start_) << "COM objects were not released";
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  std::string WriteFile(const std::string& name, const std::string& bytes) {
    std::filesystem::path path = folder_ / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return "file://" + path.string();
  }
  std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }

  // Opens a fixture page in the shared browser through Lksp_Navigate.
  void Open(const std::string& html, const std::string& name = "page.html") {
    Go(WriteFile(name, html));
  }
  static void Go(const std::string& url) {
    auto outcome = CallHandler(Lksp_Navigate, {Widen(url)});
    ASSERT_EQ(outcome.code, 0);
    ASSERT_TRUE(SharedBrowser());
  }

  // The loopback site serving the fixture folder.
  testsite::TestSite& Site() {
    if (!site_) {
      site_ = std::make_unique<testsite::TestSite>();
      EXPECT_TRUE(site_->start(folder_.string())) << site_->error();
    }
    return *site_;
  }

  static std::u16string Widen(const std::string& ascii) { return fake::Widen(ascii); }

  std::filesystem::path folder_;

 private:
  std::unique_ptr<testsite::TestSite> site_;
  int64_t objects_at_start_ = 0;
};

}  // namespace fake

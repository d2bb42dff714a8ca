// A GoogleTest fixture for handler tests: the scripted browser installed, one window showing an
// empty page held in SharedBrowser, no frame chosen. Everything is dropped afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>

#include "browser/shared_browser.h"
#include "testing/fakes/handler_call.h"
#include "testing/fakes/scripted_browser.h"

namespace fake {

// Chooses a frame as Lksp_TargetFrame would.
inline void ChooseFrame(const char* text) {
  ArgumentBuffer choice;
  std::snprintf(choice.bytes, sizeof choice.bytes, "%s", text);
  FrameSelector() = choice;
}

class PageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SharedBrowser().reset();
    FrameSelector() = ArgumentBuffer{};
    page = Document::Make();
    browser = Browser::Make();
    browser->SetDocument(page);
    SharedBrowser() = ComPtr<IWebBrowser2>(browser.get());
    Calls().Clear();
  }
  void TearDown() override {
    SharedBrowser().reset();
    FrameSelector() = ArgumentBuffer{};
  }

  ScopedScriptedBrowser installed;
  ComPtr<Document> page;
  ComPtr<Browser> browser;
};

}  // namespace fake

// A GoogleTest fixture for handler tests: the scripted browser installed, one window showing an
// empty page held in SharedBrowser, no frame chosen. Everything is dropped afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>

#include "../../browser/shared_browser.h"
#include "handler_call.h"
#include "scripted_browser.h"

namespace fake {

// Chooses a frame as Lksp_TargetFrame would.
inline void ChooseFrame(const char* text) {
  ArgumentBuffer choice;
  std::snprintf(choice.bytes, sizeof choice.bytes, "%s", text);
  FrameSelector() = choice;
}

// A handler call that kept the rules every handler keeps: 0 returned, and every COM reference
// and host value it made released.
inline void ExpectCleanCall(const HandlerOutcome& outcome) {
  EXPECT_EQ(outcome.code, 0);
  EXPECT_EQ(outcome.com_change, 0);
  EXPECT_EQ(outcome.host_change, 0);
}

// Runs a handler with a host fault at each of its host calls in turn (fresh scene from `prepare`
// each time): no exception reaches the test, the code is 0 or the host's, and no COM reference is
// left behind.
template <class Prepare>
void ExpectHostFaultsContained(FMX_ExternalFunctionHandler handler,
                               std::initializer_list<std::u16string_view> arguments,
                               Prepare prepare) {
  for (const HandlerOutcome& outcome : CallWithEveryHostFault(handler, arguments, prepare)) {
    EXPECT_TRUE(outcome.code == 0 || outcome.code == 1 || outcome.code == 2) << outcome.code;
    EXPECT_EQ(outcome.com_change, 0);
  }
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

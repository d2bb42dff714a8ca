// The page wait, the document and frame choice, Lksp_TargetFrame and Lksp_GetURL, against the
// scripted browser.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>

#include "browser/page.h"
#include "browser/shared_browser.h"
#include "platform/com/browser_error.h"
#include "plugin/handlers.h"
#include "testing/fakes/handler_call.h"
#include "testing/fakes/page_fixture.h"
#include "testing/support/test_support.h"

namespace {

using fake::CallHandler;
using fake::Calls;
using fmx_host::DataKind;

class DocumentTest : public fake::PageTest {
 protected:
  // The browser calls of the wait, in order.
  std::vector<std::string> WaitCalls() const {
    // Other calls, such as the get_LocationURL that follows the wait, are left out, so the
    // expected sequences hold the polls alone.
    std::vector<std::string> calls;
    for (const std::string& call : Calls().Log())
      if (call == "IWebBrowser2::get_Busy" || call == "IWebBrowser2::get_ReadyState")
        calls.push_back(call == "IWebBrowser2::get_Busy" ? "busy" : "ready");
    return calls;
  }
};

// Four passes of the loop in WaitForPage: busy, busy, free but still loading, free and complete.
// The fourth busy read has no scripted answer of its own and gets the last one, VARIANT_FALSE,
// again.
TEST_F(DocumentTest, WaitNeverReadsTheReadyStateWhileBusy) {
  browser->busy_answers = {VARIANT_TRUE, VARIANT_TRUE, VARIANT_FALSE};
  browser->ready_answers = {READYSTATE_LOADING, READYSTATE_COMPLETE};
  browser->location = u"http://127.0.0.1/done";
  auto outcome = CallHandler(Lksp_GetURL, {});
  EXPECT_EQ(outcome.text, u"http://127.0.0.1/done");
  EXPECT_THAT(WaitCalls(),
              ::testing::ElementsAre("busy", "busy", "busy", "ready", "busy", "ready"));
}

// VARIANT_TRUE is -1, all sixteen bits set. The value 1 is non-zero yet differs from it, so the
// first pass goes straight on to the ready state.
TEST_F(DocumentTest, OnlyAllBitsSetCountAsBusy) {
  browser->busy_answers = {VARIANT_BOOL{1}};
  EXPECT_EQ(CallHandler(Lksp_GetURL, {}).kind, DataKind::kText);
  EXPECT_THAT(WaitCalls(), ::testing::ElementsAre("busy", "ready"));
}

TEST_F(DocumentTest, WaitEndsQuietlyOnAFailedRead) {
  const char* failing[] = {"IWebBrowser2::get_Busy", "IWebBrowser2::get_ReadyState",
                           "IWebBrowser2::get_LocationURL"};
  for (const char* call : failing) {
    SCOPED_TRACE(call);
    Calls().Clear();
    Calls().FailAt(call, 1, E_FAIL);
    auto outcome = CallHandler(Lksp_GetURL, {});
    EXPECT_EQ(outcome.code, 0);
    EXPECT_EQ(outcome.kind, DataKind::kUnset);
    EXPECT_EQ(outcome.com_change, 0);
    EXPECT_EQ(outcome.host_change, 0);
  }
}

// A lone busy answer repeats, so only the limit can end the wait. Elapsed time is cut to whole
// seconds before the comparison: 0.9 s counts as 0 and polling goes on, so a limit of 1 takes at
// least a full second.
TEST_F(DocumentTest, WaitGivesUpAfterTheWaitLimit) {
  test_support::ScopedEnvironmentVariable limit("LARKSPUR_WAIT_LIMIT", "1");
  browser->busy_answers = {VARIANT_TRUE};
  const auto started = std::chrono::steady_clock::now();
  auto outcome = CallHandler(Lksp_GetURL, {});
  const auto waited = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(outcome.code, 0);
  EXPECT_EQ(outcome.kind, DataKind::kUnset);
  EXPECT_GE(waited, std::chrono::seconds(1));
  EXPECT_LT(waited, std::chrono::seconds(5));
  // The handler turns the error into an unset result, so its status shows only when the wait is
  // called directly. This spends the limit a second time.
  try {
    WaitForPage();
    ADD_FAILURE() << "no BrowserError";
  } catch (const BrowserError& error) {
    EXPECT_EQ(error.status(), E_ABORT);
  }
}

// The largest wait limit is as good as none: the page that completes after a few polls is read.
TEST_F(DocumentTest, TheLargestWaitLimitWaitsForThePage) {
  // As nanoseconds this many seconds would overflow a signed 64-bit count, hence the comparison in
  // seconds. The third busy read is free, so the wait sleeps just twice.
  test_support::ScopedEnvironmentVariable limit("LARKSPUR_WAIT_LIMIT", "9223372036854775807");
  browser->busy_answers = {VARIANT_TRUE, VARIANT_TRUE, VARIANT_FALSE};
  auto outcome = CallHandler(Lksp_GetURL, {});
  fake::ExpectCleanCall(outcome);
  EXPECT_EQ(outcome.kind, DataKind::kText);
}

TEST_F(DocumentTest, GetUrlWithoutABrowserSetsNothing) {
  SharedBrowser().reset();
  auto outcome = CallHandler(Lksp_GetURL, {});
  EXPECT_EQ(outcome.code, 0);
  EXPECT_EQ(outcome.kind, DataKind::kUnset);
}

TEST_F(DocumentTest, GetUrlIgnoresTheFrameChoice) {
  page->AddFrame(fake::Document::Make());
  fake::ChooseFrame("0");
  browser->location = u"http://127.0.0.1/top";
  EXPECT_EQ(CallHandler(Lksp_GetURL, {}).text, u"http://127.0.0.1/top");
}

TEST_F(DocumentTest, TargetFrameStoresTheTextWithoutTouchingTheBrowser) {
  const char16_t* texts[] = {u"2", u"menu", u""};
  for (const char16_t* text : texts) {
    auto outcome = CallHandler(Lksp_TargetFrame, {text});
    EXPECT_EQ(outcome.code, 0);
    EXPECT_EQ(outcome.kind, DataKind::kUnset);
    EXPECT_EQ(fake::Widen(FrameSelector().c_str()), text);
  }
  // An empty log also shows that the handler does not wait for the page, so a frame can be chosen
  // while one is still loading.
  EXPECT_TRUE(Calls().Log().empty());
}

TEST_F(DocumentTest, TargetFrameKeepsTheOldChoiceWhenTheHostFails) {
  // Round n makes the nth host call fail. If the handler makes four host calls, rounds 1 to 4 each
  // lose one and round 5 runs without a fault; its count of 4 is below n and ends the loop,
  // leaving the new choice "3" stored.
  for (uint64_t n = 1;; ++n) {
    fake::ChooseFrame("1");
    fake::HostCall call({u"3"});
    auto outcome = call.Run(Lksp_TargetFrame, 0, {n, FMX_ERROR_GENERAL});
    EXPECT_TRUE(outcome.code == 0 || outcome.code == FMX_ERROR_GENERAL);
    if (outcome.code != 0) {
      EXPECT_STREQ(FrameSelector().c_str(), "1") << n;
    }
    if (outcome.host_calls < n) break;
  }
  EXPECT_STREQ(FrameSelector().c_str(), "3");
}

TEST_F(DocumentTest, ResolveDocumentFollowsTheFrameChoice) {
  auto first = fake::Document::Make();
  auto second = fake::Document::Make();
  page->AddFrame(first);
  page->AddFrame(second);
  struct Case {
    const char* choice;
    IHTMLDocument2* expected;
  };
  const Case cases[] = {
      {"", page.get()},      {"1", second.get()},
      {"0", first.get()},    {"menu", first.get()},  // no leading digits: frame 0
      {"1st", second.get()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice);
    fake::ChooseFrame(c.choice);
    EXPECT_EQ(ResolveDocument<IHTMLDocument2>().get(), c.expected);
    // The two interfaces are separate bases of fake::Document, so their pointers to one object can
    // differ. The expected pointer goes down to the object and up to IHTMLDocument3 before the
    // addresses are compared.
    EXPECT_EQ(
        static_cast<void*>(ResolveDocument<IHTMLDocument3>().get()),
        static_cast<void*>(static_cast<IHTMLDocument3*>(static_cast<fake::Document*>(c.expected))));
  }
}

// The page's one frame is at position 0. "-1" has to keep its sign: read as 0 it would find that
// frame.
TEST_F(DocumentTest, ResolveDocumentFailsForAMissingFrame) {
  page->AddFrame(fake::Document::Make());
  const char* choices[] = {"1", "-1", "7"};
  for (const char* choice : choices) {
    SCOPED_TRACE(choice);
    fake::ChooseFrame(choice);
    EXPECT_THROW(ResolveDocument<IHTMLDocument3>(), BrowserError);
  }
}

TEST_F(DocumentTest, ResolveDocumentGivesEmptyForADocumentWithoutTheInterface) {
  page->answers_document3 = false;
  EXPECT_FALSE(ResolveDocument<IHTMLDocument3>());
  browser->document = fake::PlainObject::Make();
  EXPECT_FALSE(ResolveDocument<IHTMLDocument2>());
  browser->document.reset();
  EXPECT_FALSE(ResolveDocument<IHTMLDocument2>());
  // Another failure of the query is an error, not an empty answer.
  browser->SetDocument(page);
  Calls().FailAt("Document::QueryInterface", 1, E_UNEXPECTED);
  EXPECT_THROW(ResolveDocument<IHTMLDocument2>(), BrowserError);
}

// The empty function is the step that restores the scene between runs; Lksp_GetURL only reads, so
// there is nothing to restore.
TEST_F(DocumentTest, HostFaultsAreContained) {
  fake::ExpectHostFaultsContained(Lksp_GetURL, {}, [] {});
}

}  // namespace

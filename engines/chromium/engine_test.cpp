// The engine's objects over a scripted browser (the stub transport): how many round trips a walk
// over a collection takes, that every handle the engine took in the page is released again, and
// what the objects answer when the connection breaks, a reply errs or never comes, page text holds
// a lone surrogate, or events pour in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <thread>

#include "engines/chromium/browser_connection.h"
#include "engines/chromium/page_session.h"
#include "engines/chromium/screenshot.h"
#include "engines/chromium/stub_transport.h"
#include "engines/chromium/user_script.h"
#include "engines/chromium/window.h"
#include "platform/com/browser_interfaces.h"
#include "platform/com/com_ptr.h"
#include "platform/com/com_runtime.h"
#include "testing/support/test_support.h"

namespace engines::chromium {
namespace {

constexpr HRESULT kTimedOut = HRESULT_FROM_WIN32(1460);

// A page of `divs` div elements, as the engine's page helpers see it.
class FakeBrowser {
 public:
  explicit FakeBrowser(StubScript& script) {
    script.on_send = [this](const Json& message, StubScript& out) { Answer(message, out); };
  }

  int divs = 3;
  std::u16string text_of_div = u"";  // "" gives "<div>i</div>"
  // Faults for the next page helper of that name.
  std::string cut_on;     // the connection breaks
  std::string silent_on;  // no reply at all
  std::string error_on;   // an error reply: the document went away
  int storm_before = 0;   // that many events before each reply of a page helper
  bool navigate_on_click = false;
  bool drop_navigation = false;  // the browser refuses what the click asked for (a file: address)

  // Results given instead of the right ones, by method ("Runtime.callFunctionOn collect" for
  // one page helper).
  std::map<std::string, Json> malformed;

  std::map<std::string, int> helper_calls;  // by helper name (release not counted)
  std::set<int64_t> held;                   // handles the page holds for the engine
  std::vector<std::string> methods;         // every command, in order

 private:
  void Reply(const Json& message, Json result, StubScript& out) {
    Json reply = {{"id", message["id"]}, {"result", std::move(result)}};
    if (message.contains("sessionId")) reply["sessionId"] = message["sessionId"];
    out.Queue(reply);
  }
  void Event(const char* method, Json params, StubScript& out) {
    out.Queue({{"method", method}, {"params", std::move(params)}, {"sessionId", "S1"}});
  }

  int64_t HandleOfDiv(int div) {
    auto found = handle_of_div_.find(div);
    if (found != handle_of_div_.end() && held.count(found->second)) return found->second;
    const int64_t handle = next_handle_++;
    handle_of_div_[div] = handle;
    div_of_handle_[handle] = div;
    held.insert(handle);
    return handle;
  }

  void Answer(const Json& message, StubScript& out) {
    const std::string method = message["method"];
    methods.push_back(method);
    std::string key = method;
    if (method == "Runtime.callFunctionOn")
      key += " " + message["params"]["arguments"][0].value("value", std::string());
    if (malformed.count(key)) {
      Reply(message, malformed[key], out);
      return;
    }
    if (method == "Target.getTargets") {
      Reply(message,
            {{"targetInfos", {{{"targetId", "P1"}, {"type", "page"}, {"url", "about:blank"}}}}},
            out);
    } else if (method == "Target.attachToTarget") {
      const std::string target = message["params"]["targetId"];
      Reply(message, {{"sessionId", "S" + target.substr(1)}}, out);
    } else if (method == "Runtime.enable") {
      Event("Runtime.executionContextCreated",
            {{"context", {{"id", 7}, {"name", "larkspur"}, {"auxData", {{"frameId", "P1"}}}}}},
            out);
      Event("Runtime.executionContextCreated",
            {{"context", {{"id", 8}, {"auxData", {{"frameId", "P1"}, {"isDefault", true}}}}}}, out);
      Reply(message, Json::object(), out);
    } else if (method == "Page.getFrameTree") {
      Reply(message,
            {{"frameTree",
              {{"frame", {{"id", "P1"}, {"url", "http://fake/"}, {"mimeType", "text/html"}}}}}},
            out);
    } else if (method == "Target.createTarget") {
      Reply(message, {{"targetId", "P2"}}, out);
    } else if (method == "Page.createIsolatedWorld") {
      Reply(message, {{"executionContextId", 7}}, out);
    } else if (method == "Runtime.evaluate") {
      Reply(message, {{"result", {{"type", "string"}, {"value", "complete"}}}}, out);
    } else if (method == "Runtime.callFunctionOn") {
      Helper(message, out);
    } else if (method == "DOM.describeNode") {  // every element holds the same frame
      Reply(message, {{"node", {{"frameId", "F1"}}}}, out);
    } else {
      Reply(message, Json::object(), out);
    }
  }

  void Helper(const Json& message, StubScript& out) {
    const std::string op = message["params"]["arguments"][0]["value"];
    const Json& args = message["params"]["arguments"][1]["value"];
    if (op == "release") {
      for (int64_t handle : args[0]) held.erase(handle);
      return;
    }
    ++helper_calls[op];
    if (op == cut_on) {
      out.closed = true;
      return;
    }
    if (op == silent_on) return;
    if (op == error_on) {
      out.Queue(
          {{"id", message["id"]},
           {"error", {{"code", -32000}, {"message", "Cannot find context with specified id"}}},
           {"sessionId", "S1"}});
      return;
    }
    for (int i = 0; i < storm_before; ++i)
      Event("Runtime.consoleAPICalled", {{"type", "log"}, {"n", i}}, out);
    if (op == "element") {  // the element as a remote object
      Reply(message, {{"result", {{"type", "object"}, {"objectId", "O1"}}}}, out);
      return;
    }
    Json value = {{"g", generation_}};
    if (op == "collect" || op == "query") {  // every div, for a tag and for a selector
      Json handles = Json::array();
      std::string kinds;
      for (int i = 0; i < divs; ++i) {
        handles.push_back(HandleOfDiv(i));
        kinds += 'e';
      }
      value["h"] = handles;
      value["k"] = kinds;
      if (op == "collect" && args[3] == true)
        value["n"] = Json::array_t(static_cast<size_t>(divs), Json::array({nullptr, nullptr}));
    } else if (op == "read") {
      Json texts = Json::array();
      for (int64_t handle : args[1]) {
        texts.push_back(text_of_div.empty()
                            ? "<div>" + std::to_string(div_of_handle_[handle]) + "</div>"
                            : Wtf8FromUtf16(text_of_div));
      }
      value["v"] = texts;
    } else if (op == "document") {
      value["url"] = "http://fake/";
      value["title"] = "Fake";
    } else if (op == "click" && navigate_on_click) {
      // The page's handler set the address from a zero-delay timer, which ran before the reply.
      Event("Page.frameRequestedNavigation", {{"frameId", "P1"}, {"disposition", "currentTab"}},
            out);
      if (drop_navigation) {
        Event("Page.frameScheduledNavigation", {{"frameId", "P1"}, {"delay", 0}}, out);
        Event("Page.frameClearedScheduledNavigation", {{"frameId", "P1"}}, out);
      }
    }
    Reply(message, {{"result", {{"type", "object"}, {"value", value}}}}, out);
  }

  std::map<int, int64_t> handle_of_div_;
  std::map<int64_t, int> div_of_handle_;
  int64_t next_handle_ = 1;
  int64_t generation_ = 0;
};

class EngineTest : public ::testing::Test {
 protected:
  EngineTest() : script_(std::make_shared<StubScript>()), fake_(*script_) {}

  void SetUp() override {
    objects_at_start_ = LiveComObjects();
    browser_ = Browser::OnTransport(std::make_unique<StubTransport>(script_), true);
    ASSERT_TRUE(browser_);
    HRESULT status = S_OK;
    page_ = browser_->NewPage(&status);
    ASSERT_TRUE(page_) << std::hex << status;
    window_ = Window::Make(page_, 0x10);
  }

  void TearDown() override {
    window_.reset();
    page_.reset();
    browser_.reset();
    EXPECT_EQ(LiveComObjects(), objects_at_start_) << "COM objects were not released";
  }

  // The engine's answer for div i, read as Lksp_GetHTMLItem reads it: the document, the tag's
  // collection and the item anew each time. `status`: the first failure on the way, or S_OK.
  std::u16string OuterHtmlOfDiv(int32_t i, HRESULT* status = nullptr) {
    HRESULT failure = S_OK;
    const auto step = [&](HRESULT result) {
      if (SUCCEEDED(failure) && FAILED(result)) failure = result;
      return SUCCEEDED(failure);
    };
    ComPtr<IDispatch> document;
    ComPtr<IHTMLDocument3> html;
    ComPtr<IHTMLElementCollection> divs;
    ComPtr<IDispatch> item;
    ComPtr<IHTMLElement> element;
    BStr tag(u"div");
    BStr markup;
    if (step(window_->get_Document(document.put())) && step(document.As(&html)) &&
        step(html->getElementsByTagName(tag.get(), divs.put())) &&
        step(divs->item(*Variant::Int32(i).get(), OmittedArgumentValue(), item.put())) &&
        step(item.As(&element)))
      step(element->get_outerHTML(markup.put()));
    if (status) *status = failure;
    return markup.get() ? std::u16string(markup.get(), markup.length()) : std::u16string();
  }

  // The same through querySelectorAll ( "div" ), as Lksp_GetBySelector reads a match.
  std::u16string OuterHtmlOfMatch(int32_t i) {
    ComPtr<IDispatch> document;
    ComPtr<IDocumentSelector> selector;
    ComPtr<IHTMLDOMChildrenCollection> matches;
    ComPtr<IDispatch> item;
    ComPtr<IHTMLElement> element;
    BStr divs(u"div");
    BStr markup;
    if (window_->get_Document(document.put()) == S_OK && document.As(&selector) == S_OK &&
        selector->querySelectorAll(divs.get(), matches.put()) == S_OK &&
        matches->item(i, item.put()) == S_OK && item && item.As(&element) == S_OK)
      element->get_outerHTML(markup.put());
    return markup.get() ? std::u16string(markup.get(), markup.length()) : std::u16string();
  }

  static std::u16string DivMarkup(int i) {
    const std::string text = "<div>" + std::to_string(i) + "</div>";
    return std::u16string(text.begin(), text.end());
  }

  std::shared_ptr<StubScript> script_;
  FakeBrowser fake_;
  std::unique_ptr<Browser> browser_;
  std::shared_ptr<PageSession> page_;
  ComPtr<Window> window_;
  int64_t objects_at_start_ = 0;
};

// A walk over a tag's collection or over a selector's matches, one element a call as the
// functions read them: the list is asked for once while the page stays, and the markup in runs.
TEST_F(EngineTest, AWalkOverACollectionTakesAFewRoundTripsAndReleasesWhatItTook) {
  const struct {
    const char* helper;
    std::function<std::u16string(int32_t)> read;
  } walks[] = {
      {"collect", [this](int32_t i) { return OuterHtmlOfDiv(i); }},
      {"query", [this](int32_t i) { return OuterHtmlOfMatch(i); }},
  };
  fake_.divs = 1000;
  int generation = 0;
  for (const auto& walk : walks) {
    SCOPED_TRACE(walk.helper);
    fake_.helper_calls.clear();
    // Uncached, one element costs the list and one read.
    EXPECT_EQ(walk.read(0), u"<div>0</div>");
    EXPECT_EQ(fake_.helper_calls[walk.helper] + fake_.helper_calls["read"], 2);
    for (int32_t i = 1; i < 1000; ++i) ASSERT_EQ(walk.read(i), DivMarkup(i));
    // The list once, and its markup in runs that grow as the reader goes on.
    EXPECT_EQ(fake_.helper_calls[walk.helper], 1);
    EXPECT_LE(fake_.helper_calls["read"], 3);

    // The page changes: what was kept goes, and the next call gives the page its handles back.
    browser_->client().Pump();
    script_->Queue({{"method", "Runtime.bindingCalled"},
                    {"params",
                     {{"name", "__larkspurMutated"},
                      {"payload", std::to_string(++generation)},
                      {"executionContextId", 7}}},
                    {"sessionId", "S1"}});
    ComPtr<IDispatch> document;
    ASSERT_EQ(window_->get_Document(document.put()), S_OK);
    ComPtr<IHTMLDocument2> html;
    ASSERT_EQ(document.As(&html), S_OK);
    for (int call = 0; call < 2; ++call) {  // the first reads the report, the second sends
      BStr url;
      ASSERT_EQ(html->get_URL(url.put()), S_OK);
      EXPECT_EQ(std::u16string(url.get()), u"http://fake/");
    }
    EXPECT_TRUE(fake_.held.empty()) << fake_.held.size() << " handles still held in the page";
  }
}

// A script that fills a frame's fields reaches the frame in every function: the protocol is asked
// which frame the element holds once while the page stays, and again once the page changed.
TEST_F(EngineTest, AFrameIsAskedForOnceWhileThePageStays) {
  const auto reach_frame = [this] {
    ComPtr<IDispatch> document;
    ComPtr<IHTMLDocument2> html;
    ComPtr<IHTMLFramesCollection2> frames;
    Variant found;
    ASSERT_EQ(window_->get_Document(document.put()), S_OK);
    ASSERT_EQ(document.As(&html), S_OK);
    ASSERT_EQ(html->get_frames(frames.put()), S_OK);
    ASSERT_EQ(frames->item(Variant::Int32(0).get(), found.get()), S_OK);
    ASSERT_EQ(found.get()->vt, VT_DISPATCH);
  };
  const auto asked = [this] {
    return std::count(fake_.methods.begin(), fake_.methods.end(), "DOM.describeNode");
  };
  for (int i = 0; i < 3; ++i) reach_frame();
  EXPECT_EQ(asked(), 1);
  browser_->client().Pump();
  script_->Queue(
      {{"method", "Runtime.bindingCalled"},
       {"params", {{"name", "__larkspurMutated"}, {"payload", "1"}, {"executionContextId", 7}}},
       {"sessionId", "S1"}});
  // Events are read at most every half millisecond.
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  for (int i = 0; i < 2; ++i) reach_frame();
  EXPECT_EQ(asked(), 2);
}

// A script may make up a selector per loop pass: the last few queries are kept, not all of them.
TEST_F(EngineTest, OnlyTheLastQueriesAreKept) {
  ComPtr<IDispatch> document;
  ASSERT_EQ(window_->get_Document(document.put()), S_OK);
  ComPtr<IDocumentSelector> selector;
  ASSERT_EQ(document.As(&selector), S_OK);
  const auto query = [&](int n) {
    const std::u16string text = u"div:nth-child(" + std::u16string(1, char16_t(u'a' + n)) + u")";
    BStr selectors(text.c_str());
    ComPtr<IHTMLDOMChildrenCollection> matches;
    EXPECT_EQ(selector->querySelectorAll(selectors.get(), matches.put()), S_OK);
    return fake_.helper_calls["query"];
  };
  for (int n = 0; n < 17; ++n) query(n);
  EXPECT_EQ(fake_.helper_calls["query"], 17);
  EXPECT_EQ(query(16), 17);  // the newest is kept
  EXPECT_EQ(query(0), 18);   // the oldest was let go
}

TEST_F(EngineTest, ALoneSurrogateOfThePageArrivesAsThatUnit) {
  fake_.text_of_div =
      u"a\xD800"
      u"b";
  EXPECT_EQ(OuterHtmlOfDiv(1),
            u"a\xD800"
            u"b");
}

TEST_F(EngineTest, AnEventStormBeforeEachReplyChangesNothing) {
  fake_.storm_before = 20000;
  EXPECT_EQ(OuterHtmlOfDiv(2), u"<div>2</div>");
}

TEST_F(EngineTest, FailuresOfTheConnectionAreStatuses) {
  struct Case {
    const char* name;
    std::string FakeBrowser::*fault;
    HRESULT expected;
  };
  // A reply that never comes is a timeout; an error reply saying the document is gone makes the
  // objects of that document disconnected; a connection cut makes everything disconnected.
  const Case cases[] = {{"silent", &FakeBrowser::silent_on, kTimedOut},
                        {"gone", &FakeBrowser::error_on, RPC_E_DISCONNECTED},
                        {"cut", &FakeBrowser::cut_on, RPC_E_DISCONNECTED}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake_.*c.fault = "read";
    HRESULT status = S_OK;
    EXPECT_EQ(OuterHtmlOfDiv(0, &status), u"");
    EXPECT_EQ(status, c.expected);
    fake_.*c.fault = "";
  }
  VARIANT_BOOL busy = VARIANT_TRUE;
  EXPECT_EQ(window_->get_Busy(&busy), RPC_E_DISCONNECTED);
  EXPECT_EQ(busy, VARIANT_FALSE);
  // The page stuck in its own script was told to stop.
  EXPECT_EQ(std::count(fake_.methods.begin(), fake_.methods.end(), "Runtime.terminateExecution"),
            1);
}

// Busy from the click on, unless the browser refused the navigation before it started: then no
// load follows, and a page that waited for one would wait out the wait limit.
TEST_F(EngineTest, AClickThatNavigatesIsBusyBeforeItReturnsUnlessTheBrowserRefusedIt) {
  for (const bool refused : {true, false}) {
    SCOPED_TRACE(refused ? "refused" : "started");
    fake_.navigate_on_click = true;
    fake_.drop_navigation = refused;
    ComPtr<IDispatch> document;
    ASSERT_EQ(window_->get_Document(document.put()), S_OK);
    ComPtr<IHTMLDocument3> html;
    ASSERT_EQ(document.As(&html), S_OK);
    ComPtr<IHTMLElementCollection> divs;
    BStr tag(u"div");
    ASSERT_EQ(html->getElementsByTagName(tag.get(), divs.put()), S_OK);
    ComPtr<IDispatch> item;
    ASSERT_EQ(divs->item(*Variant::Int32(0).get(), OmittedArgumentValue(), item.put()), S_OK);
    ComPtr<IHTMLElement> element;
    ASSERT_EQ(item.As(&element), S_OK);
    ASSERT_EQ(element->click(), S_OK);
    VARIANT_BOOL busy = VARIANT_FALSE;
    ASSERT_EQ(window_->get_Busy(&busy), S_OK);
    EXPECT_EQ(busy, refused ? VARIANT_FALSE : VARIANT_TRUE);
  }
}

// Debug lines written while it lives, read back.
class DebugLog {
 public:
  DebugLog()
      : path_(std::filesystem::temp_directory_path() /
              ("larkspur-engine-test-" + std::to_string(getpid()) + ".log")),
        log_("LARKSPUR_DEBUG_LOG", path_.string()) {
    std::filesystem::remove(path_);
  }
  ~DebugLog() { std::filesystem::remove(path_); }
  std::string Take() {
    std::ifstream in(path_);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path_);
    return text;
  }

 private:
  std::filesystem::path path_;
  test_support::ScopedEnvironmentVariable log_;
};

// Whatever answers at a DevTools address may leave out what the engine reads or give it another
// type: each such reply fails its call, with a debug line naming the method, and nothing reads
// past the message (the ASan build checks that).
TEST_F(EngineTest, AMalformedReplyFailsItsCallWithADebugLine) {
  const auto new_page = [this] {
    HRESULT status = S_OK;
    std::shared_ptr<PageSession> page = browser_->NewPage(&status);
    if (page) {
      ComPtr<Window> window = Window::Make(page, 0x11);
      BStr url;
      status = window->get_LocationURL(url.put());
      page->Close();
    }
    return status;
  };
  const auto script = [this] {
    Variant result;
    return RunUserScript(page_, page_->target_id(), "1 + 1", result.get());
  };
  const auto outer_html = [this] {
    HRESULT status = S_OK;
    OuterHtmlOfDiv(0, &status);
    return status;
  };
  const auto first_match = [this] {
    ComPtr<IDispatch> document;
    ComPtr<IDocumentSelector> selector;
    HRESULT status = window_->get_Document(document.put());
    if (SUCCEEDED(status)) status = document.As(&selector);
    BStr divs(u"div");
    ComPtr<IHTMLElement> match;
    if (SUCCEEDED(status)) status = selector->querySelector(divs.get(), match.put());
    return status;
  };
  const auto frame = [this] {
    ComPtr<IDispatch> document;
    ComPtr<IHTMLDocument2> html;
    ComPtr<IHTMLFramesCollection2> frames;
    HRESULT status = window_->get_Document(document.put());
    if (SUCCEEDED(status)) status = document.As(&html);
    if (SUCCEEDED(status)) status = html->get_frames(frames.put());
    Variant found;
    if (SUCCEEDED(status)) status = frames->item(Variant::Int32(0).get(), found.get());
    return status;
  };
  const auto go_back = [this] { return window_->GoBack(); };
  const auto picture = [this] {
    return SavePagePicture(page_, std::filesystem::temp_directory_path() / "larkspur-no.png",
                           false);
  };
  const auto new_world = [this, outer_html] {
    script_->Queue({{"method", "Runtime.executionContextsCleared"},
                    {"params", Json::object()},
                    {"sessionId", "S1"}});
    browser_->client().Pump();
    return outer_html();
  };
  const auto helper = [](Json value) { return Json{{"result", {{"value", std::move(value)}}}}; };
  const struct {
    const char* method;
    Json result;
    std::function<HRESULT()> call;
    HRESULT expected;
  } cases[] = {
      {"Target.createTarget", Json::object(), new_page, E_FAIL},
      {"Target.createTarget", {{"targetId", 5}}, new_page, E_FAIL},
      {"Target.attachToTarget", Json::object(), new_page, E_FAIL},
      {"Page.getFrameTree", Json::object(), new_page, S_OK},
      {"Page.getFrameTree", {{"frameTree", {{"frame", 3}}}}, new_page, S_OK},
      {"Runtime.evaluate", Json::object(), script, E_FAIL},
      {"Runtime.evaluate", {{"result", 7}}, script, E_FAIL},
      {"Runtime.callFunctionOn collect", Json::object(), outer_html, E_FAIL},
      {"Runtime.callFunctionOn collect", helper({{"h", {1, 2}}, {"k", "e"}}), outer_html, E_FAIL},
      {"Runtime.callFunctionOn collect", helper({{"h", {"x"}}, {"k", "e"}}), outer_html, E_FAIL},
      {"Runtime.callFunctionOn collect", helper({{"h", {1}}, {"k", "e"}, {"n", Json::array()}}),
       frame, E_FAIL},
      {"Runtime.callFunctionOn collect",
       helper({{"h", {1}}, {"k", "e"}, {"n", Json::array({Json::array()})}}), frame, E_FAIL},
      {"Runtime.callFunctionOn element", Json::object(), frame, E_FAIL},
      {"Runtime.callFunctionOn read", helper({{"v", Json::array()}}), outer_html, E_FAIL},
      {"Runtime.callFunctionOn read", helper({{"v", {1}}}), outer_html, E_FAIL},
      {"Runtime.callFunctionOn read", helper(5), outer_html, E_FAIL},
      {"Runtime.callFunctionOn query", helper(Json::object()), first_match, E_FAIL},
      {"Page.getNavigationHistory", Json::object(), go_back, E_FAIL},
      {"Page.getNavigationHistory", 5, go_back, E_FAIL},
      {"Page.getNavigationHistory", nullptr, go_back, E_FAIL},
      {"Page.getNavigationHistory",
       {{"entries", {{{"id", "x"}}, Json::object()}}, {"currentIndex", 1}},
       go_back,
       E_FAIL},
      {"Page.captureScreenshot", {{"data", 1}}, picture, E_FAIL},
      {"Page.createIsolatedWorld", Json::object(), new_world, E_FAIL},
  };
  DebugLog log;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " answered " + c.result.dump());
    fake_.malformed = {{c.method, c.result}};
    EXPECT_EQ(c.call(), c.expected);
    const std::string method = std::string(c.method).substr(0, std::string(c.method).find(' '));
    EXPECT_NE(log.Take().find("answer to " + method), std::string::npos);
  }
  // Right answers again: the window works as before.
  fake_.malformed.clear();
  EXPECT_EQ(OuterHtmlOfDiv(1), u"<div>1</div>");
}

// The same for events: one without the fields it should have changes nothing.
TEST_F(EngineTest, AnEventWithoutItsFieldsChangesNothing) {
  const struct {
    const char* method;
    Json params;
  } events[] = {
      {"Target.targetCreated", Json::object()},
      {"Target.targetCreated", {{"targetInfo", 1}}},
      {"Target.targetCreated", {{"targetInfo", {{"type", "page"}}}}},
      {"Target.targetInfoChanged", Json::object()},
      {"Target.targetDestroyed", {{"targetId", 1}}},
      {"Target.detachedFromTarget", Json::object()},
      {"Target.attachedToTarget", Json::object()},
      {"Target.attachedToTarget", {{"sessionId", "S9"}}},
      {"Target.attachedToTarget", {{"sessionId", "S9"}, {"targetInfo", {{"type", "iframe"}}}}},
      {"Page.frameNavigated", Json::object()},
      {"Page.frameNavigated", {{"frame", 5}}},
      {"Page.frameStartedLoading", Json::object()},
      {"Page.frameStartedNavigating", {{"frameId", 2}}},
      {"Page.frameRequestedNavigation", {{"disposition", "currentTab"}}},
      {"Page.frameAttached", Json::object()},
      {"Page.javascriptDialogOpening", Json::object()},
      {"Runtime.executionContextCreated", Json::object()},
      {"Runtime.executionContextCreated", {{"context", {{"auxData", 3}}}}},
      {"Runtime.executionContextCreated", {{"context", {{"id", "7"}, {"name", "larkspur"}}}}},
      {"Runtime.executionContextDestroyed", {{"executionContextId", "7"}}},
      {"Runtime.bindingCalled", {{"name", "__larkspurMutated"}}},
      {"Page.loadEventFired", 5},
  };
  for (const auto& event : events) {
    SCOPED_TRACE(std::string(event.method) + " " + event.params.dump());
    for (const char* session : {"", "S1"}) {
      Json message = {{"method", event.method}, {"params", event.params}};
      if (*session) message["sessionId"] = session;
      script_->Queue(message);
    }
    browser_->client().Pump();
    EXPECT_EQ(OuterHtmlOfDiv(0), u"<div>0</div>");
    VARIANT_BOOL busy = VARIANT_TRUE;
    EXPECT_EQ(window_->get_Busy(&busy), S_OK);
    EXPECT_EQ(busy, VARIANT_FALSE);
  }
  EXPECT_EQ(browser_->PageTargets(), std::vector<std::string>{"P1"});
}

// A browser that lists its pages in no list cannot be driven.
TEST(EngineStartTest, ABrowserWithoutAListOfPagesIsRefused) {
  for (const Json& result : {Json::object(), Json{{"targetInfos", 5}}}) {
    auto script = std::make_shared<StubScript>();
    script->on_send = [&](const Json& message, StubScript& out) {
      out.Queue({{"id", message["id"]},
                 {"result", message["method"] == "Target.getTargets" ? result : Json::object()}});
    };
    EXPECT_FALSE(Browser::OnTransport(std::make_unique<StubTransport>(script), true));
  }
}

}  // namespace
}  // namespace engines::chromium

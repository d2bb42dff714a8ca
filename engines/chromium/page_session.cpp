/*
 * Runs the life of one page's protocol session: set-up, first state, event dispatch, a watch on a
 * stuck script, and the end. Start posts its commands without waiting, and the reply handlers fill
 * in the frame and ready state later, when messages are pumped. OnEvent sorts each event by its
 * domain to the handler for it. The handlers hold the page weakly, so a late reply to a destroyed
 * page does nothing. MarkGone is the common end for a close, a crash and a detach, after which
 * events are ignored.
 */
#include "engines/chromium/page_session.h"

#include <algorithm>

#include "engines/chromium/authentication.h"
#include "engines/chromium/browser_connection.h"
#include "engines/chromium/document_state.h"
#include "engines/chromium/page_script.h"
#include "engines/chromium/protocol_fields.h"
#include "platform/system/settings.h"
#include "platform/system/win32.h"

namespace engines::chromium {
namespace {

// How long a page may stay busy before its main thread is asked whether it still answers.
constexpr auto kQuietBeforeQuestion = std::chrono::milliseconds(500);

}  // namespace

// Prepares a session, be it the page's own or that of a frame in another process. Nothing waits
// for the replies, so callers post this before Runtime.runIfWaitingForDebugger to have it in place
// when the target starts to run.
void PageSession::PostSessionSetUp(DevToolsClient& client, const std::string& session) {
  client.Post("Page.enable", Json::object(), session);
  client.Post("Runtime.enable", Json::object(), session);
  // runImmediately also installs the helpers in a document that is already open, not just in those
  // to come.
  client.Post("Page.addScriptToEvaluateOnNewDocument",
              {{"source", kPageScript}, {"worldName", kWorldName}, {"runImmediately", true}},
              session);
  // The binding is limited to the world of that name, so scripts in the page's own world do not
  // get the function.
  client.Post("Runtime.addBinding",
              {{"name", kMutationBinding}, {"executionContextName", kWorldName}}, session);
  // The browser holds every worker a page starts until the auto-attach lets it go, whether the
  // filter names it or not: workers are attached too, only to be resumed and let go.
  client.Post("Target.setAutoAttach",
              {{"autoAttach", true},
               {"waitForDebuggerOnStart", true},
               {"flatten", true},
               {"filter", Json::array({{{"type", "iframe"}},
                                       {{"type", "worker"}},
                                       {{"type", "shared_worker"}},
                                       {{"type", "service_worker"}}})}},
              session);
  PostAuthenticationSetUp(client, session);
}

void PageSession::DebugLine(const std::string& line) {
  OutputDebugStringA(("Larkspur: chromium: " + line + "\n").c_str());
}

// After a failed load the frame's own url is that of the error page, so the address that could not
// be reached is shown instead. Otherwise the fragment, which the protocol keeps apart, is put
// back: "x/p" and "#top" give "x/p#top".
std::string PageSession::AddressShown(const Json& frame) {
  const std::string unreachable = Text(frame, "unreachableUrl");
  return unreachable.empty() ? Text(frame, "url") + Text(frame, "urlFragment") : unreachable;
}

// The main frame's id is the target's id. Its entry is made here so that lookups by `target_id_`
// find a frame and session before the first event arrives.
PageSession::PageSession(Browser* browser, std::string target_id, std::string session_id)
    : browser_(browser), target_id_(std::move(target_id)), session_id_(std::move(session_id)) {
  FrameInfo main;
  main.id = target_id_;
  main.session_id = session_id_;
  main.mime_type = "text/html";
  frames_[target_id_] = main;
}

PageSession::~PageSession() = default;

HRESULT PageSession::Start() {
  DevToolsClient& client = browser_->client();
  PostSessionSetUp(client, session_id_);
  // The viewport of LARKSPUR_VIEWPORT; a page of the user's own browser keeps its window's unless
  // the setting asks for one.
  if (browser_->launched() || settings::IsSet(settings::kViewport)) {
    const settings::Viewport viewport = settings::PageViewport();
    client.Post("Emulation.setDeviceMetricsOverride",
                {{"width", viewport.width},
                 {"height", viewport.height},
                 {"screenWidth", viewport.width},
                 {"screenHeight", viewport.height},
                 {"deviceScaleFactor", 1},
                 {"mobile", false}},
                session_id_);
  }
  // The page as it is now: its main frame, and how far its document has loaded. Nothing waits
  // for the answers (a new page's renderer may still be starting): the page counts as busy until
  // they are in, and a navigation asked for meanwhile is sent behind them.
  std::weak_ptr<PageSession> self = weak_from_this();
  // Must equal the number of posts below whose handlers count it down. Each handler does so before
  // any early return, failed replies included; otherwise the page would count as busy for good.
  initial_answers_ = 2;
  client.Post("Page.getFrameTree", Json::object(), session_id_, [self](const CallResult& tree) {
    std::shared_ptr<PageSession> page = self.lock();
    if (!page) return;
    --page->initial_answers_;
    // A committed loader means that SetNavigated has already recorded a newer main document, and
    // this older answer must not overwrite it.
    if (!tree.ok() || !page->committed_loader_.empty()) return;  // a newer document is there
    const Json& main = Member(Member(tree.result, "frameTree"), "frame");
    if (!main.is_object()) {
      Malformed("Page.getFrameTree", "frameTree.frame");
      return;
    }
    FrameInfo& frame = page->frames_[page->target_id_];
    frame.url = AddressShown(main);
    frame.name = Text(main, "name");
    frame.mime_type = Text(main, "mimeType");
  });
  client.Post("Runtime.evaluate", {{"expression", "document.readyState"}, {"returnByValue", true}},
              session_id_, [self](const CallResult& state) {
                std::shared_ptr<PageSession> page = self.lock();
                if (!page) return;
                --page->initial_answers_;
                if (!state.ok() || !page->committed_loader_.empty()) return;
                const std::string ready = Text(Member(state.result, "result"), "value");
                // Any other value, an empty one included, counts as complete, so that an
                // unexpected answer does not leave the page loading.
                page->document_state_ = ready == "loading"       ? READYSTATE_LOADING
                                        : ready == "interactive" ? READYSTATE_INTERACTIVE
                                                                 : READYSTATE_COMPLETE;
              });
  // Comes after the set-up and the viewport, so that a page held at its start runs with both
  // already requested.
  client.Post("Runtime.runIfWaitingForDebugger", Json::object(), session_id_);
  return client.connected() ? S_OK : RPC_E_DISCONNECTED;
}

// `browser_` is null after Detach, and pumping is then a no-op.
void PageSession::Pump() {
  if (browser_) browser_->Pump();
}

// A small state machine without a timer: it moves on only when Busy or ReadyState is called. After
// 500 ms of waiting it asks the page to evaluate "0"; an answer restarts the quiet period, and
// silence up to the limit stops the running script.
void PageSession::WatchMainThread(bool waiting) {
  const Clock::time_point now = Clock::now();
  if (!waiting || !alive()) {
    waiting_since_ = {};
    return;
  }
  if (waiting_since_ == Clock::time_point{}) waiting_since_ = now;
  // While a question is out no second one is sent. The limit is a third of the command timeout but
  // at least one second: 30 s gives 10 s, and 2 s gives 1 s.
  if (question_out_) {
    // The thread answers every question it is asked unless a script holds it.
    const auto limit =
        std::max<std::chrono::milliseconds>(std::chrono::seconds(1), CommandTimeout() / 3);
    if (now - question_sent_ < limit) return;
    // The question is given up and the quiet period starts anew, so a page that stays busy is
    // asked again after another 500 ms.
    question_out_ = false;
    waiting_since_ = now;
    browser_->client().Post("Runtime.terminateExecution", Json::object(), session_id_);
    DebugLine("the page's script held its thread for " +
              std::to_string(std::chrono::duration_cast<std::chrono::seconds>(limit).count()) +
              " s without end: it was stopped");
    return;
  }
  if (now - waiting_since_ < kQuietBeforeQuestion) return;
  question_out_ = true;
  question_sent_ = now;
  std::weak_ptr<PageSession> self = weak_from_this();
  // The value does not matter: a reply of any kind, even an error, clears the question.
  browser_->client().Post("Runtime.evaluate", {{"expression", "0"}, {"returnByValue", true}},
                          session_id_, [self](const CallResult&) {
                            std::shared_ptr<PageSession> page = self.lock();
                            if (!page) return;
                            page->question_out_ = false;
                            page->waiting_since_ = Clock::now();
                          });
}

// Repeats the authentication set-up for sessions that are already running, the page's own and
// those of its separate frames; sessions attached later get it through PostSessionSetUp.
void PageSession::AnswerAuthentication() {
  if (!alive()) return;
  PostAuthenticationSetUp(browser_->client(), session_id_);
  for (const std::string& session : frame_sessions_)
    PostAuthenticationSetUp(browser_->client(), session);
}

HRESULT PageSession::BringToFront() {
  if (!alive()) return RPC_E_DISCONNECTED;
  CallResult shown =
      browser_->client().Call("Page.bringToFront", Json::object(), session_id_, CommandTimeout());
  // Only a lost connection is reported; a refusal or a timeout still gives S_OK.
  return shown.status == CallStatus::kDisconnected ? RPC_E_DISCONNECTED : S_OK;
}

HRESULT PageSession::Close() {
  if (!alive()) return RPC_E_DISCONNECTED;
  CallResult closed = browser_->client().Call("Target.closeTarget", {{"targetId", target_id_}}, "",
                                              CommandTimeout());
  // The page is forgotten and marked gone whatever the browser answered. `browser_` is tested
  // again after the call because Detach sets it to null.
  if (browser_) browser_->ForgetPage(target_id_);
  MarkGone();
  return closed.status == CallStatus::kDisconnected ? RPC_E_DISCONNECTED : S_OK;
}

// May be called repeatedly; only the first call acts. Documents are marked before the map drops
// them, so that holders of a shared pointer learn that their document is dead.
void PageSession::MarkGone() {
  if (gone_) return;
  gone_ = true;
  for (auto& [key, document] : documents_) document->MarkGone();
  documents_.clear();
}

// Cuts the link to the browser, which the page does not own. The documents are marked gone first,
// and the pointer is cleared last.
void PageSession::Detach() {
  MarkGone();
  browser_ = nullptr;
}

// Events that arrive after the end are dropped here, so the handlers below can rely on a page that
// has not been marked gone.
void PageSession::OnEvent(const Event& event) {
  if (gone_) return;
  const std::string& method = event.method;
  if (method.rfind("Page.", 0) == 0) {
    OnPageEvent(event);
  } else if (method.rfind("Runtime.", 0) == 0) {
    OnRuntimeEvent(event);
  } else if (method.rfind("Fetch.", 0) == 0) {
    OnFetchEvent(browser_->client(), event);
  } else if (method == "Target.attachedToTarget") {
    OnFrameAttached(event);
  } else if (method == "Target.detachedFromTarget") {
    // Only sessions taken in by OnFrameAttached are in the set; a worker's detach erases nothing
    // and needs no clean-up. The frame's entry in `frames_` is left alone.
    const std::string session = Text(event.params, "sessionId");
    if (frame_sessions_.erase(session)) {
      browser_->ForgetSession(session);
      browser_->client().AbandonSession(session);
    }
  } else if (method == "Inspector.targetCrashed" && event.session_id == session_id_) {
    // The session test in the condition matters: a crash in a separate frame's session does not
    // end the whole page.
    DebugLine("the page crashed");
    MarkGone();
  } else if (method == "Inspector.detached" && event.session_id == session_id_) {
    MarkGone();
  }
}

}  // namespace engines::chromium

#include "engines/chromium/page_session.h"

#include <algorithm>

#include "engines/chromium/authentication.h"
#include "engines/chromium/browser_connection.h"
#include "engines/chromium/document_state.h"
#include "engines/chromium/page_script.h"
#include "engines/chromium/protocol_fields.h"
#include "platform/system/settings.h"
#include "platform/system/win32.h"

namespace chromium {
namespace {

// The address a frame shows: the one asked for when its load failed (the browser's error page
// has an address of its own, which no script asked for), as the embedded engine answers too.
std::string AddressShown(const Json& frame) {
  const std::string unreachable = Text(frame, "unreachableUrl");
  return unreachable.empty() ? Text(frame, "url") + Text(frame, "urlFragment") : unreachable;
}

// How long Busy waits for a load in progress to end before it answers.
constexpr auto kBusySettle = std::chrono::milliseconds(100);
// How long a page may stay busy before its main thread is asked whether it still answers.
constexpr auto kQuietBeforeQuestion = std::chrono::milliseconds(500);

void DebugLine(const std::string& line) {
  OutputDebugStringA(("Larkspur: chromium: " + line + "\n").c_str());
}

// A failed load's reason as the network stack names it, with the certificate failures said in
// the words the embedded engine uses too.
std::string NamedFailure(const std::string& error_text) {
  if (error_text.find("ERR_CERT_AUTHORITY_INVALID") != std::string::npos)
    return "certificate refused (unknown issuer): " + error_text;
  if (error_text.find("ERR_CERT_DATE_INVALID") != std::string::npos)
    return "certificate refused (expired): " + error_text;
  if (error_text.find("ERR_CERT_COMMON_NAME_INVALID") != std::string::npos)
    return "certificate refused (wrong host): " + error_text;
  if (error_text.find("ERR_CERT_") != std::string::npos)
    return "certificate refused (invalid): " + error_text;
  return error_text;
}

// What every session of a page (its own, and those of frames of other sites) is set up with:
// page and runtime events, the helpers in every new document, the binding through which they
// report mutations, and frames of other sites attached as sessions of their own.
void PostSessionSetUp(DevToolsClient& client, const std::string& session) {
  client.Post("Page.enable", Json::object(), session);
  client.Post("Runtime.enable", Json::object(), session);
  client.Post("Page.addScriptToEvaluateOnNewDocument",
              {{"source", kPageScript}, {"worldName", kWorldName}, {"runImmediately", true}},
              session);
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

}  // namespace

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
  if (browser_->launched() || !settings::Text("LARKSPUR_VIEWPORT", "").empty()) {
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
  initial_answers_ = 2;
  client.Post("Page.getFrameTree", Json::object(), session_id_, [self](const CallResult& tree) {
    std::shared_ptr<PageSession> page = self.lock();
    if (!page) return;
    --page->initial_answers_;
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
                page->document_state_ = ready == "loading"       ? READYSTATE_LOADING
                                        : ready == "interactive" ? READYSTATE_INTERACTIVE
                                                                 : READYSTATE_COMPLETE;
              });
  client.Post("Runtime.runIfWaitingForDebugger", Json::object(), session_id_);
  return client.connected() ? S_OK : RPC_E_DISCONNECTED;
}

void PageSession::Pump() {
  if (browser_) browser_->Pump();
}

bool PageSession::BusyNow() const {
  return initial_answers_ > 0 || navigate_pending_ || awaiting_history_document_ ||
         !loading_.empty() || !requested_.empty();
}

void PageSession::WatchMainThread(bool waiting) {
  const Clock::time_point now = Clock::now();
  if (!waiting || !alive()) {
    waiting_since_ = {};
    return;
  }
  if (waiting_since_ == Clock::time_point{}) waiting_since_ = now;
  if (question_out_) {
    // The thread answers every question it is asked unless a script holds it.
    const auto limit =
        std::max<std::chrono::milliseconds>(std::chrono::seconds(1), CommandTimeout() / 3);
    if (now - question_sent_ < limit) return;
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
  browser_->client().Post("Runtime.evaluate", {{"expression", "0"}, {"returnByValue", true}},
                          session_id_, [self](const CallResult&) {
                            std::shared_ptr<PageSession> page = self.lock();
                            if (!page) return;
                            page->question_out_ = false;
                            page->waiting_since_ = Clock::now();
                          });
}

bool PageSession::Busy() {
  Pump();
  WatchMainThread(alive() && BusyNow());
  if (!BusyNow() || !alive()) return false;
  // Most loads end soon after they start: a caller that polls is told so without sleeping a
  // whole poll interval first.
  browser_->client().WaitUntil([this] { return !alive() || !BusyNow(); },
                               Clock::now() + kBusySettle);
  return alive() && BusyNow();
}

READYSTATE PageSession::ReadyState() {
  Pump();
  WatchMainThread(alive() && (BusyNow() || document_state_ != READYSTATE_COMPLETE));
  if (navigate_pending_ || initial_answers_ > 0 || awaiting_history_document_)
    return READYSTATE_LOADING;
  return document_state_;
}

void PageSession::AwaitFirstState() {
  if (initial_answers_ == 0 || !alive()) return;
  browser_->client().WaitUntil([this] { return initial_answers_ == 0 || !alive(); },
                               Clock::now() + CommandTimeout());
}

std::string PageSession::Url() {
  Pump();
  AwaitFirstState();
  return frames_[target_id_].url;
}

const FrameInfo* PageSession::Frame(const std::string& frame_id) const {
  auto found = frames_.find(frame_id);
  return found == frames_.end() ? nullptr : &found->second;
}

bool PageSession::NavigationInFlight() const {
  if (navigate_pending_ || requested_.count(target_id_)) return true;
  return loading_.count(target_id_) && !started_loader_.empty() &&
         started_loader_ != committed_loader_;
}

void PageSession::AwaitStartedNavigation() {
  // A server that does not answer holds it only so long.
  // The caller's own navigation (Lksp_Navigate to a page that never answers) is no action's:
  // what comes next replaces it at once.
  if (!alive() || !NavigationInFlight() || caller_navigation_) return;
  const long seconds = std::max(1L, settings::Number("LARKSPUR_LOAD_TIMEOUT", 60));
  browser_->client().WaitUntil([this] { return !alive() || !NavigationInFlight(); },
                               Clock::now() + std::chrono::seconds(seconds));
}

HRESULT PageSession::Navigate(const std::string& url) {
  if (!alive()) return RPC_E_DISCONNECTED;
  // A navigation an action started (a submission) is let through to its answer first, as a
  // script that goes on to another page means it to be: the answer is then in the history and
  // the server saw the request.
  AwaitStartedNavigation();
  if (!alive()) return RPC_E_DISCONNECTED;
  ExpectLoad();
  std::weak_ptr<PageSession> self = weak_from_this();
  const bool sent = browser_->client().Post(
      "Page.navigate", {{"url", url}}, session_id_, [self, url](const CallResult& reply) {
        std::shared_ptr<PageSession> page = self.lock();
        if (!page) return;
        page->navigate_answered_ = true;
        page->navigate_error_ = reply.ok() ? Text(reply.result, "errorText") : std::string();
        if (!reply.ok()) {
          // No load starts (an address the browser refuses): nothing more to wait for.
          page->navigate_pending_ = false;
          if (reply.status == CallStatus::kError)
            DebugLine("cannot load " + url + ": " + reply.error_message);
          return;
        }
        const std::string failure = reply.result.value("errorText", std::string());
        if (!failure.empty()) DebugLine("cannot load " + url + ": " + NamedFailure(failure));
        if (failure.empty() && settings::Insecure() && url.rfind("https:", 0) == 0)
          DebugLine(url + ": certificates are accepted unverified (LARKSPUR_INSECURE)");
        if (Flag(reply.result, "isDownload"))
          DebugLine("the page at " + url +
                    " is a download, which is refused (use Lksp_URLDownloadToFile)");
        if (!reply.result.contains("loaderId")) page->navigate_pending_ = false;  // same document
      });
  if (!sent) {
    navigate_pending_ = false;
    return RPC_E_DISCONNECTED;
  }
  return S_OK;
}

void PageSession::AnswerAuthentication() {
  if (!alive()) return;
  PostAuthenticationSetUp(browser_->client(), session_id_);
  for (const std::string& session : frame_sessions_)
    PostAuthenticationSetUp(browser_->client(), session);
}

void PageSession::ExpectLoad() {
  caller_navigation_ = true;
  navigate_pending_ = true;
  navigate_answered_ = false;
  load_started_ = false;
  navigate_error_.clear();
}

DevToolsClient::ReplyHandler PageSession::LoadAnswered() {
  std::weak_ptr<PageSession> self = weak_from_this();
  return [self](const CallResult& reply) {
    std::shared_ptr<PageSession> page = self.lock();
    if (!page) return;
    page->navigate_answered_ = true;
    // The browser starts the load before it answers; one that has not started will not.
    if (!reply.ok() || !page->load_started_) page->navigate_pending_ = false;
  };
}

HRESULT PageSession::GoInHistory(int step) {
  if (!alive()) return RPC_E_DISCONNECTED;
  CallResult history = browser_->client().Call("Page.getNavigationHistory", Json::object(),
                                               session_id_, CommandTimeout());
  if (!history.ok())
    return history.status == CallStatus::kDisconnected ? RPC_E_DISCONNECTED : E_FAIL;
  const Json& entries = Member(history.result, "entries");
  const std::optional<int64_t> current = Integer(history.result, "currentIndex");
  if (!entries.is_array() || !current)
    return Malformed("Page.getNavigationHistory", "entries and currentIndex");
  const int64_t wanted = *current + step;
  if (wanted < 0 || wanted >= static_cast<int64_t>(entries.size())) return S_FALSE;
  const std::optional<int64_t> entry = Integer(entries[static_cast<size_t>(wanted)], "id");
  if (!entry) return Malformed("Page.getNavigationHistory", "entries[].id");
  // The blank page a new window starts with is no page of its history.
  if (wanted == 0 && step < 0 && Text(entries[0], "url") == "about:blank") return S_FALSE;
  ExpectLoad();
  // A history entry comes back from the back-forward cache or the HTTP cache; a POST's answer
  // that is in neither shows an error page rather than being posted again.
  browser_->client().Post("Page.navigateToHistoryEntry", {{"entryId", *entry}}, session_id_,
                          LoadAnswered());
  return S_OK;
}

HRESULT PageSession::Reload() {
  if (!alive()) return RPC_E_DISCONNECTED;
  // The answer to a form is shown again from the history (the cache) rather than reloaded,
  // which would send the form again.
  CallResult history = browser_->client().Call("Page.getNavigationHistory", Json::object(),
                                               session_id_, CommandTimeout());
  if (!history.ok())
    return history.status == CallStatus::kDisconnected ? RPC_E_DISCONNECTED : E_FAIL;
  const Json& entries = Member(history.result, "entries");
  const int64_t current = Integer(history.result, "currentIndex").value_or(-1);
  const bool form_answer =
      entries.is_array() && current >= 0 && current < static_cast<int64_t>(entries.size()) &&
      Text(entries[static_cast<size_t>(current)], "transitionType") == "form_submit";
  if (form_answer) return S_OK;  // it stays as it was shown
  ExpectLoad();
  browser_->client().Post("Page.reload", Json::object(), session_id_, LoadAnswered());
  return S_OK;
}

HRESULT PageSession::BringToFront() {
  if (!alive()) return RPC_E_DISCONNECTED;
  CallResult shown =
      browser_->client().Call("Page.bringToFront", Json::object(), session_id_, CommandTimeout());
  return shown.status == CallStatus::kDisconnected ? RPC_E_DISCONNECTED : S_OK;
}

HRESULT PageSession::Close() {
  if (!alive()) return RPC_E_DISCONNECTED;
  CallResult closed = browser_->client().Call("Target.closeTarget", {{"targetId", target_id_}}, "",
                                              CommandTimeout());
  if (browser_) browser_->ForgetPage(target_id_);
  MarkGone();
  return closed.status == CallStatus::kDisconnected ? RPC_E_DISCONNECTED : S_OK;
}

std::shared_ptr<DocumentState> PageSession::Document(const std::string& frame_id, HRESULT* status) {
  *status = S_OK;
  Pump();
  AwaitFirstState();
  if (!alive()) {
    *status = RPC_E_DISCONNECTED;
    return nullptr;
  }
  auto found = frames_.find(frame_id);
  if (found == frames_.end()) {
    *status = E_INVALIDARG;
    return nullptr;
  }
  FrameInfo& frame = found->second;
  auto known = documents_.find({frame.session_id, frame.world});
  if (known != documents_.end() && !known->second->alive()) {
    // The browser said the document went away (before its events told): find the frame's
    // document anew.
    documents_.erase(known);
    frame.world = 0;
  }
  if (frame.world == 0) {
    // The document came before the engine's script (a page that was open already): make the
    // helpers' world in it now.
    CallResult world = browser_->client().Call("Page.createIsolatedWorld",
                                               {{"frameId", frame_id}, {"worldName", kWorldName}},
                                               frame.session_id, CommandTimeout());
    if (!world.ok()) {
      *status = world.status == CallStatus::kDisconnected ? RPC_E_DISCONNECTED : E_FAIL;
      return nullptr;
    }
    const std::optional<int64_t> context = Integer(world.result, "executionContextId");
    if (!context || *context == 0) {
      *status = Malformed("Page.createIsolatedWorld", "executionContextId");
      return nullptr;
    }
    frame.world = *context;
  }
  const auto key = std::make_pair(frame.session_id, frame.world);
  if (std::shared_ptr<DocumentState> shown = documents_[key]) return shown;
  auto made =
      std::make_shared<DocumentState>(shared_from_this(), frame.session_id, frame_id, frame.world);
  documents_[key] = made;
  return made;
}

void PageSession::MarkGone() {
  if (gone_) return;
  gone_ = true;
  for (auto& [key, document] : documents_) document->MarkGone();
  documents_.clear();
}

void PageSession::Detach() {
  MarkGone();
  browser_ = nullptr;
}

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
    const std::string session = Text(event.params, "sessionId");
    if (frame_sessions_.erase(session)) {
      browser_->ForgetSession(session);
      browser_->client().AbandonSession(session);
    }
  } else if (method == "Inspector.targetCrashed" && event.session_id == session_id_) {
    DebugLine("the page crashed");
    MarkGone();
  } else if (method == "Inspector.detached" && event.session_id == session_id_) {
    MarkGone();
  }
}

void PageSession::SetNavigated(const Json& frame, const std::string& session_id) {
  const std::string id = Text(frame, "id");
  if (id.empty()) return;
  FrameInfo& info = frames_[id];
  info.id = id;
  info.parent_id = Text(frame, "parentId");
  info.session_id = session_id;
  info.url = AddressShown(frame);
  info.load_failed = !Text(frame, "unreachableUrl").empty();
  info.name = Text(frame, "name");
  info.mime_type = Text(frame, "mimeType");
  // A frame's first document is replaced in the same window, so in the same world: what was
  // read there is of the document before.
  if (info.world != 0) {
    auto shown = documents_.find({session_id, info.world});
    if (shown != documents_.end()) shown->second->ForgetWhatWasRead();
  }
  if (IsMainFrame(id)) {
    document_state_ = READYSTATE_LOADING;
    committed_loader_ = Text(frame, "loaderId");
    awaiting_history_document_ = false;
  }
}

void PageSession::OnPageEvent(const Event& event) {
  const std::string& method = event.method;
  const Json& params = event.params;
  const std::string frame = Text(params, "frameId");
  // Every event below but these four is about one frame: without its id it says nothing.
  if (frame.empty() && method != "Page.frameNavigated" && method != "Page.domContentEventFired" &&
      method != "Page.loadEventFired" && method != "Page.javascriptDialogOpening")
    return;
  if (method == "Page.frameStartedLoading") {
    loading_.insert(frame);
    requested_.erase(frame);
    navigating_.erase(frame);
    if (IsMainFrame(frame)) {
      navigate_pending_ = false;
      load_started_ = true;
    }
  } else if (method == "Page.frameStoppedLoading") {
    loading_.erase(frame);
    requested_.erase(frame);
    navigating_.erase(frame);
    if (IsMainFrame(frame) && navigate_answered_) navigate_pending_ = false;
  } else if (method == "Page.frameStartedNavigating") {
    // Busy from the start of a navigation, before its load starts.
    if (Text(params, "navigationType") != "sameDocument") requested_.insert(frame);
    navigating_.insert(frame);
    if (IsMainFrame(frame)) {
      started_loader_ = Text(params, "loaderId");
      load_started_ = true;
      // A page coming back from the back-forward cache stops loading before its document is
      // shown again: such a navigation lasts until the document is there.
      awaiting_history_document_ = Text(params, "navigationType") == "historyDifferentDocument";
    }
  } else if (method == "Page.frameRequestedNavigation") {
    // A navigation the page itself started (a link, a form, a script that set the address):
    // busy from now, so that nothing reads the page it leaves.
    if (Text(params, "disposition") == "currentTab") {
      requested_.insert(frame);
      navigating_.erase(frame);
      if (IsMainFrame(frame)) caller_navigation_ = false;
    }
  } else if (method == "Page.frameClearedScheduledNavigation") {
    // A requested navigation that the browser dropped before it started (a page of the network
    // asking for a file: address) ends here: no load follows, so nothing is awaited. One that
    // started is cleared after its start and stays busy through its load.
    if (!navigating_.count(frame)) requested_.erase(frame);
  } else if (method == "Page.frameNavigated") {
    SetNavigated(Member(params, "frame"), event.session_id);
    // A page back from the back-forward cache fires no load events: it was complete when it left.
    if (Text(params, "type") == "BackForwardCacheRestore" &&
        IsMainFrame(Text(Member(params, "frame"), "id")))
      document_state_ = READYSTATE_COMPLETE;
  } else if (method == "Page.navigatedWithinDocument") {
    frames_[frame].url = Text(params, "url");
  } else if (method == "Page.domContentEventFired") {
    if (event.session_id == session_id_ && document_state_ == READYSTATE_LOADING)
      document_state_ = READYSTATE_INTERACTIVE;
  } else if (method == "Page.loadEventFired") {
    if (event.session_id == session_id_) document_state_ = READYSTATE_COMPLETE;
  } else if (method == "Page.frameAttached") {
    FrameInfo& info = frames_[frame];
    info.id = frame;
    info.parent_id = Text(params, "parentFrameId");
    if (info.session_id.empty()) info.session_id = event.session_id;
  } else if (method == "Page.frameDetached") {
    // "swap": the frame moves to a process (and session) of its own, and stays.
    if (Text(params, "reason") != "swap" && !IsMainFrame(frame)) {
      frames_.erase(frame);
      loading_.erase(frame);
      requested_.erase(frame);
      navigating_.erase(frame);
    }
  } else if (method == "Page.javascriptDialogOpening") {
    AnswerDialog(event);
  }
}

void PageSession::AnswerDialog(const Event& event) {
  const std::string type = Text(event.params, "type");
  const std::string prompt = Text(event.params, "defaultPrompt");
  const bool accept = settings::AcceptDialogs();
  DebugLine("answered the " + type + " dialog of " + Text(event.params, "url") + " (\"" +
            Text(event.params, "message") + "\") with " + (accept ? "OK" : "Cancel"));
  // An accepted prompt is given its default text.
  Json answer = {{"accept", accept}};
  if (type == "prompt" && accept) answer["promptText"] = prompt;
  last_dialog_ = {type, Text(event.params, "message"),
                  !accept            ? "dismissed"
                  : type == "prompt" ? "accepted: " + prompt
                                     : "accepted"};
  browser_->client().Post("Page.handleJavaScriptDialog", answer, event.session_id);
}

void PageSession::ForgetWorld(const std::string& session_id, int64_t context) {
  for (auto& [id, frame] : frames_) {
    if (frame.session_id != session_id) continue;
    if (context == 0 || frame.world == context) frame.world = 0;
    if (context == 0 || frame.page_world == context) frame.page_world = 0;
  }
  for (auto it = documents_.begin(); it != documents_.end();) {
    if (it->first.first == session_id && (context == 0 || it->first.second == context)) {
      it->second->MarkGone();
      it = documents_.erase(it);
    } else {
      ++it;
    }
  }
}

void PageSession::OnRuntimeEvent(const Event& event) {
  const std::string& method = event.method;
  const Json& params = event.params;
  if (method == "Runtime.executionContextCreated") {
    const Json& context = Member(params, "context");
    // The page's own world (where Lksp_ExecScript runs) is its frame's default context.
    const Json& aux = Member(context, "auxData");
    const bool page_world = Flag(aux, "isDefault");
    if (!page_world && Text(context, "name") != kWorldName) return;
    const std::string frame = Text(aux, "frameId");
    const std::optional<int64_t> id = Integer(context, "id");
    if (frame.empty() || !id) return;
    auto found = frames_.find(frame);
    if (found == frames_.end()) {
      FrameInfo info;
      info.id = frame;
      info.session_id = event.session_id;
      found = frames_.emplace(frame, info).first;
    }
    (page_world ? found->second.page_world : found->second.world) = *id;
  } else if (method == "Runtime.executionContextDestroyed") {
    const std::optional<int64_t> id = Integer(params, "executionContextId");
    if (id && *id != 0) ForgetWorld(event.session_id, *id);
  } else if (method == "Runtime.executionContextsCleared") {
    ForgetWorld(event.session_id, 0);
  } else if (method == "Runtime.bindingCalled") {
    if (Text(params, "name") != kMutationBinding) return;
    auto found =
        documents_.find({event.session_id, Integer(params, "executionContextId").value_or(0)});
    if (found == documents_.end()) return;
    try {
      found->second->ObserveGeneration(std::stoll(Text(params, "payload")));
    } catch (const std::exception&) {
    }
  }
}

void PageSession::OnFrameAttached(const Event& event) {
  const std::string session = Text(event.params, "sessionId");
  const Json& target = Member(event.params, "targetInfo");
  if (session.empty()) return;
  const std::string frame = Text(target, "targetId");
  if (Text(target, "type") != "iframe" || frame.empty()) {
    // A worker (or anything else): it runs on, and the engine lets go of it.
    DevToolsClient* client = &browser_->client();
    const std::string parent = event.session_id;
    client->Post("Runtime.runIfWaitingForDebugger", Json::object(), session,
                 [client, parent, session](const CallResult&) {
                   client->Post("Target.detachFromTarget", {{"sessionId", session}}, parent);
                 });
    return;
  }
  frame_sessions_.insert(session);
  browser_->RouteSession(session, shared_from_this());
  FrameInfo& info = frames_[frame];
  info.id = frame;
  info.session_id = session;
  info.world = 0;
  StartFrameSession(session);
}

void PageSession::StartFrameSession(const std::string& session_id) {
  DevToolsClient& client = browser_->client();
  PostSessionSetUp(client, session_id);
  client.Post("Runtime.runIfWaitingForDebugger", Json::object(), session_id);
}

}  // namespace chromium

// The load state of a page: busy, ready state, address, navigations and the page events
// that move them.
#include <algorithm>

#include "engines/chromium/authentication.h"
#include "engines/chromium/browser_connection.h"
#include "engines/chromium/document_state.h"
#include "engines/chromium/page_script.h"
#include "engines/chromium/page_session.h"
#include "engines/chromium/protocol_fields.h"
#include "platform/system/settings.h"
#include "platform/system/win32.h"

namespace engines::chromium {

namespace {

// How long Busy waits for a load in progress to end before it answers.
constexpr auto kBusySettle = std::chrono::milliseconds(100);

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

}  // namespace

bool PageSession::BusyNow() const {
  return initial_answers_ > 0 || navigate_pending_ || awaiting_history_document_ ||
         !loading_.empty() || !requested_.empty();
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
  const long seconds = std::max(1L, settings::Number(settings::kLoadTimeout));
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

}  // namespace engines::chromium

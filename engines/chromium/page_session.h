// One page target the engine has attached to: the window's state (loading, busy, ready state,
// address, title) kept from the page's events, its frames (those of other sites reached through
// their own target sessions), the documents shown in them, and the page's dialogs, which are
// answered at once so that no script ever waits on one.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engines/chromium/devtools_client.h"
#include "platform/com/browser_interfaces.h"

namespace engines::chromium {

class Browser;
class DocumentState;

struct FrameInfo {
  std::string id;
  std::string parent_id;   // "" for the page's main frame
  std::string session_id;  // the session through which its document is reached
  std::string url;
  std::string name;
  std::string mime_type;
  int64_t world = 0;       // the helpers' execution context in its current document (0: not known)
  int64_t page_world = 0;  // the page's own execution context there, where its script runs
  bool load_failed = false;  // it shows the browser's error page in place of its address
};

// The last dialog a page of the window opened, and how it was answered.
struct DialogRecord {
  std::string kind;     // "alert", "confirm", "prompt", "beforeunload"; "" when none was opened
  std::string message;  // WTF-8
  std::string answer;   // "accepted", "accepted: <text given>" (a prompt), "dismissed"
};

class PageSession : public std::enable_shared_from_this<PageSession> {
 public:
  PageSession(Browser* browser, std::string target_id, std::string session_id);
  ~PageSession();

  // Enables the domains the engine uses and reads the page's present state. S_OK, or the status
  // of the failure.
  HRESULT Start();

  const std::string& target_id() const { return target_id_; }
  const std::string& session_id() const { return session_id_; }
  // False once the page was closed, detached or crashed, or its browser is gone.
  bool alive() const { return browser_ != nullptr && !gone_; }
  // Reads the events that arrived, so that what follows sees the page as it is now.
  void Pump();
  Browser* browser() const { return browser_; }

  bool Busy();
  READYSTATE ReadyState();
  // The main frame's address.
  std::string Url();

  // Starts loading `url`; the load goes on after the call returns.
  HRESULT Navigate(const std::string& url);
  // Lets a navigation an action started (a submission) reach its answer, within
  // LARKSPUR_LOAD_TIMEOUT: the server saw the request, and the cookies its answer set are the
  // browser's.
  void AwaitStartedNavigation();
  // Moves `step` entries in the session history (S_FALSE when there is none that way), or loads
  // the current entry again; the load goes on after the call returns.
  HRESULT GoInHistory(int step);
  HRESULT Reload();
  // Closes the page.
  HRESULT Close();
  // Its sessions (its own and its frames') answer authentication challenges from now on: the
  // first credentials were set after it was attached.
  void AnswerAuthentication();
  // Puts the page's window in front of the browser's others, where it has the focus (a window
  // another opened over has none: no focus or blur event, no :focus, no document.hasFocus()).
  HRESULT BringToFront();

  // The document now shown in a frame (the main frame: target_id()). Null with the status when
  // it cannot be reached.
  std::shared_ptr<DocumentState> Document(const std::string& frame_id, HRESULT* status);
  // The frame, or null when the page has no frame of that id.
  const FrameInfo* Frame(const std::string& frame_id) const;
  // Waits for the answers about the page's state when it was attached to.
  void AwaitFirstState();
  // The last dialog a page of the window opened (answered by LARKSPUR_DIALOGS).
  const DialogRecord& last_dialog() const { return last_dialog_; }
  // Why the browser could not load the main frame's latest address it was asked for ("net::..."),
  // as it answered; empty when it did not say.
  const std::string& navigate_error() const { return navigate_error_; }

  // Events of this page's own session and of its frames' sessions.
  void OnEvent(const Event& event);
  // The page went away (closed, detached, crashed) or its browser did.
  void MarkGone();
  // The browser object is being destroyed.
  void Detach();

  // For tests: the number of documents of this page the engine holds state for.
  size_t documents_held() const { return documents_.size(); }

 private:
  // Shared by the files of the page session (page_*.cpp).
  // The address a frame shows: the one asked for when its load failed (the browser's error page
  // has an address of its own, which no script asked for), as the embedded engine answers too.
  static std::string AddressShown(const Json& frame);
  static void DebugLine(const std::string& line);
  // What every session of a page (its own, and those of frames of other sites) is set up with:
  // page and runtime events, the helpers in every new document, the binding through which they
  // report mutations, and frames of other sites attached as sessions of their own.
  static void PostSessionSetUp(DevToolsClient& client, const std::string& session);

  void OnPageEvent(const Event& event);
  void OnRuntimeEvent(const Event& event);
  void OnFrameAttached(const Event& event);
  void StartFrameSession(const std::string& session_id);
  void SetNavigated(const Json& frame, const std::string& session_id);
  void ForgetWorld(const std::string& session_id, int64_t context);
  void AnswerDialog(const Event& event);
  // Marks the window busy until a load it asked for has started (or turned out not to).
  void ExpectLoad();
  // What a reply to a command that loads does to the busy state.
  DevToolsClient::ReplyHandler LoadAnswered();
  // True while a navigation of the main frame has started and its document has not come yet.
  bool NavigationInFlight() const;
  bool BusyNow() const;
  // While the window waits for its page (`waiting`), the page's main thread is asked now and
  // then for an answer; one that gives none within a third of the wait limit (a second at
  // least) runs a script that does not end (while (1) inline or in onload), which is stopped, so
  // that the page goes on loading rather than every later call waiting out the wait limit.
  void WatchMainThread(bool waiting);
  bool IsMainFrame(const std::string& frame_id) const { return frame_id == target_id_; }

  Browser* browser_;
  std::string target_id_;
  std::string session_id_;
  bool gone_ = false;

  std::unordered_map<std::string, FrameInfo> frames_;
  std::set<std::string> frame_sessions_;  // sessions of frames of other sites
  std::set<std::string> loading_;         // frames loading now
  std::set<std::string> requested_;       // frames whose document asked for a navigation
  std::set<std::string> navigating_;      // frames whose navigation started and has not loaded
  bool navigate_pending_ = false;         // Navigate was called and its load has not started
  bool navigate_answered_ = false;
  bool load_started_ = false;
  // The main frame's latest navigation was asked for by the caller (Navigate2, history, reload),
  // not by the page: a new one may replace it at once.
  bool caller_navigation_ = false;
  bool awaiting_history_document_ = false;
  int initial_answers_ = 0;       // answers about the page's first state still to come
  std::string started_loader_;    // the main frame's latest navigation
  std::string committed_loader_;  // the main frame's document
  READYSTATE document_state_ = READYSTATE_COMPLETE;
  Clock::time_point waiting_since_{};  // the window waits for its page since
  bool question_out_ = false;          // the main thread was asked and has not answered
  Clock::time_point question_sent_{};
  DialogRecord last_dialog_;
  std::string navigate_error_;

  // The documents shown now, by (session, world context): kept while they are shown, so that
  // what was read from them lasts from one call to the next. (Each holds this page: the page
  // lets go of them when they or it go.)
  std::map<std::pair<std::string, int64_t>, std::shared_ptr<DocumentState>> documents_;
};

}  // namespace engines::chromium

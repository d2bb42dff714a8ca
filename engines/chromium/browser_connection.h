// One browser the engine drives over DevTools: one it started (the debugging pipe), or one that
// was already running and is reached through LARKSPUR_CDP_ENDPOINT (a WebSocket). It keeps the
// list of page targets in opening order, the sessions attached to them, and routes every event
// to the page it concerns. When the connection goes, every page is gone with it.
#pragma once

#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engines/chromium/browser_process.h"
#include "engines/chromium/devtools_client.h"
#include "platform/com/com_base.h"

namespace engines::chromium {

class PageSession;

// The longest any one DevTools command may take: LARKSPUR_WAIT_LIMIT (seconds, default 300),
// and never unbounded (0 still means 300 seconds here).
std::chrono::milliseconds CommandTimeout();

class Browser {
 public:
  // Starts a browser, or attaches to the one LARKSPUR_CDP_ENDPOINT names. Null, with `error`
  // set, when neither works.
  static std::unique_ptr<Browser> Connect(std::string* error);
  // For tests: a browser on a transport of the test's making.
  static std::unique_ptr<Browser> OnTransport(std::unique_ptr<Transport> transport, bool launched);
  // Ends every page session; a browser the engine started is ended with it.
  ~Browser();
  Browser(const Browser&) = delete;
  Browser& operator=(const Browser&) = delete;

  bool alive() const { return client_->connected() && !lost_; }
  // True for a browser the engine started (false: the user's own, attached to).
  bool launched() const { return launched_; }
  DevToolsClient& client() { return *client_; }
  // Reads the events that have arrived. Calls that follow one another closely read them once:
  // what a page does on its own arrives at any moment anyway, and what the engine's own commands
  // cause is read with their replies.
  void Pump();

  // The page targets, in the order they opened.
  std::vector<std::string> PageTargets();
  // The session of a page target, attached now if it was not yet; null when that fails.
  std::shared_ptr<PageSession> Attach(const std::string& target_id);
  // The sessions of the pages attached so far that are still there.
  std::vector<std::shared_ptr<PageSession>> AttachedPages();
  // A new page (about:blank): the started browser's first page the first time, then a new tab.
  std::shared_ptr<PageSession> NewPage(HRESULT* status);

  // The program that shows the pages ("" when unknown).
  std::string ProgramPath() const;

  // Sessions of pages and of the frames inside them, for routing (a page registers its
  // frames' sessions).
  void RouteSession(const std::string& session_id, const std::shared_ptr<PageSession>& page);
  void ForgetSession(const std::string& session_id);
  // A page the engine closed: no longer listed, whatever the browser says next.
  void ForgetPage(const std::string& target_id);

 private:
  Browser(std::unique_ptr<DevToolsClient> client, std::unique_ptr<BrowserProcess> process,
          bool launched);
  bool Start(std::string* error);
  void OrderPagesByAge();
  void OnEvent(const Event& event);
  void OnTargetEvent(const Event& event);
  void Lost();

  struct PageTarget {
    std::string id;
    std::string url;
    std::string title;
    std::string opener_id;
  };

  std::unique_ptr<BrowserProcess> process_;
  std::unique_ptr<DevToolsClient> client_;
  bool launched_;
  bool lost_ = false;
  Clock::time_point last_pump_{};
  std::vector<PageTarget> pages_;
  std::set<std::string> closed_;  // pages the engine closed
  // The user's pages found when connecting, not yet put in opening order (PageTargets does).
  std::set<std::string> unordered_;
  std::string first_page_;  // the started browser's own about:blank, not yet handed out
  std::unordered_map<std::string, std::shared_ptr<PageSession>> sessions_;  // by target id
  std::unordered_map<std::string, std::weak_ptr<PageSession>> routes_;      // by session id
};

}  // namespace engines::chromium

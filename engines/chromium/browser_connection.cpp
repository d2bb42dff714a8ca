#include "engines/chromium/browser_connection.h"

#include <algorithm>
#include <map>

#include "engines/chromium/page_session.h"
#include "engines/chromium/pipe_transport.h"
#include "engines/chromium/protocol_fields.h"
#include "engines/chromium/websocket_transport.h"
#include "platform/system/settings.h"
#include "platform/system/win32.h"

namespace engines::chromium {
namespace {

void DebugLine(const std::string& line) {
  OutputDebugStringA(("Larkspur: chromium: " + line + "\n").c_str());
}

}  // namespace

std::chrono::milliseconds CommandTimeout() {
  long seconds = settings::Number(settings::kWaitLimit);
  if (seconds <= 0) seconds = settings::Fallback(settings::kWaitLimit);
  return std::chrono::seconds(seconds);
}

Browser::Browser(std::unique_ptr<DevToolsClient> client, std::unique_ptr<BrowserProcess> process,
                 bool launched)
    : process_(std::move(process)), client_(std::move(client)), launched_(launched) {
  client_->SetEventHandler([this](const Event& event) { OnEvent(event); });
  client_->SetDisconnectHandler([this] { Lost(); });
  if (process_) client_->SetLivenessCheck([this] { return !process_->Exited(); });
}

Browser::~Browser() {
  // A browser on a kept profile is closed in order, so that it writes its cookies and the rest
  // of what it keeps; a temporary one is simply ended.
  if (process_ && process_->kept_profile() && client_->connected() && !process_->Exited()) {
    client_->Call("Browser.close", Json::object(), "", std::chrono::seconds(5));
    process_->AwaitExit(10000);
  }
  for (auto& [id, session] : sessions_) session->Detach();
  sessions_.clear();
  routes_.clear();
  client_->SetEventHandler({});
  client_->SetDisconnectHandler({});
  client_->SetLivenessCheck({});
  client_.reset();   // closes the connection
  process_.reset();  // ends a browser the engine started, and removes its profile
}

std::unique_ptr<Browser> Browser::Connect(std::string* error) {
  const std::string endpoint = settings::Text(settings::kCdpEndpoint);
  std::unique_ptr<Browser> browser;
  if (!endpoint.empty()) {
    // A browser that runs already, the user's own or a remote service: attached to, never ended.
    const Deadline deadline = Clock::now() + std::chrono::seconds(std::max(
                                                 1L, settings::Number(settings::kConnectTimeout)));
    const std::string address = ResolveEndpoint(endpoint, deadline, error);
    if (address.empty()) return nullptr;
    std::unique_ptr<Transport> transport = ConnectWebSocket(address, deadline, error);
    if (!transport) return nullptr;
    browser.reset(
        new Browser(std::make_unique<DevToolsClient>(std::move(transport)), nullptr, false));
    if (!browser->Start(error)) return nullptr;
    return browser;
  }
  std::unique_ptr<BrowserProcess> process = BrowserProcess::Launch(error);
  if (!process) return nullptr;
  auto transport = std::make_unique<PipeTransport>(process->to_browser(), process->from_browser());
  process->ReleasePipe();
  BrowserProcess* started = process.get();
  browser.reset(new Browser(std::make_unique<DevToolsClient>(std::move(transport)),
                            std::move(process), true));
  if (!browser->Start(error)) {
    // A browser that ended at once said why on its standard error.
    const std::string why = started->WhyItEnded();
    if (!why.empty()) *error += ": " + why;
    return nullptr;
  }
  return browser;
}

std::unique_ptr<Browser> Browser::OnTransport(std::unique_ptr<Transport> transport, bool launched) {
  std::unique_ptr<Browser> browser(
      new Browser(std::make_unique<DevToolsClient>(std::move(transport)), nullptr, launched));
  std::string error;
  if (!browser->Start(&error)) return nullptr;
  return browser;
}

bool Browser::Start(std::string* error) {
  client_->Post("Target.setDiscoverTargets", {{"discover", true}}, "");
  if (launched_) {
    // Downloads a page starts are refused (Lksp_URLDownloadToFile saves files); a browser the
    // user runs keeps its own rule.
    client_->Post("Browser.setDownloadBehavior", {{"behavior", "deny"}, {"eventsEnabled", true}},
                  "");
  }
  CallResult targets = client_->Call("Target.getTargets", Json::object(), "", CommandTimeout());
  if (!targets.ok()) {
    *error = targets.status == CallStatus::kTimeout ? "the browser did not answer in time"
                                                    : "the browser closed its connection";
    if (!targets.error_message.empty()) *error = targets.error_message;
    return false;
  }
  const Json& infos = Member(targets.result, "targetInfos");
  if (!infos.is_array()) {
    *error = "the browser's list of pages is not one";
    Malformed("Target.getTargets", "targetInfos");
    return false;
  }
  for (const Json& info : infos) {
    if (Text(info, "type") != "page") continue;
    const std::string id = Text(info, "targetId");
    if (id.empty()) continue;
    bool known = false;
    for (const PageTarget& page : pages_) known = known || page.id == id;
    if (!known)
      pages_.push_back({id, Text(info, "url"), Text(info, "title"), Text(info, "openerId")});
  }
  if (launched_ && !pages_.empty()) first_page_ = pages_.front().id;
  // The user's pages are put in order when the list is first read, not here: most scripts never
  // read it, and asking every page costs a round trip to each before the first navigation.
  if (!launched_)
    for (const PageTarget& page : pages_) unordered_.insert(page.id);
  return true;
}

void Browser::OrderPagesByAge() {
  // The browser lists its pages in no order of theirs; the list is meant to be in opening order.
  // The pages found when connecting are asked when their document began (attached to for a
  // moment, all at once) and come first in that order; the pages opened since follow as they
  // opened. The answers outlive this call if they come late.
  std::set<std::string> found;
  found.swap(unordered_);
  std::erase_if(found, [&](const std::string& id) {
    return std::none_of(pages_.begin(), pages_.end(),
                        [&](const PageTarget& page) { return page.id == id; });
  });
  if (found.size() < 2) return;
  struct Ages {
    std::map<std::string, double> began;
    size_t answers = 0;
  };
  auto ages = std::make_shared<Ages>();
  DevToolsClient* client = client_.get();
  for (const std::string& id : found) {
    client->Post(
        "Target.attachToTarget", {{"targetId", id}, {"flatten", true}}, "",
        [client, id, ages](const CallResult& attached) {
          const std::string session = attached.ok() ? Text(attached.result, "sessionId") : "";
          if (session.empty()) {
            ++ages->answers;
            return;
          }
          client->Post("Runtime.evaluate",
                       {{"expression", "performance.timeOrigin"}, {"returnByValue", true}}, session,
                       [client, id, session, ages](const CallResult& time) {
                         const std::optional<double> began =
                             Number(Member(time.result, "result"), "value");
                         if (time.ok() && began) ages->began[id] = *began;
                         ++ages->answers;
                         client->Post("Target.detachFromTarget", {{"sessionId", session}}, "");
                       });
        });
  }
  const size_t wanted = found.size();
  // Bounded as connecting is.
  client->WaitUntil([&] { return ages->answers >= wanted || !client->connected(); },
                    Clock::now() + std::chrono::seconds(
                                       std::max(1L, settings::Number(settings::kConnectTimeout))));
  // Pages may have opened or closed while the answers came.
  const auto opened_since = std::stable_partition(
      pages_.begin(), pages_.end(), [&](const PageTarget& page) { return found.count(page.id); });
  std::stable_sort(pages_.begin(), opened_since, [&](const PageTarget& a, const PageTarget& b) {
    auto first = ages->began.find(a.id), second = ages->began.find(b.id);
    const double x = first == ages->began.end() ? 0 : first->second;
    const double y = second == ages->began.end() ? 0 : second->second;
    return x < y;
  });
}

void Browser::Pump() {
  constexpr auto kFresh = std::chrono::microseconds(500);
  const Clock::time_point now = Clock::now();
  if (now - last_pump_ < kFresh) return;
  client_->Pump();
  // A browser's helper processes may keep the pipe open after the browser itself died.
  if (process_ && client_->connected() && process_->Exited()) client_->Close();
  last_pump_ = Clock::now();
}

std::vector<std::string> Browser::PageTargets() {
  Pump();
  if (!unordered_.empty()) OrderPagesByAge();
  std::vector<std::string> ids;
  for (const PageTarget& page : pages_) ids.push_back(page.id);
  return ids;
}

std::shared_ptr<PageSession> Browser::Attach(const std::string& target_id) {
  auto known = sessions_.find(target_id);
  if (known != sessions_.end()) {
    if (known->second->alive()) return known->second;
    sessions_.erase(known);
  }
  if (!alive()) return nullptr;
  CallResult attached = client_->Call(
      "Target.attachToTarget", {{"targetId", target_id}, {"flatten", true}}, "", CommandTimeout());
  if (!attached.ok()) return nullptr;
  const std::string session_id = Text(attached.result, "sessionId");
  if (session_id.empty()) {
    Malformed("Target.attachToTarget", "sessionId");
    return nullptr;
  }
  auto page = std::make_shared<PageSession>(this, target_id, session_id);
  sessions_[target_id] = page;
  RouteSession(session_id, page);
  if (FAILED(page->Start())) {
    page->MarkGone();
    return nullptr;
  }
  return page;
}

std::vector<std::shared_ptr<PageSession>> Browser::AttachedPages() {
  std::vector<std::shared_ptr<PageSession>> pages;
  for (const auto& [id, session] : sessions_)
    if (session->alive()) pages.push_back(session);
  return pages;
}

std::shared_ptr<PageSession> Browser::NewPage(HRESULT* status) {
  *status = S_OK;
  Pump();
  if (!alive()) {
    *status = RPC_E_DISCONNECTED;
    return nullptr;
  }
  std::string target_id;
  if (!first_page_.empty()) {
    // The started browser opened one blank page of its own: that is the first window.
    for (const PageTarget& page : pages_)
      if (page.id == first_page_) target_id = first_page_;
    first_page_.clear();
  }
  if (target_id.empty()) {
    CallResult created =
        client_->Call("Target.createTarget", {{"url", "about:blank"}}, "", CommandTimeout());
    if (!created.ok()) {
      *status = created.status == CallStatus::kDisconnected ? RPC_E_DISCONNECTED : E_FAIL;
      return nullptr;
    }
    target_id = Text(created.result, "targetId");
    if (target_id.empty()) {
      *status = Malformed("Target.createTarget", "targetId");
      return nullptr;
    }
    bool known = false;
    for (const PageTarget& page : pages_) known = known || page.id == target_id;
    if (!known) pages_.push_back({target_id, "about:blank", "", ""});
  }
  std::shared_ptr<PageSession> page = Attach(target_id);
  if (!page) *status = alive() ? E_FAIL : RPC_E_DISCONNECTED;
  return page;
}

std::string Browser::ProgramPath() const { return process_ ? process_->binary() : std::string(); }

void Browser::RouteSession(const std::string& session_id,
                           const std::shared_ptr<PageSession>& page) {
  routes_[session_id] = page;
}

void Browser::ForgetSession(const std::string& session_id) { routes_.erase(session_id); }

void Browser::ForgetPage(const std::string& target_id) {
  for (auto it = pages_.begin(); it != pages_.end(); ++it) {
    if (it->id != target_id) continue;
    pages_.erase(it);
    break;
  }
  closed_.insert(target_id);
}

void Browser::OnEvent(const Event& event) {
  if (event.session_id.empty()) {
    OnTargetEvent(event);
    return;
  }
  auto route = routes_.find(event.session_id);
  if (route == routes_.end()) return;
  if (std::shared_ptr<PageSession> page = route->second.lock()) page->OnEvent(event);
}

void Browser::OnTargetEvent(const Event& event) {
  const std::string& method = event.method;
  const Json& params = event.params;
  if (method == "Target.targetCreated") {
    const Json& info = Member(params, "targetInfo");
    if (Text(info, "type") != "page") return;
    const std::string id = Text(info, "targetId");
    if (id.empty() || closed_.count(id)) return;
    for (const PageTarget& page : pages_)
      if (page.id == id) return;
    pages_.push_back({id, Text(info, "url"), Text(info, "title"), Text(info, "openerId")});
  } else if (method == "Target.targetInfoChanged") {
    const Json& info = Member(params, "targetInfo");
    for (PageTarget& page : pages_) {
      if (page.id != Text(info, "targetId")) continue;
      page.url = Text(info, "url");
      page.title = Text(info, "title");
    }
  } else if (method == "Target.targetDestroyed" || method == "Target.targetCrashed") {
    const std::string id = Text(params, "targetId");
    if (method == "Target.targetCrashed") DebugLine("a page crashed: " + id);
    for (auto it = pages_.begin(); it != pages_.end(); ++it) {
      if (it->id != id) continue;
      pages_.erase(it);
      break;
    }
    auto session = sessions_.find(id);
    if (session != sessions_.end()) {
      session->second->MarkGone();
      client_->AbandonSession(session->second->session_id());
      routes_.erase(session->second->session_id());
      sessions_.erase(session);
    }
  } else if (method == "Target.detachedFromTarget") {
    const std::string session_id = Text(params, "sessionId");
    auto route = routes_.find(session_id);
    if (route == routes_.end()) return;
    if (std::shared_ptr<PageSession> page = route->second.lock()) {
      if (page->session_id() == session_id) page->MarkGone();
    }
    client_->AbandonSession(session_id);
    routes_.erase(route);
  } else if (method == "Browser.downloadWillBegin") {
    DebugLine("a download the page started was refused: " + Text(params, "url") +
              " (use Lksp_URLDownloadToFile)");
  }
}

void Browser::Lost() {
  if (lost_) return;
  lost_ = true;
  DebugLine("the connection to the browser is gone");
  for (auto& [id, session] : sessions_) session->MarkGone();
}

}  // namespace engines::chromium

#include "engines/chromium/download_cookies.h"

#include <cmath>
#include <limits>
#include <map>
#include <vector>

#include "engines/chromium/browser_connection.h"
#include "engines/chromium/page_session.h"
#include "engines/chromium/protocol_fields.h"
#include "platform/net/fetcher.h"
#include "platform/system/win32.h"

namespace engines::chromium {
namespace {

struct Shared {
  explicit Shared(Browser* browser) : browser(browser) {}
  Browser* browser;
  net::Fetcher fetcher;
  std::vector<std::string> before;  // the jar as the download found it
};

// While a browser lives. A plain pointer: the engine, a static object itself, ends it as it
// goes, and nothing of it may be destroyed with the module before that.
Shared* shared = nullptr;

void DebugLine(const std::string& line) {
  OutputDebugStringA(("Larkspur: chromium: " + line + "\n").c_str());
}

constexpr const char* kHttpOnlyPrefix = "#HttpOnly_";

// The fields of a cookie-file line: domain, subdomains too, path, secure, expires, name, value.
std::vector<std::string> Fields(const std::string& line, bool* http_only) {
  std::string rest = line;
  *http_only = rest.rfind(kHttpOnlyPrefix, 0) == 0;
  if (*http_only) rest.erase(0, std::string(kHttpOnlyPrefix).size());
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t tab; (tab = rest.find('\t', start)) != std::string::npos; start = tab + 1)
    fields.push_back(rest.substr(start, tab - start));
  fields.push_back(rest.substr(start));
  return fields;
}

// A cookie's identity (RFC 6265 section 5.3 step 11: name, domain, path).
std::string Identity(const std::string& line) {
  bool http_only = false;
  std::vector<std::string> fields = Fields(line, &http_only);
  if (fields.size() != 7) return std::string();
  std::string domain = fields[0];
  if (!domain.empty() && domain[0] == '.') domain.erase(0, 1);
  return domain + '\t' + fields[1] + '\t' + fields[2] + '\t' + fields[5];
}

// Before a download: the jar holds what the browser holds now.
net::Fetcher& DownloadFetcher() {
  shared->before.clear();
  std::vector<std::string> lines;
  // A login submitted just before has its answer first, and with it the session's cookie.
  for (const std::shared_ptr<PageSession>& page : shared->browser->AttachedPages())
    page->AwaitStartedNavigation();
  if (shared->browser->alive()) {
    CallResult reply =
        shared->browser->client().Call("Storage.getCookies", Json::object(), "", CommandTimeout());
    const Json& cookies = Member(reply.result, "cookies");
    if (reply.ok() && !cookies.is_array()) {
      Malformed("Storage.getCookies", "cookies");
    } else if (reply.ok()) {
      for (const Json& cookie : cookies) {
        std::string line = CookieFileLine(cookie);
        if (!line.empty()) lines.push_back(std::move(line));
      }
    } else {
      DebugLine("the browser's cookies could not be read for a download: " +
                (reply.error_message.empty() ? std::string("no answer") : reply.error_message));
    }
  }
  if (SUCCEEDED(shared->fetcher.ReplaceCookies(lines))) shared->before = shared->fetcher.Cookies();
  return shared->fetcher;
}

// After it: what the answer changed goes back to the browser.
void DownloadEnded(net::Fetcher& fetcher) {
  if (!shared->browser->alive()) return;
  std::map<std::string, std::string> before;
  for (const std::string& line : shared->before) before[Identity(line)] = line;
  Json changes = Json::array();
  for (const std::string& line : fetcher.Cookies()) {
    auto found = before.find(Identity(line));
    if (found == before.end() || found->second != line) {
      Json param = CookieParamOfLine(line);
      if (!param.is_null()) changes.push_back(std::move(param));
    }
    if (found != before.end()) before.erase(found);
  }
  for (const auto& [identity, line] : before) {
    Json param = CookieParamOfLine(line, true);
    if (!param.is_null()) changes.push_back(std::move(param));
  }
  shared->before.clear();
  if (changes.empty()) return;
  CallResult reply = shared->browser->client().Call(
      "Storage.setCookies", {{"cookies", std::move(changes)}}, "", CommandTimeout());
  if (!reply.ok())
    DebugLine("the cookies a download's answer set could not be given to the browser: " +
              reply.error_message);
}

}  // namespace

void ShareCookiesWithDownloads(Browser* browser) {
  net::SetBrowserFetcher(nullptr);
  delete shared;
  shared = nullptr;
  if (browser == nullptr) return;
  shared = new Shared(browser);
  net::SetBrowserFetcher(&DownloadFetcher, &DownloadEnded);
}

std::string CookieFileLine(const Json& cookie) {
  auto partition = cookie.find("partitionKey");
  if (partition != cookie.end() && !partition->is_null()) return std::string();
  const std::string name = Text(cookie, "name");
  const std::string value = Text(cookie, "value");
  const std::string domain = Text(cookie, "domain");
  const std::string path = Text(cookie, "path").empty() ? "/" : Text(cookie, "path");
  for (const std::string* field : {&name, &value, &domain, &path})
    if (field->find_first_of("\t\r\n") != std::string::npos) return std::string();
  if (domain.empty() || domain == ".") return std::string();
  // A session cookie has no expiry (0 in the file); a kept one its time in whole seconds.
  // (A time past what the file's number holds is kept as its largest.)
  long long expires = 0;
  const double expiry = Number(cookie, "expires").value_or(0);
  if (!Flag(cookie, "session") && expiry > 0)
    expires = expiry >= 9.2e18 ? std::numeric_limits<long long>::max()
                               : std::max(1LL, static_cast<long long>(std::floor(expiry)));
  // A domain cookie's domain begins with a dot; a host-only one is the host itself.
  const bool subdomains = domain[0] == '.';
  return std::string(Flag(cookie, "httpOnly") ? kHttpOnlyPrefix : "") + domain + '\t' +
         (subdomains ? "TRUE" : "FALSE") + '\t' + path + '\t' +
         (Flag(cookie, "secure") ? "TRUE" : "FALSE") + '\t' + std::to_string(expires) + '\t' +
         name + '\t' + value;
}

Json CookieParamOfLine(const std::string& line, bool removed) {
  bool http_only = false;
  std::vector<std::string> fields = Fields(line, &http_only);
  if (fields.size() != 7) return Json();
  std::string domain = fields[0];
  if (!domain.empty() && domain[0] == '.') domain.erase(0, 1);
  if (domain.empty()) return Json();
  const bool secure = fields[3] == "TRUE";
  Json param = {{"name", fields[5]},
                {"value", fields[6]},
                {"path", fields[2]},
                {"secure", secure},
                {"httpOnly", http_only}};
  // A domain names a domain cookie; a host-only cookie is set for its address instead.
  if (fields[1] == "TRUE")
    param["domain"] = "." + domain;
  else
    param["url"] = std::string(secure ? "https://" : "http://") + domain + fields[2];
  long long expires = 0;
  try {
    expires = std::stoll(fields[4]);
  } catch (const std::exception&) {
    return Json();
  }
  // A cookie that expired long ago replaces the one of its identity and is not kept: the browser's
  // way to remove a cookie.
  if (removed)
    param["expires"] = 1;
  else if (expires > 0)
    param["expires"] = expires;
  return param;
}

}  // namespace engines::chromium

// The cookie and credential members of the Chromium engine's window. The browser keeps the
// cookies: Lksp_GetCookies asks it which it would send (Network.getCookies), Lksp_SetCookie reads
// the Set-Cookie text by the rules the embedded engine follows too (net/cookie_rules.h) and gives
// the cookie to the browser, whose own checks apply again (Network.setCookie). Credentials go to
// the network layer's store, which authentication.cpp answers challenges from.
#include <algorithm>
#include <ctime>

#include "engines/chromium/browser_connection.h"
#include "engines/chromium/com_text.h"
#include "engines/chromium/page_session.h"
#include "engines/chromium/window.h"
#include "platform/com/com_edge.h"
#include "platform/net/cookie_rules.h"
#include "platform/net/credentials.h"
#include "platform/system/secret_values.h"
#include "platform/system/win32.h"

namespace engines::chromium {
namespace {

// Gives nothing for text that does not parse or whose scheme is not http or https, such as a file
// address; the members here turn that into E_INVALIDARG.
std::optional<web::url::Url> WebAddress(BSTR text) {
  std::optional<web::url::Url> url = web::url::ParseUrl(Wtf8FromBstr(text));
  if (!url || (url->scheme != "http" && url->scheme != "https")) return std::nullopt;
  return url;
}

// The caller of a member sees only a status, so the reason for a refusal or failure is to be found
// in this debug output.
void DebugLine(const std::string& line) {
  OutputDebugStringA(("Larkspur: chromium: " + line + "\n").c_str());
}

// Null stands for a cookie without one of these settings; SetCookie then sends no sameSite at all
// and leaves the choice to the browser.
const char* SameSiteName(net::SameSite same_site) {
  switch (same_site) {
    case net::SameSite::kStrict:
      return "Strict";
    case net::SameSite::kLax:
      return "Lax";
    case net::SameSite::kNone:
      return "None";
    default:
      return nullptr;
  }
}

// The browser's answer to a command of the page's session, or its failure status.
HRESULT Ask(PageSession& page, const char* method, Json params, Json* result) {
  CallResult reply =
      page.browser()->client().Call(method, std::move(params), page.session_id(), CommandTimeout());
  if (!reply.ok()) {
    DebugLine(std::string(method) + " failed: " +
              (reply.error_message.empty() ? std::string("no answer") : reply.error_message));
    // An error the browser itself answered with is E_FAIL; every other failure, such as no answer,
    // counts as a lost connection.
    return reply.status == CallStatus::kError ? E_FAIL : RPC_E_DISCONNECTED;
  }
  // Callers that need only the status pass a null result.
  if (result) *result = std::move(reply.result);
  return S_OK;
}

}  // namespace

// Returns the cookies as "name=value" entries separated by a carriage return, with none after the
// last. A cookie a=1 for "/" and b=2 for "/shop" give "b=2", then "a=1", as the path of five
// characters sorts before that of one.
HRESULT Window::GetCookies(BSTR url, BSTR* cookies) {
  return ComEdge([&]() -> HRESULT {
    if (!cookies) return E_POINTER;
    *cookies = nullptr;
    HRESULT status = Check();
    if (FAILED(status)) return status;
    std::optional<web::url::Url> address = WebAddress(url);
    if (!address) return E_INVALIDARG;
    Json answer;
    status = Ask(*page_, "Network.getCookies",
                 {{"urls", Json::array({address->Serialize(web::url::Url::Fragment::kExclude)})}},
                 &answer);
    if (FAILED(status)) return status;
    std::vector<Json> sent;
    // A reply without a "cookies" member reads as null and adds nothing, so the result is empty
    // text and not an error.
    for (const Json& cookie : answer["cookies"]) sent.push_back(cookie);
    // Longer paths first, then the order the browser gave (the older first).
    std::stable_sort(sent.begin(), sent.end(), [](const Json& a, const Json& b) {
      return a.value("path", std::string()).size() > b.value("path", std::string()).size();
    });
    std::string lines;
    for (const Json& cookie : sent) {
      if (!lines.empty()) lines += '\r';
      const std::string name = cookie.value("name", std::string());
      const std::string value = cookie.value("value", std::string());
      // A cookie without a name is written as its bare value, with no "=" before it.
      lines += name.empty() ? value : name + "=" + value;
    }
    return ReturnWtf8(lines, cookies);
  });
}

// A cookie can be refused twice, by the parser and by the browser, and both give S_FALSE.
// SUCCEEDED is true for that, so a caller must compare with S_OK to know that the cookie was
// taken.
HRESULT Window::SetCookie(BSTR url, BSTR set_cookie) {
  return ComEdge([&]() -> HRESULT {
    HRESULT status = Check();
    if (FAILED(status)) return status;
    std::optional<web::url::Url> address = WebAddress(url);
    if (!address) return E_INVALIDARG;
    const net::SetCookieOutcome outcome = net::ParseSetCookie(
        Wtf8FromBstr(set_cookie), *address, static_cast<int64_t>(std::time(nullptr)));
    const std::string from = address->Serialize(web::url::Url::Fragment::kExclude);
    if (outcome.kind == net::SetCookieOutcome::kRefused) {
      DebugLine("the cookie for " + from + " is refused: " + outcome.reason);
      return S_FALSE;
    }
    const net::Cookie& cookie = outcome.cookie;
    // The leading dot marks a cookie that subdomains share: "example.com" when host-only,
    // ".example.com" otherwise. Deletion has to name the same form the browser stored.
    const std::string domain = cookie.host_only ? cookie.domain : "." + cookie.domain;
    if (outcome.kind == net::SetCookieOutcome::kRemoved)
      return Ask(*page_, "Network.deleteCookies",
                 {{"name", cookie.name}, {"domain", domain}, {"path", cookie.path}}, nullptr);
    Json param = {{"name", cookie.name}, {"value", cookie.value},   {"url", from},
                  {"path", cookie.path}, {"secure", cookie.secure}, {"httpOnly", cookie.http_only}};
    // For a host-only cookie the browser takes the host from "url"; naming a domain would extend
    // the cookie to subdomains.
    if (!cookie.host_only) param["domain"] = domain;
    if (const char* same_site = SameSiteName(cookie.same_site)) param["sameSite"] = same_site;
    // Zero means no expiry was given; without "expires" the browser keeps a session cookie.
    if (cookie.expires != 0) param["expires"] = cookie.expires;
    Json answer;
    status = Ask(*page_, "Network.setCookie", std::move(param), &answer);
    if (FAILED(status)) return status;
    // A reply without "success" counts as accepted; only an explicit false is a refusal.
    if (!answer.value("success", true)) {
      DebugLine("the browser refused the cookie for " + from);
      return S_FALSE;
    }
    return S_OK;
  });
}

HRESULT Window::ClearCookies() {
  return ComEdge([&]() -> HRESULT {
    HRESULT status = Check();
    if (FAILED(status)) return status;
    // The command carries no address, so it is not limited to cookies of the page on show.
    return Ask(*page_, "Network.clearBrowserCookies", Json::object(), nullptr);
  });
}

HRESULT Window::SetCredentials(BSTR address, BSTR user, BSTR password) {
  return ComEdge([&]() -> HRESULT {
    const std::string secret = Wtf8FromBstr(password);
    // The password is noted before Check, so this happens even if the call then fails. A null BSTR
    // has length 0 and is viewed as empty text.
    secret_values::Note(std::u16string_view(password ? password : u"", SysStringLen(password)));
    HRESULT status = Check();
    if (FAILED(status)) return status;
    page_->browser()->client().Withhold(secret);
    std::optional<web::url::Url> origin = WebAddress(address);
    if (!origin) return E_INVALIDARG;
    // Must be read before the store changes, because only the step from no credentials to some
    // calls for the loop below. A second successful call finds it true and skips the loop, which
    // covers all attached pages of the browser, not just this window's.
    const bool answering = net::AnyCredentials();
    if (!net::SetCredentials(*origin, Wtf8FromBstr(user), secret)) return E_INVALIDARG;
    // Pages attached before any credentials were known pause only their documents so far.
    if (!answering && net::AnyCredentials())
      for (const std::shared_ptr<PageSession>& page : page_->browser()->AttachedPages())
        page->AnswerAuthentication();
    return S_OK;
  });
}

}  // namespace engines::chromium

// The cookie and credential members of the embedded engine's window: the engine's cookies live in
// its fetcher's jar, kept by the rules of net/cookie_rules.h; credentials go to the network
// layer's store, which the fetcher's transfers consult.
#include <ctime>

#include "engines/embedded/browser_window.h"
#include "engines/embedded/engine.h"
#include "engines/embedded/text_util.h"
#include "platform/com/com_edge.h"
#include "platform/net/cookie_rules.h"
#include "platform/net/credentials.h"
#include "platform/system/secret_values.h"
#include "platform/system/win32.h"

namespace engines::embedded {
namespace {

// An absolute http or https address, or nullopt.
std::optional<web::url::Url> WebAddress(BSTR text) {
  std::optional<web::url::Url> url = web::url::ParseUrl(Utf8FromBstr(text));
  if (!url || (url->scheme != "http" && url->scheme != "https")) return std::nullopt;
  return url;
}

std::vector<net::Cookie>& Jar() { return Engine::Instance().fetcher().CookieJar(); }

int64_t Now() { return static_cast<int64_t>(std::time(nullptr)); }

}  // namespace

HRESULT BrowserWindow::GetCookies(BSTR url, BSTR* cookies) {
  return ComEdge([&] {
    if (!cookies) return E_POINTER;
    *cookies = nullptr;
    if (closed()) return RPC_E_DISCONNECTED;
    std::optional<web::url::Url> address = WebAddress(url);
    if (!address) return E_INVALIDARG;
    return ReturnString(net::CookieHeaderLines(Jar(), *address, Now(), "\r"), cookies);
  });
}

HRESULT BrowserWindow::SetCookie(BSTR url, BSTR set_cookie) {
  return ComEdge([&] {
    if (closed()) return RPC_E_DISCONNECTED;
    std::optional<web::url::Url> address = WebAddress(url);
    if (!address) return E_INVALIDARG;
    const net::SetCookieOutcome outcome =
        net::ParseSetCookie(Utf8FromBstr(set_cookie), *address, Now());
    if (outcome.kind == net::SetCookieOutcome::kRefused) {
      OutputDebugStringA(("Larkspur: the cookie for " + address->Serialize() +
                          " is refused: " + outcome.reason + "\n")
                             .c_str());
      return S_FALSE;
    }
    net::ApplyCookie(Jar(), outcome);
    Engine::Instance().KeepCookies();
    return S_OK;
  });
}

HRESULT BrowserWindow::ClearCookies() {
  return ComEdge([&] {
    if (closed()) return RPC_E_DISCONNECTED;
    const HRESULT status = Engine::Instance().fetcher().ReplaceCookies({});
    Engine::Instance().KeepCookies();
    return status;
  });
}

HRESULT BrowserWindow::SetCredentials(BSTR address, BSTR user, BSTR password) {
  return ComEdge([&] {
    secret_values::Note(std::u16string_view(password ? password : u"", SysStringLen(password)));
    if (closed()) return RPC_E_DISCONNECTED;
    std::optional<web::url::Url> origin = WebAddress(address);
    if (!origin) return E_INVALIDARG;
    return net::SetCredentials(*origin, Utf8FromBstr(user), Utf8FromBstr(password)) ? S_OK
                                                                                    : E_INVALIDARG;
  });
}

}  // namespace engines::embedded

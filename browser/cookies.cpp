// Lksp_GetCookies, Lksp_SetCookie, Lksp_ClearCookies and Lksp_SetCredentials: the engine's cookies
// and the credentials that answer HTTP authentication. Each works before the first page too (a
// login cookie or a password given first): the window is made when there is none.
#include "browser/browser_calls.h"
#include "browser/page.h"
#include "browser/shared_browser.h"
#include "plugin/argument_conversion.h"
#include "plugin/handler_guard.h"
#include "plugin/handlers.h"

namespace {

// The window, made when there is none; a page still loading is waited for, as the cookies its
// answer sets belong to what comes next.
IWebBrowser2* Window() {
  if (!SharedBrowser()) Check<IWebBrowser2>(CreateSharedBrowser());
  WaitForPage();
  return Need(SharedBrowser());
}

// An address that is not an absolute http or https one is the caller's mistake.
void CheckAddress(HRESULT status) {
  if (status == E_INVALIDARG)
    throw FunctionError(kBadArgumentCode, "the address is not an absolute http or https one");
  if (status == E_NOTIMPL) throw FunctionError(kNotSupportedCode, "no cookies or credentials");
  Check<IWebBrowser2>(status);
}

}  // namespace

LARKSPUR_HANDLER(Lksp_GetCookies) {
  return GuardHandler("Lksp_GetCookies", [&]() -> int16_t {
    ArgumentBuffer url;
    ReadArgumentText(arguments, 0, url);
    BStr address = NarrowToWide(url.c_str());
    BStr cookies;
    CheckAddress(Window()->GetCookies(address.get(), cookies.put()));
    SetResultText(result, WideToNarrow(cookies.get()));
    return 0;
  });
}

LARKSPUR_HANDLER(Lksp_SetCookie) {
  return GuardHandler("Lksp_SetCookie", [&]() -> int16_t {
    ArgumentBuffer url;
    ArgumentBuffer text;
    ReadArgumentText(arguments, 0, url);
    ReadArgumentText(arguments, 1, text);
    BStr address = NarrowToWide(url.c_str());
    BStr set_cookie = NarrowToWide(text.c_str());
    const HRESULT status = Window()->SetCookie(address.get(), set_cookie.get());
    CheckAddress(status);
    if (status == S_FALSE)
      throw FunctionError(kBadArgumentCode, "the cookie rules refuse this cookie");
    SetResultNumber(result, 1);
    return 0;
  });
}

LARKSPUR_HANDLER(Lksp_ClearCookies) {
  return GuardHandler("Lksp_ClearCookies", [&]() -> int16_t {
    CheckAddress(Window()->ClearCookies());
    SetResultNumber(result, 1);
    return 0;
  });
}

LARKSPUR_HANDLER(Lksp_SetCredentials) {
  return GuardHandler("Lksp_SetCredentials", [&]() -> int16_t {
    ArgumentBuffer url;
    ArgumentBuffer user;
    ArgumentBuffer password;
    ReadArgumentText(arguments, 0, url);
    ReadArgumentText(arguments, 1, user);
    ReadArgumentText(arguments, 2, password);
    BStr address = NarrowToWide(url.c_str());
    BStr user_text = NarrowToWide(user.c_str());
    BStr password_text = NarrowToWide(password.c_str());
    CheckAddress(Window()->SetCredentials(address.get(), user_text.get(), password_text.get()));
    SetResultNumber(result, 1);
    return 0;
  });
}

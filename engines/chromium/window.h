// The browser window of the Chromium engine (IWebBrowser2): one page target. Navigate2 starts a
// load and returns; Busy and ReadyState follow the page's events, and an action that starts a
// navigation (a click, a submission, a script the page runs in answer) makes it busy before the
// action returns.
#pragma once

#include <memory>

#include "platform/com/browser_interfaces.h"
#include "platform/com/com_ptr.h"
#include "platform/com/com_runtime.h"

namespace engines::chromium {

class PageSession;

class Window final : public ComObjectBase, public IWebBrowser2 {
 public:
  static ComPtr<Window> Make(std::shared_ptr<PageSession> page, SHANDLE_PTR handle);

  HRESULT QueryInterface(REFIID iid, void** object) override;
  LARKSPUR_COM_REFCOUNT
  HRESULT Invoke(DISPID member, REFIID reserved, LCID locale, WORD flags, DISPPARAMS* params,
                 VARIANT* result, EXCEPINFO* exception, UINT* argument_error) override;

  HRESULT put_Visible(VARIANT_BOOL visible) override;
  HRESULT get_Visible(VARIANT_BOOL* visible) override;
  HRESULT Navigate2(VARIANT* url, VARIANT* flags, VARIANT* target_frame, VARIANT* post_data,
                    VARIANT* headers) override;
  HRESULT get_Busy(VARIANT_BOOL* busy) override;
  HRESULT get_ReadyState(READYSTATE* state) override;
  HRESULT get_Document(IDispatch** document) override;
  HRESULT get_LocationURL(BSTR* url) override;
  HRESULT get_LocationName(BSTR* name) override;
  HRESULT get_FullName(BSTR* path) override;
  HRESULT get_HWND(SHANDLE_PTR* window) override;
  HRESULT Quit() override;
  HRESULT GoBack() override;
  HRESULT GoForward() override;
  HRESULT Refresh() override;
  // The page as the browser draws it (screenshot.h).
  HRESULT SaveScreenshot(BSTR local_path, VARIANT_BOOL whole_page) override;
  // The last dialog a page of the window opened, as the page session answered it.
  HRESULT get_LastDialog(BSTR* kind, BSTR* message, BSTR* answer) override;
  // The browser's cookies and the credentials that answer challenges (window_cookies.cpp).
  HRESULT GetCookies(BSTR url, BSTR* cookies) override;
  HRESULT SetCookie(BSTR url, BSTR set_cookie) override;
  HRESULT ClearCookies() override;
  HRESULT SetCredentials(BSTR address, BSTR user, BSTR password) override;

  const std::shared_ptr<PageSession>& page() const { return page_; }

 private:
  Window(std::shared_ptr<PageSession> page, SHANDLE_PTR handle);
  // S_OK while the page is there (after reading what arrived), RPC_E_DISCONNECTED after.
  HRESULT Check();

  std::shared_ptr<PageSession> page_;
  SHANDLE_PTR handle_;
  VARIANT_BOOL visible_ = VARIANT_FALSE;
};

// An address as a user types it into the address bar: "" is about:blank, "/path" a file, a
// text without a scheme ("host", "host:port/path") an http address.
std::string AddressFromTyped(const std::string& typed);

}  // namespace engines::chromium

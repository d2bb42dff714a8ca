// The browser window of the embedded engine (IWebBrowser2): it navigates synchronously, so a
// page is complete when Navigate2 returns. Windows are made by CoCreateInstance of
// "InternetExplorer.Application" and stay in the engine's window list until they are quit.
#pragma once

#include <memory>

#include "engines/embedded/browsing_context.h"
#include "platform/com/browser_interfaces.h"
#include "platform/com/com_ptr.h"
#include "platform/com/com_runtime.h"

namespace engines::embedded {

class BrowserWindow final : public ComObjectBase, public IWebBrowser2 {
 public:
  // A new window showing about:blank, added to the engine's window list.
  static ComPtr<BrowserWindow> Open();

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
  // E_NOTIMPL: the engine draws nothing.
  HRESULT SaveScreenshot(BSTR local_path, VARIANT_BOOL whole_page) override;
  // Three empty texts: without script no page opens a dialog.
  HRESULT get_LastDialog(BSTR* kind, BSTR* message, BSTR* answer) override;
  // The engine's cookie jar and credentials (window_cookies.cpp).
  HRESULT GetCookies(BSTR url, BSTR* cookies) override;
  HRESULT SetCookie(BSTR url, BSTR set_cookie) override;
  HRESULT ClearCookies() override;
  HRESULT SetCredentials(BSTR address, BSTR user, BSTR password) override;

  // Closes the window as its user would: it leaves the window list and answers every call with
  // RPC_E_DISCONNECTED. Quit does the same.
  void Close();
  const std::shared_ptr<BrowsingContext>& context() const { return context_; }

 private:
  BrowserWindow();
  bool closed() const { return context_->closed(); }

  std::shared_ptr<BrowsingContext> context_;
  SHANDLE_PTR handle_;
  VARIANT_BOOL visible_ = VARIANT_FALSE;
};

}  // namespace engines::embedded

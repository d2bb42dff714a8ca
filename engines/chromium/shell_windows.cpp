#include "engines/chromium/shell_windows.h"

#include "engines/chromium/engine.h"
#include "engines/chromium/window.h"
#include "platform/com/com_edge.h"

namespace engines::chromium {

ComPtr<ShellWindows> ShellWindows::Make() {
  return ComPtr<ShellWindows>::adopt(new ShellWindows());
}

HRESULT ShellWindows::QueryInterface(REFIID iid, void** object) {
  return ComEdge([&]() -> HRESULT {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (iid != IID_IUnknown && iid != IID_IDispatch && iid != IID_IShellWindows)
      return E_NOINTERFACE;
    *object = static_cast<IShellWindows*>(this);
    AddRef();
    return S_OK;
  });
}

HRESULT ShellWindows::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                             UINT*) {
  if (result) VariantInit(result);
  return DISP_E_MEMBERNOTFOUND;
}

HRESULT ShellWindows::get_Count(LONG* count) {
  return ComEdge([&]() -> HRESULT {
    if (!count) return E_POINTER;
    *count = 0;
    HRESULT status = S_OK;
    Browser* browser = Engine::Instance().Existing(&status);
    if (browser) *count = static_cast<LONG>(browser->PageTargets().size());
    return status;
  });
}

HRESULT ShellWindows::Item(VARIANT index, IDispatch** window) {
  return ComEdge([&]() -> HRESULT {
    if (!window) return E_POINTER;
    *window = nullptr;
    Variant position;
    if (FAILED(VariantChangeType(position.get(), &index, 0, VT_I4))) return E_INVALIDARG;
    const LONG at = position.get()->lVal;
    HRESULT status = S_OK;
    Browser* browser = Engine::Instance().Existing(&status);
    if (!browser) return FAILED(status) ? status : S_FALSE;
    const std::vector<std::string> pages = browser->PageTargets();
    if (at < 0 || static_cast<size_t>(at) >= pages.size()) return S_FALSE;
    std::shared_ptr<PageSession> page = browser->Attach(pages[static_cast<size_t>(at)]);
    // A page that closed meanwhile is no window any more.
    if (!page) return browser->alive() ? S_OK : RPC_E_DISCONNECTED;
    *window = static_cast<IWebBrowser2*>(Engine::Instance().WindowOf(page).detach());
    return S_OK;
  });
}

}  // namespace engines::chromium

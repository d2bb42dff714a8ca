/*
 * Answers the window-list calls by reading the engine's own list afresh each time, so the count
 * and the positions can change between two calls. The COM methods run their bodies inside ComEdge.
 * A caller takes the count and then asks for positions starting at 0.
 */
#include "engines/embedded/shell_windows.h"

#include "engines/embedded/browser_window.h"
#include "engines/embedded/engine.h"
#include "platform/com/com_edge.h"

namespace engines::embedded {

ComPtr<ShellWindows> ShellWindows::Create() {
  return ComPtr<ShellWindows>::adopt(new ShellWindows());
}

HRESULT ShellWindows::QueryInterface(REFIID iid, void** object) {
  return ComEdge([&]() -> HRESULT {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IShellWindows) {
      *object = static_cast<IShellWindows*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  });
}

HRESULT ShellWindows::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                             UINT*) {
  return ComEdge([&]() -> HRESULT {
    if (result) VariantInit(result);
    return DISP_E_MEMBERNOTFOUND;
  });
}

HRESULT ShellWindows::get_Count(LONG* count) {
  return ComEdge([&]() -> HRESULT {
    if (!count) return E_POINTER;
    *count = static_cast<LONG>(Engine::Instance().windows().size());
    return S_OK;
  });
}

HRESULT ShellWindows::Item(VARIANT index, IDispatch** window) {
  return ComEdge([&]() -> HRESULT {
    if (!window) return E_POINTER;
    *window = nullptr;
    Variant position;
    // The index is converted to a 32-bit integer, so other types that convert are accepted too,
    // and the caller's variant stays unchanged.
    if (FAILED(VariantChangeType(position.get(), &index, 0, VT_I4))) return E_INVALIDARG;
    LONG n = position.get()->lVal;
    const auto& windows = Engine::Instance().windows();
    // A position outside the list is not an error: with two windows, 0 and 1 give a window, while
    // 2 gives S_FALSE and null.
    if (n < 0 || static_cast<size_t>(n) >= windows.size()) return S_FALSE;
    *window = static_cast<IWebBrowser2*>(windows[static_cast<size_t>(n)].get());
    (*window)->AddRef();
    return S_OK;
  });
}

}  // namespace engines::embedded

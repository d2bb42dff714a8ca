#include "browser/shared_browser.h"

#include "platform/com/com_runtime.h"

namespace {

// Owns the module's browser reference; its destructor runs when the library unloads. Releasing
// the reference leaves the window open.
struct SharedBrowserOwner {
  ComPtr<IWebBrowser2> browser;
};

}  // namespace

ComPtr<IWebBrowser2>& SharedBrowser() {
  static SharedBrowserOwner owner;
  return owner.browser;
}

HRESULT CreateSharedBrowser() {
  CLSID clsid{};
  HRESULT status = CLSIDFromProgID(u"InternetExplorer.Application", &clsid);
  if (FAILED(status)) return status;
  ComPtr<IUnknown> object;
  status = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, object.put_void());
  if (FAILED(status)) return status;
  if (!object) return E_POINTER;
  status = OleRun(object.get());
  if (FAILED(status)) return status;
  ComPtr<IWebBrowser2> browser;
  status = object.As(&browser);
  if (FAILED(status)) return status;
  SharedBrowser() = std::move(browser);
  return S_OK;
}

HRESULT CreateShellWindows(ComPtr<IShellWindows>* windows) {
  ComPtr<IUnknown> object;
  HRESULT status =
      CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_ALL, IID_IUnknown, object.put_void());
  if (FAILED(status)) return status;
  if (!object) return E_POINTER;
  status = OleRun(object.get());
  if (FAILED(status)) return status;
  return object.As(windows);
}

ArgumentBuffer& FrameSelector() {
  static ArgumentBuffer selector;
  return selector;
}

std::vector<int32_t>& NestedFrames() {
  static std::vector<int32_t> frames;
  return frames;
}

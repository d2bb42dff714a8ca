/*
 * Answers the window's COM calls by checking arguments and passing the work to one top-level
 * browsing context, which holds the page, the history and the closed flag. The getters test their
 * out pointers first, clear them, and only then report a closed window, so a caller never reads a
 * stale value after a failure. Navigate2 turns typed text into an address and has the context load
 * it; the getters then read whatever page that left. Quit ends in Close, after which the context
 * reports itself closed.
 */
#include "engines/embedded/browser_window.h"

#include <filesystem>
#include <system_error>

#include "engines/embedded/com_document.h"
#include "engines/embedded/engine.h"
#include "engines/embedded/navigation.h"
#include "engines/embedded/text_util.h"
#include "platform/com/com_edge.h"

namespace engines::embedded {

// The adopted pointer takes over the new object's first reference instead of adding one. The list
// keeps the window open after the caller drops its pointer.
ComPtr<BrowserWindow> BrowserWindow::Open() {
  auto window = ComPtr<BrowserWindow>::adopt(new BrowserWindow());
  Engine::Instance().AddWindow(window.get());
  return window;
}

BrowserWindow::BrowserWindow()
    : context_(BrowsingContext::CreateTop()), handle_(Engine::Instance().NewWindowHandle()) {}

HRESULT BrowserWindow::QueryInterface(REFIID iid, void** object) {
  return ComEdge([&]() -> HRESULT {
    if (!object) return E_POINTER;
    // The three interfaces share one pointer, which also keeps the COM rule that asking for
    // IUnknown gives the same address each time.
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IWebBrowser2) {
      *object = static_cast<IWebBrowser2*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  });
}

// No member can be called by its number; callers need the typed methods. The result is cleared
// even though the call fails.
HRESULT BrowserWindow::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                              UINT*) {
  return ComEdge([&]() -> HRESULT {
    if (result) VariantInit(result);
    return closed() ? RPC_E_DISCONNECTED : DISP_E_MEMBERNOTFOUND;
  });
}

HRESULT BrowserWindow::put_Visible(VARIANT_BOOL visible) {
  return ComEdge([&]() -> HRESULT {
    if (closed()) return RPC_E_DISCONNECTED;
    // Any nonzero value is stored as VARIANT_TRUE, which is -1, so a caller passing 1 reads back
    // -1.
    visible_ = visible ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  });
}

HRESULT BrowserWindow::get_Visible(VARIANT_BOOL* visible) {
  return ComEdge([&]() -> HRESULT {
    if (!visible) return E_POINTER;
    *visible = VARIANT_FALSE;
    if (closed()) return RPC_E_DISCONNECTED;
    *visible = visible_;
    return S_OK;
  });
}

// Only the address is used; flags, target frame, post data and headers are ignored.
HRESULT BrowserWindow::Navigate2(VARIANT* url, VARIANT*, VARIANT*, VARIANT*, VARIANT*) {
  return ComEdge([&]() -> HRESULT {
    if (closed()) return RPC_E_DISCONNECTED;
    // The type must be exactly VT_BSTR; a string passed by reference is refused too.
    if (!url || url->vt != VT_BSTR) return E_INVALIDARG;
    std::optional<web::url::Url> address = AddressFromUserInput(Utf8FromBstr(url->bstrVal));
    if (!address) {
      std::string typed = Utf8FromBstr(url->bstrVal);
      // A bad address is shown, not returned as an error, and the page gets its own history entry,
      // so GoBack leads to the page before it.
      context_->ShowAsNewEntry(ErrorPage(typed, INET_E_INVALID_URL, "The address is not valid."));
      return S_OK;
    }
    // A script address runs nothing in an engine without script.
    if (address->scheme == "javascript") return S_OK;
    // No initiator is named, because the caller and not a page asked for this load; LoadFrames
    // names its document there for the local file check.
    net::FetchRequest request;
    request.url = address->Serialize();
    return context_->Navigate(request);
  });
}

HRESULT BrowserWindow::get_Busy(VARIANT_BOOL* busy) {
  return ComEdge([&]() -> HRESULT {
    if (!busy) return E_POINTER;
    *busy = VARIANT_FALSE;
    if (closed()) return RPC_E_DISCONNECTED;
    *busy = context_->busy() ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  });
}

HRESULT BrowserWindow::get_ReadyState(READYSTATE* state) {
  return ComEdge([&]() -> HRESULT {
    if (!state) return E_POINTER;
    *state = READYSTATE_UNINITIALIZED;
    if (closed()) return RPC_E_DISCONNECTED;
    *state = context_->ready_state();
    return S_OK;
  });
}

HRESULT BrowserWindow::get_Document(IDispatch** document) {
  return ComEdge([&]() -> HRESULT {
    if (!document) return E_POINTER;
    *document = nullptr;
    if (closed()) return RPC_E_DISCONNECTED;
    if (!context_->page()) return S_OK;
    *document = DocumentObject(context_->page()).detach();
    return S_OK;
  });
}

HRESULT BrowserWindow::get_LocationURL(BSTR* url) {
  return ComEdge([&]() -> HRESULT {
    if (!url) return E_POINTER;
    *url = nullptr;
    if (closed()) return RPC_E_DISCONNECTED;
    return ReturnString(context_->page() ? context_->page()->document->url : "", url);
  });
}

HRESULT BrowserWindow::get_LocationName(BSTR* name) {
  return ComEdge([&]() -> HRESULT {
    if (!name) return E_POINTER;
    *name = nullptr;
    if (closed()) return RPC_E_DISCONNECTED;
    const auto& page = context_->page();
    if (!page) return ReturnString("", name);
    std::string title = page->is_html ? DocumentTitle(*page->document) : "";
    // Without a title a browser names the page by its address.
    return ReturnString(title.empty() ? page->document->url : title, name);
  });
}

HRESULT BrowserWindow::get_FullName(BSTR* path) {
  return ComEdge([&]() -> HRESULT {
    if (!path) return E_POINTER;
    *path = nullptr;
    if (closed()) return RPC_E_DISCONNECTED;
    std::error_code error;
    // The link names the running program, so the host's path is returned. With the error code
    // overload a failure gives an empty string instead of an exception.
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return ReturnString(error ? std::string() : program.string(), path);
  });
}

HRESULT BrowserWindow::get_HWND(SHANDLE_PTR* window) {
  return ComEdge([&]() -> HRESULT {
    if (!window) return E_POINTER;
    *window = 0;
    if (closed()) return RPC_E_DISCONNECTED;
    *window = handle_;
    return S_OK;
  });
}

HRESULT BrowserWindow::Quit() {
  return ComEdge([&]() -> HRESULT {
    if (closed()) return RPC_E_DISCONNECTED;
    Close();
    return S_OK;
  });
}

HRESULT BrowserWindow::GoBack() {
  // Traverse checks for a closed window itself and answers S_FALSE at either end of the history.
  return ComEdge([&] { return context_->Traverse(-1); });
}

HRESULT BrowserWindow::GoForward() {
  return ComEdge([&] { return context_->Traverse(+1); });
}

HRESULT BrowserWindow::Refresh() {
  return ComEdge([&] { return context_->Reload(); });
}

HRESULT BrowserWindow::SaveScreenshot(BSTR, VARIANT_BOOL) {
  return ComEdge([&] { return closed() ? RPC_E_DISCONNECTED : E_NOTIMPL; });
}

HRESULT BrowserWindow::get_LastDialog(BSTR* kind, BSTR* message, BSTR* answer) {
  return ComEdge([&] {
    if (!kind || !message || !answer) return E_POINTER;
    *kind = *message = *answer = nullptr;
    return closed() ? RPC_E_DISCONNECTED : S_OK;
  });
}

void BrowserWindow::Close() {
  ComPtr<BrowserWindow> keep(this);  // the window list may hold the last reference
  // This empties the context but leaves context_ set, because closed() reads through it on every
  // later call.
  context_->Close();
  Engine::Instance().RemoveWindow(this);
}

}  // namespace engines::embedded

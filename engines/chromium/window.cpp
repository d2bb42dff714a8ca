/*
 * Answers the calls of a browser window by passing them to one shared PageSession, and turns typed
 * text into an address for it. The window members run inside ComEdge and, QueryInterface apart,
 * first go through Check, which reads pending browser events and stops the call once the page is
 * gone. Members with output pointers refuse null ones and give the outputs a neutral value before
 * Check, so a failed call leaves no stale data behind. Only the visibility flag and the window
 * handle are kept here; addresses, load state, history and dialogs are asked of the page on every
 * call.
 */
#include "engines/chromium/window.h"

#include "engines/chromium/browser_connection.h"
#include "engines/chromium/com_text.h"
#include "engines/chromium/document.h"
#include "engines/chromium/document_state.h"
#include "engines/chromium/frames.h"
#include "engines/chromium/page_session.h"
#include "engines/chromium/screenshot.h"
#include "platform/com/com_edge.h"
#include "platform/net/local_file.h"
#include "platform/system/win32.h"

namespace engines::chromium {
namespace {

// Plain range tests, independent of the locale; bytes of a multi-byte UTF-8 character match
// neither this nor the digit test, so they end a scheme scan.
bool IsAsciiAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// The tests run from the most certain form to the least, and the first match wins: empty, absolute
// path, scheme, existing file, host name. A file named like a host is therefore opened instead of
// the host.
std::string AddressFromTyped(const std::string& typed) {
  // Trims spaces and control characters at both ends. The cast to unsigned matters: where char is
  // signed, the bytes of a non-ASCII character are negative and would be trimmed as blanks.
  size_t start = 0;
  size_t end = typed.size();
  while (start < end && static_cast<unsigned char>(typed[start]) <= ' ') ++start;
  while (end > start && static_cast<unsigned char>(typed[end - 1]) <= ' ') --end;
  const std::string text = typed.substr(start, end - start);
  if (text.empty()) return "about:blank";
  if (text[0] == '/') return "file://" + text;
  // A scheme: letters, digits, "+", "-", "." up to a ":" that a port number does not follow.
  if (IsAsciiAlpha(text[0])) {
    size_t i = 1;
    while (i < text.size() && (IsAsciiAlpha(text[i]) || IsAsciiDigit(text[i]) || text[i] == '+' ||
                               text[i] == '-' || text[i] == '.'))
      ++i;
    // "about:blank" stops at i = 5 with "b" after the colon and is returned unchanged;
    // "localhost:8080" stops at i = 9 with "8" after it and goes on to the file and host tests. A
    // colon that ends the text still counts as a scheme.
    if (i < text.size() && text[i] == ':' && !(i + 1 < text.size() && IsAsciiDigit(text[i + 1])))
      return text;
  }
  // A path to a file or folder that is there opens it; anything else is a host name.
  const std::string file = net::FileAddressOfTypedPath(text);
  if (!file.empty()) return file;
  return "http://" + text;
}

// The constructor is private, so outside code gets its windows here, already held by a ComPtr.
ComPtr<Window> Window::Make(std::shared_ptr<PageSession> page, SHANDLE_PTR handle) {
  return ComPtr<Window>::adopt(new Window(std::move(page), handle));
}

Window::Window(std::shared_ptr<PageSession> page, SHANDLE_PTR handle)
    : page_(std::move(page)), handle_(handle) {}

// The pump comes before the alive test, so a closing that has already arrived is reported by this
// call and not the next. It also lets a caller that only polls Busy or ReadyState see progress.
HRESULT Window::Check() {
  page_->Pump();
  return page_->alive() ? S_OK : RPC_E_DISCONNECTED;
}

HRESULT Window::QueryInterface(REFIID iid, void** object) {
  return ComEdge([&]() -> HRESULT {
    if (!object) return E_POINTER;
    *object = nullptr;
    // All accepted ids get the same pointer, which keeps the COM identity rule for IUnknown. Check
    // is not called, so the answer does not depend on the page still being there.
    if (iid != IID_IUnknown && iid != IID_IDispatch && iid != IID_IWebBrowser2)
      return E_NOINTERFACE;
    *object = static_cast<IWebBrowser2*>(this);
    AddRef();
    return S_OK;
  });
}

// No member can be called by DISPID: a live page gives DISP_E_MEMBERNOTFOUND. The result is still
// initialized, so the caller may clear it after the failure.
HRESULT Window::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                       UINT*) {
  return ComEdge([&]() -> HRESULT {
    if (result) VariantInit(result);
    HRESULT status = Check();
    return FAILED(status) ? status : DISP_E_MEMBERNOTFOUND;
  });
}

HRESULT Window::put_Visible(VARIANT_BOOL visible) {
  return ComEdge([&]() -> HRESULT {
    HRESULT status = Check();
    if (FAILED(status)) return status;
    // Only records the wish; nothing is sent to the browser. Any nonzero input is stored as
    // VARIANT_TRUE, so a caller that puts 1 reads back -1.
    visible_ = visible ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  });
}

HRESULT Window::get_Visible(VARIANT_BOOL* visible) {
  return ComEdge([&]() -> HRESULT {
    if (!visible) return E_POINTER;
    *visible = VARIANT_FALSE;
    HRESULT status = Check();
    if (FAILED(status)) return status;
    *visible = visible_;
    return S_OK;
  });
}

HRESULT Window::Navigate2(VARIANT* url, VARIANT*, VARIANT*, VARIANT*, VARIANT*) {
  return ComEdge([&]() -> HRESULT {
    HRESULT status = Check();
    if (FAILED(status)) return status;
    // The type must be exactly VT_BSTR; a by-reference string is refused too. The other four
    // arguments are ignored.
    if (!url || url->vt != VT_BSTR) return E_INVALIDARG;
    const std::string address = AddressFromTyped(Wtf8FromBstr(url->bstrVal));
    // A script address reports success but starts no load. The test sees the trimmed text, so
    // leading blanks make no difference.
    if (address.rfind("javascript:", 0) == 0) return S_OK;
    return page_->Navigate(address);
  });
}

// When the page is gone the output is VARIANT_FALSE, so a wait loop must look at the status to
// tell a finished load from a lost page.
HRESULT Window::get_Busy(VARIANT_BOOL* busy) {
  return ComEdge([&]() -> HRESULT {
    if (!busy) return E_POINTER;
    *busy = VARIANT_FALSE;
    HRESULT status = Check();
    if (FAILED(status)) return status;
    *busy = page_->Busy() ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  });
}

HRESULT Window::get_ReadyState(READYSTATE* state) {
  return ComEdge([&]() -> HRESULT {
    if (!state) return E_POINTER;
    *state = READYSTATE_UNINITIALIZED;
    HRESULT status = Check();
    if (FAILED(status)) return status;
    *state = page_->ReadyState();
    return S_OK;
  });
}

HRESULT Window::get_Document(IDispatch** document) {
  return ComEdge([&]() -> HRESULT {
    if (!document) return E_POINTER;
    *document = nullptr;
    HRESULT status = Check();
    if (FAILED(status)) return status;
    ComPtr<IDispatch> found;
    status = DocumentObjectOf(page_, page_->target_id(), &found);
    if (FAILED(status)) return status;
    *document = found.detach();
    // The reference passes to the caller, who must release it.
    return S_OK;
  });
}

HRESULT Window::get_LocationURL(BSTR* url) {
  return ComEdge([&]() -> HRESULT {
    if (!url) return E_POINTER;
    *url = nullptr;
    HRESULT status = Check();
    if (FAILED(status)) return status;
    return ReturnWtf8(page_->Url(), url);
  });
}

HRESULT Window::get_LocationName(BSTR* name) {
  return ComEdge([&]() -> HRESULT {
    if (!name) return E_POINTER;
    *name = nullptr;
    HRESULT status = Check();
    if (FAILED(status)) return status;
    std::string title;
    ComPtr<IDispatch> document;
    // A failure to get the document or its title is not reported: the title stays empty and the
    // address is returned in its place.
    if (SUCCEEDED(DocumentObjectOf(page_, page_->target_id(), &document)) && document) {
      ComPtr<IHTMLDocument2> html;
      if (SUCCEEDED(document.As(&html))) {
        BStr text;
        if (SUCCEEDED(html->get_title(text.put()))) title = Wtf8FromBstr(text.get());
      }
    }
    // Without a title a browser names the page by its address.
    return ReturnWtf8(title.empty() ? page_->Url() : title, name);
  });
}

HRESULT Window::get_FullName(BSTR* path) {
  return ComEdge([&]() -> HRESULT {
    if (!path) return E_POINTER;
    *path = nullptr;
    HRESULT status = Check();
    if (FAILED(status)) return status;
    return ReturnWtf8(page_->browser()->ProgramPath(), path);
  });
}

HRESULT Window::get_HWND(SHANDLE_PTR* window) {
  return ComEdge([&]() -> HRESULT {
    if (!window) return E_POINTER;
    *window = 0;
    HRESULT status = Check();
    if (FAILED(status)) return status;
    *window = handle_;
    return S_OK;
  });
}

HRESULT Window::Quit() {
  return ComEdge([&]() -> HRESULT {
    HRESULT status = Check();
    if (FAILED(status)) return status;
    // The object outlives the page: while references remain, its members can still be called, and
    // Check answers for them once the page is no longer alive.
    return page_->Close();
  });
}

HRESULT Window::GoBack() {
  return ComEdge([&]() -> HRESULT {
    HRESULT status = Check();
    if (FAILED(status)) return status;
    // The argument is a step relative to the current history entry; what happens at either end of
    // the history is up to GoInHistory.
    return page_->GoInHistory(-1);
  });
}

HRESULT Window::GoForward() {
  return ComEdge([&]() -> HRESULT {
    HRESULT status = Check();
    if (FAILED(status)) return status;
    return page_->GoInHistory(+1);
  });
}

HRESULT Window::Refresh() {
  return ComEdge([&]() -> HRESULT {
    HRESULT status = Check();
    if (FAILED(status)) return status;
    return page_->Reload();
  });
}

HRESULT Window::SaveScreenshot(BSTR local_path, VARIANT_BOOL whole_page) {
  return ComEdge([&]() -> HRESULT {
    HRESULT status = Check();
    if (FAILED(status)) return status;
    return SavePagePicture(page_, Wtf8FromBstr(local_path), whole_page != VARIANT_FALSE);
  });
}

HRESULT Window::get_LastDialog(BSTR* kind, BSTR* message, BSTR* answer) {
  return ComEdge([&]() -> HRESULT {
    if (!kind || !message || !answer) return E_POINTER;
    *kind = *message = *answer = nullptr;
    HRESULT status = Check();
    if (FAILED(status)) return status;
    const DialogRecord& dialog = page_->last_dialog();
    // The copies are held locally until all three exist. If the third fails, the first two are
    // freed here and the caller's pointers all stay null.
    BStr texts[3];
    const std::string* values[3] = {&dialog.kind, &dialog.message, &dialog.answer};
    for (int i = 0; i < 3; ++i) {
      status = ReturnWtf8(*values[i], texts[i].put());
      if (FAILED(status)) return status;
    }
    *kind = texts[0].detach();
    *message = texts[1].detach();
    *answer = texts[2].detach();
    return S_OK;
  });
}

}  // namespace engines::chromium

#include "browser/page.h"

#include <chrono>
#include <type_traits>

#include "browser/browser_calls.h"
#include "browser/shared_browser.h"
#include "platform/system/settings.h"
#include "platform/system/win32.h"

namespace {

constexpr DWORD kPollMilliseconds = 100;

// The frame's window from what the frames collection gave: an object is asked directly; any
// other value is first turned into an object (dispatch, then unknown).
ComPtr<IHTMLWindow2> FrameWindow(const Variant& frame) {
  if (frame.type() == VT_DISPATCH || frame.type() == VT_UNKNOWN) {
    return Query<IHTMLWindow2>(ComPtr<IUnknown>(frame.get()->punkVal));
  }
  for (VARTYPE type : {VARTYPE{VT_DISPATCH}, VARTYPE{VT_UNKNOWN}}) {
    Variant converted;
    if (FAILED(VariantChangeType(converted.get(), frame.get(), 0, type))) continue;
    ComPtr<IHTMLWindow2> window = Query<IHTMLWindow2>(ComPtr<IUnknown>(converted.get()->punkVal));
    if (window) return window;
  }
  return {};
}

ComPtr<IDispatch> WindowDocument() {
  ComPtr<IDispatch> document;
  Check<IWebBrowser2>(Need(SharedBrowser())->get_Document(document.put()));
  return document;
}

// The document of the frame at `position` among the frames of `parent`.
ComPtr<IHTMLDocument2> FrameDocument(const ComPtr<IHTMLDocument2>& parent, int32_t position) {
  ComPtr<IHTMLFramesCollection2> frames;
  Check<IHTMLDocument2>(Need(parent)->get_frames(frames.put()));
  Variant index = Variant::Int32(position);
  Variant frame;
  Check<IHTMLFramesCollection2>(Need(frames)->item(index.get(), frame.put()));
  ComPtr<IHTMLWindow2> window = FrameWindow(frame);

  ComPtr<IHTMLDocument2> frame_document;
  Check<IHTMLWindow2>(Need(window)->get_document(frame_document.put()));
  return frame_document;
}

}  // namespace

void WaitForPage() {
  const long limit_seconds = settings::Number(settings::kWaitLimit);
  const auto started = std::chrono::steady_clock::now();
  for (;;) {
    VARIANT_BOOL busy = VARIANT_FALSE;
    Check<IWebBrowser2>(Need(SharedBrowser())->get_Busy(&busy));
    // Only all sixteen bits set count as busy.
    if (busy != VARIANT_TRUE) {
      READYSTATE state = READYSTATE_UNINITIALIZED;
      Check<IWebBrowser2>(Need(SharedBrowser())->get_ReadyState(&state));
      if (state == READYSTATE_COMPLETE) return;
    }
    // A page that never completes must not hold the host's thread for ever.
    // Compared in seconds: a limit near LONG_MAX seconds has no nanoseconds that a clock holds.
    const auto waited = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::steady_clock::now() - started);
    if (limit_seconds > 0 && waited.count() >= limit_seconds) {
      throw BrowserError(E_ABORT, IID_IWebBrowser2, kInterfaceName<IWebBrowser2>);
    }
    Sleep(kPollMilliseconds);
  }
}

template <class Document>
ComPtr<Document> ResolveDocument() {
  ComPtr<IDispatch> window_document = WindowDocument();
  ComPtr<Document> document = Query<Document>(window_document);
  if (FrameSelector().empty()) return document;

  ComPtr<IHTMLDocument2> chosen;
  if constexpr (std::is_same_v<Document, IHTMLDocument2>) {
    chosen = document;
  } else {
    chosen = Query<IHTMLDocument2>(WindowDocument());
  }
  chosen = FrameDocument(chosen, DecimalValue(FrameSelector().c_str()));
  for (int32_t position : NestedFrames()) chosen = FrameDocument(chosen, position);
  if constexpr (std::is_same_v<Document, IHTMLDocument2>) {
    return chosen;
  } else {
    return Query<IHTMLDocument3>(chosen);
  }
}

template ComPtr<IHTMLDocument2> ResolveDocument<IHTMLDocument2>();
template ComPtr<IHTMLDocument3> ResolveDocument<IHTMLDocument3>();

bool PageChangesByItself() {
  ComPtr<IHTMLDocument2> document = ResolveDocument<IHTMLDocument2>();
  ComPtr<IDispatch> script;
  Check<IHTMLDocument2>(Need(document)->get_Script(script.put()));
  return static_cast<bool>(script);
}

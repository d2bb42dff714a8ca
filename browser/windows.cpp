// Lksp_Windows and Lksp_SelectWindow: the engine's open windows, and choosing the one the
// functions act on.
#include <string>

#include "browser/browser_calls.h"
#include "browser/shared_browser.h"
#include "plugin/handler_guard.h"
#include "plugin/handlers.h"

namespace {

ComPtr<IShellWindows> ShellWindows() {
  ComPtr<IShellWindows> windows;
  Check<IShellWindows>(CreateShellWindows(&windows));
  Need(windows);
  return windows;
}

// The window at a position of the list; empty for a position that holds no browser window.
ComPtr<IWebBrowser2> WindowAt(const ComPtr<IShellWindows>& windows, int32_t position) {
  Variant index = Variant::Int32(position);
  ComPtr<IDispatch> item;
  Check<IShellWindows>(windows->Item(*index.get(), item.put()));
  return Query<IWebBrowser2>(item);
}

// The title of the window's document; empty for a window that shows no HTML page.
std::string WindowTitle(const ComPtr<IWebBrowser2>& window) {
  ComPtr<IDispatch> document;
  Check<IWebBrowser2>(window->get_Document(document.put()));
  ComPtr<IHTMLDocument2> html = Query<IHTMLDocument2>(document);
  if (!html) return "";
  BStr title;
  Check<IHTMLDocument2>(html->get_title(title.put()));
  return WideToNarrow(title.get());
}

}  // namespace

LARKSPUR_HANDLER(Lksp_Windows) {
  return GuardHandler("Lksp_Windows", [&]() -> int16_t {
    ComPtr<IShellWindows> windows = ShellWindows();
    LONG count = 0;
    Check<IShellWindows>(windows->get_Count(&count));
    // Gathered whole before anything reaches the host: a window that fails drops it all.
    std::string lines;
    for (LONG i = 0; i < count; ++i) {
      ComPtr<IWebBrowser2> window = WindowAt(windows, i);
      if (!window) continue;
      BStr address;
      Check<IWebBrowser2>(window->get_LocationURL(address.put()));
      if (!lines.empty()) lines += kParagraphMark;
      lines += std::to_string(i) + "\t" + WindowTitle(window) + "\t" + WideToNarrow(address.get());
    }
    SetResultText(result, lines);
    return 0;
  });
}

LARKSPUR_HANDLER(Lksp_SelectWindow) {
  return GuardHandler("Lksp_SelectWindow", [&]() -> int16_t {
    ArgumentBuffer position_text;
    const int32_t position = ReadArgumentNumber(arguments, 0, position_text);
    ComPtr<IWebBrowser2> window = WindowAt(ShellWindows(), position);
    if (!window) {
      WriteDebugLine("Lksp_SelectWindow", "no window at that position");
      return 0;
    }
    Check<IWebBrowser2>(window->put_Visible(VARIANT_TRUE));
    SharedBrowser() = window;
    // A frame chosen in another window's page means nothing in this one.
    FrameSelector() = ArgumentBuffer{};
    NestedFrames().clear();
    SetResultNumber(result, 1);
    return 0;
  });
}

// Lksp_Navigate, Lksp_GetActive, Lksp_ieQuit and Lksp_Version: making, finding and dropping the
// one automated browser window.
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "browser/browser_calls.h"
#include "browser/shared_browser.h"
#include "platform/system/settings.h"
#include "platform/system/win32.h"
#include "plugin/handler_guard.h"
#include "plugin/handlers.h"

namespace {

// Shows the shared window and starts loading `url` in it; does not wait for the page.
void ShowAndNavigate(const ArgumentBuffer& url) {
  IWebBrowser2* browser = Need(SharedBrowser());
  Check<IWebBrowser2>(browser->put_Visible(VARIANT_TRUE));
  Variant address = NarrowToVariant(url.c_str());
  Variant flags = OmittedArgument();
  Variant target_frame = OmittedArgument();
  Variant post_data = OmittedArgument();
  Variant headers = OmittedArgument();
  Check<IWebBrowser2>(browser->Navigate2(address.get(), flags.get(), target_frame.get(),
                                         post_data.get(), headers.get()));
}

void WriteFormattedDebugLine(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  va_list measuring;
  va_copy(measuring, arguments);
  const int needed = std::vsnprintf(nullptr, 0, format, measuring);
  va_end(measuring);
  if (needed >= 0) {
    std::vector<char> line(static_cast<std::size_t>(needed) + 1);
    std::vsnprintf(line.data(), line.size(), format, arguments);
    OutputDebugStringA(line.data());
  }
  va_end(arguments);
}

// Walks the shell's windows; the last one that shows an HTML page becomes SharedBrowser.
void PickLastHtmlWindow(const ComPtr<IShellWindows>& windows) {
  for (LONG i = 0;; ++i) {
    // The count is read again before every pass: windows may open or close meanwhile.
    LONG count = 0;
    Check<IShellWindows>(windows->get_Count(&count));
    if (i >= count) break;

    Variant index = Variant::Int32(i);
    ComPtr<IDispatch> item;
    Check<IShellWindows>(windows->Item(*index.get(), item.put()));
    ComPtr<IWebBrowser2> window = Query<IWebBrowser2>(item);
    if (!window) continue;

    // These reads only feed the debug line; a failed one counts as empty. The window's handle,
    // program and object identities are for whoever debugs the engine; a user reads which
    // page each window shows.
    const bool trace = settings::TraceDetail();
    BStr full_name;
    SHANDLE_PTR handle = 0;
    BStr address;
    if (trace) {
      if (FAILED(window->get_FullName(full_name.put()))) full_name.reset();
      if (FAILED(window->get_HWND(&handle))) handle = 0;
    } else if (FAILED(window->get_LocationURL(address.put()))) {
      address.reset();
    }
    const std::string name = WideToNarrow(trace ? full_name.get() : address.get());

    ComPtr<IDispatch> document;
    Check<IWebBrowser2>(window->get_Document(document.put()));
    ComPtr<IHTMLDocument2> html = Query<IHTMLDocument2>(document);
    if (html && SharedBrowser().get() != window.get()) SharedBrowser() = window;
    if (!trace) {
      WriteFormattedDebugLine("Lksp_GetActive: window %d shows %s: %s\n", static_cast<int>(i),
                              html ? "an HTML page" : "no HTML page", name.c_str());
    } else if (html) {
      WriteFormattedDebugLine("ListIE[%2d][%06x]:%p, %s (%p)\n", static_cast<int>(i),
                              static_cast<unsigned>(handle), static_cast<void*>(window.get()),
                              name.c_str(), static_cast<void*>(document.get()));
    } else {
      WriteFormattedDebugLine("ListIE[%2d][%06x]:%p, %s\n", static_cast<int>(i),
                              static_cast<unsigned>(handle), static_cast<void*>(window.get()),
                              name.c_str());
    }
  }
}

}  // namespace

LARKSPUR_HANDLER(Lksp_Navigate) {
  return GuardHandler("Lksp_Navigate", [&]() -> int16_t {
    // The frame choice belongs to the page being left, whatever happens next.
    FrameSelector() = ArgumentBuffer{};
    NestedFrames().clear();
    ArgumentBuffer url;
    ReadArgumentText(arguments, 0, url);
    try {
      // A window that cannot be made ends the attempt with the cause of it.
      if (!SharedBrowser()) Check<IWebBrowser2>(CreateSharedBrowser());
      ShowAndNavigate(url);
    } catch (const BrowserError& first_attempt) {
      // No browser to make a window in: a second attempt would fail the same way.
      if (first_attempt.status() == CO_E_SERVER_EXEC_FAILURE) throw;
      // The window may have been closed by the user: one new window, once.
      ReportBrowserError("Lksp_Navigate", first_attempt);
      SharedBrowser().reset();
      Check<IWebBrowser2>(CreateSharedBrowser());
      ShowAndNavigate(url);
    }
    return 0;
  });
}

LARKSPUR_HANDLER(Lksp_GetActive) {
  return GuardHandler("Lksp_GetActive", [&]() -> int16_t {
    SharedBrowser().reset();
    ComPtr<IShellWindows> windows;
    const HRESULT status = CreateShellWindows(&windows);
    if (FAILED(status) || !windows) {
      if (settings::TraceDetail()) {
        WriteFormattedDebugLine("ListIE#CreateInstance error:%x",
                                static_cast<unsigned>(FAILED(status) ? status : E_POINTER));
      } else {
        WriteFormattedDebugLine("Lksp_GetActive: the list of browser windows cannot be made\n");
      }
      return 0;
    }
    PickLastHtmlWindow(windows);
    Check<IWebBrowser2>(Need(SharedBrowser())->put_Visible(VARIANT_TRUE));
    return 0;
  });
}

LARKSPUR_HANDLER(Lksp_ieQuit) {
  return GuardHandler("Lksp_ieQuit", [&]() -> int16_t {
    Check<IWebBrowser2>(Need(SharedBrowser())->Quit());
    SharedBrowser().reset();
    return 0;
  });
}

LARKSPUR_HANDLER(Lksp_Version) {
  return GuardHandler("Lksp_Version", [&]() -> int16_t {
    SetResultText(result, "BATA 1");
    return 0;
  });
}

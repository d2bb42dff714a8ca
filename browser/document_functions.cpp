// Lksp_TargetFrame, Lksp_GetURL and Lksp_GetTitle.
#include "browser/browser_calls.h"
#include "browser/page.h"
#include "browser/shared_browser.h"
#include "plugin/handler_guard.h"
#include "plugin/handlers.h"

LARKSPUR_HANDLER(Lksp_TargetFrame) {
  return GuardHandler("Lksp_TargetFrame", [&]() -> int16_t {
    // Read aside first so that a failing host call leaves the old choice whole.
    ArgumentBuffer choice;
    ReadArgumentText(arguments, 0, choice);
    FrameSelector() = choice;
    NestedFrames().clear();
    return 0;
  });
}

LARKSPUR_HANDLER(Lksp_GetURL) {
  return GuardHandler("Lksp_GetURL", [&]() -> int16_t {
    WaitForPage();
    // Always the window's own address: the frame choice plays no part here.
    BStr address;
    Check<IWebBrowser2>(Need(SharedBrowser())->get_LocationURL(address.put()));
    SetResultText(result, WideToNarrow(address.get()));
    return 0;
  });
}

LARKSPUR_HANDLER(Lksp_GetTitle) {
  return GuardHandler("Lksp_GetTitle", [&]() -> int16_t {
    WaitForPage();
    // The title of the document element functions work on: the chosen frame's, if any.
    ComPtr<IHTMLDocument2> document = ResolveDocument<IHTMLDocument2>();
    BStr title;
    Check<IHTMLDocument2>(Need(document)->get_title(title.put()));
    SetResultText(result, WideToNarrow(title.get()));
    return 0;
  });
}

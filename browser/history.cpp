// Lksp_Back, Lksp_Forward and Lksp_Reload: moving in the window's session history.
#include "browser/browser_calls.h"
#include "browser/page.h"
#include "browser/shared_browser.h"
#include "plugin/handler_guard.h"
#include "plugin/handlers.h"

namespace {

// Waits for the page, then makes the move: 1 when the window moved, 0 when there was no entry
// to go to. The frame choice stays, as it does after a click.
int16_t MoveInHistory(const char* function_name, HRESULT (IWebBrowser2::*move)(),
                      FMX_Data* result) {
  return GuardHandler(function_name, [&]() -> int16_t {
    WaitForPage();
    const HRESULT status = (Need(SharedBrowser())->*move)();
    Check<IWebBrowser2>(status);
    SetResultNumber(result, status == S_OK ? 1 : 0);
    return 0;
  });
}

}  // namespace

LARKSPUR_HANDLER(Lksp_Back) { return MoveInHistory("Lksp_Back", &IWebBrowser2::GoBack, result); }

LARKSPUR_HANDLER(Lksp_Forward) {
  return MoveInHistory("Lksp_Forward", &IWebBrowser2::GoForward, result);
}

LARKSPUR_HANDLER(Lksp_Reload) {
  return MoveInHistory("Lksp_Reload", &IWebBrowser2::Refresh, result);
}

// Lksp_Dialog: the last dialog a page of the window opened, and how it was answered.
#include <string>

#include "browser/browser_calls.h"
#include "browser/page.h"
#include "browser/shared_browser.h"
#include "plugin/argument_conversion.h"
#include "plugin/handler_guard.h"
#include "plugin/handlers.h"

LARKSPUR_HANDLER(Lksp_Dialog) {
  return GuardHandler("Lksp_Dialog", [&]() -> int16_t {
    WaitForPage();
    BStr kind;
    BStr message;
    BStr answer;
    const HRESULT status =
        Need(SharedBrowser())->get_LastDialog(kind.put(), message.put(), answer.put());
    if (status == E_NOTIMPL) throw FunctionError(kNotSupportedCode, "no dialogs kept");
    Check<IWebBrowser2>(status);
    const std::string kind_text = WideToNarrow(kind.get());
    // "confirm: Delete 3 rows? -> accepted"; empty when no page has opened a dialog.
    SetResultText(result, kind_text.empty() ? std::string()
                                            : kind_text + ": " + WideToNarrow(message.get()) +
                                                  " -> " + WideToNarrow(answer.get()));
    return 0;
  });
}

// Lksp_Screenshot: a picture of the window's page in a PNG file.
#include "browser/browser_calls.h"
#include "browser/page.h"
#include "browser/shared_browser.h"
#include "plugin/argument_conversion.h"
#include "plugin/handler_guard.h"
#include "plugin/handlers.h"

LARKSPUR_HANDLER(Lksp_Screenshot) {
  return GuardHandler("Lksp_Screenshot", [&]() -> int16_t {
    ArgumentBuffer local_path;
    ArgumentBuffer whole_text;
    ReadArgumentText(arguments, 0, local_path);
    const int32_t whole = ReadArgumentNumber(arguments, 1, whole_text);
    if (local_path.empty()) throw FunctionError(kBadArgumentCode, "a picture needs a file path");
    if (whole != 0 && whole != 1)
      throw FunctionError(kBadArgumentCode, "Whole is 1 for the whole page, 0 for what shows");

    WaitForPage();
    BStr path = NarrowToWide(local_path.c_str());
    const HRESULT status =
        Need(SharedBrowser())
            ->SaveScreenshot(path.get(), whole == 1 ? VARIANT_TRUE : VARIANT_FALSE);
    if (status == E_NOTIMPL)
      throw FunctionError(kNotSupportedCode,
                          "the embedded engine draws no pictures: use --browser chromium");
    // As Lksp_URLDownloadToFile reports: 0, or the failure as a signed number.
    SetResultNumber(result, SUCCEEDED(status) ? 0 : status);
    return 0;
  });
}

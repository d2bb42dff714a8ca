// Lksp_URLDownloadToFile: saves the resource at a URL into a local file. Needs no window.
#include <string>

#include "platform/system/win32.h"
#include "plugin/argument_conversion.h"
#include "plugin/handler_guard.h"
#include "plugin/handlers.h"

LARKSPUR_HANDLER(Lksp_URLDownloadToFile) {
  return GuardHandler("Lksp_URLDownloadToFile", [&]() -> int16_t {
    ArgumentBuffer url;
    ArgumentBuffer local_path;
    ReadArgumentText(arguments, 0, url);
    ReadArgumentText(arguments, 1, local_path);
    HRESULT status = S_OK;
    try {
      // Through the code page and back, as every string that reaches the system does.
      const std::string path = WideToNarrow(NarrowToWide(local_path.c_str()).get());
      const std::string address = WideToNarrow(NarrowToWide(url.c_str()).get());
      status = URLDownloadToFileA(nullptr, address.c_str(), path.c_str(), 0, nullptr);
    } catch (const BrowserError& error) {
      ReportBrowserError("Lksp_URLDownloadToFile", error);
      status = error.status();
    }
    // 0 for a saved file; otherwise the failure status, so that a script can tell.
    SetResultNumber(result, SUCCEEDED(status) ? 0 : status);
    return 0;
  });
}

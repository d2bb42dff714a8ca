// Lksp_GetStatus: the HTTP status of the load that made the chosen document.
#include <string>

#include "browser/browser_calls.h"
#include "browser/page.h"
#include "plugin/argument_conversion.h"
#include "plugin/handler_guard.h"
#include "plugin/handlers.h"

LARKSPUR_HANDLER(Lksp_GetStatus) {
  return GuardHandler("Lksp_GetStatus", [&]() -> int16_t {
    WaitForPage();
    ComPtr<IHTMLDocument2> document = ResolveDocument<IHTMLDocument2>();
    Need(document);
    auto load = Query<IDocumentLoad>(document);
    if (!load) throw FunctionError(kNotSupportedCode, "the browser engine keeps no load status");
    LONG status = 0;
    BStr failure;
    Check<IDocumentLoad>(load->get_loadStatus(&status, failure.put()));
    const std::string reason = WideToNarrow(failure.get());
    if (!reason.empty())
      throw FunctionError(kNetworkFailureCode, "the page could not be loaded: " + reason);
    SetResultNumber(result, status);
    return 0;
  });
}

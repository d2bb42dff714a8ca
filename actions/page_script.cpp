// Lksp_ExecScript: running a script in the page (or the chosen frame's page).
#include <string>

#include "browser/browser_calls.h"
#include "browser/page.h"
#include "browser/shared_browser.h"
#include "platform/system/settings.h"
#include "plugin/argument_conversion.h"
#include "plugin/handler_guard.h"
#include "plugin/handlers.h"

LARKSPUR_HANDLER(Lksp_ExecScript) {
  return GuardHandler("Lksp_ExecScript", [&]() -> int16_t {
    ArgumentBuffer script;
    ReadArgumentText(arguments, 0, script);

    // No window yet: no page to run it in (and the embedded engine would run none there).
    if (!SharedBrowser()) {
      throw FunctionError(kNotSupportedCode,
                          settings::Text(settings::kBrowser) == "chromium"
                              ? "no page is open to run it in: Lksp_Navigate opens one"
                              : kNoScriptReason);
    }
    WaitForPage();
    ComPtr<IHTMLDocument2> document = ResolveDocument<IHTMLDocument2>();
    ComPtr<IDispatch> script_window;
    Check<IHTMLDocument2>(Need(document)->get_Script(script_window.put()));
    if (!script_window) throw FunctionError(kNotSupportedCode, kNoScriptReason);
    auto window = Query<IHTMLWindow2>(script_window);
    if (!window) throw FunctionError(kNotSupportedCode, "no window to run the script in");
    BStr code = NarrowToWide(script.c_str());
    BStr language(u"JavaScript");
    Variant value;
    const HRESULT status = window->execScript(code.get(), language.get(), value.put());
    if (status == E_NOTIMPL) throw FunctionError(kNotSupportedCode, kNoScriptReason);
    if (status == DISP_E_EXCEPTION) {
      const std::string message =
          value.type() == VT_BSTR ? WideToNarrow(value.get()->bstrVal) : std::string();
      throw FunctionError(kScriptThrewCode, "the script threw: " + message);
    }
    if (status == E_ABORT)
      throw FunctionError(kTimeoutCode,
                          "the script's promise did not settle within the wait limit");
    Check<IHTMLWindow2>(status);
    // null and undefined give an empty text, as does a value that came without text.
    SetResultText(result, value.type() == VT_BSTR ? WideToNarrow(value.get()->bstrVal) : "");
    return 0;
  });
}

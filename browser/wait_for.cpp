// Lksp_WaitFor: waiting until an element that a CSS selector finds is there.
#include <chrono>

#include "../platform/system/win32.h"
#include "../plugin/argument_conversion.h"
#include "../plugin/handler_guard.h"
#include "../plugin/handlers.h"
#include "browser_calls.h"
#include "page.h"
#include "selectors.h"

namespace {

constexpr DWORD kPollMilliseconds = 100;

// False when the document runs no script: nothing but its caller can change it then, so what a
// look-up finds now stays true.
bool ChangesByItself() {
  ComPtr<IHTMLDocument2> document = ResolveDocument<IHTMLDocument2>();
  ComPtr<IDispatch> script;
  Check<IHTMLDocument2>(Need(document)->get_Script(script.put()));
  return static_cast<bool>(script);
}

}  // namespace

LARKSPUR_HANDLER(Lksp_WaitFor) {
  return GuardHandler("Lksp_WaitFor", [&]() -> int16_t {
    ArgumentBuffer selector;
    ArgumentBuffer seconds_text;
    ReadArgumentText(arguments, 0, selector);
    const int32_t seconds = ReadArgumentNumber(arguments, 1, seconds_text);
    if (seconds < 0) throw FunctionError(kBadArgumentCode, "a wait takes 0 seconds or more");

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
      // The page may have gone on to another one meanwhile: wait for that too.
      WaitForPage();
      if (MatchCount(SelectorMatches(selector.c_str())) > 0) {
        SetResultNumber(result, 1);
        return 0;
      }
      if (!ChangesByItself() || std::chrono::steady_clock::now() >= deadline) break;
      Sleep(kPollMilliseconds);
    }
    SetResultNumber(result, 0);
    return 0;
  });
}

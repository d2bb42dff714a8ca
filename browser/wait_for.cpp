// Lksp_WaitFor, Lksp_WaitForText and Lksp_WaitForScript: waiting until the page shows what a
// script of the page builds.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>

#include "browser/browser_calls.h"
#include "browser/element_state.h"
#include "browser/missing_match.h"
#include "browser/page.h"
#include "browser/selectors.h"
#include "platform/system/settings.h"
#include "platform/system/win32.h"
#include "plugin/argument_conversion.h"
#include "plugin/handler_guard.h"
#include "plugin/handlers.h"

namespace {

constexpr DWORD kPollMilliseconds = 100;

// How long a wait of `seconds` may take: never past LARKSPUR_WAIT_LIMIT (0: no limit).
std::chrono::steady_clock::time_point Deadline(int32_t seconds) {
  long bound = seconds;
  const long limit = settings::Number(settings::kWaitLimit);
  if (limit > 0) bound = std::min(bound, limit);
  return std::chrono::steady_clock::now() + std::chrono::seconds(bound);
}

int32_t ReadSeconds(const FMX_DataVect* arguments, uint32_t index) {
  ArgumentBuffer text;
  const int32_t seconds = ReadArgumentNumber(arguments, index, text);
  if (seconds < 0) throw FunctionError(kBadArgumentCode, "a wait takes 0 seconds or more");
  return seconds;
}

// Asks `met` again every 100 ms, on a page that changes by itself, until it holds or the
// deadline passes. `met` runs after the page (which may have gone on to another) has loaded.
template <class Condition>
bool PollUntil(std::chrono::steady_clock::time_point deadline, Condition&& met) {
  for (;;) {
    WaitForPage();
    if (met()) return true;
    if (!PageChangesByItself() || std::chrono::steady_clock::now() >= deadline) return false;
    Sleep(kPollMilliseconds);
  }
}

// The states of a wait for a selector, as a user's test waits for them.
enum class WantedState { kAttached, kDetached, kVisible, kHidden };

WantedState ReadState(const FMX_DataVect* arguments) {
  if (host::Call(FM_DataVect_Size, arguments) < 3) return WantedState::kAttached;
  ArgumentBuffer text;
  ReadArgumentText(arguments, 2, text);
  const char* state = text.c_str();
  if (*state == '\0' || std::strcmp(state, "attached") == 0) return WantedState::kAttached;
  if (std::strcmp(state, "detached") == 0) return WantedState::kDetached;
  if (std::strcmp(state, "visible") == 0) return WantedState::kVisible;
  if (std::strcmp(state, "hidden") == 0) return WantedState::kHidden;
  throw FunctionError(
      kBadArgumentCode,
      "the state is attached, visible, hidden or detached, not \"" + std::string(state) + "\"");
}

// Whether the page is in the wanted state now: attached and detached by any match, visible and
// hidden by the first one.
bool InState(const char* selector, WantedState wanted) {
  ComPtr<IHTMLDOMChildrenCollection> matches = SelectorMatches(selector);
  const bool any = MatchCount(matches) > 0;
  switch (wanted) {
    case WantedState::kAttached:
      return any;
    case WantedState::kDetached:
      return !any;
    case WantedState::kVisible:
      return any && IsVisible(MatchAt(matches, 0));
    case WantedState::kHidden:
      return !any || !IsVisible(MatchAt(matches, 0));
  }
  return false;
}

bool AnyTextHolds(const char* selector, const std::string& text) {
  ComPtr<IHTMLDOMChildrenCollection> matches = SelectorMatches(selector);
  const LONG count = MatchCount(matches);
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IHTMLElement> element = MatchAt(matches, i);
    if (!element) continue;
    BStr inner;
    Check<IHTMLElement>(element->get_innerText(inner.put()));
    if (WideToNarrow(inner.get()).find(text) != std::string::npos) return true;
  }
  return false;
}

// `bytes` as the text of a JavaScript string literal (between double quotes).
std::string ScriptStringLiteral(const char* bytes) {
  std::string literal = "\"";
  for (const char* p = bytes; *p != '\0'; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == '"' || c == '\\') {
      literal += '\\';
      literal += *p;
    } else if (c < 0x20) {
      static const char kHex[] = "0123456789abcdef";
      literal += "\\x";
      literal += kHex[c >> 4];
      literal += kHex[c & 15];
    } else {
      literal += *p;
    }
  }
  return literal + "\"";
}

// A script that evaluates `script` (as Lksp_ExecScript does, a promise awaited) before each
// animation frame until its value is truthy or `milliseconds` have passed: true or false.
std::string PollingScript(const char* script, long long milliseconds) {
  return "(() => { const source = " + ScriptStringLiteral(script) +
         "; const until = performance.now() + " + std::to_string(milliseconds) +
         "; return new Promise((resolve, reject) => {"
         " const next = (step) => document.hidden ? setTimeout(step, 16) :"
         " requestAnimationFrame(step);"
         " const attempt = () => { let value;"
         " try { value = (0, eval)(source); } catch (error) { reject(error); return; }"
         " Promise.resolve(value).then((settled) => {"
         " if (settled) resolve(true); else if (performance.now() >= until) resolve(false);"
         " else next(attempt); }, reject); };"
         " attempt(); }); })()";
}

}  // namespace

LARKSPUR_HANDLER(Lksp_WaitFor) {
  return GuardHandler("Lksp_WaitFor", [&]() -> int16_t {
    ArgumentBuffer selector;
    ReadArgumentText(arguments, 0, selector);
    const int32_t seconds = ReadSeconds(arguments, 1);
    const WantedState wanted = ReadState(arguments);
    const bool met =
        PollUntil(Deadline(seconds), [&] { return InState(selector.c_str(), wanted); });
    if (!met) NoteScriptsNotRun("Lksp_WaitFor");
    SetResultNumber(result, met ? 1 : 0);
    return 0;
  });
}

LARKSPUR_HANDLER(Lksp_WaitForText) {
  return GuardHandler("Lksp_WaitForText", [&]() -> int16_t {
    ArgumentBuffer selector;
    ArgumentBuffer text;
    ReadArgumentText(arguments, 0, selector);
    ReadArgumentText(arguments, 1, text);
    const int32_t seconds = ReadSeconds(arguments, 2);
    const std::string wanted = text.c_str();
    const bool met =
        PollUntil(Deadline(seconds), [&] { return AnyTextHolds(selector.c_str(), wanted); });
    if (!met) NoteScriptsNotRun("Lksp_WaitForText");
    SetResultNumber(result, met ? 1 : 0);
    return 0;
  });
}

LARKSPUR_HANDLER(Lksp_WaitForScript) {
  return GuardHandler("Lksp_WaitForScript", [&]() -> int16_t {
    ArgumentBuffer script;
    ReadArgumentText(arguments, 0, script);
    const int32_t seconds = ReadSeconds(arguments, 1);

    const auto deadline = Deadline(seconds);
    WaitForPage();
    ComPtr<IHTMLDocument2> document = ResolveDocument<IHTMLDocument2>();
    ComPtr<IDispatch> script_window;
    Check<IHTMLDocument2>(Need(document)->get_Script(script_window.put()));
    auto window = Query<IHTMLWindow2>(script_window);
    if (!window) throw FunctionError(kNotSupportedCode, kNoScriptReason);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    BStr code =
        NarrowToWide(PollingScript(script.c_str(), std::max<long long>(0, left.count())).c_str());
    BStr language(u"JavaScript");
    Variant value;
    const HRESULT status = window->execScript(code.get(), language.get(), value.put());
    if (status == E_NOTIMPL) throw FunctionError(kNotSupportedCode, kNoScriptReason);
    if (status == DISP_E_EXCEPTION) {
      const std::string message =
          value.type() == VT_BSTR ? WideToNarrow(value.get()->bstrVal) : std::string();
      throw FunctionError(kScriptThrewCode, "the script threw: " + message);
    }
    // The wait limit ended the wait before the script's value was truthy.
    if (status == E_ABORT) {
      SetResultNumber(result, 0);
      return 0;
    }
    Check<IHTMLWindow2>(status);
    const bool met = value.type() == VT_BSTR && WideToNarrow(value.get()->bstrVal) == "true";
    SetResultNumber(result, met ? 1 : 0);
    return 0;
  });
}

#include "browser/element_state.h"

#include <chrono>

#include "browser/browser_calls.h"
#include "browser/missing_match.h"
#include "browser/page.h"
#include "browser/selectors.h"
#include "platform/system/settings.h"
#include "platform/system/win32.h"
#include "plugin/handler_guard.h"

namespace {

constexpr DWORD kPollMilliseconds = 100;

ComPtr<IElementUserInput> UserInput(const ComPtr<IHTMLElement>& element) {
  auto input = Query<IElementUserInput>(element);
  if (!input)
    throw FunctionError(kNotSupportedCode, "the browser engine cannot tell what a user sees");
  return input;
}

bool Ready(const ComPtr<IDispatch>& found, Actionable wanted) {
  if (!found) return false;
  auto element = Query<IHTMLElement>(found);
  if (wanted == Actionable::kAttached || !element) return true;
  // An engine whose elements cannot tell acts as it did before there was a wait.
  if (!Query<IElementUserInput>(element)) return true;
  return IsVisible(element) && IsEnabled(element);
}

}  // namespace

bool IsVisible(const ComPtr<IHTMLElement>& element) {
  VARIANT_BOOL visible = VARIANT_FALSE;
  Check<IElementUserInput>(UserInput(element)->get_isVisible(&visible));
  return visible != VARIANT_FALSE;
}

bool IsEnabled(const ComPtr<IHTMLElement>& element) {
  VARIANT_BOOL enabled = VARIANT_FALSE;
  Check<IElementUserInput>(UserInput(element)->get_isEnabled(&enabled));
  return enabled != VARIANT_FALSE;
}

ComPtr<IDispatch> AwaitActionable(const std::function<ComPtr<IDispatch>()>& find,
                                  Actionable wanted) {
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(settings::AutoWaitMilliseconds());
  WaitForPage();
  // A page without script is as it will stay: what is found now is acted on, and nothing is
  // asked of its style (which a filled-in form would make the engine work out again each call).
  if (!PageChangesByItself()) return find();
  for (;;) {
    ComPtr<IDispatch> element = find();
    if (Ready(element, wanted) || std::chrono::steady_clock::now() >= deadline) return element;
    Sleep(kPollMilliseconds);
    // The page may have gone on to another one meanwhile: wait for that too.
    WaitForPage();
  }
}

ComPtr<IHTMLElement> ActionableMatch(const char* function_name, const char* selector,
                                     int32_t position,
                                     ComPtr<IHTMLDOMChildrenCollection>& matches) {
  ComPtr<IHTMLElement> element = Query<IHTMLElement>(AwaitActionable(
      [&]() -> ComPtr<IDispatch> {
        matches = SelectorMatches(selector);
        return Query<IDispatch>(MatchAt(matches, position));
      },
      Actionable::kVisibleAndEnabled));
  if (!element) ReportNoMatch(function_name, selector, position, matches);
  return element;
}

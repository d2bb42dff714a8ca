// Lksp_SelectFrame: choosing a frame inside the document chosen so far, by a selector.
#include <string>

#include "browser/browser_calls.h"
#include "browser/missing_match.h"
#include "browser/page.h"
#include "browser/selectors.h"
#include "browser/shared_browser.h"
#include "plugin/argument_conversion.h"
#include "plugin/handler_guard.h"
#include "plugin/handlers.h"

namespace {

bool IsFrameElement(const ComPtr<IHTMLElement>& element) {
  BStr tag;
  Check<IHTMLElement>(element->get_tagName(tag.put()));
  const std::string name = WideToNarrow(tag.get());
  return name == "FRAME" || name == "IFRAME";
}

// The element's position among the frames of its document, which list the frame and iframe
// elements in tree order; -1 when it is not among them. One object stands for one element, so
// the objects are compared.
int32_t FramePosition(const ComPtr<IHTMLElement>& element) {
  ComPtr<IHTMLDOMChildrenCollection> frames = SelectorMatches("frame, iframe");
  ComPtr<IUnknown> wanted = Query<IUnknown>(element);
  const LONG count = MatchCount(frames);
  for (LONG i = 0; i < count; ++i) {
    if (Query<IUnknown>(MatchAt(frames, i)).get() == wanted.get()) return i;
  }
  return -1;
}

}  // namespace

LARKSPUR_HANDLER(Lksp_SelectFrame) {
  return GuardHandler("Lksp_SelectFrame", [&]() -> int16_t {
    ArgumentBuffer selector;
    ArgumentBuffer item_text;
    ReadArgumentText(arguments, 0, selector);
    const int32_t position = ReadArgumentNumber(arguments, 1, item_text);
    if (selector.empty()) {
      // Back to the window's own document, as Lksp_TargetFrame ( "" ) goes.
      FrameSelector() = ArgumentBuffer{};
      NestedFrames().clear();
      SetResultNumber(result, 1);
      return 0;
    }

    WaitForPage();
    ComPtr<IHTMLDOMChildrenCollection> matches = SelectorMatches(selector.c_str());
    ComPtr<IHTMLElement> element = MatchAt(matches, position);
    if (!element) {
      ReportNoMatch("Lksp_SelectFrame", selector.c_str(), position, matches);
      return 0;
    }
    if (!IsFrameElement(element))
      throw FunctionError(kBadArgumentCode, "the match is no frame or iframe element");
    const int32_t frame = FramePosition(element);
    if (frame < 0) throw FunctionError(kBadArgumentCode, "the match is not among the frames");
    if (FrameSelector().empty()) {
      const std::string text = std::to_string(frame);
      ArgumentBuffer choice;
      text.copy(choice.bytes, text.size());
      FrameSelector() = choice;
    } else {
      NestedFrames().push_back(frame);
    }
    SetResultNumber(result, 1);
    return 0;
  });
}

#include "actions/list_options.h"

#include <string>

#include "browser/browser_calls.h"
#include "browser/element_state.h"
#include "browser/lookups.h"
#include "browser/page.h"
#include "plugin/argument_conversion.h"
#include "plugin/handler_guard.h"
#include "plugin/handlers.h"

namespace {

// Gives null if the item does not answer as an option; a failing call ends in Check instead.
ComPtr<IHTMLOptionElement> OptionAt(const ComPtr<IHTMLSelectElement>& list, LONG position) {
  Variant index = Variant::Int32(position);
  ComPtr<IDispatch> option;
  Check<IHTMLSelectElement>(list->item(*index.get(), OmittedArgumentValue(), option.put()));
  return Query<IHTMLOptionElement>(option);
}

// Compares value, text and label in turn. The match is exact, so case and spaces count.
bool OptionAnswers(const ComPtr<IHTMLOptionElement>& option, const std::string& wanted) {
  using Getter = HRESULT (IHTMLOptionElement::*)(BSTR*);
  for (Getter read : {Getter{&IHTMLOptionElement::get_value}, Getter{&IHTMLOptionElement::get_text},
                      Getter{&IHTMLOptionElement::get_label}}) {
    BStr text;
    Check<IHTMLOptionElement>((option.get()->*read)(text.put()));
    if (WideToNarrow(text.get()) == wanted) return true;
  }
  return false;
}

}  // namespace

int32_t SelectOptionByValueOrLabel(const ComPtr<IHTMLSelectElement>& list, const char* wanted) {
  LONG length = 0;
  Check<IHTMLSelectElement>(Need(list)->get_length(&length));
  const std::string text = wanted;
  for (LONG i = 0; i < length; ++i) {
    ComPtr<IHTMLOptionElement> option = OptionAt(list, i);
    // An item that is no option is passed over, but it still counts in the position returned.
    if (!option || !OptionAnswers(option, text)) continue;
    Check<IHTMLOptionElement>(option->put_selected(VARIANT_TRUE));
    return i;
  }
  // No option can have this position, so the caller can tell a miss from option 0.
  return -1;
}

LARKSPUR_HANDLER(Lksp_SelectOption) {
  return GuardHandler("Lksp_SelectOption", [&]() -> int16_t {
    ArgumentBuffer name;
    ArgumentBuffer item_text;
    ArgumentBuffer wanted;
    ReadArgumentText(arguments, 0, name);
    const int32_t position = ReadArgumentNumber(arguments, 1, item_text);
    ReadArgumentText(arguments, 2, wanted);

    ComPtr<IDispatch> element = AwaitActionable(
        [&] {
          ComPtr<IHTMLDocument3> document = ResolveDocument<IHTMLDocument3>();
          return ElementAt(ElementsByName(document, name.c_str()), position);
        },
        Actionable::kVisibleAndEnabled);
    if (!element) {
      WriteDebugLine("Lksp_SelectOption", "no element at that position");
      return 0;
    }
    auto list = Query<IHTMLSelectElement>(element);
    if (!list) throw FunctionError(kBadArgumentCode, "the element of that name is no list");
    const int32_t chosen = SelectOptionByValueOrLabel(list, wanted.c_str());
    if (chosen < 0) {
      WriteDebugLine("Lksp_SelectOption", "no option has that value or label");
      return 0;
    }
    SetResultNumber(result, chosen);
    return 0;
  });
}

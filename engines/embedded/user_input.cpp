// What a user finds of an element and does to it, on an engine without layout or script: seen
// is what the computed style shows, typing changes a text control's value as typing would, Enter
// submits a form by implicit submission, and a click activates; what needs a pointer on a box or
// a focus that moves (hover, Tab, arrows) is not done here.
#include <string>
#include <string_view>

#include "engines/embedded/html_element.h"
#include "engines/embedded/text_util.h"
#include "platform/com/com_edge.h"
#include "platform/system/key_names.h"
#include "platform/system/secret_values.h"
#include "web/css/document_style.h"
#include "web/css/element_state.h"
#include "web/css/rendering.h"
#include "web/forms/form_controls.h"

namespace engines::embedded {
namespace {

bool IsTextControl(const web::dom::Element& element) {
  if (element.IsHtml("textarea")) return true;
  if (!element.IsHtml("input")) return false;
  const std::string type = web::forms::InputType(element);
  return type == "text" || type == "search" || type == "url" || type == "tel" || type == "email" ||
         type == "password" || type == "number";
}

// https://html.spec.whatwg.org/#field-that-blocks-implicit-submission
bool BlocksImplicitSubmission(const web::dom::Element& element) {
  if (!element.IsHtml("input")) return false;
  const std::string type = web::forms::InputType(element);
  for (const char* blocking : {"text", "search", "email", "url", "tel", "password", "date", "month",
                               "week", "time", "datetime-local", "number"}) {
    if (type == blocking) return true;
  }
  return false;
}

// The length of a UTF-8 text in UTF-16 code units, as maxlength counts it.
size_t CodeUnits(std::string_view text) {
  size_t units = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) != 0x80) units += c >= 0xF0 ? 2 : 1;
  }
  return units;
}

// The maxlength attribute as the HTML standard reads it (a valid non-negative integer), or -1.
long MaxLength(const web::dom::Element& element) {
  if (element.IsHtml("input") && web::forms::InputType(element) == "number") return -1;
  const std::string* text = element.GetAttribute("maxlength");
  if (!text) return -1;
  size_t i = 0;
  while (i < text->size() && ((*text)[i] == ' ' || (*text)[i] == '\t' || (*text)[i] == '\n' ||
                              (*text)[i] == '\f' || (*text)[i] == '\r'))
    ++i;
  if (i == text->size() || (*text)[i] < '0' || (*text)[i] > '9') return -1;
  long value = 0;
  for (; i < text->size() && (*text)[i] >= '0' && (*text)[i] <= '9'; ++i) {
    if (value > 100000000) return value;
    value = value * 10 + ((*text)[i] - '0');
  }
  return value;
}

size_t CharacterLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  return 4;
}

}  // namespace

HRESULT HtmlElement::get_isVisible(VARIANT_BOOL* visible) {
  return ComEdge([&]() -> HRESULT {
    if (!visible) return E_POINTER;
    *visible = VARIANT_FALSE;
    if (page_->Disconnected()) return RPC_E_DISCONNECTED;
    // Rendered (connected, not inside something that draws nothing) with a box of its own.
    const web::css::ComputedStyle* style =
        web::css::DocumentStyle::Of(element_->document()).StyleOf(*element_);
    if (!style) return S_OK;
    const web::css::Display display = web::css::UsedDisplay(*element_, *style);
    if (display == web::css::Display::kNone) return S_OK;
    if (style->visibility != web::css::Visibility::kVisible) return S_OK;
    *visible = VARIANT_TRUE;
    return S_OK;
  });
}

HRESULT HtmlElement::get_isEnabled(VARIANT_BOOL* enabled) {
  return ComEdge([&]() -> HRESULT {
    if (!enabled) return E_POINTER;
    *enabled = VARIANT_FALSE;
    if (page_->Disconnected()) return RPC_E_DISCONNECTED;
    *enabled = web::css::IsDisabledControl(*element_) ? VARIANT_FALSE : VARIANT_TRUE;
    return S_OK;
  });
}

HRESULT HtmlElement::TypeCharacters(std::string_view text) {
  if (!IsTextControl(*element_)) return E_INVALIDARG;
  // A control its user cannot change takes no typing, and says nothing.
  if (web::forms::IsDisabled(*element_) || element_->HasAttribute("readonly")) return S_OK;
  const bool is_input = element_->IsHtml("input");
  const long max_length = MaxLength(*element_);
  std::string value = web::forms::Value(*element_);
  for (size_t i = 0; i < text.size();) {
    const size_t length = CharacterLength(static_cast<unsigned char>(text[i]));
    std::string_view character = text.substr(i, length);
    i += length;
    if (character == "\r") continue;
    if (character == "\n" && is_input) {
      // Enter: what is typed so far stays, then the form is submitted.
      web::forms::SetValue(*element_, value);
      return ImplicitSubmission();
    }
    if (max_length >= 0 &&
        CodeUnits(value) + CodeUnits(character) > static_cast<size_t>(max_length))
      continue;
    value += character;
  }
  web::forms::SetValue(*element_, value);
  return S_OK;
}

// https://html.spec.whatwg.org/#implicit-submission
HRESULT HtmlElement::ImplicitSubmission() {
  web::dom::Element* form = web::forms::FormOwner(*element_);
  if (!form) return S_OK;
  const std::vector<web::dom::Element*> listed = web::forms::ListedElements(*form);
  // The form's default button: its first submit button in tree order.
  for (web::dom::Element* control : listed) {
    if (!web::forms::IsSubmitButton(*control)) continue;
    // A default button that is disabled: nothing is submitted.
    if (web::forms::IsDisabled(*control)) return S_OK;
    // Fire a click at it: its activation behaviour submits the form with it as submitter.
    return RunActivation(*control);
  }
  // Without a submit button, only a form with at most one field that blocks implicit
  // submission is submitted.
  int blocking = 0;
  for (web::dom::Element* control : listed) blocking += BlocksImplicitSubmission(*control) ? 1 : 0;
  if (blocking > 1) return S_OK;
  return SubmitForm(*form, nullptr);
}

HRESULT HtmlElement::typeText(BSTR text) {
  return ComEdge([&]() -> HRESULT {
    if (page_->Disconnected()) return RPC_E_DISCONNECTED;
    // What is typed into a password field is kept out of the host's traces.
    if (element_->IsHtml("input") && web::forms::InputType(*element_) == "password")
      secret_values::Note(std::u16string_view(text ? text : u"", SysStringLen(text)));
    return TypeCharacters(Utf8FromBstr(text));
  });
}

HRESULT HtmlElement::pressKey(BSTR keys) {
  return ComEdge([&]() -> HRESULT {
    if (page_->Disconnected()) return RPC_E_DISCONNECTED;
    keys::Chord chord;
    if (!keys::ParseChord(Utf8FromBstr(keys), &chord)) return E_INVALIDARG;
    // Shortcuts and moving the caret or the focus need what this engine does not keep.
    if (chord.modifiers & ~keys::kShift) return E_NOTIMPL;
    const std::string& key = chord.key.key;
    if (key == "Enter") {
      if (element_->IsHtml("textarea")) return TypeCharacters("\n");
      if (element_->IsHtml("input") && !web::forms::IsButtonLike(*element_))
        return ImplicitSubmission();
      // A button or a link does what a click does.
      return click();
    }
    if (key == "Backspace") {
      if (!IsTextControl(*element_)) return E_INVALIDARG;
      if (web::forms::IsDisabled(*element_) || element_->HasAttribute("readonly")) return S_OK;
      std::string value = web::forms::Value(*element_);
      // The last character goes (the caret stands at the end).
      size_t end = value.size();
      while (end > 0 && (static_cast<unsigned char>(value[end - 1]) & 0xC0) == 0x80) --end;
      value.resize(end > 0 ? end - 1 : 0);
      web::forms::SetValue(*element_, value);
      return S_OK;
    }
    if (!chord.key.text.empty() && chord.key.key.size() >= 1 && chord.key.text == chord.key.key)
      return TypeCharacters(chord.key.text);
    return E_NOTIMPL;
  });
}

HRESULT HtmlElement::mouseAction(BSTR action) {
  return ComEdge([&]() -> HRESULT {
    if (page_->Disconnected()) return RPC_E_DISCONNECTED;
    const std::string name = Utf8FromBstr(action);
    if (name == "click") return click();
    if (name == "dblclick" || name == "hover" || name == "contextmenu" || name == "down" ||
        name == "up")
      return E_NOTIMPL;  // no pointer: nothing but a click has a meaning without script
    return E_INVALIDARG;
  });
}

}  // namespace engines::embedded

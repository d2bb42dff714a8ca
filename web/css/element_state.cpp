#include "web/css/element_state.h"

#include <array>
#include <string>

#include "web/forms/form_controls.h"
#include "web/infra/ascii_case.h"
#include "web/infra/utf.h"

namespace web::css {
namespace {

bool AttributeIs(const dom::Element& element, std::string_view name, std::string_view value) {
  const std::string* attribute = element.GetAttribute(name);
  return attribute && infra::EqualsIgnoringAsciiCase(*attribute, value);
}

template <size_t N>
bool IsOneOf(std::string_view value, const std::array<std::string_view, N>& values) {
  for (std::string_view v : values)
    if (v == value) return true;
  return false;
}

const dom::Element* ParentElementOf(const dom::Element& element) {
  const dom::Node* parent = element.parent();
  return parent ? parent->as_element() : nullptr;
}

// The input types a "required" attribute applies to
// (https://html.spec.whatwg.org/#attr-input-required).
bool RequiredApplies(const std::string& type) {
  static constexpr std::array<std::string_view, 7> kNot = {"hidden", "range", "color", "submit",
                                                           "image",  "reset", "button"};
  return !IsOneOf(type, kNot);
}

// The input types a "readonly" attribute applies to, which are also the ones a user types into
// (https://html.spec.whatwg.org/#attr-input-readonly).
bool ReadonlyApplies(const std::string& type) {
  static constexpr std::array<std::string_view, 12> kTypes = {
      "text", "search", "url",  "tel",  "email",          "password",
      "date", "month",  "week", "time", "datetime-local", "number"};
  return IsOneOf(type, kTypes);
}

bool IsFormControlForEnabling(const dom::Element& element) {
  if (element.name_space() != dom::Namespace::kHtml) return false;
  static constexpr std::array<std::string_view, 7> kNames = {
      "button", "input", "select", "textarea", "optgroup", "option", "fieldset"};
  return IsOneOf(element.local_name(), kNames);
}

// The select an option belongs to, through an optgroup.
const dom::Element* SelectOf(const dom::Element& option) {
  const dom::Element* parent = ParentElementOf(option);
  if (parent && parent->IsHtml("optgroup")) parent = ParentElementOf(*parent);
  return parent && parent->IsHtml("select") ? parent : nullptr;
}

bool InRadioGroupOf(const dom::Element& radio, const dom::Element& other) {
  if (!other.IsHtml("input") || forms::InputType(other) != "radio") return false;
  const std::string* name = radio.GetAttribute("name");
  const std::string* other_name = other.GetAttribute("name");
  if (!name || !other_name || name->empty() || *name != *other_name) return false;
  return forms::FormOwner(radio) == forms::FormOwner(other);
}

// https://html.spec.whatwg.org/#valid-custom-element-name
bool IsValidCustomElementName(std::string_view name) {
  if (name.empty() || name[0] < 'a' || name[0] > 'z') return false;
  if (name.find('-') == std::string_view::npos) return false;
  for (char c : name)
    if (c >= 'A' && c <= 'Z') return false;
  static constexpr std::array<std::string_view, 8> kReserved = {
      "annotation-xml", "color-profile",    "font-face",      "font-face-src",
      "font-face-uri",  "font-face-format", "font-face-name", "missing-glyph"};
  return !IsOneOf(name, kReserved);
}

std::string PercentDecode(std::string_view text) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() + 0 && hex(text[i + 1]) >= 0 &&
        hex(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// https://html.spec.whatwg.org/#the-indicated-part-of-the-document for a fragment: the first
// element with that id, else the first a element with that name.
const dom::Element* IndicatedElement(const dom::Document& document, const std::string& fragment) {
  if (fragment.empty()) return nullptr;
  const dom::Element* by_name = nullptr;
  for (const dom::Node* node = document.first_child(); node;
       node = node->NextInTreeOrder(&document)) {
    const dom::Element* element = node->as_element();
    if (!element || element->IsInTemplateContents()) continue;
    const std::string* id = element->GetAttribute("id");
    if (id && *id == fragment) return element;
    if (!by_name && element->IsHtml("a")) {
      const std::string* name = element->GetAttribute("name");
      if (name && *name == fragment) by_name = element;
    }
  }
  return by_name;
}

// The nearest lang attribute (xml:lang first on foreign elements), or nullptr.
const std::string* LangAttributeOf(const dom::Element& element) {
  for (const dom::Element* e = &element; e; e = ParentElementOf(*e)) {
    if (e->name_space() != dom::Namespace::kHtml) {
      if (const std::string* lang = e->GetAttribute("xml:lang")) return lang;
    }
    if (const std::string* lang = e->GetAttribute("lang")) return lang;
  }
  return nullptr;
}

// Whether a language tag falls in a range: the same tag, or one that starts with the range and
// a '-', without regard to ASCII case (CSS 2's :lang(), which Chromium keeps).
bool LanguageInRange(std::string_view range, std::string_view tag) {
  if (range.empty() || tag.size() < range.size()) return false;
  if (!infra::EqualsIgnoringAsciiCase(tag.substr(0, range.size()), range)) return false;
  return tag.size() == range.size() || tag[range.size()] == '-';
}

enum class Direction { kLtr, kRtl, kNone };

// The direction of a code point's strong bidirectional class, roughly: the right-to-left
// scripts, letters elsewhere left-to-right, everything else neutral.
Direction StrongDirection(char32_t c) {
  if ((c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) ||
      (c >= 0xFE70 && c <= 0xFEFF) || (c >= 0x10800 && c <= 0x10FFF) ||
      (c >= 0x1E800 && c <= 0x1EFFF))
    return Direction::kRtl;
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return Direction::kLtr;
  if (c < 0xC0 || c == 0xD7 || c == 0xF7) return Direction::kNone;
  // General punctuation and symbols, CJK punctuation, fullwidth punctuation: neutral.
  if ((c >= 0x2000 && c <= 0x2BFF) || (c >= 0x3000 && c <= 0x303F) || (c >= 0xFF00 && c <= 0xFF20))
    return Direction::kNone;
  return Direction::kLtr;
}

Direction FirstStrong(std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    Direction d = StrongDirection(infra::NextUtf8(text, at));
    if (d != Direction::kNone) return d;
  }
  return Direction::kNone;
}

Direction DirectionOf(const dom::Element& element);

// https://html.spec.whatwg.org/#auto-directionality
Direction AutoDirection(const dom::Element& element) {
  if (element.IsHtml("textarea") || element.IsHtml("input")) {
    Direction d = FirstStrong(forms::Value(element));
    return d == Direction::kNone ? Direction::kLtr : d;
  }
  for (const dom::Node* node = element.first_child(); node;) {
    const dom::Element* child = node->as_element();
    bool skip = false;
    if (child) {
      // bdi, script, style, textarea and elements with a direction of their own do not count.
      skip = child->IsHtml("bdi") || child->IsHtml("script") || child->IsHtml("style") ||
             child->IsHtml("textarea") || AttributeIs(*child, "dir", "ltr") ||
             AttributeIs(*child, "dir", "rtl") || AttributeIs(*child, "dir", "auto");
    } else if (node->type() == dom::NodeType::kText) {
      Direction d = FirstStrong(static_cast<const dom::Text*>(node)->data());
      if (d != Direction::kNone) return d;
    }
    node = skip ? node->NextSkippingChildren(&element) : node->NextInTreeOrder(&element);
  }
  return Direction::kLtr;
}

// https://html.spec.whatwg.org/#the-directionality
Direction DirectionOf(const dom::Element& element) {
  if (element.name_space() == dom::Namespace::kHtml || element.HasAttribute("dir")) {
    if (AttributeIs(element, "dir", "ltr")) return Direction::kLtr;
    if (AttributeIs(element, "dir", "rtl")) return Direction::kRtl;
    if (AttributeIs(element, "dir", "auto")) return AutoDirection(element);
    // bdi without a valid dir: auto; a telephone input: ltr.
    if (element.IsHtml("bdi")) return AutoDirection(element);
    if (element.IsHtml("input") && forms::InputType(element) == "tel") return Direction::kLtr;
  }
  // Otherwise the parent's; the root's is ltr.
  const dom::Element* parent = ParentElementOf(element);
  return parent ? DirectionOf(*parent) : Direction::kLtr;
}

}  // namespace

bool IsLink(const dom::Element& element) {
  if (element.IsHtml("a") || element.IsHtml("area")) return element.HasAttribute("href");
  // SVG links too, by href or xlink:href, as browsers draw them.
  return element.name_space() == dom::Namespace::kSvg && element.local_name() == "a" &&
         (element.HasAttribute("href") || element.HasAttribute("xlink:href"));
}

bool IsDisabledControl(const dom::Element& element) {
  if (!IsFormControlForEnabling(element)) return false;
  if (element.local_name() == "optgroup") return element.HasAttribute("disabled");
  if (element.local_name() == "option") return forms::IsOptionDisabled(element);
  // Buttons, inputs, selects, text areas and field sets: their own attribute or a disabled
  // field set around them (https://html.spec.whatwg.org/#concept-fe-disabled).
  return forms::IsDisabled(element);
}

bool IsEnabled(const dom::Element& element) {
  return IsFormControlForEnabling(element) && !IsDisabledControl(element);
}

bool IsChecked(const dom::Element& element) {
  if (element.IsHtml("input")) {
    return forms::IsCheckable(element) && forms::Checkedness(element);
  }
  if (element.IsHtml("option")) {
    if (const dom::Element* select = SelectOf(element))
      return forms::Selectedness(*select, element);
    const dom::ControlState* state = element.control_state_if_any();
    if (state && state->dirty_selected) return state->selected;
    return element.HasAttribute("selected");
  }
  return false;
}

bool IsIndeterminate(const dom::Element& element) {
  // A progress bar without a value.
  if (element.IsHtml("progress")) return !element.HasAttribute("value");
  // A radio button whose group has no checked button (a check box is indeterminate only when a
  // script says so).
  if (!element.IsHtml("input") || forms::InputType(element) != "radio") return false;
  if (forms::Checkedness(element)) return false;
  const dom::Document& document = element.document();
  for (const dom::Node* node = document.first_child(); node;
       node = node->NextInTreeOrder(&document)) {
    const dom::Element* other = node->as_element();
    if (other && other != &element && InRadioGroupOf(element, *other) && forms::Checkedness(*other))
      return false;
  }
  return true;
}

bool IsDefault(const dom::Element& element) {
  if (element.IsHtml("option")) return element.HasAttribute("selected");
  if (forms::IsCheckable(element)) return element.HasAttribute("checked");
  if (!forms::IsSubmitButton(element)) return false;
  // https://html.spec.whatwg.org/#default-button: the form's first submit button in tree order.
  const dom::Element* form = forms::FormOwner(element);
  if (!form) return false;
  for (const dom::Element* control : forms::ListedElements(*form))
    if (forms::IsSubmitButton(*control)) return control == &element;
  return false;
}

bool IsRequired(const dom::Element& element) {
  if (!element.HasAttribute("required")) return false;
  if (element.IsHtml("select") || element.IsHtml("textarea")) return true;
  return element.IsHtml("input") && RequiredApplies(forms::InputType(element));
}

bool IsOptional(const dom::Element& element) {
  // AD-HOC: as Chromium, every input, select, text area and button that is not required (the
  // standard leaves out buttons and the inputs "required" does not apply to).
  bool control = element.IsHtml("input") || element.IsHtml("select") ||
                 element.IsHtml("textarea") || element.IsHtml("button");
  return control && !IsRequired(element);
}

bool IsReadWrite(const dom::Element& element) {
  // https://html.spec.whatwg.org/#selector-read-write
  if (element.IsHtml("input")) {
    return ReadonlyApplies(forms::InputType(element)) && !element.HasAttribute("readonly") &&
           !forms::IsDisabled(element);
  }
  if (element.IsHtml("textarea"))
    return !element.HasAttribute("readonly") && !forms::IsDisabled(element);
  // Editing hosts and what they hold: the nearest contenteditable decides. Foreign elements are
  // neither read-write nor read-only, as in Chromium.
  for (const dom::Element* e = &element; e; e = ParentElementOf(*e)) {
    const std::string* editable = e->GetAttribute("contenteditable");
    if (!editable || e->name_space() != dom::Namespace::kHtml) continue;
    if (editable->empty() || infra::EqualsIgnoringAsciiCase(*editable, "true") ||
        infra::EqualsIgnoringAsciiCase(*editable, "plaintext-only"))
      return true;
    if (infra::EqualsIgnoringAsciiCase(*editable, "false")) return false;
  }
  return false;
}

bool IsPlaceholderShown(const dom::Element& element) {
  // Text-like inputs and text areas with a placeholder and an empty value.
  static constexpr std::array<std::string_view, 7> kTypes = {"text",  "search",   "url",   "tel",
                                                             "email", "password", "number"};
  bool supports = element.IsHtml("textarea") ||
                  (element.IsHtml("input") && IsOneOf(forms::InputType(element), kTypes));
  if (!supports) return false;
  // AD-HOC: as Chromium, an empty placeholder counts.
  return element.HasAttribute("placeholder") && forms::Value(element).empty();
}

bool IsDefined(const dom::Element& element) {
  if (element.name_space() != dom::Namespace::kHtml) return true;
  // A customized built-in element (is=) or an autonomous custom element waits for a definition
  // that only a script could give.
  return !IsValidCustomElementName(element.local_name()) && !element.HasAttribute("is");
}

const dom::Element* TargetElement(const dom::Document& document) {
  const std::string& url = document.url;
  size_t hash = url.find('#');
  if (hash == std::string::npos) return nullptr;
  std::string fragment = url.substr(hash + 1);
  const dom::Element* target = IndicatedElement(document, fragment);
  return target ? target : IndicatedElement(document, infra::SanitizeUtf8(PercentDecode(fragment)));
}

std::string PragmaLanguage(const dom::Document& document) {
  // https://html.spec.whatwg.org/#attr-meta-http-equiv-content-language: the last such meta
  // element with a value and no comma.
  std::string language;
  for (const dom::Node* node = document.first_child(); node;
       node = node->NextInTreeOrder(&document)) {
    const dom::Element* meta = node->as_element();
    if (!meta || !meta->IsHtml("meta") || !AttributeIs(*meta, "http-equiv", "content-language"))
      continue;
    const std::string* content = meta->GetAttribute("content");
    if (!content || content->find(',') != std::string::npos) continue;
    size_t start = content->find_first_not_of(" \t\n\f\r");
    if (start == std::string::npos) continue;
    size_t end = content->find_last_not_of(" \t\n\f\r");
    language = content->substr(start, end - start + 1);
  }
  return language;
}

bool IsOpen(const dom::Element& element) {
  return (element.IsHtml("details") || element.IsHtml("dialog")) && element.HasAttribute("open");
}

bool MatchesLanguage(const dom::Element& element, const std::vector<std::string>& ranges,
                     std::string_view pragma_language) {
  // The element's language (https://html.spec.whatwg.org/#language): its nearest lang
  // attribute, else the document's pragma-set default language; unknown when neither.
  const std::string* attribute = LangAttributeOf(element);
  if (!attribute && pragma_language.empty()) return false;
  std::string_view language = attribute ? std::string_view(*attribute) : pragma_language;
  for (const std::string& range : ranges)
    if (LanguageInRange(range, language)) return true;
  return false;
}

bool MatchesDirection(const dom::Element& element, std::string_view direction) {
  Direction d = DirectionOf(element);
  return (direction == "ltr" && d == Direction::kLtr) ||
         (direction == "rtl" && d == Direction::kRtl);
}

}  // namespace web::css

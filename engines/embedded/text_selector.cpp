#include "engines/embedded/text_selector.h"

#include <functional>
#include <string>
#include <unordered_map>

#include "web/forms/form_controls.h"
#include "web/infra/ascii_case.h"

namespace engines::embedded {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Trimmed, each run of white space one space, zero-width spaces left out.
std::string Normalize(std::string_view text) {
  std::string out;
  bool pending = false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 3, "\xE2\x80\x8B") == 0) {  // U+200B
      i += 2;
      continue;
    }
    if (IsSpace(text[i])) {
      pending = !out.empty();
      continue;
    }
    if (pending) out += ' ';
    pending = false;
    out += text[i];
  }
  return out;
}

struct ElementText {
  std::string full;
  std::vector<std::string> immediate;  // its own text nodes
};

class TextReader {
 public:
  explicit TextReader(const web::dom::Document& document) : head_(document.head()) {}

  bool Skipped(const web::dom::Element& element) const {
    if (element.IsHtml("script") || element.IsHtml("noscript") || element.IsHtml("style"))
      return true;
    return head_ && element.IsInclusiveDescendantOf(head_);
  }

  const ElementText& Of(const web::dom::Element& element) {
    auto found = cache_.find(&element);
    if (found != cache_.end()) return found->second;
    ElementText text;
    if (element.IsHtml("input") && (web::forms::InputType(element) == "button" ||
                                    web::forms::InputType(element) == "submit")) {
      text.full = web::forms::Value(element);
      text.immediate.push_back(text.full);
    } else if (!element.IsHtml("template")) {
      for (const web::dom::Node* child = element.first_child(); child;
           child = child->next_sibling()) {
        if (child->type() == web::dom::NodeType::kText) {
          const std::string& data = static_cast<const web::dom::Text*>(child)->data();
          text.full += data;
          text.immediate.push_back(data);
        } else if (const web::dom::Element* inner = child->as_element()) {
          if (!Skipped(*inner)) text.full += Of(*inner).full;
        }
      }
    }
    return cache_.emplace(&element, std::move(text)).first->second;
  }

 private:
  const web::dom::Element* head_;
  std::unordered_map<const web::dom::Element*, ElementText> cache_;
};

// The unquoted text of "..." or '...', with \x read as x.
std::string Unquote(std::string_view quoted) {
  std::string out;
  for (size_t i = 1; i + 1 < quoted.size(); ++i) {
    if (quoted[i] == '\\' && i + 2 < quoted.size()) ++i;
    out += quoted[i];
  }
  return out;
}

}  // namespace

std::vector<web::dom::Element*> ElementsWithText(const web::dom::Node& root,
                                                 std::string_view selector) {
  const bool strict = selector.size() > 1 &&
                      (selector.front() == '"' || selector.front() == '\'') &&
                      selector.back() == selector.front();
  std::string wanted = Normalize(strict ? Unquote(selector) : std::string(selector));
  if (!strict) wanted = web::infra::AsciiLowercase(wanted);
  TextReader reader(root.document());
  std::function<bool(const ElementText&)> matches;
  if (strict) {
    matches = [&](const ElementText& text) {
      if (wanted.empty() && text.immediate.empty()) return true;
      for (const std::string& own : text.immediate) {
        if (Normalize(own) == wanted) return true;
      }
      return false;
    };
  } else {
    matches = [&](const ElementText& text) {
      return web::infra::AsciiLowercase(Normalize(text.full)).find(wanted) != std::string::npos;
    };
  }

  std::vector<web::dom::Element*> found;
  const web::dom::Element* outside = nullptr;  // a lax match inside it cannot be
  auto consider = [&](web::dom::Element& element) {
    if (!strict && outside && element.IsInclusiveDescendantOf(outside)) return;
    if (reader.Skipped(element) || !matches(reader.Of(element))) {
      outside = &element;
      return;
    }
    bool child_matches = false;
    for (const web::dom::Node* child = element.first_child(); child && !child_matches;
         child = child->next_sibling()) {
      const web::dom::Element* inner = child->as_element();
      child_matches = inner && !reader.Skipped(*inner) && matches(reader.Of(*inner));
    }
    // The smallest elements that hold it; an exact match keeps its ancestors that match too.
    if (!child_matches || strict) found.push_back(&element);
  };
  if (web::dom::Element* element = const_cast<web::dom::Node&>(root).as_element())
    consider(*element);
  for (web::dom::Node* node = root.NextInTreeOrder(&root); node;) {
    web::dom::Element* element = node->as_element();
    if (element) consider(*element);
    // A template's contents live in a fragment of their own.
    node = element && element->IsHtml("template") ? node->NextSkippingChildren(&root)
                                                  : node->NextInTreeOrder(&root);
  }
  return found;
}

}  // namespace engines::embedded

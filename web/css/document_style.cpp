#include "web/css/document_style.h"

#include <vector>

#include "web/css/cascade.h"
#include "web/css/media_query.h"
#include "web/css/rendering.h"
#include "web/css/style_sheet_encoding.h"
#include "web/css/user_agent_style.h"
#include "web/infra/ascii_case.h"
#include "web/url/url.h"

namespace web::css {
namespace {

bool IsAsciiWhitespace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

std::string_view Strip(std::string_view text) {
  while (!text.empty() && IsAsciiWhitespace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsAsciiWhitespace(text.back())) text.remove_suffix(1);
  return text;
}

bool HasToken(std::string_view list, std::string_view token) {
  size_t i = 0;
  while (i < list.size()) {
    while (i < list.size() && IsAsciiWhitespace(list[i])) ++i;
    size_t start = i;
    while (i < list.size() && !IsAsciiWhitespace(list[i])) ++i;
    if (i > start && infra::EqualsIgnoringAsciiCase(list.substr(start, i - start), token))
      return true;
  }
  return false;
}

// A type attribute that is absent, empty or text/css (parameters aside) means CSS.
bool IsCssType(const dom::Element& element) {
  const std::string* type = element.GetAttribute("type");
  if (!type) return true;
  std::string_view value = Strip(*type);
  if (value.empty()) return true;
  size_t semicolon = value.find(';');
  if (semicolon != std::string_view::npos) value = Strip(value.substr(0, semicolon));
  return infra::EqualsIgnoringAsciiCase(value, "text/css");
}

// A media attribute that is absent or matches this device.
bool MediaMatches(const dom::Element& element) {
  const std::string* media = element.GetAttribute("media");
  return !media || MatchesMediaQueryList(*media);
}

std::string ChildText(const dom::Element& element) {
  std::string text;
  for (const dom::Node* child = element.first_child(); child; child = child->next_sibling())
    if (child->type() == dom::NodeType::kText) text += static_cast<const dom::Text*>(child)->data();
  return text;
}

bool IsTemplate(const dom::Node& node) {
  const dom::Element* element = node.as_element();
  return element && element->IsHtml("template");
}

// https://html.spec.whatwg.org/#document-base-url: the first base element with an href,
// resolved against the document's address; else the address.
std::optional<url::Url> BaseUrl(const dom::Document& document) {
  std::optional<url::Url> address = url::ParseUrl(document.url);
  for (const dom::Node* node = document.first_child(); node;
       node = IsTemplate(*node) ? node->NextSkippingChildren(&document)
                                : node->NextInTreeOrder(&document)) {
    const dom::Element* element = node->as_element();
    if (!element || !element->IsHtml("base")) continue;
    const std::string* href = element->GetAttribute("href");
    if (!href) continue;
    std::optional<url::Url> base = url::ParseUrl(*href, address ? &*address : nullptr);
    if (base) return base;
    break;
  }
  return address;
}

}  // namespace

void SetSheetFetcher(const dom::Document& document, SheetFetcher fetcher) {
  DocumentStyle::Of(document).fetcher_ = std::move(fetcher);
}

DocumentStyle& DocumentStyle::Of(const dom::Document& document) {
  if (!document.style) document.style.reset(new DocumentStyle(document));
  return static_cast<DocumentStyle&>(*document.style);
}

const ComputedStyle* DocumentStyle::StyleOf(const dom::Element& element) {
  Update();
  auto found = styles_.find(&element);
  return found == styles_.end() ? nullptr : &found->second;
}

size_t DocumentStyle::AuthorRuleCount() {
  Update();
  return author_ ? author_->size() : 0;
}

void DocumentStyle::Update() {
  bool tree_changed = !up_to_date_ || version_ != document_.version();
  if (!tree_changed && state_version_ == document_.state_version()) return;
  // A change of the tree may have changed the style sheets; a change of a control's state only
  // what :checked and the like match.
  if (tree_changed) BuildAuthorRules();
  ComputeStyles();
  version_ = document_.version();
  state_version_ = document_.state_version();
  up_to_date_ = true;
}

std::optional<LoadedSheet> DocumentStyle::Load(const std::string& url) {
  auto found = fetched_.find(url);
  if (found != fetched_.end()) return found->second;
  std::optional<LoadedSheet> sheet;
  if (fetcher_) {
    SheetResponse response = fetcher_(url);
    // https://html.spec.whatwg.org/#link-type-stylesheet: a failed load, or a type that is not
    // text/css (outside quirks mode), gives no sheet.
    bool css_type = response.mime_type.empty() || response.mime_type == "text/css" ||
                    document_.quirks_mode == dom::QuirksMode::kQuirks;
    if (response.ok && css_type) {
      sheet = LoadedSheet{DecodeStyleSheet(response.body, response.charset, document_.encoding),
                          response.final_url.empty() ? url : response.final_url};
    }
  }
  fetched_[url] = sheet;
  return sheet;
}

void DocumentStyle::BuildAuthorRules() {
  SheetLoader loader = [this](const std::string& url) { return Load(url); };
  StyleSheetBuilder builder(&loader);
  std::optional<url::Url> base = BaseUrl(document_);
  std::string base_url = base ? base->Serialize() : document_.url;
  // The sheets in tree order:
  // https://drafts.csswg.org/cssom/#documentorshadowroot-document-or-shadow-root-css-style-sheets
  for (const dom::Node* node = document_.first_child(); node;
       node = IsTemplate(*node) ? node->NextSkippingChildren(&document_)
                                : node->NextInTreeOrder(&document_)) {
    const dom::Element* element = node->as_element();
    if (!element) continue;
    bool svg_style =
        element->name_space() == dom::Namespace::kSvg && element->local_name() == "style";
    if (element->IsHtml("style") || svg_style) {
      // https://html.spec.whatwg.org/#update-a-style-block
      if (IsCssType(*element) && MediaMatches(*element))
        builder.AddSheet(ChildText(*element), base_url);
      continue;
    }
    if (!element->IsHtml("link")) continue;
    // https://html.spec.whatwg.org/#link-type-stylesheet: rel holds "stylesheet" (an
    // alternative sheet is not applied), an href, not disabled, a CSS type, a matching medium.
    const std::string* rel = element->GetAttribute("rel");
    const std::string* href = element->GetAttribute("href");
    if (!rel || !HasToken(*rel, "stylesheet") || HasToken(*rel, "alternate")) continue;
    if (!href || Strip(*href).empty() || element->HasAttribute("disabled")) continue;
    if (!IsCssType(*element) || !MediaMatches(*element)) continue;
    std::optional<url::Url> url = url::ParseUrl(*href, base ? &*base : nullptr);
    if (!url) continue;
    std::optional<LoadedSheet> sheet = Load(url->Serialize(url::Url::Fragment::kExclude));
    if (sheet) builder.AddSheet(sheet->text, sheet->url);
  }
  std::vector<uint32_t> ranks = builder.LayerRanks();
  author_ = std::make_unique<RuleSet>(builder.TakeRules(), ranks,
                                      document_.quirks_mode == dom::QuirksMode::kQuirks);
}

void DocumentStyle::ComputeStyles() {
  styles_.clear();
  const dom::Element* root = document_.document_element();
  if (!root) return;
  bool quirks = document_.quirks_mode == dom::QuirksMode::kQuirks;
  // OPTIMIZATION: the ancestors' ids, classes and tags, so that most rules that need an
  // ancestor no element has are rejected before matching.
  AncestorFilter ancestors(quirks);
  CascadeSources sources{&UserAgentRules(), quirks ? &UserAgentQuirksRules() : nullptr,
                         author_.get(), &ancestors};
  SelectorMatcher matcher(document_, nullptr);
  // Style attributes parsed once per distinct text.
  std::unordered_map<std::string_view, std::vector<Declaration>> attributes;
  auto style_attribute = [&](const dom::Element& element) -> const std::vector<Declaration>* {
    const std::string* text = element.GetAttribute("style");
    if (!text) return nullptr;
    auto found = attributes.find(*text);
    if (found == attributes.end())
      found = attributes.emplace(*text, ParseStyleAttribute(*text)).first;
    return &found->second;
  };

  // Top down, iteratively: each element's style from its parent's; the children of what is not
  // rendered (display: none, replaced elements, skipped contents) are not rendered either.
  struct Frame {
    const dom::Element* element;
    const ComputedStyle* style;
    bool blockifies;  // the box the children sit in is a flex or grid container
    const dom::Node* next_child;
  };
  std::vector<Frame> stack;
  auto enter = [&](const dom::Element& element, const ComputedStyle* parent, bool blockified) {
    ComputedStyle style =
        Cascade(element, parent, style_attribute(element), blockified, sources, matcher);
    style.before_content = GeneratesContent(element, false, sources, matcher);
    style.after_content = GeneratesContent(element, true, sources, matcher);
    if (std::optional<uint8_t> first = FirstLetterTransform(element, style, sources, matcher))
      style.first_letter_transform = *first;
    const ComputedStyle* stored = &styles_.emplace(&element, style).first->second;
    if (style.display == Display::kNone || IsReplaced(element) ||
        style.content_visibility == ContentVisibility::kHidden || IsTemplate(element))
      return;
    Display used = UsedDisplay(element, style);
    if (used == Display::kNone) return;
    // A display: contents element has no box: its children sit in its parent's.
    bool blockifies = used == Display::kContents ? blockified : BlockifiesChildren(used);
    stack.push_back({&element, stored, blockifies, element.first_child()});
    ancestors.Push(element);
  };
  enter(*root, nullptr, false);
  while (!stack.empty()) {
    Frame& frame = stack.back();
    const dom::Node* child = frame.next_child;
    if (!child) {
      ancestors.Pop(*frame.element);
      stack.pop_back();
      continue;
    }
    frame.next_child = child->next_sibling();
    const dom::Element* element = child->as_element();
    if (!element || !ChildIsRendered(*frame.element, *child)) continue;
    enter(*element, frame.style, frame.blockifies);
  }
}

}  // namespace web::css

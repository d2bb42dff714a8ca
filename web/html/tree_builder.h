// The HTML standard's tree construction
// (https://html.spec.whatwg.org/multipage/parsing.html#tree-construction), building the engine's
// own tree as the tokens come: every insertion mode, the adoption agency algorithm, foster
// parenting, the list of active formatting elements with its Noah's Ark clause, foreign content,
// template contents, quirks mode from the DOCTYPE. The scripting flag is off (this engine runs no
// script), so noscript content is markup.
//
// Template contents are the template element's own children here (the tree has no document
// fragments); the rest of the engine skips them where browsers would not see them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "web/dom/node.h"
#include "web/html/html_parser.h"
#include "web/html/token.h"
#include "web/html/tokenizer.h"

namespace web::html {

// Bounds kept as browsers keep them, so that no page costs more than its size in time and memory:
// - past kBesideDepth open elements, a new element or comment goes beside its would-be parent
//   (into that parent's parent) and what it holds with it, as Chromium's parser does; text
//   always goes into the current node, so a page's words stay in their element;
constexpr size_t kBesideDepth = 512;
// - no node is deeper than kMaxTreeDepth: the adoption agency algorithm moves subtrees one level
//   down, and whatever goes past this goes beside its parent. (Chromium has no such bound; its
//   trees past kBesideDepth are at most two levels deeper, far from this one.)
static_assert(kMaxTreeDepth == kBesideDepth + 64);  // html_parser.h
// - the stack of open elements holds at most this many: an element opened beyond it first takes
//   the oldest element past kBesideDepth off the stack, which keeps every walk of the stack short;
constexpr size_t kMaxOpenElements = 1024;
// - the list of active formatting elements holds at most this many entries after its last marker
//   (the earliest goes, as with the Noah's Ark clause);
constexpr size_t kMaxActiveFormattingElements = 256;

class TreeBuilder : public TokenSink {
 public:
  enum class InsertionMode : uint8_t {
    kInitial,
    kBeforeHtml,
    kBeforeHead,
    kInHead,
    kInHeadNoscript,
    kAfterHead,
    kInBody,
    kText,
    kInTable,
    kInTableText,
    kInCaption,
    kInColumnGroup,
    kInTableBody,
    kInRow,
    kInCell,
    kInTemplate,
    kAfterBody,
    kInFrameset,
    kAfterFrameset,
    kAfterAfterBody,
    kAfterAfterFrameset,
  };

  // Builds into `document` (its children). `input_size` sizes the budget of elements the parser
  // may make beyond those of the tags (reconstructed formatting elements).
  TreeBuilder(dom::Document& document, size_t input_size, ParseErrors* errors);

  void set_tokenizer(Tokenizer* tokenizer) { tokenizer_ = tokenizer; }

  // https://html.spec.whatwg.org/multipage/parsing.html#parsing-html-fragments, steps after the
  // tokenizer exists: `root` is the new html element (not in any tree) whose children become
  // the fragment; `context_depth` is the context's depth in its tree (for the depth bound).
  void StartFragment(const dom::Element& context, dom::Element* root, size_t context_depth);

  // False when no node can be deeper than the bound (the stack never came near it and the
  // adoption agency algorithm moved too few subtrees down to get there).
  bool TreeMayBeTooDeep() const {
    return deepest_stack_ + 1 + depth_offset_ + subtrees_moved_down_ > kMaxTreeDepth;
  }

  void ProcessToken(Token& token) override;
  bool AdjustedCurrentNodeIsForeign() const override;

 private:
  struct OpenElement {
    dom::Element* element;
    TagId tag;
    dom::Namespace ns;
    bool Is(TagId id) const { return tag == id && ns == dom::Namespace::kHtml; }
  };
  struct FormattingEntry {
    dom::Element* element;  // null: a marker
    TagId tag;
  };
  struct InsertionLocation {
    dom::Node* parent;
    dom::Node* before;  // null: at the end
  };
  enum class Scope : uint8_t { kDefault, kListItem, kButton, kTable, kSelect };

  // The dispatcher and the insertion modes.
  void Dispatch(Token& token);
  void ProcessInMode(InsertionMode mode, Token& token);
  void ProcessCharacters(InsertionMode mode, std::string_view characters);
  void Initial(Token& token);
  void BeforeHtml(Token& token);
  void BeforeHead(Token& token);
  void InHead(Token& token);
  void InHeadNoscript(Token& token);
  void AfterHead(Token& token);
  void InBody(Token& token);
  void InBodyStartTag(Token& token);
  void InBodyEndTag(Token& token);
  void InBodyAnyOtherEndTag(Token& token);
  void Text(Token& token);
  void InTable(Token& token);
  void InTableAnythingElse(Token& token);
  void InTableText(Token& token);
  void InCaption(Token& token);
  void InColumnGroup(Token& token);
  void InTableBody(Token& token);
  void InRow(Token& token);
  void InCell(Token& token);
  void InTemplate(Token& token);
  void AfterBody(Token& token);
  void InFrameset(Token& token);
  void AfterFrameset(Token& token);
  void AfterAfterBody(Token& token);
  void AfterAfterFrameset(Token& token);
  void InForeignContent(Token& token);
  void InForeignContentAnyOtherEndTag(Token& token);
  // Adjusts the SVG or MathML attributes and the SVG tag name of a token for a foreign element.
  static void AdjustForeignToken(Token& token, dom::Namespace ns);
  void InsertForeignCharacters(std::string_view characters);

  // Creating and inserting nodes.
  InsertionLocation AppropriatePlaceForInsertingANode(dom::Element* override_target = nullptr);
  InsertionLocation BoundedLocation(InsertionLocation location, bool stays_open);
  dom::Element* CreateElementForToken(Token& token, dom::Namespace ns);
  dom::Element* CloneElement(const dom::Element& element);
  dom::Element* InsertElement(Token& token, dom::Namespace ns, bool only_add_to_stack = false);
  dom::Element* InsertHtmlElement(Token& token) {
    return InsertElement(token, dom::Namespace::kHtml);
  }
  dom::Element* InsertHtmlElementNamed(TagId tag);
  // A template start tag in head or body: a declarative shadow root of the adjusted current
  // node when it asks for one and the node can take one, otherwise an element in the tree.
  void InsertTemplateElement(Token& token);
  void InsertCharacters(std::string_view characters);
  void InsertComment(Token& token, InsertionLocation location);
  void InsertComment(Token& token);
  void Insert(dom::Node* node, InsertionLocation location);
  void GenericRawTextElement(Token& token, Tokenizer::State state);

  // The stack of open elements.
  void Push(dom::Element* element, TagId tag, dom::Namespace ns);
  void Pop();
  // Takes the element at `index` off the stack of open elements (as popping it would).
  void Remove(size_t index);
  void PopUntil(TagId tag);  // pops up to and including the nearest HTML element `tag`
  void PopUntilOneOf(std::initializer_list<TagId> tags);
  void PopUntilElement(const dom::Element* element);
  void RemoveFromStack(const dom::Element* element);
  OpenElement& CurrentNode() { return open_elements_.back(); }
  const OpenElement& AdjustedCurrentNode() const;
  bool CurrentNodeIs(TagId tag) const {
    return !open_elements_.empty() && open_elements_.back().Is(tag);
  }
  bool CurrentNodeIsOneOf(std::initializer_list<TagId> tags) const;
  int IndexInStack(const dom::Element* element) const;  // -1 when not there
  bool StackHas(TagId tag) const;
  bool HasInScope(TagId tag, Scope scope) const;
  bool HasOneInScope(std::initializer_list<TagId> tags, Scope scope) const;
  bool HasElementInScope(const dom::Element* element, Scope scope) const;
  void GenerateImpliedEndTags(TagId except = TagId::kUnknown);
  void GenerateAllImpliedEndTagsThoroughly();
  void ClosePElement();
  void ResetTheInsertionModeAppropriately();
  void ClearStackBackTo(std::initializer_list<TagId> tags);

  // The list of active formatting elements.
  void PushActiveFormattingElement(dom::Element* element, TagId tag);
  void PushMarker() { active_formatting_.push_back(FormattingEntry{nullptr, TagId::kUnknown}); }
  void ReconstructTheActiveFormattingElements();
  void ClearActiveFormattingElementsUpToTheLastMarker();
  int IndexInActiveFormatting(const dom::Element* element) const;
  bool RunAdoptionAgencyAlgorithm(Token& token);  // false: act as "any other end tag"

  static bool IsSpecial(TagId tag, dom::Namespace ns);
  static bool IsMathMlTextIntegrationPoint(const OpenElement& node);
  static bool IsHtmlIntegrationPoint(const OpenElement& node);

  void MaybeCloneAnOptionIntoSelectedcontent(dom::Element* option);

  void Error(std::string_view code) {
    if (errors_ != nullptr) errors_->push_back(code);
  }
  void SetQuirksModeFromDoctype(const Token& token);
  void StopParsing();

  dom::Document& document_;
  ParseErrors* errors_;
  Tokenizer* tokenizer_ = nullptr;

  InsertionMode mode_ = InsertionMode::kInitial;
  InsertionMode original_mode_ = InsertionMode::kInitial;
  std::vector<InsertionMode> template_modes_;
  std::vector<OpenElement> open_elements_;
  std::vector<FormattingEntry> active_formatting_;
  uint32_t open_count_[static_cast<size_t>(TagId::kCount)] = {};  // HTML elements by tag
  dom::Element* head_element_ = nullptr;
  dom::Element* form_element_ = nullptr;
  bool frameset_ok_ = true;
  bool foster_parenting_ = false;
  bool stopped_ = false;
  bool ignore_next_line_feed_ = false;  // after pre, listing and textarea start tags
  std::string pending_table_characters_;
  bool pending_table_characters_have_non_whitespace_ = false;
  size_t clone_budget_;
  size_t deepest_stack_ = 0;
  size_t subtrees_moved_down_ = 0;

  // The selectedcontent element of the select being parsed, if any, and whether an option of that
  // select was taken as its selected option yet.
  dom::Element* selectedcontent_ = nullptr;
  dom::Element* selectedcontent_select_ = nullptr;
  bool selectedcontent_has_option_ = false;

  // The fragment case.
  bool fragment_case_ = false;
  OpenElement context_{nullptr, TagId::kUnknown, dom::Namespace::kHtml};
  dom::Element* fragment_root_ = nullptr;
  size_t depth_offset_ = 0;  // the tree depth of the stack's first element, less one
};

}  // namespace web::html

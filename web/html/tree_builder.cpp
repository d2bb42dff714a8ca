// The parts of tree construction that every insertion mode uses: the stack of open elements,
// scopes, inserting nodes, the list of active formatting elements, the adoption agency
// algorithm, and the dispatcher. The insertion modes are in insertion_modes.cpp, foreign content
// in foreign_content.cpp.
#include "web/html/tree_builder.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "web/infra/ascii_case.h"

namespace web::html {

using dom::Namespace;

TreeBuilder::TreeBuilder(dom::Document& document, size_t input_size, ParseErrors* errors)
    : document_(document), errors_(errors), clone_budget_(input_size / 2 + 65536) {}

// https://html.spec.whatwg.org/multipage/parsing.html#parsing-html-fragments
void TreeBuilder::StartFragment(const dom::Element& context, dom::Element* root,
                                size_t context_depth) {
  fragment_case_ = true;
  context_ = OpenElement{const_cast<dom::Element*>(&context), LookUpTagName(context.local_name()),
                         context.name_space()};
  if (context.name_space() != Namespace::kHtml) {
    // Foreign names are compared in lower case (foreignObject is "foreignobject").
    context_.tag = LookUpTagName(infra::AsciiLowercase(context.local_name()));
  }
  fragment_root_ = root;
  // The root's children sit one below the context.
  depth_offset_ = context_depth;
  // 5. Let root be a new html element with no attributes. 6. Append root to the Document.
  // 7. Set up the parser's stack of open elements so that it contains just the single element
  // root.
  Push(root, TagId::kHtml, Namespace::kHtml);
  // 8. If context is a template element, then push "in template" onto the stack of template
  // insertion modes so that it is the new current template insertion mode.
  if (context_.Is(TagId::kTemplate)) template_modes_.push_back(InsertionMode::kInTemplate);
  // 10. Reset the parser's insertion mode appropriately.
  ResetTheInsertionModeAppropriately();
  // 11. Set the parser's form element pointer to the nearest node to context that is a form
  // element (going straight up the ancestor chain, and including the element itself).
  for (const dom::Node* node = &context; node != nullptr; node = node->parent()) {
    const dom::Element* element = node->as_element();
    if (element != nullptr && element->IsHtml("form")) {
      form_element_ = const_cast<dom::Element*>(element);
      break;
    }
  }
}

// --- The stack of open elements ---------------------------------------------------------------

void TreeBuilder::Push(dom::Element* element, TagId tag, Namespace ns) {
  // AD-HOC: the bound of the stack: the oldest element past the depth bound leaves it. Those all
  // went into one parent, so the tree is as Chromium builds it; the current node stays, and the
  // text that follows goes where Chromium puts it.
  if (open_elements_.size() >= kMaxOpenElements) Remove(kBesideDepth);
  open_elements_.push_back(OpenElement{element, tag, ns});
  if (ns == Namespace::kHtml) ++open_count_[static_cast<size_t>(tag)];
  deepest_stack_ = std::max(deepest_stack_, open_elements_.size());
}

void TreeBuilder::Pop() {
  if (!open_elements_.empty()) Remove(open_elements_.size() - 1);
}

void TreeBuilder::Remove(size_t index) {
  OpenElement top = open_elements_[index];
  if (top.ns == Namespace::kHtml) --open_count_[static_cast<size_t>(top.tag)];
  open_elements_.erase(open_elements_.begin() + static_cast<std::ptrdiff_t>(index));
  // https://html.spec.whatwg.org/multipage/form-elements.html#the-option-element: when an option
  // element is popped off the stack of open elements of an HTML parser, maybe clone an option
  // into selectedcontent given it.
  if (top.ns == Namespace::kHtml && top.tag == TagId::kOption && selectedcontent_ != nullptr) {
    MaybeCloneAnOptionIntoSelectedcontent(top.element);
  }
}

// https://html.spec.whatwg.org/multipage/form-elements.html#maybe-clone-an-option-into-selectedcontent
void TreeBuilder::MaybeCloneAnOptionIntoSelectedcontent(dom::Element* option) {
  // 1. Let select be option's option element nearest ancestor select.
  dom::Node* select = option->parent();
  while (select != nullptr && !(select->is_element() && select->as_element()->IsHtml("select"))) {
    select = select->parent();
  }
  // 2. If select is null, or it has no selectedcontent (its first selectedcontent descendant
  // here), then return.
  if (select == nullptr || select != selectedcontent_select_) return;
  // (A select with the multiple attribute has none; neither has one whose selectedcontent is
  // inside the option itself: the copy would contain itself.)
  if (select->as_element()->HasAttribute("multiple")) return;
  if (selectedcontent_->IsInclusiveDescendantOf(option)) return;
  // 3. If option is not the select's selected option, then return. (While parsing: the last
  // option with a selected attribute, else the first option.)
  bool selected = option->HasAttribute("selected") || !selectedcontent_has_option_;
  if (!selected) return;
  selectedcontent_has_option_ = true;
  // 4. Clone option's children into selectedcontent, replacing its children.
  dom::Element* target = selectedcontent_;
  target->RemoveAllChildren();
  struct Pending {
    const dom::Node* source;
    dom::Node* parent;
  };
  std::vector<Pending> pending;
  for (const dom::Node* child = option->last_child(); child != nullptr;
       child = child->previous_sibling()) {
    pending.push_back(Pending{child, target});
  }
  while (!pending.empty()) {
    Pending next = pending.back();
    pending.pop_back();
    dom::Node* copy = nullptr;
    switch (next.source->type()) {
      case dom::NodeType::kElement:
        copy = CloneElement(*next.source->as_element());
        break;
      case dom::NodeType::kText:
        copy = document_.CreateText(static_cast<const dom::Text*>(next.source)->data());
        break;
      case dom::NodeType::kComment:
        copy = document_.CreateComment(static_cast<const dom::Comment*>(next.source)->data());
        break;
      default:
        continue;
    }
    next.parent->AppendChild(copy);
    for (const dom::Node* child = next.source->last_child(); child != nullptr;
         child = child->previous_sibling()) {
      pending.push_back(Pending{child, copy});
    }
  }
}

void TreeBuilder::PopUntil(TagId tag) {
  if (open_count_[static_cast<size_t>(tag)] == 0) return;
  while (!open_elements_.empty()) {
    bool found = CurrentNode().Is(tag);
    Pop();
    if (found) return;
  }
}

void TreeBuilder::PopUntilOneOf(std::initializer_list<TagId> tags) {
  bool any = false;
  for (TagId tag : tags) any = any || open_count_[static_cast<size_t>(tag)] > 0;
  if (!any) return;
  while (!open_elements_.empty()) {
    bool found = CurrentNodeIsOneOf(tags);
    Pop();
    if (found) return;
  }
}

void TreeBuilder::PopUntilElement(const dom::Element* element) {
  if (IndexInStack(element) < 0) return;
  while (!open_elements_.empty()) {
    bool found = CurrentNode().element == element;
    Pop();
    if (found) return;
  }
}

void TreeBuilder::RemoveFromStack(const dom::Element* element) {
  int index = IndexInStack(element);
  if (index < 0) return;
  const OpenElement& entry = open_elements_[static_cast<size_t>(index)];
  if (entry.ns == Namespace::kHtml) --open_count_[static_cast<size_t>(entry.tag)];
  open_elements_.erase(open_elements_.begin() + index);
}

bool TreeBuilder::CurrentNodeIsOneOf(std::initializer_list<TagId> tags) const {
  if (open_elements_.empty()) return false;
  const OpenElement& current = open_elements_.back();
  if (current.ns != Namespace::kHtml) return false;
  for (TagId tag : tags) {
    if (current.tag == tag) return true;
  }
  return false;
}

// https://html.spec.whatwg.org/multipage/parsing.html#adjusted-current-node
const TreeBuilder::OpenElement& TreeBuilder::AdjustedCurrentNode() const {
  // The context element if the parser was created as part of the HTML fragment parsing
  // algorithm and the stack of open elements has only one element in it; otherwise, the
  // current node.
  if (fragment_case_ && open_elements_.size() == 1) return context_;
  return open_elements_.back();
}

bool TreeBuilder::AdjustedCurrentNodeIsForeign() const {
  if (open_elements_.empty()) return false;
  return AdjustedCurrentNode().ns != Namespace::kHtml;
}

int TreeBuilder::IndexInStack(const dom::Element* element) const {
  for (size_t i = open_elements_.size(); i-- > 0;) {
    if (open_elements_[i].element == element) return static_cast<int>(i);
  }
  return -1;
}

bool TreeBuilder::StackHas(TagId tag) const { return open_count_[static_cast<size_t>(tag)] > 0; }

namespace {

bool IsScopeBoundary(TagId tag, Namespace ns, bool list_item, bool button) {
  if (ns == Namespace::kHtml) {
    switch (tag) {
      case TagId::kApplet:
      case TagId::kCaption:
      case TagId::kHtml:
      case TagId::kTable:
      case TagId::kTd:
      case TagId::kTh:
      case TagId::kMarquee:
      case TagId::kObject:
      case TagId::kSelect:
      case TagId::kTemplate:
        return true;
      case TagId::kOl:
      case TagId::kUl:
        return list_item;
      case TagId::kButton:
        return button;
      default:
        return false;
    }
  }
  if (ns == Namespace::kMathMl) {
    return tag == TagId::kMi || tag == TagId::kMo || tag == TagId::kMn || tag == TagId::kMs ||
           tag == TagId::kMtext || tag == TagId::kAnnotationXml;
  }
  return tag == TagId::kForeignobject || tag == TagId::kDesc || tag == TagId::kTitle;
}

}  // namespace

// https://html.spec.whatwg.org/multipage/parsing.html#has-an-element-in-the-specific-scope
bool TreeBuilder::HasInScope(TagId tag, Scope scope) const { return HasOneInScope({tag}, scope); }

bool TreeBuilder::HasOneInScope(std::initializer_list<TagId> tags, Scope scope) const {
  // OPTIMIZATION: no such element open at all, no walk.
  bool any = false;
  for (TagId tag : tags) any = any || open_count_[static_cast<size_t>(tag)] > 0;
  if (!any) return false;
  // 1. Initialize node to be the current node (the bottommost node of the stack).
  for (size_t i = open_elements_.size(); i-- > 0;) {
    const OpenElement& node = open_elements_[i];
    // 2. If node is the target node, terminate in a match state.
    if (node.ns == Namespace::kHtml) {
      for (TagId tag : tags) {
        if (node.tag == tag) return true;
      }
    }
    // 3. Otherwise, if node is one of the element types in list, terminate in a failure state.
    switch (scope) {
      case Scope::kTable:
        if (node.ns == Namespace::kHtml && (node.tag == TagId::kHtml || node.tag == TagId::kTable ||
                                            node.tag == TagId::kTemplate)) {
          return false;
        }
        break;
      case Scope::kSelect:
        if (!(node.ns == Namespace::kHtml &&
              (node.tag == TagId::kOptgroup || node.tag == TagId::kOption))) {
          return false;
        }
        break;
      default:
        if (IsScopeBoundary(node.tag, node.ns, scope == Scope::kListItem,
                            scope == Scope::kButton)) {
          return false;
        }
    }
    // 4. Otherwise, set node to the previous entry in the stack of open elements and return to
    // step 2.
  }
  return false;
}

bool TreeBuilder::HasElementInScope(const dom::Element* element, Scope scope) const {
  for (size_t i = open_elements_.size(); i-- > 0;) {
    const OpenElement& node = open_elements_[i];
    if (node.element == element) return true;
    if (IsScopeBoundary(node.tag, node.ns, scope == Scope::kListItem, scope == Scope::kButton)) {
      return false;
    }
  }
  return false;
}

// https://html.spec.whatwg.org/multipage/parsing.html#generate-implied-end-tags
void TreeBuilder::GenerateImpliedEndTags(TagId except) {
  // While the current node is a dd, dt, li, optgroup, option, p, rb, rp, rt, or rtc element
  // (other than the one excepted), pop the current node off the stack of open elements.
  while (!open_elements_.empty()) {
    const OpenElement& current = CurrentNode();
    if (current.ns != Namespace::kHtml || current.tag == except) return;
    switch (current.tag) {
      case TagId::kDd:
      case TagId::kDt:
      case TagId::kLi:
      case TagId::kOptgroup:
      case TagId::kOption:
      case TagId::kP:
      case TagId::kRb:
      case TagId::kRp:
      case TagId::kRt:
      case TagId::kRtc:
        Pop();
        break;
      default:
        return;
    }
  }
}

// https://html.spec.whatwg.org/multipage/parsing.html#generate-all-implied-end-tags-thoroughly
void TreeBuilder::GenerateAllImpliedEndTagsThoroughly() {
  while (!open_elements_.empty()) {
    const OpenElement& current = CurrentNode();
    if (current.ns != Namespace::kHtml) return;
    switch (current.tag) {
      case TagId::kCaption:
      case TagId::kColgroup:
      case TagId::kDd:
      case TagId::kDt:
      case TagId::kLi:
      case TagId::kOptgroup:
      case TagId::kOption:
      case TagId::kP:
      case TagId::kRb:
      case TagId::kRp:
      case TagId::kRt:
      case TagId::kRtc:
      case TagId::kTbody:
      case TagId::kTd:
      case TagId::kTfoot:
      case TagId::kTh:
      case TagId::kThead:
      case TagId::kTr:
        Pop();
        break;
      default:
        return;
    }
  }
}

// https://html.spec.whatwg.org/multipage/parsing.html#close-a-p-element
void TreeBuilder::ClosePElement() {
  // Generate implied end tags, except for p elements.
  GenerateImpliedEndTags(TagId::kP);
  // If the current node is not a p element, then this is a parse error.
  if (!CurrentNodeIs(TagId::kP)) Error("unexpected-end-tag");
  // Pop elements from the stack of open elements until a p element has been popped.
  PopUntil(TagId::kP);
}

// https://html.spec.whatwg.org/multipage/parsing.html#clear-the-stack-back-to-a-table-context
// (and the table body and table row contexts)
void TreeBuilder::ClearStackBackTo(std::initializer_list<TagId> tags) {
  while (open_elements_.size() > 1 && !CurrentNodeIsOneOf(tags)) Pop();
}

// https://html.spec.whatwg.org/multipage/parsing.html#reset-the-insertion-mode-appropriately
void TreeBuilder::ResetTheInsertionModeAppropriately() {
  // 1. Let last be false. 2. Let node be the last node in the stack of open elements.
  for (size_t i = open_elements_.size(); i-- > 0;) {
    // 3. Loop: If node is the first node in the stack of open elements, then set last to true,
    // and, if the parser was created as part of the HTML fragment parsing algorithm (fragment
    // case), set node to the context element passed to that algorithm.
    bool last = i == 0;
    OpenElement node = open_elements_[i];
    if (last && fragment_case_) node = context_;
    if (node.ns == Namespace::kHtml) {
      switch (node.tag) {
        // 5. If node is a td or th element and last is false, then switch to "in cell".
        case TagId::kTd:
        case TagId::kTh:
          if (!last) {
            mode_ = InsertionMode::kInCell;
            return;
          }
          break;
        // 6. If node is a tr element, then switch to "in row".
        case TagId::kTr:
          mode_ = InsertionMode::kInRow;
          return;
        // 7. If node is a tbody, thead, or tfoot element, then switch to "in table body".
        case TagId::kTbody:
        case TagId::kThead:
        case TagId::kTfoot:
          mode_ = InsertionMode::kInTableBody;
          return;
        // 8. If node is a caption element, then switch to "in caption".
        case TagId::kCaption:
          mode_ = InsertionMode::kInCaption;
          return;
        // 9. If node is a colgroup element, then switch to "in column group".
        case TagId::kColgroup:
          mode_ = InsertionMode::kInColumnGroup;
          return;
        // 10. If node is a table element, then switch to "in table".
        case TagId::kTable:
          mode_ = InsertionMode::kInTable;
          return;
        // 11. If node is a template element, then switch to the current template insertion
        // mode.
        case TagId::kTemplate:
          mode_ = template_modes_.empty() ? InsertionMode::kInBody : template_modes_.back();
          return;
        // 12. If node is a head element and last is false, then switch to "in head".
        case TagId::kHead:
          if (!last) {
            mode_ = InsertionMode::kInHead;
            return;
          }
          break;
        // 13. If node is a body element, then switch to "in body".
        case TagId::kBody:
          mode_ = InsertionMode::kInBody;
          return;
        // 14. If node is a frameset element, then switch to "in frameset".
        case TagId::kFrameset:
          mode_ = InsertionMode::kInFrameset;
          return;
        // 15. If node is an html element: if the head element pointer is null, switch to
        // "before head"; otherwise, switch to "after head".
        case TagId::kHtml:
          mode_ = head_element_ == nullptr ? InsertionMode::kBeforeHead : InsertionMode::kAfterHead;
          return;
        default:
          break;
      }
    }
    // 16. If last is true, then switch the insertion mode to "in body".
    if (last) {
      mode_ = InsertionMode::kInBody;
      return;
    }
    // 17. Let node now be the node before node in the stack of open elements. 18. Return to
    // the step labeled loop.
  }
  mode_ = InsertionMode::kInBody;
}

// --- Creating and inserting nodes -----------------------------------------------------------

namespace {

// The elements the parser pops as soon as it inserts them (void elements and their old names).
bool IsVoidElement(TagId tag) {
  switch (tag) {
    case TagId::kArea:
    case TagId::kBase:
    case TagId::kBasefont:
    case TagId::kBgsound:
    case TagId::kBr:
    case TagId::kCol:
    case TagId::kEmbed:
    case TagId::kFrame:
    case TagId::kHr:
    case TagId::kImage:
    case TagId::kImg:
    case TagId::kInput:
    case TagId::kKeygen:
    case TagId::kLink:
    case TagId::kMeta:
    case TagId::kParam:
    case TagId::kSource:
    case TagId::kTrack:
    case TagId::kWbr:
      return true;
    default:
      return false;
  }
}

}  // namespace

// https://html.spec.whatwg.org/multipage/parsing.html#appropriate-place-for-inserting-a-node
TreeBuilder::InsertionLocation TreeBuilder::AppropriatePlaceForInsertingANode(
    dom::Element* override_target) {
  // 1. If there was an override target specified, then let target be the override target.
  // Otherwise, let target be the current node.
  dom::Element* target = override_target != nullptr ? override_target : CurrentNode().element;
  TagId target_tag = TagId::kUnknown;
  if (override_target == nullptr) {
    target_tag = CurrentNode().ns == Namespace::kHtml ? CurrentNode().tag : TagId::kUnknown;
  } else if (target->name_space() == Namespace::kHtml) {
    target_tag = LookUpTagName(target->local_name());
  }
  InsertionLocation location{target, nullptr};
  // 2. If foster parenting is enabled and target is a table, tbody, tfoot, thead, or tr
  // element:
  if (foster_parenting_ &&
      (target_tag == TagId::kTable || target_tag == TagId::kTbody || target_tag == TagId::kTfoot ||
       target_tag == TagId::kThead || target_tag == TagId::kTr)) {
    // 2.1. Let last template be the last template element in the stack of open elements, if any.
    // 2.2. Let last table be the last table element in the stack of open elements, if any.
    int last_template = -1, last_table = -1;
    for (size_t i = open_elements_.size(); i-- > 0;) {
      if (last_template < 0 && open_elements_[i].Is(TagId::kTemplate)) {
        last_template = static_cast<int>(i);
      }
      if (last_table < 0 && open_elements_[i].Is(TagId::kTable)) last_table = static_cast<int>(i);
      if (last_template >= 0 && last_table >= 0) break;
    }
    if (last_template >= 0 && (last_table < 0 || last_template > last_table)) {
      // 2.3. If there is a last template and either there is no last table, or there is one,
      // but last template is lower (more recently added) than last table in the stack, then:
      // let adjusted insertion location be inside last template's template contents, after
      // its last child (if any), and abort these steps.
      location =
          InsertionLocation{open_elements_[static_cast<size_t>(last_template)].element, nullptr};
    } else if (last_table < 0) {
      // 2.4. If there is no last table, then let adjusted insertion location be inside the
      // first element in the stack of open elements (the html element), after its last child.
      location = InsertionLocation{open_elements_.front().element, nullptr};
    } else {
      dom::Element* table = open_elements_[static_cast<size_t>(last_table)].element;
      if (table->parent() != nullptr) {
        // 2.5. If last table has a parent node, then let adjusted insertion location be inside
        // last table's parent node, immediately before last table, and abort these steps.
        location = InsertionLocation{table->parent(), table};
      } else {
        // 2.6. Let previous element be the element immediately above last table in the stack.
        // 2.7. Let adjusted insertion location be inside previous element, after its last
        // child (if any).
        location = InsertionLocation{
            open_elements_[static_cast<size_t>(std::max(last_table - 1, 0))].element, nullptr};
      }
    }
  }
  // 3. (Otherwise: inside target, after its last child.) 4. If the adjusted insertion location
  // is inside a template element, let it instead be inside the template element's template
  // contents (here: the template element itself).
  return location;
}

// AD-HOC: the depth bound, as Chromium's parser keeps it: a new element that stays open goes into
// the parent of its would-be parent once more than kBesideDepth elements are open; a comment or
// an element closed at once (void, self-closing foreign) once one more is. Text never does, nor
// what is foster-parented or moved by the adoption agency algorithm.
TreeBuilder::InsertionLocation TreeBuilder::BoundedLocation(InsertionLocation location,
                                                            bool stays_open) {
  size_t open = open_elements_.size() + depth_offset_ + (stays_open ? 1 : 0);
  if (open <= kBesideDepth + 1 || location.before != nullptr) return location;
  dom::Node* parent = location.parent;
  if (parent == fragment_root_ || parent->parent() == nullptr ||
      parent->parent()->type() == dom::NodeType::kDocument) {
    return location;
  }
  return InsertionLocation{parent->parent(), nullptr};
}

void TreeBuilder::Insert(dom::Node* node, InsertionLocation location) {
  location.parent->InsertBefore(node, location.before);
}

// https://html.spec.whatwg.org/multipage/parsing.html#create-an-element-for-the-token
dom::Element* TreeBuilder::CreateElementForToken(Token& token, Namespace ns) {
  dom::Element* element = document_.CreateElement(token.name, ns);
  element->TakeParsedAttributes(std::move(token.attributes));
  token.attributes.clear();
  return element;
}

dom::Element* TreeBuilder::CloneElement(const dom::Element& element) {
  dom::Element* clone = document_.CreateElement(element.local_name(), element.name_space());
  clone->TakeParsedAttributes(std::vector<dom::Attribute>(element.attributes()));
  return clone;
}

// https://html.spec.whatwg.org/multipage/parsing.html#insert-a-foreign-element
dom::Element* TreeBuilder::InsertElement(Token& token, Namespace ns, bool only_add_to_stack) {
  // 1. Let the adjusted insertion location be the appropriate place for inserting a node.
  bool stays_open = ns == Namespace::kHtml ? !IsVoidElement(token.tag) : !token.self_closing;
  InsertionLocation location = BoundedLocation(AppropriatePlaceForInsertingANode(), stays_open);
  // 2. Let element be the result of creating an element for the token in the given namespace,
  // with the intended parent being the element in which the adjusted insertion location finds
  // itself.
  TagId tag = token.tag;
  dom::Element* element = CreateElementForToken(token, ns);
  // 3. If onlyAddToElementStack is false, then run insert an element at the adjusted insertion
  // location with element.
  if (!only_add_to_stack) Insert(element, location);
  // 4. Push element onto the stack of open elements so that it is the new current node.
  Push(element, tag, ns);
  // The first selectedcontent of a select is the one options are cloned into.
  if (tag == TagId::kSelectedcontent && ns == Namespace::kHtml) {
    for (size_t i = open_elements_.size(); i-- > 0;) {
      if (open_elements_[i].Is(TagId::kSelect)) {
        if (selectedcontent_select_ != open_elements_[i].element) {
          selectedcontent_select_ = open_elements_[i].element;
          selectedcontent_ = element;
          selectedcontent_has_option_ = false;
        }
        break;
      }
    }
  }
  return element;
}

namespace {

// https://dom.spec.whatwg.org/#valid-shadow-host-name: the elements attachShadow() accepts.
bool IsValidShadowHost(const dom::Element& element) {
  if (element.name_space() != Namespace::kHtml) return false;
  static constexpr std::string_view kNames[] = {
      "article", "aside", "blockquote", "body",   "div",  "footer", "h1", "h2",      "h3",
      "h4",      "h5",    "h6",         "header", "main", "nav",    "p",  "section", "span"};
  const std::string& name = element.local_name();
  for (std::string_view allowed : kNames)
    if (name == allowed) return true;
  // https://html.spec.whatwg.org/multipage/custom-elements.html#valid-custom-element-name
  static constexpr std::string_view kReserved[] = {
      "annotation-xml", "color-profile",    "font-face",      "font-face-src",
      "font-face-uri",  "font-face-format", "font-face-name", "missing-glyph"};
  for (std::string_view reserved : kReserved)
    if (name == reserved) return false;
  return !name.empty() && name[0] >= 'a' && name[0] <= 'z' && name.find('-') != std::string::npos;
}

}  // namespace

void TreeBuilder::InsertTemplateElement(Token& token) {
  // https://html.spec.whatwg.org/multipage/parsing.html#parsing-main-inhead, a start tag
  // whose tag name is "template": 3. Let shadowrootmode be the value of the template start
  // tag's shadowrootmode attribute. 4. If the document's allow declarative shadow roots is
  // true (a fragment parse for innerHTML leaves it false), shadowrootmode is open or closed,
  // and the adjusted current node is not the topmost element in the stack of open elements:
  std::optional<dom::Element::ShadowRootMode> mode;
  for (const auto& attribute : token.attributes) {
    if (attribute.name != "shadowrootmode") continue;
    if (infra::EqualsIgnoringAsciiCase(attribute.value, "open"))
      mode = dom::Element::ShadowRootMode::kOpen;
    if (infra::EqualsIgnoringAsciiCase(attribute.value, "closed"))
      mode = dom::Element::ShadowRootMode::kClosed;
    break;
  }
  if (!mode || fragment_case_ || open_elements_.size() < 2) {
    InsertHtmlElement(token);
    return;
  }
  // 4.1. Let declarative shadow host element be adjusted current node.
  dom::Element* host = AdjustedCurrentNode().element;
  // 4.8. Attaching a shadow root throws for a host that already is one or cannot be one; then
  // 4.8.1. insert an element at the adjusted insertion location with template.
  if (!host || host->shadow_root() || !IsValidShadowHost(*host)) {
    InsertHtmlElement(token);
    return;
  }
  // 4.2. Let template be the result of insert a foreign element for template start tag, with
  // HTML namespace and true (only on the stack). 4.9. Its contents are the shadow root: here the
  // template element itself holds them, out of the tree.
  dom::Element* shadow = InsertElement(token, Namespace::kHtml, /*only_add_to_stack=*/true);
  host->AttachShadowRoot(shadow, *mode);
}

dom::Element* TreeBuilder::InsertHtmlElementNamed(TagId tag) {
  Token token;
  token.type = TokenType::kStartTag;
  token.name = std::string(TagNameText(tag));
  token.tag = tag;
  return InsertHtmlElement(token);
}

// https://html.spec.whatwg.org/multipage/parsing.html#insert-a-character
void TreeBuilder::InsertCharacters(std::string_view characters) {
  if (characters.empty()) return;
  // 2. Let the adjusted insertion location be the appropriate place for inserting a node.
  InsertionLocation location = AppropriatePlaceForInsertingANode();
  // 3. If the adjusted insertion location is inside a Document node, then ignore the token.
  if (location.parent->type() == dom::NodeType::kDocument) return;
  // 4. If there is a Text node immediately before the adjusted insertion location, then append
  // data to that Text node's data.
  dom::Node* previous = location.before != nullptr ? location.before->previous_sibling()
                                                   : location.parent->last_child();
  if (previous != nullptr && previous->type() == dom::NodeType::kText) {
    static_cast<dom::Text*>(previous)->append_data(characters);
    return;
  }
  // 5. Otherwise, create a new Text node whose data is data and insert it at the adjusted
  // insertion location.
  Insert(document_.CreateText(std::string(characters)), location);
}

// https://html.spec.whatwg.org/multipage/parsing.html#insert-a-comment
void TreeBuilder::InsertComment(Token& token, InsertionLocation location) {
  Insert(document_.CreateComment(std::move(token.data)), location);
}

void TreeBuilder::InsertComment(Token& token) {
  InsertComment(token, BoundedLocation(AppropriatePlaceForInsertingANode(), false));
}

// https://html.spec.whatwg.org/multipage/parsing.html#generic-raw-text-element-parsing-algorithm
// https://html.spec.whatwg.org/multipage/parsing.html#generic-rcdata-element-parsing-algorithm
void TreeBuilder::GenericRawTextElement(Token& token, Tokenizer::State state) {
  // 1. Insert an HTML element for the token.
  InsertHtmlElement(token);
  // 2. Switch the tokenizer to the RAWTEXT (RCDATA) state.
  tokenizer_->set_state(state);
  // 3. Set the original insertion mode to the current insertion mode. 4. Then, switch the
  // insertion mode to "text".
  original_mode_ = mode_;
  mode_ = InsertionMode::kText;
}

// --- The list of active formatting elements ----------------------------------------------------

namespace {

bool SameAttributes(const dom::Element& a, const dom::Element& b) {
  const auto& left = a.attributes();
  const auto& right = b.attributes();
  if (left.size() != right.size()) return false;
  if (left.size() > 16) {
    auto sorted = [](const std::vector<dom::Attribute>& attributes) {
      std::vector<std::pair<std::string_view, std::string_view>> out;
      for (const auto& attribute : attributes) out.emplace_back(attribute.name, attribute.value);
      std::sort(out.begin(), out.end());
      return out;
    };
    return sorted(left) == sorted(right);
  }
  for (const dom::Attribute& attribute : left) {
    const std::string* other = b.GetAttribute(attribute.name);
    if (other == nullptr || *other != attribute.value) return false;
  }
  return true;
}

}  // namespace

// https://html.spec.whatwg.org/multipage/parsing.html#push-onto-the-list-of-active-formatting-elements
void TreeBuilder::PushActiveFormattingElement(dom::Element* element, TagId tag) {
  // 1. If there are already three elements in the list of active formatting elements after the
  // last marker, if any, or anywhere in the list if there are no markers, that have the same
  // tag name, namespace, and attributes as element, then remove the earliest such element from
  // the list of active formatting elements.
  int same = 0;
  int earliest = -1;
  size_t after_marker = 0;
  for (size_t i = active_formatting_.size(); i-- > 0;) {
    const FormattingEntry& entry = active_formatting_[i];
    if (entry.element == nullptr) break;
    ++after_marker;
    if (entry.tag == tag && entry.element->local_name() == element->local_name() &&
        SameAttributes(*entry.element, *element)) {
      ++same;
      earliest = static_cast<int>(i);
    }
  }
  if (same >= 3) {
    active_formatting_.erase(active_formatting_.begin() + earliest);
    --after_marker;
  }
  // AD-HOC: the bound of the list: the earliest entry after the last marker goes.
  if (after_marker >= kMaxActiveFormattingElements) {
    active_formatting_.erase(active_formatting_.end() - static_cast<long>(after_marker));
  }
  // 2. Add element to the list of active formatting elements.
  active_formatting_.push_back(FormattingEntry{element, tag});
}

// https://html.spec.whatwg.org/multipage/parsing.html#reconstruct-the-active-formatting-elements
void TreeBuilder::ReconstructTheActiveFormattingElements() {
  // 1. If there are no entries in the list of active formatting elements, then there is nothing
  // to reconstruct; stop this algorithm.
  if (active_formatting_.empty()) return;
  // 2. If the last (most recently added) entry in the list of active formatting elements is a
  // marker, or if it is an element that is in the stack of open elements, then there is nothing
  // to reconstruct; stop this algorithm.
  const FormattingEntry& last = active_formatting_.back();
  if (last.element == nullptr || IndexInStack(last.element) >= 0) return;
  // 3. Let entry be the last (most recently added) element in the list of active formatting
  // elements.
  size_t entry = active_formatting_.size() - 1;
  // 4. Rewind: If there are no entries before entry in the list of active formatting elements,
  // then jump to the step labeled create. 5. Let entry be the entry one earlier than entry in
  // the list of active formatting elements. 6. If entry is neither a marker nor an element that
  // is also in the stack of open elements, go to the step labeled rewind.
  while (entry > 0) {
    const FormattingEntry& before = active_formatting_[entry - 1];
    if (before.element == nullptr || IndexInStack(before.element) >= 0) break;
    --entry;
  }
  // 7. Advance: Let entry be the element one later than entry in the list of active formatting
  // elements (done by the loop).
  for (; entry < active_formatting_.size(); ++entry) {
    // AD-HOC: the budget of elements made beyond the page's own tags.
    if (clone_budget_ == 0) return;
    --clone_budget_;
    // 8. Create: Insert an HTML element for the token for which the element entry was created,
    // to obtain new element.
    FormattingEntry& current = active_formatting_[entry];
    InsertionLocation location = BoundedLocation(AppropriatePlaceForInsertingANode(), true);
    dom::Element* element = CloneElement(*current.element);
    Insert(element, location);
    Push(element, current.tag, Namespace::kHtml);
    // 9. Replace the entry for entry in the list with an entry for new element.
    current.element = element;
    // 10. If the entry for new element in the list of active formatting elements is not the
    // last entry in the list, return to the step labeled advance.
  }
}

// https://html.spec.whatwg.org/multipage/parsing.html#clear-the-list-of-active-formatting-elements-up-to-the-last-marker
void TreeBuilder::ClearActiveFormattingElementsUpToTheLastMarker() {
  // 1. Let entry be the last entry. 2. Remove entry from the list. 3. If entry was a marker, then
  // stop the algorithm at this point. 4. Go to step 1.
  while (!active_formatting_.empty()) {
    bool marker = active_formatting_.back().element == nullptr;
    active_formatting_.pop_back();
    if (marker) return;
  }
}

int TreeBuilder::IndexInActiveFormatting(const dom::Element* element) const {
  for (size_t i = active_formatting_.size(); i-- > 0;) {
    if (active_formatting_[i].element == element) return static_cast<int>(i);
  }
  return -1;
}

// https://html.spec.whatwg.org/multipage/parsing.html#adoption-agency-algorithm
bool TreeBuilder::RunAdoptionAgencyAlgorithm(Token& token) {
  // 1. Let subject be token's tag name.
  const std::string& subject = token.name;
  // 2. If the current node is an HTML element whose tag name is subject, and the current node
  // is not in the list of active formatting elements, then pop the current node off the stack
  // of open elements and return.
  const OpenElement& current = CurrentNode();
  if (current.ns == Namespace::kHtml && current.element->local_name() == subject &&
      IndexInActiveFormatting(current.element) < 0) {
    Pop();
    return true;
  }
  // 3. Let outerLoopCounter be 0. 4. While true:
  for (int outer_loop_counter = 0;;) {
    // 4.1. If outerLoopCounter is greater than or equal to 8, then return.
    if (outer_loop_counter >= 8) return true;
    // 4.2. Increment outerLoopCounter by 1.
    ++outer_loop_counter;
    // 4.3. Let formattingElement be the last element in the list of active formatting elements
    // that is between the end of the list and the last marker in the list, if any, or the start
    // of the list otherwise, and has the tag name subject. If there is no such element, then
    // return and instead act as described in the "any other end tag" entry above.
    int formatting_index = -1;
    for (size_t i = active_formatting_.size(); i-- > 0;) {
      const FormattingEntry& entry = active_formatting_[i];
      if (entry.element == nullptr) break;
      if (entry.element->local_name() == subject) {
        formatting_index = static_cast<int>(i);
        break;
      }
    }
    if (formatting_index < 0) return false;
    dom::Element* formatting_element =
        active_formatting_[static_cast<size_t>(formatting_index)].element;
    TagId formatting_tag = active_formatting_[static_cast<size_t>(formatting_index)].tag;
    // 4.4. If formattingElement is not in the stack of open elements, then this is a parse
    // error; remove the element from the list, and return.
    int formatting_in_stack = IndexInStack(formatting_element);
    if (formatting_in_stack < 0) {
      Error("adoption-agency-1.2");
      active_formatting_.erase(active_formatting_.begin() + formatting_index);
      return true;
    }
    // 4.5. If formattingElement is in the stack of open elements, but the element is not in
    // scope, then this is a parse error; return.
    if (!HasElementInScope(formatting_element, Scope::kDefault)) {
      Error("adoption-agency-4.4");
      return true;
    }
    // 4.6. If formattingElement is not the current node, this is a parse error. (But do not
    // return.)
    if (formatting_element != CurrentNode().element) Error("adoption-agency-1.3");
    // 4.7. Let furthestBlock be the topmost node in the stack of open elements that is lower in
    // the stack than formattingElement, and is an element in the special category. There might
    // not be one.
    int furthest_index = -1;
    for (size_t i = static_cast<size_t>(formatting_in_stack) + 1; i < open_elements_.size(); ++i) {
      const OpenElement& node = open_elements_[i];
      if (IsSpecial(node.tag, node.ns)) {
        furthest_index = static_cast<int>(i);
        break;
      }
    }
    // 4.8. If there is no furthestBlock, then the UA must first pop all the nodes from the
    // bottom of the stack of open elements, from the current node up to and including
    // formattingElement, then remove formattingElement from the list of active formatting
    // elements, and finally return.
    if (furthest_index < 0) {
      PopUntilElement(formatting_element);
      int index = IndexInActiveFormatting(formatting_element);
      if (index >= 0) active_formatting_.erase(active_formatting_.begin() + index);
      return true;
    }
    dom::Element* furthest_block = open_elements_[static_cast<size_t>(furthest_index)].element;
    // 4.9. Let commonAncestor be the element immediately above formattingElement in the stack.
    dom::Element* common_ancestor =
        open_elements_[static_cast<size_t>(std::max(formatting_in_stack - 1, 0))].element;
    // 4.10. Let a bookmark note the position of formattingElement in the list of active
    // formatting elements relative to the elements on either side of it in the list.
    size_t bookmark = static_cast<size_t>(formatting_index);
    // 4.11. Let node and lastNode be furthestBlock.
    int node_index = furthest_index;
    dom::Element* last_node = furthest_block;
    // 4.12. Let innerLoopCounter be 0. 4.13. While true:
    for (int inner_loop_counter = 1;; ++inner_loop_counter) {
      // 4.13.1. Increment innerLoopCounter by 1.
      // 4.13.2. Let node be the element immediately above node in the stack of open elements,
      // or if node is no longer in the stack of open elements (e.g. because it got removed by
      // this algorithm), the element that was immediately above node in the stack of open
      // elements before node was removed.
      --node_index;
      dom::Element* node = open_elements_[static_cast<size_t>(node_index)].element;
      // 4.13.3. If node is formattingElement, then break.
      if (node == formatting_element) break;
      // 4.13.4. If innerLoopCounter is greater than 3 and node is in the list of active
      // formatting elements, then remove node from the list of active formatting elements.
      int node_in_list = IndexInActiveFormatting(node);
      if (inner_loop_counter > 3 && node_in_list >= 0) {
        active_formatting_.erase(active_formatting_.begin() + node_in_list);
        if (static_cast<size_t>(node_in_list) < bookmark) --bookmark;
        node_in_list = -1;
      }
      // 4.13.5. If node is not in the list of active formatting elements, then remove node from
      // the stack of open elements and continue.
      if (node_in_list < 0) {
        const OpenElement& removed = open_elements_[static_cast<size_t>(node_index)];
        if (removed.ns == Namespace::kHtml) --open_count_[static_cast<size_t>(removed.tag)];
        open_elements_.erase(open_elements_.begin() + node_index);
        continue;
      }
      // 4.13.6. Create an element for the token for which the element node was created, in the
      // HTML namespace, with commonAncestor as the intended parent; replace the entry for node
      // in the list of active formatting elements with an entry for the new element, replace
      // the entry for node in the stack of open elements with an entry for the new element, and
      // let node be the new element.
      dom::Element* replacement = CloneElement(*node);
      active_formatting_[static_cast<size_t>(node_in_list)].element = replacement;
      open_elements_[static_cast<size_t>(node_index)].element = replacement;
      node = replacement;
      // 4.13.7. If lastNode is furthestBlock, then move the aforementioned bookmark to be
      // immediately after the new node in the list of active formatting elements.
      if (last_node == furthest_block) bookmark = static_cast<size_t>(node_in_list) + 1;
      // 4.13.8. Append lastNode to node.
      node->AppendChild(last_node);
      // 4.13.9. Set lastNode to node.
      last_node = node;
    }
    // 4.14. Insert whatever lastNode ended up being in the appropriate place for inserting a
    // node, but using commonAncestor as the override target.
    Insert(last_node, AppropriatePlaceForInsertingANode(common_ancestor));
    // 4.15. Create an element for the token for which formattingElement was created, in the HTML
    // namespace, with furthestBlock as the intended parent.
    dom::Element* new_element = CloneElement(*formatting_element);
    // 4.16. Take all of the child nodes of furthestBlock and append them to the element created
    // in the last step.
    while (dom::Node* child = furthest_block->first_child()) new_element->AppendChild(child);
    // 4.17. Append that new element to furthestBlock.
    furthest_block->AppendChild(new_element);
    ++subtrees_moved_down_;
    // 4.18. Remove formattingElement from the list of active formatting elements, and insert
    // the new element into the list of active formatting elements at the position of the
    // aforementioned bookmark.
    int old_index = IndexInActiveFormatting(formatting_element);
    if (old_index >= 0) {
      active_formatting_.erase(active_formatting_.begin() + old_index);
      if (static_cast<size_t>(old_index) < bookmark) --bookmark;
    }
    bookmark = std::min(bookmark, active_formatting_.size());
    active_formatting_.insert(active_formatting_.begin() + static_cast<long>(bookmark),
                              FormattingEntry{new_element, formatting_tag});
    // 4.19. Remove formattingElement from the stack of open elements, and insert the new element
    // into the stack of open elements immediately below the position of furthestBlock in that
    // stack.
    RemoveFromStack(formatting_element);
    int furthest_now = IndexInStack(furthest_block);
    open_elements_.insert(open_elements_.begin() + furthest_now + 1,
                          OpenElement{new_element, formatting_tag, Namespace::kHtml});
    ++open_count_[static_cast<size_t>(formatting_tag)];
  }
}

// --- The dispatcher -----------------------------------------------------------------------------

void TreeBuilder::ProcessToken(Token& token) {
  if (stopped_) return;
  if (ignore_next_line_feed_) {
    // "If the next token is a U+000A LINE FEED (LF) character token, then ignore that token and
    // move on to the next one."
    ignore_next_line_feed_ = false;
    if (token.type == TokenType::kCharacters && !token.characters.empty() &&
        token.characters.front() == '\n') {
      token.characters.remove_prefix(1);
      if (token.characters.empty()) return;
    }
  }
  Dispatch(token);
}

void TreeBuilder::StopParsing() {
  // https://html.spec.whatwg.org/multipage/parsing.html#stop-parsing: pop all the nodes off the
  // stack of open elements.
  while (!open_elements_.empty()) Pop();
  stopped_ = true;
}

// https://html.spec.whatwg.org/multipage/parsing.html#tree-construction-dispatcher
void TreeBuilder::Dispatch(Token& token) {
  bool html_rules = open_elements_.empty();
  if (!html_rules) {
    const OpenElement& node = AdjustedCurrentNode();
    bool start = token.type == TokenType::kStartTag;
    bool characters = token.type == TokenType::kCharacters;
    // If the adjusted current node is an element in the HTML namespace; if it is a MathML text
    // integration point and the token is a start tag whose tag name is neither "mglyph" nor
    // "malignmark", or a character token; if it is a MathML annotation-xml element and the
    // token is a start tag whose tag name is "svg"; if it is an HTML integration point and the
    // token is a start tag or a character token; if the token is an end-of-file token: process
    // the token according to the rules given in the section corresponding to the current
    // insertion mode in HTML content.
    if (node.ns == Namespace::kHtml || token.type == TokenType::kEndOfFile) {
      html_rules = true;
    } else if (IsMathMlTextIntegrationPoint(node) &&
               ((start && token.tag != TagId::kMglyph && token.tag != TagId::kMalignmark) ||
                characters)) {
      html_rules = true;
    } else if (node.ns == Namespace::kMathMl && node.tag == TagId::kAnnotationXml && start &&
               token.tag == TagId::kSvg) {
      html_rules = true;
    } else if (IsHtmlIntegrationPoint(node) && (start || characters)) {
      html_rules = true;
    }
  }
  // Otherwise: process the token according to the rules given in the section for parsing
  // tokens in foreign content.
  if (html_rules) {
    ProcessInMode(mode_, token);
  } else {
    InForeignContent(token);
  }
}

void TreeBuilder::ProcessInMode(InsertionMode mode, Token& token) {
  if (token.type == TokenType::kCharacters) {
    ProcessCharacters(mode, token.characters);
    return;
  }
  switch (mode) {
    case InsertionMode::kInitial:
      return Initial(token);
    case InsertionMode::kBeforeHtml:
      return BeforeHtml(token);
    case InsertionMode::kBeforeHead:
      return BeforeHead(token);
    case InsertionMode::kInHead:
      return InHead(token);
    case InsertionMode::kInHeadNoscript:
      return InHeadNoscript(token);
    case InsertionMode::kAfterHead:
      return AfterHead(token);
    case InsertionMode::kInBody:
      return InBody(token);
    case InsertionMode::kText:
      return Text(token);
    case InsertionMode::kInTable:
      return InTable(token);
    case InsertionMode::kInTableText:
      return InTableText(token);
    case InsertionMode::kInCaption:
      return InCaption(token);
    case InsertionMode::kInColumnGroup:
      return InColumnGroup(token);
    case InsertionMode::kInTableBody:
      return InTableBody(token);
    case InsertionMode::kInRow:
      return InRow(token);
    case InsertionMode::kInCell:
      return InCell(token);
    case InsertionMode::kInTemplate:
      return InTemplate(token);
    case InsertionMode::kAfterBody:
      return AfterBody(token);
    case InsertionMode::kInFrameset:
      return InFrameset(token);
    case InsertionMode::kAfterFrameset:
      return AfterFrameset(token);
    case InsertionMode::kAfterAfterBody:
      return AfterAfterBody(token);
    case InsertionMode::kAfterAfterFrameset:
      return AfterAfterFrameset(token);
  }
}

}  // namespace web::html

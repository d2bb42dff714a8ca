// The tree operations: O(1) links, version bumps, and the document's ownership of its nodes.
#include "web/dom/node.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <unordered_set>
#include <utility>

namespace web::dom {

Element* Node::as_element() {
  return type_ == NodeType::kElement ? static_cast<Element*>(this) : nullptr;
}

const Element* Node::as_element() const {
  return type_ == NodeType::kElement ? static_cast<const Element*>(this) : nullptr;
}

void Node::AppendChild(Node* child) { InsertBefore(child, nullptr); }

// Refusals return before a link is changed, so a refused call leaves the tree and the version as
// they were.
void Node::InsertBefore(Node* child, Node* reference) {
  if (child == nullptr || child == this || child == reference) return;
  if (reference != nullptr && reference->parent_ != this) return;
  // Inserting an ancestor of this node would make a cycle (a node without children is no one's
  // ancestor, which keeps building a tree top-down O(1) per node).
  if (child->first_child_ != nullptr && IsInclusiveDescendantOf(child)) return;
  // The old place is given up before the reference's links are read. With children a, b and
  // InsertBefore(a, b), removing a first sets b's previous link to null, so a becomes first_child_
  // again; reading that link earlier would make a its own sibling.
  if (child->parent_ != nullptr) child->parent_->RemoveChild(child);

  child->parent_ = this;
  child->next_sibling_ = reference;
  if (reference == nullptr) {
    child->previous_sibling_ = last_child_;
    if (last_child_ != nullptr)
      last_child_->next_sibling_ = child;
    else
      first_child_ = child;
    last_child_ = child;
  } else {
    child->previous_sibling_ = reference->previous_sibling_;
    if (reference->previous_sibling_ != nullptr)
      reference->previous_sibling_->next_sibling_ = child;
    else
      first_child_ = child;
    reference->previous_sibling_ = child;
  }
  document_->BumpVersion();
}

// The child keeps its own subtree and is not freed, so it can be inserted again. Its cleared links
// mark it as being nowhere.
void Node::RemoveChild(Node* child) {
  if (child == nullptr || child->parent_ != this) return;
  if (child->previous_sibling_ != nullptr)
    child->previous_sibling_->next_sibling_ = child->next_sibling_;
  else
    first_child_ = child->next_sibling_;
  if (child->next_sibling_ != nullptr)
    child->next_sibling_->previous_sibling_ = child->previous_sibling_;
  else
    last_child_ = child->previous_sibling_;
  child->parent_ = nullptr;
  child->previous_sibling_ = nullptr;
  child->next_sibling_ = nullptr;
  document_->BumpVersion();
}

// Each child leaves through RemoveChild, so the version rises once per child, and not at all when
// there are none.
void Node::RemoveAllChildren() {
  while (first_child_ != nullptr) RemoveChild(first_child_);
}

Node* Node::NextInTreeOrder(const Node* root) const {
  if (first_child_ != nullptr) return first_child_;
  return NextSkippingChildren(root);
}

// Climbs until this node or an ancestor has a next sibling. In root(a(b), c), b has none, so the
// climb goes to a and returns c; from c it reaches root and ends. Root is tested before its
// sibling link is read, which keeps the walk inside the subtree. A null root lets it run through
// the whole tree.
Node* Node::NextSkippingChildren(const Node* root) const {
  const Node* node = this;
  while (node != nullptr && node != root) {
    if (node->next_sibling_ != nullptr) return node->next_sibling_;
    node = node->parent_;
  }
  return nullptr;
}

bool Node::IsInclusiveDescendantOf(const Node* other) const {
  for (const Node* node = this; node != nullptr; node = node->parent_) {
    if (node == other) return true;
  }
  return false;
}

// Starts at the parent, so a template element is not part of its own contents.
bool Node::IsInTemplateContents() const {
  for (const Node* node = parent_; node != nullptr; node = node->parent_) {
    const Element* element = node->as_element();
    if (element != nullptr && element->IsHtml("template")) return true;
  }
  return false;
}

// Links the two elements both ways but leaves the child lists alone, so tree walks from the host
// do not enter the shadow tree.
void Element::AttachShadowRoot(Element* root, ShadowRootMode mode) {
  shadow_root_ = root;
  shadow_root_mode_ = mode;
  root->shadow_host_ = this;
  document().BumpVersion();
}

// The pointer leads into attributes_, so adding or removing attributes can leave it dangling.
// Names are compared exactly, without case folding.
const std::string* Element::GetAttribute(std::string_view name) const {
  for (const Attribute& attribute : attributes_) {
    if (attribute.name == name) return &attribute.value;
  }
  return nullptr;
}

void Element::SetAttribute(std::string_view name, std::string_view value) {
  for (Attribute& attribute : attributes_) {
    if (attribute.name == name) {
      attribute.value.assign(value);
      document().BumpVersion();
      return;
    }
  }
  attributes_.push_back(Attribute{std::string(name), std::string(value)});
  document().BumpVersion();
}

void Element::RemoveAttribute(std::string_view name) {
  auto found = std::find_if(attributes_.begin(), attributes_.end(),
                            [&](const Attribute& attribute) { return attribute.name == name; });
  if (found == attributes_.end()) return;
  attributes_.erase(found);
  document().BumpVersion();
}

void Element::TakeParsedAttributes(std::vector<Attribute> attributes) {
  attributes_ = std::move(attributes);
  document().BumpVersion();
}

void Element::AddMissingAttributes(const std::vector<Attribute>& attributes) {
  if (attributes.empty()) return;
  std::unordered_set<std::string_view> present;
  for (const Attribute& attribute : attributes_) present.insert(attribute.name);
  // The set holds views of the names in attributes_. Appending there during the lookup could
  // reallocate the vector and leave those views dangling, so the additions wait in a list of their
  // own.
  std::vector<Attribute> added;
  for (const Attribute& attribute : attributes) {
    if (present.count(attribute.name) == 0) added.push_back(attribute);
  }
  for (Attribute& attribute : added) attributes_.push_back(std::move(attribute));
  document().BumpVersion();
}

ControlState& Element::control_state() {
  if (!control_) control_ = std::make_unique<ControlState>();
  return *control_;
}

void Element::TouchState() { document().BumpStateVersion(); }

void Text::set_data(std::string data) {
  data_ = std::move(data);
  document().BumpVersion();
}

void Text::append_data(std::string_view more) {
  data_.append(more);
  document().BumpVersion();
}

// The document is its own document, so changes made directly under it bump the same counter. It is
// not made through Make and so is not in nodes_ or node_count().
Document::Document() : Node(NodeType::kDocument, this) {}

std::shared_ptr<Document> Document::Create() {
  // The constructor is private; make_shared cannot reach it.
  return std::shared_ptr<Document>(new Document());
}

// Nodes do not own their children, so destroying them one by one never recurses, however deep
// the tree. A frame's document is held by its element and goes with it (frame nesting is bounded).
Document::~Document() {
  // The nodes were built by placement new inside blocks_, so their destructors have to be called
  // by hand. The blocks are members and are released after this body has run.
  for (Node* node : nodes_) {
    if (node != this) node->~Node();
  }
}

void* Document::Allocate(size_t size) {
  constexpr size_t kAlignment = alignof(Element);
  // Rounds up to a multiple of the alignment, a power of two: with alignment 8, 61 becomes 68 and
  // the mask cuts it to 64. The next node then starts aligned.
  size = (size + kAlignment - 1) & ~(kAlignment - 1);
  if (blocks_.empty() || block_used_ + size > block_size_) {
    // Blocks grow with the document, from 4 KiB to 64 KiB (below the size the C library maps
    // and unmaps each time: a page's blocks are reused by the next page).
    size_t next = blocks_.empty() ? 4096 : std::min<size_t>(block_size_ * 2, 64 * 1024);
    block_size_ = std::max(next, size);
    // Growing this vector moves the pointers, not the blocks, so node addresses stay fixed.
    blocks_.push_back(std::unique_ptr<std::byte[]>(new std::byte[block_size_]));
    block_used_ = 0;
  }
  void* at = blocks_.back().get() + block_used_;
  block_used_ += size;
  return at;
}

template <class T, class... Args>
T* Document::Make(Args&&... args) {
  static_assert(alignof(T) <= alignof(Element));
  // The new node has no parent yet, and making it does not bump the version; inserting it does.
  T* node = new (Allocate(sizeof(T))) T(std::forward<Args>(args)...);
  nodes_.push_back(node);
  return node;
}

Element* Document::CreateElement(std::string local_name, Namespace ns) {
  return Make<Element>(this, std::move(local_name), ns);
}

Text* Document::CreateText(std::string data) { return Make<Text>(this, std::move(data)); }

Comment* Document::CreateComment(std::string data) { return Make<Comment>(this, std::move(data)); }

Doctype* Document::CreateDoctype(std::string name, std::string public_id, std::string system_id) {
  return Make<Doctype>(this, std::move(name), std::move(public_id), std::move(system_id));
}

Element* Document::document_element() const {
  for (Node* child = first_child(); child != nullptr; child = child->next_sibling()) {
    if (child->is_element()) return child->as_element();
  }
  return nullptr;
}

namespace {
// Takes the first child in tree order that has either name, so a frameset ahead of a body wins.
// SVG and MathML children are skipped even when the name matches.
Element* ChildNamed(const Element* parent, std::string_view a, std::string_view b = {}) {
  if (parent == nullptr) return nullptr;
  for (Node* child = parent->first_child(); child != nullptr; child = child->next_sibling()) {
    Element* element = child->as_element();
    if (element == nullptr || element->name_space() != Namespace::kHtml) continue;
    if (element->local_name() == a || (!b.empty() && element->local_name() == b)) return element;
  }
  return nullptr;
}
}  // namespace

Element* Document::body() const {
  Element* root = document_element();
  if (root == nullptr || !root->IsHtml("html")) return nullptr;
  return ChildNamed(root, "body", "frameset");
}

Element* Document::head() const {
  Element* root = document_element();
  if (root == nullptr || !root->IsHtml("html")) return nullptr;
  return ChildNamed(root, "head");
}

}  // namespace web::dom

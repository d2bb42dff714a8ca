// The embedded engine's document tree: documents, elements, text, comments and doctypes.
//
// Ownership: a Document owns every node made for it, for its whole life, also after a node was
// removed from the tree (so an element object handed to a script stays valid when the page
// replaces it). Documents are shared (std::shared_ptr) by the objects that show them. Tree links
// are plain pointers. Destroying a document never recurses, whatever the depth of its tree.
//
// Strings are UTF-8. Every change of the tree or of an attribute bumps the document's version,
// against which live collections check their caches. A control's state (what a user typed or
// chose) has a version of its own: filling in a form leaves the collections' caches valid.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace web::dom {

enum class NodeType : uint8_t { kDocument, kElement, kText, kComment, kDoctype };
enum class Namespace : uint8_t { kHtml, kSvg, kMathMl };

class Document;
class Element;
class Text;

class Node {
 public:
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;
  virtual ~Node() = default;

  NodeType type() const { return type_; }
  Document& document() const { return *document_; }

  Node* parent() const { return parent_; }
  Node* first_child() const { return first_child_; }
  Node* last_child() const { return last_child_; }
  Node* previous_sibling() const { return previous_sibling_; }
  Node* next_sibling() const { return next_sibling_; }

  bool is_element() const { return type_ == NodeType::kElement; }
  Element* as_element();  // null unless an element
  const Element* as_element() const;

  // Tree changes; each bumps the document's version. A node is in at most one place: inserting
  // a node that has a parent first removes it there.
  void AppendChild(Node* child);
  void InsertBefore(Node* child, Node* reference);  // reference null = append
  void RemoveChild(Node* child);
  void RemoveAllChildren();

  // The next node in tree order within `root`'s subtree (root itself excluded); null at the end.
  Node* NextInTreeOrder(const Node* root) const;
  // The next node after this node's subtree, within `root`.
  Node* NextSkippingChildren(const Node* root) const;
  // True when this node is `other` or inside its subtree.
  bool IsInclusiveDescendantOf(const Node* other) const;
  // True when an ancestor is an HTML template element: browsers keep template contents in a
  // document fragment of their own, which collections, forms and innerText do not see.
  bool IsInTemplateContents() const;

 protected:
  Node(NodeType type, Document* document) : type_(type), document_(document) {}

 private:
  friend class Document;
  NodeType type_;

 protected:
  // An element's namespace, here where it costs no space (beside the type).
  Namespace element_namespace_ = Namespace::kHtml;

 private:
  Document* document_;
  Node* parent_ = nullptr;
  Node* first_child_ = nullptr;
  Node* last_child_ = nullptr;
  Node* previous_sibling_ = nullptr;
  Node* next_sibling_ = nullptr;
};

struct Attribute {
  std::string name;  // as serialized: lower case for HTML; "xlink:href" for foreign attributes
  std::string value;
};

// The state of a form control (input, textarea, select's options) apart from its markup.
struct ControlState {
  std::string value;         // input and textarea: the current value
  bool dirty_value = false;  // the value was set by the user or a script
  bool checked = false;      // check boxes and radio buttons
  bool dirty_checked = false;
  bool selected = false;  // option elements
  bool dirty_selected = false;
  std::string selected_file;  // file inputs: the local path of the file chosen, or ""
};

class Element : public Node {
 public:
  // Lower case for HTML elements; as adjusted by the parser for SVG and MathML.
  const std::string& local_name() const { return local_name_; }
  Namespace name_space() const { return element_namespace_; }
  bool IsHtml(std::string_view local_name) const {
    return element_namespace_ == Namespace::kHtml && local_name_ == local_name;
  }

  const std::vector<Attribute>& attributes() const { return attributes_; }
  // Null when absent.
  const std::string* GetAttribute(std::string_view name) const;
  bool HasAttribute(std::string_view name) const { return GetAttribute(name) != nullptr; }
  void SetAttribute(std::string_view name, std::string_view value);
  void RemoveAttribute(std::string_view name);
  // For the HTML parser: attributes of unique names, in source order, as the element's first.
  void TakeParsedAttributes(std::vector<Attribute> attributes);
  // For the HTML parser's second <html> or <body> tag: adds those of `attributes` whose names
  // the element does not have yet, in time proportional to their number.
  void AddMissingAttributes(const std::vector<Attribute>& attributes);

  // Created on first use for form controls; its changes must be followed by TouchState().
  ControlState& control_state();
  const ControlState* control_state_if_any() const { return control_.get(); }
  void TouchState();  // bumps the document's state version after a change of control_state()

  // The document a frame or iframe element shows, set by the engine when it loads it.
  std::shared_ptr<Document> content_document;

  // Shadow trees (https://dom.spec.whatwg.org/#shadow-trees), as the HTML parser attaches a
  // declarative one. The shadow root is the template element the parser made for it: it stays
  // out of the tree (no parent) and holds the shadow tree as its children.
  enum class ShadowRootMode : uint8_t { kOpen, kClosed };
  Element* shadow_root() const { return shadow_root_; }
  ShadowRootMode shadow_root_mode() const { return shadow_root_mode_; }
  // The host of a shadow root element; null for every other element.
  Element* shadow_host() const { return shadow_host_; }
  void AttachShadowRoot(Element* root, ShadowRootMode mode);

 private:
  friend class Document;
  Element(Document* document, std::string local_name, Namespace ns)
      : Node(NodeType::kElement, document), local_name_(std::move(local_name)) {
    element_namespace_ = ns;
  }
  std::string local_name_;
  std::vector<Attribute> attributes_;
  std::unique_ptr<ControlState> control_;
  Element* shadow_root_ = nullptr;
  Element* shadow_host_ = nullptr;
  ShadowRootMode shadow_root_mode_ = ShadowRootMode::kOpen;
};

class Text : public Node {
 public:
  const std::string& data() const { return data_; }
  void set_data(std::string data);
  void append_data(std::string_view more);

 private:
  friend class Document;
  Text(Document* document, std::string data)
      : Node(NodeType::kText, document), data_(std::move(data)) {}
  std::string data_;
};

class Comment : public Node {
 public:
  const std::string& data() const { return data_; }

 private:
  friend class Document;
  Comment(Document* document, std::string data)
      : Node(NodeType::kComment, document), data_(std::move(data)) {}
  std::string data_;
};

class Doctype : public Node {
 public:
  const std::string& name() const { return name_; }
  const std::string& public_id() const { return public_id_; }
  const std::string& system_id() const { return system_id_; }

 private:
  friend class Document;
  Doctype(Document* document, std::string name, std::string public_id, std::string system_id)
      : Node(NodeType::kDoctype, document),
        name_(std::move(name)),
        public_id_(std::move(public_id)),
        system_id_(std::move(system_id)) {}
  std::string name_, public_id_, system_id_;
};

enum class QuirksMode : uint8_t { kNoQuirks, kQuirks, kLimitedQuirks };

// What a layer above the tree works out from a document and keeps with it (the computed
// style); the document owns it and knows nothing more of it.
class DocumentAttachment {
 public:
  virtual ~DocumentAttachment() = default;
};

class Document : public Node {
 public:
  static std::shared_ptr<Document> Create();
  ~Document() override;

  // Factories: the document owns what they make.
  Element* CreateElement(std::string local_name, Namespace ns = Namespace::kHtml);
  Text* CreateText(std::string data);
  Comment* CreateComment(std::string data);
  Doctype* CreateDoctype(std::string name, std::string public_id, std::string system_id);

  // Bumped by every change of the tree and of attributes.
  uint64_t version() const { return version_; }
  void BumpVersion() { ++version_; }
  // Bumped by every change of a control's state.
  uint64_t state_version() const { return state_version_; }
  void BumpStateVersion() { ++state_version_; }

  Element* document_element() const;  // the root element (html), or null
  Element* body() const;              // the html element's body (or frameset) child, or null
  Element* head() const;

  std::string url;                 // the document's address (serialized)
  std::string encoding = "UTF-8";  // the character encoding it was decoded from
  std::string content_type = "text/html";
  QuirksMode quirks_mode = QuirksMode::kNoQuirks;

  size_t node_count() const { return nodes_.size(); }

  // The computed style of the document, made when first needed (web/css).
  mutable std::unique_ptr<DocumentAttachment> style;

 private:
  Document();
  // Nodes live in large blocks the document owns: one allocation per block instead of one per
  // node, and the nodes of a page lie together in memory.
  template <class T, class... Args>
  T* Make(Args&&... args);
  void* Allocate(size_t size);
  std::vector<Node*> nodes_;  // everything ever made for this document, destroyed with it
  std::vector<std::unique_ptr<std::byte[]>> blocks_;
  size_t block_used_ = 0;
  size_t block_size_ = 0;
  uint64_t version_ = 0;
  uint64_t state_version_ = 0;
};

}  // namespace web::dom

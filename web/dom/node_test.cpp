/*
 * Builds small trees by hand and checks the links, walks, versions and lookups of the document
 * tree. Most cases share a fixture that supplies one document and four loose elements, which each
 * test wires up itself. A helper turns a child list into a string such as "a b c ", so one
 * comparison covers the order and both link directions. The last two cases make their own
 * documents, since they look at root elements and at destruction.
 */
#include "web/dom/node.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace web::dom {
namespace {

// Every child must be an element, since as_element() returns null for other nodes and its result
// is used directly.
std::string ChildNames(const Node& parent) {
  std::string names;
  for (Node* child = parent.first_child(); child != nullptr; child = child->next_sibling()) {
    names += child->as_element()->local_name() + " ";
  }
  // Walk back as well: the previous links must agree with the next links.
  std::string backwards;
  for (Node* child = parent.last_child(); child != nullptr; child = child->previous_sibling()) {
    backwards = child->as_element()->local_name() + " " + backwards;
  }
  EXPECT_EQ(names, backwards);
  return names;
}

class TreeTest : public ::testing::Test {
 protected:
  // Declared first because the elements' initializers use it, and held for the whole test because
  // it owns them.
  std::shared_ptr<Document> document = Document::Create();
  Element* root = document->CreateElement("div");
  Element* a = document->CreateElement("a");
  Element* b = document->CreateElement("b");
  Element* c = document->CreateElement("c");
};

TEST_F(TreeTest, InsertsRemovesAndMovesKeepingBothLinkDirections) {
  root->AppendChild(a);
  root->AppendChild(c);
  root->InsertBefore(b, c);
  EXPECT_EQ(ChildNames(*root), "a b c ");
  root->InsertBefore(c, a);  // a move: removed from its old place first
  EXPECT_EQ(ChildNames(*root), "c a b ");
  root->RemoveChild(a);
  EXPECT_EQ(ChildNames(*root), "c b ");
  EXPECT_EQ(a->parent(), nullptr);
  EXPECT_EQ(a->next_sibling(), nullptr);
  b->AppendChild(a);  // into another parent
  EXPECT_EQ(ChildNames(*root), "c b ");
  EXPECT_EQ(a->parent(), b);
  root->RemoveAllChildren();
  EXPECT_EQ(root->first_child(), nullptr);
  EXPECT_EQ(root->last_child(), nullptr);
}

TEST_F(TreeTest, RefusesToMakeACycle) {
  root->AppendChild(a);
  a->AppendChild(b);
  // Root has a child, so the ancestor walk runs: from b over a it finds root, and the call changes
  // nothing.
  b->AppendChild(root);  // root is b's ancestor
  EXPECT_EQ(root->parent(), nullptr);
  a->AppendChild(a);
  EXPECT_EQ(a->parent(), root);
  EXPECT_EQ(ChildNames(*a), "b ");
}

TEST_F(TreeTest, EveryChangeBumpsTheVersion) {
  root->AppendChild(a);
  Text* text = document->CreateText("x");
  a->AppendChild(text);
  // The order matters, since steps build on the state left by earlier ones: b can be removed only
  // after it was added, and id is first added, then replaced, then removed. The last step needs a
  // to be still under root.
  const std::vector<std::function<void()>> changes = {
      [&] { root->AppendChild(b); },       [&] { root->RemoveChild(b); },
      [&] { a->SetAttribute("id", "x"); }, [&] { a->SetAttribute("id", "y"); },
      [&] { a->RemoveAttribute("id"); },   [&] { text->set_data("y"); },
      [&] { text->append_data("z"); },     [&] { root->RemoveAllChildren(); },
  };
  for (size_t i = 0; i < changes.size(); ++i) {
    uint64_t before = document->version();
    changes[i]();
    EXPECT_GT(document->version(), before) << "change " << i;
  }
}

TEST_F(TreeTest, AControlStateChangeBumpsOnlyTheStateVersion) {
  root->AppendChild(a);
  uint64_t version = document->version();
  uint64_t state_version = document->state_version();
  // This first call also creates the state, after both versions were read, so the creation must
  // not bump the tree's version either.
  a->control_state().checked = true;
  a->TouchState();
  EXPECT_EQ(document->version(), version);  // collections stay cached while a form is filled in
  EXPECT_GT(document->state_version(), state_version);
}

TEST_F(TreeTest, WalksInTreeOrderWithinTheRoot) {
  // root(a(b), c) and a sibling of root that the walk must not reach.
  Element* outer = document->CreateElement("outer");
  outer->AppendChild(root);
  outer->AppendChild(document->CreateElement("after"));
  root->AppendChild(a);
  a->AppendChild(b);
  root->AppendChild(c);
  std::string order;
  // Starts at the first child, as root is not part of its own walk. After b the climb passes a and
  // moves to c; after c it meets root and stops short of the "after" element.
  for (Node* node = root->first_child(); node != nullptr; node = node->NextInTreeOrder(root)) {
    order += node->as_element()->local_name();
  }
  EXPECT_EQ(order, "abc");
  EXPECT_EQ(a->NextSkippingChildren(root), c);
  EXPECT_EQ(c->NextInTreeOrder(root), nullptr);
  EXPECT_TRUE(b->IsInclusiveDescendantOf(root));
  EXPECT_TRUE(root->IsInclusiveDescendantOf(root));
  EXPECT_FALSE(root->IsInclusiveDescendantOf(b));
}

TEST_F(TreeTest, KnowsWhatIsInsideATemplate) {
  Element* template_element = document->CreateElement("template");
  root->AppendChild(template_element);
  template_element->AppendChild(a);
  a->AppendChild(b);
  root->AppendChild(c);
  EXPECT_TRUE(a->IsInTemplateContents());
  EXPECT_TRUE(b->IsInTemplateContents());
  EXPECT_FALSE(template_element->IsInTemplateContents());
  EXPECT_FALSE(c->IsInTemplateContents());
  // An SVG element of that name is no template.
  Element* svg_template = document->CreateElement("template", Namespace::kSvg);
  c->AppendChild(svg_template);
  Element* inside = document->CreateElement("i");
  svg_template->AppendChild(inside);
  EXPECT_FALSE(inside->IsInTemplateContents());
}

TEST_F(TreeTest, AttributesAreSetReplacedAndRemovedByName) {
  a->SetAttribute("href", "1");
  a->SetAttribute("id", "2");
  // Replaces the value in place, so the count stays at two and id stays second until href is
  // removed.
  a->SetAttribute("href", "3");
  ASSERT_EQ(a->attributes().size(), 2u);
  EXPECT_EQ(*a->GetAttribute("href"), "3");
  a->RemoveAttribute("href");
  EXPECT_FALSE(a->HasAttribute("href"));
  EXPECT_EQ(a->attributes()[0].name, "id");
  a->RemoveAttribute("absent");
  EXPECT_EQ(a->attributes().size(), 1u);
}

TEST(Document, FindsItsRootHeadAndBody) {
  auto document = Document::Create();
  EXPECT_EQ(document->document_element(), nullptr);
  EXPECT_EQ(document->body(), nullptr);
  // A node ahead of html shows that the root lookup skips what is not an element.
  document->AppendChild(document->CreateComment("before"));
  Element* html = document->CreateElement("html");
  document->AppendChild(html);
  Element* head = document->CreateElement("head");
  Element* frameset = document->CreateElement("frameset");
  html->AppendChild(head);
  html->AppendChild(frameset);
  EXPECT_EQ(document->document_element(), html);
  EXPECT_EQ(document->head(), head);
  EXPECT_EQ(document->body(), frameset);
}

TEST(Document, RemovedNodesStayValidAndDeepTreesDestroyWithoutRecursion) {
  auto document = Document::Create();
  Node* parent = document.get();
  // Each new div is still childless when appended, so the ancestor check is skipped; walking up
  // every time would make the loop quadratic.
  for (int i = 0; i < 1000000; ++i) {
    Element* child = document->CreateElement("div");
    parent->AppendChild(child);
    parent = child;
  }
  Element* removed = document->CreateElement("p");
  document->document_element()->AppendChild(removed);
  document->document_element()->RemoveChild(removed);
  EXPECT_EQ(removed->local_name(), "p");  // still owned by the document
  // One million divs and the removed p; the document does not count itself.
  EXPECT_EQ(document->node_count(), 1000001u);
  document.reset();  // must not overflow the stack
}

}  // namespace
}  // namespace web::dom

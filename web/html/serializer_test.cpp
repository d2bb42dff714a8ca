/*
 * Checks the serializer and the HTML setters through whole round trips: a page is parsed, a setter
 * is applied to one element, and the tree is compared as serialized text. The two parameterized
 * suites share one case type and find their target by the id t. An expected string is therefore in
 * the serializer's form, with quoted attributes and the end tags the source left out, and a
 * failure can come from the parser as well as from the setter or the serializer. The remaining
 * tests cover refusals, stability under repeated setting, inner text, and nodes outside the root
 * element.
 */
#include "web/html/serializer.h"

#include <gtest/gtest.h>

#include <string>

#include "web/dom/inner_text.h"
#include "web/html/html_parser.h"

namespace web::html {
namespace {

// Walks the document in tree order and gives the first element whose id matches exactly, or null.
// The tests that use a page of their own cases check for null before they go on.
dom::Element* FindById(dom::Document& document, std::string_view id) {
  for (dom::Node* node = document.first_child(); node != nullptr;
       node = node->NextInTreeOrder(&document)) {
    dom::Element* element = node->as_element();
    if (element == nullptr) continue;
    const std::string* value = element->GetAttribute("id");
    if (value != nullptr && *value == id) return element;
  }
  return nullptr;
}

// For the outer setter, `page` must also hold the text "old" inside #t, because that suite looks
// for it in the element after it has been replaced.
struct SetterCase {
  const char* page;    // body markup holding the element #t
  const char* markup;  // what is set
  const char* after;   // the body's innerHTML afterwards
};

class InnerHtmlSetter : public ::testing::TestWithParam<SetterCase> {};

// The fragment is parsed in the element's own context: table parts, select, RCDATA, SVG...
TEST_P(InnerHtmlSetter, ParsesInTheElementsContext) {
  auto document = ParseDocument(std::string("<body>") + GetParam().page);
  dom::Element* target = FindById(*document, "t");
  ASSERT_NE(target, nullptr);
  SetInnerHtml(*target, GetParam().markup);
  EXPECT_EQ(SerializeInner(*document->body()), GetParam().after);
}

// The first two cases set much the same markup: in a div the tr and td tags are dropped and only x
// is left, while in a tbody they build a row. In the textarea the b tags stay text and the
// reference is decoded to a plain ampersand, so both come out escaped. The circle gets an end tag
// because the serializer has no self-closing form.
INSTANTIATE_TEST_SUITE_P(
    Contexts, InnerHtmlSetter,
    ::testing::Values(SetterCase{"<div id=t>old</div>", "<tr><td>x</td></tr>",
                                 "<div id=\"t\">x</div>"},
                      SetterCase{"<table><tbody id=t></tbody></table>", "<tr><td>x",
                                 "<table><tbody id=\"t\"><tr><td>x</td></tr></tbody></table>"},
                      SetterCase{"<select id=t></select>", "<option>a<option>b",
                                 "<select id=\"t\"><option>a</option><option>b</option></select>"},
                      SetterCase{"<textarea id=t></textarea>", "<b>&amp;</b>",
                                 "<textarea id=\"t\">&lt;b&gt;&amp;&lt;/b&gt;</textarea>"},
                      SetterCase{"<svg id=t></svg>", "<circle r='1'/><p>html</p>",
                                 "<svg id=\"t\"><circle r=\"1\"></circle><p>html</p></svg>"},
                      SetterCase{"<p id=t>old<b>x</b></p>", "", "<p id=\"t\"></p>"},
                      SetterCase{"<div id=t></div>", "a<p>b", "<div id=\"t\">a<p>b</p></div>"}));

class OuterHtmlSetter : public ::testing::TestWithParam<SetterCase> {};

// The element is replaced by the fragment parsed in its parent's context.
TEST_P(OuterHtmlSetter, ReplacesTheElementInItsParentsContext) {
  auto document = ParseDocument(std::string("<body>") + GetParam().page);
  dom::Element* target = FindById(*document, "t");
  ASSERT_NE(target, nullptr);
  EXPECT_TRUE(SetOuterHtml(*target, GetParam().markup));
  EXPECT_EQ(SerializeInner(*document->body()), GetParam().after);
  EXPECT_EQ(target->parent(), nullptr);  // detached, still valid
  // The replaced element keeps its own children: only its link to the parent is cut.
  EXPECT_NE(SerializeOuter(*target).find("old"), std::string::npos);
}

// In the first case the parser puts a tbody around the row, so the parent of #t, and with it the
// parsing context, is that tbody and not the table. This is why the new rows go in without a
// second tbody.
INSTANTIATE_TEST_SUITE_P(
    Contexts, OuterHtmlSetter,
    ::testing::Values(
        SetterCase{"<table><tr id=t><td>old</td></tr></table>", "<tr><td>a</td></tr><tr><td>b",
                   "<table><tbody><tr><td>a</td></tr><tr><td>b</td></tr></tbody></table>"},
        SetterCase{"<div>1<span id=t>old</span>3</div>", "<i>2</i>", "<div>1<i>2</i>3</div>"},
        SetterCase{"<div>1<span id=t>old</span>3</div>", "", "<div>13</div>"},
        SetterCase{"<ul><li id=t>old</li></ul>", "<li>a<li>b", "<ul><li>a</li><li>b</li></ul>"}));

TEST(OuterHtmlSetterRefusal, TheRootElementAndDetachedElements) {
  auto document = ParseDocument("<p>x");
  EXPECT_FALSE(SetOuterHtml(*document->document_element(), "<p>y"));
  // The refusal comes before anything is parsed or moved, so the tree is as it was. The head was
  // added by the parser.
  EXPECT_EQ(SerializeOuter(*document), "<html><head></head><body><p>x</p></body></html>");
  dom::Element* detached = document->CreateElement("div");
  EXPECT_TRUE(SetOuterHtml(*detached, "<p>y"));
  EXPECT_EQ(detached->parent(), nullptr);
}

// What innerHTML gives, set back, gives the same tree again. (Not for a pre or textarea whose
// text starts with a line break: like browsers, the serializer writes no extra line break for the
// parser to drop, so one leading line break goes at each round.)
TEST(InnerHtml, RoundTripsThroughItsSetter) {
  // The raw text elements matter here: were the b tag in xmp written escaped, the parser would
  // keep the escapes as plain text, and the second round would escape their ampersands again.
  const char* pages[] = {
      "<table><caption>c</caption><tr><td>1<td>2</table><pre>x\n\ny</pre><textarea>t\n</textarea>",
      "<p>a &amp; b &lt;c&gt; &nbsp;<a title='\"q\" &amp; <x>'>l</a><br><img alt=x>",
      "<svg><foreignObject><p>p</p></foreignObject><path d='M0 0'/></svg><math><mi>x</mi></math>",
      "<script>a<b&&c</script><style>p>q{}</style><xmp><b></xmp><template><td>c</td></template>",
      "<!-- c --><select><optgroup label=g><option "
      "selected>o</select><noscript><b>n</b></noscript>",
  };
  for (const char* page : pages) {
    auto document = ParseDocument(page);
    // The first serialization is the reference, not `page`, because parsing already adds what the
    // source leaves out, such as the tbody and the end tags of the cells.
    std::string first = SerializeInner(*document->body());
    SetInnerHtml(*document->body(), first);
    EXPECT_EQ(SerializeInner(*document->body()), first) << page;
  }
}

// A carriage return with its line feed is one break, so the first case has three br elements and
// not four. The text is not parsed as markup: the ampersand of a written reference is itself
// escaped, which gives the doubled amp.
TEST(InnerTextSetter, TurnsLineBreaksIntoBrAndEscapesTheRest) {
  struct Case {
    const char* text;
    const char* inner_html;
  } cases[] = {
      {"a\nb\r\nc\rd", "a<br>b<br>c<br>d"},
      {"\n\n", "<br><br>"},
      {"", ""},
      {"<b>&amp;</b>", "&lt;b&gt;&amp;amp;&lt;/b&gt;"},
  };
  for (const Case& c : cases) {
    auto document = ParseDocument("<div id=t>old<b>x</b></div>");
    dom::Element* target = FindById(*document, "t");
    dom::SetInnerText(*target, c.text);
    EXPECT_EQ(SerializeInner(*target), c.inner_html) << c.text;
  }
}

TEST(Serializer, WritesDoctypeCommentsAndTheWholeDocument) {
  auto document = ParseDocument("<!DOCTYPE html><!--a--><html><body>x</body></html><!--b-->");
  // The comment after the html end tag becomes a child of the document, after the root element, so
  // the walk has to go on past the root's end tag to write it.
  EXPECT_EQ(SerializeOuter(*document),
            "<!DOCTYPE html><!--a--><html><head></head><body>x</body></html><!--b-->");
  EXPECT_EQ(SerializeInner(*document), SerializeOuter(*document));
  // A comment before the doctype stays before it.
  document = ParseDocument("<!-- <!doctype x> --><!-- b --><!DOCTYPE html><!--c--><p>x");
  // The doctype inside the first comment is only comment data: it comes back unescaped and makes
  // no doctype node.
  EXPECT_EQ(SerializeOuter(*document),
            "<!-- <!doctype x> --><!-- b --><!DOCTYPE html><!--c--><html><head></head><body>"
            "<p>x</p></body></html>");
}

}  // namespace
}  // namespace web::html

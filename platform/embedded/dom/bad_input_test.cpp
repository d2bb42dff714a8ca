// Input no page should send: deep nesting, huge pages, invalid bytes, cut-off markup. Each must
// give a well-formed tree with bounded depth, and never crash (run these under the address
// sanitizer too: -DLARKSPUR_SANITIZE=ON).
#include <gtest/gtest.h>
#include <malloc.h>

#include <string>

#include "platform/embedded/css/inner_text.h"
#include "platform/embedded/dom/html_parser.h"
#include "platform/embedded/dom/inner_text.h"
#include "platform/embedded/dom/serializer.h"

namespace embedded::dom {
namespace {

std::string Repeat(const std::string& piece, int count) {
  std::string out;
  // One allocation up front avoids regrowing a string that can reach about 100 MB. The count must
  // not be negative: the cast would turn it into a huge size.
  out.reserve(piece.size() * static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) out += piece;
  return out;
}

int TreeDepth(const Document& document) {
  int deepest = 0;
  // Depth is counted by climbing from each node to the root, which avoids recursion on trees meant
  // to be deep. The document itself has depth 0, its html element 1 and body 2.
  for (const Node* node = &document; node != nullptr; node = node->NextInTreeOrder(&document)) {
    int depth = 0;
    for (const Node* up = node; up->parent() != nullptr; up = up->parent()) ++depth;
    deepest = std::max(deepest, depth);
  }
  return deepest;
}

bool IsValidUtf8(const std::string& text) {
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // The lead byte's top bits give the length: 0xC3 >> 5 is 6, so two bytes; 0xE2 >> 4 is 14, so
    // three. A continuation byte such as 0x80, or 0xF8 and above, matches no case and gives 0.
    int length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    // The length is checked before the loop below reads ahead, so a sequence cut off at the end is
    // refused without reading past the text.
    if (length == 0 || i + length > text.size()) return false;
    // The mask keeps the lead byte's payload: 0x1F for two bytes, 0x0F for three, 0x07 for four.
    // For E2 82 AC the code grows from 2 to 0x82 to 0x20AC.
    uint32_t code = length == 1 ? c : c & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
      unsigned char next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    // Indexed by length: the smallest code that needs that many bytes. C0 80 decodes to 0, below
    // 0x80, and is refused as overlong; ED A0 80 decodes to 0xD800, a surrogate.
    static const uint32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kMinimum[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      return false;
    }
    i += length;
  }
  return true;
}

TEST(BadInput, HundredThousandNestedElementsStayWithinTheDepthBound) {
  const std::string pages[] = {
      Repeat("<div>", 100000) + "x",
      Repeat("<b>", 100000) + "x",
      Repeat("<div/>", 100000) + "x",
      Repeat("<span><div>", 50000) + "x",
      Repeat("<div><table><td>", 30000) + "x",
      Repeat("<table><tr><td>", 30000) + "x",
      // SVG draws no text outside its text elements: x is kept, not shown.
      "<svg>" + Repeat("<g>", 100000) + "x",
  };
  for (const std::string& page : pages) {
    auto document = ParseDocument(page);
    EXPECT_LE(TreeDepth(*document), kMaxTreeDepth) << page.substr(0, 40);
    // No tag name in these pages contains an x, so finding one proves that the text survived the
    // flattening.
    EXPECT_NE(SerializeOuter(*document).find('x'), std::string::npos) << page.substr(0, 40);
    // Two truths are compared, so the svg page fails if its text does show, and the others fail if
    // theirs does not.
    EXPECT_EQ(css::InnerText(*document->body()).ends_with("x"), !page.starts_with("<svg>"))
        << page.substr(0, 40);
  }
}

TEST(BadInput, DeepFragmentsAndDeepContextsStayWithinTheDepthBound) {
  auto document = ParseDocument(Repeat("<div>", 600));
  // The deepest element: 600 nested divs were flattened at the bound.
  Element* deepest = document->body();
  while (deepest->last_child() != nullptr && deepest->last_child()->is_element()) {
    deepest = deepest->last_child()->as_element();
  }
  SetInnerHtml(*deepest, Repeat("<p><span>", 1000) + "y");
  // The fragment's own top-level nodes go into the context, whatever its depth; nothing deeper.
  EXPECT_LE(TreeDepth(*document), kMaxTreeDepth + 1);
  // Text at the very bottom of the fragment must still be shown after both flattenings.
  EXPECT_TRUE(css::InnerText(*document->body()).ends_with("y"));
}

TEST(BadInput, AHundredMegabytePageParsesWithMemoryInProportion) {
  std::string paragraph = "<p class=x>" + std::string(1000, 'a') + " <b>bold</b> &amp; text</p>\n";
  // The paragraph is 1039 bytes, so the division gives 96246 and the added one makes 96247 copies,
  // just over 100 million bytes.
  std::string page = Repeat(paragraph, static_cast<int>(100'000'000 / paragraph.size() + 1));
  // Taken after the page is built, so that the difference counts what parsing leaves allocated and
  // not the input text.
  size_t before = mallinfo2().uordblks;
  auto document = ParseDocument(page);
  size_t kept = mallinfo2().uordblks - before;
  EXPECT_LT(kept, 2 * page.size()) << "the document holds " << kept << " bytes";
  // A paragraph makes about six nodes: p, b, three texts inside them and the newline after. That
  // is some 577,000, well above the limit.
  EXPECT_GT(document->node_count(), 400000u);
  const Node* last = document->body()->last_child();
  ASSERT_NE(last, nullptr);
  // The last child is the newline text after the final paragraph, so the paragraph is the sibling
  // before it. Its 14-character prefix shows that parsing reached the end of the page.
  EXPECT_EQ(SerializeOuter(*last->previous_sibling()).substr(0, 14), "<p class=\"x\">a");
}

TEST(BadInput, InvalidUtf8BecomesReplacementCharacters) {
  // The zero byte needs an explicit length, since a plain literal would give an empty string. The
  // references are valid ASCII, but the numbers in them name no character that may appear.
  const std::string bytes[] = {
      "\x80",           "\xBF\xBF",           "\xC3",
      "\xE2\x82",       "\xF0\x9F\x98",       "\xC0\x80",
      "\xE0\x80\x80",   "\xED\xA0\x80",       "\xF4\x90\x80\x80",
      "\xFE\xFF",       std::string("\0", 1), "\xF8\x88\x80\x80\x80",
      "&#11111111111;", "&#x110000;",         "&#xD800;",
      "&#0;",  // references to no character
  };
  for (const std::string& bad : bytes) {
    // The bad bytes go wherever the tokenizer has a state of its own: attribute value, text, just
    // after a tag's opening bracket, comment, CDATA section, script, and the end of the page.
    std::string page = "<p title='" + bad + "'>a" + bad + "b<" + bad + "x>c</p><!--" + bad +
                       "--><svg><![CDATA[" + bad + "]]></svg><script>" + bad + "</script>" + bad;
    auto document = ParseDocument(page);
    std::string html = SerializeOuter(*document);
    EXPECT_TRUE(IsValidUtf8(html)) << html;
    EXPECT_TRUE(IsValidUtf8(css::InnerText(*document->body())));
  }
}

TEST(BadInput, CutOffMarkupGivesAWholeDocument) {
  const char* pages[] = {"<div class=\"",
                         "<!--",
                         "<script>",
                         "<svg><![CDATA[",
                         "<table><tr><td",
                         "<!DOCTYPE",
                         "<a href='x",
                         "&#x",
                         "</",
                         "<textarea>",
                         "<plaintext>",
                         "<template><td",
                         "<select><option",
                         "<frameset><frame",
                         ""};
  for (const char* page : pages) {
    auto document = ParseDocument(page);
    ASSERT_NE(document->document_element(), nullptr) << page;
    EXPECT_NE(document->head(), nullptr) << page;
    // HTML gives the frameset page a frameset in place of a body element, yet body() must not be
    // null there either.
    EXPECT_NE(document->body(), nullptr) << page;
  }
}

}  // namespace
}  // namespace embedded::dom

namespace embedded::dom {
namespace {

// SVG breaking out into HTML inside a fragment once aborted the process in the parser library.
TEST(BadInput, SvgBreakingOutOfAFragmentParses) {
  const char* contexts[] = {"body", "div", "td", "p", "span", "form", "li"};
  const char* markup = "<svg><head><title><table></table></title></svg>x";
  for (const char* name : contexts) {
    auto document = ParseDocument("<table><tr><td></table>");
    // The context is created directly, not parsed, so even a td can sit straight in body, where
    // the parser would have dropped its tag.
    Element* context = document->CreateElement(name);
    document->body()->AppendChild(context);
    SetInnerHtml(*context, markup);
    // A head tag inside svg closes the svg and is itself ignored in this place. The title then
    // holds plain text, so the table tags in it come out escaped.
    EXPECT_EQ(SerializeInner(*context), "<svg></svg><title>&lt;table&gt;&lt;/table&gt;</title>x")
        << name;
  }
}

}  // namespace
}  // namespace embedded::dom

namespace embedded::dom {
namespace {

// Markup on which the parser library of old failed one of its own assertions, and a page whose
// selectedcontent sits in the option it would copy (the copy once grew without end).
TEST(BadInput, MarkupThatOnceBrokeTheParserParses) {
  auto looping = ParseDocument("<select><button></button><option>X<selectedcontent></option>Y");
  // The selectedcontent stays empty and is closed along with its option; Y lands in the select.
  EXPECT_EQ(SerializeInner(*looping->body()),
            "<select><button></button><option>X<selectedcontent></selectedcontent></option>Y"
            "</select>");
  const char* markup =
      "<table><caption><svg><select><foreignObject><table></table></foreignObject></select></svg>"
      "</caption></table><div>after</div>";
  auto document = ParseDocument(markup);
  ASSERT_NE(document->body(), nullptr);
  EXPECT_EQ(SerializeOuter(*document->body()->last_child()), "<div>after</div>");
  Element* context = document->CreateElement("div");
  document->body()->AppendChild(context);
  SetInnerHtml(*context, markup);
  // The same markup goes through the fragment parser here, and what follows the odd part must
  // survive there too.
  EXPECT_NE(SerializeInner(*context).find("<div>after</div>"), std::string::npos);
}

}  // namespace
}  // namespace embedded::dom

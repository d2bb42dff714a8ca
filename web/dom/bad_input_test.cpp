// Input no page should send: deep nesting, huge pages, invalid bytes, cut-off markup. Each must
// give a well-formed tree with bounded depth, and never crash (run these under the address
// sanitizer too: -DLARKSPUR_SANITIZE=ON).
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <string>
#include <vector>

#include "web/css/inner_text.h"
#include "web/dom/inner_text.h"
#include "web/html/html_parser.h"
#include "web/html/serializer.h"

namespace web::dom {
namespace {

// The count must not be negative: the cast would turn it into a huge size and reserve would throw.
// Zero gives an empty string. Reserving first keeps the pages of many megabytes from being copied
// again and again as they grow.
std::string Repeat(const std::string& piece, int count) {
  std::string out;
  out.reserve(piece.size() * static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) out += piece;
  return out;
}

// The document itself has depth 0, html 1 and body 2, and text and comments count like elements.
// Both loops follow links instead of recursing, so a tree that broke the bound would be measured
// and reported, not overflow the stack here.
int TreeDepth(const Document& document) {
  int deepest = 0;
  for (const Node* node = &document; node != nullptr; node = node->NextInTreeOrder(&document)) {
    int depth = 0;
    for (const Node* up = node; up->parent() != nullptr; up = up->parent()) ++depth;
    deepest = std::max(deepest, depth);
  }
  return deepest;
}

// Checks the bytes independently of the parser: lead byte, continuation bytes, then the decoded
// value. Empty text is valid.
bool IsValidUtf8(const std::string& text) {
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // The lead byte's high bits give the length: 110 is 2, 1110 is 3, 11110 is 4. A stray
    // continuation byte such as 80, or F8 and above, matches none and gives 0.
    int length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    // The shift leaves the payload bits of the lead byte: 1F for length 2, 0F for 3, 07 for 4. E2
    // 82 AC starts with 2, becomes 82 after the second byte and 20AC after the third, the euro
    // sign.
    uint32_t code = length == 1 ? c : c & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
      unsigned char next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    // Indexed by length; the smallest value that needs that many bytes. C0 80 decodes to 0, below
    // 0x80, so it is refused as overlong. Entry 0 is never read, as length 0 has returned already,
    // and entry 1 lets a null byte pass as valid.
    static const uint32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    // The other two conditions refuse F4 90 80 80, which decodes to 110000, and ED A0 80, which
    // decodes to the surrogate D800.
    if (code < kMinimum[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      return false;
    }
    i += length;
  }
  return true;
}

TEST(BadInput, HundredThousandNestedElementsStayWithinTheDepthBound) {
  // The shapes reach the bound in different ways: plain blocks, formatting elements, a slash that
  // HTML ignores on a div so that it nests all the same, tables with their implied rows, and
  // foreign elements.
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
    auto document = html::ParseDocument(page);
    EXPECT_LE(TreeDepth(*document), html::kMaxTreeDepth) << page.substr(0, 40);
    // None of the tag names on these pages contains an x, so finding one proves that the text
    // survived. The messages quote 40 characters only, as a page can be over half a megabyte.
    EXPECT_NE(html::SerializeOuter(*document).find('x'), std::string::npos) << page.substr(0, 40);
    EXPECT_EQ(css::InnerText(*document->body()).ends_with("x"), !page.starts_with("<svg>"))
        << page.substr(0, 40);
  }
}

TEST(BadInput, DeepFragmentsAndDeepContextsStayWithinTheDepthBound) {
  auto document = html::ParseDocument(Repeat("<div>", 600));
  // The deepest element: 600 nested divs were flattened at the bound.
  Element* deepest = document->body();
  // Follows the last child down from body, since past the bound new elements are added as later
  // siblings. It stops at an element that is empty or ends in something other than an element.
  while (deepest->last_child() != nullptr && deepest->last_child()->is_element()) {
    deepest = deepest->last_child()->as_element();
  }
  html::SetInnerHtml(*deepest, Repeat("<p><span>", 1000) + "y");
  // The fragment's own top-level nodes go into the context, whatever its depth; nothing deeper.
  EXPECT_LE(TreeDepth(*document), html::kMaxTreeDepth + 1);
  // The y comes last in the fragment, inside the innermost span, so this shows that flattening
  // moved content without dropping it.
  EXPECT_TRUE(css::InnerText(*document->body()).ends_with("y"));
}

// The body's markup with each run of one tag, then each run of a pair of tags, written once with
// its count ("<div>*509", "{</div><div>}*489"), as tests/chromium/record_deep_trees.py writes
// Chromium's.
std::string CompactRuns(const std::string& markup) {
  std::vector<std::string> pieces;
  // Cuts the markup into pieces, a whole tag or the text up to the next tag. Every piece has at
  // least one character, so the loop advances.
  for (size_t at = 0; at < markup.size();) {
    size_t end = markup[at] == '<' ? markup.find('>', at) + 1 : markup.find('<', at);
    // Both searches can fail: for text the result is npos, for a tag npos + 1, which wraps to 0.
    // Either way the rest of the markup becomes the last piece.
    if (end == std::string::npos || end == 0) end = markup.size();
    pieces.push_back(markup.substr(at, end - at));
    at = end;
  }
  // True for a start or end tag of lowercase letters without attributes. Text, comments and h1 are
  // not simple and are never counted. Neither is a piece such as <div>*511 from an earlier pass,
  // since it no longer ends in a bracket.
  auto simple = [](const std::string& piece) {
    size_t start = piece.size() > 1 && piece[1] == '/' ? 2 : 1;
    if (piece.size() < start + 2 || piece[0] != '<' || piece.back() != '>') return false;
    for (size_t i = start; i + 1 < piece.size(); ++i)
      if (piece[i] < 'a' || piece[i] > 'z') return false;
    return true;
  };
  // Replaces repeats of unit neighbouring pieces by one piece with a count, working greedily from
  // the left.
  auto collapse = [&](size_t unit) {
    std::vector<std::string> out;
    for (size_t i = 0; i < pieces.size();) {
      bool tags = i + unit <= pieces.size();
      for (size_t k = 0; tags && k < unit; ++k) tags = simple(pieces[i + k]);
      size_t count = 1;
      // Compares the group at i with the one count groups further on; the bound in front keeps the
      // last group inside the vector.
      while (tags && i + (count + 1) * unit <= pieces.size() &&
             std::equal(pieces.begin() + static_cast<long>(i),
                        pieces.begin() + static_cast<long>(i + unit),
                        pieces.begin() + static_cast<long>(i + count * unit)))
        ++count;
      // A group that stands once is left alone, and only one piece is passed over, not the whole
      // unit, so that a run of pairs may begin at the very next piece.
      if (count < 2) {
        out.push_back(pieces[i++]);
        continue;
      }
      std::string run;
      for (size_t k = 0; k < unit; ++k) run += pieces[i + k];
      out.push_back((unit == 1 ? run : "{" + run + "}") + "*" + std::to_string(count));
      i += count * unit;
    }
    pieces = std::move(out);
  };
  // Single tags go first. The other way round, 500 opening divs would be taken as 250 pairs of the
  // same tag. For 1000 divs the first pass leaves the 511 nested ones as one run, and the second
  // finds the remaining 489 as pairs of an end and a start tag.
  collapse(1);
  collapse(2);
  std::string joined;
  for (const std::string& piece : pieces) joined += piece;
  return joined;
}

// Past 512 open elements a new element goes beside its would-be parent, with its text; recorded
// from Chromium (tests/chromium/record_deep_trees.py), whose words stay in their element.
TEST(BadInput, DeepTreesAsChromiumBuildsThem) {
  struct Case {
    const char* opened;
    // The depths lie well below the bound, on both sides of it, and far beyond, where only the
    // count of the pairs should change.
    int depth;
    const char* markup;
    const char* body;  // Chromium's, runs compacted
  };
  // With html and body, 510 divs make 512 open elements, and one more still nests: the p goes
  // inside. At 511 the p goes beside the last div. That div stays the open element, so in the case
  // with a, b, c, d and e the final e lands in it and comes before the p in the markup. In the
  // table case at 509 divs, table and tbody still nest, while tr and td become siblings of the
  // tbody.
  const Case cases[] = {
      {"<div>", 500, "<p>shown</p>", "<div>*500<p>shown</p></div>*500"},
      {"<div>", 509, "<p>shown</p>", "<div>*509<p>shown</p></div>*509"},
      {"<div>", 510, "<p>shown</p>", "<div>*510<p>shown</p></div>*510"},
      {"<div>", 511, "<p>shown</p>", "<div>*511</div><p>shown</p></div>*510"},
      {"<div>", 512, "<p>shown</p>", "<div>*511</div><div></div><p>shown</p></div>*510"},
      {"<div>", 513, "<p>shown</p>", "<div>*511{</div><div>}*2</div><p>shown</p></div>*510"},
      {"<div>", 1000, "<p>shown</p>", "<div>*511{</div><div>}*489</div><p>shown</p></div>*510"},
      {"<div>", 3000, "<p>shown</p>", "<div>*511{</div><div>}*2489</div><p>shown</p></div>*510"},
      {"<div>", 500, "<p>a<b>c</b>d</p>e", "<div>*500<p>a<b>c</b>d</p>e</div>*500"},
      {"<div>", 509, "<p>a<b>c</b>d</p>e", "<div>*509<p>a<b>c</b>d</p>e</div>*509"},
      {"<div>", 510, "<p>a<b>c</b>d</p>e", "<div>*510<p>ad</p><b>c</b>e</div>*510"},
      {"<div>", 511, "<p>a<b>c</b>d</p>e", "<div>*511e</div><p>ad</p><b>c</b></div>*510"},
      {"<div>", 512, "<p>a<b>c</b>d</p>e",
       "<div>*511</div><div>e</div><p>ad</p><b>c</b></div>*510"},
      {"<div>", 513, "<p>a<b>c</b>d</p>e",
       "<div>*511{</div><div>}*2e</div><p>ad</p><b>c</b></div>*510"},
      {"<div>", 1000, "<p>a<b>c</b>d</p>e",
       "<div>*511{</div><div>}*489e</div><p>ad</p><b>c</b></div>*510"},
      {"<div>", 3000, "<p>a<b>c</b>d</p>e",
       "<div>*511{</div><div>}*2489e</div><p>ad</p><b>c</b></div>*510"},
      {"<div>", 500, "<!--c--><span>x<i>y</i></span>z",
       "<div>*500<!--c--><span>x<i>y</i></span>z</div>*500"},
      {"<div>", 509, "<!--c--><span>x<i>y</i></span>z",
       "<div>*509<!--c--><span>x<i>y</i></span>z</div>*509"},
      {"<div>", 510, "<!--c--><span>x<i>y</i></span>z",
       "<div>*510<!--c--><span>x</span><i>y</i>z</div>*510"},
      {"<div>", 511, "<!--c--><span>x<i>y</i></span>z",
       "<div>*511<!--c-->z</div><span>x</span><i>y</i></div>*510"},
      {"<div>", 512, "<!--c--><span>x<i>y</i></span>z",
       "<div>*511</div><div>z</div><!--c--><span>x</span><i>y</i></div>*510"},
      {"<div>", 513, "<!--c--><span>x<i>y</i></span>z",
       "<div>*511{</div><div>}*2z</div><!--c--><span>x</span><i>y</i></div>*510"},
      {"<div>", 1000, "<!--c--><span>x<i>y</i></span>z",
       "<div>*511{</div><div>}*489z</div><!--c--><span>x</span><i>y</i></div>*510"},
      {"<div>", 3000, "<!--c--><span>x<i>y</i></span>z",
       "<div>*511{</div><div>}*2489z</div><!--c--><span>x</span><i>y</i></div>*510"},
      {"<div>", 500, "<ul><li>one<li>two</ul>after",
       "<div>*500<ul><li>one</li><li>two</li></ul>after</div>*500"},
      {"<div>", 509, "<ul><li>one<li>two</ul>after",
       "<div>*509<ul><li>one</li><li>two</li></ul>after</div>*509"},
      {"<div>", 510, "<ul><li>one<li>two</ul>after",
       "<div>*510<ul></ul><li>one</li><li>two</li>after</div>*510"},
      {"<div>", 511, "<ul><li>one<li>two</ul>after",
       "<div>*511after</div><ul></ul><li>one</li><li>two</li></div>*510"},
      {"<div>", 512, "<ul><li>one<li>two</ul>after",
       "<div>*511</div><div>after</div><ul></ul><li>one</li><li>two</li></div>*510"},
      {"<div>", 513, "<ul><li>one<li>two</ul>after",
       "<div>*511{</div><div>}*2after</div><ul></ul><li>one</li><li>two</li></div>*510"},
      {"<div>", 1000, "<ul><li>one<li>two</ul>after",
       "<div>*511{</div><div>}*489after</div><ul></ul><li>one</li><li>two</li></div>*510"},
      {"<div>", 3000, "<ul><li>one<li>two</ul>after",
       "<div>*511{</div><div>}*2489after</div><ul></ul><li>one</li><li>two</li></div>*510"},
      {"<span>", 500, "<p>text</p>", "<span>*500<p>text</p></span>*500"},
      {"<span>", 509, "<p>text</p>", "<span>*509<p>text</p></span>*509"},
      {"<span>", 510, "<p>text</p>", "<span>*510<p>text</p></span>*510"},
      {"<span>", 511, "<p>text</p>", "<span>*511</span><p>text</p></span>*510"},
      {"<span>", 512, "<p>text</p>", "<span>*511</span><span></span><p>text</p></span>*510"},
      {"<span>", 513, "<p>text</p>", "<span>*511{</span><span>}*2</span><p>text</p></span>*510"},
      {"<span>", 1000, "<p>text</p>", "<span>*511{</span><span>}*489</span><p>text</p></span>*510"},
      {"<span>", 3000, "<p>text</p>",
       "<span>*511{</span><span>}*2489</span><p>text</p></span>*510"},
      {"<div>", 500, "<table><tr><td>cell</td></tr></table>",
       "<div>*500<table><tbody><tr><td>cell</td></tr></tbody></table></div>*500"},
      {"<div>", 509, "<table><tr><td>cell</td></tr></table>",
       "<div>*509<table><tbody></tbody><tr></tr><td>cell</td></table></div>*509"},
      {"<div>", 510, "<table><tr><td>cell</td></tr></table>",
       "<div>*510<table></table><tbody></tbody><tr></tr><td>cell</td></div>*510"},
      {"<div>", 511, "<table><tr><td>cell</td></tr></table>",
       "<div>*511</div><table></table><tbody></tbody><tr></tr><td>cell</td></div>*510"},
      {"<div>", 512, "<table><tr><td>cell</td></tr></table>",
       "<div>*511</div><div></div><table></table><tbody></tbody><tr></tr><td>cell</td></div>*510"},
      {"<div>", 513, "<table><tr><td>cell</td></tr></table>",
       "<div>*511{</div><div>}*2</div><table></table><tbody></tbody><tr></tr><td>cell</td></"
       "div>*510"},
      {"<div>", 1000, "<table><tr><td>cell</td></tr></table>",
       "<div>*511{</div><div>}*489</div><table></table><tbody></tbody><tr></tr><td>cell</td></"
       "div>*510"},
      {"<div>", 3000, "<table><tr><td>cell</td></tr></table>",
       "<div>*511{</div><div>}*2489</div><table></table><tbody></tbody><tr></tr><td>cell</td></"
       "div>*510"},
      {"<div>", 500, "<b>x<p>y</b>z", "<div>*500<b>x</b><p><b>y</b>z</p></div>*500"},
      {"<div>", 509, "<b>x<p>y</b>z", "<div>*509<b>x</b><p><b>y</b>z</p></div>*509"},
      {"<div>", 510, "<b>x<p>y</b>z", "<div>*510<b>x</b><p><b>y</b>z</p></div>*510"},
      {"<div>", 511, "<b>x<p>y</b>z", "<div>*511<p><b>y</b>z</p></div><b>x</b></div>*510"},
      {"<div>", 512, "<b>x<p>y</b>z",
       "<div>*511</div><div><p><b>y</b>z</p></div><b>x</b></div>*510"},
      {"<div>", 513, "<b>x<p>y</b>z",
       "<div>*511{</div><div>}*2<p><b>y</b>z</p></div><b>x</b></div>*510"},
      {"<div>", 1000, "<b>x<p>y</b>z",
       "<div>*511{</div><div>}*489<p><b>y</b>z</p></div><b>x</b></div>*510"},
      {"<div>", 3000, "<b>x<p>y</b>z",
       "<div>*511{</div><div>}*2489<p><b>y</b>z</p></div><b>x</b></div>*510"},
      {"<div>", 500, "<br><!--c--><img>x", "<div>*500<br><!--c--><img>x</div>*500"},
      {"<div>", 509, "<br><!--c--><img>x", "<div>*509<br><!--c--><img>x</div>*509"},
      {"<div>", 510, "<br><!--c--><img>x", "<div>*510<br><!--c--><img>x</div>*510"},
      {"<div>", 511, "<br><!--c--><img>x", "<div>*511<br><!--c--><img>x</div>*511"},
      {"<div>", 512, "<br><!--c--><img>x",
       "<div>*511</div><div>x</div><br><!--c--><img></div>*510"},
      {"<div>", 513, "<br><!--c--><img>x",
       "<div>*511{</div><div>}*2x</div><br><!--c--><img></div>*510"},
      {"<div>", 1000, "<br><!--c--><img>x",
       "<div>*511{</div><div>}*489x</div><br><!--c--><img></div>*510"},
      {"<div>", 3000, "<br><!--c--><img>x",
       "<div>*511{</div><div>}*2489x</div><br><!--c--><img></div>*510"},
  };
  for (const Case& test : cases) {
    // The doctype keeps the page out of quirks mode. The opened elements are never closed by the
    // markup, so the end of input closes them.
    auto document = html::ParseDocument("<!DOCTYPE html><body>" + Repeat(test.opened, test.depth) +
                                        test.markup);
    EXPECT_EQ(CompactRuns(html::SerializeInner(*document->body())), test.body)
        << test.opened << " x " << test.depth << " + " << test.markup;
  }
}

TEST(BadInput, AHundredMegabytePageParsesWithMemoryInProportion) {
  std::string paragraph = "<p class=x>" + std::string(1000, 'a') + " <b>bold</b> &amp; text</p>\n";
  // A paragraph is 1039 bytes, so the division gives 96246, and the one added takes the page just
  // over 100,000,000 bytes.
  std::string page = Repeat(paragraph, static_cast<int>(100'000'000 / paragraph.size() + 1));
  // Read after the page is built, so that neither the page nor what the test program already holds
  // is charged to the document. What the parser frees before it returns is not counted either.
  size_t before = mallinfo2().uordblks;
  auto document = html::ParseDocument(page);
  size_t kept = mallinfo2().uordblks - before;
  EXPECT_LT(kept, 2 * page.size()) << "the document holds " << kept << " bytes";
  // A paragraph gives six nodes: p, its first text, b, the text in b, the text after it, and the
  // newline between paragraphs. That makes about 577,000, so the limit leaves room but would catch
  // a page cut short.
  EXPECT_GT(document->node_count(), 400000u);
  const Node* last = document->body()->last_child();
  ASSERT_NE(last, nullptr);
  // The last child of body is the newline after the final paragraph, hence the step back. The 14
  // characters compared are the start tag and the first letter of the text.
  EXPECT_EQ(html::SerializeOuter(*last->previous_sibling()).substr(0, 14), "<p class=\"x\">a");
}

TEST(BadInput, InvalidUtf8BecomesReplacementCharacters) {
  // Stray continuation bytes, sequences cut short, overlong forms, a surrogate, a value above
  // 10FFFF and bytes that UTF-8 never uses. The null needs its explicit length, as a plain literal
  // would give an empty string.
  const std::string bytes[] = {
      "\x80",           "\xBF\xBF",           "\xC3",
      "\xE2\x82",       "\xF0\x9F\x98",       "\xC0\x80",
      "\xE0\x80\x80",   "\xED\xA0\x80",       "\xF4\x90\x80\x80",
      "\xFE\xFF",       std::string("\0", 1), "\xF8\x88\x80\x80\x80",
      "&#11111111111;", "&#x110000;",         "&#xD800;",
      "&#0;",  // references to no character
  };
  for (const std::string& bad : bytes) {
    // Puts the bad bytes through different tokenizer states: an attribute value, text, the place
    // after a less-than sign, a comment, a CDATA section, a script and the text at the end.
    std::string page = "<p title='" + bad + "'>a" + bad + "b<" + bad + "x>c</p><!--" + bad +
                       "--><svg><![CDATA[" + bad + "]]></svg><script>" + bad + "</script>" + bad;
    auto document = html::ParseDocument(page);
    std::string html = html::SerializeOuter(*document);
    // Only the validity of the output is checked, not how many replacement characters a sequence
    // becomes. The rendered text is checked as well, since it is built on a path of its own.
    EXPECT_TRUE(IsValidUtf8(html)) << html;
    EXPECT_TRUE(IsValidUtf8(css::InnerText(*document->body())));
  }
}

TEST(BadInput, CutOffMarkupGivesAWholeDocument) {
  // The input ends in a different construct each time, down to the empty page, where html, head
  // and body must all be implied.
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
    auto document = html::ParseDocument(page);
    ASSERT_NE(document->document_element(), nullptr) << page;
    EXPECT_NE(document->head(), nullptr) << page;
    // The frameset page gets no body element, so there body() has to answer with the frameset, as
    // document.body does in the DOM.
    EXPECT_NE(document->body(), nullptr) << page;
  }
}

}  // namespace
}  // namespace web::dom

namespace web::dom {
namespace {

// SVG breaking out into HTML inside a fragment once aborted the process in the parser library.
TEST(BadInput, SvgBreakingOutOfAFragmentParses) {
  const char* contexts[] = {"body", "div", "td", "p", "span", "form", "li"};
  const char* markup = "<svg><head><title><table></table></title></svg>x";
  for (const char* name : contexts) {
    // A new document for each context, so that one fragment cannot affect the next.
    auto document = html::ParseDocument("<table><tr><td></table>");
    Element* context = document->CreateElement(name);
    document->body()->AppendChild(context);
    html::SetInnerHtml(*context, markup);
    // The head tag breaks out of the SVG, which stays empty, and is itself ignored. Title content
    // is plain text up to its end tag, so the table inside becomes escaped characters and not
    // elements. The later svg end tag matches nothing and x follows as text. The context makes no
    // difference to this.
    EXPECT_EQ(html::SerializeInner(*context),
              "<svg></svg><title>&lt;table&gt;&lt;/table&gt;</title>x")
        << name;
  }
}

}  // namespace
}  // namespace web::dom

namespace web::dom {
namespace {

// Markup on which the parser library of old failed one of its own assertions, and a page whose
// selectedcontent sits in the option it would copy (the copy once grew without end).
TEST(BadInput, MarkupThatOnceBrokeTheParserParses) {
  auto looping =
      html::ParseDocument("<select><button></button><option>X<selectedcontent></option>Y");
  // The selectedcontent stays empty, so X occurs once, and Y remains in the select after the
  // option.
  EXPECT_EQ(html::SerializeInner(*looping->body()),
            "<select><button></button><option>X<selectedcontent></selectedcontent></option>Y"
            "</select>");
  // Inside svg the select is a foreign element and not a form control, while foreignObject lets
  // HTML in again, so a table opens within the caption of another table.
  const char* markup =
      "<table><caption><svg><select><foreignObject><table></table></foreignObject></select></svg>"
      "</caption></table><div>after</div>";
  auto document = html::ParseDocument(markup);
  ASSERT_NE(document->body(), nullptr);
  // The div being the last child of body shows that the parser left the caption and the outer
  // table properly.
  EXPECT_EQ(html::SerializeOuter(*document->body()->last_child()), "<div>after</div>");
  Element* context = document->CreateElement("div");
  document->body()->AppendChild(context);
  // The same markup again through the fragment parser, which starts from a context element instead
  // of an empty document.
  html::SetInnerHtml(*context, markup);
  EXPECT_NE(html::SerializeInner(*context).find("<div>after</div>"), std::string::npos);
}

}  // namespace
}  // namespace web::dom

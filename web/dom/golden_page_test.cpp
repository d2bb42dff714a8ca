// Small pages with the outerHTML, innerHTML and innerText of their element #t. The expected
// values are what Chromium gives for the same pages (tests/compare_with_chromium.sh checks the
// pages themselves, from tests/chromium/pages).
#include <gtest/gtest.h>

#include <string>

#include "web/css/inner_text.h"
#include "web/dom/inner_text.h"
#include "web/html/html_parser.h"
#include "web/html/serializer.h"

namespace web::dom {
namespace {

// One case: the page to build and the three results expected for its element. All fields are C
// strings filled by position, so a field added in the middle, or two swapped strings, would still
// compile and only show up as failing comparisons.
struct GoldenPage {
  // Used twice, as the page's title and as the last part of the test's name. For the latter it
  // must be unique in the table and consist of letters, digits and underscores, as GoogleTest
  // requires. The title lies outside #t, so it does not affect the results.
  const char* name;
  const char* body;  // the page is <!DOCTYPE
                     // html><html><head><title>name</title></head><body>body</body></html>
  const char* outer_html;
  // What stands between the start and end tag in outer_html. It is written out separately because
  // the two come from different serializer calls. The pre page begins with two newlines: the
  // parser drops the first, and the second must appear in both.
  const char* inner_html;
  // The text as rendered, so it depends on the style rules as well as the tree. On the hidden page
  // script, style, template and the hidden span contribute nothing, but noscript does, as
  // scripting is off: the result is shownns end.
  const char* inner_text;
};

// Some results worth knowing before changing a case. A paragraph is set off by a blank line, a
// list item or div by a single newline. Table cells are separated by tabs and rows by newlines, so
// an empty middle cell leaves two tabs: 1, tab, tab, 3. The reference &not needs no semicolon, so
// &notanentity; begins with the not sign. Text straight inside a table row is moved in front of
// the table. The stray col on the void page is dropped, as it is only allowed in a table.
const GoldenPage kPages[] = {
    {"attributes",
     "<a id=t href=\"x?a=1&amp;b=2\" title='say \"hi\" <now>' data-x=\"&nbsp;\">link</a>",
     "<a id=\"t\" href=\"x?a=1&amp;b=2\" title=\"say &quot;hi&quot; &lt;now&gt;\" "
     "data-x=\"&nbsp;\">link</a>",
     "link", "link"},
    {"blocks",
     "<div id=t><h1>Title</h1><ul><li>one<li>two</ul><p>para one</p><p>para "
     "two</p><dl><dt>term<dd>def</dl></div>",
     "<div id=\"t\"><h1>Title</h1><ul><li>one</li><li>two</li></ul><p>para one</p><p>para "
     "two</p><dl><dt>term</dt><dd>def</dd></dl></div>",
     "<h1>Title</h1><ul><li>one</li><li>two</li></ul><p>para one</p><p>para "
     "two</p><dl><dt>term</dt><dd>def</dd></dl>",
     "Title\none\ntwo\n\npara one\n\npara two\n\nterm\ndef"},
    {"br", "<div id=t>one<br>two<br><br>three<br></div>",
     "<div id=\"t\">one<br>two<br><br>three<br></div>", "one<br>two<br><br>three<br>",
     "one\ntwo\n\nthree\n"},
    {"comments", "<div id=t>a<!-- note -->b<!--->c</div>",
     "<div id=\"t\">a<!-- note -->b<!---->c</div>", "a<!-- note -->b<!---->c", "abc"},
    {"controls",
     "<form id=t><textarea>\nhello &amp; bye</textarea><select><option>A<option "
     "selected>B</select><button> OK </button></form>",
     "<form id=\"t\"><textarea>hello &amp; bye</textarea><select><option>A</option><option "
     "selected=\"\">B</option></select><button> OK </button></form>",
     "<textarea>hello &amp; bye</textarea><select><option>A</option><option "
     "selected=\"\">B</option></select><button> OK </button>",
     "A\nB\nOK"},
    {"details",
     "<div id=t><details><summary>Sum</summary>closed</details><details "
     "open><summary>S2</summary>open</details></div>",
     "<div id=\"t\"><details><summary>Sum</summary>closed</details><details "
     "open=\"\"><summary>S2</summary>open</details></div>",
     "<details><summary>Sum</summary>closed</details><details "
     "open=\"\"><summary>S2</summary>open</details>",
     "Sum\nS2\nopen"},
    {"entities",
     "<p id=t>&lt;a&gt; &amp; &quot;q&quot; &copy; &nbsp;x &#x41;&#66; &notanentity; &amp</p>",
     "<p id=\"t\">&lt;a&gt; &amp; \"q\" \u00a9 &nbsp;x AB \u00acanentity; &amp;</p>",
     "&lt;a&gt; &amp; \"q\" \u00a9 &nbsp;x AB \u00acanentity; &amp;",
     "<a> & \"q\" \u00a9 \u00a0x AB \u00acanentity; &"},
    {"form_text", "<div id=t><form>a</form>\n<form><input> </form>b<form><b>c</form>d</b></div>",
     "<div id=\"t\"><form>a</form>\n<form><input> </form>b<form><b>cd</b></form></div>",
     "<form>a</form>\n<form><input> </form>b<form><b>cd</b></form>", "a\nb\ncd"},
    {"foster", "<div id=t><table><tr><td>cell</td>stray text</tr></table></div>",
     "<div id=\"t\">stray text<table><tbody><tr><td>cell</td></tr></tbody></table></div>",
     "stray text<table><tbody><tr><td>cell</td></tr></tbody></table>", "stray text\ncell"},
    {"hidden",
     "<div id=t>shown<script>var x=1;</script><style>p{}</style><span "
     "hidden>no</span><template>t</template><noscript>ns</noscript><input type=hidden value=h> "
     "end</div>",
     "<div id=\"t\">shown<script>var x=1;</script><style>p{}</style><span "
     "hidden=\"\">no</span><template>t</template><noscript>ns</noscript><input type=\"hidden\" "
     "value=\"h\"> end</div>",
     "shown<script>var x=1;</script><style>p{}</style><span "
     "hidden=\"\">no</span><template>t</template><noscript>ns</noscript><input type=\"hidden\" "
     "value=\"h\"> end",
     "shownns end"},
    {"inline_block", "<div id=t>inline <div>block</div> after</div>",
     "<div id=\"t\">inline <div>block</div> after</div>", "inline <div>block</div> after",
     "inline\nblock\nafter"},
    {"listing", "<div id=t><listing>\n a  b\n</listing>c</div>",
     "<div id=\"t\"><listing> a  b\n</listing>c</div>", "<listing> a  b\n</listing>c",
     " a  b\n\nc"},
    {"misnested", "<div id=t><b>bold<i>both</b>italic</i><p>para<p>next</div>",
     "<div id=\"t\"><b>bold<i>both</i></b><i>italic</i><p>para</p><p>next</p></div>",
     "<b>bold<i>both</i></b><i>italic</i><p>para</p><p>next</p>", "boldbothitalic\n\npara\n\nnext"},
    {"pre", "<pre id=t>\n\nline1\n  line2 &amp; <b>bold</b></pre>",
     "<pre id=\"t\">\nline1\n  line2 &amp; <b>bold</b></pre>", "\nline1\n  line2 &amp; <b>bold</b>",
     "\nline1\n  line2 & bold"},
    {"rawtext",
     "<div id=t><script>if (a < b && c > d) "
     "{}</script><style>a>b{}</style>x<xmp><b>&amp;</b></xmp></div>",
     "<div id=\"t\"><script>if (a < b && c > d) "
     "{}</script><style>a>b{}</style>x<xmp><b>&amp;</b></xmp></div>",
     "<script>if (a < b && c > d) {}</script><style>a>b{}</style>x<xmp><b>&amp;</b></xmp>",
     "x\n<b>&amp;</b>"},
    {"select_spacing",
     "<div id=t>Pick <select><option>one</option> <option>two</option></select> <select><optgroup "
     "label=g><option>three</optgroup></select> then <button> go </button> <img alt=i> done</div>",
     "<div id=\"t\">Pick <select><option>one</option> <option>two</option></select> "
     "<select><optgroup label=\"g\"><option>three</option></optgroup></select> then <button> go "
     "</button> <img alt=\"i\"> done</div>",
     "Pick <select><option>one</option> <option>two</option></select> <select><optgroup "
     "label=\"g\"><option>three</option></optgroup></select> then <button> go </button> <img "
     "alt=\"i\"> done",
     "Pick \none\ntwo\n \nthree\n then go  done"},
    {"svg",
     "<div id=t><svg viewBox=\"0 0 10 10\"><foreignObject><p>in</p></foreignObject><circle r=1 "
     "/><a xlink:href=\"#x\">l</a></svg></div>",
     "<div id=\"t\"><svg viewBox=\"0 0 10 10\"><foreignObject><p>in</p></foreignObject><circle "
     "r=\"1\"></circle><a xlink:href=\"#x\">l</a></svg></div>",
     "<svg viewBox=\"0 0 10 10\"><foreignObject><p>in</p></foreignObject><circle "
     "r=\"1\"></circle><a xlink:href=\"#x\">l</a></svg>",
     "in"},
    {"table",
     "<table id=t><caption>Cap</caption><tr><th>H1<th>H2<tr><td>a<td> b </td></tr></table>",
     "<table "
     "id=\"t\"><caption>Cap</caption><tbody><tr><th>H1</th><th>H2</th></tr><tr><td>a</td><td> b "
     "</td></tr></tbody></table>",
     "<caption>Cap</caption><tbody><tr><th>H1</th><th>H2</th></tr><tr><td>a</td><td> b "
     "</td></tr></tbody>",
     "Cap\nH1\tH2\na\tb"},
    {"table_sections",
     "<table "
     "id=t><thead><tr><th>h</th></tr></thead><tbody><tr><td>1</td><td></td><td>3</td></tr></"
     "tbody><tfoot><tr><td>f</td></tr></tfoot></table>",
     "<table "
     "id=\"t\"><thead><tr><th>h</th></tr></thead><tbody><tr><td>1</td><td></td><td>3</td></tr></"
     "tbody><tfoot><tr><td>f</td></tr></tfoot></table>",
     "<thead><tr><th>h</th></tr></thead><tbody><tr><td>1</td><td></td><td>3</td></tr></"
     "tbody><tfoot><tr><td>f</td></tr></tfoot>",
     "h\n1\t\t3\nf"},
    {"table_text",
     "<div "
     "id=t>before<table><tr><td>1</td><td>2</td></tr><tr><td>3</td><td>4</td></tr></table>after</"
     "div>",
     "<div "
     "id=\"t\">before<table><tbody><tr><td>1</td><td>2</td></tr><tr><td>3</td><td>4</td></tr></"
     "tbody></table>after</div>",
     "before<table><tbody><tr><td>1</td><td>2</td></tr><tr><td>3</td><td>4</td></tr></tbody></"
     "table>after",
     "before\n1\t2\n3\t4\nafter"},
    {"unclosed", "<div id=t><p>one<div>two<span>three",
     "<div id=\"t\"><p>one</p><div>two<span>three</span></div></div>",
     "<p>one</p><div>two<span>three</span></div>", "one\n\ntwothree"},
    {"void",
     "<div id=t><img src=\"a.png\" alt=x><br><input type=text value=v><hr><wbr><area><col></div>",
     "<div id=\"t\"><img src=\"a.png\" alt=\"x\"><br><input type=\"text\" "
     "value=\"v\"><hr><wbr><area></div>",
     "<img src=\"a.png\" alt=\"x\"><br><input type=\"text\" value=\"v\"><hr><wbr><area>", "\n"},
    {"whitespace", "<div id=t>  a   b <span> c </span>  <b>d</b>\n e  <span> </span> f</div>",
     "<div id=\"t\">  a   b <span> c </span>  <b>d</b>\n e  <span> </span> f</div>",
     "  a   b <span> c </span>  <b>d</b>\n e  <span> </span> f", "a b c d e f"},
};

// Gives the first element in tree order with this id, or null if there is none. The comparison is
// exact, including case. The result points into the document, so the caller has to keep the
// document alive while using it.
const Element* FindById(const Document& document, std::string_view id) {
  for (const Node* node = document.first_child(); node != nullptr;
       node = node->NextInTreeOrder(&document)) {
    // The walk also meets the doctype, text and comments, for which as_element gives null.
    const Element* element = node->as_element();
    if (element == nullptr) continue;
    // A null pointer means that the attribute is absent, which is different from an empty value,
    // so it must be tested before the comparison.
    const std::string* value = element->GetAttribute("id");
    if (value != nullptr && *value == id) return element;
  }
  return nullptr;
}

// Adds nothing to the GoogleTest base; it exists so that each entry of kPages runs as a test of
// its own, and a failure in one page leaves the others running.
class GoldenPageTest : public ::testing::TestWithParam<GoldenPage> {};

TEST_P(GoldenPageTest, SerializesAndRendersTextAsChromium) {
  const GoldenPage& page = GetParam();
  // The first literal is made a std::string because two character pointers cannot be added; from
  // there on each plus appends to a string.
  std::string html = std::string("<!DOCTYPE html><html><head><title>") + page.name +
                     "</title></head><body>" + page.body + "</body></html>";
  // Held until the end of the test, as element below points into this tree.
  std::shared_ptr<Document> document = html::ParseDocument(html);
  const Element* element = FindById(*document, "t");
  // An assertion that stops this page's test, since the lines after it dereference the element. It
  // fails when the body has no id=t or the parser lost that element.
  ASSERT_NE(element, nullptr);
  // These three are expectations, not assertions, so one run shows which of the results differ. If
  // the markup matches and only the text is wrong, the cause is in the styles or the text
  // rendering and not in the parser.
  EXPECT_EQ(html::SerializeOuter(*element), page.outer_html);
  EXPECT_EQ(html::SerializeInner(*element), page.inner_html);
  EXPECT_EQ(css::InnerText(*element), page.inner_text);
}

// Without the function at the end the tests would be numbered. With it the page called br runs as
// Pages/GoldenPageTest.SerializesAndRendersTextAsChromium/br and can be picked by a filter,
// whatever its place in the table.
INSTANTIATE_TEST_SUITE_P(Pages, GoldenPageTest, ::testing::ValuesIn(kPages),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace web::dom

// innerText against the web-platform-tests getter cases
// (html/dom/elements/the-innertext-and-outertext-properties/getter-tests.js and the style sheet
// of getter.html beside it): each markup is set as the innerHTML of a div, and the innerText of
// #target, or else of the div's first child, is compared. All the cases are here but those that
// need a script (the "poke" classes, shadow trees), layout (::first-line, ::first-letter), or a
// scripting browser (noscript, shown here as in a browser with scripting off).
#include "web/css/inner_text.h"

#include <gtest/gtest.h>

#include <string>

#include "web/html/html_parser.h"
#include "web/html/serializer.h"

namespace web::css {
namespace {

using dom::Element;
using dom::Node;

// One row of a table: the two strings are held as bare pointers, so a row must point at text that
// outlives the test, as string literals do. A string built on the fly for a row would leave it
// dangling.
struct TextCase {
  // Becomes the whole content of the container div. Tags may stay open, since the parser closes
  // them at the end of the fragment. It must yield at least one node, and that first node must be
  // an element unless some element inside has the id target.
  const char* markup;
  // Compared by content with the returned string, byte for byte, so spaces, tabs and trailing line
  // feeds all count. It is read up to its first null character.
  const char* expected;
};

// Rows that need no author style. Neighbouring rows often differ in one detail that decides the
// result. An empty b between two spaces lets them collapse to one, while an input or img there
// keeps both, giving "abc  def". Breaks asked for by adjacent blocks merge to the largest rather
// than adding up: two empty paragraphs between "abc" and "def" still give just two line feeds.
// Such breaks vanish at either end, but the line feed of a br stays, as in "abc\n". Tabs stand
// between cells, so an empty middle cell gives "abc\t\tdef".
const TextCase kCases[] = {
    {"<div>abc", "abc"},
    {"<div> abc", "abc"},
    {"<div>abc ", "abc"},
    {"<div>abc  def", "abc def"},
    {"<div>abc\ndef", "abc def"},
    {"<div>abc\rdef", "abc def"},
    {"<div>abc\tdef", "abc def"},
    {"<div>abc <br>def", "abc\ndef"},
    {"<div>abc<br> def", "abc\ndef"},
    {"<pre> abc", " abc"},
    {"<pre>abc ", "abc "},
    {"<pre>abc  def", "abc  def"},
    {"<pre>abc\ndef", "abc\ndef"},
    {"<pre>abc\rdef", "abc\ndef"},
    {"<pre>abc\tdef", "abc\tdef"},
    {"<div><pre>abc</pre><pre>def</pre>", "abc\ndef"},
    {"<div><span>abc </span> def", "abc def"},
    {"<div><span>abc </span><span></span> def", "abc def"},
    {"<div>abc <input> def", "abc  def"},
    {"<div><input> <div>abc</div>", "abc"},
    {"<div>abc <img> def", "abc  def"},
    {"<div>abc <img width=1 height=1> def", "abc  def"},
    {"<div><img> abc", " abc"},
    {"<div>abc <img>", "abc "},
    {"<div>abc <b></b> def", "abc def"},
    {"<div>abc <b><i></i></b> def", "abc def"},
    {"<div><canvas></canvas> abc", " abc"},
    {"<div>&nbsp;", "\u00a0"},
    {"<button>abc", "abc"},
    {"<fieldset>abc", "abc"},
    {"<fieldset><legend>abc", "abc"},
    {"<input type='text' value='abc'>", ""},
    {"<textarea>abc", ""},
    {"<iframe>abc", ""},
    {"<iframe><div id='target'>abc", ""},
    {"<video>abc", ""},
    {"<canvas>abc", ""},
    {"<canvas><div id='target'>abc", "abc"},
    {"<img alt='abc'>", ""},
    {"<div><svg><text>abc</text></svg></div>", "abc"},
    {"<div><svg><defs><text>abc</text></defs></svg></div>", ""},
    {"<div><svg><stop>abc</stop></svg></div>", ""},
    {"<svg><foreignObject><span id='target'>abc</span></foreignObject></svg>", "abc"},
    {"<select size='1'><option>abc</option><option>def", "abc\ndef"},
    {"<select size='2'><option>abc</option><option>def", "abc\ndef"},
    {"<select size='1'><option id='target'>abc</option><option>def", "abc"},
    {"<div>a<select></select>bc", "abc"},
    {"<div>a<select><optgroup></select>bc", "a\nbc"},
    {"<div>a<select><option></select>bc", "a\nbc"},
    {"<select><optgroup><option>abc</select>", "abc"},
    {"<div>a<optgroup></optgroup>bc", "a\nbc"},
    {"<div>a<optgroup>123</optgroup>bc", "a\nbc"},
    {"<div>a<option></option>bc", "a\nbc"},
    {"<div>a<option>123</option>bc", "a\n123\nbc"},
    {"<div><textarea>abc", ""},
    {"<div><object>abc", ""},
    {"<div>123<div>abc</div>def", "123\nabc\ndef"},
    {"<div>abc<div></div>def", "abc\ndef"},
    {"<div>abc<div></div><div></div>def", "abc\ndef"},
    {"<div><p>abc", "abc"},
    {"<div><p>abc</p> ", "abc"},
    {"<div> <p>abc</p>", "abc"},
    {"<div><p>abc<p>def", "abc\n\ndef"},
    {"<div><p>abc</p> <p>def", "abc\n\ndef"},
    {"<div><p>abc</p><div></div><p>def", "abc\n\ndef"},
    {"<div><p>abc</p><div>123</div><p>def", "abc\n\n123\n\ndef"},
    {"<div>abc<div><p>123</p></div>def", "abc\n\n123\n\ndef"},
    {"<div>abc<p>def", "abc\n\ndef"},
    {"<div><p>abc</p>def", "abc\n\ndef"},
    {"<div><p>abc<p></p><p></p><p>def", "abc\n\ndef"},
    {"<div>123<h1>abc</h1>def", "123\nabc\ndef"},
    {"<div>123 <span>abc</span> def", "123 abc def"},
    {"<div>123<code>abc</code>def", "123abcdef"},
    {"<div>abc&shy;def", "abc\u00addef"},
    {"<div><table><tr><td>abc<td>def</table>", "abc\tdef"},
    {"<div><table><tr><td>abc<td><td>def</table>", "abc\t\tdef"},
    {"<div><table><tr><td>abc<td><td></table>", "abc\t\t"},
    {"<div><table><tr><td>abc<tr><td>def</table>", "abc\ndef"},
    {"<div>abc<table><td>def</table>ghi", "abc\ndef\nghi"},
    {"<div><table><tfoot>x</tfoot><tbody>y</tbody></table>", "xy"},
    {"<table><tr><td id=target>abc</td><td>def</td>", "abc"},
    {"<table><tr id=target><td>abc</td><td>def</td></tr><tr "
     "id=target><td>ghi</td><td>jkl</td></tr>",
     "abc\tdef"},
    {"<div><table><tr><td>abc<caption>def</caption></table>", "abc\ndef"},
    {"<div><ol><li>abc", "abc"},
    {"<div><ul><li>abc", "abc"},
    {"<div><template>abc", ""},
    {"<div>abc<br>def", "abc\ndef"},
    {"<div>abc<br>", "abc\n"},
    {"<div>abc<hr>def", "abc\ndef"},
    {"<div>abc<hr><hr>def", "abc\ndef"},
    {"<div>abc<!--comment-->def", "abcdef"},
    {"<br>", ""},
    {"<p>", ""},
    {"<div>", ""},
    {"<div>abc<span>123<div>456</div>789</span>def", "abc123\n456\n789def"},
    {"<div><ruby>abc<rt>def</rt></ruby>", "abcdef"},
    {"<div><ruby>abc<rp>(</rp><rt>def</rt><rp>)</rp></ruby>", "abcdef"},
    {"<div><rp>abc</rp>", ""},
    // Foreign content as Chromium draws it (not among the platform tests).
    {"<div>a<svg><desc><b>d</b></desc><g>g<text>t</text></g><path><foreignObject>f</svg>", "a\nt"},
    {"<div><math><mi>xy</mi>bare<annotation-xml>c<mtext>m</mtext></annotation-xml></math><b>n</b>",
     "xy\nm\nn"},
};

// The cases that need style: style attributes, and the classes of getter.html's sheet.
const TextCase kStyledCases[] = {
    {"<div style='white-space:pre'> abc", " abc"},
    {"<div style='white-space:pre'>abc ", "abc "},
    {"<div style='white-space:pre'>abc  def", "abc  def"},
    {"<div style='white-space:pre'>abc\ndef", "abc\ndef"},
    {"<div style='white-space:pre'>abc\rdef", "abc\ndef"},
    {"<div style='white-space:pre'>abc\tdef", "abc\tdef"},
    {"<span style='white-space:pre'> abc", " abc"},
    {"<span style='white-space:pre'>abc ", "abc "},
    {"<span style='white-space:pre'>abc  def", "abc  def"},
    {"<span style='white-space:pre'>abc\ndef", "abc\ndef"},
    {"<span style='white-space:pre'>abc\rdef", "abc\ndef"},
    {"<span style='white-space:pre'>abc\tdef", "abc\tdef"},
    {"<div style='white-space:pre-line'> abc", "abc"},
    {"<div style='white-space:pre-line'>abc ", "abc"},
    {"<div style='white-space:pre-line'>abc  def", "abc def"},
    {"<div style='white-space:pre-line'>abc\ndef", "abc\ndef"},
    {"<div style='white-space:pre-line'>abc\rdef", "abc\ndef"},
    {"<div style='white-space:pre-line'>abc\tdef", "abc def"},
    {"<div><span>abc </span><span style='white-space:pre'></span> def", "abc def"},
    {"<div>abc <span style='display:inline-block'></span> def", "abc  def"},
    {"<div>abc <span style='display:inline-block'> def </span> ghi", "abc def ghi"},
    {"<div><span style='inline-block'></span> <div>abc</div>", "abc"},
    {"<div>abc <img style='display:block'> def", "abc\ndef"},
    {"<div>abc <canvas style='display:block'></canvas> def", "abc\ndef"},
    {"<div style='width:0'>abc def", "abc def"},
    {"<div style='width:0'>abc-def", "abc-def"},
    {"<div style='width:0'><span>abc</span> <span>def</span>", "abc def"},
    {"<div style='width:1px; word-break:break-word'>Hello Kitty</div>", "Hello Kitty"},
    {"<div style='width:1px; word-break:break-word'><x>Hello</x> <x>Kitty</x></div>",
     "Hello Kitty"},
    {"<div style='width:1px; word-break:break-word'><x>Hello</x> <x> Kitty</x></div>",
     "Hello Kitty"},
    {"<div style='width:1px; word-break:break-word'><x>Hello</x><x> Kitty</x></div>",
     "Hello Kitty"},
    {"<div style='width:1px; word-break:break-word'><x>Hello </x> <x>Kitty</x></div>",
     "Hello Kitty"},
    {"<div style='width:1px; word-break:break-word'><x>Hello </x><x>Kitty</x></div>",
     "Hello Kitty"},
    {"<div style='width:1px; word-break:break-word'><x>Hello </x><x> Kitty</x></div>",
     "Hello Kitty"},
    {"<div style='width:1px; word-break:break-word'><x>Hello </x> <x> Kitty</x></div>",
     "Hello Kitty"},
    {"<div style='width:1px; word-break:break-word'><x>Hello</x> Kitty</div>", "Hello Kitty"},
    {"<div style='width:1px; word-break:break-word'><x>Hello </x>Kitty</div>", "Hello Kitty"},
    {"<div style='width:1px; word-break:break-word; text-transform:uppercase'>Hello Kitty</div>",
     "HELLO KITTY"},
    {"<div style='width:1px; word-break:break-word'>Hello<br> Kitty</div>", "Hello\nKitty"},
    {"<div style='width:1px; word-break:break-word'>Hello <br>Kitty</div>", "Hello\nKitty"},
    {"<div style='width:1px; word-break:break-word'><x>Hello </x> <br> <x> Kitty</x></div>",
     "Hello\nKitty"},
    {"<div style='display:none'>abc", "abc"},
    {"<div style='display:none'>abc  def", "abc  def"},
    {"<div style='display:none'> abc def ", " abc def "},
    {"<div>123<span style='display:none'>abc", "123"},
    {"<div style='display:none'><span id='target'>abc", "abc"},
    {"<div style='display:contents'>abc", "abc"},
    {"<div><div style='display:contents'>abc", "abc"},
    {"<div>123<span style='display:contents'>abc", "123abc"},
    {"<div style='display:contents'>   ", ""},
    {"<div><div style='display:contents'>   ", ""},
    {"<div style='visibility:hidden'>abc", ""},
    {"<div>123<span style='visibility:hidden'>abc", "123"},
    {"<div style='visibility:hidden'>123<span style='visibility:visible'>abc", "abc"},
    {"<table><tbody style='visibility:collapse'><tr><td>abc", ""},
    {"<table><tr style='visibility:collapse'><td>abc", ""},
    {"<table><tr><td style='visibility:collapse'>abc", ""},
    {"<table><tbody style='visibility:collapse'><tr><td style='visibility:visible'>abc", "abc"},
    {"<table><tr style='visibility:collapse'><td style='visibility:visible'>abc", "abc"},
    {"<div style='display:flex'><span style='visibility:collapse'>1</span><span>2</span></div>",
     "2"},
    {"<div style='display:grid'><span style='visibility:collapse'>1</span><span>2</span></div>",
     "2"},
    {"<div style='opacity:0'>abc", "abc"},
    {"<div style='opacity:0'>abc  def", "abc def"},
    {"<div style='opacity:0'> abc def ", "abc def"},
    {"<div>123<span style='opacity:0'>abc", "123abc"},
    {"<div class='before'>", ""},
    {"<div><div class='before'>", ""},
    // The platform test wants "", but audio without controls is display: none !important, not
    // rendered, and Chromium (as the standard) gives its text content.
    {"<audio style='display:block'>abc", "abc"},
    {"<div>123<span style='display:block'>abc</span>def", "123\nabc\ndef"},
    {"<div style='visibility:hidden'><p><span style='visibility:visible'>abc</span></p>\n<div "
     "style='visibility:visible'>def</div>",
     "abc\ndef"},
    {"<div>abc<div style='margin:2em'>def", "abc\ndef"},
    {"<div>123<span style='display:inline-block'>abc</span>def", "123abcdef"},
    {"<div>123<span style='display:inline-block'> abc </span>def", "123abcdef"},
    {"<div>123<p style='margin:0px'>abc</p>def", "123\n\nabc\n\ndef"},
    {"<div>123<p style='display:block'>abc", "123\n\nabc"},
    {"<div>123<p style='display:inline-block'>abc", "123\n\nabc"},
    {"<div style='width:0'>123 <span>abc</span> def", "123 abc def"},
    {"<div style='width:0'>abc&shy;def", "abc\u00addef"},
    {"<div><table style='white-space:pre'>  <td>abc</td>  </table>", "abc"},
    {"<div><table style='border-collapse:collapse'><tr><td>abc<td>def</table>", "abc\tdef"},
    {"<table><tfoot><tr><td>footer</tfoot><thead><tr><td "
     "style='visibility:collapse'>thead</thead><tbody><tr><td>tbody</tbody></table>",
     "footer\n\ntbody"},
    {"<div><div class='table'><span class='cell'>abc</span>\n<span class='cell'>def</span></div>",
     "abc\tdef"},
    {"<div><div class='table'><span class='row'><span class='cell'>abc</span></span>\n<span "
     "class='row'><span class='cell'>def</span></span></div>",
     "abc\ndef"},
    {"<div>abc<div class='table'><span class='cell'>def</span></div>ghi", "abc\ndef\nghi"},
    {"<div><div class='itable'><span class='cell'>abc</span>\n<span class='cell'>def</span></div>",
     "abc\tdef"},
    {"<div><div class='itable'><span class='row'><span class='cell'>abc</span></span>\n<span "
     "class='row'><span class='cell'>def</span></span></div>",
     "abc\ndef"},
    {"<div>abc<div class='itable'><span class='cell'>def</span></div>ghi", "abcdefghi"},
    {"<div>abc<div class='itable'><span class='row'><span class='cell'>def</span></span>\n<span "
     "class='row'><span class='cell'>123</span></span></div>ghi",
     "abcdef\n123ghi"},
    {"<div style='display:table-row'>", ""},
    {"<div style='display:table-cell'>", ""},
    {"<div style='display:table-caption'>", ""},
    {"<div><script style='display:block'>abc", "abc"},
    {"<div><style style='display:block'>abc", "abc"},
    {"<div><template style='display:block'>abc", ""},
    {"<div><div style='text-transform:uppercase'>abc", "ABC"},
    {"<div><div style='text-transform:uppercase'>Ma\u00df", "MASS"},
    {"<div><div lang='tr' style='text-transform:uppercase'>i \u0131", "\u0130 I"},
    {"<div>abc<div style='float:left'>123</div>def", "abc\n123\ndef"},
    {"<div>abc<span style='float:left'>123</span>def", "abc\n123\ndef"},
    {"<div style='float:left'>123", "123"},
    {"<div>abc<div style='position:absolute'>123</div>def", "abc\n123\ndef"},
    {"<div>abc<span style='position:absolute'>123</span>def", "abc\n123\ndef"},
    {"<div style='position:absolute'>123", "123"},
    {"<div>abc<div style='position:relative'>123</div>def", "abc\n123\ndef"},
    {"<div>abc<span style='position:relative'>123</span>def", "abc123def"},
    {"<div style='overflow:hidden'>abc", "abc"},
    {"<div style='width:0; overflow:hidden'>abc", "abc"},
    {"<div style='height:0; overflow:hidden'>abc", "abc"},
    {"<div style='width:0; overflow:hidden; text-overflow:ellipsis'>abc", "abc"},
    {"<div><rp style='visibility:hidden'>abc</rp>", ""},
    {"<div><rp style='display:block'>abc</rp>def", "abc\ndef"},
    {"<div><rp style='display:block'> abc </rp>def", "abc\ndef"},
    {"<div style='display:flex'><div style='order:1'>1</div><div>2</div></div>", "1\n2"},
    {"<div style='display:flex'><span>1</span><span>2</span></div>", "1\n2"},
    {"<div style='display:grid'><div style='order:1'>1</div><div>2</div></div>", "1\n2"},
    {"<div style='display:grid'><span>1</span><span>2</span></div>", "1\n2"},
};

// getter.html's style sheet.
constexpr const char kSheet[] =
    ".before::before { content:'abc'; } .table { display:table; } .itable { "
    "display:inline-table; } .row { display:table-row; } .cell { display:table-cell; } "
    ".first-line-uppercase::first-line { text-transform:uppercase; } "
    ".first-letter-uppercase::first-letter { text-transform:uppercase; } "
    ".first-letter-float::first-letter { float:left; }";

// Walks the tree below root in document order and returns the first element whose id matches
// exactly, or null. With duplicate ids the earliest wins: the row with two tr elements named
// target expects "abc\tdef", the text of the first tr alone. The returned pointer refers to a node
// of the searched tree and is of use only while that tree lives.
Element* FindById(Node& root, std::string_view id) {
  // Starting at the first child leaves root itself out of the search, and an empty root ends the
  // loop at once. Passing root to each step gives the walk its bound, so that it ends with the
  // subtree.
  for (Node* node = root.first_child(); node != nullptr; node = node->NextInTreeOrder(&root)) {
    Element* element = node->as_element();
    // Text and comment nodes have no element form, so they are stepped over here; the loop still
    // moves on through the for statement.
    if (element == nullptr) continue;
    // A null pointer means the attribute is absent, which differs from an id that is present but
    // empty, so the pointer has to be tested before the comparison reads it.
    const std::string* value = element->GetAttribute("id");
    if (value != nullptr && *value == id) return element;
  }
  // Null is an ordinary outcome here: TextOf takes it as the sign to use the container's first
  // child instead.
  return nullptr;
}

// Runs one row from markup to text. Each call parses a new document, so no style, id or leftover
// node of one row can affect the next. The document is destroyed on return, which is harmless to
// the caller because the text is returned as a string of its own, not as a view into the tree.
std::string TextOf(const TextCase& c) {
  // The sheet goes into every document, including those of rows without style; its rules select by
  // class, so they touch only markup that uses those classes. The leading std::string is needed
  // because two character pointers cannot be joined with a plus sign.
  auto document = html::ParseDocument(std::string("<head><style>") + kSheet +
                                      "</style></head><body><div id=container></div>");
  // Used below without a null check, which holds because the markup just parsed contains this id.
  // If the id is renamed in one place, it must be renamed in the other.
  Element* container = FindById(*document, "container");
  // The row is parsed as a fragment inside a div, so text and elements land directly under the
  // container with no html or body of their own. This is the last change to the tree before
  // InnerText is asked for its result.
  html::SetInnerHtml(*container, c.markup);
  // An id counts only where the parser made a real element of it. Inside canvas the target div is
  // an element and gives "abc"; inside iframe the same markup is plain text, so nothing is found
  // and the iframe itself is measured, giving "".
  Element* target = FindById(*container, "target");
  // The first child is dereferenced straight away, so a row must not parse to nothing. If that
  // child is a text node, as with markup that opens with bare words, as_element gives null and the
  // next line deals with it.
  if (target == nullptr) target = container->first_child()->as_element();
  // The marker text matches no expected value in the tables. Returning "" instead would let a row
  // without a target pass wherever "" is expected.
  return target ? InnerText(*target) : "(no element)";
}

// Covers the default styles of elements: which ones are blocks, which are replaced or hidden, and
// how white space collapses when no author rule interferes.
TEST(InnerTextGetter, PlatformTestsWithoutStyle) {
  // EXPECT_EQ does not stop the test, so one run reports every failing row. The markup is added to
  // the message because all rows share this source line and could not be told apart otherwise.
  for (const TextCase& c : kCases) EXPECT_EQ(TextOf(c), c.expected) << c.markup;
}

// The same path as the test above, with style deciding the result. A target that is itself
// display:none keeps its raw text, "abc  def" with both spaces, whereas a display:none span within
// a rendered div is dropped, leaving "123". Visibility can be regained lower down: a visible span
// in a hidden div still gives "abc". A collapsed cell loses its text but its row keeps its line
// feed, hence "footer\n\ntbody".
TEST(InnerTextGetter, PlatformTestsWithStyle) {
  // Flex and grid rows with an order property expect "1\n2": the text follows the order of the
  // tree, not the order in which the items are laid out.
  for (const TextCase& c : kStyledCases) EXPECT_EQ(TextOf(c), c.expected) << c.markup;
}

// Where Chromium departs from the standard's steps, as Chromium 156 gave these (script off).
TEST(InnerTextGetter, ChromiumsDepartures) {
  const TextCase kChromium[] = {
      {"<div>a<div style='content-visibility:hidden'>hidden text</div>b", "ab"},
      {"<div id=target style='content-visibility:hidden'>hidden <b>text</b></div>", ""},
      {"<div hidden=until-found>found</div>", ""},
      {"<div><div hidden=until-found>found</div>x", "x"},
      {"<div id=target style='display:contents'> a  <b>b</b> </div>", "a b"},
      {"<div style='display:flex'>text<span>1</span> more</div>", "text\n1\nmore"},
      {"<div style='display:-webkit-box'><span>a</span><span>b</span></div>", "ab"},
      {"<div>text <span style='float:left'>f</span>more</div>", "text \nf\nmore"},
      {"<div>text<span style='float:left'>f</span> more</div>", "text\nf\n more"},
      {"<div><table><tr><td>a</td></tr><tr><td><table><tr><td>x</td></tr></table></td></tr></"
       "table>",
       "a\n\nx"},
      {"<div><table><td><tr><tr><td>a</table>", "\n\na"},
      {"<div>a<select><div>d</div><option>x<p>y</p></option><hr><optgroup><option>z</select>b",
       "a\nxy\nz\nb"},
      {"<div style='text-transform:capitalize'>hello-world don't foo_bar 3rd x.y \u01c6</div>",
       "Hello-World Don't Foo_bar 3rd X.Y \u01c5"},
      {"<div style='text-transform:uppercase'>stra\u00dfe \ufb01 \u0149</div>",
       "STRASSE FI \u02bcN"},
      {"<div style='text-transform:lowercase'>\u0130 \u03a3\u03a3. A\u03a3 \u03a3</div>",
       "i\u0307 \u03c3\u03c2. a\u03c2 \u03c3"},
      {"<div><math><mi>x</mi><mi> y </mi><mi>h</mi></math></div>", "\U0001d465\ny\n\u210e"},
  };
  // Goes through TextOf like the other tables, so these rows see the same container and sheet.
  // Where a row puts id=target on its outermost div, that is the element the fallback would pick
  // anyway.
  for (const TextCase& c : kChromium) EXPECT_EQ(TextOf(c), c.expected) << c.markup;
}

// Builds its trees by hand instead of calling TextOf, because it needs a script directly in the
// body and an element that is never inserted. In all three checks neither collapsing nor line
// breaks may apply.
TEST(InnerTextGetterOutsideRendering, GivesTheTextContent) {
  // Not rendered (hidden, or not in the document): the text as it stands, white space and all.
  auto document = html::ParseDocument("<div hidden> abc  <b>def</b> </div><script> x  y </script>");
  // The div has to come first in the markup: it makes the parser open the body, so the script
  // after it lands there too. A script placed first would go into the head.
  Element* hidden = document->body()->first_child()->as_element();
  // The pieces are joined untouched: " abc  ", then "def", then " ". Had the div been rendered,
  // the outer spaces would be gone and the inner two would be one.
  EXPECT_EQ(InnerText(*hidden), " abc  def ");
  // The script is the body's last child only because nothing follows its end tag. Even a trailing
  // line feed in the markup would become a text node there, and as_element would then give null.
  EXPECT_EQ(InnerText(*document->body()->last_child()->as_element()), " x  y ");
  // Created by the document but never inserted into it, so the paragraph is not rendered whatever
  // its style. The name document must stay in scope while the element is in use.
  Element* detached = document->CreateElement("p");
  // The fragment is parsed into an element outside the tree, giving a text node "a  ", a br and a
  // text node " b".
  html::SetInnerHtml(*detached, "a  <br> b");
  // Two spaces plus one make the three expected here, and the br adds nothing. In a rendered
  // element the br would give a line feed and swallow the spaces around it, as the br rows of
  // kCases show.
  EXPECT_EQ(InnerText(*detached), "a   b");
}

}  // namespace
}  // namespace web::css

// innerText against the web-platform-tests getter cases
// (html/dom/elements/the-innertext-and-outertext-properties/getter-tests.js) that need no style
// sheet: each markup is set as the innerHTML of a div, and the innerText of #target, or else of
// the div's first child, is compared.
#include "platform/embedded/dom/inner_text.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/embedded/dom/html_parser.h"
#include "platform/embedded/dom/serializer.h"

namespace embedded::dom {
namespace {

// One row of the getter table. The markup may leave its tags open, because the fragment parser
// closes whatever is still open at the end of the input.
struct TextCase {
  const char* markup;
  const char* expected;
};

// Each row must start with an element, since the test falls back to the container's first child
// when no id matches. Blocks ask for line breaks and the largest request wins instead of adding
// up: a div between text gives one newline, a p gives two, and empty p elements between two
// paragraphs still give "abc\n\ndef". Cells are separated by tabs with none after the last, so
// three cells of which only the first has text give "abc\t\t".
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

// Walks the nodes below root in tree order, starting at its first child, so root itself is never a
// match. With duplicate ids the first one wins: the row with two tr elements of id target expects
// "abc\tdef", not the second row's text. The pointer returned owns nothing and is good only while
// the document lives.
Element* FindById(Node& root, std::string_view id) {
  for (Node* node = root.first_child(); node != nullptr; node = node->NextInTreeOrder(&root)) {
    Element* element = node->as_element();
    // Text and comment nodes are part of the walk too and have no element to ask for an attribute.
    if (element == nullptr) continue;
    const std::string* value = element->GetAttribute("id");
    // A null value means the attribute is absent, so it has to be ruled out before the comparison.
    if (value != nullptr && *value == id) return element;
  }
  return nullptr;
}

// The fixture holds no state: every row builds its own document, so no row can affect another.
class InnerTextGetter : public ::testing::TestWithParam<TextCase> {};

TEST_P(InnerTextGetter, GivesWhatBrowsersGive) {
  // The container sits in the body of a real document because a detached element would give its
  // plain text content, with no white space collapsed and no line break for a br.
  auto document = ParseDocument("<body><div id=container></div>");
  Element* container = FindById(*document, "container");
  SetInnerHtml(*container, GetParam().markup);
  // In the iframe row the div with id target is only raw text to the parser, so nothing is found
  // and the iframe itself is measured, giving "".
  Element* target = FindById(*container, "target");
  if (target == nullptr) target = container->first_child()->as_element();
  // Stops here when the first child is not an element, before the pointer is dereferenced below.
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(InnerText(*target), GetParam().expected) << GetParam().markup;
}

// Cases are numbered by their position in the table, so a row inserted in the middle renumbers
// those after it; the markup printed on failure identifies the row.
INSTANTIATE_TEST_SUITE_P(PlatformTests, InnerTextGetter, ::testing::ValuesIn(kCases));

TEST(InnerTextGetterOutsideRendering, GivesTheTextContent) {
  // Not rendered (hidden, or not in the document): the text as it stands, white space and all.
  auto document = ParseDocument("<div hidden> abc  <b>def</b> </div><script> x  y </script>");
  Element* hidden = document->body()->first_child()->as_element();
  // The pieces are " abc  ", "def" and " ", joined unchanged; rendered, the double space would
  // collapse and the ends would be trimmed.
  EXPECT_EQ(InnerText(*hidden), " abc  def ");
  EXPECT_EQ(InnerText(*document->body()->last_child()->as_element()), " x  y ");
  // Created by the document but never appended, which is what makes it count as not rendered.
  Element* detached = document->CreateElement("p");
  SetInnerHtml(*detached, "a  <br> b");
  // The br adds nothing here: two spaces before it and one after it make three. In a rendered
  // element it would give a newline and the spaces around it would go.
  EXPECT_EQ(InnerText(*detached), "a   b");
}

}  // namespace
}  // namespace embedded::dom

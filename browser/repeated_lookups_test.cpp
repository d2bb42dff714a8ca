// Every handler call asks the document for its collection anew. On the embedded engine the page
// keeps the collections it handed out, so a script's loop of calls walks the page once; these
// tests count the elements the collections examined, and check that the kept collections follow
// the page when it changes.
#include <gtest/gtest.h>

#include <string>

#include "engines/embedded/element_collection.h"
#include "testing/fakes/engine_page_fixture.h"

namespace {

using fake::CallHandler;

class RepeatedLookupsTest : public fake::EnginePageTest {
 protected:
  static std::u16string Number(int n) { return Widen(std::to_string(n)); }
  static std::u16string Text(FMX_ExternalFunctionHandler handler,
                             std::initializer_list<std::u16string_view> arguments) {
    return CallHandler(handler, arguments).text;
  }
};

constexpr int kDivs = 10000;
// html, head and body besides the divs (and the form's elements, where there is one).
constexpr uint64_t kOtherElements = 3;

std::string Divs() {
  std::string html;
  for (int i = 0; i < kDivs; ++i) html += "<div>" + std::to_string(i) + "</div>";
  return html;
}

TEST_F(RepeatedLookupsTest, AThousandReadsWalkTheTreeOnce) {
  Open(Divs());
  const engines::embedded::LiveListWork before = engines::embedded::LiveListWorkDone();
  for (int i = 0; i < 1000; ++i)
    ASSERT_EQ(Text(Lksp_GetHTMLItem, {u"div", Number(i * 7), u"1"}), Number(i * 7));
  const engines::embedded::LiveListWork after = engines::embedded::LiveListWorkDone();
  // One walk over the page; a walk per call would be a thousand.
  EXPECT_LE(after.filter_calls - before.filter_calls, kDivs + kOtherElements);
  EXPECT_LE(after.builds - before.builds, 1u);
}

TEST_F(RepeatedLookupsTest, FillingAFormKeepsItsControlsAndTheFormsCollection) {
  std::string html = "<form name=f>";
  for (int i = 0; i < 50; ++i) html += "<input name=f" + std::to_string(i) + ">";
  Open(html + "</form>" + Divs());
  const engines::embedded::LiveListWork before = engines::embedded::LiveListWorkDone();
  for (int i = 0; i < 1000; ++i) {
    const std::u16string field = u"f" + Number(i % 50);
    CallHandler(Lksp_InputText, {u"f", field, Number(i)});
    ASSERT_EQ(Text(Lksp_GetInputTagText, {u"f", field}), Number(i));
  }
  const engines::embedded::LiveListWork after = engines::embedded::LiveListWorkDone();
  // The forms collection once, the form's controls once: values are no change of the tree.
  EXPECT_LE(after.filter_calls - before.filter_calls, kDivs + kOtherElements + 51);
  EXPECT_LE(after.builds - before.builds, 2u);
}

TEST_F(RepeatedLookupsTest, KeptCollectionsFollowTheChangedTree) {
  Open("<div id=box><p>a</p></div><p>b</p>");
  ASSERT_EQ(Text(Lksp_GetHTMLItem, {u"p", u"1", u"1"}), u"b");
  CallHandler(Lksp_SetHTML, {u"div", u"0", u"<p>x</p><p>y</p>", u"2"});
  EXPECT_EQ(Text(Lksp_GetHTMLItem, {u"p", u"1", u"1"}), u"y");
  EXPECT_EQ(Text(Lksp_GetHTML, {u"p", u"1"}), u"x\n\ry\n\rb\n\r");
  // A form's controls too: a control added to the form is found by name.
  Open("<form name=f><span id=slot></span></form>", "form.html");
  EXPECT_EQ(CallHandler(Lksp_GetInputTagText, {u"f", u"late"}).kind, fmx_host::DataKind::kUnset);
  CallHandler(Lksp_SetHTML, {u"span", u"0", u"<input name=late value=here>", u"2"});
  EXPECT_EQ(Text(Lksp_GetInputTagText, {u"f", u"late"}), u"here");
}

TEST_F(RepeatedLookupsTest, EachDocumentKeepsItsOwn) {
  WriteFile("frame.html", "<p>in the frame</p><p>second in the frame</p>");
  Open("<p>top</p><iframe src=frame.html></iframe>");
  ASSERT_EQ(Text(Lksp_GetHTMLItem, {u"p", u"0", u"1"}), u"top");
  CallHandler(Lksp_TargetFrame, {u"0"});
  EXPECT_EQ(Text(Lksp_GetHTMLItem, {u"p", u"0", u"1"}), u"in the frame");
  EXPECT_EQ(Text(Lksp_GetHTMLItem, {u"p", u"1", u"1"}), u"second in the frame");
  CallHandler(Lksp_TargetFrame, {u""});
  EXPECT_EQ(Text(Lksp_GetHTMLItem, {u"p", u"0", u"1"}), u"top");
  EXPECT_EQ(CallHandler(Lksp_GetHTMLItem, {u"p", u"1", u"1"}).kind, fmx_host::DataKind::kUnset);
  // The next page's divs, not the last page's.
  Open("<p>next page</p>", "next.html");
  EXPECT_EQ(Text(Lksp_GetHTMLItem, {u"p", u"0", u"1"}), u"next page");
  EXPECT_EQ(Text(Lksp_GetHTML, {u"p", u"1"}), u"next page\n\r");
}

}  // namespace

// The reading functions on the embedded engine's documents.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testing/fakes/engine_page_fixture.h"

namespace {

using fake::CallHandler;
using fmx_host::DataKind;

class EngineReadingTest : public fake::EnginePageTest {};

// Kinds 1 and 2 skip the empty paragraph, while kind 0 keeps it, because its outer HTML still
// holds the tags and so is not empty. The capital P in the second call finds the same elements as
// the small one.
TEST_F(EngineReadingTest, GetHtmlReadsEveryKind) {
  Open("<p>x</p><p></p><p>y <b>bold</b></p>");
  EXPECT_EQ(CallHandler(Lksp_GetHTML, {u"p", u"1"}).text, u"x\n\ry bold\n\r");
  EXPECT_EQ(CallHandler(Lksp_GetHTML, {u"P", u"2"}).text, u"x\n\ry <b>bold</b>\n\r");
  EXPECT_EQ(CallHandler(Lksp_GetHTML, {u"p", u"0"}).text,
            u"<p>x</p>\n\r<p></p>\n\r<p>y <b>bold</b></p>\n\r");
  EXPECT_EQ(CallHandler(Lksp_GetHTMLItem, {u"b", u"0", u"0"}).text, u"<b>bold</b>");
  auto none = CallHandler(Lksp_GetHTML, {u"table", u"1"});
  EXPECT_EQ(none.kind, DataKind::kText);
  EXPECT_EQ(none.text, u"");
}

TEST_F(EngineReadingTest, SetHtmlReplacesMarkupAndText) {
  Open("<div id=a>old</div><div>second</div>");
  CallHandler(Lksp_SetHTML, {u"div", u"0", u"<i>new</i>", u"2"});
  EXPECT_EQ(CallHandler(Lksp_GetHTMLItem, {u"i", u"0", u"1"}).text, u"new");
  // Kind 1 writes text, not markup, so the angle brackets come back escaped when the same div is
  // read as inner HTML.
  CallHandler(Lksp_SetHTML, {u"div", u"1", u"<b>as text</b>", u"1"});
  EXPECT_EQ(CallHandler(Lksp_GetHTMLItem, {u"div", u"1", u"2"}).text,
            u"&lt;b&gt;as text&lt;/b&gt;");
  CallHandler(Lksp_SetHTML, {u"div", u"1", u"<span>swapped</span>", u"0"});
  EXPECT_EQ(CallHandler(Lksp_GetHTML, {u"span", u"1"}).text, u"swapped\n\r");
}

TEST_F(EngineReadingTest, ImagesGiveTheirResolvedAddressAndFileName) {
  Open("<img src=pics/logo.png><img src=''>");
  const std::string expected = "file://" + PathOf("pics/logo.png");
  EXPECT_EQ(CallHandler(Lksp_GetImgProp, {u"0", u"0"}).text, Widen(expected));
  EXPECT_EQ(CallHandler(Lksp_GetImgProp, {u"0", u"1"}).text, u"logo.png");
  // The page has two images, at 0 and 1, so position 2 gives no result.
  EXPECT_EQ(CallHandler(Lksp_GetImgProp, {u"2", u"0"}).kind, DataKind::kUnset);
}

TEST_F(EngineReadingTest, InputValuesAndKeywordPositions) {
  Open(
      "<form name=f><input name=a value=1><select name=s></select></form>"
      "<table><tr><td>a</td></tr><tr><td>Order 42</td></tr><tr><td>b</td></tr>"
      "<tr><td>Order 42 again</td></tr></table>");
  EXPECT_EQ(CallHandler(Lksp_GetInputTagText, {u"f", u"a"}).text, u"1");
  // A select has no IHTMLInputElement, so naming one gives no result although the control exists.
  EXPECT_EQ(CallHandler(Lksp_GetInputTagText, {u"", u"s"}).kind, DataKind::kUnset);
  // The keyword may be any part of a row's HTML, so rows 1 and 3 both match. Occurrences count
  // from 1 and positions from 0, and there is no third match.
  EXPECT_EQ(CallHandler(Lksp_GetItemNumByKeyword, {u"tr", u"Order 42", u"1"}).text, u"1");
  EXPECT_EQ(CallHandler(Lksp_GetItemNumByKeyword, {u"tr", u"Order 42", u"2"}).text, u"3");
  EXPECT_EQ(CallHandler(Lksp_GetItemNumByKeyword, {u"tr", u"Order 42", u"3"}).kind,
            DataKind::kUnset);
}

TEST_F(EngineReadingTest, PagesInAnotherCodePageComeBackAsHostText) {
  // windows-1252 bytes on the page, UTF-8 host texts.
  WriteFile("latin.html", "<meta charset=windows-1252><p>caf\xe9</p>");
  Go("file://" + PathOf("latin.html"));
  // The byte E9 is an e with an acute accent in windows-1252; the result must be that character,
  // whatever encoding the host texts use.
  EXPECT_EQ(CallHandler(Lksp_GetHTMLItem, {u"p", u"0", u"1"}).text, u"caf\u00e9");
}

}  // namespace

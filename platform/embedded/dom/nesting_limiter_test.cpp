#include "platform/embedded/dom/nesting_limiter.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/embedded/dom/html_parser.h"
#include "platform/embedded/dom/serializer.h"

namespace embedded::dom {
namespace {

std::string Repeat(const std::string& piece, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += piece;
  return out;
}

constexpr size_t kLimit = 100;

// Long runs that do not nest in the tree must pass through untouched: the pre-scan may never
// change an ordinary page.
TEST(NestingLimiter, LeavesFlatMarkupAlone) {
  const std::string pages[] = {
      Repeat("<p>para", 1000),
      "<ul>" + Repeat("<li>item", 1000) + "</ul>",
      "<table>" + Repeat("<tr><td>a<td>b", 1000) + "</table>",
      "<select>" + Repeat("<option>o", 1000) + "</select>",
      Repeat("<br><img src=x><input><hr><meta><link>", 1000),
      Repeat("<div><span>x</span></div>", 1000),
      Repeat("<!-- <div> -->", 1000),
      "<script>" + Repeat("<div>", 1000) + "</script>",
      "<textarea>" + Repeat("<div>", 1000) + "</textarea>",
      Repeat("<a title='<div>' href=\"x>y\">l</a>", 1000),
      "<svg>" + Repeat("<path d='M0 0'/>", 1000) + "</svg>",
      Repeat("<DIV>x</div>", 1000),
  };
  for (const std::string& page : pages) {
    EXPECT_FALSE(LimitNesting(page, kLimit).has_value()) << page.substr(0, 60);
  }
}

// Nesting the tree builder would really do is cut at the limit, however it is written.
TEST(NestingLimiter, CutsRealNesting) {
  const std::string pages[] = {
      Repeat("<div>", 1000),
      Repeat("<div/>", 1000),  // a self-closing slash means nothing on an HTML element
      Repeat("<b><i>", 1000),
      Repeat("<div><table><td></div>", 1000),  // the end tag cannot reach past the table
      "<svg>" + Repeat("<g>", 1000),
      Repeat("<div>", 1000) + Repeat("</x>", 1000),  // end tags of nothing open close nothing
  };
  for (const std::string& page : pages) {
    std::optional<std::string> limited = LimitNesting(page, kLimit);
    ASSERT_TRUE(limited.has_value()) << page.substr(0, 60);
    EXPECT_LT(limited->size(), page.size());
    EXPECT_FALSE(LimitNesting(*limited, kLimit).has_value()) << "a second pass cuts nothing more";
  }
}

TEST(NestingLimiter, DropsTheEndTagsOfWhatItDroppedSoLaterContentStaysInPlace) {
  std::string page = Repeat("<div>", 3000) + "deep" + Repeat("</div>", 3000) + "<p>after</p>";
  auto document = ParseDocument(page);
  Element* body = document->body();
  ASSERT_NE(body->last_child(), nullptr);
  EXPECT_EQ(SerializeOuter(*body->last_child()), "<p>after</p>");
  EXPECT_NE(SerializeInner(*body).find("deep"), std::string::npos);
}

}  // namespace
}  // namespace embedded::dom

namespace embedded::dom {
namespace {

// Millions of dropped elements of alternating names: the pre-scan's memory stays bounded, and the
// page still parses whole.
TEST(NestingLimiter, ManyDroppedElementsOfAlternatingNames) {
  std::string page = Repeat("<b><i>", 1'200'000) + "x" + Repeat("</i></b>", 1'200'000) + "<p>after";
  std::optional<std::string> limited = LimitNesting(page, kLimit);
  ASSERT_TRUE(limited.has_value());
  EXPECT_LT(limited->size(), page.size());
  auto document = ParseDocument(page);
  EXPECT_EQ(SerializeOuter(*document->body()->last_child()), "<p>after</p>");
}

}  // namespace
}  // namespace embedded::dom

// What no page gives the end-to-end table: expressions that nest past any real one, parse
// errors, and a tree too deep for recursion, each ending with an answer, never a crash.
#include "web/xpath/xpath.h"

#include <gtest/gtest.h>

#include <string>

#include "web/html/html_parser.h"

namespace web::xpath {
namespace {

TEST(XPathTest, BadExpressionsAreRefusedWithAReason) {
  const std::string deep_parentheses = std::string(100000, '(') + "1" + std::string(100000, ')');
  const std::string deep_negation = std::string(100000, '-') + "1";
  const std::string deep_predicates = "//a" + std::string(1000, '[') + "1" + std::string(1000, ']');
  for (const std::string& text :
       {deep_parentheses, deep_negation, deep_predicates, std::string("//a["), std::string("'x"),
        std::string("//a/@"), std::string("foo::a"), std::string("//a and"), std::string("!"),
        std::string("")}) {
    SCOPED_TRACE(text.substr(0, 20));
    std::string error;
    EXPECT_EQ(Parse(text, &error), nullptr);
    EXPECT_FALSE(error.empty());
  }
}

TEST(XPathTest, ADeepTreeIsWalkedWithoutRecursion) {
  std::string html;
  for (int i = 0; i < 20000; ++i) html += "<div>";
  html += "<b>deep</b>";
  auto document = html::ParseDocument(html);
  std::string error;
  // ancestor is a reverse axis: its last() is the farthest, the div in the body.
  auto expression = Parse("//b/ancestor::div[last()] | //b[1]", &error);
  ASSERT_NE(expression, nullptr) << error;
  auto found = SelectElements(*expression, *document, &error);
  ASSERT_TRUE(found.has_value()) << error;
  ASSERT_EQ(found->size(), 2u);
  EXPECT_EQ((*found)[0]->parent()->as_element()->local_name(), "body");
  EXPECT_EQ((*found)[1]->local_name(), "b");
}

}  // namespace
}  // namespace web::xpath

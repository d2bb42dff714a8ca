// Style sheets a page should not be able to choke the engine with: a huge sheet, a huge number
// of rules, blocks and rules nested a million deep, bytes that are not UTF-8. Each still gives
// the page's text, with what the sheet validly says applied.
#include <gtest/gtest.h>

#include <string>

#include "web/css/document_style.h"
#include "web/css/inner_text.h"
#include "web/html/html_parser.h"

namespace web::css {
namespace {

std::string BodyTextWithSheet(const std::string& sheet, const std::string& body) {
  auto document = html::ParseDocument("<!DOCTYPE html><style>" + sheet + "</style><body>" + body);
  return InnerText(*document->body());
}

TEST(StyleBadInputTest, HugeSheetsAndManyRules) {
  // 100,000 rules, most about properties computed nowhere here: about 10 MB.
  std::string sheet;
  for (int i = 0; i < 100000; ++i) {
    sheet += ".r" + std::to_string(i) + " > a:hover, #x" + std::to_string(i) +
             " { color: red; margin: 0 1px 2px 3px; font: 12px/1.5 sans-serif; display: block }\n";
  }
  sheet += ".last { display: none }";
  EXPECT_GT(sheet.size(), 9u << 20);
  EXPECT_EQ(BodyTextWithSheet(sheet, "<p class=r99999>a</p><p class=last>b</p><p>c</p>"), "a\n\nc");
  // One declaration of 10 MB.
  std::string value(10 << 20, 'x');
  EXPECT_EQ(BodyTextWithSheet(".p { display: none; color: " + value + " } .q { display: none }",
                              "<p class=p>a</p><p class=q>b</p><p>c</p>"),
            "c");
}

TEST(StyleBadInputTest, DeepNesting) {
  // A million open blocks and functions: consumed, and nothing of them kept.
  std::string open(1 << 20, '{');
  EXPECT_EQ(BodyTextWithSheet(".a { display: none } " + open, "<p class=a>a</p><p>b</p>"), "b");
  std::string functions;
  for (int i = 0; i < 100000; ++i) functions += "f(";
  EXPECT_EQ(BodyTextWithSheet(".a { display: none } .b { display: " + functions + "}",
                              "<p class=a>a</p><p class=b>b</p>"),
            "b");
  // Nested rules and conditional rules 100,000 deep.
  std::string nested, media;
  for (int i = 0; i < 100000; ++i) {
    nested += ".n { ";
    media += "@media screen { ";
  }
  EXPECT_EQ(BodyTextWithSheet(".a { display: none } " + nested, "<p class=a>a</p><p class=n>n</p>"),
            "n");
  EXPECT_EQ(BodyTextWithSheet(media + ".a { display: none }", "<p class=a>a</p><p>b</p>"),
            "a\n\nb");
  // Within the bound, nesting works.
  EXPECT_EQ(BodyTextWithSheet("@media screen { @media screen { .n { .n { display: none } } } }",
                              "<div class=n><p class=n>a</p>b</div>"),
            "b");
}

TEST(StyleBadInputTest, BytesThatAreNotText) {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  std::string garbage;
  for (int i = 0; i < 64; ++i) garbage += bytes;
  // Whatever the bytes do to the rules they are in, a later sheet still applies.
  auto document =
      html::ParseDocument("<!DOCTYPE html><style>" + garbage +
                          "</style><style>.a { display: none }</style><body>"
                          "<p class=a>a</p><p style=\"" +
                          std::string("\xFF\xFE display: none; \x80") + "\">b</p><p>c</p>");
  EXPECT_EQ(InnerText(*document->body()), "b\n\nc");
}

}  // namespace
}  // namespace web::css

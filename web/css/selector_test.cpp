// The selector engine against Chromium: every selector of tests/chromium/selectors/selectors.txt
// on every page there, with what Chromium's querySelectorAll gave (recorded by
// tests/chromium/record_selectors.py into expected.txt): the same elements, or a SyntaxError.
#include "web/css/selector.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "web/html/html_parser.h"

namespace web::css {
namespace {

const std::string kDirectory = std::string(LARKSPUR_SOURCE_DIR) + "/tests/chromium/selectors/";

// Where this engine knowingly answers otherwise than Chromium.
const std::map<std::string, std::string> kKnownDifferences = {
    // Selectors Level 4's case-sensitivity flag: other browsers take it, Chromium not yet.
    {"[title=\"hello world\" s]", "the s flag"},
    {"[title=\"Hello World\" S]", "the s flag"},
    {"[type=\"text\" s]", "the s flag"},
    // Constraint validation is not evaluated here: an error, never a wrong answer.
    {":valid", "not evaluated"},
    {":invalid", "not evaluated"},
    {":in-range", "not evaluated"},
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

struct Page {
  std::shared_ptr<dom::Document> document;
  std::vector<const dom::Element*> elements;  // as getElementsByTagName('*') lists them
};

Page LoadPage(const std::string& name) {
  std::string file = name.substr(0, name.find('#'));
  Page page;
  page.document = html::ParseDocument(ReadFile(kDirectory + file));
  page.document->url = "file://" + kDirectory + name;
  for (const dom::Node* node = page.document->first_child(); node;
       node = node->NextInTreeOrder(page.document.get())) {
    const dom::Element* element = node->as_element();
    if (element && !element->IsInTemplateContents()) page.elements.push_back(element);
  }
  return page;
}

const dom::Element* ById(const Page& page, const std::string& id) {
  for (const dom::Element* element : page.elements) {
    const std::string* value = element->GetAttribute("id");
    if (value && *value == id) return element;
  }
  return nullptr;
}

// What the recorder writes for one selector: "error", "none" or the positions of the matches.
std::string Query(const Page& page, const std::string& line) {
  const dom::Node* root = page.document.get();
  std::string selector = line;
  if (line.rfind("in #", 0) == 0) {
    size_t colon = line.find(": ");
    root = ById(page, line.substr(4, colon - 4));
    selector = line.substr(colon + 2);
    if (!root) return "error";
  }
  std::string error;
  std::optional<SelectorList> list = ParseSelectorList(selector, &error);
  if (!list) return "error";
  EXPECT_TRUE(error.empty());
  std::string result;
  for (dom::Element* match : QuerySelectorAll(*root, *list)) {
    size_t position = 0;
    while (position < page.elements.size() && page.elements[position] != match) ++position;
    if (!result.empty()) result += ' ';
    result += std::to_string(position);
  }
  return result.empty() ? "none" : result;
}

TEST(SelectorTest, MatchesWhatChromiumMatches) {
  std::ifstream expected(kDirectory + "expected.txt");
  ASSERT_TRUE(expected) << "no expected.txt: run tests/chromium/record_selectors.py";
  std::map<std::string, Page> pages;
  std::string line;
  int compared = 0;
  while (std::getline(expected, line)) {
    size_t tab1 = line.find('\t'), tab2 = line.rfind('\t');
    std::string page_name = line.substr(0, tab1);
    std::string selector = line.substr(tab1 + 1, tab2 - tab1 - 1);
    std::string want = line.substr(tab2 + 1);
    if (!pages.count(page_name)) pages[page_name] = LoadPage(page_name);
    if (kKnownDifferences.count(selector)) continue;
    ++compared;
    EXPECT_EQ(Query(pages[page_name], selector), want) << page_name << ": " << selector;
  }
  EXPECT_GT(compared, 1000);
}

// Errors carry a message, and pseudo-classes this engine cannot evaluate are errors of their own.
TEST(SelectorTest, ErrorsSayWhy) {
  struct Case {
    const char* selector;
    const char* message;
  };
  const Case kCases[] = {
      {"", "an empty selector"},
      {"p,", "an empty selector"},
      {":nope", "':nope' is not a known pseudo-class"},
      {":invalid", "':invalid' is not evaluated by this engine"},
      {":is(:valid, p)", "':valid' is not evaluated by this engine"},
      {"svg|rect", "the namespace prefix 'svg' is not declared"},
      {"p > ", "a combinator with nothing after it"},
  };
  for (const Case& c : kCases) {
    std::string error;
    EXPECT_FALSE(ParseSelectorList(c.selector, &error)) << c.selector;
    EXPECT_EQ(error, c.message) << c.selector;
  }
}

// The s flag forces case-sensitive matching of attributes HTML otherwise compares without case.
TEST(SelectorTest, CaseSensitivityFlags) {
  auto document = html::ParseDocument("<div id=a type=Text></div><div id=b type=text></div>");
  auto ids = [&](const char* selector) {
    std::string result;
    for (dom::Element* e : QuerySelectorAll(*document, *ParseSelectorList(selector, nullptr)))
      result += *e->GetAttribute("id");
    return result;
  };
  EXPECT_EQ(ids("[type=text]"), "ab");
  EXPECT_EQ(ids("[type=text s]"), "b");
  EXPECT_EQ(ids("[id=A]"), "");
  EXPECT_EQ(ids("[id=A i]"), "a");
}

// Specificity packs (a, b, c) so that it orders as the standard's triples do.
TEST(SelectorTest, Specificity) {
  struct Case {
    const char* selector;
    uint32_t a, b, c;
  };
  const Case kCases[] = {
      {"*", 0, 0, 0},
      {"li", 0, 0, 1},
      {"ul li", 0, 0, 2},
      {"ul ol+li", 0, 0, 3},
      {"h1 + *[rel=up]", 0, 1, 1},
      {"ul ol li.red", 0, 1, 3},
      {"li.red.level", 0, 2, 1},
      {"#x34y", 1, 0, 0},
      {"#s12:not(foo)", 1, 0, 1},
      {".foo :is(.bar, #baz)", 1, 1, 0},
      {":where(#a, .b) p", 0, 0, 1},
      {":has(> #a, p)", 1, 0, 0},
      {":nth-child(2n of #a, p)", 1, 1, 0},
      {"p::before", 0, 0, 2},
  };
  for (const Case& c : kCases) {
    std::optional<SelectorList> list = ParseSelectorList(c.selector, nullptr);
    ASSERT_TRUE(list) << c.selector;
    EXPECT_EQ(Specificity(list->selectors[0]), c.a << 20 | c.b << 10 | c.c) << c.selector;
  }
}

// Deep or long selectors stay bounded: no crash, an answer.
TEST(SelectorTest, DeepAndLongSelectors) {
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += ":is(";
  EXPECT_FALSE(ParseSelectorList(deep, nullptr));
  std::string nested;
  for (int i = 0; i < 50; ++i) nested += ":is(";
  nested += "p";
  for (int i = 0; i < 50; ++i) nested += ")";
  EXPECT_TRUE(ParseSelectorList(nested, nullptr));
  std::string chain = "div";
  for (int i = 0; i < 2000; ++i) chain += " div";
  auto document = html::ParseDocument("<div><div><div><p>x</p></div></div></div>");
  EXPECT_TRUE(QuerySelectorAll(*document, *ParseSelectorList(chain, nullptr)).empty());
}

}  // namespace
}  // namespace web::css

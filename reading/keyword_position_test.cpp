// Lksp_GetItemNumByKeyword against scripted pages, and its position fed to Lksp_Click.
#include <gtest/gtest.h>

#include "plugin/handlers.h"
#include "testing/fakes/page_fixture.h"

namespace {

using fake::CallHandler;
using fake::Element;
using fmx_host::DataKind;

class KeywordPositionTest : public fake::PageTest {
 public:
  void SetUp() override {
    PageTest::SetUp();
    // One test calls SetUp again, and the list must then hold the new cells alone, or its indexes
    // would point at the old ones.
    cells.clear();
    // The fourth and the sixth cell hold the keyword.
    for (int i = 0; i < 7; ++i) {
      Element* cell = page->Add(u"td");
      cell->inner_html = (i == 3 || i == 5) ? u"Order 42" : u"other";
      cells.push_back(cell);
    }
  }
  std::vector<Element*> cells;
};

// Occurrences count from 1 while positions count from 0, so the second Order 42, in the sixth
// cell, is 5. Zero, negative and non-numeric occurrences match nothing, and the comparison minds
// case. An empty keyword matches each cell, so its seventh match is position 6 and an eighth does
// not exist.
TEST_F(KeywordPositionTest, CountsMatchesFromOne) {
  struct Case {
    const char16_t* keyword;
    const char16_t* occurrence;
    const char16_t* position;  // null: no result
  };
  const Case cases[] = {
      {u"Order 42", u"1", u"3"},
      {u"Order 42", u"2", u"5"},
      {u"Order 42", u"3", nullptr},
      {u"Order 42", u"0", nullptr},
      {u"Order 42", u"-1", nullptr},
      {u"Order 42", u"", nullptr},
      {u"Order 42", u"first", nullptr},
      {u"order 42", u"1", nullptr},
      {u"", u"1", u"0"},
      {u"", u"7", u"6"},
      {u"", u"8", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fake::Narrow(c.keyword) + "/" + fake::Narrow(c.occurrence));
    auto outcome = CallHandler(Lksp_GetItemNumByKeyword, {u"td", c.keyword, c.occurrence});
    fake::ExpectCleanCall(outcome);
    if (c.position) {
      EXPECT_EQ(outcome.kind, DataKind::kNumber);
      EXPECT_EQ(outcome.text, c.position);
    } else {
      EXPECT_EQ(outcome.kind, DataKind::kUnset);
    }
  }
}

TEST_F(KeywordPositionTest, ThePositionIsTheOneClickTakes) {
  auto found = CallHandler(Lksp_GetItemNumByKeyword, {u"td", u"Order", u"2"});
  // The text of the number result, 5 here, goes into the click unchanged, since both functions
  // count from 0 over the same tag.
  CallHandler(Lksp_Click, {u"td", found.text});
  for (int i = 0; i < 7; ++i) EXPECT_EQ(cells[i]->clicks, i == 5 ? 1 : 0) << i;
}

TEST_F(KeywordPositionTest, AnElementThatRefusesAnInterfaceBeforeTheMatchEndsTheSearch) {
  // Cell 1 comes before the first match at 3, so the search has to pass it. It does not skip the
  // cell but ends without a result.
  cells[1]->refused.push_back(IID_IHTMLElement);
  auto outcome = CallHandler(Lksp_GetItemNumByKeyword, {u"td", u"Order", u"1"});
  fake::ExpectCleanCall(outcome);
  EXPECT_EQ(outcome.kind, DataKind::kUnset);
  // After the match it does not matter.
  SetUp();
  cells[6]->refused.push_back(IID_IHTMLElement);
  EXPECT_EQ(CallHandler(Lksp_GetItemNumByKeyword, {u"td", u"Order", u"1"}).text, u"3");
}

TEST_F(KeywordPositionTest, TheSearchFollowsACollectionThatGrows) {
  // A matching element appears at the end while the search runs.
  fake::CurrentScene().after_collection_item = [this](fake::Collection& elements) {
    // The size is 7 just until the new cell is added, so the hook adds one cell. It lands at
    // position 7, which a search that fixed its length at the start would miss.
    if (elements.elements.size() == 7) {
      Element* late = page->Add(u"td");
      late->inner_html = u"Late 7";
      elements.elements.emplace_back(late);
    }
  };
  auto outcome = CallHandler(Lksp_GetItemNumByKeyword, {u"td", u"Late", u"1"});
  fake::CurrentScene().after_collection_item = nullptr;
  EXPECT_EQ(outcome.text, u"7");
}

TEST_F(KeywordPositionTest, HostFaultsAreContained) {
  fake::ExpectHostFaultsContained(Lksp_GetItemNumByKeyword, {u"td", u"Order", u"2"}, [] {});
}

}  // namespace

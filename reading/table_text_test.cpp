// Lksp_GetTable: the grid of a table with spans and nested tables, and the text of a cell.
#include "reading/table_text.h"

#include <gtest/gtest.h>

#include "testing/fakes/engine_page_fixture.h"

namespace {

using fake::CallHandler;
using fmx_host::DataKind;

// Only a run holding a tab or a line break shrinks to one space, so the two plain spaces in "a  b"
// survive. The last case is a no-break space, two bytes in UTF-8; neither byte counts as white
// space, so it stays even at the start.
TEST(CellTextTest, LineBreaksAndTabsBecomeOneSpaceAndTheEndsAreTrimmed) {
  struct Case {
    const char* inner_text;
    const char* cell;
  };
  const Case cases[] = {{"plain", "plain"},
                        {"  a  b  ", "a  b"},
                        {"a\nb", "a b"},
                        {"a \n\t b", "a b"},
                        {"n1\tn2\nn3", "n1 n2 n3"},
                        {"\n\n", ""},
                        {"", ""},
                        {"\xC2\xA0x", "\xC2\xA0x"}};
  for (const Case& c : cases) EXPECT_EQ(CellText(c.inner_text), c.cell) << c.inner_text;
}

class TableTextTest : public fake::EnginePageTest {};

// Every line must come out four columns wide. The foot stands first in the source but is read
// last. The cell with rowspan 2 leaves the Alan line starting with a tab. The one with rowspan 0
// reaches to the end of its group, two rows, so the line with "last" ends in two empty columns,
// while the foot is untouched and can put 9 in the fourth.
TEST_F(TableTextTest, EveryColumnKeepsItsPlace) {
  Open(
      "<table id=t><caption>Orders</caption>"
      "<tfoot><tr><td colspan=3>Total</td><td>9</td></tr></tfoot>"
      "<thead><tr><th>Id</th><th colspan=2>Customer</th><th>Sum</th></tr></thead>"
      "<tr><td rowspan=2>1</td><td>Ada</td><td>Lovelace</td><td>4</td></tr>"
      "<tr><td>Alan</td><td><b>Tu</b>\n ring</td><td>5</td></tr>"
      "<tr><td>2</td><td colspan=2><table><tr><td>nested</td><td>row</td></tr>"
      "<tr><td>second</td></tr></table></td><td rowspan=0>0</td></tr>"
      "<tr><td></td><td>last</td></tr></table>"
      "<table id=empty></table>");
  auto outcome = CallHandler(Lksp_GetTable, {u"#t", u"0"});
  fake::ExpectCleanCall(outcome);
  EXPECT_EQ(outcome.kind, DataKind::kText);
  EXPECT_EQ(outcome.text,
            u"Id\tCustomer\t\tSum\n"
            u"1\tAda\tLovelace\t4\n"
            u"\tAlan\tTu ring\t5\n"
            u"2\tnested row second\t\t0\n"
            u"\tlast\t\t\n"
            u"Total\t\t\t9");
  // Three tables match in document order: the outer one, the nested one and the empty one. A table
  // without rows gives an empty text, not an unset result.
  auto empty = CallHandler(Lksp_GetTable, {u"table", u"2"});
  EXPECT_EQ(empty.kind, DataKind::kText);
  EXPECT_EQ(empty.text, u"");
  // The nested table is a table of its own, found by its position among the matches.
  EXPECT_EQ(CallHandler(Lksp_GetTable, {u"table", u"1"}).text, u"nested\trow\nsecond");
}

// Three ways to get no table: a position past the last match is a clean call without a result, a
// matched element that is no table gives 17, and a selector that does not parse gives 12.
TEST_F(TableTextTest, NoTableThereOrAnotherElement) {
  Open("<table><tr><td>x</td></tr></table><div>not a table</div>");
  auto none = CallHandler(Lksp_GetTable, {u"table", u"1"});
  fake::ExpectCleanCall(none);
  EXPECT_EQ(none.kind, DataKind::kUnset);
  auto other = CallHandler(Lksp_GetTable, {u"div", u"0"});
  EXPECT_EQ(other.code, 17);
  EXPECT_EQ(other.kind, DataKind::kUnset);
  EXPECT_EQ(CallHandler(Lksp_GetTable, {u"table[", u"0"}).code, 12);
}

TEST_F(TableTextTest, LeaksAndHostFaults) {
  auto scene = [this] {
    SharedBrowser().reset();
    engines::embedded::TestHook_QuitAllWindows();
    Open("<table><tr><td colspan=2>a</td></tr><tr><td>b</td><td>c</td></tr></table>");
  };
  // The page must be open before the plain call, which shows that the handler succeeds before
  // faults are brought in.
  scene();
  fake::ExpectCleanCall(CallHandler(Lksp_GetTable, {u"table", u"0"}));
  fake::ExpectHostFaultsContained(Lksp_GetTable, {u"table", u"0"}, scene);
}

}  // namespace

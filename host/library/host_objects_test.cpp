// The live-object table: every pointer a call is given is checked against it, through growth and
// removals in any order.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "host/library/host_test_support.h"

namespace {

using fmx_host_test::Slot;

// The table starts at 256 slots and stays at most half full, so 5000 texts make it double several
// times, to at least 16384 slots, while earlier entries must remain findable.
TEST(HostObjects, ThousandsStayKnownThroughRemovalsInAnyOrder) {
  const int64_t before = fmx_host::LiveHostObjects();
  Slot slot;
  std::vector<FMX_Text*> texts;
  for (int i = 0; i < 5000; ++i) texts.push_back(FM_Text_Constructor1(&slot));
  ASSERT_EQ(slot.code, FMX_ERROR_NONE);
  std::vector<FMX_Text*> order = texts;
  // The fixed seed repeats the same removal order from run to run.
  std::shuffle(order.begin(), order.end(), std::mt19937(11));
  const std::vector<FMX_Text*> gone(order.begin(), order.begin() + 2500);
  for (FMX_Text* text : gone) FM_Text_Delete(text, &slot);
  EXPECT_EQ(fmx_host::LiveHostObjects() - before, 2500);

  for (FMX_Text* text : texts) {
    const bool deleted = std::find(gone.begin(), gone.end(), text) != gone.end();
    Slot check;
    // A deleted text is looked up by its address alone and not read. No text is created after the
    // deletions, so no old address can have become live again.
    FM_Text_GetSize(text, &check);
    ASSERT_EQ(check.code, deleted ? FMX_ERROR_GENERAL : FMX_ERROR_NONE);
  }
  for (FMX_Text* text : order)
    if (std::find(gone.begin(), gone.end(), text) == gone.end()) FM_Text_Delete(text, &slot);
  EXPECT_EQ(slot.code, FMX_ERROR_NONE);
  EXPECT_EQ(fmx_host::LiveHostObjects(), before);
}

}  // namespace

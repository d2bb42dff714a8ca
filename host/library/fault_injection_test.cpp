/*
 * Checks the call counter and the one-shot fault that the library's testing build adds to the
 * frame of the FM_* calls. A fault is armed for the nth call from that moment, replaces that
 * call's work with an error code and then disarms itself.
 */
#include <gtest/gtest.h>

#include "host/library/host_test_support.h"

namespace {

using fmx_host_test::OwnedText;
using fmx_host_test::Slot;

class FaultInjection : public ::testing::Test {
 protected:
  // An armed fault that has not fired yet would otherwise hit a call of a later test.
  void TearDown() override { fmx_host::InjectFault(0, 0); }
};

TEST_F(FaultInjection, CountsCalls) {
  uint64_t before = fmx_host::HostCallCount();
  Slot slot;
  FMX_Text* text = FM_Text_Constructor1(&slot);
  FM_Text_GetSize(text, &slot);
  FM_Text_Delete(text, &slot);
  EXPECT_EQ(fmx_host::HostCallCount(), before + 3);
  fmx_host::DeleteData(fmx_host::NewData());  // the host's own side makes no FM_* call
  EXPECT_EQ(fmx_host::HostCallCount(), before + 3);
}

TEST_F(FaultInjection, TheNthCallFailsOnceAndDoesNothing) {
  struct Case {
    uint64_t nth;
    int32_t code;
  };
  // Both texts exist before the fault is armed, so the count starts at the first append. With nth
  // 1 the first append is lost, with nth 2 the second; either way two of three take effect and
  // "abc" becomes "abcxyzxyz".
  for (const Case c : {Case{1, FMX_ERROR_OUT_OF_MEMORY}, Case{2, FMX_ERROR_GENERAL}}) {
    SCOPED_TRACE(c.nth);
    OwnedText text(u"abc");
    OwnedText source(u"xyz");
    fmx_host::InjectFault(c.nth, c.code);
    Slot first, second, third;
    FM_Text_AppendText(text.get(), source.get(), 0, FMX_SIZE_END, &first);
    FM_Text_AppendText(text.get(), source.get(), 0, FMX_SIZE_END, &second);
    FM_Text_AppendText(text.get(), source.get(), 0, FMX_SIZE_END, &third);
    EXPECT_EQ(first.code, c.nth == 1 ? c.code : 0);
    EXPECT_EQ(second.code, c.nth == 2 ? c.code : 0);
    EXPECT_EQ(third.code, 0);
    EXPECT_EQ(text.units(), u"abcxyzxyz");
  }
}

TEST_F(FaultInjection, FailedConstructorsGiveNull) {
  int64_t live = fmx_host::LiveHostObjects();
  fmx_host::InjectFault(1, FMX_ERROR_OUT_OF_MEMORY);
  Slot slot;
  EXPECT_EQ(FM_Text_Constructor1(&slot), nullptr);
  EXPECT_EQ(slot.code, FMX_ERROR_OUT_OF_MEMORY);
  // The fault fires before the constructor's body runs, so no object was made or tracked.
  EXPECT_EQ(fmx_host::LiveHostObjects(), live);

  fmx_host::InjectFault(1, FMX_ERROR_GENERAL);
  Slot get_size;
  // The fault is already armed here and must still reach FM_Text_GetSize, so this relies on
  // OwnedText making no FM_* call of its own.
  OwnedText text(u"abc");
  EXPECT_EQ(FM_Text_GetSize(text.get(), &get_size), 0u);
  EXPECT_EQ(get_size.code, FMX_ERROR_GENERAL);
}

TEST_F(FaultInjection, ZeroSwitchesItOff) {
  fmx_host::InjectFault(1, FMX_ERROR_GENERAL);
  fmx_host::InjectFault(0, FMX_ERROR_GENERAL);
  Slot slot;
  OwnedText text(u"abc");
  EXPECT_EQ(FM_Text_GetSize(text.get(), &slot), 3u);
  EXPECT_EQ(slot.code, 0);
}

}  // namespace

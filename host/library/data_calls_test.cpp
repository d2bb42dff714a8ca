/*
 * Checks the calls on values and argument vectors against real host objects: the kind and text a
 * value has after each way of setting it, the number texts accepted, and how failures show in the
 * slot. The tests mix these calls with the fmx_host helpers, often setting a value through one and
 * reading it through the other. The fixture holds one value for each test and compares the count
 * of live objects before and after, so whatever a test makes it must also delete.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "host/library/host_test_support.h"

namespace {

using fmx_host::DataKind;
using fmx_host_test::OwnedText;
using fmx_host_test::Slot;

class DataCalls : public ::testing::Test {
 protected:
  void TearDown() override {
    // data_ has to go before the count is taken, because the baseline was read without it.
    fmx_host::DeleteData(data_);
    EXPECT_EQ(fmx_host::LiveHostObjects(), baseline_) << "a host object was left alive";
  }
  // Members are initialised in the order they are declared. Below data_, this would count that
  // value too, and TearDown would find one object too few.
  int64_t baseline_ = fmx_host::LiveHostObjects();  // before data_
  FMX_Data* data_ = fmx_host::NewData();
};

TEST_F(DataCalls, KindsAndTextForms) {
  EXPECT_EQ(fmx_host::GetDataKind(data_), DataKind::kUnset);
  EXPECT_EQ(fmx_host::GetDataText(data_), u"");

  Slot slot;
  OwnedText text(u"h\u00E9");
  // data_ has no locale yet, so FM_Data_GetLocale answers the default one, which must then be
  // accepted as a live locale.
  EXPECT_EQ(FM_Data_SetAsText(data_, text.get(), FM_Data_GetLocale(data_, &slot),
                              FMX_NATIVE_TYPE_TEXT, &slot),
            0);
  EXPECT_EQ(fmx_host::GetDataKind(data_), DataKind::kText);
  EXPECT_EQ(fmx_host::TextUnits(FM_Data_GetAsText(data_, &slot)), u"h\u00E9");

  FMX_FixPt* number = FM_FixPt_Constructor1(0, 16, &slot);
  FM_FixPt_AssignInt(number, -42, &slot);
  FM_Data_SetAsNumber(data_, number, FMX_NATIVE_TYPE_NUMBER, &slot);
  // The number is deleted before the value is read, so the -42 below shows that the value keeps a
  // text of its own.
  FM_FixPt_Delete(number, &slot);
  EXPECT_EQ(slot.code, 0);
  EXPECT_EQ(fmx_host::GetDataKind(data_), DataKind::kNumber);
  EXPECT_EQ(fmx_host::TextUnits(FM_Data_GetAsText(data_, &slot)), u"-42");

  fmx_host::SetDataNumber(data_, "-12.5");
  EXPECT_EQ(fmx_host::GetDataKind(data_), DataKind::kNumber);
  EXPECT_EQ(fmx_host::TextUnits(FM_Data_GetAsText(data_, &slot)), u"-12.5");
  fmx_host::ClearData(data_);
  EXPECT_EQ(fmx_host::GetDataKind(data_), DataKind::kUnset);
  EXPECT_EQ(fmx_host::TextUnits(FM_Data_GetAsText(data_, &slot)), u"");
}

TEST_F(DataCalls, NumbersAsTextMustBePlainDecimals) {
  struct Case {
    std::u16string text;
    bool accepted;
  };
  const Case cases[] = {{u"3", true},    {u"-12.5", true}, {u"0.25", true}, {u"", false},
                        {u"-", false},   {u"1.", false},   {u".5", false},  {u"1e5", false},
                        {u"12a", false}, {u" 1", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    // A known text and kind to start from: after a refused number both must still be there, so the
    // call may not write before it has checked.
    fmx_host::SetDataText(data_, u"before");
    OwnedText text(c.text);
    Slot slot;
    FM_Data_SetAsText(data_, text.get(), nullptr, FMX_NATIVE_TYPE_NUMBER, &slot);
    EXPECT_EQ(slot.code, c.accepted ? 0 : FMX_ERROR_GENERAL);
    EXPECT_EQ(fmx_host::GetDataKind(data_), c.accepted ? DataKind::kNumber : DataKind::kText);
    EXPECT_EQ(fmx_host::GetDataText(data_), c.accepted ? c.text : u"before");
    // The helper must draw the same line as the call for what a plain decimal is, but it reports a
    // refusal by an exception. The cases are plain ASCII, so narrowing loses nothing.
    std::string narrow(c.text.begin(), c.text.end());
    if (c.accepted) {
      EXPECT_NO_THROW(fmx_host::SetDataNumber(data_, narrow));
    } else {
      EXPECT_THROW(fmx_host::SetDataNumber(data_, narrow), std::invalid_argument);
    }
  }
}

TEST_F(DataCalls, ValueTextsAreReadOnly) {
  fmx_host::SetDataText(data_, u"mine");
  Slot slot;
  // The cast gets past const, so the refusal has to come from the calls themselves at run time.
  auto* text = const_cast<FMX_Text*>(FM_Data_GetAsText(data_, &slot));
  FM_Text_Assign(text, "changed", 0, &slot);
  EXPECT_EQ(slot.code, FMX_ERROR_GENERAL);
  // A slot of its own, so that the code left by the failed assign cannot pass for the result of
  // the delete.
  Slot delete_slot;
  FM_Text_Delete(text, &delete_slot);
  EXPECT_EQ(delete_slot.code, FMX_ERROR_GENERAL);
  EXPECT_EQ(fmx_host::GetDataText(data_), u"mine");
}

TEST_F(DataCalls, VectorsHoldCopiesInOrder) {
  FMX_DataVect* vector = fmx_host::NewDataVect();
  fmx_host::SetDataText(data_, u"first");
  fmx_host::AppendData(vector, data_);
  fmx_host::SetDataNumber(data_, "2");
  fmx_host::AppendData(vector, data_);
  // Both entries came from this same data_. A vector that kept the pointer would now show "changed
  // after" twice.
  fmx_host::SetDataText(data_, u"changed after");

  Slot slot;
  EXPECT_EQ(FM_DataVect_Size(vector, &slot), 2u);
  EXPECT_EQ(fmx_host::TextUnits(FM_DataVect_AtAsText(vector, 0, &slot)), u"first");
  EXPECT_EQ(fmx_host::TextUnits(FM_DataVect_AtAsText(vector, 1, &slot)), u"2");
  EXPECT_EQ(fmx_host::GetDataKind(FM_DataVect_At(vector, 1, &slot)), DataKind::kNumber);
  EXPECT_EQ(slot.code, 0);

  // Two entries have indexes 0 and 1, so 2 is the first one refused. New slots keep the two
  // failures apart.
  Slot past_end;
  EXPECT_EQ(FM_DataVect_AtAsText(vector, 2, &past_end), nullptr);
  EXPECT_EQ(past_end.code, FMX_ERROR_GENERAL);
  Slot past_end_value;
  EXPECT_EQ(FM_DataVect_At(vector, 2, &past_end_value), nullptr);
  EXPECT_EQ(past_end_value.code, FMX_ERROR_GENERAL);
  fmx_host::DeleteDataVect(vector);
}

TEST_F(DataCalls, BadArgumentsFail) {
  Slot slot;
  OwnedText text(u"x");
  FM_Data_SetAsText(data_, text.get(), nullptr, 5, &slot);  // no such native type
  EXPECT_EQ(slot.code, FMX_ERROR_GENERAL);
  // The text was good, but the unknown type alone must leave the value untouched, here still
  // unset.
  EXPECT_EQ(fmx_host::GetDataKind(data_), DataKind::kUnset);

  Slot no_data;
  FM_Data_SetAsText(nullptr, text.get(), nullptr, FMX_NATIVE_TYPE_TEXT, &no_data);
  EXPECT_EQ(no_data.code, FMX_ERROR_GENERAL);

  Slot precision;
  // A negative precision makes no number, so there is nothing to delete and the count in TearDown
  // still holds.
  EXPECT_EQ(FM_FixPt_Constructor1(1, -1, &precision), nullptr);
  EXPECT_EQ(precision.code, FMX_ERROR_GENERAL);

  // The text is alive but is no value, so the check must look at what kind of object a pointer
  // leads to, not only whether it is null.
  EXPECT_THROW(fmx_host::GetDataKind(reinterpret_cast<FMX_Data*>(text.get())),
               std::invalid_argument);
}

}  // namespace

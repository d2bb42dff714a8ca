// FM_Data_* and FM_DataVect_*: values that hold a text with its locale, or a number, or nothing
// yet; argument vectors in call order.
#include <string>

#include "host/library/host_call.h"

using fmx_host::DataKind;
using fmx_host::internal::Fail;
using fmx_host::internal::HostCall;
using fmx_host::internal::Live;

namespace {

// std::to_string gives only ASCII digits and a minus sign, so each char widens to one UTF-16 unit:
// -42 becomes u"-42".
std::u16string DecimalText(int64_t value) {
  std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

// The set calls answer 0, or the code their slot reports.
int32_t Outcome(const HostErrorSlot* error) {
  // Without a slot there is nothing to read the result from, so the answer is the general error
  // whatever the call did.
  if (error == nullptr) return FMX_ERROR_GENERAL;
  return error->code;
}

}  // namespace

extern "C" {

FMX_API const FMX_Locale* FM_Data_GetLocale(const FMX_Data* data, HostErrorSlot* error) {
  return HostCall(error, static_cast<const FMX_Locale*>(nullptr), [&] {
    Live(data);
    // A value whose locale was never set, or was set to null, answers the default one.
    return data->locale != nullptr ? data->locale : fmx_host::internal::DefaultLocale();
  });
}

FMX_API int32_t FM_Data_SetAsText(FMX_Data* data, const FMX_Text* text, const FMX_Locale* locale,
                                  int32_t native_type, HostErrorSlot* error) {
  // Everything is checked before the first write to data, so a refused call leaves its former
  // text, kind and locale in place.
  HostCall(error, 0, [&] {
    Live(data);
    Live(text);
    if (locale != nullptr) Live(locale);
    DataKind kind = DataKind::kText;
    if (native_type == FMX_NATIVE_TYPE_NUMBER) {
      // A number given as text must be a plain decimal.
      if (!fmx_host::internal::IsPlainDecimal(text->units)) Fail();
      kind = DataKind::kNumber;
    } else if (native_type != FMX_NATIVE_TYPE_TEXT) {
      Fail();
    }
    data->text.units = text->units;  // text may be data's own
    data->kind = kind;
    // The pointer is kept, not a copy, so the locale must stay alive as long as the value refers
    // to it.
    data->locale = locale;
    return 0;
  });
  return Outcome(error);
}

FMX_API int32_t FM_Data_SetAsNumber(FMX_Data* data, const FMX_FixPt* number, int32_t native_type,
                                    HostErrorSlot* error) {
  HostCall(error, 0, [&] {
    Live(data);
    Live(number);
    // The native type only chooses the kind; the text is the same decimal either way. The locale
    // is left as it was.
    if (native_type == FMX_NATIVE_TYPE_NUMBER) {
      data->kind = DataKind::kNumber;
    } else if (native_type == FMX_NATIVE_TYPE_TEXT) {
      data->kind = DataKind::kText;
    } else {
      Fail();
    }
    data->text.units = DecimalText(number->value);
    return 0;
  });
  return Outcome(error);
}

FMX_API const FMX_Text* FM_Data_GetAsText(const FMX_Data* data, HostErrorSlot* error) {
  // The answer points into the value itself. It is not the caller's to delete, and it shows what
  // later set calls write.
  return HostCall(error, static_cast<const FMX_Text*>(nullptr), [&] { return &Live(data)->text; });
}

FMX_API uint32_t FM_DataVect_Size(const FMX_DataVect* vector, HostErrorSlot* error) {
  // An empty vector also has size 0, so only the slot tells it from a failed call.
  return HostCall(error, uint32_t{0},
                  [&] { return static_cast<uint32_t>(Live(vector)->values.size()); });
}

FMX_API const FMX_Data* FM_DataVect_At(const FMX_DataVect* vector, uint32_t index,
                                       HostErrorSlot* error) {
  return HostCall(error, static_cast<const FMX_Data*>(nullptr), [&]() -> const FMX_Data* {
    Live(vector);
    // Indexes start at 0, so the size itself is already out of range. The value returned still
    // belongs to the vector.
    if (index >= vector->values.size()) Fail();
    return vector->values[index].get();
  });
}

FMX_API const FMX_Text* FM_DataVect_AtAsText(const FMX_DataVect* vector, uint32_t index,
                                             HostErrorSlot* error) {
  return HostCall(error, static_cast<const FMX_Text*>(nullptr), [&]() -> const FMX_Text* {
    Live(vector);
    if (index >= vector->values.size()) Fail();
    // Gives the text whatever the kind, so a number comes as its decimal text.
    return &vector->values[index]->text;
  });
}

}  // extern "C"

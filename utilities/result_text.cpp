#include "utilities/result_text.h"

#include "plugin/host_calls.h"

void SetResultWithArgumentLocale(const FMX_DataVect* arguments, const FMX_Text* text,
                                 FMX_Data* result) {
  const FMX_Data* first = host::Call(FM_DataVect_At, arguments, uint32_t{0});
  const FMX_Locale* locale = host::Call(FM_Data_GetLocale, first);
  host::Call(FM_Data_SetAsText, result, text, locale, static_cast<int32_t>(FMX_NATIVE_TYPE_TEXT));
}

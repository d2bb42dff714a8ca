// How the XMpl_ functions hand a text back: with the locale of their first argument.
#pragma once

#include "host/api/fmx_host.h"

void SetResultWithArgumentLocale(const FMX_DataVect* arguments, const FMX_Text* text,
                                 FMX_Data* result);

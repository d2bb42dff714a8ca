// The handlers of the plug-in's calculation functions, one per function, each named after the
// function it serves, all of the host's handler form. Each returns 0 unless its own comment
// says otherwise, and never lets an exception out. The functions added after the first 28 also
// return the codes of handler_guard.h for a call that cannot mean anything.
#pragma once

#include "host/api/fmx_host.h"

// A handler uses the parameters its function needs; the others are [[maybe_unused]].
#define LARKSPUR_HANDLER(name)                                                                \
  int16_t name([[maybe_unused]] int16_t function_id, [[maybe_unused]] const FMX_ExprEnv* env, \
               [[maybe_unused]] const FMX_DataVect* arguments, [[maybe_unused]] FMX_Data* result)

// browser/: instance, documents and frames, URL download
LARKSPUR_HANDLER(Lksp_Navigate);
LARKSPUR_HANDLER(Lksp_GetActive);
LARKSPUR_HANDLER(Lksp_ieQuit);
LARKSPUR_HANDLER(Lksp_Version);
LARKSPUR_HANDLER(Lksp_TargetFrame);
LARKSPUR_HANDLER(Lksp_GetURL);
LARKSPUR_HANDLER(Lksp_URLDownloadToFile);
LARKSPUR_HANDLER(Lksp_WaitFor);
LARKSPUR_HANDLER(Lksp_GetTitle);
LARKSPUR_HANDLER(Lksp_Back);
LARKSPUR_HANDLER(Lksp_Forward);
LARKSPUR_HANDLER(Lksp_Reload);
LARKSPUR_HANDLER(Lksp_Windows);
LARKSPUR_HANDLER(Lksp_SelectWindow);
LARKSPUR_HANDLER(Lksp_Screenshot);
LARKSPUR_HANDLER(Lksp_Dialog);
LARKSPUR_HANDLER(Lksp_SelectFrame);
LARKSPUR_HANDLER(Lksp_GetStatus);
LARKSPUR_HANDLER(Lksp_WaitForText);
LARKSPUR_HANDLER(Lksp_WaitForScript);
LARKSPUR_HANDLER(Lksp_GetCookies);
LARKSPUR_HANDLER(Lksp_SetCookie);
LARKSPUR_HANDLER(Lksp_ClearCookies);
LARKSPUR_HANDLER(Lksp_SetCredentials);

// actions/: text fields, buttons and submission, clicking and focus, check boxes and lists
LARKSPUR_HANDLER(Lksp_InputText);
LARKSPUR_HANDLER(Lksp_InputTextItem);
LARKSPUR_HANDLER(Lksp_TextArea);
LARKSPUR_HANDLER(Lksp_Button);
LARKSPUR_HANDLER(Lksp_Submit);
LARKSPUR_HANDLER(Lksp_Click);
LARKSPUR_HANDLER(Lksp_ClickByKeyword);
LARKSPUR_HANDLER(Lksp_Setfocus);
LARKSPUR_HANDLER(Lksp_Boolean);
LARKSPUR_HANDLER(Lksp_SelectBox);
LARKSPUR_HANDLER(Lksp_SelectOption);
LARKSPUR_HANDLER(Lksp_ClickSelector);
LARKSPUR_HANDLER(Lksp_SetValue);
LARKSPUR_HANDLER(Lksp_ExecScript);
LARKSPUR_HANDLER(Lksp_SetFile);
LARKSPUR_HANDLER(Lksp_Type);
LARKSPUR_HANDLER(Lksp_Press);
LARKSPUR_HANDLER(Lksp_Mouse);

// reading/: element HTML and text, input values and image properties, keyword search
LARKSPUR_HANDLER(Lksp_GetHTML);
LARKSPUR_HANDLER(Lksp_GetHTMLItem);
LARKSPUR_HANDLER(Lksp_SetHTML);
LARKSPUR_HANDLER(Lksp_GetInputTagText);
LARKSPUR_HANDLER(Lksp_GetImgProp);
LARKSPUR_HANDLER(Lksp_GetItemNumByKeyword);
LARKSPUR_HANDLER(Lksp_Count);
LARKSPUR_HANDLER(Lksp_GetBySelector);
LARKSPUR_HANDLER(Lksp_GetAttribute);
LARKSPUR_HANDLER(Lksp_GetTable);

// utilities/: number formatting (ids 25 and 26 share one handler), number to words,
// evaluate and script start. These return -1 or the host's code on failure.
LARKSPUR_HANDLER(XMpl_FormatNumber);
LARKSPUR_HANDLER(XMpl_NumToWords);
LARKSPUR_HANDLER(XMpl_Evaluate);
LARKSPUR_HANDLER(XMpl_StartScript);

/*
 * Holds the constant data from which the plug-in's functions are registered and unregistered.
 * Starting up walks FunctionTable from top to bottom, loads each row's name and prototype through
 * its string id and hands the rest of the row to the host, then takes the ids of kRemovedAfterInit
 * out again. Shutdown, and the clean-up after a failed start, go by kShutdownOrder instead, so a
 * new function needs its id there as well as a row here. The header's extern declarations give
 * these const arrays external linkage.
 */
#include "module/function_table.h"

#include "plugin/handlers.h"

namespace {

// The host's flags of each function, passed to it unchanged: the value every function has but the
// three below, and theirs.
constexpr uint32_t kFlagsDefault = 0xFF01;
// Used by id 24 alone, which is unregistered again before the start ends.
constexpr uint32_t kFlagsStartScript = 0xFF00;
// Used by id 25 alone, also gone once the start ends.
constexpr uint32_t kFlagsUserFormatNumber = 0x8B00;
// Used by id 26, which shares its handler with id 25 but takes two arguments and stays registered.
constexpr uint32_t kFlagsFormatNumber = 0x0200;

}  // namespace

// A row's position is not its id: FunctionTable[12] holds id 16. The size is fixed, so a row too
// many does not compile, while one too few leaves a zeroed last row with id 0 and a null handler.
const FunctionRow FunctionTable[kFunctionCount] = {
    {0, 102, 1, 1, kFlagsDefault, Lksp_Navigate},
    {1, 115, 0, 0, kFlagsDefault, Lksp_GetActive},
    {2, 110, 3, 3, kFlagsDefault, Lksp_InputText},
    {12, 120, 3, 3, kFlagsDefault, Lksp_InputTextItem},
    {3, 111, 2, 2, kFlagsDefault, Lksp_TextArea},
    {4, 112, 2, 2, kFlagsDefault, Lksp_Button},
    {5, 113, 1, 1, kFlagsDefault, Lksp_Submit},
    {6, 114, 2, 2, kFlagsDefault, Lksp_Click},
    {19, 127, 2, 2, kFlagsDefault, Lksp_ClickByKeyword},
    {13, 121, 2, 2, kFlagsDefault, Lksp_Setfocus},
    {7, 103, 0, 0, kFlagsDefault, Lksp_ieQuit},
    {8, 116, 2, 2, kFlagsDefault, Lksp_GetHTML},
    {16, 124, 3, 3, kFlagsDefault, Lksp_GetHTMLItem},
    {15, 123, 4, 4, kFlagsDefault, Lksp_SetHTML},
    {9, 117, 3, 3, kFlagsDefault, Lksp_Boolean},
    {10, 118, 3, 3, kFlagsDefault, Lksp_SelectBox},
    {11, 119, 1, 1, kFlagsDefault, Lksp_TargetFrame},
    {14, 122, 2, 2, kFlagsDefault, Lksp_GetInputTagText},
    {17, 125, 2, 2, kFlagsDefault, Lksp_GetImgProp},
    {18, 126, 2, 2, kFlagsDefault, Lksp_URLDownloadToFile},
    {20, 130, 0, 0, kFlagsDefault, Lksp_GetURL},
    {21, 132, 3, 3, kFlagsDefault, Lksp_GetItemNumByKeyword},
    {23, 104, 1, 1, kFlagsDefault, XMpl_Evaluate},
    {24, 105, 2, 2, kFlagsStartScript, XMpl_StartScript},
    {25, 106, 1, 1, kFlagsUserFormatNumber, XMpl_FormatNumber},
    {26, 107, 2, 2, kFlagsFormatNumber, XMpl_FormatNumber},
    {27, 108, 1, 1, kFlagsDefault, XMpl_NumToWords},
    {22, 109, 0, 0, kFlagsDefault, Lksp_Version},
    // Added after the first 28.
    {28, 140, 1, 1, kFlagsDefault, Lksp_Count},
    {29, 141, 3, 3, kFlagsDefault, Lksp_GetBySelector},
    {30, 142, 3, 3, kFlagsDefault, Lksp_GetAttribute},
    {31, 143, 2, 2, kFlagsDefault, Lksp_ClickSelector},
    {32, 144, 3, 3, kFlagsDefault, Lksp_SetValue},
    {33, 145, 3, 3, kFlagsDefault, Lksp_SelectOption},
    {34, 146, 2, 2, kFlagsDefault, Lksp_GetTable},
    {35, 147, 2, 3, kFlagsDefault, Lksp_WaitFor},
    {36, 148, 0, 0, kFlagsDefault, Lksp_GetTitle},
    {37, 149, 0, 0, kFlagsDefault, Lksp_Back},
    {38, 150, 0, 0, kFlagsDefault, Lksp_Forward},
    {39, 151, 0, 0, kFlagsDefault, Lksp_Reload},
    {40, 152, 0, 0, kFlagsDefault, Lksp_Windows},
    {41, 153, 1, 1, kFlagsDefault, Lksp_SelectWindow},
    {42, 160, 1, 1, kFlagsDefault, Lksp_ExecScript},
    {43, 161, 2, 2, kFlagsDefault, Lksp_Screenshot},
    {44, 162, 3, 3, kFlagsDefault, Lksp_SetFile},
    {45, 163, 0, 0, kFlagsDefault, Lksp_Dialog},
    {46, 170, 2, 2, kFlagsDefault, Lksp_SelectFrame},
    {47, 171, 0, 0, kFlagsDefault, Lksp_GetStatus},
    {48, 172, 3, 3, kFlagsDefault, Lksp_WaitForText},
    {49, 173, 2, 2, kFlagsDefault, Lksp_WaitForScript},
    {50, 174, 3, 3, kFlagsDefault, Lksp_Type},
    {51, 175, 3, 3, kFlagsDefault, Lksp_Press},
    {52, 176, 3, 3, kFlagsDefault, Lksp_Mouse},
    {53, 180, 1, 1, kFlagsDefault, Lksp_GetCookies},
    {54, 181, 2, 2, kFlagsDefault, Lksp_SetCookie},
    {55, 182, 0, 0, kFlagsDefault, Lksp_ClearCookies},
    {56, 183, 3, 3, kFlagsDefault, Lksp_SetCredentials},
};

// Id 26 is not among them, so the two-argument XMpl_FormatNumber remains.
const int16_t kRemovedAfterInit[4] = {23, 24, 25, 27};

// Includes the four ids already removed at start, since a start that fails half-way may still have
// them registered. A missing entry would compile and become a second 0.
const int16_t kShutdownOrder[kFunctionCount] = {
    0,  1,  7,  23, 24, 25, 26, 27, 22, 2,  3,  4,  5,  6,  8,  9,  10, 11, 12,
    13, 14, 15, 16, 17, 18, 19, 20, 21, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37,
    38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56};

/*
 * Holds the texts and the preferences dialog as constant tables and hands them to the platform as
 * one object. The string table and the dialog table are each passed as a pointer with a count, and
 * the dialog entry points to its controls in the same way. The object is registered once while the
 * program loads and again whenever EnsurePluginResources runs, with the same address each time.
 * Nothing is copied or built here, so a new text or control needs only a new row, and the counts
 * follow from the array sizes.
 */
#include "resources/module_resources.h"

#include <iterator>

#include "resources/resource_ids.h"

namespace {

// Entries are found by id, so an id must stay unique and keep its meaning, while gaps are
// harmless. Id 131 has no row: it is the id the host asks with, and the options text itself is
// stored under 1. The number words follow the arithmetic in resource_ids.h: 47 is made of 1040 and
// 1007, 15 is 1015 alone, and 300 is 1300. Those words end in a space so that they can be joined
// as they are; the hyphen has none.
constexpr StringResource kStrings[] = {
    {resource_id::kOptionsString, u"Lksp1YnYYnn"},
    {102, u"Lksp_Navigate( url )"},
    {103, u"Lksp_ieQuit"},
    {104, u"XMpl_Evaluate( calcToEvaluate )"},
    {105, u"XMpl_StartScript( filename; scriptname )"},
    {106, u"XMpl_UserFormatNumber( textOrNumber )"},
    {107, u"XMpl_FormatNumber( formatString; textOrNumber )"},
    {108, u"XMpl_NumToWords( number )"},
    {109, u"Lksp_Version"},
    {110, u"Lksp_InputText( FormName ; InputTextName ; Value )"},
    {111, u"Lksp_TextArea( TextAreaName ; Value )"},
    {112, u"Lksp_Button( FormName ; ButtonName )"},
    {113, u"Lksp_Submit( FormName )"},
    {114, u"Lksp_Click( TagName ; itemNumber )"},
    {115, u"Lksp_GetActive"},
    {116, u"Lksp_GetHTML( TagName ; Number )/* 0:outerHTML 1:innerText 2:innerHTML*/"},
    {117, u"Lksp_Boolean( Radio or checkbox name ; item ; Boolean )"},
    {118, u"Lksp_SelectBox( SelectBox name ; item ; Boolean )"},
    {119, u"Lksp_TargetFrame( itemNumber )"},
    {120, u"Lksp_InputTextItem( TagName ; ItemNumber ; Value )"},
    {121, u"Lksp_Setfocus( TagName ; item )"},
    {122, u"Lksp_GetInputTagText( FormName ; InputTagName )"},
    {123,
     u"Lksp_SetHTML( TagName ; ItemNumber ; Value ; Number )/* 0:outerHTML 1:innerText "
     u"2:innerHTML*/"},
    {124,
     u"Lksp_GetHTMLItem( TagName ; ItemNumber ; Number )/* 0:outerHTML 1:innerText "
     u"2:innerHTML*/"},
    {125, u"Lksp_GetImgProp( ItemNumber ; Number )/* 0:src 1:name */"},
    {126, u"Lksp_URLDownloadToFile( URL ; LocalPath )"},
    {127, u"Lksp_ClickByKeyword( TagName ; Keyword )"},
    {resource_id::kPluginName, u"Larkspur"},
    {resource_id::kPluginDescription, u"-"},
    {130, u"Lksp_GetURL"},
    {132, u"Lksp_GetItemNumByKeyword( TagName ; Keyword ; 1 )"},
    // The functions added after the first 28.
    {140, u"Lksp_Count( Selector )"},
    {141,
     u"Lksp_GetBySelector( Selector ; ItemNumber ; Number )/* 0:outerHTML 1:innerText "
     u"2:innerHTML*/"},
    {142, u"Lksp_GetAttribute( Selector ; ItemNumber ; AttributeName )"},
    {143, u"Lksp_ClickSelector( Selector ; ItemNumber )"},
    {144, u"Lksp_SetValue( Selector ; ItemNumber ; Value )"},
    {145, u"Lksp_SelectOption( SelectBox name ; item ; LabelOrValue )"},
    {146, u"Lksp_GetTable( Selector ; ItemNumber )"},
    {147, u"Lksp_WaitFor( Selector ; Seconds { ; State } )"},
    {148, u"Lksp_GetTitle"},
    {149, u"Lksp_Back"},
    {150, u"Lksp_Forward"},
    {151, u"Lksp_Reload"},
    {152, u"Lksp_Windows"},
    {153, u"Lksp_SelectWindow( Position )"},
    {160, u"Lksp_ExecScript( Script )"},
    {161, u"Lksp_Screenshot( LocalPath ; Whole )"},
    {162, u"Lksp_SetFile( FormName ; InputName ; LocalPath )"},
    {163, u"Lksp_Dialog"},
    {170, u"Lksp_SelectFrame( Selector ; ItemNumber )"},
    {171, u"Lksp_GetStatus"},
    {172, u"Lksp_WaitForText( Selector ; Text ; Seconds )"},
    {173, u"Lksp_WaitForScript( Script ; Seconds )"},
    {174, u"Lksp_Type( Selector ; ItemNumber ; Text )"},
    {175, u"Lksp_Press( Selector ; ItemNumber ; Keys )"},
    {176, u"Lksp_Mouse( Selector ; ItemNumber ; Action )"},
    {180, u"Lksp_GetCookies( URL )"},
    {181, u"Lksp_SetCookie( URL ; SetCookieText )"},
    {182, u"Lksp_ClearCookies"},
    {183, u"Lksp_SetCredentials( Address ; User ; Password )"},
    {resource_id::kPreferencesPrompt,
     u"Please enter a formatting string for all text processed by XMpl_UserFormatNumber:"},
    {resource_id::kDefaultPattern, u"1-(###)-###-####"},
    // Units
    {1001, u"One "},
    {1002, u"Two "},
    {1003, u"Three "},
    {1004, u"Four "},
    {1005, u"Five "},
    {1006, u"Six "},
    {1007, u"Seven "},
    {1008, u"Eight "},
    {1009, u"Nine "},
    // Teens
    {1010, u"Ten "},
    {1011, u"Eleven "},
    {1012, u"Twelve "},
    {1013, u"Thirteen "},
    {1014, u"Fourteen "},
    {1015, u"Fifteen "},
    {1016, u"Sixteen "},
    {1017, u"Seventeen "},
    {1018, u"Eighteen "},
    {1019, u"Nineteen "},
    // Tens
    {1020, u"Twenty "},
    {1030, u"Thirty "},
    {1040, u"Forty "},
    {1050, u"Fifty "},
    {1060, u"Sixty "},
    {1070, u"Seventy "},
    {1080, u"Eighty "},
    {1090, u"Ninety "},
    // Hundreds
    {1100, u"One Hundred "},
    {1200, u"Two Hundred "},
    {1300, u"Three Hundred "},
    {1400, u"Four Hundred "},
    {1500, u"Five Hundred "},
    {1600, u"Six Hundred "},
    {1700, u"Seven Hundred "},
    {1800, u"Eight Hundred "},
    {1900, u"Nine Hundred "},
    // Groups and money
    {resource_id::kThousand, u"Thousand "},
    {resource_id::kMillion, u"Million "},
    {resource_id::kBillion, u"Billion "},
    {resource_id::kNoCents, u"No Cents "},
    {resource_id::kCent, u"Cent "},
    {resource_id::kCents, u"Cents "},
    {resource_id::kAnd, u"and "},
    {resource_id::kDollar, u"Dollar "},
    {resource_id::kDollars, u"Dollars "},
    {resource_id::kHyphen, u"-"},
};

// The four numbers after each text are x, y, width and height in dialog units, relative to the
// dialog. OK runs from 137 to 187 and Cancel from 80 to 130, which leaves a gap of 7 between them.
// In a Win32 dialog the Tab key follows the order of the controls, so it goes from the field to OK
// and then to Cancel, although Cancel stands to the left. The prompt repeats string 500 word for
// word, so a change to one belongs in the other too. ES_AUTOHSCROLL lets a pattern grow longer
// than the field is wide.
constexpr DialogControlTemplate kPreferencesControls[] = {
    {resource_id::kPromptControl, DialogControlKind::kStaticText,
     u"Please enter a formatting string for all text processed by XMpl_UserFormatNumber:", 5, 8,
     181, 26, WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT},
    {resource_id::kPatternField, DialogControlKind::kEdit, u"", 5, 41, 181, 14,
     WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
    {IDOK, DialogControlKind::kPushButton, u"OK", 137, 63, 50, 14,
     WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
    {IDCANCEL, DialogControlKind::kPushButton, u"Cancel", 80, 63, 50, 14,
     WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
};

// The font is 8 point; the dialog opens at 50, 50 and measures 194 by 84 units. A control has to
// fit inside that: the buttons end at 63 + 14 = 77, so a further row below them needs a taller
// dialog. The controls array must stay defined above this one, which takes its address and size.
constexpr DialogTemplate kDialogs[] = {
    {resource_id::kPreferencesDialog, u"Larkspur Plugin Preferences", u"MS Sans Serif", 8, 50, 50,
     194, 84, WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, kPreferencesControls,
     std::size(kPreferencesControls)},
};

}  // namespace

// A const object at namespace scope would be private to its source file; the extern declaration in
// the header is what lets other files use this one. Its address is what gets registered, so it
// needs static storage, as do the tables it points to.
const ModuleResources kPluginResources = {kStrings, std::size(kStrings), kDialogs,
                                          std::size(kDialogs)};

namespace {
// Registered at load as well, for programs that reach the resources before the first message.
const bool registered_at_load = RegisterModuleResources(&kPluginResources);
}  // namespace

// Passes the same object as the registration at load and drops the returned value, so a caller
// learns nothing about the outcome.
void EnsurePluginResources() { RegisterModuleResources(&kPluginResources); }

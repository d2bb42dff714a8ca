// The preferences dialog (template 24500): the user edits the pattern of
// XMpl_UserFormatNumber.
#pragma once

#include "platform/system/win32.h"

// Shows the dialog modally, owned by `owner`. True when the user confirmed a pattern, which is
// then in FormatPreference; false when cancelled or when the dialog could not be shown.
bool RunFormatDialog(HWND owner);

// The dialog procedure of template 24500. On OK with an accepted pattern the dialog ends with
// a new[]-allocated array of 260 units that the caller of DialogBoxParamW owns; otherwise it
// ends with 0.
INT_PTR FormatDialogProcedure(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// Puts FormatPreference (at most 259 units) into the pattern field; an empty one leaves the
// field as it is.
void ShowPatternInDialog(HWND dialog);

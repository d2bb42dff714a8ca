#include "utilities/format_dialog.h"

#include <memory>
#include <new>

#include "plugin/format_preference.h"
#include "plugin/handler_guard.h"
#include "plugin/host_calls.h"
#include "plugin/saved_record.h"
#include "resources/resource_ids.h"

namespace {

constexpr uint32_t kDialogPatternUnits = 260;
// Room given to the field's text: 258 units and the zero.
constexpr int kFieldReadCapacity = 259;

void FocusPatternField(HWND dialog) { SetFocus(GetDlgItem(dialog, resource_id::kPatternField)); }

bool HasPlaceholder(const char16_t* units, UINT count) {
  for (UINT i = 0; i < count; ++i) {
    if (units[i] == u'#') return true;
  }
  return false;
}

void ValidatePattern(HWND dialog) {
  char16_t* pattern = new (std::nothrow) char16_t[kDialogPatternUnits];
  if (pattern == nullptr) {
    MessageBeep(MB_OK);
    MessageBeep(MB_OK);
    EndDialog(dialog, 0);
    return;
  }
  pattern[0] = 0;
  const UINT read =
      GetDlgItemTextW(dialog, resource_id::kPatternField, pattern, kFieldReadCapacity);
  if (read >= 1 && read <= kDialogPatternUnits - 1 && HasPlaceholder(pattern, read)) {
    // The caller of the dialog owns the array from here.
    EndDialog(dialog, reinterpret_cast<INT_PTR>(pattern));
    return;
  }
  std::unique_ptr<char16_t[]> refused(pattern);
  MessageBeep(MB_OK);
  ShowPatternInDialog(dialog);
  FocusPatternField(dialog);
}

}  // namespace

void ShowPatternInDialog(HWND dialog) {
  const FMX_Text* preference = FormatPreference();
  uint32_t n = host::Call(FM_Text_GetSize, preference);
  if (n >= kDialogPatternUnits) n = kDialogPatternUnits - 1;
  if (n == 0) return;
  char16_t units[kDialogPatternUnits];
  host::Call(FM_Text_GetUnicode, preference, units, uint32_t{0}, n);
  units[n] = 0;
  SetDlgItemTextW(dialog, resource_id::kPatternField, units);
}

INT_PTR FormatDialogProcedure(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  (void)lparam;
  // The procedure is called back by the dialog manager: a host failure ends the dialog as
  // cancelled instead of unwinding through it.
  try {
    switch (message) {
      case WM_INITDIALOG:
        FocusPatternField(dialog);
        ShowPatternInDialog(dialog);
        return 0;
      case WM_COMMAND:
        // The whole parameter: identifier in the low half, notification 0 in the high half.
        if (wparam == static_cast<WPARAM>(IDOK)) {
          ValidatePattern(dialog);
        } else if (wparam == static_cast<WPARAM>(IDCANCEL)) {
          EndDialog(dialog, 0);
        }
        return 0;
      case WM_CLOSE:
        PostMessageW(dialog, WM_COMMAND, static_cast<WPARAM>(IDCANCEL), 0);
        return 0;
      default:
        return 0;
    }
  } catch (const HostException& e) {
    WriteDebugLine("FormatDialogProcedure", e.what());
    EndDialog(dialog, 0);
    return 0;
  }
}

bool RunFormatDialog(HWND owner) {
  const INT_PTR ended =
      DialogBoxParamW(SavedInstance(), MAKEINTRESOURCEW(resource_id::kPreferencesDialog), owner,
                      FormatDialogProcedure, 0);
  // 0 is a cancel, -1 a dialog that could not be shown.
  if (ended == 0 || ended == -1) return false;
  std::unique_ptr<char16_t[]> pattern(reinterpret_cast<char16_t*>(ended));
  host::Call(FM_Text_AssignUnicode, FormatPreference(),
             static_cast<const FMX_Unichar*>(pattern.get()));
  return true;
}

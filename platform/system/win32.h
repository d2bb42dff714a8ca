// The Windows facilities the plug-in calls, declared under their platform names and contracts:
// the per-user registry, the module's resources, modal dialogs and focus, beeps, the ANSI code
// page, the URL download service, debugger output and sleeping. Linux stand-ins live beside
// this file. Strings of the "W" calls are UTF-16 (char16_t).
#pragma once

#include <cstdint>

#include "platform/com/com_base.h"

using BYTE = uint8_t;
using INT_PTR = intptr_t;
using UINT_PTR = uintptr_t;
using LONG_PTR = intptr_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using WCHAR = char16_t;
using LSTATUS = LONG;
using REGSAM = DWORD;

struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;  // a module: its load address
struct HWND__;
using HWND = HWND__*;
struct HKEY__;
using HKEY = HKEY__*;

// ---- Errors ---------------------------------------------------------------------------------

constexpr LONG ERROR_SUCCESS = 0;
constexpr LONG ERROR_FILE_NOT_FOUND = 2;
constexpr LONG ERROR_ACCESS_DENIED = 5;
constexpr LONG ERROR_INVALID_HANDLE = 6;
constexpr LONG ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr LONG ERROR_INVALID_PARAMETER = 87;
constexpr LONG ERROR_DISK_FULL = 112;
constexpr LONG ERROR_INSUFFICIENT_BUFFER = 122;
constexpr LONG ERROR_MORE_DATA = 234;
constexpr LONG ERROR_NO_UNICODE_TRANSLATION = 1113;

// The calling thread's last error, set by the calls below that say so.
DWORD GetLastError();
void SetLastError(DWORD code);

// ---- Registry (per-user store) --------------------------------------------------------------
// One directory per key under $XDG_CONFIG_HOME/larkspur/registry (default ~/.config/...), one
// file per value holding its type and raw bytes, written atomically, readable by its owner only.

extern const HKEY HKEY_CURRENT_USER;

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;
constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;

// ERROR_FILE_NOT_FOUND when the key does not exist.
LSTATUS RegOpenKeyExW(HKEY parent, const WCHAR* sub_key, DWORD options, REGSAM access,
                      HKEY* result);
// Creates the key (and its parents) or opens it; *disposition tells which (may be null).
LSTATUS RegCreateKeyExW(HKEY parent, const WCHAR* sub_key, DWORD reserved, WCHAR* key_class,
                        DWORD options, REGSAM access, void* security, HKEY* result,
                        DWORD* disposition);
// Reads a value: ERROR_FILE_NOT_FOUND without it; ERROR_MORE_DATA (nothing copied) when the
// stored bytes exceed *size; otherwise copies them and sets *size to their count. `type` and
// `data` may be null.
LSTATUS RegQueryValueExW(HKEY key, const WCHAR* value_name, DWORD* reserved, DWORD* type,
                         BYTE* data, DWORD* size);
// Writes a value whole or not at all: a failed write leaves the stored value as it was.
LSTATUS RegSetValueExW(HKEY key, const WCHAR* value_name, DWORD reserved, DWORD type,
                       const BYTE* data, DWORD size);
LSTATUS RegCloseKey(HKEY key);

// ---- Resources ------------------------------------------------------------------------------

// Copies string-table entry `id` of the module into `buffer`, at most `buffer_size` units
// including the terminating zero, cutting longer text; returns the units copied without the
// zero, 0 for an entry the module lacks (buffer[0] is then 0).
int LoadStringW(HINSTANCE instance, UINT id, WCHAR* buffer, int buffer_size);

// MAKEINTRESOURCE: a resource id in place of a name.
inline const WCHAR* MAKEINTRESOURCEW(UINT id) {
  return reinterpret_cast<const WCHAR*>(static_cast<UINT_PTR>(id));
}

// This module's handle, the value the host puts into the call record's instance field.
HINSTANCE CurrentModuleHandle();

// ---- Windows, dialogs, focus and beeps ------------------------------------------------------

constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_CLOSE = 0x0010;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr UINT MB_OK = 0x0;

inline WORD LOWORD(UINT_PTR v) { return static_cast<WORD>(v & 0xFFFF); }
inline WORD HIWORD(UINT_PTR v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
inline WPARAM MAKEWPARAM(WORD low, WORD high) {
  return static_cast<WPARAM>(low) | (static_cast<WPARAM>(high) << 16);
}

using DLGPROC = INT_PTR (*)(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// Runs the dialog template `template_name` of `instance` modally with `procedure`, sending it
// WM_INITDIALOG (lparam = init_param) first. Returns the value given to EndDialog, or -1 when
// the dialog cannot be shown (no template, no terminal).
INT_PTR DialogBoxParamW(HINSTANCE instance, const WCHAR* template_name, HWND owner,
                        DLGPROC procedure, LPARAM init_param);
BOOL EndDialog(HWND dialog, INT_PTR result);
HWND GetDlgItem(HWND dialog, int control_id);
// Copies the control's text, at most max_count units including the zero; returns the units
// copied without it.
UINT GetDlgItemTextW(HWND dialog, int control_id, WCHAR* buffer, int max_count);
BOOL SetDlgItemTextW(HWND dialog, int control_id, const WCHAR* text);
BOOL PostMessageW(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
HWND GetActiveWindow();
// Returns the window that had the focus before.
HWND SetFocus(HWND window);
BOOL MessageBeep(UINT type);

// ---- The ANSI code page ---------------------------------------------------------------------
// The code page is the one named by LARKSPUR_CODEPAGE (UTF-8 by default).

constexpr UINT CP_ACP = 0;

// Narrow text of the code page to UTF-16. `narrow_length` -1 means up to and including the
// terminating zero. With wide_size 0 returns the units needed. Invalid bytes become U+FFFD.
// 0 on failure, with GetLastError set (ERROR_INSUFFICIENT_BUFFER, ERROR_INVALID_PARAMETER).
int MultiByteToWideChar(UINT code_page, DWORD flags, const char* narrow, int narrow_length,
                        WCHAR* wide, int wide_size);
// UTF-16 to narrow text of the code page; characters it lacks become `default_char` ("?" when
// null) and set *used_default. `wide_length` -1 includes the terminating zero. With
// narrow_size 0 returns the bytes needed. Never cuts inside a character.
int WideCharToMultiByte(UINT code_page, DWORD flags, const WCHAR* wide, int wide_length,
                        char* narrow, int narrow_size, const char* default_char,
                        BOOL* used_default);

// ---- URL download, debugger output, sleeping -------------------------------------------------

// Saves the resource at `url` (http, https, ftp, file) into `file_name`, whole or not at all:
// the data is written beside the target and renamed on success; an existing file survives a
// failed download. Blocks for the transfer. S_OK on success, a failure status otherwise.
HRESULT URLDownloadToFileA(IUnknown* caller, const char* url, const char* file_name, DWORD reserved,
                           void* status_callback);

// Appends the text to the debug sink (LARKSPUR_DEBUG_LOG: a file, "-" for standard error,
// discarded when unset).
void OutputDebugStringA(const char* text);

void Sleep(DWORD milliseconds);

// The module's resources as data compiled into the module: a string table and dialog templates.
// The plug-in defines one ModuleResources object (resources/) and registers it; LoadStringW and
// DialogBoxParamW of win32.h find it through the instance handle, which is the load address of
// the module that holds the object (what CurrentModuleHandle() answers inside that module).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/system/win32.h"

struct StringResource {
  UINT id;
  const WCHAR* text;  // zero-terminated UTF-16
};

enum class DialogControlKind { kStaticText, kEdit, kPushButton };

// Window style bits the dialog manager reads; the rest are kept as data.
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD DS_MODALFRAME = 0x00000080;
constexpr DWORD ES_AUTOHSCROLL = 0x00000080;
constexpr DWORD SS_LEFT = 0x00000000;
constexpr DWORD BS_PUSHBUTTON = 0x00000000;
constexpr DWORD BS_DEFPUSHBUTTON = 0x00000001;

struct DialogControlTemplate {
  int id;
  DialogControlKind kind;
  const WCHAR* text;
  int16_t x, y, width, height;  // dialog units
  DWORD style;
};

struct DialogTemplate {
  UINT id;
  const WCHAR* title;
  const WCHAR* font_name;
  int16_t font_points;
  int16_t x, y, width, height;  // dialog units
  DWORD style;
  const DialogControlTemplate* controls;  // in tab order
  size_t control_count;
};

struct ModuleResources {
  const StringResource* strings;
  size_t string_count;
  const DialogTemplate* dialogs;
  size_t dialog_count;
};

// Makes `resources` the resources of the module that holds the object. Idempotent; returns
// true so it can initialise a static.
bool RegisterModuleResources(const ModuleResources* resources);

// The resources of the module `instance`, or null when none were registered for it.
const ModuleResources* FindModuleResources(HINSTANCE instance);
// The entry or template `id` of `resources`, or null.
const StringResource* FindStringResource(const ModuleResources* resources, UINT id);
const DialogTemplate* FindDialogTemplate(const ModuleResources* resources, UINT id);

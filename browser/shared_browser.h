// The one browser window the plug-in drives, and the frame choice that element functions follow.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/com/browser_interfaces.h"
#include "platform/com/com_ptr.h"
#include "plugin/argument_conversion.h"

// The module-wide reference to the automated window, or empty. Set by Lksp_Navigate and
// Lksp_GetActive, emptied by Lksp_ieQuit; released (never closed) when the library unloads.
ComPtr<IWebBrowser2>& SharedBrowser();

// Creates a window through the class registry ("InternetExplorer.Application") into
// SharedBrowser. On failure SharedBrowser stays empty and the status comes back.
HRESULT CreateSharedBrowser();

// The engine's list of its open windows (the shell window list), made through the class
// registry. The status comes back; *windows stays empty on failure.
HRESULT CreateShellWindows(ComPtr<IShellWindows>* windows);

// The module-wide frame choice: empty for the window's own document, otherwise the decimal
// position of a first-level frame. Written by Lksp_TargetFrame, emptied by Lksp_Navigate.
ArgumentBuffer& FrameSelector();

// The frames chosen inside the first-level frame with Lksp_SelectFrame, outermost first: each a
// 0-based position among the frames of the document chosen before it. Emptied wherever
// FrameSelector is written.
std::vector<int32_t>& NestedFrames();

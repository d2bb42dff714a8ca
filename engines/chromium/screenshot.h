// Lksp_Screenshot on the Chromium engine: a PNG (a JPEG when the file's name ends in .jpg or
// .jpeg) of the page's viewport, or of the whole page, as
// the browser draws it (Page.captureScreenshot), written whole in place of the target file.
// https://chromedevtools.github.io/devtools-protocol/tot/Page/#method-captureScreenshot
#pragma once

#include <memory>
#include <string>

#include "platform/com/com_base.h"

namespace engines::chromium {

class PageSession;

// IWebBrowser2::SaveScreenshot: the picture goes to a file beside `path` that takes its place
// once it is whole, so an existing file is replaced whole or kept. S_OK, or: E_ACCESSDENIED for
// a folder that may not be written or a path that is no regular file, the Win32 status of
// another failure to write (a missing folder, a full disk), E_ABORT when the browser did not
// draw within LARKSPUR_WAIT_LIMIT, E_FAIL when it could not, RPC_E_DISCONNECTED when the page is
// gone.
HRESULT SavePagePicture(const std::shared_ptr<PageSession>& page, const std::string& path,
                        bool whole_page);

// The status of a failed write of a file, from its errno.
HRESULT StatusOfWriteError(int error);

}  // namespace engines::chromium

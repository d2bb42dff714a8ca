// Lksp_ExecScript on the Chromium engine: the user's script runs in the page's own world of a
// frame's document (where the page's script runs and sees it), not in the engine's isolated
// world of helpers. Runtime.evaluate there gives its completion value, a returned promise
// awaited; the value becomes text in the page (String() or JSON.stringify).
// https://chromedevtools.github.io/devtools-protocol/tot/Runtime/#method-evaluate
#pragma once

#include <memory>
#include <string>

#include "engines/chromium/json_text.h"
#include "platform/com/com_base.h"

namespace engines::chromium {

class PageSession;

// Runs `code` in the page world of the document frame `frame_id` of `page` shows now, as
// IHTMLWindow2::execScript promises: S_OK and the value as VT_BSTR (VT_EMPTY for null and
// undefined); DISP_E_EXCEPTION with the message as VT_BSTR when it throws; E_ABORT when it has
// not ended within LARKSPUR_WAIT_LIMIT (a running script is stopped then); RPC_E_DISCONNECTED
// when the page or the frame is gone.
HRESULT RunUserScript(const std::shared_ptr<PageSession>& page, const std::string& frame_id,
                      const std::string& code, VARIANT* result);

// What a thrown value says, from the protocol's exceptionDetails: an error's name and message
// (its stack left out), a thrown string as it is, anything else as the protocol describes it.
std::string ExceptionMessage(const Json& details);

}  // namespace engines::chromium

// The dialogs a page opens (alert, confirm, prompt, the leave-page question), answered as
// LARKSPUR_DIALOGS says.
#include <algorithm>

#include "engines/chromium/authentication.h"
#include "engines/chromium/browser_connection.h"
#include "engines/chromium/document_state.h"
#include "engines/chromium/page_script.h"
#include "engines/chromium/page_session.h"
#include "engines/chromium/protocol_fields.h"
#include "platform/system/settings.h"
#include "platform/system/win32.h"

namespace engines::chromium {

void PageSession::AnswerDialog(const Event& event) {
  const std::string type = Text(event.params, "type");
  const std::string prompt = Text(event.params, "defaultPrompt");
  const bool accept = settings::AcceptDialogs();
  DebugLine("answered the " + type + " dialog of " + Text(event.params, "url") + " (\"" +
            Text(event.params, "message") + "\") with " + (accept ? "OK" : "Cancel"));
  // An accepted prompt is given its default text.
  Json answer = {{"accept", accept}};
  if (type == "prompt" && accept) answer["promptText"] = prompt;
  last_dialog_ = {type, Text(event.params, "message"),
                  !accept            ? "dismissed"
                  : type == "prompt" ? "accepted: " + prompt
                                     : "accepted"};
  browser_->client().Post("Page.handleJavaScriptDialog", answer, event.session_id);
}

}  // namespace engines::chromium

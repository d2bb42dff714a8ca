// A page's session history: back, forward and reload.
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

HRESULT PageSession::GoInHistory(int step) {
  if (!alive()) return RPC_E_DISCONNECTED;
  CallResult history = browser_->client().Call("Page.getNavigationHistory", Json::object(),
                                               session_id_, CommandTimeout());
  if (!history.ok())
    return history.status == CallStatus::kDisconnected ? RPC_E_DISCONNECTED : E_FAIL;
  const Json& entries = Member(history.result, "entries");
  const std::optional<int64_t> current = Integer(history.result, "currentIndex");
  if (!entries.is_array() || !current)
    return Malformed("Page.getNavigationHistory", "entries and currentIndex");
  const int64_t wanted = *current + step;
  if (wanted < 0 || wanted >= static_cast<int64_t>(entries.size())) return S_FALSE;
  const std::optional<int64_t> entry = Integer(entries[static_cast<size_t>(wanted)], "id");
  if (!entry) return Malformed("Page.getNavigationHistory", "entries[].id");
  // The blank page a new window starts with is no page of its history.
  if (wanted == 0 && step < 0 && Text(entries[0], "url") == "about:blank") return S_FALSE;
  ExpectLoad();
  // A history entry comes back from the back-forward cache or the HTTP cache; a POST's answer
  // that is in neither shows an error page rather than being posted again.
  browser_->client().Post("Page.navigateToHistoryEntry", {{"entryId", *entry}}, session_id_,
                          LoadAnswered());
  return S_OK;
}

HRESULT PageSession::Reload() {
  if (!alive()) return RPC_E_DISCONNECTED;
  // The answer to a form is shown again from the history (the cache) rather than reloaded,
  // which would send the form again.
  CallResult history = browser_->client().Call("Page.getNavigationHistory", Json::object(),
                                               session_id_, CommandTimeout());
  if (!history.ok())
    return history.status == CallStatus::kDisconnected ? RPC_E_DISCONNECTED : E_FAIL;
  const Json& entries = Member(history.result, "entries");
  const int64_t current = Integer(history.result, "currentIndex").value_or(-1);
  const bool form_answer =
      entries.is_array() && current >= 0 && current < static_cast<int64_t>(entries.size()) &&
      Text(entries[static_cast<size_t>(current)], "transitionType") == "form_submit";
  if (form_answer) return S_OK;  // it stays as it was shown
  ExpectLoad();
  browser_->client().Post("Page.reload", Json::object(), session_id_, LoadAnswered());
  return S_OK;
}

}  // namespace engines::chromium

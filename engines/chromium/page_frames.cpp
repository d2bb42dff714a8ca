// A page's frames: their documents, their script worlds, and frames of other sites as
// sessions of their own.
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

// Gives a pointer to the stored entry, not a copy: it shows later changes and must not be used
// once the frame is erased. An unknown id gives null.
const FrameInfo* PageSession::Frame(const std::string& frame_id) const {
  auto found = frames_.find(frame_id);
  return found == frames_.end() ? nullptr : &found->second;
}

// Finds or makes the one DocumentState for a frame's current script world. The map is keyed by
// session and world, so repeated calls return the same object until that world goes away. On
// failure the result is null and `status` tells a lost connection, an unknown frame and a refused
// command apart.
std::shared_ptr<DocumentState> PageSession::Document(const std::string& frame_id, HRESULT* status) {
  *status = S_OK;
  // Waiting events are taken in before the lookup, since they may add or remove frames or end the
  // page; that is why alive() is asked after both waits.
  Pump();
  AwaitFirstState();
  if (!alive()) {
    *status = RPC_E_DISCONNECTED;
    return nullptr;
  }
  auto found = frames_.find(frame_id);
  if (found == frames_.end()) {
    *status = E_INVALIDARG;
    return nullptr;
  }
  FrameInfo& frame = found->second;
  auto known = documents_.find({frame.session_id, frame.world});
  if (known != documents_.end() && !known->second->alive()) {
    // The browser said the document went away (before its events told): find the frame's
    // document anew.
    documents_.erase(known);
    // World 0 means that none is known, which sends the code into the next branch to make one.
    frame.world = 0;
  }
  if (frame.world == 0) {
    // The document came before the engine's script (a page that was open already): make the
    // helpers' world in it now.
    CallResult world = browser_->client().Call("Page.createIsolatedWorld",
                                               {{"frameId", frame_id}, {"worldName", kWorldName}},
                                               frame.session_id, CommandTimeout());
    if (!world.ok()) {
      *status = world.status == CallStatus::kDisconnected ? RPC_E_DISCONNECTED : E_FAIL;
      return nullptr;
    }
    // An id of 0 is refused like a missing one, because 0 already stands for "no world" here and
    // for "all worlds" in ForgetWorld.
    const std::optional<int64_t> context = Integer(world.result, "executionContextId");
    if (!context || *context == 0) {
      *status = Malformed("Page.createIsolatedWorld", "executionContextId");
      return nullptr;
    }
    frame.world = *context;
  }
  const auto key = std::make_pair(frame.session_id, frame.world);
  // On a miss the index operator inserts an empty pointer, which tests false; the assignment below
  // then fills that same entry.
  if (std::shared_ptr<DocumentState> shown = documents_[key]) return shown;
  auto made =
      std::make_shared<DocumentState>(shared_from_this(), frame.session_id, frame_id, frame.world);
  documents_[key] = made;
  return made;
}

// Drops one script world of a session, or all of them when `context` is 0. With context 7, a frame
// whose world is 7 and page_world is 9 loses only the first. The frame entries stay, so their
// addresses and names outlive the worlds.
void PageSession::ForgetWorld(const std::string& session_id, int64_t context) {
  for (auto& [id, frame] : frames_) {
    if (frame.session_id != session_id) continue;
    if (context == 0 || frame.world == context) frame.world = 0;
    if (context == 0 || frame.page_world == context) frame.page_world = 0;
  }
  for (auto it = documents_.begin(); it != documents_.end();) {
    if (it->first.first == session_id && (context == 0 || it->first.second == context)) {
      // Marked before it is erased, because callers may still hold the shared pointer and must
      // find the document dead.
      it->second->MarkGone();
      it = documents_.erase(it);
    } else {
      ++it;
    }
  }
}

void PageSession::OnRuntimeEvent(const Event& event) {
  const std::string& method = event.method;
  const Json& params = event.params;
  if (method == "Runtime.executionContextCreated") {
    const Json& context = Member(params, "context");
    // The page's own world (where Lksp_ExecScript runs) is its frame's default context.
    const Json& aux = Member(context, "auxData");
    const bool page_world = Flag(aux, "isDefault");
    // Worlds that are neither the page's own nor the engine's are passed over, so they cannot
    // replace an id kept here.
    if (!page_world && Text(context, "name") != kWorldName) return;
    const std::string frame = Text(aux, "frameId");
    const std::optional<int64_t> id = Integer(context, "id");
    if (frame.empty() || !id) return;
    auto found = frames_.find(frame);
    // A context can be announced for a frame that has no entry yet; a minimal one keeps its id,
    // and SetNavigated or the attach event fills in the rest.
    if (found == frames_.end()) {
      FrameInfo info;
      info.id = frame;
      info.session_id = event.session_id;
      found = frames_.emplace(frame, info).first;
    }
    (page_world ? found->second.page_world : found->second.world) = *id;
  } else if (method == "Runtime.executionContextDestroyed") {
    const std::optional<int64_t> id = Integer(params, "executionContextId");
    // Zero must not get through here: ForgetWorld would take it as an order to drop every world of
    // the session.
    if (id && *id != 0) ForgetWorld(event.session_id, *id);
  } else if (method == "Runtime.executionContextsCleared") {
    ForgetWorld(event.session_id, 0);
  } else if (method == "Runtime.bindingCalled") {
    if (Text(params, "name") != kMutationBinding) return;
    // A missing context id becomes 0, a key under which Document stores nothing, so such a report
    // finds no document.
    auto found =
        documents_.find({event.session_id, Integer(params, "executionContextId").value_or(0)});
    if (found == documents_.end()) return;
    try {
      // std::stoll throws when the payload is no number or is out of range; the report is then
      // dropped and the counter stays as it was.
      found->second->ObserveGeneration(std::stoll(Text(params, "payload")));
    } catch (const std::exception&) {
    }
  }
}

// Takes over a target that was attached on its own. `event.session_id` is the parent session that
// reported it, while `sessionId` in the parameters is the new one.
void PageSession::OnFrameAttached(const Event& event) {
  const std::string session = Text(event.params, "sessionId");
  const Json& target = Member(event.params, "targetInfo");
  if (session.empty()) return;
  const std::string frame = Text(target, "targetId");
  if (Text(target, "type") != "iframe" || frame.empty()) {
    // A worker (or anything else): it runs on, and the engine lets go of it.
    DevToolsClient* client = &browser_->client();
    const std::string parent = event.session_id;
    // The worker is resumed first and detached in the reply, so it is not left paused. The detach
    // goes to the parent session, and the handler captures the client and the ids rather than this
    // page.
    client->Post("Runtime.runIfWaitingForDebugger", Json::object(), session,
                 [client, parent, session](const CallResult&) {
                   client->Post("Target.detachFromTarget", {{"sessionId", session}}, parent);
                 });
    return;
  }
  // The session is registered and routed before any command is sent to it, so that the events
  // which the set-up brings about reach this page.
  frame_sessions_.insert(session);
  browser_->RouteSession(session, shared_from_this());
  FrameInfo& info = frames_[frame];
  info.id = frame;
  info.session_id = session;
  // The world known so far belonged to the frame's former session, and its id means nothing in the
  // new one.
  info.world = 0;
  StartFrameSession(session);
}

// The order matters: the frame is held at its start, and the helper script and binding must be
// requested before it is let run.
void PageSession::StartFrameSession(const std::string& session_id) {
  DevToolsClient& client = browser_->client();
  PostSessionSetUp(client, session_id);
  client.Post("Runtime.runIfWaitingForDebugger", Json::object(), session_id);
}

}  // namespace engines::chromium

#include "engines/chromium/document_state.h"

#include <algorithm>

#include "engines/chromium/browser_connection.h"
#include "engines/chromium/element.h"
#include "engines/chromium/page_script.h"
#include "engines/chromium/page_session.h"
#include "engines/chromium/protocol_fields.h"
#include "platform/com/browser_interfaces.h"
#include "platform/system/win32.h"

namespace engines::chromium {
namespace {

// A run of elements read at once starts at this many and grows four times each time a reader
// goes on where the last run ended, up to the whole collection; one answer holds at most
// kTextBudget characters (always at least one element).
constexpr size_t kFirstRun = 256;
constexpr size_t kTextBudget = 8 << 20;

// Messages the browser answers with when the document went away under a call.
bool MeansDocumentGone(const std::string& message) {
  return message.find("Cannot find context") != std::string::npos ||
         message.find("context was destroyed") != std::string::npos ||
         message.find("Inspected target navigated or closed") != std::string::npos ||
         message.find("No frame") != std::string::npos;
}

const char* PropertyName(TextProperty property) {
  switch (property) {
    case TextProperty::kOuterHtml:
      return "outerHTML";
    case TextProperty::kInnerHtml:
      return "innerHTML";
    case TextProperty::kInnerText:
      return "innerText";
  }
  return "outerHTML";
}

}  // namespace

ElementKind KindFromLetter(char letter) {
  switch (letter) {
    case 'i':
    case 'b':
    case 'o':
    case 'B':
    case 't':
    case 's':
    case 'm':
    case 'f':
    case 'p':
    case 'T':
    case 'r':
    case 'c':
      return static_cast<ElementKind>(letter);
    default:
      return ElementKind::kOther;
  }
}

Snapshot::~Snapshot() {
  if (std::shared_ptr<DocumentState> owner = document.lock())
    for (int64_t handle : handles) owner->Release(handle);
}

DocumentState::DocumentState(std::shared_ptr<PageSession> page, std::string session_id,
                             std::string frame_id, int64_t context)
    : page_(std::move(page)),
      session_id_(std::move(session_id)),
      frame_id_(std::move(frame_id)),
      context_(context) {}

DocumentState::~DocumentState() {
  // What the snapshots hold is released with them; the document is going anyway.
  snapshots_.clear();
}

bool DocumentState::alive() const { return !gone_ && page_->alive(); }

HRESULT DocumentState::Check() {
  page_->Pump();
  return alive() ? S_OK : RPC_E_DISCONNECTED;
}

void DocumentState::ObserveGeneration(int64_t generation) {
  if (generation == generation_) return;
  generation_ = generation;
  // The page changed: nothing read before stands. Snapshots still held by collections stay with
  // them, marked by their older generation.
  snapshots_.clear();
  kept_queries_.clear();
  texts_.clear();
  frames_.clear();
  next_run_start_ = SIZE_MAX;
}

void DocumentState::ForgetWhatWasRead() {
  generation_ = -1;  // no answer carries it: the next one is news
  snapshots_.clear();
  kept_queries_.clear();
  texts_.clear();
  next_run_start_ = SIZE_MAX;
}

HRESULT DocumentState::StatusOfError(const std::string& message, Mode mode) {
  if (MeansDocumentGone(message) || !alive()) {
    gone_ = gone_ || MeansDocumentGone(message);
    // An action that took the document away did what it was asked to.
    return mode == Mode::kAction ? S_OK : RPC_E_DISCONNECTED;
  }
  OutputDebugStringA(("Larkspur: chromium: a page helper failed: " + message + "\n").c_str());
  return E_FAIL;
}

HRESULT DocumentState::Call(std::string_view op, Json arguments, Json* value, Mode mode) {
  *value = Json();
  if (!alive()) return RPC_E_DISCONNECTED;
  Browser* browser = page_->browser();
  FlushReleases();
  Json parameters = {
      {"functionDeclaration", kCallHelper},
      {"executionContextId", context_},
      {"arguments", Json::array({{{"value", op}}, {{"value", std::move(arguments)}}})},
      {"returnByValue", true},
      {"awaitPromise", true}};
  if (mode == Mode::kAction) parameters["userGesture"] = true;
  for (int attempt = 0; attempt < 2; ++attempt) {
    CallResult reply =
        browser->client().Call("Runtime.callFunctionOn", parameters, session_id_, CommandTimeout());
    switch (reply.status) {
      case CallStatus::kDisconnected:
        return RPC_E_DISCONNECTED;
      case CallStatus::kTimeout:
        // A page stuck in its own script: stop it, so that the next call has a chance.
        browser->client().Post("Runtime.terminateExecution", Json::object(), session_id_);
        OutputDebugStringA("Larkspur: chromium: the page did not answer in time\n");
        return HRESULT_FROM_WIN32(1460);  // ERROR_TIMEOUT
      case CallStatus::kError:
        return StatusOfError(reply.error_message, mode);
      case CallStatus::kOk:
        break;
    }
    if (reply.result.contains("exceptionDetails")) {
      const Json& details = Member(reply.result, "exceptionDetails");
      std::string text = Text(details, "text").empty() ? "exception" : Text(details, "text");
      if (Member(details, "exception").is_object())
        text += ": " + Text(Member(details, "exception"), "description");
      return StatusOfError(text, mode);
    }
    if (!Member(reply.result, "result").is_object())
      return Malformed("Runtime.callFunctionOn", "result");
    Json answer = Member(Member(reply.result, "result"), "value");
    if (answer.is_object() && answer.contains("missing") && attempt == 0) {
      // A document the engine's script did not reach (it was there before the engine came).
      CallResult installed = browser->client().Call(
          "Runtime.evaluate", {{"expression", kPageScript}, {"contextId", context_}}, session_id_,
          CommandTimeout());
      if (!installed.ok()) return StatusOfError(installed.error_message, mode);
      continue;
    }
    if (answer.is_object()) {
      auto generation = answer.find("g");
      if (generation != answer.end() && generation->is_number_integer())
        ObserveGeneration(generation->get<int64_t>());
      auto error = answer.find("error");
      if (error != answer.end()) {
        // As querySelector throws it for a selector that does not parse.
        if (*error == "SyntaxError") return E_SELECTOR_SYNTAX;
        return E_INVALIDARG;
      }
    }
    *value = std::move(answer);
    return S_OK;
  }
  return E_FAIL;
}

HRESULT DocumentState::ObjectOf(int64_t handle, std::string* object_id) {
  object_id->clear();
  if (!alive()) return RPC_E_DISCONNECTED;
  FlushReleases();
  CallResult reply = page_->browser()->client().Call(
      "Runtime.callFunctionOn",
      {{"functionDeclaration", kCallHelper},
       {"executionContextId", context_},
       {"arguments", Json::array({{{"value", "element"}}, {{"value", Json::array({handle})}}})},
       {"objectGroup", kWorldName}},
      session_id_, CommandTimeout());
  if (!reply.ok()) {
    return reply.status == CallStatus::kError ? StatusOfError(reply.error_message, Mode::kRead)
                                              : RPC_E_DISCONNECTED;
  }
  if (reply.result.contains("exceptionDetails")) return E_FAIL;
  *object_id = Text(Member(reply.result, "result"), "objectId");
  return object_id->empty() ? Malformed("Runtime.callFunctionOn", "result.objectId") : S_OK;
}

std::string DocumentState::KnownFrameOf(int64_t handle) const {
  auto known = frames_.find(handle);
  return known == frames_.end() ? std::string() : known->second;
}

void DocumentState::RememberFrameOf(int64_t handle, std::string frame_id) {
  frames_[handle] = std::move(frame_id);
}

void DocumentState::ReleaseObject(const std::string& object_id) {
  if (alive())
    page_->browser()->client().Post("Runtime.releaseObject", {{"objectId", object_id}},
                                    session_id_);
}

HRESULT DocumentState::Collect(const CollectionKey& key, std::shared_ptr<Snapshot>* snapshot) {
  snapshot->reset();
  HRESULT status = Check();
  if (FAILED(status)) return status;
  auto cached = snapshots_.find(key);
  if (cached != snapshots_.end() && cached->second->generation == generation_) {
    *snapshot = cached->second;
    return S_OK;
  }
  // Small collections bring their names along: they are the ones looked up by name.
  const bool with_names = key.what == "forms" || key.what == "controls" || key.what == "frames";
  Json answer;
  // What a selector finds: by CSS, by XPath or by text.
  const bool query = key.what == "query" || key.what == "xpath" || key.what == "text";
  status = query
               ? Call(key.what, Json::array({key.root, key.text, true}), &answer)
               : Call("collect", Json::array({key.what, key.text, key.root, with_names}), &answer);
  if (FAILED(status)) return status;
  auto made = std::make_shared<Snapshot>();
  made->document = weak_from_this();
  made->generation = generation_;
  if (!ReadMembers(answer, &made->handles, &made->kinds))
    return Malformed("Runtime.callFunctionOn (" + key.what + ")", "h and k");
  if (with_names && !ReadNames(answer, made->handles.size(), &made->ids, &made->names))
    return Malformed("Runtime.callFunctionOn (" + key.what + ")", "n");
  made->has_names = with_names;
  for (int64_t handle : made->handles) Retain(handle);
  if (query && !snapshots_.count(key)) {
    // Selectors are as many as a script can make up (one per loop pass, say): only the last few
    // queries are kept, so that the answers of them all do not pile up until the page changes.
    kept_queries_.push_back(key);
    if (kept_queries_.size() > kKeptQueries) {
      snapshots_.erase(kept_queries_.front());
      kept_queries_.pop_front();
    }
  }
  snapshots_[key] = made;
  *snapshot = std::move(made);
  return S_OK;
}

HRESULT DocumentState::EnsureNames(const std::shared_ptr<Snapshot>& snapshot) {
  if (snapshot->has_names) return S_OK;
  Json answer;
  HRESULT status = Call("names", Json::array({snapshot->handles}), &answer);
  if (FAILED(status)) return status;
  if (!ReadNames(answer, snapshot->handles.size(), &snapshot->ids, &snapshot->names))
    return Malformed("Runtime.callFunctionOn (names)", "n");
  snapshot->has_names = true;
  return S_OK;
}

HRESULT DocumentState::ReadText(TextProperty property, int64_t handle, const Origin& origin,
                                std::u16string* text) {
  text->clear();
  HRESULT status = Check();
  if (FAILED(status)) return status;
  const int slot = static_cast<int>(property);
  auto cached = texts_.find(handle);
  if (cached != texts_.end() && cached->second.by_property[slot]) {
    *text = *cached->second.by_property[slot];
    return S_OK;
  }
  // The run: this element and those after it in the collection it was found in, when that
  // collection still stands.
  std::vector<int64_t> run = {handle};
  std::shared_ptr<Snapshot> snapshot = origin.snapshot.lock();
  if (snapshot && snapshot->generation == generation_ && origin.index < snapshot->handles.size() &&
      snapshot->handles[origin.index] == handle) {
    run_length_ =
        origin.index == next_run_start_ ? std::min(run_length_ * 4, size_t{1} << 20) : kFirstRun;
    const size_t end = std::min(snapshot->handles.size(), origin.index + run_length_);
    run.assign(snapshot->handles.begin() + static_cast<std::ptrdiff_t>(origin.index),
               snapshot->handles.begin() + static_cast<std::ptrdiff_t>(end));
  }
  Json answer;
  status = Call("read", Json::array({PropertyName(property), run, kTextBudget}), &answer);
  if (FAILED(status)) return status;
  const Json& values = Member(answer, "v");
  if (!values.is_array() || values.empty() || values.size() > run.size())
    return Malformed("Runtime.callFunctionOn (read)", "v");
  for (const Json& value : values)
    if (!value.is_string()) return Malformed("Runtime.callFunctionOn (read)", "v");
  for (size_t i = 0; i < values.size(); ++i)
    texts_[run[i]].by_property[slot] = Utf16FromWtf8(values[i].get_ref<const std::string&>());
  if (run.size() > 1) next_run_start_ = origin.index + values.size();
  *text = *texts_[handle].by_property[slot];
  return S_OK;
}

Element* DocumentState::ElementFor(int64_t handle, ElementKind kind) {
  auto found = elements_.find(handle);
  if (found != elements_.end()) {
    found->second->SetKind(kind);
    found->second->AddRef();
    return found->second;
  }
  Element* element = new Element(shared_from_this(), handle, kind);
  elements_[handle] = element;
  Retain(handle);
  return element;
}

void DocumentState::ForgetElement(int64_t handle) {
  elements_.erase(handle);
  Release(handle);
}

void DocumentState::Retain(int64_t handle) {
  if (handle == 0) return;
  ++held_[handle];
  to_release_.erase(handle);
}

void DocumentState::Release(int64_t handle) {
  auto found = held_.find(handle);
  if (found == held_.end()) return;
  if (--found->second > 0) return;
  held_.erase(found);
  to_release_.insert(handle);
}

void DocumentState::FlushReleases() {
  if (to_release_.empty() || !alive()) return;
  Json handles = std::vector<int64_t>(to_release_.begin(), to_release_.end());
  to_release_.clear();
  page_->browser()->client().Post(
      "Runtime.callFunctionOn",
      {{"functionDeclaration", kCallHelper},
       {"executionContextId", context_},
       {"arguments", Json::array({{{"value", "release"}}, {{"value", Json::array({handles})}}})},
       {"returnByValue", true}},
      session_id_);
}

}  // namespace engines::chromium

#include "engines/chromium/user_script.h"

#include "engines/chromium/browser_connection.h"
#include "engines/chromium/com_text.h"
#include "engines/chromium/page_session.h"
#include "engines/chromium/protocol_fields.h"
#include "platform/system/win32.h"

namespace chromium {
namespace {

// The objects a run leaves in the page, released together once its value has been read.
constexpr const char* kObjectGroup = "larkspur-user-script";

// A value of the page as text, made in the page: a number, bigint or symbol as String() prints
// it, an object as JSON.stringify does (String() for one JSON has no text for, a function); null
// and undefined have none. (A string or a boolean is read from the protocol's answer itself.)
constexpr const char* kValueAsText = R"js(function (v) {
  if (v === null || v === undefined) return null;
  if (typeof v !== 'object' && typeof v !== 'function') return String(v);
  const json = JSON.stringify(v);
  return json === undefined ? String(v) : json;
})js";

void DebugLine(const std::string& line) {
  OutputDebugStringA(("Larkspur: chromium: " + line + "\n").c_str());
}

// Messages with which the browser says the document went away under a command.
bool MeansDocumentGone(const std::string& message) {
  return message.find("Cannot find context") != std::string::npos ||
         message.find("context was destroyed") != std::string::npos ||
         message.find("Inspected target navigated or closed") != std::string::npos;
}

HRESULT ReturnValueText(const std::string& wtf8, VARIANT* result) {
  BSTR text = nullptr;
  HRESULT status = ReturnWtf8(wtf8, &text);
  if (FAILED(status)) return status;
  result->vt = VT_BSTR;
  result->bstrVal = text;
  return S_OK;
}

// The text of a value of the page: `value` a RemoteObject that is neither null nor undefined.
// S_FALSE and no text when the page could not give one.
HRESULT TextInPage(DevToolsClient& client, const std::string& session_id, int64_t context,
                   const Json& value, std::string* text, Json* thrown) {
  Json argument = Json::object();
  if (!Member(value, "objectId").is_null())
    argument["objectId"] = Member(value, "objectId");
  else if (!Member(value, "unserializableValue").is_null())
    argument["unserializableValue"] = Member(value, "unserializableValue");
  else
    argument["value"] = Member(value, "value");
  CallResult converted = client.Call("Runtime.callFunctionOn",
                                     {{"functionDeclaration", kValueAsText},
                                      {"executionContextId", context},
                                      {"arguments", Json::array({argument})},
                                      {"objectGroup", kObjectGroup},
                                      {"returnByValue", true}},
                                     session_id, CommandTimeout());
  if (converted.status == CallStatus::kDisconnected) return RPC_E_DISCONNECTED;
  if (!converted.ok()) {
    DebugLine("the script's value could not be read: " + converted.error_message);
    return S_FALSE;
  }
  if (converted.result.contains("exceptionDetails")) {
    *thrown = Member(converted.result, "exceptionDetails");
    return S_FALSE;
  }
  const Json& answer = Member(converted.result, "result");
  if (Text(answer, "type") != "string") return S_FALSE;
  *text = Text(answer, "value");
  return S_OK;
}

// A thrown value: its message, for an object that is no error its JSON.
HRESULT Thrown(DevToolsClient& client, const std::string& session_id, int64_t context,
               const Json& details, VARIANT* result) {
  std::string message = ExceptionMessage(details);
  auto exception = details.find("exception");
  if (exception != details.end() && exception->is_object() &&
      Text(*exception, "type") == "object" && Text(*exception, "subtype") != "error" &&
      Text(*exception, "subtype") != "null") {
    std::string json;
    Json ignored;
    if (TextInPage(client, session_id, context, *exception, &json, &ignored) == S_OK)
      message = json;
  }
  HRESULT status = ReturnValueText(message, result);
  return FAILED(status) ? status : DISP_E_EXCEPTION;
}

// The page world of the frame's present document, waited for while the document is on its way.
int64_t PageWorld(const std::shared_ptr<PageSession>& page, const std::string& frame_id,
                  std::string* session_id) {
  auto known = [&] {
    const FrameInfo* frame = page->Frame(frame_id);
    return frame != nullptr && frame->page_world != 0;
  };
  page->Pump();
  if (!known()) {
    page->browser()->client().WaitUntil(
        [&] { return !page->alive() || !page->Frame(frame_id) || known(); },
        Clock::now() + CommandTimeout());
  }
  if (!page->alive() || !known()) return 0;
  const FrameInfo* frame = page->Frame(frame_id);
  *session_id = frame->session_id;
  return frame->page_world;
}

// The value of a run as the interface gives it.
HRESULT ValueOf(DevToolsClient& client, const std::string& session_id, int64_t context,
                const Json& value, VARIANT* result) {
  const std::string type = Text(value, "type");
  if (type == "undefined" || Text(value, "subtype") == "null") return S_OK;
  if (type == "string") return ReturnValueText(Text(value, "value"), result);
  if (type == "boolean") return ReturnValueText(Flag(value, "value") ? "true" : "false", result);
  // Anything else is turned into text where it lives (a cycle makes JSON.stringify throw).
  std::string text;
  Json thrown;
  HRESULT status = TextInPage(client, session_id, context, value, &text, &thrown);
  if (FAILED(status)) return status;
  if (!thrown.is_null()) return Thrown(client, session_id, context, thrown, result);
  if (status == S_FALSE) return E_FAIL;
  return ReturnValueText(text, result);
}

}  // namespace

namespace {

// One line for the debug log: each line break, with the indentation after it, becomes a space.
std::string OneLine(const std::string& text) {
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n' && text[i] != '\r') {
      line += text[i];
      continue;
    }
    while (i + 1 < text.size() &&
           (text[i + 1] == ' ' || text[i + 1] == '\n' || text[i + 1] == '\r'))
      ++i;
    line += ' ';
  }
  return line;
}

std::string Describe(const Json& details) {
  auto exception = details.find("exception");
  if (exception == details.end() || !exception->is_object())
    return Text(details, "text").empty() ? "exception" : Text(details, "text");
  const std::string type = Text(*exception, "type");
  if (type == "string") return Text(*exception, "value");
  if (exception->contains("unserializableValue")) return Text(*exception, "unserializableValue");
  if (type != "object" && exception->contains("value")) {
    const Json& value = Member(*exception, "value");
    return value.is_string() ? value.get<std::string>() : value.dump();
  }
  std::string description = Text(*exception, "description");
  if (description.empty()) return Text(details, "text");
  // An error's description is its stack: "TypeError: x is not a function\n    at ...".
  if (Text(*exception, "subtype") == "error") {
    const size_t stack = description.find("\n    at ");
    if (stack != std::string::npos) description.erase(stack);
  }
  return description;
}

}  // namespace

std::string ExceptionMessage(const Json& details) { return OneLine(Describe(details)); }

HRESULT RunUserScript(const std::shared_ptr<PageSession>& page, const std::string& frame_id,
                      const std::string& code, VARIANT* result) {
  VariantInit(result);
  if (!page->alive()) return RPC_E_DISCONNECTED;
  DevToolsClient& client = page->browser()->client();
  // A document that went between finding its world and running in it is waited for once more.
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::string session_id;
    const int64_t context = PageWorld(page, frame_id, &session_id);
    if (context == 0) {
      if (page->alive() && page->Frame(frame_id)) DebugLine("the page's script did not start");
      return RPC_E_DISCONNECTED;
    }
    CallResult reply = client.Call("Runtime.evaluate",
                                   {{"expression", code},
                                    {"contextId", context},
                                    {"objectGroup", kObjectGroup},
                                    {"awaitPromise", true},
                                    {"userGesture", true}},
                                   session_id, CommandTimeout());
    switch (reply.status) {
      case CallStatus::kDisconnected:
        return RPC_E_DISCONNECTED;
      case CallStatus::kTimeout:
        // A script still running is stopped; a promise that never settles is left to the page.
        client.Post("Runtime.terminateExecution", Json::object(), session_id);
        DebugLine("the script did not end within the wait limit");
        return E_ABORT;
      case CallStatus::kError:
        // The script took its document away (it navigated): it ran.
        if (reply.error_message.find("Inspected target navigated") != std::string::npos)
          return S_OK;
        if (MeansDocumentGone(reply.error_message) && attempt == 0) continue;
        DebugLine("the script could not run: " + reply.error_message);
        return MeansDocumentGone(reply.error_message) ? RPC_E_DISCONNECTED : E_FAIL;
      case CallStatus::kOk:
        break;
    }
    HRESULT status =
        reply.result.contains("exceptionDetails")
            ? Thrown(client, session_id, context, Member(reply.result, "exceptionDetails"), result)
        : Member(reply.result, "result").is_object()
            ? ValueOf(client, session_id, context, Member(reply.result, "result"), result)
            : Malformed("Runtime.evaluate", "result");
    if (page->alive())
      client.Post("Runtime.releaseObjectGroup", {{"objectGroup", kObjectGroup}}, session_id);
    return status;
  }
  return RPC_E_DISCONNECTED;
}

}  // namespace chromium

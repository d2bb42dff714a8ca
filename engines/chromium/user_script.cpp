#include "engines/chromium/user_script.h"

#include <algorithm>
#include <string_view>

#include "engines/chromium/browser_connection.h"
#include "engines/chromium/com_text.h"
#include "engines/chromium/page_session.h"
#include "engines/chromium/protocol_fields.h"
#include "platform/system/win32.h"

namespace engines::chromium {
namespace {

// The objects a run leaves in the page, released together once its value has been read.
constexpr const char* kObjectGroup = "larkspur-user-script";

// The longest value given, in UTF-16 units: the longest text a calculation holds (16 M).
constexpr size_t kLongestValue = size_t{1} << 24;

// A value of the page as text, made in the page: a number, bigint or symbol as String() prints
// it, an object as JSON.stringify does (String() for one JSON has no text for, a function); null
// and undefined have none. (A string or a boolean is read from the protocol's answer itself.)
// The answer is {t: the text's first `longest` units, n: its whole length}, so that a value of
// any size costs no more than that on the way.
constexpr const char* kValueAsText = R"js(function (v, longest) {
  if (v === null || v === undefined) return null;
  let text;
  if (typeof v !== 'object' && typeof v !== 'function') {
    text = String(v);
  } else {
    const json = JSON.stringify(v);
    text = json === undefined ? String(v) : json;
  }
  let end = Math.min(text.length, longest);
  const last = text.charCodeAt(end - 1);
  if (end < text.length && last >= 0xD800 && last <= 0xDBFF) end--;
  return {t: text.slice(0, end), n: text.length};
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

// The UTF-16 units of a WTF-8 text.
size_t UnitsOf(std::string_view wtf8) {
  size_t units = 0;
  for (unsigned char byte : wtf8) {
    if ((byte & 0xC0) != 0x80) ++units;  // the first byte of a character
    if (byte >= 0xF0) ++units;           // a character past the BMP: two units
  }
  return units;
}

// A value of `length` units in the page (0: as many as `wtf8` holds) as the result, cut after
// kLongestValue units, with a debug line saying so.
HRESULT ReturnValueText(std::string_view wtf8, VARIANT* result, size_t length = 0) {
  // Three bytes give at least one unit: what lies past 3 * kLongestValue bytes is never given.
  size_t end = std::min(wtf8.size(), 3 * kLongestValue);
  while (end < wtf8.size() && end > 0 && (static_cast<unsigned char>(wtf8[end]) & 0xC0) == 0x80)
    --end;
  std::u16string text = Utf16FromWtf8(wtf8.substr(0, end));
  if (length == 0) length = UnitsOf(wtf8);
  if (text.size() > kLongestValue) {
    size_t cut = kLongestValue;
    if (text[cut - 1] >= 0xD800 && text[cut - 1] <= 0xDBFF) --cut;  // not half a pair
    text.resize(cut);
  }
  if (text.size() < length)
    DebugLine("the script's value has " + std::to_string(length) + " characters: only the first " +
              std::to_string(text.size()) + " are given");
  BSTR out = nullptr;
  HRESULT status = ReturnText(text, &out);
  if (FAILED(status)) return status;
  result->vt = VT_BSTR;
  result->bstrVal = out;
  return S_OK;
}

// The text of a value of the page: `value` a RemoteObject that is neither null nor undefined.
// S_FALSE and no text when the page could not give one.
HRESULT TextInPage(DevToolsClient& client, const std::string& session_id, int64_t context,
                   const Json& value, std::string* text, size_t* length, Json* thrown) {
  Json argument = Json::object();
  if (!Member(value, "objectId").is_null())
    argument["objectId"] = Member(value, "objectId");
  else if (!Member(value, "unserializableValue").is_null())
    argument["unserializableValue"] = Member(value, "unserializableValue");
  else
    argument["value"] = Member(value, "value");
  CallResult converted =
      client.Call("Runtime.callFunctionOn",
                  {{"functionDeclaration", kValueAsText},
                   {"executionContextId", context},
                   {"arguments", Json::array({argument, {{"value", kLongestValue}}})},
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
  const Json& answer = Member(Member(converted.result, "result"), "value");
  if (!Member(answer, "t").is_string()) return S_FALSE;
  *text = Text(answer, "t");
  *length = static_cast<size_t>(std::max<int64_t>(0, Integer(answer, "n").value_or(0)));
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
    size_t length = 0;
    if (TextInPage(client, session_id, context, *exception, &json, &length, &ignored) == S_OK)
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
  size_t length = 0;
  Json thrown;
  HRESULT status = TextInPage(client, session_id, context, value, &text, &length, &thrown);
  if (FAILED(status)) return status;
  if (!thrown.is_null()) return Thrown(client, session_id, context, thrown, result);
  if (status == S_FALSE) return E_FAIL;
  return ReturnValueText(text, result, length);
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

}  // namespace engines::chromium

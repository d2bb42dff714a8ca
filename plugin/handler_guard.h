// The edge between the host and the plug-in's code: no exception passes it. A host failure ends
// the handler with a non-zero code and a debug line; a browser failure, caught where the
// handler's steps say, writes one debug line (never a value typed into a page).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/com/browser_error.h"
#include "platform/com/error_info.h"
#include "plugin/host_calls.h"

// Code returned by a handler (or FMExternCallProc) that an unexpected exception ended.
constexpr int16_t kUnexpectedFailureCode = 3;

// Codes of the functions added after the first ones, for a call the caller must see fail (the
// numbers of the DOM's matching exceptions, where there is one):
// the engine cannot do it (NotSupportedError),
constexpr int16_t kNotSupportedCode = 9;
// a selector that does not parse (SyntaxError),
constexpr int16_t kBadSelectorCode = 12;
// an argument that cannot mean anything (TypeMismatchError),
constexpr int16_t kBadArgumentCode = 17;
// a page that could not be loaded (NetworkError),
constexpr int16_t kNetworkFailureCode = 19;
// a page's script whose promise did not settle in time (TimeoutError),
constexpr int16_t kTimeoutCode = 23;
// a page's script that threw,
constexpr int16_t kScriptThrewCode = 30;
// a browser that cannot be started or reached (NetworkError).
constexpr int16_t kNoBrowserCode = 19;

// Why a function that runs script in the page gets kNotSupportedCode.
constexpr const char* kNoScriptReason =
    "the embedded engine runs no script: use --browser chromium";

// Ends a handler with one of those codes and the debug line "<function>: <what>".
class FunctionError : public std::runtime_error {
 public:
  FunctionError(int16_t code, const std::string& what) : std::runtime_error(what), code_(code) {}
  int16_t code() const { return code_; }

 private:
  int16_t code_;
};

// Writes "<where>: <what>" to the debug sink.
void WriteDebugLine(const char* where, const char* what);
// Writes "<function>: browser error 0x%08x on <interface>".
void ReportBrowserError(const char* function_name, const BrowserError& error);

// Runs a handler's body; a HostException gives its code (1 or 2) and a debug line, a
// FunctionError its own code and line, a browser that could not be started or reached
// kNoBrowserCode and a line saying why, any other BrowserError 0 and a debug line, anything
// else kUnexpectedFailureCode and a debug line.
template <class Body>
int16_t GuardHandler(const char* function_name, Body&& body) noexcept {
  try {
    // What an earlier call left unread describes none of this one's failures.
    SetErrorInfo(0, nullptr);
    return body();
  } catch (const HostException& e) {
    WriteDebugLine(function_name, e.what());
    return static_cast<int16_t>(e.code());
  } catch (const BrowserError& e) {
    ReportBrowserError(function_name, e);
    return e.status() == CO_E_SERVER_EXEC_FAILURE ? kNoBrowserCode : 0;
  } catch (const FunctionError& e) {
    WriteDebugLine(function_name, e.what());
    return e.code();
  } catch (...) {
    WriteDebugLine(function_name, "unexpected failure");
    return kUnexpectedFailureCode;
  }
}

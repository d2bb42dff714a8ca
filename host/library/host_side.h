// The host's own side of the host library: what the larkspur program (and tests acting as a
// host) use to make the values it hands to plug-in handlers, read what handlers set, see the
// functions plug-ins registered, answer FM_ExprEnv_Evaluate, and inject faults.
// Not part of the plug-in interface: a plug-in sees only fmx_host.h.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/api/fmx_host.h"

namespace fmx_host {

// ---- Values ---------------------------------------------------------------------------------

enum class DataKind { kUnset, kText, kNumber };

FMX_API FMX_Data* NewData();
FMX_API void DeleteData(FMX_Data* data);
FMX_API void SetDataText(FMX_Data* data, std::u16string_view text);
// `decimal` is a number in plain decimal form: an optional '-', digits, optionally '.' and
// digits ("-12.5", "3"). Its text form is the same text.
FMX_API void SetDataNumber(FMX_Data* data, std::string_view decimal);
FMX_API void ClearData(FMX_Data* data);
FMX_API DataKind GetDataKind(const FMX_Data* data);
// The text of a text value, the decimal text of a number, empty when unset.
FMX_API std::u16string GetDataText(const FMX_Data* data);

FMX_API FMX_DataVect* NewDataVect();
FMX_API void DeleteDataVect(FMX_DataVect* vector);
// Appends a copy of the value.
FMX_API void AppendData(FMX_DataVect* vector, const FMX_Data* value);
// The number of values in the vector.
FMX_API size_t DataVectSize(const FMX_DataVect* vector);

FMX_API FMX_Text* NewText(std::u16string_view units);
FMX_API std::u16string TextUnits(const FMX_Text* text);

// An expression environment for one evaluation context; `context` is the host's own pointer,
// handed back to the evaluator.
FMX_API FMX_ExprEnv* NewExprEnv(void* context);
FMX_API void DeleteExprEnv(FMX_ExprEnv* env);
FMX_API void* ExprEnvContext(const FMX_ExprEnv* env);

// Number of FMX_Text, FMX_Data, FMX_DataVect, FMX_QuadChar and FMX_FixPt objects alive, so that
// tests can show a handler deleted what it made.
FMX_API int64_t LiveHostObjects();

// ---- Registered functions -------------------------------------------------------------------

struct RegisteredFunction {
  std::string plugin_id;  // four characters
  int16_t function_id = 0;
  std::u16string name;
  std::u16string prototype;
  int16_t min_arguments = 0;
  int16_t max_arguments = 0;
  uint32_t flags = 0;
  FMX_ExternalFunctionHandler handler = nullptr;
  bool unregistered = false;  // only kept when KeepUnregistered(true)
};

// The functions registered now, in registration order (with unregistered ones kept, marked,
// when KeepUnregistered is on).
FMX_API std::vector<RegisteredFunction> RegisteredFunctions();
// A copy of the callable function of that name (case-insensitive); nullopt when none. A copy, so
// that a function unregistered while it runs (by itself or a calculation it evaluates) leaves
// nothing dangling.
FMX_API std::optional<RegisteredFunction> FindFunction(std::u16string_view name);
FMX_API void KeepUnregistered(bool keep);
FMX_API void ForgetRegisteredFunctions();
// Removes one function, kept or not, whatever KeepUnregistered says: what an unloaded module
// registered must not stay behind. No FM_* call is made (HostCallCount is unchanged).
FMX_API void ForgetFunction(std::string_view plugin_id, int16_t function_id);

// ---- Evaluation -----------------------------------------------------------------------------

// Answers FM_ExprEnv_Evaluate: evaluates `expression` in `env` and writes the value into
// `result`; returns 0 or the calculation's error code. Until one is set, FM_ExprEnv_Evaluate
// returns an error code (never 0).
using Evaluator = std::function<int16_t(const FMX_ExprEnv* env, std::u16string_view expression,
                                        FMX_Data* result)>;
FMX_API void SetEvaluator(Evaluator evaluator);

// ---- Secret values --------------------------------------------------------------------------

// Texts typed into password fields, as the plug-in's browser engine reported them (through
// LarkspurHost_NoteSecret), in the order first noted: a trace shows none of them.
FMX_API std::vector<std::u16string> SecretTexts();
FMX_API void ForgetSecretTexts();

// ---- Debug lines ----------------------------------------------------------------------------

// Lines the plug-in wrote to the debug sink (through LarkspurHost_DebugLine), counted since the
// library was loaded; the last 64 are kept.
FMX_API uint64_t DebugLineCount();
// The kept lines written since DebugLineCount() gave `mark`, oldest first, without line ends.
FMX_API std::vector<std::string> DebugLinesSince(uint64_t mark);
// Why a call of `function_name` that started at `mark` failed: its own last line
// "<function_name>: <why>" gives <why>; else the last line written meanwhile; else empty.
FMX_API std::string CallReason(std::string_view function_name, uint64_t mark);
// What a call that succeeded wants its caller to know: its last line
// "<function_name>: notice: <what>" gives "notice: <what>"; else empty.
FMX_API std::string CallNotice(std::string_view function_name, uint64_t mark);

// ---- Fault injection ------------------------------------------------------------------------
// Only in the library's testing build (bin/testing/libfmwrapper.so), which test programs link;
// the library a plug-in loads has neither of these.

// Makes the n-th FM_* call from now (1-based) report `code` (1 or 2) in its HostErrorSlot and
// do nothing else; n = 0 switches injection off.
// The failed call returns what it returns on any failure: null or 0, FMX_SIZE_END from
// FM_Text_Find, FMX_EVALUATION_UNAVAILABLE from FM_ExprEnv_Evaluate, the slot's code from
// FM_Data_SetAsText and FM_Data_SetAsNumber. Only FM_* calls count, not the calls of this header.
FMX_API void InjectFault(uint64_t nth_call, int32_t code);
// FM_* calls made since the library was loaded.
FMX_API uint64_t HostCallCount();

}  // namespace fmx_host

// The receiver a plug-in's platform layer finds by name in the process (no link to this
// library needed) to report a value typed into a password field.
extern "C" FMX_API void LarkspurHost_NoteSecret(const char16_t* units, size_t length);
// The receiver of the platform layer's debug lines (found the same way): any thread, any
// number of lines in one text.
extern "C" FMX_API void LarkspurHost_DebugLine(const char* text);

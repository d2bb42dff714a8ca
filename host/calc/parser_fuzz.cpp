// libFuzzer target: any text, parsed and (when it parses) evaluated with the language's own
// functions and one plug-in function, must give a value or an error, never a crash; read as a
// script file, it must give the file's scripts or an error.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "host/calc/script.h"

namespace {

// Answers every argument with its own text, so that plug-in calls are parsed and made too.
int16_t EchoHandler(int16_t, const FMX_ExprEnv* env, const FMX_DataVect* arguments,
                    FMX_Data* result) {
  HostErrorSlot slot{1, 0};
  if (FM_DataVect_Size(arguments, &slot) == 0) return 0;
  const FMX_Text* text = FM_DataVect_AtAsText(arguments, 0, &slot);
  // Evaluating the argument exercises re-entrant evaluation.
  return FM_ExprEnv_Evaluate(env, text, result, &slot);
}

void RegisterEcho() {
  HostErrorSlot slot{1, 0};
  FMX_QuadChar* id = FM_QuadChar_Constructor2('F', 'u', 'z', 'z', &slot);
  FMX_Text* name = fmx_host::NewText(u"Fz_Eval");
  FMX_Text* prototype = fmx_host::NewText(u"Fz_Eval( { text } )");
  FM_ExprEnv_RegisterExternalFunction(id, 1, name, prototype, 0, 1, 0, EchoHandler, &slot);
  FM_Text_Delete(name, &slot);
  FM_Text_Delete(prototype, &slot);
  FM_QuadChar_Delete(id, &slot);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool registered = (RegisterEcho(), true);
  (void)registered;
  static larkspur_calc::DirectFunctionCaller caller;
  // A fresh engine for each input, so that variables set by one input do not pile up.
  std::ostringstream diagnostics;
  larkspur_calc::Engine engine(caller, diagnostics);
  std::string_view text(reinterpret_cast<const char*>(data), size);
  engine.Evaluate(text);
  try {
    larkspur_calc::ParseScriptFile("fuzz.lks", std::string(text), engine);
  } catch (const larkspur_calc::CalcError&) {
  }
  return 0;
}

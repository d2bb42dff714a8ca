// Plug-in functions for the calculation tests.
#include "host/calc/testing/test_functions.h"

#include "host/library/host_side.h"

namespace larkspur_calc_test {
namespace {

// Fills in the base's two fields at each declaration, so that no handler passes on an
// uninitialised slot.
struct Slot : HostErrorSlot {
  Slot() : HostErrorSlot{1, 0} {}
};

// Copies the argument's text form, so the result does not depend on the vector. The handlers ask
// only for indexes below the minimum argument count they have in kFunctions.
std::u16string Argument(const FMX_DataVect* arguments, uint32_t index) {
  Slot slot;
  return fmx_host::TextUnits(FM_DataVect_AtAsText(arguments, index, &slot));
}

// FM_Data_SetAsText copies the units into the result, which is why the temporary text can be
// deleted straight after. The result keeps the locale it already reports.
void SetText(FMX_Data* result, std::u16string_view units) {
  Slot slot;
  FMX_Text* text = fmx_host::NewText(units);
  FM_Data_SetAsText(result, text, FM_Data_GetLocale(result, &slot), FMX_NATIVE_TYPE_TEXT, &slot);
  FM_Text_Delete(text, &slot);
}

// T_Text ( x ): "<x>" as text.
int16_t TextHandler(int16_t, const FMX_ExprEnv*, const FMX_DataVect* arguments, FMX_Data* result) {
  SetText(result, u"<" + Argument(arguments, 0) + u">");
  return 0;
}

// T_Number ( ): the number 42.
int16_t NumberHandler(int16_t, const FMX_ExprEnv*, const FMX_DataVect*, FMX_Data* result) {
  Slot slot;
  // The number is only a carrier: the set call stores its value as decimal text, so it is deleted
  // here and not handed over.
  FMX_FixPt* number = FM_FixPt_Constructor1(42, 16, &slot);
  FM_Data_SetAsNumber(result, number, FMX_NATIVE_TYPE_NUMBER, &slot);
  FM_FixPt_Delete(number, &slot);
  return 0;
}

// T_Nothing ( … ): leaves the result untouched.
int16_t NothingHandler(int16_t, const FMX_ExprEnv*, const FMX_DataVect*, FMX_Data*) { return 0; }

// T_Fail ( ): error code 42, result untouched.
int16_t FailHandler(int16_t, const FMX_ExprEnv*, const FMX_DataVect*, FMX_Data*) { return 42; }

// T_Kind ( x ): how the argument arrived, "number" or "text".
int16_t KindHandler(int16_t, const FMX_ExprEnv*, const FMX_DataVect* arguments, FMX_Data* result) {
  Slot slot;
  // Fetches the value itself, since FM_DataVect_AtAsText would give a text for a number too and
  // hide the difference.
  const FMX_Data* value = FM_DataVect_At(arguments, 0, &slot);
  SetText(result,
          fmx_host::GetDataKind(value) == fmx_host::DataKind::kNumber ? u"number" : u"text");
  return 0;
}

// T_Log ( x ): appends x to the call log and gives it back.
int16_t LogHandler(int16_t, const FMX_ExprEnv*, const FMX_DataVect* arguments, FMX_Data* result) {
  std::u16string text = Argument(arguments, 0);
  // Nothing separates the entries: calls with "a" and then "b" leave "ab", which shows both the
  // order and the number of evaluations.
  CallLog() += text;
  SetText(result, text);
  return 0;
}

// T_Evaluate ( calculation ): the host evaluates it into this call's result.
int16_t EvaluateHandler(int16_t, const FMX_ExprEnv* env, const FMX_DataVect* arguments,
                        FMX_Data* result) {
  Slot slot;
  const FMX_Text* text = FM_DataVect_AtAsText(arguments, 0, &slot);
  // The host writes straight into this call's result, and its return code becomes the function's
  // own. The text still belongs to the argument vector and is not deleted here.
  return FM_ExprEnv_Evaluate(env, text, result, &slot);
}

// The one starter shared by SetStarter and StartHandler. As a local static it is built on first
// use, whatever the order in which other files set up their statics.
Starter& TheStarter() {
  static Starter starter;
  return starter;
}

// T_Start ( file ; script ): asks the host to start a script, control code 3.
int16_t StartHandler(int16_t, const FMX_ExprEnv*, const FMX_DataVect* arguments, FMX_Data*) {
  // Calling an empty std::function would throw, so a missing starter is answered with -1.
  if (!TheStarter()) return -1;
  return TheStarter()(Argument(arguments, 0), Argument(arguments, 1), 3);
}

struct Function {
  int16_t id;
  const char16_t* name;
  const char16_t* prototype;
  int16_t min;
  int16_t max;
  FMX_ExternalFunctionHandler handler;
};

// One row for each function: RegisterTestFunctions walks the table, so a new function needs a
// handler and a row with an id of its own. T_Nothing alone takes a varying number of arguments, 0
// or 1.
constexpr Function kFunctions[] = {
    {1, u"T_Text", u"T_Text( x )", 1, 1, TextHandler},
    {2, u"T_Number", u"T_Number", 0, 0, NumberHandler},
    {3, u"T_Nothing", u"T_Nothing( { x } )", 0, 1, NothingHandler},
    {4, u"T_Fail", u"T_Fail", 0, 0, FailHandler},
    {5, u"T_Kind", u"T_Kind( x )", 1, 1, KindHandler},
    {6, u"T_Log", u"T_Log( x )", 1, 1, LogHandler},
    {7, u"T_Evaluate", u"T_Evaluate( calculation )", 1, 1, EvaluateHandler},
    {8, u"T_Start", u"T_Start( file ; script )", 2, 2, StartHandler},
};

}  // namespace

void RegisterTestFunctions() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  Slot slot;
  // All rows are registered under this one id, so it is deleted only after the loop.
  FMX_QuadChar* id = FM_QuadChar_Constructor2('T', 'e', 's', 't', &slot);
  for (const Function& function : kFunctions) {
    FMX_Text* name = fmx_host::NewText(function.name);
    FMX_Text* prototype = fmx_host::NewText(function.prototype);
    FM_ExprEnv_RegisterExternalFunction(id, function.id, name, prototype, function.min,
                                        function.max, 0, function.handler, &slot);
    FM_Text_Delete(name, &slot);
    FM_Text_Delete(prototype, &slot);
  }
  FM_QuadChar_Delete(id, &slot);
}

// The log is handed out by reference and lasts as long as the process, so a test that compares it
// has to clear it first.
std::u16string& CallLog() {
  static std::u16string log;
  return log;
}

// Replaces the previous starter; an empty one makes T_Start answer -1 again.
void SetStarter(Starter starter) { TheStarter() = std::move(starter); }

}  // namespace larkspur_calc_test

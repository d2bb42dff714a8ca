/*
 * Drives the FM_ExprEnv_* calls as a plug-in would and reads the outcome back through the host's
 * own side: the list of registered functions, the look-up by name and the evaluator. A call
 * answers in two ways, and the tests keep them apart: a refusal or a missing function is a
 * returned code with a clean slot, while a call that could not run reports in the slot. The
 * registry, its keep switch and the evaluator are shared by the whole process, so the fixture puts
 * them back after each test.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "host/library/host_test_support.h"

namespace {

using fmx_host_test::OwnedText;
using fmx_host_test::Slot;

// The tests compare the addresses of these two handlers and do not call them. The different return
// values also keep the bodies from being identical, since a linker that folds equal functions
// could give both one address.
int16_t HandlerA(int16_t, const FMX_ExprEnv*, const FMX_DataVect*, FMX_Data*) { return 1; }
int16_t HandlerB(int16_t, const FMX_ExprEnv*, const FMX_DataVect*, FMX_Data*) { return 2; }

class Registration : public ::testing::Test {
 protected:
  // The id goes in as four characters and is stored with each function as the string "Lksp".
  void SetUp() override {
    Slot slot;
    id_ = FM_QuadChar_Constructor2('L', 'k', 's', 'p', &slot);
  }
  // All of this state outlives the fixture, so a function, a set keep switch or an evaluator left
  // here would change the next test. A null evaluator is stored as an empty one, which
  // FM_ExprEnv_Evaluate treats the same as none.
  void TearDown() override {
    Slot slot;
    FM_QuadChar_Delete(id_, &slot);
    fmx_host::ForgetRegisteredFunctions();
    fmx_host::KeepUnregistered(false);
    fmx_host::SetEvaluator(nullptr);
  }

  // Registers under the fixture's id and returns the code. The slot must be clean even when the
  // registration is refused, because a refusal is a completed call. The registry copies the units,
  // so both texts may go when this returns. The prototype is the name plus "( x )", whatever the
  // argument counts are.
  int16_t Register(int16_t function_id, std::u16string_view name, int16_t min = 1, int16_t max = 1,
                   FMX_ExternalFunctionHandler handler = HandlerA) {
    OwnedText name_text(name);
    OwnedText prototype(std::u16string(name) + u"( x )");
    Slot slot;
    int16_t code = FM_ExprEnv_RegisterExternalFunction(
        id_, function_id, name_text.get(), prototype.get(), min, max, 0xFF01, handler, &slot);
    EXPECT_EQ(slot.code, 0);
    return code;
  }
  // Unregistering an unknown function is likewise a completed call: the code says so and the slot
  // stays clean.
  int16_t Unregister(int16_t function_id) {
    Slot slot;
    int16_t code = FM_ExprEnv_UnRegisterExternalFunction(id_, function_id, &slot);
    EXPECT_EQ(slot.code, 0);
    return code;
  }

  FMX_QuadChar* id_ = nullptr;
};

TEST_F(Registration, KeepsWhatWasRegisteredAndFindsIgnoringCase) {
  ASSERT_EQ(Register(6, u"Lksp_Click", 2, 2), FMX_REGISTRATION_OK);
  ASSERT_EQ(Register(7, u"Lksp_ieQuit", 0, 0, HandlerB), FMX_REGISTRATION_OK);
  auto functions = fmx_host::RegisteredFunctions();
  ASSERT_EQ(functions.size(), 2u);
  const fmx_host::RegisteredFunction& click = functions[0];
  EXPECT_EQ(click.plugin_id, "Lksp");
  EXPECT_EQ(click.function_id, 6);
  EXPECT_EQ(click.name, u"Lksp_Click");
  EXPECT_EQ(click.prototype, u"Lksp_Click( x )");
  EXPECT_EQ(click.min_arguments, 2);
  EXPECT_EQ(click.max_arguments, 2);
  EXPECT_EQ(click.flags, 0xFF01u);
  EXPECT_EQ(click.handler, &HandlerA);

  std::optional<fmx_host::RegisteredFunction> found = fmx_host::FindFunction(u"LKSP_IEQUIT");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->handler, &HandlerB);
  // A name one letter short must miss: the comparison covers both names to their ends, not just a
  // common prefix.
  EXPECT_FALSE(fmx_host::FindFunction(u"Lksp_ieQui"));
}

TEST_F(Registration, RefusesWhatCannotBeCalled) {
  ASSERT_EQ(Register(1, u"Taken"), FMX_REGISTRATION_OK);
  struct Case {
    const char* what;
    std::u16string name;
    int16_t min, max;
    FMX_ExternalFunctionHandler handler;
    int16_t expected;
  };
  // "TAKEN" clashes with "Taken" because names are compared without ASCII case. A maximum of -1
  // means no upper limit, so it is exempt from the rule that the maximum may not lie below the
  // minimum. "Fine" can serve several cases because a refused function is not stored.
  const Case cases[] = {
      {"empty name", u"", 1, 1, HandlerA, FMX_REGISTRATION_REFUSED},
      {"no handler", u"Fine", 1, 1, nullptr, FMX_REGISTRATION_REFUSED},
      {"negative minimum", u"Fine", -1, 1, HandlerA, FMX_REGISTRATION_REFUSED},
      {"maximum below minimum", u"Fine", 2, 1, HandlerA, FMX_REGISTRATION_REFUSED},
      {"name of another function", u"TAKEN", 1, 1, HandlerA, FMX_REGISTRATION_REFUSED},
      {"no upper limit", u"Open", 1, -1, HandlerA, FMX_REGISTRATION_OK},
  };
  // Each case gets an id of its own, 10 to 15. With id 1 the "TAKEN" case would replace the first
  // function instead of clashing with it.
  int16_t function_id = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Register(function_id++, c.name, c.min, c.max, c.handler), c.expected);
  }
  // The two are "Taken" and "Open"; the five refusals left nothing behind.
  EXPECT_EQ(fmx_host::RegisteredFunctions().size(), 2u);

  Slot slot;
  OwnedText name(u"Fine");
  // A null id fails the pointer check before the registry is reached, so this failure shows in the
  // slot, unlike the refusals above.
  FM_ExprEnv_RegisterExternalFunction(nullptr, 1, name.get(), name.get(), 0, 0, 0, HandlerA, &slot);
  EXPECT_EQ(slot.code, FMX_ERROR_GENERAL);
}

TEST_F(Registration, RegisteringAnIdAgainReplacesIt) {
  Register(1, u"First");
  Register(2, u"Second");
  // The clash check skips entries of the same id, so "First" may be registered again. It takes
  // over the old entry's place, which is why it is still ahead of "Second" at index 0.
  EXPECT_EQ(Register(1, u"First", 0, 3, HandlerB), FMX_REGISTRATION_OK);
  auto functions = fmx_host::RegisteredFunctions();
  ASSERT_EQ(functions.size(), 2u);
  EXPECT_EQ(functions[0].handler, &HandlerB);
  EXPECT_EQ(functions[0].max_arguments, 3);
}

// Unregistering erases the entry while the keep switch is off and marks it while the switch is on.
// Either way a second attempt answers that nothing was found.
TEST_F(Registration, UnregisterRemovesOrKeepsMarked) {
  Register(23, u"XMpl_Evaluate");
  Register(26, u"XMpl_FormatNumber", 2, 2);
  EXPECT_EQ(Unregister(23), FMX_REGISTRATION_OK);
  EXPECT_EQ(Unregister(23), FMX_REGISTRATION_NOT_FOUND);
  EXPECT_FALSE(fmx_host::FindFunction(u"XMpl_Evaluate"));
  ASSERT_EQ(fmx_host::RegisteredFunctions().size(), 1u);

  fmx_host::KeepUnregistered(true);
  Register(23, u"XMpl_Evaluate");
  EXPECT_EQ(Unregister(23), FMX_REGISTRATION_OK);
  EXPECT_EQ(Unregister(23), FMX_REGISTRATION_NOT_FOUND);  // shutdown removes it once more
  auto functions = fmx_host::RegisteredFunctions();
  ASSERT_EQ(functions.size(), 2u);
  // Function 23 was erased above and then registered anew, so it now follows 26 in the list.
  EXPECT_TRUE(functions[1].unregistered);
  EXPECT_FALSE(functions[0].unregistered);
  std::optional<fmx_host::RegisteredFunction> kept = fmx_host::FindFunction(u"xmpl_evaluate");
  ASSERT_TRUE(kept);
  EXPECT_TRUE(kept->unregistered);

  // A new function of that name is preferred to the kept one; registering the id again revives it.
  EXPECT_EQ(Register(23, u"XMpl_Evaluate", 1, 1, HandlerB), FMX_REGISTRATION_OK);
  // The count stays at two because the kept entry of id 23 is overwritten, not joined by a second
  // one.
  EXPECT_EQ(fmx_host::RegisteredFunctions().size(), 2u);
  EXPECT_FALSE(fmx_host::FindFunction(u"XMpl_Evaluate")->unregistered);
}

TEST_F(Registration, EvaluateNeedsAnEvaluator) {
  Slot slot;
  FMX_ExprEnv* env = fmx_host::NewExprEnv(this);
  FMX_Data* result = fmx_host::NewData();
  OwnedText expression(u"1 + 2");
  // Without an evaluator the call still completes: the returned code says so, and the slot reports
  // no failure.
  EXPECT_EQ(FM_ExprEnv_Evaluate(env, expression.get(), result, &slot), FMX_EVALUATION_UNAVAILABLE);
  EXPECT_EQ(slot.code, 0);

  // The environment was made with the fixture as its context, so getting the same pointer back
  // shows that the evaluator received the caller's environment.
  fmx_host::SetEvaluator([this](const FMX_ExprEnv* seen, std::u16string_view text, FMX_Data* out) {
    EXPECT_EQ(fmx_host::ExprEnvContext(seen), this);
    if (text != u"1 + 2") return int16_t{9};
    fmx_host::SetDataNumber(out, "3");
    return int16_t{0};
  });
  EXPECT_EQ(FM_ExprEnv_Evaluate(env, expression.get(), result, &slot), 0);
  EXPECT_EQ(fmx_host::GetDataText(result), u"3");
  OwnedText bad(u"1 +");
  // The 9 is the evaluator's own code, handed to the caller unchanged.
  EXPECT_EQ(FM_ExprEnv_Evaluate(env, bad.get(), result, &slot), 9);

  // An evaluator that throws is a host failure, never an exception in the plug-in.
  fmx_host::SetEvaluator([](const FMX_ExprEnv*, std::u16string_view, FMX_Data*) -> int16_t {
    throw std::runtime_error("broken");
  });
  // The call's frame catches the exception, puts a general failure in the slot and returns its
  // fallback, FMX_EVALUATION_UNAVAILABLE.
  EXPECT_NE(FM_ExprEnv_Evaluate(env, expression.get(), result, &slot), 0);
  EXPECT_EQ(slot.code, FMX_ERROR_GENERAL);

  fmx_host::DeleteData(result);
  fmx_host::DeleteExprEnv(env);
}

}  // namespace

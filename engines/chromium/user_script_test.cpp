#include "engines/chromium/user_script.h"

#include <gtest/gtest.h>

namespace engines::chromium {
namespace {

// What a thrown value says in the one debug line: an error without its stack, a thrown string
// or number as it is, the protocol's own text when nothing was thrown (a syntax error's
// description is an error's too).
TEST(UserScript, ExceptionMessageIsOneLine) {
  struct Case {
    const char* details;
    const char* message;
  };
  const Case cases[] = {
      {R"j({"text": "Uncaught", "exception": {"type": "object", "subtype": "error",
            "description": "TypeError: bad thing\n    at <anonymous>:1:7\n    at f (x.js:2:1)"}})j",
       "TypeError: bad thing"},
      {R"j({"text": "Uncaught", "exception": {"type": "string", "value": "first\nsecond"}})j",
       "first second"},
      {R"j({"text": "Uncaught", "exception": {"type": "number", "value": 7}})j", "7"},
      {R"j({"text": "Uncaught", "exception": {"type": "number", "unserializableValue": "NaN"}})j",
       "NaN"},
      {R"j({"text": "Uncaught", "exception": {"type": "object", "subtype": "error",
            "description": "TypeError: circular\n    --> starting at object\n    at JSON.stringify"}})j",
       "TypeError: circular --> starting at object"},
      {R"j({"text": "Uncaught SyntaxError: Unexpected end of input"})j",
       "Uncaught SyntaxError: Unexpected end of input"},
  };
  for (const Case& c : cases) EXPECT_EQ(ExceptionMessage(Json::parse(c.details)), c.message);
}

}  // namespace
}  // namespace engines::chromium

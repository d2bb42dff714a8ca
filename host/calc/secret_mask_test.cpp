// What the trace and the REPL's history hide: secrets the engine or the plug-in know, and the
// password of an address's user information wherever an address stands in the text.
#include "host/calc/secret_mask.h"

#include <gtest/gtest.h>

#include <sstream>

#include "host/calc/engine.h"
#include "host/calc/unicode_text.h"
#include "host/library/host_side.h"

namespace larkspur_calc {
namespace {

class SecretMaskTest : public ::testing::Test {
 protected:
  void TearDown() override { fmx_host::ForgetSecretTexts(); }
  std::string Masked(const std::string& text) {
    return Utf16ToUtf8(MaskSecrets(Utf8ToUtf16(text), engine_));
  }

  DirectFunctionCaller caller_;
  std::ostringstream diagnostics_;
  Engine engine_{caller_, diagnostics_};
};

TEST_F(SecretMaskTest, AddressPasswords) {
  struct Case {
    const char* text;
    const char* shown;
  };
  const Case cases[] = {
      {"http://ada:pa55@host/", "http://ada:<secret>@host/"},
      {"Lksp_Navigate ( \"https://u:p@h:8080/a?b\" )",
       "Lksp_Navigate ( \"https://u:<secret>@h:8080/a?b\" )"},
      // The last @ of the authority ends the user information, as the URL parser reads it.
      {"ftp://ada:p@ss@host/x", "ftp://ada:<secret>@host/x"},
      {"a http://x:1@h/ and http://y:2@k/", "a http://x:<secret>@h/ and http://y:<secret>@k/"},
      // Nothing to hide: no password, an @ past the authority, no address.
      {"http://ada@host/", "http://ada@host/"},
      {"http://ada:@host/", "http://ada:@host/"},
      {"http://host:80/mail?to=a:b@c", "http://host:80/mail?to=a:b@c"},
      {"user:password@host", "user:password@host"},
      {"://a:b@c", "://a:b@c"},
  };
  for (const Case& test : cases) EXPECT_EQ(Masked(test.text), test.shown) << test.text;
}

TEST_F(SecretMaskTest, KnownSecretsAndTheSecretMark) {
  const std::u16string typed = u"hunter2";
  LarkspurHost_NoteSecret(typed.data(), typed.size());
  EXPECT_EQ(Masked("x hunter2 yhunter2"), "x <secret> y<secret>");
  EXPECT_TRUE(HoldsSecret(u"Lksp_InputText ( \"f\" ; \"p\" ; \"hunter2\" )", engine_));
  EXPECT_TRUE(HoldsSecret(u"Let ( pin = /*  SECRET */ \"1\" ; pin )", engine_));
  EXPECT_TRUE(HoldsSecret(u"Lksp_Navigate ( \"http://a:b@h/\" )", engine_));
  EXPECT_FALSE(HoldsSecret(u"Lksp_Navigate ( \"http://a@h/\" ) /* secrets */", engine_));
}

}  // namespace
}  // namespace larkspur_calc

// A small plug-in for the host's own tests: it answers the lifecycle messages and registers a
// few functions, so that the host can be tested without the real plug-in.
//   Test_Echo( text )            the text back; "!fail" returns 7 and sets nothing
//   Test_Length( text )          the number of UTF-16 units, as a number
//   Test_Start( file ; script )  starts a script through the record, returns the host's code
//   Test_Removed                 unregistered again at the end of initialise
//   Test_Setting( name )         the environment variable `name` as the plug-in sees it
// HOST_TEST_PLUGIN_ANSWER replaces the answer to initialise (after registering);
// HOST_TEST_PLUGIN_STAY makes shutdown leave the functions registered.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/api/fmx_host.h"

namespace {

// Set at each message and used later by handlers, which receive no record of their own. This
// relies on the host keeping one record alive for as long as the plug-in is loaded.
ExternCallRecord* saved_record = nullptr;

struct Slot : HostErrorSlot {
  Slot() : HostErrorSlot{1, 0} {}
};

// The argument as UTF-16 units.
std::u16string Argument(const FMX_DataVect* arguments, uint32_t index) {
  // Asks for the size first and then fills a string of exactly that many units.
  Slot slot;
  const FMX_Text* text = FM_DataVect_AtAsText(arguments, index, &slot);
  uint32_t size = FM_Text_GetSize(text, &slot);
  std::u16string units(size, u'\0');
  FM_Text_GetUnicode(text, units.data(), 0, size, &slot);
  return units;
}

int16_t Echo(int16_t, const FMX_ExprEnv*, const FMX_DataVect* arguments, FMX_Data* result) {
  std::u16string units = Argument(arguments, 0);
  // Must come before anything is written to `result`, so that a failed call leaves it unset.
  if (units == u"!fail") return 7;
  Slot slot;
  FMX_Text* text = FM_Text_Constructor1(&slot);
  FM_Text_AssignUnicodeWithLength(text, units.data(), static_cast<uint32_t>(units.size()), &slot);
  FM_Data_SetAsText(result, text, FM_Data_GetLocale(result, &slot), FMX_NATIVE_TYPE_TEXT, &slot);
  FM_Text_Delete(text, &slot);
  // 9 stands for a failed host call and so differs from the 7 that a test asks for with "!fail".
  return slot.code == 0 ? 0 : 9;
}

int16_t Length(int16_t, const FMX_ExprEnv*, const FMX_DataVect* arguments, FMX_Data* result) {
  Slot slot;
  FMX_FixPt* number = FM_FixPt_Constructor1(0, 16, &slot);
  // Counts UTF-16 units, not characters: a letter followed by an emoji outside the basic plane
  // gives 1 + 2 = 3.
  FM_FixPt_AssignInt(number, static_cast<int32_t>(Argument(arguments, 0).size()), &slot);
  FM_Data_SetAsNumber(result, number, FMX_NATIVE_TYPE_NUMBER, &slot);
  FM_FixPt_Delete(number, &slot);
  return slot.code == 0 ? 0 : 9;
}

int16_t Start(int16_t, const FMX_ExprEnv*, const FMX_DataVect* arguments, FMX_Data*) {
  Slot slot;
  const FMX_Text* file = FM_DataVect_AtAsText(arguments, 0, &slot);
  const FMX_Text* script = FM_DataVect_AtAsText(arguments, 1, &slot);
  // The host's answer becomes the function's return code, so a test can read it from the call's
  // outcome. No result value is set.
  return saved_record->startScript(file, script, 3, nullptr);
}

// Runs only when the host keeps unregistered functions, because Register takes this one out again.
int16_t Removed(int16_t, const FMX_ExprEnv*, const FMX_DataVect*, FMX_Data* result) {
  Slot slot;
  FMX_Text* text = FM_Text_Constructor1(&slot);
  FM_Text_Assign(text, "still here", FMX_ENCODING_UTF8, &slot);
  FM_Data_SetAsText(result, text, nullptr, FMX_NATIVE_TYPE_TEXT, &slot);
  FM_Text_Delete(text, &slot);
  return 0;
}

int16_t Setting(int16_t, const FMX_ExprEnv*, const FMX_DataVect* arguments, FMX_Data* result) {
  Slot slot;
  char name[256];
  FM_Text_GetBytes(FM_DataVect_AtAsText(arguments, 0, &slot), name, sizeof name, 0, FMX_SIZE_END,
                   FMX_ENCODING_UTF8, &slot);
  const char* value = std::getenv(name);
  // By now exactly two FM_* calls have been made, a number the host's call-count test relies on.
  if (value == nullptr) return 0;  // unset: no result
  FMX_Text* text = FM_Text_Constructor1(&slot);
  FM_Text_Assign(text, value, FMX_ENCODING_UTF8, &slot);
  FM_Data_SetAsText(result, text, nullptr, FMX_NATIVE_TYPE_TEXT, &slot);
  FM_Text_Delete(text, &slot);
  return 0;
}

struct Function {
  int16_t id;
  const char* prototype;
  int16_t min, max;
  uint32_t flags;
  FMX_ExternalFunctionHandler handler;
};
// The ids are used again for unregistering, and Register names id 4 directly, so renumbering
// Test_Removed means changing that call too.
constexpr Function kFunctions[] = {
    {1, "Test_Echo( text )", 1, 1, 0xFF01, Echo},
    {2, "Test_Length( text )", 1, 1, 0x0200, Length},
    {3, "Test_Start( file ; script )", 2, 2, 0xFF00, Start},
    {4, "Test_Removed", 0, 0, 0xFF01, Removed},
    {5, "Test_Setting( name )", 1, 1, 0xFF01, Setting},
};

void Register() {
  Slot slot;
  FMX_QuadChar* id = FM_QuadChar_Constructor2('T', 'e', 's', 't', &slot);
  for (const Function& f : kFunctions) {
    std::string prototype = f.prototype;
    // "Test_Echo( text )" is cut at the bracket to "Test_Echo". "Test_Removed" has no bracket, so
    // find gives npos and substr keeps the whole string.
    std::string name = prototype.substr(0, prototype.find('('));
    // For a prototype written with a space before the bracket, which would otherwise become part
    // of the name.
    if (!name.empty() && name.back() == ' ') name.pop_back();
    FMX_Text* name_text = FM_Text_Constructor1(&slot);
    FMX_Text* prototype_text = FM_Text_Constructor1(&slot);
    FM_Text_Assign(name_text, name.c_str(), FMX_ENCODING_NATIVE, &slot);
    FM_Text_Assign(prototype_text, prototype.c_str(), FMX_ENCODING_NATIVE, &slot);
    FM_ExprEnv_RegisterExternalFunction(id, f.id, name_text, prototype_text, f.min, f.max, f.flags,
                                        f.handler, &slot);
    FM_Text_Delete(name_text, &slot);
    FM_Text_Delete(prototype_text, &slot);
  }
  FM_ExprEnv_UnRegisterExternalFunction(id, 4, &slot);
  FM_QuadChar_Delete(id, &slot);
}

void Unregister() {
  Slot slot;
  FMX_QuadChar* id = FM_QuadChar_Constructor2('T', 'e', 's', 't', &slot);
  // Goes through the whole table, including Test_Removed, which is already out; the error slot is
  // not looked at afterwards.
  for (const Function& f : kFunctions) FM_ExprEnv_UnRegisterExternalFunction(id, f.id, &slot);
  FM_QuadChar_Delete(id, &slot);
}

std::u16string StringFor(uint8_t id) {
  switch (id) {
    case 128:
      return u"Host Test Plug-in";
    case 129:
      return u"-";
    case 131:
      return u"Test1nnYnn";
    case 200: {
      // dladdr on a function of this module gives the address the module was loaded at, which the
      // host should have put into instanceID.
      Dl_info info{};
      dladdr(reinterpret_cast<void*>(&StringFor), &info);
      return info.dli_fbase == saved_record->instanceID ? u"instance ok" : u"instance wrong";
    }
    default:
      return u"";
  }
}

}  // namespace

// The host finds this by its plain name with dlsym, so it needs C linkage and must be visible
// outside the module.
extern "C" __attribute__((visibility("default"))) void FMExternCallProc(ExternCallRecord* record) {
  saved_record = record;
  switch (record->whichCall) {
    case kFMXT_Init: {
      // Refuses before registering, so there is nothing to undo.
      if (record->extnVersion < 50 || record->extnVersion > 255) {
        record->result = -1;
        return;
      }
      Register();
      const char* answer = std::getenv("HOST_TEST_PLUGIN_ANSWER");
      // Read after Register, so an answer other than 51 leaves registered functions behind for the
      // host to drop.
      record->result = answer != nullptr ? std::atoi(answer) : 51;
      return;
    }
    case kFMXT_Shutdown:
      if (std::getenv("HOST_TEST_PLUGIN_STAY") == nullptr) Unregister();
      return;
    case kFMXT_DoAppPreferences:
      std::printf("preferences shown\n");
      // stdout is buffered when it is not a terminal; the flush brings the line out at once.
      std::fflush(stdout);
      return;
    case kFMXT_GetString: {
      // For this message `result` carries the buffer's address in, and parm3 its size in units
      // with the terminator included.
      auto* buffer = reinterpret_cast<char16_t*>(record->result);
      // A size of zero would make the subtraction below wrap around to a huge count.
      if (buffer == nullptr || record->parm3 == 0) return;
      std::u16string text = StringFor(record->parm1);
      size_t count = std::min<size_t>(text.size(), record->parm3 - 1);
      text.copy(buffer, count);
      buffer[count] = u'\0';
      return;
    }
    default:
      return;
  }
}

#include "plugin/format_preference.h"

#include <clocale>

#include "platform/system/win32.h"
#include "plugin/host_calls.h"
#include "plugin/saved_record.h"
#include "resources/resource_ids.h"

namespace {

constexpr const WCHAR* kPreferenceKey = u"SOFTWARE\\FileMaker\\FMLksp Plugin";
constexpr const WCHAR* kFormatValue = u"Format";

// The module's pattern text. Deleted by the module's static destructor, which runs at unload
// while the host library is still loaded.
class PreferenceText {
 public:
  PreferenceText() = default;
  PreferenceText(const PreferenceText&) = delete;
  PreferenceText& operator=(const PreferenceText&) = delete;
  ~PreferenceText() {
    if (text_ == nullptr) return;
    // Called directly, since host::Call could throw out of the destructor.
    HostErrorSlot slot{1, 0};
    FM_Text_Delete(text_, &slot);
  }
  FMX_Text* get() {
    // If construction throws, text_ stays null and the next call tries again.
    if (text_ == nullptr) text_ = host::Call(FM_Text_Constructor1);
    return text_;
  }

 private:
  FMX_Text* text_ = nullptr;
};

PreferenceText preference_text;

// An open registry key, closed when it goes.
class RegistryKey {
 public:
  RegistryKey() = default;
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;
  ~RegistryKey() {
    if (key_ != nullptr) RegCloseKey(key_);
  }
  bool Open(REGSAM access) {
    return RegOpenKeyExW(HKEY_CURRENT_USER, kPreferenceKey, 0, access, &key_) == ERROR_SUCCESS;
  }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

}  // namespace

char16_t decimal_point = 0;

FMX_Text* FormatPreference() { return preference_text.get(); }

void ReadDecimalPoint() {
  const std::lconv* conventions = std::localeconv();
  const char first = conventions != nullptr && conventions->decimal_point != nullptr
                         ? conventions->decimal_point[0]
                         : '\0';
  // The sign is extended: '.' gives 0x002E, but a byte 0xA0 gives 0xFFA0.
  decimal_point = static_cast<char16_t>(static_cast<int16_t>(static_cast<signed char>(first)));
}

bool PreferenceKeyExists() {
  RegistryKey key;
  return key.Open(KEY_READ);
}

bool CreatePreferenceKey() {
  HKEY key = nullptr;
  DWORD disposition = 0;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kPreferenceKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_ALL_ACCESS, nullptr, &key, &disposition) != ERROR_SUCCESS) {
    return false;
  }
  RegCloseKey(key);
  // SavePreference opens the key again for itself, so this handle is closed first; true means the
  // value was written too.
  return SavePreference();
}

bool LoadPreference() {
  // Comes before the key is opened, so decimal_point is refreshed even when the load fails.
  ReadDecimalPoint();
  RegistryKey key;
  if (!key.Open(KEY_READ)) return false;
  PatternBuffer buffer;
  buffer.units[0] = 0;
  buffer.count = 0;
  DWORD size = kPatternReadLimitBytes;
  if (RegQueryValueExW(key.get(), kFormatValue, nullptr, nullptr,
                       reinterpret_cast<BYTE*>(buffer.units), &size) != ERROR_SUCCESS) {
    return false;
  }
  // The stored units up to the first zero, or all of them.
  const uint32_t stored = size / sizeof(char16_t);
  // The registry doesn't guarantee a terminating zero, so the scan is also bounded by the size
  // returned. "0.00" with its zero is 10 bytes: stored is 5 and count ends at 4.
  uint32_t count = 0;
  while (count < stored && buffer.units[count] != 0) ++count;
  buffer.count = count;
  host::Call(FM_Text_AssignUnicodeWithLength, FormatPreference(),
             static_cast<const FMX_Unichar*>(buffer.units), count);
  return true;
}

void FillPatternBuffer(PatternBuffer& buffer) {
  FMX_Text* preference = FormatPreference();
  uint32_t n = host::Call(FM_Text_GetSize, static_cast<const FMX_Text*>(preference));
  if (n > 0) {
    // At most 259 units are copied, which leaves units[259] for the zero.
    if (n > kPatternCapacity - 1) n = kPatternCapacity - 1;
    host::Call(FM_Text_GetUnicode, static_cast<const FMX_Text*>(preference), buffer.units,
               uint32_t{0}, n);
    buffer.units[n] = 0;
    buffer.count = n;
  } else {
    // Room for 258 characters and the terminating zero.
    const int loaded = LoadStringW(SavedInstance(), resource_id::kDefaultPattern, buffer.units,
                                   static_cast<int>(kPatternCapacity - 1));
    // If the string can't be loaded, count is 0 and the text stays empty, so the next call tries
    // the default again.
    buffer.count = loaded > 0 ? static_cast<uint32_t>(loaded) : 0;
    if (buffer.count != 0) {
      host::Call(FM_Text_AssignUnicodeWithLength, preference,
                 static_cast<const FMX_Unichar*>(buffer.units), buffer.count);
    }
  }
  ReadDecimalPoint();
}

bool SavePreference() {
  RegistryKey key;
  if (!key.Open(KEY_WRITE)) return false;
  PatternBuffer buffer;
  FillPatternBuffer(buffer);
  // REG_SZ data includes the zero that count leaves out: 4 units take (4 + 1) * 2 = 10 bytes.
  const DWORD bytes = (buffer.count + 1) * sizeof(char16_t);
  return RegSetValueExW(key.get(), kFormatValue, 0, REG_SZ,
                        reinterpret_cast<const BYTE*>(buffer.units), bytes) == ERROR_SUCCESS;
}

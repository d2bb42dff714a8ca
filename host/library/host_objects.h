// The host objects behind the opaque FMX_* types, and the table of live objects through which
// every FM_* call checks the pointers it is given: a deleted, foreign or wrongly typed pointer
// is then a general failure instead of a crash.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/library/host_side.h"

namespace fmx_host::internal {

enum class ObjectType : uint8_t { kText, kLocale, kData, kDataVect, kExprEnv, kQuadChar, kFixPt };

void Track(const void* object, ObjectType type);
void Untrack(const void* object, ObjectType type);
bool IsLive(const void* object, ObjectType type);
int64_t CountedObjects();

// Registers the object for its whole life. An empty base sits at the object's own address.
template <ObjectType kType>
struct Tracked {
  static constexpr ObjectType kObjectType = kType;
  Tracked() { Track(this, kType); }
  Tracked(const Tracked&) { Track(this, kType); }
  Tracked& operator=(const Tracked&) { return *this; }
  ~Tracked() { Untrack(this, kType); }
};

}  // namespace fmx_host::internal

struct FMX_Text : fmx_host::internal::Tracked<fmx_host::internal::ObjectType::kText> {
  std::u16string units;
  // A text owned by a data value (what FM_Data_GetAsText and FM_DataVect_AtAsText hand out):
  // callers may read it but neither change nor delete it.
  bool owned_by_value = false;
};

struct FMX_Locale : fmx_host::internal::Tracked<fmx_host::internal::ObjectType::kLocale> {};

struct FMX_Data : fmx_host::internal::Tracked<fmx_host::internal::ObjectType::kData> {
  FMX_Data() { text.owned_by_value = true; }
  FMX_Data(const FMX_Data& other) : Tracked(other), kind(other.kind), locale(other.locale) {
    text.units = other.text.units;
    text.owned_by_value = true;
  }
  FMX_Data& operator=(const FMX_Data&) = delete;

  fmx_host::DataKind kind = fmx_host::DataKind::kUnset;
  FMX_Text text;  // the text, or a number's decimal text; empty when unset
  const FMX_Locale* locale = nullptr;
};

struct FMX_DataVect : fmx_host::internal::Tracked<fmx_host::internal::ObjectType::kDataVect> {
  std::vector<std::unique_ptr<FMX_Data>> values;
};

struct FMX_ExprEnv : fmx_host::internal::Tracked<fmx_host::internal::ObjectType::kExprEnv> {
  void* context = nullptr;
};

struct FMX_QuadChar : fmx_host::internal::Tracked<fmx_host::internal::ObjectType::kQuadChar> {
  char chars[4] = {};
};

struct FMX_FixPt : fmx_host::internal::Tracked<fmx_host::internal::ObjectType::kFixPt> {
  int64_t value = 0;
  int32_t precision = 16;
};

namespace fmx_host::internal {

// The one locale of this host.
const FMX_Locale* DefaultLocale();

// True for plain decimal text: an optional '-', digits, optionally '.' and digits.
bool IsPlainDecimal(std::u16string_view text);

}  // namespace fmx_host::internal

// The host's own side: values, vectors, texts and environments made and read by the host.
// These are C++ calls for the host program; they throw std::invalid_argument for a pointer that
// is not a live object of their kind.
#include "host/library/host_side.h"

#include <stdexcept>

#include "host/library/host_objects.h"

namespace fmx_host {
namespace {

template <class T>
T* Checked(T* object, const char* what) {
  using Plain = std::remove_const_t<T>;
  // The table is searched by address, so a deleted object is recognised without reading its
  // memory. An object of another kind is refused as well.
  if (object == nullptr || !internal::IsLive(object, Plain::kObjectType))
    throw std::invalid_argument(std::string("not a live host ") + what);
  return object;
}

}  // namespace

// The caller owns the value. It counts as two live objects, the value and the text inside it.
FMX_API FMX_Data* NewData() { return new FMX_Data; }

FMX_API void DeleteData(FMX_Data* data) {
  // Null is ignored. A second delete throws, because the destructor already took the object out of
  // the table.
  if (data != nullptr) delete Checked(data, "value");
}

FMX_API void SetDataText(FMX_Data* data, std::u16string_view text) {
  Checked(data, "value");
  data->text.units = text;
  data->kind = DataKind::kText;
  data->locale = nullptr;
}

FMX_API void SetDataNumber(FMX_Data* data, std::string_view decimal) {
  Checked(data, "value");
  // Widened and checked before anything is stored, so a refused number leaves the old value
  // intact. "-0.5" passes; ".5", "1." and "+1" throw.
  std::u16string units(decimal.begin(), decimal.end());
  if (!internal::IsPlainDecimal(units))
    throw std::invalid_argument("not a plain decimal number: " + std::string(decimal));
  data->text.units = std::move(units);
  data->kind = DataKind::kNumber;
  data->locale = nullptr;
}

FMX_API void ClearData(FMX_Data* data) {
  Checked(data, "value");
  data->text.units.clear();
  data->kind = DataKind::kUnset;
  // The locale goes with the old content, as it does when a new text or number is set.
  data->locale = nullptr;
}

FMX_API DataKind GetDataKind(const FMX_Data* data) { return Checked(data, "value")->kind; }

FMX_API std::u16string GetDataText(const FMX_Data* data) {
  return Checked(data, "value")->text.units;
}

FMX_API FMX_DataVect* NewDataVect() { return new FMX_DataVect; }

FMX_API void DeleteDataVect(FMX_DataVect* vector) {
  // The vector owns its values, so they are deleted with it.
  if (vector != nullptr) delete Checked(vector, "argument vector");
}

FMX_API void AppendData(FMX_DataVect* vector, const FMX_Data* value) {
  Checked(vector, "argument vector");
  Checked(value, "value");
  // Stores a copy: the caller still owns the value passed in, and later changes to it do not reach
  // the vector.
  vector->values.push_back(std::make_unique<FMX_Data>(*value));
}

FMX_API size_t DataVectSize(const FMX_DataVect* vector) {
  return Checked(vector, "argument vector")->values.size();
}

FMX_API FMX_Text* NewText(std::u16string_view units) {
  auto* text = new FMX_Text;
  text->units = units;
  return text;
}

FMX_API std::u16string TextUnits(const FMX_Text* text) { return Checked(text, "text")->units; }

FMX_API FMX_ExprEnv* NewExprEnv(void* context) {
  auto* env = new FMX_ExprEnv;
  // The context is kept as a bare pointer and never freed here, so it must outlive its use through
  // ExprEnvContext.
  env->context = context;
  return env;
}

FMX_API void DeleteExprEnv(FMX_ExprEnv* env) {
  if (env != nullptr) delete Checked(env, "expression environment");
}

FMX_API void* ExprEnvContext(const FMX_ExprEnv* env) {
  return Checked(env, "expression environment")->context;
}

}  // namespace fmx_host

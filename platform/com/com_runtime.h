// Creating and running objects, the class registry, the optional-argument constant, the count
// of live objects, and a base that implementations of interfaces build on.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/com/com_base.h"

// ---- Class registry -------------------------------------------------------------------------

constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
constexpr DWORD CLSCTX_ALL = 23;

extern const CLSID CLSID_BrowserApplication;  // "InternetExplorer.Application"
extern const CLSID CLSID_ShellWindows;

// The class of a programmatic id. CO_E_CLASSSTRING when no class bears it.
HRESULT CLSIDFromProgID(const OLECHAR* prog_id, CLSID* clsid);

// Creates an object of a registered class and asks it for `iid`. CLASS_E_NOAGGREGATION when
// `outer` is set, REGDB_E_CLASSNOTREG for an unknown class, or the factory's own status.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** object);

// Puts an object into its running state. In-process objects are running once created: S_OK for
// any object, E_INVALIDARG for null.
HRESULT OleRun(IUnknown* object);

// A factory: S_OK and a new object (one reference) in *object, or a failure status.
using ClassFactory = std::function<HRESULT(IUnknown** object)>;

// The registry behind CoCreateInstance. It knows no engine: whoever starts the module (the
// plug-in's entry point) names the function that registers the default classes, and the registry
// calls it at first use, so that the engine is chosen when a browser is first asked for. Tests may
// put their own classes in the default classes' place.
namespace com_registry {
// The function that registers the default classes at first use (null: none).
void SetDefaultClasses(void (*register_default_classes)());
// Registers a class; a class of the same id is replaced, except by the default classes, which
// never replace one registered before them.
void Register(REFCLSID clsid, const char16_t* prog_id, ClassFactory factory);
void Unregister(REFCLSID clsid);
// The programmatic id and factory registered for `clsid` (the default classes registered first,
// if they are due); false when the class is not registered. So that a wrapper can put itself in
// front of a class.
bool Lookup(REFCLSID clsid, std::u16string* prog_id, ClassFactory* factory);
// Forgets every class, and the first-use registration, so that the next use registers the
// default classes again (for tests that switch engines).
void Reset();
}  // namespace com_registry

// ---- Constants ------------------------------------------------------------------------------

// The VARIANT passed for an optional argument that is left out: VT_ERROR, DISP_E_PARAMNOTFOUND.
const VARIANT& OmittedArgumentValue();

// True for a VARIANT that stands for a left-out optional argument (or VT_EMPTY).
bool IsOmitted(const VARIANT& value);

// ---- Live objects ---------------------------------------------------------------------------

// The number of COM objects alive in this module. Tests read it before and after a call to show
// that everything taken was released.
int64_t LiveComObjects();

namespace com_detail {
void CountObjectCreated();
void CountObjectDestroyed();
}  // namespace com_detail

// Base of every object implemented by the platform: keeps the reference count and the live
// count. The most-derived class answers QueryInterface; reference counting lives here.
class ComObjectBase {
 public:
  ComObjectBase() { com_detail::CountObjectCreated(); }
  ComObjectBase(const ComObjectBase&) = delete;
  ComObjectBase& operator=(const ComObjectBase&) = delete;
  virtual ~ComObjectBase() { com_detail::CountObjectDestroyed(); }

 protected:
  ULONG AddRefImpl() { return ++references_; }
  ULONG ReleaseImpl() {
    ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

 private:
  ULONG references_ = 1;  // the creator's reference
};

// Implements AddRef and Release of an interface-implementing class on ComObjectBase.
#define LARKSPUR_COM_REFCOUNT                      \
  ULONG AddRef() override { return AddRefImpl(); } \
  ULONG Release() override { return ReleaseImpl(); }

/*
 * Checks that BStr, Variant and ComPtr balance what they take, that VARIANT conversions answer the
 * right status, and that the class registry creates objects by class id. Probe, a small counted
 * object, stands in for a real class, so ownership shows up in LiveComObjects(). That count is
 * shared by the whole process, so a test reads it first and compares against that value, not
 * against zero. The registry is shared as well, and its fixture resets it around each test.
 */
#include "platform/com/com_runtime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/com/browser_interfaces.h"
#include "platform/com/com_ptr.h"

namespace {

// A minimal object answering IUnknown and IDispatch.
class Probe : public IDispatch, public ComObjectBase {
 public:
  // The count starts at 1 for whoever calls new, so a test that hands a Probe to another owner
  // must still Release its own reference.
  LARKSPUR_COM_REFCOUNT
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (iid == IID_IUnknown || iid == IID_IDispatch) {
      *object = static_cast<IDispatch*>(this);
      // The pointer handed out carries its own reference, which the caller must release.
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return DISP_E_MEMBERNOTFOUND;
  }
};

TEST(BStr, KeepsLengthAndEmbeddedZeros) {
  const char16_t text[] = {u'a', 0, u'b'};
  // The explicit length keeps the zero in the middle; the constructor without a length would stop
  // at it and hold just "a".
  BStr s(text, 3);
  EXPECT_EQ(s.length(), 3u);
  EXPECT_EQ(s.get()[1], 0);
  EXPECT_EQ(s.get()[3], 0);  // terminated
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  BStr empty(u"");
  // An empty string is an allocated BSTR of length 0, distinct from the null that SysAllocString
  // gives for null.
  EXPECT_NE(empty.get(), nullptr);
  EXPECT_TRUE(empty.empty());
}

TEST(Variant, CopyAndClearBalanceReferences) {
  int64_t before = LiveComObjects();
  {
    auto* probe = new Probe;
    Variant a = Variant::Dispatch(probe);
    // Drops the creator's reference, so that the variants alone keep the probe alive and its end
    // shows in the count.
    probe->Release();
    Variant b = a;  // AddRef
    Variant c = Variant::String(BStr(u"x"));
    Variant d = c;  // duplicates the string
    // Each variant frees its own BSTR when it goes, so a shared pointer here would be freed twice.
    EXPECT_NE(d.get()->bstrVal, c.get()->bstrVal);
    // Two variants hold the probe but it is one object; strings are not counted.
    EXPECT_EQ(LiveComObjects(), before + 1);
  }
  EXPECT_EQ(LiveComObjects(), before);
}

TEST(Variant, ChangeTypeConversions) {
  struct Case {
    Variant source;
    VARTYPE type;
    HRESULT status;
    int32_t as_int;
  };
  // In " 42" the leading blank is skipped; in "4x" parsing stops after one digit and the leftover
  // x makes the text no integer. True becomes -1, the numeric value of VARIANT_TRUE, not 1.
  Case cases[] = {
      {Variant::String(BStr(u" 42")), VT_I4, S_OK, 42},
      {Variant::String(BStr(u"4x")), VT_I4, DISP_E_TYPEMISMATCH, 0},
      {Variant::Int(7), VT_I4, S_OK, 7},
      {Variant::Bool(true), VT_I4, S_OK, -1},
  };
  for (Case& c : cases) {
    Variant out;
    EXPECT_EQ(VariantChangeType(out.put(), c.source.get(), 0, c.type), c.status);
    if (c.status == S_OK) {
      EXPECT_EQ(out.get()->lVal, c.as_int);
    }
  }
  Variant text;
  // The temporary source lives until the end of the full expression, so its pointer stays valid
  // throughout the call.
  ASSERT_EQ(VariantChangeType(text.put(), Variant::Int32(-12).get(), 0, VT_BSTR), S_OK);
  EXPECT_EQ(std::u16string(text.get()->bstrVal), u"-12");
  // An object variant converts to IUnknown and back by QueryInterface.
  auto* probe = new Probe;
  Variant object = Variant::Dispatch(probe);
  probe->Release();
  Variant unknown;
  ASSERT_EQ(VariantChangeType(unknown.put(), object.get(), 0, VT_UNKNOWN), S_OK);
  EXPECT_EQ(unknown.type(), VT_UNKNOWN);
  Variant none;
  // A number has no object to query, so the conversion is refused and does not yield a null
  // interface.
  EXPECT_EQ(VariantChangeType(none.put(), Variant::Int32(3).get(), 0, VT_DISPATCH),
            DISP_E_TYPEMISMATCH);
}

// A number the target type cannot hold is an overflow, never a wrapped or undefined value.
TEST(Variant, ChangeTypeAnswersOverflowForNumbersOutOfRange) {
  // Variant has no maker for VT_R8 or VT_I8, so raw VARIANTs are built here. They own nothing and
  // need no VariantClear.
  auto number = [](double d) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_R8;
    v.dblVal = d;
    return v;
  };
  auto wide = [](int64_t n) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I8;
    v.llVal = n;
    return v;
  };
  struct Case {
    VARIANT source;
    VARTYPE type;
    HRESULT status;
    int64_t value;
  };
  // The double 9223372036854775808.0 is 2^63, one above INT64_MAX, while its negative is exactly
  // INT64_MIN and fits. 4294967297 is 2^32 + 1: it passes the 64-bit step and fails the 32-bit
  // range check, where plain narrowing would give 1. The fractions 2.9 and -2.9 show truncation
  // toward zero, not rounding down.
  const Case cases[] = {
      {number(std::nan("")), VT_I4, DISP_E_OVERFLOW, 0},
      {number(std::nan("")), VT_I8, DISP_E_OVERFLOW, 0},
      {number(HUGE_VAL), VT_I8, DISP_E_OVERFLOW, 0},
      {number(-HUGE_VAL), VT_I4, DISP_E_OVERFLOW, 0},
      {number(9223372036854775808.0), VT_I8, DISP_E_OVERFLOW, 0},
      {number(1e300), VT_I4, DISP_E_OVERFLOW, 0},
      {number(4294967297.0), VT_I4, DISP_E_OVERFLOW, 0},
      {number(-9223372036854775808.0), VT_I8, S_OK, INT64_MIN},
      {number(2.9), VT_I4, S_OK, 2},
      {number(-2.9), VT_I4, S_OK, -2},
      {wide(4294967297), VT_I4, DISP_E_OVERFLOW, 0},
      {wide(2147483647), VT_I4, S_OK, 2147483647},
      {wide(32768), VT_I2, DISP_E_OVERFLOW, 0},
      {wide(-1), VT_UINT, DISP_E_OVERFLOW, 0},
      {wide(4294967295), VT_UINT, S_OK, 4294967295},
  };
  for (const Case& c : cases) {
    Variant out = Variant::Int32(5);
    // Uses get(), not put(): put() would clear the 5 before the call, and the check that a failure
    // leaves the target alone would prove nothing.
    EXPECT_EQ(VariantChangeType(out.get(), &c.source, 0, c.type), c.status) << c.value;
    if (c.status != S_OK) {
      EXPECT_EQ(out.get()->vt, VT_I4) << "the target keeps what it held";
      EXPECT_EQ(out.get()->lVal, 5);
      continue;
    }
    // lVal serves the VT_I4 rows. The wider and unsigned types need their own member: 4294967295
    // read through lVal would show as -1.
    int64_t got = out.get()->lVal;
    if (c.type == VT_I8) got = out.get()->llVal;
    if (c.type == VT_UINT) got = out.get()->uintVal;
    EXPECT_EQ(got, c.value);
  }
  // Twenty nines exceed INT64_MAX, which has 19 digits. The text is a well-formed number, so the
  // answer is overflow and not a type mismatch.
  Variant huge_text = Variant::String(BStr(u"99999999999999999999"));
  Variant out;
  EXPECT_EQ(VariantChangeType(out.put(), huge_text.get(), 0, VT_I8), DISP_E_OVERFLOW);
}

TEST(OmittedArgument, IsParamNotFoundError) {
  const VARIANT& omitted = OmittedArgumentValue();
  EXPECT_EQ(omitted.vt, VT_ERROR);
  EXPECT_EQ(omitted.scode, DISP_E_PARAMNOTFOUND);
  EXPECT_TRUE(IsOmitted(omitted));
  // A zero that was passed is a real argument, not a left-out one.
  EXPECT_FALSE(IsOmitted(*Variant::Int32(0).get()));
}

class ClassRegistry : public ::testing::Test {
 protected:
  // Starts from an empty registry whose first-use registration is due again, whatever ran before.
  void SetUp() override { com_registry::Reset(); }
  // Drops the test's factories, so that later tests in the process do not create probes by
  // mistake.
  void TearDown() override { com_registry::Reset(); }
  const CLSID kProbeClass = {0x1234, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
};

TEST_F(ClassRegistry, CreatesRegisteredClassByProgId) {
  // The factory passes on the reference that new Probe starts with, so it needs no AddRef.
  com_registry::Register(kProbeClass, u"Test.Probe", [](IUnknown** object) {
    *object = static_cast<IDispatch*>(new Probe);
    return S_OK;
  });
  CLSID clsid;
  ASSERT_EQ(CLSIDFromProgID(u"Test.Probe", &clsid), S_OK);
  EXPECT_TRUE(clsid == kProbeClass);
  // Read before the first object is created, so that the final comparison covers the factory's
  // reference and the one As() takes.
  int64_t before = LiveComObjects();
  ComPtr<IUnknown> object;
  ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, object.put_void()), S_OK);
  EXPECT_EQ(OleRun(object.get()), S_OK);
  ComPtr<IDispatch> dispatch;
  EXPECT_EQ(object.As(&dispatch), S_OK);
  ComPtr<IWebBrowser2> browser;
  EXPECT_EQ(object.As(&browser), E_NOINTERFACE);
  EXPECT_FALSE(browser);
  // Both pointers refer to the same probe, so both must let go before the count can fall back.
  object.reset();
  dispatch.reset();
  EXPECT_EQ(LiveComObjects(), before);
}

TEST_F(ClassRegistry, AClassRegisteredAfterResetIsNotReplacedByTheEngine) {
  // Registering comes before the first lookup, so default classes that are registered later find
  // this id taken and must leave it.
  com_registry::Register(CLSID_BrowserApplication, u"InternetExplorer.Application",
                         [](IUnknown** object) {
                           *object = static_cast<IDispatch*>(new Probe);
                           return S_OK;
                         });
  ComPtr<IUnknown> object;
  ASSERT_EQ(CoCreateInstance(CLSID_BrowserApplication, nullptr, CLSCTX_ALL, IID_IUnknown,
                             object.put_void()),
            S_OK);
  ComPtr<IWebBrowser2> browser;
  EXPECT_EQ(object.As(&browser), E_NOINTERFACE);  // the probe, not the engine's window
}

TEST_F(ClassRegistry, RefusesUnknownClassesAndAggregation) {
  CLSID clsid;
  EXPECT_EQ(CLSIDFromProgID(u"No.Such.Class", &clsid), CO_E_CLASSSTRING);
  // A non-null start value shows that a failed call itself sets the out-pointer to null.
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(CoCreateInstance(kProbeClass, nullptr, CLSCTX_ALL, IID_IUnknown, &object),
            REGDB_E_CLASSNOTREG);
  EXPECT_EQ(object, nullptr);
  // A factory that only fails shows that its status reaches the caller unchanged.
  com_registry::Register(kProbeClass, u"Test.Probe", [](IUnknown**) { return E_OUTOFMEMORY; });
  EXPECT_EQ(CoCreateInstance(kProbeClass, nullptr, CLSCTX_ALL, IID_IUnknown, &object),
            E_OUTOFMEMORY);
  auto* outer = new Probe;
  // The class is registered and its factory would answer E_OUTOFMEMORY, so this status shows that
  // aggregation is refused ahead of the factory's result.
  EXPECT_EQ(CoCreateInstance(kProbeClass, outer, CLSCTX_ALL, IID_IUnknown, &object),
            CLASS_E_NOAGGREGATION);
  outer->Release();
  EXPECT_EQ(OleRun(nullptr), E_INVALIDARG);
}

}  // namespace

/*
 * Implements a COM automation object for tests whose type information is built at run time from a
 * method table rather than loaded from a type library. Invoke records the shape of each call in
 * the shared log, then hands it to DispInvoke. DispInvoke uses that type information to unpack the
 * arguments and call the matching virtual member through the vtable. AddRef and Release mirror
 * every count change into the log, so a test can check that the client releases all it acquires.
 * Both kinds of type information are built once per process and shared by every object.
 */
#include "tests/windows/testserver/test_server_win.h"

#include <oleauto.h>

#include <array>

namespace velmora::test {
namespace {

// The members, as DispInvoke calls them through the vtable after IDispatch's seven slots.
enum Member : DISPID {
    // Name and Child each have a get and a put entry under one DISPID; DispInvoke picks the entry
    // from the invoke flags.
    kName = 1,
    kChild = 2,
    kMakeChild = 3,
    kTwice = 4,
    kFail = 5,
    kNumber = 6,
    kTake = 7,
};

class TestObject final : public IDispatch {
public:
    // The count starts at one, so the log counts that first reference here too.
    explicit TestObject(bool coclassInfo) : coclassInfo_(coclassInfo) {
        ++TestServerLog().liveObjects;
        ++TestServerLog().references; // the reference the creator receives
    }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        // Both interfaces return the same pointer, so the object's IUnknown identity is the same
        // whichever interface is asked for.
        if (iid == IID_IUnknown || iid == IID_IDispatch) {
            *out = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override {
        ++TestServerLog().references;
        return ++count_;
    }
    // Deletes itself at zero; the returned count is read from the local, not from the destroyed
    // object.
    ULONG STDMETHODCALLTYPE Release() override {
        --TestServerLog().references;
        const ULONG left = --count_;
        if (left == 0) {
            --TestServerLog().liveObjects;
            delete this;
        }
        return left;
    }

    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        *count = 1;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
        // The cached type information is shared, so an extra reference is added for the caller to
        // release. If building failed, E_FAIL is returned even though GetTypeInfoCount still
        // reports one.
        ITypeInfo* given = coclassInfo_ ? Coclass() : Interface();
        if (!given)
            return E_FAIL;
        given->AddRef();
        *info = given;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                            DISPID* ids) override {
        return ::DispGetIDsOfNames(Interface(), names, count, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO* exception,
                                     UINT* argError) override {
        // The record is written before dispatch, so calls that DispInvoke rejects are logged too.
        // Arguments arrive in reverse, so Take("a", 5, true) logs VT_BOOL, VT_I4, VT_BSTR. For a
        // property put made the standard way, the first named DISPID is DISPID_PROPERTYPUT.
        InvokeRecord record{member,
                            flags,
                            {},
                            params->cNamedArgs,
                            params->cNamedArgs ? params->rgdispidNamedArgs[0] : 0};
        for (UINT i = 0; i < params->cArgs; ++i)
            record.argTypes.push_back(params->rgvarg[i].vt);
        TestServerLog().invokes.push_back(record);
        return ::DispInvoke(this, Interface(), member, flags, params, result, exception, argError);
    }

    // The members, in the order of their vtable slots.
    virtual BSTR STDMETHODCALLTYPE GetName() { return ::SysAllocString(name_.c_str()); }
    virtual void STDMETHODCALLTYPE PutName(BSTR name) {
        // A null BSTR stands for the empty string.
        name_ = name ? name : L"";
        char narrow[256] = {};
        ::WideCharToMultiByte(CP_ACP, 0, name_.c_str(), -1, narrow, sizeof narrow, nullptr,
                              nullptr);
        TestServerLog().names.push_back(narrow);
    }
    virtual IDispatch* STDMETHODCALLTYPE GetChild() {
        if (child_)
            child_->AddRef();
        return child_;
    }
    // The new child is referenced before the old one is released, so putting the object already
    // held never drops its count to zero.
    virtual void STDMETHODCALLTYPE PutChild(IDispatch* child) {
        if (child)
            child->AddRef();
        if (child_)
            child_->Release();
        child_ = child;
    }
    // The new object's single reference passes to the caller.
    virtual IDispatch* STDMETHODCALLTYPE MakeChild() { return new TestObject(false); }
    virtual void STDMETHODCALLTYPE Twice(LONG* value) {
        // Records the value before doubling: 21 passed in gives twiceSeen 21, and 42 goes back
        // through the reference.
        TestServerLog().twiceSeen = *value;
        *value *= 2;
    }
    virtual HRESULT STDMETHODCALLTYPE Fail() { return E_FAIL; }
    virtual LONG STDMETHODCALLTYPE Number() { return 42; }
    virtual void STDMETHODCALLTYPE Take(BSTR text, LONG number, VARIANT_BOOL flag) {
        char narrow[256] = {};
        ::WideCharToMultiByte(CP_ACP, 0, text ? text : L"", -1, narrow, sizeof narrow, nullptr,
                              nullptr);
        // Logs, for example, "abc|7|true"; only VARIANT_TRUE counts as true, so a flag of 1 logs
        // "false".
        TestServerLog().names.push_back(std::string(narrow) + "|" + std::to_string(number) + "|" +
                                        (flag == VARIANT_TRUE ? "true" : "false"));
    }

private:
    // Private, so only Release can destroy an object; the child it holds is released with it.
    ~TestObject() {
        if (child_)
            child_->Release();
    }

    // The type information, built once: a coclass whose default interface lists the members.
    static ITypeInfo* Coclass() {
        // A failed build caches null, and every later request then fails as well.
        static ITypeInfo* info = Build();
        return info;
    }
    static ITypeInfo* Interface() {
        // Wine's CreateDispTypeInfo yields a coclass, Windows' the interface itself.
        static ITypeInfo* face = [] {
            ITypeInfo* coclass = Coclass();
            if (!coclass)
                return static_cast<ITypeInfo*>(nullptr);
            TYPEATTR* attributes = nullptr;
            coclass->GetTypeAttr(&attributes);
            // When the built information is a coclass, its first implemented type is the default
            // interface that lists the members; otherwise it already is that interface.
            const bool isCoclass = attributes && attributes->typekind == TKIND_COCLASS;
            if (attributes)
                coclass->ReleaseTypeAttr(attributes);
            if (!isCoclass)
                return coclass;
            HREFTYPE reference = 0;
            ITypeInfo* found = nullptr;
            if (SUCCEEDED(coclass->GetRefTypeOfImplType(0, &reference)))
                coclass->GetRefTypeInfo(reference, &found);
            return found;
        }();
        return face;
    }
    static ITypeInfo* Build() {
        static PARAMDATA bstrParam[] = {{const_cast<OLECHAR*>(L"Value"), VT_BSTR}};
        static PARAMDATA objectParam[] = {{const_cast<OLECHAR*>(L"Value"), VT_DISPATCH}};
        static PARAMDATA longRefParam[] = {{const_cast<OLECHAR*>(L"Value"), VT_I4 | VT_BYREF}};
        static PARAMDATA takeParams[] = {{const_cast<OLECHAR*>(L"Text"), VT_BSTR},
                                         {const_cast<OLECHAR*>(L"Number"), VT_I4},
                                         {const_cast<OLECHAR*>(L"Flag"), VT_BOOL}};
        // Each row gives name, parameters, DISPID, vtable slot, calling convention, parameter
        // count, invoke kind and result type. Slots 7 to 15 follow IUnknown's three and
        // IDispatch's four, and must match the declaration order of the virtual members above:
        // moving a member sends calls to the wrong function.
        static METHODDATA methods[] = {
            {const_cast<OLECHAR*>(L"Name"), nullptr, kName, 7, CC_STDCALL, 0, DISPATCH_PROPERTYGET,
             VT_BSTR},
            {const_cast<OLECHAR*>(L"Name"), bstrParam, kName, 8, CC_STDCALL, 1,
             DISPATCH_PROPERTYPUT, VT_EMPTY},
            {const_cast<OLECHAR*>(L"Child"), nullptr, kChild, 9, CC_STDCALL, 0,
             DISPATCH_PROPERTYGET, VT_DISPATCH},
            {const_cast<OLECHAR*>(L"Child"), objectParam, kChild, 10, CC_STDCALL, 1,
             DISPATCH_PROPERTYPUTREF, VT_EMPTY},
            {const_cast<OLECHAR*>(L"MakeChild"), nullptr, kMakeChild, 11, CC_STDCALL, 0,
             DISPATCH_METHOD, VT_DISPATCH},
            {const_cast<OLECHAR*>(L"Twice"), longRefParam, kTwice, 12, CC_STDCALL, 1,
             DISPATCH_METHOD, VT_EMPTY},
            {const_cast<OLECHAR*>(L"Fail"), nullptr, kFail, 13, CC_STDCALL, 0, DISPATCH_METHOD,
             VT_HRESULT},
            {const_cast<OLECHAR*>(L"Number"), nullptr, kNumber, 14, CC_STDCALL, 0, DISPATCH_METHOD,
             VT_I4},
            {const_cast<OLECHAR*>(L"Take"), takeParams, kTake, 15, CC_STDCALL, 3, DISPATCH_METHOD,
             VT_EMPTY},
        };
        static INTERFACEDATA data = {methods, static_cast<UINT>(std::size(methods))};
        ITypeInfo* info = nullptr;
        if (FAILED(::CreateDispTypeInfo(&data, LOCALE_SYSTEM_DEFAULT, &info)))
            return nullptr;
        return info;
    }

    // Starts at one for the reference the creator receives.
    ULONG count_ = 1;
    bool coclassInfo_;
    std::wstring name_;
    IDispatch* child_ = nullptr;
};

} // namespace

// One log shared by every object in the process.
ServerLog& TestServerLog() {
    static ServerLog log;
    return log;
}

// The caller owns the one reference and must release it.
IDispatch* NewTestObject(bool coclassInfo) {
    return new TestObject(coclassInfo);
}

} // namespace velmora::test

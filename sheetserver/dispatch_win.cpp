/*
 * Keeps the process-wide count of live objects, runs a routine when that count falls to zero, and
 * feeds the client watch. DispatchObject is the base of each scripted object. Its reference count
 * starts at 1. Its type information is found by interface GUID in the type library embedded in
 * this module. Its Invoke checks the arguments, runs the subclass's Call, and turns any exception
 * into a DISP_E_EXCEPTION with a description. GetIDsOfNames and Invoke each count as one client
 * call for as long as they run.
 */
#include "sheetserver/dispatch_win.h"

#include "kit/com_values_win.h"

#include "sheetserver/guids_win.h"
#include "sheetserver/test_hooks_win.h"

#include <new>

using Microsoft::WRL::ComPtr;

namespace sheetserver {
namespace {

LONG g_liveObjects = 0;
void (*g_lastObjectGone)() = nullptr;
// Made during static initialisation, so the idle time is measured from process start.
ClientWatch g_calls(::GetTickCount64()); // idle from the start of the process

// A client's call into an object, from its start to its end, as the client watch sees it.
class CallScope {
public:
    // The destructor runs on every way out of the enclosing method, so the in-progress count
    // always drops again.
    CallScope() { Calls().CallStarted(::GetTickCount64()); }
    ~CallScope() { Calls().CallEnded(::GetTickCount64()); }
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;
};

// The type library embedded in this module, loaded once.
ITypeLib* Library() {
    // The local static is initialised once, even when threads race; REGKIND_NONE loads the library
    // without registering it. If loading fails, this stays null and objects have no type
    // information.
    static ITypeLib* library = [] {
        wchar_t path[MAX_PATH] = {};
        ::GetModuleFileNameW(ThisModule(), path, MAX_PATH);
        ITypeLib* loaded = nullptr;
        ::LoadTypeLibEx(path, REGKIND_NONE, &loaded);
        return loaded; // kept for the life of the process
    }();
    return library;
}

} // namespace

void ObjectCreated() {
    ::InterlockedIncrement(&g_liveObjects);
}
void ObjectDestroyed() {
    // The routine runs on the thread whose release made the count zero.
    if (::InterlockedDecrement(&g_liveObjects) == 0 && g_lastObjectGone)
        g_lastObjectGone();
}
void WhenLastObjectGoes(void (*routine)()) {
    g_lastObjectGone = routine;
}
ClientWatch& Calls() {
    return g_calls;
}

LONG LiveObjects() {
    return g_liveObjects;
}

HMODULE ThisModule() {
    // The address of this function finds whichever module holds this code, DLL or EXE. With
    // UNCHANGED_REFCOUNT the handle needs no FreeLibrary.
    HMODULE module = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                             GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(&ThisModule), &module);
    return module;
}

bool Arguments::Text(UINT i, std::wstring& out) const {
    kit::Variant text;
    // VariantChangeType lets numbers, dates and the like arrive as text; `i` counts from the left,
    // as At does.
    if (FAILED(::VariantChangeType(text.Get(), const_cast<VARIANT*>(&At(i)), 0, VT_BSTR)))
        return false;
    out.assign(text->bstrVal, ::SysStringLen(text->bstrVal));
    return true;
}

bool Arguments::Integer(UINT i, LONG& out) const {
    kit::Variant number;
    // Fails on text that is not a number and on values outside the range of a LONG.
    if (FAILED(::VariantChangeType(number.Get(), const_cast<VARIANT*>(&At(i)), 0, VT_I4)))
        return false;
    out = number->lVal;
    return true;
}

bool ToBoolean(const VARIANT& value, bool& out) {
    kit::Variant flag;
    if (FAILED(::VariantChangeType(flag.Get(), const_cast<VARIANT*>(&value), 0, VT_BOOL)))
        return false;
    out = flag->boolVal != VARIANT_FALSE;
    return true;
}

DispatchObject::DispatchObject(const GUID& interfaceId) : interfaceId_(interfaceId) {
    ObjectCreated();
    // With no library, or no entry for this GUID, typeInfo_ stays empty: GetTypeInfoCount then
    // reports 0 and GetIDsOfNames fails.
    if (ITypeLib* library = Library())
        library->GetTypeInfoOfGuid(interfaceId, &typeInfo_);
}

DispatchObject::~DispatchObject() {
    ObjectDestroyed();
}

HRESULT DispatchObject::QueryInterface(REFIID iid, void** out) {
    if (!out)
        return E_POINTER;
    // The same pointer answers for all three interfaces.
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == interfaceId_) {
        *out = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG DispatchObject::AddRef() {
    return static_cast<ULONG>(::InterlockedIncrement(&references_));
}

ULONG DispatchObject::Release() {
    const LONG left = ::InterlockedDecrement(&references_);
    if (left == 0) {
        // Logged before delete, while typeInfo_ is still held; the result comes from the local
        // `left`, not from the freed object.
        LogObjectEnd(typeInfo_.Get());
        delete this;
    }
    return static_cast<ULONG>(left);
}

HRESULT DispatchObject::GetTypeInfoCount(UINT* count) {
    if (!count)
        return E_POINTER;
    *count = typeInfo_ ? 1 : 0;
    return S_OK;
}

HRESULT DispatchObject::GetTypeInfo(UINT index, LCID, ITypeInfo** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (index != 0 || !typeInfo_)
        return DISP_E_BADINDEX;
    return typeInfo_.CopyTo(out);
}

HRESULT DispatchObject::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
    const CallScope call;
    if (!typeInfo_)
        return E_FAIL;
    return ::DispGetIDsOfNames(typeInfo_.Get(), names, count, ids);
}

HRESULT DispatchObject::Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* params,
                               VARIANT* result, EXCEPINFO* exception, UINT*) {
    const CallScope call;
    // IDispatch reserves this parameter and requires IID_NULL.
    if (iid != IID_NULL)
        return DISP_E_UNKNOWNINTERFACE;
    DISPPARAMS none{};
    // A null parameter list reads as no arguments at all.
    const DISPPARAMS& given = params ? *params : none;
    const Arguments args(given);
    const bool put = flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF);
    // A put must carry its value as the single DISPID_PROPERTYPUT named argument; every other kind
    // of call takes positional arguments only.
    if (put ? !args.PutValue() : given.cNamedArgs != 0)
        return DISP_E_NONAMEDARGS;
    // Cleared first, so a Call that returns no value leaves VT_EMPTY.
    if (result)
        ::VariantInit(result);
    LogCall(typeInfo_.Get(), id, flags, given);
    std::wstring description;
    try {
        // Success and DISP_E_ codes come straight from Call; only thrown failures reach the code
        // below.
        return Call(id, flags, args, result);
    } catch (const Failure& failure) {
        description = failure.description;
    } catch (const std::bad_alloc&) {
        description = L"Out of memory.";
    } catch (...) {
        description = L"Internal error.";
    }
    // The EXCEPINFO is filled only when the caller supplied one, but the debug output is written
    // every time.
    if (exception) {
        *exception = {};
        exception->scode = DISP_E_EXCEPTION;
        exception->bstrSource = ::SysAllocString(L"SheetServer");
        exception->bstrDescription = ::SysAllocString(description.c_str());
    }
    ::OutputDebugStringW((L"sheetserver: " + description + L"\n").c_str());
    return DISP_E_EXCEPTION;
}

HRESULT DispatchObject::ReturnText(VARIANT* result, const std::wstring& text) {
    if (result) {
        result->vt = VT_BSTR;
        result->bstrVal = ::SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    }
    return S_OK;
}

HRESULT DispatchObject::ReturnLong(VARIANT* result, LONG value) {
    if (result) {
        result->vt = VT_I4;
        result->lVal = value;
    }
    return S_OK;
}

HRESULT DispatchObject::ReturnBool(VARIANT* result, bool value) {
    if (result) {
        result->vt = VT_BOOL;
        result->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    }
    return S_OK;
}

HRESULT DispatchObject::ReturnObject(VARIANT* result, DispatchObject* object) {
    // With no result to fill, the ComPtr releases the new object on return; otherwise Detach hands
    // its one reference to the VARIANT.
    ComPtr<IDispatch> made = kit::Adopt<IDispatch>(object);
    if (result) {
        result->vt = VT_DISPATCH;
        result->pdispVal = made.Detach();
    }
    return S_OK;
}

} // namespace sheetserver

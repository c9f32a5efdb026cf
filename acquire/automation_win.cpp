/*
 * Carries out the automation port over COM IDispatch. Each property get, put and method call goes
 * through Call, which takes IDispatch from the handle, looks the member up, and tries the
 * invocation kinds in the caller's order until one is not answered with member-not-found. Handles
 * are raw IUnknown pointers, each carrying one counted reference that must go back through
 * Release. Initialize sets up the message filter only after CoInitialize succeeds, and
 * Uninitialize drops it before COM is uninitialised.
 */
#include "acquire/automation_win.h"

#include "acquire/member_win.h"
#include "kit/com_values_win.h"
#include "kit/wide_text_win.h"

#include <windows.h>
#include <ole2.h>
#include <oleauto.h>
#include <wrl/client.h>

#include <vector>

using Microsoft::WRL::ComPtr;

namespace velmora {
namespace {

using kit::ToWide;
using kit::Variant;

// Sets `target` (an empty VARIANT) to the argument as automation passes it.
void ToVariant(const AutomationValue& value, VARIANT& target) {
    // Allocated from the wide text's length rather than from a terminator, so the BSTR holds
    // exactly the converted characters.
    if (const auto* text = std::get_if<std::string>(&value)) {
        const std::wstring wide = ToWide(*text);
        target.vt = VT_BSTR;
        target.bstrVal = ::SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    } else if (const auto* number = std::get_if<std::int32_t>(&value)) {
        target.vt = VT_I4;
        target.lVal = *number;
    } else {
        target.vt = VT_BOOL;
        target.boolVal = std::get<bool>(value) ? VARIANT_TRUE : VARIANT_FALSE;
    }
}

struct CallResult {
    bool succeeded = false;
    AutomationPort::Handle object = 0; // the result, if it is an object: a new counted reference
};

// Goes through the kinds that the member yields for `order`. DISP_E_MEMBERNOTFOUND moves on to the
// next kind, and any other failure ends the call. Only a VT_DISPATCH or VT_UNKNOWN result comes
// back as a handle, which then carries a reference that the caller must Release.
CallResult Call(AutomationPort::Handle object, std::string_view name, const AutomationArgs& args,
                std::initializer_list<WORD> order) {
    // A zero handle stands for no object.
    if (!object)
        return {};
    ComPtr<IDispatch> dispatch;
    // The handle is taken as an IUnknown pointer; the IDispatch reference taken here is released
    // when `dispatch` goes.
    if (FAILED(reinterpret_cast<IUnknown*>(object)->QueryInterface(IID_PPV_ARGS(&dispatch))))
        return {};
    const Member member(*dispatch.Get(), name);
    if (!member.Found())
        return {};
    for (const MemberKind& kind : member.Kinds(order)) {
        // A negative maxArgs means no limit is checked.
        if (kind.maxArgs >= 0 && static_cast<std::size_t>(kind.maxArgs) < args.size())
            return {}; // more arguments than the member declares
        // Arguments are stored last first; by-reference parameters get a converted copy.
        const std::size_t n = args.size();
        // `passed` points into `values` and `copies`, so both must live until Invoke returns.
        std::vector<Variant> values(n), copies(n);
        std::vector<VARIANT> passed(n);
        for (std::size_t i = 0; i < n; ++i) {
            // For arguments a, b, c this gives passed[2] = a, passed[1] = b and passed[0] = c, the
            // reverse order DISPPARAMS expects.
            VARIANT& slot = passed[n - 1 - i];
            ToVariant(args[i], *values[i].Get());
            // By default the argument goes by value, as a shallow copy whose data stays owned by
            // values[i].
            slot = *values[i].Get();
            const VARTYPE target =
                i < kind.byRefTypes.size() ? kind.byRefTypes[i] : VARTYPE(VT_EMPTY);
            // A VARIANT-by-reference parameter gets a pointer to the value itself.
            if (target == VT_VARIANT) {
                slot.vt = VT_BYREF | VT_VARIANT;
                slot.pvarVal = values[i].Get();
            } else if (target != VT_EMPTY && SUCCEEDED(::VariantChangeType(
                                                 copies[i].Get(), values[i].Get(), 0, target))) {
                slot.vt = VT_BYREF | target;
                // Every member of the VARIANT data union starts at the same address, so lVal's
                // address serves for any type.
                slot.byref = &copies[i].Get()->lVal; // the data of the copy, whatever its type
            }
        }
        DISPID putId = DISPID_PROPERTYPUT;
        DISPPARAMS params{passed.data(), nullptr, static_cast<UINT>(n), 0};
        // A property put needs its value argument named DISPID_PROPERTYPUT.
        if (kind.flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
            params.rgdispidNamedArgs = &putId;
            params.cNamedArgs = 1;
        }
        Variant result;
        const HRESULT hr = dispatch->Invoke(member.Id(), IID_NULL, Member::kLocale, kind.flags,
                                            &params, result.Get(), nullptr, nullptr);
        if (hr == DISP_E_MEMBERNOTFOUND)
            continue; // without type information: try the next kind
        if (FAILED(hr))
            return {};
        VARIANT& value = *result.Get();
        IUnknown* unknown = value.vt == VT_DISPATCH  ? value.pdispVal
                            : value.vt == VT_UNKNOWN ? value.punkVal
                                                     : nullptr;
        IUnknown* counted = nullptr;
        // QueryInterface adds a reference of its own, and the returned handle carries it.
        if (unknown && SUCCEEDED(unknown->QueryInterface(IID_PPV_ARGS(&counted))))
            return {true, reinterpret_cast<AutomationPort::Handle>(counted)};
        return {true, 0};
    }
    // Reached when no kind was offered or every kind answered member-not-found.
    return {};
}

// Callers that keep no result must not leak one the member gave anyway.
void Discard(const CallResult& result) {
    kit::Adopt(reinterpret_cast<IUnknown*>(result.object)); // released at once
}

} // namespace

bool Win32Automation::Initialize() {
    // A failed CoInitialize leaves nothing to undo, so no filter is set up.
    if (FAILED(::CoInitialize(nullptr)))
        return false;
    filter_.emplace();
    return true;
}

void Win32Automation::Uninitialize() {
    // The filter goes first, while COM is still initialised.
    filter_.reset();
    ::CoUninitialize();
}

AutomationPort::Handle Win32Automation::CreateObject(std::string_view progId) {
    const std::wstring wide = ToWide(progId);
    CLSID clsid{};
    if (FAILED(::CLSIDFromProgID(wide.c_str(), &clsid)))
        return 0;
    ComPtr<IUnknown> object;
    // CLSCTX_ALL is tried first; E_INVALIDARG retries with only the in-process and local-server
    // contexts.
    HRESULT hr = ::CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&object));
    if (hr == E_INVALIDARG)
        hr = ::CoCreateInstance(clsid, nullptr,
                                CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER,
                                IID_PPV_ARGS(&object));
    // OleRun puts the object in its running state; one that fails to start is not handed out.
    if (FAILED(hr) || FAILED(::OleRun(object.Get())))
        return 0; // the reference goes with `object`
    // Detach passes the reference to the caller without releasing it.
    return reinterpret_cast<Handle>(object.Detach());
}

AutomationPort::Handle Win32Automation::GetObjectProperty(Handle object, std::string_view member,
                                                          const AutomationArgs& args) {
    // Tried as a property get first, then as a method.
    return Call(object, member, args, {DISPATCH_PROPERTYGET, DISPATCH_METHOD}).object;
}

bool Win32Automation::PutProperty(Handle object, std::string_view member,
                                  const AutomationValue& value) {
    const CallResult result = Call(
        object, member, {value}, {DISPATCH_PROPERTYPUT, DISPATCH_PROPERTYPUTREF, DISPATCH_METHOD});
    // A put usually yields nothing, but any object it did yield is released here.
    Discard(result);
    return result.succeeded;
}

bool Win32Automation::InvokeMethod(Handle object, std::string_view member,
                                   const AutomationArgs& args) {
    const CallResult result = Call(
        object, member, args,
        {DISPATCH_METHOD, DISPATCH_PROPERTYGET, DISPATCH_PROPERTYPUT, DISPATCH_PROPERTYPUTREF});
    Discard(result);
    return result.succeeded;
}

AutomationPort::Handle Win32Automation::InvokeObjectMethod(Handle object, std::string_view member,
                                                           const AutomationArgs& args) {
    return Call(object, member, args,
                {DISPATCH_METHOD, DISPATCH_PROPERTYGET, DISPATCH_PROPERTYPUT,
                 DISPATCH_PROPERTYPUTREF})
        .object;
}

void Win32Automation::Release(Handle object) {
    if (object)
        reinterpret_cast<IUnknown*>(object)->Release();
}

} // namespace velmora

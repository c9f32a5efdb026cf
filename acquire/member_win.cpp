/*
 * Looks up a named member of an automation object and what its type information says it accepts.
 * The constructor resolves the object's type information, turning a coclass into its default
 * interface, and takes the member's id from there, or from the object itself when that fails.
 * Kinds walks a caller-given order of invocation kinds and keeps the first that Describe confirms.
 * Describe looks first among the interface's functions, then among its variables.
 */
#include "acquire/member_win.h"

#include "kit/com_values_win.h"
#include "kit/wide_text_win.h"

using Microsoft::WRL::ComPtr;

namespace velmora {
namespace {

// A coclass's type information stands for its default interface.
ComPtr<ITypeInfo> InterfaceOf(ComPtr<ITypeInfo> info) {
    kit::TypeAttr attributes(*info.Get());
    if (FAILED(info->GetTypeAttr(attributes.Put())))
        return nullptr;
    // Any type that is not a coclass already describes the members and is used as it is.
    if (attributes->typekind != TKIND_COCLASS)
        return info;
    // The implemented type at index 0 is taken as the coclass's default interface; a failure at
    // either step gives no type information at all.
    HREFTYPE reference = 0;
    ComPtr<ITypeInfo> face;
    if (FAILED(info->GetRefTypeOfImplType(0, &reference)) ||
        FAILED(info->GetRefTypeInfo(reference, &face)))
        return nullptr;
    return face;
}

} // namespace

Member::Member(IDispatch& dispatch, std::string_view name) {
    const std::wstring wide = kit::ToWide(name);
    LPOLESTR names[] = {const_cast<LPOLESTR>(wide.c_str())};
    // A null info_, whether GetTypeInfo failed or InterfaceOf did, leads to the fallback below and
    // later makes Kinds treat the member as having no type information.
    if (SUCCEEDED(dispatch.GetTypeInfo(0, kLocale, &info_)) && info_)
        info_ = InterfaceOf(info_);
    if (info_ && SUCCEEDED(info_->GetIDsOfNames(names, 1, &id_)))
        return;
    // The type information cannot answer (Wine's does not across processes): ask the object
    // itself.
    if (FAILED(dispatch.GetIDsOfNames(IID_NULL, names, 1, kLocale, &id_)))
        id_ = DISPID_UNKNOWN;
}

std::vector<MemberKind> Member::Kinds(std::initializer_list<WORD> order) const {
    std::vector<MemberKind> kinds;
    for (WORD kind : order) {
        // With no type information, each kind is passed on unchecked with any number of arguments,
        // so the caller tries each in turn.
        if (!info_) {
            kinds.push_back({kind, {}, -1});
            continue;
        }
        if (auto described = Describe(kind)) {
            kinds.push_back(*described);
            return kinds;
        }
    }
    // Empty when the type information confirms none of the kinds.
    return kinds;
}

std::optional<MemberKind> Member::Describe(WORD kind) const {
    WORD functions = 0, variables = 0;
    {
        kit::TypeAttr attributes(*info_.Get());
        if (FAILED(info_->GetTypeAttr(attributes.Put())))
            return std::nullopt;
        functions = attributes->cFuncs;
        variables = attributes->cVars;
    }
    for (WORD i = 0; i < functions; ++i) {
        kit::FuncDesc function(*info_.Get());
        if (FAILED(info_->GetFuncDesc(i, function.Put())))
            continue;
        // A property with both a getter and a setter has one function per invocation kind under
        // the same id, so both must match.
        if (function->memid == id_ && function->invkind == kind) {
            MemberKind described{
                kind, {}, function->cParamsOpt == -1 ? short(-1) : function->cParams};
            for (short p = 0; p < function->cParams; ++p) {
                // A reference is described as a pointer, or as a by-reference type.
                const TYPEDESC& type = function->lprgelemdescParam[p].tdesc;
                // For example, VT_PTR to VT_I4 gives VT_I4, VT_BSTR|VT_BYREF gives VT_BSTR, and a
                // plain VT_I4 gives VT_EMPTY.
                described.byRefTypes.push_back(type.vt == VT_PTR      ? type.lptdesc->vt
                                               : (type.vt & VT_BYREF) ? VARTYPE(type.vt & ~VT_BYREF)
                                                                      : VARTYPE(VT_EMPTY));
            }
            return described;
        }
    }
    for (WORD i = 0; i < variables; ++i) {
        kit::VarDesc variable(*info_.Get());
        if (FAILED(info_->GetVarDesc(i, variable.Put())))
            continue;
        if (variable->memid == id_) {
            const VARTYPE type = variable->elemdescVar.tdesc.vt;
            // Object, pointer and array variables are assigned by reference, and the rest by
            // value.
            const bool reference = type == VT_DISPATCH || type == VT_UNKNOWN || type == VT_PTR ||
                                   type == VT_SAFEARRAY || (type & VT_ARRAY);
            const WORD accepted = kind == DISPATCH_PROPERTYGET ? DISPATCH_PROPERTYGET
                                  : reference                  ? DISPATCH_PROPERTYPUTREF
                                                               : DISPATCH_PROPERTYPUT;
            // For example, a VT_DISPATCH variable asked for DISPATCH_PROPERTYPUT yields nothing,
            // since only PROPERTYPUTREF is accepted. A get takes no arguments and a put or putref
            // takes one.
            if (kind == accepted)
                return MemberKind{kind, {}, short(kind == DISPATCH_PROPERTYGET ? 0 : 1)};
        }
    }
    return std::nullopt;
}

} // namespace velmora

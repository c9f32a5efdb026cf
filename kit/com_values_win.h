// COM automation's values and type-information parts, freed on every way out.
#pragma once

#include <windows.h>
#include <oleauto.h>
#include <wrl/client.h>

#include <string_view>
#include <utility>

namespace kit {

// A VARIANT, cleared when it goes.
class Variant {
public:
    Variant() { ::VariantInit(&value_); }
    ~Variant() { ::VariantClear(&value_); }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;
    VARIANT* Get() { return &value_; }
    const VARIANT* Get() const { return &value_; }
    VARIANT& operator*() { return value_; }
    VARIANT* operator->() { return &value_; }

private:
    VARIANT value_;
};

// A BSTR, freed when it goes.
class Bstr {
public:
    Bstr() = default;
    explicit Bstr(std::wstring_view text)
        : text_(::SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
    ~Bstr() { ::SysFreeString(text_); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    BSTR Get() const { return text_; }
    BSTR* Put() {
        ::SysFreeString(std::exchange(text_, nullptr));
        return &text_;
    }
    BSTR Release() { return std::exchange(text_, nullptr); }
    std::wstring_view View() const { return {text_ ? text_ : L"", ::SysStringLen(text_)}; }

private:
    BSTR text_ = nullptr;
};

// Takes over the one reference that `object` comes with. (MinGW's ComPtr::Attach adds a
// reference of its own, unlike Microsoft's, so it is not used for this.)
template <typename T> Microsoft::WRL::ComPtr<T> Adopt(T* object) {
    Microsoft::WRL::ComPtr<T> owner;
    *owner.GetAddressOf() = object;
    return owner;
}

// A part that an ITypeInfo lends (TYPEATTR, FUNCDESC, VARDESC), handed back when it goes.
template <typename Part, void (STDMETHODCALLTYPE ITypeInfo::*Give)(Part*)> class TypeInfoPart {
public:
    explicit TypeInfoPart(ITypeInfo& info) : info_(info) {}
    ~TypeInfoPart() {
        if (part_)
            (info_.*Give)(part_);
    }
    TypeInfoPart(const TypeInfoPart&) = delete;
    TypeInfoPart& operator=(const TypeInfoPart&) = delete;
    Part** Put() { return &part_; }
    const Part* operator->() const { return part_; }
    explicit operator bool() const { return part_ != nullptr; }

private:
    ITypeInfo& info_;
    Part* part_ = nullptr;
};

using TypeAttr = TypeInfoPart<TYPEATTR, &ITypeInfo::ReleaseTypeAttr>;
using FuncDesc = TypeInfoPart<FUNCDESC, &ITypeInfo::ReleaseFuncDesc>;
using VarDesc = TypeInfoPart<VARDESC, &ITypeInfo::ReleaseVarDesc>;

} // namespace kit

// A member of an automation object, looked up by its name, and the invocation kinds that its
// type information says it accepts.
#pragma once

#include <windows.h>
#include <oaidl.h>
#include <wrl/client.h>

#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

namespace velmora {

// What the type information says of a member for one invocation kind.
struct MemberKind {
    WORD flags;                      // DISPATCH_METHOD, _PROPERTYGET, _PROPERTYPUT, _PROPERTYPUTREF
    std::vector<VARTYPE> byRefTypes; // per parameter: the pointed-to type, or VT_EMPTY
    short maxArgs = -1;              // -1: any number
};

class Member {
public:
    // The member's id, from the object's type information under the user's default locale, or
    // from the object itself where the type information cannot answer.
    Member(IDispatch& dispatch, std::string_view name);

    bool Found() const { return id_ != DISPID_UNKNOWN; }
    DISPID Id() const { return id_; }

    // The first of the kinds that the member accepts, by its type information. Without type
    // information every kind is tried in turn when invoked.
    std::vector<MemberKind> Kinds(std::initializer_list<WORD> order) const;

    static constexpr LCID kLocale = LOCALE_USER_DEFAULT;

private:
    std::optional<MemberKind> Describe(WORD kind) const;

    Microsoft::WRL::ComPtr<ITypeInfo> info_;
    DISPID id_ = DISPID_UNKNOWN;
};

} // namespace velmora

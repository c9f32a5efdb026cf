// IUnknown for a COM object that lives as long as the module (a class object, a message
// filter): it answers for IUnknown and its one interface, and counting references keeps
// nothing alive.
#pragma once

#include <windows.h>
#include <unknwn.h>

namespace kit {

template <typename Interface, const IID& InterfaceId> class StaticComObject : public Interface {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out)
            return E_POINTER;
        if (iid == IID_IUnknown || iid == InterfaceId) {
            *out = static_cast<Interface*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
};

} // namespace kit

/*
 * A single static factory makes a new application object on each CreateInstance and returns the
 * interface asked for; LockServer counts as one live object.
 */
#include "sheetserver/class_factory_win.h"

#include "kit/com_values_win.h"
#include "kit/static_com_object_win.h"
#include "sheetserver/dispatch_win.h"
#include "sheetserver/objects_win.h"

namespace sheetserver {
namespace {

// A static object: its references keep nothing alive, LockServer does.
class ClassFactory : public kit::StaticComObject<IClassFactory, IID_IClassFactory> {
public:
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        // The adopted pointer owns the creation reference and drops it at scope end, so only the
        // reference QueryInterface adds survives, or none.
        const auto application = kit::Adopt<IDispatch>(NewApplication());
        return application->QueryInterface(iid, out);
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
        // An unlock can be the decrement that runs the last-object routine.
        lock ? ObjectCreated() : ObjectDestroyed();
        return S_OK;
    }
};

} // namespace

IClassFactory& ApplicationFactory() {
    static ClassFactory factory;
    return factory;
}

} // namespace sheetserver

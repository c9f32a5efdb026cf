// The message filter of a fetch: while the program waits in a call to the spreadsheet
// application, COM asks it whether to retry a rejected call and what to do with messages that
// arrive meanwhile.
#pragma once

#include "acquire/call_retry.h"
#include "kit/static_com_object_win.h"

#include <windows.h>
#include <objbase.h>
#include <wrl/client.h>

namespace velmora {

class CallMessageFilter final : public kit::StaticComObject<IMessageFilter, IID_IMessageFilter> {
public:
    // Not a server: incoming calls are taken as they come.
    DWORD STDMETHODCALLTYPE HandleInComingCall(DWORD, HTASK, DWORD, LPINTERFACEINFO) override;
    // By the fetch's RetryBudget: "retry later" is retried for up to a minute in all, anything
    // else given up.
    DWORD STDMETHODCALLTYPE RetryRejectedCall(HTASK, DWORD elapsedMs, DWORD rejectType) override;
    // No handler may run while another waits for the server: input and posted messages stay in
    // the queue, in their order, for after the fetch. Paint messages are handled, so that the
    // window is drawn again where it was uncovered; painting runs no handler of the program.
    // At most kMaxPaintsPerPending of them each time.
    DWORD STDMETHODCALLTYPE MessagePending(HTASK, DWORD, DWORD) override;

    static constexpr int kMaxPaintsPerPending = 64;

private:
    RetryBudget budget_;
};

// The filter, registered for the thread while the object lives; the filter that was there
// before comes back when it goes. Needs an apartment-threaded thread (CoInitialize).
class MessageFilterScope {
public:
    MessageFilterScope();
    ~MessageFilterScope();
    MessageFilterScope(const MessageFilterScope&) = delete;
    MessageFilterScope& operator=(const MessageFilterScope&) = delete;

private:
    CallMessageFilter filter_;
    Microsoft::WRL::ComPtr<IMessageFilter> previous_;
    bool registered_ = false;
};

} // namespace velmora

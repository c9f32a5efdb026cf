#include "acquire/message_filter_win.h"

#include "acquire/call_retry.h"

namespace velmora {

DWORD CallMessageFilter::HandleInComingCall(DWORD, HTASK, DWORD, LPINTERFACEINFO) {
    return SERVERCALL_ISHANDLED;
}

DWORD CallMessageFilter::RetryRejectedCall(HTASK, DWORD elapsedMs, DWORD rejectType) {
    const Rejection rejection =
        rejectType == SERVERCALL_RETRYLATER ? Rejection::RetryLater : Rejection::Rejected;
    return static_cast<DWORD>(RetryDelay(rejection, elapsedMs));
}

DWORD CallMessageFilter::MessagePending(HTASK, DWORD, DWORD) {
    MSG message;
    while (::PeekMessageA(&message, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE | PM_QS_PAINT))
        ::DispatchMessageA(&message);
    return PENDINGMSG_WAITNOPROCESS;
}

MessageFilterScope::MessageFilterScope()
    : registered_(SUCCEEDED(::CoRegisterMessageFilter(&filter_, previous_.GetAddressOf()))) {}

MessageFilterScope::~MessageFilterScope() {
    if (registered_)
        ::CoRegisterMessageFilter(previous_.Get(), nullptr); // ours goes, the one before returns
}

} // namespace velmora

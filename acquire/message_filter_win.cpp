#include "acquire/message_filter_win.h"

namespace velmora {

DWORD CallMessageFilter::HandleInComingCall(DWORD, HTASK, DWORD, LPINTERFACEINFO) {
    return SERVERCALL_ISHANDLED;
}

DWORD CallMessageFilter::RetryRejectedCall(HTASK, DWORD elapsedMs, DWORD rejectType) {
    const Rejection rejection =
        rejectType == SERVERCALL_RETRYLATER ? Rejection::RetryLater : Rejection::Rejected;
    return static_cast<DWORD>(budget_.Delay(rejection, elapsedMs));
}

DWORD CallMessageFilter::MessagePending(HTASK, DWORD, DWORD) {
    // Bounded: a window that never validates itself would keep WM_PAINT coming for ever. COM
    // calls again while the wait goes on, so the rest is painted then.
    MSG message;
    for (int painted = 0;
         painted < kMaxPaintsPerPending &&
         ::PeekMessageA(&message, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE | PM_QS_PAINT);
         ++painted)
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

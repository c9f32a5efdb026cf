// Handling the messages that wait, by the program's own rules, for tests and benchmarks that
// run the program's windows in their own thread.
#pragma once

namespace velmora {

// Handles every message that is waiting, as the program's event loop would; a quit message is
// put back for the caller's own loop.
void HandlePendingMessages();

} // namespace velmora

#pragma once

#include <functional>

// Turns SIGTERM, SIGINT and SIGHUP into a call of `onSignal` on the event loop, so that the
// program ends through its normal close (link closed, settings written).
void HandleTerminationSignals(std::function<void()> onSignal);

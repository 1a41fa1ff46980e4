#pragma once

#include <QString>

class Session;

// "No reply from the printer (/dev/ttyS0).": a query that nothing answered, with the place of
// the selected link's printer.
[[nodiscard]] QString NoReplyText(Session& session);

// The model check before anything is written into the printer: asks for the model ID and,
// unless it is the VK-M260's 35h, names the printer found and asks whether to go on.
// Cancelled is left set when the user declines. Callers clear Cancelled, call this when the
// Set menu's model check is ticked (ModelCheck), and end without sending when Cancelled is set.
void CheckModelId(Session& session);

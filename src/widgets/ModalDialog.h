#pragma once

class Clock;
class QDialog;

// Shows `dialog` application-modal and returns once it has closed. Events are dispatched
// through `clock` meanwhile, so the dialog's own clock timers tick on whatever clock the
// session runs on.
void RunModal(QDialog& dialog, Clock& clock);

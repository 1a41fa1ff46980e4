#pragma once

#include <QString>

class Session;

// The registration progress window's caption for the request being registered (ReplyTag);
// empty for a tag without one.
[[nodiscard]] QString RegistrationCaption(quint8 replyTag);

// Shows the registration progress window captioned after ReplyTag, as every registering
// operation does after setting the tag.
void ShowRegistrationWindow(Session& session);

// What every registering operation does before it writes: the busy state, progress
// `firstProgress`,
// Cancelled cleared and, when the Set menu's model check is ticked (and `checkModel`), the
// model check. False when the user declined to go on with the printer found.
bool BeginRegistration(Session& session, bool checkModel = true, int firstProgress = 20);

// What every registering operation does at its end with the progress window: closed and the
// main window focused, or, while a file is replayed, kept and focused for the next step.
void EndRegistrationWindow(Session& session, bool interactive);

// The question before the printer restores shipment values ("MemSW Init", Yes and No, No the
// default). True for Yes.
bool ConfirmShipmentRestore(Session& session, const char* japanese, const char* english);

// What every writing operation does at its end: true when its command string reached the
// printer. After a link failure (LinkError) it says, in a warning box titled `title`, what was
// not written, so that a failure is never left looking like a finished registration; the link's
// own message has said why.
bool ReportWritten(Session& session, const QString& title, const char* japanese,
                   const char* english);

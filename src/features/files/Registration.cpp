/*
 * Holds the steps shared by the registering operations: the caption and window for ReplyTag, the
 * start with its optional model check, the shipment question, the end of the window and the report
 * of a link failure. They pass their results through session.state: ReplyTag picks the caption,
 * Cancelled carries the model check's outcome and LinkError tells whether the writing failed.
 */
#include "features/files/Registration.h"

#include "features/info/ModelCheck.h"
#include "session/Session.h"

namespace {

struct TagCaption {
    quint8 tag;
    const char* caption;
};

constexpr TagCaption kCaptions[] = {
    {1, "Memory Switches"},     {2, "Customized Value"},
    {3, "Send Command"},        {4, "Printer Customization"},
    {11, "MemSW Ship set"},     {12, "Cus.Value Ship set"},
    {13, "I/F Value Ship set"}, {15, "Printer Cmds Ship Set"},
    {16, "All Ship Set"},       {19, "Serial No."},
    {20, "User Fonts"},
};

}  // namespace

QString RegistrationCaption(quint8 replyTag) {
    for (const TagCaption& entry : kCaptions) {
        if (entry.tag == replyTag) {
            return QString::fromLatin1(entry.caption);
        }
    }
    return {};
}

void ShowRegistrationWindow(Session& session) {
    session.ui.ShowProgressWindow(RegistrationCaption(session.state.ReplyTag));
}

bool BeginRegistration(Session& session, bool checkModel, int firstProgress) {
    session.BeginBusy();
    session.SetProgress(firstProgress);
    // Cleared here because the result is read from it: without a model check, a value left by an
    // earlier operation would stop this one.
    session.state.Cancelled = false;
    if (checkModel && session.state.ModelCheck) {
        CheckModelId(session);
    }
    return !session.state.Cancelled;
}

bool ConfirmShipmentRestore(Session& session, const char* japanese, const char* english) {
    // Any answer other than Yes counts as a refusal.
    return session.ui.ShowMessage({session.Text(japanese, english), QStringLiteral("MemSW Init"),
                                   MsgIcon::Information, MsgButtons::YesNo, MsgAnswer::No}) ==
           MsgAnswer::Yes;
}

void EndRegistrationWindow(Session& session, bool interactive) {
    if (interactive) {
        session.ui.CloseProgressWindow();
        session.ui.FocusMainWindow();
    } else {
        session.ui.FocusProgressWindow();
    }
}

bool ReportWritten(Session& session, const QString& title, const char* japanese,
                   const char* english) {
    // LinkError is only read here and stays set for the caller.
    if (!session.state.LinkError) {
        return true;
    }
    session.Warning(title, session.Text(japanese, english));
    return false;
}

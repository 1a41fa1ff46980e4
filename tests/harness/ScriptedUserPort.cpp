/*
 * Plays the user's side of UserPort without opening a window. Questions take their answers from
 * queues filled beforehand, one queue per kind of answer, and all of them share one counter for
 * questions that found their queue empty. Feedback calls are noted in members, in one ordered
 * event list, or in both, and are then passed on to the forwarding port if one is set. Messages
 * and dialogs are never forwarded.
 */
#include "harness/ScriptedUserPort.h"

namespace {

// The next scripted answer, or nothing (counted) when the script has run out.
template <typename T>
std::optional<T> Next(std::deque<T>& answers, int& unscripted) {
    if (answers.empty()) {
        ++unscripted;
        return std::nullopt;
    }
    // Copied out first, because pop_front destroys the element that front() refers to.
    T answer = answers.front();
    answers.pop_front();
    return answer;
}

}  // namespace

MsgAnswer ScriptedUserPort::ShowMessage(const MessageRequest& request) {
    // The hook runs before the script is read, so it can still queue the answer that this very
    // message takes. Messages() does not hold the message yet at that point.
    if (onMessage) {
        onMessage();
    }
    // A box with only OK leaves the queue alone: with Yes queued, an OK box followed by a question
    // gives Ok, then Yes.
    const MsgAnswer answer = request.buttons == MsgButtons::Ok
                                 ? MsgAnswer::Ok
                                 : Next(m_answers, m_unscripted).value_or(request.defaultButton);
    m_messages.push_back({request, answer});
    return answer;
}

QStringList ScriptedUserPort::Texts() const {
    QStringList texts;
    for (const Shown& shown : m_messages) {
        texts << shown.request.title + QStringLiteral(": ") + shown.request.text;
    }
    return texts;
}

QString ScriptedUserPort::InputBox(const QString&, const QString&, const QString&) {
    // A queued empty text and an empty queue both return an empty string; only the second raises
    // the counter.
    return Next(m_inputs, m_unscripted).value_or(QString());
}

QString ScriptedUserPort::FileDialog(const FileDialogRequest& request) {
    m_fileDialogs.push_back(request);
    return Next(m_files, m_unscripted).value_or(QString());
}

std::optional<FontChoice> ScriptedUserPort::FontDialog(const FontChoice&) {
    std::optional<FontChoice> font = Next(m_fonts, m_unscripted);
    // A scripted Cancel uses up its entry and is not counted, unlike a queue that has run out.
    if (font && font->name.isEmpty()) {
        return std::nullopt;
    }
    return font;
}

void ScriptedUserPort::SetMainEnabled(bool enabled) {
    m_mainEnabled = enabled;
    // Recorded before forwarding, so a call that the shell makes in response is listed after this
    // one.
    m_shellEvents.append(QStringLiteral("enabled %1").arg(enabled ? 1 : 0));
    if (m_shell != nullptr) {
        m_shell->SetMainEnabled(enabled);
    }
}

void ScriptedUserPort::SetProgressVisible(bool visible) {
    m_progressVisible = visible;
    m_shellEvents.append(QStringLiteral("progress shown %1").arg(visible ? 1 : 0));
    if (m_shell != nullptr) {
        m_shell->SetProgressVisible(visible);
    }
}

void ScriptedUserPort::SetProgressWidth(int width) {
    m_progressWidth = width;
    m_shellEvents.append(QStringLiteral("progress %1").arg(width));
    if (m_shell != nullptr) {
        m_shell->SetProgressWidth(width);
    }
}

void ScriptedUserPort::SetBusyPointer(bool busy) {
    m_busyPointer = busy;
    m_shellEvents.append(busy ? QStringLiteral("pointer busy") : QStringLiteral("pointer normal"));
    if (m_shell != nullptr) {
        m_shell->SetBusyPointer(busy);
    }
}

void ScriptedUserPort::FocusMainWindow() {
    m_shellEvents.append(QStringLiteral("main focus"));
    if (m_shell != nullptr) {
        m_shell->FocusMainWindow();
    }
}

void ScriptedUserPort::ShowStatus(const QString& text) {
    // The status text stays out of the event list, so comparisons of ShellEvents() do not depend
    // on it.
    m_status = text;
    if (m_shell != nullptr) {
        m_shell->ShowStatus(text);
    }
}

void ScriptedUserPort::ShowProgressWindow(const QString& caption) {
    m_progressWindowShown = true;
    m_progressCaption = caption;
    m_shellEvents.append(QStringLiteral("window ") + caption);
    if (m_shell != nullptr) {
        m_shell->ShowProgressWindow(caption);
    }
}

void ScriptedUserPort::SetProgressWindowCaption(const QString& caption) {
    m_progressCaption = caption;
    m_shellEvents.append(QStringLiteral("window caption ") + caption);
    if (m_shell != nullptr) {
        m_shell->SetProgressWindowCaption(caption);
    }
}

void ScriptedUserPort::FocusProgressWindow() {
    m_shellEvents.append(QStringLiteral("window focus"));
    if (m_shell != nullptr) {
        m_shell->FocusProgressWindow();
    }
}

void ScriptedUserPort::CloseProgressWindow() {
    // The caption is kept, so a test can still read the last one after the window has closed.
    m_progressWindowShown = false;
    m_shellEvents.append(QStringLiteral("window closed"));
    if (m_shell != nullptr) {
        m_shell->CloseProgressWindow();
    }
}

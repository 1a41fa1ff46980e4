#pragma once

#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

#include "core/UserPort.h"

// A user who answers from a script and a recorder of everything the operations showed.
// Boxes with one OK button need no answer; a question with no answer left in the script gets
// its default button and is counted in UnscriptedQuestions().
class ScriptedUserPort final : public UserPort {
public:
    struct Shown {
        MessageRequest request;
        MsgAnswer answer;
    };

    // Feedback calls are also passed on to `shell` (the real main window in widget tests).
    void ForwardShellTo(UserPort* shell) { m_shell = shell; }

    void Answer(MsgAnswer answer) { m_answers.push_back(answer); }
    // Runs while each message is up, before it is answered (the user acting meanwhile).
    std::function<void()> onMessage;
    void AnswerInput(const QString& text) { m_inputs.push_back(text); }
    void AnswerFile(const QString& path) { m_files.push_back(path); }
    // A font without a name answers the font dialog with Cancel.
    void AnswerFont(const FontChoice& font) { m_fonts.push_back(font); }

    [[nodiscard]] const std::vector<Shown>& Messages() const { return m_messages; }
    // Every message shown, as "title: text".
    [[nodiscard]] QStringList Texts() const;
    [[nodiscard]] int UnscriptedQuestions() const { return m_unscripted; }
    [[nodiscard]] const std::vector<FileDialogRequest>& FileDialogs() const {
        return m_fileDialogs;
    }
    void ClearMessages() { m_messages.clear(); }

    // Feedback as it stands now, and every call in order ("enabled 0", "progress 20",
    // "progress shown 1", "pointer busy", "window Memory Switches", "window caption X",
    // "window focus", "window closed", "main focus").
    [[nodiscard]] bool MainEnabled() const { return m_mainEnabled; }
    [[nodiscard]] bool ProgressVisible() const { return m_progressVisible; }
    [[nodiscard]] int ProgressWidth() const { return m_progressWidth; }
    [[nodiscard]] bool BusyPointer() const { return m_busyPointer; }
    [[nodiscard]] const QStringList& ShellEvents() const { return m_shellEvents; }
    // The status line as it stands (empty when cleared).
    [[nodiscard]] const QString& Status() const { return m_status; }
    void ClearShellEvents() { m_shellEvents.clear(); }

    MsgAnswer ShowMessage(const MessageRequest& request) override;
    QString InputBox(const QString& prompt, const QString& title,
                     const QString& defaultText) override;
    QString FileDialog(const FileDialogRequest& request) override;
    std::optional<FontChoice> FontDialog(const FontChoice& current) override;

    void SetMainEnabled(bool enabled) override;
    void SetProgressVisible(bool visible) override;
    void SetProgressWidth(int width) override;
    void SetBusyPointer(bool busy) override;
    void FocusMainWindow() override;
    void ShowStatus(const QString& text) override;
    void ShowProgressWindow(const QString& caption) override;
    void SetProgressWindowCaption(const QString& caption) override;
    void FocusProgressWindow() override;
    void CloseProgressWindow() override;

    // The registration progress window as it stands: shown or not, and its caption.
    [[nodiscard]] bool ProgressWindowShown() const { return m_progressWindowShown; }
    [[nodiscard]] const QString& ProgressWindowCaption() const { return m_progressCaption; }

private:
    UserPort* m_shell = nullptr;
    std::deque<MsgAnswer> m_answers;
    std::deque<QString> m_inputs;
    std::deque<QString> m_files;
    std::deque<FontChoice> m_fonts;
    std::vector<Shown> m_messages;
    std::vector<FileDialogRequest> m_fileDialogs;
    int m_unscripted = 0;
    bool m_mainEnabled = true;
    bool m_progressVisible = false;
    int m_progressWidth = 0;
    bool m_busyPointer = false;
    bool m_progressWindowShown = false;
    QString m_progressCaption;
    QStringList m_shellEvents;
    QString m_status;
};

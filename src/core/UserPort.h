#pragma once

#include <QFlags>
#include <QString>
#include <optional>

enum class MsgIcon { None, Information, Exclamation, Question, Critical };
enum class MsgButtons { Ok, OkCancel, YesNo };
enum class MsgAnswer { Ok, Cancel, Yes, No };

struct MessageRequest {
    QString text;  // lines separated by CR LF
    QString title;
    MsgIcon icon = MsgIcon::Information;
    MsgButtons buttons = MsgButtons::Ok;
    MsgAnswer defaultButton = MsgAnswer::Ok;
};

enum class FileDialogFlag {
    FileMustExist = 0x1,
    PathMustExist = 0x2,
    OverwritePrompt = 0x4,
    CreatePrompt = 0x8,
};
Q_DECLARE_FLAGS(FileDialogFlags, FileDialogFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(FileDialogFlags)

struct FileDialogRequest {
    bool save = false;
    QString title;
    QString filter;  // "description|pattern|description|pattern", patterns joined by ";"
    QString initialFolder;
    QString fileName;
    FileDialogFlags flags;
};

struct FontChoice {
    QString name;
    int size = 0;
};

// Everything an operation shows to or asks of the user goes through this port: the program
// answers with real dialogs, the command-line tool from its flags, tests from a script.
class UserPort {
public:
    virtual ~UserPort() = default;

    virtual MsgAnswer ShowMessage(const MessageRequest& request) = 0;

    // The entered text; empty when cancelled.
    virtual QString InputBox(const QString& prompt, const QString& title,
                             const QString& defaultText) = 0;

    // The chosen path; empty when cancelled.
    virtual QString FileDialog(const FileDialogRequest& request) = 0;

    virtual std::optional<FontChoice> FontDialog(const FontChoice& current) = 0;

    // Feedback of long operations on the main window; a port without a window ignores it.
    virtual void SetMainEnabled(bool /*enabled*/) {}
    virtual void SetProgressVisible(bool /*visible*/) {}
    virtual void SetProgressWidth(int /*width*/) {}
    virtual void SetBusyPointer(bool /*busy*/) {}
    virtual void FocusMainWindow() {}
    // The one-line report of the last write at the foot of the main window; empty clears it.
    virtual void ShowStatus(const QString& /*text*/) {}

    // The registration progress window, shown without a modal loop while a registering
    // operation works; its caption names the step.
    virtual void ShowProgressWindow(const QString& /*caption*/) {}
    virtual void SetProgressWindowCaption(const QString& /*caption*/) {}
    virtual void FocusProgressWindow() {}
    virtual void CloseProgressWindow() {}
};

// Width of the progress frame; a finished operation fills it.
inline constexpr int kProgressBaseWidth = 121;

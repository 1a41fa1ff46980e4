#pragma once

#include <QPointer>

#include "core/UserPort.h"
#include "features/files/DlgAtReg.h"

class MainWindow;
class QWidget;

// The user-interaction port of the program: Qt dialogs and the main window's progress bar.
class GuiUserPort final : public UserPort {
public:
    // Dialogs are centred on `window` once it is attached.
    void AttachWindow(MainWindow* window) { m_window = window; }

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
    [[nodiscard]] DlgAtReg* ProgressWindow() const { return m_progressWindow; }

    // "Text files|*.txt|All|*.*" as Qt filters: "Text files (*.txt);;All (*.*)".
    [[nodiscard]] static QString QtFilter(const QString& filter);

private:
    [[nodiscard]] QWidget* Parent() const;

    MainWindow* m_window = nullptr;
    QPointer<DlgAtReg> m_progressWindow;  // a child of the main window
};

#pragma once

#include "core/UserPort.h"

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

    // "Text files|*.txt|All|*.*" as Qt filters: "Text files (*.txt);;All (*.*)".
    [[nodiscard]] static QString QtFilter(const QString& filter);

private:
    [[nodiscard]] QWidget* Parent() const;

    MainWindow* m_window = nullptr;
};

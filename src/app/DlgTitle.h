#pragma once

#include <QDialog>
#include <functional>
#include <memory>

class ClockTimer;
class QLabel;
class QPushButton;
class Session;

// The title window. Opened while the program starts, it reads the settings three seconds
// after it appeared and then closes by itself; opened from Help > About, it stays until
// "Close".
class DlgTitle final : public QDialog {
    Q_OBJECT
public:
    DlgTitle(Session& session, std::function<void()> loadSettings, QWidget* parent = nullptr);
    ~DlgTitle() override;

    // "Version " + major as one hexadecimal digit + "." + minor as two digits.
    [[nodiscard]] static QString VersionText(int major, int minor);

private:
    void Load();
    void TmrTitleTimer();

    Session& m_session;
    std::function<void()> m_loadSettings;
    std::unique_ptr<ClockTimer> m_tmrTitle;
    QLabel* m_lblVersion = nullptr;
    QLabel* m_lblComment = nullptr;
    QPushButton* m_cmdClose = nullptr;
};

#pragma once

#include <QDialog>

#include "core/SiteConfig.h"

class QLabel;
class QLineEdit;
class QPushButton;
class Session;

// The access code dialog of Set > "Management Mode ...". The entry is upper-cased and checked
// against the installation's code hashes; a wrong code keeps the dialog open for another try.
// Without codes (or with a file that cannot be read) the dialog says that management mode is
// not set up, and takes no entry.
class DlgPSWD final : public QDialog {
    Q_OBJECT
public:
    DlgPSWD(Session& session, SiteConfig config, QWidget* parent = nullptr);

    // The level the accepted code opened; None after Cancel.
    [[nodiscard]] AccessLevel Level() const { return m_level; }

    static constexpr int kMaxCodeLength = 15;

    void CmdSetClick();

private:
    Session& m_session;
    SiteConfig m_config;
    AccessLevel m_level = AccessLevel::None;
    QLabel* m_lblComment = nullptr;
    QLineEdit* m_txtCode = nullptr;
    QPushButton* m_cmdSet = nullptr;
    QPushButton* m_cmdCancel = nullptr;
};

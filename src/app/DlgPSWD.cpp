/*
 * Asks for an access code and turns it into an access level. The constructor marks the shared
 * state as cancelled before the user can do anything, and only an accepted code in CmdSetClick
 * clears that mark, so every other way out counts as a cancel. The result is left in two places,
 * the Cancelled flag of the session state and the level kept by the dialog.
 */
#include "app/DlgPSWD.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "session/Session.h"

DlgPSWD::DlgPSWD(Session& session, SiteConfig config, QWidget* parent)
    : QDialog(parent), m_session(session), m_config(std::move(config)) {
    setObjectName(QStringLiteral("DlgPSWD"));
    // Naming the title hint alone beside CustomizeWindowHint leaves out the usual title bar
    // buttons, so the dialog is left by its own buttons or by Escape.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    m_lblComment = new QLabel(this);
    m_lblComment->setObjectName(QStringLiteral("LblComment"));
    m_lblComment->setWordWrap(true);
    m_txtCode = new QLineEdit(this);
    m_txtCode->setObjectName(QStringLiteral("TxtCode"));
    m_txtCode->setMaxLength(kMaxCodeLength);
    m_txtCode->setEchoMode(QLineEdit::Password);
    m_txtCode->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));  // "*"
    m_cmdSet = new QPushButton(this);
    m_cmdSet->setObjectName(QStringLiteral("CmdSet"));
    m_cmdSet->setDefault(true);
    m_cmdCancel = new QPushButton(this);
    m_cmdCancel->setObjectName(QStringLiteral("CmdCancel"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_lblComment);
    layout->addWidget(m_txtCode);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cmdSet);
    buttons->addWidget(m_cmdCancel);
    layout->addLayout(buttons);
    connect(m_cmdSet, &QPushButton::clicked, this, &DlgPSWD::CmdSetClick);
    connect(m_cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Load.
    AppState& state = m_session.state;
    state.Cancelled = true;
    // The display font is applied for Japanese only, and not to the entry field; the English
    // dialog keeps the default font.
    if (state.Language) {
        const QFont font(state.DisplayFontName);
        for (QWidget* widget :
             {static_cast<QWidget*>(this), static_cast<QWidget*>(m_lblComment),
              static_cast<QWidget*>(m_cmdSet), static_cast<QWidget*>(m_cmdCancel)}) {
            widget->setFont(font);
        }
        setWindowTitle(QStringLiteral("コードを入力して下さい。"));
        m_lblComment->setText(QStringLiteral("コードを入力して下さい。"));
        m_cmdSet->setText(QStringLiteral("設定"));
        m_cmdCancel->setText(QStringLiteral("キャンセル"));
    } else {
        setWindowTitle(QStringLiteral("Input code"));
        m_lblComment->setText(QStringLiteral("Input code for Special user"));
        m_cmdSet->setText(QStringLiteral("Set"));
        m_cmdCancel->setText(QStringLiteral("Cancel"));
    }
    m_txtCode->clear();
    // Runs after the language texts because it replaces the prompt set there. Cancel becomes the
    // default button since Set, the default so far, is now disabled and could not answer Enter.
    if (!m_config.HasAccessCodes()) {
        QString why = m_session.Text(
            "管理モードはこのインストールでは設定されていません（meridosa-site.ini "
            "にアクセスコードがありません。meridosa-cli management set-code で設定します）。",
            "Management mode is not set up on this installation: meridosa-site.ini beside the "
            "program holds no access code (set one with meridosa-cli management set-code).");
        if (!m_config.problem.isEmpty()) {
            why += QStringLiteral("\n") + m_config.problem;
        }
        m_lblComment->setText(why);
        m_txtCode->setEnabled(false);
        m_cmdSet->setEnabled(false);
        m_cmdCancel->setDefault(true);
    }
}

void DlgPSWD::CmdSetClick() {
    // Upper-casing makes "ab12" and "AB12" the same entry.
    const AccessLevel level = CheckAccessCode(m_config, m_txtCode->text().toUpper());
    if (level == AccessLevel::None) {
        m_session.Warning(QStringLiteral("Code ERROR!"),
                          m_session.Text("コードが違います。", "Code is not correct."));
        // The rejected entry stays selected, so the next key typed replaces it.
        m_txtCode->setFocus();
        m_txtCode->selectAll();
        return;
    }
    // Level and flag are set before accept(), which emits its signals at once, so whoever reacts
    // to the closing finds both up to date.
    m_level = level;
    m_session.state.Cancelled = false;
    accept();
}

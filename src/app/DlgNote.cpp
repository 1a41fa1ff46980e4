/*
 * Builds a read-only notice window with a list of entries above a text box. The constructor
 * creates the widgets, takes font and language from the application state it keeps by reference,
 * and only then connects the list to the text box. It ends by selecting the first entry in code,
 * so the opening text arrives through the same handler that serves the user's choice.
 */
#include "app/DlgNote.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/AppState.h"

DlgNote::DlgNote(const AppState& state, QWidget* parent) : QDialog(parent), m_state(state) {
    setObjectName(QStringLiteral("DlgNote"));
    setWindowTitle(QStringLiteral("Notice"));
    m_cboList = new QComboBox(this);
    m_cboList->setObjectName(QStringLiteral("CboList"));
    m_txtData = new QPlainTextEdit(this);
    m_txtData->setObjectName(QStringLiteral("TxtData"));
    m_txtData->setReadOnly(true);
    m_txtData->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("CmdClose"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_cboList);
    layout->addWidget(m_txtData, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    resize(520, 360);

    const QFont font(m_state.DisplayFontName);
    for (QWidget* widget : {static_cast<QWidget*>(this), static_cast<QWidget*>(m_cboList),
                            static_cast<QWidget*>(m_txtData), static_cast<QWidget*>(close)}) {
        widget->setFont(font);
    }
    if (m_state.Language) {
        close->setText(QStringLiteral("閉じる"));
        m_cboList->addItem(QStringLiteral("はじめに"));
    } else {
        m_cboList->addItem(QStringLiteral("At first"));
    }
    // Connected after the item was added: adding to an empty combo box already moves its index
    // from -1 to 0, and nothing listens at that point.
    connect(m_cboList, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index == 0) {
            m_txtData->setPlainText(NoticeText(m_state.Language));
        }
    });
    // The index is 0 by now, so setting 0 again would emit nothing and leave the text box empty.
    // Going to -1 first, which the handler ignores, makes the step back to 0 a real change that
    // loads the notice.
    m_cboList->setCurrentIndex(-1);
    m_cboList->setCurrentIndex(0);
}

QString DlgNote::NoticeText(bool japanese) {
    if (japanese) {
        return QStringLiteral(
            "このプログラムは評価版であり、まだ準備中のものです。\n\n"
            "このプログラムを他の方へ渡すことはご遠慮ください。\n\n"
            "不具合、ご要望、ご意見などがありましたら、開発担当者までメールでお知らせください。\n\n"
            "このプログラムは今後改良を加え、正式に配布する予定です。\n\n"
            "October.29.2003");
    }
    return QStringLiteral(
        "This program is an evaluation version and is still in preparation.\n\n"
        "Please do not pass this program on to others.\n\n"
        "Please send problems, requests and comments to the developers by mail.\n\n"
        "October.29.2003");
}

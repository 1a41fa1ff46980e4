/*
 * Lays out the test utilities and turns their clicks into signals that carry the typed values; the
 * panel itself sends nothing. Each change of a text runs the matching rule from the assist
 * namespace, which enables or disables the button beside it. The constructor builds the widgets,
 * connects them and then applies both rules once. The received-data list is only created here, and
 * is filled and cleared through RecDataList().
 */
#include "features/print_assist/PrintAssistEtcPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "features/print_assist/PrintAssistCommands.h"

namespace {

// Hands the widget back with its own type, so that it can be created, named and stored in a single
// expression.
template <typename W>
W* Named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

}  // namespace

PrintAssistEtcPanel::PrintAssistEtcPanel(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    // Sample print.
    auto* sample = new QGridLayout;
    sample->addWidget(Named(new QLabel(QStringLiteral("Sample Print"), this), "LblSamplePrint"), 0,
                      0, 1, 4);
    m_txtSendData = Named(new QLineEdit(this), "TxtSendData");
    // Counts typed characters: as hexadecimal, 240 digits are 120 bytes.
    m_txtSendData->setMaxLength(240);
    sample->addWidget(m_txtSendData, 1, 0, 1, 4);
    m_chkHex = Named(new QCheckBox(QStringLiteral("Hexadecimal"), this), "ChkSendDataHex");
    m_chkAddLF = Named(new QCheckBox(QStringLiteral("Add Line Feed"), this), "ChkSendDataAddLF");
    // On from the start, as a receipt printer holds a line in its buffer until a line feed prints
    // it.
    m_chkAddLF->setChecked(true);
    auto* repeatLabel = Named(new QLabel(QStringLiteral("Repeat"), this), "LblTestPrnRepeat");
    m_cboRepeat = Named(new QComboBox(this), "CboTestPrnRepeat");
    auto* repeat = new QHBoxLayout;
    repeat->addWidget(repeatLabel);
    repeat->addWidget(m_cboRepeat);
    repeat->addStretch(1);
    sample->addWidget(m_chkHex, 2, 0);
    sample->addWidget(m_chkAddLF, 2, 1);
    sample->addLayout(repeat, 2, 2);
    m_cmdSendData = Named(new QPushButton(QStringLiteral("Send"), this), "CmdSendData");
    sample->addWidget(m_cmdSendData, 2, 3);
    // A local is enough here and for "Clear": no rule enables or disables these two buttons, only
    // their clicks matter.
    auto* print20FF =
        Named(new QPushButton(QStringLiteral("Print Character Set"), this), "CmdPrint20FF");
    print20FF->setToolTip(QStringLiteral("Sending 20h-FFh"));
    sample->addWidget(print20FF, 3, 3);
    sample->setColumnStretch(2, 1);
    // The inner layout was made without a parent; adding it passes its ownership to the panel's
    // layout. The same goes for the two rows below.
    layout->addLayout(sample);

    // Received data and serial number: management mode only.
    auto* recTitle = new QHBoxLayout;
    recTitle->addWidget(Named(new QLabel(QStringLiteral("Receive Data"), this), "LblRecDataT"));
    recTitle->addStretch(1);
    auto* clear = Named(new QPushButton(QStringLiteral("Clear"), this), "CmdRecDataClear");
    clear->setToolTip(QStringLiteral("Clearing Received data"));
    recTitle->addWidget(clear);
    layout->addLayout(recTitle);
    m_lstRecData = Named(new QListWidget(this), "LstRecData");
    m_lstRecData->setFont(QFont(QStringLiteral("Monospace")));
    m_lstRecData->setMinimumHeight(220);
    // One line of the same font each: laid out at once however many lines come, and scrolled
    // by whole lines, so that the scroll bar tells the top line's row.
    m_lstRecData->setUniformItemSizes(true);
    m_lstRecData->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    layout->addWidget(m_lstRecData);

    auto* serial = new QHBoxLayout;
    serial->addWidget(
        Named(new QLabel(QStringLiteral("Serial No. Registration"), this), "LblSerialNoReg"));
    m_txtSerialNo = Named(new QLineEdit(this), "TxtSerialNo");
    // The limit also cuts text set by code. With at most 10 characters, SerialNoRegistrable can
    // only pass a full field without blanks at either end, so a number registered from here needs
    // no padding.
    m_txtSerialNo->setMaxLength(10);
    m_txtSerialNo->setMaximumWidth(160);
    serial->addWidget(m_txtSerialNo);
    m_cmdSerialNoReg = Named(new QPushButton(QStringLiteral("Register"), this), "CmdSerialNoReg");
    m_cmdSerialNoReg->setToolTip(QStringLiteral("Registering Serial No."));
    serial->addWidget(m_cmdSerialNoReg);
    serial->addStretch(1);
    layout->addLayout(serial);

    // textChanged also comes when code sets the text, so a serial number filled in from the model
    // information updates its button like a typed one. The box's clicked comes from clicks only,
    // not from setChecked.
    connect(m_txtSendData, &QLineEdit::textChanged, this, &PrintAssistEtcPanel::TxtSendDataChange);
    connect(m_chkHex, &QCheckBox::clicked, this, &PrintAssistEtcPanel::ApplySendRule);
    connect(m_txtSerialNo, &QLineEdit::textChanged, this, &PrintAssistEtcPanel::TxtSerialNoChange);
    // The repeat count is the selected row plus one: row 0 sends once, row 4 five times. Without a
    // selection the index is -1, which max raises to 0, so the text still goes once.
    connect(m_cmdSendData, &QPushButton::clicked, this, [this] {
        Q_EMIT SendDataClicked(m_txtSendData->text(), m_chkHex->isChecked(),
                               m_chkAddLF->isChecked(),
                               std::max(m_cboRepeat->currentIndex(), 0) + 1);
    });
    // "Send" is the default button of the test text: Enter there presses it, as a dialog's
    // default button would (a tab page of the main window has no default button of its own).
    connect(m_txtSendData, &QLineEdit::returnPressed, this, [this] {
        if (m_cmdSendData->isEnabled()) {
            m_cmdSendData->click();
        }
    });
    // Signal to signal: the button's checked argument is dropped, as the panel's signal takes
    // none.
    connect(print20FF, &QPushButton::clicked, this, &PrintAssistEtcPanel::PrintCharacterSetClicked);
    connect(clear, &QPushButton::clicked, this, &PrintAssistEtcPanel::RecDataClearClicked);
    connect(m_cmdSerialNoReg, &QPushButton::clicked, this,
            [this] { Q_EMIT SerialNoRegisterClicked(m_txtSerialNo->text()); });
    // Nothing has emitted a change yet, so the rules are applied by hand; both fields are empty
    // and both buttons start disabled.
    ApplySendRule();
    TxtSerialNoChange();
}

// For changes of the text only; the hexadecimal box calls ApplySendRule directly.
void PrintAssistEtcPanel::TxtSendDataChange() {
    ApplySendRule();
    m_cmdSendData->setDefault(true);
}

// Depends on both the text and the box: "1B4" may go as text, but ticking the box disables "Send"
// until a fourth digit is typed.
void PrintAssistEtcPanel::ApplySendRule() {
    m_cmdSendData->setEnabled(
        assist::TestDataSendable(m_txtSendData->text(), m_chkHex->isChecked()));
}

void PrintAssistEtcPanel::TxtSerialNoChange() {
    m_cmdSerialNoReg->setEnabled(assist::SerialNoRegistrable(m_txtSerialNo->text()));
}

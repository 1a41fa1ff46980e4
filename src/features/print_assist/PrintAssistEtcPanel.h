#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

// The test utilities of the Etc. tab: the sample print (text or hex, line feed, repeat, the
// character set), the received-data list and the serial number to register. It enables its
// buttons by the rules of their texts and forwards the clicks.
class PrintAssistEtcPanel final : public QWidget {
    Q_OBJECT
public:
    explicit PrintAssistEtcPanel(QWidget* parent = nullptr);

    [[nodiscard]] QListWidget* RecDataList() const { return m_lstRecData; }
    [[nodiscard]] QLineEdit* SerialNoEdit() const { return m_txtSerialNo; }

Q_SIGNALS:
    void SendDataClicked(const QString& text, bool asHex, bool addLineFeed, int repeat);
    void PrintCharacterSetClicked();
    void RecDataClearClicked();
    void SerialNoRegisterClicked(const QString& text);

private:
    void TxtSendDataChange();
    void ApplySendRule();
    void TxtSerialNoChange();

    QLineEdit* m_txtSendData = nullptr;
    QCheckBox* m_chkHex = nullptr;
    QCheckBox* m_chkAddLF = nullptr;
    QComboBox* m_cboRepeat = nullptr;
    QPushButton* m_cmdSendData = nullptr;
    QListWidget* m_lstRecData = nullptr;
    QLineEdit* m_txtSerialNo = nullptr;
    QPushButton* m_cmdSerialNoReg = nullptr;
};

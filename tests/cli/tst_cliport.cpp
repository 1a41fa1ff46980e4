// The command-line tool's answers to questions.
#include <QtTest>

#include "cli/CliUserPort.h"

class TestCliPort : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void answers_data();
    void answers();
    void sendErrorRetries_data();
    void sendErrorRetries();
};

void TestCliPort::answers_data() {
    QTest::addColumn<bool>("yes");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("declined");
    QTest::newRow("message") << false << int(MsgButtons::Ok) << int(MsgAnswer::Ok) << false;
    QTest::newRow("Yes/No with --yes")
        << true << int(MsgButtons::YesNo) << int(MsgAnswer::Yes) << false;
    QTest::newRow("OK/Cancel with --yes")
        << true << int(MsgButtons::OkCancel) << int(MsgAnswer::Ok) << false;
    QTest::newRow("Yes/No without --yes")
        << false << int(MsgButtons::YesNo) << int(MsgAnswer::No) << true;
    QTest::newRow("OK/Cancel without --yes")
        << false << int(MsgButtons::OkCancel) << int(MsgAnswer::Cancel) << true;
}

void TestCliPort::answers() {
    QFETCH(bool, yes);
    QFETCH(int, buttons);
    QFETCH(int, answer);
    QFETCH(bool, declined);
    CliUserPort port(yes);
    // The default button never decides: a script says what it wants with --yes.
    const MsgAnswer got = port.ShowMessage(
        {QStringLiteral("Registering the MemSW Data to Printer."), QStringLiteral("MemSW Data"),
         MsgIcon::Information, static_cast<MsgButtons>(buttons), MsgAnswer::Yes});
    QCOMPARE(int(got), answer);
    QCOMPARE(port.Declined(), declined);
}

void TestCliPort::sendErrorRetries_data() {
    QTest::addColumn<bool>("yes");
    QTest::addColumn<int>("retries");
    QTest::newRow("--yes, default") << true << 2;
    QTest::newRow("without --yes") << false << 2;
    QTest::newRow("--retries 0") << true << 0;
    QTest::newRow("--retries 5") << true << 5;
}

// "Send Error!" is answered Yes `retries` times in all, then No; after that the link is given
// up and every question is declined, --yes or not, without counting as declined by the user.
void TestCliPort::sendErrorRetries() {
    QFETCH(bool, yes);
    QFETCH(int, retries);
    CliUserPort port(yes, retries);
    const MessageRequest sendError{
        QStringLiteral("Failed to data sending.  Code= 4\r\nTime Out\r\nContinue the "
                       "communication?"),
        QStringLiteral("Send Error!"), MsgIcon::Exclamation, MsgButtons::YesNo, MsgAnswer::No};
    for (int i = 0; i < retries; ++i) {
        QCOMPARE(port.ShowMessage(sendError), MsgAnswer::Yes);
        QVERIFY(!port.GaveUpLink());
    }
    QCOMPARE(port.ShowMessage(sendError), MsgAnswer::No);
    QVERIFY(port.GaveUpLink());
    QCOMPARE(port.Retried(), retries);
    QCOMPARE(port.ShowMessage(sendError), MsgAnswer::No);  // the budget is for the whole run

    const MessageRequest modelCheck{
        QStringLiteral("Detection Mode name:  Other Model\r\nCan not recognize the model "
                       "VK-M260. Continue the setting?"),
        QStringLiteral("MemSW Register"), MsgIcon::Exclamation, MsgButtons::YesNo, MsgAnswer::No};
    QCOMPARE(port.ShowMessage(modelCheck), MsgAnswer::No);
    QCOMPARE(port.ShowMessage({QStringLiteral("Registering the MemSW Data to Printer."),
                               QStringLiteral("MemSW Data"), MsgIcon::Information,
                               MsgButtons::OkCancel, MsgAnswer::Cancel}),
             MsgAnswer::Cancel);
    QVERIFY(!port.Declined());
}

QTEST_GUILESS_MAIN(TestCliPort)
#include "tst_cliport.moc"

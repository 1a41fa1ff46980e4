// The command-line tool's answers to questions.
#include <QtTest>

#include "cli/CliUserPort.h"

class TestCliPort : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void answers_data();
    void answers();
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

QTEST_GUILESS_MAIN(TestCliPort)
#include "tst_cliport.moc"

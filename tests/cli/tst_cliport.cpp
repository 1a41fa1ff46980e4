// The command-line tool's answers to questions, and its lines on standard error while several
// printers are at work.
#include <unistd.h>
#include <QtTest>

#include "cli/CliUserPort.h"

// Runs `CliUserPort` through its message, progress and caption calls and checks what it answers,
// what it records and what it prints. The tests are table driven: a data slot fills the rows, and
// the matching test builds a new port for each row, so no answer or retry count carries over to
// the next. Two tests look only at return values and state queries. The other two also run their
// calls inside `StandardError`, which points the process's standard error at a temporary file and
// returns the text as lines.
class TestCliPort : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs a test with its rows by name, the test's own name plus `_data`, so the two
    // slots must be renamed together.
    void answers_data();
    void answers();
    void sendErrorRetries_data();
    void sendErrorRetries();
    void linesNameThePrinter_data();
    void linesNameThePrinter();
    void commandLineWords_data();
    void commandLineWords();
};

namespace {

// What `write` puts on standard error, line by line.
QStringList StandardError(const std::function<void()>& write) {
    // Without a temporary file `write` is not run at all; the empty list then fails the callers'
    // comparison, since each of their rows expects some lines.
    QTemporaryFile file;
    if (!file.open()) {
        return {};
    }
    // Text already buffered must go to the real standard error, or it would turn up in the
    // captured lines.
    std::fflush(stderr);
    // The duplicate keeps the real standard error open while descriptor 2 points at the file, so
    // it can be put back afterwards.
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(file.handle(), STDERR_FILENO);
    write();
    // Flushed before descriptor 2 is restored; text still in the buffer would otherwise miss the
    // file.
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    // The duplicated descriptor shares its offset with the file, so after the writes it stands at
    // the end and must go back to the start.
    file.seek(0);
    // Dropping empty parts removes the one after the last newline, but also hides any blank line
    // from the tests. A carriage return would stay in its line and fail the comparison.
    return QString::fromLocal8Bit(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

}  // namespace

// The enums travel as `int` columns and are cast back in the test.
void TestCliPort::answers_data() {
    QTest::addColumn<bool>("yes");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("declined");
    // A plain message has nothing to decline, so it is answered Ok even without --yes.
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
    // Each row passes Yes as the default button, so the rows expecting No or Cancel without --yes
    // show that the default is not used.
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
    // With no retries the loop in the test is skipped and the very first "Send Error!" must get
    // No.
    QTest::newRow("--retries 0") << true << 0;
    QTest::newRow("--retries 5") << true << 5;
}

// "Send Error!" is answered Yes `retries` times in all, then No; after that the link is given
// up and every question is declined, --yes or not, without counting as declined by the user.
void TestCliPort::sendErrorRetries() {
    QFETCH(bool, yes);
    QFETCH(int, retries);
    CliUserPort port(yes, retries);
    // The default is No, so a Yes can only come from the retry budget. With 2 retries the answers
    // run Yes, Yes, No, No.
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
    // Only the questions answered Yes count; the No that gave up the link does not.
    QCOMPARE(port.Retried(), retries);
    QCOMPARE(port.ShowMessage(sendError), MsgAnswer::No);  // the budget is for the whole run

    const MessageRequest modelCheck{
        QStringLiteral("Detection Mode name:  Other Model\r\nCan not recognize the model "
                       "VK-M260. Continue the setting?"),
        QStringLiteral("MemSW Register"), MsgIcon::Exclamation, MsgButtons::YesNo, MsgAnswer::No};
    // In the --yes rows an ordinary Yes/No question would get Yes, so this No shows that the
    // given-up link takes precedence.
    QCOMPARE(port.ShowMessage(modelCheck), MsgAnswer::No);
    QCOMPARE(port.ShowMessage({QStringLiteral("Registering the MemSW Data to Printer."),
                               QStringLiteral("MemSW Data"), MsgIcon::Information,
                               MsgButtons::OkCancel, MsgAnswer::Cancel}),
             MsgAnswer::Cancel);
    QVERIFY(!port.Declined());
}

void TestCliPort::linesNameThePrinter_data() {
    QTest::addColumn<QString>("device");
    QTest::addColumn<QStringList>("lines");
    // Without a device name there is no prefix and the progress captions are not printed; only the
    // message and its answer remain. The 2 is the port's own default budget, as the test passes
    // none.
    QTest::newRow("one printer") << QString()
                                 << QStringList{"Send Error!: first line", "second line",
                                                "(answered Yes: retry 1 of 2)"};
    QTest::newRow("one of several") << QStringLiteral("/dev/pts/4")
                                    << QStringList{"/dev/pts/4: Memory Switches",
                                                   "/dev/pts/4: Send Commands",
                                                   "/dev/pts/4: Send Error!: first line",
                                                   "/dev/pts/4: second line",
                                                   "/dev/pts/4: (answered Yes: retry 1 of 2)",
                                                   "/dev/pts/4: Completed"};
}

void TestCliPort::linesNameThePrinter() {
    QFETCH(QString, device);
    QFETCH(QStringList, lines);
    CliUserPort port(false);
    // Naming a device is what turns on the caption lines and the prefix, so the first row leaves
    // this call out.
    if (!device.isEmpty()) {
        port.ShowProgressFor(device);
    }
    const QStringList written = StandardError([&port] {
        port.ShowProgressWindow(QStringLiteral("Memory Switches"));
        // A step's operation shows the window again under the same caption: one line a step.
        port.SetProgressWindowCaption(QStringLiteral("Memory Switches"));
        port.SetProgressWindowCaption(QStringLiteral("Send Commands"));
        (void)port.ShowMessage({QStringLiteral("first line\r\nsecond line"),
                                QStringLiteral("Send Error!"), MsgIcon::Critical, MsgButtons::YesNo,
                                MsgAnswer::No});
        port.SetProgressWindowCaption(QStringLiteral("Completed"));
    });
    // The whole list is compared, so an extra, missing or reordered line fails. The recorded
    // message below is the same for both rows: no device prefix, no retry note, and the line break
    // turned into a space.
    QCOMPARE(written, lines);
    // The report's reason, one line a message.
    QCOMPARE(port.Messages(), QStringList{"Send Error!: first line second line"});
}

// The caption goes in front of the first line only. The first row has its opening line reworded
// and the device line kept; the second keeps the opening line and rewords the advice.
void TestCliPort::commandLineWords_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    // The command line has no menus and opens devices: the window's advice is said its way.
    QTest::newRow("port not opened")
        << QStringLiteral("COM port was not opened.\r\n/dev/ttyUSB7: no such device.")
        << QStringList{"Port ERROR!: The serial device could not be opened.",
                       "/dev/ttyUSB7: no such device."};
    QTest::newRow("port gone") << QStringLiteral(
                                      "The serial port is gone: /dev/ttyUSB0\r\nConnect it "
                                      "again, then choose View > \"Open Interface port\".")
                               << QStringList{"Port ERROR!: The serial port is gone: /dev/ttyUSB0",
                                              "Connect it again, then run the command again."};
    // What a printer or the network sends is shown, never obeyed by the terminal.
    QTest::newRow("escape sequence")
        << QStringLiteral("Detection Mode name: \x1b]0;owned\x07\x1b[2J\u009b")
        << QStringList{"Port ERROR!: Detection Mode name: \\x1b]0;owned\\x07\\x1b[2J\\x9b"};
}

// CR LF still splits a message into lines, while other control characters come out as a visible
// backslash, x and two hex digits. U+009B matters because it can start a terminal sequence by
// itself, with no escape character before it.
void TestCliPort::commandLineWords() {
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    CliUserPort port(false);
    const QStringList written = StandardError([&] {
        (void)port.ShowMessage({text, QStringLiteral("Port ERROR!"), MsgIcon::Critical,
                                MsgButtons::Ok, MsgAnswer::Ok});
    });
    QCOMPARE(written, lines);
    // The recorded messages are checked as well, because the comparison above covers only what was
    // printed.
    QVERIFY(!port.Messages().join(u' ').contains(QStringLiteral("View >")));
    QVERIFY(!port.Messages().join(u' ').contains(QStringLiteral("COM port")));
}

// The tests need no display, so a core application is enough. The moc include has to come after
// the class, which is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCliPort)
#include "tst_cliport.moc"

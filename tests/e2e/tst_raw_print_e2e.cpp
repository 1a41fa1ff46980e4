// vkm260-sim --raw as a receipt program uses it: a plain byte stream on a TCP port of
// 127.0.0.1, the answers to status requests on the same connection, and the receipt on paper
// exactly as the printer's paper lays it in process.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#include <QImage>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include "e2e/EndToEnd.h"
#include "paper/Paper.h"
#include "paper/PaperImage.h"
#include "sim/Vkm260Engine.h"

namespace {

// A port of 127.0.0.1 that nothing listens on now.
quint16 FreePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

QByteArray Fixture() {
    QFile file(QStringLiteral(RECEIPT_ENCODER_FIXTURE));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reads until `count` bytes came or 10 seconds passed.
QByteArray ReadAnswers(QTcpSocket& socket, qsizetype count) {
    QByteArray answers;
    QDeadlineTimer deadline(10000);
    while (answers.size() < count && !deadline.hasExpired()) {
        if (socket.bytesAvailable() > 0 || socket.waitForReadyRead(int(deadline.remainingTime()))) {
            answers += socket.readAll();
        }
    }
    return answers;
}

// Reads from the pseudo-terminal `fd` until `count` bytes came or 10 seconds passed.
QByteArray ReadLine(int fd, qsizetype count) {
    QByteArray answers;
    QDeadlineTimer deadline(10000);
    while (answers.size() < count && !deadline.hasExpired()) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, int(deadline.remainingTime())) > 0) {
            char buffer[64];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0) {
                answers.append(buffer, n);
            }
        }
    }
    return answers;
}

}  // namespace

class TestRawPrintEndToEnd : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void receiptAndStatusOnOneConnection();
    void eachSourceIsFramedApart();
    void portMustBeValid_data();
    void portMustBeValid();
};

void TestRawPrintEndToEnd::receiptAndStatusOnOneConnection() {
    QTemporaryDir dir;
    const quint16 port = FreePort();
    Simulator sim({QStringLiteral("--raw"), QString::number(port), QStringLiteral("--paper"),
                   dir.filePath(QStringLiteral("paper"))});
    QVERIFY(!sim.Device().isEmpty());

    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(socket.waitForConnected(10000));
    const QByteArray receipt = Fixture();
    QVERIFY(!receipt.isEmpty());
    // The receipt, then DLE EOT 1-4 and GS r 1 and 2: online, no error, paper present.
    socket.write(receipt + QByteArray("\x10\x04\x01\x10\x04\x02\x10\x04\x03\x10\x04\x04"
                                      "\x1Dr\x01\x1Dr\x02",
                                      18));
    QCOMPARE(ReadAnswers(socket, 6), QByteArray("\x12\x12\x12\x12\x00\x00", 6));
    // A second connection gets its own answers.
    QTcpSocket second;
    second.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(second.waitForConnected(10000));
    second.write(QByteArray("\x10\x04\x01", 3));
    QCOMPARE(ReadAnswers(second, 1), QByteArray(1, '\x12'));
    QCOMPARE(socket.bytesAvailable(), 0);

    // The receipt on paper as the paper lays it in process (with the same fonts).
    SystemFontGlyphs glyphs;
    glyphs.Load();
    PaperPrinter paper(&glyphs);
    QList<PaperRoll> printed;
    paper.OnReceiptEnded([&printed](int, const PaperRoll& roll) { printed.append(roll); });
    Vkm260Engine engine;
    engine.SetPaper(&paper);
    engine.Feed(receipt);
    paper.Settle();
    QCOMPARE(printed.size(), 1);
    const QString file = dir.filePath(QStringLiteral("paper/receipt-0001.png"));
    // The receipt in progress is written now and then under the same name: its last picture is
    // the whole receipt.
    const QImage expected = PaperImage(printed[0]).convertToFormat(QImage::Format_Mono);
    QTRY_COMPARE_WITH_TIMEOUT(QImage(file).convertToFormat(QImage::Format_Mono), expected, 10000);
}

// Commands begun on the serial line and on two connections at once: each source's bytes make
// its own commands, and each gets its own answers.
void TestRawPrintEndToEnd::eachSourceIsFramedApart() {
    const quint16 port = FreePort();
    Simulator sim({QStringLiteral("--raw"), QString::number(port)});
    QVERIFY(!sim.Device().isEmpty());
    const int fd = ::open(sim.Device().toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    QVERIFY(fd >= 0);
    const auto closeLine = qScopeGuard([fd] { ::close(fd); });
    termios raw{};
    tcgetattr(fd, &raw);
    cfmakeraw(&raw);
    tcsetattr(fd, TCSANOW, &raw);
    QTcpSocket first;
    QTcpSocket second;
    first.connectToHost(QHostAddress::LocalHost, port);
    second.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(first.waitForConnected(10000) && second.waitForConnected(10000));

    // The line: DLE EOT 1, answered once the block is taken, and the first half of GS I 1.
    QCOMPARE(::write(fd, "\x10\x04\x01\x1D\x49", 5), 5);
    QCOMPARE(ReadLine(fd, 1), QByteArray(1, '\x12'));
    // The first connection: DLE EOT 2 and the first byte of GS I 2.
    first.write(QByteArray("\x10\x04\x02\x1D", 4));
    QCOMPARE(ReadAnswers(first, 1), QByteArray(1, '\x12'));
    // The second connection: DLE EOT 3, whole.
    second.write(QByteArray("\x10\x04\x03", 3));
    QCOMPARE(ReadAnswers(second, 1), QByteArray(1, '\x12'));
    // The rests: the type ID on the first connection, the model ID on the line.
    first.write(QByteArray("\x49\x02", 2));
    QCOMPARE(ReadAnswers(first, 1), QByteArray(1, '\x02'));
    QCOMPARE(::write(fd, "\x01", 1), 1);
    QCOMPARE(ReadLine(fd, 1), QByteArray(1, '\x35'));
    QCOMPARE(second.bytesAvailable(), 0);
}

void TestRawPrintEndToEnd::portMustBeValid_data() {
    QTest::addColumn<QString>("port");
    QTest::newRow("zero") << QStringLiteral("0");
    QTest::newRow("too high") << QStringLiteral("65536");
    QTest::newRow("not a number") << QStringLiteral("print");
}

void TestRawPrintEndToEnd::portMustBeValid() {
    QFETCH(QString, port);
    QProcess sim;
    sim.start(QStringLiteral(VKM260_SIM), {QStringLiteral("--raw"), port});
    QVERIFY(sim.waitForFinished(10000));
    QCOMPARE(sim.exitCode(), 2);
    QVERIFY(sim.readAllStandardError().contains("--raw takes a TCP port from 1 to 65535"));
}

QTEST_MAIN(TestRawPrintEndToEnd)
#include "tst_raw_print_e2e.moc"

// vkm260-sim --paper as a process: receipts written whatever the way of stopping, folders that
// cannot be written said at once, and two emulators on one folder beside each other.
#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>
#include <QtTest>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// A cut that first feeds the paper up to the cutter (GS V 66 0): the receipt ends where its
// last line does.
const QByteArray kCut("\x1D\x56\x42\x00", 4);
// A receipt: a line of text, five lines fed and that cut.
const QByteArray kReceipt = QByteArray("RECEIPT\n") + QByteArray(5, '\n') + kCut;

// The emulator as a process of its own, started with `arguments`.
struct Emulator {
    explicit Emulator(const QStringList& arguments) {
        process.setProgram(QStringLiteral(VKM260_SIM));
        process.setArguments(arguments);
        process.start();
        if (process.waitForReadyRead(10000)) {
            device = QString::fromLocal8Bit(process.readLine()).trimmed();
        }
    }
    ~Emulator() {
        if (fd >= 0) {
            ::close(fd);
        }
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    // Writes to the printer's serial line.
    bool Send(const QByteArray& bytes) {
        if (fd < 0) {
            fd = ::open(device.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
            if (fd < 0) {
                return false;
            }
            termios raw{};
            tcgetattr(fd, &raw);
            cfmakeraw(&raw);
            tcsetattr(fd, TCSANOW, &raw);
        }
        return ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    }
    // Asks for the model ID and waits for it: everything sent before has been taken.
    bool Answers() {
        if (!Send(QByteArray("\x1D\x49\x01", 3))) {
            return false;
        }
        QElapsedTimer timer;
        timer.start();
        char byte = 0;
        while (timer.elapsed() < 10000) {
            if (::read(fd, &byte, 1) == 1) {
                return true;
            }
            QThread::msleep(5);
        }
        return false;
    }
    // Stops it with SIGTERM; its exit status, -1 when it did not end normally.
    int Stop() {
        ::kill(pid_t(process.processId()), SIGTERM);
        if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit) {
            return -1;
        }
        return process.exitCode();
    }

    QProcess process;
    QString device;
    int fd = -1;
};

QStringList Receipts(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("receipt-*.png")}, QDir::Files, QDir::Name);
}

}  // namespace

class TestPaperE2e : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void receiptCutJustBeforeTheStopIsWritten_data();
    void receiptCutJustBeforeTheStopIsWritten();
    void stopRightAfterTheDeviceLineEndsNormally();
    void folderThatCannotBeWrittenIsRefusedAtStart();
    void receiptThatCannotBeWrittenIsSaid();
    void twoEmulatorsOnOneFolder();
    void paperOnlyFedIsNoReceipt_data();
    void paperOnlyFedIsNoReceipt();
    void nvGraphicKeptOverARestart();
};

void TestPaperE2e::receiptCutJustBeforeTheStopIsWritten_data() {
    QTest::addColumn<bool>("window");
    QTest::newRow("files") << false;
    QTest::newRow("files and window") << true;
}

// A stop right after a cut: the emulator ends normally and the receipt is written whole.
void TestPaperE2e::receiptCutJustBeforeTheStopIsWritten() {
    QFETCH(bool, window);
    for (int run = 0; run < 6; ++run) {
        QTemporaryDir folder;
        QStringList arguments{QStringLiteral("--paper"), folder.path()};
        if (window) {
            arguments << QStringLiteral("--paper-window");
        }
        Emulator emulator(arguments);
        QVERIFY(!emulator.device.isEmpty());
        QVERIFY(emulator.Send(kReceipt));
        QVERIFY(emulator.Answers());
        QCOMPARE(emulator.Stop(), 0);
        QCOMPARE(Receipts(folder.path()), QStringList{QStringLiteral("receipt-0001.png")});
        const QImage picture(folder.filePath(QStringLiteral("receipt-0001.png")));
        QCOMPARE(picture.width(), 576);
        QCOMPARE(picture.height(), 6 * 34);
    }
}

// A stop as soon as the device is known ends the run through its normal close.
void TestPaperE2e::stopRightAfterTheDeviceLineEndsNormally() {
    for (int run = 0; run < 10; ++run) {
        Emulator emulator({});
        QVERIFY(!emulator.device.isEmpty());
        QCOMPARE(emulator.Stop(), 0);
    }
}

void TestPaperE2e::folderThatCannotBeWrittenIsRefusedAtStart() {
    QTemporaryDir top;
    QFile file(top.filePath(QStringLiteral("file")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // A folder that cannot be made, and one where no file can be made (even by root).
    for (const QString& folder :
         {top.filePath(QStringLiteral("file/paper")), QStringLiteral("/proc/self")}) {
        Emulator emulator({QStringLiteral("--paper"), folder});
        QVERIFY(emulator.process.state() == QProcess::NotRunning ||
                emulator.process.waitForFinished(10000));
        QVERIFY2(emulator.device.isEmpty(), qPrintable(emulator.device));
        QCOMPARE(emulator.process.exitCode(), 1);
        QVERIFY(emulator.process.readAllStandardError().contains(folder.toLocal8Bit()));
    }
}

// The folder goes away while the emulator runs: the receipt cannot be written, which is said,
// and the exit status says it.
void TestPaperE2e::receiptThatCannotBeWrittenIsSaid() {
    QTemporaryDir top;
    const QString folder = top.filePath(QStringLiteral("paper"));
    Emulator emulator({QStringLiteral("--paper"), folder});
    QVERIFY(!emulator.device.isEmpty());
    QVERIFY(QDir(folder).removeRecursively());
    QVERIFY(emulator.Send(kReceipt));
    QVERIFY(emulator.Answers());
    QCOMPARE(emulator.Stop(), 1);
    QVERIFY(emulator.process.readAllStandardError().contains("cannot write"));
}

// Two emulators printing into one folder: each receipt in a file of its own.
void TestPaperE2e::twoEmulatorsOnOneFolder() {
    QTemporaryDir folder;
    Emulator first({QStringLiteral("--paper"), folder.path()});
    Emulator second({QStringLiteral("--paper"), folder.path()});
    QVERIFY(!first.device.isEmpty() && !second.device.isEmpty());
    QVERIFY(first.Send("FIRST\n" + kCut));
    QVERIFY(second.Send("SECOND\nSECOND\n" + kCut));
    QVERIFY(first.Answers() && second.Answers());
    QVERIFY(first.Send("FIRST AGAIN\n\n\n" + kCut));
    QVERIFY(first.Answers());
    QCOMPARE(first.Stop(), 0);
    QCOMPARE(second.Stop(), 0);
    const QStringList files = Receipts(folder.path());
    QCOMPARE(files.size(), 3);
    QList<int> heights;
    for (const QString& name : files) {
        heights.append(QImage(folder.filePath(name)).height());
    }
    std::sort(heights.begin(), heights.end());
    // The first emulator's second receipt begins with the 120 rows (15 mm) of paper left
    // between the cutter and the head.
    QCOMPARE(heights, (QList<int>{34, 2 * 34, 120 + 3 * 34}));
}

void TestPaperE2e::paperOnlyFedIsNoReceipt_data() {
    QTest::addColumn<QByteArray>("after");  // what follows a receipt and its cut
    QTest::addColumn<QList<int>>("heights");
    QTest::newRow("line feeds") << QByteArray("\n\n") << QList<int>{6 * 34};
    QTest::newRow("line feeds and a cut") << QByteArray("\n\n") + kCut << QList<int>{6 * 34};
    // The feed stays on the paper: the next receipt begins with it, below the 120 rows left
    // between the cutter and the head.
    QTest::newRow("line feeds, then text")
        << QByteArray("\n\nTEXT\n") + kCut << QList<int>{6 * 34, 120 + 3 * 34};
}

// A receipt program's line feeds after a cut: paper with nothing on it is written as no
// receipt, in progress or cut off.
void TestPaperE2e::paperOnlyFedIsNoReceipt() {
    QFETCH(QByteArray, after);
    QFETCH(QList<int>, heights);
    QTemporaryDir folder;
    Emulator emulator({QStringLiteral("--paper"), folder.path()});
    QVERIFY(!emulator.device.isEmpty());
    QVERIFY(emulator.Send(kReceipt + after));
    QVERIFY(emulator.Answers());
    QCOMPARE(emulator.Stop(), 0);
    QList<int> written;
    for (const QString& name : Receipts(folder.path())) {
        written.append(QImage(folder.filePath(name)).height());
    }
    QCOMPARE(written, heights);
}

// An NV graphic defined on one run is printed on the next, from the state file.
void TestPaperE2e::nvGraphicKeptOverARestart() {
    QTemporaryDir folder;
    const QStringList arguments{QStringLiteral("--paper"), folder.filePath(QStringLiteral("paper")),
                                QStringLiteral("--state"),
                                folder.filePath(QStringLiteral("state.json"))};
    {
        // "G1": 16 x 8 dots, all black.
        Emulator emulator(arguments);
        QVERIFY(!emulator.device.isEmpty());
        QVERIFY(emulator.Send(QByteArray("\x1D\x28\x4C\x1B\x00\x30\x43\x30\x47\x31\x01"
                                         "\x10\x00\x08\x00\x31",
                                         16) +
                              QByteArray(16, '\xFF')));
        QVERIFY(emulator.Answers());
        QCOMPARE(emulator.Stop(), 0);
    }
    Emulator emulator(arguments);
    QVERIFY(!emulator.device.isEmpty());
    QVERIFY(emulator.Send(QByteArray("\x1D\x28\x4C\x06\x00\x30\x45\x47\x31\x02\x01", 11) + kCut));
    QVERIFY(emulator.Answers());
    QCOMPARE(emulator.Stop(), 0);
    const QImage picture(folder.filePath(QStringLiteral("paper/receipt-0001.png")));
    QCOMPARE(picture.size(), QSize(576, 8));
    // At double width: 32 dots across each row.
    for (int y = 0; y < 8; ++y) {
        QVERIFY(picture.pixelColor(0, y) == Qt::black && picture.pixelColor(31, y) == Qt::black);
        QVERIFY(picture.pixelColor(32, y) == Qt::white);
    }
}

QTEST_GUILESS_MAIN(TestPaperE2e)
#include "tst_paper_e2e.moc"

// The print-queue link on a real cupsd, run by cups_e2e.sh, which starts that cupsd with raw
// queues writing to files and keeps every job's document in its spool folder: "q" ready,
// "paused" stopped, "closed" rejecting jobs. With the cupsd stopped, only stoppedPrintSystem
// runs.
#include <QDir>
#include <QElapsedTimer>
#include <QtTest>

#include "harness/TestSession.h"
#include "link/DriverLink.h"
#include "session/Links.h"

namespace {

// Each job's document as cupsd keeps it ("d00001-001"), oldest first.
QList<QByteArray> SpooledJobs() {
    const QDir spool(qEnvironmentVariable("MERIDOSA_CUPS_SPOOL"));
    QList<QByteArray> jobs;
    // Job numbers are zero-padded in the names, so sorting by name puts "d00002-001" after
    // "d00001-001". The tests rely on this order: they take the newest job with last() and find
    // the others by index.
    for (const QString& name :
         spool.entryList({QStringLiteral("d*-001")}, QDir::Files, QDir::Name)) {
        QFile file(spool.filePath(name));
        // A document that cannot be read drops out of the list, so it lowers the count instead of
        // showing up as an empty job.
        if (file.open(QIODevice::ReadOnly)) {
            jobs.append(file.readAll());
        }
    }
    return jobs;
}

// The print-queue link of the program, on the real print system, with `queue` chosen.
struct CupsRig {
    explicit CupsRig(const QString& queue) {
        // The link is installed and the queue chosen before OpenLink, which has to find both in
        // place. The queue name is not checked here, so a test can pass one that does not exist.
        InstallDriverLink(t.session);
        t.state.Interface = InterfaceKind::WindowsDriver;
        t.state.DriverPrinter = {queue, QString(), QString()};
        t.state.NoSystemPrinter = false;
        t.session.links.OpenLink();
    }
    TestSession t;
};

// The longest a refused job may take to be reported.
constexpr qint64 kBoundMs = 15000;

}  // namespace

// Qt Test runs the slots in the order declared, all against one spool folder. Each test that
// prints therefore counts from the jobs already there. A new test that needs a running cupsd must
// begin with the same skip on MERIDOSA_CUPS_STOPPED as the others.
class TestDriverCups : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void queuesListed();
    void oneCommandOneJob();
    void threeCommandsThreeJobs();
    void receiveRefusedOnce();
    void refusedJobs_data();
    void refusedJobs();
    void stoppedPrintSystem();
};

void TestDriverCups::initTestCase() {
    // An unset variable and an empty one both count as empty. Skipping here skips every test of
    // the class.
    if (qEnvironmentVariableIsEmpty("MERIDOSA_CUPS_SPOOL")) {
        QSKIP("run by cups_e2e.sh, which starts the cupsd this test needs");
    }
}

void TestDriverCups::queuesListed() {
    if (qEnvironmentVariableIsSet("MERIDOSA_CUPS_STOPPED")) {
        QSKIP("cupsd stopped");
    }
    QString error;
    const std::vector<SystemPrinter> printers = ListSystemPrinters(&error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QStringList names;
    for (const SystemPrinter& printer : printers) {
        names.append(printer.DeviceName);
        QCOMPARE(printer.DriverName, QStringLiteral("Raw Test Printer"));
        QVERIFY2(printer.Port.startsWith(QLatin1String("file:///")), qPrintable(printer.Port));
    }
    // The comparison is exact and in order: the paused and the rejecting queue must be listed too,
    // and a further queue on this cupsd would fail it.
    QCOMPARE(names, (QStringList{QStringLiteral("closed"), QStringLiteral("paused"),
                                 QStringLiteral("q")}));
}

void TestDriverCups::oneCommandOneJob() {
    if (qEnvironmentVariableIsSet("MERIDOSA_CUPS_STOPPED")) {
        QSKIP("cupsd stopped");
    }
    CupsRig r(QStringLiteral("q"));
    const qsizetype before = SpooledJobs().size();
    r.t.session.SendCommand(QStringLiteral("1B40"));
    QVERIFY(!r.t.state.LinkError);
    QVERIFY(r.t.ui.Messages().empty());
    // Read without waiting, so the document must already be in the spool when SendCommand returns.
    const QList<QByteArray> jobs = SpooledJobs();
    QCOMPARE(jobs.size(), before + 1);
    // Each pair of hex digits becomes one byte, with CR LF ahead of them: "1B40" is spooled as
    // four bytes.
    QCOMPARE(jobs.last().toHex(' '), QByteArray("0d 0a 1b 40"));
}

void TestDriverCups::threeCommandsThreeJobs() {
    if (qEnvironmentVariableIsSet("MERIDOSA_CUPS_STOPPED")) {
        QSKIP("cupsd stopped");
    }
    CupsRig r(QStringLiteral("q"));
    const qsizetype before = SpooledJobs().size();
    // The second holds bytes that are no character on their own in the code page, and NUL.
    for (const char* command : {"1B40", "1D2845030001490081E0FC", "0A"}) {
        r.t.session.SendCommand(QString::fromLatin1(command));
    }
    QVERIFY(!r.t.state.LinkError);
    const QList<QByteArray> jobs = SpooledJobs();
    QCOMPARE(jobs.size(), before + 3);
    QCOMPARE(jobs[before].toHex(' '), QByteArray("0d 0a 1b 40"));
    // The 11 bytes of the command plus CR LF make 13; a document cut at the first NUL would end
    // after 45 03.
    QCOMPARE(jobs[before + 1].toHex(' '), QByteArray("0d 0a 1d 28 45 03 00 01 49 00 81 e0 fc"));
    QCOMPARE(jobs[before + 2].toHex(' '), QByteArray("0d 0a 0a"));
}

void TestDriverCups::receiveRefusedOnce() {
    if (qEnvironmentVariableIsSet("MERIDOSA_CUPS_STOPPED")) {
        QSKIP("cupsd stopped");
    }
    CupsRig r(QStringLiteral("q"));
    r.t.session.SendCommand(QStringLiteral("1D4901"));
    r.t.session.ReceiveReply();
    r.t.session.ReceiveReply();
    QVERIFY(r.t.state.LinkError);
    // Two receives, yet exactly one text. A print error from the send before them would show up
    // here as an extra entry.
    QCOMPARE(
        r.t.ui.Texts(),
        QStringList{QStringLiteral("Port Open: Windows driver is not supported to receive data.")});
}

// Each message is the start of the expected text, without the "Print ERROR!: " that refusedJobs
// puts in front.
void TestDriverCups::refusedJobs_data() {
    QTest::addColumn<QString>("queue");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << "nosuch"
                             << "The print queue \"nosuch\" does not exist.";
    QTest::newRow("paused") << "paused"
                            << "The print queue \"paused\" is paused";
    QTest::newRow("rejecting") << "closed"
                               << "The print queue \"closed\" does not accept jobs";
}

void TestDriverCups::refusedJobs() {
    if (qEnvironmentVariableIsSet("MERIDOSA_CUPS_STOPPED")) {
        QSKIP("cupsd stopped");
    }
    QFETCH(QString, queue);
    QFETCH(QString, message);
    CupsRig r(queue);
    const qsizetype before = SpooledJobs().size();
    QElapsedTimer timer;
    timer.start();
    r.t.session.SendCommand(QStringLiteral("1B40"));
    QVERIFY(timer.elapsed() < kBoundMs);
    QVERIFY(r.t.state.LinkError);
    QCOMPARE(r.t.ui.Messages().size(), std::size_t(1));
    const QString text = r.t.ui.Texts().first();
    QVERIFY2(text.startsWith(QStringLiteral("Print ERROR!: ") + message), qPrintable(text));
    // A refused job must leave nothing behind: a paused queue would otherwise hold it and print it
    // once resumed.
    QCOMPARE(SpooledJobs().size(), before);
}

void TestDriverCups::stoppedPrintSystem() {
    if (!qEnvironmentVariableIsSet("MERIDOSA_CUPS_STOPPED")) {
        QSKIP("runs once cupsd is stopped");
    }
    CupsRig r(QStringLiteral("q"));
    QElapsedTimer timer;
    timer.start();
    r.t.session.SendCommand(QStringLiteral("1B40"));
    QVERIFY(timer.elapsed() < kBoundMs);
    QVERIFY(r.t.state.LinkError);
    // Joined rather than taken with first(), so having no message at all fails the check below
    // instead of reading from an empty list.
    const QString text = r.t.ui.Texts().join(QLatin1Char('\n'));
    QVERIFY2(text.startsWith(
                 QStringLiteral("Print ERROR!: The print system (cupsd) cannot be reached.")),
             qPrintable(text));
    QString error;
    QVERIFY(ListSystemPrinters(&error).empty());
    // An empty list alone could also mean a print system without queues; the error text tells the
    // two apart.
    QVERIFY(!error.isEmpty());
}

QTEST_GUILESS_MAIN(TestDriverCups)
#include "tst_driver_cups.moc"

// meridosa-cli on the LAN against vkm260-sim as LAN printers on their own loopback addresses
// (each on the printer's port numbers): the identity and memory switches read over the three
// connections, a customization replayed onto several printers at once, and printers that are
// not there or stay busy.
#include <QtTest>

#include "e2e/EndToEnd.h"

namespace {

constexpr int kReplayMs = 180000;

const QByteArray kFile =
    "MERIDOSA    Jan/02/2026  03:04\r\n"
    "\r\n"
    "[Memory Switches]\r\n"
    "MemSW1=10000001\r\n"
    "MemSW2=11010011\r\n"
    "MemSW3=00000000\r\n"
    "MemSW4=00000100\r\n"
    "\r\n"
    "[Customized Values]\r\n"
    "CVSpeed= 3\r\n";

const QJsonArray kFileSwitches{0x81, 0xCB, 0x00, 0x20};

// An emulated LAN printer at `address` that keeps its non-volatile memory in a state file.
struct LanPrinter : StatefulPrinter {
    explicit LanPrinter(const char* address, const QStringList& options = {})
        : StatefulPrinter(QStringList{QStringLiteral("--lan"), QString::fromLatin1(address),
                                      QStringLiteral("--no-discovery")} +
                          options) {}
};

}  // namespace

class TestLanEndToEnd : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void InformationAndSwitchesOverLan() {
        const LanPrinter printer("127.0.0.12",
                                 {QStringLiteral("--serial"), QStringLiteral("5Z00012345")});
        QCOMPARE(printer.sim->Device(), QStringLiteral("127.0.0.12"));
        const CliRun info = RunCli({"info", "--lan", "127.0.0.12"});
        QCOMPARE(info.status, 0);
        QVERIFY2(info.out.contains("Model ID: 35h"), info.out.constData());
        QVERIFY(info.out.contains("Serial No.: 5Z00012345"));
        // The emulator took the identity queries out of the print data frames.
        QVERIFY(printer.sim->Received().startsWith(QStringLiteral("1D4901")));
        const CliRun memsw = RunCli({"memsw", "get", "--lan", "127.0.0.12", "--json"});
        QCOMPARE(memsw.status, 0);
        QVERIFY2(memsw.out.contains("\"MemSW1\""), memsw.out.constData());
    }

    void ApplyOntoSeveralLanPrinters() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("shop.cvf"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(kFile);
        out.close();
        const LanPrinter a("127.0.0.13");
        const LanPrinter b("127.0.0.14");
        const CliRun run = RunCli(
            {"apply", file, "--verify", "--json", "--lan", "127.0.0.13", "--lan", "127.0.0.14"}, {},
            {}, kReplayMs);
        QVERIFY2(run.status == 0, qPrintable(run.err));
        const QJsonArray printers =
            QJsonDocument::fromJson(run.out).object().value(QStringLiteral("printers")).toArray();
        QCOMPARE(printers.size(), 2);
        for (const QJsonValue& report : printers) {
            QCOMPARE(report[QStringLiteral("result")].toString(), QStringLiteral("completed"));
            QVERIFY(report[QStringLiteral("verified")].toBool());
        }
        QCOMPARE(printers[0][QStringLiteral("device")].toString(),
                 QStringLiteral("lan:127.0.0.13"));
        for (const LanPrinter* printer : {&a, &b}) {
            QCOMPARE(printer->State()[QStringLiteral("memorySwitches")].toArray(), kFileSwitches);
        }
    }

    void PrinterNotThere() {
        QElapsedTimer timer;
        timer.start();
        const CliRun run = RunCli({"info", "--lan", "127.0.0.19"});
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(QStringLiteral("LAN Error!")), qPrintable(run.err));
        QVERIFY(run.out.isEmpty());  // nothing printed that was not read
        QVERIFY(timer.elapsed() < 60000);
    }

    void PrinterStaysBusy() {
        const LanPrinter rsBusy("127.0.0.15", {"--lan-status", "04,00,00"});
        const CliRun run = RunCli({"info", "--lan", "127.0.0.15"});
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(QStringLiteral("LAN Port is busy or Error.")),
                 qPrintable(run.err));
        QVERIFY(!run.out.contains("Model ID: 35h"));
        QVERIFY(rsBusy.sim->Received().isEmpty());
    }

    void UsageErrors() {
        QCOMPARE(RunCli({"info", "--lan", "printer.local"}).status, 2);
        QCOMPARE(RunCli({"info", "--lan", "127.0.0.2", "--device", "/dev/null"}).status, 2);
        QCOMPARE(RunCli({"info", "--lan", "127.0.0.2", "--lan", "127.0.0.3"}).status, 2);
    }
};

QTEST_GUILESS_MAIN(TestLanEndToEnd)
#include "tst_lan_e2e.moc"

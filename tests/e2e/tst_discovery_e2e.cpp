// The LAN search on the real discovery group, inside a network namespace of its own (see
// tests/netns.sh): emulated printers answer through libmcastlink and meridosa-cli discover
// lists them; the search finds nothing but says so when the library is missing or its socket
// cannot take the group's port.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QtTest>

#include "e2e/EndToEnd.h"
#include "harness/IsolatedNetwork.h"

namespace {

QJsonArray Printers(const CliRun& run) {
    return QJsonDocument::fromJson(run.out).object().value(QStringLiteral("printers")).toArray();
}

}  // namespace

class TestDiscoveryEndToEnd : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        if (!InIsolatedNetwork()) {
            QSKIP(
                "multicast only inside an isolated network namespace: run through tests/netns.sh");
        }
    }

    void PrintersAnswer() {
        const Simulator counter({"--lan", "127.0.0.22", "--lan-name", "Counter A"});
        const Simulator kitchen(
            {"--lan", "127.0.0.23", "--lan-name", "Kitchen B", "--lan-setting-mode"});
        QCOMPARE(kitchen.Device(), QStringLiteral("127.0.0.23"));
        const CliRun run = RunCli({"discover", "--json"});
        QCOMPARE(run.status, 0);
        QMap<QString, QJsonObject> byName;
        for (const QJsonValue& printer : Printers(run)) {
            byName.insert(printer[QStringLiteral("name")].toString(), printer.toObject());
        }
        QCOMPARE(byName.size(), 2);
        QCOMPARE(byName["Counter A"][QStringLiteral("wireIp")].toString(),
                 QStringLiteral("127.0.0.22"));
        QCOMPARE(byName["Counter A"][QStringLiteral("mode")].toString(),
                 QStringLiteral("Operation"));
        QVERIFY(byName["Kitchen B"][QStringLiteral("settingMode")].toBool());
        const CliRun text = RunCli({"discover"});
        QCOMPARE(text.status, 0);
        QVERIFY2(text.out.contains(" 127. 0. 0. 23"), text.out.constData());
        QVERIFY(text.out.contains("Printer Name"));
    }

    // A second answer with the same MAC address replaces the first: one row.
    void SameMacOneRow() {
        const Simulator first({"--lan", "127.0.0.25", "--lan-mac", "00-11-62-AA-BB-CC"});
        const Simulator second({"--lan", "127.0.0.26", "--lan-mac", "00-11-62-AA-BB-CC"});
        QVERIFY(!second.Device().isEmpty());
        const CliRun run = RunCli({"discover", "--json"});
        QCOMPARE(run.status, 0);
        QCOMPARE(Printers(run).size(), 1);
    }

    // A printer in setting mode whose address another printer also claims is marked.
    void AddressConflict() {
        const Simulator counter({"--lan", "127.0.0.27", "--lan-other-ip", "127.0.0.28"});
        const Simulator setup({"--lan", "127.0.0.28", "--lan-setting-mode"});
        QVERIFY(!setup.Device().isEmpty());
        const CliRun run = RunCli({"discover", "--json"});
        QCOMPARE(run.status, 0);
        QMap<QString, bool> conflict;
        for (const QJsonValue& printer : Printers(run)) {
            conflict.insert(printer[QStringLiteral("wireIp")].toString(),
                            printer[QStringLiteral("conflict")].toBool());
        }
        QCOMPARE(conflict.size(), 2);
        QVERIFY(conflict["127.0.0.28"]);
        QVERIFY(!conflict["127.0.0.27"]);  // operation mode is never marked
    }

    void NobodyAnswers() {
        const CliRun run = RunCli({"discover", "--json"});
        QCOMPARE(run.status, 0);
        QCOMPARE(Printers(run).size(), 0);
    }

    void LibraryMissing() {
        // The tool alone in a folder without libmcastlink.so beside it.
        QTemporaryDir dir;
        const QString copy = dir.filePath(QStringLiteral("meridosa-cli"));
        QVERIFY(QFile::copy(QStringLiteral(MERIDOSA_CLI), copy));
        QProcess cli;
        cli.start(copy, {QStringLiteral("discover")});
        QVERIFY(cli.waitForFinished(30000));
        QCOMPARE(cli.exitCode(), 1);
        QVERIFY(cli.readAllStandardError().contains("LAN search library could not be loaded"));
        QVERIFY(cli.readAllStandardOutput().isEmpty());
    }

    // The discovery group's port held by a socket that shares it with no one: the search cannot
    // run, which is no empty LAN.
    void PortTaken() {
        const int taken = ::socket(AF_INET, SOCK_DGRAM, 0);
        QVERIFY(taken >= 0);
        const auto release = qScopeGuard([taken] { ::close(taken); });
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_port = htons(5050);
        local.sin_addr.s_addr = htonl(INADDR_ANY);
        QCOMPARE(::bind(taken, reinterpret_cast<const sockaddr*>(&local), sizeof local), 0);
        for (const char* command : {"discover", "inventory"}) {
            const CliRun text = RunCli({QLatin1String(command)});
            QCOMPARE(text.status, 1);
            QVERIFY2(text.err.contains(QLatin1String("the LAN search could not run")),
                     qPrintable(text.err));
            const CliRun json = RunCli({QLatin1String(command), QStringLiteral("--json")});
            QCOMPARE(json.status, 1);
            const QJsonObject document = QJsonDocument::fromJson(json.out).object();
            QVERIFY2(document.value(QStringLiteral("error"))
                         .toString()
                         .contains(QLatin1String("could not run")),
                     json.out.constData());
            QCOMPARE(document.value(QStringLiteral("printers")).toArray().size(), 0);
        }
    }
};

QTEST_GUILESS_MAIN(TestDiscoveryEndToEnd)
#include "tst_discovery_e2e.moc"

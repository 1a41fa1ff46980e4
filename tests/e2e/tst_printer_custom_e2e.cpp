// Printer customization over a real pseudo-terminal: settings sent at once in user mode,
// registered as vkm260-sim's power-on setting with GS ( M, kept in its state file across a
// restart and returned to the defaults; from the program's operations and from meridosa-cli.
#include <QtTest>

#include "e2e/EndToEnd.h"
#include "features/printer_custom/PrnCustomForm.h"
#include "features/printer_custom/PrnCustomList.h"
#include "features/printer_custom/PrnCustomOperations.h"
#include "link/LinkDispatcher.h"

namespace {

// The program in user mode with the Printer Customization operations.
struct Customization : Program {
    explicit Customization(const QString& device) : Program(device, false) {}
    ~Customization() { session.links.CloseLink(); }

    void Press(int n, const char* combo, int index) {
        form.index.insert(QString::fromLatin1(combo), index);
        ops.PressGroup(n);
    }

    PrnCustomForm form;
    PrnCustomList list{state};
    PrnCustomOperations ops{session, form, list};
};

// The emulator's current settings as its status file shows them; empty until it is written.
QJsonObject Settings(const QString& statusPath) {
    QFile file(statusPath);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QJsonDocument::fromJson(file.readAll())
        .object()
        .value(QStringLiteral("settings"))
        .toObject();
}

// The emulator keeping its state and showing its status in `dir`.
QStringList SimOptions(const QTemporaryDir& dir) {
    return {QStringLiteral("--state"), dir.filePath(QStringLiteral("printer.json")),
            QStringLiteral("--status"), dir.filePath(QStringLiteral("status.json"))};
}

int Setting(const QString& statusPath, const char* name) {
    return Settings(statusPath).value(QLatin1String(name)).toInt(-1);
}

}  // namespace

class TestPrinterCustomEndToEnd : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void registeredSettingsSurviveARestart();
    void commandLine();
};

void TestPrinterCustomEndToEnd::registeredSettingsSurviveARestart() {
    QTemporaryDir dir;
    const QString status = dir.filePath(QStringLiteral("status.json"));
    const QStringList options = SimOptions(dir);
    {
        Simulator sim(options);
        Customization program(sim.Device());
        program.Press(0, "CboPCCodePage", 1);  // Katakana
        program.Press(12, "CboPCAlign", 1);    // Center
        // Sent at once, each as its ">" was pressed.
        QVERIFY(sim.Received().endsWith(QLatin1String("1B74011B6101")));
        QTRY_COMPARE(Setting(status, "alignment"), 1);
        QCOMPARE(Setting(status, "codePage"), 1);
        QCOMPARE(program.list.CountText(), QStringLiteral("2/50"));

        program.ui.Answer(MsgAnswer::Ok);
        program.ops.RegisterInitial();
        QVERIFY(sim.Received().endsWith(QLatin1String("1D49011D284D020001011D284D020003011B40")));
        QVERIFY(!program.state.LinkError);
    }
    QFile::remove(status);
    {
        Simulator sim(options);
        QTRY_COMPARE(Setting(status, "codePage"), 1);
        QCOMPARE(Setting(status, "alignment"), 1);

        Customization program(sim.Device());
        program.ui.Answer(MsgAnswer::Ok);
        program.ops.ReturnInitial();
        QVERIFY(sim.Received().endsWith(QLatin1String("1D284D020003001B40")));
        QTRY_COMPARE(Setting(status, "codePage"), 0);
    }
    QFile::remove(status);
    {
        Simulator sim(options);
        QTRY_VERIFY(!Settings(status).isEmpty());
        QCOMPARE(Setting(status, "codePage"), 0);
        QCOMPARE(Setting(status, "alignment"), 0);
        QCOMPARE(Setting(status, "printAreaWidth"), 576);
    }
}

void TestPrinterCustomEndToEnd::commandLine() {
    QTemporaryDir dir;
    const QString status = dir.filePath(QStringLiteral("status.json"));
    const QStringList options = SimOptions(dir);
    {
        Simulator sim(options);
        const QStringList device{QStringLiteral("--device"), sim.Device()};
        CliRun run =
            RunCli(device + QStringList{"pc", "send", "PCCodePage= Katakana",
                                        "PCTabPosition= 8,16,,24 100 32", "PCKanjiSize= 22"});
        QCOMPARE(run.status, 0);
        QVERIFY(run.err.isEmpty());  // sending a composed list asks nothing
        QVERIFY(sim.Received().endsWith(QLatin1String("1B74011B4408101820001C210C")));
        QTRY_COMPARE(Setting(status, "kanjiPrintMode"), 0x0C);

        run = RunCli(device + QStringList{"pc", "register-initial"});
        QCOMPARE(run.status, 3);  // the question needs --yes
        run = RunCli(device + QStringList{"--yes", "--no-model-check", "pc", "register-initial"});
        QCOMPARE(run.status, 0);
        QVERIFY(
            sim.Received().endsWith(QLatin1String("1B74011B4408101820001C210C"
                                                  "1D284D020001011D284D020003011B40")));

        run = RunCli(device + QStringList{"pc", "send", "PCFont"});
        QCOMPARE(run.status, 2);
        QVERIFY(run.err.contains(QLatin1String("PCFont")));
    }
    QFile::remove(status);
    {
        Simulator sim(options);
        QTRY_COMPARE(Setting(status, "codePage"), 1);
        QCOMPARE(Settings(status).value(QStringLiteral("tabs")).toArray(),
                 QJsonArray({8, 16, 24, 32}));
    }
}

QTEST_GUILESS_MAIN(TestPrinterCustomEndToEnd)
#include "tst_printer_custom_e2e.moc"

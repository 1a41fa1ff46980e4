// Memory switches and customized values written into vkm260-sim over a real pseudo-terminal,
// kept in its state file across a restart of the emulator, and restored to shipment values;
// from the program's operations and from meridosa-cli.
#include <QtTest>

#include "e2e/EndToEnd.h"
#include "features/custom_values/CustomizedValueCodec.h"
#include "features/custom_values/CustomizedValueLists.h"
#include "features/custom_values/CustomizedValueOperations.h"
#include "features/memsw/MemorySwitchEditor.h"
#include "features/memsw/MemorySwitchOperations.h"
#include "link/LinkDispatcher.h"

namespace {

// The program with the Memory Switches and Customized Value operations.
struct Registration : Program {
    using Program::Program;
    // The body runs before the members are destroyed, so the link closes while the operations
    // still exist. In the tests the program is declared after the emulator and therefore goes
    // first, with the emulator still there.
    ~Registration() { session.links.CloseLink(); }

    // Members are built in the order declared: editor must stay before memsw and lists before cv,
    // which are handed them. The tests fill editor and lists later, and the operations work on
    // those same objects.
    MemorySwitchEditor editor;
    MemorySwitchOperations memsw{session, editor};
    CustomizedValueLists lists;
    CustomizedValueOperations cv{session, lists};
};

// Switches 1 to 4 are at 0 to 3 in the editor. As a list they are compared in one step.
QStringList Shown(const MemorySwitchEditor& editor) {
    return {editor.Shown(0), editor.Shown(1), editor.Shown(2), editor.Shown(3)};
}

// The values written in the restart test differ from these in three of the four switches, so a
// restore that did nothing would be noticed.
const QStringList kShipmentSwitches{"00000000", "11010000", "00000000", "00000000"};

}  // namespace

// Each test starts emulators of its own. In the two restart tests a block is one run of the
// emulator, and only the state file carries values from one block to the next.
class TestRegistrationEndToEnd : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void memorySwitchesSurviveARestart();
    void customizedValuesSurviveARestart();
    void commandLine();
};

void TestRegistrationEndToEnd::memorySwitchesSurviveARestart() {
    QTemporaryDir dir;
    const QString state = dir.filePath(QStringLiteral("printer.json"));
    // A restart just shorter than the wait after "Set Switches": the next request must not
    // lose a byte.
    const QStringList options{QStringLiteral("--state"), state, QStringLiteral("--restart-ms"),
                              QStringLiteral("2400")};
    const QStringList written{"10000001", "01110000", "00000000", "11111111"};
    {
        Simulator sim(options);
        Registration program(sim.Device(), false);
        program.editor.Fill({written[0], written[1], written[2], written[3]});
        // The answer is set beforehand because the question comes up while SetMemorySwitches runs.
        program.ui.Answer(MsgAnswer::Ok);
        program.memsw.SetMemorySwitches();
        QCOMPARE(program.ui.Texts(), QStringList({"MemSW Data: Registering the MemSW Data to "
                                                  "Printer."}));
        // Cleared so that the values compared next come from the printer and not from the Fill
        // above.
        program.editor.Fill({});
        program.memsw.GetMemorySwitches();
        QCOMPARE(Shown(program.editor), written);
        // GS I 1 asks for the model ID, then GS ( E function 4 asks for each switch in turn. In
        // 1D2845 0200 04 01, 0200 is the length, low byte first, of the two bytes that follow: the
        // function and the switch number.
        QVERIFY(sim.Received().endsWith(
            QLatin1String("1D49011D2845020004011D2845020004021D2845020004031D284502000404")));
    }
    QVERIFY(QFile::exists(state));
    {
        Simulator sim(options);
        Registration program(sim.Device(), false);
        // Read before this run writes anything, so the values can only come from the state file.
        program.memsw.GetMemorySwitches();
        QCOMPARE(Shown(program.editor), written);
        QVERIFY(program.ui.Messages().empty());

        program.ui.Answer(MsgAnswer::Yes);
        program.memsw.RestoreMemorySwitches();
        program.memsw.GetMemorySwitches();
        QCOMPARE(Shown(program.editor), kShipmentSwitches);
    }
}

void TestRegistrationEndToEnd::customizedValuesSurviveARestart() {
    QTemporaryDir dir;
    const QStringList options{QStringLiteral("--state"),
                              dir.filePath(QStringLiteral("printer.json"))};
    const auto values = cv::Values();
    // Positions in the lists, not the values themselves, in the order of cv::Values(). The loops
    // below run to values.size(), so a value added to that table needs an entry here too.
    std::array<int, 19> chosen{1, 2, 1, 4, 5, 2, 3, 2, 1, 0, 1, 1, 4, 12, 12, 6, 0, 201, 123};
    {
        Simulator sim(options);
        Registration program(sim.Device(), true);
        program.lists.index = chosen;
        program.lists.registerSpecial = true;
        program.ui.Answer(MsgAnswer::Ok);
        program.cv.RegisterCustomizedValues();
        // A link that failed while registering shows here, not only as wrong values after the
        // restart.
        QVERIFY(!program.state.LinkError);
    }
    {
        Simulator sim(options);
        Registration program(sim.Device(), true);
        // This program has lists of its own, never set to the chosen positions, so a match has to
        // come from the printer.
        program.cv.ReceiveCustomizedValues();
        // With what the program said and the emulator's last input, should it fail.
        QVERIFY2(program.ui.Texts().isEmpty(),
                 qPrintable(program.ui.Texts().join(u'|') + QStringLiteral(" | ") +
                            sim.Received().right(120)));
        for (std::size_t i = 0; i < values.size(); ++i) {
            // The message names the list that differs.
            QVERIFY2(program.lists.index[i] == chosen[i], values[i].list);
        }

        program.ui.Answer(MsgAnswer::Yes);
        program.cv.RestoreAllSettings();
        program.cv.ReceiveCustomizedValues();
        // A fresh AppState serves as the shipment values. Its fields hold values and the lists
        // hold positions, so the offset is taken off: with an offset of 1, a field of 1 is
        // position 0.
        const AppState initial;
        for (std::size_t i = 0; i < values.size(); ++i) {
            // With what the program said and the emulator's last input, should it fail.
            QVERIFY2(program.lists.index[i] == initial.*(values[i].field) - values[i].offset,
                     qPrintable(QLatin1String(values[i].list) + QStringLiteral(" | ") +
                                program.ui.Texts().join(u'|') + QStringLiteral(" | ") +
                                sim.Received().right(120)));
        }
    }
}

void TestRegistrationEndToEnd::commandLine() {
    // One emulator without a state file serves the whole test, so each command finds what the ones
    // before it left.
    Simulator sim({QStringLiteral("--restart-ms"), QStringLiteral("500")});
    const QStringList device{QStringLiteral("--device"), sim.Device()};
    // Each call is a process of its own that opens the device anew.
    const auto cli = [&device](const QStringList& arguments) { return RunCli(device + arguments); };

    CliRun run =
        cli({QStringLiteral("memsw"), QStringLiteral("set"), QStringLiteral("10000000"),
             QStringLiteral("00000000"), QStringLiteral("00000000"), QStringLiteral("00000011")});
    QCOMPARE(run.status, 0);
    QVERIFY(run.err.isEmpty());  // a replayed write asks nothing
    run = cli({QStringLiteral("memsw"), QStringLiteral("get"), QStringLiteral("--json")});
    QCOMPARE(run.status, 0);
    // The whole object is compared, so an extra or missing switch fails as well.
    QCOMPARE(QJsonDocument::fromJson(run.out).object(), QJsonObject({{"MemSW1", "10000000"},
                                                                     {"MemSW2", "00000000"},
                                                                     {"MemSW3", "00000000"},
                                                                     {"MemSW4", "00000011"}}));

    // Restoring asks; without --yes it is declined.
    run = cli({QStringLiteral("memsw"), QStringLiteral("defaults")});
    QCOMPARE(run.status, 3);
    QVERIFY(run.err.contains(QLatin1String("MemSW Init: Restoring MemSW to shipment value.")));
    run = cli({QStringLiteral("--yes"), QStringLiteral("memsw"), QStringLiteral("defaults")});
    QCOMPARE(run.status, 0);

    run = cli({QStringLiteral("cv"), QStringLiteral("register"), QStringLiteral("--no-serial")});
    QCOMPARE(run.status, 0);
    run = cli({QStringLiteral("cv"), QStringLiteral("get"), QStringLiteral("--json")});
    QCOMPARE(run.status, 0);
    const QJsonObject values = QJsonDocument::fromJson(run.out).object();
    // The index counts from 0, so 8 is the ninth entry, and the leading space belongs to the
    // list's text.
    QCOMPARE(values.value(QStringLiteral("CVSpeed")).toObject(),
             QJsonObject({{"index", 8}, {"text", " Level 9"}}));
    QCOMPARE(values.value(QStringLiteral("CVBitLength")).toObject(),
             QJsonObject({{"index", 1}, {"text", " 8 bits"}}));
    // This value is listed only with --management, as the next call shows.
    QVERIFY(!values.contains(QStringLiteral("CVLFPower")));
    run = cli({QStringLiteral("--management"), QStringLiteral("cv"), QStringLiteral("get"),
               QStringLiteral("--json")});
    QCOMPARE(
        QJsonDocument::fromJson(run.out).object().value(QStringLiteral("CVLFPower")).toObject(),
        QJsonObject({{"index", 8}, {"text", "   8 dots"}}));

    // One switch where set was given four above: refused as a usage error, with status 2 and not
    // the 3 of a declined question.
    run = cli({QStringLiteral("memsw"), QStringLiteral("set"), QStringLiteral("1")});
    QCOMPARE(run.status, 2);
    run = cli({QStringLiteral("--yes"), QStringLiteral("cv"), QStringLiteral("all-defaults")});
    QCOMPARE(run.status, 0);
}

// A QCoreApplication is enough here, so the test needs no display.
QTEST_GUILESS_MAIN(TestRegistrationEndToEnd)
#include "tst_registration_e2e.moc"

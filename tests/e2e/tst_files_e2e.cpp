// Auto registration of a customization file into vkm260-sim over a real pseudo-terminal, on the
// real clock with every wait: the printer afterwards holds the file; a link that is not there or
// a refused model stops the run after its first step.
#include <QtTest>

#include "e2e/EndToEnd.h"
#include "features/custom_values/CustomizedValueLists.h"
#include "features/custom_values/CustomizedValueOperations.h"
#include "features/files/CustomizationFiles.h"
#include "features/memsw/MemorySwitchEditor.h"
#include "features/memsw/MemorySwitchOperations.h"
#include "features/printer_custom/PrnCustomForm.h"
#include "features/printer_custom/PrnCustomList.h"
#include "features/printer_custom/PrnCustomOperations.h"
#include "link/LinkDispatcher.h"

namespace {

// The program's three tabs and File menu on a real serial link, user mode.
struct Replay : Program {
    explicit Replay(const QString& device) : Program(device, false) {
        state.AutoRegistration = true;
        state.AutoRegistMessage = false;
    }
    ~Replay() { session.links.CloseLink(); }

    // "&Open ..." of `content`.
    const AutoRegistrationReport& Open(const QByteArray& content) {
        QFile file(dir.filePath(QStringLiteral("shop.cvf")));
        if (file.open(QIODevice::WriteOnly)) {
            file.write(content);
            file.close();
        }
        ui.AnswerFile(file.fileName());
        files.Open();
        return files.LastRun();
    }

    QTemporaryDir dir;
    MemorySwitchEditor editor;
    MemorySwitchOperations memsw{session, editor};
    CustomizedValueLists lists;
    CustomizedValueOperations cv{session, lists};
    PrnCustomForm form;
    PrnCustomList list{state};
    PrnCustomOperations pc{session, form, list, &lists};
    CustomizationFiles files{session, memsw, cv, lists, pc, list};
};

QStringList Captions(const ScriptedUserPort& ui) {
    return ui.ShellEvents().filter(QStringLiteral("window caption "));
}

}  // namespace

class TestFilesEndToEnd : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void printerHoldsTheFile();
    void fileWithoutCommands();
    void stoppedAfterTheFirstStep_data();
    void stoppedAfterTheFirstStep();
};

void TestFilesEndToEnd::printerHoldsTheFile() {
    Simulator sim({});
    Replay program(sim.Device());
    const AutoRegistrationReport& run = program.Open(
        "MERIDOSA    Oct/29/2003  14:05\r\n[Memory Switches]\r\nMemSW1=10000001\r\n"
        "MemSW2=11010011\r\nMemSW3=00000000\r\nMemSW4=11111111\r\n"
        "[Customized Values]\r\nCVDensity= 2\r\nCVSpeed= 4\r\nCVBaud= 38400\r\n"
        "[Printer Customize]\r\nPCCodePage= Katakana\r\nPCAlignment= Center\r\n"
        "PCTabPosition= 4,8,12\r\n");
    QVERIFY(run.completed);
    QCOMPARE(Captions(program.ui),
             QStringList({"window caption Send Commands", "window caption Printer Customization",
                          "window caption Customized Value", "window caption Completed"}));
    QVERIFY(program.ui.Messages().empty());

    // Read back as a technician would: what the printer holds is the file.
    program.memsw.GetMemorySwitches();
    QCOMPARE(QStringList({program.editor.Shown(0), program.editor.Shown(1), program.editor.Shown(2),
                          program.editor.Shown(3)}),
             QStringList({"10000001", "11010011", "00000000", "11111111"}));
    program.state.CVDensity = 0;
    program.state.CVSpeed = 0;
    program.state.CVBaud = 0;
    program.cv.ReceiveCustomizedValues();
    QCOMPARE(program.state.CVDensity, quint8(8));
    QCOMPARE(program.state.CVSpeed, quint8(4));
    QCOMPARE(program.state.CVBaud, quint8(4));
    // The commands went out in one string, then the power-on setting was registered (GS ( M).
    const QString received = sim.Received();
    const qsizetype sent = received.indexOf(QLatin1String("1B74011B61011B4404080C00"));
    QVERIFY(sent >= 0);
    QVERIFY(sent < received.lastIndexOf(QLatin1String("1D284D")));
}

// No printer customization lines: nothing to send, the power-on setting is still registered.
void TestFilesEndToEnd::fileWithoutCommands() {
    Simulator sim({});
    Replay program(sim.Device());
    const AutoRegistrationReport& run = program.Open("CVSpeed= 3\r\n");
    QVERIFY(run.completed);
    QCOMPARE(Captions(program.ui),
             QStringList({"window caption Printer Customization", "window caption Customized Value",
                          "window caption Completed"}));
}

void TestFilesEndToEnd::stoppedAfterTheFirstStep_data() {
    QTest::addColumn<bool>("portMissing");
    QTest::newRow("port not there") << true;
    QTest::newRow("model refused") << false;
}

void TestFilesEndToEnd::stoppedAfterTheFirstStep() {
    QFETCH(bool, portMissing);
    QTemporaryDir dir;
    Simulator sim({QStringLiteral("--model-id"), QStringLiteral("20")});
    Replay program(portMissing ? dir.filePath(QStringLiteral("ttyNone")) : sim.Device());
    if (!portMissing) {
        program.ui.Answer(MsgAnswer::No);  // do not go on with another model
    }
    const AutoRegistrationReport& run = program.Open("MemSW1=11111111\r\nPCFont= Font-B\r\n");
    QVERIFY(!run.completed);
    QCOMPARE(run.steps.size(), std::size_t(1));
    QCOMPARE(Captions(program.ui), QStringList({"window caption Stopped (ERROR!)"}));
    // Nothing beyond the model query reached the printer.
    QVERIFY(!sim.Received().contains(QLatin1String("1D2845")));
}

QTEST_GUILESS_MAIN(TestFilesEndToEnd)
#include "tst_files_e2e.moc"

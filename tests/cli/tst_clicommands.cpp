// meridosa-cli's commands in virtual time, with the tool's own answers (CliUserPort): the exit
// status of every command against a working, silent, garbage-answering, other-model and dead
// printer; the retry bound on a dead link; values not read shown as missing; typed printer
// customization values checked against their key's table; a LAN search that cannot run said
// as a failure.
#include <QtTest>

#include "cli/CliCommands.h"
#include "cli/CliUserPort.h"
#include "cli/FleetRun.h"
#include "cli/LanOption.h"
#include "core/HexString.h"
#include "core/StartupValues.h"
#include "features/custom_values/CustomizedValueCodec.h"
#include "features/memsw/MemorySwitchDescriptions.h"
#include "features/printer_custom/PrnCustomAccepted.h"
#include "features/printer_custom/PrnCustomForm.h"
#include "features/printer_custom/PrnCustomGroups.h"
#include "features/user_fonts/FontDataFile.h"
#include "harness/CannedLink.h"
#include "harness/FakePrintQueues.h"
#include "harness/FakeSerialPort.h"
#include "harness/VirtualClock.h"
#include "lan/DiscoveryChannel.h"
#include "link/DriverLink.h"
#include "link/LinkDispatcher.h"
#include "session/Session.h"
#include "sim/Vkm260Engine.h"

namespace {

enum class Printer { Working, Silent, Garbage, OtherModel, Dead };

// The tool's session as main() builds it, on a serial link over a fake port that leads to the
// emulator (a dead printer takes no byte: every send times out).
struct Tool {
    explicit Tool(bool yes, int retries = 2, Printer printer = Printer::Working)
        : port(yes, retries) {
        state.StartingUp = false;
        state.DensityPaperNames = InitialDensityPaperNames();
        state.MemSWDescriptions = memsw::BuildMemSwitchDescriptions();
        engine.SetTimeSource([this] { return clock.NowMs(); });
        if (printer == Printer::Silent) {
            engine.SetReplyMode(ReplyMode::Silent);
        } else if (printer == Printer::Garbage) {
            engine.SetReplyMode(ReplyMode::Garbage);
        } else if (printer == Printer::OtherModel) {
            engine.Identity().modelId = 0x20;
        }
        device = &InstallFakeSerialPort(session, &engine);
        device->stuck = printer == Printer::Dead;
        session.links.SetLinkOpen(true);
        session.links.OpenLink();
    }

    // A printer that answers whole request strings from a table instead.
    CannedLink& Canned() {
        auto canned = std::make_unique<CannedLink>(session);
        CannedLink& installed = *canned;
        session.links.InstallLink(InterfaceKind::Serial, std::move(canned));
        return installed;
    }

    int Run(const QStringList& args) {
        const auto [command, arguments] = cli::FindCommand(args);
        return cli::Run(*command, arguments, context);
    }

    AppState state;
    VirtualClock clock;
    CliUserPort port;
    Session session{state, clock, port};
    Vkm260Engine engine;
    FakeSerialPort* device = nullptr;
    cli::Context context{session, port, {}, {}};
};

// The discovery group as a test sets it: the library missing, the group not joined, the
// request not sent, or a group that no printer answers.
struct TestChannel final : DiscoveryChannel {
    QString problem;
    bool joins = true;
    bool sends = true;
    bool Open() override { return problem.isEmpty() && joins; }
    void Close() override {}
    int Send(QByteArrayView) override { return sends ? 0 : -1; }
    int Receive(QByteArray& data) override {
        data.clear();
        return 0;
    }
    [[nodiscard]] QString Problem() const override { return problem; }
};

const QStringList kSetArgs{"memsw", "set", "00000000", "11010000", "00000000", "00000001"};

// Every command with arguments that it accepts.
const QList<QStringList> kEveryCommand{
    {"info"},
    {"memsw", "get"},
    kSetArgs,
    {"memsw", "defaults"},
    {"cv", "get"},
    {"cv", "defaults"},
    {"cv", "serial-defaults"},
    {"cv", "all-defaults"},
    {"cv", "register"},
    {"pc", "send", "PCCodePage= Katakana", "PCAlignment= Center"},
    {"pc", "register-initial"},
    {"pc", "return-initial"},
};

const QString kGetRequest =
    QStringLiteral("1D2845020004011D2845020004021D2845020004031D284502000404");

QString SwitchReply(const char* bit8First, const char* header = "3721") {
    return QLatin1String(header) + TextToHex(QString::fromLatin1(bit8First)) + QStringLiteral("00");
}

}  // namespace

class TestCliCommands : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cvRegisterFollowsTheSettingsBoxes();
    void exitStatus_data();
    void exitStatus();
    void retriesBoundEveryCommand_data();
    void retriesBoundEveryCommand();
    void retriesAreNotConfirmations();
    void infoShowsWhatWasRead();
    void memorySwitchesNotRead_data();
    void memorySwitchesNotRead();
    void customizedValuesNotRead();
    void typedValues_data();
    void typedValues();
    void everySaveValueIsAccepted();
    void usage();
    void fontRegisterOfAnotherFont();
    void everyCommandThroughAPrintQueue_data();
    void everyCommandThroughAPrintQueue();
    void queueListing();
    void lanSearchThatCannotRun_data();
    void lanSearchThatCannotRun();
};

void TestCliCommands::exitStatus_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<int>("printer");
    QTest::addColumn<int>("status");
    const auto row = [](const QStringList& args, bool yes, Printer printer, int status) {
        static const char* const kPrinters[] = {"working", "silent", "garbage", "other model",
                                                "dead"};
        QTest::addRow("%s%s, %s", qPrintable(args.mid(0, 2).join(u' ')), yes ? " --yes" : "",
                      kPrinters[int(printer)])
            << args << yes << int(printer) << status;
    };
    using enum Printer;
    for (const QStringList& args : kEveryCommand) {
        // Every command: done on a working printer with --yes, failed on a dead one.
        row(args, true, Working, cli::kDone);
        row(args, true, Dead, cli::kFailed);
    }
    // Reading: a printer that answers nothing or nonsense, or is another model.
    for (const Printer printer : {Silent, Garbage, OtherModel}) {
        row({"info"}, false, printer, cli::kFailed);
    }
    row({"info"}, false, Working, cli::kDone);
    row({"info"}, false, Dead, cli::kFailed);
    for (const QStringList& read : {QStringList{"memsw", "get"}, QStringList{"cv", "get"}}) {
        row(read, true, Silent, cli::kFailed);
        row(read, true, Garbage, cli::kFailed);
        row(read, true, OtherModel, cli::kDone);  // --yes goes on with the other model
        row(read, false, OtherModel, cli::kDeclined);
        row(read, false, Working, cli::kDone);
        row(read, false, Dead, cli::kFailed);  // the link failed before any question
    }
    // Writing: the confirmations and the model check need --yes.
    row(kSetArgs, false, OtherModel, cli::kDeclined);
    row(kSetArgs, false, Working, cli::kDone);  // replayed: no question of its own
    row(kSetArgs, true, Silent, cli::kDone);    // sent; nothing to read back
    for (const char* restore : {"defaults", "serial-defaults", "all-defaults"}) {
        row({"cv", restore}, false, Working, cli::kDeclined);
    }
    row({"memsw", "defaults"}, false, Working, cli::kDeclined);
    row({"pc", "register-initial"}, false, Working, cli::kDeclined);
    row({"pc", "return-initial"}, false, Working, cli::kDeclined);
    row({"pc", "return-initial"}, true, OtherModel, cli::kDone);
    row({"cv", "register"}, false, Working, cli::kDone);
    row({"pc", "send", "PCBold= Valid"}, false, Working, cli::kDone);
}

void TestCliCommands::exitStatus() {
    QFETCH(QStringList, args);
    QFETCH(bool, yes);
    QFETCH(int, printer);
    QFETCH(int, status);
    Tool tool(yes, 2, Printer(printer));
    tool.state.IFTimeOut = 1;
    QCOMPARE(tool.Run(args), status);
}

void TestCliCommands::retriesBoundEveryCommand_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("retries");
    for (const QStringList& args : kEveryCommand) {
        for (const int retries : {0, 2, 5}) {
            QTest::addRow("%s, --retries %d", qPrintable(args.mid(0, 2).join(u' ')), retries)
                << args << retries;
        }
    }
}

// On a dead link every command ends within (N + 1) time-outs and its own waits, although
// --yes answers every confirmation: the model check's question after the link was given up
// is declined, and no later send starts another round of time-outs.
void TestCliCommands::retriesBoundEveryCommand() {
    QFETCH(QStringList, args);
    QFETCH(int, retries);
    // One more time-out than allowed would overshoot the bound: the fixed waits of every
    // operation are shorter than one time-out.
    constexpr qint64 kTimeOutMs = 10'000;
    constexpr qint64 kOwnWaitsMs = 8'000;
    Tool tool(true, retries, Printer::Dead);
    tool.state.IFTimeOut = int(kTimeOutMs / 1000);
    const qint64 start = tool.clock.NowMs();
    QCOMPARE(tool.Run(args), cli::kFailed);
    const qint64 elapsed = tool.clock.NowMs() - start;
    QCOMPARE(tool.port.Retried(), retries);
    QVERIFY(tool.port.GaveUpLink());
    QVERIFY2(elapsed >= (retries + 1) * kTimeOutMs, qPrintable(QString::number(elapsed)));
    QVERIFY2(elapsed <= (retries + 1) * kTimeOutMs + kOwnWaitsMs,
             qPrintable(QString::number(elapsed)));
    // Nothing but the first byte was ever offered to the port.
    QCOMPARE(int(tool.device->written.size()), retries + 1);
}

// Without --yes the send-error question is still answered by --retries.
void TestCliCommands::retriesAreNotConfirmations() {
    Tool tool(false, 1, Printer::Dead);
    QCOMPARE(tool.Run({"info"}), cli::kFailed);
    QCOMPARE(tool.port.Retried(), 1);
    QVERIFY(tool.port.GaveUpLink());
    QVERIFY(!tool.port.Declined());
    QCOMPARE(int(tool.device->written.size()), 2);
}

void TestCliCommands::infoShowsWhatWasRead() {
    Tool other(false, 2, Printer::OtherModel);
    QCOMPARE(other.Run({"info"}), cli::kFailed);
    QVERIFY(other.context.output.contains(QStringLiteral("Model ID: ERR")));
    QVERIFY(other.context.output.contains(QStringLiteral("Firmware Version ID: 90h")));
    QVERIFY(other.port.Showed(QStringLiteral("Model ERROR")));

    // A failed link leaves every label unread: "?" and null, not empty.
    Tool dead(false, 0, Printer::Dead);
    dead.context.flags.json = true;
    QCOMPARE(dead.Run({"info"}), cli::kFailed);
    QJsonObject json = QJsonDocument::fromJson(dead.context.output.join(u'\n').toUtf8()).object();
    // What the document is comes first; every label after it is null.
    QCOMPARE(json.take(QStringLiteral("schema")).toInt(), 1);
    QCOMPARE(json.take(QStringLiteral("command")).toString(), QStringLiteral("info"));
    QCOMPARE(json.size(), 7);
    for (const QString& key : json.keys()) {
        QVERIFY2(json.value(key).isNull(), qPrintable(key));
    }
    Tool text(false, 0, Printer::Dead);
    QCOMPARE(text.Run({"info"}), cli::kFailed);
    QCOMPARE(text.context.output.constFirst(), QStringLiteral("Model ID: ?"));
    QVERIFY(text.context.output.contains(QStringLiteral("DIP Switch (DS1): ?")));

    // A silent printer: every label "ERR", the DIP switches unread.
    Tool silent(false, 2, Printer::Silent);
    QCOMPARE(silent.Run({"info"}), cli::kFailed);
    QVERIFY(silent.context.output.contains(QStringLiteral("Serial No.: ERR")));
    QVERIFY(silent.context.output.contains(QStringLiteral("DIP Switch (DS1): ?")));

    // Management mode: the raw digits of a wrong reply are shown, and still fail.
    Tool garbage(false, 2, Printer::Garbage);
    garbage.state.ManagementMode = true;
    QCOMPARE(garbage.Run({"info"}), cli::kFailed);

    Tool working(false);
    working.state.ManagementMode = true;
    QCOMPARE(working.Run({"info"}), cli::kDone);
    QVERIFY(working.context.output.contains(QStringLiteral("Model ID: 35h")));
}

void TestCliCommands::memorySwitchesNotRead_data() {
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QStringList>("text");
    QTest::addColumn<QString>("json");
    QTest::addColumn<int>("status");
    const QString good = SwitchReply("00001011");
    QTest::newRow("all four") << good + good + good + good
                              << QStringList{"MemSW1=11010000", "MemSW2=11010000",
                                             "MemSW3=11010000", "MemSW4=11010000"}
                              << R"({"MemSW1":"11010000","MemSW2":"11010000",)"
                                 R"("MemSW3":"11010000","MemSW4":"11010000"})"
                              << cli::kDone;
    QTest::newRow("second malformed")
        << good + SwitchReply("11111111", "3722") + good + good
        << QStringList{"MemSW1=11010000", "MemSW2=?", "MemSW3=?", "MemSW4=?"}
        << R"({"MemSW1":"11010000","MemSW2":null,"MemSW3":null,"MemSW4":null})" << cli::kFailed;
    QTest::newRow("short") << (good + good + good + good).left(86)
                           << QStringList{"MemSW1=?", "MemSW2=?", "MemSW3=?", "MemSW4=?"}
                           << R"({"MemSW1":null,"MemSW2":null,"MemSW3":null,"MemSW4":null})"
                           << cli::kFailed;
    QTest::newRow("a bit neither 0 nor 1")
        << good + SwitchReply("0000101X") + good + good
        << QStringList{"MemSW1=11010000", "MemSW2=?1010000", "MemSW3=11010000", "MemSW4=11010000"}
        << R"({"MemSW1":"11010000","MemSW2":"?1010000","MemSW3":"11010000","MemSW4":"11010000"})"
        << cli::kFailed;
}

// Switches that no reply brought are missing, not the editor's start pattern.
void TestCliCommands::memorySwitchesNotRead() {
    QFETCH(QString, reply);
    QFETCH(QStringList, text);
    QFETCH(QString, json);
    QFETCH(int, status);
    Tool plain(false);
    plain.Canned().replies.insert(kGetRequest, reply);
    QCOMPARE(plain.Run({"memsw", "get"}), status);
    QCOMPARE(plain.context.output, text);

    Tool asJson(false);
    asJson.context.flags.json = true;
    asJson.Canned().replies.insert(kGetRequest, reply);
    QCOMPARE(asJson.Run({"memsw", "get"}), status);
    QCOMPARE(QJsonDocument::fromJson(asJson.context.output.join(u'\n').toUtf8()),
             QJsonDocument::fromJson(json.toUtf8()));
}

// Values that no reply brought are missing, not the start values of the lists.
void TestCliCommands::customizedValuesNotRead() {
    // The serial conditions never answer.
    Tool tool(false);
    tool.context.flags.json = true;
    CannedLink& canned = tool.Canned();
    const QString group1 = QStringLiteral(
        "1D2845020006051D2845020006061D2845020006741D2845020006D11D2845020006CF"
        "1D2845020006C91D2845020006CA");
    const auto reply = [](int a, const char* value) {
        return QStringLiteral("3727") + TextToHex(QString::number(a)) + QStringLiteral("1F") +
               TextToHex(QString::fromLatin1(value)) + QStringLiteral("00");
    };
    canned.replies.insert(group1, reply(5, "65531") + reply(6, "3") + reply(116, "1") +
                                      reply(209, "4") + reply(207, "500") + reply(201, "2") +
                                      reply(202, "4"));
    QCOMPARE(tool.Run({"cv", "get"}), cli::kFailed);
    const QJsonObject json =
        QJsonDocument::fromJson(tool.context.output.join(u'\n').toUtf8()).object();
    QCOMPARE(json.value(QStringLiteral("CVSpeed")).toObject().value(QStringLiteral("index")),
             QJsonValue(2));
    for (const char* serial : {"CVBaud", "CVParity", "CVFlow", "CVBitLength"}) {
        QVERIFY2(json.value(QLatin1String(serial)).isNull(), serial);
        QVERIFY(json.contains(QLatin1String(serial)));
    }
    QVERIFY(!json.contains(QStringLiteral("CVLFPower")));  // management mode only

    Tool text(false);
    text.Canned().replies.insert(group1, reply(6, "3"));
    QCOMPARE(text.Run({"cv", "get"}), cli::kFailed);
    QVERIFY(text.context.output.contains(QStringLiteral("CVDensity: ?")));
    QVERIFY(text.context.output.contains(QStringLiteral("CVBaud: ?")));
    QVERIFY2(text.context.output.contains(QStringLiteral("CVSpeed: Level 3  (list index 2)")),
             qPrintable(text.context.output.join(u'|')));

    Tool all(false);
    QCOMPARE(all.Run({"cv", "get"}), cli::kDone);
    QVERIFY(!all.context.output.join(u'\n').contains(u'?'));
}

void TestCliCommands::typedValues_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("listed");  // part of the accepted values the error lists
    const auto ok = [](const char* line) {
        QTest::newRow(line) << QString::fromUtf8(line) << true << QString();
    };
    const auto bad = [](const char* line, const char* listed) {
        QTest::newRow(line) << QString::fromUtf8(line) << false << QString::fromUtf8(listed);
    };
    ok("PCCodePage= Katakana");
    ok("pccodepage = katakana");
    ok("PCCodePage= 9");
    ok("PCCodePage= 26");
    ok("PCESC__T= PC858");
    bad("PCCodePage= Klingon", "0 to 9, PC437, KATAKANA, PC850");
    bad("PCCodePage= 10", "PC864, 255, SPACE");
    bad("PCCodePage=", "PC437");
    ok("PCInternationalChar= Latin America");
    bad("PCInternationalChar= Atlantis", "0 to 13, USA, EUR");
    ok("PCBold= Invalid");
    ok("PCBold= 0");
    bad("PCBold= Yes", "0, INVALID, 1, VALID");
    ok("PCSize= 18");
    bad("PCSize= 19", "two digits 1 to 8");
    bad("PCSize= 1", "two digits 1 to 8");
    ok("PCRightSpace= 255");
    bad("PCRightSpace= 256", "a number from 0 to 255");
    bad("PCRightSpace= 12a", "a number from 0 to 255");
    bad("PCRightSpace= 99999999999", "a number from 0 to 255");
    ok("PCLFPitch= 1/6Inch");
    ok("PCLeftMargin= 576");
    bad("PCLeftMargin= 577", "a number from 0 to 576");
    ok("PCPageDirection= Bottom>Top");
    ok("PCTabPosition= 8,16,,24 100 32");
    bad("PCTabPosition= 8;16;24", "tab positions 1 to 99");
    bad("PCTabPosition= ,", "tab positions 1 to 99");
    ok("PCBarcodeWidth= 6");
    bad("PCBarcodeWidth= 7", "one digit 2 to 6");
    ok("PCKanjiSpace= 120, 5");
    ok("PCKanjiSpace= 7");
    ok("PCKanjiSpace= , 5");
    bad("PCKanjiSpace= 120, 256", "two numbers 0 to 255");
    ok("PCKanjiSize= 21");
    bad("PCKanjiSize= 31", "two digits 1 or 2");
    ok("PCCalcPitch= 0, 360");
    bad("PCCalcPitch= 360, 0", "the second also 360");
    ok("PCASB= 15");
    bad("PCASB= 16", "a number from 0 to 15");
    ok("PCPESignal= PNE/PE");
    ok("PCPESignal= 12");
    bad("PCPESignal= 16", "0 to 15, NONE, PNE, PE, PNE/PE");
    ok("PCKanjiFont= 16");
    ok("PCPrintPaper= 2nd");
    ok("PCDLEDC4Control= Disable");
    ok("PC90DegreeTurn= Enable");
}

// A value typed on the command line must be one its key's table names; the error lists them.
void TestCliCommands::typedValues() {
    QFETCH(QString, line);
    QFETCH(bool, accepted);
    QFETCH(QString, listed);
    const QStringList args{"pc", "send", line};
    try {
        (void)cli::FindCommand(args);
        QVERIFY2(accepted, "no usage error");
    } catch (const cli::UsageError& error) {
        QVERIFY2(!accepted, qPrintable(error.message));
        QVERIFY2(error.message.contains(listed), qPrintable(error.message));
        QVERIFY2(error.message.startsWith(QLatin1Char('"') + line + QLatin1Char('"')),
                 qPrintable(error.message));
    }
}

// Every save line a list entry can carry (the form `pc send` takes) passes the check.
void TestCliCommands::everySaveValueIsAccepted() {
    for (int n = 0; n < pc::kGroupCount; ++n) {
        const pc::Group& group = pc::GroupAt(n);
        PrnCustomForm form;
        form.tabText = QStringLiteral("8,16,24");
        QList<int> counts;
        for (const char* combo : group.combos) {
            counts.append(int(pc::Items(QLatin1String(combo)).size()));
        }
        // Each list through all its items, the others at their first.
        const int lists = std::max(1, int(counts.size()));
        for (int which = 0; which < lists; ++which) {
            const int items = counts.isEmpty() ? 1 : counts[which];
            for (int i = 0; i < items; ++i) {
                form.index.clear();
                if (!counts.isEmpty()) {
                    form.index.insert(QLatin1String(group.combos[std::size_t(which)]), i);
                }
                AppState state;
                const pc::Entry entry = pc::BuildGroup(n, form, state);
                const QString value = entry.saveValue.trimmed().toUpper();
                QVERIFY2(pc::NamesValue(n, value), qPrintable(entry.SaveLine()));
                const QString key = QStringLiteral("PC") + entry.keyWord.toUpper();
                QCOMPARE(pc::GroupOfKey(key), n);
            }
        }
    }
    QCOMPARE(pc::GroupOfKey(QStringLiteral("PCKLINGON")), -1);
}

// cv register writes the groups the settings file's register boxes tick (and --no-user-values
// and --no-serial take one away).
void TestCliCommands::cvRegisterFollowsTheSettingsBoxes() {
    struct Case {
        RegisterBoxes boxes;
        bool noSerial;
        bool user;
        bool serial;
    };
    const Case cases[] = {
        {{true, true, false}, false, true, true},     {{false, true, false}, false, false, true},
        {{true, false, false}, false, true, false},   {{true, true, false}, true, true, false},
        {{false, false, false}, false, false, false},
    };
    for (const Case& c : cases) {
        Tool tool(true);
        tool.context.flags.boxes = c.boxes;
        tool.context.flags.noSerial = c.noSerial;
        QCOMPARE(tool.Run({"cv", "register"}), cli::kDone);
        const QByteArray log = tool.engine.ReceivedLog().toHex().toUpper();
        // Density (function 05h value 05h) and the baud rate (serial item 1).
        QCOMPARE(log.contains("1D284504000505"), c.user);
        QCOMPARE(QString::fromLatin1(log).contains(
                     QRegularExpression(QStringLiteral("1D2845[0-9A-F]{2}000B01"))),
                 c.serial);
    }
}

void TestCliCommands::usage() {
    const auto usageError = [](const QStringList& args) {
        try {
            (void)cli::FindCommand(args);
        } catch (const cli::UsageError&) {
            return true;
        }
        return false;
    };
    QVERIFY(usageError({"print"}));
    QVERIFY(usageError({"memsw", "set", "0000000", "0", "0", "0"}));
    QVERIFY(usageError({"memsw", "set", "00000000"}));
    QVERIFY(usageError({"pc", "send"}));
    QVERIFY(usageError({"pc", "send", "PCFont"}));
    QVERIFY(!usageError({"memsw", "set", "00000000", "11010000", "00000000", "00000000"}));
}

// A font data file of another font than --font is refused before the printer is reached,
// saying which font it holds; the message points at the file, not at --help.
void TestCliCommands::fontRegisterOfAnotherFont() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fontB.cgh"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QStringList glyphs(128, QString(9 * 3 * 2, QLatin1Char('1')));
    file.write(cgh::WriteFontData(glyphs, 1, QDateTime(QDate(2026, 1, 2), QTime(3, 4))));
    file.close();
    const QStringList args{"font", "register", path};
    cli::Flags flags;
    flags.font = 1;
    QCOMPARE(cli::FindCommand(args, flags).second, QStringList{path});
    flags.font = 0;
    try {
        (void)cli::FindCommand(args, flags);
        QFAIL("a Font-B file taken for Font-A");
    } catch (const cli::UsageError& error) {
        QVERIFY2(error.message.contains(QStringLiteral("holds Font-B (9 x 17) data, not Font-A")),
                 qPrintable(error.message));
        QVERIFY(error.message.contains(QStringLiteral("--font B")));
        QVERIFY(error.aboutFile);
    }
}

void TestCliCommands::everyCommandThroughAPrintQueue_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("modelCheck");
    for (const QStringList& args : kEveryCommand) {
        for (const bool modelCheck : {true, false}) {
            QTest::addRow("%s%s", qPrintable(args.mid(0, 2).join(u' ')),
                          modelCheck ? "" : " --no-model-check")
                << args << modelCheck;
        }
    }
}

// --queue: the print queue cannot answer, so a command that reads the printer fails with the
// receive message and never reports done; without the model check every writing command is
// done, each of its command strings a job that starts with CR LF. With the model check, whose
// read fails too, --yes goes on as with an unknown model: done only when jobs went out.
void TestCliCommands::everyCommandThroughAPrintQueue() {
    QFETCH(QStringList, args);
    QFETCH(bool, modelCheck);
    Tool tool(true);
    auto queues = std::make_unique<FakePrintQueues>();
    FakePrintQueues& jobs = *queues;
    tool.session.links.InstallLink(
        InterfaceKind::WindowsDriver,
        std::make_unique<DriverLink>(tool.session, tool.session.links, std::move(queues)));
    tool.state.Interface = InterfaceKind::WindowsDriver;
    tool.state.DriverPrinter = {QStringLiteral("receipt"), {}, {}};
    tool.state.ModelCheck = modelCheck;
    tool.session.links.OpenLink();
    const int status = tool.Run(args);
    const bool refused = tool.port.Messages().contains(
        QStringLiteral("Port Open: Windows driver is not supported to receive data."));
    for (const FakePrintQueues::Job& job : jobs.jobs) {
        QVERIFY(job.data.startsWith("\r\n"));
    }
    const bool reads =
        args.contains(QStringLiteral("get")) || args.first() == QLatin1String("info");
    if (reads) {
        QCOMPARE(status, cli::kFailed);
        QVERIFY(refused);
    } else if (!modelCheck) {
        QCOMPARE(status, cli::kDone);
        QVERIFY(!refused);
        QVERIFY(!jobs.jobs.empty());
    } else {
        QVERIFY(status == cli::kDone || status == cli::kFailed);
        QCOMPARE(status == cli::kDone, !jobs.jobs.empty());
    }
}

void TestCliCommands::queueListing() {
    const std::vector<SystemPrinter> printers{
        {QStringLiteral("receipt"), QStringLiteral("VK M260 raw"), QStringLiteral("usb://VK/M260")},
        {QStringLiteral("office"), QString(), QStringLiteral("ipp://10.0.0.9/ipp/print")}};
    QCOMPARE(cli::QueueListing(printers, false),
             (QStringList{QStringLiteral("receipt  (VK M260 raw)  usb://VK/M260"),
                          QStringLiteral("office  ()  ipp://10.0.0.9/ipp/print")}));
    QCOMPARE(cli::QueueListing(printers, true),
             QStringList{QStringLiteral(
                 R"({"queues":[{"device_uri":"usb://VK/M260","make_and_model":"VK M260 raw",)"
                 R"("name":"receipt"},{"device_uri":"ipp://10.0.0.9/ipp/print",)"
                 R"("make_and_model":"","name":"office"}]})")});
    QCOMPARE(cli::QueueListing({}, false), QStringList{});
    QCOMPARE(cli::QueueListing({}, true), QStringList{QStringLiteral(R"({"queues":[]})")});
}

void TestCliCommands::lanSearchThatCannotRun_data() {
    QTest::addColumn<QString>("problem");
    QTest::addColumn<bool>("joins");
    QTest::addColumn<bool>("sends");
    QTest::addColumn<QString>("error");  // empty: the search ran
    QTest::newRow("library missing") << "libmcastlink.so: cannot open" << false << true
                                     << "the LAN search library could not be loaded";
    QTest::newRow("no socket") << QString() << false << true << "socket could not be opened";
    QTest::newRow("request not sent") << QString() << true << false << "could not be sent";
    QTest::newRow("no printer answers") << QString() << true << true << QString();
}

// discover and inventory say a search that could not run (on standard error and in the JSON
// document's error) with status 1; a search that ran and found nothing is status 0.
void TestCliCommands::lanSearchThatCannotRun() {
    QFETCH(QString, problem);
    QFETCH(bool, joins);
    QFETCH(bool, sends);
    QFETCH(QString, error);
    const int status = error.isEmpty() ? cli::kDone : cli::kFailed;
    for (const bool json : {false, true}) {
        TestChannel channel;
        channel.problem = problem;
        channel.joins = joins;
        channel.sends = sends;
        Tool tool(true);
        QStringList output;
        QString said;
        QCOMPARE(cli::Discover(tool.session, channel, json, 1000, output, said), status);
        QVERIFY2(error.isEmpty() ? said.isEmpty() : said.contains(error), qPrintable(said));
        if (json) {
            QCOMPARE(output.size(), 1);
            const QJsonObject document = QJsonDocument::fromJson(output.first().toUtf8()).object();
            QCOMPARE(document.value(QStringLiteral("command")).toString(),
                     QStringLiteral("discover"));
            QCOMPARE(document.value(QStringLiteral("printers")).toArray().size(), 0);
            QCOMPARE(document.value(QStringLiteral("error")).toString(), said);
            QCOMPARE(document.contains(QStringLiteral("error")), !error.isEmpty());
        } else {
            QCOMPARE(output.size(), error.isEmpty() ? 1 : 0);  // the grid's header alone
        }
        if (joins && problem.isEmpty()) {
            continue;  // inventory's search would wait on the real clock
        }
        output.clear();
        said.clear();
        QCOMPARE(cli::Inventory(tool.state, channel, json, 0, output, said), cli::kFailed);
        QVERIFY2(said.contains(error), qPrintable(said));
        if (json) {
            const QJsonObject document = QJsonDocument::fromJson(output.value(0).toUtf8()).object();
            QCOMPARE(document.value(QStringLiteral("command")).toString(),
                     QStringLiteral("inventory"));
            QCOMPARE(document.value(QStringLiteral("status")).toInt(), 1);
            QCOMPARE(document.value(QStringLiteral("error")).toString(), said);
        }
    }
}

QTEST_GUILESS_MAIN(TestCliCommands)
#include "tst_clicommands.moc"

// "Get Information", the DIP switch display and the model check, against the emulator and
// against scripted replies, in virtual time.
#include <QtTest>

#include "core/HexString.h"
#include "features/info/InfoProtocol.h"
#include "features/info/ModelCheck.h"
#include "features/info/ModelInfoDisplay.h"
#include "features/info/ModelInformation.h"
#include "harness/TestSession.h"
#include "link/ReceivedDataList.h"

namespace {

// A printer that answers GS I n with whatever the test wrote down for n.
class ScriptedReplies final : public Link {
public:
    explicit ScriptedReplies(Session& session) : m_session(session) {}
    void Open() override {}
    void Close() override {}
    [[nodiscard]] bool IsPortOpen() const override { return true; }
    void Send(const QString& hex) override {
        sends.append(hex);
        // The last two hex digits of a query are its number n: "1D4945" ends in 45h, so the reply
        // stored under 69 is queued. A number without an entry yields an empty string, which
        // stands for a printer that stays silent. Replies are appended, so several sends before
        // one Receive arrive run together.
        m_pending += replies.value(hex::PairValue(QStringView(hex).right(2)));
    }
    void Receive() override {
        // Hands over whatever has been queued, even if that is nothing, and then empties the queue
        // so that the next Receive does not deliver the same bytes again. The letter R opens the
        // tags of the logged lines, as in "R001".
        m_session.links.DeliverReceived(QLatin1Char('R'), m_pending);
        m_pending.clear();
    }

    QMap<int, QString> replies;
    QStringList sends;

private:
    Session& m_session;
    QString m_pending;
};

// The Model Information operations on a test session.
struct Info {
    explicit Info(bool management = false) { t.state.ManagementMode = management; }

    // Replaces the emulator with scripted replies: the VK-M260's, changed by `changes`.
    ScriptedReplies& Script(const QMap<int, QString>& changes = {}) {
        // The defaults are read from the emulator's identity at the time of this call, so a later
        // change to that identity does not reach the scripted link. A test has to pass its
        // deviations in `changes`.
        auto& scripted = t.Install<ScriptedReplies>();
        for (const int n : {1, 2, 3, 65, 66, 67, 68, 69, 112, 250}) {
            scripted.replies[n] = hex::FromBytes(t.engine.IdentityReply(static_cast<quint8>(n)));
        }
        // Runs after the defaults are in place, so an entry in `changes` replaces the default for
        // the same number, and an empty string there turns that query into one without a reply.
        for (auto it = changes.begin(); it != changes.end(); ++it) {
            scripted.replies[it.key()] = it.value();
        }
        return scripted;
    }

    // Declaration order matters here: `info` is initialised from `t.session` and `display`, so
    // both have to be constructed before it. The constructor body sets ManagementMode after that,
    // which still comes before any GetInformation call in the tests.
    TestSession t;
    ModelInfoDisplay display;
    ModelInformation info{t.session, display};
};

}  // namespace

// Qt Test runs the private slots in the order of declaration and calls a slot once per row when a
// slot of the same name with the suffix _data exists. Each test builds its own session, so no
// state passes from one to the next.
class TestInfo : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsTheEmulator();
    void managementReadsMore();
    void replyForms_data();
    void replyForms();
    void wrongModelIsReportedAndReadingGoesOn();
    void dipSwitches_data();
    void dipSwitches();
    void dipSwitchesInJapanese();
    void secondReadDoesNotRepeatTooltips();
    void dipReplyInWrongForm();
    void noDipQueryOnParallelPort();
    void closedLinkSkipsEveryStep();
    void clearModelInfo();
    void modelCheck_data();
    void modelCheck();
    void modelCheckInJapanese();
};

void TestInfo::readsTheEmulator() {
    Info i;
    i.t.clock.WaitMs(0);
    const qint64 start = i.t.clock.NowMs();
    i.info.GetInformation();

    QCOMPARE(i.display.modelId[0], QStringLiteral("35h"));
    QCOMPARE(i.display.modelId[1], QStringLiteral("02h"));
    QCOMPARE(i.display.modelId[2], QStringLiteral("90h"));
    QCOMPARE(i.display.modelId[3], QStringLiteral("1.03"));
    QCOMPARE(i.display.modelId[4], QStringLiteral("5Z00012345"));
    QCOMPARE(i.display.modelId[5], QStringLiteral("JIS X 0208"));
    // Labels 6 to 8 belong to queries that are sent in management mode alone, and label 9 stays
    // empty there too (see managementReadsMore).
    for (int k = 6; k < 10; ++k) {
        QVERIFY(i.display.modelId[static_cast<std::size_t>(k)].isEmpty());
    }
    QCOMPARE(i.display.serialNoText, QStringLiteral("5Z00012345"));
    QCOMPARE(i.display.DipSwitchBits(), QStringLiteral("00000000"));

    // Exactly the user's queries, in their order, one reply tag each.
    QCOMPARE(i.t.engine.ReceivedLog(), hex::ToBytes(u"1D49011D49021D49031D49411D49451D49441D4970"));
    QStringList tags;
    for (const QString& line : i.t.session.received.Lines()) {
        // The tag is the link's letter and the query number as three decimal digits, so query 41h
        // is logged as R065.
        tags << line.left(4);
    }
    QCOMPARE(tags, QStringList({"R001", "R002", "R003", "R065", "R069", "R068", "R112"}));

    // 100 ms per query and the end of the busy state.
    QCOMPARE(i.t.clock.NowMs() - start, qint64(7 * 100 + 200));
    QStringList progress;
    // Keeps the numeric progress events and drops the nine characters of "progress " in front of
    // the number. Events that mention "shown" share the prefix and would otherwise end up in the
    // list.
    for (const QString& event : i.t.ui.ShellEvents()) {
        if (event.startsWith(QLatin1String("progress ")) &&
            !event.contains(QLatin1String("shown"))) {
            progress << event.mid(9);
        }
    }
    // After 0 and 10, the values 15 to 80 are fourteen steps of 5, two for each of the seven
    // queries. The closing 121 marks an operation that ran to its end.
    QCOMPARE(progress, QStringList({"0", "10", "15", "20", "25", "30", "35", "40", "45", "50", "55",
                                    "60", "65", "70", "75", "80", "121"}));
    QCOMPARE(i.t.ui.ShellEvents().constLast(), QStringLiteral("enabled 1"));
    QVERIFY(!i.t.ui.ProgressVisible());
    QVERIFY(i.t.ui.Messages().empty());
}

void TestInfo::managementReadsMore() {
    Info i(true);
    i.info.GetInformation();
    QCOMPARE(i.display.modelId[6], QStringLiteral("VK Systems"));
    QCOMPARE(i.display.modelId[7], QStringLiteral("VK-M260"));
    QCOMPARE(i.display.modelId[8], QStringLiteral("12ABh"));
    QVERIFY(i.display.modelId[9].isEmpty());
    // The three additional queries follow the DIP switch query, so the start of the conversation
    // is the same in both modes. They also extend the progress: 80 plus three times 10 gives the
    // 110 checked below.
    QVERIFY(i.t.engine.ReceivedLog().endsWith(hex::ToBytes(u"1D49701D49421D49431D49FA")));
    QVERIFY(i.t.ui.ShellEvents().contains(QStringLiteral("progress 110")));
}

// `query` is the n whose reply is replaced and `label` the index in modelId where the result
// appears; the two are not in the same order. The paired rows show the rule: a reply in the wrong
// form becomes "ERR" in normal mode, while management mode shows the hex digits as received.
void TestInfo::replyForms_data() {
    QTest::addColumn<bool>("management");
    QTest::addColumn<int>("query");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<int>("label");
    QTest::addColumn<QString>("shown");
    QTest::newRow("type ID") << false << 2 << "02" << 1 << "02h";
    QTest::newRow("type ID two bytes") << false << 2 << "0203" << 1 << "ERR";
    QTest::newRow("type ID two bytes, management") << true << 2 << "0203" << 1 << "0203h";
    QTest::newRow("firmware ID none") << false << 3 << "" << 2 << "ERR";
    // Management mode appends "h" to whatever digits arrived, so an empty reply leaves the bare
    // suffix.
    QTest::newRow("firmware ID none, management") << true << 3 << "" << 2 << "h";
    // Text replies are framed by 5F in front and 00 at the end. Here the frame is correct and
    // empty, which the font label reports as "(None)"; the same bytes are an error for the version
    // two rows further down.
    QTest::newRow("font none") << false << 69 << "5F00" << 5 << "(None)";
    QTest::newRow("font in CP932") << false << 69 << "5F8ABF8E9A00" << 5 << "漢字";
    QTest::newRow("version 5F00") << false << 65 << "5F00" << 3 << "ERR";
    QTest::newRow("version 5F00, management") << true << 65 << "5F00" << 3 << "5F00";
    QTest::newRow("version unframed") << false << 65 << "31322E30" << 3 << "ERR";
    QTest::newRow("serial 123") << false << 68 << "5F31323300" << 4 << "123";
    // The font's reply came late and ran into the serial number's: neither is shown as it.
    QTest::newRow("serial after a late reply")
        << false << 68 << "5F4A4953005F31323300" << 4 << "ERR";
    QTest::newRow("serial after a late reply, management")
        << true << 68 << "5F4A4953005F31323300" << 4 << "5F4A4953005F31323300";
    // The rows for 66, 67 and 250 need management mode, since these queries are not sent without
    // it.
    QTest::newRow("maker raw") << true << 66 << "4142" << 6 << "4142";
    QTest::newRow("model name") << true << 67 << "5F564B00" << 7 << "VK";
    // Two bytes, 00 and FF, stand between 5F and the closing 00. The first 00 is therefore data
    // and must not be taken for the end of the reply. With one byte in the frame, as in the next
    // row, the digits are shown unchanged.
    QTest::newRow("checksum") << true << 250 << "5F00FF00" << 8 << "00FFh";
    QTest::newRow("checksum short") << true << 250 << "5F1200" << 8 << "5F1200";
}

void TestInfo::replyForms() {
    QFETCH(bool, management);
    QFETCH(int, query);
    QFETCH(QString, reply);
    QFETCH(int, label);
    QFETCH(QString, shown);
    Info i(management);
    // One reply is replaced; the other queries still get the emulator's answers. That keeps the
    // DIP switch and model replies valid, so the check for no messages below speaks for the
    // changed reply alone.
    i.Script({{query, reply}});
    i.info.GetInformation();
    QCOMPARE(i.display.modelId[static_cast<std::size_t>(label)], shown);
    QVERIFY(i.t.ui.Messages().empty());
}

void TestInfo::wrongModelIsReportedAndReadingGoesOn() {
    Info i;
    // The scripted serial number is 5F, twelve times 31h and 00, which reads as twelve characters
    // "1". The label shows all twelve, while the registration text is cut to ten.
    i.Script(
        {{1, QStringLiteral("20")},
         {68, QStringLiteral("5F") + QStringLiteral("31").repeated(12) + QStringLiteral("00")}});
    i.info.GetInformation();
    QCOMPARE(i.display.modelId[0], QStringLiteral("ERR"));
    QCOMPARE(i.t.ui.Texts(), QStringList({"Model ERROR: Printer is not VK-M260."}));
    QCOMPARE(i.t.ui.Messages().front().request.icon, MsgIcon::Exclamation);
    // A serial number longer than 10 characters keeps its last 10 for registration.
    QCOMPARE(i.display.modelId[4], QStringLiteral("111111111111"));
    QCOMPARE(i.display.serialNoText, QStringLiteral("1111111111"));
    QCOMPARE(i.display.modelId[5], QStringLiteral("JIS X 0208"));

    Info m(true);
    // In management mode the foreign model ID is displayed as received. The serial reply 31 has no
    // frame, so its digits go to the label, and the registration text takes DefaultSerialNo
    // instead.
    m.Script({{1, QStringLiteral("20")}, {68, QStringLiteral("31")}});
    m.t.state.DefaultSerialNo = QStringLiteral("00005Z0001");
    m.info.GetInformation();
    QCOMPARE(m.display.modelId[0], QStringLiteral("20h"));
    QCOMPARE(m.display.modelId[4], QStringLiteral("31"));
    QCOMPARE(m.display.serialNoText, QStringLiteral("00005Z0001"));
}

// The bit text starts with switch 1, which is the lowest bit of the value: 08h has bit 3 set and
// gives "00010000". Switches 4 and 5 together select the parity (08h alone ODD, both EVEN,
// otherwise None), and 6 and 7 together the baud rate. Both tooltips of a pair therefore carry the
// same text.
void TestInfo::dipSwitches_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("bits");
    QTest::addColumn<QStringList>("tooltips");
    QTest::newRow("00") << 0x00 << "00000000"
                        << QStringList({"Selection: Depends on memory switch setting",
                                        "Flow control: DTR/DSR", "Bit length: 8 bits",
                                        "Parity bit: None", "Parity bit: None",
                                        "Baud rate: 2,400 bps", "Baud rate: 2,400 bps",
                                        "#25 pin signal: Ignore"});
    QTest::newRow("FF") << 0xFF << "11111111"
                        << QStringList({"Selection: Depends on DIP switch setting",
                                        "Flow control: XON/XOFF", "Bit length: 7 bits",
                                        "Parity bit: EVEN", "Parity bit: EVEN",
                                        "Baud rate: 19,200 bps", "Baud rate: 19,200 bps",
                                        "#25 pin signal: Reset"});
    // A marker for dipSwitches: the tooltip at this position is not compared. Lists with fewer
    // than eight entries leave the remaining tooltips uncompared as well, so these rows check the
    // pair they are about.
    const QString unchanged = QStringLiteral("unchanged");
    QTest::newRow("18 even") << 0x18 << "00011000"
                             << QStringList({unchanged, unchanged, unchanged, "Parity bit: EVEN",
                                             "Parity bit: EVEN"});
    QTest::newRow("08 odd") << 0x08 << "00010000"
                            << QStringList({unchanged, unchanged, unchanged, "Parity bit: ODD",
                                            "Parity bit: ODD"});
    QTest::newRow("10 none") << 0x10 << "00001000"
                             << QStringList({unchanged, unchanged, unchanged, "Parity bit: None",
                                             "Parity bit: None"});
    QTest::newRow("20 4800") << 0x20 << "00000100"
                             << QStringList({unchanged, unchanged, unchanged, unchanged, unchanged,
                                             "Baud rate: 4,800 bps", "Baud rate: 4,800 bps"});
    QTest::newRow("40 9600") << 0x40 << "00000010"
                             << QStringList({unchanged, unchanged, unchanged, unchanged, unchanged,
                                             "Baud rate: 9,600 bps", "Baud rate: 9,600 bps"});
}

void TestInfo::dipSwitches() {
    QFETCH(int, value);
    QFETCH(QString, bits);
    QFETCH(QStringList, tooltips);
    Info i;
    i.t.engine.Identity().dipSwitches = static_cast<quint8>(value);
    i.info.GetInformation();
    QCOMPARE(i.display.DipSwitchBits(), bits);
    for (int k = 0; k < 8; ++k) {
        const auto index = static_cast<std::size_t>(k);
        // Exactly one mark per switch: OFF row at k, ON row at k + 8.
        QCOMPARE(i.display.dipSwitches.shown[index], bits[k] == QLatin1Char('0'));
        QCOMPARE(i.display.dipSwitches.shown[index + 8], bits[k] == QLatin1Char('1'));
        if (k < tooltips.size() && tooltips[k] != QLatin1String("unchanged")) {
            QCOMPARE(i.display.dipSwitches.tooltips[index], tooltips[k]);
        }
    }
}

void TestInfo::dipSwitchesInJapanese() {
    Info i;
    i.t.state.Language = true;
    // 1Ch sets bits 2, 3 and 4: switch 3 gives 7 bits, and switches 4 and 5 together give even
    // parity. The others are off, which yields the memory switch setting, 2,400 bps and the
    // ignored signal.
    i.t.engine.Identity().dipSwitches = 0x1C;
    i.info.GetInformation();
    QCOMPARE(i.display.dipSwitches.tooltips[0],
             QStringLiteral("シリアル通信条件の選択： メモリＳＷ設定に依存"));
    QCOMPARE(i.display.dipSwitches.tooltips[2], QStringLiteral("ビット長： ７ビット"));
    QCOMPARE(i.display.dipSwitches.tooltips[4], QStringLiteral("パリティビット： 偶数"));
    QCOMPARE(i.display.dipSwitches.tooltips[6], QStringLiteral("通信速度： 2,400 bps"));
    QCOMPARE(i.display.dipSwitches.tooltips[7], QStringLiteral("２５番ピン信号： 無視"));
}

void TestInfo::secondReadDoesNotRepeatTooltips() {
    Info i;
    i.info.GetInformation();
    // The tooltip consists of a fixed label and a value. Were the second read to append its value
    // to the existing text, "DTR/DSR" would appear twice.
    i.info.GetInformation();
    QCOMPARE(i.display.dipSwitches.tooltips[1], QStringLiteral("Flow control: DTR/DSR"));
    QCOMPARE(i.display.dipSwitches.tooltips[3], QStringLiteral("Parity bit: None"));
}

void TestInfo::dipReplyInWrongForm() {
    Info i;
    // The reply contains 18h, a value that dipSwitches accepts, but its form is wrong, so nothing
    // of it is used: no mark is shown and the tooltips keep their labels without a value. In
    // management mode the message quotes the reply itself.
    i.Script({{112, QStringLiteral("5F180000")}});
    i.info.GetInformation();
    QCOMPARE(i.t.ui.Texts(),
             QStringList({"Receive ERROR!: Receiving of the DIP switch information Failed."}));
    QVERIFY(i.display.DipSwitchBits().isEmpty());
    QCOMPARE(i.display.dipSwitches.tooltips[1], QStringLiteral("Flow control: "));

    Info m(true);
    m.Script({{112, QStringLiteral("5F180000")}});
    m.info.GetInformation();
    QCOMPARE(m.t.ui.Texts(), QStringList({"Receive ERROR!: DIP SW data Error: 5F180000"}));

    Info j;
    j.t.state.Language = true;
    // An empty reply is reported in the same way as a malformed one, here with the Japanese text.
    j.Script({{112, QString()}});
    j.info.GetInformation();
    QCOMPARE(j.t.ui.Texts(), QStringList({QStringLiteral(
                                 "Receive ERROR!: ＤＩＰスイッチデータの受信に失敗しました。")}));
}

void TestInfo::noDipQueryOnParallelPort() {
    Info i(true);
    // Two steps are needed: the link is installed for the parallel interface, and state.Interface
    // then selects it. The P passed to the link is the letter that opens the logged lines.
    i.t.session.links.InstallLink(
        InterfaceKind::Parallel,
        std::make_unique<EmulatorLink>(i.t.session, i.t.engine, QLatin1Char('P')));
    i.t.state.Interface = InterfaceKind::Parallel;
    i.info.GetInformation();
    QVERIFY(!i.t.engine.ReceivedLog().contains(hex::ToBytes(u"1D4970")));
    QVERIFY(i.display.DipSwitchBits().isEmpty());
    // The checksum is asked after the place of the DIP switch query, so its presence shows that
    // reading continues when that query is left out.
    QCOMPARE(i.display.modelId[8], QStringLiteral("12ABh"));
    QVERIFY(i.t.session.received.Lines().constFirst().startsWith(QLatin1String("P001:  35")));
}

void TestInfo::closedLinkSkipsEveryStep() {
    Info i;
    i.t.session.links.SetLinkOpen(false);
    i.info.GetInformation();
    // A list with a single entry: the closed port is reported once for the whole operation, not
    // once per query.
    QCOMPARE(i.t.ui.Texts(), QStringList({"Port Open: Port is not opening."}));
    QVERIFY(i.t.engine.ReceivedLog().isEmpty());
    QVERIFY(i.display.modelId[0].isEmpty());
    QVERIFY(!i.t.ui.ProgressVisible());
    QVERIFY(i.t.ui.MainEnabled());
    QCOMPARE(i.t.ui.ProgressWidth(), kProgressBaseWidth);
}

void TestInfo::clearModelInfo() {
    Info i;
    i.info.GetInformation();
    i.info.ClearModelInfo(2);  // other bits have no effect
    QCOMPARE(i.display.modelId[0], QStringLiteral("35h"));
    // 255 includes the lowest bit, the one that triggers clearing, whereas the 2 above does not.
    i.info.ClearModelInfo(255);
    QVERIFY(i.display.modelId[0].isEmpty());
    QVERIFY(i.display.DipSwitchBits().isEmpty());
    QCOMPARE(i.display.dipSwitches.tooltips[7], QStringLiteral("#25 pin signal: "));
    i.t.state.Language = true;
    // Clearing rebuilds the tooltip labels in the current language, so after a change of Language
    // this call is what brings the Japanese text.
    i.info.ClearModelInfo(1);
    QCOMPARE(i.display.dipSwitches.tooltips[7], QStringLiteral("２５番ピン信号： "));
}

void TestInfo::modelCheck_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("modelId");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("question");
    QTest::addColumn<bool>("cancelled");
    const int normal = int(ReplyMode::Normal);
    const int yes = int(MsgAnswer::Yes);
    const int no = int(MsgAnswer::No);
    // The scripted answer is No, yet the row expects no cancellation. Together with the empty
    // question this shows that a matching model is accepted without asking.
    QTest::newRow("VK-M260") << normal << 0x35 << no << QString() << false;
    QTest::newRow("RW-J55II, No") << normal << 0x20 << no << "RW-J55II" << true;
    QTest::newRow("RW-J55II, Yes") << normal << 0x20 << yes << "RW-J55II" << false;
    QTest::newRow("KQ5170") << normal << 0x40 << no << "KQ5170 or RW-P42" << true;
    QTest::newRow("2E") << normal << 0x2E << no << "RW-J60" << true;
    QTest::newRow("unknown ID") << normal << 0x99 << no << "Other Model (99)" << true;
    // Silence is not another model: the box says that nothing answered.
    QTest::newRow("no reply") << int(ReplyMode::Silent) << 0x35 << no
                              << "No reply from the printer." << true;
    // Three bytes 3Fh cannot be a model ID, so the box quotes them all as hex digits, although the
    // emulator's own ID is 35h. The answer Yes lets the operation go on.
    QTest::newRow("several bytes")
        << int(ReplyMode::Garbage) << 0x35 << yes << "Other Model (3F3F3F)" << false;
}

void TestInfo::modelCheck() {
    QFETCH(int, mode);
    QFETCH(int, modelId);
    QFETCH(int, answer);
    QFETCH(QString, question);
    QFETCH(bool, cancelled);
    TestSession t;
    t.engine.SetReplyMode(static_cast<ReplyMode>(mode));
    t.engine.Identity().modelId = static_cast<quint8>(modelId);
    t.ui.Answer(static_cast<MsgAnswer>(answer));
    t.state.LinkError = true;  // the check starts the conversation afresh
    CheckModelId(t.session);

    QCOMPARE(t.state.Cancelled, cancelled);
    QVERIFY(!t.state.LinkError);
    // One query has been counted when the check ends, although the reply itself is logged under
    // tag 000, as the matching row shows below.
    QCOMPARE(t.state.ReplyTag, quint8(1));
    QCOMPARE(t.engine.ReceivedLog(), hex::ToBytes(u"1D4901"));
    if (question.isEmpty()) {
        QVERIFY(t.ui.Messages().empty());
        QCOMPARE(t.session.received.Lines(), QStringList({"R000:  35"}));
        return;
    }
    QCOMPARE(t.ui.Messages().size(), std::size_t(1));
    const MessageRequest& box = t.ui.Messages().front().request;
    QCOMPARE(box.title, QStringLiteral("MemSW Register"));
    // With no reply there is no model to name, so the box opens with the sentence itself instead
    // of the detection prefix.
    const QString first = question.startsWith(QLatin1String("No reply"))
                              ? question
                              : QStringLiteral("Detection Mode name:  ") + question;
    QCOMPARE(box.text, first + QStringLiteral("\r\nCan not recognize the model VK-M260. Continue "
                                              "the setting?"));
    QCOMPARE(box.buttons, MsgButtons::YesNo);
    // No is the default, so confirming the box without reading it does not write settings to a
    // foreign model.
    QCOMPARE(box.defaultButton, MsgAnswer::No);
    QCOMPARE(box.icon, MsgIcon::Exclamation);
}

void TestInfo::modelCheckInJapanese() {
    TestSession t;
    t.state.Language = true;
    t.engine.Identity().modelId = 0x30;
    t.ui.Answer(MsgAnswer::No);
    CheckModelId(t.session);
    QCOMPARE(t.ui.Messages().front().request.text,
             QStringLiteral("検出モデル名：ＸＡＶ９００／９００Ⅱ\r\n"
                            "モデルＶＫ－Ｍ２６０を認識できませんでした。設定を継続しますか？"));
    QVERIFY(t.state.Cancelled);
}

// Runs the tests on a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestInfo)
#include "tst_info.moc"

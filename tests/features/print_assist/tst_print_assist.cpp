// Print assist items, the Etc. tab's test data and the serial number registration: their bytes,
// the enabling rules, the busy state and what the user is shown.
#include <QtTest>

#include "core/HexString.h"
#include "features/print_assist/PrintAssistCommands.h"
#include "features/print_assist/PrintAssistOperations.h"
#include "harness/TestSession.h"
#include "link/Link.h"
#include "link/LinkDispatcher.h"
#include "link/ReceivedDataList.h"

namespace {

// A printer with bytes already waiting, which records whether the main window was disabled
// when each command string reached it, and which parallel-port services were asked for.
class WaitingLink final : public Link {
public:
    WaitingLink(Session& session, ScriptedUserPort& ui) : m_session(session), m_ui(ui) {}

    // The port counts as open from the start, so opening and closing do nothing and the operations
    // under test meet no port error on this link.
    void Open() override {}
    void Close() override {}
    [[nodiscard]] bool IsPortOpen() const override { return true; }
    // Keeps every string as its own list entry, so a test can tell one long send from several
    // short ones. The flag is sticky: a single send while the main window is enabled leaves it
    // true for the rest of the session.
    void Send(const QString& hex) override {
        sends.append(hex);
        sentWhileEnabled = sentWhileEnabled || m_ui.MainEnabled();
    }
    // Delivers all the waiting text at once under the tag 'R' and then empties it, so a second
    // call delivers an empty string instead of the same bytes again.
    void Receive() override {
        m_session.links.DeliverReceived(QLatin1Char('R'), waiting);
        waiting.clear();
    }
    [[nodiscard]] QString ReadDeviceId() override { return deviceId; }
    // Counts the calls and keeps only the latest duration, so a test can tell one reset of 200 ms
    // from a repeated one.
    void SendResetSignal(int ms) override {
        ++resets;
        resetMs = ms;
    }

    // Hex text, not raw bytes; a test sets it before it runs the operation that reads.
    QString waiting;
    QString deviceId;
    QStringList sends;
    bool sentWhileEnabled = false;
    int resets = 0;
    int resetMs = 0;

private:
    Session& m_session;
    ScriptedUserPort& m_ui;
};

// A session whose link is a WaitingLink. The members are built in the order written, and the
// operations take a reference to the session, so t has to stay in front; on destruction the
// operations go first.
struct AssistSession {
    TestSession t;
    WaitingLink* link = nullptr;
    PrintAssistOperations assist{t.session};

    // The kind chosen in the state and the kind the link is installed under must be the same, or
    // the operations would look for their link under another interface.
    explicit AssistSession(InterfaceKind kind = InterfaceKind::Serial) {
        t.state.Interface = kind;
        auto owned = std::make_unique<WaitingLink>(t.session, t.ui);
        // The plain pointer is taken before the move, because the unique_ptr is null afterwards.
        // The dispatcher owns the link from then on; this pointer is for looking only and must not
        // be deleted.
        link = owned.get();
        t.session.links.InstallLink(kind, std::move(owned));
    }
};

// Lets the tables group their bytes with blanks while the comparison runs on the unbroken hex text
// that the link receives.
QString Spaced(const char* hex) {
    return QString::fromLatin1(hex).remove(QLatin1Char(' '));
}

}  // namespace

class TestPrintAssist : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void itemBytes_data();
    void itemBytes();
    void itemsRunBusy();
    void parallelItems();
    void receiveData_data();
    void receiveData();
    void clearReceivedData();
    void testData_data();
    void testData();
    void sendRule_data();
    void sendRule();
    void characterSet();
    void serialNoRule_data();
    void serialNoRule();
    void serialNoRegistration();
    void serialNoDeclined();
};

// The blanks only group the bytes for the reader. The two drawer rows differ in their third byte
// alone, 00 against 01, so a mix-up of the drawers shows up here.
void TestPrintAssist::itemBytes_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("bytes");
    const std::pair<const char*, const char*> rows[] = {
        {"self-test", "1D 28 41 02 00 00 02"},
        {"memsw-print", "1D 28 41 02 00 00 03"},
        {"hex-dump", "1D 28 41 02 00 00 01"},
        {"feed", "0A 0A 0A 0A 0A 0A 0A 0A 0A 0A"},
        {"reset-printer", "1B 40 3D3D3D 2053656E7420 4553432B40 20636F6D6D616E6420 3D3D3D 0A 0A"},
        {"cut", "0A 0A 0A 0A 0A 1D 56 01"},
        {"buzzer", "1B 1E"},
        {"drawer1", "1B 70 00 60 F0"},
        {"drawer2", "1B 70 01 60 F0"},
    };
    for (const auto& [item, bytes] : rows) {
        QTest::newRow(item) << QString::fromLatin1(item) << Spaced(bytes);
    }
}

void TestPrintAssist::itemBytes() {
    QFETCH(QString, item);
    QFETCH(QString, bytes);
    AssistSession s;
    const assist::Item* found = assist::FindItem(item);
    QVERIFY(found != nullptr);
    s.t.state.LinkError = true;  // an earlier failure does not stop the item
    s.assist.RunItem(*found);
    // A list of exactly one string: the line feeds and the command of an item such as the cut have
    // to leave in a single send, with nothing before or after them.
    QCOMPARE(s.link->sends, QStringList{bytes});
    QVERIFY(s.t.ui.Messages().empty());
}

void TestPrintAssist::itemsRunBusy() {
    // Sent with the window enabled, a second item chosen while the first waits for its bytes
    // would be sent inside it.
    for (const assist::Item& item : assist::Items()) {
        // A new session for each item, since the sentWhileEnabled flag never goes back to false
        // and the shell events pile up.
        AssistSession s(InterfaceKind::Parallel);
        s.t.ui.ClearShellEvents();
        s.assist.RunItem(item);
        // An item that sends no string, such as the reset signal, passes this check trivially; for
        // it the events below are what show that the window was disabled.
        QVERIFY2(!s.link->sentWhileEnabled, item.cliName);
        const QStringList events = s.t.ui.ShellEvents();
        QVERIFY2(events.contains(QStringLiteral("enabled 0")), item.cliName);
        // The last event about enabling must switch the window back on. last() needs a list that
        // is not empty, which the check before it ensures.
        QCOMPARE(events.filter(QStringLiteral("enabled")).last(), QStringLiteral("enabled 1"));
    }
}

void TestPrintAssist::parallelItems() {
    AssistSession s(InterfaceKind::Parallel);
    s.link->deviceId = QStringLiteral("MFG:VK;CMD:ESC/POS;MDL:VK-M260;");
    // The reset goes out as a signal on the port and not as bytes, so the link counts one call and
    // its list of sent strings stays empty.
    s.assist.RunItem(*assist::FindItem(QStringLiteral("reset-signal")));
    QCOMPARE(s.link->resets, 1);
    QCOMPARE(s.link->resetMs, 200);
    QCOMPARE(s.link->sends, QStringList{});

    QCOMPARE(s.assist.GetDeviceName(), s.link->deviceId);
    // Language true selects Japanese. The title in front of the colon stays English in both runs;
    // only the text after it changes.
    s.t.state.Language = true;
    s.assist.GetDeviceName();
    QCOMPARE(s.t.ui.Texts(),
             (QStringList{QStringLiteral("Device Name: Device Name = ") + s.link->deviceId,
                          QStringLiteral("Device Name: デバイス名 ＝ ") + s.link->deviceId}));
}

void TestPrintAssist::receiveData_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("japanese");
    QTest::addColumn<QString>("text");
    QString twenty;
    for (int i = 0; i < 20; ++i) {
        // Upper-casing the whole piece also turns the suffix into H, so it is put back afterwards:
        // 10 becomes "0ah, ", then "0AH, ", then "0Ah, ". The 20 values end at 13h, which is why
        // the second line of the first row begins with 14h.
        twenty += QStringLiteral("%1h, ")
                      .arg(i, 2, 16, QLatin1Char('0'))
                      .toUpper()
                      .replace(QLatin1Char('H'), QLatin1Char('h'));
    }
    QTest::newRow("25 bytes: 20 on the first line, 5 on the second")
        << 25 << false
        << QStringLiteral("Receive data length= 25\r\n") + twenty +
               QStringLiteral("\r\n14h, 15h, 16h, 17h, 18h, ");
    QTest::newRow("Japanese") << 1 << true << QStringLiteral("受信データ長＝ 1\r\n00h, ");
    QTest::newRow("nothing") << 0 << false << QStringLiteral("No Receive Data");
    QTest::newRow("nothing, Japanese") << 0 << true << QStringLiteral("受信データはありません。");
}

void TestPrintAssist::receiveData() {
    QFETCH(int, count);
    QFETCH(bool, japanese);
    QFETCH(QString, text);
    AssistSession s;
    s.t.state.Language = japanese;
    QByteArray bytes;
    // The bytes count up from 00, so each value in the text also tells its position; a count of 0
    // leaves nothing waiting and leads to the "nothing" texts.
    for (int i = 0; i < count; ++i) {
        bytes += char(i);
    }
    s.link->waiting = hex::FromBytes(bytes);
    // Starts from a value other than 255, so that the check for 255 below proves that the receive
    // item set it.
    s.t.state.ReplyTag = 3;
    s.assist.RunItem(*assist::FindItem(QStringLiteral("receive")));
    QCOMPARE(s.t.ui.Texts(), QStringList{QStringLiteral("Receive data: ") + text});
    QCOMPARE(s.t.ui.Messages().front().request.icon, MsgIcon::Information);
    QCOMPARE(s.t.state.ReplyTag, quint8(255));
    QCOMPARE(s.link->sends, QStringList{});
    QVERIFY(!s.t.ui.BusyPointer());
}

void TestPrintAssist::clearReceivedData() {
    // Both answers run the same steps: Cancel keeps the one line that was added, and Ok empties
    // the list. The question is the same each time, with Cancel as its default button.
    for (const MsgAnswer answer : {MsgAnswer::Cancel, MsgAnswer::Ok}) {
        AssistSession s;
        s.t.session.received.AddLine(QStringLiteral("R1002:  35"));
        s.t.ui.Answer(answer);
        s.assist.ClearReceivedData();
        const MessageRequest& asked = s.t.ui.Messages().front().request;
        QCOMPARE(asked.title, QStringLiteral("Rec data"));
        QCOMPARE(asked.text, QStringLiteral("Clearing the Receive data."));
        QCOMPARE(asked.buttons, MsgButtons::OkCancel);
        QCOMPARE(asked.defaultButton, MsgAnswer::Cancel);
        QCOMPARE(s.t.session.received.Lines().isEmpty(), answer == MsgAnswer::Ok);
    }
}

// The repeat covers the data together with its line feed: 1B40 twice gives 1B400A1B400A and not
// 1B401B400A. Hex text keeps the case it was typed in, while plain text is encoded first, two
// bytes for each kanji in CP932.
void TestPrintAssist::testData_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("asHex");
    QTest::addColumn<bool>("addLineFeed");
    QTest::addColumn<int>("repeat");
    QTest::addColumn<QString>("sent");
    const QString testPrint = QStringLiteral("54657374205072696E742121");
    QTest::newRow("repeat 3 with line feed") << QStringLiteral("Test Print!!") << false << true << 3
                                             << (testPrint + QStringLiteral("0A")).repeated(3);
    QTest::newRow("hex as typed") << QStringLiteral("1b40") << true << false << 1
                                  << QStringLiteral("1b40");
    QTest::newRow("hex and line feed")
        << QStringLiteral("1B40") << true << true << 2 << QStringLiteral("1B400A1B400A");
    QTest::newRow("kanji through CP932")
        << QStringLiteral("印字") << false << false << 1 << QStringLiteral("88F38E9A");
}

void TestPrintAssist::testData() {
    QFETCH(QString, text);
    QFETCH(bool, asHex);
    QFETCH(bool, addLineFeed);
    QFETCH(int, repeat);
    QFETCH(QString, sent);
    AssistSession s;
    s.t.ui.ClearShellEvents();
    s.assist.SendTestData(text, asHex, addLineFeed, repeat);
    // All the repeats are joined into one string, so the link sees a single send even for a repeat
    // of 3.
    QCOMPARE(s.link->sends, QStringList{sent});
    QVERIFY(!s.link->sentWhileEnabled);
    QVERIFY(s.t.ui.ShellEvents().contains(QStringLiteral("progress 50")));
}

// Plain text only has to be non-empty. Hex needs pairs of hex digits and nothing else: "1B 40 0A"
// has 8 characters, an even count, and is still refused for its blanks.
void TestPrintAssist::sendRule_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("asHex");
    QTest::addColumn<bool>("sendable");
    QTest::newRow("text") << QStringLiteral("a") << false << true;
    QTest::newRow("empty") << QString() << false << false;
    QTest::newRow("empty hex") << QString() << true << false;
    QTest::newRow("1B40") << QStringLiteral("1B40") << true << true;
    QTest::newRow("1b40 lower case") << QStringLiteral("1b40") << true << true;
    QTest::newRow("1B4 odd") << QStringLiteral("1B4") << true << false;
    QTest::newRow("1B 40 0A: even count, blanks") << QStringLiteral("1B 40 0A") << true << false;
    QTest::newRow("GG: not hex") << QStringLiteral("GG") << true << false;
    QTest::newRow("1B4 as text") << QStringLiteral("1B4") << false << true;
}

void TestPrintAssist::sendRule() {
    QFETCH(QString, text);
    QFETCH(bool, asHex);
    QFETCH(bool, sendable);
    QCOMPARE(assist::TestDataSendable(text, asHex), sendable);
}

void TestPrintAssist::characterSet() {
    AssistSession s;
    s.assist.PrintCharacterSet();
    QCOMPARE(s.link->sends.size(), 1);
    const QByteArray bytes = hex::ToBytes(s.link->sends.first());
    QVERIFY(bytes.startsWith("\n     0123456789ABCDEF\r\n"));
    QVERIFY(bytes.endsWith(QByteArray("\r\n") + QByteArray(6, '\n')));
    // The heading is 24 bytes long: a line feed, 5 blanks, 16 digits and CR LF. The 5 blanks match
    // the width of a row label such as "20h: ", which puts each digit above its column. The last 6
    // bytes are the closing line feeds.
    const QByteArray body = bytes.mid(24, bytes.size() - 24 - 6);
    // Splitting at the line feed cannot cut a row in two, because the codes printed start at 20h.
    // Each row keeps its carriage return, and the text after the last line end is an empty
    // fifteenth part.
    const QList<QByteArray> rows = body.split('\n');
    QCOMPARE(rows.size(), 15);  // 14 rows and what follows the last line end
    for (int r = 0; r < 14; ++r) {
        // Row r starts at 20h + 16 * r, so row 0 is labelled 20h and row 13, where 32 + 208 = 240,
        // is labelled F0h.
        QByteArray expected = QByteArray::number(0x20 + 16 * r, 16).toUpper() + "h: ";
        for (int code = 0x20 + 16 * r; code < 0x30 + 16 * r; ++code) {
            expected += char(code);
        }
        QCOMPARE(rows[r], expected + '\r');
    }
    // The codes from 80h up have to arrive as the single bytes themselves; a detour through a text
    // encoding would change them or their number.
    QVERIFY(rows[13].startsWith("F0h: \xF0"));
    QVERIFY(rows[13].endsWith("\xFF\r"));
}

// Spaces around the number or inside it do not stop a registration. Ten full-width characters or
// ten half-width kana have the right count and are refused all the same, as is a tab.
void TestPrintAssist::serialNoRule_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("registrable");
    QTest::newRow("10 characters") << QStringLiteral("5Z00012345") << true;
    QTest::newRow("9 characters") << QStringLiteral("5Z0001234") << false;
    QTest::newRow("10 surrounded by spaces") << QStringLiteral(" 5Z00012345 ") << true;
    QTest::newRow("10 with inner space") << QStringLiteral("5Z0001 345") << true;
    QTest::newRow("10 full-width") << QStringLiteral("５Ｚ０００１２３４５") << false;
    QTest::newRow("10 kana") << QStringLiteral("ｱｲｳｴｵｶｷｸｹｺ") << false;
    QTest::newRow("tab inside") << QStringLiteral("5Z000\t2345") << false;
}

void TestPrintAssist::serialNoRule() {
    QFETCH(QString, text);
    QFETCH(bool, registrable);
    QCOMPARE(assist::SerialNoRegistrable(text), registrable);
}

void TestPrintAssist::serialNoRegistration() {
    // The emulator behind the link: the model check passes, the number is stored.
    TestSession t;
    PrintAssistOperations assist(t.session);
    // One answer is enough here: the emulator passes the model check, so the registration question
    // is the only one that needs a reply.
    t.ui.Answer(MsgAnswer::Ok);
    const qint64 start = t.clock.NowMs();
    QVERIFY(assist.RegisterSerialNo(QStringLiteral(" 5Z0001234 ")));
    const MessageRequest& asked = t.ui.Messages().front().request;
    QCOMPARE(asked.title, QStringLiteral("Serial No. Registration"));
    QCOMPARE(asked.text,
             QStringLiteral("Registering the Serial Number.\r\nSerial number:  5Z0001234 "));
    QCOMPARE(asked.defaultButton, MsgAnswer::Cancel);
    // The first 10 characters as typed: the leading space is sent, the trailing one is not.
    const QString command = t.link->Sends().last();
    // The number's command goes out in the same string as the one before and the one after it. Its
    // length bytes 0B 00 mean 11, the F0 plus the ten characters of the number.
    QCOMPARE(command, QStringLiteral("1D2845030001494E") + QStringLiteral("1D28450B00F0") +
                          hex::FromBytes(" 5Z0001234") + QStringLiteral("1D28450400024F5554"));
    QCOMPARE(t.engine.StoredMemory().serialNumber, QByteArray(" 5Z0001234"));
    // Measured on the session's virtual clock as a difference, so whatever the clock showed before
    // the call does not count.
    QVERIFY(t.clock.NowMs() - start >= 3200);
    QVERIFY(t.ui.ShellEvents().contains(QStringLiteral("window Serial No.")));
    QVERIFY(!t.ui.ProgressWindowShown());
    QVERIFY(t.ui.MainEnabled());
}

void TestPrintAssist::serialNoDeclined() {
    // Cancel at the question, and No at the model check of another model: nothing is written.
    {
        TestSession t;
        PrintAssistOperations assist(t.session);
        t.ui.Answer(MsgAnswer::Cancel);
        QVERIFY(!assist.RegisterSerialNo(QStringLiteral("5Z00099999")));
        QCOMPARE(t.link->Sends(), QStringList{});
    }
    {
        // This link has nothing waiting, so the model query gets no reply that could pass. The
        // first answer accepts the registration and the second declines to go on after the failed
        // check.
        AssistSession s;
        s.t.ui.Answer(MsgAnswer::Ok);
        s.t.ui.Answer(MsgAnswer::No);
        QVERIFY(!s.assist.RegisterSerialNo(QStringLiteral("5Z00099999")));
        // Looks only for the number's own command, because the model query may have been sent
        // before the user declined.
        QVERIFY(s.link->sends.filter(QStringLiteral("1D28450B00F0")).isEmpty());
        QVERIFY(!s.t.ui.ProgressWindowShown());
    }
}

// The guiless main creates no window system application, which is enough here since the user
// interface is a scripted port.
QTEST_GUILESS_MAIN(TestPrintAssist)
#include "tst_print_assist.moc"

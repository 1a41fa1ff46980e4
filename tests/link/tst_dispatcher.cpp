// The send and receive paths: refusals, routing by interface, the received-data list.
#include <QtTest>

#include "harness/TestSession.h"
#include "link/ReceivedDataList.h"

namespace {

// A link that only records what reaches it.
class RecordingLink final : public Link {
public:
    // The dispatcher is kept by reference and handed each reply in Receive(). The letter goes
    // along with the reply and becomes the first character of its line in the received-data list.
    // Without a reply argument a receive delivers an empty string.
    RecordingLink(LinkDispatcher& dispatcher, QChar letter, QString reply = {})
        : m_dispatcher(dispatcher), m_letter(letter), m_reply(std::move(reply)) {}
    void Open() override {}
    void Close() override {}
    // Reports an open port at all times, so a test that uses this link gets no refusal on the
    // link's account.
    [[nodiscard]] bool IsPortOpen() const override { return true; }
    void Send(const QString& hex) override { sends.append(hex); }
    // Delivers the prepared reply inside the call itself, so the buffer and the list can be
    // checked as soon as ReceiveReply() returns.
    void Receive() override {
        ++receives;
        m_dispatcher.DeliverReceived(m_letter, m_reply);
    }

    QStringList sends;
    int receives = 0;

private:
    LinkDispatcher& m_dispatcher;
    QChar m_letter;
    QString m_reply;
};

}  // namespace

// Each test builds a TestSession of its own, so no flag, buffer or message passes from one test to
// the next. The calls go in through SendCommand() and ReceiveReply(); the outcome is read from
// LinkError, the message texts, the received-data list and the log of what reached the emulated
// printer.
class TestDispatcher : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void closedLinkRefusesEveryCall();
    void closedSerialPort();
    void interfaceWithoutLink();
    void refusalsInJapanese();
    void failedStepSilencesTheRest();
    void windowsDriver();
    void routingByInterface();
    // Qt Test calls the _data function first and then runs receivedLines() once for each row it
    // added.
    void receivedLines_data();
    void receivedLines();
    void emptyReceiveAddsNothing();
    void receiveBufferIsBounded();
};

// The first send sets LinkError, yet the second send and the receive each show the box again. The
// check for a closed link therefore does not depend on LinkError, unlike the silence that
// failedStepSilencesTheRest() expects while the link is open.
void TestDispatcher::closedLinkRefusesEveryCall() {
    TestSession t;
    t.session.links.SetLinkOpen(false);

    t.session.SendCommand(QStringLiteral("1B40"));
    QVERIFY(t.state.LinkError);
    t.session.SendCommand(QStringLiteral("1B40"));
    t.session.ReceiveReply();

    QCOMPARE(t.ui.Texts(),
             QStringList({"Port Open: Port is not opening.", "Port Open: Port is not opening.",
                          "Port Open: Port is not opening."}));
    const MessageRequest& box = t.ui.Messages().front().request;
    QCOMPARE(box.icon, MsgIcon::Exclamation);
    QCOMPARE(box.buttons, MsgButtons::Ok);
    QVERIFY(t.engine.ReceivedLog().isEmpty());
}

// The settings file may choose an interface whose link the program lacks: a send or receive
// then fails with a message instead of passing as done.
void TestDispatcher::interfaceWithoutLink() {
    // Neither kind has a link in a fresh session; routingByInterface() has to install both itself
    // before it can use them.
    for (const InterfaceKind kind : {InterfaceKind::Parallel, InterfaceKind::Lan}) {
        TestSession t;
        t.state.Interface = kind;
        t.session.SendCommand(QStringLiteral("1B40"));
        QVERIFY(t.state.LinkError);
        // Cleared so that the next check proves that the receive sets the flag by itself and does
        // not merely find it set by the send.
        t.state.LinkError = false;
        t.session.ReceiveReply();
        QVERIFY(t.state.LinkError);
        QCOMPARE(t.ui.Texts(), QStringList({"Port Open: The chosen interface is not available.",
                                            "Port Open: The chosen interface is not available."}));
    }
}

void TestDispatcher::closedSerialPort() {
    TestSession t;
    // Only the port is closed here and the link stays open, so the serial message stands alone.
    t.link->SetPortOpen(false);
    t.session.SendCommand(QStringLiteral("1D4901"));
    QVERIFY(t.state.LinkError);
    QCOMPARE(t.ui.Texts(), QStringList({"Serial Port: Serial port is not opening."}));

    // With the link closed as well both boxes show, one after the other.
    t.ui.ClearMessages();
    t.session.links.SetLinkOpen(false);
    // The send above left the flag set; clearing it makes the next send the start of a fresh
    // operation.
    t.state.LinkError = false;
    t.session.SendCommand(QStringLiteral("1D4901"));
    QCOMPARE(t.ui.Texts(), QStringList({"Port Open: Port is not opening.",
                                        "Serial Port: Serial port is not opening."}));
    QVERIFY(t.engine.ReceivedLog().isEmpty());
}

// Only the text after the colon follows the language; the box titles stay English. The order is
// that of closedSerialPort(): first the link, then the port.
void TestDispatcher::refusalsInJapanese() {
    TestSession t;
    t.state.Language = true;
    t.link->SetPortOpen(false);
    t.session.links.SetLinkOpen(false);
    t.session.SendCommand(QStringLiteral("1B40"));
    QCOMPARE(t.ui.Texts(),
             QStringList({QStringLiteral("Port Open: ポートが開いていません。"),
                          QStringLiteral("Serial Port: シリアルポートが開いていません。")}));
}

// Link and port are both open, so LinkError alone holds the calls back. Nothing is sent, shown or
// listed, which lets a sequence of steps run on after a failure without a box for each step.
void TestDispatcher::failedStepSilencesTheRest() {
    TestSession t;
    t.state.LinkError = true;
    t.session.SendCommand(QStringLiteral("1D4901"));
    t.session.ReceiveReply();
    QVERIFY(t.ui.Messages().empty());
    QVERIFY(t.engine.ReceivedLog().isEmpty());
    QVERIFY(t.session.received.Lines().isEmpty());
}

void TestDispatcher::windowsDriver() {
    TestSession t;
    auto driver = std::make_unique<RecordingLink>(t.session.links, QLatin1Char('D'));
    // InstallLink() takes over the ownership, so a plain pointer is kept beforehand to read the
    // records later.
    RecordingLink* link = driver.get();
    t.session.links.InstallLink(InterfaceKind::WindowsDriver, std::move(driver));
    t.state.Interface = InterfaceKind::WindowsDriver;

    // Each print job through the driver starts with CR LF; the serial port is not looked at.
    t.link->SetPortOpen(false);
    // The link records what it is given, so the 0D0A in front comes from the dispatcher. It is
    // added for every send: 0A arrives as 0D0A0A.
    t.session.SendCommand(QStringLiteral("1B40"));
    t.session.SendCommand(QStringLiteral("0A"));
    QCOMPARE(link->sends, QStringList({"0D0A1B40", "0D0A0A"}));
    QVERIFY(t.ui.Messages().empty());

    // Receiving is refused once; the refusal itself fails the operation, so a second receive
    // of the same operation is silent.
    t.session.ReceiveReply();
    QVERIFY(t.state.LinkError);
    t.session.ReceiveReply();
    QCOMPARE(t.ui.Texts(),
             QStringList({"Port Open: Windows driver is not supported to receive data."}));
    // The refusal comes before the link is asked, so its receive count stays at zero.
    QCOMPARE(link->receives, 0);

    // An operation that failed already gets no refusal at all.
    t.ui.ClearMessages();
    // ClearMessages() empties only the record of boxes; LinkError is still set from the first
    // refusal and keeps this receive silent.
    t.session.ReceiveReply();
    QVERIFY(t.ui.Messages().empty());
}

// One recording link per interface shows where each command ends up. Only the parallel link has a
// reply; the other two deliver an empty one.
void TestDispatcher::routingByInterface() {
    TestSession t;
    auto parallel =
        std::make_unique<RecordingLink>(t.session.links, QLatin1Char('P'), QStringLiteral("5F00"));
    auto lan = std::make_unique<RecordingLink>(t.session.links, QLatin1Char('L'));
    auto usb = std::make_unique<RecordingLink>(t.session.links, QLatin1Char('U'));
    RecordingLink* parallelLink = parallel.get();
    RecordingLink* lanLink = lan.get();
    RecordingLink* usbLink = usb.get();
    t.session.links.InstallLink(InterfaceKind::Parallel, std::move(parallel));
    t.session.links.InstallLink(InterfaceKind::Lan, std::move(lan));
    t.session.links.InstallLink(InterfaceKind::Usb, std::move(usb));

    t.state.Interface = InterfaceKind::Parallel;
    t.session.SendCommand(QStringLiteral("1D4901"));
    // Read after the send, so that the 200 ms measured belong to the receive alone.
    const qint64 before = t.clock.NowMs();
    t.state.ReplyTag = 69;
    t.session.ReceiveReply();
    // The parallel receive gives the printer 200 ms before it negotiates.
    QCOMPARE(t.clock.NowMs() - before, qint64(200));
    QCOMPARE(parallelLink->sends, QStringList({"1D4901"}));
    QCOMPARE(t.state.ReceiveBuffer, QStringLiteral("5F00"));
    // The head of the line is the link's letter and the reply tag padded to three digits: P and 69
    // give P069.
    QCOMPARE(t.session.received.Lines(), QStringList({"P069:  5F00"}));

    // No link is installed for LanBoard. Its command must reach the link installed for Lan, which
    // therefore records both sends in order.
    t.state.Interface = InterfaceKind::LanBoard;
    t.session.SendCommand(QStringLiteral("1B40"));
    t.state.Interface = InterfaceKind::Lan;
    t.session.SendCommand(QStringLiteral("0A"));
    QCOMPARE(lanLink->sends, QStringList({"1B40", "0A"}));

    t.state.Interface = InterfaceKind::Usb;
    t.session.SendCommand(QStringLiteral("1B40"));
    t.session.ReceiveReply();
    QCOMPARE(usbLink->sends, QStringList({"1B40"}));
    // The receive reaches the link although its reply is empty, and an empty reply is no failure:
    // LinkError stays off.
    QCOMPARE(usbLink->receives, 1);
    QVERIFY(!t.state.LinkError);
    QVERIFY(t.engine.ReceivedLog().isEmpty());
}

// A reply of up to 90 hex digits (45 bytes) stays on one line. A longer one puts 84 digits on the
// first line and the rest behind the ">>" head: 50 bytes are 100 digits, split 84 + 16; 46 bytes
// are 92 digits, split 84 + 8.
void TestDispatcher::receivedLines_data() {
    QTest::addColumn<int>("replyBytes");
    QTest::addColumn<int>("tag");
    QTest::addColumn<QStringList>("heads");
    QTest::addColumn<QList<int>>("digits");
    QTest::newRow("50 bytes, tag 2")
        << 50 << 2 << QStringList({"R002:  ", "     >>  "}) << QList<int>({84, 16});
    QTest::newRow("45 bytes fit one line")
        << 45 << 253 << QStringList({"R253:  "}) << QList<int>({90});
    QTest::newRow("46 bytes split")
        << 46 << 0 << QStringList({"R000:  ", "     >>  "}) << QList<int>({84, 8});
}

void TestDispatcher::receivedLines() {
    QFETCH(int, replyBytes);
    QFETCH(int, tag);
    QFETCH(QStringList, heads);
    QFETCH(QList<int>, digits);

    TestSession t;
    // GS I 65 answers 5Fh, the firmware version text and 00h.
    t.engine.Identity().firmwareVersion = QByteArray(replyBytes - 2, 'V');
    t.session.SendCommand(QStringLiteral("1D4941"));
    // Set before the receive, because the line is headed with the tag when the reply is listed.
    t.state.ReplyTag = static_cast<quint8>(tag);
    t.session.ReceiveReply();

    const QString reply =
        QStringLiteral("5F") + QStringLiteral("56").repeated(replyBytes - 2) + QStringLiteral("00");
    QCOMPARE(t.state.ReceiveBuffer, reply);
    const QStringList lines = t.session.received.Lines();
    QCOMPARE(lines.size(), heads.size());
    QString joined;
    // Checks head and length of each line, then joins the digits without the heads, so that a
    // digit lost or repeated at the split would show.
    for (int i = 0; i < lines.size(); ++i) {
        QVERIFY(lines[i].startsWith(heads[i]));
        QCOMPARE(lines[i].size() - heads[i].size(), digits[i]);
        joined += lines[i].mid(heads[i].size());
    }
    QCOMPARE(joined, reply);
}

// No command was sent, so there is no reply to read. What an earlier reply left in the buffer must
// survive, and no line with a bare head may appear in the list.
void TestDispatcher::emptyReceiveAddsNothing() {
    TestSession t;
    t.state.ReceiveBuffer = QStringLiteral("35");
    t.session.ReceiveReply();
    QCOMPARE(t.state.ReceiveBuffer, QStringLiteral("35"));
    QVERIFY(t.session.received.Lines().isEmpty());
}

// A printer that floods the line: the receive buffer keeps at most its limit, what is beyond
// it is dropped (not listed either) with a warning each time, and the buffer takes replies
// again once an operation has emptied it.
void TestDispatcher::receiveBufferIsBounded() {
    TestSession t;
    // The limit counts hex digits, two to a byte: 131072 digits are the 65536 bytes named in the
    // warning.
    constexpr qsizetype kLimit = LinkDispatcher::kReceiveBufferLimit;
    QCOMPARE(kLimit, qsizetype(131072));
    // 131072 * 3 / 8 is 49152 repeats of two digits, 98304 digits in all. One block fits and the
    // second overflows.
    const QString block = QStringLiteral("41").repeated(kLimit * 3 / 8);  // 3/4 of the limit
    auto owned = std::make_unique<RecordingLink>(t.session.links, QLatin1Char('R'), block);
    RecordingLink& flood = *owned;
    // Takes the place of the session's own serial link; the serial interface is the one in use
    // when a test chooses none.
    t.session.links.InstallLink(InterfaceKind::Serial, std::move(owned));
    t.state.ReplyTag = 254;

    t.session.ReceiveReply();
    QCOMPARE(t.state.ReceiveBuffer.size(), block.size());
    QVERIFY(t.ui.Texts().isEmpty());

    // Two blocks are 196608 digits; less the limit, 65536 digits or 32768 bytes are dropped. The
    // second block is cut, not refused whole: its first 32768 digits still fill the buffer.
    const QString dropped = QString::number((2 * block.size() - kLimit) / 2);
    t.session.ReceiveReply();
    QCOMPARE(t.state.ReceiveBuffer.size(), kLimit);
    QCOMPARE(t.ui.Texts(),
             QStringList({"Receive Data: Received data exceeded the limit of 65536 bytes: " +
                          dropped + " bytes were dropped."}));
    // The buffer is full, so each of these receives drops a whole block of 49152 bytes and warns.
    // With the two before, that makes 22 receives and 21 warnings. An overflow does not set
    // LinkError, or the later receives would not reach the link.
    for (int i = 0; i < 20; ++i) {
        t.session.ReceiveReply();
    }
    QCOMPARE(flood.receives, 22);
    QCOMPARE(t.state.ReceiveBuffer.size(), kLimit);
    QCOMPARE(t.state.ReceiveBuffer, QStringLiteral("41").repeated(kLimit / 2));
    QCOMPARE(t.ui.Texts().size(), 21);
    QCOMPARE(t.ui.Texts().constLast(),
             "Receive Data: Received data exceeded the limit of 65536 bytes: " +
                 QString::number(block.size() / 2) + " bytes were dropped.");
    // Only what was kept is listed.
    qsizetype listed = 0;
    // Takes the head off each line, 7 characters for the first line of a reply and 9 for a
    // continuation, and adds up the digits that remain.
    for (const QString& line : t.session.received.Lines()) {
        listed += line.size() - (line.startsWith(QLatin1String("R254:  ")) ? 7 : 9);
    }
    QCOMPARE(listed, kLimit);

    t.ui.ClearMessages();
    // Stands for the operation that empties the buffer; after it a whole block fits again without
    // a warning.
    t.state.ReceiveBuffer.clear();
    t.session.ReceiveReply();
    QCOMPARE(t.state.ReceiveBuffer, block);
    QVERIFY(t.ui.Texts().isEmpty());

    // In Japanese.
    t.state.Language = true;
    // The buffer holds one block again, so this receive drops the same 32768 bytes as the second
    // one did.
    t.session.ReceiveReply();
    QCOMPARE(t.ui.Texts(),
             QStringList({QString::fromUtf8("Receive Data: 受信データが上限の65536バイトを超えま"
                                            "した。") +
                          dropped + QString::fromUtf8("バイトを破棄しました。")}));
}

QTEST_GUILESS_MAIN(TestDispatcher)
#include "tst_dispatcher.moc"

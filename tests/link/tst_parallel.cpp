// The parallel link against the emulated printer's IEEE 1284 side, in virtual time: the strobe
// handshake, line faults and the "Signal ERROR!" question, nibble-mode replies and the device
// ID, termination, reset, and a port that cannot be opened.
#include <QtTest>

#include "core/HexString.h"
#include "features/info/ModelInfoDisplay.h"
#include "features/info/ModelInformation.h"
#include "harness/ScriptedUserPort.h"
#include "harness/SimulatedParallelPort.h"
#include "harness/VirtualClock.h"
#include "link/LinkDispatcher.h"
#include "link/ParallelLink.h"
#include "link/ReceivedDataList.h"
#include "session/Session.h"
#include "sim/Vkm260Engine.h"

namespace {

// A session on the parallel link whose port leads to the emulated printer. Tests go through
// session.links for the whole path, or through `link` to call one step of the protocol directly.
struct Rig {
    explicit Rig(bool management = false) {
        engine.SetTimeSource([this] { return clock.NowMs(); });
        // The mode and the interface are set before OpenLink, which opens the link the state names
        // at that moment.
        state.ManagementMode = management;
        state.Interface = InterfaceKind::Parallel;
        port = &InstallSimulatedParallelPort(session, engine);
        // The cast relies on the line above: installing the simulated port is what makes the
        // parallel entry a ParallelLink.
        link = static_cast<ParallelLink*>(session.links.LinkFor(InterfaceKind::Parallel));
        session.links.SetLinkOpen(true);
        session.links.OpenLink();
        // Discards what was recorded during opening, so that the exact lists in the tests begin
        // with their own first write and pause.
        port->writes.clear();
        port->pauses.clear();
    }

    // The session is constructed from the three members before it, so they have to stay ahead of
    // it.
    AppState state;
    VirtualClock clock;
    ScriptedUserPort ui;
    Session session{state, clock, ui};
    Vkm260Engine engine;
    SimulatedParallelPort* port = nullptr;
    ParallelLink* link = nullptr;
};

}  // namespace

// The tests run in virtual time, so time-outs and waits of several seconds cost nothing. Pauses in
// the handshake are recorded as pass counts and can be compared exactly.
class TestParallel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sendFramesEachByteWithTheStrobe();
    void lineFaultsAsk_data();
    void lineFaultsAsk();
    void yesChecksAgainAndGoesOn();
    void handshakeTimeOutIsReportedAtTheNextByte();
    void repliesComeBackInNibbleMode();
    void noReverseData_data();
    void noReverseData();
    void silentNegotiation();
    void deviceId_data();
    void deviceId();
    void deviceIdOfTheEmulator();
    void reverseTransferStopsAt201Bytes();
    void delayCounts_data();
    void delayCounts();
    void resetSignal();
    void openFailuresTouchNoPort_data();
    void openFailuresTouchNoPort();
    void closedPortIsNeverTouched();
    void lampsFollowTheLines();
    void getInformation_data();
    void getInformation();
};

void TestParallel::sendFramesEachByteWithTheStrobe() {
    Rig rig;
    rig.session.links.SendCommand(QStringLiteral("1B40"));
    QVERIFY(!rig.state.LinkError);
    QCOMPARE(rig.port->DataWrites(), QByteArray("\x1B\x40"));
    // Two bytes give three control writes each. CCh is the idle value and CDh adds bit 0, which
    // the parallel port inverts, so setting it pulls the strobe line low.
    QCOMPARE(rig.port->ControlWrites(), (QList<quint8>{0xCC, 0xCD, 0xCC, 0xCC, 0xCD, 0xCC}));
    // Each byte: control idle, data, strobe low, a pulse of 100 passes, strobe high.
    QCOMPARE(rig.port->writes.mid(0, 4),
             (QList<std::pair<char, quint8>>{{'C', 0xCC}, {'D', 0x1B}, {'C', 0xCD}, {'C', 0xCC}}));
    QCOMPARE(rig.port->pauses, (QList<int>{100, 100}));
    // The emulator logged each byte once, so the printer side accepted the strobes as well as the
    // port recording them.
    QCOMPARE(rig.engine.ReceivedLog(), QByteArray("\x1B\x40"));
    QVERIFY(rig.ui.Messages().empty());
}

// The number selects which fault is switched on, and the text is the first line of the question
// expected for it.
void TestParallel::lineFaultsAsk_data() {
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("start");
    QTest::newRow("paper end") << 0 << "PE Signal Error!!";
    QTest::newRow("fault") << 1 << "Fault Signal Error!!";
    QTest::newRow("offline") << 2 << "Select Signal Error!!";
    QTest::newRow("ack stuck") << 3 << "Ack Signal Error!!";
}

void TestParallel::lineFaultsAsk() {
    QFETCH(int, fault);
    QFETCH(QString, start);
    Rig rig;
    ParallelPeripheral::Faults& faults = rig.port->peripheral.faults;
    // Exactly one of the four comparisons is true in a row, so the question can be traced to a
    // single line.
    faults.paperEnd = fault == 0;
    faults.fault = fault == 1;
    faults.offline = fault == 2;
    faults.stuckAck = fault == 3;
    rig.ui.Answer(MsgAnswer::No);
    rig.session.links.SendCommand(QStringLiteral("1B40"));
    QVERIFY(rig.state.LinkError);
    QVERIFY(rig.state.Cancelled);
    // The lines are checked before the data is put out, so after No not even the first byte has
    // left.
    QVERIFY(rig.port->DataWrites().isEmpty());
    QCOMPARE(rig.ui.Messages().size(), std::size_t(1));
    const MessageRequest& asked = rig.ui.Messages().front().request;
    QCOMPARE(asked.title, QStringLiteral("Signal ERROR!"));
    QCOMPARE(asked.text, start + QStringLiteral("\r\nContinue the communication?"));
    QCOMPARE(asked.buttons, MsgButtons::YesNo);
    // No is the default, so dismissing the question with Enter stops the transfer rather than
    // sending into a printer that reports a fault.
    QCOMPARE(asked.defaultButton, MsgAnswer::No);
    QCOMPARE(asked.icon, MsgIcon::Exclamation);
}

// Yes does not skip the check but repeats it. The fault has to be gone by then for the bytes to go
// out after a single question.
void TestParallel::yesChecksAgainAndGoesOn() {
    Rig rig;
    // Changes the second line of the question to Japanese, while the name of the signal in the
    // first line stays in English.
    rig.state.Language = true;
    rig.port->peripheral.faults.paperEnd = true;
    // Paper is loaded while the question is up.
    rig.ui.onMessage = ([&rig] { rig.port->peripheral.faults.paperEnd = false; });
    rig.ui.Answer(MsgAnswer::Yes);
    rig.session.links.SendCommand(QStringLiteral("1B40"));
    QVERIFY(!rig.state.LinkError);
    QCOMPARE(rig.port->DataWrites(), QByteArray("\x1B\x40"));
    // A second message would mean that the repeated check still saw the fault.
    QCOMPARE(rig.ui.Messages().size(), std::size_t(1));
    QCOMPARE(rig.ui.Messages().front().request.text,
             QStringLiteral("PE Signal Error!!\r\nデータ送信を継続しますか？"));
}

void TestParallel::handshakeTimeOutIsReportedAtTheNextByte() {
    Rig rig;
    // The time-out is in seconds and the clock in milliseconds, hence the limit of 2000 below.
    rig.state.IFTimeOut = 2;
    // BUSY stays high after the first byte for longer than the time-out, then clears.
    rig.port->peripheral.busyReads = 3000;
    rig.ui.Answer(MsgAnswer::Yes);
    const qint64 start = rig.clock.NowMs();
    rig.session.links.SendCommand(QStringLiteral("1B40"));
    QVERIFY(rig.clock.NowMs() - start >= 2000);
    // One question for two bytes: the time-out of the first is carried over and asked about when
    // the second is due, and the answer decides whether that one goes.
    QCOMPARE(rig.ui.Messages().size(), std::size_t(1));
    QVERIFY(rig.ui.Messages().front().request.text.contains(QStringLiteral("(Send) ")));
    // The byte that timed out is not sent again; the next one goes after Yes.
    QCOMPARE(rig.port->DataWrites(), QByteArray("\x1B\x40"));
}

void TestParallel::repliesComeBackInNibbleMode() {
    Rig rig;
    // Matches the n of the command sent next: 42h is 66.
    rig.state.ReplyTag = 66;
    rig.session.links.SendCommand(QStringLiteral("1D4942"));  // GS I 66: the firmware version
    rig.session.links.ReceiveReply();
    QVERIFY(!rig.state.LinkError);
    // The buffer holds hex text, two characters per byte, so it is turned back into bytes before
    // it is compared with the emulator's own reply.
    QCOMPARE(hex::ToBytes(rig.state.ReceiveBuffer), rig.engine.IdentityReply(66));
    QCOMPARE(rig.session.received.Lines().size() > 0, true);
    QVERIFY(rig.session.received.Lines().join(u' ').contains(QStringLiteral("P")));
    // Negotiation with 00h, then back to compatibility mode.
    const QList<quint8> control = rig.port->ControlWrites();
    // The command's three bytes used control writes 0 to 8, so negotiation starts at 9. C6h raises
    // nSelectIn and pulls nAutoFd low, C7h adds the strobe, and C4h releases both the strobe and
    // nAutoFd.
    QCOMPARE(control.mid(9, 3), (QList<quint8>{0xC6, 0xC7, 0xC4}));
    QCOMPARE(control.last(), quint8(0xCC));
    // CEh is the idle value with nAutoFd pulled low, which belongs to the way back to
    // compatibility mode. The last write then restores CCh.
    QVERIFY(control.contains(0xCE));
    QCOMPARE(rig.port->ReadControl(), quint8(0xCC));
}

// Having nothing to read is not an error in either mode. Management mode shows a message with the
// reply tag, and user mode stays silent.
void TestParallel::noReverseData_data() {
    QTest::addColumn<bool>("management");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("user mode") << false << QStringList{};
    QTest::newRow("management mode")
        << true << QStringList{QStringLiteral("Receive Data: No receive Data   n= 7")};
}

void TestParallel::noReverseData() {
    QFETCH(bool, management);
    QFETCH(QStringList, shown);
    Rig rig(management);
    rig.state.ReplyTag = 7;
    rig.state.LinkError = false;
    // The result 1 means that the printer answered but has no data. It is 0 when data is waiting,
    // as in the reverse transfer test.
    QCOMPARE(rig.link->NegotiateNibble(0x00), quint8(1));
    // Ends this negotiation before ReceiveParallel starts one of its own, so that it begins with
    // the lines idle.
    rig.link->TerminateNibble();
    rig.link->ReceiveParallel();
    QVERIFY(rig.state.ReceiveBuffer.isEmpty());
    QVERIFY(rig.session.received.Lines().isEmpty());
    QCOMPARE(rig.ui.Texts(), shown);
    QVERIFY(!rig.state.LinkError);
    QCOMPARE(rig.port->ReadControl(), quint8(0xCC));
}

void TestParallel::silentNegotiation() {
    Rig rig(true);
    rig.port->peripheral.faults.silentNegotiation = true;
    rig.state.ReplyTag = 3;
    // The printer stays in compatibility mode: status D8h, so (D8h AND 78h) + 3 = 5Bh.
    QCOMPARE(rig.link->NegotiateNibble(0x00), quint8(0x5B));
    // Terminates after a failed negotiation too, so the next call starts from the idle lines.
    rig.link->TerminateNibble();
    rig.state.LinkError = false;
    rig.link->ReceiveParallel();
    // Unlike a reply without data, a failed negotiation is an error. The flag was cleared just
    // before, so it was ReceiveParallel that set it.
    QVERIFY(rig.state.LinkError);
    QCOMPARE(rig.ui.Texts(),
             QStringList{QStringLiteral("Negotiation: Failed to Negitiation.  Code=5B   n=3")});
    rig.ui.ClearMessages();
    // The same failure met while reading the device ID gives an empty text, and the message leaves
    // out the reply tag.
    QCOMPARE(rig.link->ReadDeviceId(), QString());
    QCOMPARE(rig.ui.Texts(),
             QStringList{QStringLiteral("Negotiation: Failed to Negitiation.  Code=5B")});
}

void TestParallel::deviceId_data() {
    QTest::addColumn<QByteArray>("id");
    QTest::addColumn<QString>("text");
    QTest::newRow("length 00 0A") << QByteArray(
                                         "\x00\x0A"
                                         "ABCDEFGHIJKL",
                                         14)
                                  << "ABCDEFGH";
    // The length is sent high byte first. Here it would be 010Ah, or 266, which is more than one
    // reverse transfer can bring.
    QTest::newRow("first length byte not 00") << QByteArray(
                                                     "\x01\x0A"
                                                     "ABCDEFGH",
                                                     10)
                                              << "";
    // Length 6 leaves four characters, of which 01h and C8h are not printable ASCII. The literal
    // is split before B because B is also a hex digit and would be read as part of the escape.
    QTest::newRow("non-printable as ?") << QByteArray(
                                               "\x00\x06"
                                               "A\x01\xC8"
                                               "B",
                                               6)
                                        << "A??B";
    QTest::newRow("too short") << QByteArray("\x00\x02", 2) << "";
    // Only a whole ID in its frame is read.
    const auto id = [](int length, const QByteArray& text) {
        // Builds the frame with whatever length is asked for, even one that does not fit the text.
        // The high byte goes first, so 201 becomes 00h C9h.
        return QByteArray(1, char(length >> 8)) + char(length & 0xFF) + text;
    };
    // The length promises 10 bytes but only 6 arrive, two for the length and four of text. A
    // partial ID is rejected, not shown shortened.
    QTest::newRow("transfer ends before the length") << id(10, "ABCD") << "";
    QTest::newRow("length below its own two bytes") << id(1, "ABCDEF") << "";
    QTest::newRow("length 0") << id(0, "ABCDEF") << "";
    // One byte over the limit of 201, so the end of the ID could not be read. The next row is the
    // longest that fits: 2 length bytes and 199 characters.
    QTest::newRow("longer than a reverse transfer") << id(202, QByteArray(200, 'A')) << "";
    QTest::newRow("as long as a reverse transfer")
        << id(201, QByteArray(199, 'A')) << QString(199, u'A');
    // The first byte is 5Fh and not 00h, so a reply of another kind left in the printer is not
    // taken for an ID.
    QTest::newRow("an identity reply in its place") << QByteArray("\x5FVK-M260\x00", 9) << "";
}

void TestParallel::deviceId() {
    QFETCH(QByteArray, id);
    QFETCH(QString, text);
    Rig rig;
    rig.port->peripheral.SetDeviceId(id);
    QCOMPARE(rig.link->ReadDeviceId(), text);
}

void TestParallel::deviceIdOfTheEmulator() {
    Rig rig;
    const QString id = rig.link->ReadDeviceId();
    QVERIFY2(id.startsWith(QStringLiteral("MFG:")), qPrintable(id));
    QVERIFY(id.contains(QStringLiteral(";MDL:VK-M260;")));
    // DeviceId() includes the two length bytes and the returned text does not, hence the
    // difference of 2.
    QCOMPARE(id.size(), rig.port->peripheral.DeviceId().size() - 2);
}

void TestParallel::reverseTransferStopsAt201Bytes() {
    Rig rig;
    rig.port->peripheral.OfferReply(QByteArray(300, 'x'));
    QCOMPARE(rig.link->NegotiateNibble(0x00), quint8(0));
    const QString data = rig.link->ReadNibbleBytes(0);
    // The data comes back as hex text, so 201 bytes make 402 characters.
    QCOMPARE(data.size(), 2 * ParallelLink::kReverseByteLimit);
    rig.link->TerminateNibble();
    // The rest waits for the next request.
    QCOMPARE(rig.port->peripheral.PendingReply().size(), 300 - 201);
}

// The expected counts grow by 100 passes per unit of delay: 255 adds 25,500, which takes 1000 to
// 26,500 and 100 to 25,600. In the negotiation only the middle pause grows, while 99 and 49 stay
// fixed.
void TestParallel::delayCounts_data() {
    QTest::addColumn<int>("delay");
    QTest::addColumn<QList<int>>("negotiation");
    QTest::addColumn<QList<int>>("firstByte");
    QTest::newRow("0") << 0 << QList<int>{99, 1000, 49} << QList<int>{100, 0, 0};
    QTest::newRow("255") << 255 << QList<int>{99, 26500, 49} << QList<int>{25600, 25500, 25500};
}

void TestParallel::delayCounts() {
    QFETCH(int, delay);
    QFETCH(QList<int>, negotiation);
    QFETCH(QList<int>, firstByte);
    Rig rig;
    rig.state.LPTDelay = static_cast<quint8>(delay);
    rig.port->peripheral.OfferReply(QByteArray("\x41\x42", 2));
    QCOMPARE(rig.link->NegotiateNibble(0x00), quint8(0));
    QCOMPARE(rig.port->pauses, negotiation);
    // Separates the two phases, since the reading pauses would otherwise follow those of the
    // negotiation.
    rig.port->pauses.clear();
    QCOMPARE(rig.link->ReadNibbleBytes(0), QStringLiteral("4142"));
    // Per byte: before the request, after each of the two nibbles.
    QCOMPARE(rig.port->pauses.mid(0, 3), firstByte);
    // Two bytes with three pauses each. There is no additional pause after the last one.
    QCOMPARE(rig.port->pauses.size(), 6);
}

void TestParallel::resetSignal() {
    Rig rig;
    const qint64 start = rig.clock.NowMs();
    rig.link->SendResetSignal(200);
    // The call takes 1000 ms more than the 200 it is given, all of it on the virtual clock.
    QCOMPARE(rig.clock.NowMs() - start, qint64(1200));
    // INIT low and the data lines driven, then INIT high again.
    QCOMPARE(rig.port->ControlWrites(), (QList<quint8>{0xC8, 0xCC}));
    // The printer counted one reset, so the pulse was seen as a single change of the INIT line.
    QCOMPARE(rig.port->peripheral.Resets(), 1);
}

void TestParallel::openFailuresTouchNoPort_data() {
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("detail");
    QTest::newRow("missing") << int(ParallelOpenError::NotFound)
                             << "/dev/parport0: no such device.";
    QTest::newRow("permission")
        << int(ParallelOpenError::Permission)
        << "/dev/parport0: permission denied. The user must be in the group \"lp\".";
    QTest::newRow("busy") << int(ParallelOpenError::Busy)
                          << "/dev/parport0: in use by another program.";
}

// The rig opens the port normally, so it is closed first and then set to fail. After the failed
// opening each kind of operation is tried, and none may reach the port.
void TestParallel::openFailuresTouchNoPort() {
    QFETCH(int, error);
    QFETCH(QString, detail);
    Rig rig;
    rig.session.links.CloseLink();
    rig.port->failWith = static_cast<ParallelOpenError>(error);
    // Set to zero after closing, so that only accesses from here on are counted.
    rig.port->touchedWhileClosed = 0;
    rig.session.links.OpenLink();
    QVERIFY(rig.state.LinkError);
    QCOMPARE(rig.ui.Texts(),
             QStringList{QStringLiteral("Port ERROR!: LPT port was not opened.\r\n") + detail});
    QVERIFY(!rig.session.links.Monitor().IsActive());
    rig.ui.ClearMessages();
    rig.session.links.SendCommand(QStringLiteral("1B40"));
    rig.session.links.ReceiveReply();
    rig.link->SendResetSignal(200);
    QCOMPARE(rig.link->ReadDeviceId(), QString());
    // Long enough for a monitor left running to poll the lines, which would show in the counter.
    rig.clock.Advance(5000);
    QCOMPARE(rig.port->touchedWhileClosed, 0);
    QVERIFY(rig.engine.ReceivedLog().isEmpty());
    QVERIFY(rig.state.LinkError);
}

// Here the port was closed in the ordinary way, without a failed opening. The calls go straight to
// the link, so the link itself has to check whether its port is open.
void TestParallel::closedPortIsNeverTouched() {
    Rig rig;
    rig.session.links.CloseLink();
    rig.port->touchedWhileClosed = 0;
    rig.link->SendResetSignal(200);
    QCOMPARE(rig.link->ReadDeviceId(), QString());
    rig.link->ReceiveParallel();
    QCOMPARE(rig.port->touchedWhileClosed, 0);
    QCOMPARE(rig.port->peripheral.Resets(), 0);
}

void TestParallel::lampsFollowTheLines() {
    Rig rig;
    // A reference into the panel, so the later checks read the lamps as they are at that moment.
    const LinkPanel::ParallelFrame& frame = rig.session.links.Panel().parallel;
    QVERIFY(frame.visible);
    QCOMPARE(frame.port, QStringLiteral(" LPT1:  /dev/parport0"));
    QCOMPARE(frame.busy, Lamp::Red);
    QVERIFY(!rig.session.links.Panel().dipFrameVisible);
    // The lamps follow the lines only when the monitor runs. Until the first SignalTimer has
    // passed, busy shows red whatever the line says.
    rig.clock.Advance(rig.state.SignalTimer);
    QCOMPARE(frame.busy, Lamp::Green);
    QCOMPARE(frame.paperEnd, Lamp::Green);
    QCOMPARE(frame.fault, Lamp::Green);
    QCOMPARE(frame.select, Lamp::Green);
    rig.port->peripheral.faults.paperEnd = true;
    rig.port->peripheral.faults.offline = true;
    rig.clock.Advance(rig.state.SignalTimer);
    QCOMPARE(frame.paperEnd, Lamp::Red);
    QCOMPARE(frame.select, Lamp::Red);
    // Paper end and offline turn their own lamps red and leave busy green, so the lamps are
    // derived independently.
    QCOMPARE(frame.busy, Lamp::Green);
    rig.session.links.CloseLink();
    QVERIFY(!frame.visible);
    QVERIFY(!rig.session.links.Monitor().IsActive());
    // Closing the link also sets LinkError, so code that looks at this flag sees that the link
    // cannot be used.
    QVERIFY(rig.state.LinkError);
}

void TestParallel::getInformation_data() {
    QTest::addColumn<bool>("management");
    QTest::newRow("user mode") << false;
    QTest::newRow("management mode") << true;
}

void TestParallel::getInformation() {
    QFETCH(bool, management);
    Rig rig(management);
    ModelInfoDisplay display;
    ModelInformation info(rig.session, display);
    info.GetInformation();
    // Prints the messages that were shown when a reply is not valid, since they tell which request
    // failed.
    QVERIFY2(info.EveryReplyValid(), qPrintable(rig.ui.Texts().join(u'\n')));
    QVERIFY(display.modelId[4].contains(QString::fromLatin1(rig.engine.Identity().serialNumber)));
    // The DIP switches of the serial interface are not asked for on the parallel port.
    QVERIFY(!rig.engine.ReceivedLog().contains(QByteArray("\x1D\x49\x70", 3)));
    // The expected name is the device ID without its two length bytes. Outside management mode it
    // stays empty.
    const QString deviceName =
        management ? QString::fromLatin1(rig.port->peripheral.DeviceId().mid(2)) : QString();
    QCOMPARE(display.modelId[9], deviceName);
    QVERIFY(rig.ui.Texts().isEmpty());
}

// Nothing here creates a widget, so the guiless main is enough and the test runs without a
// display.
QTEST_GUILESS_MAIN(TestParallel)
#include "tst_parallel.moc"

// The serial link on a fake port in virtual time: settings, open and close, flow control per
// byte, the "Send Error!" question, receive waits, late replies, the DSR lamp.
#include <QtTest>

#include "harness/FakeSerialPort.h"
#include "harness/ScriptedUserPort.h"
#include "harness/VirtualClock.h"
#include "link/LinkDispatcher.h"
#include "link/ReceivedDataList.h"
#include "link/ReplyFrame.h"
#include "link/SerialLink.h"
#include "session/Session.h"
#include "sim/Vkm260Engine.h"

namespace {

// The serial link on a fake port that leads to the emulator.
struct Rig {
    Rig() {
        auto device = std::make_unique<FakeSerialPort>(&engine);
        port = device.get();
        auto serial = std::make_unique<SerialLink>(session, session.links, std::move(device));
        link = serial.get();
        session.links.InstallLink(InterfaceKind::Serial, std::move(serial));
        session.links.SetLinkOpen(true);
    }

    AppState state;
    VirtualClock clock;
    ScriptedUserPort ui;
    Session session{state, clock, ui};
    Vkm260Engine engine;
    FakeSerialPort* port = nullptr;
    SerialLink* link = nullptr;
};

QString OnlyMessage(const ScriptedUserPort& ui) {
    return ui.Messages().size() == 1 ? ui.Messages().front().request.text : QString();
}

}  // namespace

class TestSerial : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void lineSettings_data();
    void lineSettings();
    void openShowsTheFrame();
    void deviceOfEachPort();
    void openFailures_data();
    void openFailures();
    void closeHidesTheFrame();
    void dsrNeverOn_data();
    void dsrNeverOn();
    void xonXoffNeverLooksAtDsr();
    void yesResendsTheSameByte();
    void noAbandonsTheRest();
    void questionInJapanese();
    void receiveWaitsByBaudRate_data();
    void receiveWaitsByBaudRate();
    void lateReply_data();
    void lateReply();
    void allowanceCoversTheReplysLength();
    void silentPrinterWaitedForOncePerOperation();
    void reopenedLinkOwesNothing();
    void lateReplyWaitEndsWithTheLink();
    void dsrLamp();
};

void TestSerial::lineSettings_data() {
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("parity");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("flow");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("condition");
    QTest::newRow("defaults") << 192 << 0 << 8 << 0 << "19200,n,8,1"
                              << " 19200bps     8bits\n No-Parity    DTR/DSR";
    QTest::newRow("9600 even 7 XON") << 96 << 2 << 7 << 1 << "9600,e,7,1"
                                     << " 9600bps     7bits\n Even-Parity    XON/XOFF";
    QTest::newRow("2400 odd") << 24 << 1 << 8 << 0 << "2400,o,8,1"
                              << " 2400bps     8bits\n Odd-Parity    DTR/DSR";
    QTest::newRow("38400") << 384 << 0 << 8 << 1 << "38400,n,8,1"
                           << " 38400bps     8bits\n No-Parity    XON/XOFF";
}

void TestSerial::lineSettings() {
    QFETCH(int, baud);
    QFETCH(int, parity);
    QFETCH(int, bits);
    QFETCH(int, flow);
    QFETCH(QString, text);
    QFETCH(QString, condition);
    Rig r;
    r.state.COMBaud = static_cast<quint16>(baud);
    r.state.COMParity = static_cast<quint8>(parity);
    r.state.COMBitLen = static_cast<quint8>(bits);
    r.state.COMCont = static_cast<quint8>(flow);
    QCOMPARE(SerialLink::SettingsText(r.state), text);

    r.link->OpenSerial();
    QCOMPARE(r.session.links.Panel().serial.condition, condition);
    const SerialLineSettings& opened = r.port->opens.constLast();
    QCOMPARE(opened.baudRate, baud * 100);
    QCOMPARE(opened.parity, text.at(text.indexOf(QLatin1Char(',')) + 1).toLatin1());
    QCOMPARE(opened.dataBits, bits);
    QCOMPARE(opened.xonXoff, flow == 1);
}

void TestSerial::openShowsTheFrame() {
    Rig r;
    r.state.COMDSR = false;
    r.session.links.Panel().deviceNameVisible = true;
    const qint64 start = r.clock.NowMs();
    r.link->OpenSerial();

    QVERIFY(!r.state.LinkError);
    QVERIFY(r.link->IsPortOpen());
    QCOMPARE(r.clock.NowMs() - start, qint64(200));
    QCOMPARE(r.port->discards, 1);
    QVERIFY(!r.port->opens.constLast().rts);
    const LinkPanel& panel = r.session.links.Panel();
    QVERIFY(panel.serial.visible);
    QCOMPARE(panel.serial.port, QStringLiteral(" COM1:"));
    QVERIFY(!panel.serial.dsrOn);
    QCOMPARE(panel.serial.dtr, Lamp::Red);
    QVERIFY(panel.dipFrameVisible);
    QVERIFY(!panel.deviceNameVisible);
    QVERIFY(r.state.SerialDsrOff && r.state.SerialDsrShown);
    QVERIFY(r.session.links.Monitor().IsActive());
    QVERIFY(r.ui.Messages().empty());
}

void TestSerial::deviceOfEachPort() {
    Rig r;
    QCOMPARE(SerialLink::DevicePath(r.state, 1), QStringLiteral("/dev/ttyS0"));
    QCOMPARE(SerialLink::DevicePath(r.state, 8), QStringLiteral("/dev/ttyS7"));
    r.state.COMDevice[2] = QStringLiteral("/dev/ttyUSB0");
    QCOMPARE(SerialLink::DevicePath(r.state, 3), QStringLiteral("/dev/ttyUSB0"));

    r.state.COMPort = 3;
    r.link->OpenSerial();
    QCOMPARE(r.port->opens.constLast().device, QStringLiteral("/dev/ttyUSB0"));
    QCOMPARE(r.session.links.Panel().serial.port, QStringLiteral(" COM3:"));
}

void TestSerial::openFailures_data() {
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("text");
    QTest::newRow("no device") << int(SerialOpenError::NotFound)
                               << "COM port was not opened.\r\n/dev/ttyS0: no such device.";
    QTest::newRow("no permission")
        << int(SerialOpenError::Permission)
        << "COM port was not opened.\r\n/dev/ttyS0: permission denied. The user must be in the "
           "group \"dialout\".";
    QTest::newRow("in use") << int(SerialOpenError::Busy)
                            << "COM port was not opened.\r\n/dev/ttyS0: in use by another program.";
}

void TestSerial::openFailures() {
    QFETCH(int, error);
    QFETCH(QString, text);
    Rig r;
    r.port->failWith = static_cast<SerialOpenError>(error);
    r.link->OpenSerial();
    QVERIFY(r.state.LinkError);
    QCOMPARE(OnlyMessage(r.ui), text);
    QCOMPARE(r.ui.Messages().front().request.title, QStringLiteral("Port ERROR!"));
    QCOMPARE(r.ui.Messages().front().request.icon, MsgIcon::Exclamation);

    // Every send of the next operation is refused.
    r.ui.ClearMessages();
    r.session.SendCommand(QStringLiteral("1D4901"));
    QCOMPARE(OnlyMessage(r.ui), QStringLiteral("Serial port is not opening."));
    QVERIFY(r.port->written.isEmpty());
}

void TestSerial::closeHidesTheFrame() {
    Rig r;
    r.link->OpenSerial();
    r.link->CloseSerial();
    QVERIFY(r.state.LinkError);
    QVERIFY(!r.link->IsPortOpen());
    QVERIFY(!r.session.links.Panel().serial.visible);
    QVERIFY(!r.session.links.Monitor().IsActive());
    QVERIFY(r.ui.Messages().empty());
}

void TestSerial::dsrNeverOn_data() {
    QTest::addColumn<bool>("stuck");
    QTest::addColumn<int>("code");
    QTest::newRow("byte left the port") << false << 5;
    QTest::newRow("byte still waiting") << true << 7;
}

void TestSerial::dsrNeverOn() {
    QFETCH(bool, stuck);
    QFETCH(int, code);
    Rig r;
    r.link->OpenSerial();
    r.port->dsr = false;
    r.port->stuck = stuck;
    r.state.IFTimeOut = 3;
    const qint64 start = r.clock.NowMs();
    QCOMPARE(int(r.link->SendSerialByte(0x41)), code);
    QCOMPARE(r.clock.NowMs() - start, qint64(3000));
    QCOMPARE(r.port->written, QByteArray("A"));
}

void TestSerial::xonXoffNeverLooksAtDsr() {
    Rig r;
    r.state.COMCont = 1;
    r.link->OpenSerial();
    r.session.links.Monitor().Stop();  // the lamp reads DSR; sending does not
    r.port->dsr = false;
    r.port->dsrReads = 0;
    QCOMPARE(int(r.link->SendSerialByte(0x41)), 0);
    QCOMPARE(r.port->dsrReads, 0);

    r.port->stuck = true;
    QCOMPARE(int(r.link->SendSerialByte(0x42)), 2 + 4);
    QCOMPARE(r.port->dsrReads, 0);
}

void TestSerial::yesResendsTheSameByte() {
    Rig r;
    r.link->OpenSerial();
    r.port->dsr = false;
    r.ui.Answer(MsgAnswer::Yes);
    // The printer comes back while the question is up.
    auto ready = r.clock.CreateTimer();
    ready->SetSingleShot(true);
    ready->SetInterval(7500);
    ready->SetCallback([&r] { r.port->dsr = true; });
    ready->Start();

    r.session.state.LinkError = false;
    r.session.SendCommand(QStringLiteral("1B40"));
    QCOMPARE(r.port->written, QByteArray("\x1B\x1B\x40"));
    QVERIFY(!r.state.LinkError);
    QCOMPARE(r.ui.Messages().size(), std::size_t(1));
    const MessageRequest& question = r.ui.Messages().front().request;
    QCOMPARE(question.title, QStringLiteral("Send Error!"));
    QCOMPARE(question.text, QStringLiteral("Failed to data sending.  Code= 5\r\nSignal Busy!\r\n"
                                           "Time Out\r\nContinue the communication?"));
    QCOMPARE(question.buttons, MsgButtons::YesNo);
    QCOMPARE(question.defaultButton, MsgAnswer::No);
    QCOMPARE(question.icon, MsgIcon::Exclamation);
}

void TestSerial::noAbandonsTheRest() {
    Rig r;
    r.link->OpenSerial();
    r.port->stuck = true;
    r.state.COMCont = 1;
    r.ui.Answer(MsgAnswer::No);
    r.state.LinkError = false;
    r.session.SendCommand(QStringLiteral("1D49011D4902"));
    QVERIFY(r.state.LinkError);
    QCOMPARE(r.port->written, QByteArray("\x1D"));
    QCOMPARE(r.ui.Messages().front().request.text,
             QStringLiteral("Failed to data sending.  Code= 6\r\nFailed to data sending\r\n"
                            "Time Out\r\nContinue the communication?"));
    // The rest of the operation does nothing.
    r.session.ReceiveReply();
    QVERIFY(r.session.received.Lines().isEmpty());
}

void TestSerial::questionInJapanese() {
    Rig r;
    r.state.Language = true;
    r.link->OpenSerial();
    r.port->dsr = false;
    r.ui.Answer(MsgAnswer::No);
    r.state.LinkError = false;
    r.session.SendCommand(QStringLiteral("41"));
    QCOMPARE(OnlyMessage(r.ui),
             QStringLiteral("データ送信に失敗しました。  Code= 5\r\nSignal Busy!\r\n"
                            "Time Out\r\nデータ送信を継続しますか?"));
}

void TestSerial::receiveWaitsByBaudRate_data() {
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("waitMs");
    QTest::newRow("2400") << 24 << 200;
    QTest::newRow("4800") << 48 << 100;
    QTest::newRow("9600") << 96 << 0;
    QTest::newRow("19200") << 192 << 0;
}

void TestSerial::lateReply_data() {
    QTest::addColumn<bool>("due");    // received as the reply to the request just sent
    QTest::addColumn<int>("lateMs");  // when the reply can be read, after the request; -1: never
    QTest::addColumn<QString>("read");
    QTest::addColumn<int>("waitedMs");  // how long the receive took
    // One byte at 19200 bit/s, 8 data bits, no parity: 10 bits, under a millisecond.
    const int limit = SerialLink::kLateReplyMs + 1;
    QTest::newRow("due, on time") << true << 0 << "35" << 0;
    // Taken in as soon as it is whole.
    QTest::newRow("due, late") << true << 300 << "35" << 300;
    QTest::newRow("due, 1250 ms late") << true << 1250 << "35" << 1250;
    QTest::newRow("due, later than the limit") << true << limit + 300 << "" << limit;
    QTest::newRow("due, never") << true << -1 << "" << limit;
    // A receive that only clears the line does not wait for anything.
    QTest::newRow("not due, late") << false << 300 << "" << 0;
}

// On a busy machine the system can hand a printer's reply on after the request's wait: a reply
// that is due is read until it is whole, for a while longer than the request's wait.
void TestSerial::lateReply() {
    QFETCH(bool, due);
    QFETCH(int, lateMs);
    QFETCH(QString, read);
    QFETCH(int, waitedMs);
    Rig r;
    r.engine.SetTimeSource([&r] { return r.clock.NowMs(); });
    r.link->OpenSerial();
    r.port->lateReplyTo = QByteArray::fromHex("1D4901");
    r.port->lateReplyMs = lateMs < 0 ? 24 * 3600 * 1000 : lateMs;
    r.session.SendRequest(QStringLiteral("1D4901"));
    const qint64 start = r.clock.NowMs();
    if (due) {
        QCOMPARE(r.session.ReceiveDueReply(ReplyFrame::AnyByte()), !read.isEmpty());
    } else {
        r.session.ReceiveReply();
    }
    QCOMPARE(r.clock.NowMs() - start, qint64(waitedMs));
    QCOMPARE(r.state.ReceiveBuffer, read);
}

// The allowance grows with the reply's time on the line: at 2400 bit/s with 8 data bits and
// even parity a byte takes 11 bits, so 120 bytes take 550 ms.
void TestSerial::allowanceCoversTheReplysLength() {
    Rig r;
    r.state.COMBaud = 24;
    r.state.COMBitLen = 8;
    r.state.COMParity = 2;
    QCOMPARE(r.link->LateAllowanceMs(120), SerialLink::kLateReplyMs + 550);
    r.state.COMBaud = 192;
    r.state.COMParity = 0;
    QCOMPARE(r.link->LateAllowanceMs(1920), SerialLink::kLateReplyMs + 1000);
    r.state.COMBitLen = 7;
    QCOMPARE(r.link->LateAllowanceMs(1920), SerialLink::kLateReplyMs + 900);
}

// A printer that does not answer costs the extra wait once in an operation, not at every
// request; the next operation (which starts by clearing the line) waits for it again.
void TestSerial::silentPrinterWaitedForOncePerOperation() {
    Rig r;
    r.engine.SetReplyMode(ReplyMode::Silent);
    r.link->OpenSerial();
    const int allowance = r.link->LateAllowanceMs(1);
    const auto ask = [&r] {
        r.session.SendRequest(QStringLiteral("1D4901"));
        const qint64 start = r.clock.NowMs();
        (void)r.session.ReceiveDueReply(ReplyFrame::AnyByte());
        return r.clock.NowMs() - start;
    };
    QCOMPARE(ask(), qint64(allowance));
    QCOMPARE(ask(), qint64(0));
    r.session.ReceiveReply();  // the next operation
    QCOMPARE(ask(), qint64(allowance));
    QCOMPARE(ask(), qint64(0));
}

// A reply owed when the link is opened again is no longer looked out for: the port's input was
// discarded, and the first answer on it is its own question's.
void TestSerial::reopenedLinkOwesNothing() {
    Rig r;
    r.state.Interface = InterfaceKind::Serial;
    r.session.links.OpenLink();
    r.engine.SetReplyMode(ReplyMode::Silent);
    r.session.SendRequest(QStringLiteral("1D4901"));
    QVERIFY(!r.session.ReceiveDueReply(ReplyFrame::AnyByte()));
    r.engine.SetReplyMode(ReplyMode::Normal);
    r.session.links.CloseLink();
    r.session.links.OpenLink();
    r.state.LinkError = false;
    r.session.SendRequest(QStringLiteral("1D4901"));
    QVERIFY(r.session.ReceiveDueReply(ReplyFrame::AnyByte()));
    QCOMPARE(r.state.ReceiveBuffer, QStringLiteral("35"));
}

// A link that closes while a due reply is waited for (its device went away) ends the wait.
void TestSerial::lateReplyWaitEndsWithTheLink() {
    Rig r;
    r.engine.SetReplyMode(ReplyMode::Silent);
    r.link->OpenSerial();
    const std::unique_ptr<ClockTimer> close = r.clock.CreateTimer();
    close->SetSingleShot(true);
    close->SetInterval(100);
    close->SetCallback([&r] { r.link->CloseSerial(); });
    r.session.SendRequest(QStringLiteral("1D4901"));
    close->Start();
    const qint64 start = r.clock.NowMs();
    QVERIFY(!r.session.ReceiveDueReply(ReplyFrame::AnyByte()));
    QVERIFY(r.clock.NowMs() - start < 200);
}

void TestSerial::receiveWaitsByBaudRate() {
    QFETCH(int, baud);
    QFETCH(int, waitMs);
    Rig r;
    r.state.COMBaud = static_cast<quint16>(baud);
    r.link->OpenSerial();
    r.state.ReplyTag = 1;
    r.session.SendCommand(QStringLiteral("1D4901"));
    const qint64 start = r.clock.NowMs();
    r.session.ReceiveReply();
    QCOMPARE(r.clock.NowMs() - start, qint64(waitMs));
    QCOMPARE(r.state.ReceiveBuffer, QStringLiteral("35"));
    QCOMPARE(r.session.received.Lines(), QStringList({"R001:  35"}));

    // Nothing pending: nothing added, no line.
    r.session.ReceiveReply();
    QCOMPARE(r.state.ReceiveBuffer, QStringLiteral("35"));
    QCOMPARE(r.session.received.Lines().size(), 1);
}

void TestSerial::dsrLamp() {
    Rig r;
    int repaints = 0;
    QObject::connect(&r.session.links.Panel(), &LinkPanel::Changed, [&repaints] { ++repaints; });
    r.link->OpenSerial();
    repaints = 0;
    const LinkPanel& panel = r.session.links.Panel();

    r.clock.WaitMs(200);  // a tick: DSR on, the lamp turns green
    QCOMPARE(panel.serial.dtr, Lamp::Green);
    QVERIFY(!r.state.SerialDsrOff);
    r.clock.WaitMs(1000);  // unchanged lines repaint nothing
    QCOMPARE(repaints, 1);

    r.port->dsr = false;
    r.clock.WaitMs(200);
    QCOMPARE(panel.serial.dtr, Lamp::Red);
    QVERIFY(r.state.SerialDsrOff);
    QCOMPARE(repaints, 2);

    // The period follows the signal timing setting.
    r.session.links.Monitor().SetInterval(1000);
    r.port->dsr = true;
    r.clock.WaitMs(999);
    QCOMPARE(panel.serial.dtr, Lamp::Red);
    r.clock.WaitMs(1);
    QCOMPARE(panel.serial.dtr, Lamp::Green);
}

QTEST_GUILESS_MAIN(TestSerial)
#include "tst_serial.moc"

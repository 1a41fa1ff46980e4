// The LAN link's frames and connections, and the search's datagrams. Connections are real TCP
// on loopback addresses: the printer is played by this test on 127.0.0.2, on the same port
// numbers the link binds on the address that reaches it.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include "harness/TestSession.h"

#include "features/memsw/MemorySwitchEditor.h"
#include "features/memsw/MemorySwitchOperations.h"
#include "lan/DiscoveryChannel.h"
#include "lan/DiscoveryProtocol.h"
#include "lan/DlgLAN.h"
#include "lan/LanSearch.h"
#include "link/LanFrames.h"
#include "link/LanLink.h"
#include "link/ReceivedDataList.h"
#include "session/Links.h"

namespace {

const QByteArray kSig("Kitchen Printer");

QByteArray Bytes(const char* hexDigits) {
    return QByteArray::fromHex(hexDigits);
}

// A LAN printer of the test's making: records every command frame, answers each with a status
// frame and sends what the test says on the receive connection.
class FakePrinter : public QObject {
public:
    explicit FakePrinter(const char* address = "127.0.0.2") : m_address(address) {
        QObject::connect(&m_sendServer, &QTcpServer::newConnection, this, [this] {
            m_send = m_sendServer.nextPendingConnection();
            m_peer = m_send->peerAddress();
            m_peerPort = m_send->peerPort();
            QObject::connect(m_send, &QTcpSocket::readyRead, this, [this] {
                m_pending += m_send->readAll();
                while (m_pending.size() >= 1045) {
                    frames.append(m_pending.left(1045));
                    m_pending.remove(0, 1045);
                    const bool data = frames.last()[15] == char(lanframe::kPrintData);
                    if (silent) {
                        continue;
                    }
                    m_send->write(lanframe::StatusFrame(status[0], status[1],
                                                        busyAfterData && data ? 0x08 : status[2]));
                }
            });
        });
        QObject::connect(&m_receiveServer, &QTcpServer::newConnection, this,
                         [this] { m_receive = m_receiveServer.nextPendingConnection(); });
    }
    // `receivePort` false: the printer takes the send connection and refuses the receive one.
    bool Listen(bool receivePort = true) {
        return m_sendServer.listen(m_address, 5051) &&
               (!receivePort || m_receiveServer.listen(m_address, 5052));
    }
    void Reply(const QByteArray& bytes) {
        QVERIFY(m_receive != nullptr);
        m_receive->write(bytes);
        m_receive->flush();
    }
    [[nodiscard]] QHostAddress Peer() const { return m_peer; }
    [[nodiscard]] quint16 PeerPort() const { return m_peerPort; }

    QList<QByteArray> frames;
    std::array<quint8, 3> status{0, 0, 0};
    bool busyAfterData = false;  // still busy with every print data frame
    bool silent = false;         // takes frames and never answers

private:
    QHostAddress m_address;
    QTcpServer m_sendServer;
    QTcpServer m_receiveServer;
    QTcpSocket* m_send = nullptr;
    QTcpSocket* m_receive = nullptr;
    QByteArray m_pending;
    QHostAddress m_peer;
    quint16 m_peerPort = 0;
};

// The session with the LAN link open and the printer at 127.0.0.2 chosen, as "List" leaves it.
struct LanSession {
    TestSession t;
    LanLink* link = nullptr;

    explicit LanSession(bool choose = true) {
        t.state.Interface = InterfaceKind::Lan;
        link = &InstallLanLink(t.session);
        t.session.links.OpenLink();
        if (choose) {
            Choose({127, 0, 0, 2}, 4);
        }
    }
    void Choose(std::array<quint8, 4> address, quint8 lanInUse) {
        LanPrinterInfo printer;
        printer.Name = QStringLiteral("Counter 1");
        printer.Mode = 1;
        printer.LanInUse = lanInUse;
        printer.WireAddress = address;
        link->List([this, printer] {
            t.state.SelectedLanPrinter = printer;
            t.state.Cancelled = false;
        });
    }
    [[nodiscard]] const LinkPanel::LanIfFrame& Panel() { return t.session.links.Panel().lan; }
};

// A printer whose address takes no connection: its queue of waiting connections is full, so
// the system drops every further request without an answer, neither refusing nor accepting,
// as a printer behind a broken link does.
class DroppingPrinter {
public:
    explicit DroppingPrinter(const char* address) {
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(5051);
        ::inet_pton(AF_INET, address, &at.sin_addr);
        const auto* to = reinterpret_cast<const sockaddr*>(&at);
        const int on = 1;
        ::setsockopt(m_listening, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        ok = ::bind(m_listening, to, sizeof at) == 0 && ::listen(m_listening, 0) == 0 &&
             ::connect(m_waiting, to, sizeof at) == 0;
    }
    ~DroppingPrinter() {
        ::close(m_waiting);
        ::close(m_listening);
    }
    DroppingPrinter(const DroppingPrinter&) = delete;
    DroppingPrinter& operator=(const DroppingPrinter&) = delete;

    bool ok = false;

private:
    int m_listening = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int m_waiting = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
};

// Whether a connection request to 127.0.0.5 port 5051 is still on its way (SYN_SENT).
bool ConnectPending() {
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly)) {
        return false;
    }
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() > 3 && fields[2] == "0500007F:13BB" && fields[3] == "02") {
            return true;
        }
    }
    return false;
}

// The discovery group as the test plays it: datagrams queued for the search to take, and every
// datagram it sent.
class FakeChannel final : public DiscoveryChannel {
public:
    bool Open() override { return opened = true; }
    void Close() override { opened = false; }
    int Send(QByteArrayView data) override {
        sent.append(data.toByteArray());
        return 0;
    }
    int Receive(QByteArray& data) override {
        if (waiting.isEmpty()) {
            return 0;
        }
        data = waiting.takeFirst();
        return int(data.size());
    }

    bool opened = false;
    QList<QByteArray> waiting;
    QList<QByteArray> sent;
};

LanPrinterInfo Printer(const char* name, quint8 last, quint8 mode = 1) {
    LanPrinterInfo p;
    p.Name = QString::fromLatin1(name);
    p.Mac = {0x00, 0x11, 0x62, 0, 0, last};
    p.Mode = mode;
    p.LanInUse = 4;
    p.WireAddress = {192, 168, 0, last};
    return p;
}

}  // namespace

class TestLan : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Frames arriving in any cut: every split point of two reply frames gives the same data.
    void ScannerKeepsPartialFrames() {
        const QByteArray stream = lanframe::DataFrame(0x13, Bytes("414243")) +
                                  lanframe::DataFrame(0x13, QByteArray()) +
                                  lanframe::DataFrame(0x13, QByteArray(1999, 'x'));
        for (qsizetype cut = 0; cut <= stream.size(); ++cut) {
            lanframe::Scanner scanner(0x13);
            QList<QByteArray> frames = scanner.Add(stream.first(cut)).frames;
            frames += scanner.Add(stream.sliced(cut)).frames;
            QCOMPARE(frames, (QList<QByteArray>{Bytes("414243"), {}, QByteArray(1999, 'x')}));
            QCOMPARE(scanner.Pending(), 0);
        }
        // Byte by byte, the kept bytes never exceed one frame.
        lanframe::Scanner scanner(0x13);
        int frames = 0;
        for (const char c : stream) {
            frames += int(scanner.Add(QByteArrayView(&c, 1)).frames.size());
            QVERIFY(scanner.Pending() <= 18 + 1999);
        }
        QCOMPARE(frames, 3);
    }

    void ScannerStops_data() {
        QTest::addColumn<quint8>("code");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("frames");
        QTest::addColumn<int>("stop");
        QTest::addColumn<int>("length");
        const QByteArray good = lanframe::DataFrame(0x13, Bytes("01"));
        QTest::addRow("length 2000") << quint8(0x13) << good + kSig + Bytes("1307D0") << 1
                                     << int(lanframe::Stop::TooLong) << 2000;
        QTest::addRow("length FFFF") << quint8(0xC0) << kSig + Bytes("C0FFFF") << 0
                                     << int(lanframe::Stop::TooLong) << 0xFFFF;
        QTest::addRow("other code") << quint8(0x13) << good + kSig + Bytes("91000000") << 1
                                    << int(lanframe::Stop::OtherCode) << 0;
        QTest::addRow("no signature") << quint8(0x13) << good + QByteArray("Kitchen printer") << 1
                                      << int(lanframe::Stop::NoSignature) << 0;
        QTest::addRow("status frames")
            << quint8(0x91)
            << lanframe::StatusFrame(4, 0, 0) + lanframe::StatusFrame(0, 1, 8) + kSig.left(3) << 2
            << int(lanframe::Stop::None) << 0;
    }
    void ScannerStops() {
        QFETCH(quint8, code);
        QFETCH(QByteArray, bytes);
        QFETCH(int, frames);
        QFETCH(int, stop);
        QFETCH(int, length);
        lanframe::Scanner scanner(code);
        const lanframe::ScanResult result = scanner.Add(bytes);
        QCOMPARE(result.frames.size(), frames);
        QCOMPARE(int(result.stop), stop);
        QCOMPARE(result.length, length);
        // A stop drops what was pending: the next arrival starts clean.
        QCOMPARE(scanner.Pending(), stop == int(lanframe::Stop::None) ? 3 : 0);
    }

    void StatusBits() {
        const lanframe::Status rs = lanframe::ReadStatus(lanframe::StatusFrame(0x04, 0x00, 0x00));
        QVERIFY(rs.rsBusy && !rs.lanBusy && !rs.sendBusy);
        const lanframe::Status lan = lanframe::ReadStatus(lanframe::StatusFrame(0xFB, 0x01, 0xC7));
        QVERIFY(!lan.rsBusy && lan.lanBusy && !lan.sendBusy);
        QVERIFY(lanframe::ReadStatus(lanframe::StatusFrame(0, 0, 0x20)).sendBusy);
    }

    void Texts() {
        QCOMPARE(lanframe::ReadableText(Bytes("41420D20217E7F")), QByteArray("AB[0D][20]!~[7F]"));
        QByteArray frame = kSig + Bytes("55") + QByteArray(14, 'a') + Bytes("0A0B");
        QCOMPARE(lanframe::OtherCodeText(frame), QByteArray("Receive Data (etc.) len=32 0A  0B"));
        QCOMPARE(lanframe::OtherCodeText(kSig), QByteArray("Receive Data (etc.) len=15 "));
    }

    void HostAndPrinterTexts() {
        AppState state;
        state.HostIpAddress = {192, 168, 1, 20, 0};
        state.HostMacAddress = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E, 0};
        QCOMPARE(LanLink::HostText(state), QStringLiteral("Host\r\nIP = 192.168.1.20"));
        state.SelectedLanPrinter.LanInUse = 0;
        state.SelectedLanPrinter.WireAddress = {10, 0, 0, 5};
        QCOMPARE(LanLink::PrinterText(state), QStringLiteral("Printer  (No LAN)\r\nIP = "));
        state.SelectedLanPrinter.LanInUse = 9;
        state.SelectedLanPrinter.WirelessAddress = {10, 0, 0, 6};
        QCOMPARE(LanLink::PrinterText(state),
                 QStringLiteral("Printer  (Wireless)\r\nIP = 10.0.0.6"));
        state.ManagementMode = true;
        state.SelectedLanPrinter.Mac = {0, 0x11, 0x62, 1, 2, 0xAB};
        QCOMPARE(LanLink::HostText(state),
                 QStringLiteral("IP = 192.168.1.20\r\nMac= 00-1A-2B-3C-4D-5E"));
        QCOMPARE(LanLink::PrinterText(state),
                 QStringLiteral("IP = 10.0.0.6\r\nMac= 00-11-62-01-02-AB"));
    }

    void LongCommandGoesOutInPieces() {
        FakePrinter printer;
        QVERIFY(printer.Listen());
        LanSession lan;
        QCOMPARE(lan.Panel().sendConnect, Lamp::Green);
        QVERIFY(lan.Panel().stateEnabled);
        // "List" asked for the state and ended: 11h with the receive port high byte first.
        QCOMPARE(printer.frames.size(), 2);
        QCOMPARE(printer.frames[0].first(18), kSig + Bytes("1113BC"));
        QCOMPARE(printer.frames[1].first(18), kSig + Bytes("1213BC"));
        // The link binds its own port on the address that reaches the printer.
        QCOMPARE(printer.PeerPort(), quint16(5051));
        printer.frames.clear();

        QByteArray data(1200, '\0');
        for (int i = 0; i < data.size(); ++i) {
            data[i] = char(i * 7);
        }
        lan.t.session.SendCommand(QString::fromLatin1(data.toHex().toUpper()));
        QVERIFY(!lan.t.state.LinkError);
        QCOMPARE(printer.frames.size(), 4);
        for (const QByteArray& frame : printer.frames) {
            QCOMPARE(frame.size(), 1045);
        }
        QCOMPARE(printer.frames[0].first(18), kSig + Bytes("1113BC"));
        QCOMPARE(printer.frames[1].first(21), kSig + Bytes("10BC130103E8"));
        QCOMPARE(printer.frames[1].sliced(21, 1000), data.first(1000));
        QCOMPARE(printer.frames[2].first(21), kSig + Bytes("100000010"
                                                           "0C8"));
        QCOMPARE(printer.frames[2].sliced(21, 200), data.sliced(1000));
        // The rest of the frame keeps what the first piece left there.
        QCOMPARE(printer.frames[2].sliced(221, 800), data.sliced(200, 800));
        QCOMPARE(printer.frames[3].first(21), kSig + Bytes("120000010"
                                                           "0C8"));
        // The job closed the send connection.
        QCOMPARE(lan.Panel().sendConnect, Lamp::Red);
        QVERIFY(!lan.t.state.LanSendReady);
        QVERIFY(lan.t.ui.Texts().isEmpty());
    }

    void RepliesReachTheBuffer() {
        FakePrinter printer;
        QVERIFY(printer.Listen());
        LanSession lan;
        lan.t.session.SendCommand(QStringLiteral("1D4901"));
        lan.t.state.ReceiveBuffer.clear();
        lan.t.state.ReplyTag = 7;
        // Two frames in one batch, then one cut in the middle of its length.
        printer.Reply(lanframe::DataFrame(0x13, Bytes("5F35")) +
                      lanframe::DataFrame(0x13, Bytes("00")));
        const QByteArray split = lanframe::DataFrame(0x13, Bytes("AABBCC"));
        printer.Reply(split.first(17));
        lan.t.clock.WaitMs(50);
        printer.Reply(split.sliced(17));
        lan.t.clock.WaitMs(50);
        lan.t.session.ReceiveReply();
        QCOMPARE(lan.t.state.ReceiveBuffer, QStringLiteral("5F3500AABBCC"));
        QVERIFY(lan.t.session.received.Lines().contains(QStringLiteral("L007:  5F35")));
        // A length beyond the buffer drops what is pending, with a message; then all is well.
        printer.Reply(kSig + Bytes("13FFFF0102"));
        lan.t.clock.WaitMs(50);
        QCOMPARE(lan.t.ui.Texts().size(), 1);
        QVERIFY(lan.t.ui.Texts()[0].contains(QStringLiteral("len=65535")));
        printer.Reply(lanframe::DataFrame(0x13, Bytes("77")));
        lan.t.clock.WaitMs(50);
        QVERIFY(lan.t.state.ReceiveBuffer.endsWith(QStringLiteral("77")));
    }

    // What the printer's status says, and what the next job does with it.
    void BusyPrinter_data() {
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<Lamp>("rs");
        QTest::addColumn<Lamp>("lanLamp");
        QTest::addColumn<int>("framesOfJob");
        QTest::addRow("RS busy") << Bytes("040000") << Lamp::Red << Lamp::Green << 1;
        // No status at all counts as busy: nothing is sent on a guess.
        QTest::addRow("never answers") << QByteArray() << Lamp::Red << Lamp::Red << 1;
        QTest::addRow("LAN busy") << Bytes("000100") << Lamp::Green << Lamp::Red << 1;
        // Still busy with every frame: the state query goes, the data never does.
        QTest::addRow("stays busy") << Bytes("000008") << Lamp::Green << Lamp::Green << 1;
    }
    void BusyPrinter() {
        QFETCH(QByteArray, status);
        QFETCH(Lamp, rs);
        QFETCH(Lamp, lanLamp);
        QFETCH(int, framesOfJob);
        FakePrinter printer;
        printer.silent = status.isEmpty();
        if (!printer.silent) {
            printer.status = {quint8(status[0]), quint8(status[1]), quint8(status[2])};
        }
        QVERIFY(printer.Listen());
        LanSession lan;
        QCOMPARE(lan.Panel().rsBusy, rs);
        QCOMPARE(lan.Panel().lanBusy, lanLamp);
        printer.frames.clear();
        lan.t.session.SendCommand(QStringLiteral("1B40"));
        QVERIFY(lan.t.state.LinkError);
        QCOMPARE(lan.t.ui.Texts().last(), QStringLiteral("Send Error: LAN Port is busy or Error."));
        int dataFrames = 0;
        for (const QByteArray& frame : printer.frames) {
            dataFrames += frame[15] == 0x10 ? 1 : 0;
        }
        QCOMPARE(dataFrames, 0);
        QCOMPARE(printer.frames.first()[15], char(0x11));
        QVERIFY(printer.frames.size() >= framesOfJob);
    }

    // Busy with a frame while more of the job waits: the job stops and is reported as not
    // sent. A job whose last frame leaves the printer busy was sent whole.
    void BusyAfterAPiece() {
        FakePrinter printer;
        printer.busyAfterData = true;
        QVERIFY(printer.Listen());
        LanSession lan;
        printer.frames.clear();
        lan.t.session.SendCommand(QString(2400, QLatin1Char('A')));
        QVERIFY(lan.t.state.LinkError);
        QCOMPARE(lan.t.ui.Texts(), QStringList{"Send Error: LAN Port is busy or Error."});
        QStringList codes;
        for (const QByteArray& frame : printer.frames) {
            codes << QString::number(quint8(frame[15]), 16);
        }
        // The end frame waits for the printer too, and it stayed busy.
        QCOMPARE(codes, (QStringList{"11", "10"}));

        lan.t.ui.ClearMessages();
        lan.t.state.LinkError = false;
        printer.frames.clear();
        lan.t.session.SendCommand(QString(2000, QLatin1Char('B')));
        QVERIFY(!lan.t.state.LinkError);
        QVERIFY(lan.t.ui.Texts().isEmpty());
    }

    void NoPrinterChosen() {
        LanSession lan(false);
        lan.t.state.LinkError = false;
        lan.t.session.SendCommand(QStringLiteral("1B40"));
        QCOMPARE(lan.t.ui.Texts(),
                 QStringList{QStringLiteral("No LAN Printer: LAN Printer is not selected.")});
    }

    void PrinterNotThere() {
        LanSession lan(false);
        lan.Choose({127, 0, 0, 4}, 4);
        QVERIFY(lan.t.state.LinkError);
        QVERIFY(!lan.t.state.LanSendReady);
        QVERIFY(lan.t.ui.Texts().first().startsWith(QStringLiteral("LAN Error!:  ")));
        lan.t.ui.ClearMessages();
        lan.t.state.LinkError = false;
        lan.t.session.SendCommand(QStringLiteral("1B40"));
        QVERIFY(lan.t.state.LinkError);
        QVERIFY(lan.t.ui.Texts().contains(QStringLiteral("Print Data: LAN Port is closing.")));
    }

    // The receive connection refused while the send connection stands: said once under its
    // own title, without the printer's place, while the LAN line says so.
    void ReceivePortRefused() {
        FakePrinter printer;
        QVERIFY(printer.Listen(false));
        LanSession lan;
        QStringList lines;
        QObject::connect(&lan.t.session.links.Panel(), &LinkPanel::Changed, [&] {
            const QString& line = lan.Panel().message;
            if (lines.isEmpty() || lines.last() != line) {
                lines << line;
            }
        });
        lan.t.ui.ClearMessages();
        lan.t.state.LinkError = false;
        lan.t.session.SendCommand(QStringLiteral("1B40"));
        lan.t.clock.WaitMs(1000);
        QCOMPARE(lan.t.ui.Texts(),
                 QStringList{QStringLiteral("LAN Receive Port Error!:  0  Connection refused")});
        QVERIFY(lines.contains(QStringLiteral("LAN Receive Port ERROR!")));
        QVERIFY(lines.last().isEmpty());
        QCOMPARE(lan.Panel().receiveConnect, Lamp::Red);
        // The job failed: nothing after it may report success.
        QVERIFY(lan.t.state.LinkError);
    }

    // "Get Switches" with the model check on a printer that cannot be reached is one
    // operation, whether the user goes on after the model check's question or not: one
    // connection wait, each box once.
    void GetSwitchesOnUnreachablePrinter_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("said");
        QTest::addColumn<bool>("goOn");  // the answer to "Continue the setting?"
        const QString refused =
            QStringLiteral("LAN Error!:  0  Connection refused (127.0.0.4 port 5051)");
        const QString dropped = QStringLiteral(
            "LAN Error!:  5  No answer from the printer at 127.0.0.5 port 5051 within 7 seconds");
        QTest::addRow("refuses, stopped") << "127.0.0.4" << refused << false;
        QTest::addRow("refuses, gone on") << "127.0.0.4" << refused << true;
        QTest::addRow("drops, stopped") << "127.0.0.5" << dropped << false;
        QTest::addRow("drops, gone on") << "127.0.0.5" << dropped << true;
    }
    void GetSwitchesOnUnreachablePrinter() {
        QFETCH(QString, address);
        QFETCH(QString, said);
        QFETCH(bool, goOn);
        const DroppingPrinter dropping("127.0.0.5");
        QVERIFY(dropping.ok);
        LanSession lan(false);
        const quint32 ip = QHostAddress(address).toIPv4Address();
        lan.Choose({quint8(ip >> 24), quint8(ip >> 16), quint8(ip >> 8), quint8(ip)}, 4);
        lan.t.ui.ClearMessages();
        MemorySwitchEditor editor;
        MemorySwitchOperations memsw(lan.t.session, editor);
        lan.t.state.ModelCheck = true;
        lan.t.ui.Answer(goOn ? MsgAnswer::Yes : MsgAnswer::No);
        const qint64 start = lan.t.clock.NowMs();
        memsw.GetMemorySwitches();
        QVERIFY2(lan.t.clock.NowMs() - start < 12000, "one connection wait of 7 s");
        const QStringList texts = lan.t.ui.Texts();
        QCOMPARE(texts.count(said), 1);
        QCOMPARE(texts.count(QStringLiteral("Print Data: LAN Port is closing.")), 1);
        QCOMPARE(texts.filter(QStringLiteral("Continue the setting?")).size(), 1);
        QCOMPARE(
            texts.count(QStringLiteral("Memory Switches: Receiving of the MemSW data failed.")),
            goOn ? 1 : 0);
        QCOMPARE(texts.size(), goOn ? 4 : 3);
        QVERIFY(!ConnectPending());
    }

    // A printer that cannot be reached: none chosen, one that refuses, one that drops the
    // connection request. "List" waits for it once and names it; an operation says so once
    // however often it sends (a model check, then the registration), fails, and leaves no
    // request pending that could speak up minutes later.
    void UnreachablePrinter_data() {
        QTest::addColumn<QString>("address");  // empty: none chosen
        QTest::addColumn<QString>("said");     // the error box of "List" and of an operation
        QTest::addColumn<QStringList>("operation");
        const QString closing = QStringLiteral("Print Data: LAN Port is closing.");
        QTest::addRow("not chosen") << QString() << QString()
                                    << QStringList{"No LAN Printer: LAN Printer is not selected."};
        const QString refused =
            QStringLiteral("LAN Error!:  0  Connection refused (127.0.0.4 port 5051)");
        QTest::addRow("refuses") << "127.0.0.4" << refused << QStringList{refused, closing};
        const QString dropped = QStringLiteral(
            "LAN Error!:  5  No answer from the printer at 127.0.0.5 port 5051 within 7 seconds");
        QTest::addRow("drops") << "127.0.0.5" << dropped << QStringList{dropped, closing};
    }
    void UnreachablePrinter() {
        QFETCH(QString, address);
        QFETCH(QString, said);
        QFETCH(QStringList, operation);
        const DroppingPrinter dropping("127.0.0.5");
        QVERIFY(dropping.ok);
        LanSession lan(false);
        VirtualClock& clock = lan.t.clock;
        if (!address.isEmpty()) {
            const qint64 start = clock.NowMs();
            const quint32 ip = QHostAddress(address).toIPv4Address();
            lan.Choose({quint8(ip >> 24), quint8(ip >> 16), quint8(ip >> 8), quint8(ip)}, 4);
            QVERIFY2(clock.NowMs() - start < 12000, "one connection wait of 7 s");
            QCOMPARE(lan.t.ui.Texts(), QStringList{said});
            QVERIFY(!ConnectPending());
            lan.t.ui.ClearMessages();
        }
        const qint64 start = clock.NowMs();
        lan.t.session.BeginBusy();
        for (int i = 0; i < 3; ++i) {
            lan.t.state.LinkError = false;
            lan.t.session.SendCommand(QStringLiteral("1B40"));
            QVERIFY(lan.t.state.LinkError);
        }
        lan.t.session.EndBusy();
        QVERIFY(clock.NowMs() - start < 12000);
        QCOMPARE(lan.t.ui.Texts(), operation);
        QVERIFY(!ConnectPending());
        // The next operation says it again.
        lan.t.ui.ClearMessages();
        lan.t.state.LinkError = false;
        lan.t.session.SendCommand(QStringLiteral("1B40"));
        QCOMPARE(lan.t.ui.Texts(), operation);
    }

    void ScannerData() {
        FakePrinter printer;
        QVERIFY(printer.Listen());
        LanSession lan;
        lan.t.state.ManagementMode = true;
        // The scanner port listens where the printer reached us from.
        const QHostAddress host = printer.Peer();
        const auto deliver = [&](const char* from, const QByteArray& bytes) {
            QTcpSocket socket;
            socket.bind(QHostAddress(QString::fromLatin1(from)));
            socket.connectToHost(host, 5054);
            lan.t.clock.WaitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; },
                                  2000, 10);
            socket.write(bytes);
            socket.flush();
            lan.t.clock.WaitMs(100);
        };
        deliver("127.0.0.3", lanframe::DataFrame(0xC0, Bytes("4142")));
        QCOMPARE(lan.t.ui.Texts(), QStringList());
        QCOMPARE(lan.t.session.received.Lines(),
                 QStringList{QStringLiteral("SCAN:  refused 127.0.0.3")});
        deliver("127.0.0.2", lanframe::DataFrame(0xC0, Bytes("41420D")));
        QCOMPARE(lan.t.session.received.Lines().last(), QStringLiteral("SCAN:  41420D  (AB[0D])"));
        QCOMPARE(lan.t.ui.Texts(),
                 QStringList{QStringLiteral(
                     "Scanner Data Receive: Scanner data received.\r\nData= AB[0D]")});
    }

    void SearchGrid() {
        TestSession t;
        t.state.HostIpAddress = {192, 168, 0, 50, 0};
        FakeChannel channel;
        LanSearch search(t.session, channel);
        search.Load();
        QVERIFY(channel.opened);
        QVERIFY(t.state.Cancelled);
        LanPrinterInfo conflicted = Printer("Setup", 7, 0);
        conflicted.WireAddress = {192, 168, 0, 50};  // the computer's own address
        LanPrinterInfo renamed = Printer("Counter renamed", 1);
        renamed.WirelessAddress = {10, 0, 0, 1};
        channel.waiting = {discovery::BuildAnswer(Printer("Counter", 1)),
                           discovery::SearchRequest(),  // the tool's own request coming back
                           discovery::BuildAnswer(Printer("Quiet", 9, 0)),
                           discovery::BuildAnswer(conflicted),
                           discovery::BuildAnswer(Printer("Short", 8)).first(100),
                           discovery::BuildAnswer(renamed)};
        search.Search();
        QCOMPARE(channel.sent.first(), discovery::SearchRequest());
        // One acknowledgement per answer read, with its MAC address.
        QCOMPARE(channel.sent.size(), 5);
        QCOMPARE(channel.sent[1], discovery::AnswerAck({0, 0x11, 0x62, 0, 0, 1}));
        QCOMPARE(search.Malformed(), 1);
        QVERIFY(t.session.received.Lines().isEmpty());  // listed only in management mode
        const auto& rows = search.Rows();
        QCOMPARE(rows.size(), std::size_t(4));  // header and three printers: one MAC, one row
        const auto cells = [&rows](std::size_t r) {
            return QStringList(rows[r].cells.begin(), rows[r].cells.end());
        };
        QCOMPARE(cells(1), (QStringList{"1", "Counter renamed", " 192. 168. 0. 1", " 10. 0. 0. 1",
                                        "00-11-62-00-00-01", "Operation", "0", "0"}));
        QCOMPARE(rows[1].colour, LanSearch::Colour::LightCyan);
        QCOMPARE(cells(2).mid(5), (QStringList{"Set", "1", "0"}));
        QCOMPARE(rows[2].colour, LanSearch::Colour::Window);
        QCOMPARE(cells(3).mid(5), (QStringList{"Set", "1", "1"}));
        QCOMPARE(rows[3].colour, LanSearch::Colour::LightRed);
        QVERIFY(!search.Searching());

        // Setting-mode rows cannot be chosen; an operation-mode row can, until a new answer.
        search.Click(3);
        QVERIFY(!search.SelectEnabled());
        QCOMPARE(rows[3].colour, LanSearch::Colour::LightRed);
        search.Click(1);
        QVERIFY(search.SelectEnabled());
        QCOMPARE(rows[1].colour, LanSearch::Colour::Selected);
        channel.waiting = {discovery::BuildAnswer(Printer("Late", 4))};
        t.clock.WaitMs(100);
        QCOMPARE(search.Rows().size(), std::size_t(5));
        QVERIFY(!search.SelectEnabled());
        search.Click(1);  // the same row again does nothing
        QVERIFY(!search.SelectEnabled());
        search.Click(4);
        QVERIFY(search.SelectEnabled());

        // Ports: rejected with the message and nothing stored, then accepted.
        QVERIFY(!search.Select("5051", "5051", "5054"));
        QCOMPARE(t.ui.Texts(), QStringList{"Port Number: Port Numbers are not correct."});
        QVERIFY(t.state.Cancelled);
        QVERIFY(search.Select("0080", "5052", "5054"));
        QVERIFY(!t.state.Cancelled);
        QCOMPARE(t.state.SelectedLanPrinter.Name, QStringLiteral("Late"));
        QCOMPARE(t.state.LANSendPortNumber, quint16(80));
        QVERIFY(!search.TimerActive());
        search.Unload();
        QVERIFY(!channel.opened);
    }

    // The dialog's grid: the management columns hidden outside management mode, the stored
    // ports shown with four digits, the answers with their colours, every text whole; a port
    // text without a number refused.
    void DialogShowsTheSearch() {
        for (const bool management : {false, true}) {
            TestSession t;
            t.state.ManagementMode = management;
            t.state.Language = management;  // Japanese captions in the second round
            t.state.LANSendPortNumber = 80;
            FakeChannel channel;
            channel.waiting = {discovery::BuildAnswer(Printer("Counter", 1)),
                               discovery::BuildAnswer(Printer("Setup", 2, 0))};
            DlgLAN dialog(t.session, channel);
            dialog.show();
            t.clock.WaitMs(300);
            auto* grid = dialog.findChild<QTableWidget*>(QStringLiteral("MSFlexGrid"));
            QVERIFY(grid != nullptr);
            QCOMPARE(grid->columnCount(), 8);
            QCOMPARE(grid->isColumnHidden(6), !management);
            QCOMPARE(grid->isColumnHidden(7), !management);
            QCOMPARE(grid->columnWidth(1), 3500 / 15);
            QCOMPARE(grid->rowCount(), 3);
            QCOMPARE(grid->item(1, 1)->text(), QStringLiteral("Counter"));
            QCOMPARE(grid->item(1, 1)->background().color(), QColor(0xC0, 0xFF, 0xFF));
            const auto* view = static_cast<const QAbstractItemView*>(grid);
            for (int c = 0; c < 8; ++c) {
                if (!grid->isColumnHidden(c)) {
                    QVERIFY2(grid->columnWidth(c) >= view->sizeHintForColumn(c),
                             qPrintable(grid->item(0, c)->text()));
                }
            }
            QCOMPARE(dialog.findChild<QLineEdit*>(QStringLiteral("TxtPort(1)"))->text(),
                     QStringLiteral("0080"));
            auto* select = dialog.findChild<QPushButton*>(QStringLiteral("CmdLANSet"));
            QVERIFY(!select->isEnabled());
            dialog.Search().Click(1);
            QVERIFY(select->isEnabled());
            dialog.findChild<QLineEdit*>(QStringLiteral("TxtPort(2)"))
                ->setText(QStringLiteral("abcd"));
            select->click();
            QCOMPARE(t.ui.Texts().size(), 1);
            QVERIFY(t.ui.Texts()[0].startsWith(QStringLiteral("Port Number: ")));
            QVERIFY(dialog.isVisible());
            QVERIFY(t.state.Cancelled);
            dialog.findChild<QPushButton*>(QStringLiteral("CmdLANCancel"))->click();
            QVERIFY(t.state.Cancelled);
            QVERIFY(!channel.opened);
        }
    }

    // A new search starts from an empty grid and table, also when a tick of the answer timer
    // falls into the events it lets run: no row of the previous search comes back, for
    // "Select" to fail on.
    void NewSearchStartsEmpty() {
        TestSession t;
        FakeChannel channel;
        channel.waiting = {discovery::BuildAnswer(Printer("Counter", 1))};
        DlgLAN dialog(t.session, channel);
        dialog.show();
        t.clock.WaitMs(300);
        auto* grid = dialog.findChild<QTableWidget*>(QStringLiteral("MSFlexGrid"));
        QCOMPARE(grid->rowCount(), 2);
        QMetaObject::invokeMethod(
            &dialog, [&t] { t.clock.WaitMs(100); }, Qt::QueuedConnection);
        dialog.findChild<QPushButton*>(QStringLiteral("CmdLANSearch"))->click();
        QCOMPARE(grid->rowCount(), 1);
        QVERIFY(dialog.Search().Found().empty());
        dialog.Search().Click(1);
        QVERIFY(!dialog.findChild<QPushButton*>(QStringLiteral("CmdLANSet"))->isEnabled());
    }

    // Without the library the dialog says so instead of failing.
    void DialogWithoutTheLibrary() {
        TestSession t;
        QTemporaryDir empty;
        McastLinkLibrary library(empty.path());
        DlgLAN dialog(t.session, library);
        dialog.show();
        t.clock.WaitMs(300);
        auto* problem = dialog.findChild<QLabel*>(QStringLiteral("LblLANProblem"));
        QVERIFY(problem->isVisibleTo(&dialog));
        QVERIFY(problem->text().startsWith(
            QStringLiteral("The LAN search library could not be loaded")));
        QCOMPARE(dialog.findChild<QTableWidget*>(QStringLiteral("MSFlexGrid"))->rowCount(), 1);
        dialog.close();
        QVERIFY(t.state.Cancelled);
    }

    void ConflictRule() {
        TestSession t;
        FakeChannel channel;
        LanSearch search(t.session, channel);
        search.Load();
        LanPrinterInfo a = Printer("A", 1);
        a.OtherAddress = {192, 168, 0, 9};
        LanPrinterInfo b = Printer("B", 9, 0);  // wired address = A's other address
        t.state.ManagementMode = true;
        channel.waiting = {discovery::BuildAnswer(a).first(145)};
        search.Tick();
        QCOMPARE(t.session.received.Lines(), QStringList{"LAN:  malformed answer len=145"});
        QCOMPARE(search.Rows().size(), std::size_t(1));
        LanPrinterInfo zero = Printer("Z", 5, 0);
        zero.WireAddress = {};
        channel.waiting = {discovery::BuildAnswer(a), discovery::BuildAnswer(b),
                           discovery::BuildAnswer(zero)};
        search.Search();
        QVERIFY(search.AddressConflict({192, 168, 0, 9}, b.Mac));
        QVERIFY(!search.AddressConflict(a.WireAddress, a.Mac));  // its own addresses
        QVERIFY(!search.AddressConflict({}, b.Mac));             // 0.0.0.0 never
        QCOMPARE(search.Rows()[2].cells[7], QStringLiteral("1"));
        QCOMPARE(search.Rows()[3].cells[7], QStringLiteral("0"));
        // Operation mode is never marked.
        QCOMPARE(search.Rows()[1].cells[7], QStringLiteral("0"));
    }

    // The search's datagrams.
    void SearchDatagrams() {
        QCOMPARE(discovery::SearchRequest(), Bytes("0102FFFFFFFFFFFF"));
        QCOMPARE(discovery::AnswerAck({0, 0x11, 0x62, 1, 2, 3}), Bytes("02001162010203"
                                                                       "02"));
        LanPrinterInfo printer;
        printer.Name = QStringLiteral("Kitchen 2");
        printer.Mac = {0, 0x11, 0x62, 9, 8, 7};
        printer.Mode = 1;
        printer.LanInUse = 8;
        printer.WireAddress = {192, 168, 0, 10};
        printer.WirelessAddress = {10, 1, 2, 3};
        printer.OtherAddress = {1, 2, 3, 4};
        printer.Value78 = 0x1234;
        const QByteArray answer = discovery::BuildAnswer(printer);
        QCOMPARE(answer.size(), 146);
        const auto parsed = discovery::ParseAnswer(answer);
        QVERIFY(parsed.has_value());
        QCOMPARE(parsed->Name, printer.Name);
        QCOMPARE(parsed->Mac, printer.Mac);
        QCOMPARE(parsed->WirelessAddress, printer.WirelessAddress);
        QCOMPARE(parsed->OtherAddress, printer.OtherAddress);
        QCOMPARE(parsed->Value78, quint16(0x1234));
        // Too short to hold its fields, or not an answer: ignored.
        QVERIFY(!discovery::ParseAnswer(answer.first(145)).has_value());
        QVERIFY(!discovery::ParseAnswer(discovery::SearchRequest()).has_value());
        QByteArray request = answer;
        request[0] = 0x01;
        QVERIFY(!discovery::ParseAnswer(request).has_value());
        QCOMPARE(discovery::GridAddress({192, 168, 0, 10}), QStringLiteral(" 192. 168. 0. 10"));
        QCOMPARE(discovery::MacText(printer.Mac), QStringLiteral("00-11-62-09-08-07"));
    }

    void PortTexts_data() {
        QTest::addColumn<QStringList>("ports");
        QTest::addColumn<bool>("valid");
        QTest::addRow("defaults") << QStringList{"5051", "5052", "5054"} << true;
        QTest::addRow("two alike") << QStringList{"5051", "5051", "5054"} << false;
        QTest::addRow("three characters") << QStringList{"505", "5052", "5054"} << false;
        QTest::addRow("alike but for case") << QStringList{"50ab", "50AB", "5054"} << false;
        QTest::addRow("five characters") << QStringList{"50510", "5052", "5054"} << false;
        QTest::addRow("no number") << QStringList{"5051", "5052", "abcd"} << false;
        QTest::addRow("port 0") << QStringList{"0000", "5052", "5054"} << false;
        QTest::addRow("one port twice") << QStringList{"0080", "80ab", "5054"} << false;
        QTest::addRow("leading number") << QStringList{"12ab", "5052", "5054"} << true;
    }
    void PortTexts() {
        QFETCH(QStringList, ports);
        QFETCH(bool, valid);
        QCOMPARE(discovery::PortTextsValid(ports[0], ports[1], ports[2]), valid);
    }

    void PortShownAndRead() {
        QCOMPARE(discovery::PortText(80), QStringLiteral("0080"));
        QCOMPARE(discovery::PortText(5051), QStringLiteral("5051"));
        QCOMPARE(discovery::PortValue(QStringLiteral("0080")), quint16(80));
        QCOMPARE(discovery::PortValue(QStringLiteral("12ab")), quint16(12));
        QCOMPARE(discovery::PortValue(QStringLiteral("ab12")), quint16(0));
    }
};

QTEST_MAIN(TestLan)
#include "tst_lan.moc"

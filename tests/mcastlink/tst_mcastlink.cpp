// The multicast library on a real socket, inside a network namespace of its own (see
// tests/netns.sh): loop-back delivers every datagram sent to the group back to this process.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QTest>
#include <array>

#include "harness/IsolatedNetwork.h"
#include "mcastlink.h"

namespace {

// Checks the multicast library's return codes and the bytes it sends and receives, against plain
// sockets that share its group and port. GroupListener shows what the library puts on the wire,
// and SendRaw feeds it datagrams of any shape. The library is called without a handle, so init()
// and cleanup() open and close it around each test. Loop-back returns the library's own datagrams
// too, so whatever a test sends also waits in the library's own queue.
constexpr quint16 kPort = 5050;

// A second, plain socket in the group, to see the datagrams exactly as they travel.
class GroupListener {
public:
    GroupListener() {
        m_fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        // Must be set before bind(), because the library's socket, opened in init(), already uses
        // this port.
        const int on = 1;
        ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_port = htons(kPort);
        ::bind(m_fd, reinterpret_cast<const sockaddr*>(&local), sizeof local);
        ip_mreq membership{};
        ::inet_pton(AF_INET, "224.3.0.1", &membership.imr_multiaddr);
        ::setsockopt(m_fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof membership);
        // Bounds Next() to two seconds, so a datagram that never comes fails the comparison
        // instead of hanging the run.
        timeval wait{2, 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    }
    ~GroupListener() { ::close(m_fd); }
    GroupListener(const GroupListener&) = delete;
    GroupListener& operator=(const GroupListener&) = delete;

    QByteArray Next() const {
        std::array<char, 4096> buffer{};
        const ssize_t n = ::recv(m_fd, buffer.data(), buffer.size(), 0);
        return n < 0 ? QByteArray("<none>") : QByteArray(buffer.data(), n);
    }

private:
    int m_fd = -1;
};

// Sends raw datagrams to the group from a socket of its own.
void SendRaw(const QByteArray& payload) {
    // Sending to a group needs no membership, so this socket never joins.
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in group{};
    group.sin_family = AF_INET;
    group.sin_port = htons(kPort);
    ::inet_pton(AF_INET, "224.3.0.1", &group.sin_addr);
    ::sendto(fd, payload.constData(), std::size_t(payload.size()), 0,
             reinterpret_cast<const sockaddr*>(&group), sizeof group);
    ::close(fd);
}

// MC_Recv / MC_RecvCustom once a datagram has had time to arrive.
template <typename F>
int ReceiveSoon(F receive, char* buffer) {
    // Up to 200 tries 5 ms apart, about a second in all. An error (-1) also ends the wait, since
    // only 0 means try again.
    for (int i = 0; i < 200; ++i) {
        const int n = receive(buffer);
        if (n != 0) {
            return n;
        }
        QTest::qWait(5);
    }
    return 0;
}

// 15 bytes without a terminator; the sizes below count on it, such as 2033 + 15 = 2048.
const QByteArray kSignature("Kitchen Printer");

}  // namespace

class TestMcastLink : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A skip here skips every test of the class.
    void initTestCase() {
        if (!InIsolatedNetwork()) {
            QSKIP(
                "multicast only inside an isolated network namespace: run through tests/netns.sh");
        }
    }
    void init() { QCOMPARE(MC_Open(), 0); }
    // The result goes unchecked: a test that fails after its own MC_Close() arrives here with the
    // link already closed.
    void cleanup() { MC_Close(); }

    void OpenRefusesAnAddressThatIsNotIPv4() {
        // init() has opened the link, so it is closed first to start each attempt from a closed
        // state.
        MC_Close();
        for (const char* address : {"224.3.0", "localhost", "", "224.3.0.1.5", "::1"}) {
            QCOMPARE(MC_OpenCustom(address, kPort), -1);
        }
        QCOMPARE(MC_OpenCustom(nullptr, kPort), -1);
        QCOMPARE(MC_OpenCustom("224.3.0.1", kPort), 0);
    }

    void SendPutsTheSignatureInFront() {
        GroupListener listener;
        const QByteArray data("\x01\x02\xFF\xFF\xFF\xFF\xFF\xFF", 8);
        QCOMPARE(MC_Send(data.constData(), 8), 0);
        const QByteArray wire = listener.Next();
        QCOMPARE(wire.size(), 23);
        QCOMPARE(wire, kSignature + data);
        // Only the low 16 bits of the length count, and at most 2033 bytes are taken.
        const QByteArray big(3000, 'x');
        // 0x10000 + 5 is 65541, whose low 16 bits are 5, so five bytes follow the signature.
        QCOMPARE(MC_Send(big.constData(), 0x10000 + 5), 0);
        QCOMPARE(listener.Next(), kSignature + big.left(5));
        QCOMPARE(MC_Send(big.constData(), 3000), 0);
        QCOMPARE(listener.Next(), kSignature + big.left(2033));
        QCOMPARE(MC_SendCustom("abc", 3), 0);
        QCOMPARE(listener.Next(), QByteArray("abc"));
    }

    void NothingWaitingGivesZeroAtOnce() {
        std::array<char, 2048> buffer{};
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(MC_Recv(buffer.data()), 0);
        QCOMPARE(MC_RecvCustom(buffer.data()), 0);
        // The limit covers both calls together, so neither may wait for data.
        QVERIFY(timer.elapsed() < 100);
    }

    void OwnDatagramsComeBack() {
        std::array<char, 2048> buffer{};
        QCOMPARE(MC_Send_VB("\x01\x02", 2), 0);
        QCOMPARE(ReceiveSoon(MC_Recv_VB, buffer.data()), 2);
        QCOMPARE(QByteArray(buffer.data(), 2), QByteArray("\x01\x02"));
    }

    // What each receive function makes of datagrams of every shape.
    void ReceiveTakesEachDatagramOffTheQueue_data() {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("recv");             // MC_Recv's result
        QTest::addColumn<QByteArray>("recvData");  // what it copied
        QTest::addColumn<int>("custom");           // MC_RecvCustom's result
        // The literal is split after \x82 because a, b and c are hex digits and would be read into
        // the escape. 15 + 4 bytes make the 19 of MC_RecvCustom.
        QTest::addRow("answer") << kSignature +
                                       "\x82"
                                       "abc"
                                << 4
                                << QByteArray(
                                       "\x82"
                                       "abc")
                                << 19;
        QTest::addRow("signature only") << kSignature << 0 << QByteArray() << 15;
        QTest::addRow("one letter's case")
            << QByteArray("kitchen Printer\x82") << 0 << QByteArray() << 16;
        QTest::addRow("shorter than the signature")
            << QByteArray("Kitchen") << 0 << QByteArray() << 7;
        // Here 0 looks the same as an empty queue; only the marker read next proves that the
        // datagram was taken.
        QTest::addRow("empty") << QByteArray() << 0 << QByteArray() << 0;
        QTest::addRow("largest") << kSignature + QByteArray(2033, '\x82') << 2033
                                 << QByteArray(2033, '\x82') << 2048;
    }
    void ReceiveTakesEachDatagramOffTheQueue() {
        QFETCH(QByteArray, payload);
        QFETCH(int, recv);
        QFETCH(QByteArray, recvData);
        QFETCH(int, custom);
        // An answer behind it must still get through: the datagram under test never blocks the
        // queue, and a short one is never measured against the longer one before it.
        const QByteArray marker = kSignature + "\x82 after";
        std::array<char, 2048> buffer{};
        // Reading uses the datagrams up, so all three are sent again for the second receive
        // function.
        for (const bool whole : {false, true}) {
            SendRaw(kSignature + QByteArray(40, 'P'));  // leaves its bytes in any kept buffer
            QTest::qWait(20);
            SendRaw(payload);
            SendRaw(marker);
            QTest::qWait(20);
            buffer.fill('\0');
            const int first = whole ? MC_RecvCustom(buffer.data()) : MC_Recv(buffer.data());
            // 15 + 40 = 55 bytes with the signature, 40 without it.
            QCOMPARE(first, whole ? 55 : 40);
            buffer.fill('\0');
            const int n = whole ? MC_RecvCustom(buffer.data()) : MC_Recv(buffer.data());
            QCOMPARE(n, whole ? custom : recv);
            QCOMPARE(QByteArray(buffer.data(), n), whole ? payload : recvData);
            const int next = whole ? MC_RecvCustom(buffer.data()) : MC_Recv(buffer.data());
            // The marker is 15 + 7 = 22 bytes whole, 7 without its signature.
            QCOMPARE(next, whole ? int(marker.size()) : int(marker.size()) - 15);
            QCOMPARE(MC_RecvCustom(buffer.data()), 0);
        }
    }

    void OversizedDatagramIsCutToTheBuffer() {
        std::array<char, 4096> buffer{};
        SendRaw(kSignature + QByteArray(3000, 'z'));
        QCOMPARE(ReceiveSoon(MC_Recv, buffer.data()), 2033);
        // The buffer is larger than the 2033 bytes expected, so one byte too many would show here
        // as a 'z'.
        QCOMPARE(buffer[2033], '\0');
    }

    void CloseTwiceReportsTheSecond() {
        QCOMPARE(MC_Close(), 0);
        QCOMPARE(MC_Close(), -1);
        std::array<char, 2048> buffer{};
        QCOMPARE(MC_Send("x", 1), -1);
        QCOMPARE(MC_Recv(buffer.data()), -1);
        // A second close must not keep the link from opening again; cleanup() then closes it.
        QCOMPARE(MC_Open(), 0);
    }
};

QTEST_GUILESS_MAIN(TestMcastLink)
#include "tst_mcastlink.moc"

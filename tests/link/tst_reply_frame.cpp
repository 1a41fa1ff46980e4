// Reply frames: when the bytes received since a request are one whole reply of the request's
// form, when more is to come, and when they are not its reply.
#include <QtTest>

#include "link/ReplyFrame.h"

// Checks how received bytes are judged against the form of an expected reply. A table gives frames
// and bytes in hex, and match() runs once per row, expecting Incomplete, Complete or Mismatch from
// MatchFrame. Two further tests cover CompleteFrameLength, which measures a reply at the front of
// a longer input, and LongestBytes, the upper bound of a frame. The frames shared by the tests are
// constants, and Times and Then build longer ones out of them.
Q_DECLARE_METATYPE(FrameMatch)

namespace {

// The sizes count every byte of a reply, header and closing 00 included: 5F 31 32 33 34 35 36 00
// just fits the 8 given here.
const ReplyFrame kText = ReplyFrame::Terminated(QByteArray("\x5F"), 8);
const ReplyFrame kDip = ReplyFrame::Fixed(QByteArray("\x5F"), 3);
const ReplyFrame kSwitches = ReplyFrame::Fixed(QByteArray("\x37\x21"), 4).Times(2);

}  // namespace

class TestReplyFrame : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void match_data();
    void match();
    void wholeReplyAtTheFront();
    void longestBytes();
};

void TestReplyFrame::match_data() {
    QTest::addColumn<ReplyFrame>("frame");
    QTest::addColumn<QByteArray>("hex");
    QTest::addColumn<FrameMatch>("match");
    using M = FrameMatch;
    QTest::newRow("byte: none yet") << ReplyFrame::AnyByte() << QByteArray() << M::Incomplete;
    QTest::newRow("byte: one") << ReplyFrame::AnyByte() << QByteArray("35") << M::Complete;
    // MatchFrame judges all the bytes it gets, so a surplus byte turns a whole reply into a
    // mismatch.
    QTest::newRow("byte: two") << ReplyFrame::AnyByte() << QByteArray("3502") << M::Mismatch;
    QTest::newRow("text: header only") << kText << QByteArray("5F") << M::Incomplete;
    QTest::newRow("text: unterminated") << kText << QByteArray("5F3132") << M::Incomplete;
    QTest::newRow("text: whole") << kText << QByteArray("5F313200") << M::Complete;
    QTest::newRow("text: empty") << kText << QByteArray("5F00") << M::Complete;
    QTest::newRow("text: another header") << kText << QByteArray("35") << M::Mismatch;
    QTest::newRow("text: two texts") << kText << QByteArray("5F31005F3200") << M::Mismatch;
    // Eight bytes with no 00 among them: a ninth would pass the limit, so waiting for more is
    // pointless.
    QTest::newRow("text: longer than the longest")
        << kText << QByteArray("5F31323334353637") << M::Mismatch;
    QTest::newRow("text: the longest") << kText
                                       << QByteArray(
                                              "5F313233343536"
                                              "00")
                                       << M::Complete;
    QTest::newRow("fixed: short") << kDip << QByteArray("5F5A") << M::Incomplete;
    QTest::newRow("fixed: whole") << kDip << QByteArray("5F5A00") << M::Complete;
    QTest::newRow("fixed: not ended by 00") << kDip << QByteArray("5F5A01") << M::Mismatch;
    QTest::newRow("fixed: a text in its place") << kDip << QByteArray("5F313200") << M::Mismatch;
    QTest::newRow("two: first whole") << kSwitches << QByteArray("37213000") << M::Incomplete;
    QTest::newRow("two: the second begun")
        << kSwitches << QByteArray("3721300037") << M::Incomplete;
    // The second reply is checked as its bytes come: 22 in place of 21 is refused before all four
    // are there.
    QTest::newRow("two: second of another kind")
        << kSwitches << QByteArray("372130003722") << M::Mismatch;
    QTest::newRow("two: whole") << kSwitches << QByteArray("3721300037213100") << M::Complete;
    // The two length bytes come high byte first and count themselves, so 0005 announces three more
    // bytes and 0002 none.
    const ReplyFrame id = ReplyFrame::LengthPrefixed(8);
    QTest::newRow("length: none yet") << id << QByteArray() << M::Incomplete;
    QTest::newRow("length: half the length") << id << QByteArray("00") << M::Incomplete;
    QTest::newRow("length: short of it") << id << QByteArray("00054142") << M::Incomplete;
    QTest::newRow("length: whole") << id << QByteArray("0005414243") << M::Complete;
    QTest::newRow("length: only itself") << id << QByteArray("0002") << M::Complete;
    QTest::newRow("length: beyond it") << id << QByteArray("000541424344") << M::Mismatch;
    QTest::newRow("length: below itself") << id << QByteArray("0001414243") << M::Mismatch;
    // The length alone decides: 9 exceeds 8, so no further bytes are waited for.
    QTest::newRow("length: beyond the longest") << id << QByteArray("0009") << M::Mismatch;
    // Read as a length, 5F31 is 24369, far above 8.
    QTest::newRow("length: a text in its place") << id << QByteArray("5F313200") << M::Mismatch;
}

void TestReplyFrame::match() {
    QFETCH(ReplyFrame, frame);
    QFETCH(QByteArray, hex);
    QFETCH(FrameMatch, match);
    QCOMPARE(MatchFrame(frame, QByteArray::fromHex(hex)), match);
}

// What follows a whole reply is not part of it.
void TestReplyFrame::wholeReplyAtTheFront() {
    QCOMPARE(CompleteFrameLength(kText, QByteArray::fromHex("5F3100353535")), 3);
    // -1 stands for an unfinished reply as well as for a wrong start.
    QCOMPARE(CompleteFrameLength(kText, QByteArray::fromHex("5F31")), -1);
    // The 5F in second place does not count, as a reply must start at the first byte.
    QCOMPARE(CompleteFrameLength(kDip, QByteArray::fromHex("355F00")), -1);
}

void TestReplyFrame::longestBytes() {
    QCOMPARE(kSwitches.LongestBytes(), 8);
    // Frames in sequence add up: 8 for the text and 3 for the fixed reply.
    QCOMPARE(kText.Then(kDip).LongestBytes(), 11);
}

QTEST_GUILESS_MAIN(TestReplyFrame)
#include "tst_reply_frame.moc"

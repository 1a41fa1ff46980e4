#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <vector>

// What the complete reply to a request looks like, so that a link reads until the reply is whole
// and a reply of another form is told apart from it. A request string that asks several things
// expects their replies one after another: its frame is theirs in that order.
struct ReplyPiece {
    enum class Kind {
        AnyByte,     // one byte, whatever its value (the identity numbers)
        Fixed,       // `size` bytes: `head` first, 00h last
        Terminated,  // `head`, then bytes up to the first 00h, at most `size` bytes in all
        // Two bytes of length, big-endian, counting themselves, then the rest: at least the two,
        // at most `size` bytes in all (the IEEE 1284 device ID)
        LengthPrefixed,
    };
    Kind kind = Kind::AnyByte;
    QByteArray head;
    int size = 1;
};

struct ReplyFrame {
    std::vector<ReplyPiece> pieces;

    // The frame of one reply.
    [[nodiscard]] static ReplyFrame AnyByte();
    [[nodiscard]] static ReplyFrame Fixed(QByteArray head, int size);
    [[nodiscard]] static ReplyFrame Terminated(QByteArray head, int longest);
    [[nodiscard]] static ReplyFrame LengthPrefixed(int longest);

    // The replies of `next` after this frame's.
    [[nodiscard]] ReplyFrame Then(const ReplyFrame& next) const;
    // This frame's replies `times` times over.
    [[nodiscard]] ReplyFrame Times(int times) const;

    // The most bytes a reply in this frame takes: what its transfer time is reckoned from.
    [[nodiscard]] int LongestBytes() const;
};

enum class FrameMatch {
    Incomplete,  // what is there fits the frame so far; more is to come
    Complete,    // exactly a whole reply
    Mismatch,    // bytes the frame does not allow, or more bytes than the reply has
};

// How the bytes received since a request stand against its frame.
[[nodiscard]] FrameMatch MatchFrame(const ReplyFrame& frame, QByteArrayView bytes);

// The length of the whole reply of `frame` at the start of `bytes`, or -1 while there is none
// (not all there yet, or not in that form). Whatever follows is not part of it.
[[nodiscard]] qsizetype CompleteFrameLength(const ReplyFrame& frame, QByteArrayView bytes);

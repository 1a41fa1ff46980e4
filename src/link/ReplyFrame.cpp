/*
 * Compares received bytes with the expected form of a reply. PieceEnd() judges one piece and
 * FrameEnd() chains the pieces, each starting where the one before it ended. Their result is an
 * end offset, -1 for "more is needed" or -2 for "does not fit", which MatchFrame() and
 * CompleteFrameLength() turn into their own answers.
 */
#include "link/ReplyFrame.h"

namespace {

// Where a piece starting at `bytes[at]` ends: its end offset, -1 while it is not all there,
// -2 when the bytes do not fit it.
qsizetype PieceEnd(const ReplyPiece& piece, QByteArrayView bytes, qsizetype at) {
    const qsizetype have = bytes.size() - at;
    // Only the part of the head that has arrived is compared, so a wrong reply shows at its first
    // wrong byte.
    const qsizetype headHave = std::min<qsizetype>(have, piece.head.size());
    if (bytes.sliced(at, headHave) != QByteArrayView(piece.head).first(headHave)) {
        return -2;
    }
    switch (piece.kind) {
        case ReplyPiece::Kind::AnyByte:
            return have >= 1 ? at + 1 : -1;
        case ReplyPiece::Kind::Fixed:
            if (have < piece.size) {
                return -1;
            }
            return bytes.at(at + piece.size - 1) == '\0' ? at + piece.size : -2;
        case ReplyPiece::Kind::Terminated: {
            const qsizetype first = at + piece.head.size();
            for (qsizetype i = first; i < bytes.size() && i < at + piece.size; ++i) {
                if (bytes.at(i) == '\0') {
                    return i + 1;
                }
            }
            // With `size` bytes there and no 00h among them, more data cannot help.
            return have >= piece.size ? -2 : -1;
        }
        case ReplyPiece::Kind::LengthPrefixed: {
            if (have < 2) {
                return -1;
            }
            // The casts to quint8 keep bytes from 80h up from turning negative. 01h 2Ch gives 300,
            // which must lie between 2 and `size`.
            const int length = (int(quint8(bytes.at(at))) << 8) | int(quint8(bytes.at(at + 1)));
            if (length < 2 || length > piece.size) {
                return -2;
            }
            return have >= length ? at + length : -1;
        }
    }
    return -2;
}

// The end of the frame's replies in `bytes`: as PieceEnd.
qsizetype FrameEnd(const ReplyFrame& frame, QByteArrayView bytes) {
    qsizetype at = 0;
    // A frame without pieces ends at 0, so it matches only empty input.
    for (const ReplyPiece& piece : frame.pieces) {
        at = PieceEnd(piece, bytes, at);
        if (at < 0) {
            return at;
        }
    }
    return at;
}

}  // namespace

ReplyFrame ReplyFrame::AnyByte() {
    return {{ReplyPiece{ReplyPiece::Kind::AnyByte, {}, 1}}};
}

ReplyFrame ReplyFrame::Fixed(QByteArray head, int size) {
    return {{ReplyPiece{ReplyPiece::Kind::Fixed, std::move(head), size}}};
}

ReplyFrame ReplyFrame::Terminated(QByteArray head, int longest) {
    return {{ReplyPiece{ReplyPiece::Kind::Terminated, std::move(head), longest}}};
}

ReplyFrame ReplyFrame::LengthPrefixed(int longest) {
    return {{ReplyPiece{ReplyPiece::Kind::LengthPrefixed, {}, longest}}};
}

ReplyFrame ReplyFrame::Then(const ReplyFrame& next) const {
    ReplyFrame both = *this;
    both.pieces.insert(both.pieces.end(), next.pieces.begin(), next.pieces.end());
    return both;
}

ReplyFrame ReplyFrame::Times(int times) const {
    ReplyFrame all;
    // Zero or fewer times gives a frame without pieces.
    for (int i = 0; i < times; ++i) {
        all = all.Then(*this);
    }
    return all;
}

int ReplyFrame::LongestBytes() const {
    int bytes = 0;
    for (const ReplyPiece& piece : pieces) {
        bytes += piece.size;
    }
    return bytes;
}

FrameMatch MatchFrame(const ReplyFrame& frame, QByteArrayView bytes) {
    const qsizetype end = FrameEnd(frame, bytes);
    if (end == -1) {
        return FrameMatch::Incomplete;
    }
    // Bytes left over after the last piece make a mismatch here, while CompleteFrameLength()
    // accepts them.
    return end == bytes.size() ? FrameMatch::Complete : FrameMatch::Mismatch;
}

qsizetype CompleteFrameLength(const ReplyFrame& frame, QByteArrayView bytes) {
    const qsizetype end = FrameEnd(frame, bytes);
    return end >= 0 ? end : -1;
}

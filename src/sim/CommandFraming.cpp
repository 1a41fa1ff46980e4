#include "sim/CommandFraming.h"

#include <array>
#include <cstdint>

namespace {

constexpr unsigned char kDle = 0x10;
constexpr unsigned char kEsc = 0x1B;
constexpr unsigned char kFs = 0x1C;
constexpr unsigned char kGs = 0x1D;

// Number of parameter bytes after the two command bytes; kVariable marks commands whose
// length follows from their parameters. Commands not listed take no parameters.
constexpr int kVariable = -1;

struct Entry {
    unsigned char code;
    int params;
};

template <std::size_t N>
constexpr std::array<int, 256> MakeTable(const Entry (&entries)[N]) {
    std::array<int, 256> table{};
    for (const Entry& e : entries) {
        table[e.code] = e.params;
    }
    return table;
}

constexpr Entry kEscEntries[] = {
    {' ', 1}, {'!', 1}, {'$', 2},  {'%', 1}, {'&', kVariable}, {'*', kVariable},
    {'-', 1}, {'3', 1}, {'=', 1},  {'?', 1}, {'D', kVariable}, {'E', 1},
    {'G', 1}, {'J', 1}, {'M', 1},  {'R', 1}, {'T', 1},         {'U', 1},
    {'V', 1}, {'W', 8}, {'\\', 2}, {'a', 1}, {'c', 2},         {'d', 1},
    {'p', 3}, {'r', 1}, {'t', 1},  {'u', 1}, {'{', 1},
};

constexpr Entry kGsEntries[] = {
    {'!', 1},         {'$', 2},         {'(', kVariable}, {'*', kVariable}, {'/', 1},
    {'8', kVariable}, {'B', 1},         {'E', 1},         {'H', 1},         {'I', 1},
    {'L', 2},         {'P', 2},         {'T', 1},         {'V', kVariable}, {'W', 2},
    {'\\', 2},        {'^', 3},         {'a', 1},         {'b', 1},         {'f', 1},
    {'h', 1},         {'k', kVariable}, {'r', 1},         {'v', kVariable}, {'w', 1},
};

constexpr Entry kFsEntries[] = {
    {'!', 1}, {'(', kVariable}, {'-', 1},         {'2', 74}, {'?', 2},         {'C', 1},
    {'S', 2}, {'W', 1},         {'g', kVariable}, {'p', 2},  {'q', kVariable},
};

constexpr std::array<int, 256> kEscTable = MakeTable(kEscEntries);
constexpr std::array<int, 256> kGsTable = MakeTable(kGsEntries);
constexpr std::array<int, 256> kFsTable = MakeTable(kFsEntries);

constexpr CommandExtent Complete(qsizetype length) {
    return {true, length};
}
constexpr CommandExtent Need(qsizetype length) {
    return {false, length};
}

class Reader {
public:
    explicit Reader(QByteArrayView bytes) : m_bytes(bytes) {}
    [[nodiscard]] qsizetype Size() const { return m_bytes.size(); }
    [[nodiscard]] unsigned At(qsizetype i) const { return static_cast<unsigned char>(m_bytes[i]); }
    [[nodiscard]] qsizetype Word(qsizetype i) const { return At(i) + At(i + 1) * 256; }

private:
    QByteArrayView m_bytes;
};

// A list ended by NUL after at most `maxItems` items, starting at `start`.
CommandExtent NulTerminated(const Reader& r, qsizetype start, qsizetype maxItems) {
    for (qsizetype i = start; i < r.Size() && i <= start + maxItems; ++i) {
        if (r.At(i) == 0) {
            return Complete(i + 1);
        }
    }
    if (r.Size() > start + maxItems) {
        return Complete(start + maxItems);
    }
    return Need(r.Size() + 1);
}

// ESC & y c1 c2 [x d1 ... d(y * x)] for each character c1..c2.
CommandExtent UserCharacters(const Reader& r) {
    if (r.Size() < 5) {
        return Need(5);
    }
    const qsizetype y = r.At(2);
    const qsizetype count = r.At(4) >= r.At(3) ? r.At(4) - r.At(3) + 1 : 0;
    qsizetype pos = 5;
    for (qsizetype c = 0; c < count; ++c) {
        if (r.Size() <= pos) {
            return Need(pos + 1);
        }
        pos += 1 + y * r.At(pos);
    }
    return Complete(pos);
}

// FS q n, then n images of xL xH yL yH and x * y * 8 bytes.
CommandExtent NvImages(const Reader& r) {
    if (r.Size() < 3) {
        return Need(3);
    }
    const qsizetype images = r.At(2);
    qsizetype pos = 3;
    for (qsizetype i = 0; i < images; ++i) {
        if (r.Size() < pos + 4) {
            return Need(pos + 4);
        }
        pos += 4 + r.Word(pos) * r.Word(pos + 2) * 8;
    }
    return Complete(pos);
}

CommandExtent Esc(const Reader& r) {
    const unsigned code = r.At(1);
    switch (code) {
        case 'D':
            return NulTerminated(r, 2, 32);
        case '&':
            return UserCharacters(r);
        case '*': {  // ESC * m nL nH: 8-dot columns take one byte each, 24-dot ones three
            if (r.Size() < 5) {
                return Need(5);
            }
            const qsizetype perColumn = r.At(2) >= 32 ? 3 : 1;
            return Complete(5 + r.Word(3) * perColumn);
        }
        default:
            return Complete(2 + kEscTable[code]);
    }
}

CommandExtent Gs(const Reader& r) {
    const unsigned code = r.At(1);
    switch (code) {
        case '(':  // GS ( x pL pH and pL + pH * 256 bytes
            return r.Size() < 5 ? Need(5) : Complete(5 + r.Word(3));
        case '8': {  // GS 8 L p1 p2 p3 p4 and that many bytes
            if (r.Size() < 7) {
                return Need(7);
            }
            const qsizetype length = static_cast<qsizetype>(r.At(3)) | (r.At(4) << 8) |
                                     (static_cast<qsizetype>(r.At(5)) << 16) |
                                     (static_cast<qsizetype>(r.At(6)) << 24);
            return Complete(7 + length);
        }
        case 'v':  // GS v 0 m xL xH yL yH, raster data x * y bytes
            return r.Size() < 8 ? Need(8) : Complete(8 + r.Word(4) * r.Word(6));
        case '*':  // GS * x y, x * y * 8 bytes
            return r.Size() < 4 ? Need(4) : Complete(4 + r.At(2) * r.At(3) * 8);
        case 'V':  // GS V m, or GS V m n for the feed-and-cut forms
            if (r.Size() < 3) {
                return Need(3);
            }
            return Complete(r.At(2) >= 65 ? 4 : 3);
        case 'k':  // GS k m: NUL-ended data for m up to 6, else a length byte
            if (r.Size() < 3) {
                return Need(3);
            }
            if (r.At(2) <= 6) {
                return NulTerminated(r, 3, 255);
            }
            return r.Size() < 4 ? Need(4) : Complete(4 + r.At(3));
        default:
            return Complete(2 + kGsTable[code]);
    }
}

CommandExtent Fs(const Reader& r) {
    const unsigned code = r.At(1);
    switch (code) {
        case '(':
            return r.Size() < 5 ? Need(5) : Complete(5 + r.Word(3));
        case 'q':
            return NvImages(r);
        case 'g':  // FS g 1 m a1-a4 nL nH data, FS g 2 m a1-a4 nL nH
            if (r.Size() < 3) {
                return Need(3);
            }
            if (r.At(2) != '1' && r.At(2) != '2') {
                return Complete(3);
            }
            if (r.Size() < 10) {
                return Need(10);
            }
            return Complete(r.At(2) == '1' ? 10 + r.Word(8) : 10);
        default:
            return Complete(2 + kFsTable[code]);
    }
}

CommandExtent Dle(const Reader& r) {
    switch (r.At(1)) {
        case 0x04:  // DLE EOT n
        case 0x05:  // DLE ENQ n
            return Complete(3);
        case 0x14:  // DLE DC4 fn ...: the clear-buffer form is seven bytes longer
            if (r.Size() < 3) {
                return Need(3);
            }
            return Complete(r.At(2) == 8 ? 10 : 5);
        default:
            return Complete(1);
    }
}

}  // namespace

CommandExtent MeasureCommand(QByteArrayView bytes) {
    const Reader r(bytes);
    const unsigned first = r.At(0);
    if (first != kEsc && first != kGs && first != kFs && first != kDle) {
        return Complete(1);
    }
    if (r.Size() < 2) {
        return Need(2);
    }
    CommandExtent extent;
    switch (first) {
        case kEsc:
            extent = Esc(r);
            break;
        case kGs:
            extent = Gs(r);
            break;
        case kFs:
            extent = Fs(r);
            break;
        default:
            extent = Dle(r);
            break;
    }
    // Fixed-length commands are complete only once all their bytes are here.
    if (extent.complete && extent.length > r.Size()) {
        return Need(extent.length);
    }
    return extent;
}

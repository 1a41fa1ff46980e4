#include "core/CodePage.h"

#include <iconv.h>
#include <QtDebug>
#include <algorithm>
#include <array>
#include <cerrno>
#include <mutex>

namespace {

// One iconv conversion opened once per thread and reset before each use.
class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {
        if (!IsOpen()) {
            qWarning("iconv cannot convert %s to %s; check the glibc gconv modules", from, to);
        }
    }
    ~Converter() {
        if (IsOpen()) {
            iconv_close(m_cd);
        }
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    [[nodiscard]] bool IsOpen() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Converts `in`; an unconvertible input character is skipped (its length is given by
    // `skipLength`) and replaced with "?" in the output.
    template <typename SkipLength>
    QByteArray Convert(QByteArrayView in, SkipLength skipLength) {
        QByteArray out;
        if (!IsOpen()) {
            return out;
        }
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = static_cast<size_t>(in.size());
        char buffer[1024];
        while (srcLeft > 0) {
            char* dst = buffer;
            size_t dstLeft = sizeof(buffer);
            const size_t rc = iconv(m_cd, &src, &srcLeft, &dst, &dstLeft);
            out.append(buffer, static_cast<qsizetype>(sizeof(buffer) - dstLeft));
            if (rc != static_cast<size_t>(-1)) {
                continue;
            }
            if (errno == E2BIG) {
                continue;
            }
            // EILSEQ or an incomplete sequence at the end: replace one character.
            out.append('?');
            if (errno == EINVAL) {
                break;
            }
            const size_t skip = std::min(srcLeft, skipLength(static_cast<unsigned char>(*src)));
            src += skip;
            srcLeft -= skip;
            iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        }
        return out;
    }

private:
    iconv_t m_cd;
};

size_t Utf8SequenceLength(unsigned char lead) {
    if (lead >= 0xF0) {
        return 4;
    }
    if (lead >= 0xE0) {
        return 3;
    }
    if (lead >= 0xC0) {
        return 2;
    }
    return 1;
}

size_t OneByte(unsigned char) {
    return 1;
}

Converter& ToCp932() {
    thread_local Converter converter("CP932", "UTF-8");
    return converter;
}

Converter& FromCp932() {
    thread_local Converter converter("UTF-8", "CP932");
    return converter;
}

// The code pages of ESC t that glibc knows by name; the Katakana page is laid out below.
struct PageName {
    int n;
    const char* iconv;
};
constexpr PageName kPages[] = {
    {0, "IBM437"}, {2, "IBM858"}, {3, "IBM860"}, {4, "IBM863"},   {5, "IBM865"},  {6, "IBM852"},
    {7, "IBM866"}, {8, "IBM857"}, {9, "CP1252"}, {26, "TIS-620"}, {40, "IBM864"},
};

using UpperHalf = std::array<char32_t, 128>;

UpperHalf DecodeUpperHalf(const char* name) {
    UpperHalf table{};
    Converter toUtf8("UTF-8", name);
    for (int i = 0; i < 128; ++i) {
        const char byte = static_cast<char>(0x80 + i);
        const QString text = QString::fromUtf8(toUtf8.Convert(QByteArrayView(&byte, 1), OneByte));
        const QList<uint> characters = text.toUcs4();
        // "?" stands for a byte the page leaves undefined.
        if (characters.size() == 1 && characters.front() != '?') {
            table[std::size_t(i)] = char32_t(characters.front());
        }
    }
    return table;
}

// The Katakana page: graphics at 80h-9Fh and E0h-FFh around the katakana.
constexpr char32_t kKatakanaLow[32] = {
    0x2581, 0x2582, 0x2583, 0x2584, 0x2585, 0x2586, 0x2587, 0x2588,  // 80h
    0x258F, 0x258E, 0x258D, 0x258C, 0x258B, 0x258A, 0x2589, 0x253C,  // 88h
    0x2534, 0x252C, 0x2524, 0x251C, 0x2594, 0x2500, 0x2502, 0x2595,  // 90h
    0x250C, 0x2510, 0x2514, 0x2518, 0x256D, 0x256E, 0x2570, 0x256F,  // 98h
};
constexpr char32_t kKatakanaHigh[32] = {
    0x2550, 0x255E, 0x256A, 0x2561, 0x25E2, 0x25E3, 0x25E5, 0x25E4,  // E0h
    0x2660, 0x2665, 0x2666, 0x2663, 0x25CF, 0x25CB, 0x2571, 0x2572,  // E8h
    0x2573, 0x5186, 0x5E74, 0x6708, 0x65E5, 0x6642, 0x5206, 0x79D2,  // F0h
    0x3012, 0x5E02, 0x533A, 0x753A, 0x6751, 0x4EBA, 0,      0,       // F8h
};

UpperHalf KatakanaUpperHalf() {
    UpperHalf table{};
    for (std::size_t i = 0; i < 32; ++i) {
        table[i] = kKatakanaLow[i];
        table[0x60 + i] = kKatakanaHigh[i];
    }
    for (int b = 0xA1; b <= 0xDF; ++b) {
        table[std::size_t(b - 0x80)] = char32_t(0xFF61 + b - 0xA1);
    }
    return table;
}

}  // namespace

namespace printer_page {

char32_t UpperCharacter(int n, std::uint8_t byte) {
    static std::once_flag once;
    static std::array<UpperHalf, std::size(kPages) + 1> tables;
    std::call_once(once, [] {
        for (std::size_t i = 0; i < std::size(kPages); ++i) {
            tables[i] = DecodeUpperHalf(kPages[i].iconv);
        }
        tables[std::size(kPages)] = KatakanaUpperHalf();
    });
    if (byte < 0x80) {
        return 0;
    }
    const std::size_t at = byte - 0x80u;
    if (n == 1) {
        return tables[std::size(kPages)][at];
    }
    for (std::size_t i = 0; i < std::size(kPages); ++i) {
        if (kPages[i].n == n) {
            return tables[i][at];
        }
    }
    return 0;
}

}  // namespace printer_page

namespace cp932 {

QByteArray Encode(QStringView text) {
    if (text.isEmpty()) {
        return {};
    }
    return ToCp932().Convert(text.toUtf8(), Utf8SequenceLength);
}

QString Decode(QByteArrayView bytes) {
    if (bytes.isEmpty()) {
        return {};
    }
    return QString::fromUtf8(FromCp932().Convert(bytes, OneByte));
}

QString DecodeCharacter(QByteArrayView bytes) {
    const QString text = Decode(bytes);
    // A valid code yields exactly one character; anything else (an undefined double-byte code
    // splits into "?" and its trail byte) counts as undefined.
    const bool single = text.size() == 1 || (text.size() == 2 && text.at(0).isHighSurrogate());
    if (!single || (text == QStringLiteral("?") && bytes != QByteArrayView("?"))) {
        return QStringLiteral("?");
    }
    return text;
}

}  // namespace cp932

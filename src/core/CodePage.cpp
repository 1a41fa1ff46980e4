#include "core/CodePage.h"

#include <iconv.h>
#include <QtDebug>
#include <algorithm>
#include <cerrno>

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

}  // namespace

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

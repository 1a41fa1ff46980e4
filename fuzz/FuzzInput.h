#pragma once

#include <QByteArrayView>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "core/HexString.h"

// How the targets read libFuzzer's bytes.
namespace fuzz {

inline QByteArrayView Bytes(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)};
}

// A receive buffer as the links fill it: the bytes as upper-case hexadecimal pairs.
inline QString ReceiveBuffer(QByteArrayView bytes) {
    return hex::FromBytes(bytes);
}

// Text of any characters, bytes read as UTF-8 (invalid sequences give U+FFFD).
inline QString Text(QByteArrayView bytes) {
    return QString::fromUtf8(bytes);
}

// The first byte chooses a variant of a target; the rest is the input.
struct Split {
    quint8 choice = 0;
    QByteArrayView rest;
};
inline Split Choose(QByteArrayView bytes) {
    if (bytes.isEmpty()) {
        return {};
    }
    return {static_cast<quint8>(bytes[0]), bytes.sliced(1)};
}

// Stops the run (libFuzzer reports a crash with the input) when a property does not hold.
#define FUZZ_CHECK(condition) \
    do {                      \
        if (!(condition)) {   \
            __builtin_trap(); \
        }                     \
    } while (false)

}  // namespace fuzz

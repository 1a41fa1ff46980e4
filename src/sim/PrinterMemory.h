#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <array>
#include <map>
#include <optional>

#include "paper/PrintSettings.h"

// One NV bit image as defined with FS q: its size in bytes across and down, and its columns
// (8 × widthBytes of heightBytes bytes each, the most significant bit the topmost dot).
struct StoredNvImage {
    int widthBytes = 1;
    int heightBytes = 1;
    QByteArray columns;

    friend bool operator==(const StoredNvImage&, const StoredNvImage&) = default;
};

// What the printer's NV bit image memory takes: 1 to 100 images of 1 to 72 bytes across
// (576 dots) and 1 to 50 bytes down (400 dots).
inline constexpr int kMaxNvImages = 100;
[[nodiscard]] constexpr bool NvImageFits(int widthBytes, int heightBytes) {
    return widthBytes >= 1 && widthBytes <= 72 && heightBytes >= 1 && heightBytes <= 50;
}

// One NV graphic as defined with GS ( L or GS 8 L function 67 (raster) or 68 (column format):
// its size in dots and its rows, (width + 7) / 8 bytes each, the leftmost dot in the high bit.
// A second colour's dots are merged into the first's: the paper prints in one.
struct StoredGraphic {
    int width = 1;
    int height = 1;
    QByteArray raster;

    friend bool operator==(const StoredGraphic&, const StoredGraphic&) = default;
};

// What the printer's NV graphics memory takes: graphics of 1 to 8192 dots across and 1 to 2304
// down, under key codes kc1 kc2 of 32 to 126 each, as many as fit in 256 KB of rows.
inline constexpr int kNvGraphicsCapacity = 256 * 1024;
[[nodiscard]] constexpr bool NvGraphicFits(int width, int height) {
    return width >= 1 && width <= 8192 && height >= 1 && height <= 2304;
}
[[nodiscard]] constexpr bool NvGraphicKeyFits(int kc1, int kc2) {
    return kc1 >= 32 && kc1 <= 126 && kc2 >= 32 && kc2 <= 126;
}

// The emulated printer's non-volatile settings: memory switches, customized values as
// registered (two bytes each), serial interface conditions as registered (decimal text) and
// the serial number; the NV bit images; the print settings saved with GS ( M and which settings
// ESC @ and a restart start from; the user-defined characters of each font; the NV graphics.
struct PrinterMemory {
    std::array<quint8, 4> memorySwitches{};  // bit 0 is switch bit 1
    std::map<int, std::pair<quint8, quint8>> customized;
    std::map<int, QByteArray> serial;
    QByteArray serialNumber;
    std::optional<PrintSettings> storageArea1;  // none until saved
    bool initialiseFromArea1 = false;           // else from the defaults
    // The user-defined page of each font, by the font's letter ("A", "B", "C"): per code, the
    // character's column data as defined (bytes per column times columns).
    std::map<QString, std::map<int, QByteArray>> userCharacters;
    QList<StoredNvImage> nvImages;  // numbered from 1
    // The NV graphics by key code (kc1 * 256 + kc2).
    std::map<int, StoredGraphic> nvGraphics;

    // The bytes of NV graphics memory that the graphics take, but the one of key `except`.
    [[nodiscard]] qsizetype NvGraphicsUsed(int except = -1) const;

    // The settings an initialisation starts from.
    [[nodiscard]] PrintSettings InitialSettings() const;

    // What the printer leaves the factory with (the setting tool's initial values).
    [[nodiscard]] static PrinterMemory Shipment();
    void RestoreClass(quint8 cls);  // 03h, 05h, 0Bh or FFh

    // Replies of the transmit functions.
    [[nodiscard]] QByteArray MemorySwitchReply(int n) const;        // fn 04h
    [[nodiscard]] QByteArray CustomizedValueReply(int a) const;     // fn 06h; empty: unknown
    [[nodiscard]] QByteArray SerialConditionReply(int item) const;  // fn 0Ch; empty: unknown

    // The decimal text answered for value `a` registered as `bytes`: chosen so that what the
    // setting tool registers reads back as the same list choice wherever its encodings allow.
    [[nodiscard]] static QByteArray AnswerFor(int a, std::pair<quint8, quint8> bytes);

    [[nodiscard]] QJsonObject ToJson() const;
    // Fills from a saved state; what the state lacks keeps its present value.
    void FromJson(const QJsonObject& json);

    friend bool operator==(const PrinterMemory&, const PrinterMemory&) = default;
};

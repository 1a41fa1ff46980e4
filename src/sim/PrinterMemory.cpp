/*
 * Keeps the printer's lasting settings, answers the host's questions about them and turns them
 * into JSON and back. The shipment tables feed both a new memory and the restoring of single
 * classes. Replies are built from the registered bytes at the time of asking, so the stored form
 * stays what the setting tool sent. ToJson and FromJson must agree on names and number bases.
 * Loading lays simple values and user characters over the present ones, but replaces images and
 * graphics as whole sets after checking their sizes.
 */
#include "sim/PrinterMemory.h"

#include <QJsonArray>

namespace {

// Registered bytes of the shipment values (the setting tool's initial values as it sends them).
const std::map<int, std::pair<quint8, quint8>> kShipmentValues{
    {0x05, {0, 0}},  // 100 %
    {0x06, {9, 0}}, {0x74, {1, 0}}, {0xD1, {1, 0}}, {0xCF, {4, 0}}, {0xC9, {1, 0}},
    {0xCA, {1, 0}}, {0x61, {2, 0}}, {0xCE, {1, 0}}, {0xCB, {4, 0}}, {0xD0, {0, 0}},
    {0xCC, {4, 0}}, {0xCD, {0, 0}}, {0xD2, {2, 0}}, {0xD3, {2, 0}},
};

const std::map<int, QByteArray> kShipmentSerial{{1, "19200"}, {2, "0"}, {3, "0"}, {4, "8"}};

constexpr std::array<quint8, 4> kShipmentSwitches{0x00, 0x0B, 0x00, 0x00};  // MSW2 1, 2, 4 ON

QByteArray Number(int value) {
    return QByteArray::number(value);
}

}  // namespace

// The members not set here keep their defaults: no serial number, no saved print settings, no
// characters, images or graphics.
PrinterMemory PrinterMemory::Shipment() {
    PrinterMemory memory;
    memory.memorySwitches = kShipmentSwitches;
    memory.customized = kShipmentValues;
    memory.serial = kShipmentSerial;
    return memory;
}

// FFh restores all three classes, and a value not listed does nothing. Whole tables are assigned,
// so entries registered beyond the shipment ones go too. The serial number, characters, images,
// graphics and storage area 1 are left alone.
void PrinterMemory::RestoreClass(quint8 cls) {
    if (cls == 0x03 || cls == 0xFF) {
        memorySwitches = kShipmentSwitches;
    }
    if (cls == 0x05 || cls == 0xFF) {
        customized = kShipmentValues;
    }
    if (cls == 0x0B || cls == 0xFF) {
        serial = kShipmentSerial;
    }
}

// n counts from 1 and must be 1 to 4, as it indexes the array directly. The bits go out highest
// first: shipment switch 2, 0Bh, is answered as 00001011 between the two header bytes and a
// closing NUL.
QByteArray PrinterMemory::MemorySwitchReply(int n) const {
    QByteArray reply("\x37\x21", 2);
    const quint8 bits = memorySwitches[static_cast<std::size_t>(n - 1)];
    for (int bit = 7; bit >= 0; --bit) {
        reply += ((bits >> bit) & 1) ? '1' : '0';
    }
    return reply + '\0';
}

QByteArray PrinterMemory::AnswerFor(int a, std::pair<quint8, quint8> bytes) {
    const auto [low, high] = bytes;
    // Two-byte values come low byte first: 2Ch 01h is 300.
    const int asSent = low | (high << 8);
    switch (a) {
        case 0x05:
            // 70 % to 95 % are sent as FFh FAh to FFh FFh.
            if (low == 0xFF && high >= 0xFA) {
                return Number(65530 + high - 0xFA);
            }
            return Number(asSent);
        case 0xD1:
            return Number(low + 1);  // x 2 to x 6 are sent as 1 to 5
        case 0xCE:
            return Number(60 - 5 * (low - 1));  // 60 to 35 degrees are sent as 1 to 6
        case 0xCB:
        case 0xCC:
        case 0xCD:
            return Number(2 * low);  // line feeds are sent as dots / 2
        case 0xD0:
            return Number(low == 0 ? 0 : (low + 1) * 4);  // 8 to 16 dots as 1 to 3
        case 0xD2:
            // Bytes 0 and 1 share the first answer and everything above 2 gets the last, so each
            // byte maps to one of three choices. The shipment byte 2 gives 201 here and 123 for
            // D3h.
            return Number(low <= 1 ? 199 : (low == 2 ? 201 : 203));
        case 0xD3:
            return Number(low <= 1 ? 121 : (low == 2 ? 123 : 125));
        default:
            return Number(asSent);
    }
}

// The id and the value go out as decimal text with 1Fh between them. For CEh with the shipment
// byte 1 that is 206, 1Fh, 60 and NUL after the header. The lookup uses find, so asking for an
// unknown id does not register it.
QByteArray PrinterMemory::CustomizedValueReply(int a) const {
    const auto it = customized.find(a);
    if (it == customized.end()) {
        return {};
    }
    return QByteArray("\x37\x27", 2) + Number(a) + '\x1F' + AnswerFor(a, it->second) + '\0';
}

// The text is sent as registered, without conversion: item 1 at shipment answers 1, 1Fh, 19200 and
// NUL after the header.
QByteArray PrinterMemory::SerialConditionReply(int item) const {
    const auto it = serial.find(item);
    if (it == serial.end()) {
        return {};
    }
    return QByteArray("\x37\x33", 2) + Number(item) + '\x1F' + it->second + '\0';
}

QJsonObject PrinterMemory::ToJson() const {
    QJsonArray switches;
    for (const quint8 bits : memorySwitches) {
        switches.append(int(bits));
    }
    QJsonObject values;
    for (const auto& [a, bytes] : customized) {
        // These keys are written in decimal, while the character codes below are hexadecimal;
        // FromJson reads each in the same base.
        values.insert(QString::number(a), QJsonArray{int(bytes.first), int(bytes.second)});
    }
    QJsonObject conditions;
    for (const auto& [item, text] : serial) {
        conditions.insert(QString::number(item), QString::fromLatin1(text));
    }
    QJsonObject json{{QStringLiteral("memorySwitches"), switches},
                     {QStringLiteral("customizedValues"), values},
                     {QStringLiteral("serialConditions"), conditions},
                     {QStringLiteral("serialNumber"), QString::fromLatin1(serialNumber)},
                     {QStringLiteral("initialiseFrom"),
                      initialiseFromArea1 ? QStringLiteral("area1") : QStringLiteral("defaults")}};
    // Written only when settings were saved, so a missing entry means none.
    if (storageArea1) {
        json.insert(QStringLiteral("storageArea1"), storageArea1->ToJson());
    }
    QJsonObject fonts;
    for (const auto& [font, codes] : userCharacters) {
        QJsonObject page;
        for (const auto& [code, columns] : codes) {
            page.insert(QString::number(code, 16).toUpper(),
                        QString::fromLatin1(columns.toHex().toUpper()));
        }
        fonts.insert(font, page);
    }
    json.insert(QStringLiteral("userCharacters"), fonts);
    QJsonArray images;
    for (const StoredNvImage& image : nvImages) {
        images.append(QJsonObject{
            {QStringLiteral("widthBytes"), image.widthBytes},
            {QStringLiteral("heightBytes"), image.heightBytes},
            {QStringLiteral("columns"), QString::fromLatin1(image.columns.toHex().toUpper())}});
    }
    json.insert(QStringLiteral("nvImages"), images);
    QJsonObject graphics;
    for (const auto& [key, graphic] : nvGraphics) {
        // The key is split back into its two code characters: 4731h is saved as G1.
        const char code[2] = {char(key >> 8), char(key & 0xFF)};
        graphics.insert(QString::fromLatin1(code, 2),
                        QJsonObject{{QStringLiteral("width"), graphic.width},
                                    {QStringLiteral("height"), graphic.height},
                                    {QStringLiteral("raster"),
                                     QString::fromLatin1(graphic.raster.toHex().toUpper())}});
    }
    json.insert(QStringLiteral("nvGraphics"), graphics);
    return json;
}

// Leaving out one key gives the use as it would be without that graphic, which matters when it is
// to be replaced. Keys are kc1 * 256 + kc2 and not negative, so the default -1 leaves out none.
qsizetype PrinterMemory::NvGraphicsUsed(int except) const {
    qsizetype used = 0;
    for (const auto& [key, graphic] : nvGraphics) {
        used += key == except ? 0 : graphic.raster.size();
    }
    return used;
}

PrintSettings PrinterMemory::InitialSettings() const {
    // Area 1 counts only when something was saved there; with the flag set and no saved settings
    // the defaults apply.
    return initialiseFromArea1 && storageArea1 ? *storageArea1 : PrintSettings{};
}

void PrinterMemory::FromJson(const QJsonObject& json) {
    const QJsonArray switches = json.value(QStringLiteral("memorySwitches")).toArray();
    // A short list leaves the remaining switches as they are, and entries past the fourth are
    // ignored.
    for (qsizetype i = 0; i < switches.size() && i < 4; ++i) {
        memorySwitches[static_cast<std::size_t>(i)] = static_cast<quint8>(switches[i].toInt());
    }
    const QJsonObject values = json.value(QStringLiteral("customizedValues")).toObject();
    for (auto it = values.begin(); it != values.end(); ++it) {
        const QJsonArray bytes = it.value().toArray();
        // Merged by key: values that the state does not name stay registered. A byte missing from
        // the array reads as 0.
        customized[it.key().toInt()] = {static_cast<quint8>(bytes.at(0).toInt()),
                                        static_cast<quint8>(bytes.at(1).toInt())};
    }
    const QJsonObject conditions = json.value(QStringLiteral("serialConditions")).toObject();
    for (auto it = conditions.begin(); it != conditions.end(); ++it) {
        serial[it.key().toInt()] = it.value().toString().toLatin1();
    }
    // Without this test a state lacking the entry would read as empty text and wipe the present
    // serial number.
    if (json.contains(QStringLiteral("serialNumber"))) {
        serialNumber = json.value(QStringLiteral("serialNumber")).toString().toLatin1();
    }
    if (json.value(QStringLiteral("storageArea1")).isObject()) {
        storageArea1 =
            PrintSettings::FromJson(json.value(QStringLiteral("storageArea1")).toObject());
    }
    const QJsonObject fonts = json.value(QStringLiteral("userCharacters")).toObject();
    for (auto font = fonts.begin(); font != fonts.end(); ++font) {
        std::map<int, QByteArray>& page = userCharacters[font.key()];
        const QJsonObject codes = font.value().toObject();
        for (auto it = codes.begin(); it != codes.end(); ++it) {
            bool ok = false;
            const int code = it.key().toInt(&ok, 16);
            // A code that is not hexadecimal or is above FFh is skipped alone; the rest of the
            // page still loads.
            if (ok && code >= 0 && code <= 0xFF) {
                page[code] = QByteArray::fromHex(it.value().toString().toLatin1());
            }
        }
    }
    if (json.value(QStringLiteral("nvImages")).isArray()) {
        // A saved state is outside input: an image whose size or data do not fit is dropped,
        // and so are all of them when one does not, as FS q would not have taken them.
        QList<StoredNvImage> images;
        const QJsonArray saved = json.value(QStringLiteral("nvImages")).toArray();
        for (const QJsonValue& value : saved) {
            const QJsonObject object = value.toObject();
            StoredNvImage image{
                object.value(QStringLiteral("widthBytes")).toInt(),
                object.value(QStringLiteral("heightBytes")).toInt(),
                QByteArray::fromHex(object.value(QStringLiteral("columns")).toString().toLatin1())};
            // The size limits come first and keep the product at 28800 or less. An image 2 bytes
            // across and 3 down needs 48 bytes of columns.
            if (!NvImageFits(image.widthBytes, image.heightBytes) ||
                image.columns.size() != 8 * image.widthBytes * image.heightBytes) {
                images.clear();
                break;
            }
            images.append(image);
        }
        // A list emptied by a bad image passes too and clears the present images; more than 100
        // saved images leave the present ones in place.
        if (images.size() <= kMaxNvImages) {
            nvImages = images;
        }
    }
    if (json.value(QStringLiteral("nvGraphics")).isObject()) {
        // Outside input too: a graphic whose key, size or rows do not fit is dropped, and so
        // is each that no longer fits in the memory.
        std::map<int, StoredGraphic> graphics;
        qsizetype used = 0;
        const QJsonObject saved = json.value(QStringLiteral("nvGraphics")).toObject();
        for (auto it = saved.begin(); it != saved.end(); ++it) {
            const QByteArray code = it.key().toLatin1();
            const QJsonObject object = it.value().toObject();
            StoredGraphic graphic{
                object.value(QStringLiteral("width")).toInt(),
                object.value(QStringLiteral("height")).toInt(),
                QByteArray::fromHex(object.value(QStringLiteral("raster")).toString().toLatin1())};
            // The length tests must precede the indexing of code, and the size limits the row
            // arithmetic. A graphic of 12 by 10 dots needs 2 bytes a row, 20 in all.
            if (it.key().size() != 2 || code.size() != 2 ||
                !NvGraphicKeyFits(quint8(code[0]), quint8(code[1])) ||
                !NvGraphicFits(graphic.width, graphic.height) ||
                graphic.raster.size() != qsizetype(graphic.width + 7) / 8 * graphic.height ||
                used + graphic.raster.size() > kNvGraphicsCapacity) {
                // Later graphics still get their chance: with 200000 bytes used, one of 70000 is
                // passed over and a following one of 50000 still fits.
                continue;
            }
            // Counted before the move below, which takes the raster out of the local graphic.
            used += graphic.raster.size();
            graphics[quint8(code[0]) << 8 | quint8(code[1])] = std::move(graphic);
        }
        nvGraphics = std::move(graphics);
    }
    if (json.contains(QStringLiteral("initialiseFrom"))) {
        // Text other than area1 selects the defaults; a state without the entry keeps the present
        // choice.
        initialiseFromArea1 =
            json.value(QStringLiteral("initialiseFrom")).toString() == QLatin1String("area1");
    }
}

#include "sim/Vkm260Engine.h"

#include <algorithm>

#include <QJsonArray>

#include "core/CodePage.h"
#include "paper/Paper.h"
#include "paper/PaperGlyphs.h"
#include "sim/CommandFraming.h"

namespace {

constexpr char kEsc = 0x1B;
constexpr char kFs = 0x1C;
constexpr char kGs = 0x1D;
constexpr char kTextHeader = 0x5F;

// Bytes that no reply format accepts: not one byte, not framed by 5Fh ... 00h.
const QByteArray kGarbage("\x3F\x3F\x3F", 3);

QByteArray Framed(const QByteArray& data) {
    return QByteArray(1, kTextHeader) + data + QByteArray(1, '\0');
}

// Whether a GS ( E function has the parameter bytes its format gives: pL pH count
// the function byte and these. A command of another length is not acted on.
bool UserSettingLengthFits(quint8 function, qsizetype parameters) {
    switch (function) {
        case 0x01:  // "IN"
            return parameters == 2;
        case 0x02:  // "OUT"
            return parameters == 3;
        case 0x03:  // per switch: its number and eight bits
            return parameters >= 9 && parameters % 9 == 0;
        case 0x04:
        case 0x06:
        case 0x0C:
        case 0xFF:
            return parameters == 1;
        case 0x05:  // a nL nH
            return parameters == 3;
        case 0x0B:  // a and at least one digit
            return parameters >= 2;
        case 0xF0:  // ten characters
            return parameters == 10;
        case 0x07:  // a d1 d2
            return parameters == 3;
        case 0x08:  // y c1 c2, then per code x and its columns (checked when defined)
            return parameters >= 4;
        default:
            return true;  // functions the emulator does not act on
    }
}

// The font of function 07h's font byte: Font-A 12 x 24, Font-B 9 x 17, Font-C 8 x 16.
QString UserCharacterFont(quint8 a) {
    switch (a) {
        case 0x0C:
            return QStringLiteral("A");
        case 0x0A:
            return QStringLiteral("B");
        case 0x11:
            return QStringLiteral("C");
        default:
            return {};
    }
}

// The answers to the status requests of a printer that is online, with paper and no error:
// DLE EOT n (1 printer, 2 offline cause, 3 error cause, 4 paper sensor) with its fixed bits 1
// and 4 set; GS r n (1 or 49 paper sensors, 2 or 50 drawer) all clear. Empty for another
// command.
QByteArray StatusReply(QByteArrayView command) {
    if (command.size() != 3) {
        return {};
    }
    const auto n = static_cast<quint8>(command[2]);
    if (command[0] == 0x10 && command[1] == 0x04 && n >= 1 && n <= 4) {
        return QByteArray(1, 0x12);
    }
    if (command[0] == kGs && command[1] == 'r' && (n == 1 || n == 2 || n == 49 || n == 50)) {
        return QByteArray(1, 0x00);
    }
    return {};
}

}  // namespace

Vkm260Engine::Vkm260Engine(Vkm260Identity identity) : m_identity(std::move(identity)) {
    m_elapsed.start();
    m_now = [this] { return m_elapsed.elapsed(); };
}

void Vkm260Engine::Feed(QByteArrayView bytes, int source) {
    if (bytes.size() >= kReceivedLogLimit) {
        m_log = bytes.last(kReceivedLogLimit).toByteArray();
    } else {
        if (m_log.size() + bytes.size() > kReceivedLogLimit) {
            m_log.remove(0, m_log.size() + bytes.size() - kReceivedLogLimit);
        }
        m_log.append(bytes);
    }
    if (Restarting()) {
        return;  // a restarting printer takes no input
    }
    Framing& framing = m_framing[source];
    if (framing.dropping > 0) {
        const qsizetype dropped = std::min(framing.dropping, bytes.size());
        framing.dropping -= dropped;
        bytes = bytes.sliced(dropped);
    }
    QByteArray& pending = framing.pending;
    pending.append(bytes);
    qsizetype pos = 0;
    while (pos < pending.size() && pending.size() - pos >= framing.needed) {
        const QByteArrayView rest = QByteArrayView(pending).sliced(pos);
        const CommandExtent extent = MeasureCommand(rest);
        if (extent.length > kLongestCommand) {
            // Taken in and dropped: what is here now, and the rest as it comes.
            const qsizetype here = std::min(extent.length, rest.size());
            framing.dropping = extent.length - here;
            framing.needed = 1;
            pos += here;
            continue;
        }
        if (!extent.complete) {
            framing.needed = extent.length;
            break;
        }
        Execute(rest.first(extent.length));
        pos += extent.length;
        framing.needed = 1;
        if (m_restartEnd >= 0) {
            // What followed the end of the user setting mode is lost in the restart, on every
            // source.
            for (auto& [other, buffer] : m_framing) {
                if (other != source) {
                    buffer = {};
                }
            }
            pos = pending.size();
        }
    }
    pending.remove(0, pos);
}

bool Vkm260Engine::Restarting() {
    if (m_restartEnd < 0) {
        return false;
    }
    if (m_now() < m_restartEnd) {
        return true;
    }
    m_restartEnd = -1;
    if (m_hexDump) {
        DumpOnPaper({}, true);
        m_hexDump = false;
    }
    m_active = m_stored;
    if (!m_active.serialNumber.isEmpty()) {
        m_identity.serialNumber = m_active.serialNumber;
    }
    Initialise();
    m_memoryChanged = true;
    return false;
}

void Vkm260Engine::LoadMemory(const PrinterMemory& memory) {
    m_stored = memory;
    m_active = memory;
    if (!memory.serialNumber.isEmpty()) {
        m_identity.serialNumber = memory.serialNumber;
    }
    Initialise();
}

void Vkm260Engine::Initialise() {
    m_settings = m_active.InitialSettings();
    m_lineBegun = false;
    m_line.clear();
    m_lineText.clear();
    m_textLead = -1;
    m_codes.Reset();
    m_graphics.Reset();
    if (m_paper != nullptr) {
        m_paper->Initialise();
    }
}

QJsonObject Vkm260Engine::StatusJson() const {
    QJsonArray printed;
    for (const QString& line : m_printedText) {
        printed.append(line);
    }
    return {{QStringLiteral("settings"), m_settings.ToJson()},
            {QStringLiteral("printed"), printed},
            {QStringLiteral("userSettingMode"), m_userSetting}};
}

bool Vkm260Engine::TakeMemoryChanged() {
    Restarting();
    const bool changed = m_memoryChanged;
    m_memoryChanged = false;
    return changed;
}

QByteArray Vkm260Engine::TakeOutput() {
    QByteArray out;
    out.swap(m_output);
    return out;
}

void Vkm260Engine::Reply(const QByteArray& bytes) {
    switch (m_mode) {
        case ReplyMode::Normal:
            m_output.append(bytes);
            break;
        case ReplyMode::Silent:
            break;
        case ReplyMode::Garbage:
            m_output.append(kGarbage);
            break;
        case ReplyMode::OneBehind:
            m_output.append(m_heldReply);
            m_heldReply = bytes;
            break;
    }
}

QByteArray Vkm260Engine::IdentityReply(quint8 n) const {
    switch (n) {
        case 1:
            return QByteArray(1, static_cast<char>(m_identity.modelId));
        case 2:
            return QByteArray(1, static_cast<char>(m_identity.typeId));
        case 3:
            return QByteArray(1, static_cast<char>(m_identity.firmwareId));
        case 65:
            return Framed(m_identity.firmwareVersion);
        case 66:
            return Framed(m_identity.manufacturer);
        case 67:
            return Framed(m_identity.modelName);
        case 68:
            return Framed(m_identity.serialNumber);
        case 69:
            return Framed(m_identity.cgFont.value_or(QByteArray()));
        case 112:
            return Framed(QByteArray(1, static_cast<char>(m_identity.dipSwitches)));
        case 250: {
            const char sum[2] = {static_cast<char>(m_identity.checksum >> 8),
                                 static_cast<char>(m_identity.checksum & 0xFF)};
            return Framed(QByteArray(sum, 2));
        }
        default:
            return {};
    }
}

void Vkm260Engine::Execute(QByteArrayView command) {
    if (m_hexDump) {
        DumpOnPaper(command, false);
    }
    const auto bracketed = [&command](char type) {  // GS ( x pL pH fn ...
        return command.size() >= 6 && command[0] == kGs && command[1] == '(' && command[2] == type;
    };
    if (command.size() == 3 && command[0] == kGs && command[1] == 'I') {
        const QByteArray reply = IdentityReply(static_cast<quint8>(command[2]));
        if (!reply.isEmpty()) {
            Reply(reply);
        }
        return;
    }
    if (!m_keyCodesSent.isEmpty()) {
        // The host's answer to a block of the key code list: ACK the next block, NAK the same
        // again, CAN (or anything else) the end of the list.
        const char answer = command.size() == 1 ? command[0] : 0;
        if (answer == 0x06 || answer == 0x15) {
            SendKeyCodes(answer == 0x15);
            return;
        }
        m_keyCodesSent.clear();
        m_keyCodesLeft.clear();
        if (answer == 0x18) {
            return;
        }
    }
    if (const QByteArray status = StatusReply(command); !status.isEmpty()) {
        Reply(status);
        return;
    }
    if (bracketed('E')) {
        UserSetting(static_cast<quint8>(command[5]), command.sliced(6));
        return;
    }
    if (m_userSetting) {
        return;  // the user setting mode takes its own commands only
    }
    if (bracketed('M')) {
        // GS ( M pL pH fn m: pL pH = 2.
        if (command.size() == 7) {
            StoreSettings(static_cast<quint8>(command[5]), static_cast<quint8>(command[6]));
        }
    } else if (command.size() >= 3 && command[0] == kFs && command[1] == 'q') {
        DefineNvImages(command);
    } else if (command.size() == 4 && command[0] == kFs && command[1] == 'p') {
        PrintNvImage(static_cast<quint8>(command[2]));
        m_lineBegun = false;
        if (m_paper != nullptr && !m_hexDump) {
            const int n = static_cast<quint8>(command[2]);
            if (n >= 1 && n <= m_active.nvImages.size()) {
                const StoredNvImage& image = m_active.nvImages[n - 1];
                m_paper->NvImage(image.columns, image.widthBytes, image.heightBytes,
                                 static_cast<quint8>(command[3]), OnPaper(m_settings));
            }
        }
    } else if (command.size() == 2 && command[0] == kEsc && command[1] == '@') {
        Initialise();
    } else if (command.size() == 1) {
        // CR prints and feeds as LF does when memory switch 1-5 says so; else it is ignored.
        const char byte = command[0] == '\r' && Switch(1, 5) ? '\n' : command[0];
        Print(byte);
        if (byte == '\n') {
            m_lineBegun = false;
        } else if (static_cast<quint8>(byte) >= 0x20 || byte == '\t') {
            m_lineBegun = true;
        }
        if (m_paper != nullptr && !m_hexDump) {
            const auto code = static_cast<quint8>(byte);
            m_paper->Byte(code, OnPaper(m_settings), UserCharacter(code));
        }
    } else if (!PaperCommand(command) && !PictureCommand(command)) {
        if (m_lineBegun && TakenAtLineStartOnly(command)) {
            return;  // as the printer does: the line goes on as it began
        }
        m_settings.Apply(command);
    }
}

bool Vkm260Engine::TakenAtLineStartOnly(QByteArrayView command) {
    // ESC a (alignment), GS L (left margin) and GS W (print area width).
    return command.size() >= 2 && ((command[0] == kEsc && command[1] == 'a') ||
                                   (command[0] == kGs && (command[1] == 'L' || command[1] == 'W')));
}

bool Vkm260Engine::Switch(int n, int bit) const {
    return ((m_active.memorySwitches[std::size_t(n - 1)] >> (bit - 1)) & 1) != 0;
}

PrintSettings Vkm260Engine::OnPaper(const PrintSettings& settings) const {
    // Memory switch 2-6: 58 mm paper, 384 dots printed (80 mm: 576); 3-5: 42 columns of Font A
    // instead of 48 (30 instead of 32 on 58 mm paper).
    PrintSettings onPaper = settings;
    const int columns = Switch(2, 6) ? (Switch(3, 5) ? 30 : 32) : (Switch(3, 5) ? 42 : 48);
    onPaper.printWidth = columns * FontCell(0).width;
    // 2-4 off (full columns as the XAV printers print them): a line filled to its end is printed
    // at once, so that a line feed right after it feeds a blank line.
    onPaper.feedFullLine = !Switch(2, 4);
    return onPaper;
}

QByteArray Vkm260Engine::UserCharacter(quint8 byte) const {
    if (m_settings.userCharacters == 0 || byte < 0x20) {
        return {};
    }
    // The page of the font in use: Font A, B or C.
    static const char* const kFonts[] = {"A", "B", "C"};
    const int font = m_settings.font >= 0 && m_settings.font <= 2 ? m_settings.font : 0;
    const auto page = m_active.userCharacters.find(QString::fromLatin1(kFonts[font]));
    if (page == m_active.userCharacters.end()) {
        return {};
    }
    const auto it = page->second.find(byte);
    return it != page->second.end() ? it->second : QByteArray();
}

void Vkm260Engine::StoreSettings(quint8 function, quint8 m) {
    // Functions and areas are taken as numbers or as digits.
    const int fn = function >= '0' ? function - '0' : function;
    const int area = m >= '0' ? m - '0' : m;
    switch (fn) {
        case 1:  // save the current settings
            if (area != 1) {
                return;
            }
            m_active.storageArea1 = m_settings;
            break;
        case 2:  // load the defaults (0) or storage area 1
            if (area == 0) {
                m_settings = PrintSettings{};
            } else if (area == 1 && m_active.storageArea1) {
                m_settings = *m_active.storageArea1;
            }
            return;
        case 3:  // what initialisation starts from
            if (area != 0 && area != 1) {
                return;
            }
            m_active.initialiseFromArea1 = area == 1;
            break;
        default:
            return;
    }
    // Non-volatile at once, and kept over the next restart of the user setting mode.
    m_stored.storageArea1 = m_active.storageArea1;
    m_stored.initialiseFromArea1 = m_active.initialiseFromArea1;
    m_memoryChanged = true;
}

void Vkm260Engine::DefineNvImages(QByteArrayView command) {
    // FS q n, then per image xL xH yL yH and its columns; the framing measured the whole of it.
    const auto at = [&command](qsizetype i) { return static_cast<quint8>(command[i]); };
    const int count = at(2);
    if (count < 1 || count > kMaxNvImages) {
        return;
    }
    QList<StoredNvImage> images;
    qsizetype pos = 3;
    for (int i = 0; i < count; ++i) {
        const int width = at(pos) + at(pos + 1) * 256;
        const int height = at(pos + 2) + at(pos + 3) * 256;
        const qsizetype size = qsizetype(8) * width * height;
        if (!NvImageFits(width, height)) {
            return;  // the whole definition is refused; the images stored stay
        }
        images.append({width, height, command.sliced(pos + 4, size).toByteArray()});
        pos += 4 + size;
    }
    m_active.nvImages = images;
    m_stored.nvImages = images;
    m_memoryChanged = true;
}

void Vkm260Engine::PrintNvImage(quint8 n) {
    if (n < 1 || n > m_active.nvImages.size()) {
        return;  // an image not defined prints nothing
    }
    const StoredNvImage& image = m_active.nvImages[n - 1];
    // The image stands on lines of its own.
    if (!m_line.isEmpty()) {
        Print('\n');
    }
    m_line = QByteArray("[NV bit image ") + QByteArray::number(n) + ": " +
             QByteArray::number(8 * image.widthBytes) + " x " +
             QByteArray::number(8 * image.heightBytes) + " dots]";
    m_lineText = QString::fromLatin1(m_line);
    Print('\n');
}

void Vkm260Engine::Print(char byte) {
    if (byte == '\n') {
        m_printed.append(m_line);
        m_printedText.append(m_lineText);
        if (m_printed.size() > kPrintedLines) {
            m_printed.removeFirst();
            m_printedText.removeFirst();
        }
        m_line.clear();
        m_lineText.clear();
        m_textLead = -1;
    } else if (static_cast<unsigned char>(byte) >= 0x20 || byte == '\t') {
        m_line.append(byte);
        AppendText(static_cast<quint8>(byte));
    }
}

void Vkm260Engine::AppendText(quint8 byte) {
    if (m_settings.kanjiMode != 0 && byte != '\t') {
        const bool shiftJis = m_settings.kanjiCode == 1;
        if (m_textLead >= 0) {
            auto lead = static_cast<quint8>(m_textLead);
            auto trail = byte;
            m_textLead = -1;
            if (!shiftJis) {  // JIS row and cell to Shift JIS
                const int row = lead;
                lead = static_cast<quint8>(((row + 1) >> 1) + (row <= 0x5E ? 0x70 : 0xB0));
                trail = static_cast<quint8>(
                    trail + ((row & 1) != 0 ? (trail >= 0x60 ? 0x20 : 0x1F) : 0x7E));
            }
            const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            m_lineText += cp932::DecodeCharacter(QByteArrayView(pair, 2));
            return;
        }
        if (shiftJis ? (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC)
                     : byte >= 0x21 && byte <= 0x7E) {
            m_textLead = byte;
            return;
        }
    }
    // A byte that prints no character prints a blank cell.
    const char32_t character =
        byte == '\t' ? U'\t'
                     : PaperCharacter(m_settings.codePage, m_settings.internationalSet, byte);
    m_lineText += character == 0 ? QString(QLatin1Char(' ')) : QString::fromUcs4(&character, 1);
}

void Vkm260Engine::UserSetting(quint8 function, QByteArrayView parameters) {
    // Every byte read below lies within the length checked here.
    if (!UserSettingLengthFits(function, parameters.size())) {
        return;
    }
    const auto at = [&parameters](qsizetype i) { return static_cast<quint8>(parameters.at(i)); };
    switch (function) {
        case 0x01:
            m_userSetting = true;
            return;
        case 0x04:
            if (at(0) >= 1 && at(0) <= 4) {
                Reply(m_active.MemorySwitchReply(at(0)));
            }
            return;
        case 0x06:
            if (const QByteArray reply = m_active.CustomizedValueReply(at(0)); !reply.isEmpty()) {
                Reply(reply);
            }
            return;
        case 0x0C:
            if (const QByteArray reply = m_active.SerialConditionReply(at(0)); !reply.isEmpty()) {
                Reply(reply);
            }
            return;
        default:
            break;
    }
    // Everything else changes settings, which the printer takes only in the user setting mode.
    if (!m_userSetting) {
        return;
    }
    switch (function) {
        case 0x02:
            m_userSetting = false;
            m_restartEnd = m_now() + m_restartMs;
            break;
        case 0x03:
            // Per switch: its number, then "0"/"1" for bit 8 down to bit 1.
            for (qsizetype group = 0; group < parameters.size(); group += 9) {
                const int n = at(group);
                if (n < 1 || n > 4) {
                    continue;
                }
                quint8 bits = 0;
                for (int bit = 7; bit >= 0; --bit) {
                    if (at(group + 8 - bit) == '1') {
                        bits |= static_cast<quint8>(1 << bit);
                    }
                }
                m_stored.memorySwitches[static_cast<std::size_t>(n - 1)] = bits;
            }
            break;
        case 0x05:
            m_stored.customized[at(0)] = {at(1), at(2)};
            break;
        case 0x0B:
            m_stored.serial[at(0)] = parameters.sliced(1).toByteArray();
            break;
        case 0xF0:
            m_stored.serialNumber = parameters.toByteArray();
            break;
        case 0xFF:
            m_stored.RestoreClass(at(0));
            break;
        case 0x07:
            CopyUserPage(at(0), at(1), at(2));
            break;
        case 0x08:
            DefineUserCharacters(parameters);
            break;
        default:
            break;
    }
}

void Vkm260Engine::CopyUserPage(quint8 a, quint8 from, quint8 to) {
    const QString font = UserCharacterFont(a);
    if (font.isEmpty()) {
        return;
    }
    // 1Fh is the font's stored page, 1Eh the work area that function 08h defines into.
    if (from == 0x1F && to == 0x1E) {
        m_userWorkArea = m_stored.userCharacters[font];
    } else if (from == 0x1E && to == 0x1F) {
        m_stored.userCharacters[font] = m_userWorkArea;
    }
}

void Vkm260Engine::DefineUserCharacters(QByteArrayView parameters) {
    const auto at = [&parameters](qsizetype i) { return static_cast<quint8>(parameters.at(i)); };
    const int y = at(0);
    const int first = at(1);
    const int last = at(2);
    if (y < 1 || y > 3 || first < 0x20 || last < first) {
        return;
    }
    // Every character's length is checked before any is taken: a command that does not add up
    // defines nothing.
    std::map<int, QByteArray> defined;
    qsizetype pos = 3;
    for (int code = first; code <= last; ++code) {
        if (pos >= parameters.size()) {
            return;
        }
        const int x = at(pos);
        const qsizetype bytes = qsizetype(y) * x;
        if (x > 12 || pos + 1 + bytes > parameters.size()) {
            return;
        }
        defined[code] = parameters.sliced(pos + 1, bytes).toByteArray();
        pos += 1 + bytes;
    }
    if (pos != parameters.size()) {
        return;
    }
    for (auto& [code, columns] : defined) {
        m_userWorkArea[code] = columns;
    }
}

bool Vkm260Engine::PaperCommand(QByteArrayView command) {
    const auto at = [&command](qsizetype i) {
        return i < command.size() ? static_cast<quint8>(command[i]) : 0;
    };
    const auto is = [&command](char prefix, char code) {
        return command.size() >= 2 && command[0] == prefix && command[1] == code;
    };
    const bool onPaper = m_paper != nullptr && !m_hexDump;
    if (is(kEsc, 'J')) {  // print and feed n dots
        if (onPaper) {
            m_paper->FeedDots(m_settings.VerticalDots(at(2)), OnPaper(m_settings));
        }
    } else if (is(kEsc, '$') || is(kEsc, '\\')) {  // absolute and relative print position
        if (onPaper) {
            const int units = at(2) | (at(3) << 8);
            const bool relative = command[1] == '\\';
            m_paper->Position(m_settings.HorizontalDots(relative ? int(qint16(units)) : units),
                              relative, OnPaper(m_settings));
        }
    } else if (is(kEsc, 'd')) {  // print and feed n lines
        if (onPaper) {
            m_paper->FeedLines(at(2), OnPaper(m_settings));
        }
    } else if (is(kGs, 'V')) {  // cut; the forms from 65 feed n dots first
        if (onPaper) {
            if (at(2) >= 65) {  // up to the cutter and n dots more
                m_paper->FeedDots(PaperPrinter::kCutterRows + m_settings.VerticalDots(at(3)),
                                  OnPaper(m_settings));
            }
            // With the auto cutter disabled (memory switch 2-2 off) the paper stays whole.
            if (Switch(2, 2)) {
                m_paper->Cut(OnPaper(m_settings));
            }
        }
    } else if (command.size() == 7 && is(kGs, '(') && at(2) == 'A' && at(3) == 2 && at(4) == 0) {
        // GS ( A 2 0 n m: the test prints: 1 hexadecimal dump, 2 self test, 3 memory switches.
        const int m = at(6) >= '0' ? at(6) - '0' : at(6);
        const auto bits = [this](int n) {
            QByteArray text;
            for (int bit = 0; bit < 8; ++bit) {  // bit 1 first, as the switch editor shows them
                text.append((m_active.memorySwitches[std::size_t(n)] >> bit) & 1 ? '1' : '0');
            }
            return text;
        };
        QList<QByteArray> lines;
        if (m == 2) {
            lines = {"*** " + m_identity.modelName + " Self Test ***",
                     "Manufacturer  : " + m_identity.manufacturer,
                     "Firmware      : " + m_identity.firmwareVersion,
                     "Serial No.    : " + m_identity.serialNumber,
                     "Fonts         : A 12x24  B 9x17  C 8x16",
                     "Kanji         : " + m_identity.cgFont.value_or("none"),
                     "NV bit images : " + QByteArray::number(m_active.nvImages.size())};
        }
        if (m == 2 || m == 3) {
            lines.append("Memory switches (bit 1 ... 8)");
            for (int n = 0; n < 4; ++n) {
                lines.append("  MSW" + QByteArray::number(n + 1) + "  " + bits(n));
            }
        }
        if (m == 2) {
            lines.append("*** Completed ***");
        }
        if (m == 1) {
            lines = {"Hexadecimal Dump", "To terminate hexadecimal dump,",
                     "turn the printer off or restart it."};
        }
        if (onPaper && !lines.isEmpty()) {
            PrintOnPaper(lines);
        }
        if (m == 1) {
            m_hexDump = true;
        }
    } else {
        return false;
    }
    // Feeds, cuts and test prints print the line; a position moves within it.
    m_lineBegun = is(kEsc, '$') || is(kEsc, '\\');
    return true;
}

bool Vkm260Engine::PictureCommand(QByteArrayView command) {
    const auto is = [&command](char prefix, char code) {
        return command.size() >= 3 && command[0] == prefix && command[1] == code;
    };
    // The settings and stored data of the codes and graphics are kept with or without paper;
    // symbols are encoded only to be printed.
    const bool onPaper = m_paper != nullptr && !m_hexDump;
    // A barcode or a picture stands on lines of its own: the line is printed before it. A bit
    // image of ESC * goes into the line as a character does.
    if (is(kGs, 'k')) {
        m_lineBegun = false;
        if (onPaper) {
            if (const auto symbol =
                    EncodeBarcode(command, m_settings.barcodeHeight, m_settings.barcodeWidth)) {
                m_paper->Barcode(*symbol, OnPaper(m_settings));
            }
        }
    } else if (is(kGs, '(') && command[2] == 'k') {
        if (auto symbol = m_codes.Apply(command)) {
            m_lineBegun = false;
            if (onPaper) {
                m_paper->Picture(std::move(*symbol), OnPaper(m_settings));
            }
        }
    } else if ((is(kGs, '(') || is(kGs, '8')) && command[2] == 'L') {
        if (NvGraphicsCommand(command)) {
            return true;
        }
        if (auto picture = m_graphics.Apply(command)) {
            m_lineBegun = false;
            if (onPaper) {
                m_paper->Picture(std::move(*picture), OnPaper(m_settings));
            }
        }
    } else if (is(kGs, 'v')) {
        if (auto picture = RasterImage(command)) {
            m_lineBegun = false;
            if (onPaper) {
                m_paper->Picture(std::move(*picture), OnPaper(m_settings));
            }
        }
    } else if (is(kEsc, '*')) {
        if (auto picture = BitImage(command)) {
            m_lineBegun = true;
            if (onPaper) {
                m_paper->LineImage(std::move(*picture), OnPaper(m_settings));
            }
        }
    } else {
        return false;
    }
    return true;
}

bool Vkm260Engine::NvGraphicsCommand(QByteArrayView command) {
    // GS ( L pL pH m fn ... and GS 8 L p1 p2 p3 p4 m fn ..., m 48.
    const qsizetype start = command[1] == '(' ? 5 : 7;
    if (command.size() < start + 2 || command[start] != 48) {
        return false;
    }
    const int fn = static_cast<quint8>(command[start + 1]);
    const QByteArrayView parameters = command.sliced(start + 2);
    const auto at = [&parameters](qsizetype i) { return static_cast<quint8>(parameters[i]); };
    switch (fn) {
        case 0:
        case 48:  // the memory's capacity; 3, 51: what is left of it
        case 3:
        case 51:
            if (parameters.isEmpty()) {
                const bool left = fn == 3 || fn == 51;
                Reply(QByteArray("\x37") + (left ? '\x31' : '\x30') +
                      QByteArray::number(left ? kNvGraphicsCapacity - m_active.NvGraphicsUsed()
                                              : kNvGraphicsCapacity) +
                      QByteArray(1, '\0'));
            }
            return true;
        case 64:  // the key codes defined: "KC"
            if (parameters == QByteArrayView("KC")) {
                m_keyCodesLeft.clear();
                for (const auto& [key, graphic] : m_active.nvGraphics) {
                    m_keyCodesLeft.append(char(key >> 8)).append(char(key & 0xFF));
                }
                SendKeyCodes(false);
            }
            return true;
        case 65:  // delete them all: "CLR"
            if (parameters == QByteArrayView("CLR") && !m_active.nvGraphics.empty()) {
                m_active.nvGraphics.clear();
                m_stored.nvGraphics.clear();
                m_memoryChanged = true;
            }
            return true;
        case 66:  // delete one: kc1 kc2
            if (parameters.size() == 2 && m_active.nvGraphics.erase(at(0) << 8 | at(1)) > 0) {
                m_stored.nvGraphics.erase(at(0) << 8 | at(1));
                m_memoryChanged = true;
            }
            return true;
        case 67:  // define, raster and column format
        case 68:
            DefineNvGraphic(fn, parameters);
            return true;
        case 69:  // print: kc1 kc2 x y
            if (parameters.size() == 4) {
                PrintNvGraphic(at(0), at(1), at(2), at(3));
            }
            return true;
        default:
            return false;
    }
}

void Vkm260Engine::SendKeyCodes(bool again) {
    constexpr qsizetype kPerBlock = 40;
    if (!again) {
        m_keyCodesSent = m_keyCodesLeft.first(std::min(m_keyCodesLeft.size(), 2 * kPerBlock));
        m_keyCodesLeft.remove(0, m_keyCodesSent.size());
    }
    // 37h 72h, then 41h while blocks are to come (each waits for the host's answer) or 40h,
    // the key codes and NUL.
    const bool more = !m_keyCodesLeft.isEmpty();
    Reply(QByteArray("\x37\x72") + (more ? '\x41' : '\x40') + m_keyCodesSent + QByteArray(1, '\0'));
    if (!more) {
        m_keyCodesSent.clear();
    }
}

void Vkm260Engine::DefineNvGraphic(int fn, QByteArrayView parameters) {
    // a kc1 kc2 b xL xH yL yH, then b times: c and the colour's data; monochrome (a 48), one or
    // two colours (c 49, 50). Only a definition that adds up exactly is taken.
    const auto at = [&parameters](qsizetype i) { return static_cast<quint8>(parameters[i]); };
    if (parameters.size() < 8) {
        return;
    }
    const int kc1 = at(1);
    const int kc2 = at(2);
    const int colours = at(3);
    const int width = at(4) | at(5) << 8;
    const int height = at(6) | at(7) << 8;
    if (at(0) != 48 || !NvGraphicKeyFits(kc1, kc2) || colours < 1 || colours > 2 ||
        !NvGraphicFits(width, height)) {
        return;
    }
    // The data of a colour: rows of (x + 7) / 8 bytes, or columns of (y + 7) / 8 bytes.
    const qsizetype rowBytes = (width + 7) / 8;
    const qsizetype columnBytes = (height + 7) / 8;
    const qsizetype size = fn == 67 ? rowBytes * height : columnBytes * width;
    if (parameters.size() != 8 + colours * (1 + size)) {
        return;
    }
    const int key = kc1 << 8 | kc2;
    if (m_active.NvGraphicsUsed(key) + rowBytes * height > kNvGraphicsCapacity) {
        return;  // no room: the memory stays as it is
    }
    StoredGraphic graphic{width, height, QByteArray(rowBytes * height, '\0')};
    for (int c = 0; c < colours; ++c) {
        const qsizetype begin = 8 + c * (1 + size);
        if (at(begin) != 49 + c) {
            return;
        }
        const QByteArrayView data = parameters.sliced(begin + 1, size);
        for (qsizetype i = 0; i < size; ++i) {
            if (data[i] == 0) {
                continue;
            }
            if (fn == 67) {
                graphic.raster[i] = char(graphic.raster[i] | data[i]);
                continue;
            }
            // Column format: x columns of (y + 7) / 8 bytes, the top dot in the high bit.
            const qsizetype x = i / columnBytes;
            for (int bit = 0; bit < 8; ++bit) {
                const qsizetype y = (i % columnBytes) * 8 + bit;
                if (y < height && (static_cast<quint8>(data[i]) >> (7 - bit) & 1) != 0) {
                    char& byte = graphic.raster[y * rowBytes + x / 8];
                    byte = char(byte | 0x80 >> (x % 8));
                }
            }
        }
    }
    if (fn == 67 && width % 8 != 0) {  // the padding of each row prints nothing
        for (qsizetype y = 0; y < height; ++y) {
            char& last = graphic.raster[y * rowBytes + rowBytes - 1];
            last = char(last & (0xFF << (8 - width % 8)));
        }
    }
    m_active.nvGraphics[key] = graphic;
    m_stored.nvGraphics[key] = std::move(graphic);
    m_memoryChanged = true;
}

void Vkm260Engine::PrintNvGraphic(int kc1, int kc2, int x, int y) {
    const auto it = m_active.nvGraphics.find(kc1 << 8 | kc2);
    if (it == m_active.nvGraphics.end() || x < 1 || x > 2 || y < 1 || y > 2) {
        return;  // a key not defined prints nothing
    }
    // A picture stands on lines of its own.
    m_lineBegun = false;
    if (m_paper == nullptr || m_hexDump) {
        return;
    }
    const StoredGraphic& graphic = it->second;
    // What lies beyond the paper's width is never printed.
    const int width = std::min(graphic.width, PaperRoll::kDots);
    const qsizetype rowBytes = (graphic.width + 7) / 8;
    CellBitmap dots = CellBitmap::Blank(width, graphic.height);
    for (int row = 0; row < graphic.height; ++row) {
        for (int column = 0; column < width; ++column) {
            if ((static_cast<quint8>(graphic.raster[row * rowBytes + column / 8]) >>
                     (7 - column % 8) &
                 1) != 0) {
                dots.dots[std::size_t(row) * std::size_t(width) + std::size_t(column)] = 1;
            }
        }
    }
    m_paper->Picture(Scaled(dots, x, y), OnPaper(m_settings));
}

void Vkm260Engine::PrintOnPaper(const QList<QByteArray>& lines) {
    // Test prints use the printer's own settings, whatever the host has chosen.
    const PrintSettings plain = OnPaper({});
    m_paper->Flush(OnPaper(m_settings));
    for (const QByteArray& line : lines) {
        for (const char byte : line) {
            m_paper->Byte(static_cast<quint8>(byte), plain);
        }
        m_paper->Byte('\n', plain);
    }
    m_paper->FeedLines(2, plain);
}

void Vkm260Engine::DumpOnPaper(QByteArrayView bytes, bool all) {
    if (m_paper == nullptr) {
        return;
    }
    m_dumpPending.append(bytes);
    constexpr qsizetype kPerLine = 10;
    QList<QByteArray> lines;
    while (m_dumpPending.size() >= kPerLine || (all && !m_dumpPending.isEmpty())) {
        const QByteArray chunk = m_dumpPending.first(std::min(kPerLine, m_dumpPending.size()));
        m_dumpPending.remove(0, chunk.size());
        QByteArray line = chunk.toHex(' ').toUpper().leftJustified(kPerLine * 3, ' ');
        for (const char byte : chunk) {
            line.append(
                static_cast<quint8>(byte) >= 0x20 && static_cast<quint8>(byte) < 0x7F ? byte : '.');
        }
        lines.append(line);
    }
    if (!lines.isEmpty()) {
        const PrintSettings plain = OnPaper({});
        for (const QByteArray& line : lines) {
            for (const char byte : line) {
                m_paper->Byte(static_cast<quint8>(byte), plain);
            }
            m_paper->Byte('\n', plain);
        }
    }
}

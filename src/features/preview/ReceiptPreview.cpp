#include "features/preview/ReceiptPreview.h"

#include "core/AppState.h"
#include "core/HexString.h"
#include "features/memsw/UserSettingCommands.h"
#include "features/printer_custom/PrnCustomForm.h"
#include "features/printer_custom/PrnCustomGroups.h"
#include "features/printer_custom/PrnCustomList.h"
#include "features/user_fonts/UserFontCommands.h"
#include "formats/CustomizationFile.h"
#include "sim/Vkm260Engine.h"

namespace preview {

namespace {

// "Register and Initial set": store the current settings in area 1, start from it, ESC @.
constexpr char kRegisterInitial[] = "1D284D020001011D284D020003011B40";

// An engine in process on a clock that jumps over its restarts.
class InProcessPrinter {
public:
    explicit InProcessPrinter(PaperPrinter& paper) {
        m_engine.SetTimeSource([this] { return m_now; });
        m_engine.SetPaper(&paper);
    }
    // One command string, as the tool sends it; a restart it causes is waited out.
    void Send(const QByteArray& bytes) {
        m_engine.Feed(bytes);
        (void)m_engine.TakeOutput();
        if (m_engine.RestartEndsAt() >= 0) {
            m_now = m_engine.RestartEndsAt();
            (void)m_engine.Restarting();
        }
    }
    void SendHex(const QString& hexText) { Send(hex::ToBytes(hexText)); }

private:
    qint64 m_now = 0;
    Vkm260Engine m_engine;
};

}  // namespace

bool ReadCustomization(const QByteArray& content, PreviewInput& input) {
    AppState state;
    state.StartingUp = false;
    RegisterBoxes boxes;
    PrnCustomForm form;
    const AppState initial;
    bool any = false;
    // Each group's line builds its entry as the list's ">" does when a file is loaded.
    cvf::ReadCustomization(content, state, boxes, [&](int n, const cvf::SettingLine&) {
        any = true;
        // The list holds what the window and apply load of the file: lines beyond its capacity
        // are dropped there, and not sent.
        if (input.commands.size() >= std::size_t(PrnCustomList::kCapacity)) {
            ++input.droppedLines;
            return;
        }
        pc::ShowValues(state, form);
        input.commands.push_back(pc::BuildGroup(n, form, state).command);
    });
    const std::array<QString, 4> switches{state.MemSW1, state.MemSW2, state.MemSW3, state.MemSW4};
    if (switches !=
        std::array<QString, 4>{initial.MemSW1, initial.MemSW2, initial.MemSW3, initial.MemSW4}) {
        input.memorySwitches = switches;
        any = true;
    }
    // Read as the window's Open and apply read it: a file of another kind is refused.
    return any || cvf::IsCustomization(content);
}

QByteArray SampleText(int userFont) {
    QByteArray text;
    text += "SAMPLE RECEIPT\n";
    text += "MERIDOSA preview\n";
    text += "--------------------------------\n";
    text += "Item\tQty\tPrice\n";
    text += "Coffee\t2\t7.00\n";
    text += "Bagel\t1\t6.20\n";
    text += "Water\t3\t3.60\n";
    text += "--------------------------------\n";
    text += "TOTAL\t\t16.80\n";
    text += "\n";
    // A barcode as receipts carry one, at the height, module width and HRI characters that the
    // power-on setting gives (the command list's Barcode settings): EAN-13 4901234567894.
    text += QByteArray("\x1D\x6B\x43\x0D") + "4901234567894";
    text += "\n";
    text += "Code page, 80h-FFh:\n";
    for (int row = 0x80; row <= 0xF0; row += 0x10) {
        text += QByteArray::number(row, 16).toUpper() + "h: ";
        for (int code = row; code < row + 16; ++code) {
            text += static_cast<char>(code);
        }
        text += "\n";
    }
    if (userFont >= 0) {
        // The user-defined characters in their font; ESC @ then returns to the power-on setting.
        text += "\nUser-defined characters, Font-" + QByteArray(1, char('A' + userFont)) + ":\n";
        text += QByteArray("\x1B\x4D") + char(userFont) + QByteArray("\x1B\x25\x01");
        for (int row = 0x80; row <= 0xF0; row += 0x10) {
            for (int code = row; code < row + 16; ++code) {
                text += static_cast<char>(code);
            }
            text += "\n";
        }
        text += "\x1B\x40";
    }
    return text;
}

PreviewInput NvImagePrint(const NvbContent& image, int k) {
    PreviewInput input;
    // Images 1 ... k, so that image k is the one printed.
    for (int i = 0; i < std::clamp(k, 1, 100); ++i) {
        input.images.append(image);
    }
    input.text = QByteArray("NVBit Image No.") + QByteArray::number(k) + "\n\x1C\x70" +
                 char(std::clamp(k, 1, 100)) + QByteArray(1, '\0') + QByteArray(5, '\n');
    input.finish = false;
    return input;
}

PrintedPreview PrintPreview(const PreviewInput& input, GlyphSource* glyphs,
                            const std::function<void(const PaperRoll&)>& receipt) {
    PaperPrinter paper(glyphs);
    PrintedPreview printed;
    // Each receipt is handed on as it ends and not kept; those beyond the most are not printed.
    paper.OnReceiptEnded([&printed, &receipt](int, const PaperRoll& roll) {
        if (printed.receipts < kMostReceipts) {
            ++printed.receipts;
            receipt(roll);
        } else {
            printed.more = true;
        }
    });
    InProcessPrinter printer(paper);

    if (input.memorySwitches) {
        printer.SendHex(
            usersetting::InUserSetting(usersetting::SetMemorySwitches(*input.memorySwitches)));
    }
    if (input.userFont >= 0 && input.userFont <= 2) {
        AppState state;
        for (int i = 0; i < 128; ++i) {
            const QString glyph = i < input.userGlyphs.size() ? input.userGlyphs[i] : QString();
            if (!glyph.isEmpty()) {
                state.UserFontData[std::size_t(input.userFont * 128 + i)] = glyph;
            }
        }
        printer.SendHex(BuildFontRegistration(state, input.userFont).command);
    }
    if (!input.images.isEmpty()) {
        QByteArray definition("\x1C\x71");
        definition += static_cast<char>(std::min<qsizetype>(input.images.size(), 100));
        for (const NvbContent& image :
             input.images.first(std::min<qsizetype>(input.images.size(), 100))) {
            definition += static_cast<char>(image.widthBytes);
            definition += '\0';
            definition += static_cast<char>(image.heightBytes);
            definition += '\0';
            definition += image.columns.leftJustified(image.DataSize(), '\0', true);
        }
        printer.Send(definition);
    }
    // The command list as sent, then registered as the power-on setting.
    QString list;
    for (const QString& command : input.commands) {
        list += command;
    }
    if (!list.isEmpty()) {
        printer.SendHex(list);
    }
    printer.SendHex(QString::fromLatin1(kRegisterInitial));

    // The text in pieces, so that a text asking for more receipts than are printed stops soon.
    const QByteArray text = input.text.value_or(SampleText(input.userFont));
    constexpr qsizetype kPiece = 4096;
    for (qsizetype at = 0; at < text.size() && !printed.more; at += kPiece) {
        printer.Send(text.sliced(at, std::min(kPiece, text.size() - at)));
        paper.Settle();
    }
    if (printed.more) {
        return printed;
    }
    if (input.finish) {
        for (qsizetype i = 0; i < std::min<qsizetype>(input.images.size(), 100); ++i) {
            printer.Send(QByteArray("\x1C\x70") + char(i + 1) + QByteArray(1, '\0') + "\n");
        }
        // "5 lines and Partial Cut".
        printer.Send(QByteArray(5, '\n') + QByteArray("\x1D\x56\x01"));
    }
    // What is still in the printer; after a cut, the paper between the cutter and the head is
    // no receipt of its own unless something is printed on it.
    paper.Settle();
    const PaperRoll& current = paper.Current();
    if ((printed.receipts == 0 ? current.Rows() > 0 : PaperPrinter::Printed(current)) &&
        !printed.more) {
        if (printed.receipts < kMostReceipts) {
            ++printed.receipts;
            receipt(current);
        } else {
            printed.more = true;
        }
    }
    return printed;
}

QList<PaperRoll> PrintPreview(const PreviewInput& input, GlyphSource* glyphs, bool* more) {
    QList<PaperRoll> receipts;
    const PrintedPreview printed =
        PrintPreview(input, glyphs, [&receipts](const PaperRoll& roll) { receipts.append(roll); });
    if (more != nullptr) {
        *more = printed.more;
    }
    return receipts;
}

}  // namespace preview

#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QList>
#include <functional>
#include <map>
#include <optional>

#include "paper/PrintSettings.h"
#include "paper/RasterImages.h"
#include "paper/Symbols.h"
#include "sim/PrinterMemory.h"

class PaperPrinter;

// Who the emulated printer says it is (GS I). Texts are bytes as the printer sends them.
struct Vkm260Identity {
    quint8 modelId = 0x35;
    quint8 typeId = 0x02;
    quint8 firmwareId = 0x90;
    QByteArray firmwareVersion = "1.03";
    QByteArray manufacturer = "VK Systems";
    QByteArray modelName = "VK-M260";
    QByteArray serialNumber = "5Z00012345";
    std::optional<QByteArray> cgFont = QByteArray("JIS X 0208");  // none: no font installed
    quint8 dipSwitches = 0x00;                                    // bit 0 is switch 1
    quint16 checksum = 0x12AB;                                    // sent high byte first
};

// How the emulated printer answers requests.
enum class ReplyMode {
    Normal,
    Silent,   // answers nothing
    Garbage,  // answers every request with bytes that fit no reply format
    // answers every request with the reply to the request before it, the first with nothing:
    // a printer whose answers are one question behind
    OneBehind,
};

// A VK-M260 as the tool expects it: bytes in, in any chunking; reply bytes out. It never
// blocks and keeps a log of every byte it received.
//
// Settings are written in the user setting mode (GS ( E fn 01h ... fn 02h) into non-volatile
// memory; leaving the mode restarts the printer, which then takes no input and answers nothing
// for the restart time, after which the new settings are in effect.
//
// Setting commands change the current print settings; GS ( M saves them into storage area 1
// and chooses whether ESC @ and a restart start from that area or from the defaults. Text and
// LF are recorded as printed lines. FS q replaces all NV bit images in non-volatile memory at
// once; FS p prints one of them, recorded as a line that names it and its size.
class Vkm260Engine {
public:
    explicit Vkm260Engine(Vkm260Identity identity = {});

    // Milliseconds on a clock that never jumps back; the engine's own by default.
    void SetTimeSource(std::function<qint64()> now) { m_now = std::move(now); }
    void SetRestartMs(int ms) { m_restartMs = ms; }
    [[nodiscard]] qint64 Now() const { return m_now(); }

    // Input from `source`. Each source (the serial line, each connection of the raw print port)
    // is framed on its own, as a printer buffers each interface apart: a command begun on one
    // is never completed by bytes from another. The first source is 0.
    void Feed(QByteArrayView bytes, int source = 0);
    // A source of its own for a new connection, and its end (an unfinished command is dropped).
    [[nodiscard]] int NewSource() { return m_nextSource++; }
    void EndSource(int source) { m_framing.erase(source); }

    // Reply bytes produced since the last call.
    [[nodiscard]] QByteArray TakeOutput();
    [[nodiscard]] bool HasOutput() const { return !m_output.isEmpty(); }

    // The newest bytes received, at most kReceivedLogLimit of them (a printer that runs for
    // days never holds all it was sent).
    [[nodiscard]] const QByteArray& ReceivedLog() const { return m_log; }
    void ClearReceivedLog() { m_log.clear(); }
    static constexpr qsizetype kReceivedLogLimit = qsizetype(1) << 20;
    // The longest command kept to be carried out: longer than any the printer can take (a raster
    // image the paper's width and 65535 rows high, the NV memory's whole capacity). The bytes of
    // a longer one are taken in as they come and dropped, never gathered.
    static constexpr qsizetype kLongestCommand = qsizetype(8) << 20;

    [[nodiscard]] Vkm260Identity& Identity() { return m_identity; }
    void SetReplyMode(ReplyMode mode) { m_mode = mode; }
    [[nodiscard]] ReplyMode Mode() const { return m_mode; }

    // The reply of GS I n in Normal mode; empty for a request the printer does not answer.
    [[nodiscard]] QByteArray IdentityReply(quint8 n) const;

    [[nodiscard]] bool InUserSettingMode() const { return m_userSetting; }
    // Ends a restart whose time is up; whether the printer is (still) restarting.
    bool Restarting();
    // When the running restart ends, on the time source's clock; -1 when none runs.
    [[nodiscard]] qint64 RestartEndsAt() const { return m_restartEnd; }

    // The settings in effect, and those stored for the next restart.
    [[nodiscard]] const PrinterMemory& Memory() const { return m_active; }
    [[nodiscard]] const PrinterMemory& StoredMemory() const { return m_stored; }
    // Replaces both (a saved state at start).
    void LoadMemory(const PrinterMemory& memory);
    // True once after every change of the non-volatile memory in effect: a restart that put
    // stored settings into effect, or GS ( M.
    bool TakeMemoryChanged();

    [[nodiscard]] const PrintSettings& Settings() const { return m_settings; }
    // Printed lines, the oldest first (at most kPrintedLines); the line being printed is not
    // among them until its LF.
    [[nodiscard]] const QList<QByteArray>& PrintedLines() const { return m_printed; }
    static constexpr qsizetype kPrintedLines = 500;
    // The current settings and the printed lines (as text), for a look from outside.
    [[nodiscard]] QJsonObject StatusJson() const;

    // The paper the printer prints on (none: nothing is laid on paper). Not owned.
    void SetPaper(PaperPrinter* paper) { m_paper = paper; }
    [[nodiscard]] PaperPrinter* Paper() const { return m_paper; }
    // Whether the printer dumps what it receives in hexadecimal (GS ( A, until it restarts).
    [[nodiscard]] bool InHexDump() const { return m_hexDump; }

private:
    void Execute(QByteArrayView command);
    void UserSetting(quint8 function, QByteArrayView parameters);
    void CopyUserPage(quint8 a, quint8 from, quint8 to);   // fn 07h
    void DefineUserCharacters(QByteArrayView parameters);  // fn 08h
    void StoreSettings(quint8 function, quint8 m);         // GS ( M
    void DefineNvImages(QByteArrayView command);           // FS q
    void PrintNvImage(quint8 n);                           // FS p
    void Initialise();                                     // ESC @ and a restart
    bool PaperCommand(QByteArrayView command);             // feeds, cuts, test prints
    bool PictureCommand(QByteArrayView command);           // barcodes, 2D codes, pictures
    // GS ( L and GS 8 L functions 48 and 51 (capacity), 64 (key codes), 65 and 66 (delete),
    // 67 and 68 (define) and 69 (print): the NV graphics.
    bool NvGraphicsCommand(QByteArrayView command);
    void DefineNvGraphic(int fn, QByteArrayView parameters);
    void PrintNvGraphic(int kc1, int kc2, int x, int y);
    // The key code list's next block (of at most 40 key codes); `again`: the last one again.
    void SendKeyCodes(bool again);
    void PrintOnPaper(const QList<QByteArray>& lines);  // a test print's text
    void DumpOnPaper(QByteArrayView bytes, bool all);
    void Print(char byte);
    // The commands the printer takes only at the beginning of a line, and ignores within one.
    [[nodiscard]] static bool TakenAtLineStartOnly(QByteArrayView command);
    // Bit `bit` (1 to 8) of memory switch `n` (1 to 4) in effect.
    [[nodiscard]] bool Switch(int n, int bit) const;
    // The settings as the paper takes them: with the width the memory switches leave.
    [[nodiscard]] PrintSettings OnPaper(const PrintSettings& settings) const;
    // The user-defined character that `byte` prints in the current font; none when the
    // user-defined set is off or the code has none.
    [[nodiscard]] QByteArray UserCharacter(quint8 byte) const;
    void AppendText(quint8 byte);  // the printed line's text, decoded as printed
    void Reply(const QByteArray& bytes);

    Vkm260Identity m_identity;
    ReplyMode m_mode = ReplyMode::Normal;
    QByteArray m_heldReply;  // OneBehind: the reply the next request gets
    struct Framing {
        QByteArray pending;      // bytes of a command not yet complete
        qsizetype needed = 1;    // bytes the pending command needs before it is measured again
        qsizetype dropping = 0;  // bytes still to come of a command too long to keep
    };
    std::map<int, Framing> m_framing;  // by source
    int m_nextSource = 1;
    QByteArray m_output;
    QByteArray m_log;

    QElapsedTimer m_elapsed;
    std::function<qint64()> m_now;
    int m_restartMs = 1500;
    bool m_userSetting = false;
    qint64 m_restartEnd = -1;
    bool m_memoryChanged = false;
    // The user-defined characters being defined (function 08h), until stored into a font's
    // page (function 07h, 1Eh to 1Fh).
    std::map<int, QByteArray> m_userWorkArea;
    PrinterMemory m_stored = PrinterMemory::Shipment();
    PrinterMemory m_active = m_stored;
    PrintSettings m_settings = m_active.InitialSettings();
    QByteArray m_line;
    // Whether a line has begun: characters, tabs, positions or bit images in it that are not
    // printed yet.
    bool m_lineBegun = false;
    QList<QByteArray> m_printed;
    // The same lines as text: characters of the code page, kanji of the kanji code in effect.
    QString m_lineText;
    QStringList m_printedText;
    int m_textLead = -1;  // the first byte of a kanji not yet whole
    PaperPrinter* m_paper = nullptr;
    bool m_hexDump = false;
    QByteArray m_dumpPending;   // bytes of a hexadecimal dump line not yet full
    QByteArray m_keyCodesSent;  // the key code list's last block, while more are to come
    QByteArray m_keyCodesLeft;  // the key codes of the blocks still to come
    TwoDimensionalCodes m_codes;
    GraphicsBuffer m_graphics;
};

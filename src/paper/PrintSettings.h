#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>
#include <span>

// The printer's current print settings, as the setting commands of the command language change
// them and ESC @ resets them. Numbers are kept as the commands give them (code page 26 is
// Thai 18, line spacing -1 is 1/6 inch); distances (GS L, GS W, ESC SP, ESC 3, FS S) in dots,
// taken from the command's value in the motion unit (GS P) in effect when it came.
struct PrintSettings {
    int codePage = 0;          // ESC t
    int internationalSet = 0;  // ESC R
    int font = 0;              // ESC M
    int userCharacters = 0;    // ESC %
    int bold = 0;              // ESC E
    int doubleStrike = 0;      // ESC G: prints as emphasis does
    int underline = 0;         // ESC -
    int characterSize = 0;     // GS !: width multiple - 1 in the high half, height in the low
    int reverse = 0;           // GS B
    int smoothing = 0;         // GS b
    int rightSpacing = 0;      // ESC SP
    int printColor = 1;        // GS ( N 48: 1 or 2
    int lineSpacing = -1;      // ESC 3 in dots; -1 after ESC 2 (1/6 inch)
    int alignment = 0;         // ESC a
    int leftMargin = 0;        // GS L
    int printAreaWidth = 576;  // GS W
    int pageDirection = 0;     // ESC T
    QByteArray tabs = DefaultTabs();  // ESC D, the positions in order
    int barcodeHeight = 162;          // GS h
    int barcodeWidth = 3;             // GS w
    int hriPosition = 0;              // GS H
    int hriFont = 0;                  // GS f
    int kanjiCode = 0;                // FS C
    int kanjiUnderline = 0;           // FS -
    int kanjiLeftSpace = 0;           // FS S
    int kanjiRightSpace = 0;
    int kanjiPrintMode = 0;  // FS !
    int kanjiFont = 0;       // FS ( A 48
    int kanjiMode = 0;       // FS & (1) and FS . (0)
    int motionUnitX = 0;     // GS P, 0: standard
    int motionUnitY = 0;
    int asb = 2;               // GS a
    int paperSignal = 0x0F;    // ESC c 3
    int stopSensors = 1;       // ESC c 4
    int panelButtons = 0;      // ESC c 5
    int realtimeCommands = 1;  // GS ( D 20: DLE DC4 enabled
    int upsideDown = 0;        // ESC {
    int rotation = 0;          // ESC V
    // The dots across that the printer's memory switches leave for printing (paper width and
    // columns), from the left edge; no command's setting, and not saved.
    int printWidth = 576;
    // Whether a line that the characters fill to its end is printed and fed at once, so that a
    // line feed right after it feeds a blank line (memory switch 2-4 off); else the full line
    // waits for what comes next. No command's setting, and not saved.
    bool feedFullLine = false;

    // The dots of a distance in the horizontal or vertical motion unit (GS P; 0: one dot).
    [[nodiscard]] int HorizontalDots(int units) const;
    [[nodiscard]] int VerticalDots(int units) const;

    // Tabs every eight characters.
    [[nodiscard]] static QByteArray DefaultTabs();

    // Applies one whole command; false when it is not a setting command.
    bool Apply(QByteArrayView command);

    [[nodiscard]] QJsonObject ToJson() const;
    // What the JSON lacks keeps its default.
    [[nodiscard]] static PrintSettings FromJson(const QJsonObject& json);

    friend bool operator==(const PrintSettings&, const PrintSettings&) = default;
};

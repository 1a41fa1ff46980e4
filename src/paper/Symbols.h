#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

#include "paper/PaperGlyphs.h"

// The barcodes and two-dimensional codes of the printer's command language, as dots. The
// symbols are encoded by libzint; what is done here is the printer's part: taking the command's
// data as the printer takes it, and laying the modules in dots at the widths and heights set.

// A barcode's bars and its human readable interpretation (HRI).
struct BarcodeSymbol {
    CellBitmap bars;
    QString hri;
};

// The dots of a narrow and a wide element at GS w n (2-6) in the symbologies of two element
// widths (CODE39, ITF, CODABAR); the others draw each module n dots wide.
struct ElementWidths {
    int narrow;
    int wide;
};
[[nodiscard]] ElementWidths BarcodeElementWidths(int moduleWidth);

// The barcode of a whole GS k command, either form (m 0-6 with NUL-ended data, m 65-73 with a
// length), `height` dots high (GS h) with modules `moduleWidth` dots wide (GS w). nullopt when
// the data is not a symbol of that symbology: the printer then prints nothing.
[[nodiscard]] std::optional<BarcodeSymbol> EncodeBarcode(QByteArrayView command, int height,
                                                         int moduleWidth);

// The barcode with its HRI characters (GS H: 0 none, 1 above, 2 below, 3 both) in font
// `font` (GS f) centred on the bars; characters a glyph source lacks stay blank.
[[nodiscard]] CellBitmap WithHri(const BarcodeSymbol& symbol, int position, int font,
                                 GlyphSource* glyphs);

// The two-dimensional codes of GS ( k: QR code (cn 49) and PDF417 (cn 48), their settings and
// the data stored for them. ESC @ brings back the defaults.
class TwoDimensionalCodes {
public:
    // Takes one whole GS ( k command; a print function (fn 81) gives the stored symbol's dots,
    // or an empty bitmap when the stored data makes no symbol.
    std::optional<CellBitmap> Apply(QByteArrayView command);
    void Reset() { *this = TwoDimensionalCodes(); }

    // QR code: model 1, 2 or 3 (Micro QR), module size in dots, error correction 0-3 (L M Q H).
    struct Qr {
        int model = 2;
        int moduleSize = 3;
        int errorCorrection = 0;
        QByteArray data;
    };
    // PDF417: columns and rows (0: chosen by the data), module width and row height (in module
    // widths), error correction as a level (0-8) or as a ratio in tens of percent, truncated.
    struct Pdf417 {
        int columns = 0;
        int rows = 0;
        int moduleWidth = 3;
        int rowHeight = 3;
        bool errorByRatio = true;
        int errorCorrection = 1;
        bool truncated = false;
        QByteArray data;
    };
    [[nodiscard]] const Qr& QrCode() const { return m_qr; }
    [[nodiscard]] const Pdf417& Pdf() const { return m_pdf; }

private:
    Qr m_qr;
    Pdf417 m_pdf;
};

// The QR code of `data` as the settings ask, and the PDF417 symbol; an empty bitmap when the
// data makes none.
[[nodiscard]] CellBitmap EncodeQr(const TwoDimensionalCodes::Qr& qr);
[[nodiscard]] CellBitmap EncodePdf417(const TwoDimensionalCodes::Pdf417& pdf);

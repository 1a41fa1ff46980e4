#include "paper/Symbols.h"

#include <zint.h>
#include <QString>
#include <algorithm>
#include <cstring>
#include <memory>

namespace {

void Fill(CellBitmap& bitmap, int x, int y, int width, int height) {
    for (int row = y; row < y + height; ++row) {
        std::fill_n(bitmap.dots.begin() + std::ptrdiff_t(row * bitmap.width + x), width, 1);
    }
}

struct ZintDeleter {
    void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};
using Zint = std::unique_ptr<zint_symbol, ZintDeleter>;

bool IsSet(const zint_symbol& symbol, int row, int column) {
    return ((symbol.encoded_data[row][column >> 3] >> (column & 7)) & 1) != 0;
}

// libzint's symbol of `data`; nullptr when the data does not make one.
Zint Encode(int symbology, QByteArrayView data, int option1 = -1, int option2 = 0,
            int option3 = 0) {
    if (data.isEmpty()) {
        return nullptr;
    }
    Zint symbol(ZBarcode_Create());
    if (!symbol) {
        return nullptr;
    }
    symbol->symbology = symbology;
    symbol->input_mode = DATA_MODE;
    symbol->option_1 = option1;
    symbol->option_2 = option2;
    symbol->option_3 = option3;
    const int result = ZBarcode_Encode(
        symbol.get(), reinterpret_cast<const unsigned char*>(data.data()), int(data.size()));
    if (result >= ZINT_ERROR || symbol->width <= 0 || symbol->rows <= 0) {
        return nullptr;
    }
    return symbol;
}

bool AllOf(QByteArrayView data, const char* allowed) {
    return std::all_of(data.begin(), data.end(), [allowed](char c) {
        return c != '\0' && std::strchr(allowed, c) != nullptr;
    });
}

constexpr const char* kDigits = "0123456789";

// The symbology of GS k m and the data as libzint takes it; false when the printer refuses the
// data. Both forms give the same symbologies: m 0-6 and m 65-71, then 72 and 73.
struct Symbology {
    int zint = 0;
    QByteArray data;
    bool twoWidths = false;
};

bool Code128Content(QByteArrayView data, QByteArray* content) {
    // Data opens with a code set ({A, {B or {C}; "{S" shifts one character to the other of A
    // and B, "{1" to "{4" are the function characters, "{{" is a brace. Code set C takes each
    // byte as two digits.
    if (data.size() < 2 || data[0] != '{') {
        return false;
    }
    char set = 0;
    bool shift = false;
    for (qsizetype i = 0; i < data.size(); ++i) {
        const auto byte = static_cast<unsigned char>(data[i]);
        if (byte == '{' && i + 1 < data.size()) {
            const char code = data[++i];
            if (code == 'A' || code == 'B' || code == 'C') {
                set = code;
                continue;
            }
            if (set == 0) {
                return false;
            }
            if (code == 'S' && set != 'C') {
                shift = true;
                continue;
            }
            if (code >= '1' && code <= '4') {
                continue;  // function characters carry no data of their own
            }
            if (code != '{' || set == 'C') {
                return false;
            }
            content->append('{');
            continue;
        }
        if (set == 0) {
            return false;
        }
        const char current = shift ? (set == 'A' ? 'B' : 'A') : set;
        shift = false;
        if (current == 'C') {
            if (byte > 99) {
                return false;
            }
            content->append(char('0' + byte / 10));
            content->append(char('0' + byte % 10));
        } else if (current == 'A' ? byte <= 0x5F : byte >= 0x20 && byte <= 0x7F) {
            content->append(char(byte));
        } else {
            return false;
        }
    }
    return !content->isEmpty();
}

bool SymbologyOf(int m, QByteArrayView data, Symbology* out) {
    const int kind = m >= 65 ? m - 65 : m;
    const qsizetype k = data.size();
    out->data = data.toByteArray();
    switch (kind) {
        case 0:  // UPC-A: 11 digits, or 12 with the check digit
            out->zint = k == 11 ? BARCODE_UPCA : BARCODE_UPCA_CHK;
            return (k == 11 || k == 12) && AllOf(data, kDigits);
        case 1:  // UPC-E: 6 digits, or 7 with number system 0, or 8 with the check digit
            out->zint = k == 8 ? BARCODE_UPCE_CHK : BARCODE_UPCE;
            return (k == 6 || ((k == 7 || k == 8) && data[0] == '0')) && AllOf(data, kDigits);
        case 2:  // EAN-13: 12 digits, or 13 with the check digit
            out->zint = k == 12 ? BARCODE_EANX : BARCODE_EANX_CHK;
            return (k == 12 || k == 13) && AllOf(data, kDigits);
        case 3:  // EAN-8: 7 digits, or 8 with the check digit
            out->zint = k == 7 ? BARCODE_EANX : BARCODE_EANX_CHK;
            return (k == 7 || k == 8) && AllOf(data, kDigits);
        case 4: {  // CODE39: the start and stop characters are added when not given
            out->zint = BARCODE_CODE39;
            out->twoWidths = true;
            if (k >= 2 && data.front() == '*' && data.back() == '*') {
                out->data = data.sliced(1, k - 2).toByteArray();
            }
            return !out->data.isEmpty() &&
                   AllOf(out->data, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%+-./");
        }
        case 5:  // ITF: an even number of digits
            out->zint = BARCODE_C25INTER;
            out->twoWidths = true;
            return k >= 2 && k % 2 == 0 && AllOf(data, kDigits);
        case 6:  // CODABAR: start and stop characters A-D (either case) around the data
            out->zint = BARCODE_CODABAR;
            out->twoWidths = true;
            out->data = out->data.toUpper();
            return k >= 3 && AllOf(out->data.first(1), "ABCD") &&
                   AllOf(out->data.last(1), "ABCD") &&
                   AllOf(out->data.sliced(1, k - 2), "0123456789-$:/.+");
        case 7:  // CODE93: any of the 128 ASCII characters
            out->zint = BARCODE_CODE93;
            return m == 72 && k >= 1 && std::all_of(data.begin(), data.end(), [](char c) {
                       return static_cast<unsigned char>(c) < 0x80;
                   });
        case 8:  // CODE128, with its code sets
            out->zint = BARCODE_CODE128;
            out->data.clear();
            return m == 73 && Code128Content(data, &out->data);
        default:
            return false;
    }
}

}  // namespace

ElementWidths BarcodeElementWidths(int moduleWidth) {
    // 0.125 mm a dot: narrow n dots, wide 2.5 n rounded as the printer rounds it.
    static constexpr ElementWidths kWidths[] = {{2, 5}, {3, 8}, {4, 10}, {5, 13}, {6, 16}};
    return kWidths[std::clamp(moduleWidth, 2, 6) - 2];
}

std::optional<BarcodeSymbol> EncodeBarcode(QByteArrayView command, int height, int moduleWidth) {
    if (command.size() < 4 || command[0] != 0x1D || command[1] != 'k') {
        return std::nullopt;
    }
    const int m = static_cast<unsigned char>(command[2]);
    QByteArrayView data;
    if (m <= 6) {
        data = command.sliced(3);
        if (!data.isEmpty() && data.back() == '\0') {
            data.chop(1);
        }
    } else if (m >= 65 && m <= 73) {
        const int n = static_cast<unsigned char>(command[3]);
        if (command.size() != 4 + n) {
            return std::nullopt;
        }
        data = command.sliced(4);
    } else {
        return std::nullopt;
    }
    Symbology symbology;
    if (height < 1 || !SymbologyOf(m, data, &symbology)) {
        return std::nullopt;
    }
    const Zint symbol = Encode(symbology.zint, symbology.data);
    if (!symbol) {
        return std::nullopt;
    }
    // Runs of modules become bars and spaces: n dots a module, or narrow and wide elements.
    const ElementWidths widths = BarcodeElementWidths(moduleWidth);
    const int module = std::clamp(moduleWidth, 2, 6);
    std::vector<std::pair<bool, int>> runs;  // bar or space, dots
    for (int x = 0; x < symbol->width;) {
        const bool bar = IsSet(*symbol, 0, x);
        int length = 1;
        while (x + length < symbol->width && IsSet(*symbol, 0, x + length) == bar) {
            ++length;
        }
        const int dots = !symbology.twoWidths ? length * module
                         : length == 1        ? widths.narrow
                                              : widths.wide;
        runs.emplace_back(bar, dots);
        x += length;
    }
    int width = 0;
    for (const auto& run : runs) {
        width += run.second;
    }
    BarcodeSymbol out{CellBitmap::Blank(width, height),
                      QString::fromUtf8(reinterpret_cast<const char*>(symbol->text))};
    int x = 0;
    for (const auto& [bar, dots] : runs) {
        if (bar) {
            Fill(out.bars, x, 0, dots, height);
        }
        x += dots;
    }
    if (out.hri.isEmpty()) {
        out.hri = QString::fromLatin1(symbology.data);
    }
    return out;
}

CellBitmap WithHri(const BarcodeSymbol& symbol, int position, int font, GlyphSource* glyphs) {
    const bool above = position == 1 || position == 3;
    const bool below = position == 2 || position == 3;
    if (!above && !below) {
        return symbol.bars;
    }
    font = std::clamp(font, 0, 2);
    const CellSize cell = FontCell(font);
    const int textWidth = int(symbol.hri.size()) * cell.width;
    const int width = std::max(symbol.bars.width, textWidth);
    const int height = symbol.bars.height + (above ? cell.height : 0) + (below ? cell.height : 0);
    CellBitmap out = CellBitmap::Blank(width, height);
    const int barsTop = above ? cell.height : 0;
    const int barsLeft = (width - symbol.bars.width) / 2;
    for (int y = 0; y < symbol.bars.height; ++y) {
        std::copy_n(symbol.bars.dots.begin() + std::ptrdiff_t(y * symbol.bars.width),
                    symbol.bars.width,
                    out.dots.begin() + std::ptrdiff_t((barsTop + y) * width + barsLeft));
    }
    const auto text = [&](int top) {
        int x = (width - textWidth) / 2;
        for (const QChar c : symbol.hri) {
            const CellBitmap* glyph =
                glyphs != nullptr ? glyphs->Character(font, c.unicode()) : nullptr;
            if (glyph != nullptr && glyph->width == cell.width && glyph->height == cell.height) {
                for (int y = 0; y < cell.height; ++y) {
                    for (int gx = 0; gx < cell.width; ++gx) {
                        if (glyph->Dot(gx, y)) {
                            out.dots[std::size_t((top + y) * width + x + gx)] = 1;
                        }
                    }
                }
            }
            x += cell.width;
        }
    };
    if (above) {
        text(0);
    }
    if (below) {
        text(barsTop + symbol.bars.height);
    }
    return out;
}

namespace {

// A matrix symbol's modules as dots: each module `moduleWidth` dots wide and `rowHeight` high.
CellBitmap Modules(const zint_symbol& symbol, int moduleWidth, int rowHeight) {
    CellBitmap out = CellBitmap::Blank(symbol.width * moduleWidth, symbol.rows * rowHeight);
    for (int row = 0; row < symbol.rows; ++row) {
        for (int column = 0; column < symbol.width; ++column) {
            if (IsSet(symbol, row, column)) {
                Fill(out, column * moduleWidth, row * rowHeight, moduleWidth, rowHeight);
            }
        }
    }
    return out;
}

}  // namespace

CellBitmap EncodeQr(const TwoDimensionalCodes::Qr& qr) {
    // Model 1 symbols are drawn as model 2, which every reader of today reads.
    const bool micro = qr.model == 3;
    const int level = std::clamp(qr.errorCorrection, 0, micro ? 2 : 3) + 1;
    const Zint symbol = Encode(micro ? BARCODE_MICROQR : BARCODE_QRCODE, qr.data, level);
    if (!symbol) {
        return {};
    }
    return Modules(*symbol, qr.moduleSize, qr.moduleSize);
}

CellBitmap EncodePdf417(const TwoDimensionalCodes::Pdf417& pdf) {
    int level = pdf.errorCorrection;
    if (pdf.errorByRatio) {
        // The level whose correction codewords (2^(level+1)) reach the ratio of the data
        // codewords, counted as text compaction packs them (two characters a codeword).
        const int data = int(pdf.data.size() + 1) / 2;
        const int wanted = (data * pdf.errorCorrection + 9) / 10;
        level = 0;
        while (level < 8 && (2 << level) < wanted) {
            ++level;
        }
    }
    const Zint symbol = Encode(pdf.truncated ? BARCODE_PDF417COMP : BARCODE_PDF417, pdf.data,
                               std::clamp(level, 0, 8), pdf.columns, pdf.rows);
    if (!symbol) {
        return {};
    }
    return Modules(*symbol, pdf.moduleWidth, pdf.moduleWidth * pdf.rowHeight);
}

std::optional<CellBitmap> TwoDimensionalCodes::Apply(QByteArrayView command) {
    // GS ( k pL pH cn fn [parameters]
    if (command.size() < 7 || command[0] != 0x1D || command[1] != '(' || command[2] != 'k') {
        return std::nullopt;
    }
    const auto at = [&command](qsizetype i) {
        return i < command.size() ? static_cast<unsigned char>(command[i]) : -1;
    };
    const int cn = at(5);
    const int fn = at(6);
    const QByteArrayView parameters = command.sliced(7);
    const int n = at(7);
    const bool oneParameter = parameters.size() == 1;
    if (cn == 49) {  // QR code
        switch (fn) {
            case 65:  // model: n1 49-51, n2 0
                if (parameters.size() == 2 && n >= 49 && n <= 51) {
                    m_qr.model = n - 48;
                }
                break;
            case 67:  // module size 1-16 dots
                if (oneParameter && n >= 1 && n <= 16) {
                    m_qr.moduleSize = n;
                }
                break;
            case 69:  // error correction 48-51: L M Q H
                if (oneParameter && n >= 48 && n <= 51) {
                    m_qr.errorCorrection = n - 48;
                }
                break;
            case 80:  // store: m = 48, then the data
                if (n == 48) {
                    m_qr.data = parameters.sliced(1).toByteArray();
                }
                break;
            case 81:  // print what is stored
                if (oneParameter && n == 48) {
                    return EncodeQr(m_qr);
                }
                break;
            default:
                break;
        }
    } else if (cn == 48) {  // PDF417
        switch (fn) {
            case 65:  // columns 0-30
                if (oneParameter && n <= 30) {
                    m_pdf.columns = n;
                }
                break;
            case 66:  // rows 0, 3-90
                if (oneParameter && (n == 0 || (n >= 3 && n <= 90))) {
                    m_pdf.rows = n;
                }
                break;
            case 67:  // module width 2-8 dots
                if (oneParameter && n >= 2 && n <= 8) {
                    m_pdf.moduleWidth = n;
                }
                break;
            case 68:  // row height 2-8 module widths
                if (oneParameter && n >= 2 && n <= 8) {
                    m_pdf.rowHeight = n;
                }
                break;
            case 69:  // error correction: m 48 and a level 48-56, or m 49 and a ratio 1-40
                if (parameters.size() == 2) {
                    const int value = at(8);
                    if (n == 48 && value >= 48 && value <= 56) {
                        m_pdf.errorByRatio = false;
                        m_pdf.errorCorrection = value - 48;
                    } else if (n == 49 && value >= 1 && value <= 40) {
                        m_pdf.errorByRatio = true;
                        m_pdf.errorCorrection = value;
                    }
                }
                break;
            case 70:  // 0 standard, 1 truncated
                if (oneParameter && n <= 1) {
                    m_pdf.truncated = n == 1;
                }
                break;
            case 80:
                if (n == 48) {
                    m_pdf.data = parameters.sliced(1).toByteArray();
                }
                break;
            case 81:
                if (oneParameter && n == 48) {
                    return EncodePdf417(m_pdf);
                }
                break;
            default:
                break;
        }
    }
    return std::nullopt;
}

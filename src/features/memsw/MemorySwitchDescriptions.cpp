/*
 * Holds the meaning of the 32 memory switch bits as one row per bit and turns it into a flat
 * string list that is read by computed index. BuildMemSwitchDescriptions writes the list column by
 * column, and Describe picks one bit's three texts out of it again. The two share no constants, so
 * the block size of 32 and the order of the columns have to change in both together.
 */
#include "features/memsw/MemorySwitchDescriptions.h"

namespace memsw {

namespace {

// The rows below are filled by position, so the order of these members has to match the order of
// the texts in each row.
struct Texts {
    const char* japaneseName;
    const char* japaneseOff;
    const char* japaneseOn;
    const char* englishName;
    const char* englishOff;
    const char* englishOn;
};

// A row's position is its key: bit b of switch s sits at 8 * (s - 1) + (b - 1), so MSW2-4 is row
// 11. Inserting or dropping a row shifts the bits after it, and a missing last row still compiles,
// leaving null texts at the end.
constexpr Texts kBits[32] = {
    {"電源ＯＮ通知の送信", "送信する", "送信しない", "Power ON Information", "Send",
     "Not send"},  // MSW1-1
    {"受信バッファサイズ", "４Ｋバイト", "４５バイト", "Receive Buffer size", "4K bytes",
     "45 bytes"},  // MSW1-2
    {"受信バッファフル以外のBUSYとなる条件", "オフライン", "無し",
     "Busy Condition except Input buffer full", "Offline", "None"},  // MSW1-3
    {"受信エラーデータの処理", "？文字に置換", "無視", "Process of receive error", "Print '?'",
     "No Print"},                                                                  // MSW1-4
    {"ＣＲコマンド", "無効", "改行", "CR Command", "Ignore", "Line feed"},         // MSW1-5
    {"予約（OFF固定）", "固定", "－－", "Reserved (Fix to OFF)", "Fixed", "---"},  // MSW1-6
    {"シリアル６ピン機能の選択", "ＤＳＲ", "リセット", "Function of #6 pin for Serial I/F",
     "DSR signal", "Reset signal"},  // MSW1-7
    {"シリアル２５ピン機能の選択", "未使用", "リセット", "Function of #25 pin for Serial I/F",
     "Ignore", "Reset signal"},                                                  // MSW1-8
    {"予約（ON固定）", "－－", "固定", "Reserved (Fix to ON)", "---", "Fixed"},  // MSW2-1
    {"オートカッター動作", "無効", "有効", "Auto cutter function", "Disabled",
     "Enabled"},                                                                   // MSW2-2
    {"バッファリング印字", "無効", "有効", "Spool print", "Disabled", "Enabled"},  // MSW2-3
    {"フル桁印字印字", "ＸＡＶ互換", "EPSON互換", "Full columns print", "XAV compatible",
     "EPSON compatible"},  // MSW2-4
    {"カバークローズ、ＰＥ復帰後の印字処理", "次行", "ブロックの最初",
     "Print Resume after cover and PE recovery", "Next line", "Top of block"},             // MSW2-5
    {"用紙幅", "８０ｍｍ", "５８ｍｍ", "Paper width", "80mm", "58mm"},                     // MSW2-6
    {"予約（OFFに固定）", "固定", "－－", "Reserved (Fix to OFF)", "Fixed", "---"},        // MSW2-7
    {"ＰＮＥセンサー機能", "有効", "無効", "PNE sensor function", "Enabled", "Disabled"},  // MSW2-8
    {"オートカッターエラーからの復帰", "FEEDスイッチ", "コマンド", "Resume from Auto cutter error",
     "FEED switch", "Command"},  // MSW3-1
    {"復帰可能エラー時のカバーオープンからの復帰", "カバー閉じ", "コマンド",
     "Resume from cover open when recovery error", "Cover close", "Command"},  // MSW3-2
    {"パラレル３１ピンの処理", "リセット", "無視", "Process of #31 pin for Parallel I/F", "Reset",
     "Ignore"},  // MSW3-3
    {"用紙種類", "標準紙", "ブラックマーク紙", "Kind of Paper", "Normal paper",
     "Black mark paper"},  // MSW3-4
    {"印字桁数", "４８／３２桁", "４２／３０桁", "Number of columns", "48/32 columns",
     "42/30 columns"},                                     // MSW3-5
    {"未使用", "－－", "－－", "Unused", "Fixed", "---"},  // MSW3-6
    {"ＸＡＶ９００互換モード", "非互換", "互換", "XAV900 compatibility mode", "Off",
     "On"},  // MSW3-7
    {"印字中のカバーオープン", "自動復帰", "復帰可能エラー", "Cover open when printing",
     "Auto resume", "Recovery error"},  // MSW3-8
    {"ブラックマーク自動測長", "有効", "無効", "Auto measurement of black mark length", "Enabled",
     "Disabled"},  // MSW4-1
    {"ブラックマークセンサー位置", "印字面", "裏面", "Black mark sensor position", "Front side",
     "Back side"},                                         // MSW4-2
    {"未定義", "－－", "－－", "Unused", "Fixed", "---"},  // MSW4-3
    {"未定義", "－－", "－－", "Unused", "Fixed", "---"},  // MSW4-4
    {"未定義", "－－", "－－", "Unused", "Fixed", "---"},  // MSW4-5
    {"未定義", "－－", "－－", "Unused", "Fixed", "---"},  // MSW4-6
    {"未定義", "－－", "－－", "Unused", "Fixed", "---"},  // MSW4-7
    {"未定義", "－－", "－－", "Unused", "Fixed", "---"},  // MSW4-8
};

}  // namespace

QStringList BuildMemSwitchDescriptions() {
    QStringList table;
    table.reserve(192);
    // The order of this list fixes where each block starts: englishOff is the fifth member, so its
    // block begins at 4 * 32 = 128, and row 11 lands at 139.
    for (const auto member : {&Texts::japaneseName, &Texts::japaneseOff, &Texts::japaneseOn,
                              &Texts::englishName, &Texts::englishOff, &Texts::englishOn}) {
        for (const Texts& bit : kBits) {
            table.append(QString::fromUtf8(bit.*member));
        }
    }
    return table;
}

// Adds the bit number to the starts of three blocks that lie 32 apart. For k = 11 in English the
// entries are 107, 139 and 171: "Full columns print", "XAV compatible" and "EPSON compatible".
BitDescription Describe(const QStringList& table, int k, bool japanese) {
    const int block = japanese ? 0 : 96;
    // The highest entry read is 96 + 64 + 31 = 191, hence the two limits. A table not yet built or
    // a bit out of range gives three empty strings instead of a failed at().
    if (table.size() < 192 || k < 0 || k > 31) {
        return {};
    }
    return {table.at(block + k), table.at(block + 32 + k), table.at(block + 64 + k)};
}

}  // namespace memsw

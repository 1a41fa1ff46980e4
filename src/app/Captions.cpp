/*
 * Captions for the main window are kept in three static tables that pair an object name with a
 * text: English, Japanese, and texts that belong to neither language. A caller fetches a table as
 * a span and hands it to ApplyCaptions with a window, which looks up each name among the window's
 * descendants and writes the text with the setter of the control type found. CaptionOf goes the
 * other way and reads a caption back from the live window, using the same names and the same
 * search order. The tables themselves never change, so the current language shows only in the
 * widgets. The controls must exist under the window before captions are applied, because a name
 * that is not found is passed over.
 */
#include "app/Captions.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QTabWidget>
#include <QWidget>

namespace {

// An entry is the object name of a control, then its caption. A name ending in a number in
// brackets is either the full object name of a control or, when no such control is found, a tab
// widget and the index of a tab. An ampersand marks the next character as the keyboard shortcut,
// so "&File" shows as File with F underlined. The empty caption of LblPCInvalidValid has a
// purpose: the Japanese table gives that control a text, and applying this table afterwards clears
// it. FraLANIF has no Japanese entry, so it keeps its English caption when the Japanese table is
// applied on top.
constexpr Caption kMainEnglish[] = {
    {"Main", "Printer Customization for VK-M260"},

    {"MnuFile", "&File"},
    {"MnuFileOpen", "&Open ..."},
    {"MnuFileSave", "&Save"},
    {"MnuFileSaveNew", "Save &as ..."},
    {"MnuFileReadFont", "Open Font &Data ..."},
    {"MnuFileSaveFont", "Save &Font Data ..."},
    {"MnuFilePrintSub", "&Print assist"},
    {"MnuFileSendSelfTest", "Self Printing"},
    {"MnuFileSendMemPrint", "Memory switches condition print"},
    {"MnuFileSendHexMode", "Hexadecimal Dump Mode"},
    {"MnuFileSendLF10", "Paper Feed for 10 lines"},
    {"MnuFileSendInit", "Reset Printer"},
    {"MnuFileSendPCut", "5 lines and Partial Cut"},
    {"MnuFileSendReset", "Reset signal for 200ms"},
    {"MnuFileSendDeviceName", "Get Device name"},
    {"MnuFileCmdBuzzer", "Buzzer"},
    {"MnuFileCmdDrawer(0)", "Drawer1 Operation"},
    {"MnuFileCmdDrawer(1)", "Drawer2 Operation"},
    {"MnuFileReceiveData", "Receive Data"},
    {"MnuFileExit", "E&xit"},

    {"MnuEdit", "&Edit"},
    {"MnuEditDelete", "&Delete"},
    {"MnuEditCut", "Cu&t"},
    {"MnuEditCopy", "&Copy"},
    {"MnuEditPaste", "&Paste"},
    {"MnuEditReverse", "&Reverse"},
    {"MnuEditInvert", "Rotate &180"},
    {"MnuEditVTurn", "Flip &Vertical"},
    {"MnuEditHTurn", "Flip &Horizontal"},

    {"MnuSet", "&Set"},
    {"MnuSetInterface", "&Interface ..."},
    {"MnuSetAutoRegist", "&Auto Registration"},
    {"MnuSetModelCheck", "Model ID &Check"},
    {"MnuSetNVBI", "NV &Bit Image ..."},
    {"MnuSetSpecialMode", "&Management Mode ..."},
    {"MnuSetHistFileClear", "&History Files Clear"},

    {"MnuView", "&View"},
    {"MnuViewCloseSignal", "&Close Interface port"},
    {"MnuViewOpenSignal", "&Open Interface port"},
    {"MnuViewSignalTimingT", "Interface &Signal Timing"},
    {"MnuViewChangeTab(0)", "&Model Information"},
    {"MnuViewChangeTab(1)", "&Memory Switch"},
    {"MnuViewChangeTab(2)", "Customized &Value"},
    {"MnuViewChangeTab(3)", "&Printer Command"},
    {"MnuViewChangeTab(4)", "User &Fonts"},
    {"MnuViewChangeTab(5)", "E&tc."},
    {"MnuViewAutoRegist", "&Auto Registration Message"},
    {"MnuViewJapanese", "&Japanese"},
    {"MnuViewDSPFont", "&Display Font Set ..."},

    {"MnuHelp", "&Help"},
    {"MnuHelpVersion", "&About ..."},
    {"MnuHelpNotice", "&Notice ..."},
    {"MnuHelpMemSW", "&MemSW Information ..."},

    {"SSTabMain(0)", "Information"},
    {"SSTabMain(1)", "Memory Switches"},
    {"SSTabMain(2)", "Attributes"},
    {"SSTabMain(3)", "Printing Configuration"},
    {"SSTabMain(4)", "User Fonts"},
    {"SSTabMain(5)", "Other"},

    {"LblModelComment(0)", "Model ID"},
    {"LblModelComment(1)", "Type ID"},
    {"LblModelComment(2)", "Firmware Version ID"},
    {"LblModelComment(3)", "Firmware Version"},
    {"LblModelComment(4)", "CG Font"},
    {"LblModelComment(5)", "Serial No."},
    {"LblModelComment(6)", "Manufacturer"},
    {"LblModelComment(7)", "Model Name"},
    {"LblModelComment(8)", "Check Sum"},
    {"LblModelComment(9)", "Device Name"},
    {"CmdGetPrinterInfo", "Get Information"},

    {"CmdMemSW(0)", "Initial value"},
    {"CmdMemSW(1)", "Standard Defaults"},
    {"CmdMemSW(2)", "Get Switches"},
    {"CmdMemSW(3)", "Set Switches"},
    {"CmdMemSW(4)", "Info."},

    {"SSTabCV(0)", "Printing"},
    {"SSTabCV(1)", "for Serial I/F"},
    {"SSTabCV(2)", "Other"},
    {"LblCVComment(0)", "Print Density"},
    {"LblCVComment(1)", "Print Speed"},
    {"LblCVComment(2)", "Print Paper"},
    {"LblCVComment(3)", "2nd Color Density"},
    {"LblCVComment(4)", "PNE Sensitivity"},
    {"LblCVComment(5)", "Ack Position"},
    {"LblCVComment(6)", "Input Buffer Size for Busy"},
    {"LblCVComment(7)", "Baud rate"},
    {"LblCVComment(8)", "Parity Bit"},
    {"LblCVComment(9)", "Bit Length"},
    {"LblCVComment(10)", "Flow Control"},
    {"LblCVComment(11)", "Head Division"},
    {"LblCVComment(12)", "Head heat recovery Temp."},
    {"LblCVComment(13)", "LF when power-ON"},
    {"LblCVComment(14)", "LF when print start"},
    {"LblCVComment(15)", "LF after cover close"},
    {"LblCVComment(16)", "LF after auto cut"},
    {"LblCVComment(17)", "High voltage value"},
    {"LblCVComment(18)", "Low voltage value"},
    {"CmdCV(0)", "Initial value"},
    {"CmdCV(1)", "Receive"},
    {"CmdCV(2)", "Register"},
    {"CmdCV(3)", "Standard Defaults"},
    {"CmdCV(4)", "Standard Defaults"},
    {"CmdAllPrinterInit", "Clear All Printer Customization"},

    {"SSTabPC(0)", "Font Sel."},
    {"SSTabPC(1)", "Font Format"},
    {"SSTabPC(2)", "Print"},
    {"SSTabPC(3)", "Barcode"},
    {"SSTabPC(4)", "Japanese"},
    {"SSTabPC(5)", "Other"},
    {"LblPCComment(0)", "Code Page"},
    {"LblPCComment(1)", "International Chars"},
    {"LblPCComment(2)", "Font"},
    {"LblPCComment(3)", "Download Char Set"},
    {"LblPCComment(4)", "Bold"},
    {"LblPCComment(5)", "Under Line"},
    {"LblPCComment(6)", "Size"},
    {"LblPCComment(7)", "Reverse"},
    {"LblPCComment(8)", "Smooth"},
    {"LblPCComment(9)", "R i g h t   S p a c e"},
    {"LblPCComment(10)", "Print Color"},
    {"LblPCComment(11)", "LF Pitch"},
    {"LblPCComment(12)", "Print Alignment"},
    {"LblPCComment(13)", "Left Margin"},
    {"LblPCComment(14)", "Print Area"},
    {"LblPCComment(15)", "Page Print Direction"},
    {"LblPCComment(16)", "Tab Position"},
    {"LblPCComment(17)", "Height"},
    {"LblPCComment(18)", "Width"},
    {"LblPCComment(19)", "HRI Position"},
    {"LblPCComment(20)", "HRI Font"},
    {"LblPCComment(21)", "Code"},
    {"LblPCComment(22)", "Under Line"},
    {"LblPCComment(23)", "S p a c e"},
    {"LblPCComment(24)", "Size"},
    {"LblPCComment(25)", "Font"},
    {"LblPCComment(26)", "JIS Mode"},
    {"LblPCComment(27)", "Calculation Pitch"},
    {"LblPCComment(28)", "ASB"},
    {"LblPCComment(29)", "PE signal for Parallel"},
    {"LblPCComment(30)", "Paper Out"},
    {"LblPCComment(31)", "Feed Button"},
    {"LblPCComment(32)", "DLE command control"},
    {"LblPCComment(33)", "Invert"},
    {"LblPCComment(34)", "90 Degree Turn"},
    {"CmdInitCommand", "Clear Printer  >"},
    {"CmdPCSend", "Send"},
    {"CmdPCInit", "Initial View"},
    {"CmdPCRegistSet", "Register and Initial set"},
    {"CmdPCRegistInit", "Return to Initial set"},
    {"CmdPCPreview", "Preview ..."},

    {"CmdEditFontSet", "Set"},
    {"CmdEditFontRegist", "Register to Printer"},

    {"FraSerialIF", "Serial Interface"},
    {"FraParallelIF", "Parallel Interface"},
    {"FraUSBIF", "USB Interface"},
    {"FraLANIF", "LAN Interface"},
    {"LblAutoRegist", "Auto Registration"},
    {"LblRecDataT", "Receive Data"},
    {"LblPCInvalidValid", ""},

    {"LblSamplePrint", "Sample Print"},
    {"ChkSendDataHex", "Hexadecimal"},
    {"ChkSendDataAddLF", "Add Line Feed"},
    {"LblTestPrnRepeat", "Repeat"},
    {"CmdSendData", "Send"},
    {"CmdPrint20FF", "Print Character Set"},
    {"CmdRecDataClear", "Clear"},
    {"LblSerialNoReg", "Serial No. Registration"},
    {"CmdSerialNoReg", "Register"},
    {"CmdNVBISet", "NV BitImage Set ..."},
    {"LblPrintNVBI", "NVBI Print"},
    {"CmdPrintNVBI", "Print"},
    {"CmdLANList", "List"},
};

// The Japanese captions; every control here has its English caption above.
constexpr Caption kMainJapanese[] = {
    {"Main", "ＶＫ－Ｍ２６０ プリンターカスタマイズ"},
    {"MnuFile", "ファイル(&F)"},
    {"MnuFileOpen", "開く(&O) ..."},
    {"MnuFileSave", "上書き保存(&S)"},
    {"MnuFileSaveNew", "名前を付けて保存(&A) ..."},
    {"MnuFileReadFont", "フォントデータ読込(&R) ..."},
    {"MnuFileSaveFont", "フォントデータ保存(&F) ..."},
    {"MnuFilePrintSub", "補助(&P)"},
    {"MnuFileSendSelfTest", "セルフ印字"},
    {"MnuFileSendMemPrint", "メモリスイッチ状態印字"},
    {"MnuFileSendHexMode", "１６進ダンプ印字モード移行"},
    {"MnuFileSendLF10", "１０行用紙送り"},
    {"MnuFileSendInit", "ESC+@コマンド出力"},
    {"MnuFileSendPCut", "５行用紙送り＋パーシャルカット"},
    {"MnuFileSendReset", "リセット信号(200ms)出力"},
    {"MnuFileSendDeviceName", "デバイス名取得"},
    {"MnuFileCmdBuzzer", "ブザー鳴動"},
    {"MnuFileCmdDrawer(0)", "ドロワー１駆動"},
    {"MnuFileCmdDrawer(1)", "ドロワー２駆動"},
    {"MnuFileReceiveData", "データ受信"},
    {"MnuFileExit", "終了(&X)"},
    {"MnuSet", "設定(&S)"},
    {"MnuSetInterface", "インターフェース(&I) ..."},
    {"MnuSetAutoRegist", "自動登録(&A)"},
    {"MnuSetModelCheck", "機種ＩＤチェック(&C)"},
    {"MnuSetNVBI", "ＮＶビットイメージ(&B) ..."},
    {"MnuSetSpecialMode", "管理モード(&M) ..."},
    {"MnuSetHistFileClear", "履歴ファイルクリア(&H)"},
    {"MnuEdit", "編集(&E)"},
    {"MnuEditDelete", "削除(&D)"},
    {"MnuEditCut", "カット(&T)"},
    {"MnuEditCopy", "コピー(&C)"},
    {"MnuEditPaste", "貼り付け(&P)"},
    {"MnuEditReverse", "反転(&R)"},
    {"MnuEditInvert", "１８０度回転(&G)"},
    {"MnuEditVTurn", "垂直方向回転(&V)"},
    {"MnuEditHTurn", "水平方向回転(&H)"},
    {"MnuView", "表示(&V)"},
    {"MnuViewCloseSignal", "ポートを閉じる(&C)"},
    {"MnuViewOpenSignal", "ポートを開く(&O)"},
    {"MnuViewSignalTimingT", "Ｉ／Ｆ信号検出間隔(&S)"},
    {"MnuViewChangeTab(0)", "モデル情報(&I)"},
    {"MnuViewChangeTab(1)", "メモリスイッチ(&M)"},
    {"MnuViewChangeTab(2)", "カスタマイズバリュー(&V)"},
    {"MnuViewChangeTab(3)", "プリンターコマンド(&P)"},
    {"MnuViewChangeTab(4)", "ユーザーフォント(&F)"},
    {"MnuViewChangeTab(5)", "その他(&T)"},
    {"MnuViewAutoRegist", "自動登録時メッセージ表示(&A)"},
    {"MnuViewJapanese", "日本語表示(&J)"},
    {"MnuViewDSPFont", "表示フォント設定(&D) ..."},
    {"MnuHelp", "ヘルプ(&H)"},
    {"MnuHelpVersion", "バージョン情報(&V) ..."},
    {"MnuHelpNotice", "注意事項(&N) ..."},
    {"MnuHelpMemSW", "メモリーＳＷ情報詳細(&M) ..."},
    {"SSTabMain(0)", "モデル情報"},
    {"SSTabMain(1)", "メモリースイッチ"},
    {"SSTabMain(2)", "カスタマイズバリュー"},
    {"SSTabMain(3)", "プリンターカスタマイズ"},
    {"SSTabMain(4)", "ユーザーフォント"},
    {"SSTabMain(5)", "その他"},
    {"SSTabCV(0)", "ユーザー用"},
    {"SSTabCV(1)", "シリアルＩ／Ｆ"},
    {"SSTabCV(2)", "特殊仕様"},
    {"SSTabPC(0)", "文字種"},
    {"SSTabPC(1)", "文字装飾"},
    {"SSTabPC(2)", "印字位置"},
    {"SSTabPC(3)", "バーコード"},
    {"SSTabPC(4)", "日本語"},
    {"SSTabPC(5)", "その他"},
    {"LblPCInvalidValid", "Enable:使用可  Disable:使用不可"},
    {"FraSerialIF", "シリアルインターフェース"},
    {"FraParallelIF", "パラレルインターフェース"},
    {"FraUSBIF", "ＵＳＢインターフェース"},
    {"LblAutoRegist", "自動登録"},
    {"CmdGetPrinterInfo", "情報受信"},
    {"CmdMemSW(0)", "初期状態"},
    {"CmdMemSW(1)", "出荷時状態設定"},
    {"CmdMemSW(2)", "受信"},
    {"CmdMemSW(3)", "登録"},
    {"CmdMemSW(4)", "情報"},
    {"CmdSendData", "送信"},
    {"CmdPrint20FF", "20h-FFh送信"},
    {"CmdSerialNoReg", "登録"},
    {"ChkSendDataAddLF", "送信時にＬＦコマンド追加"},
    {"ChkSendDataHex", "１６進データ"},
    {"CmdAllPrinterInit", "プリンターカスタム設定全クリア"},
    {"LblSerialNoReg", "シリアル番号登録"},
    {"LblRecDataT", "受信データ履歴"},
    {"LblSamplePrint", "サンプル印字"},
    {"CmdNVBISet", "NVビットイメージ設定"},
    {"CmdCV(0)", "初期状態"},
    {"CmdCV(1)", "受信"},
    {"CmdCV(2)", "登録"},
    {"CmdCV(3)", "カスタマイズバリュー 設定全クリア"},
    {"CmdCV(4)", "シリアルＩ／Ｆ 設定全クリア"},
    {"CmdPCRegistSet", "初期値として登録"},
    {"CmdPCRegistInit", "初期設定に戻す"},
    {"CmdPCSend", "送信"},
    {"CmdPCInit", "初期値表示"},
    {"CmdPCPreview", "プレビュー ..."},
    {"CmdEditFontRegist", "プリンターへ登録"},
    {"CmdEditFontSet", "設定"},
    {"CmdRecDataClear", "クリア"},
    {"LblPrintNVBI", "NVBI印字"},
    {"CmdPrintNVBI", "印字"},
    {"CmdInitCommand", "初期化コマンド >"},
    {"LblTestPrnRepeat", "繰返回数"},
    {"CmdLANList", "一覧"},
    {"LblModelComment(0)", "機種ＩＤ"},
    {"LblModelComment(1)", "タイプＩＤ"},
    {"LblModelComment(2)", "ファームウェアＩＤ"},
    {"LblModelComment(3)", "ファームウェアバージョン"},
    {"LblModelComment(4)", "搭載漢字等フォント"},
    {"LblModelComment(5)", "シリアル番号"},
    {"LblModelComment(6)", "メーカー名"},
    {"LblModelComment(7)", "モデル名"},
    {"LblModelComment(8)", "チェックサム値"},
    {"LblModelComment(9)", "デバイス名"},
    {"LblCVComment(0)", "印字濃度"},
    {"LblCVComment(1)", "印字速度"},
    {"LblCVComment(2)", "印字用紙"},
    {"LblCVComment(3)", "第２色印字濃度"},
    {"LblCVComment(4)", "ＰＮＥ感度"},
    {"LblCVComment(5)", "ＡＣＫ信号位置"},
    {"LblCVComment(6)", "ＢＵＳＹ出力／解除受信バッファサイズ"},
    {"LblCVComment(7)", "ボーレート"},
    {"LblCVComment(8)", "パリティビット"},
    {"LblCVComment(9)", "ビット長"},
    {"LblCVComment(10)", "フロー制御"},
    {"LblCVComment(11)", "ヘッド分割数"},
    {"LblCVComment(12)", "ヘッドヒート復帰温度"},
    {"LblCVComment(13)", "電源ON時LF動作"},
    {"LblCVComment(14)", "印字開始時LF動作"},
    {"LblCVComment(15)", "カバー閉じ後LF動作"},
    {"LblCVComment(16)", "ＡＣ動作後LF動作"},
    {"LblCVComment(17)", "高電圧エラー検出"},
    {"LblCVComment(18)", "低電圧エラー検出"},
    {"LblPCComment(0)", "コードページ"},
    {"LblPCComment(1)", "国際文字"},
    {"LblPCComment(2)", "フォント"},
    {"LblPCComment(3)", "ダウンロード文字設定"},
    {"LblPCComment(4)", "強調文字"},
    {"LblPCComment(5)", "アンダーライン"},
    {"LblPCComment(6)", "文字サイズ"},
    {"LblPCComment(7)", "反転文字"},
    {"LblPCComment(8)", "スムージング"},
    {"LblPCComment(9)", "右 ス ペ ー ス 量"},
    {"LblPCComment(10)", "印字色"},
    {"LblPCComment(11)", "改行ピッチ"},
    {"LblPCComment(12)", "位置揃え"},
    {"LblPCComment(13)", "左マージン"},
    {"LblPCComment(14)", "印字領域"},
    {"LblPCComment(15)", "ページモード印字方向"},
    {"LblPCComment(16)", "タブ位置"},
    {"LblPCComment(17)", "高さ"},
    {"LblPCComment(18)", "幅"},
    {"LblPCComment(19)", "可視コード位置"},
    {"LblPCComment(20)", "可視コードフォント"},
    {"LblPCComment(21)", "コード"},
    {"LblPCComment(22)", "アンダーライン"},
    {"LblPCComment(23)", "ス ペ ー ス 量"},
    {"LblPCComment(24)", "サイズ"},
    {"LblPCComment(25)", "フォント"},
    {"LblPCComment(26)", "ＪＩＳモード"},
    {"LblPCComment(27)", "基本計算ピッチ"},
    {"LblPCComment(28)", "ＡＳＢ"},
    {"LblPCComment(29)", "パラレルＰＥ出力"},
    {"LblPCComment(30)", "印字停止制御"},
    {"LblPCComment(31)", "パネル制御"},
    {"LblPCComment(32)", "DLEコマンド制御"},
    {"LblPCComment(33)", "倒立文字"},
    {"LblPCComment(34)", "９０度右回転文字"},
};

// Captions that only the window design sets; a language switch leaves them as they are (the
// history entries carry file names by then).
constexpr Caption kMainDesignOnly[] = {
    {"MnuFileHistory(0)", "&0) File1"},
    {"MnuFileHistory(1)", "&1) File2"},
    {"MnuFileHistory(2)", "&2) File3"},
    {"MnuFileHistory(3)", "&3) File4"},
    {"MnuFileHistory(4)", "&4) File5"},
    {"MnuFileHistory(5)", "&5) File6"},
    {"MnuFileHistory(6)", "&6) File7"},
    {"MnuFileHistory(7)", "&7) File8"},
    {"MnuFileHistory(8)", "&8) File9"},
    {"MnuFileHistory(9)", "&9) File10"},
    {"MnuSetSignalTiming(0)", "  200ms"},
    {"MnuSetSignalTiming(1)", "  500ms"},
    {"MnuSetSignalTiming(2)", " 1000ms"},
    {"MnuSetSignalTiming(3)", " 1500ms"},
    {"MnuSetSignalTiming(4)", " 2000ms"},
    {"MnuSetSignalTiming(5)", " 3000ms"},
    {"MnuViewEnglish", "&English"},
    {"MnuViewDSPFontName", "Font Name"},
    {"FraDIPSwitch", "DIP Switch (DS1)"},
    {"LblDIPSwitchT(0)", "1"},
    {"LblDIPSwitchT(1)", "2"},
    {"LblDIPSwitchT(2)", "3"},
    {"LblDIPSwitchT(3)", "4"},
    {"LblDIPSwitchT(4)", "5"},
    {"LblDIPSwitchT(5)", "6"},
    {"LblDIPSwitchT(6)", "7"},
    {"LblDIPSwitchT(7)", "8"},
    {"LblDIPSwitchT(8)", "OFF"},
    {"LblDIPSwitchT(9)", "ON"},
    {"LblSignalDTR", "DTR"},
    {"LblSignalBusy", "BUSY"},
    {"LblSignalPE", "PE"},
    {"LblSignalFault", "FAULT"},
    {"LblSignalSelect", "SELECT"},
    {"ChkDSRON", "DSR ON"},
    {"LblSignalUSB", "PORT"},
    {"LblCVFnction(0)", "Fn=5"},
    {"LblCVFnction(1)", "Fn=11"},
    {"LblCVFnction(2)", "Fn=5"},
    {"LblCVDensityPaper", "(paper name)"},
    {"ChkCVRegist", "User value"},
    {"ChkCVRegistIF", "Serial I/F"},
    {"ChkCVRegistSpecial", "Regist"},
    {"LblMemSWComment", "Comment"},
    {"CmdPCUpDown(0)", "U"},
    {"CmdPCUpDown(1)", "D"},
    {"CmdPCDel", "Del"},
    {"CmdPCClear", "Clear"},
    {"ChkPCKnjULine", "Under Line"},
    {"CmdPCListSet(0)", ">"},
    {"CmdPCListSet(1)", ">"},
    {"CmdPCListSet(2)", ">"},
    {"CmdPCListSet(3)", ">"},
    {"CmdPCListSet(4)", ">"},
    {"CmdPCListSet(5)", ">"},
    {"CmdPCListSet(6)", ">"},
    {"CmdPCListSet(7)", ">"},
    {"CmdPCListSet(8)", ">"},
    {"CmdPCListSet(9)", ">"},
    {"CmdPCListSet(10)", ">"},
    {"CmdPCListSet(11)", ">"},
    {"CmdPCListSet(12)", ">"},
    {"CmdPCListSet(13)", ">"},
    {"CmdPCListSet(14)", ">"},
    {"CmdPCListSet(15)", ">"},
    {"CmdPCListSet(16)", ">"},
    {"CmdPCListSet(17)", ">"},
    {"CmdPCListSet(18)", ">"},
    {"CmdPCListSet(19)", ">"},
    {"CmdPCListSet(20)", ">"},
    {"CmdPCListSet(21)", ">"},
    {"CmdPCListSet(22)", ">"},
    {"CmdPCListSet(23)", ">"},
    {"CmdPCListSet(24)", ">"},
    {"CmdPCListSet(25)", ">"},
    {"CmdPCListSet(26)", ">"},
    {"CmdPCListSet(27)", ">"},
    {"CmdPCListSet(28)", ">"},
    {"CmdPCListSet(29)", ">"},
    {"CmdPCListSet(30)", ">"},
    {"CmdPCListSet(31)", ">"},
    {"CmdPCListSet(32)", ">"},
    {"CmdPCListSet(33)", ">"},
    {"CmdPCListSet(34)", ">"},
};

// Splits a name such as "SSTabMain(2)" into the tab widget's name "SSTabMain" and the index "2".
// ApplyOne and CaptionOf share this one pattern, so writing and reading agree on what counts as a
// tab name.
const QRegularExpression& TabName() {
    // Being static inside the function, the expression is built at the first call and reused
    // afterwards, which matters as a table run may match many names. The anchors demand that the
    // whole name has this form: "SSTabMain" without a number, or with anything after the closing
    // bracket, does not match. At least one digit is required and a minus sign is not accepted, so
    // a captured index is never negative.
    static const QRegularExpression re(QStringLiteral(R"(^(\w+)\((\d+)\)$)"));
    return re;
}

// Sets one caption by trying the control types in a fixed order and stopping at the first hit,
// since each type keeps its caption behind a different setter. If two controls of different types
// shared a name, the earlier type here would win; with two of the same type, findChild gives just
// one and the other keeps its text. A name that matches nothing is ignored without a report, so a
// misspelt table entry shows up as a caption that does not change. The window must not be null. A
// new control type needs a branch here and the matching one in CaptionOf.
void ApplyOne(QWidget* window, const QString& name, const QString& text) {
    // The window has to be compared separately because findChild searches the descendants and not
    // the object it is called on. This is how the "Main" entry reaches the title bar.
    if (window->objectName() == name) {
        window->setWindowTitle(text);
        return;
    }
    // The search follows QObject parentage through all levels, so nested menus are found too. A
    // menu that is shown in the menu bar but has its parent outside this window would be missed.
    // The title set here is also the text of the entry that opens the menu.
    if (auto* menu = window->findChild<QMenu*>(name)) {
        menu->setTitle(text);
        return;
    }
    // Changing the action updates each place that displays it, so a menu item needs no separate
    // treatment. Actions are not widgets, but they are QObjects and are found by the same search
    // if the window is among their ancestors.
    if (auto* action = window->findChild<QAction*>(name)) {
        action->setText(text);
        return;
    }
    // Labels and buttons both have setText but share no base class that declares it, hence a
    // branch for each.
    if (auto* label = window->findChild<QLabel*>(name)) {
        label->setText(text);
        return;
    }
    // QAbstractButton is the common base of push buttons, check boxes, radio buttons and tool
    // buttons, so this one search covers them all.
    if (auto* button = window->findChild<QAbstractButton*>(name)) {
        button->setText(text);
        return;
    }
    // A group box carries its caption as a title on the frame. Its type is neither a label nor a
    // button, so the searches above cannot return it.
    if (auto* frame = window->findChild<QGroupBox*>(name)) {
        frame->setTitle(text);
        return;
    }
    // Tabs come last because the bracketed form is not theirs alone: "LblModelComment(0)" matches
    // the pattern as well. Such a name is first tried in full as a control, and is read as widget
    // and index only when that finds nothing.
    const QRegularExpressionMatch tab = TabName().match(name);
    if (tab.hasMatch()) {
        // A tab's text belongs to the tab widget and not to the page inside it, so the search uses
        // the part before the bracket. For a numbered name whose first part is no tab widget this
        // gives null, and nothing is changed.
        if (auto* tabs = window->findChild<QTabWidget*>(tab.captured(1))) {
            // The index counts from zero, so "SSTabMain(2)" with "Attributes" renames the third
            // tab. QTabWidget ignores an index that has no page, which is why there is no range
            // check here.
            tabs->setTabText(tab.captured(2).toInt(), text);
        }
    }
}

}  // namespace

// Reads the caption that a control shows now, which may differ from the tables if something else
// has set it since. The order of the searches must stay the same as in ApplyOne; otherwise a name
// shared by two types could be written to one control and read from another. The text comes back
// as it was set, shortcut marks included: after the English table, "MnuFile" gives "&File" and not
// "File".
QString CaptionOf(QWidget* window, const QString& name) {
    // As in ApplyOne, the window's own name needs its own test, because the searches below start
    // at its children.
    if (window->objectName() == name) {
        return window->windowTitle();
    }
    if (auto* menu = window->findChild<QMenu*>(name)) {
        return menu->title();
    }
    if (auto* action = window->findChild<QAction*>(name)) {
        return action->text();
    }
    if (auto* label = window->findChild<QLabel*>(name)) {
        return label->text();
    }
    // For a check box this returns its text and not its checked state.
    if (auto* button = window->findChild<QAbstractButton*>(name)) {
        return button->text();
    }
    if (auto* frame = window->findChild<QGroupBox*>(name)) {
        return frame->title();
    }
    // Reached when no control has the full name, so that "SSTabPC(3)" is now taken as the fourth
    // tab of the widget "SSTabPC".
    const QRegularExpressionMatch tab = TabName().match(name);
    if (tab.hasMatch()) {
        if (auto* tabs = window->findChild<QTabWidget*>(tab.captured(1))) {
            const int index = tab.captured(2).toInt();
            // Only the upper bound needs a test, as the pattern admits no sign. An index past the
            // last tab falls through to the empty result below, just like an unknown name.
            if (index < tabs->count()) {
                return tabs->tabText(index);
            }
        }
    }
    // An empty result does not prove that the control is missing, since a control may have an
    // empty caption, as LblPCInvalidValid does in English. A caller that must tell the two apart
    // has to look for the control itself.
    return {};
}

// Applies the entries in table order, so if a name occurred twice the later text would stay.
// Controls that the table does not name keep what they show, which lets one table be laid over
// another. Each entry costs up to five searches through the window's object tree, which suits a
// language switch but not something done continually. Since it changes widgets, it has to run on
// the GUI thread.
void ApplyCaptions(QWidget* window, std::span<const Caption> captions) {
    for (const Caption& caption : captions) {
        // Both strings are decoded explicitly as UTF-8, which the Japanese captions depend on; a
        // Latin-1 conversion would turn each of their characters into several wrong ones.
        ApplyOne(window, QString::fromUtf8(caption.control), QString::fromUtf8(caption.text));
    }
}

// The span refers to the static table without copying it and takes its length from the array, so
// entries can be added without keeping a count. It stays valid for as long as the program runs,
// and the caller has nothing to free.
std::span<const Caption> MainEnglishCaptions() {
    return kMainEnglish;
}

// Covers fewer controls than the English table, so it is not enough for a window that has no
// captions yet: FraLANIF, for one, would get none. Applied after the English table, it leaves that
// caption in English.
std::span<const Caption> MainJapaneseCaptions() {
    return kMainJapanese;
}

// Suited to setting up a window, before its live texts are filled in. Applied again later, it
// would put "&0) File1" and its neighbours back over the file names in the history entries, and
// "(paper name)" over whatever LblCVDensityPaper shows by then.
std::span<const Caption> MainDesignOnlyCaptions() {
    return kMainDesignOnly;
}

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

    {"CmdEditFontSet", "Set"},
    {"CmdEditFontRegist", "Register to Printer"},

    {"FraSerialIF", "Serial Interface"},
    {"FraParallelIF", "Parallel Interface"},
    {"FraLANIF", "LAN Interface"},
    {"LblAutoRegist", "Auto Registration"},
    {"LblRecDataT", "Receive Data"},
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
    // The frame shared by the USB and the print-queue link takes its caption from the link
    // that opens it, so that a language switch cannot retitle the print-queue frame "USB".
    {"FraUSBIF", "USB Interface"},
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

const QRegularExpression& TabName() {
    static const QRegularExpression re(QStringLiteral(R"(^(\w+)\((\d+)\)$)"));
    return re;
}

void ApplyOne(QWidget* window, const QString& name, const QString& text) {
    if (window->objectName() == name) {
        window->setWindowTitle(text);
        return;
    }
    if (auto* menu = window->findChild<QMenu*>(name)) {
        menu->setTitle(text);
        return;
    }
    if (auto* action = window->findChild<QAction*>(name)) {
        action->setText(text);
        return;
    }
    if (auto* label = window->findChild<QLabel*>(name)) {
        label->setText(text);
        return;
    }
    if (auto* button = window->findChild<QAbstractButton*>(name)) {
        button->setText(text);
        return;
    }
    if (auto* frame = window->findChild<QGroupBox*>(name)) {
        frame->setTitle(text);
        return;
    }
    const QRegularExpressionMatch tab = TabName().match(name);
    if (tab.hasMatch()) {
        if (auto* tabs = window->findChild<QTabWidget*>(tab.captured(1))) {
            tabs->setTabText(tab.captured(2).toInt(), text);
        }
    }
}

}  // namespace

void ApplyCaptions(QWidget* window, std::span<const Caption> captions) {
    for (const Caption& caption : captions) {
        ApplyOne(window, QString::fromUtf8(caption.control), QString::fromUtf8(caption.text));
    }
}

std::span<const Caption> MainEnglishCaptions() {
    return kMainEnglish;
}

std::span<const Caption> MainDesignOnlyCaptions() {
    return kMainDesignOnly;
}

#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstddef>
#include <variant>

#include "core/InterfaceKind.h"

// Status lines of the parallel port as last read.
struct LptFlags {
    bool Busy = true;
    bool PaperEnd = true;
    bool Fault = true;
    bool Offline = true;
};

// An operating-system print queue as the driver link uses it.
struct SystemPrinter {
    QString DeviceName;  // queue name
    QString DriverName;  // make and model
    QString Port;        // device URI

    [[nodiscard]] bool IsNull() const { return DeviceName.isEmpty(); }
};

// One printer found by the LAN search; also the chosen LAN printer.
struct LanPrinterInfo {
    QString Name;
    std::array<quint8, 4> OtherAddress{};
    std::array<quint8, 6> Mac{};
    quint8 Mode = 0;      // 0 setting mode, any other value operation mode
    quint8 LanInUse = 0;  // divided by 4: 1 wired, 2 wireless
    std::array<quint8, 4> WireAddress{};
    std::array<quint8, 4> WirelessAddress{};
    // Answer fields carried along unused.
    quint16 Value78 = 0;
    quint8 Byte87 = 0;
    quint8 Byte94 = 0;
    QByteArray Text95;
    quint8 Byte128 = 0;
    QByteArray Bytes129;
    QByteArray Bytes142;
};

// Two bytes that one setting carries together (width and height, left and right, X and Y).
struct BytePair {
    quint8 First = 0;
    quint8 Second = 0;
    friend bool operator==(const BytePair&, const BytePair&) = default;
};

// Power-on settings composed on the Printer Customization tab. Each field is named after its
// settings key; keys holding characters that cannot stand in an identifier are spelled out
// (see PrnCustomKeys for the key text of every field).
struct PrnCustomValues {
    quint8 PCESC__t = 0;       // PCESC__t   code page list index
    quint8 PCESC_R = 0;        // PCESC_R    international character set
    quint8 PCESC_M = 0;        // PCESC_M    font
    quint8 PCESC_Percent = 0;  // PCESC_%    download character set
    quint8 PCESC_E = 0;        // PCESC_E    bold
    quint8 PCESC_Minus = 0;    // PCESC_-    underline
    BytePair PCGS_Excl{1, 1};  // PCGS_!     width, height multiple
    quint8 PCGS_B = 0;         // PCGS_B     reverse
    quint8 PCGS__b = 0;        // PCGS__b    smoothing
    quint8 PCESC_sp = 0;       // PCESC_sp   right space
    quint8 PCGS_ParenN = 0;    // PCGS_(N    print colour
    quint16 PCESC_3 = 0;       // PCESC_3    line feed pitch list index
    quint8 PCESC__a = 0;       // PCESC__a   alignment
    quint16 PCGS_L = 0;        // PCGS_L     left margin
    quint16 PCGS_W = 576;      // PCGS_W     print area width
    quint8 PCESC_T = 0;        // PCESC_T    page mode print direction
    // PCESC_D tab text
    QString PCESC_D = QStringLiteral("7,15,23,31,39");
    quint8 PCESC_Brace = 0;    // PCESC_{    upside-down
    quint8 PCESC_V = 0;        // PCESC_V    90 degree rotation
    quint8 PCGS__h = 162;      // PCGS__h    barcode height
    quint8 PCGS__w = 3;        // PCGS__w    barcode module width
    quint8 PCGS_H = 0;         // PCGS_H     HRI position
    quint8 PCGS__f = 0;        // PCGS__f    HRI font
    quint8 PCFS_C = 0;         // PCFS_C     kanji code system
    quint8 PCFS_Minus = 0;     // PCFS_-     kanji underline
    BytePair PCFS_S{0, 0};     // PCFS_S     kanji left, right space
    BytePair PCFS_Excl{1, 1};  // PCFS_!     kanji width, height multiple
    quint8 PCFS_ParenA = 0;    // PCFS_(A    kanji font
    quint8 PCFS_Amp = 0;       // PCFS_&     kanji mode
    quint8 PCGS__a = 2;        // PCGS__a    ASB selection
    BytePair PCGS_P{0, 0};     // PCGS_P     calculation pitch X, Y
    quint8 PCESC__c3 = 3;      // PCESC__c3  PE signal selection
    quint8 PCESC__c4 = 1;      // PCESC__c4  print stop sensor
    quint8 PCESC__C5 = 0;      // PCESC__C5  panel button
    quint8 PCGS_ParenD1 = 1;   // PCGS_(D1   real-time command
    bool KnjULine = false;     // kanji size "with underline" box; never stored in a file
};

// Key text of a printer customization value and the field that holds it.
struct PrnCustomKey {
    const char* key;
    std::variant<quint8 PrnCustomValues::*, quint16 PrnCustomValues::*, BytePair PrnCustomValues::*,
                 QString PrnCustomValues::*>
        field;
};
extern const std::array<PrnCustomKey, 35> PrnCustomKeys;

// The Customized Value tab's three "register" boxes: which groups "Register" and a replayed file
// write ("User value", "Serial I/F", and the service values' "Regist").
struct RegisterBoxes {
    bool user = true;      // ChkCVRegist, settings key CVRegisterCV
    bool serial = true;    // ChkCVRegistIF, CVRegisterIF
    bool special = false;  // ChkCVRegistSpecial, CVRegisterSpecial
    friend bool operator==(const RegisterBoxes&, const RegisterBoxes&) = default;
};

inline constexpr int kUserFontCount = 384;  // 128 characters of each of fonts A, B and C
inline constexpr int kHistoryCapacity = 10;
inline constexpr int kPrnCustomCapacity = 51;

// The one program-wide record of shared state. Fields named after a settings key are the key;
// every initial value below is the one the program starts with.
struct AppState {
    // Application and display.
    QString AppPath;
    bool Language = false;  // on = Japanese
    QString DisplayFontName = QStringLiteral("Times New Roman");
    qint16 DisplayFontSize = 11;
    QString DisplayFontJPN;
    QString DisplayFontEng;
    qint16 DisplayFontSizeJPN = 11;
    qint16 DisplayFontSizeEng = 11;
    bool StartingUp = true;
    bool Interactive = true;
    bool ManagementMode = false;

    // Link.
    InterfaceKind Interface = InterfaceKind::Serial;
    quint8 LPTPort = 1;
    quint16 LPTBase = 0x378;
    quint8 LPTDelay = 0;
    quint8 COMPort = 1;
    quint16 COMBaud = 192;  // hundreds of bit/s
    quint8 COMParity = 0;   // 0 none, 1 odd, 2 even
    quint8 COMBitLen = 8;
    quint8 COMCont = 0;  // 0 DTR/DSR, 1 XON/XOFF
    bool COMDSR = true;
    // Device of each COM port number; empty: /dev/ttyS0 for COM1 and so on (settings keys
    // COMDevice1..COMDevice8).
    std::array<QString, 8> COMDevice;
    // The USB device of the USB link by its identity: a converter's /dev/serial/by-id name or
    // a printer class device's USB serial number (settings key USBDevice).
    QString USBDevice;
    // The device of each parallel port LPT1..LPT3 when not /dev/parport0..2 (the command
    // line's --parport); never stored.
    std::array<QString, 3> LPTDevice;
    qint32 IFTimeOut = 7;  // seconds
    quint16 SignalTimer = 200;
    bool SerialDsrOff = true;
    bool SerialDsrShown = true;
    LptFlags LptStatus;
    LptFlags LptStatusShown;
    SystemPrinter DriverPrinter;
    bool NoSystemPrinter = true;
    quint16 LANSendPortNumber = 5051;
    quint16 LANReceivePortNumber = 5052;
    quint16 LANServerPortNumber = 5054;
    bool LanSendReady = false;
    bool LanNoPrinter = true;
    bool LanSendBusy = false;
    bool LanDataPending = false;
    bool LanBusy = true;
    bool LanRsBusy = true;
    std::array<quint8, 1045> LanFrame{};
    LanPrinterInfo SelectedLanPrinter;
    std::array<qint16, 5> HostIpAddress{};
    std::array<qint16, 7> HostMacAddress{};
    bool LinkError = true;
    bool Cancelled = true;
    quint8 ReplyTag = 0;
    QString ReceiveBuffer;

    // Printer settings.
    QString MemSW1 = QStringLiteral("00000000");
    QString MemSW2 = QStringLiteral("11010000");
    QString MemSW3 = QStringLiteral("00000000");
    QString MemSW4 = QStringLiteral("00000000");
    QStringList MemSWDescriptions;
    quint8 CVDensity = 6;
    quint8 CVSpeed = 9;
    quint8 CVPaperColor = 1;
    quint8 CV2ndDensity = 2;
    quint8 CVPNESensitivity = 4;
    quint8 CVAckPosition = 1;
    quint8 CVInputBufferBusy = 1;
    quint8 CVBaud = 3;
    quint8 CVParity = 0;
    quint8 CVBitLength = 8;
    quint8 CVFlow = 0;
    quint8 CVHeadDivision = 0;
    quint8 CVHeadOverHeatRecovery = 0;
    quint8 CVLFPower = 8;
    quint8 CVLFStart = 0;
    quint8 CVLFCover = 8;
    quint8 CVLFCut = 0;
    quint8 CVHighVoltage = 201;
    quint8 CVLowVoltage = 123;
    QStringList DensityPaperNames;
    PrnCustomValues PrnCustom;
    std::array<quint8, 31> PCTabPositions{5, 7, 15, 23, 31, 39};
    std::array<QString, kPrnCustomCapacity> PrnCustomCommands;
    std::array<QString, kPrnCustomCapacity> PrnCustomSaveLines;
    QString DefaultSerialNo;

    // User fonts and files.
    std::array<QString, kUserFontCount> UserFontData = InitialUserFontData();
    std::array<quint8, kUserFontCount> UserFontDefined{};
    quint8 UserFontIndex = 0;
    quint8 UserFontWidth = 0;
    quint8 UserFontHeight = 0;
    QString UserFontClipboard;
    QString UserFontFile;
    QString CurrentFile;
    std::array<QString, kHistoryCapacity> HistoryFiles;
    quint8 HistoryCount = 0;
    bool AutoRegistration = false;
    bool AutoRegistMessage = true;
    // Lines of the settings file that only management mode reads (service values and the
    // special register box), kept as read by a run outside management mode and written back
    // unchanged, so that such a run does not erase what a management run stored.
    QStringList SettingsUnreadLines;
    // Check mark of Set > "Model ID Check": registering operations ask the printer for its
    // model first. On at every start; not stored in the settings file.
    bool ModelCheck = true;

    // Blank patterns: 72 hex digits per character of font A, 54 of font B, 32 of font C.
    [[nodiscard]] static std::array<QString, kUserFontCount> InitialUserFontData();
};

// The text of the current language.
[[nodiscard]] QString LanguageText(const AppState& state, const char* japanese,
                                   const char* english);

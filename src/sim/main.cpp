// vkm260-sim: a VK-M260 receipt printer on a pseudo-terminal, for the demo, the tests and
// training. The first line of output is the device to open as the serial port.
#include <unistd.h>
#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <algorithm>
#include <cstdio>

#include "core/CodePage.h"
#include "core/TerminationSignals.h"
#include "core/Version.h"
#include "paper/Paper.h"
#include "sim/DiscoveryResponder.h"
#include "sim/LanPrinter.h"
#include "sim/PaperFiles.h"
#include "sim/PaperWindow.h"
#include "sim/PtyPrinter.h"
#include "sim/RawPrintPort.h"
#include "sim/Vkm260Engine.h"

namespace {

// Exit status for a value refused on the command line; failures while running, such as a port that
// cannot be opened, keep Fail's default of 1.
constexpr int kUsageError = 2;

// Writes to stderr because the first line of stdout is reserved for the device or address.
// std::exit runs no destructors of main's locals, so nothing on the stack gets an orderly close
// after this call.
[[noreturn]] void Fail(const QString& message, int status = 1) {
    std::fprintf(stderr, "vkm260-sim: %s\n", qPrintable(message));
    std::exit(status);
}

// "35", "0x35" or "35h".
quint32 HexValue(const QString& text, quint32 maximum, const char* option) {
    // Works on a trimmed copy, takes off one hexadecimal mark and reads the rest in base 16:
    // "0x35" and "35h" both leave "35", which is 53.
    QString digits = text.trimmed();
    // Only one of the two marks is taken off: "0x35h" leaves "35h", which toUInt then refuses.
    if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        digits = digits.mid(2);
    } else if (digits.endsWith(QLatin1Char('h'), Qt::CaseInsensitive)) {
        digits.chop(1);
    }
    bool ok = false;
    const uint value = digits.toUInt(&ok, 16);
    // Empty text and a minus sign fail in toUInt. The maximum is checked here so that the callers'
    // casts to quint8 or quint16 lose no bits: "100" is 256 and is refused where the limit is FF.
    if (!ok || value > maximum) {
        Fail(QStringLiteral("--%1 takes a hexadecimal number up to %2")
                 .arg(QLatin1String(option))
                 .arg(maximum, 0, 16),
             kUsageError);
    }
    return value;
}

// Replaces `link` by a symbolic link to `target`; only a symbolic link is ever replaced.
void MakeLink(const QString& link, const QString& target) {
    // exists() follows a link to its target, so it is false for a link whose device is gone.
    // isSymLink() is asked as well, or such a leftover would stay and make QFile::link fail.
    const QFileInfo info(link);
    if (info.exists() || info.isSymLink()) {
        if (!info.isSymLink()) {
            Fail(QStringLiteral("%1 exists and is not a symbolic link").arg(link));
        }
        QFile::remove(link);
    }
    // QFile::link does not overwrite, hence the removal above. The first argument is what the link
    // points to, the second is the link's own path.
    if (!QFile::link(target, link)) {
        Fail(QStringLiteral("cannot create the link %1").arg(link));
    }
}

// The non-volatile settings of an earlier run; a missing file starts from the shipment values.
void LoadState(const QString& path, Vkm260Engine& engine) {
    // Must run before input can arrive, because LoadMemory replaces both the settings in effect
    // and the stored ones. With no file the engine is left as it was constructed, which is already
    // the shipment state.
    QFile file(path);
    if (!file.exists()) {
        return;
    }
    QJsonParseError error{};
    const QJsonDocument json = file.open(QIODevice::ReadOnly)
                                   ? QJsonDocument::fromJson(file.readAll(), &error)
                                   : QJsonDocument();
    // A file that cannot be opened yields a null document, so it is refused here together with
    // broken JSON and with valid JSON whose top level is not an object. Stopping keeps an
    // unreadable state from being replaced by shipment values at the next change.
    if (!json.isObject()) {
        Fail(QStringLiteral("%1 is not a state file: %2").arg(path, error.errorString()));
    }
    // FromJson works on top of the shipment values, so a setting it leaves untouched still has a
    // defined value.
    PrinterMemory memory = PrinterMemory::Shipment();
    memory.FromJson(json.object());
    engine.LoadMemory(memory);
}

// Written beside the old file and renamed over it, so a reader never sees half of it. Not
// synced to the disk: a sync can take seconds on a busy disk, and meanwhile the printer would
// take no input, its restart would start late and its answers come after the program stopped
// waiting for them. A printer answers on its own time, whatever the PC's disk is doing.
void WriteJson(const QString& path, const QJsonObject& json) {
    // The temporary name lies in the same directory as the target, because rename cannot move a
    // file from one file system to another.
    const QString written = path + QStringLiteral(".new");
    QFile file(written);
    // Unbuffered, and every byte checked: a short write must not replace the saved state.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        const QByteArray bytes = QJsonDocument(json).toJson();
        // Without a buffer, write() reports what the system really took, so a full disk shows here
        // and not only at close.
        const bool whole = file.write(bytes) == bytes.size();
        file.close();
        // std::rename replaces an existing target in one step on POSIX; QFile::rename would refuse
        // while the old file exists.
        if (whole && std::rename(QFile::encodeName(written).constData(),
                                 QFile::encodeName(path).constData()) == 0) {
            return;
        }
        QFile::remove(written);
    }
    // A failed write is reported but does not stop the printer. If a previous file exists it stays
    // as it was, and the next change or input tries again.
    std::fprintf(stderr, "vkm260-sim: cannot write %s\n", qPrintable(path));
}

// Hands main's option objects to RunLanPrinter, which looks up their values in the parser. main
// fills this by position and the members all have the same type, so two swapped entries would
// still compile: a new member needs its place in both lists.
struct LanOptions {
    QCommandLineOption address, name, mac, setting, status, scan, noDiscovery, state, statusFile,
        otherIp;
};

// Most significant byte first: 0x0A010203 gives {10, 1, 2, 3}. Callers check the protocol
// beforehand, because toIPv4Address returns 0 for an address it cannot convert.
std::array<quint8, 4> Ipv4Bytes(const QHostAddress& address) {
    const quint32 ip = address.toIPv4Address();
    return {quint8(ip >> 24), quint8(ip >> 16), quint8(ip >> 8), quint8(ip)};
}

// The emulator as a LAN printer: TCP on the given address, and the search answered through
// libmcastlink.
int RunLanPrinter(const QCommandLineParser& parser, const LanOptions& o, Vkm260Engine& engine,
                  QFile* log) {
    const QHostAddress address(parser.value(o.address));
    // Text that QHostAddress cannot parse, such as a host name, has no known protocol and is
    // refused here along with IPv6.
    if (address.protocol() != QAbstractSocket::IPv4Protocol) {
        Fail(QStringLiteral("--lan takes an IPv4 address"), kUsageError);
    }
    LanPrinter printer(engine, log);
    if (parser.isSet(o.status)) {
        const QStringList bytes = parser.value(o.status).split(QLatin1Char(','));
        // split keeps empty parts, so "04,,00" passes this count of three and is refused by
        // HexValue for its empty middle part.
        if (bytes.size() != 3) {
            Fail(QStringLiteral("--lan-status takes three hexadecimal bytes"), kUsageError);
        }
        printer.SetBusy({quint8(HexValue(bytes[0], 0xFF, "lan-status")),
                         quint8(HexValue(bytes[1], 0xFF, "lan-status")),
                         quint8(HexValue(bytes[2], 0xFF, "lan-status"))});
    }
    if (parser.isSet(o.scan)) {
        printer.SetScannerData(QByteArray::fromHex(parser.value(o.scan).toLatin1()), 5054);
    }
    const QString statePath = parser.value(o.state);
    if (!statePath.isEmpty()) {
        // The callbacks in this function hold references to its locals and to main's engine. That
        // works because exec() runs inside this function, so the locals stand as long as events
        // are handled.
        printer.OnMemoryChanged(
            [&statePath, &engine] { WriteJson(statePath, engine.Memory().ToJson()); });
    }
    const QString statusPath = parser.value(o.statusFile);
    if (!statusPath.isEmpty()) {
        // Written once before any input, so a reader finds the file as soon as the address has
        // been printed.
        WriteJson(statusPath, engine.StatusJson());
        printer.OnInputTaken(
            [&statusPath, &engine] { WriteJson(statusPath, engine.StatusJson()); });
    }
    QString error;
    // The ports are opened before the address is printed at the end, so whoever reads that line
    // can connect at once.
    if (!printer.Listen(address, 5051, 5052, &error)) {
        Fail(QStringLiteral("cannot listen on %1: %2").arg(address.toString(), error));
    }

    LanPrinterInfo info;
    info.Name = parser.isSet(o.name) ? parser.value(o.name) : QStringLiteral("VK-M260");
    const std::array<quint8, 4> ip = Ipv4Bytes(address);
    // The last three bytes come from the IP address, so emulators on one network usually differ
    // without --lan-mac: address bytes 10, 1, 2, 3 give 00 11 62 01 02 03.
    info.Mac = {0x00, 0x11, 0x62, ip[1], ip[2], ip[3]};
    if (parser.isSet(o.mac)) {
        // fromHex skips characters that are not hexadecimal digits, so the dashes of the usual
        // notation need no removal; the size check then counts whole bytes.
        const QByteArray mac = QByteArray::fromHex(parser.value(o.mac).toLatin1());
        if (mac.size() != 6) {
            Fail(QStringLiteral("--lan-mac takes six hexadecimal bytes"), kUsageError);
        }
        for (std::size_t i = 0; i < 6; ++i) {
            info.Mac[i] = quint8(mac[qsizetype(i)]);
        }
    }
    info.Mode = parser.isSet(o.setting) ? 0 : 1;
    info.LanInUse = 4;  // wired
    info.WireAddress = ip;
    if (parser.isSet(o.otherIp)) {
        const QHostAddress other(parser.value(o.otherIp));
        if (other.protocol() != QAbstractSocket::IPv4Protocol) {
            Fail(QStringLiteral("--lan-other-ip takes an IPv4 address"), kUsageError);
        }
        info.OtherAddress = Ipv4Bytes(other);
    }
    DiscoveryResponder responder(info);
    // With --no-discovery the first test fails and Start is not called. A failed start only warns,
    // since the TCP ports already listen and the printer can still be reached by its address.
    if (!parser.isSet(o.noDiscovery) && !responder.Start()) {
        std::fprintf(stderr, "vkm260-sim: cannot join the LAN search group; search not answered\n");
    }
    std::printf("%s\n", qPrintable(address.toString()));
    // stdout is fully buffered when it is a pipe; without the flush a program waiting for the
    // first line would wait until the emulator ends.
    std::fflush(stdout);
    return QCoreApplication::exec();
}

// A serial number of this emulator's own, so that emulators started alike are told apart as
// printers are: from the path of its state file when it keeps one, else from its process.
QByteArray OwnSerialNumber(const QString& statePath) {
    // The absolute path makes a relative and a full spelling of the same file give one number. The
    // hash gets a fixed seed of 0 so that the number does not change from run to run.
    const quint64 seed = statePath.isEmpty()
                             ? quint64(::getpid())
                             : quint64(qHash(QFileInfo(statePath).absoluteFilePath(), 0));
    // The remainder has at most eight digits and is padded to exactly eight: a seed of 1234 gives
    // "5Z00001234", as long as the default serial number.
    return QByteArray("5Z") + QByteArray::number(seed % 100000000U).rightJustified(8, '0');
}

}  // namespace

// Options are checked and the engine, paper and log prepared before a port opens. Then either the
// LAN printer or the pseudo-terminal runs the event loop, with the raw port beside it if asked
// for; the printers work on the one engine, so settings and paper are common to them.
int main(int argc, char** argv) {
    // The paper window needs the widgets; without it the emulator opens no display.
    const bool paperWindow = std::any_of(argv + 1, argv + argc, [](const char* argument) {
        // Looked for by hand because the parser needs an application object to run, and which kind
        // to create depends on this option. The text must match the name registered below.
        return qstrcmp(argument, "--paper-window") == 0;
    });
    // Declared first and so destroyed last: the paper window is a widget and must be gone before
    // its QApplication.
    std::unique_ptr<QCoreApplication> application;
    if (paperWindow) {
        application = std::make_unique<QApplication>(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);  // the printer stays on
    } else {
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication& app = *application;
    QCoreApplication::setApplicationName(QStringLiteral("vkm260-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "A VK-M260 receipt printer on a pseudo-terminal. Prints the device to open as the\n"
        "serial port on its first line and answers until SIGINT or SIGTERM."));
    parser.addHelpOption();
    // Registers an option and returns it, so that later code asks the parser with the object and
    // not with a repeated name. Passing a value name makes the option require a value; without one
    // it is a plain flag.
    const auto option = [&parser](const char* name, const char* description,
                                  const char* value = nullptr) {
        QCommandLineOption o(QString::fromLatin1(name), QString::fromUtf8(description));
        if (value != nullptr) {
            o.setValueName(QString::fromLatin1(value));
        }
        parser.addOption(o);
        return o;
    };
    const auto link =
        option("link", "Also reach the device through the symbolic link PATH.", "PATH");
    const auto log = option("log", "Append every block received, as hexadecimal, to PATH.", "PATH");
    const auto modelId = option("model-id", "Model ID (GS I 1), default 35.", "HEX");
    const auto typeId = option("type-id", "Type ID (GS I 2), default 02.", "HEX");
    const auto firmwareId =
        option("firmware-id", "Firmware version ID (GS I 3), default 90.", "HEX");
    const auto version = option("firmware-version", "Firmware version text (GS I 65).", "TEXT");
    const auto maker = option("maker", "Manufacturer (GS I 66).", "TEXT");
    const auto modelName = option("model-name", "Model name (GS I 67).", "TEXT");
    const auto serial = option("serial",
                               "Serial number (GS I 68); default one of this emulator's own: "
                               "5Z and 8 digits, taken from the --state file's path (the same "
                               "after a restart) or else from the process.",
                               "TEXT");
    const auto cgFont = option("cg-font", "Installed character font (GS I 69).", "TEXT");
    const auto noCgFont = option("no-cg-font", "No character font installed.");
    const auto dip = option("dip", "DIP switch byte, bit 0 is switch 1 (GS I 112).", "HEX");
    const auto checksum = option("checksum", "Firmware checksum, two bytes (GS I 250).", "HEX");
    const auto state =
        option("state", "Keep the non-volatile settings in the JSON file PATH.", "PATH");
    const auto statusFile =
        option("status",
               "Keep the current print settings and the printed lines in the JSON "
               "file PATH, rewritten after every input.",
               "PATH");
    const auto restartMs = option("restart-ms",
                                  "Milliseconds the printer takes to restart after the user "
                                  "setting mode (default 1500).",
                                  "N");
    const auto paperDir = option("paper",
                                 "Print on paper: each receipt (ended by a cut) becomes "
                                 "DIR/receipt-NNNN.png, 1 pixel per dot, the one being "
                                 "printed rewritten as it grows.",
                                 "DIR");
    const auto paperWindowOption =
        option("paper-window", "Show the paper in a window that scrolls as it prints.");
    const auto silent = option("silent", "Answer nothing.");
    const auto garbage = option("garbage", "Answer every request with bytes of no reply format.");
    const auto oneBehind =
        option("one-behind", "Answer every request with the reply to the one before it.");
    const auto answerAt = option("answer-at",
                                 "On the pseudo-terminal, hand each answer on in pieces, the k-th "
                                 "MS milliseconds after the request (e.g. 150, or 100,400).",
                                 "MS[,MS...]");
    const auto dropAnswers = option(
        "drop-answers", "On the pseudo-terminal, give no answer to the first N requests.", "N");
    // On the LAN instead of a pseudo-terminal.
    const auto lan = option("lan",
                            "Be a LAN printer at the IPv4 ADDRESS (ports 5051 and 5052) and answer "
                            "the LAN search; the first line of output is the address.",
                            "ADDRESS");
    const auto lanName = option("lan-name", "Printer name in search answers.", "TEXT");
    const auto lanMac = option("lan-mac", "MAC address in search answers (00-11-62-..).", "MAC");
    const auto lanSetting = option("lan-setting-mode", "Answer the search in setting mode.");
    const auto lanStatus =
        option("lan-status", "Status frame bytes 16, 17 and 18 (busy bits), e.g. 04,00,00.",
               "HEX,HEX,HEX");
    const auto lanScan =
        option("lan-scan",
               "Scanner data sent to the POS-server port once, after the first end "
               "frame.",
               "HEX");
    const auto noDiscovery = option("no-discovery", "Do not answer the LAN search.");
    const auto lanOtherIp = option("lan-other-ip",
                                   "The further address in search answers (default 0.0.0.0); "
                                   "another printer's address makes an address conflict.",
                                   "ADDRESS");
    const auto raw = option("raw",
                            "Also take print jobs as a plain byte stream on TCP PORT (at the "
                            "--lan address, else 127.0.0.1), answering status requests on the "
                            "same connection, as network receipt printers do.",
                            "PORT");
    const auto versionOption = option("version", "Displays version information.");
    // Ends the program itself for --help and for unknown options, so the code below sees only
    // options registered above.
    parser.process(app);
    if (parser.isSet(versionOption)) {
        std::printf("vkm260-sim %s\n", kVersionText);
        return 0;
    }
    if (!parser.positionalArguments().isEmpty()) {
        Fail(QStringLiteral("unexpected argument %1").arg(parser.positionalArguments().first()),
             kUsageError);
    }

    Vkm260Identity identity;
    if (parser.isSet(modelId)) {
        identity.modelId = static_cast<quint8>(HexValue(parser.value(modelId), 0xFF, "model-id"));
    }
    if (parser.isSet(typeId)) {
        identity.typeId = static_cast<quint8>(HexValue(parser.value(typeId), 0xFF, "type-id"));
    }
    if (parser.isSet(firmwareId)) {
        identity.firmwareId =
            static_cast<quint8>(HexValue(parser.value(firmwareId), 0xFF, "firmware-id"));
    }
    if (parser.isSet(dip)) {
        identity.dipSwitches = static_cast<quint8>(HexValue(parser.value(dip), 0xFF, "dip"));
    }
    if (parser.isSet(checksum)) {
        identity.checksum =
            static_cast<quint16>(HexValue(parser.value(checksum), 0xFFFF, "checksum"));
    }
    // Leaves the field alone when the option is absent, so the preset value stands. The text is
    // encoded to CP932 because the identity holds bytes as the printer sends them.
    const auto text = [&parser](const QCommandLineOption& o, QByteArray& field) {
        if (parser.isSet(o)) {
            field = cp932::Encode(parser.value(o));
        }
    };
    text(version, identity.firmwareVersion);
    text(maker, identity.manufacturer);
    text(modelName, identity.modelName);
    // Must come before the --serial line, which overwrites it if given. Without --state the value
    // is empty and the number is taken from the process.
    identity.serialNumber = OwnSerialNumber(parser.value(state));
    text(serial, identity.serialNumber);
    if (parser.isSet(cgFont)) {
        identity.cgFont = cp932::Encode(parser.value(cgFont));
    }
    // Tested after --cg-font, so it wins when both are given.
    if (parser.isSet(noCgFont)) {
        identity.cgFont.reset();
    }

    // The identity is taken by value: changes to the local after this line would not reach the
    // engine.
    Vkm260Engine engine(identity);
    if (parser.isSet(restartMs)) {
        bool ok = false;
        const int ms = parser.value(restartMs).toInt(&ok);
        if (!ok || ms < 0 || ms > 600000) {
            Fail(QStringLiteral("--restart-ms takes milliseconds from 0 to 600000"), kUsageError);
        }
        engine.SetRestartMs(ms);
    }
    const QString statePath = parser.value(state);
    if (!statePath.isEmpty()) {
        LoadState(statePath, engine);
    }
    // Only one mode can hold; if several are given, --silent goes before --garbage and --garbage
    // before --one-behind.
    if (parser.isSet(silent)) {
        engine.SetReplyMode(ReplyMode::Silent);
    } else if (parser.isSet(garbage)) {
        engine.SetReplyMode(ReplyMode::Garbage);
    } else if (parser.isSet(oneBehind)) {
        engine.SetReplyMode(ReplyMode::OneBehind);
    }

    // The paper, with the glyphs of the printer's fonts.
    SystemFontGlyphs glyphs;
    // The paper keeps a pointer to the glyphs, so they are declared before it and outlive it.
    PaperPrinter paper(&glyphs);
    std::unique_ptr<PaperFiles> paperFiles;
    std::unique_ptr<PaperWindow> paperView;
    // Fonts are loaded only if the paper is to be seen. Otherwise the engine's paper stays null
    // and nothing is laid on it.
    if (parser.isSet(paperDir) || parser.isSet(paperWindowOption)) {
        for (const QString& missing : glyphs.Load()) {
            std::fprintf(stderr, "vkm260-sim: font %s missing; its characters print blank\n",
                         qPrintable(missing));
        }
        engine.SetPaper(&paper);
    }
    if (parser.isSet(paperDir)) {
        const QString folder = parser.value(paperDir);
        // Checked before the object that writes the receipts exists, so an unusable folder stops
        // the start and not the first receipt.
        if (QString error; !PaperFiles::CheckFolder(folder, &error)) {
            Fail(error);
        }
        paperFiles = std::make_unique<PaperFiles>(paper, folder);
    }
    if (parser.isSet(paperWindowOption)) {
        paperView = std::make_unique<PaperWindow>(paper);
        paperView->show();
    }

    std::unique_ptr<QFile> logFile;
    // Append mode keeps the blocks of earlier runs. Without --log the printers get a null pointer
    // for the log.
    if (parser.isSet(log)) {
        logFile = std::make_unique<QFile>(parser.value(log));
        if (!logFile->open(QIODevice::WriteOnly | QIODevice::Append)) {
            Fail(QStringLiteral("cannot write %1: %2")
                     .arg(parser.value(log), logFile->errorString()));
        }
    }

    // Every receipt printed before the stop is written, while the window still stands; false
    // when one could not be.
    const auto paperWritten = [&paperFiles] {
        if (paperFiles == nullptr) {
            return true;
        }
        // Failed() is asked only after Finish(), so that a failure in writing the last receipt
        // counts too.
        paperFiles->Finish();
        return !paperFiles->Failed();
    };

    // From here on a stop ends the run through its normal close, before anyone learns where the
    // printer is.
    HandleTerminationSignals([] { QCoreApplication::quit(); });
    const QString statusPath = parser.value(statusFile);
    // Held at the level of main because it has to live while the event loop runs, in the LAN
    // branch as well as in the pseudo-terminal one.
    std::unique_ptr<RawPrintPort> rawPort;
    if (parser.isSet(raw)) {
        bool ok = false;
        const uint port = parser.value(raw).toUInt(&ok);
        const QHostAddress address = parser.isSet(lan) ? QHostAddress(parser.value(lan))
                                                       : QHostAddress(QHostAddress::LocalHost);
        if (!ok || port < 1 || port > 65535) {
            Fail(QStringLiteral("--raw takes a TCP port from 1 to 65535"), kUsageError);
        }
        // Checked here as well as in RunLanPrinter, because this port starts listening before that
        // function is reached.
        if (address.protocol() != QAbstractSocket::IPv4Protocol) {
            Fail(QStringLiteral("--lan takes an IPv4 address"), kUsageError);
        }
        rawPort = std::make_unique<RawPrintPort>(engine, logFile.get());
        if (!statePath.isEmpty()) {
            // The raw port gets its own handlers for the same two files, since jobs arriving here
            // change the same engine as those of the other printer.
            rawPort->OnMemoryChanged(
                [&statePath, &engine] { WriteJson(statePath, engine.Memory().ToJson()); });
        }
        if (!statusPath.isEmpty()) {
            rawPort->OnInputTaken(
                [&statusPath, &engine] { WriteJson(statusPath, engine.StatusJson()); });
        }
        QString error;
        if (!rawPort->Listen(address, quint16(port), &error)) {
            Fail(QStringLiteral("cannot listen on %1 port %2: %3")
                     .arg(address.toString())
                     .arg(port)
                     .arg(error));
        }
    }
    // This branch returns, so options that only concern the pseudo-terminal, such as --link and
    // --answer-at, have no effect with --lan.
    if (parser.isSet(lan)) {
        const int status = RunLanPrinter(parser,
                                         {lan, lanName, lanMac, lanSetting, lanStatus, lanScan,
                                          noDiscovery, state, statusFile, lanOtherIp},
                                         engine, logFile.get());
        // paperWritten() runs whatever the status is. A receipt that could not be written turns
        // the result into 1, even after a normal stop.
        return paperWritten() ? status : 1;
    }

    PtyPrinter printer(engine, logFile.get());
    if (parser.isSet(answerAt)) {
        QList<int> times;
        // "100,400" gives the list 100 and 400, in the order written. Blanks around a number are
        // accepted, but an empty part, as in "100,", is refused.
        for (const QString& part : parser.value(answerAt).split(QLatin1Char(','))) {
            bool ok = false;
            const int ms = part.trimmed().toInt(&ok);
            if (!ok || ms < 0 || ms > 600000) {
                Fail(QStringLiteral("--answer-at takes milliseconds from 0 to 600000, "
                                    "separated by commas"),
                     kUsageError);
            }
            times.append(ms);
        }
        printer.SetAnswerTiming(times);
    }
    if (parser.isSet(dropAnswers)) {
        bool ok = false;
        const int count = parser.value(dropAnswers).toInt(&ok);
        if (!ok || count < 0) {
            Fail(QStringLiteral("--drop-answers takes a count from 0"), kUsageError);
        }
        printer.DropAnswers(count);
    }
    if (!statePath.isEmpty()) {
        // The handlers are set before Open, so no input can be taken without them.
        printer.OnMemoryChanged(
            [&statePath, &engine] { WriteJson(statePath, engine.Memory().ToJson()); });
    }
    if (!statusPath.isEmpty()) {
        WriteJson(statusPath, engine.StatusJson());
        printer.OnInputTaken(
            [&statusPath, &engine] { WriteJson(statusPath, engine.StatusJson()); });
    }
    QString error;
    if (!printer.Open(&error)) {
        Fail(QStringLiteral("cannot create a pseudo-terminal: %1").arg(error));
    }
    const QString linkPath = parser.value(link);
    if (!linkPath.isEmpty()) {
        // Done after Open, because the device path exists only then, and before the path is
        // printed, so that a reader of the first line can use the link too.
        MakeLink(linkPath, printer.SlavePath());
    }
    std::printf("%s\n", qPrintable(printer.SlavePath()));
    std::fflush(stdout);

    // Returns when the termination handler calls quit(); the cleanup below relies on that and is
    // skipped if the process is killed outright.
    const int status = QCoreApplication::exec();
    if (!linkPath.isEmpty()) {
        // The device goes away with this process, so the link would point to nothing. One left by
        // a killed run is replaced by MakeLink at the next start.
        QFile::remove(linkPath);
    }
    return paperWritten() ? status : 1;
}

// vkm260-sim: a VK-M260 receipt printer on a pseudo-terminal, for the demo, the tests and
// training. The first line of output is the device to open as the serial port.
#include <unistd.h>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <cstdio>

#include "core/CodePage.h"
#include "core/TerminationSignals.h"
#include "sim/PtyPrinter.h"
#include "sim/Vkm260Engine.h"

namespace {

constexpr int kUsageError = 2;

[[noreturn]] void Fail(const QString& message, int status = 1) {
    std::fprintf(stderr, "vkm260-sim: %s\n", qPrintable(message));
    std::exit(status);
}

// "35", "0x35" or "35h".
quint32 HexValue(const QString& text, quint32 maximum, const char* option) {
    QString digits = text.trimmed();
    if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        digits = digits.mid(2);
    } else if (digits.endsWith(QLatin1Char('h'), Qt::CaseInsensitive)) {
        digits.chop(1);
    }
    bool ok = false;
    const uint value = digits.toUInt(&ok, 16);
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
    const QFileInfo info(link);
    if (info.exists() || info.isSymLink()) {
        if (!info.isSymLink()) {
            Fail(QStringLiteral("%1 exists and is not a symbolic link").arg(link));
        }
        QFile::remove(link);
    }
    if (!QFile::link(target, link)) {
        Fail(QStringLiteral("cannot create the link %1").arg(link));
    }
}

// The non-volatile settings of an earlier run; a missing file starts from the shipment values.
void LoadState(const QString& path, Vkm260Engine& engine) {
    QFile file(path);
    if (!file.exists()) {
        return;
    }
    QJsonParseError error{};
    const QJsonDocument json = file.open(QIODevice::ReadOnly)
                                   ? QJsonDocument::fromJson(file.readAll(), &error)
                                   : QJsonDocument();
    if (!json.isObject()) {
        Fail(QStringLiteral("%1 is not a state file: %2").arg(path, error.errorString()));
    }
    PrinterMemory memory = PrinterMemory::Shipment();
    memory.FromJson(json.object());
    engine.LoadMemory(memory);
}

void WriteJson(const QString& path, const QJsonObject& json) {
    QSaveFile file(path);
    // Unbuffered, and every byte checked: a short write must not replace the saved state.
    if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        const QByteArray bytes = QJsonDocument(json).toJson();
        if (file.write(bytes) == bytes.size() && file.commit()) {
            return;
        }
    }
    std::fprintf(stderr, "vkm260-sim: cannot write %s\n", qPrintable(path));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vkm260-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "A VK-M260 receipt printer on a pseudo-terminal. Prints the device to open as the\n"
        "serial port on its first line and answers until SIGINT or SIGTERM."));
    parser.addHelpOption();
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
    const auto serial = option("serial", "Serial number (GS I 68).", "TEXT");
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
    const auto silent = option("silent", "Answer nothing.");
    const auto garbage = option("garbage", "Answer every request with bytes of no reply format.");
    parser.process(app);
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
    const auto text = [&parser](const QCommandLineOption& o, QByteArray& field) {
        if (parser.isSet(o)) {
            field = cp932::Encode(parser.value(o));
        }
    };
    text(version, identity.firmwareVersion);
    text(maker, identity.manufacturer);
    text(modelName, identity.modelName);
    text(serial, identity.serialNumber);
    if (parser.isSet(cgFont)) {
        identity.cgFont = cp932::Encode(parser.value(cgFont));
    }
    if (parser.isSet(noCgFont)) {
        identity.cgFont.reset();
    }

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
    if (parser.isSet(silent)) {
        engine.SetReplyMode(ReplyMode::Silent);
    } else if (parser.isSet(garbage)) {
        engine.SetReplyMode(ReplyMode::Garbage);
    }

    std::unique_ptr<QFile> logFile;
    if (parser.isSet(log)) {
        logFile = std::make_unique<QFile>(parser.value(log));
        if (!logFile->open(QIODevice::WriteOnly | QIODevice::Append)) {
            Fail(QStringLiteral("cannot write %1: %2")
                     .arg(parser.value(log), logFile->errorString()));
        }
    }

    PtyPrinter printer(engine, logFile.get());
    if (!statePath.isEmpty()) {
        printer.OnMemoryChanged(
            [&statePath, &engine] { WriteJson(statePath, engine.Memory().ToJson()); });
    }
    const QString statusPath = parser.value(statusFile);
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
        MakeLink(linkPath, printer.SlavePath());
    }
    std::printf("%s\n", qPrintable(printer.SlavePath()));
    std::fflush(stdout);

    HandleTerminationSignals([] { QCoreApplication::quit(); });
    const int status = QCoreApplication::exec();
    if (!linkPath.isEmpty()) {
        QFile::remove(linkPath);
    }
    return status;
}

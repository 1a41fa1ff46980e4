/*
 * Keeps one small JSON file per printer, filed under model name and serial number, that holds a
 * file's path and SHA-256, a time, a result and a command list. Reading and writing derive the
 * path in the same way, so they meet at the same file. A lookup ends in one of three ways: a
 * usable record, a problem text, or neither when there is no record yet. A lookup for writing also
 * makes the folder and tests write access, so obstacles show before a record has to be written.
 */
#include "cli/AppliedRecord.h"

#include <unistd.h>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

namespace cli {

namespace {

// 2: kept by model name and serial number, with the command list and a run's start.
constexpr int kRecordSchema = 2;
// A record is a few hundred bytes: anything much larger is not one.
constexpr qint64 kMaxRecordBytes = 64 * 1024;

// Qt leaves letters, digits and "-", ".", "_", "~" as they are; the dot and the tilde are replaced
// afterwards. No slash or dot from a printer's answer can therefore shape the path: "A/1.5"
// becomes "A%2F1%2E5".
QString Percent(const QString& text) {
    return QString::fromLatin1(text.toUtf8().toPercentEncoding(QByteArray("-_"), QByteArray(), '%'))
        .replace(QLatin1Char('.'), QStringLiteral("%2E"))
        .replace(QLatin1Char('~'), QStringLiteral("%7E"));
}

// The answer holds for this moment only; a later write can still fail and reports that itself.
bool Writable(const QString& path) {
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

}  // namespace

QString AppliedRecordFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/meridosa/applied");
}

QString AppliedRecordPath(const QString& folder, const QString& modelName,
                          const QString& serialNumber) {
    // An empty path means that no record can be kept; both callers test for it.
    if (modelName.isEmpty() || serialNumber.isEmpty()) {
        return {};
    }
    // "@" is always encoded within the names: it joins them unambiguously.
    return folder + QLatin1Char('/') + Percent(modelName) + QLatin1Char('@') +
           Percent(serialNumber) + QStringLiteral(".json");
}

// Gives 64 lower-case hex digits, the form the lookup demands of a stored hash.
QByteArray Sha256(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

RecordLookup LookUpRecord(const QString& folder, const QString& modelName,
                          const QString& serialNumber, bool forWriting) {
    RecordLookup lookup;
    const QString path = AppliedRecordPath(folder, modelName, serialNumber);
    if (path.isEmpty()) {
        lookup.problem = QStringLiteral(
            "the printer answered no model name or serial number: no record of what was "
            "applied can be kept (--no-record writes without one)");
        return lookup;
    }
    if (forWriting && (!QDir().mkpath(folder) || !QFileInfo(folder).isDir())) {
        lookup.problem = QStringLiteral("applied record: the folder %1 cannot be made").arg(folder);
        return lookup;
    }
    if (forWriting && !Writable(folder)) {
        lookup.problem =
            QStringLiteral("applied record: the folder %1 is not writable").arg(folder);
        return lookup;
    }
    const QFileInfo info(path);
    // exists() follows links and is false for a dangling one. The second test keeps such a link
    // from passing as "no record yet", so it is refused below.
    if (!info.exists() && !info.isSymLink()) {
        return lookup;
    }
    const auto corrupt = [&lookup, &path](const QString& why) {
        lookup.problem = QStringLiteral(
                             "applied record %1 is corrupt (%2): move it away or "
                             "delete it to go on")
                             .arg(path, why);
        return lookup;
    };
    if (!info.isFile() || info.isSymLink()) {
        return corrupt(QStringLiteral("not a regular file"));
    }
    if (forWriting && !Writable(path)) {
        lookup.problem = QStringLiteral("applied record %1 is not writable").arg(path);
        return lookup;
    }
    QFile file(path);
    // The size is tested first, so an oversized file is never opened: 65536 bytes pass, 65537 do
    // not.
    if (info.size() > kMaxRecordBytes || !file.open(QIODevice::ReadOnly)) {
        return corrupt(info.size() > kMaxRecordBytes ? QStringLiteral("too large")
                                                     : file.errorString());
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return corrupt(QStringLiteral("not a JSON object"));
    }
    const QJsonObject json = document.object();
    // This fills the lookup in place, before the values are checked. After a failed check the
    // fields may hold data, so callers must go by found and not by the record.
    AppliedRecord& record = lookup.record;
    record.modelName = json.value(QStringLiteral("model_name")).toString();
    record.serialNumber = json.value(QStringLiteral("serial_no")).toString();
    record.file = json.value(QStringLiteral("file")).toString();
    record.sha256 = json.value(QStringLiteral("sha256")).toString().toLatin1();
    record.time = QDateTime::fromString(json.value(QStringLiteral("time")).toString(), Qt::ISODate);
    record.result = json.value(QStringLiteral("result")).toString();
    const QJsonValue commandList = json.value(QStringLiteral("command_list"));
    // A value that is no array gives no lines here and is refused below, while an empty array is
    // accepted. An element that is no string is kept as an empty line.
    for (const QJsonValue& line : commandList.toArray()) {
        record.commandList.append(line.toString());
    }
    static const QRegularExpression kHex(QStringLiteral("^[0-9a-f]{64}$"));
    // Missing or mistyped values were read as empty strings, 0 or an invalid time, so this one
    // test catches them too. Comparing the names refuses a record copied over from another
    // printer.
    if (json.value(QStringLiteral("schema")).toInt() != kRecordSchema ||
        record.modelName != modelName || record.serialNumber != serialNumber ||
        record.file.isEmpty() || !commandList.isArray() ||
        !kHex.match(QString::fromLatin1(record.sha256)).hasMatch() || !record.time.isValid() ||
        record.result.isEmpty()) {
        return corrupt(QStringLiteral("fields missing or wrong"));
    }
    lookup.found = true;
    return lookup;
}

// Returns an empty string on success, else the message. File, hash, time and result must be filled
// in by the caller: they are not checked here, and the next lookup would call the record corrupt.
QString WriteRecord(const QString& folder, const AppliedRecord& record) {
    const QString path = AppliedRecordPath(folder, record.modelName, record.serialNumber);
    if (path.isEmpty() || !QDir().mkpath(folder)) {
        return QStringLiteral("applied record: the folder %1 cannot be made").arg(folder);
    }
    // The time is stored in UTC and in whole seconds, so fractions are lost. The lookup does not
    // read file_name back.
    const QJsonObject json{
        {QStringLiteral("schema"), kRecordSchema},
        {QStringLiteral("model_name"), record.modelName},
        {QStringLiteral("serial_no"), record.serialNumber},
        {QStringLiteral("file"), record.file},
        {QStringLiteral("file_name"), QFileInfo(record.file).fileName()},
        {QStringLiteral("sha256"), QString::fromLatin1(record.sha256)},
        {QStringLiteral("time"), record.time.toUTC().toString(Qt::ISODate)},
        {QStringLiteral("result"), record.result},
        {QStringLiteral("command_list"), QJsonArray::fromStringList(record.commandList)},
    };
    // QSaveFile writes to a temporary file and replaces the record only in commit(), so a failure
    // at any step leaves the earlier record intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(QJsonDocument(json).toJson(QJsonDocument::Indented)) < 0 || !file.commit()) {
        return QStringLiteral("applied record %1 could not be written: %2")
            .arg(path, file.errorString());
    }
    return {};
}

}  // namespace cli

#include "core/RegularFile.h"

#include <QFile>
#include <QFileInfo>

namespace {

RegularFileRead Open(const QString& path, qint64 limit, bool read) {
    RegularFileRead result;
    const QFileInfo info(path);
    if (!info.exists()) {
        result.outcome = RegularFileRead::Outcome::Missing;
        return result;
    }
    if (!info.isFile()) {
        result.outcome = RegularFileRead::Outcome::NotRegular;
        return result;
    }
    if (info.size() > limit) {
        result.outcome = RegularFileRead::Outcome::TooLarge;
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.outcome = RegularFileRead::Outcome::Unreadable;
        result.error = file.errorString();
        return result;
    }
    if (read) {
        // One byte more than allowed tells a file that grew after the size was looked at.
        result.content = file.read(limit + 1);
        if (file.error() != QFileDevice::NoError) {
            result.outcome = RegularFileRead::Outcome::Unreadable;
            result.error = file.errorString();
            result.content.clear();
            return result;
        }
        if (result.content.size() > limit) {
            result.outcome = RegularFileRead::Outcome::TooLarge;
            result.content.clear();
            return result;
        }
    }
    result.outcome = RegularFileRead::Outcome::Read;
    return result;
}

}  // namespace

QString RegularFileRead::Reason(bool japanese) const {
    switch (outcome) {
        case Outcome::Read:
            return {};
        case Outcome::Missing:
            return japanese ? QStringLiteral("ファイルがありません。")
                            : QStringLiteral("no such file");
        case Outcome::NotRegular:
            return japanese ? QStringLiteral("通常のファイルではありません。")
                            : QStringLiteral("not a regular file");
        case Outcome::TooLarge:
            return japanese ? QStringLiteral("ファイルが大きすぎます。")
                            : QStringLiteral("too large to be read");
        case Outcome::Unreadable:
            return error;
    }
    return {};
}

RegularFileRead ReadRegularFile(const QString& path, qint64 limit) {
    return Open(path, limit, true);
}

RegularFileRead CheckRegularFile(const QString& path, qint64 limit) {
    return Open(path, limit, false);
}

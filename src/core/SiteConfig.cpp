/*
 * Reads and writes a small key=value file of installation settings and checks access codes against
 * the hashes kept in it. LoadSiteConfig fills a SiteConfig, from which CheckAccessCode finds the
 * level of an entry. For a new code, SlotForCode picks the slot, HashAccessCode makes the hash and
 * StoreAccessCode writes it. The slot number ties these together: it indexes codeHashes and
 * kCodeKeys and is the value of CodeSlot, so all three must keep one order. Codes are upper-cased
 * both when hashed and when checked, so the case of an entry does not matter.
 */
#include "core/SiteConfig.h"

#include <crypt.h>

#include <QRegularExpression>
#include <QSaveFile>
#include <QStringList>

#include "core/RegularFile.h"

namespace {

// The file holds a few lines; a larger one is not read.
constexpr qint64 kLargestFile = 64 * 1024;

constexpr const char* kStartOptionKey = "ManagementStartOption";
// Keys of the three code hashes, in slot order.
constexpr std::array<const char*, 3> kCodeKeys = {"AccessCodeFull1", "AccessCodeFull2",
                                                  "AccessCodePartial"};

bool IsKey(const QString& key, const char* name) {
    return key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// A yescrypt hash as crypt(3) writes it: "$y$", parameters, salt and hash in its alphabet.
bool IsYescryptHash(const QString& value) {
    // The final group is the 43-character hash. A value that fails this form is dropped at load,
    // so a loaded text passed to Crypt as the setting names yescrypt and no other scheme.
    static const QRegularExpression form(
        QStringLiteral(R"(^\$y\$[./0-9A-Za-z]+\$[./0-9A-Za-z]+\$[./0-9A-Za-z]{43}$)"));
    return form.match(value).hasMatch();
}

// The setting is either a fresh one or a complete stored hash: crypt reads the parameters and salt
// from its front, so the same phrase gives the same string again.
QString Crypt(const QByteArray& phrase, const QByteArray& setting) {
    crypt_data data{};
    const char* hashed = crypt_r(phrase.constData(), setting.constData(), &data);
    // A failed hash starts with "*" and never matches a stored one.
    if (hashed == nullptr || hashed[0] == '*') {
        return {};
    }
    return QString::fromLatin1(hashed);
}

}  // namespace

bool SiteConfig::HasAccessCodes() const {
    for (const QString& hash : codeHashes) {
        if (!hash.isEmpty()) {
            return true;
        }
    }
    return false;
}

QString SiteConfigPath(const QString& appPath) {
    return appPath + QStringLiteral("/meridosa-site.ini");
}

SiteConfig LoadSiteConfig(const QString& appPath) {
    SiteConfig config;
    const QString path = SiteConfigPath(appPath);
    // Only a regular file of a few lines: a pipe in its place would hold the start for ever.
    const RegularFileRead file = ReadRegularFile(path, kLargestFile);
    if (file.outcome == RegularFileRead::Outcome::Missing) {
        return config;
    }
    if (!file.Ok()) {
        config.problem = path + QStringLiteral(": ") + file.Reason(false);
        return config;
    }
    static const QRegularExpression optionForm(QStringLiteral("^-[A-Z]$"));
    for (const QByteArray& raw : file.content.split('\n')) {
        const QString line = QString::fromUtf8(raw);
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0) {
            continue;
        }
        const QString key = line.left(equals).trimmed();
        // Trimming also removes the CR of a CR LF line end, which would make both forms fail.
        const QString value = line.mid(equals + 1).trimmed();
        // A value of the wrong form leaves what an earlier line set; of two good lines for one
        // key, the later wins.
        if (IsKey(key, kStartOptionKey) && optionForm.match(value).hasMatch()) {
            config.managementStartOption = value;
        }
        for (std::size_t slot = 0; slot < kCodeKeys.size(); ++slot) {
            if (IsKey(key, kCodeKeys[slot]) && IsYescryptHash(value)) {
                config.codeHashes[slot] = value;
            }
        }
    }
    return config;
}

AccessLevel CheckAccessCode(const SiteConfig& config, const QString& entry) {
    const QByteArray phrase = entry.toUpper().toUtf8();
    for (std::size_t slot = 0; slot < config.codeHashes.size(); ++slot) {
        const QString& stored = config.codeHashes[slot];
        // The output of crypt includes the parameters and salt, so whole strings are compared. A
        // failed hash comes back empty and cannot equal the stored one, which is not empty here.
        if (stored.isEmpty() || Crypt(phrase, stored.toLatin1()) != stored) {
            continue;
        }
        return slot == static_cast<std::size_t>(CodeSlot::Partial) ? AccessLevel::Partial
                                                                   : AccessLevel::Full;
    }
    return AccessLevel::None;
}

std::optional<CodeSlot> SlotForCode(const QString& level, const QString& code) {
    const QString upper = code.toUpper();
    struct Form {
        const char* level;
        const char* pattern;
        CodeSlot slot;
    };
    // The length decides within the full level: ABCDEFG goes to FullLetters, while ABCDEFGH goes
    // to FullMixed, where digits are allowed but not required.
    static const Form kForms[] = {
        {"full", "^[A-Z]{7}$", CodeSlot::FullLetters},
        {"full", "^[A-Z0-9]{8}$", CodeSlot::FullMixed},
        {"partial", "^[A-Z]{9}$", CodeSlot::Partial},
    };
    for (const Form& form : kForms) {
        if (level == QLatin1String(form.level) &&
            QRegularExpression(QLatin1String(form.pattern)).match(upper).hasMatch()) {
            return form.slot;
        }
    }
    return std::nullopt;
}

QString HashAccessCode(const QString& code) {
    char setting[CRYPT_GENSALT_OUTPUT_SIZE];
    // The null pointer makes the library draw the random bytes from the system, and the count of 0
    // selects its default cost.
    if (crypt_gensalt_rn("$y$", 0, nullptr, 0, setting, sizeof setting) == nullptr) {
        return {};
    }
    return Crypt(code.toUpper().toUtf8(), QByteArray(setting));
}

bool StoreAccessCode(const QString& appPath, CodeSlot slot, const QString& hash, QString& error) {
    const QString path = SiteConfigPath(appPath);
    const QString key = QLatin1String(kCodeKeys[static_cast<std::size_t>(slot)]);
    QStringList lines;
    // Every other line is kept, so a file that cannot be read is not replaced.
    const RegularFileRead existing = ReadRegularFile(path, kLargestFile);
    if (existing.outcome != RegularFileRead::Outcome::Missing) {
        if (!existing.Ok()) {
            error = path + QStringLiteral(": ") + existing.Reason(false);
            return false;
        }
        lines =
            QString::fromUtf8(existing.content).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
        // A final line break leaves an empty last element; dropping it keeps blank lines from
        // piling up with each store.
        if (!lines.isEmpty() && lines.last().isEmpty()) {
            lines.removeLast();
        }
    }
    bool replaced = false;
    for (QString& line : lines) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Every line with this key is rewritten, because the loader lets the last one win and an
        // old line left behind could bring the old code back.
        if (equals >= 0 && IsKey(line.left(equals).trimmed(), kCodeKeys[std::size_t(slot)])) {
            line = key + QLatin1Char('=') + hash;
            replaced = true;
        }
    }
    if (!replaced) {
        lines.append(key + QLatin1Char('=') + hash);
    }
    const QByteArray content = (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
    // The content goes to a temporary file that replaces the old one at commit, so a failed write
    // leaves the old file in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
        file.write(content) != content.size() || !file.commit()) {
        error = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    return true;
}

#pragma once

#include <QString>
#include <array>
#include <optional>

// Values fixed per installation rather than per user, read from "meridosa-site.ini" in the
// program's folder. They never go into the user's settings file, and none of them is built
// into the program: an installation without the file has no management mode.
struct SiteConfig {
    // Started with exactly this command line, the program runs in management mode: a hyphen
    // followed by one upper-case letter. Empty: no start option.
    QString managementStartOption;
    // The access codes as crypt(3) yescrypt hashes ("$y$..."), never the codes themselves:
    // the two of the full level (7 upper-case letters; 8 upper-case letters and digits) and
    // the one of the partial level (9 upper-case letters). Empty: not set.
    std::array<QString, 3> codeHashes;
    // Why the file could not be read; empty when it was read or does not exist.
    QString problem;

    [[nodiscard]] bool HasAccessCodes() const;
};

// The three access codes, in the order of SiteConfig::codeHashes.
enum class CodeSlot { FullLetters = 0, FullMixed = 1, Partial = 2 };
enum class AccessLevel { None, Partial, Full };

// The file's name in the program's folder.
[[nodiscard]] QString SiteConfigPath(const QString& appPath);

// The installation's values; a missing file, key or a value of the wrong form counts as not
// set (and an unreadable file says so in `problem`).
[[nodiscard]] SiteConfig LoadSiteConfig(const QString& appPath);

// The level an entry opens: the entry upper-cased, hashed with each stored hash's salt and
// compared with it.
[[nodiscard]] AccessLevel CheckAccessCode(const SiteConfig& config, const QString& entry);

// The slot a new code of `level` ("full" or "partial") goes to, by its form; none when the
// code (upper-cased) has no form of that level.
[[nodiscard]] std::optional<CodeSlot> SlotForCode(const QString& level, const QString& code);

// A yescrypt hash of the code with a fresh random salt; empty when the system cannot make one.
[[nodiscard]] QString HashAccessCode(const QString& code);

// Writes `hash` as the code of `slot` into the file, every other line kept; written whole or
// not at all. False with `error` set when it could not be written.
[[nodiscard]] bool StoreAccessCode(const QString& appPath, CodeSlot slot, const QString& hash,
                                   QString& error);

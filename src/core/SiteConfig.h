#pragma once

#include <QString>

// Values fixed per installation rather than per user, read from "meridosa-site.ini" in the
// program's folder. They never go into the user's settings file.
struct SiteConfig {
    // Started with exactly this command line, the program runs in management mode: a hyphen
    // followed by one upper-case letter.
    QString managementStartOption = QStringLiteral("-M");
};

// The installation's values; a missing file, key or a value of the wrong form keeps the
// default.
[[nodiscard]] SiteConfig LoadSiteConfig(const QString& appPath);

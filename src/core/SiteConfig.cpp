#include "core/SiteConfig.h"

#include <QFile>
#include <QRegularExpression>

SiteConfig LoadSiteConfig(const QString& appPath) {
    SiteConfig config;
    QFile file(appPath + QStringLiteral("/meridosa-site.ini"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return config;
    }
    static const QRegularExpression optionForm(QStringLiteral("^-[A-Z]$"));
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine());
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0) {
            continue;
        }
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if (key.compare(QStringLiteral("ManagementStartOption"), Qt::CaseInsensitive) == 0 &&
            optionForm.match(value).hasMatch()) {
            config.managementStartOption = value;
        }
    }
    return config;
}

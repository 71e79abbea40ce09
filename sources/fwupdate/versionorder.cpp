#include "fwupdate/versionorder.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

bool isNewerVersion(const QString& newVersion, const QString& oldVersion)
{
    const QStringList newParts = newVersion.split(QLatin1Char('.'));
    const QStringList oldParts = oldVersion.split(QLatin1Char('.'));
    const int common = std::min(newParts.size(), oldParts.size());
    for (int i = 0; i < common; ++i) {
        const qulonglong a = newParts.at(i).toULongLong();
        const qulonglong b = oldParts.at(i).toULongLong();
        if (a != b)
            return a > b;
    }
    for (int i = common; i < newParts.size(); ++i) {
        if (newParts.at(i).toULongLong() > 0)
            return true;
    }
    return false;
}

bool isPlainVersion(const QString& version)
{
    // Anchored whole: "$" alone would let a trailing line feed through.
    static const QRegularExpression plain(
        QRegularExpression::anchoredPattern(QStringLiteral("\\d{1,9}(\\.\\d{1,9}){0,3}")));
    return plain.match(version).hasMatch();
}

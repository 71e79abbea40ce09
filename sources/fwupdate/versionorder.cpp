#include "fwupdate/versionorder.h"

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
    // One to four parts of one to nine ASCII digits, joined by dots; checked
    // by hand, as a catalogue may hold a great many versions.
    int dots = 0;
    int digits = 0;
    for (const QChar c : version) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            if (++digits > 9)
                return false;
        } else if (c == QLatin1Char('.')) {
            if (digits == 0 || ++dots > 3)
                return false;
            digits = 0;
        } else {
            return false;
        }
    }
    return digits > 0;
}

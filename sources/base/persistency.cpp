/*
 * Reads and writes the user settings through QSettings. Each member builds a temporary store with
 * openStore, and the QSettings destructor writes a change back at the end of that statement.
 */
#include "base/persistency.h"

#include "base/constants.h"

#include <QSettings>

namespace {
QSettings openStore()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, SETTINGS_ORGANISATION, SETTINGS_APPLICATION);
}
}

Persistency::Persistency(QObject* parent)
    : QObject(parent)
{
}

void Persistency::setValue(const QString& key, const QVariant& value)
{
    openStore().setValue(key, value);
}

QVariant Persistency::value(const QString& key, const QVariant& defaultValue) const
{
    return openStore().value(key, defaultValue);
}

QVariant Persistency::value(const QString& key) const
{
    // A missing key gives an empty QString wrapped in the QVariant, not an invalid QVariant.
    return value(key, QString());
}

void Persistency::remove(const QString& key)
{
    openStore().remove(key);
}

bool Persistency::contains(const QString& key) const
{
    return openStore().contains(key);
}

void Persistency::clear()
{
    openStore().clear();
}

QString Persistency::ftpPassword() const
{
    return value(FTP_PASSWORD, AUTHENTICATION).toString();
}

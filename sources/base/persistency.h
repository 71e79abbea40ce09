#pragma once

#include <QObject>
#include <QVariant>

// The user settings (organisation "Ostrel", application "Sorellan24").
// Every call opens the store, does one operation and closes it.
class Persistency : public QObject
{
    Q_OBJECT
public:
    explicit Persistency(QObject* parent = nullptr);

    Q_INVOKABLE virtual void setValue(const QString& key, const QVariant& value);
    Q_INVOKABLE virtual QVariant value(const QString& key, const QVariant& defaultValue) const;
    Q_INVOKABLE QVariant value(const QString& key) const;
    Q_INVOKABLE virtual void remove(const QString& key);
    Q_INVOKABLE virtual bool contains(const QString& key) const;
    Q_INVOKABLE virtual void clear();

    // The processor's FTP password: the setting FTP_PASSWORD, AUTHENTICATION by default.
    // Not invokable from QML and never logged.
    QString ftpPassword() const;
};

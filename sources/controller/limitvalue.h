#pragma once

#include "communication/datafromdevice.h"

#include <QObject>

// One-shot reader of an SV's limit pseudo-SV ("\Min" or "\Max"): subscribes it on
// the session directly and unsubscribes after the first non-empty answer.
class LimitValue : public QObject
{
    Q_OBJECT
public:
    QString path;
    QString value;

protected:
    explicit LimitValue(const QString& suffix, QObject* parent = nullptr);
    void subscribe(const QString& limitPath);
    virtual QString limitOf(const DataFromDevice& data) const = 0;
    virtual void announce(const QString& data) = 0;

protected slots:
    void onDataAvailable(const DataFromDevice& data);

private:
    const QString m_suffix;
};

/*
 * Declares a one-shot reader whose reply arrives through strDataAvailable and then the overridable
 * dataReceived.
 */
#pragma once

#include "communication/datafromdevice.h"

#include <QObject>

// Reads one SV's string value once, bypassing the subscription registry.
class SVDetail : public QObject
{
    Q_OBJECT
public:
    explicit SVDetail(QObject* parent = nullptr);

signals:
    void strDataAvailable(const QString& data);

public slots:
    virtual void getSVDetail(const QString& path, const QString& cmd);
    virtual QString getData() const;
    // Called with the stored value after the signal; the base version does nothing.
    virtual void dataReceived(const QString& data);

protected slots:
    void onDataAvailable(const DataFromDevice& data);

protected:
    QString path;
    QString data;
};

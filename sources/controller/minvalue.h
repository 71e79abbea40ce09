/*
 * The minimum reader over LimitValue: subscribeMinValue takes the full \Min path, and
 * minValueAvailable carries the first non-empty minimum that matches it.
 */
#pragma once

#include "controller/limitvalue.h"

// Reads an SV's minimum once.
class MinValue : public LimitValue
{
    Q_OBJECT
public:
    explicit MinValue(QObject* parent = nullptr);
    void subscribeMinValue(const QString& minPath);

signals:
    void minValueAvailable(const QString& data);

protected:
    QString limitOf(const DataFromDevice& data) const override;
    void announce(const QString& data) override;
};

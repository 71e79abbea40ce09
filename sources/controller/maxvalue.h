/*
 * The maximum reader over LimitValue: subscribeMaxValue takes the full \Max path, and
 * maxValueAvailable carries the first non-empty maximum that matches it.
 */
#pragma once

#include "controller/limitvalue.h"

// Reads an SV's maximum once.
class MaxValue : public LimitValue
{
    Q_OBJECT
public:
    explicit MaxValue(QObject* parent = nullptr);
    void subscribeMaxValue(const QString& maxPath);

signals:
    void maxValueAvailable(const QString& data);

protected:
    QString limitOf(const DataFromDevice& data) const override;
    void announce(const QString& data) override;
};

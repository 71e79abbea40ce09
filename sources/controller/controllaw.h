#pragma once

#include <QObject>

// Fader law of the -120..0 dB level controls: two straight segments meeting at
// 15 % = -20 dB. Single precision and truncation, no clamping.
class ControlLaw : public QObject
{
    Q_OBJECT
public:
    explicit ControlLaw(QObject* parent = nullptr);

    Q_INVOKABLE float percentToDouble(int val) const;
    Q_INVOKABLE int doubleToPercent(float val) const;
};

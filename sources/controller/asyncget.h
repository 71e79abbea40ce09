#pragma once

#include "controller/svdetail.h"

class QTimer;

// Polls one SV with "asyncget" on a fixed tick; an unanswered request is repeated
// after ten ticks.
class AsyncGet : public SVDetail
{
    Q_OBJECT
public:
    static constexpr int DefaultTickMs = 200;
    static constexpr int SilentTicksBeforeRetry = 10;

    explicit AsyncGet(QObject* parent = nullptr);
    ~AsyncGet() override;

    void setTickInterval(int ms);

public slots:
    void getSVDetail(const QString& path, const QString& cmd) override;
    void dataReceived(const QString& data) override;

protected slots:
    void onTimeOut();

private:
    void pollStep();

    QTimer* timer = nullptr;
    QString pollPath;
    bool answered = false;
    int silentTicks = 0;
};

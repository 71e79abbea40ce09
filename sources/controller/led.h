#pragma once

#include "controller/svdetail.h"

class QTimer;

// Polls one SV paced by its answers: the next "asyncget" leaves a tick after the
// previous answer; an answer that does not come is asked for again after a while.
class LED : public SVDetail
{
    Q_OBJECT
public:
    static constexpr int DefaultTickMs = 200;
    static constexpr int DefaultRetryMs = 2000;

    explicit LED(QObject* parent = nullptr);
    ~LED() override;

    void setIntervals(int tickMs, int retryMs);

public slots:
    void getSVDetail(const QString& path, const QString& cmd) override;
    void dataReceived(const QString& data) override;

protected slots:
    void onTimeOut();

private:
    void request(const QString& cmd);

    QTimer* timer = nullptr;
    QString pollPath;
    int tickMs = DefaultTickMs;
    int retryMs = DefaultRetryMs;
};

#pragma once

#include "controller/led.h"

#include <QSignalMapper>

#include <memory>
#include <vector>

// Front-panel lamp level of a meter text: "Enabled" 1, "SignalPresent" 2,
// "Clip" 3 (case-sensitive), anything else 0.
int lampLevel(const QString& meterText);

// Polling lamp readers of one column: reader i reports changed(row it maps to).
class LampColumn : public QObject
{
    Q_OBJECT
public:
    explicit LampColumn(QObject* parent = nullptr);
    ~LampColumn() override;

    // Starts polling path (first request "get") and reports its answers as changed(row).
    void poll(int row, const QString& path);
    // Latest text of reader position, "Off" when there is none.
    QString text(int position) const;
    void setIntervals(int tickMs, int retryMs);
    int size() const { return int(m_readers.size()); }

signals:
    void changed(int row);

private:
    QSignalMapper m_mapper;
    std::vector<std::unique_ptr<LED>> m_readers;
};

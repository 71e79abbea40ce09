#pragma once

// The ends of the long operations as the window tells them: what it was
// given, in order, and the one dialog that shows them.

#include "controller.h"
#include "operationreports.h"

#include <QQuickItem>
#include <QStringList>

#include <functional>

namespace testsupport {

// Records each end given to the window from its construction on: its title,
// or its message where it has none.
class Told
{
public:
    Told()
    {
        OperationReports* reports = Controller::instance()->reports();
        m_seen = reports->count();
        m_connection = QObject::connect(reports, &OperationReports::countChanged, [this, reports] {
            const QList<OperationReports::Report> all = reports->reports();
            if (all.size() > m_seen) {
                const OperationReports::Report& end = all.last();
                titles << (end.title.isEmpty() ? end.message : end.title);
                if (onTold)
                    onTold();
            }
            m_seen = all.size();
        });
    }
    ~Told() { QObject::disconnect(m_connection); }
    Told(const Told&) = delete;
    Told& operator=(const Told&) = delete;

    int count() const { return titles.size(); }
    void clear() { titles.clear(); }

    QStringList titles;
    // Called after each end is recorded.
    std::function<void()> onTold;

private:
    QMetaObject::Connection m_connection;
    int m_seen = 0;
};

} // namespace testsupport

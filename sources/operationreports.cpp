/*
 * Keeps a first-in, first-out queue of operation reports. tell() logs each report, appends it and
 * signals the new count. first() and dismiss() read and remove the oldest report. Interruption
 * lines are collected in two lists, processor lines before controller lines, and
 * takeInterruptionNotice() joins them and empties both.
 */
#include "operationreports.h"

#include <QDebug>

OperationReports::OperationReports(QObject* parent)
    : QObject(parent)
{
}

void OperationReports::tell(const Report& report)
{
    qDebug().noquote() << "operation end:" << report.heading << "|" << report.title << "|" << report.message;
    m_reports.append(report);
    emit countChanged();
}

void OperationReports::tell(const QString& heading, const QString& title, const QString& message)
{
    // The QML overload always makes a warning with no extra action.
    tell(Report{ heading, title, message, true, QString() });
}

QVariantMap OperationReports::first() const
{
    // An empty map is returned when no report is waiting.
    if (m_reports.isEmpty())
        return {};
    const Report& report = m_reports.first();
    return { { QStringLiteral("heading"), report.heading },
             { QStringLiteral("title"), report.title },
             { QStringLiteral("message"), report.message },
             { QStringLiteral("warning"), report.warning },
             { QStringLiteral("action"), report.action } };
}

void OperationReports::dismiss()
{
    if (m_reports.isEmpty())
        return;
    // Only the oldest report is removed, and countChanged is emitted only when something was
    // actually removed.
    m_reports.removeFirst();
    emit countChanged();
}

void OperationReports::noteInterrupted(const QString& line)
{
    // Empty lines are dropped so the joined notice has no blank lines.
    if (!line.isEmpty())
        m_interruptions << line;
}

void OperationReports::noteControllerInterrupted(const QString& line)
{
    if (!line.isEmpty())
        m_controllerInterruptions << line;
}

QString OperationReports::takeInterruptionNotice()
{
    // Processor lines come first: ["a"] and ["b", "c"] give "a\nb\nc". Clearing afterwards means
    // each line is told only once.
    const QString notice = (m_interruptions + m_controllerInterruptions).join(QLatin1Char('\n'));
    clearInterruptions();
    return notice;
}

void OperationReports::clearInterruptions()
{
    m_interruptions.clear();
    m_controllerInterruptions.clear();
}

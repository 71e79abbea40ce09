#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// The ends of the long operations (QML operationReports), kept for the window,
// which shows them one at a time, oldest first, on whatever page is current:
// every operation the application runs tells its end here and nowhere else, so
// a page that goes (the processor can replace it under a lock) takes none with
// it and none is told twice. The exceptions are the Store/Recall page's preset
// export and import, run by the page's own models: their success and errors
// are told on that page, and only an interruption comes here (setRunning).
// Beside the ends, what the end of the processor session interrupted, one line
// each, for the notice of that loss; a new session starts without.
class OperationReports : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    struct Report
    {
        QString heading;
        QString title;
        QString message;
        bool warning = true;
        // What OK does beyond closing ("restartDevice"); empty when it only informs.
        QString action;
    };

    explicit OperationReports(QObject* parent = nullptr);

    void tell(const Report& report);
    Q_INVOKABLE void tell(const QString& heading, const QString& title, const QString& message);
    int count() const { return int(m_reports.size()); }
    // The oldest end not yet closed (heading, title, message, warning,
    // action); empty when none.
    Q_INVOKABLE QVariantMap first() const;
    // Closes the oldest end.
    Q_INVOKABLE void dismiss();
    // Every end, oldest first (for logs and tests).
    QList<Report> reports() const { return m_reports; }

    // A line for the notice of the session's loss: of the processor's own
    // operations, or of the controllers' (told after those).
    void noteInterrupted(const QString& line);
    void noteControllerInterrupted(const QString& line);
    // The lines kept since the session ended, joined; emptied.
    Q_INVOKABLE QString takeInterruptionNotice();
    // A new session: what a former one interrupted is not told in it.
    void clearInterruptions();

signals:
    void countChanged();

private:
    QList<Report> m_reports;
    QStringList m_interruptions;
    QStringList m_controllerInterruptions;
};

#pragma once

#include "base/singleton.h"
#include "communication/datafromdevice.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStringList>

class BaseController;

// The process-wide subscription registry: counts the open subscriptions per SV
// and hands every reply and enumeration list to the live bindings of that SV.
class ControllerProxy : public QObject
{
    Q_OBJECT
public:
    static ControllerProxy* instance();

    void subscribe(const QString& path, BaseController* binding);
    void unsubscribe(const QString& path, BaseController* binding);

    // Sends "unsub" for every key still counted and forgets the counts; run
    // while the session is still alive (the application does it on quit).
    void shutdown();

    int subscriptionCount(const QString& key) const;

protected slots:
    void onDataAvailable(const DataFromDevice& data);
    void onEnumsAvailable(const QStringList& enums, const QString& svPath);

private:
    ControllerProxy();
    ~ControllerProxy() override;
    friend class Singleton<ControllerProxy>;
    static QString keyFor(const QString& path);
    void send(const QString& verb, const QString& key);
    template<typename Call>
    void fanOut(const QString& key, Call call);

    // Keyed by the subscription key (path and "\*"), in key order for the exit.
    QMap<QString, int> subscriptionCounts;
    // Keyed by the cleaned path, so a reply's path finds its bindings as it is.
    QHash<QString, QList<QPointer<BaseController>>> subscribers;
};

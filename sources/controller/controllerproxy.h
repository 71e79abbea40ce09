#pragma once

#include "base/singleton.h"
#include "communication/datafromdevice.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QStringList>
#include <QVarLengthArray>

class BaseController;

// The process-wide subscription registry: counts the open subscriptions per SV
// and hands every reply and enumeration list to the live bindings of that SV.
class ControllerProxy : public QObject
{
    Q_OBJECT
public:
    static ControllerProxy* instance();
    // The instance if it exists, without making one (for destructors at exit).
    static ControllerProxy* existing();

    void subscribe(const QString& path, BaseController* binding);
    void unsubscribe(const QString& path, BaseController* binding);

    // Sends "unsub" for every key still counted and forgets the counts; run
    // while the session is still alive (the application does it on quit).
    void shutdown();

    int subscriptionCount(const QString& key) const;

    // Takes a destroyed binding off every path it is listed under; the counts stay.
    void forget(BaseController* binding);

    // Paths with at least one listed binding, and the bindings of one path.
    int pathCount() const { return routes.size(); }
    int bindingCount(const QString& path) const;

protected slots:
    void onDataAvailable(const DataFromDevice& data);
    void onEnumsAvailable(const QStringList& enums, const QString& svPath);

private:
    ControllerProxy();
    ~ControllerProxy() override;
    friend class Singleton<ControllerProxy>;
    static QString keyFor(const QString& path);
    void send(const QString& verb, const QString& key);
    struct Route
    {
        // The bindings of one path, each once; null where one left during a fan-out.
        QVarLengthArray<BaseController*, 4> bindings;
        int fanOuts = 0; // fan-outs walking this route now
        bool holes = false;
    };
    using Routes = QHash<QString, Route>;

    template<typename Call>
    void fanOut(const QString& path, Call call);
    void unlist(const QString& path, BaseController* binding);
    void tidy(Routes::iterator route);

    // Keyed by the subscription key (path and "\*"), in key order for the exit.
    QMap<QString, int> subscriptionCounts;
    // Keyed by the cleaned path, so a reply's path finds its bindings as it is.
    // A route's node stays where it is while other paths come and go.
    Routes routes;
    // The paths each binding is listed under, to take it off when it is destroyed.
    QHash<BaseController*, QStringList> listings;
};

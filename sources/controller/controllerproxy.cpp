#include "controller/controllerproxy.h"

#include "controller/basecontroller.h"
#include "controller/cleanpath.h"
#include "base/constants.h"
#include "communication/tcpclient.h"

#include <QCoreApplication>

namespace {
const QString AllAspects = QStringLiteral("\\*");
}

ControllerProxy* ControllerProxy::instance()
{
    return Singleton<ControllerProxy>::instance();
}

ControllerProxy::ControllerProxy()
{
    TCPClient* session = TCPClient::instance();
    connect(session, &TCPClient::dataAvailable, this, &ControllerProxy::onDataAvailable);
    connect(session, &TCPClient::enumsAvailable, this, &ControllerProxy::onEnumsAvailable);
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &ControllerProxy::shutdown);
}

ControllerProxy::~ControllerProxy()
{
    shutdown();
}

QString ControllerProxy::keyFor(const QString& path)
{
    QString aspect;
    const QString cleaned = cleanPath(path, aspect);
    return cleaned.isEmpty() ? QString() : cleaned + AllAspects;
}

void ControllerProxy::send(const QString& verb, const QString& key)
{
    DataFromDevice request;
    request.command = verb;
    request.path = key;
    TCPClient::instance()->sendRequest(request);
}

void ControllerProxy::subscribe(const QString& path, BaseController* binding)
{
    const QString key = keyFor(path);
    if (key.isEmpty())
        return;
    ++subscriptionCounts[key];
    QList<QPointer<BaseController>>& list = subscribers[key.chopped(AllAspects.size())];
    if (!list.contains(binding))
        list.append(binding);
    send(SUB, key);
}

void ControllerProxy::unsubscribe(const QString& path, BaseController* binding)
{
    const QString key = keyFor(path);
    if (key.isEmpty())
        return;
    auto count = subscriptionCounts.find(key);
    if (count != subscriptionCounts.end() && --count.value() < 1) {
        send(UNSUB, key);
        subscriptionCounts.erase(count);
    }
    subscribers[key.chopped(AllAspects.size())].removeAll(binding);
}

void ControllerProxy::shutdown()
{
    const QStringList keys = subscriptionCounts.keys();
    for (const QString& key : keys)
        send(UNSUB, key);
    subscriptionCounts.clear();
}

int ControllerProxy::subscriptionCount(const QString& key) const
{
    return subscriptionCounts.value(key);
}

template<typename Call>
void ControllerProxy::fanOut(const QString& key, Call call)
{
    const auto found = subscribers.constFind(key);
    if (found == subscribers.constEnd())
        return;
    // Handlers may bind, rebind or destroy bindings: walk a copy.
    const QList<QPointer<BaseController>> bindings = found.value();
    for (const QPointer<BaseController>& binding : bindings) {
        if (binding) {
            call(binding.data());
        } else {
            auto live = subscribers.find(key);
            if (live != subscribers.end()) {
                const int dead = live.value().indexOf(QPointer<BaseController>());
                if (dead >= 0)
                    live.value().removeAt(dead);
            }
        }
    }
}

void ControllerProxy::onDataAvailable(const DataFromDevice& data)
{
    fanOut(data.path, [&data](BaseController* binding) { binding->onDataAvailable(data); });
}

void ControllerProxy::onEnumsAvailable(const QStringList& enums, const QString& svPath)
{
    fanOut(svPath, [&](BaseController* binding) { binding->onEnumsAvailable(enums, svPath); });
}

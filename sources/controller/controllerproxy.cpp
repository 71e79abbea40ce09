/*
 * Keeps, per SV, a count of sub requests and the bindings to notify. subscribe sends sub on every
 * call; unsubscribe sends unsub when a count reaches zero. Replies from TCPClient are fanned out
 * to the bindings under the reply's path. Listings are also kept per binding so forget can unlist
 * a destroyed one. Removals during a fan-out leave null holes that tidy sweeps once no walk runs.
 */
#include "controller/controllerproxy.h"

#include "controller/basecontroller.h"
#include "controller/cleanpath.h"
#include "base/constants.h"
#include "communication/tcpclient.h"

#include <QCoreApplication>

#include <algorithm>

namespace {
// Suffix of every subscription key, asking for all aspects of the SV.
const QString AllAspects = QStringLiteral("\\*");
}

ControllerProxy* ControllerProxy::instance()
{
    return Singleton<ControllerProxy>::instance();
}

ControllerProxy* ControllerProxy::existing()
{
    return Singleton<ControllerProxy>::existing();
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

// "Node\SV\%" and "Node\SV" both key as "Node\SV\*". A path that cleans to empty gives an empty
// key and is ignored.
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
    // The count grows on every call, even for a binding already listed. The listing holds each
    // binding once per path.
    ++subscriptionCounts[key];
    const QString cleaned = key.chopped(AllAspects.size());
    Route& route = routes[cleaned];
    if (std::find(route.bindings.cbegin(), route.bindings.cend(), binding) == route.bindings.cend()) {
        route.bindings.append(binding);
        listings[binding].append(cleaned);
    }
    send(SUB, key);
}

void ControllerProxy::unsubscribe(const QString& path, BaseController* binding)
{
    const QString key = keyFor(path);
    if (key.isEmpty())
        return;
    // An uncounted key sends nothing, but the binding is still unlisted.
    auto count = subscriptionCounts.find(key);
    if (count != subscriptionCounts.end() && --count.value() < 1) {
        send(UNSUB, key);
        subscriptionCounts.erase(count);
    }
    unlist(key.chopped(AllAspects.size()), binding);
}

void ControllerProxy::unlist(const QString& path, BaseController* binding)
{
    const auto listing = listings.find(binding);
    // A binding not listed under path changes nothing, so forget after an unsubscribe cannot
    // remove it twice.
    if (listing == listings.end() || !listing.value().removeOne(path))
        return;
    if (listing.value().isEmpty())
        listings.erase(listing);
    const auto route = routes.find(path);
    if (route == routes.end())
        return;
    auto& bindings = route.value().bindings;
    const int at = int(std::find(bindings.cbegin(), bindings.cend(), binding) - bindings.cbegin());
    if (at == bindings.size())
        return;
    if (route.value().fanOuts > 0) { // a fan-out walks it: leave a hole
        bindings[at] = nullptr;
        route.value().holes = true;
    } else {
        bindings.remove(at);
    }
    tidy(route);
}

void ControllerProxy::tidy(Routes::iterator route)
{
    Route& r = route.value();
    // Indexes must stay put while a walk runs, so the sweep waits for the last fanOut's own tidy.
    if (r.fanOuts > 0)
        return;
    if (r.holes) {
        r.bindings.erase(std::remove(r.bindings.begin(), r.bindings.end(), nullptr), r.bindings.end());
        r.holes = false;
    }
    if (r.bindings.isEmpty())
        routes.erase(route);
}

void ControllerProxy::forget(BaseController* binding)
{
    // Copied, because unlist edits listings during the loop.
    const QStringList paths = listings.value(binding);
    for (const QString& path : paths)
        unlist(path, binding);
}

int ControllerProxy::bindingCount(const QString& path) const
{
    const auto route = routes.constFind(path);
    if (route == routes.constEnd())
        return 0;
    const auto& bindings = route.value().bindings;
    // Holes do not count.
    return int(bindings.size() - std::count(bindings.cbegin(), bindings.cend(), nullptr));
}

void ControllerProxy::shutdown()
{
    // Keys go out in QMap order; routes and listings stay.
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
void ControllerProxy::fanOut(const QString& path, Call call)
{
    const auto found = routes.find(path);
    if (found == routes.end())
        return;
    // Handlers may bind, rebind or destroy bindings: leaving ones become holes
    // until the walk ends, and ones added meanwhile wait for the next reply.
    Route& route = found.value();
    // fanOuts counts nested walks, so one started from a handler does not let tidy compact under
    // the outer walk.
    ++route.fanOuts;
    // The count is taken first, so bindings appended during the walk are skipped. Indexing stays
    // valid if the array reallocates.
    const int count = route.bindings.size();
    for (int i = 0; i < count; ++i) {
        if (BaseController* binding = route.bindings[i])
            call(binding);
    }
    --route.fanOuts;
    tidy(found);
}

void ControllerProxy::onDataAvailable(const DataFromDevice& data)
{
    fanOut(data.path, [&data](BaseController* binding) { binding->onDataAvailable(data); });
}

void ControllerProxy::onEnumsAvailable(const QStringList& enums, const QString& svPath)
{
    fanOut(svPath, [&](BaseController* binding) { binding->onEnumsAvailable(enums, svPath); });
}

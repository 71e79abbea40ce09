/*
 * Tracks a rising stamp for each listed key, so a full list can give up its earliest-listed missed
 * row to a new address. sync and listed hand out stamps from m_listings, and placeFor compares
 * them.
 */
#include "model/discoveryrowcap.h"

#include <QDebug>

DiscoveryRowCap::DiscoveryRowCap(const QString& listName)
    : m_listName(listName)
{
}

void DiscoveryRowCap::sync(const QStringList& rows)
{
    QHash<QString, quint64> kept;
    kept.reserve(rows.size());
    for (const QString& key : rows) {
        const auto known = m_listedAt.constFind(key);
        // Known keys keep their stamp and new ones take the next; keys absent from rows are
        // dropped by the swap.
        kept.insert(key, known != m_listedAt.cend() ? *known : ++m_listings);
    }
    m_listedAt.swap(kept);
}

void DiscoveryRowCap::listed(const QString& key)
{
    m_listedAt.insert(key, ++m_listings);
}

bool DiscoveryRowCap::placeFor(int rows, QSet<QString>& missed, QString& replaced)
{
    replaced.clear();
    if (rows < MaxRows)
        return true;
    for (const QString& key : qAsConst(missed)) {
        // The smallest stamp wins: missed A with 3 and B with 7 gives A.
        if (replaced.isEmpty() || m_listedAt.value(key) < m_listedAt.value(replaced))
            replaced = key;
    }
    if (!replaced.isEmpty()) {
        missed.remove(replaced);
        m_listedAt.remove(replaced);
        return true;
    }
    // Logged once, until startSearch resets the flag.
    if (!m_refusalLogged)
        qWarning().noquote() << "Discovery:" << m_listName << "list holds" << MaxRows
                             << "rows and none missed the last report; new devices are not listed.";
    m_refusalLogged = true;
    return false;
}

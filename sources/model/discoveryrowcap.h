#pragma once

#include "communication/devicediscovery.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

// Keeps a discovery list to MaxRows rows whatever answers come: a new address
// takes a free place, else the place of the row listed first among those the
// last report missed, else it is not listed (logged once a search). Devices
// that answer every report keep their rows.
class DiscoveryRowCap
{
public:
    static constexpr int MaxRows = DeviceDiscovery::MaxDevices;

    // listName names the list in the log line.
    explicit DiscoveryRowCap(const QString& listName);

    // A search starts: its first refusal is logged again.
    void startSearch() { m_refusalLogged = false; }
    // At a report, before any change: the rows listed now (those not seen
    // before count as listed now, in the order given).
    void sync(const QStringList& rows);
    // A row the report listed.
    void listed(const QString& key);
    // Whether a new address may be listed while rows rows are: when it may,
    // replaced is the row to remove first (empty when a place is free), taken
    // out of missed.
    bool placeFor(int rows, QSet<QString>& missed, QString& replaced);

private:
    QString m_listName;
    QHash<QString, quint64> m_listedAt;
    quint64 m_listings = 0;
    bool m_refusalLogged = false;
};

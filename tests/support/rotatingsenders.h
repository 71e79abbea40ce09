#pragma once

#include "base/constants.h"
#include "communication/devicediscovery.h"
#include "waits.h"

#include <QAbstractItemModel>
#include <QAbstractItemModelTester>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QSet>
#include <QSignalSpy>
#include <QUdpSocket>
#include <QtTest>

#include <algorithm>

namespace testsupport {

// A sender that answers every discovery query from addresses it never used
// before: loopback addresses 127.0.x.y, routed to the scan's socket in the
// private namespace. It hears the queries on the namespace's broadcast
// address beside any simulated device there.
class RotatingSenders
{
public:
    explicit RotatingSenders(const QString& className)
        : m_answer(QStringLiteral("get \"\\\\Node\\AT\\Class_Name\" \"%1\"\n"
                                  "get \"\\\\Node\\AT\\Instance_Name\" \"Spoof\"\n"
                                  "get \"\\\\Node\\AT\\Software_Version\" \"1.0.9\"\n"
                                  "get \"\\\\Node\\AT\\NodeAddress\" \"9\"\n")
                       .arg(className)
                       .toUtf8())
    {
        m_ok = m_queries.bind(QHostAddress(QStringLiteral("10.77.0.255")), DEVICE_PORT,
                              QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint);
    }

    bool ok() const { return m_ok; }

    // The address of the i-th answer sent.
    static QString address(int i) { return QStringLiteral("127.0.%1.%2").arg(1 + i / 200).arg(1 + i % 200); }
    int sent() const { return m_sent; }

    // Waits for the next query and answers it count times, each from a new
    // address, a few at a time: each few once discovery has read the ones
    // before (they are all waiting when it reads, and it reads all that
    // wait), so none is lost to a full buffer. False when no query came, an
    // answer could not be sent or discovery took none.
    bool answerNextQuery(int count, DeviceDiscovery* discovery)
    {
        constexpr int Together = 25;
        if (!QTest::qWaitFor([this] { return m_queries.hasPendingDatagrams(); }, WaitMs))
            return false;
        QNetworkDatagram query;
        while (m_queries.hasPendingDatagrams())
            query = m_queries.receiveDatagram();
        int reads = 0;
        QObject watch;
        QObject::connect(discovery, &DeviceDiscovery::answerReceived, &watch, [&reads] { ++reads; });
        for (int i = 0; i < count;) {
            const int before = reads;
            for (const int end = std::min(count, i + Together); i < end; ++i, ++m_sent) {
                QUdpSocket sender;
                if (!sender.bind(QHostAddress(address(m_sent)), 0)
                    || sender.writeDatagram(m_answer, query.senderAddress(), quint16(query.senderPort())) < 0)
                    return false;
            }
            if (!QTest::qWaitFor([&] { return reads > before; }, WaitMs))
                return false;
        }
        return true;
    }

private:
    QUdpSocket m_queries;
    const QByteArray m_answer;
    int m_sent = 0;
    bool m_ok = false;
};

// Lets discovery report three times, each scan answered by 200 new senders
// beside the device at `answering`, which answers every scan. After each
// report the list (model, addresses in ipRole) must never have held more than
// 256 rows and must list the device and every sender of that report. The
// first fault comes back, or an empty string.
inline QString rotateThroughReports(RotatingSenders& senders, DeviceDiscovery* discovery,
                                    const QAbstractItemModel& model, int ipRole, const QString& answering)
{
    constexpr int Reports = 3;
    constexpr int PerReport = 200;
    constexpr int MaxRows = DeviceDiscovery::MaxDevices;
    int most = 0;
    QObject watch;
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, &watch,
                     [&] { most = std::max(most, model.rowCount()); });
    QSignalSpy reported(discovery, &DeviceDiscovery::deviceList);
    for (int report = 1; report <= Reports; ++report) {
        if (!senders.answerNextQuery(PerReport, discovery))
            return QStringLiteral("no query to answer before report %1").arg(report);
        if (!QTest::qWaitFor([&] { return reported.count() >= report; }, WaitMs))
            return QStringLiteral("no report %1").arg(report);
        if (most > MaxRows)
            return QStringLiteral("%1 rows after report %2").arg(most).arg(report);
        QSet<QString> listed;
        for (int row = 0; row < model.rowCount(); ++row)
            listed.insert(model.index(row, 0).data(ipRole).toString());
        QStringList expected{ answering };
        for (int i = senders.sent() - PerReport; i < senders.sent(); ++i)
            expected << RotatingSenders::address(i);
        for (const QString& address : qAsConst(expected)) {
            if (!listed.contains(address))
                return QStringLiteral("%1 is not listed after report %2").arg(address).arg(report);
        }
    }
    return QString();
}

// The same for a discovery list of its own (List: a list model with its
// discovery and an IPAddress role) that ends full.
template <class List>
QString rotateThroughReports(const QString& className, const QString& answering)
{
    RotatingSenders senders(className);
    if (!senders.ok())
        return QStringLiteral("the senders could not listen for queries");
    List model;
    model.discovery()->setScanWindow(1000);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.startScanning();
    QString fault = rotateThroughReports(senders, model.discovery(), model, List::IPAddress, answering);
    model.stopScanning();
    if (fault.isEmpty() && model.rowCount() != DeviceDiscovery::MaxDevices)
        fault = QStringLiteral("%1 rows at the end").arg(model.rowCount());
    return fault;
}

} // namespace testsupport

#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>

class DCFirmwareUploader;
class DesktopControllerListModel;

// The loads of the newest controller image onto single controllers (QML
// controllerLoads): one loader per address, owned here and not by the row
// that shows it, so a load ends on its own proof whatever happens to the
// list's session or the page. Each end is told once (told), naming its
// controller; a load that the processor session's end interrupts is told
// with the lost connection's notice instead. Each loader closes its
// connection when its load ends; the loaders of ended loads go with the
// processor session.
class ControllerLoads : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool busy READ busy NOTIFY loadingChanged)
    // The addresses with a load running.
    Q_PROPERTY(QStringList loading READ loading NOTIFY loadingChanged)
public:
    explicit ControllerLoads(DesktopControllerListModel* controllers, QObject* parent = nullptr);
    ~ControllerLoads() override;

    // Sends the cached image named version to the controller at host; false
    // when a load to host runs already, or when the list's firmware queue
    // holds host (told: one image to a controller at a time).
    Q_INVOKABLE bool load(const QString& host, const QString& version);

    bool busy() const { return !m_loading.isEmpty(); }
    QStringList loading() const { return m_loading; }

    // The loader of host, or null.
    DCFirmwareUploader* loaderFor(const QString& host) const;
    // The controllers' port (tests move it).
    void setPort(quint16 port) { m_port = port; }

signals:
    void loadingChanged();
    // A load's end, as the person is told it.
    void told(bool done, const QString& title, const QString& message);

private:
    DCFirmwareUploader* loaderOf(const QString& host);
    void dropIdleLoaders();
    void ended(const QString& host, bool done, const QString& errorString);

    QPointer<DesktopControllerListModel> m_controllers;
    QHash<QString, DCFirmwareUploader*> m_loaders;
    QStringList m_loading;
    quint16 m_port;
};

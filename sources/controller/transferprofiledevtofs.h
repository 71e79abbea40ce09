#pragma once

#include "communication/datafromdevice.h"

#include <QObject>
#include <QString>

// Fetches one string SV once ("get") and hands its value on, empty or not.
class TransferProfileDevToFS : public QObject
{
    Q_OBJECT
public:
    explicit TransferProfileDevToFS(QObject* parent = nullptr);

    // path: with its "\$" aspect; leading backslashes are made two.
    void getProfile(const QString& path);
    // Forgets the fetch in progress.
    void cancel();
    bool pending() const { return !m_path.isEmpty(); }

signals:
    void profileData(const QString& data);
    // The value held a double quote: the line carried it cut into more
    // fields, so only a part of it arrived. No profileData follows.
    void profileCut(const QString& path);

protected slots:
    void onDataAvailable(const DataFromDevice& data);

private:
    QString m_path;
};

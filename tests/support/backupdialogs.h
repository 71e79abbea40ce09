#pragma once

// The backup's file dialogs, answered as a test says.

#include "controller/devicebackup.h"

#include <QString>
#include <QStringList>

namespace testsupport {

class ScriptedDialogs : public BackupFileDialogs
{
public:
    QString saveName;
    QString openName;
    bool replace = true;
    QStringList overwriteQuestions;

    QString saveFileName(DeviceBackup*, const QString&, const QString&, const QString&) override { return saveName; }
    QString openFileName(DeviceBackup*, const QString&, const QString&, const QString&) override { return openName; }
    bool confirmOverwrite(DeviceBackup*, const QString& fileName) override
    {
        overwriteQuestions << fileName;
        return replace;
    }
};

} // namespace testsupport

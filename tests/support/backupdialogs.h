/*
 * Answers a DeviceBackup's file and overwrite questions synchronously through the given callback,
 * using names and a replace choice that the test sets beforehand.
 */
#pragma once

// The backup's questions, answered at once as a test says.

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

    void askSaveFile(DeviceBackup*, const QString&, const QString&, const QString&, FileAnswer answer) override
    {
        answer(saveName);
    }
    void askOpenFile(DeviceBackup*, const QString&, const QString&, const QString&, FileAnswer answer) override
    {
        answer(openName);
    }
    void askOverwrite(DeviceBackup*, const QString& fileName, ReplaceAnswer answer) override
    {
        // Recorded before answering, so a test can check which file names the backup asked to
        // replace, and in what order.
        overwriteQuestions << fileName;
        answer(replace);
    }
    // Nothing to close, since no dialog is ever shown.
    void close() override {}
};

} // namespace testsupport

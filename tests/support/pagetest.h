#pragma once

// The base of every page test: the simulated processor, the real main window,
// and the steps around each case.

#include "quicktestsupport.h"
#include "sessionfixture.h"
#include "svlines.h"

#include <QtTest>

namespace testsupport {

class PageTest : public QObject
{
protected:
    // The simulator at DeviceAddress and the main window on the discovery page.
    void startPageTest()
    {
        sim = startSimulator();
        openShell();
    }

    // The main window on the discovery page, with no update check at start-up
    // (after the simulators are prepared) and the splash cut short.
    void openShell()
    {
        Persistency().setValue(CHECK_APP_UPDATES_ONSTART, false);
        Persistency().setValue(CHECK_FW_UPDATES_ONSTART, false);
        shell = std::make_unique<Shell>();
        // The splash time is played, not waited out.
        QVERIFY(fireTimer(shell->root()->findChild<QObject*>(QStringLiteral("splashTimer"))));
        QTRY_COMPARE(shell->screenId(), 1);
    }

    // After a case: back to discovery with the session ended, and no QML warning.
    void leaveAndCheck()
    {
        QVERIFY(shell->leave());
        QVERIFY2(shell->warnings->messages.isEmpty(), qPrintable(shell->warnings->text()));
    }

    std::unique_ptr<DeviceSimulator> sim;
    std::unique_ptr<Shell> shell;
};

} // namespace testsupport

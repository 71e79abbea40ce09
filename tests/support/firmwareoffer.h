#pragma once

#include "base/constants.h"
#include "base/persistency.h"
#include "controller.h"
#include "quicktestsupport.h"
#include "waits.h"

#include <QQuickItem>
#include <QTest>

namespace testsupport {

// The processor firmware offer the start-up check makes when the processor's
// version arrives, as after a login: the offer once shown, else null.
inline QQuickItem* firmwareOfferAsAtLogin(const Shell& shell)
{
    Persistency().setValue(CHECK_FW_UPDATES_ONSTART, true);
    Controller::instance()->setFwVersion(QString());
    Controller::instance()->getSoftwareVersion();
    QQuickItem* offer = shell.item(QStringLiteral("updateOfferDialog"));
    const bool shown = offer && QTest::qWaitFor([offer] { return offer->isVisible(); }, WaitMs);
    Persistency().setValue(CHECK_FW_UPDATES_ONSTART, false);
    return shown ? offer : nullptr;
}

} // namespace testsupport

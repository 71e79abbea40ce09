#pragma once

// The one bound of every wait for a condition in the tests. A condition that
// comes costs no more for a long bound; only a failure waits it out. A loaded
// machine (the sanitizers, a busy CI host) scales it with
// SORELLAN_TEST_TIME_SCALE (a factor, e.g. "2"). A test sets a shorter limit
// only where it proves a time, and then plays the timer.
//
// Include this after <QtTest>/<QTest>: it makes the plain QTRY_* wait this long.

#include <QTest>
#include <QtGlobal>

namespace testsupport {

inline int scaledWaitMs(int baseMs)
{
    static const double scale = [] {
        bool ok = false;
        const double factor = qEnvironmentVariable("SORELLAN_TEST_TIME_SCALE").toDouble(&ok);
        return ok && factor >= 1 && factor <= 100 ? factor : 1.0;
    }();
    return int(baseMs * scale);
}

// How long a test waits for a condition before it fails.
inline const int WaitMs = scaledWaitMs(20000);

} // namespace testsupport

#undef QTRY_VERIFY
#undef QTRY_VERIFY2
#undef QTRY_COMPARE
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT((expr), testsupport::WaitMs)
#define QTRY_VERIFY2(expr, messageExpression) \
    QTRY_VERIFY2_WITH_TIMEOUT((expr), (messageExpression), testsupport::WaitMs)
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT((expr), expected, testsupport::WaitMs)

#pragma once

// A test program registered as two tests, each running part of its functions:
// "--except a,b" runs every test function but those named; without it the
// arguments go to QTest as given (one part names its functions there).

#include <QApplication>
#include <QMetaMethod>
#include <QObject>
#include <QStringList>
#include <QTest>

namespace testsupport {

inline QStringList testArguments(const QObject& test, QStringList arguments)
{
    const int at = arguments.indexOf(QStringLiteral("--except"));
    if (at < 0)
        return arguments;
    const QStringList except = arguments.value(at + 1).split(QLatin1Char(','), Qt::SkipEmptyParts);
    arguments.erase(arguments.begin() + at, arguments.begin() + qMin(at + 2, arguments.size()));
    static const QStringList fixtures{ QStringLiteral("initTestCase"), QStringLiteral("cleanupTestCase"),
                                       QStringLiteral("init"), QStringLiteral("cleanup") };
    const QMetaObject* meta = test.metaObject();
    QStringList functions;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        const QString name = QString::fromLatin1(method.name());
        if (method.methodType() == QMetaMethod::Slot && method.access() == QMetaMethod::Private
            && method.parameterCount() == 0 && !name.endsWith(QLatin1String("_data")) && !fixtures.contains(name))
            functions << name;
    }
    // A name that is no test function (one renamed) would leave it in no part.
    for (const QString& name : except) {
        if (!functions.contains(name))
            qFatal("--except: %s is no test function", qPrintable(name));
    }
    for (const QString& name : qAsConst(functions)) {
        if (!except.contains(name))
            arguments << name;
    }
    return arguments;
}

} // namespace testsupport

// QTEST_MAIN with the arguments above.
#define SORELLAN_TEST_MAIN(TestObject)                                                                 \
    int main(int argc, char** argv)                                                                    \
    {                                                                                                  \
        QApplication app(argc, argv);                                                                  \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                       \
        TestObject tc;                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                     \
        return QTest::qExec(&tc, testsupport::testArguments(tc, app.arguments()));                     \
    }

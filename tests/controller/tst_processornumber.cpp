#include "controller/processornumber.h"

#include <QtTest>

#include <cmath>
#include <limits>

// A processor number becomes an int only in range; anything else is the fallback.
class TestProcessorNumber : public QObject
{
    Q_OBJECT
private slots:
    void numbers_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("expected");
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("whole") << 3.0 << 3;
        QTest::newRow("fraction cut toward zero") << 3.9 << 3;
        QTest::newRow("negative fraction cut toward zero") << -0.9 << 0;
        QTest::newRow("low end") << -10.0 << -10;
        QTest::newRow("high end, fraction") << 10.5 << 10;
        QTest::newRow("below") << -11.0 << 7;
        QTest::newRow("above") << 11.0 << 7;
        QTest::newRow("nan") << std::nan("") << 7;
        QTest::newRow("inf") << inf << 7;
        QTest::newRow("-inf") << -inf << 7;
        QTest::newRow("past int") << 1e12 << 7;
    }
    void numbers()
    {
        QFETCH(double, value);
        QFETCH(int, expected);
        QCOMPARE(processorInt(value, -10, 10, 7), expected);
        QCOMPARE(processorInt(QString::number(value, 'g', 17), -10, 10, 7), expected);
    }

    void texts()
    {
        QCOMPARE(processorInt(QStringLiteral(" 12 "), 0, 20, -1), 12);
        QCOMPARE(processorInt(QStringLiteral("12.7"), 0, 20, -1), 12);
        for (const char* text : { "", "x", "12x", "-2147483648", "2147483648", "nan", "inf" })
            QCOMPARE(processorInt(QString::fromLatin1(text), 0, 20, -1), -1);
        QCOMPARE(processorInt(QStringLiteral("-2147483648"), INT_MIN, INT_MAX, 0), INT_MIN);
        QCOMPARE(processorInt(2147483647.9), INT_MAX);
        QCOMPARE(processorInt(2147483648.0, 5), 5);
        QCOMPARE(processorInt(-2147483649.0, 5), 5);
    }
};

QTEST_MAIN(TestProcessorNumber)
#include "tst_processornumber.moc"

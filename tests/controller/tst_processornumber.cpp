/*
 * Checks the processor number readers: processorNumber and processorFloat turn a text into a
 * number, or NaN when the text is not one, and processorInt truncates a double or a text toward
 * zero and keeps it only inside the given bounds, returning the fallback otherwise. Each
 * data-driven slot pairs a _data table with a slot that fetches its columns, so every row runs
 * through the same checks.
 */
#include "controller/processornumber.h"
#include "base/numbertext.h"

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
        // -0.9 truncates to 0, not -1, and 0 lies inside the bounds.
        QTest::newRow("negative fraction cut toward zero") << -0.9 << 0;
        QTest::newRow("low end") << -10.0 << -10;
        QTest::newRow("high end, fraction") << 10.5 << 10;
        // -11 and 11 sit just outside the bounds -10..10 used in numbers, so they give the
        // fallback 7 instead of being clamped to the nearest end.
        QTest::newRow("below") << -11.0 << 7;
        QTest::newRow("above") << 11.0 << 7;
        QTest::newRow("nan") << std::nan("") << 7;
        QTest::newRow("inf") << inf << 7;
        QTest::newRow("-inf") << -inf << 7;
        // 1e12 is far past INT_MAX, so it must give the fallback without overflowing during the
        // conversion.
        QTest::newRow("past int") << 1e12 << 7;
    }
    void numbers()
    {
        QFETCH(double, value);
        QFETCH(int, expected);
        QCOMPARE(processorInt(value, -10, 10, 7), expected);
        // With 17 significant digits the text reads back as the same double, so the text overload
        // must agree with the double one; NaN and the infinities print as nan and inf, which the
        // text path must also send to the fallback.
        QCOMPARE(processorInt(QString::number(value, 'g', 17), -10, 10, 7), expected);
    }

    // A value text is a number only as a whole (blanks around it aside);
    // anything else is unknown, as not-a-number is.
    void textIsANumberOnlyAsAWhole_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("number"); // NaN: unknown
        const double unknown = std::nan("");
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("whole") << "3" << 3.0;
        QTest::newRow("blanks around") << " 3.0 " << 3.0;
        QTest::newRow("tab and line feed around") << "\t7\n" << 7.0;
        QTest::newRow("exponent") << "-1e2" << -100.0;
        QTest::newRow("capital exponent, signed") << "0.1E+2" << 10.0;
        QTest::newRow("plus sign") << "+3" << 3.0;
        QTest::newRow("no leading digit") << ".5" << 0.5;
        QTest::newRow("no fraction digit") << "5." << 5.0;
        QTest::newRow("inf") << "inf" << inf;
        QTest::newRow("-inf") << "-inf" << -inf;
        QTest::newRow("nan") << "nan" << unknown;
        QTest::newRow("letters") << "abc" << unknown;
        QTest::newRow("hex") << "0x1" << unknown;
        QTest::newRow("decimal comma") << "3,0" << unknown;
        QTest::newRow("group separator") << "1,000" << unknown;
        QTest::newRow("number then letters") << "3abc" << unknown;
        QTest::newRow("two numbers") << "1 2" << unknown;
        QTest::newRow("exponent without digits") << "1e" << unknown;
        QTest::newRow("sign alone") << "-" << unknown;
        QTest::newRow("empty") << "" << unknown;
        QTest::newRow("blanks only") << "  " << unknown;
        // A text that overflows a double counts as unknown, not as infinity, unlike the literal
        // inf.
        QTest::newRow("past the double range") << "1e999" << unknown;
        // Only the short spellings inf and -inf are read as infinite.
        QTest::newRow("infinity spelled out") << "infinity" << unknown;
    }
    void textIsANumberOnlyAsAWhole()
    {
        QFETCH(QString, text);
        QFETCH(double, number);
        const double read = processorNumber(text);
        if (std::isnan(number))
            QVERIFY2(std::isnan(read), qPrintable(QString::number(read)));
        else
            QCOMPARE(read, number);
        const float asFloat = processorFloat(text);
        if (std::isnan(number))
            QVERIFY(std::isnan(asFloat));
        else
            QCOMPARE(asFloat, float(number));
        // Known as an int only when a number; unknown gives the fallback.
        const int expected = std::isfinite(number) ? int(number) : -7;
        QCOMPARE(processorInt(text, -1000, 1000, -7), expected);
    }

    void floatPastItsRangeIsInfinite()
    {
        // 1e39 is a valid double but beyond the float range, so narrowing gives ±infinity rather
        // than NaN, while 3.4e38 still fits.
        QCOMPARE(processorFloat(QStringLiteral("1e39")), std::numeric_limits<float>::infinity());
        QCOMPARE(processorFloat(QStringLiteral("-1e39")), -std::numeric_limits<float>::infinity());
        QCOMPARE(processorFloat(QStringLiteral("3.4e38")), 3.4e38f);
    }

    void texts()
    {
        QCOMPARE(processorInt(QStringLiteral(" 12 "), 0, 20, -1), 12);
        QCOMPARE(processorInt(QStringLiteral("12.7"), 0, 20, -1), 12);
        // -2147483648 is a valid int but below the bound 0, and 2147483648 is one past INT_MAX, so
        // both give -1.
        for (const char* text : { "", "x", "12x", "-2147483648", "2147483648", "nan", "inf" })
            QCOMPARE(processorInt(QString::fromLatin1(text), 0, 20, -1), -1);
        // With the full int range as bounds INT_MIN itself is accepted, so the low bound is
        // inclusive.
        QCOMPARE(processorInt(QStringLiteral("-2147483648"), INT_MIN, INT_MAX, 0), INT_MIN);
        // 2147483647.9 truncates to INT_MAX and is kept, while 2147483648.0 and -2147483649.0
        // cannot be an int and give the fallback 5.
        QCOMPARE(processorInt(2147483647.9), INT_MAX);
        QCOMPARE(processorInt(2147483648.0, 5), 5);
        QCOMPARE(processorInt(-2147483649.0, 5), 5);
    }
};

QTEST_MAIN(TestProcessorNumber)
#include "tst_processornumber.moc"

/*
 * Pins down ControlLaw's mapping from a slider percentage to a level and back, including where the
 * round trip loses a step.
 */
#include "controller/controllaw.h"

#include <QtTest>

class TestControlLaw : public QObject
{
    Q_OBJECT
private slots:
    void percentToDouble_data()
    {
        QTest::addColumn<int>("percent");
        QTest::addColumn<float>("db");
        // The rows trace two straight segments that meet at 15 → -20. From 0 to 15 the value rises
        // 100/15 per step, so 3 gives -100. From 15 to 100 it rises 20/85 ≈ 0.235294 per step, so
        // 50 gives -20 + 35·0.235294 = -11.764706. Both ends extend without clamping.
        QTest::newRow("0") << 0 << -120.0f;
        QTest::newRow("3") << 3 << -100.0f;
        QTest::newRow("15") << 15 << -20.0f;
        QTest::newRow("16") << 16 << -19.764706f;
        QTest::newRow("50") << 50 << -11.764706f;
        QTest::newRow("100") << 100 << 0.0f;
        QTest::newRow("-1 (no clamp)") << -1 << -126.666664f;
        QTest::newRow("101 (no clamp)") << 101 << 0.23529434f;
    }
    void percentToDouble()
    {
        QFETCH(int, percent);
        QFETCH(float, db);
        const float got = ControlLaw().percentToDouble(percent);
        // Single precision allows a tolerance of 1e-5. On failure the value is printed with nine
        // digits.
        QVERIFY2(qAbs(got - db) < 1e-5f, qPrintable(QString::number(double(got), 'g', 9)));
    }

    void doubleToPercent_data()
    {
        QTest::addColumn<float>("db");
        QTest::addColumn<int>("percent");
        QTest::newRow("-120") << -120.0f << 0;
        QTest::newRow("-100") << -100.0f << 3;
        QTest::newRow("-20 takes the lower segment") << -20.0f << 15;
        QTest::newRow("-19.9") << -19.9f << 15;
        // The inverse truncates toward zero: -10 gives 15 + 10/0.235294 = 57.5 → 57. -130 gives
        // (−130+120)·0.15 = −1.5 → −1. 10 gives 15 + 127.5 = 142.5 → 142.
        QTest::newRow("-10") << -10.0f << 57;
        QTest::newRow("0") << 0.0f << 100;
        QTest::newRow("-130 truncates toward zero") << -130.0f << -1;
        QTest::newRow("10 (no clamp)") << 10.0f << 142;
    }
    void doubleToPercent()
    {
        QFETCH(float, db);
        QFETCH(int, percent);
        QCOMPARE(ControlLaw().doubleToPercent(db), percent);
    }

    // Single-precision truncation loses one step at exactly these positions.
    void roundTrip()
    {
        // For the percentages listed, the round trip returns p-1; for every other one from 0 to
        // 100 it returns p.
        const QList<int> misses{1, 4, 5, 8, 20, 21, 22, 28, 29, 30, 46};
        ControlLaw law;
        for (int p = 0; p <= 100; ++p) {
            const int back = law.doubleToPercent(law.percentToDouble(p));
            QCOMPARE(back, misses.contains(p) ? p - 1 : p);
        }
    }
};

QTEST_GUILESS_MAIN(TestControlLaw)
#include "tst_controllaw.moc"

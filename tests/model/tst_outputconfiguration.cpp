/*
 * Checks OutputConfiguration's static layout tables without a simulator or session. It covers the
 * row count and even flag of each layout number, the fields of chosen rows and the SV paths built
 * from them, which row kinds treat input 24 as talkback, and the connector labels for output
 * numbers. Each check calls the static functions directly and compares the result with fixed
 * expectations.
 */
#include "model/outputconfiguration.h"

#include <QSet>
#include <QtTest>

using OC = OutputConfiguration;

class TestOutputConfiguration : public QObject
{
    Q_OBJECT
private slots:
    void rowCounts_data()
    {
        QTest::addColumn<int>("configuration");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("even");
        // Numbers outside 1..6, such as -1 and 7, give zero rows just like 0; the even layouts are
        // 2, 4 and 6.
        QTest::newRow("-1") << -1 << 0 << false;
        QTest::newRow("0 (not configured)") << 0 << 0 << false;
        QTest::newRow("1") << 1 << 24 << false;
        QTest::newRow("2") << 2 << 24 << true;
        QTest::newRow("3") << 3 << 21 << false;
        QTest::newRow("4") << 4 << 21 << true;
        QTest::newRow("5") << 5 << 14 << false;
        QTest::newRow("6") << 6 << 14 << true;
        QTest::newRow("7") << 7 << 0 << false;
    }

    void rowCounts()
    {
        QFETCH(int, configuration);
        QFETCH(int, rows);
        QFETCH(bool, even);
        QCOMPARE(OC::rowCount(configuration), rows);
        QCOMPARE(OC::isEvenConfiguration(configuration), even);
        // Index rows (one past the end) and -1 are both invalid, and stripName gives an empty
        // string for them.
        QVERIFY(!OC::row(configuration, rows).isValid());
        QVERIFY(!OC::row(configuration, -1).isValid());
        QCOMPARE(OC::stripName(configuration, rows), QString());

        // Every configuration uses each physical output exactly once.
        if (rows > 0) {
            // For example, layout 3 has 3 bi-amp rows using two outputs each, 14 full-range rows
            // and 4 sub rows: 6 + 14 + 4 = 24 distinct outputs from 1 to 24.
            QSet<int> outputs;
            for (int i = 0; i < rows; ++i) {
                const OC::Row r = OC::row(configuration, i);
                QVERIFY(r.isValid());
                // Each row stores its own position; rows() checks that number is one higher.
                QCOMPARE(r.index, i);
                outputs.insert(r.firstOutput);
                // A zero second output means a single-output row.
                if (r.secondOutput)
                    outputs.insert(r.secondOutput);
            }
            QCOMPARE(outputs.size(), 24);
            QCOMPARE(*std::min_element(outputs.begin(), outputs.end()), 1);
            QCOMPARE(*std::max_element(outputs.begin(), outputs.end()), 24);
        }
    }

    void rows_data()
    {
        QTest::addColumn<int>("configuration");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("mainChannel");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("strip");
        QTest::addColumn<QStringList>("connectors");

        // Main channels count bi-amp and full-range rows together: in layout 3, Full Range 1 is
        // main channel 4 after three bi-amps, while subs and aux rows have main channel 0.
        QTest::newRow("3: first bi-amp") << 3 << 0 << int(OC::BiAmpRow) << 1 << "Bi-Amp 1" << "Biamp_Strip_1"
                                         << QStringList{"ANALOG A1", "ANALOG A2"};
        QTest::newRow("3: third bi-amp") << 3 << 2 << int(OC::BiAmpRow) << 3 << "Bi-Amp 3" << "Biamp_Strip_3"
                                         << QStringList{"ANALOG A5", "ANALOG A6"};
        QTest::newRow("3: first full range") << 3 << 3 << int(OC::FullRangeRow) << 4 << "Full Range 1"
                                             << "Mono_Strip_1" << QStringList{"ANALOG A7"};
        // Outputs map to connectors in banks of eight, so output 9 is ANALOG B1; Bi-Amp 3 uses
        // outputs 5 and 6, which are A5 and A6.
        QTest::newRow("3: full range on B1") << 3 << 5 << int(OC::FullRangeRow) << 6 << "Full Range 3"
                                             << "Mono_Strip_3" << QStringList{"ANALOG B1"};
        QTest::newRow("3: sub 1 on C5") << 3 << 17 << int(OC::SubRow) << 0 << "Sub 1" << "Sub_Strip_1"
                                        << QStringList{"ANALOG C5"};
        QTest::newRow("5: bi-amp 10 on C3/C4") << 5 << 9 << int(OC::BiAmpRow) << 10 << "Bi-Amp 10" << "Biamp_Strip_10"
                                               << QStringList{"ANALOG C3", "ANALOG C4"};
        QTest::newRow("5: sub 4 on C8") << 5 << 13 << int(OC::SubRow) << 0 << "Sub 4" << "Sub_Strip_4"
                                        << QStringList{"ANALOG C8"};
        // Aux rows have no strip.
        QTest::newRow("6: aux left on C7") << 6 << 12 << int(OC::AuxRow) << 0 << "Aux Left" << ""
                                           << QStringList{"ANALOG C7"};
        QTest::newRow("6: aux right on C8") << 6 << 13 << int(OC::AuxRow) << 0 << "Aux Right" << ""
                                            << QStringList{"ANALOG C8"};
        QTest::newRow("1: full range 20 on C4") << 1 << 19 << int(OC::FullRangeRow) << 20 << "Full Range 20"
                                                << "Mono_Strip_20" << QStringList{"ANALOG C4"};
        QTest::newRow("1: sub 1") << 1 << 20 << int(OC::SubRow) << 0 << "Sub 1" << "Sub_Strip_1"
                                  << QStringList{"ANALOG C5"};
        QTest::newRow("2: sub 2 on C6") << 2 << 21 << int(OC::SubRow) << 0 << "Sub 2" << "Sub_Strip_2"
                                        << QStringList{"ANALOG C6"};
        QTest::newRow("4: aux left") << 4 << 19 << int(OC::AuxRow) << 0 << "Aux Left" << ""
                                     << QStringList{"ANALOG C7"};
    }

    void rows()
    {
        QFETCH(int, configuration);
        QFETCH(int, index);
        QFETCH(int, kind);
        QFETCH(int, mainChannel);
        QFETCH(QString, label);
        QFETCH(QString, strip);
        QFETCH(QStringList, connectors);
        const OC::Row r = OC::row(configuration, index);
        QCOMPARE(int(r.kind), kind);
        QCOMPARE(r.number, index + 1);
        QCOMPARE(r.mainChannel, mainChannel);
        QCOMPARE(r.label, label);
        QCOMPARE(r.strip, strip);
        QCOMPARE(OC::stripName(configuration, index), strip);
        QCOMPARE(r.connectors(), connectors);
    }

    void rowPaths()
    {
        // Name paths use the main channel number (Channel_3_Name for Bi-Amp 3) or the sub number
        // (Sub_2_Name for row 18), ending in "\$"; mute and solo paths use the strip, ending in
        // "\f".
        const OC::Row biAmp = OC::row(3, 2);
        QCOMPARE(biAmp.namePath(), QStringLiteral(R"(\this\Config\IOManager\SV\Channel_3_Name\$)"));
        QCOMPARE(biAmp.mutePath(), QStringLiteral(R"(\this\Config\Biamp_Strip_3\SV\IsMuted\f)"));
        const OC::Row fullRange = OC::row(3, 3);
        QCOMPARE(fullRange.namePath(), QStringLiteral(R"(\this\Config\IOManager\SV\Channel_4_Name\$)"));
        QCOMPARE(fullRange.soloPath(), QStringLiteral(R"(\this\Config\Mono_Strip_1\SV\IsSoloed\f)"));
        const OC::Row sub = OC::row(3, 18);
        QCOMPARE(sub.namePath(), QStringLiteral(R"(\this\Config\IOManager\SV\Sub_2_Name\$)"));
        QCOMPARE(sub.mutePath(), QStringLiteral(R"(\this\Config\Sub_Strip_2\SV\IsMuted\f)"));
        const OC::Row aux = OC::row(4, 20);
        // An aux row has no name, mute or solo path.
        QVERIFY(aux.namePath().isEmpty() && aux.mutePath().isEmpty() && aux.soloPath().isEmpty());
    }

    // Which rows' input 24 is the talkback microphone, per layout: sub, bi-amp, full range.
    void talkbackInput_data()
    {
        QTest::addColumn<int>("configuration");
        QTest::addColumn<bool>("sub");
        QTest::addColumn<bool>("biAmp");
        QTest::addColumn<bool>("fullRange");
        QTest::newRow("1") << 1 << false << false << false;
        QTest::newRow("2") << 2 << true << false << true;
        QTest::newRow("3") << 3 << false << false << false;
        QTest::newRow("4") << 4 << true << true << true;
        QTest::newRow("5") << 5 << false << false << false;
        QTest::newRow("6") << 6 << true << true << false;
    }
    void talkbackInput()
    {
        QFETCH(int, configuration);
        QFETCH(bool, sub);
        QFETCH(bool, biAmp);
        QFETCH(bool, fullRange);
        // Collects the kinds seen, so the check that a sub row exists proves the loop ran for each
        // layout.
        QSet<OC::RowKind> seen;
        for (int index = 0; index < OC::rowCount(configuration); ++index) {
            const OC::RowKind kind = OC::row(configuration, index).kind;
            seen.insert(kind);
            const bool expected = kind == OC::SubRow ? sub
                                  : kind == OC::BiAmpRow ? biAmp
                                  : kind == OC::FullRangeRow ? fullRange : false;
            const QByteArray at = QByteArray::number(index);
            QVERIFY2(OC::isTalkbackInput(configuration, index, 24) == expected, at);
            // Only input 24 can be the talkback input; 1, 23 and 25 never are.
            for (int input : {1, 23, 25})
                QVERIFY2(!OC::isTalkbackInput(configuration, index, input), at);
        }
        QVERIFY(seen.contains(OC::SubRow));
        // The row past the end is never a talkback row.
        QVERIFY(!OC::isTalkbackInput(configuration, OC::rowCount(configuration), 24));
    }

    void connectorLabels()
    {
        // Outputs 1-8 map to A, 9-16 to B and 17-24 to C, e.g. 17 gives "ANALOG C1"; 0 and 25 give
        // an empty string.
        QCOMPARE(OC::connectorLabel(1), QStringLiteral("ANALOG A1"));
        QCOMPARE(OC::connectorLabel(8), QStringLiteral("ANALOG A8"));
        QCOMPARE(OC::connectorLabel(9), QStringLiteral("ANALOG B1"));
        QCOMPARE(OC::connectorLabel(17), QStringLiteral("ANALOG C1"));
        QCOMPARE(OC::connectorLabel(24), QStringLiteral("ANALOG C8"));
        QCOMPARE(OC::connectorLabel(0), QString());
        QCOMPARE(OC::connectorLabel(25), QString());
    }
};

QTEST_GUILESS_MAIN(TestOutputConfiguration)
#include "tst_outputconfiguration.moc"

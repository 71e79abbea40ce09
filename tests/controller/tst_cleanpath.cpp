/*
 * Table-driven checks of cleanPath, which strips aspect suffixes from a path and returns the
 * aspect through its second argument, and of normalizeLeadingBackslashes, which brings a path to
 * two leading backslashes.
 */
#include "controller/cleanpath.h"

#include <QtTest>

class TestCleanPath : public QObject
{
    Q_OBJECT
private slots:
    void cleanPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("cleaned");
        QTest::addColumn<QString>("aspect");
        // f, EN, *, %, r and $ come off as aspects. Min, Max and step stay in the path and report
        // $.
        QTest::newRow("float") << R"(\\this\Node\SV\ReconfigInProcess\f)" << R"(\\this\Node\SV\ReconfigInProcess)" << "f";
        QTest::newRow("no suffix") << R"(\\this\Node\SV\Password)" << R"(\\this\Node\SV\Password)" << "$";
        QTest::newRow("Min stays") << R"(\\p\Gain\Min)" << R"(\\p\Gain\Min)" << "$";
        QTest::newRow("Max stays") << R"(\\p\Gain\Max)" << R"(\\p\Gain\Max)" << "$";
        QTest::newRow("step stays") << R"(\\p\Gain\step)" << R"(\\p\Gain\step)" << "$";
        QTest::newRow("enumeration") << R"(\\this\Config\Mono_Strip_1\SV\SpeakerTuning\EN)"
                                     << R"(\\this\Config\Mono_Strip_1\SV\SpeakerTuning)" << "EN";
        QTest::newRow("all") << R"(\\p\X\*)" << R"(\\p\X)" << "*";
        QTest::newRow("percent") << R"(\\p\X\%)" << R"(\\p\X)" << "%";
        QTest::newRow("real") << R"(\\p\X\r)" << R"(\\p\X)" << "r";
        QTest::newRow("string") << R"(\\p\X\$)" << R"(\\p\X)" << "$";
        // An empty path and a path that is only a suffix both give an empty path with aspect $.
        QTest::newRow("empty") << "" << "" << "$";
        QTest::newRow("suffix only") << R"(\$)" << "" << "$";
        // A suffix is removed wherever it appears, not only at the end: the \f of \foo goes, which
        // leaves Configoo.
        QTest::newRow("removal anywhere") << R"(\\this\Config\foo)" << R"(\\this\Configoo)" << "thisConfigfoo";
        // When there are two suffixes, both are removed and the aspect is their concatenation, f$.
        QTest::newRow("two suffixes") << R"(\\p\X\f\$)" << R"(\\p\X)" << "f$";
        QTest::newRow("one leading backslash") << R"(\this\Node\SV\DeviceBusy\f)" << R"(\this\Node\SV\DeviceBusy)"
                                               << "f";
    }
    void cleanPath()
    {
        QFETCH(QString, path);
        QFETCH(QString, cleaned);
        QFETCH(QString, aspect);
        // Starting from "previous" shows that every row overwrites the aspect, even the empty
        // path, which sets $.
        QString got = QStringLiteral("previous");
        QCOMPARE(::cleanPath(path, got), cleaned);
        QCOMPARE(got, aspect);
    }

    void normalize_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("normalized");
        // No backslash or one is padded to two. Three are left as they are, and an empty path
        // stays empty.
        QTest::newRow("none") << R"(this\Node\SV\Password)" << R"(\\this\Node\SV\Password)";
        QTest::newRow("one") << R"(\this\Node\SV\Password)" << R"(\\this\Node\SV\Password)";
        QTest::newRow("two") << R"(\\this\Node\SV\Password)" << R"(\\this\Node\SV\Password)";
        QTest::newRow("three") << R"(\\\this\Node\SV\Password)" << R"(\\\this\Node\SV\Password)";
        QTest::newRow("empty") << "" << "";
    }
    void normalize()
    {
        QFETCH(QString, path);
        QFETCH(QString, normalized);
        QCOMPARE(normalizeLeadingBackslashes(path), normalized);
    }
};

QTEST_GUILESS_MAIN(TestCleanPath)
#include "tst_cleanpath.moc"

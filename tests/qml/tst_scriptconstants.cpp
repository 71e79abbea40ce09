/*
 * Loads two of the pages' script resources into separate JavaScript engines once, then checks the
 * values they declare against the C++ constants and against fixed expectations. initTestCase must
 * run first, because every other slot reads the global objects it stores in svPath and pageConst.
 * A failed load leaves a non-object, so its two QVERIFY checks stop the run before any slot reads
 * from it. The data-driven slots pair a script property name with its expected value. namedColours
 * instead scans the constants file's source text to find every declared constant and checks the
 * string ones as colours.
 */
#include "applicationsetup.h"
#include "base/constants.h"

#include <QColor>
#include <QFile>
#include <QJSEngine>
#include <QRegularExpression>
#include <QtTest>

namespace {

// Runs one of the pages' script files and returns its global object.
QJSValue evaluate(QJSEngine& engine, const QString& resource)
{
    // The path is a Qt resource path, so it opens only after the resources are registered;
    // initTestCase calls ApplicationSetup::initResources before it calls this.
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("cannot open %s", qPrintable(resource));
        // An undefined QJSValue marks failure, and callers catch it because isObject() is then
        // false.
        return QJSValue();
    }
    // Passing the resource path as the file name makes a script error report which file it came
    // from.
    const QJSValue result = engine.evaluate(QString::fromUtf8(file.readAll()), resource);
    if (result.isError()) {
        qWarning("%s: %s", qPrintable(resource), qPrintable(result.toString()));
        return QJSValue();
    }
    // Top-level var declarations of the script become properties of the engine's global object, so
    // the global object is returned instead of the evaluation result and constants are read from
    // it by name.
    return engine.globalObject();
}

} // namespace

// The script constants of the pages against the program's own constants.
class TestScriptConstants : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        ApplicationSetup::initResources();
        // Each file gets its own engine, so a name declared in one file can never satisfy a lookup
        // meant for the other.
        svPath = evaluate(svPathEngine, QStringLiteral(":/other/CorvaneSVPath.js"));
        pageConst = evaluate(constEngine, QStringLiteral(":/other/CorvaneConst.js"));
        QVERIFY(svPath.isObject());
        QVERIFY(pageConst.isObject());
    }

    void verbs_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("COMMAND_SUBCRIBE") << "COMMAND_SUBCRIBE" << SUB;
        QTest::newRow("COMMAND_SET") << "COMMAND_SET" << SET;
        QTest::newRow("COMMAND_GET") << "COMMAND_GET" << GET;
        QTest::newRow("COMMAND_LC") << "COMMAND_LC" << LC;
        // The asynchronous verb of the pages is a plain "get", not the core's "asyncget".
        QTest::newRow("COMMAND_ASSYNC_GET") << "COMMAND_ASSYNC_GET" << GET;
        // COMMAND_BUMP is compared with a literal string instead of a constant from
        // base/constants.h.
        QTest::newRow("COMMAND_BUMP") << "COMMAND_BUMP" << "bump";
    }
    void verbs()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        // hasProperty is checked first, so a missing name fails here instead of comparing the
        // string "undefined" with the expected value.
        QVERIFY(svPath.hasProperty(name));
        QCOMPARE(svPath.property(name).toString(), expected);
    }

    void paths_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("aspect");
        // The raw string literals keep each backslash as one character; the aspect column ties
        // each path's last segment to the expected aspect constant.
        QTest::newRow("OUTPUT_CONFIG_SV_PATH")
            << "OUTPUT_CONFIG_SV_PATH" << R"(\this\Node\SV\Configuration\f)" << ASPECT_FLOAT;
        QTest::newRow("OUTPUT_RECONFIG_STATUS_SV_PATH")
            << "OUTPUT_RECONFIG_STATUS_SV_PATH" << R"(\this\Node\SV\ReconfigInProcess\f)" << ASPECT_FLOAT;
        QTest::newRow("CURRENT_PRESET_ID_SV_PATH") << "CURRENT_PRESET_ID_SV_PATH" << CURR_PRESET_SV_PATH << ASPECT_FLOAT;
        QTest::newRow("CURRENT_PRESET_CHANGE_STATUS_SV_PATH")
            << "CURRENT_PRESET_CHANGE_STATUS_SV_PATH" << CURRENT_PRESET_CHANGE_STATUS_SV_PATH << ASPECT_FLOAT;
        QTest::newRow("CURRENT_SCENE_ID_SV_PATH")
            << "CURRENT_SCENE_ID_SV_PATH" << CURRENT_SCENE_ID_SV_PATH << ASPECT_FLOAT;
        QTest::newRow("CURRENT_SCENE_CHANGE_STATUS_SV_PATH")
            << "CURRENT_SCENE_CHANGE_STATUS_SV_PATH" << CURRENT_SCENE_CHANGE_STATUS_SV_PATH << ASPECT_FLOAT;
        QTest::newRow("MASTER_PASSWORD_SV_PATH")
            << "MASTER_PASSWORD_SV_PATH" << R"(\this\Node\SV\MasterPassword\$)" << ASPECT_STRING;
    }
    void paths()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QFETCH(QString, aspect);
        QVERIFY(svPath.hasProperty(name));
        const QString path = svPath.property(name).toString();
        QCOMPARE(path, expected);
        // One leading backslash, no escape turned into a control character, and the aspect.
        QVERIFY(path.startsWith(QLatin1Char('\\')) && !path.startsWith(QLatin1String("\\\\")));
        // Any character below 0x20, for example a form feed (0x0C), fails this check, and the
        // whole path is printed.
        for (const QChar c : path)
            QVERIFY2(c.unicode() >= 0x20, qPrintable(path));
        // The path must end with a backslash followed by exactly the row's aspect, so a path
        // carrying the wrong aspect fails even if the rest matches.
        QVERIFY2(path.endsWith(QLatin1Char('\\') + aspect), qPrintable(path));
    }

    void settingsKeys_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("application check") << "const_CHECK_APP_UPDATES_ONSTART" << CHECK_APP_UPDATES_ONSTART;
        QTest::newRow("firmware check") << "const_CHECK_FW_UPDATES_ONSTART" << CHECK_FW_UPDATES_ONSTART;
    }
    void settingsKeys()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        // There is no hasProperty check: a missing constant reads as the string "undefined" and
        // fails the compare.
        QCOMPARE(pageConst.property(name).toString(), expected);
    }

    void designSizes()
    {
        QCOMPARE(pageConst.property(QStringLiteral("const_CV_ALL_SCREEN_WIDTH")).toInt(), 1024);
        QCOMPARE(pageConst.property(QStringLiteral("const_CV_MAIN_SCREEN_HEIGHT")).toInt(), 768);
        QCOMPARE(pageConst.property(QStringLiteral("const_CV_COMMON_STATUS_BAR_HEIGHT")).toInt(), 60);
        // The group count of 12 is also what groupColourTables uses to size the colour tables.
        QCOMPARE(pageConst.property(QStringLiteral("const_INPUT_OUTPUT_GROUP_COUNT")).toInt(), 12);
    }

    // One colour per group 0..12; group 0 of the outputs draws nothing.
    void groupColourTables_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("input_group_color") << "input_group_color";
        QTest::newRow("input_Body_color") << "input_Body_color";
        QTest::newRow("output_group_color") << "output_group_color";
        QTest::newRow("output_Body_Color") << "output_Body_Color";
    }
    void groupColourTables()
    {
        QFETCH(QString, name);
        const QJSValue table = pageConst.property(name);
        QVERIFY(table.isArray());
        // Each table holds entry 0 plus one entry per group, so a count of 12 gives 13 entries;
        // the fixed 13 below also catches a change to the count constant itself.
        const int groups = pageConst.property(QStringLiteral("const_INPUT_OUTPUT_GROUP_COUNT")).toInt() + 1;
        QCOMPARE(table.property(QStringLiteral("length")).toInt(), groups);
        QCOMPARE(groups, 13);
        for (int g = 0; g < groups; ++g) {
            // A quint32 argument reads an array index instead of a named property.
            const QString colour = table.property(quint32(g)).toString();
            // QColor::isValidColor accepts colour names and #-hex forms; the message names the
            // table, the index and the bad value.
            QVERIFY2(QColor::isValidColor(colour), qPrintable(QStringLiteral("%1[%2] = %3").arg(name).arg(g).arg(colour)));
        }
        // Only tables whose name starts with "output" must hold "transparent" at index 0; for the
        // input tables, entry 0 only has to be a valid colour.
        if (name.startsWith(QLatin1String("output")))
            QCOMPARE(table.property(0).toString(), QStringLiteral("transparent"));
    }

    // Every colour constant is a colour QML understands.
    void namedColours()
    {
        // The raw source is read to learn which names the file itself declares; the regex matches
        // only lines that begin with "var const_", so an indented declaration or one with another
        // keyword is not checked.
        QFile file(QStringLiteral(":/other/CorvaneConst.js"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString source = QString::fromUtf8(file.readAll());
        const QRegularExpression declaration(QStringLiteral(R"(^var (const_\w+) =)"),
                                             QRegularExpression::MultilineOption);
        int colours = 0;
        for (auto it = declaration.globalMatch(source); it.hasNext();) {
            const QString name = it.next().captured(1);
            const QJSValue value = pageConst.property(name);
            // A name declared in the source but undefined in the engine means the declaration
            // never ran.
            QVERIFY2(!value.isUndefined(), qPrintable(name));
            // String constants whose names end with these suffixes hold fonts, sizes or settings
            // keys, not colours; a value that is not a string, such as a number or an array, is
            // never treated as a colour.
            static const QStringList notColours{QStringLiteral("_FONT"), QStringLiteral("_FONT_NAME"),
                                                QStringLiteral("_SIZE"), QStringLiteral("_ONSTART")};
            const bool colour = value.isString()
                                && std::none_of(notColours.cbegin(), notColours.cend(),
                                                [&](const QString& end) { return name.endsWith(end); });
            if (!colour)
                continue;
            ++colours;
            QVERIFY2(QColor::isValidColor(value.toString()), qPrintable(name + QStringLiteral(" = ") + value.toString()));
        }
        // Requires more than 40 matches, so a regex that stops matching most declarations cannot
        // let the test pass with almost nothing checked.
        QVERIFY(colours > 40);
        // One colour constant must keep the same value as another.
        QCOMPARE(pageConst.property(QStringLiteral("const_CONTROL_POPUP_BTM_OFF_COLOR")).toString(),
                 pageConst.property(QStringLiteral("const_LIGHTGREY")).toString());
        QCOMPARE(pageConst.property(QStringLiteral("const_CONTROL_HEADING_FONT_COLOR")).toString(), QStringLiteral("#FFFFFF"));
    }

private:
    QJSEngine svPathEngine;
    QJSEngine constEngine;
    QJSValue svPath;
    QJSValue pageConst;
};

QTEST_MAIN(TestScriptConstants)
#include "tst_scriptconstants.moc"

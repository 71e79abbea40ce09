/*
 * Tests the shared settings store that Persistency wraps. init empties it before each case, so no
 * case depends on what an earlier one wrote. The cases check that an absent key reads as empty and
 * that a value written lands in an INI file under XDG_CONFIG_HOME. They also check that separate
 * Persistency objects see each other's writes, that a bool may come back as text, that remove
 * drops a whole key prefix, and that ftpPassword falls back to a fixed default.
 */
#include "base/constants.h"
#include "base/persistency.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QtTest>

// Each test process has its own XDG_CONFIG_HOME (tools/netns-run).
class TestPersistency : public QObject
{
    Q_OBJECT
private slots:
    // init runs before each test function; clearing through a throwaway object works because all
    // Persistency objects read and write one store.
    void init() { Persistency().clear(); }

    void freshStoreHasNoAddress()
    {
        Persistency settings;
        // An absent key reads as a null QString variant, not an invalid QVariant, and contains
        // stays false; a default passed as the second argument is returned only while the key is
        // absent.
        QCOMPARE(settings.value(IPADDRESS), QVariant(QString()));
        QVERIFY(!settings.contains(IPADDRESS));
        QCOMPARE(settings.value(IPADDRESS, QStringLiteral("x")).toString(), QStringLiteral("x"));
    }

    void storeLivesInTheUsersConfigFolder()
    {
        Persistency().setValue(IPADDRESS, QStringLiteral("10.77.0.10"));
        // The file is opened by path with a separate QSettings in INI format, which proves the
        // write reached disk in that format and folder.
        const QString file = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Ostrel/Sorellan24.conf");
        QVERIFY2(QFile::exists(file), qPrintable(file));
        QSettings raw(file, QSettings::IniFormat);
        QCOMPARE(raw.value(IPADDRESS).toString(), QStringLiteral("10.77.0.10"));
    }

    void everyObjectSeesTheLatestWrite()
    {
        // Two live objects over one store: each write through one is read back through the other
        // with no reload in between.
        Persistency a;
        Persistency b;
        a.setValue(PRESET_IMPORT_EXPORT, QStringLiteral("export"));
        QCOMPARE(b.value(PRESET_IMPORT_EXPORT).toString(), QStringLiteral("export"));
        b.setValue(PRESET_IMPORT_EXPORT, QStringLiteral("import"));
        QCOMPARE(a.value(PRESET_IMPORT_EXPORT).toString(), QStringLiteral("import"));
    }

    void boolReadsBackAsText()
    {
        Persistency().setValue(CHECK_APP_UPDATES_ONSTART, false);
        const QVariant v = Persistency().value(CHECK_APP_UPDATES_ONSTART);
        // An INI store may hand the value back as the string "false" rather than a bool, so either
        // form passes; toBool must give false for both.
        QVERIFY(v == QVariant(false) || v.toString() == QStringLiteral("false"));
        QVERIFY(!v.toBool());
    }

    void removeTakesSubkeys()
    {
        Persistency settings;
        settings.setValue(IPADDRESS, QStringLiteral("10.77.0.10"));
        settings.setValue(INSTANCENAME, QStringLiteral("Room"));
        settings.setValue(CHECK_FW_UPDATES_ONSTART, true);
        // Removing "Dev" drops IPADDRESS and INSTANCENAME, so both keys sit under that prefix,
        // while CHECK_FW_UPDATES_ONSTART survives; clear then drops it too.
        settings.remove(QStringLiteral("Dev"));
        QVERIFY(!settings.contains(IPADDRESS));
        QVERIFY(!settings.contains(INSTANCENAME));
        QVERIFY(settings.contains(CHECK_FW_UPDATES_ONSTART));
        settings.clear();
        QVERIFY(!settings.contains(CHECK_FW_UPDATES_ONSTART));
    }

    void ftpPasswordIsASettingWithTheFixedDefault()
    {
        Persistency settings;
        // With no stored value, ftpPassword returns a fixed default; once the key is removed again
        // it equals AUTHENTICATION, so that constant is the default.
        QCOMPARE(settings.ftpPassword(), QStringLiteral("ledgroup@594"));
        settings.setValue(FTP_PASSWORD, QStringLiteral("other@123"));
        QCOMPARE(settings.ftpPassword(), QStringLiteral("other@123"));
        settings.remove(FTP_PASSWORD);
        QCOMPARE(settings.ftpPassword(), AUTHENTICATION);
    }
};

// Settings need only a QCoreApplication, so no GUI application is built.
QTEST_GUILESS_MAIN(TestPersistency)
#include "tst_persistency.moc"

/*
 * Checks that the text constants hold the expected strings, with a length check on each. It also
 * checks that a DataFromDevice record reaches a slot on another thread through queued connections,
 * both by value and by pointer. The length column catches a string that compares the same in the
 * log but differs in hidden characters or in how many backslashes it has.
 */
#include "base/constants.h"
#include "communication/datafromdevice.h"
#include "communication/metatypes.h"

#include <QtTest>

#include "waits.h"

namespace {

// Flattens a record into its eight fields so that two records compare field by field with
// QCOMPARE.
QStringList fieldsOf(const DataFromDevice& d)
{
    return {d.command, d.path, d.stringValue, d.floatValue, d.percentValue, d.realValue, d.minValue, d.maxValue};
}

// Sends a record by value and by pointer, so each queued-connection path is tested on its own.
class Sender : public QObject
{
    Q_OBJECT
signals:
    void byValue(DataFromDevice data);
    void byPointer(DataFromDevice* data);
};

} // namespace

class TestConstants : public QObject
{
    Q_OBJECT

private slots:
    void values_data();
    void values();
    void recordCrossesThreads();
};

void TestConstants::values_data()
{
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("length");

    QTest::newRow("CURRENT_APP_VERSION") << CURRENT_APP_VERSION << "1.2.13" << 6;
    QTest::newRow("KIVNET_CONSOLE") << KIVNET_CONSOLE << "Kivnet Console" << 14;
    QTest::newRow("AUTHENTICATED") << AUTHENTICATED << "error security is not enabled" << 29;
    QTest::newRow("CONNECT_ADMIN_LOGIN") << CONNECT_ADMIN_LOGIN << "connect logged in as administrator" << 34;
    QTest::newRow("ADMIN_LOGIN_FAIL") << ADMIN_LOGIN_FAIL << "error could not connect as administrator" << 40;
    QTest::newRow("TARGET_CONTROLLER_CLASS_NAME") << TARGET_CONTROLLER_CLASS_NAME << "Sorellan Desktop Controller"
                                                 << 27;
    // The raw string keeps each backslash as written: two leading and four inside, 32 characters
    // in all.
    QTest::newRow("DC_CONTROLLED_NODE") << DC_CONTROLLED_NODE << R"(\\this\Node\SV\Controlled Node\$)" << 32;
    QTest::newRow("NODEADDRESS_SORELLANDC") << NODEADDRESS_SORELLANDC << R"(\\Node\AT\NodeAddress)" << 21;
    // The format takes channel 3 then band 5 in the order of its placeholders.
    QTest::newRow("USEREQ_GAIN_SV_PATH_FORMAT") << USEREQ_GAIN_SV_PATH_FORMAT.arg(3).arg(5)
                                               << R"(\this\Config\UserEQ\SV\Channel_3_Band_5_Gain\)" << 45;
    QTest::newRow("PRESET_SV_PATH_FORMAT") << PRESET_SV_PATH_FORMAT.arg(12)
                                          << R"(\this\Config\ScenePresets\SV\SessionPreset_12\$)" << 47;
    QTest::newRow("OUTPUT_SPEAKER_PROFILE_SV_PATH_FORMAT")
        << OUTPUT_SPEAKER_PROFILE_SV_PATH_FORMAT.arg(MONO_STRIP.arg(1))
        << R"(\this\Config\Mono_Strip_1\SV\SpeakerTuning\EN)" << 45;
    // The expected value includes the double quotes. For example, 1 + 2 backslashes + the 22
    // characters in between + 1 gives 25.
    QTest::newRow("CONFIG_PATH") << CONFIG_PATH << R"("\\Node\Config\SV\Config")" << 25;
    QTest::newRow("RESULT_PATH") << RESULT_PATH << R"("\\Node\Config\SV\Result")" << 25;
}

void TestConstants::values()
{
    QFETCH(QString, actual);
    QFETCH(QString, expected);
    QFETCH(int, length);

    QCOMPARE(actual, expected);
    QCOMPARE(actual.size(), length);
}

void TestConstants::recordCrossesThreads()
{
    // Queued delivery of DataFromDevice and of a pointer to it needs these meta-types registered
    // before the emits below.
    registerDeviceLinkMetaTypes();

    QThread worker;
    worker.start();
    QObject receiver;
    // The receiver lives on the worker thread, so each queued lambda runs there and not on the
    // test thread.
    receiver.moveToThread(&worker);
    Sender sender;

    QSemaphore arrived;
    DataFromDevice byValue;
    DataFromDevice byPointer;
    QThread* valueThread = nullptr;
    QThread* pointerThread = nullptr;
    connect(
        &sender, &Sender::byValue, &receiver,
        [&](DataFromDevice data) {
            byValue = data;
            valueThread = QThread::currentThread();
            arrived.release();
        },
        Qt::QueuedConnection);
    connect(
        &sender, &Sender::byPointer, &receiver,
        [&](DataFromDevice* data) {
            byPointer = *data;
            delete data;
            pointerThread = QThread::currentThread();
            arrived.release();
        },
        Qt::QueuedConnection);

    const DataFromDevice sample{"subr", R"(\\this\Config\BassManager\SV\Input_7_Gain)", "-3.5", "-3.500000", "41",
                                "-3.5", "-80", "12"};
    auto* original = new DataFromDevice(sample);
    // A queued connection copies the argument when it queues the call, so deleting the original
    // right after the emit must not change what the slot reads.
    emit sender.byValue(*original);
    delete original;
    // Ownership of the heap record passes to the slot, which copies it and then deletes it.
    emit sender.byPointer(new DataFromDevice(sample));

    // This waits up to 10 seconds for both slots to release the semaphore.
    const bool delivered = arrived.tryAcquire(2, 10000);
    // The worker is stopped before any check, so a failing check cannot leave the thread running
    // when the test returns.
    worker.quit();
    worker.wait();
    QVERIFY(delivered);
    QCOMPARE(valueThread, &worker);
    QCOMPARE(pointerThread, &worker);
    QCOMPARE(fieldsOf(byValue), fieldsOf(sample));
    QCOMPARE(fieldsOf(byPointer), fieldsOf(sample));
}

QTEST_GUILESS_MAIN(TestConstants)
#include "tst_constants.moc"

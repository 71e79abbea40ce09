#include "communication/discovercontroller.h"
#include "controller.h"
#include "desktopcontrollersim.h"
#include "model/desktopcontrollerlistmodel.h"
#include "pagetest.h"
#include "testsplit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQmlContext>
#include <QtTest>

#include <memory>

using namespace testsupport;

namespace {

const QString Generator = QStringLiteral(R"(\\this\Config\SignalGenerator\SV\)");
const QString Bass = QStringLiteral(R"(\\this\Config\BassManager\SV\)");
// Row 3 of layout 3 is the first full-range strip.
const QString Strip = QStringLiteral(R"(\\this\Config\Mono_Strip_1\SV\)");
const QString UserBand = QStringLiteral(R"(\\this\Config\UserEQ\SV\Channel_1_Band_1_)");
const QString AvDelay = QStringLiteral(R"(\\this\Config\FrameDelay\SV\FrameDelayTime)");
// A desktop controller, whose device id is sent to it by datagram.
const QString ControllerIp = QStringLiteral("10.77.0.12");
const QString ControllerNode = QStringLiteral(R"(\\this\Node\AT\NodeAddress)");

// The path a value is pushed to: the written path without its aspect.
QString valuePath(const QString& written)
{
    return written.left(written.lastIndexOf(QLatin1Char('\\')));
}

} // namespace

// The number fields of every page, typed key by key at a person's pace while
// the processor's values keep arriving.
class TestNumberFields : public PageTest
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        sim = startSimulator();
        controller = std::make_unique<DesktopControllerSim>(QHostAddress(ControllerIp), QStringLiteral("Desk"),
                                                            QStringLiteral("4"));
        controller->device().setBroadcastAddress(QHostAddress(QStringLiteral("10.77.0.255")));
        QString error;
        QVERIFY2(controller->start(&error), qPrintable(error));
        openShell();
        auto* controllers = qobject_cast<DesktopControllerListModel*>(
            shell->view->rootContext()->contextProperty(QStringLiteral("desktopController")).value<QObject*>());
        QVERIFY(controllers);
        controllers->discovery()->setScanWindow(400);
    }

    void cleanup()
    {
        sim->setKeepsValue(Bass + "MasterGain", false);
        controller->device().setValue(ControllerNode, "4");
        // The wizard comes with the calibration pages; its missing file is expected here.
        shell->warnings->messages = shell->warnings->messages.filter(QRegularExpression("^((?!AutoEqStart).)*$"));
        (void)shell->leave();
        QTRY_VERIFY(!TCPClient::instance()->isConnected());
        QVERIFY2(shell->warnings->messages.isEmpty(), qPrintable(shell->warnings->text()));
    }

    // Every key that keeps a number's shape is taken, also past the range ("," is
    // the point). The processor then receives the number typed, normalised and rounded to the
    // field's decimals, or the limit it passed.
    void typedNumberOrItsLimit_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        // The text on screen once typed; empty: as typed.
        QTest::addColumn<QString>("onScreen");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("sv");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QStringList>("arriving");
        // How the hint under the field starts once typed (empty: no hint): the
        // range past a limit more keys cannot undo, then what becomes of the
        // number. A number cut to a limit is told once the edit is over.
        QTest::addColumn<QString>("hint");
        // Shown once the edit is over; empty: the processor's value.
        QTest::addColumn<QString>("shown");
        const QString master = Bass + "MasterGain\\f";
        const QString mix = QStringLiteral(R"(\\this\Config\Mono_Strip_2\SV\Input_3_MixLevel\f)");
        const QString Range = QStringLiteral("Allowed: ");
        const QString Numbers = QStringLiteral("Numbers only: ");
        QTest::newRow("master -150") << "master" << "masterGainField" << "-150" << QString() << "enter" << master << "-120" << QStringList{"-21", "-22"} << Range << QString();
        QTest::newRow("master 5") << "master" << "masterGainField" << "5" << QString() << "tab" << master << "0" << QStringList{"-21", "-22"} << Range << QString();
        QTest::newRow("master -45.5") << "master" << "masterGainField" << "-45.5" << QString() << "enter" << master << "-45.5" << QStringList{"-21", "-22"} << QString() << QString();
        QTest::newRow("generator level -100") << "generator" << "generatorLevelField" << "-100" << QString() << "enter" << Generator + "Gain\\f" << "-60" << QStringList{"-21", "-22"} << Range << QString();
        QTest::newRow("sine 30000") << "generator" << "generatorFrequencyField" << "30000" << QString() << "enter" << Generator + "SineFrequency\\f" << "20000" << QStringList{"440", "441"} << Range << QString();
        QTest::newRow("sine 440.5") << "generator" << "generatorFrequencyField" << "440.5" << QString() << "enter" << Generator + "SineFrequency\\f" << "440.5" << QStringList{"1000", "1001"} << QString() << QString();
        QTest::newRow("calibration -25") << "generator" << "userCalibrationField" << "-25" << QString() << "tab" << Bass + "UserEstSPLCalibration\\f" << "-20" << QStringList{"1", "2"} << Range << QString();
        QTest::newRow("tuning level -150") << "tuning" << "levelControlField" << "-150" << QString() << "enter" << Strip + "SpeakerLevelGain\\f" << "-120" << QStringList{"-1", "-2"} << Range << QString();
        QTest::newRow("tuning delay 99999") << "tuning" << "delayControlField" << "99999" << QString() << "enter" << Strip + "RoomDelayTime\\f" << "170" << QStringList{"1", "2"} << Range << QString();
        QTest::newRow("limiter -75") << "tuning" << "limiterControlField" << "-75" << QString() << "enter" << Strip + "LimiterThreshold\\f" << "-60" << QStringList{"-1", "-2"} << Range << QString();
        QTest::newRow("eq freq 30000") << "usereq" << "freqRowField" << "30000" << QString() << "enter" << UserBand + "Frequency\\f" << "20000" << QStringList{"50", "51"} << Range << QString();
        QTest::newRow("eq gain -25") << "usereq" << "gainRowField" << "-25" << QString() << "enter" << UserBand + "Gain\\f" << "-20" << QStringList{"1", "2"} << Range << QString();
        QTest::newRow("eq q 20") << "usereq" << "qRowField" << "20" << QString() << "enter" << UserBand + "Q\\f" << "16" << QStringList{"2", "3"} << Range << QString();
        QTest::newRow("crossover 25000") << "system" << "bmCrossoverField" << "25000" << QString() << "enter" << Bass + "CrossoverFrequency\\f" << "20000" << QStringList{"81", "82"} << Range << QString();
        QTest::newRow("crossover 5") << "system" << "bmCrossoverField" << "5" << QString() << "enter" << Bass + "CrossoverFrequency\\f" << "15.9" << QStringList{"81", "82"} << QString() << QString();
        QTest::newRow("av delay 200") << "system" << "avDelayField" << "200" << QString() << "enter" << AvDelay + "\\$" << "170" << QStringList{"1", "2"} << Range << QString();
        QTest::newRow("trim -150") << "inputs" << "trimField0" << "-150" << QString() << "enter" << INPUT_TRIM_SV_PATH_FORMAT.arg(1) << "-120" << QStringList{"-1", "-2"} << Range << QString();
        QTest::newRow("trim 15") << "inputs" << "trimField0" << "15" << QString() << "enter" << INPUT_TRIM_SV_PATH_FORMAT.arg(1) << "12" << QStringList{"-1", "-2"} << Range << QString();
        QTest::newRow("bus address 300") << "ferrolink" << "ferroAddress_3_0" << "300" << QString() << "enter" << OUTPUT_FERRO_LINK_ONRAMP_ADDRESS_SV_PATH_FORMAT.arg(7) << "256" << QStringList{"5", "6"} << Range << QString();
        // A key past the length the field once had is kept.
        QTest::newRow("bus address 1000") << "ferrolink" << "ferroAddress_3_0" << "1000" << QString() << "enter" << OUTPUT_FERRO_LINK_ONRAMP_ADDRESS_SV_PATH_FORMAT.arg(7) << "256" << QStringList{"5", "6"} << Range << QString();
        QTest::newRow("bus address 1000, tab") << "ferrolink" << "ferroAddress_3_0" << "1000" << QString() << "tab" << OUTPUT_FERRO_LINK_ONRAMP_ADDRESS_SV_PATH_FORMAT.arg(7) << "256" << QStringList{"5", "6"} << Range << QString();
        QTest::newRow("bus address 1000, click") << "ferrolink" << "ferroAddress_3_0" << "1000" << QString() << "click" << OUTPUT_FERRO_LINK_ONRAMP_ADDRESS_SV_PATH_FORMAT.arg(7) << "256" << QStringList{"5", "6"} << Range << QString();
        QTest::newRow("bus address 0, tab") << "ferrolink" << "ferroAddress_3_0" << "0" << QString() << "tab" << OUTPUT_FERRO_LINK_ONRAMP_ADDRESS_SV_PATH_FORMAT.arg(7) << "1" << QStringList{"5", "6"} << QString() << QString();
        QTest::newRow("trim 1000, tab") << "inputs" << "trimField0" << "1000" << QString() << "tab" << INPUT_TRIM_SV_PATH_FORMAT.arg(1) << "12" << QStringList{"-1", "-2"} << Range << QString();
        // Told clear of the rows above and below.
        QTest::newRow("trim 1000 in row 5, tab") << "inputs" << "trimField4" << "1000" << QString() << "tab" << INPUT_TRIM_SV_PATH_FORMAT.arg(5) << "12" << QStringList{"-1", "-2"} << Range << QString();
        QTest::newRow("trim -150 in row 5, enter") << "inputs" << "trimField4" << "-150" << QString() << "enter" << INPUT_TRIM_SV_PATH_FORMAT.arg(5) << "-120" << QStringList{"-1", "-2"} << Range << QString();
        QTest::newRow("bus channel 1000") << "connector" << "spinField" << "1000" << QString() << "enter" << INPUT_CONNECTOR_SV_PATH_FORMAT.arg(1) << "304" << QStringList{"49", "50"} << Range << "256";
        // The menu closes with the edit: the cut is told all the same.
        QTest::newRow("bus channel 1000, click") << "connector" << "spinField" << "1000" << QString() << "click" << INPUT_CONNECTOR_SV_PATH_FORMAT.arg(1) << "304" << QStringList{"49", "50"} << Range << "256";
        // A plus, the typographic minus and spaces around are read as people
        // write them.
        QTest::newRow("trim +6") << "inputs" << "trimField0" << "+6" << QString() << "enter" << INPUT_TRIM_SV_PATH_FORMAT.arg(1) << "6" << QStringList{"-1", "-2"} << QString() << QString();
        QTest::newRow("user eq gain +3") << "usereq" << "gainRowField" << "+3" << QString() << "tab" << UserBand + "Gain\\f" << "3" << QStringList{"1", "2"} << QString() << QString();
        QTest::newRow("master pasted minus sign") << "master" << "masterGainField" << QString::fromUtf8("−6") << QString() << "enter" << master << "-6" << QStringList{"-21", "-22"} << QString() << QString();
        QTest::newRow("bus address spaces around") << "ferrolink" << "ferroAddress_3_0" << " 9 " << QString() << "tab" << OUTPUT_FERRO_LINK_ONRAMP_ADDRESS_SV_PATH_FORMAT.arg(7) << "9" << QStringList{"5", "6"} << QString() << QString();
        // Mono_Strip_2, input 3 in layout 3 (a fader's field).
        QTest::newRow("scene mix level -150") << "scene" << "sliderTextField" << "-150" << QString() << "enter" << mix << "-120" << QStringList{"-20", "-21"} << Range << QString();
        // The decimal comma, in every kind of number field.
        QTest::newRow("trim 2,5") << "inputs" << "trimField0" << "2,5" << "2.5" << "enter" << INPUT_TRIM_SV_PATH_FORMAT.arg(1) << "2.5" << QStringList{"-1", "-2"} << QString() << QString();
        QTest::newRow("room eq gain 2,5") << "tuning" << "gainRowField" << "2,5" << "2.5" << "enter" << Strip + "RoomEQ_Band_1_Gain\\f" << "2.5" << QStringList{"1", "2"} << QString() << QString();
        QTest::newRow("user eq gain 0,5") << "usereq" << "gainRowField" << "0,5" << "0.5" << "enter" << UserBand + "Gain\\f" << "0.5" << QStringList{"1", "2"} << QString() << QString();
        QTest::newRow("crossover 80,5") << "system" << "bmCrossoverField" << "80,5" << "80.5" << "enter" << Bass + "CrossoverFrequency\\f" << "80.5" << QStringList{"81", "82"} << QString() << QString();
        QTest::newRow("tuning delay 12,5") << "tuning" << "delayControlField" << "12,5" << "12.5" << "tab" << Strip + "RoomDelayTime\\f" << "12.5" << QStringList{"1", "2"} << QString() << QString();
        QTest::newRow("master -0,5") << "master" << "masterGainField" << "-0,5" << "-0.5" << "enter" << master << "-0.5" << QStringList{"-21", "-22"} << QString() << QString();
        QTest::newRow("scene mix level -3,5") << "scene" << "sliderTextField" << "-3,5" << "-3.5" << "enter" << mix << "-3.5" << QStringList{"-20", "-21"} << QString() << QString();
        QTest::newRow("calibration 2,5") << "generator" << "userCalibrationField" << "2,5" << "2.5" << "enter" << Bass + "UserEstSPLCalibration\\f" << "2.5" << QStringList{"1", "2"} << QString() << QString();
        // The number sent is normalised.
        QTest::newRow("user eq gain 05") << "usereq" << "gainRowField" << "05" << QString() << "enter" << UserBand + "Gain\\f" << "5" << QStringList{"1", "2"} << QString() << QString();
        QTest::newRow("master -05") << "master" << "masterGainField" << "-05" << QString() << "enter" << master << "-5" << QStringList{"-21", "-22"} << QString() << QString();
        QTest::newRow("master -0") << "master" << "masterGainField" << "-0" << QString() << "enter" << master << "0" << QStringList{"-21", "-22"} << QString() << QString();
        // More decimals than the field has are rounded, not cut.
        QTest::newRow("user eq gain -19.95") << "usereq" << "gainRowField" << "-19.95" << QString() << "enter" << UserBand + "Gain\\f" << "-20" << QStringList{"1", "2"} << QString() << QString();
        QTest::newRow("sine 440.25") << "generator" << "generatorFrequencyField" << "440.25" << QString() << "enter" << Generator + "SineFrequency\\f" << "440.3" << QStringList{"1000", "1001"} << QString() << QString();
    }
    void typedNumberOrItsLimit()
    {
        QFETCH(QString, page);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, onScreen);
        QFETCH(QString, end);
        QFETCH(QString, sv);
        QFETCH(QString, sent);
        QFETCH(QStringList, arriving);
        QFETCH(QString, hint);
        QFETCH(QString, shown);
        QQuickItem* item = openField(page, field);
        QVERIFY(item);
        // The hint of a refused key goes when the test says so.
        QObject* hintTimer = input(item)->findChild<QObject*>("hintTimer");
        QVERIFY(hintTimer);
        hintTimer->setProperty("interval", 24 * 3600 * 1000);

        typeSlowly(item, typed, valuePath(sv), arriving);
        // The keys taken are on screen; the hint tells the range while past
        // it, or what the field takes after a key it did not.
        QCOMPARE(textOf(item), onScreen.isEmpty() ? typed : onScreen);
        QQuickItem* hintText = findItem(shell->view->contentItem(), input(item)->objectName() + "HintText");
        // The number the field sends when the typed one is past a limit.
        const QString limit = shown.isEmpty() ? sent : shown;
        if (!hint.isEmpty()) {
            QTRY_VERIFY(hintText && hintText->isVisible());
            const QString words = hintText->property("text").toString();
            QVERIFY2(words.startsWith(hint) && words.endsWith(" is set to " + limit), qPrintable(words));
            saveScreenshot(shell->view.get(), "number_field_hint_"
                               + QString(QTest::currentDataTag()).replace(QRegularExpression("[^A-Za-z0-9.-]"), "_"));
        } else {
            QVERIFY(!hintText || !hintText->isVisible());
        }
        if (end == "click")
            QTest::mouseClick(shell->view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 700));
        else
            QTest::keyClick(shell->view.get(), end == "tab" ? Qt::Key_Tab : Qt::Key_Return);

        const QString line = setLine(sv, sent);
        QTRY_VERIFY2(sim->receivedLines().contains(line), qPrintable(line));
        // Nothing else for that value, and the field shows what the processor took.
        QTRY_VERIFY(!input(item)->hasActiveFocus());
        const auto shows = [&] {
            const QString expected = shown.isEmpty() ? sim->value(valuePath(sv)) : shown;
            return textOf(item) == expected || qAbs(textOf(item).toDouble() - expected.toDouble()) < 0.05;
        };
        QTRY_VERIFY2(shows(), qPrintable(textOf(item)));
        const QString written = setLine(sv, QString()).chopped(1);
        QCOMPARE(setLines(*sim).filter(written), QStringList{line});

        // A cut is told, clear of the field Tab moved to.
        const bool cut = qAbs(QString(typed).replace(',', '.').toDouble() - limit.toDouble()) > 0.06;
        hintText = findItem(shell->view->contentItem(), input(item)->objectName() + "HintText");
        QCOMPARE(hintText && hintText->isVisible(), cut);
        if (cut) {
            const QString words = hintText->property("text").toString();
            QVERIFY2(words.endsWith(" was set to " + limit), qPrintable(words));
            QQuickItem* box = hintText->parentItem();
            const QRectF told = box->mapRectToScene(QRectF(0, 0, box->width(), box->height()));
            QVERIFY(QRectF(QPointF(0, 0), shell->view->size()).contains(told));
            // Over no field.
            QList<QQuickItem*> fields;
            editableFields(shell->view->contentItem(), box, &fields);
            for (QQuickItem* other : fields) {
                if (other != input(item) && !hiddenUnderPanel(input(item), other))
                    QVERIFY2(!told.intersects(other->mapRectToScene(QRectF(0, 0, other->width(), other->height()))),
                             qPrintable(other->objectName()));
            }
            QQuickItem* focused = shell->view->activeFocusItem();
            if (end == "tab" && focused && focused->property("cursorPosition").isValid()) {
                QVERIFY2(!told.intersects(focused->mapRectToScene(QRectF(0, 0, focused->width(), focused->height()))),
                         qPrintable(focused->objectName()));
            }
            saveScreenshot(shell->view.get(), "number_field_cut_told_"
                               + QString(QTest::currentDataTag()).replace(QRegularExpression("[^A-Za-z0-9.-]"), "_"));
        }
    }

    // Every key is kept as typed, so a key that breaks a number never joins
    // the digits on either side into another number: what was typed is no
    // number. Nothing is sent, the hint says why while the text stays, Enter
    // keeps it to be mended, and the edit's other ends show the processor's
    // value again; the hint goes with the field's focus.
    void noNumberIsSent_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        // The text on screen once typed; empty: as typed.
        QTest::addColumn<QString>("onScreen");
        QTest::addColumn<QString>("sv");
        QTest::addColumn<QStringList>("arriving");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("end");
        const QString bus = OUTPUT_FERRO_LINK_ONRAMP_ADDRESS_SV_PATH_FORMAT.arg(7);
        const QString source = INPUT_CONNECTOR_SV_PATH_FORMAT.arg(1);
        // The hint names what is not taken, then what the field takes.
        const auto no = [](const char* what, const char* takes) {
            return QString::fromUtf8(what) + " is not taken. " + QString::fromUtf8(takes);
        };
        const char* const whole = "Whole numbers only: 1 to 256";
        const char* const id = "Whole numbers only: 0 to 65535";
        const char* const Numbers = "Numbers only: ";
        // Any key between two digits, in every whole-number field, each field
        // left in every way.
        const char* const ends[] = {"tab", "click", "escape"};
        const char* const named[] = {"“;”", "“/”", "A space", "“w”"};
        int i = 0;
        for (const char* typed : {"2;5", "5/6", "3 5", "1w5"}) {
            QTest::addRow("bus address %s", typed) << "ferrolink" << "ferroAddress_3_0" << typed << QString() << bus << QStringList{"5", "6"} << no(named[i], whole) << ends[i % 3];
            QTest::addRow("bus channel %s", typed) << "connector" << "spinField" << typed << QString() << source << QStringList{"49", "50"} << no(named[i], whole) << ends[(i + 1) % 3];
            QTest::addRow("device id %s", typed) << "dc" << "dcDeviceId_" + ControllerIp << typed << QString() << NODEADDRESS_SORELLANDC << QStringList{"4", "7"} << no(named[i], id) << ends[(i + 2) % 3];
            ++i;
        }
        // Keys no number takes there, in decimal fields.
        QTest::newRow("master --5") << "master" << "masterGainField" << "--5" << QString() << Bass + "MasterGain\\f" << QStringList{"-21", "-22"} << no("“-”", Numbers) << "escape";
        QTest::newRow("master -7-") << "master" << "masterGainField" << "-7-" << QString() << Bass + "MasterGain\\f" << QStringList{"-21", "-22"} << no("“-”", Numbers) << "tab";
        QTest::newRow("master -6 dB") << "master" << "masterGainField" << "-6 dB" << QString() << Bass + "MasterGain\\f" << QStringList{"-21", "-22"} << no("A space", Numbers) << "tab";
        QTest::newRow("user eq gain +-3") << "usereq" << "gainRowField" << "+-3" << QString() << UserBand + "Gain\\f" << QStringList{"1", "2"} << no("“-”", Numbers) << "escape";
        QTest::newRow("tuning delay 1e3") << "tuning" << "delayControlField" << "1e3" << QString() << Strip + "RoomDelayTime\\f" << QStringList{"1", "2"} << no("“e”", Numbers) << "tab";
        QTest::newRow("sine -5") << "generator" << "generatorFrequencyField" << "-5" << QString() << Generator + "SineFrequency\\f" << QStringList{"440", "441"} << no("“-”", Numbers) << "tab";
        QTest::newRow("bus address 1,5") << "ferrolink" << "ferroAddress_3_0" << "1,5" << QString() << bus << QStringList{"5", "6"} << no("“,”", whole) << "escape";
        QTest::newRow("bus address 2,5") << "ferrolink" << "ferroAddress_3_0" << "2,5" << QString() << bus << QStringList{"5", "6"} << no("“,”", whole) << "click";
        // Every key is kept, past the length the field once had too.
        QTest::newRow("bus address 1,2,3") << "ferrolink" << "ferroAddress_3_0" << "1,2,3" << QString() << bus << QStringList{"5", "6"} << no("“,”", whole) << "tab";
        // No sign either.
        QTest::newRow("bus address -0,5") << "ferrolink" << "ferroAddress_3_0" << "-0,5" << QString() << bus << QStringList{"5", "6"} << no("“-”", whole) << "escape";
        // A pasted line break is seen, never a "25".
        QTest::newRow("bus address pasted 2, line break, 5") << "ferrolink" << "ferroAddress_3_0" << "2\n5" << QString::fromUtf8("2↵5") << bus << QStringList{"5", "6"} << no("A line break", whole) << "tab";
        QTest::newRow("bus channel 2,5") << "connector" << "spinField" << "2,5" << QString() << source << QStringList{"49", "50"} << no("“,”", whole) << "escape";
        QTest::newRow("bus channel 2.5") << "connector" << "spinField" << "2.5" << QString() << source << QStringList{"49", "50"} << no("“.”", whole) << "click";
        QTest::newRow("trim 1,2,3") << "inputs" << "trimField0" << "1,2,3" << "1.2.3" << INPUT_TRIM_SV_PATH_FORMAT.arg(1) << QStringList{"-1", "-2"} << no("“.”", "Numbers only: -120 to 12, 1 decimal") << "click";
        // A device id past its range is refused as a whole, past the length
        // the field once had too.
        QTest::newRow("device id 123456") << "dc" << "dcDeviceId_" + ControllerIp << "123456" << QString() << NODEADDRESS_SORELLANDC << QStringList{"4", "7"} << QString::fromUtf8("Allowed: 0 to 65535 — 123456 is not sent") << "tab";
        QTest::newRow("device id 70000") << "dc" << "dcDeviceId_" + ControllerIp << "70000" << QString() << NODEADDRESS_SORELLANDC << QStringList{"4", "7"} << QString::fromUtf8("Allowed: 0 to 65535 — 70000 is not sent") << "click";
    }
    void noNumberIsSent()
    {
        QFETCH(QString, page);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, onScreen);
        QFETCH(QString, sv);
        QFETCH(QStringList, arriving);
        QFETCH(QString, hint);
        QFETCH(QString, end);
        // A page the end of the edit rebuilds fails the case, never crashes it.
        const QPointer<QQuickItem> item = openField(page, field);
        QVERIFY(item);
        QObject* hintTimer = input(item)->findChild<QObject*>("hintTimer");
        QVERIFY(hintTimer);
        const bool toController = sv == NODEADDRESS_SORELLANDC;
        const QString arrivingAt = arrivalPath(sv);
        const auto sent = [&] { return sentTo(sv); };
        const auto roundTrip = [&] { return roundTripTo(sv); };

        typeSlowly(item, typed, arrivingAt, arriving);
        const QString shown = onScreen.isEmpty() ? typed : onScreen;
        QCOMPARE(textOf(item), shown);
        QQuickItem* hintText = findItem(shell->view->contentItem(), input(item)->objectName() + "HintText");
        QTRY_VERIFY(hintText && hintText->isVisible());
        QVERIFY2(hintText->property("text").toString().startsWith(hint), qPrintable(hintText->property("text").toString()));
        // It stays while the text does.
        QVERIFY(!fireTimer(hintTimer));
        saveScreenshot(shell->view.get(), "number_field_no_number_"
                           + QString(QTest::currentDataTag()).replace(QRegularExpression("[^A-Za-z0-9.-]"), "_"));

        // Enter sends nothing and leaves the text to be mended.
        QTest::keyClick(shell->view.get(), Qt::Key_Return);
        QVERIFY(roundTrip());
        QVERIFY(input(item)->hasActiveFocus());
        QCOMPARE(textOf(item), shown);
        QVERIFY(hintText->isVisible());

        if (end == "escape")
            QTest::keyClick(shell->view.get(), Qt::Key_Escape);
        else if (end == "tab")
            QTest::keyClick(shell->view.get(), Qt::Key_Tab);
        else if (end == "click")
            QTest::mouseClick(shell->view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 700));
        QTRY_VERIFY(item && !input(item)->hasActiveFocus());
        // The hint went with the focus, also where Tab moved it on.
        QVERIFY(!hintText->isVisible());
        if (end == "tab")
            saveScreenshot(shell->view.get(), "number_field_after_tab_"
                               + QString(QTest::currentDataTag()).replace(QRegularExpression("[^A-Za-z0-9.-]"), "_"));
        QVERIFY(roundTrip());
        QCOMPARE(sent(), QStringList());
        // The processor's value again; the source menu closes on Escape as on
        // a click beside it.
        if (page == "connector") {
            if (end != "tab")
                QTRY_VERIFY(!findItem(shell->view->contentItem(), "sourceMenu0")->isVisible());
        } else {
            const auto value = [&] {
                return toController ? controller->device().value(ControllerNode) : sim->value(valuePath(sv));
            };
            QTRY_COMPARE(textOf(item).toDouble(), value().toDouble());
        }
        QVERIFY(!hintText->isVisible());
    }

    // Escape in the bus channel field of the source menu goes back and sends
    // nothing, and the menu closes.
    void escapeInTheSourceMenuSendsNothing_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("9") << "9";
        QTest::newRow("past the last channel") << "300";
    }
    void escapeInTheSourceMenuSendsNothing()
    {
        QFETCH(QString, typed);
        const QString source = INPUT_CONNECTOR_SV_PATH_FORMAT.arg(1);
        QQuickItem* field = openField("connector", "spinField");
        QVERIFY(field);
        QQuickItem* menu = findItem(shell->view->contentItem(), "sourceMenu0");

        typeSlowly(field, typed, valuePath(source), {"49", "50"});
        QCOMPARE(textOf(field), typed);
        QTest::keyClick(shell->view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!menu->isVisible());
        QVERIFY(!field->hasActiveFocus());
        QVERIFY(sessionRoundTrip());
        QCOMPARE(setLines(*sim), QStringList());
    }

    // A value the processor sends once the person is in the field (after
    // Ctrl+A, before the first key) changes neither the text nor the
    // selection: the keys typed replace the text, and the number typed is sent.
    void valueArrivingBeforeTheFirstKey_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("sv");
        QTest::addColumn<QString>("pushed");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("arriving");
        QTest::newRow("trim") << "inputs" << "trimField0" << INPUT_TRIM_SV_PATH_FORMAT.arg(1) << "-3" << "-9" << QStringList{"-4", "-5"};
        QTest::newRow("bus address") << "ferrolink" << "ferroAddress_3_0" << OUTPUT_FERRO_LINK_ONRAMP_ADDRESS_SV_PATH_FORMAT.arg(7) << "5" << "12" << QStringList{"6", "5"};
    }
    void valueArrivingBeforeTheFirstKey()
    {
        QFETCH(QString, page);
        QFETCH(QString, field);
        QFETCH(QString, sv);
        QFETCH(QString, pushed);
        QFETCH(QString, typed);
        QFETCH(QStringList, arriving);
        QQuickItem* item = openField(page, field);
        QVERIFY(item);
        const QString before = textOf(item);
        QVERIFY(before.toDouble() != pushed.toDouble());

        clickItem(shell->view.get(), item);
        QTRY_VERIFY(input(item)->hasActiveFocus());
        QTest::keyClick(shell->view.get(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(input(item)->property("selectedText").toString(), before);
        sim->setValue(valuePath(sv), pushed);
        QTRY_COMPARE(input(item)->property("value").toString().toDouble(), pushed.toDouble());
        QCOMPARE(textOf(item), before);
        QCOMPARE(input(item)->property("selectedText").toString(), before);

        typeKeys(typed, valuePath(sv), arriving);
        QCOMPARE(textOf(item), typed);
        QTest::keyClick(shell->view.get(), Qt::Key_Return);
        const QString line = setLine(sv, typed);
        QTRY_VERIFY2(sim->receivedLines().contains(line), qPrintable(line));
        QVERIFY(sessionRoundTrip());
        QCOMPARE(setLines(*sim).filter(setLine(sv, QString()).chopped(1)), QStringList{line});
    }

    // A write the processor does not take: after a moment the field shows the
    // processor's value again, and visiting it without typing sends nothing.
    void refusedWriteShowsTheProcessorsValue()
    {
        const QString gain = Bass + "MasterGain";
        sim->setValue(gain, "-5");
        sim->setKeepsValue(gain, true);
        QQuickItem* root = open("master");
        QVERIFY(root);
        QQuickItem* field = nullptr;
        QTRY_VERIFY((field = findItem(root, "masterGainField")) && field->isVisible());
        QTRY_COMPARE(textOf(field), QStringLiteral("-5.0"));
        settleAndClear(*sim);
        // The timer is played here, not waited out.
        field->setProperty("followInterval", 24 * 3600 * 1000);

        typeSlowly(field, "-7", gain, {"-5", "-5"});
        QTest::keyClick(shell->view.get(), Qt::Key_Return);
        const QString line = setLine(gain + "\\f", "-7");
        QTRY_VERIFY(sim->receivedLines().contains(line));
        // The processor answers with its -5 and the field still shows -7 ...
        QVERIFY(sessionRoundTrip());
        QCOMPARE(textOf(field), QStringLiteral("-7"));
        // ... until the processor's value has not followed for a moment.
        QVERIFY(fireTimer(field->findChild<QObject*>("followTimer")));
        QTRY_COMPARE(textOf(field), QStringLiteral("-5.0"));
        QQuickItem* hint = findItem(shell->view->contentItem(), "masterGainFieldHintText");
        QTRY_VERIFY(hint && hint->isVisible());
        QCOMPARE(hint->property("text").toString(), QStringLiteral("Allowed: -120 to 0"));
        saveScreenshot(shell->view.get(), "number_field_write_not_taken");

        // In and out again, twice, with nothing typed: a marker request sent
        // after arrives with nothing before it.
        for (int i = 0; i < 2; ++i) {
            clickItem(shell->view.get(), field);
            QTRY_VERIFY(field->hasActiveFocus());
            QTest::keyClick(shell->view.get(), Qt::Key_Return);
            QTRY_VERIFY(!field->hasActiveFocus());
        }
        QVERIFY(sessionRoundTrip());
        QVERIFY(sim->receivedLines().contains(QStringLiteral(R"(get "\\this\Node\AT\Instance_Name")")));
        QCOMPARE(setLines(*sim), QStringList{line});
        QCOMPARE(textOf(field), QStringLiteral("-5.0"));
    }

    // A field reached by Tab or Backtab selects its text: the key typed
    // replaces it, while the processor's values keep arriving.
    void tabReplacesTheText_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("from");
        // The keys that move from the one to the other.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("sv");
        QTest::addColumn<QStringList>("arriving");
        const QString bus = OUTPUT_FERRO_LINK_ONRAMP_ADDRESS_SV_PATH_FORMAT.arg(7);
        QTest::newRow("bus address, tab") << "ferrolink" << "ferroAddress_2_1" << "tab" << "ferroAddress_3_0" << bus << QStringList{"7", "8"};
        QTest::newRow("bus address, backtab") << "ferrolink" << "ferroAddress_4_0" << "backtab" << "ferroAddress_3_0" << bus << QStringList{"7", "8"};
        // The LFE box lies between the name and the trim.
        QTest::newRow("trim, tab") << "inputs" << "nameField0" << "tab,tab" << "trimField0" << INPUT_TRIM_SV_PATH_FORMAT.arg(1) << QStringList{"-1", "-2"};
        QTest::newRow("device id, tab") << "dc" << "dcName_" + ControllerIp << "tab" << "dcDeviceId_" + ControllerIp << NODEADDRESS_SORELLANDC << QStringList{"4", "7"};
    }
    void tabReplacesTheText()
    {
        QFETCH(QString, page);
        QFETCH(QString, from);
        QFETCH(QString, key);
        QFETCH(QString, field);
        QFETCH(QString, sv);
        QFETCH(QStringList, arriving);
        QQuickItem* item = openField(page, field);
        QVERIFY(item);
        QQuickItem* start = findItem(shell->view->contentItem(), from);
        QVERIFY(start);
        clickItem(shell->view.get(), start);
        QTRY_VERIFY(input(start)->hasActiveFocus());
        for (const QString& k : key.split(','))
            QTest::keyClick(shell->view.get(), k == "tab" ? Qt::Key_Tab : Qt::Key_Backtab);
        QTRY_VERIFY2(input(item)->hasActiveFocus(), qPrintable(shell->view->activeFocusItem()->objectName()));
        QVERIFY(!textOf(item).isEmpty());
        QCOMPARE(input(item)->property("selectedText").toString(), textOf(item));

        typeKeys("9", arrivalPath(sv), arriving);
        QCOMPARE(textOf(item), QStringLiteral("9"));
        QTest::keyClick(shell->view.get(), Qt::Key_Return);
        const QString line = setLine(sv, "9");
        QTRY_VERIFY2(sentTo(sv).contains(line), qPrintable(sentTo(sv).join('|')));
        QVERIFY(roundTripTo(sv));
        QCOMPARE(sentTo(sv), QStringList{line});
    }

private:
    // Where the value a field shows arrives: the processor's SV, or the
    // controller's own for its device id.
    static QString arrivalPath(const QString& sv)
    {
        return sv == NODEADDRESS_SORELLANDC ? ControllerNode : valuePath(sv);
    }

    // The writes of sv received so far, by the processor or the controller.
    QStringList sentTo(const QString& sv) const
    {
        const QString written = setLine(sv, QString()).chopped(1);
        return sv == NODEADDRESS_SORELLANDC ? controller->device().receivedDatagramLines().filter(written)
                                            : setLines(*sim).filter(written);
    }

    // Whatever was sent towards sv has arrived: a request made after it is
    // answered.
    bool roundTripTo(const QString& sv)
    {
        if (sv != NODEADDRESS_SORELLANDC)
            return sessionRoundTrip();
        const int scans = controller->device().receivedDatagramLines().size();
        return QTest::qWaitFor([&] { return controller->device().receivedDatagramLines().size() > scans; }, WaitMs);
    }

    // The text input of a field (a bus address field holds its own).
    // The fields shown under root a person may type in, and the boxes and
    // buttons Tab reaches, except those under skip.
    static void editableFields(QQuickItem* root, QQuickItem* skip, QList<QQuickItem*>* found)
    {
        for (QQuickItem* child : root->childItems()) {
            if (!child->isVisible() || child == skip)
                continue;
            const QVariant readOnly = child->property("readOnly");
            if (child->isEnabled() && child->width() > 0 && child->height() > 0
                && ((child->property("cursorPosition").isValid() && !readOnly.toBool())
                    || (child->activeFocusOnTab() && child->property("checkable").isValid())))
                found->append(child);
            editableFields(child, skip, found);
        }
    }

    // Whether other lies under a drawn item (a menu, a panel) that field lies
    // on and other does not.
    static bool hiddenUnderPanel(QQuickItem* field, QQuickItem* other)
    {
        const QPointF centre = other->mapToScene(QPointF(other->width() / 2, other->height() / 2));
        QQuickItem* root = field->window()->contentItem();
        for (QQuickItem* p = field->parentItem(); p && p != root; p = p->parentItem()) {
            if (!p->isVisible() || !p->property("color").isValid()
                || !p->mapRectToScene(QRectF(0, 0, p->width(), p->height())).contains(centre))
                continue;
            if (!p->isAncestorOf(other))
                return true;
        }
        return false;
    }

    static QQuickItem* input(QQuickItem* field)
    {
        auto* inner = field->property("input").value<QQuickItem*>();
        return inner ? inner : field;
    }
    static QString textOf(QQuickItem* field) { return input(field)->property("text").toString(); }

    // Opens the page and returns the field once it shows a value, with what
    // the processor received so far cleared; null when it does not come.
    QQuickItem* openField(const QString& page, const QString& field)
    {
        QQuickItem* root = open(page);
        QQuickItem* item = nullptr;
        if (!root || !QTest::qWaitFor([&] { return (item = findItem(root, field)) && item->isVisible() && !textOf(item).isEmpty(); }, WaitMs))
            return nullptr;
        settleAndClear(*sim);
        return item;
    }

    // Clicks the field, selects its text and types one key every 200 ms while
    // the processor's value at path keeps changing.
    // Text no key gives (a line break, a character beyond Latin-1) is pasted.
    void typeSlowly(QQuickItem* field, const QString& keys, const QString& path, const QStringList& arriving)
    {
        clickItem(shell->view.get(), field);
        QTRY_VERIFY(input(field)->hasActiveFocus());
        QTest::keyClick(shell->view.get(), Qt::Key_A, Qt::ControlModifier);
        if (keys.contains(QRegularExpression("[^\\x20-\\x7e]"))) {
            QGuiApplication::clipboard()->setText(keys);
            QTest::keyClick(shell->view.get(), Qt::Key_V, Qt::ControlModifier);
            for (const QString& value : arriving) {
                sim->setValue(path, value);
                QTest::qWait(50);
            }
        } else {
            typeKeys(keys, path, arriving);
        }
    }

    // Types one key every 200 ms while the processor's value at path keeps
    // changing.
    void typeKeys(const QString& keys, const QString& path, const QStringList& arriving)
    {
        int tick = 0;
        for (const QChar c : keys) {
            QTest::keyClick(shell->view.get(), c.toLatin1());
            for (int i = 0; i < 4; ++i) {
                sim->setValue(path, arriving.at(tick++ % arriving.size()));
                QTest::qWait(50);
            }
        }
    }

    // Enters in layout 3 (4 for the bus page) and shows the page; returns the
    // item to look for the fields in.
    QQuickItem* open(const QString& page)
    {
        sim->setValue(ConfigurationSv, page == "ferrolink" ? "4" : "3");
        settleAndClear(*sim);
        if (!shell->enter(2, DeviceAddress))
            return nullptr;
        if (!QTest::qWaitFor([this] { return shell->screenId() == 2; }, WaitMs) || !shell->waitForIdle(WaitMs))
            return nullptr;
        (void)QTest::qWaitFor([page] { return Controller::instance()->config() == (page == "ferrolink" ? 4 : 3); }, WaitMs);
        QQuickItem* window = shell->view->contentItem();
        if (page == "dc") {
            // The controllers' page lists the controller once a search is over.
            Controller::instance()->getSoftwareVersion(); // as the menu does for an administrator
            (void)QTest::qWaitFor([] { return !Controller::instance()->fwVersion().isEmpty(); }, WaitMs);
            shell->call("viewTransition", {9});
            QQuickItem* host = nullptr;
            QQuickItem* list = nullptr;
            (void)QTest::qWaitFor([&] {
                return (host = shell->currentPage("page_9")) && (list = findItem(host, "desktopControllerPage"))
                    && findItem(list, "dcRow_" + ControllerIp) && !findItem(host, "dcSearchDialog")->isVisible();
            }, WaitMs);
            return list;
        }
        if (page == "connector") {
            // Analog A - 1: choosing the bus sets its channel 1.
            sim->setValue(valuePath(INPUT_CONNECTOR_SV_PATH_FORMAT.arg(1)), "1");
            shell->item("cvViewLoader")->setProperty("source", QUrl("qrc:/qml/InputSetup.qml"));
            QQuickItem* button = nullptr;
            (void)QTest::qWaitFor([&] { return (button = findItem(window, "connectorButton0")) && button->isVisible(); }, WaitMs);
            clickItem(shell->view.get(), button);
            QQuickItem* menu = nullptr;
            (void)QTest::qWaitFor([&] { return (menu = findItem(window, "sourceMenu0")) && menu->isVisible(); }, WaitMs);
            if (menu)
                clickItem(shell->view.get(), [menu] { return findItem(menu, "menuEntry6"); }, "the bus entry");
            return menu;
        }
        if (page == "scene") {
            shell->call("viewTransition", {5});
            QQuickItem* scene = nullptr;
            QQuickItem* cell = nullptr;
            (void)QTest::qWaitFor([&] {
                return (scene = shell->currentPage("page_5")) && (cell = findItem(scene, "sceneCell_98")) && cell->isVisible();
            }, WaitMs);
            if (!cell || !shell->waitForIdle(WaitMs))
                return nullptr;
            // Row 4 is Mono_Strip_2 after three bi-amp strips; column 3 is input 3.
            clickItem(shell->view.get(), cell);
            QQuickItem* popup = nullptr;
            (void)QTest::qWaitFor([&] { return (popup = findItem(scene, "mixPopup")) && popup->isVisible(); }, WaitMs);
            return popup;
        }
        if (page == "system" || page == "inputs") {
            shell->item("cvViewLoader")->setProperty(
                "source", QUrl(page == "system" ? "qrc:/qml/SessionSetup.qml" : "qrc:/qml/InputSetup.qml"));
            return window;
        }
        const int screen = page == "master" ? 4 : page == "usereq" ? 4 : page == "ferrolink" ? 8 : 7;
        shell->call("viewTransition", {screen});
        QQuickItem* host = nullptr;
        if (!QTest::qWaitFor([&] { return (host = shell->currentPage(QStringLiteral("page_%1").arg(screen))); }, WaitMs)
            || !shell->waitForIdle(WaitMs))
            return nullptr;
        if (page == "master") {
            clickItem(shell->view.get(), shell->item("masterPanelTab"));
            return window;
        }
        if (page == "ferrolink")
            return host;
        if (page == "usereq") {
            host->setProperty("currentIndex", 2);
            QQuickItem* eq = nullptr;
            (void)QTest::qWaitFor([&] { return (eq = findItem(host, "userEqPage")) != nullptr; }, WaitMs);
            QQuickItem* swipe = findItem(host, "editSettingsSwipe");
            // Clicks wait until the page rests in the view.
            (void)QTest::qWaitFor([swipe, eq] {
                return eq && swipe && qAbs(eq->mapToScene(QPointF(0, 0)).x() - swipe->mapToScene(QPointF(0, 0)).x()) < 0.5;
            }, WaitMs);
            waitForChannel(eq);
            return eq;
        }
        QQuickItem* tuning = nullptr;
        (void)QTest::qWaitFor([&] { return (tuning = findItem(host, "systemTuningPage")) != nullptr; }, WaitMs);
        if (!tuning)
            return nullptr;
        waitForChannel(tuning);
        if (page == "generator") {
            QQuickItem* swipe = shell->item("systemTuningSwipe");
            swipe->setProperty("currentIndex", 1);
            QQuickItem* generator = nullptr;
            // Clicks wait until the page rests in the view.
            (void)QTest::qWaitFor([&] {
                return (generator = findItem(shell->root(), "signalGeneratorPage"))
                    && qAbs(generator->mapToScene(QPointF(0, 0)).x() - swipe->mapToScene(QPointF(0, 0)).x()) < 0.5;
            }, WaitMs);
            return generator;
        }
        QQuickItem* row = nullptr;
        (void)QTest::qWaitFor([&] { return (row = findItem(tuning, "eqRow_3")) && row->isEnabled(); }, WaitMs);
        clickItem(shell->view.get(), row);
        waitForChannel(tuning);
        (void)QTest::qWaitFor([this] { return sim->receivedLines().contains(subLine(Strip + "LimiterThreshold")); }, WaitMs);
        return tuning;
    }

    // "Loading channel" takes every click until the channel's curves are drawn.
    static void waitForChannel(QQuickItem* page)
    {
        if (QQuickItem* notice = findItem(page, "eqNotification"))
            (void)waitDialogClosed(notice, WaitMs);
    }

    std::unique_ptr<DesktopControllerSim> controller;
};

SORELLAN_TEST_MAIN(TestNumberFields)
#include "tst_numberfields.moc"

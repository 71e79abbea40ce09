/*
 * Builds small QML documents around the application's custom components, shows them in a real
 * window, and drives them with synthetic mouse and key events, then checks the signals, properties
 * and visual items that result. Each test builds a Harness, which wraps the body in a root item
 * named rootQML with dpX/dpY functions that return their argument and a cvViewLoader item, since
 * the components look these up by scope. VERIFY_HARNESS must pass before any item is used. QML
 * warnings are collected by the harness, and most tests end with VERIFY_NO_WARNINGS. Component
 * timers are either waited for or fired directly through their object names, so timed rules can be
 * tested quickly.
 */
#include "applicationsetup.h"
#include "qmlregistration.h"
#include "quicktestsupport.h"

#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

using namespace testsupport;

namespace {

// Maps the item's local centre into scene coordinates, which QTest mouse calls on the window
// expect; a 50x50 item at x 60 under a root at the origin gives (85, 25).
QPoint centreOf(QQuickItem* item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

// Calls a QML function by name with one var argument and returns its var result; if the call
// fails, it warns and returns an invalid QVariant, so the caller's compare fails instead of
// crashing.
QVariant call(QObject* object, const char* function, const QVariant& arg)
{
    QVariant result;
    const bool ok = QMetaObject::invokeMethod(object, function, Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, arg));
    if (!ok)
        qWarning("cannot call %s", function);
    return result;
}

// Overload for QML functions that take no argument and return nothing, such as show, close or
// open.
void call(QObject* object, const char* function)
{
    if (!QMetaObject::invokeMethod(object, function))
        qWarning("cannot call %s", function);
}

// A page-like document: the root `rootQML` with dpX/dpY and the page host
// `cvViewLoader`, as the components expect to find them by scope.
class Harness
{
public:
    // The member order matters: engine is declared before warnings, so it is already built when
    // its address is passed to the warnings collector.
    explicit Harness(const QByteArray& body, const QSize& size = QSize(800, 600),
                     const QByteArray& imports = QByteArray())
        : warnings(&engine)
    {
        const QByteArray document = "import QtQuick 2.12\n"
                                    "import \"qrc:/qml/components\"\n"
                                    + imports
                                    + "\nItem {\n"
                                      "    id: rootQML\n"
                                      "    function dpX(v) { return v }\n"
                                      "    function dpY(v) { return v }\n"
                                      "    Item { id: cvViewLoader; objectName: \"cvViewLoader\";"
                                      " signal mainAreaMouseClicked() }\n"
                                    + body + "\n}\n";
        QQmlComponent component(&engine);
        // The qrc base URL gives the document a location, and relative URLs written in the bodies
        // resolve against it.
        component.setData(document, QUrl(QStringLiteral("qrc:/harness/Harness.qml")));
        // The caller owns the object that component.create returns, so root takes it; if creation
        // fails, or the result is not a QQuickItem, root stays null.
        root.reset(qobject_cast<QQuickItem*>(component.create()));
        if (!root) {
            qWarning("%s", qPrintable(component.errorString()));
            // Returning early leaves the window unshown and root null, so VERIFY_HARNESS fails on
            // the first check.
            return;
        }
        window.resize(size);
        // Root is sized to the window, so bodies that use anchors.fill: parent cover the whole
        // window area.
        root->setSize(size);
        root->setParentItem(window.contentItem());
        window.show();
        // Waiting for exposure before any event is sent lets the later clicks and key presses
        // reach the scene.
        if (!QTest::qWaitForWindowExposed(&window))
            qWarning("window not exposed");
    }

    // Root is destroyed while the window and the engine it came from still exist.
    ~Harness() { root.reset(); }

    // item searches through visualItem from the window's content item, while object searches the
    // QObject children of root; object dereferences root, so it needs VERIFY_HARNESS to have
    // passed first.
    QQuickItem* item(const QString& name) const { return visualItem(window.contentItem(), name); }
    QObject* object(const QString& name) const { return root->findChild<QObject*>(name); }
    // Clicks at the item's scene centre; the overload below clicks at a given window point.
    void click(QQuickItem* target) { QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, centreOf(target)); }
    void click(const QPoint& at) { QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, at); }

    QQmlEngine engine;
    QmlWarnings warnings;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root;
};

// Checks that the document loaded and that loading raised no QML warnings; a failing QVERIFY
// returns from the test, so later code never dereferences a null root, and do/while makes the
// macro one statement.
#define VERIFY_HARNESS(h)                                                                                             \
    do {                                                                                                               \
        QVERIFY((h).root);                                                                                             \
        QVERIFY2((h).warnings.messages.isEmpty(), qPrintable((h).warnings.text()));                                    \
    } while (false)

#define VERIFY_NO_WARNINGS(h) QVERIFY2((h).warnings.messages.isEmpty(), qPrintable((h).warnings.text()))

// A vertical fader over the master table whose travel is exactly 1000 pixels
// (grip 20): position p lies at y = 10 + (100 - p) * 10.
const QByteArray MasterFader = R"(
    CustomSlider {
        id: fader
        objectName: "fader"
        x: 100
        width: 120
        height: 1020
        verticleOrientation: true
        linerVisible: false
        labelVisible: true
        svValue: -120
        linearLabellist: MasterFaderTable {}
    }
)";
// The window's 1040 pixels hold the 1020-pixel fader whole, so every y from faderY lies inside the
// window.
const QSize FaderWindow(400, 1040);

// A dialog named "dialog" that logs the signals its buttons and keys emit in
// its `log`, with the given further settings.
QByteArray LoggingDialog(const QByteArray& settings = QByteArray())
{
    // The settings text is pasted inside the CustomDialog block before its closing brace, so each
    // setting becomes a binding of the dialog itself.
    return R"(
        CustomDialog {
            objectName: "dialog"
            property var log: []
            onOkButtonPressed: log.push("okButtonPressed")
            onYesButtonPressed: log.push("yesButtonPressed")
            onCancelButtonPressed: log.push("cancelButtonPressed")
            onNoButtonPressed: log.push("noButtonPressed")
            onNoDataProvidedOnEnter: log.push("noDataProvidedOnEnter"))"
           + settings + "\n        }\n";
}

int faderY(double percent)
{
    return qRound(10 + (100 - percent) * 10);
}

} // namespace

class TestWidgets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Resources and QML types are registered once, before any harness compiles a document that
        // uses them.
        ApplicationSetup::initResources();
        registerQmlTypes();
    }

    // The tests' click helper clicks only what a person could click: an item
    // shown, enabled and in view (not clipped away), and gives up naming why.
    void clickHelperClicksOnlyWhatCanTakeTheClick_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("reason");
        QTest::newRow("hidden") << "hiddenArea" << "is not shown";
        QTest::newRow("disabled area") << "disabledArea" << "is disabled";
        QTest::newRow("disabled button") << "disabledButton" << "is disabled";
        QTest::newRow("clipped away") << "clippedArea" << "lies outside \"clipper\", which clips it";
        QTest::newRow("off the window") << "outsideArea" << "lies outside the window";
        QTest::newRow("shown later") << "laterArea" << "";
    }
    void clickHelperClicksOnlyWhatCanTakeTheClick()
    {
        QFETCH(QString, target);
        QFETCH(QString, reason);
        Harness h(R"(
            property int clicks: 0
            MouseArea { objectName: "hiddenArea"; width: 50; height: 50; visible: false; onClicked: rootQML.clicks++ }
            MouseArea { objectName: "disabledArea"; x: 60; width: 50; height: 50; enabled: false; onClicked: rootQML.clicks++ }
            Rectangle {
                objectName: "disabledButton"
                x: 120; width: 50; height: 50; enabled: false
                MouseArea { anchors.fill: parent; onClicked: rootQML.clicks++ }
            }
            Item {
                objectName: "clipper"
                y: 60; width: 100; height: 50; clip: true
                MouseArea { objectName: "clippedArea"; x: 120; width: 50; height: 50; onClicked: rootQML.clicks++ }
            }
            MouseArea { objectName: "outsideArea"; x: 900; width: 50; height: 50; onClicked: rootQML.clicks++ }
            MouseArea { id: later; objectName: "laterArea"; y: 120; width: 50; height: 50; visible: false; onClicked: rootQML.clicks++ }
            Timer { interval: 100; running: true; onTriggered: later.visible = true }
            // Underneath, where a click that should not happen would land.
            MouseArea { anchors.fill: parent; z: -1; onClicked: rootQML.clicks += 100 }
        )");
        VERIFY_HARNESS(h);
        // Every target has to exist, even the hidden one, so the test checks why it is refused and
        // not that it is missing.
        QQuickItem* item = h.item(target);
        QVERIFY(item);
        // A short bound for the items that never get there: this proves the
        // giving up, not a wait for something to come.
        const int bound = reason.isEmpty() ? WaitMs : 500;
        // The test expects the helper to return an empty string when it clicked, and otherwise the
        // row's reason, which names the blocking item as with "clipper".
        QCOMPARE(clickWhenReady(&h.window, [item] { return item; }, bound), reason);
        // A successful click counts 1, while a click that reaches the underlay adds 100, so any
        // stray click fails with a count of 100 or more.
        QCOMPARE(h.root->property("clicks").toInt(), reason.isEmpty() ? 1 : 0);
    }

    void everyComponentLoadsQuietly();

    void faderPositionToValue_data();
    void faderPositionToValue();
    void faderValueText_data();
    void faderValueText();
    void faderFollowsValue_data();
    void faderFollowsValue();
    void faderSettlesOnceAfterABurst();
    void faderDragSendsOncePerTick();
    void faderTextField();

    void dialogMinimumTimeWithAnimation();
    void dialogCloseRules_data();
    void dialogCloseRules();
    void dialogButtons_data();
    void dialogButtons();
    void dialogButtonLabels_data();
    void dialogButtonLabels();
    void dialogEscape_data();
    void dialogEscape();
    void escapeTakesTheTop_data();
    void escapeTakesTheTop();

    void comboShowsOnlyTheOwnersIndex();
    void comboListPlacementAndClosing();

    void buttonToggleBeforeClick_data();
    void buttonToggleBeforeClick();
    void buttonExclusiveGroupAndDisabled();
};

void TestWidgets::everyComponentLoadsQuietly()
{
    // One of each component with most of its options switched on, all loaded in one document, so
    // any load-time warning from any of them fails the test.
    Harness h(R"(
        CustomButton { width: 80; height: 40; checkedText: "On"; uncheckedText: "Off" }
        CustomButton { y: 50; width: 80; height: 40; uncheckedImage: "../../images/mute_icon.png"
                       checkedImage: "../../images/unmute_icon.png"; imageStretchable: false }
        CustomDialog { objectName: "dialog"; showOK: true; showCancel: true; showTextField: true
                       showWarningImage: true; titleText: "Title"; messageText: "Message" }
        CustomComboBox { y: 100; width: 100; height: 30; popupHost: rootQML; comboBoxModel: ["a", "b"]; index: 0 }
        CustomSlider { x: 200; width: 60; height: 300; linerVisible: false; labelVisible: true
                       buttonVisible: true; textInputVisible: true; linearLabellist: MasterFaderTable {} }
        CustomSlider { x: 300; y: 20; width: 300; height: 80; verticleOrientation: false; linerVisible: false
                       labelVisible: true; buttonVisible: true; linearLabellist: MasterFaderTable {} }
        CustomListView {
            y: 400; width: 200; height: 100
            model: 20
            delegate: Text { text: "row " + index }
            section.property: "modelData"
            header: Rectangle { width: 200; height: 20 }
        }
        CustomText { y: 520; width: 100; height: 30; label: "fits" }
        Spinner { objectName: "spinner"; label: "Searching for devices" }
        CustomPopup { objectName: "popup"; content: Rectangle { color: "black" } }
    )");
    VERIFY_HARNESS(h);

    // The spinner is made visible from C++ after loading so that its running state is also loaded
    // without warnings.
    h.item(QStringLiteral("spinner"))->setVisible(true);
    QTest::qWait(200); // the grips settle
    saveScreenshot(&h.window, QStringLiteral("widgets-all"));
    QObject* dialog = h.object(QStringLiteral("dialog"));
    call(dialog, "show");
    QObject* popup = h.object(QStringLiteral("popup"));
    // The old-style SIGNAL string lets the spy connect to a signal declared in QML.
    QSignalSpy closed(popup, SIGNAL(popupClosed()));
    call(popup, "open");
    // QTRY_ polls until its default timeout, so opening and closing may finish asynchronously.
    QTRY_VERIFY(popup->property("opened").toBool());
    call(popup, "close");
    QTRY_COMPARE(closed.count(), 1);
    saveScreenshot(&h.window, QStringLiteral("widgets-dialog"));
    // Warnings are checked again because showing the dialog and opening the popup can raise
    // warnings after the load check has passed.
    VERIFY_NO_WARNINGS(h);
}

// Master table: the value sent for a click on the groove at a position.
void TestWidgets::faderPositionToValue_data()
{
    // The expected strings follow three significant digits, the way valueText formats values, e.g.
    // 0 dB appears as "0.00".
    QTest::addColumn<double>("percent");
    QTest::addColumn<QString>("sent");
    QTest::newRow("50 %") << 50.0 << "-25.0";
    QTest::newRow("25 %") << 25.0 << "-45.0";
    QTest::newRow("5 %") << 5.0 << "-95.0";
    QTest::newRow("100 %") << 100.0 << "0.00";
    QTest::newRow("60 % (break point)") << 60.0 << "-20.0";
    QTest::newRow("10 % (break point)") << 10.0 << "-70.0";
    QTest::newRow("33.3 %") << 33.3 << "-36.7";
}

void TestWidgets::faderPositionToValue()
{
    QFETCH(double, percent);
    QFETCH(QString, sent);
    Harness h(MasterFader, FaderWindow);
    VERIFY_HARNESS(h);
    QQuickItem* fader = h.item(QStringLiteral("fader"));
    QQuickItem* groove = h.item(QStringLiteral("controlLawGroove"));
    QSignalSpy updates(fader, SIGNAL(updateToDevice(QVariant)));

    // x is taken from the groove's centre in scene coordinates, and y from faderY, which relies on
    // the fixed layout of MasterFader.
    h.click(QPoint(qRound(groove->mapToScene(QPointF(groove->width() / 2, 0)).x()), faderY(percent)));
    // A single click must send exactly one update.
    QCOMPARE(updates.count(), 1);
    QCOMPARE(updates.at(0).at(0).toString(), sent);
    // The grip stays where it was clicked.
    QTRY_COMPARE(h.item(QStringLiteral("sliderControlLaw"))->property("percentValue").toDouble(), percent);
    VERIFY_NO_WARNINGS(h);
}

void TestWidgets::faderValueText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // The expected strings are what JavaScript's toPrecision(3) gives: -20 becomes "-20.0", 0.5
    // becomes "0.500", and 1234 becomes "1.23e+3"; 999.6 rounds to 1000, which needs a fourth
    // digit, so it switches to exponent form.
    QTest::newRow("-20") << -20.0 << "-20.0";
    QTest::newRow("0") << 0.0 << "0.00";
    QTest::newRow("0.5") << 0.5 << "0.500";
    QTest::newRow("-120") << -120.0 << "-120";
    QTest::newRow("-25.04") << -25.04 << "-25.0";
    QTest::newRow("999.6 rounds up") << 999.6 << "1.00e+3";
    QTest::newRow("1234") << 1234.0 << "1.23e+3";
    QTest::newRow("5000") << 5000.0 << "5.00e+3";
    QTest::newRow("20000") << 20000.0 << "2.00e+4";
}

void TestWidgets::faderValueText()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    Harness h(MasterFader, FaderWindow);
    VERIFY_HARNESS(h);
    // valueText is called directly, so this checks only the formatting, with no interaction
    // involved.
    QCOMPARE(call(h.item(QStringLiteral("fader")), "valueText", value).toString(), text);
}

// The grip follows the processor's value; a value outside the table leaves it.
void TestWidgets::faderFollowsValue_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("percent");
    QTest::newRow("-25 dB") << -25.0 << 50.0;
    // The "stays" rows lie outside the table: +3 dB and -121 dB leave the grip at the 20 % it was
    // given before.
    QTest::newRow("-120 dB") << -120.0 << 0.0;
    QTest::newRow("0 dB") << 0.0 << 100.0;
    QTest::newRow("-60 dB") << -60.0 << 15.0;
    QTest::newRow("+3 dB stays") << 3.0 << 20.0;
    QTest::newRow("-121 dB stays") << -121.0 << 20.0;
}

void TestWidgets::faderFollowsValue()
{
    QFETCH(double, value);
    QFETCH(double, percent);
    Harness h(MasterFader, FaderWindow);
    VERIFY_HARNESS(h);
    QQuickItem* fader = h.item(QStringLiteral("fader"));
    QQuickItem* law = h.item(QStringLiteral("sliderControlLaw"));
    QQuickItem* grip = h.item(QStringLiteral("controlLawGrip"));
    QSignalSpy updates(fader, SIGNAL(updateToDevice(QVariant)));

    // Each row starts from -50 dB at 20 %, a known position, so the rows that expect no movement
    // can prove the grip never moved.
    fader->setProperty("svValue", -50.0);
    QTRY_COMPARE(law->property("percentValue").toDouble(), 20.0);
    fader->setProperty("svValue", value);
    // A fixed wait is used instead of QTRY because some rows expect no change; it gives any
    // delayed move time to happen before the check.
    QTest::qWait(250);
    QCOMPARE(law->property("percentValue").toDouble(), percent);
    // The grip's centre on screen must match the layout: 15 % gives y = 10 + 85 * 10 = 860.
    QCOMPARE(grip->mapToScene(QPointF(0, grip->height() / 2)).y(), double(faderY(percent)));
    // Following the processor's value must never send a value back.
    QCOMPARE(updates.count(), 0);
    VERIFY_NO_WARNINGS(h);
}

void TestWidgets::faderSettlesOnceAfterABurst()
{
    Harness h(MasterFader, FaderWindow);
    VERIFY_HARNESS(h);
    QQuickItem* fader = h.item(QStringLiteral("fader"));
    QQuickItem* law = h.item(QStringLiteral("sliderControlLaw"));
    QSignalSpy moves(law, SIGNAL(percentValueChanged()));

    // Four values arrive 40 ms apart; the grip is expected to stay put during the burst and then
    // move once, to the last value (-25 dB, which is 50 %).
    for (double v : {-45.0, -40.0, -30.0, -25.0}) {
        fader->setProperty("svValue", v);
        QTest::qWait(40);
    }
    QCOMPARE(moves.count(), 0);
    QTRY_COMPARE(law->property("percentValue").toDouble(), 50.0);
    // The extra wait makes sure no second move follows the one that settled.
    QTest::qWait(150);
    QCOMPARE(moves.count(), 1);
}

void TestWidgets::faderDragSendsOncePerTick()
{
    Harness h(MasterFader, FaderWindow);
    VERIFY_HARNESS(h);
    QQuickItem* fader = h.item(QStringLiteral("fader"));
    QQuickItem* law = h.item(QStringLiteral("sliderControlLaw"));
    QQuickItem* grip = h.item(QStringLiteral("controlLawGrip"));
    fader->setProperty("svValue", -50.0);
    QTRY_COMPARE(law->property("percentValue").toDouble(), 20.0);

    QElapsedTimer clock;
    QList<qint64> sentAt;
    QStringList sent;
    QSignalSpy updates(fader, SIGNAL(updateToDevice(QVariant)));
    // Adds a timestamp and a value for each spy entry that arrived since the last call; it is
    // called after every move, so the timestamps roughly follow the moment each send was seen.
    auto record = [&] {
        while (sentAt.size() < updates.size()) {
            sentAt.append(clock.elapsed());
            sent.append(updates.at(sentAt.size() - 1).at(0).toString());
        }
    };

    QPoint at = centreOf(grip);
    clock.start();
    QTest::mousePress(&h.window, Qt::LeftButton, Qt::NoModifier, at);
    // Pressing the grip starts the fader's send timer, which paces the sends during a drag.
    QVERIFY(fader->property("isTimerRunning").toBool());
    // Move up 3 pixels every 10 ms for about 600 ms.
    for (int i = 0; i < 60; ++i) {
        // 60 moves of 3 pixels each make 180 pixels up; at 10 pixels per percent that is 18 %, so
        // a grip starting at 20 % ends at 38 %.
        at.ry() -= 3;
        QTest::mouseMove(&h.window, at);
        QTest::qWait(10);
        record();
        if (i == 20)
            fader->setProperty("svValue", -120.0); // an echo during the drag does not move the grip
    }
    record();
    QVERIFY2(sent.size() >= 3, qPrintable(sent.join(QLatin1Char(' '))));
    // At most one send per tick of the fader's timer (counted, not timed: the
    // test sees sends late on a loaded machine).
    const int tick = fader->property("intervalTime").toInt();
    QVERIFY(tick > 0);
    // With tick T ms and elapsed time E, at most E / T + 1 sends are allowed; for example, a 100
    // ms tick over 650 ms allows 7.
    QVERIFY2(sent.size() <= clock.elapsed() / tick + 1,
             qPrintable(QStringLiteral("%1 sends in %2 ms").arg(sent.size()).arg(clock.elapsed())));
    // 180 pixels up from 20 %: 38 %.
    QCOMPARE(law->property("percentValue").toDouble(), 38.0);
    QTest::qWait(150);
    // Held still after the drag, the grip does not drift.
    QCOMPARE(law->property("percentValue").toDouble(), 38.0);

    // The processor echoes the grip's value: a grip held still sends nothing more.
    QTRY_COMPARE(updates.last().at(0).toString(), QStringLiteral("-32.0"));
    fader->setProperty("svValue", -32.0);
    const int before = updates.count();
    // 350 ms spans several ticks, so any repeated send would show up in the count.
    QTest::qWait(350);
    QCOMPARE(updates.count(), before);

    // Releasing where the processor's value already is sends nothing either.
    QTest::mouseRelease(&h.window, Qt::LeftButton, Qt::NoModifier, at);
    // Releasing stops the send timer.
    QVERIFY(!fader->property("isTimerRunning").toBool());
    QTest::qWait(150);
    QCOMPARE(updates.count(), before);
    QCOMPARE(law->property("percentValue").toDouble(), 38.0);
    VERIFY_NO_WARNINGS(h);
}

void TestWidgets::faderTextField()
{
    Harness h(R"(
        CustomSlider {
            id: fader
            objectName: "fader"
            x: 100
            width: 120
            height: 400
            linerVisible: false
            textInputVisible: true
            svValue: -50
            spinboxMin: -120
            linearLabellist: MasterFaderTable {}
        }
        TextInput { objectName: "elsewhere"; y: 500; width: 50; height: 20 }
    )");
    VERIFY_HARNESS(h);
    QQuickItem* fader = h.item(QStringLiteral("fader"));
    QQuickItem* field = h.item(QStringLiteral("sliderTextField"));
    QQuickItem* law = h.item(QStringLiteral("sliderControlLaw"));
    QSignalSpy updates(fader, SIGNAL(updateToDevice(QVariant)));
    // The field shows the current value in valueText's format, so -50 appears as "-50.0".
    QCOMPARE(field->property("text").toString(), QStringLiteral("-50.0"));

    // Clicking focuses the field, Ctrl+A selects everything, and Backspace clears it before
    // typing; an empty string leaves the field empty.
    auto retype = [&](const QString& text) {
        h.click(field);
        QTRY_VERIFY(field->hasActiveFocus());
        QTest::keyClick(&h.window, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&h.window, Qt::Key_Backspace);
        typeText(&h.window, text);
    };

    // Enter sends the typed number and moves the grip.
    retype(QStringLiteral("-25"));
    QTest::keyClick(&h.window, Qt::Key_Return);
    QCOMPARE(updates.count(), 1);
    // Enter sends the text as it was typed ("-25"), not reformatted.
    QCOMPARE(updates.at(0).at(0).toString(), QStringLiteral("-25"));
    QTRY_COMPARE(law->property("percentValue").toDouble(), 50.0);

    // Every key of a number is taken, past the range too, with the range
    // and what becomes of the number under the field; the limit passed is
    // sent and shown until the processor's value comes (here it never does).
    QObject* follow = field->findChild<QObject*>(QStringLiteral("followTimer"));
    QVERIFY(follow);
    // The list holds pairs of a typed value and the value it becomes: -150 becomes -120 and 7
    // becomes 0, against the range the hint shows, -120 to 0.
    const QStringList limits{QStringLiteral("-150"), QStringLiteral("-120"), QStringLiteral("7"), QStringLiteral("0")};
    // i steps over the pairs; i / 2 counts the pairs already done, so the send count rises to 2
    // and then 3.
    for (int i = 0; i < limits.size(); i += 2) {
        retype(limits.at(i));
        QCOMPARE(field->property("text").toString(), limits.at(i));
        QQuickItem* hint = h.item(QStringLiteral("sliderTextFieldHintText"));
        QVERIFY(hint && hint->isVisible());
        QCOMPARE(hint->property("text").toString(),
                 QString::fromUtf8("Allowed: -120 to 0 — %1 is set to %2").arg(limits.at(i), limits.at(i + 1)));
        QTest::keyClick(&h.window, Qt::Key_Return);
        QCOMPARE(updates.count(), 2 + i / 2);
        QCOMPARE(updates.last().at(0).toString(), limits.at(i + 1));
        QCOMPARE(field->property("text").toString(), limits.at(i + 1));
        // Firing the follow timer at once returns the field to svValue's text, "-50.0", because no
        // echo ever changed svValue.
        QVERIFY(fireTimer(follow));
        QCOMPARE(field->property("text").toString(), QStringLiteral("-50.0"));
    }
    // The last value sent, 0, is the top of the range, which is 100 %.
    QTRY_COMPARE(law->property("percentValue").toDouble(), 100.0);
    // Emptied, Enter sends the lower limit as leaving would; Escape goes back
    // and sends nothing, also when a click elsewhere follows.
    retype(QString());
    QTest::keyClick(&h.window, Qt::Key_Return);
    QCOMPARE(updates.count(), 4);
    // An emptied field sends "-120.0", formatted like valueText, unlike the "-25" that was typed
    // earlier; it is the fourth send in all.
    QCOMPARE(updates.at(3).at(0).toString(), QStringLiteral("-120.0"));
    QTRY_COMPARE(law->property("percentValue").toDouble(), 0.0);
    retype(QStringLiteral("-4"));
    QTest::keyClick(&h.window, Qt::Key_Escape);
    // The click moves focus away from the field; leaving after Escape must not send.
    h.click(h.item(QStringLiteral("elsewhere")));
    QCOMPARE(updates.count(), 4);
    VERIFY_NO_WARNINGS(h);
}

// The dialog's close timer fires when the test says so: "expire" checks that
// it runs with the interval given and fires it.
static bool expireCloseTimer(QQuickItem* dialog, int interval)
{
    // Fails when the timer is missing, stopped, or set to another interval, so each use also
    // checks the interval.
    QObject* timer = dialog->findChild<QObject*>(QStringLiteral("dialogCloseTimer"));
    if (!timer || !timer->property("running").toBool() || timer->property("interval").toInt() != interval)
        return false;
    // Stopping first keeps the real timer from firing a second time later; emitting triggered by
    // invokeMethod runs the QML handlers at once.
    QMetaObject::invokeMethod(timer, "stop");
    QMetaObject::invokeMethod(timer, "triggered");
    return true;
}

void TestWidgets::dialogMinimumTimeWithAnimation()
{
    // With the loading animation on, a 3000 ms minimum time keeps the dialog up after an early
    // close.
    Harness h(R"(CustomDialog { objectName: "dialog"; minimumTimer: 3000; showLoadingAnimation: true })");
    VERIFY_HARNESS(h);
    QQuickItem* dialog = h.item(QStringLiteral("dialog"));
    call(dialog, "show");
    QVERIFY(dialog->isVisible());
    call(dialog, "close");
    // A close inside the minimum time leaves the dialog visible and the timer running.
    QVERIFY(dialog->isVisible());
    QVERIFY(dialog->property("isMinTimerRunning").toBool());
    QVERIFY(expireCloseTimer(dialog, 3000));
    QVERIFY(!dialog->isVisible());
    // The real timer ends it too.
    dialog->setProperty("minimumTimer", 50);
    call(dialog, "show");
    call(dialog, "close");
    QVERIFY(dialog->isVisible());
    QTRY_VERIFY(!dialog->isVisible());
}

// Steps run in order: the dialog's functions, "visible"/"hidden"/"stopped"
// (checks), "setVisible", and "expire <ms>" (the close timer runs with that
// interval and fires now).
void TestWidgets::dialogCloseRules_data()
{
    QTest::addColumn<bool>("animation");
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("close after the minimum time hides at once")
        << true << QStringList{"show", "visible", "expire 300", "visible", "close", "hidden"};
    QTest::newRow("close during the minimum time waits for it")
        << true << QStringList{"show", "close", "visible", "expire 300", "hidden"};
    QTest::newRow("without the animation close hides at once")
        << false << QStringList{"show", "stopped", "close", "hidden"};
    QTest::newRow("show again restarts the minimum time")
        << true << QStringList{"show", "closeAfter2Sec", "show", "close", "visible", "expire 300", "hidden"};
    QTest::newRow("forceClose stops the timer")
        << true << QStringList{"show", "forceClose", "hidden", "stopped", "setVisible", "visible"};
    QTest::newRow("closeAfter1Sec hides a second later")
        << false << QStringList{"show", "closeAfter1Sec", "visible", "expire 1000", "hidden"};
    QTest::newRow("nottoCloseAfterTimer cancels closeAfter1Sec")
        << false << QStringList{"show", "closeAfter1Sec", "nottoCloseAfterTimer", "stopped", "visible"};
    QTest::newRow("nottoCloseAfterTimer cancels a pending close")
        << true << QStringList{"show", "close", "nottoCloseAfterTimer", "stopped", "visible"};
}

void TestWidgets::dialogCloseRules()
{
    QFETCH(bool, animation);
    QFETCH(QStringList, steps);
    // The 300 ms minimum time matches the "expire 300" steps in the rows.
    Harness h(R"(CustomDialog { objectName: "dialog"; minimumTimer: 300 })");
    VERIFY_HARNESS(h);
    QQuickItem* dialog = h.item(QStringLiteral("dialog"));
    // The animation switch is set from C++ per row before any step runs.
    dialog->setProperty("showLoadingAnimation", animation);

    // Check words are handled here; any other word is the name of a dialog function, called with
    // no argument.
    for (const QString& step : qAsConst(steps)) {
        if (step == QLatin1String("visible"))
            QVERIFY2(dialog->isVisible(), qPrintable(step));
        else if (step == QLatin1String("hidden"))
            QVERIFY2(!dialog->isVisible(), qPrintable(step));
        else if (step == QLatin1String("stopped"))
            QVERIFY2(!dialog->property("isMinTimerRunning").toBool(), qPrintable(step));
        else if (step.startsWith(QLatin1String("expire ")))
            QVERIFY2(expireCloseTimer(dialog, step.section(QLatin1Char(' '), 1).toInt()), qPrintable(step));
        else if (step == QLatin1String("setVisible"))
            dialog->setVisible(true);
        else
            call(dialog, qPrintable(step));
    }
    VERIFY_NO_WARNINGS(h);
}

void TestWidgets::dialogButtons_data()
{
    QTest::addColumn<bool>("textField");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("press"); // "ok", "enter" or "cancel"
    QTest::addColumn<QStringList>("emitted");
    const QStringList accepted{"okButtonPressed", "yesButtonPressed"};
    QTest::newRow("OK without a text field") << false << QString() << "ok" << accepted;
    QTest::newRow("OK with accepted text") << true << "abc" << "ok" << accepted;
    QTest::newRow("Enter with accepted text") << true << "abc" << "enter" << accepted;
    QTest::newRow("OK with an empty field") << true << "" << "ok" << QStringList{"noDataProvidedOnEnter"};
    QTest::newRow("OK with unfinished text") << true << "ab" << "ok" << QStringList{"noDataProvidedOnEnter"};
    QTest::newRow("Enter with unfinished text") << true << "ab" << "enter" << QStringList{"noDataProvidedOnEnter"};
    QTest::newRow("Cancel") << true << "" << "cancel" << QStringList{"cancelButtonPressed", "noButtonPressed"};
}

void TestWidgets::dialogButtons()
{
    QFETCH(bool, textField);
    QFETCH(QString, typed);
    QFETCH(QString, press);
    QFETCH(QStringList, emitted);
    // The validator accepts three or more lowercase letters, so "ab" counts as unfinished and a
    // digit is refused outright.
    Harness h(LoggingDialog(R"(
            showOK: true
            showCancel: true
            errorText: "previous error"
            textFieldValidator: RegExpValidator { regExp: /[a-z]{3,}/ })"));
    VERIFY_HARNESS(h);
    QQuickItem* dialog = h.item(QStringLiteral("dialog"));
    // The text field switch is set per row before show, so the field exists when the dialog opens.
    dialog->setProperty("showTextField", textField);
    call(dialog, "show");
    if (textField) {
        // The field has the keyboard as soon as it shows.
        QTRY_VERIFY(h.item(QStringLiteral("dialogTextField"))->hasActiveFocus());
        // The appended "1" is refused, so userInput equals the typed text and errorText names the
        // character that was refused.
        typeText(&h.window, typed + QStringLiteral("1")); // the digit is refused, and told
        QCOMPARE(dialog->property("userInput").toString(), typed);
        QTRY_COMPARE(dialog->property("errorText").toString(), QString::fromUtf8("“1” is not taken"));
    }
    if (press == QLatin1String("ok"))
        h.click(h.item(QStringLiteral("dialogOkButton")));
    else if (press == QLatin1String("cancel"))
        h.click(h.item(QStringLiteral("dialogCancelButton")));
    else
        QTest::keyClick(&h.window, Qt::Key_Return);

    // Accepting logs both the OK and Yes signals, and declining logs both Cancel and No, in the
    // order the handlers run.
    QCOMPARE(dialog->property("log").toStringList(), emitted);
    // Text not taken keeps the error line; an answer clears it.
    const QString kept = textField ? QString::fromUtf8("“1” is not taken") : QStringLiteral("previous error");
    // When the dialog reports no data, the error line stays: the refusal message with a field, or
    // "previous error" without one; every other answer clears it.
    QCOMPARE(dialog->property("errorText").toString(),
             emitted.contains(QStringLiteral("noDataProvidedOnEnter")) ? kept : QString());
    // No button closes the dialog by itself.
    QVERIFY(dialog->isVisible());
    VERIFY_NO_WARNINGS(h);
}

void TestWidgets::dialogButtonLabels_data()
{
    QTest::addColumn<QString>("switches");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::newRow("OK wins") << "showOK showYes showContinue showCancel showNo" << "OK" << "Cancel";
    QTest::newRow("Yes before Continue") << "showYes showContinue showNo" << "Yes" << "No";
    QTest::newRow("Continue alone") << "showContinue" << "Continue" << "";
    QTest::newRow("No alone") << "showNo" << "" << "No";
}

void TestWidgets::dialogButtonLabels()
{
    QFETCH(QString, switches);
    QFETCH(QString, left);
    QFETCH(QString, right);
    Harness h(R"(CustomDialog { objectName: "dialog" })");
    VERIFY_HARNESS(h);
    QQuickItem* dialog = h.item(QStringLiteral("dialog"));
    // Each space-separated name is a boolean dialog property set to true before show.
    const QStringList names = switches.split(QLatin1Char(' '));
    for (const QString& name : names)
        dialog->setProperty(qPrintable(name), true);
    call(dialog, "show");

    // Returns an empty string for a hidden button, so an empty label in a row means that button is
    // not shown.
    const auto label = [&](const char* button) {
        QQuickItem* b = h.item(QLatin1String(button));
        return b->isVisible() ? visualItem(b, QStringLiteral("buttonText"))->property("text").toString() : QString();
    };
    QCOMPARE(label("dialogOkButton"), left);
    QCOMPARE(label("dialogCancelButton"), right);
    // The screenshot name comes from the data tag with spaces turned into dashes, e.g.
    // "dialog-OK-wins".
    saveScreenshot(&h.window, QStringLiteral("dialog-") + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')));
}

// Escape answers as the button that declines; a dialog that only informs
// takes it as its OK, and a lone action is never taken by it.
void TestWidgets::dialogEscape_data()
{
    QTest::addColumn<QString>("switches");
    QTest::addColumn<QStringList>("emitted");
    const QStringList accepted{"okButtonPressed", "yesButtonPressed"};
    const QStringList declined{"cancelButtonPressed", "noButtonPressed"};
    QTest::newRow("OK alone") << "showOK" << accepted;
    QTest::newRow("OK with the warning image") << "showOK showWarningImage" << accepted;
    QTest::newRow("OK that starts an action") << "showOK showWarningImage okStartsAction" << QStringList();
    QTest::newRow("OK that starts an action, and Cancel") << "showOK okStartsAction showCancel" << declined;
    QTest::newRow("OK and Cancel") << "showOK showCancel" << declined;
    QTest::newRow("Yes and No") << "showYes showNo" << declined;
    QTest::newRow("Continue alone") << "showContinue" << QStringList();
    QTest::newRow("Yes alone") << "showYes" << QStringList();
    QTest::newRow("OK with a text field") << "showOK showTextField" << QStringList();
    QTest::newRow("no button") << "showLoadingAnimation" << QStringList();
}

void TestWidgets::dialogEscape()
{
    QFETCH(QString, switches);
    QFETCH(QStringList, emitted);
    Harness h(LoggingDialog());
    VERIFY_HARNESS(h);
    QQuickItem* dialog = h.item(QStringLiteral("dialog"));
    // Same switch handling as in dialogButtonLabels.
    for (const QString& name : switches.split(QLatin1Char(' ')))
        dialog->setProperty(qPrintable(name), true);
    call(dialog, "show");
    QTRY_VERIFY(dialog->isVisible());
    QTest::keyClick(&h.window, Qt::Key_Escape);
    QCOMPARE(dialog->property("log").toStringList(), emitted);
    // Hidden, it takes Escape no more.
    call(dialog, "forceClose");
    QTest::keyClick(&h.window, Qt::Key_Escape);
    QCOMPARE(dialog->property("log").toStringList(), emitted);
    VERIFY_NO_WARNINGS(h);
}

// Two shown at once: Escape acts on the top one only (the higher z, else the
// one shown last), and on the other once the top one has gone.
void TestWidgets::escapeTakesTheTop_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QStringList>("closed");
    QTest::newRow("two that inform") << "showOK" << "showOK" << QStringList{ "second", "first" };
    QTest::newRow("the first drawn above") << "showOK z150" << "showOK" << QStringList{ "first", "second" };
    QTest::newRow("a busy box over one that informs") << "showOK" << "showLoadingAnimation" << QStringList();
    QTest::newRow("a question over one that informs") << "showOK" << "showYes showNo" << QStringList{ "second", "first" };
    QTest::newRow("a dialog over a menu") << "menu" << "showOK" << QStringList{ "second", "first" };
    QTest::newRow("a dialog over a combo box's list") << "combo" << "showOK" << QStringList{ "second", "first" };
    QTest::newRow("a question over a control pop-up") << "frame" << "showYes showNo" << QStringList{ "second", "first" };
}

void TestWidgets::escapeTakesTheTop()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QStringList, closed);
    // closing() adds a name to box.closed; the menu, the combo box and the control pop-up all
    // report as "first", because they only ever take the first slot.
    Harness h(R"(
        Item {
            id: box
            objectName: "box"
            anchors.fill: parent
            property var closed: []
            function closing(name) { closed = closed.concat([name]) }
            CustomMenu { objectName: "menu"; onVisibleChanged: if (!visible) box.closing("first") }
            CustomComboBox { objectName: "combo"; width: 120; height: 30; popupHost: box; comboBoxModel: ["a", "b"]
                             onListOpenChanged: if (!listOpen) box.closing("first") }
            ControlPopupFrame { objectName: "frame"; onOpenedChanged: if (!opened) box.closing("first") }
            CustomDialog { objectName: "first"; onOkButtonPressed: { box.closing("first"); forceClose() }
                           onNoButtonPressed: { box.closing("first"); forceClose() } }
            CustomDialog { objectName: "second"; onOkButtonPressed: { box.closing("second"); forceClose() }
                           onNoButtonPressed: { box.closing("second"); forceClose() } }
        }
        signal systemPopupVisible(bool state)
    )", QSize(800, 600), "import \"qrc:/qml/popup\"");
    VERIFY_HARNESS(h);
    // "menu", "combo" and "frame" open that popup instead of a dialog; otherwise each part sets a
    // dialog property, "z150" sets z to 150, and the dialog is shown.
    const auto prepare = [&h](const QString& name, const QString& switches) {
        if (switches == QLatin1String("menu")) {
            h.object(QStringLiteral("menu"))->setProperty("visible", true);
            return;
        }
        if (switches == QLatin1String("combo") || switches == QLatin1String("frame")) {
            QObject* popup = h.object(switches);
            call(popup, switches == QLatin1String("combo") ? "openList" : "open");
            QTRY_VERIFY(popup->property(switches == QLatin1String("combo") ? "listOpen" : "opened").toBool());
            return;
        }
        QObject* dialog = h.object(name);
        for (const QString& part : switches.split(QLatin1Char(' '))) {
            if (part.startsWith(QLatin1Char('z')))
                dialog->setProperty("z", part.mid(1).toInt());
            else
                dialog->setProperty(qPrintable(part), true);
        }
        call(dialog, "show");
    };
    // The first slot is shown before the second, so the second is the one shown last and is on top
    // unless z says otherwise.
    prepare(QStringLiteral("first"), first);
    prepare(QStringLiteral("second"), second);
    QObject* box = h.object(QStringLiteral("box"));
    QTest::keyClick(&h.window, Qt::Key_Escape);
    // After one Escape only the first name in the row's list may have closed; a row with an empty
    // list expects nothing to close at either press.
    QCOMPARE(box->property("closed").toStringList(), closed.mid(0, 1));
    QTest::keyClick(&h.window, Qt::Key_Escape);
    QCOMPARE(box->property("closed").toStringList(), closed);
    VERIFY_NO_WARNINGS(h);
}

void TestWidgets::comboShowsOnlyTheOwnersIndex()
{
    Harness h(R"(
        Item {
            id: page
            anchors.fill: parent
            CustomComboBox {
                objectName: "combo"
                x: 40; y: 40; width: 120; height: 30
                popupHost: page
                comboBoxModel: ["--", "1", "2", "3"]
                index: -1
            }
        }
    )");
    VERIFY_HARNESS(h);
    QQuickItem* combo = h.item(QStringLiteral("combo"));
    QQuickItem* text = h.item(QStringLiteral("comboText"));
    QSignalSpy selected(combo, SIGNAL(selectedIndex(int)));
    // An index of -1 shows no text, and so does 4, which is past the end of the four-entry model.
    QCOMPARE(text->property("text").toString(), QString());
    combo->setProperty("index", 4);
    QCOMPARE(text->property("text").toString(), QString());
    combo->setProperty("index", 1);
    QCOMPARE(text->property("text").toString(), QStringLiteral("1"));

    h.click(combo);
    QTRY_VERIFY(combo->property("listOpen").toBool());
    QQuickItem* current = h.item(QStringLiteral("comboRow1"));
    QVERIFY(current);
    // The row of the current index is highlighted with this colour when the list opens.
    QCOMPARE(current->property("color").value<QColor>(), QColor(QStringLiteral("#b7d77e")));
    saveScreenshot(&h.window, QStringLiteral("combo-open"));
    // Choosing row 2 emits selectedIndex(2), but the text keeps "1" until the owner sets index
    // itself.
    h.click(h.item(QStringLiteral("comboRow2")));
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.at(0).at(0).toInt(), 2);
    QTRY_VERIFY(!combo->property("listOpen").toBool());
    QCOMPARE(text->property("text").toString(), QStringLiteral("1"));
    combo->setProperty("index", 2);
    QCOMPARE(text->property("text").toString(), QStringLiteral("2"));

    // A box that is not selectable opens nothing.
    combo->setProperty("isSelectable", false);
    h.click(combo);
    // A fixed wait is used because the check is that nothing opens.
    QTest::qWait(50);
    QVERIFY(!combo->property("listOpen").toBool());
    VERIFY_NO_WARNINGS(h);
}

void TestWidgets::comboListPlacementAndClosing()
{
    Harness h(R"(
        Item {
            id: page
            objectName: "page"
            anchors.fill: parent
            CustomComboBox {
                objectName: "top"
                x: 40; y: 40; width: 120; height: 30
                popupHost: page
                comboBoxModel: ["a", "b", "c"]
            }
            CustomComboBox {
                objectName: "bottom"
                x: 40; y: 540; width: 120; height: 30
                popupHost: page
                comboBoxModel: ["a", "b", "c"]
            }
        }
    )");
    VERIFY_HARNESS(h);
    QQuickItem* top = h.item(QStringLiteral("top"));
    QQuickItem* bottom = h.item(QStringLiteral("bottom"));

    auto openList = [&](QQuickItem* combo) {
        h.click(combo);
        QTRY_VERIFY(combo->property("listOpen").toBool());
    };
    auto listRect = [&]() {
        QQuickItem* list = visualItem(h.window.contentItem(), QStringLiteral("comboList"), true);
        return QRectF(list->mapToScene(QPointF(0, 0)), list->size());
    };

    // Below the box when it fits, otherwise above it; rows as high as the box.
    openList(top);
    // The top box lies at y 40 with height 30, so its list starts at 70, and three rows of 30 give
    // a height of 90.
    QCOMPARE(listRect().top(), 70.0);
    QCOMPARE(listRect().height(), 90.0);
    // Emitting cvViewLoader's mainAreaMouseClicked signal closes the open list.
    QMetaObject::invokeMethod(h.item(QStringLiteral("cvViewLoader")), "mainAreaMouseClicked");
    QTRY_VERIFY(!top->property("listOpen").toBool());

    openList(bottom);
    // The bottom box lies at y 540; a 90-pixel list below it would reach 660, past the 600-pixel
    // window, so it opens above with its bottom at 540.
    QCOMPARE(listRect().bottom(), 540.0);
    // Any change to the root's height closes an open list.
    h.root->setHeight(h.root->height() - 1);
    QTRY_VERIFY(!bottom->property("listOpen").toBool());

    // A press outside the list closes it without choosing.
    QSignalSpy selected(top, SIGNAL(selectedIndex(int)));
    openList(top);
    // (700, 300) lies outside both boxes and the list.
    h.click(QPoint(700, 300));
    QTRY_VERIFY(!top->property("listOpen").toBool());
    QCOMPARE(selected.count(), 0);
    VERIFY_NO_WARNINGS(h);
}

void TestWidgets::buttonToggleBeforeClick_data()
{
    QTest::addColumn<bool>("setStateOnClick");
    QTest::addColumn<bool>("seenInHandler");
    QTest::newRow("toggles, then reports") << true << true;
    QTest::newRow("keeps the owner's state") << false << false;
}

void TestWidgets::buttonToggleBeforeClick()
{
    QFETCH(bool, setStateOnClick);
    QFETCH(bool, seenInHandler);
    Harness h(R"(
        CustomButton {
            objectName: "button"
            width: 100; height: 50
            checkedText: "Muted"; uncheckedText: "Mute"
            property var seen
            property var pressLog: []
            onButtonClicked: seen = checked
            onButtonPressChanged: pressLog.push(state)
        }
    )");
    VERIFY_HARNESS(h);
    QQuickItem* button = h.item(QStringLiteral("button"));
    QQuickItem* text = h.item(QStringLiteral("buttonText"));
    // setStateOnClick is set before the click, so it decides whether the button toggles itself.
    button->setProperty("setStateOnClick", setStateOnClick);
    QCOMPARE(text->property("text").toString(), QStringLiteral("Mute"));
    h.click(button);
    // seen records checked as it was read inside onButtonClicked, so it is true only when the
    // button toggled before emitting.
    QCOMPARE(button->property("seen").toBool(), seenInHandler);
    QCOMPARE(button->property("checked").toBool(), seenInHandler);
    QCOMPARE(text->property("text").toString(), seenInHandler ? QStringLiteral("Muted") : QStringLiteral("Mute"));
    // The press and the release are reported in that order, as true and then false.
    QCOMPARE(button->property("pressLog").toList(), (QVariantList{true, false}));
    VERIFY_NO_WARNINGS(h);
}

void TestWidgets::buttonExclusiveGroupAndDisabled()
{
    // The C1 import is passed as the imports argument so that ExclusiveGroup resolves.
    Harness h(R"(
        C1.ExclusiveGroup { id: group }
        CustomButton { objectName: "a"; width: 100; height: 50; exclusiveGroup: group; checked: true
                       uncheckedText: "A"; checkedText: "A" }
        CustomButton { objectName: "b"; y: 60; width: 100; height: 50; exclusiveGroup: group
                       uncheckedText: "B"; checkedText: "B"; disbledfontColor: "#123456" }
    )", QSize(800, 600), "import QtQuick.Controls 1.4 as C1\n");
    VERIFY_HARNESS(h);
    QQuickItem* a = h.item(QStringLiteral("a"));
    QQuickItem* b = h.item(QStringLiteral("b"));
    QSignalSpy clicked(b, SIGNAL(buttonClicked()));

    h.click(b);
    QVERIFY(b->property("checked").toBool());
    QVERIFY(!a->property("checked").toBool());
    // Inside a group a click on the checked button keeps it checked.
    h.click(b);
    QVERIFY(b->property("checked").toBool());
    // Both clicks happened while the button was enabled, and each emitted buttonClicked.
    QCOMPARE(clicked.count(), 2);

    b->setEnabled(false);
    h.click(b);
    // A click on the disabled button emits nothing.
    QCOMPARE(clicked.count(), 2);
    // Disabled text takes the colour given in disbledfontColor, #123456.
    QCOMPARE(visualItem(b, QStringLiteral("buttonText"))->property("color").value<QColor>(), QColor(0x12, 0x34, 0x56));
    QVERIFY(visualItem(b, QStringLiteral("buttonDisabledVeil"))->isVisible());
    VERIFY_NO_WARNINGS(h);
}

QTEST_MAIN(TestWidgets)
#include "tst_widgets.moc"

/*
 * Loads an inline QML item against the simulator session, checking that SVController properties
 * show device values and that executeCommand writes back. initTestCase registers the QML types
 * before any component is built, starts the simulator and connects the session.
 */
#include "sessionfixture.h"

#include "qmlregistration.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QtTest>

using namespace testsupport;

// Bindings declared in QML, the way the pages use them.
class TestSvControllerQml : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        registerQmlTypes();
        sim = startSimulator();
        QVERIFY(connectSession());
    }

    void qmlBindingShowsAndWrites()
    {
        QQmlEngine engine;
        QList<QQmlError> warnings;
        // Warnings are collected rather than failing at once, so a broken binding shows up in the
        // last check even when create() succeeds.
        connect(&engine, &QQmlEngine::warnings, this, [&](const QList<QQmlError>& w) { warnings += w; });
        QQmlComponent component(&engine);
        component.setData(R"QML(
import QtQuick 2.12
import SVController 1.0
import ControlLaw 1.0
Item {
    property alias gainValue: gain.svFloatValue
    property string name: nameBinding.svStringValue
    property real faderDb: law.percentToDouble(50)
    SVController { id: gain; objectName: "gain"; svPath: "\\this\\Config\\BassManager\\SV\\Input_1_Gain\\f" }
    SVController { id: nameBinding; svPath: "\\this\\Node\\AT\\Instance_Name" }
    ControlLaw { id: law }
    function setGain(v) { gain.executeCommand("set", v) }
}
)QML",
                          QUrl("qrc:/test.qml"));
        QScopedPointer<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        QTRY_COMPARE(root->property("name").toString(), QStringLiteral("Sorellan Lab"));
        QTRY_COMPARE(root->property("gainValue").toFloat(), 0.0f);
        // percentToDouble is worked out in ControlLaw with no device round trip, so a plain
        // compare is enough here.
        QCOMPARE(root->property("faderDb").toFloat(), -11.764706f);
        QMetaObject::invokeMethod(root.data(), "setGain", Q_ARG(QVariant, "-6.5"));
        // QML unescapes its path to a single leading backslash, yet the line received by the
        // simulator carries two, and the value goes out quoted.
        QVERIFY(waitForLine(*sim, R"(set "\\this\Config\BassManager\SV\Input_1_Gain\f" "-6.5")"));
        // The property changes only once the device reports the new value, hence the retrying
        // compare.
        QTRY_COMPARE(root->property("gainValue").toFloat(), -6.5f);
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.value(0).toString()));
    }

private:
    // Kept for the whole run so the session stays connected to it.
    std::unique_ptr<DeviceSimulator> sim;
};

QTEST_MAIN(TestSvControllerQml)
#include "tst_svcontrollerqml.moc"

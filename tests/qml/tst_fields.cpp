#include "applicationsetup.h"
#include "qmlregistration.h"
#include "quicktestsupport.h"

#include <QQmlComponent>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

using namespace testsupport;

namespace {

// A bare window with no main window around it: the widgets must take what
// they need from the theme and the popup host alone.
struct Bare
{
    explicit Bare(const QByteArray& body)
        : warnings(&engine)
    {
        const QByteArray document = "import QtQuick 2.12\n"
                                    "import \"qrc:/qml/components\"\n"
                                    "import \"qrc:/qml/components/fields\"\n"
                                    "Item {\n"
                                    "    id: root\n"
                                    "    width: 600; height: 400\n"
                                    + body + "\n}\n";
        QQmlComponent component(&engine);
        component.setData(document, QUrl(QStringLiteral("qrc:/bare/Bare.qml")));
        root.reset(qobject_cast<QQuickItem*>(component.create()));
        if (!root) {
            qWarning("%s", qPrintable(component.errorString()));
            return;
        }
        window.resize(600, 400);
        root->setParentItem(window.contentItem());
        window.show();
        (void)QTest::qWaitForWindowExposed(&window);
    }
    ~Bare() { root.reset(); }

    QQuickItem* item(const QString& name) const { return findItem(window.contentItem(), name); }
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(&window, k, m); }

    QQmlEngine engine;
    QmlWarnings warnings;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root;
};

const QByteArray FieldDocument = R"(
    property string value: "5"
    property string sent: ""
    SVTextField {
        objectName: "field"
        width: 100; height: 30
        value: root.value
        emptyValue: "-9"
        validator: RegExpValidator { regExp: /-?[1-9]/ }
        accepts: function(t) { return t !== "4" }
        onCommitted: root.sent += text + ";"
    }
    TextInput { objectName: "other"; y: 50; width: 100; height: 30 }
)";

} // namespace

class TestFields : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        ApplicationSetup::initResources();
        registerQmlTypes();
    }

    void widgetsLoadWithoutTheMainWindow()
    {
        Bare b(R"(
            CustomButton { width: 80; height: 30; checkedText: "on"; uncheckedText: "off" }
            CustomSlider { y: 40; width: 60; height: 300; verticleOrientation: true; linerVisible: false
                           linearLabellist: MasterFaderTable {} }
            CustomComboBox { objectName: "combo"; x: 100; width: 100; height: 30; comboBoxModel: ["a", "b"]; index: 1 }
            SVComboBox { x: 220; width: 100; height: 30; svPath: "\\this\\Node\\SV\\Example\\EN" }
            NameField { x: 340; width: 100; height: 30; value: "name" }
            CustomDialog { objectName: "dialog"; messageText: "text"; showOK: true }
        )");
        QVERIFY(b.root);
        QMetaObject::invokeMethod(b.root->findChild<QObject*>(QStringLiteral("dialog")), "show");
        QMetaObject::invokeMethod(b.item(QStringLiteral("combo")), "openList");
        QTest::qWait(100);
        QVERIFY(b.item(QStringLiteral("comboRow1")));
        // The dialog sits in the window's overlay and covers the window.
        QQuickItem* dim = b.item(QStringLiteral("dialogDimLayer"));
        QVERIFY(dim && dim->isVisible());
        QCOMPARE(QSizeF(dim->width(), dim->height()), QSizeF(600, 400));
        QVERIFY2(b.warnings.messages.isEmpty(), qPrintable(b.warnings.text()));
    }

    // keys: typed text; "<" Ctrl+A then Backspace; "^" the value changes
    // while typing. end: how the edit ends.
    void textFieldEdits_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("shown");
        QTest::newRow("typed text outlives a refresh") << "<-^3" << "enter" << "-3;" << "-3";
        QTest::newRow("leaving sends once") << "<7" << "leave" << "7;" << "7";
        QTest::newRow("enter then leaving sends once") << "<7" << "enter+leave" << "7;" << "7";
        QTest::newRow("escape goes back") << "<-^3" << "escape" << "" << "6";
        QTest::newRow("refused text goes back") << "<-^" << "leave" << "" << "6";
        QTest::newRow("text the check refuses is not sent") << "<4" << "enter+leave" << "" << "5";
        QTest::newRow("empty sends the empty value") << "<" << "leave" << "-9;" << "";
        QTest::newRow("untouched sends nothing") << "" << "leave" << "" << "5";
        QTest::newRow("the processor's own value is not sent again") << "<5" << "leave" << "" << "5";
    }
    void textFieldEdits()
    {
        QFETCH(QString, keys);
        QFETCH(QString, end);
        QFETCH(QString, sent);
        QFETCH(QString, shown);
        Bare b(FieldDocument);
        QVERIFY(b.root);
        QQuickItem* field = b.item(QStringLiteral("field"));
        field->forceActiveFocus();
        for (const QChar c : keys) {
            if (c == QLatin1Char('<')) {
                b.key(Qt::Key_A, Qt::ControlModifier);
                b.key(Qt::Key_Backspace);
            } else if (c == QLatin1Char('^')) {
                b.root->setProperty("value", "6");
            } else {
                QTest::keyClick(&b.window, c.toLatin1());
            }
            QTest::qWait(20);
        }
        if (end.startsWith(QLatin1String("enter")))
            b.key(Qt::Key_Return);
        if (end == QLatin1String("escape"))
            b.key(Qt::Key_Escape);
        if (end.endsWith(QLatin1String("leave")))
            b.item(QStringLiteral("other"))->forceActiveFocus();
        QTest::qWait(20);
        QCOMPARE(b.root->property("sent").toString(), sent);
        QCOMPARE(field->property("text").toString(), shown);
        // A value arriving once the edit is over is shown.
        b.root->setProperty("value", "8");
        QCOMPARE(field->property("text").toString(), QStringLiteral("8"));
        QVERIFY2(b.warnings.messages.isEmpty(), qPrintable(b.warnings.text()));
    }
};

QTEST_MAIN(TestFields)
#include "tst_fields.moc"

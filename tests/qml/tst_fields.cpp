#include "applicationsetup.h"
#include "qmlregistration.h"
#include "quicktestsupport.h"

#include <QClipboard>
#include <QGuiApplication>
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
    explicit Bare(const QByteArray& body, const QByteArray& imports = QByteArray())
        : warnings(&engine)
    {
        const QByteArray document = "import QtQuick 2.12\n" + imports
                                    + "import \"qrc:/qml/components\"\n"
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
    // Clicks field and types text over what it shows; false when the field
    // never took the focus.
    bool retype(QQuickItem* field, const QString& text)
    {
        clickItem(&window, field);
        if (!QTest::qWaitFor([field] { return field->hasActiveFocus(); }, WaitMs))
            return false;
        key(Qt::Key_A, Qt::ControlModifier);
        typeText(&window, text);
        return true;
    }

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
    SVTextField { objectName: "next"; y: 100; width: 100; height: 30; value: "1" }
    Rectangle {
        objectName: "button"
        x: 300; width: 80; height: 30
        MouseArea { anchors.fill: parent; onClicked: root.sent += "button;" }
    }
)";

// A number field with limits, a field whose range the validator cannot tell,
// and a slider that belongs to the first field's edit.
const QByteArray LimitDocument = R"(
    property string sent: ""
    property string value: "440.0"
    SVTextField {
        objectName: "frequency"
        width: 100; height: 30
        value: root.value
        emptyValue: "20"
        minimum: 20
        maximum: 20000
        keepWith: [slider]
        maximumLength: 7
        onCommitted: root.sent += text + ";"
    }
    Rectangle { id: slider; objectName: "slider"; x: 120; width: 30; height: 200 }
    SVTextField {
        objectName: "deviceId"
        y: 250; width: 100; height: 30
        value: "12"
        minimum: 0
        maximum: 65535
        decimals: 0
        clampToLimits: false
        onCommitted: root.sent += "id " + text + ";"
    }
)";

// A column of number fields, as a table has, each with the length limit its
// page had: a bus channel, a trim and a device id.
const QByteArray ColumnDocument = R"(
    property string sent: ""
    Column {
        spacing: 2
        SVTextField {
            objectName: "channel"
            width: 100; height: 30
            value: "7"; minimum: 1; maximum: 256; decimals: 0
            maximumLength: 3
            onCommitted: root.sent += "channel " + text + ";"
        }
        SVTextField {
            objectName: "trim"
            width: 100; height: 30
            value: "-3.0"; minimum: -120; maximum: 12
            maximumLength: 6
            onCommitted: root.sent += "trim " + text + ";"
        }
        SVTextField {
            objectName: "id"
            width: 100; height: 30
            value: "12"; minimum: 0; maximum: 65535; decimals: 0; clampToLimits: false
            maximumLength: 5
            onCommitted: root.sent += "id " + text + ";"
        }
    }
)";

// Types text key by key (delayMs before each key), or pastes it.
void typeOrPaste(QWindow* window, const QString& text, bool pasted, int delayMs = 0)
{
    if (pasted) {
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(window, Qt::Key_V, Qt::ControlModifier);
    } else {
        for (const QChar c : text)
            QTest::keyClick(window, c.toLatin1(), Qt::NoModifier, delayMs);
    }
}

// Whether a visible item under item shows words.
bool showsWords(QQuickItem* item, const QString& words)
{
    if (!item || !item->isVisible())
        return false;
    if (item->property("text").toString() == words && item->inherits("QQuickText"))
        return true;
    const auto children = item->childItems();
    return std::any_of(children.begin(), children.end(), [&](QQuickItem* child) { return showsWords(child, words); });
}

// Ends the edit as a person does: Enter, Tab, or a click on an empty part of
// the window.
void endEdit(QWindow* window, const QString& how)
{
    if (how == QLatin1String("enter"))
        QTest::keyClick(window, Qt::Key_Return);
    else if (how == QLatin1String("tab"))
        QTest::keyClick(window, Qt::Key_Tab);
    else if (how == QLatin1String("click"))
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(500, 350));
}

// A rule that refuses a double quote and keeps what it was given to check.
class CountingRule : public QValidator
{
    Q_OBJECT
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        longest = qMax(longest, int(input.size()));
        checked += input.size();
        return input.contains(QLatin1Char('"')) ? Invalid : Acceptable;
    }
    static void reset() { longest = 0, checked = 0; }
    static inline int longest = 0;
    static inline qint64 checked = 0;
};

} // namespace

class TestFields : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        ApplicationSetup::initResources();
        registerQmlTypes();
        qmlRegisterType<CountingRule>("FieldTests", 1, 0, "CountingRule");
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

    // A click helper waits while a dialog (in the overlay or in the page) or
    // a modal pop-up would take the click, and clicks what is inside it; a
    // button's label is not covered by the button's own mouse area.
    void aDialogOrAModalPopupTakesTheClickUnderIt()
    {
        Bare b(R"(
            Rectangle {
                objectName: "behind"; width: 100; height: 40
                property int clicks: 0
                MouseArea { anchors.fill: parent; onClicked: parent.clicks++ }
                Text { objectName: "label"; text: "Label" }
            }
            Item {
                objectName: "pageDialog"; anchors.fill: parent; visible: false; z: 120
                Rectangle { anchors.fill: parent; opacity: 0.6; MouseArea { anchors.fill: parent } }
            }
            CustomDialog { objectName: "dialog"; messageText: "text"; showOK: true }
            T.Popup { objectName: "popup"; modal: true; x: 300; width: 100; height: 100 }
        )", "import QtQuick.Templates 2.12 as T\n");
        QVERIFY(b.root);
        QQuickItem* behind = b.item(QStringLiteral("behind"));
        QCOMPARE(whyNotClickable(&b.window, behind), QString());
        QCOMPARE(whyNotClickable(&b.window, b.item(QStringLiteral("label"))), QString());
        b.item(QStringLiteral("pageDialog"))->setVisible(true);
        QVERIFY(whyNotClickable(&b.window, behind).startsWith(QStringLiteral("is covered by \"pageDialog\"")));
        b.item(QStringLiteral("pageDialog"))->setVisible(false);
        QCOMPARE(whyNotClickable(&b.window, behind), QString());
        QObject* dialog = b.root->findChild<QObject*>(QStringLiteral("dialog"));
        QMetaObject::invokeMethod(dialog, "show");
        QTRY_VERIFY(whyNotClickable(&b.window, behind).startsWith(QStringLiteral("is covered by")));
        QCOMPARE(whyNotClickable(&b.window, b.item(QStringLiteral("dialogOkButton"))), QString());
        QMetaObject::invokeMethod(dialog, "forceClose");
        QTRY_COMPARE(whyNotClickable(&b.window, behind), QString());

        QObject* popup = b.root->findChild<QObject*>(QStringLiteral("popup"));
        QMetaObject::invokeMethod(popup, "open");
        QTRY_VERIFY(whyNotClickable(&b.window, behind).startsWith(QStringLiteral("is covered by")));
        QMetaObject::invokeMethod(popup, "close");
        QTRY_COMPARE(whyNotClickable(&b.window, behind), QString());
        QVERIFY(clickItem(&b.window, behind));
        QCOMPARE(behind->property("clicks").toInt(), 1);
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
        QTest::newRow("empty sends the empty value and shows it") << "<" << "leave" << "-9;" << "-9";
        QTest::newRow("a click elsewhere sends") << "<7" << "click" << "7;" << "7";
        QTest::newRow("a click on a button sends before the button acts") << "<7" << "button" << "7;button;" << "7";
        QTest::newRow("tab sends") << "<7" << "tab" << "7;" << "7";
        QTest::newRow("enter on refused text goes back") << "<-" << "enter" << "" << "5";
        QTest::newRow("a click elsewhere on emptied text sends the empty value") << "<" << "click" << "-9;" << "-9";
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
        if (end == QLatin1String("click") || end == QLatin1String("tab"))
            endEdit(&b.window, end);
        if (end == QLatin1String("button"))
            clickItem(&b.window, b.item(QStringLiteral("button")));
        if (end == QLatin1String("escape"))
            b.key(Qt::Key_Escape);
        if (end.endsWith(QLatin1String("leave")))
            b.item(QStringLiteral("other"))->forceActiveFocus();
        QTest::qWait(20);
        QCOMPARE(b.root->property("sent").toString(), sent);
        QCOMPARE(field->property("text").toString(), shown);
        QVERIFY(!field->hasActiveFocus());
        if (end == QLatin1String("tab"))
            QVERIFY(b.item(QStringLiteral("next"))->hasActiveFocus());
        // A value arriving once the edit is over is shown.
        b.root->setProperty("value", "8");
        QCOMPARE(field->property("text").toString(), QStringLiteral("8"));
        QVERIFY2(b.warnings.messages.isEmpty(), qPrintable(b.warnings.text()));
    }

    // Every way of ending an edit treats a number beyond a limit alike.
    void numbersGoToTheLimitTheyPassed_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("sent");
        for (const char* end : {"enter", "tab", "click"}) {
            QTest::addRow("below, %s", end) << "5" << end << "20;";
            QTest::addRow("above, %s", end) << "25000" << end << "20000;";
            QTest::addRow("a key past the limit is taken, %s", end) << "30000" << end << "20000;";
            QTest::addRow("more decimals are rounded, %s", end) << "300.25" << end << "300.3;";
            QTest::addRow("a comma is the point, %s", end) << "300,5" << end << "300.5;";
            QTest::addRow("leading zeros go, %s", end) << "0300.0" << end << "300;";
            QTest::addRow("a point at the end, %s", end) << "300." << end << "300;";
            QTest::addRow("inside, %s", end) << "1000" << end << "1000;";
            QTest::addRow("the value again, %s", end) << "440" << end << "";
            QTest::addRow("emptied, %s", end) << "" << end << "20;";
        }
    }
    void numbersGoToTheLimitTheyPassed()
    {
        QFETCH(QString, typed);
        QFETCH(QString, end);
        QFETCH(QString, sent);
        Bare b(LimitDocument);
        QVERIFY(b.root);
        QQuickItem* field = b.item(QStringLiteral("frequency"));
        clickItem(&b.window, field);
        QTRY_VERIFY(field->hasActiveFocus());
        b.key(Qt::Key_A, Qt::ControlModifier);
        b.key(Qt::Key_Backspace);
        typeText(&b.window, typed);
        endEdit(&b.window, end);
        QTRY_VERIFY(!field->hasActiveFocus());
        QCOMPARE(b.root->property("sent").toString(), sent);
        // The field shows what was sent, or the processor's value.
        const QString shown = sent.isEmpty() ? QStringLiteral("440.0") : sent.chopped(1);
        QCOMPARE(field->property("text").toString(), shown);
        QVERIFY2(b.warnings.messages.isEmpty(), qPrintable(b.warnings.text()));
    }

    // The range hint stays while the text is past a limit more keys cannot
    // undo ("3" may still become "300").
    void hintWhilePastALimit()
    {
        Bare b(LimitDocument);
        QVERIFY(b.root);
        const auto hintShown = [&b](const char* field) {
            QQuickItem* hint = b.item(QLatin1String(field) + QLatin1String("Hint"));
            return hint && hint->isVisible();
        };
        QQuickItem* field = b.item(QStringLiteral("frequency"));
        clickItem(&b.window, field);
        QTRY_VERIFY(field->hasActiveFocus());
        b.key(Qt::Key_A, Qt::ControlModifier);
        typeText(&b.window, QStringLiteral("3"));
        QVERIFY(!hintShown("frequency"));
        typeText(&b.window, QStringLiteral("0000"));
        QCOMPARE(field->property("text").toString(), QStringLiteral("30000"));
        QTRY_VERIFY(hintShown("frequency"));
        // It does not go by itself while the text stays.
        QVERIFY(!fireTimer(field->findChild<QObject*>(QStringLiteral("hintTimer"))));
        saveScreenshot(&b.window, QStringLiteral("field_past_limit_hint"));
        b.key(Qt::Key_Backspace);
        QVERIFY(!hintShown("frequency"));
        QCOMPARE(b.root->property("sent").toString(), QString());

        QQuickItem* id = b.item(QStringLiteral("deviceId"));
        clickItem(&b.window, id);
        QTRY_VERIFY(id->hasActiveFocus());
        b.key(Qt::Key_A, Qt::ControlModifier);
        typeText(&b.window, QStringLiteral("70000"));
        QVERIFY(hintShown("deviceId"));
        QCOMPARE(findItem(b.window.contentItem(), QStringLiteral("deviceIdHintText"))->property("text").toString(),
                 QString::fromUtf8("Allowed: 0 to 65535 — 70000 is not sent"));
        QVERIFY2(b.warnings.messages.isEmpty(), qPrintable(b.warnings.text()));
    }

    // Once the person is in the field, a value that arrives leaves the text,
    // the selection and the cursor alone; it shows when the edit ends unsent.
    void valueArrivingDuringAnEdit()
    {
        Bare b(LimitDocument);
        QVERIFY(b.root);
        QQuickItem* field = b.item(QStringLiteral("frequency"));
        clickItem(&b.window, field);
        QTRY_VERIFY(field->hasActiveFocus());
        b.key(Qt::Key_A, Qt::ControlModifier);
        b.root->setProperty("value", "450.0");
        QCOMPARE(field->property("text").toString(), QStringLiteral("440.0"));
        QCOMPARE(field->property("selectedText").toString(), QStringLiteral("440.0"));
        typeText(&b.window, QStringLiteral("30"));
        b.root->setProperty("value", "460.0");
        b.key(Qt::Key_Left);
        QCOMPARE(field->property("cursorPosition").toInt(), 1);
        b.root->setProperty("value", "470.0");
        QCOMPARE(field->property("cursorPosition").toInt(), 1);
        typeText(&b.window, QStringLiteral("5"));
        QCOMPARE(field->property("text").toString(), QStringLiteral("350"));
        b.key(Qt::Key_Escape);
        QTRY_VERIFY(!field->hasActiveFocus());
        QCOMPARE(field->property("text").toString(), QStringLiteral("470.0"));
        // In and out with nothing typed: the value that came meanwhile shows.
        clickItem(&b.window, field);
        QTRY_VERIFY(field->hasActiveFocus());
        b.root->setProperty("value", "480.0");
        QCOMPARE(field->property("text").toString(), QStringLiteral("470.0"));
        endEdit(&b.window, QStringLiteral("click"));
        QTRY_VERIFY(!field->hasActiveFocus());
        QCOMPARE(field->property("text").toString(), QStringLiteral("480.0"));
        QCOMPARE(b.root->property("sent").toString(), QString());
        QVERIFY2(b.warnings.messages.isEmpty(), qPrintable(b.warnings.text()));
    }

    // Every key is kept as typed, so the digits on either side of a key that
    // breaks a number are never joined into another number. The text is no
    // number: the hint says why while it stays, Enter keeps it to be mended,
    // and no other end of the edit sends anything. The hint goes with the
    // field's focus.
    void noNumberIsNeverSent_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("pasted");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("sent");
        // The hint names what is not taken, then what the field takes.
        const auto whole = [](const char* what) { return QString::fromUtf8(what) + " is not taken. Whole numbers only: 0 to 65535"; };
        const auto decimal = [](const char* what) { return QString::fromUtf8(what) + " is not taken. Numbers only: 20 to 20000, 1 decimal"; };
        // "mend": two Backspaces and Enter.
        for (const char* end : {"mend", "escape", "tab", "click"}) {
            const bool mend = qstrcmp(end, "mend") == 0;
            QTest::addRow("a point in a whole number, %s", end) << "deviceId" << "1,5" << false << whole("“,”") << end << (mend ? "id 1;" : "");
            QTest::addRow("a point key in a whole number, %s", end) << "deviceId" << "3.5" << false << whole("“.”") << end << (mend ? "id 3;" : "");
            QTest::addRow("a second point, %s", end) << "frequency" << "300,5,1" << false << decimal("“.”") << end << (mend ? "300.5;" : "");
            QTest::addRow("a pasted fraction in a whole number, %s", end) << "deviceId" << "2,5" << true << whole("“,”") << end << (mend ? "id 2;" : "");
            QTest::addRow("a semicolon between digits, %s", end) << "deviceId" << "2;5" << false << whole("“;”") << end << (mend ? "id 2;" : "");
            QTest::addRow("a pasted semicolon between digits, %s", end) << "deviceId" << "2;5" << true << whole("“;”") << end << (mend ? "id 2;" : "");
            // A field is one line: a pasted line break is no space around a
            // number, and never vanishes into "25".
            QTest::addRow("a pasted line break between digits, %s", end) << "deviceId" << "2\n5" << true << whole("A line break") << end << (mend ? "id 2;" : "");
            QTest::addRow("a pasted line break after a number, %s", end) << "deviceId" << "25\n" << true << whole("A line break") << end << (mend ? "id 2;" : "");
            QTest::addRow("a space between digits, %s", end) << "deviceId" << "3 5" << false << whole("A space") << end << (mend ? "id 3;" : "");
            QTest::addRow("a unit, %s", end) << "deviceId" << "7Hz" << false << whole("“H”") << end << (mend ? "id 7;" : "");
            // Mended to "" (the empty value).
            QTest::addRow("a sign where none is allowed, %s", end) << "frequency" << "-3" << false << decimal("“-”") << end << (mend ? "20;" : "");
            QTest::addRow("plus after the number, %s", end) << "frequency" << "3+" << false << decimal("“+”") << end << (mend ? "20;" : "");
            QTest::addRow("a letter, %s", end) << "frequency" << "300e3" << false << decimal("“e”") << end << (mend ? "300;" : "");
        }
    }
    void noNumberIsNeverSent()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(bool, pasted);
        QFETCH(QString, hint);
        QFETCH(QString, end);
        QFETCH(QString, sent);
        Bare b(LimitDocument);
        QVERIFY(b.root);
        QQuickItem* input = b.item(field);
        const QString before = input->property("text").toString();
        clickItem(&b.window, input);
        QTRY_VERIFY(input->hasActiveFocus());
        b.key(Qt::Key_A, Qt::ControlModifier);
        typeOrPaste(&b.window, typed, pasted);
        // The decimal field shows its points as "."; a line break shows.
        const QString shown = field == QLatin1String("frequency") ? QString(typed).replace(',', '.')
                                                                  : QString(typed).replace('\n', QChar(0x21b5));
        QCOMPARE(input->property("text").toString(), shown);
        QQuickItem* box = findItem(b.window.contentItem(), field + QStringLiteral("Hint"));
        QVERIFY(box && box->isVisible());
        QCOMPARE(findItem(box, field + QStringLiteral("HintText"))->property("text").toString(), hint);
        // It stays while the text does, Enter too.
        QVERIFY(!fireTimer(input->findChild<QObject*>(QStringLiteral("hintTimer"))));
        b.key(Qt::Key_Return);
        QVERIFY(input->hasActiveFocus());
        QCOMPARE(input->property("text").toString(), shown);
        QVERIFY(box->isVisible());
        QCOMPARE(b.root->property("sent").toString(), QString());
        if (end == QLatin1String("mend"))
            saveScreenshot(&b.window, QStringLiteral("field_no_number_") + QTest::currentDataTag());

        if (end == QLatin1String("mend")) {
            b.key(Qt::Key_Backspace);
            b.key(Qt::Key_Backspace);
            QVERIFY(!box->isVisible());
            b.key(Qt::Key_Return);
        } else if (end == QLatin1String("escape")) {
            b.key(Qt::Key_Escape);
        } else {
            endEdit(&b.window, end);
        }
        QTRY_VERIFY(!input->hasActiveFocus());
        QCOMPARE(b.root->property("sent").toString(), sent);
        const QString after = input->property("text").toString();
        if (sent.isEmpty()) {
            QCOMPARE(after, before);
        } else {
            QCOMPARE(after + ";", sent.mid(sent.indexOf(' ') + 1));
        }
        // The hint went with the focus, also where Tab moved it on.
        QVERIFY(!box->isVisible());
        if (end == QLatin1String("tab")) {
            QVERIFY(b.item(field == QLatin1String("frequency") ? QStringLiteral("deviceId") : QStringLiteral("frequency"))
                        ->hasActiveFocus());
            QVERIFY(!box->isVisible());
        }
        QVERIFY2(b.warnings.messages.isEmpty(), qPrintable(b.warnings.text()));
    }

    // Every key is kept, also past a length limit the page gave. What is typed
    // is read as people write numbers ("+6", the typographic minus, spaces a
    // copy brings around it). While the number is past a limit the hint says
    // what will become of it; a number cut to a limit is told once the edit
    // ends, clear of the field the focus went to; Escape sends and tells
    // nothing.
    void keysKeptAndCutsTold_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("pasted");
        // The hint once typed; empty: none.
        QTest::addColumn<QString>("during");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("sent");
        // The hint once the edit is over; empty: none.
        QTest::addColumn<QString>("told");
        const QString channel = QString::fromUtf8("Allowed: 1 to 256 — ");
        for (const char* end : {"enter", "tab", "click"}) {
            QTest::addRow("channel 1000, %s", end) << "channel" << "1000" << false << channel + "1000 is set to 256" << end << "channel 256;" << channel + "1000 was set to 256";
            QTest::addRow("channel 0, %s", end) << "channel" << "0" << false << QString() << end << "channel 1;" << channel + "0 was set to 1";
            QTest::addRow("trim 20, %s", end) << "trim" << "20" << false << QString::fromUtf8("Allowed: -120 to 12 — 20 is set to 12") << end << "trim 12;" << QString::fromUtf8("Allowed: -120 to 12 — 20 was set to 12");
            QTest::addRow("trim -150.5, %s", end) << "trim" << "-150.5" << false << QString::fromUtf8("Allowed: -120 to 12 — -150.5 is set to -120") << end << "trim -120;" << QString::fromUtf8("Allowed: -120 to 12 — -150.5 was set to -120");
            QTest::addRow("trim +6, %s", end) << "trim" << "+6" << false << QString() << end << "trim 6;" << QString();
            QTest::addRow("pasted typographic minus, %s", end) << "trim" << QString::fromUtf8("−6") << true << QString() << end << "trim -6;" << QString();
            QTest::addRow("pasted spaces around, %s", end) << "trim" << QString::fromUtf8(" -6,5\t") << true << QString() << end << "trim -6.5;" << QString();
            QTest::addRow("pasted spaces around a whole number, %s", end) << "channel" << QString::fromUtf8("\u00a09 ") << true << QString() << end << "channel 9;" << QString();
        }
        QTest::newRow("channel 1000, escape") << "channel" << "1000" << false << channel + "1000 is set to 256" << "escape" << "" << QString();
        // A device id is refused past its range, not cut: Enter keeps it,
        // the other ends send nothing.
        QTest::newRow("id 123456, enter") << "id" << "123456" << false << QString::fromUtf8("Allowed: 0 to 65535 — 123456 is not sent") << "enter" << "" << QString::fromUtf8("Allowed: 0 to 65535 — 123456 is not sent");
        QTest::newRow("id 123456, tab") << "id" << "123456" << false << QString::fromUtf8("Allowed: 0 to 65535 — 123456 is not sent") << "tab" << "" << QString();
        // A sign alone is no number: Enter keeps it and says so.
        QTest::newRow("trim -, enter") << "trim" << "-" << false << QString() << "enter" << "" << QString::fromUtf8("“-” is no number. Numbers only: -120 to 12, 1 decimal");
    }
    void keysKeptAndCutsTold()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(bool, pasted);
        QFETCH(QString, during);
        QFETCH(QString, end);
        QFETCH(QString, sent);
        QFETCH(QString, told);
        Bare b(ColumnDocument);
        QVERIFY(b.root);
        QQuickItem* input = b.item(field);
        QVERIFY(input);
        QObject* hintTimer = input->findChild<QObject*>(QStringLiteral("hintTimer"));
        clickItem(&b.window, input);
        QTRY_VERIFY(input->hasActiveFocus());
        b.key(Qt::Key_A, Qt::ControlModifier);
        typeOrPaste(&b.window, typed, pasted);
        QCOMPARE(input->property("text").toString(), pasted ? typed : QString(typed).replace(',', '.'));
        QQuickItem* box = findItem(b.window.contentItem(), field + QStringLiteral("Hint"));
        QQuickItem* words = findItem(b.window.contentItem(), field + QStringLiteral("HintText"));
        QVERIFY(box && words);
        QCOMPARE(box->isVisible() ? words->property("text").toString() : QString(), during);

        if (end == QLatin1String("escape"))
            b.key(Qt::Key_Escape);
        else if (end == QLatin1String("enter"))
            b.key(Qt::Key_Return);
        else
            endEdit(&b.window, end);
        QCOMPARE(b.root->property("sent").toString(), sent);
        QCOMPARE(box->isVisible() ? words->property("text").toString() : QString(), told);
        if (!told.isEmpty()) {
            // Inside the window, and clear of the field that has the focus.
            const QRectF shown = box->mapRectToScene(QRectF(0, 0, box->width(), box->height()));
            QVERIFY(QRectF(0, 0, 600, 400).contains(shown));
            QQuickItem* focused = b.window.activeFocusItem();
            QCOMPARE(focused && focused != input && focused->property("cursorPosition").isValid(), end == QLatin1String("tab"));
            if (end == QLatin1String("tab")) {
                QVERIFY(!shown.intersects(focused->mapRectToScene(QRectF(0, 0, focused->width(), focused->height()))));
            }
            if (end == QLatin1String("tab"))
                saveScreenshot(&b.window, QStringLiteral("field_cut_told_") + QTest::currentDataTag());
            // A cut told goes by itself, or once the person moves on.
            if (input->hasActiveFocus()) {
                QVERIFY(!fireTimer(hintTimer));
            } else {
                QVERIFY(fireTimer(hintTimer));
                QVERIFY(!box->isVisible());
            }
        }
        QVERIFY2(b.warnings.messages.isEmpty(), qPrintable(b.warnings.text()));
    }

    // A modal box takes the keys before a field under it (the field's edit
    // and its hint stay as they were, under the box) and leaves them to a
    // field of its own, whose hint lies over it.
    void aModalBoxTakesTheKeysOfTheFieldsUnderIt()
    {
        Bare b(R"(
            property string sent: ""
            SVTextField {
                objectName: "page"; x: 300; y: 300; width: 100; height: 30
                value: "5"; minimum: 0; maximum: 10
                onCommitted: root.sent += "page " + text + ";"
            }
            CustomDialog {
                objectName: "dialog"; messageText: "Sure?"; showOK: true; showCancel: true
                onCancelButtonPressed: forceClose()
                SVTextField {
                    objectName: "inBox"; x: 20; y: 20; width: 100; height: 30
                    value: "3"; minimum: 0; maximum: 10
                    onCommitted: root.sent += "box " + text + ";"
                }
            }
        )");
        QVERIFY(b.root);
        QQuickItem* page = b.item(QStringLiteral("page"));
        QObject* dialog = b.root->findChild<QObject*>(QStringLiteral("dialog"));
        QVERIFY(page && dialog);
        QVERIFY(b.retype(page, QStringLiteral("abc")));
        QQuickItem* pageHint = b.item(QStringLiteral("pageHint"));
        QTRY_VERIFY(pageHint && pageHint->isVisible());
        const auto face = [&](QQuickItem* hint) {
            const QImage picture = windowPicture(&b.window).convertToFormat(QImage::Format_RGB32);
            const QRect r = hint->mapRectToScene(QRectF(0, 0, hint->width(), hint->height())).toAlignedRect();
            int shown = 0;
            for (int y = r.top(); y <= r.bottom(); ++y) {
                for (int x = r.left(); x <= r.right(); ++x)
                    shown += picture.pixel(x, y) == qRgb(0xff, 0xf3, 0xc4);
            }
            return shown > r.width() * r.height() / 4;
        };
        QVERIFY(face(pageHint));

        QMetaObject::invokeMethod(dialog, "show");
        QTRY_VERIFY(b.item(QStringLiteral("inBox"))->isVisible());
        QVERIFY(!face(pageHint));
        // Keys typed under the box are its: the edit under it is kept, and
        // Escape answers the box.
        typeText(&b.window, QStringLiteral("1"));
        b.key(Qt::Key_Tab);
        b.key(Qt::Key_Return);
        QCOMPARE(page->property("text").toString(), QStringLiteral("abc"));
        QVERIFY(page->hasActiveFocus());
        b.key(Qt::Key_Escape);
        QTRY_VERIFY(!b.item(QStringLiteral("inBox"))->isVisible());
        QCOMPARE(page->property("text").toString(), QStringLiteral("abc"));
        QVERIFY(face(pageHint));
        b.key(Qt::Key_Escape);
        QCOMPARE(page->property("text").toString(), QStringLiteral("5"));

        // A field in the box takes its keys, its hint over the box.
        QMetaObject::invokeMethod(dialog, "show");
        QQuickItem* inBox = b.item(QStringLiteral("inBox"));
        QTRY_VERIFY(inBox->isVisible());
        QVERIFY(b.retype(inBox, QStringLiteral("7x")));
        QQuickItem* boxHint = b.item(QStringLiteral("inBoxHint"));
        QTRY_VERIFY(boxHint && boxHint->isVisible());
        QVERIFY(face(boxHint));
        b.key(Qt::Key_Backspace);
        b.key(Qt::Key_Return);
        QCOMPARE(b.root->property("sent").toString(), QStringLiteral("box 7;"));
        QVERIFY2(b.warnings.messages.isEmpty(), qPrintable(b.warnings.text()));
    }

    // A number field takes what a number can be and no more, whatever its
    // page's limit: a key past that bound, or the rest of a long paste, is
    // refused in words, with what the text kept is due.
    void numberFieldsRefuseWhatNoNumberNeeds_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("pasted");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("words");
        const QString ones(32, '1');
        const QString most = QStringLiteral("At most 32 characters");
        QTest::newRow("20 000 digits pasted into a trim")
            << "trim" << QString(20000, '1') << true << ones
            << most + QString::fromUtf8(". Allowed: -120 to 12 — ") + ones + " is set to 12";
        QTest::newRow("a pasted number with 20 000 leading zeros")
            << "channel" << QString(19999, '0') + '9' << true << QString(32, '0') << most;
        QTest::newRow("20 000 letters pasted into an id")
            << "id" << QString(20000, 'x') << true << QString(32, 'x')
            << most + QString::fromUtf8(". “x” is not taken. Whole numbers only: 0 to 65535");
        QTest::newRow("a key past 32 digits")
            << "channel" << QString(33, '1') << false << ones
            << most + QString::fromUtf8(". Allowed: 1 to 256 — ") + ones + " is set to 256";
        QTest::newRow("a point past 32 characters") << "trim" << QString(32, ' ') + ',' << false << QString(32, ' ') << most;
    }
    void numberFieldsRefuseWhatNoNumberNeeds()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(bool, pasted);
        QFETCH(QString, text);
        QFETCH(QString, words);
        Bare b(ColumnDocument);
        QVERIFY(b.root);
        QQuickItem* input = b.item(field);
        QVERIFY(input);
        clickItem(&b.window, input);
        QTRY_VERIFY(input->hasActiveFocus());
        b.key(Qt::Key_A, Qt::ControlModifier);
        typeOrPaste(&b.window, typed, pasted);
        QCOMPARE(input->property("text").toString(), text);
        QTRY_VERIFY2(showsWords(b.window.contentItem(), words),
                     qPrintable(findItem(b.window.contentItem(), field + "HintText")->property("text").toString()));
        QVERIFY2(b.warnings.messages.isEmpty(), qPrintable(b.warnings.text()));
    }

    // A field reached by Tab or Backtab selects its text, so what is typed
    // replaces it; a click places the cursor (here before the text: "19",
    // which the trim cuts to 12).
    void tabSelectsTheText_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("sent");
        QTest::newRow("tab into the trim") << "channel" << "tab" << "trim" << "trim 9;trim 12;";
        QTest::newRow("tab into the id") << "trim" << "tab" << "id" << "id 9;id 19;";
        QTest::newRow("tab around into the channel") << "id" << "tab" << "channel" << "channel 9;channel 19;";
        QTest::newRow("backtab into the trim") << "id" << "backtab" << "trim" << "trim 9;trim 12;";
    }
    void tabSelectsTheText()
    {
        QFETCH(QString, from);
        QFETCH(QString, key);
        QFETCH(QString, to);
        QFETCH(QString, sent);
        Bare b(ColumnDocument);
        QVERIFY(b.root);
        QQuickItem* target = b.item(to);
        QQuickItem* start = b.item(from);
        clickItem(&b.window, start);
        QTRY_VERIFY(start->hasActiveFocus());
        b.key(key == QLatin1String("tab") ? Qt::Key_Tab : Qt::Key_Backtab);
        QTRY_VERIFY(target->hasActiveFocus());
        typeText(&b.window, QStringLiteral("9"));
        b.key(Qt::Key_Return);
        QTRY_VERIFY(!target->hasActiveFocus());
        QTest::mouseClick(&b.window, Qt::LeftButton, Qt::NoModifier, target->mapToScene(QPointF(1, target->height() / 2)).toPoint());
        QTRY_VERIFY(target->hasActiveFocus());
        typeText(&b.window, QStringLiteral("1"));
        b.key(Qt::Key_Return);
        QCOMPARE(b.root->property("sent").toString(), sent);
        QVERIFY2(b.warnings.messages.isEmpty(), qPrintable(b.warnings.text()));
    }

    // A key or a paste a text field drops, past its length or refused by its
    // validator, is told where the person looks: under a name field, in the
    // dialog's error line, over a password field (without the key).
    void droppedKeysAreTold_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("pasted");
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("text");
        const QByteArray name = R"(NameField { objectName: "name"; width: 200; height: 30; value: "Lead"; maximumLength: 15 })";
        const QByteArray address = R"(CustomDialog {
            objectName: "dialog"; showTextField: true; showOK: true; showCancel: true
            textFieldValidator: RegExpValidator {
                regExp: /^((25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])\.){3}(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])$/
            }
            Component.onCompleted: show()
        })";
        const QByteArray password = R"(PasswordField {
            objectName: "password"; width: 400
            validator: RegExpValidator { regExp: /^[A-Za-z0-9 !#$%&'()+,\-.=@\[\]^_\\{}~]*$/ }
        })";
        // A profile name: what a folder name may hold, and no line break.
        const QByteArray profile = R"(CustomDialog {
            objectName: "dialog"; showTextField: true; showOK: true; showCancel: true
            textFieldValidator: RegExpValidator { regExp: /^[^\\\/?%*:|\x22<>.]+$/ }
            Component.onCompleted: show()
        })";
        const QByteArray plain = R"(CustomDialog {
            objectName: "dialog"; showTextField: true; showOK: true; showCancel: true
            Component.onCompleted: show()
        })";
        const QString pasted = QStringLiteral("The pasted text is not taken: it holds ");
        QTest::newRow("a double quote in a name") << name << "name" << "Lead \"A\"" << false << QString::fromUtf8("“\"” is not taken") << "Lead A";
        QTest::newRow("a pasted line break in a name") << name << "name" << "Lead\nVox" << true << pasted + "a line break" << "Lead";
        QTest::newRow("a pasted double quote in a name") << name << "name" << "Say \"hi\"" << true << pasted + QString::fromUtf8("“\"”") << "Lead";
        // The words stay at the next key, which is taken.
        QTest::newRow("a full stop in a profile name") << profile << "dialogTextField" << "v1.2" << false << QString::fromUtf8("“.” is not taken") << "v12";
        QTest::newRow("a pasted line break in a profile name") << profile << "dialogTextField" << "Evening\nMass" << true << pasted + "a line break" << "";
        QTest::newRow("a pasted line break in a dialog without a rule") << plain << "dialogTextField" << "Evening\r\nMass" << true << pasted + "a line break" << "";
        QTest::newRow("a pasted tab in a dialog without a rule") << plain << "dialogTextField" << "Evening\tMass" << true << pasted + "a tab" << "";
        QTest::newRow("a pasted letter in an address") << address << "dialogTextField" << "10.77.0.x" << true << pasted + QString::fromUtf8("“x”") << "";
        QTest::newRow("a pasted address with a space inside") << address << "dialogTextField" << "10.77. 0.5" << true << pasted + "a space" << "";
        // Another address than the one typed would be reached.
        QTest::newRow("an address part past 255") << address << "dialogTextField" << "10.77.0.1000" << false << QString::fromUtf8("“0” is not taken") << "10.77.0.100";
        QTest::newRow("an address part of 256") << address << "dialogTextField" << "10.77.0.256" << false << QString::fromUtf8("“6” is not taken") << "10.77.0.25";
        QTest::newRow("a password past 16 characters") << password << "passwordInput" << "abcdefghijklmnopq" << false << "At most 16 characters" << "abcdefghijklmnop";
        QTest::newRow("a password past 16 characters, pasted") << password << "passwordInput" << "abcdefghijklmnopq" << true << "At most 16 characters" << "abcdefghijklmnop";
        QTest::newRow("a password character not taken") << password << "passwordInput" << "ab*c" << false << "That character is not taken" << "abc";
        QTest::newRow("a pasted password character not taken") << password << "passwordInput" << "ab*c" << true << pasted + "a character that is not taken" << "";
    }
    void droppedKeysAreTold()
    {
        QFETCH(QByteArray, document);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(bool, pasted);
        QFETCH(QString, words);
        QFETCH(QString, text);
        Bare b(document, "import \"qrc:/qml/settings\"\n");
        QVERIFY(b.root);
        QQuickItem* input = selectAllIn(b, field);
        QVERIFY(input);
        // At a person's pace: each key is told before the next comes.
        typeOrPaste(&b.window, typed, pasted, 50);
        QTRY_VERIFY(showsWords(b.window.contentItem(), words));
        QCOMPARE(input->property("text").toString(), text);
        saveScreenshot(&b.window, QStringLiteral("field_dropped_key_") + QTest::currentDataTag());
        QVERIFY2(b.warnings.messages.isEmpty(), qPrintable(b.warnings.text()));
    }

    // The field clicked and its text selected, as a person starting over;
    // null when it never shows or takes the focus.
    static QQuickItem* selectAllIn(Bare& b, const QString& field)
    {
        QQuickItem* input = nullptr;
        if (!QTest::qWaitFor([&] { return (input = b.item(field)) && input->isVisible(); }, testsupport::WaitMs))
            return nullptr;
        clickItem(&b.window, input);
        if (!QTest::qWaitFor([&] { return input->hasActiveFocus(); }, testsupport::WaitMs))
            return nullptr;
        b.key(Qt::Key_A, Qt::ControlModifier);
        return input;
    }

    // A paste that just fills the field drops nothing and tells nothing.
    void aPasteThatJustFillsIsNotTold_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("words");
        QTest::newRow("a name") << QByteArray(R"(NameField { objectName: "name"; width: 200; height: 30; value: "Lead"; maximumLength: 15 })")
                                << "name" << "Lead vocal left" << "At most 15 characters";
        QTest::newRow("a password") << QByteArray(R"(PasswordField { objectName: "password"; width: 400 })")
                                    << "passwordInput" << "abcdefghijklmnop" << "At most 16 characters";
    }
    void aPasteThatJustFillsIsNotTold()
    {
        QFETCH(QByteArray, document);
        QFETCH(QString, field);
        QFETCH(QString, pasted);
        QFETCH(QString, words);
        Bare b(document, "import \"qrc:/qml/settings\"\n");
        QVERIFY(b.root);
        QQuickItem* input = selectAllIn(b, field);
        QVERIFY(input);
        typeOrPaste(&b.window, pasted, true);
        QCOMPARE(input->property("text").toString(), pasted);
        // The field's check after the paste runs from the event queue, before this.
        bool checked = false;
        QMetaObject::invokeMethod(input, [&checked] { checked = true; }, Qt::QueuedConnection);
        QTRY_VERIFY(checked);
        QVERIFY(!showsWords(b.window.contentItem(), words));
        // One more character is told.
        typeOrPaste(&b.window, QStringLiteral("x"), true);
        QTRY_VERIFY(showsWords(b.window.contentItem(), words));
        QCOMPARE(input->property("text").toString(), pasted);
        QVERIFY2(b.warnings.messages.isEmpty(), qPrintable(b.warnings.text()));
    }

    // A long paste costs what the field can take, not what the clipboard
    // holds: its refusal is found in the part the field would take, and the
    // words are the same as for a short one.
    void aLongPasteChecksWhatTheFieldTakes_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("limit");
        QTest::addColumn<bool>("refusedEarly");
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("text");
        const QByteArray name = R"(NameField {
            objectName: "name"; width: 200; height: 30; value: "Lead"; maximumLength: 15; validator: CountingRule {}
        })";
        const QByteArray dialog = R"(CustomDialog {
            objectName: "dialog"; showTextField: true; showOK: true; showCancel: true; maxLength: 24
            textFieldValidator: CountingRule {}
            Component.onCompleted: show()
        })";
        const QByteArray password = R"(PasswordField { objectName: "password"; width: 400; validator: CountingRule {} })";
        const QString refused = QString::fromUtf8("The pasted text is not taken: it holds “\"”");
        QTest::newRow("a name refused") << name << "name" << 15 << true << refused << "Lead";
        QTest::newRow("a name cut") << name << "name" << 15 << false << "At most 15 characters" << QString(15, 'a');
        QTest::newRow("a dialog text refused") << dialog << "dialogTextField" << 24 << true << refused << "";
        QTest::newRow("a dialog text cut") << dialog << "dialogTextField" << 24 << false << "At most 24 characters" << QString(24, 'a');
        QTest::newRow("a password refused") << password << "passwordInput" << 16 << true
                                            << "The pasted text is not taken: it holds a character that is not taken" << "";
        QTest::newRow("a password cut") << password << "passwordInput" << 16 << false << "At most 16 characters" << QString(16, 'a');
    }
    void aLongPasteChecksWhatTheFieldTakes()
    {
        QFETCH(QByteArray, document);
        QFETCH(QString, field);
        QFETCH(int, limit);
        QFETCH(bool, refusedEarly);
        QFETCH(QString, words);
        QFETCH(QString, text);
        Bare b(document, "import \"qrc:/qml/settings\"\nimport FieldTests 1.0\n");
        QVERIFY(b.root);
        QQuickItem* input = selectAllIn(b, field);
        QVERIFY(input);
        // 20 000 characters with a double quote near the start, or at the end
        // where the field cuts the paste.
        const int length = 20000;
        const QString pasted = refusedEarly ? QStringLiteral("ab\"") + QString(length - 3, 'c')
                                            : QString(length - 1, 'a') + QLatin1Char('"');
        CountingRule::reset();
        typeOrPaste(&b.window, pasted, true);
        QTRY_VERIFY(showsWords(b.window.contentItem(), words));
        QCOMPARE(input->property("text").toString(), text);
        QVERIFY2(CountingRule::longest <= limit, qPrintable(QString::number(CountingRule::longest)));
        QVERIFY2(CountingRule::checked <= limit * (limit + 2), qPrintable(QString::number(CountingRule::checked)));
        QVERIFY2(b.warnings.messages.isEmpty(), qPrintable(b.warnings.text()));
    }

    // A dialog's field opens with its text selected, as Tab leaves it, so a
    // paste replaces it; a paste its rule takes alone but not beside the text
    // kept is told by that cause; the words go once a paste is taken.
    void dialogPastesOverTheTextShown()
    {
        Bare b(R"(CustomDialog {
            objectName: "dialog"; showTextField: true; showOK: true; showCancel: true
            textFieldText: "10.77.0.4"
            textFieldValidator: RegExpValidator {
                regExp: /^((25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])\.){3}(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])$/
            }
            Component.onCompleted: show()
        })");
        QVERIFY(b.root);
        QQuickItem* input = nullptr;
        QTRY_VERIFY((input = b.item(QStringLiteral("dialogTextField"))) && input->hasActiveFocus());
        QQuickItem* error = b.item(QStringLiteral("dialogError"));
        QCOMPARE(input->property("selectedText").toString(), QStringLiteral("10.77.0.4"));
        typeOrPaste(&b.window, QStringLiteral("10.77.0.5"), true);
        QCOMPARE(input->property("text").toString(), QStringLiteral("10.77.0.5"));

        b.key(Qt::Key_End);
        typeOrPaste(&b.window, QStringLiteral("10.77.0.6"), true);
        QTRY_COMPARE(error->property("text").toString(),
                     QStringLiteral("The pasted text is not taken beside the text in the field: select that text to paste over it"));
        QVERIFY(error->isVisible());
        QCOMPARE(input->property("text").toString(), QStringLiteral("10.77.0.5"));
        // A refusal of its own is still named by its character.
        b.key(Qt::Key_A, Qt::ControlModifier);
        typeOrPaste(&b.window, QStringLiteral("10.77.0.x"), true);
        QTRY_COMPARE(error->property("text").toString(), QString::fromUtf8("The pasted text is not taken: it holds “x”"));

        b.key(Qt::Key_A, Qt::ControlModifier);
        typeOrPaste(&b.window, QStringLiteral("10.77.0.6"), true);
        QCOMPARE(input->property("text").toString(), QStringLiteral("10.77.0.6"));
        QTRY_VERIFY(!error->isVisible());
        QVERIFY2(b.warnings.messages.isEmpty(), qPrintable(b.warnings.text()));
    }

    // A name is sent without the spaces around it; spaces alone, or the same
    // name with spaces, send nothing.
    void namesAreSentTrimmed_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("shown");
        QTest::newRow("spaces around") << "  Desk B  " << "Desk B;" << "Desk B";
        QTest::newRow("spaces inside stay") << "Desk  B" << "Desk  B;" << "Desk  B";
        QTest::newRow("spaces alone") << "   " << "" << "Lead";
        QTest::newRow("the same name with spaces") << " Lead " << "" << "Lead";
    }
    void namesAreSentTrimmed()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        QFETCH(QString, shown);
        Bare b(R"(
            property string sent: ""
            NameField {
                objectName: "name"; width: 200; height: 30; value: "Lead"; maximumLength: 15
                onCommitted: root.sent += text + ";"
            })");
        QVERIFY(b.root);
        QQuickItem* input = selectAllIn(b, QStringLiteral("name"));
        QVERIFY(input);
        typeText(&b.window, typed);
        b.key(Qt::Key_Return);
        QTRY_VERIFY(!input->hasActiveFocus());
        QCOMPARE(b.root->property("sent").toString(), sent);
        QCOMPARE(input->property("text").toString(), shown);
        QVERIFY2(b.warnings.messages.isEmpty(), qPrintable(b.warnings.text()));
    }

    // A copied address with spaces or a line break around it is read as the
    // address, with nothing to tell (an earlier refusal's words go).
    void aCopiedAddressIsReadWithoutWhatIsAround_data()
    {
        QTest::addColumn<QString>("pasted");
        QTest::newRow("spaces around") << " 10.77.0.5  ";
        QTest::newRow("a line break after") << "10.77.0.5\n";
        QTest::newRow("a tab before, CR LF after") << "\t10.77.0.5\r\n";
    }
    void aCopiedAddressIsReadWithoutWhatIsAround()
    {
        QFETCH(QString, pasted);
        Bare b(R"(CustomDialog {
            objectName: "dialog"; showTextField: true; showOK: true; showCancel: true
            pasteTrimmed: true
            textFieldValidator: RegExpValidator {
                regExp: /^((25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])\.){3}(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])$/
            }
            Component.onCompleted: show()
        })");
        QVERIFY(b.root);
        QQuickItem* input = nullptr;
        QTRY_VERIFY((input = b.item(QStringLiteral("dialogTextField"))) && input->hasActiveFocus());
        typeOrPaste(&b.window, QStringLiteral("10.7"), false);
        // The words of an earlier refusal go with the paste taken.
        b.key(Qt::Key_A, Qt::ControlModifier);
        typeOrPaste(&b.window, QStringLiteral("10.77.0.x"), true);
        QTRY_VERIFY(b.item(QStringLiteral("dialogError"))->isVisible());
        b.key(Qt::Key_A, Qt::ControlModifier);
        typeOrPaste(&b.window, pasted, true);
        QCOMPARE(input->property("text").toString(), QStringLiteral("10.77.0.5"));
        QVERIFY(input->property("acceptableInput").toBool());
        // The words of a refusal would come on the next turn of the loop.
        QCoreApplication::processEvents();
        QVERIFY(!b.item(QStringLiteral("dialogError"))->isVisible());
        QVERIFY2(b.warnings.messages.isEmpty(), qPrintable(b.warnings.text()));
    }

    // Escape in a field inside a menu or a pop-up that closes on Escape goes
    // back first and sends nothing; the menu then closes.
    void escapeInsideAMenuSendsNothing_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::newRow("a menu with an Escape shortcut") << QByteArray(R"(
            property string sent: ""
            Item {
                id: menu
                objectName: "menu"
                anchors.fill: parent
                Shortcut { sequence: "Esc"; enabled: menu.visible; onActivated: menu.visible = false }
                SVTextField {
                    objectName: "field"
                    width: 100; height: 30
                    value: "5"; minimum: 1; maximum: 256; decimals: 0
                    onCommitted: root.sent += text + ";"
                }
            }
        )");
        QTest::newRow("a pop-up closing on Escape") << QByteArray(R"(
            property string sent: ""
            T.Popup {
                id: popup
                objectName: "menu"
                width: 200; height: 100
                closePolicy: T.Popup.CloseOnEscape
                focus: true
                contentItem: SVTextField {
                    objectName: "field"
                    value: "5"; minimum: 1; maximum: 256; decimals: 0
                    onCommitted: root.sent += text + ";"
                }
            }
        )");
    }
    void escapeInsideAMenuSendsNothing()
    {
        QFETCH(QByteArray, document);
        Bare b(document, "import QtQuick.Templates 2.12 as T\n");
        QVERIFY(b.root);
        QObject* menu = b.root->findChild<QObject*>(QStringLiteral("menu"));
        QVERIFY(menu);
        if (!menu->property("visible").toBool())
            QMetaObject::invokeMethod(menu, "open");
        QQuickItem* field = b.item(QStringLiteral("field"));
        QTRY_VERIFY(field && field->isVisible());
        clickItem(&b.window, field);
        QTRY_VERIFY(field->hasActiveFocus());
        b.key(Qt::Key_A, Qt::ControlModifier);
        typeText(&b.window, QStringLiteral("9"));
        QCOMPARE(field->property("text").toString(), QStringLiteral("9"));
        b.key(Qt::Key_Escape);
        QTRY_VERIFY(!menu->property("visible").toBool());
        QCOMPARE(b.root->property("sent").toString(), QString());
        QCOMPARE(field->property("text").toString(), QStringLiteral("5"));
        QVERIFY2(b.warnings.messages.isEmpty(), qPrintable(b.warnings.text()));
    }

    // A sent number the processor's value does not follow gives way to that
    // value after a moment; visiting the field without typing never sends.
    void aWriteNotTakenGivesWay()
    {
        Bare b(LimitDocument);
        QVERIFY(b.root);
        QQuickItem* field = b.item(QStringLiteral("frequency"));
        QObject* follow = field->findChild<QObject*>(QStringLiteral("followTimer"));
        QVERIFY(follow);
        const auto visit = [&] {
            clickItem(&b.window, field);
            QTRY_VERIFY(field->hasActiveFocus());
            endEdit(&b.window, QStringLiteral("click"));
            QTRY_VERIFY(!field->hasActiveFocus());
        };
        clickItem(&b.window, field);
        QTRY_VERIFY(field->hasActiveFocus());
        b.key(Qt::Key_A, Qt::ControlModifier);
        typeText(&b.window, QStringLiteral("300"));
        b.key(Qt::Key_Return);
        QCOMPARE(b.root->property("sent").toString(), QStringLiteral("300;"));
        // Waiting for the processor, the sent text stays; a visit sends nothing.
        visit();
        QCOMPARE(field->property("text").toString(), QStringLiteral("300"));
        QVERIFY(fireTimer(follow));
        QCOMPARE(field->property("text").toString(), QStringLiteral("440.0"));
        QVERIFY(b.item(QStringLiteral("frequencyHint"))->isVisible());
        // It goes once the person types elsewhere.
        clickItem(&b.window, b.item(QStringLiteral("deviceId")));
        QTRY_VERIFY(b.item(QStringLiteral("deviceId"))->hasActiveFocus());
        QVERIFY(!b.item(QStringLiteral("frequencyHint"))->isVisible());
        visit();
        visit();
        QCOMPARE(b.root->property("sent").toString(), QStringLiteral("300;"));
        QCOMPARE(field->property("text").toString(), QStringLiteral("440.0"));

        // A value that follows ends the wait.
        clickItem(&b.window, field);
        QTRY_VERIFY(field->hasActiveFocus());
        b.key(Qt::Key_A, Qt::ControlModifier);
        typeText(&b.window, QStringLiteral("500"));
        b.key(Qt::Key_Return);
        b.root->setProperty("value", "500.0");
        QCOMPARE(field->property("text").toString(), QStringLiteral("500.0"));
        QVERIFY(!follow->property("running").toBool());
        QCOMPARE(b.root->property("sent").toString(), QStringLiteral("300;500;"));
        QVERIFY2(b.warnings.messages.isEmpty(), qPrintable(b.warnings.text()));
    }

    // The hint of a number field looks for other fields only where they can
    // show and take a key: a page that takes none is not walked. It still
    // lies clear of the fields shown under and over the field, over a button
    // where nothing else is clear. A press on the hint reaches nothing it
    // hides, and ends it.
    void theHintLooksWhereFieldsCanBe()
    {
        Bare b(R"(
            property int visited: HintPlace.visited
            property int pressed: 0
            SVTextField {
                objectName: "gain"; x: 10; y: 100; width: 100; height: 30
                value: "0.0"; minimum: -120; maximum: 12
            }
            TextInput { objectName: "under"; x: 10; y: 130; width: 100; height: 30 }
            TextInput { objectName: "over"; x: 10; y: 70; width: 100; height: 30 }
            Item {
                objectName: "idlePage"
                enabled: false
                width: 600; height: 400
                Repeater { model: 400; TextInput { x: index; width: 50; height: 20 } }
            }
            Rectangle {
                objectName: "button"
                x: 150; y: 40; width: 450; height: 200
                MouseArea { anchors.fill: parent; onPressed: root.pressed += 1 }
            })",
               "import HintPlace 1.0\n");
        QVERIFY(b.root);
        QQuickItem* gain = b.item(QStringLiteral("gain"));
        QVERIFY(b.retype(gain, QStringLiteral("1a")));
        QQuickItem* hint = b.item(QStringLiteral("gainHint"));
        QTRY_VERIFY(hint && hint->isVisible());
        const int visited = b.root->property("visited").toInt();
        QVERIFY2(visited > 0 && visited < 100, qPrintable(QString::number(visited)));
        const QRectF box = hint->mapRectToScene(QRectF(0, 0, hint->width(), hint->height()));
        QQuickItem* under = b.item(QStringLiteral("under"));
        QVERIFY(!box.intersects(under->mapRectToScene(QRectF(0, 0, under->width(), under->height()))));
        // Nothing beside the field is clear of the button: the hint covers
        // it rather than a field, and a press there ends the hint only.
        QVERIFY(box.left() >= 110);
        QQuickItem* button = b.item(QStringLiteral("button"));
        QVERIFY(box.intersects(button->mapRectToScene(QRectF(0, 0, button->width(), button->height()))));
        QTest::mouseClick(&b.window, Qt::LeftButton, Qt::NoModifier, box.center().toPoint());
        QTRY_VERIFY(!hint->isVisible());
        QCOMPARE(b.root->property("pressed").toInt(), 0);
        QVERIFY(!gain->hasActiveFocus());
        // So does a press on a cut told after the edit.
        QVERIFY(b.retype(gain, QStringLiteral("50")));
        b.key(Qt::Key_Return);
        QTRY_VERIFY(!gain->hasActiveFocus() && hint->isVisible());
        const QRectF told = hint->mapRectToScene(QRectF(0, 0, hint->width(), hint->height()));
        QTest::mouseClick(&b.window, Qt::LeftButton, Qt::NoModifier, told.center().toPoint());
        QTRY_VERIFY(!hint->isVisible());
        QCOMPARE(b.root->property("pressed").toInt(), 0);
        QVERIFY2(b.warnings.messages.isEmpty(), qPrintable(b.warnings.text()));
    }

    // Words and an area that takes presses all around the field (a row a
    // click selects) are no control the hint must keep clear of: it stays
    // right under the field. A button there sends it beside the field, in
    // two lines where one would reach the next field (and every other place
    // in one line covers a field).
    void theHintKeepsClearOfButtons()
    {
        Bare b(R"(
            property int pressed: 0
            MouseArea {
                objectName: "row"; x: 0; y: 80; width: 600; height: 120
                onPressed: root.pressed += 1
                SVTextField {
                    objectName: "gain"; x: 10; y: 20; width: 100; height: 30
                    value: "0.0"; minimum: -120; maximum: 12
                }
                Text { objectName: "words"; x: 10; y: 50; width: 300; height: 30; text: "Level" }
            }
            Rectangle {
                objectName: "button"; visible: false
                x: 10; y: 130; width: 100; height: 30
                MouseArea { anchors.fill: parent; onPressed: root.pressed += 1 }
            }
            TextInput { objectName: "over"; x: 10; y: 60; width: 590; height: 30 }
            TextInput { objectName: "next"; x: 300; y: 100; width: 300; height: 60 })");
        QVERIFY(b.root);
        QQuickItem* gain = b.item(QStringLiteral("gain"));
        const auto shown = [](QQuickItem* item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); };
        const auto tell = [&] {
            clickItem(&b.window, gain);
            QTRY_VERIFY(gain->hasActiveFocus());
            b.key(Qt::Key_A, Qt::ControlModifier);
            typeText(&b.window, QStringLiteral("50"));
            b.key(Qt::Key_Return);
        };
        tell();
        QQuickItem* hint = b.item(QStringLiteral("gainHint"));
        QTRY_VERIFY(hint && hint->isVisible());
        QCOMPARE(shown(hint).topLeft(), QPointF(10, 130));
        b.item(QStringLiteral("button"))->setVisible(true);
        tell();
        QTRY_VERIFY(hint->isVisible());
        const QRectF beside = shown(hint);
        QVERIFY(!beside.intersects(shown(b.item(QStringLiteral("button")))));
        QVERIFY(!beside.intersects(shown(b.item(QStringLiteral("next")))));
        QVERIFY(!beside.intersects(shown(b.item(QStringLiteral("over")))));
        QVERIFY(!beside.intersects(shown(gain)));
        QVERIFY2(beside.left() >= 110 && beside.height() > shown(gain).height(), qPrintable(QString::number(beside.left())));
        QVERIFY2(b.warnings.messages.isEmpty(), qPrintable(b.warnings.text()));
    }

    // A key typed while the hint shows reuses the last look around the field
    // while nothing moved; a field that moves into the hint's place, one that
    // shows there and one made there are each seen at the next key.
    void theHintFollowsTheLayout()
    {
        Bare b(R"(
            property int visited: HintPlace.visited
            property real moverY: 300
            SVTextField {
                objectName: "gain"; x: 10; y: 100; width: 100; height: 30
                value: "0.0"; minimum: -120; maximum: 12
            }
            TextInput { objectName: "mover"; x: 10; y: root.moverY; width: 100; height: 30 }
            Item {
                objectName: "later"; visible: false
                x: 10; y: 70; width: 100; height: 30
                TextInput { anchors.fill: parent }
            }
            Column { id: rows; objectName: "rows"; x: 300; y: 100 }
            function addRow() {
                Qt.createQmlObject("import QtQuick 2.12; TextInput { objectName: 'made'; width: 250; height: 60 }", rows)
            })",
               "import HintPlace 1.0\n");
        QVERIFY(b.root);
        QQuickItem* gain = b.item(QStringLiteral("gain"));
        QVERIFY(b.retype(gain, QStringLiteral("1a")));
        QQuickItem* hint = b.item(QStringLiteral("gainHint"));
        QTRY_VERIFY(hint && hint->isVisible());
        const auto shown = [](QQuickItem* item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); };
        // Under the field; the next key looks at nothing.
        QCOMPARE(shown(hint).top(), 130.0);
        b.key(Qt::Key_A);
        QCOMPARE(b.root->property("visited").toInt(), 0);
        QCOMPARE(shown(hint).top(), 130.0);

        const auto change = [&](const char* what) -> QQuickItem* {
            if (qstrcmp(what, "moved") == 0) {
                b.root->setProperty("moverY", 130);
                return b.item(QStringLiteral("mover"));
            }
            if (qstrcmp(what, "shown") == 0) {
                b.item(QStringLiteral("later"))->setVisible(true);
                return b.item(QStringLiteral("later"));
            }
            QMetaObject::invokeMethod(b.root.get(), "addRow");
            return b.item(QStringLiteral("made"));
        };
        for (const char* what : {"moved", "shown", "made"}) {
            QQuickItem* other = change(what);
            QVERIFY2(other && shown(hint).intersects(shown(other)), what);
            b.key(Qt::Key_A);
            QVERIFY2(b.root->property("visited").toInt() > 0, what);
            QVERIFY2(hint->isVisible() && !shown(hint).intersects(shown(other)), what);
        }
        QVERIFY2(b.warnings.messages.isEmpty(), qPrintable(b.warnings.text()));
    }

    // A press on an item that belongs to the edit keeps it. The refused
    // device id changes nothing: Enter keeps it, saying why under the field,
    // and Tab goes on without the hint.
    void keptEditsAndRefusals()
    {
        Bare b(LimitDocument);
        QVERIFY(b.root);
        QQuickItem* field = b.item(QStringLiteral("frequency"));
        clickItem(&b.window, field);
        QTRY_VERIFY(field->hasActiveFocus());
        b.key(Qt::Key_A, Qt::ControlModifier);
        typeText(&b.window, QStringLiteral("300"));
        clickItem(&b.window, b.item(QStringLiteral("slider")));
        QVERIFY(field->hasActiveFocus());
        QCOMPARE(b.root->property("sent").toString(), QString());

        QQuickItem* id = b.item(QStringLiteral("deviceId"));
        clickItem(&b.window, id);
        QTRY_VERIFY(id->hasActiveFocus());
        b.key(Qt::Key_A, Qt::ControlModifier);
        typeText(&b.window, QStringLiteral("65536"));
        b.key(Qt::Key_Return);
        QVERIFY(id->hasActiveFocus());
        QCOMPARE(id->property("text").toString(), QStringLiteral("65536"));
        QQuickItem* hint = findItem(b.window.contentItem(), QStringLiteral("deviceIdHint"));
        QVERIFY(hint && hint->isVisible());
        QCOMPARE(findItem(hint, QStringLiteral("deviceIdHintText"))->property("text").toString(),
                 QString::fromUtf8("Allowed: 0 to 65535 — 65536 is not sent"));
        // Inside the window, under the field.
        const QRectF box = hint->mapRectToScene(QRectF(0, 0, hint->width(), hint->height()));
        QVERIFY(QRectF(0, 0, 600, 400).contains(box));
        QVERIFY(box.top() >= id->mapToScene(QPointF(0, id->height())).y() - 1);
        saveScreenshot(&b.window, QStringLiteral("field_refused_hint"));
        b.key(Qt::Key_Tab);
        QTRY_VERIFY(field->hasActiveFocus());
        QCOMPARE(id->property("text").toString(), QStringLiteral("12"));
        QVERIFY(!hint->isVisible());
        QCOMPARE(b.root->property("sent").toString(), QStringLiteral("300;"));
        QVERIFY2(b.warnings.messages.isEmpty(), qPrintable(b.warnings.text()));
    }
};

QTEST_MAIN(TestFields)
#include "tst_fields.moc"

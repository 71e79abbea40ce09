/*
 * Checks a ChannelListModel subclass whose column table binds three rows to inputs 1 to 3, the
 * middle row having no name path, against a simulated processor. The model fills its rows from the
 * Columns helper, which reports each stored value through the stored() hook and a dataChanged
 * signal. One test reads arriving values and the change signals; the other writes names through
 * setName and counts the set lines the simulator receives.
 */
#include "base/constants.h"
#include "controller.h"
#include "model/channellistmodel.h"
#include "sessionfixture.h"
#include "svlines.h"

#include <QtTest>

using namespace testsupport;

namespace {

// Three inputs whose middle one has no name SV: a row without a binding
// between bound rows.
class ThreeInputs : public ChannelListModel
{
public:
    enum Roles
    {
        // Roles start at Qt::UserRole + 1; each role is also the key given to m_columns.set and
        // reported to stored().
        Name = Qt::UserRole + 1,
        Group
    };

    struct Record
    {
        QString name;
        int group = -1;
    };

    // Row i is bound to input number i + 1, so row 1 is input 2, the input whose name path comes
    // out empty in the column table.
    ThreeInputs()
    {
        for (int i = 0; i < 3; ++i) {
            m_rows.append(Record());
            m_columns.bind(i, Input{ i + 1, false });
        }
    }

    int rowCount(const QModelIndex& = QModelIndex()) const override { return m_rows.size(); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        const Record& r = m_rows.at(index.row());
        // Any role other than Name reads the group field, so a role outside the table shows the
        // group.
        return role == Name ? QVariant(r.name) : QVariant(r.group);
    }

    // Writes go through the Name column of the given row; the test passes row 1 (no name path) and
    // row 5 (past the three rows) and expects a set line only for row 2.
    void setName(int row, const QString& name) { m_columns.set(Name, row, name); }

    // One (role, row) pair per call to stored(), so a test can compare the exact calls after a
    // change.
    QList<QPair<int, int>> storedCalls;

private:
    void stored(int role, int row) override { storedCalls.append({ role, row }); }

    static const Columns<Record, Input>::Table& columns()
    {
        // Each entry gives a role, the SV path for an input, how the value is followed and a
        // setter copying the SV string into the record; the Name entry returns an empty path for
        // input 2, and the test expects no name subscription for that input.
        static const Columns<Record, Input>::Table table{
            { Name, [](const Input& in) { return in.number == 2 ? QString() : INPUT_CHANNELNAME_SV_PATH_FORMAT.arg(in.number); },
              BindingColumn::Follows::String, [](Record& r, const BaseController& b) { r.name = b.svStringValue(); } },
            { Group, inputSv(INPUT_GROUP_SV_PATH_FORMAT), BindingColumn::Follows::String,
              [](Record& r, const BaseController& b) { r.group = groupNumber(b.svStringValue()); } },
        };
        return table;
    }

    QList<Record> m_rows;
    // Declared after m_rows, so m_rows is already constructed when m_columns is built with it;
    // members initialise in declaration order.
    Columns<Record, Input> m_columns{ this, m_rows, columns() };
};

// Fills the input number into a path format, e.g. input 3 into the channel name format.
QString sv(const QString& format, int input)
{
    return format.arg(input);
}

} // namespace

// The declared columns of a channel list model: each value lands in its own
// row (also past a row without an SV), only its role is announced, and a
// write goes through the row's own binding.
class TestChannelListModel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Every input gets the name "In n" and the group "0" before any model exists, so each
        // first answer is already known.
        sim = startSimulator();
        QVERIFY(connectSession());
        for (int n = 1; n <= 3; ++n) {
            sim->setValue(sv(INPUT_CHANNELNAME_SV_PATH_FORMAT, n), QStringLiteral("In %1").arg(n));
            sim->setValue(sv(INPUT_GROUP_SV_PATH_FORMAT, n), "0");
        }
    }

    void valuesLandInTheirRowsAndAnnounceOneRole()
    {
        ThreeInputs model;
        // The last row is waited for, as values arrive asynchronously; once row 2 holds "In 3" the
        // earlier rows are read without waiting.
        QTRY_COMPARE(model.data(model.index(2), ThreeInputs::Name).toString(), QStringLiteral("In 3"));
        QCOMPARE(model.data(model.index(0), ThreeInputs::Name).toString(), QStringLiteral("In 1"));
        // Row 1 has no name path, so its name stays the empty string of a default Record.
        QCOMPARE(model.data(model.index(1), ThreeInputs::Name).toString(), QString());
        QTRY_COMPARE(model.data(model.index(1), ThreeInputs::Group).toInt(), 0);
        // Counts the subscription lines the simulator received for input n's name path, written
        // with a leading backslash and without the format's last two characters.
        const auto nameSubs = [this](int n) {
            return countLines(*sim, subLine(QLatin1Char('\\') + sv(INPUT_CHANNELNAME_SV_PATH_FORMAT, n).chopped(2)));
        };
        // Input 1's name is subscribed once, and input 2, with no path, not at all.
        QCOMPARE(nameSubs(1), 1);
        QCOMPARE(nameSubs(2), 0);
        // Every first answer is in (row 1's group 0 reads as 0 before it too).
        QVERIFY(sessionRoundTrip());

        // The spy and the cleared call list start after the round trip, so only the group change
        // below is counted.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.storedCalls.clear();
        sim->setValue(sv(INPUT_GROUP_SV_PATH_FORMAT, 3), "7");
        QTRY_COMPARE(model.data(model.index(2), ThreeInputs::Group).toInt(), 7);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 2);
        // The change names only the Group role, not every role of the row.
        QCOMPARE(changed.first().at(2).value<QVector<int>>(), QVector<int>{ ThreeInputs::Group });
        QCOMPARE(model.storedCalls, (QList<QPair<int, int>>{ { int(ThreeInputs::Group), 2 } }));
        // Row 1's group keeps its 0, so the change landed in row 2 alone.
        QCOMPARE(model.data(model.index(1), ThreeInputs::Group).toInt(), 0);
    }

    void writesGoThroughTheRowsOwnBinding()
    {
        ThreeInputs model;
        QTRY_COMPARE(model.data(model.index(2), ThreeInputs::Name).toString(), QStringLiteral("In 3"));
        // Clears the lines of the model's start so setLines below counts only the three writes.
        settleAndClear(*sim);
        model.setName(1, QStringLiteral("Nowhere"));
        model.setName(2, QStringLiteral("Snare"));
        model.setName(5, QStringLiteral("Past the end"));
        QVERIFY(waitForLine(*sim, setLine(INPUT_CHANNELNAME_SV_PATH_FORMAT.arg(3), QStringLiteral("Snare"))));
        QTRY_COMPARE(model.data(model.index(2), ThreeInputs::Name).toString(), QStringLiteral("Snare"));
        // Exactly one set line: the writes to row 1 and row 5 sent nothing.
        QCOMPARE(setLines(*sim).size(), 1);
    }

private:
    // Started once in initTestCase and shared by both tests.
    std::unique_ptr<DeviceSimulator> sim;
};

QTEST_MAIN(TestChannelListModel)
#include "tst_channellistmodel.moc"

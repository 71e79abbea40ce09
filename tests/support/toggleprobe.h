#pragma once

// Presses an on/off control of a peer's value (processor or desktop
// controller) while the peer takes the write, refuses it (keeps its value and
// answers with it) or ignores it (keeps its value and answers nothing), and
// compares what the window draws of the control.

#include "devicesimulator.h"
#include "quicktestsupport.h"
#include "waits.h"

#include <QImage>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>

#include <functional>

namespace testsupport {

class ToggleProbe
{
public:
    // find gives the control now (a delegate may be rebuilt); roundTrip
    // returns once the peer has received what was sent before it and the
    // window has what the peer answered before.
    ToggleProbe(QQuickWindow* window, DeviceSimulator& peer, std::function<QQuickItem*()> find, QString name,
                std::function<bool()> roundTrip)
        : m_window(window), m_peer(peer), m_find(std::move(find)), m_name(std::move(name)),
          m_roundTrip(std::move(roundTrip))
    {
    }
    ~ToggleProbe() { takeWrites(); }
    ToggleProbe(const ToggleProbe&) = delete;
    ToggleProbe& operator=(const ToggleProbe&) = delete;

    // The control as the window draws it; null while it is not shown.
    QImage picture() const
    {
        QQuickItem* control = m_find();
        if (!control || !control->isVisible())
            return {};
        const qreal ratio = m_window->devicePixelRatio();
        const QRectF area = control->mapRectToScene(QRectF(0, 0, control->width(), control->height()));
        const QRect pixels(qRound(area.x() * ratio), qRound(area.y() * ratio), qRound(area.width() * ratio),
                           qRound(area.height() * ratio));
        return windowPicture(m_window).copy(pixels);
    }

    // The picture once the control stands still and is drawn the same three
    // times in a row (a page sliding in or a panel opening moves it); null
    // when it does not come to rest.
    QImage restingPicture() const
    {
        QList<QImage> pictures;
        QList<QPointF> places;
        QImage rest;
        (void)QTest::qWaitFor([&] {
            QQuickItem* control = m_find();
            const QImage now = picture();
            if (now.isNull())
                return false;
            pictures << now;
            places << control->mapToScene(QPointF(0, 0));
            if (pictures.size() > 3) {
                pictures.removeFirst();
                places.removeFirst();
            }
            if (pictures.size() < 3 || pictures[0] != pictures[2] || pictures[1] != pictures[2]
                || places[0] != places[2] || places[1] != places[2])
                return false;
            rest = now;
            return true;
        }, WaitMs);
        return rest;
    }

    // Clicks the control; the "set" lines the peer received for it, once
    // they and any answer to them are through (empty when none came).
    QStringList press()
    {
        if (!m_roundTrip())
            return {};
        m_peer.clearReceivedLines();
        if (!clickItem(m_window, m_find, m_name))
            return {};
        const auto sets = [this] { return m_peer.receivedLines().filter(QRegularExpression(QStringLiteral("^set "))); };
        if (!QTest::qWaitFor([&] { return !sets().isEmpty(); }, WaitMs) || !m_roundTrip())
            return {};
        return sets();
    }

    // The SVs of "set" lines, sorted (a control that writes several may
    // order them by the direction of the change).
    static QStringList pathsOf(const QStringList& sets)
    {
        static const QRegularExpression set(QStringLiteral("^set \"([^\"]+)\" "));
        QStringList paths;
        for (const QString& line : sets)
            paths << set.match(line).captured(1);
        paths.sort();
        return paths;
    }

    // The peer refuses (or ignores) every write of these SVs until takeWrites().
    void refuseWrites(const QStringList& paths, bool ignore)
    {
        for (const QString& path : paths) {
            m_switched << path;
            if (ignore)
                m_peer.setUnanswered(path, true);
            else
                m_peer.setKeepsValue(path, true);
        }
    }
    void takeWrites()
    {
        for (const QString& path : std::as_const(m_switched)) {
            m_peer.setKeepsValue(path, false);
            m_peer.setUnanswered(path, false);
        }
        m_switched.clear();
    }

    // The whole round, failing the running test where it does not hold: a
    // press the peer takes changes the drawing; while the peer refuses (or
    // ignores) the writes, two presses each ask for the other value than the
    // peer's, the same both times, and the drawing stays the peer's value;
    // once it takes them again, a press brings the first drawing back.
    void check(bool ignore)
    {
        const QImage before = restingPicture();
        QVERIFY2(!before.isNull(), qPrintable(m_name + QLatin1String(" does not come to rest")));

        const QStringList taken = press();
        QVERIFY2(!taken.isEmpty(), qPrintable(m_name + QLatin1String(" sent nothing")));
        QTRY_VERIFY2(picture() != before, qPrintable(m_name + QLatin1String(" does not show the value taken")));
        const QImage after = restingPicture();

        const QStringList paths = pathsOf(taken);
        refuseWrites(paths, ignore);
        QStringList asked;
        for (int i = 0; i < 2; ++i) {
            const QStringList sent = press();
            QCOMPARE(pathsOf(sent), paths);
            QVERIFY2(sent != taken, qPrintable(sent.join(QLatin1Char('\n'))));
            if (i > 0)
                QCOMPARE(sent, asked);
            asked = sent;
            QVERIFY2(picture() == after,
                     qPrintable(m_name + QLatin1String(" shows a value the peer does not hold")));
        }

        takeWrites();
        QCOMPARE(press(), asked);
        QTRY_VERIFY2(picture() == before, qPrintable(m_name + QLatin1String(" does not show the value taken")));
    }

private:
    QQuickWindow* m_window;
    DeviceSimulator& m_peer;
    std::function<QQuickItem*()> m_find;
    QString m_name;
    std::function<bool()> m_roundTrip;
    QStringList m_switched;
};

} // namespace testsupport

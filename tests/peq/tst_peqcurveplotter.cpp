/*
 * Drives PEQCurvePlotter against the simulated processor and checks what it draws and what it
 * writes. Each test binds the plotter to a channel block, which creates five SV bindings per band,
 * and waits for curvePlotted. It then compares the band curves and the sum with a biquad evaluated
 * directly from the calculator's coefficients. Later changes are pushed either through the
 * simulator or straight into a binding with setSvFloatValue. Control-point drags are checked by
 * the set lines the simulator receives. The helpers map pixel x to frequency on a log scale from
 * 20 Hz to 22 kHz across the 1000-pixel rectangle.
 */
#include "controller/basecontroller.h"
#include "peq/peqcurveplotter.h"
#include "sessionfixture.h"

#include <QtTest>

#include <cmath>
#include <complex>

using namespace testsupport;

namespace {

const QString Channel1 = QStringLiteral(R"(\this\Config\UserEQ\SV\Channel_1)");
const QString Channel2 = QStringLiteral(R"(\this\Config\UserEQ\SV\Channel_2)");
// Every curve in these tests is 1000 points wide, one per pixel of this rectangle. The expected
// values use 10 pixels per dB, so +6 dB is 60 and the ±20 dB clamp is ±200.
const QRectF Rect(0, 0, 1000, 200);

QString bandSv(const QString& block, int band, const QString& name)
{
    // Builds the SV name of one band value; for example, block Channel_1, band 1 and Gain give
    // Channel_1_Band_1_Gain.
    return block + QStringLiteral("_Band_%1_%2").arg(band).arg(name);
}

BaseController* bindingOf(const PEQCurvePlotter& plotter, int band, const QString& name)
{
    // Replaces the first character of poPath with a single backslash and appends the band suffix.
    // It then looks the result up among the BaseController children the plotter created in init,
    // and returns nullptr when no binding has that svPath.
    const QString path = QLatin1Char('\\') + bandSv(plotter.poPath().mid(1), band, name);
    const auto all = plotter.findChildren<BaseController*>();
    for (BaseController* sv : all) {
        if (sv->svPath() == path)
            return sv;
    }
    return nullptr;
}

// |H| in dB of the band's section, straight from its coefficients.
double referenceDb(const QtPEQ::sBiquadCoefs& c, double f)
{
    // z1 is z^-1 on the unit circle, with 72000 as the sample rate. The denominator subtracts a1
    // and a2, so the calculator's feedback coefficients carry the opposite sign of the 1 + a1 z^-1
    // + a2 z^-2 form.
    const std::complex<double> z1 = std::polar(1.0, -2.0 * M_PI * f / 72000.0);
    const auto num = double(c.b0) + double(c.b1) * z1 + double(c.b2) * z1 * z1;
    const auto den = 1.0 - double(c.a1) * z1 - double(c.a2) * z1 * z1;
    return 20.0 * std::log10(std::abs(num / den));
}

double pixelFrequency(int x)
{
    // Inverse of nearestPixel, without rounding: x 0 gives 20 Hz, x 500 gives 20·√1100 ≈ 663.3 Hz
    // and x 1000 gives 22000 Hz.
    return std::pow(10.0, std::log10(1100.0) * x / Rect.width() + std::log10(20.0));
}

int nearestPixel(double f)
{
    // Rounds to the nearest pixel: 1000 Hz gives 1000·ln 50 / ln 1100 ≈ 558.6, so 559, whereas the
    // plotter's own control point for that frequency sits at 558.
    return int(std::lround(Rect.width() * std::log(f / 20.0) / std::log(1100.0)));
}

// Counts the diagnostics that name a band the plotter cannot draw.
struct DrawWarnings
{
    // All state is static because a Qt message handler is a plain function pointer. The
    // constructor chains to whatever handler was installed and restarts the count, and the
    // destructor puts that handler back, so the count covers only the lifetime of the object.
    DrawWarnings() { previous = qInstallMessageHandler(&DrawWarnings::handler); count = 0; }
    ~DrawWarnings() { qInstallMessageHandler(previous); }
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        // Only warnings containing "cannot be drawn" are counted; every message is still passed on
        // to the previous handler when there is one, so the test log keeps it.
        if (type == QtWarningMsg && text.contains(QLatin1String("cannot be drawn")))
            ++count;
        if (previous)
            previous(type, context, text);
    }
    static inline int count = 0;
    static inline QtMessageHandler previous = nullptr;
};

} // namespace

// The curve plotter bound to the simulated processor's user EQ.
class TestPEQCurvePlotter : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // One simulator and one session serve all test functions; init resets the band values
        // between them.
        sim = startSimulator();
        QVERIFY(connectSession());
    }

    void init()
    {
        // Band 1 of channel 1: 1 kHz, +6 dB, Q 1, peaking; the others flat.
        for (const QString& block : {Channel1, Channel2}) {
            // Gain 0 and type 0 for all eight bands of both blocks, so values written by an
            // earlier test do not carry into the next one.
            for (int b = 1; b <= 8; ++b) {
                sim->setValue(bandSv(block, b, QStringLiteral("Gain")), QStringLiteral("0"));
                sim->setValue(bandSv(block, b, QStringLiteral("Type")), QStringLiteral("0"));
            }
        }
        sim->setValue(bandSv(Channel1, 1, QStringLiteral("Frequency")), QStringLiteral("1000"));
        sim->setValue(bandSv(Channel1, 1, QStringLiteral("Gain")), QStringLiteral("6"));
        sim->setValue(bandSv(Channel1, 1, QStringLiteral("Q")), QStringLiteral("1"));
        settleAndClear(*sim);
    }

    // Binds a block and waits for the first plot.
    std::unique_ptr<PEQCurvePlotter> plotted(const QString& block, int bands = 8)
    {
        auto plotter = std::make_unique<PEQCurvePlotter>(nullptr, 10);
        // The spy is connected before init and setBoundRectangle, so no emission after binding is
        // missed.
        QSignalSpy done(plotter.get(), &PEQCurvePlotter::curvePlotted);
        plotter->init(block, bands);
        plotter->setBoundRectangle(Rect);
        // QVERIFY cannot be used here because it returns from the function, which must return a
        // value. A timeout therefore only logs a warning, and the caller's own checks fail
        // instead.
        if (!done.wait(testsupport::WaitMs))
            qWarning("no plot");
        // Answers the settle time did not wait for are in as well.
        if (!sessionRoundTrip())
            qWarning("no round trip");
        return plotter;
    }

    void settlesThenPlotsEveryBandOnce();
    void bandValuesAfterThePlot_data();
    void bandValuesAfterThePlot();
    void dragWritesFrequencyAndGain_data();
    void dragWritesFrequencyAndGain();
    void channelSwitchReleasesThePreviousBindings();
    void valuesWithoutAPlaceStayOffTheCurves();
    void bandCountIsLimitedToTheTable();

private:
    std::unique_ptr<DeviceSimulator> sim;
};

void TestPEQCurvePlotter::settlesThenPlotsEveryBandOnce()
{
    // Built by hand rather than through plotted(), so the spies also cover the time before the
    // first plot.
    PEQCurvePlotter plotter(nullptr, 10);
    QSignalSpy curves(&plotter, &PEQCurvePlotter::curvesChanged);
    QSignalSpy done(&plotter, &PEQCurvePlotter::curvePlotted);
    plotter.init(Channel1, 8);
    plotter.setBoundRectangle(Rect);
    // Handles are defined from the start: the defaults until values arrive.
    QCOMPARE(plotter.controlPoint(0).y(), 0);
    // Before any value arrives, the default band sits at the right edge, x 999 or 1000, at 0 dB.
    QVERIFY(plotter.controlPoint(0).x() >= 999 && plotter.controlPoint(0).x() <= 1000);

    // The values arrive within these 400 ms, yet curvesChanged stays silent. The plot waits for
    // the settle period, then emits one curvesChanged per band followed by a single curvePlotted.
    QTest::qWait(400);
    QCOMPARE(curves.count(), 0);
    QCOMPARE(plotter.calculator().bands[0].freq, 1000.0f); // the values arrived meanwhile
    QVERIFY(done.wait(testsupport::WaitMs));
    QCOMPARE(curves.count(), 8);
    QCOMPARE(done.count(), 1);

    const auto& list = plotter.curves();
    // Nine curves: the eight bands, then the sum as the last entry.
    QCOMPARE(list.size(), 9);
    // Band 1 against its section evaluated directly, at every pixel.
    CurveCalculator calc = plotter.calculator();
    // prep(0) prepares band 1's section from the values the plotter holds, so the reference uses
    // the same coefficients as the drawn curve.
    calc.prep(0);
    const QMap<float, float>& band = list[0];
    QCOMPARE(band.size(), 1000);
    for (int x = 0; x < 1000; ++x) {
        // Expected pixel value is the dB response clamped to ±20 dB, times 10; for example, +6 dB
        // at 1 kHz gives 60.
        const double want = std::clamp(referenceDb(calc.coefs, pixelFrequency(x)), -20.0, 20.0) * 10.0;
        QVERIFY2(std::fabs(band.value(float(x)) - want) < 0.1,
                 qPrintable(QStringLiteral("x %1: %2, reference %3").arg(x).arg(band.value(float(x))).arg(want)));
    }
    const int x1k = nearestPixel(1000);
    QVERIFY(std::fabs(band.value(float(x1k)) - 60.0f) < 0.5f);
    // Bands 2 to 8 have gain 0 from init, so every point of their curves is exactly 0.
    for (int b = 1; b < 8; ++b) {
        for (float v : list[b])
            QCOMPARE(v, 0.0f);
    }
    const QMap<float, float>& sum = list[8];
    QCOMPARE(sum.size(), 1000);
    QVERIFY(std::fabs(sum.value(float(x1k)) - 60.0f) < 0.5f);
    QCOMPARE(sum.last(), 0.0f);
    // x 558 is 558.6 truncated, one less than nearestPixel(1000); y 60 is the 6 dB gain at 10
    // pixels per dB.
    QCOMPARE(plotter.controlPoint(0), QPoint(558, 60));
}

void TestPEQCurvePlotter::bandValuesAfterThePlot_data()
{
    QTest::addColumn<float>("type");
    QTest::addColumn<float>("gain");
    QTest::addColumn<float>("slope");
    QTest::addColumn<float>("atOneKilohertz"); // pixels, NaN: not checked
    QTest::addColumn<float>("peak");           // largest value of the curve
    QTest::addColumn<int>("storedType");

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // 30 dB is clamped to 20 dB, which is 200 pixels, both at 1 kHz and at the peak.
    QTest::newRow("boost beyond 20 dB is drawn at 20 dB") << 0.0f << 30.0f << 6.0f << 200.0f << 200.0f << 0;
    // Type 4 is checked only at its 1 kHz corner, where -3.01 dB is -30.1 pixels; its peak is not
    // checked.
    QTest::newRow("highpass: -3.01 dB at its corner") << 4.0f << 3.0f << 6.0f << -30.1f << nan << 4;
    QTest::newRow("highpass with gain 0 is flat") << 4.0f << 0.0f << 6.0f << 0.0f << 0.0f << 4;
    // A fractional type is truncated when stored, 2.7 becoming 2, and draws as a high shelf whose
    // top reaches the full 6 dB.
    QTest::newRow("type 2.7 is a high shelf") << 2.7f << 6.0f << 6.0f << nan << 60.0f << 2;
    // Type 7 is stored as 7, but its curve matches the peaking band: 60 pixels at 1 kHz.
    QTest::newRow("type 7 is drawn as a peak") << 7.0f << 6.0f << 6.0f << 60.0f << 60.0f << 7;
    // A shelf with slope 0 draws flat at every pixel, whatever its gain.
    QTest::newRow("shelf with slope 0 is flat") << 1.0f << 6.0f << 0.0f << 0.0f << 0.0f << 1;
}

void TestPEQCurvePlotter::bandValuesAfterThePlot()
{
    QFETCH(float, type);
    QFETCH(float, gain);
    QFETCH(float, slope);
    QFETCH(float, atOneKilohertz);
    QFETCH(float, peak);
    QFETCH(int, storedType);

    auto plotter = plotted(Channel1);
    QSignalSpy curves(plotter.get(), &PEQCurvePlotter::curvesChanged);
    bindingOf(*plotter, 1, QStringLiteral("Slope"))->setSvFloatValue(slope);
    bindingOf(*plotter, 1, QStringLiteral("Type"))->setSvFloatValue(type);
    bindingOf(*plotter, 1, QStringLiteral("Gain"))->setSvFloatValue(gain);
    // After the first plot, each setSvFloatValue redraws at once, so curvesChanged is counted
    // without any wait. The three writes leave all values of the row in place before the curve is
    // read.
    QVERIFY(curves.count() >= 1);
    QCOMPARE(plotter->calculator().bands[0].type, storedType);

    const QMap<float, float>& band = plotter->curves()[0];
    QCOMPARE(band.size(), 1000);
    if (!std::isnan(atOneKilohertz))
        QVERIFY2(std::fabs(band.value(float(nearestPixel(1000))) - atOneKilohertz) < 0.5f,
                 qPrintable(QString::number(band.value(float(nearestPixel(1000))))));
    if (!std::isnan(peak)) {
        const float top = *std::max_element(band.cbegin(), band.cend());
        QVERIFY2(std::fabs(top - peak) < 0.5f, qPrintable(QString::number(top)));
    }
    // The sum follows the band and ends at 0.
    QCOMPARE(plotter->curves()[8].last(), 0.0f);
    // Pixel 500 is about 663 Hz; with bands 2 to 8 flat, the sum there may differ from band 1 by
    // less than one pixel.
    QVERIFY(std::fabs(plotter->curves()[8].value(500.0f) - band.value(500.0f)) < 1.0f);
}

void TestPEQCurvePlotter::dragWritesFrequencyAndGain_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("graphType");
    QTest::addColumn<QString>("frequency");
    QTest::addColumn<QString>("gain"); // empty: no gain line

    // x 500 is 20·√1100 ≈ 663.325 Hz. Gains follow (200 − y) / 10 in these rows, so y 100 is +10
    // dB, y 200 is 0 dB and y 400 is -20 dB.
    QTest::newRow("middle") << 500 << 100 << 0 << "663.325" << "10";
    QTest::newRow("left edge, 0 dB") << 0 << 200 << 1 << "20" << "0";
    QTest::newRow("right edge, -20 dB") << 1000 << 400 << 2 << "22000" << "-20";
    // Graph types 3 and 4, and the negative type, write only the frequency.
    QTest::newRow("lowpass moves only the frequency") << 500 << 100 << 3 << "663.325" << "";
    QTest::newRow("highpass moves only the frequency") << 1000 << 0 << 4 << "22000" << "";
    QTest::newRow("negative graph type") << 500 << 100 << -1 << "663.325" << "";
}

void TestPEQCurvePlotter::dragWritesFrequencyAndGain()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, graphType);
    QFETCH(QString, frequency);
    QFETCH(QString, gain);

    auto plotter = plotted(Channel1);
    settleAndClear(*sim);
    plotter->setControlPoint(0, x, y, graphType);
    const QString freqLine = QStringLiteral(R"(set "\\this\Config\UserEQ\SV\Channel_1_Band_1_Frequency\f" "%1")").arg(frequency);
    QVERIFY2(waitForLine(*sim, freqLine), qPrintable(sim->receivedLines().join(QLatin1Char('\n'))));
    const QString gainPrefix = QStringLiteral(R"(set "\\this\Config\UserEQ\SV\Channel_1_Band_1_Gain\f")");
    if (gain.isEmpty()) {
        // A line that should not come can only be shown by waiting: 50 ms after the frequency
        // line, no gain line may have arrived.
        QTest::qWait(50);
        QCOMPARE(sim->receivedLines().filter(gainPrefix).size(), 0);
    } else {
        QVERIFY(waitForLine(*sim, gainPrefix + QStringLiteral(R"( "%1")").arg(gain)));
    }
}

void TestPEQCurvePlotter::channelSwitchReleasesThePreviousBindings()
{
    auto plotter = plotted(Channel1);
    settleAndClear(*sim);
    QSignalSpy done(plotter.get(), &PEQCurvePlotter::curvePlotted);
    // clearData before the second init releases the channel 1 bindings, which the simulator sees
    // as unsub lines.
    plotter->clearData();
    plotter->init(Channel2, 8);
    plotter->setBoundRectangle(Rect);
    QVERIFY(done.wait(testsupport::WaitMs));

    const QRegularExpression oldUnsub(QStringLiteral(R"(^unsub "\\\\this\\Config\\UserEQ\\SV\\Channel_1_Band_)"));
    const QRegularExpression newSub(QStringLiteral(R"(^sub "\\\\this\\Config\\UserEQ\\SV\\Channel_2_Band_)"));
    // 40 is 8 bands times the five values bound per band: Gain, Type, Frequency, Q and Slope.
    QCOMPARE(sim->receivedLines().filter(oldUnsub).size(), 40);
    QCOMPARE(sim->receivedLines().filter(newSub).size(), 40);
    QCOMPARE(plotter->findChildren<BaseController*>().size(), 40);
    QCOMPARE(plotter->curves().size(), 9);

    // The previous channel changes nothing; the new one still draws.
    QSignalSpy curves(plotter.get(), &PEQCurvePlotter::curvesChanged);
    // Channel 1 is no longer bound, so its change must leave the curves alone for 200 ms, while
    // the channel 2 change below redraws.
    sim->setValue(bandSv(Channel1, 1, QStringLiteral("Gain")), QStringLiteral("12"));
    QTest::qWait(200);
    QCOMPARE(curves.count(), 0);
    sim->setValue(bandSv(Channel2, 3, QStringLiteral("Gain")), QStringLiteral("-4"));
    QVERIFY(curves.wait(testsupport::WaitMs));
    QVERIFY(plotter->curves()[2].value(500.0f) < 0.0f);
    // Channel 2's band 1 is flat, so none of channel 1's +6 dB remains in the first curve.
    QCOMPARE(*std::max_element(plotter->curves()[0].cbegin(), plotter->curves()[0].cend()), 0.0f);

    // Binding the block again without clearing first does not grow anything.
    plotter->init(Channel2, 8);
    QCOMPARE(plotter->curves().size(), 9);
    QCOMPARE(plotter->findChildren<BaseController*>().size(), 40);
}

void TestPEQCurvePlotter::valuesWithoutAPlaceStayOffTheCurves()
{
    // A block the processor does not know: no value ever arrives.
    auto plotter = plotted(QStringLiteral(R"(\this\Config\UserEQ\SV\Channel_99)"));
    QCOMPARE(plotter->curves().size(), 9);
    // Without values, the handle keeps its default place at the right edge and 0 dB.
    const QPoint unset = plotter->controlPoint(0);
    QVERIFY(unset.x() >= 999 && unset.x() <= 1000);
    QCOMPARE(unset.y(), 0);

    // Installed only now, so warnings from binding the unknown block are not counted.
    DrawWarnings warnings;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    bindingOf(*plotter, 1, QStringLiteral("Gain"))->setSvFloatValue(6);
    // A NaN frequency puts the handle at x 0 and leaves band 1's curve empty.
    bindingOf(*plotter, 1, QStringLiteral("Frequency"))->setSvFloatValue(nan);
    QCOMPARE(plotter->controlPoint(0).x(), 0);
    QVERIFY(plotter->curves()[0].isEmpty());
    bindingOf(*plotter, 1, QStringLiteral("Q"))->setSvFloatValue(2); // another refresh, same fault
    // The Q write redraws with the same NaN frequency, yet only one warning is counted.
    QCOMPARE(DrawWarnings::count, 1);
    bindingOf(*plotter, 1, QStringLiteral("Frequency"))->setSvFloatValue(0);
    QCOMPARE(plotter->controlPoint(0).x(), 0);
    // An infinite gain leaves the handle at y 0, whereas the finite 1e30 moves it upward.
    bindingOf(*plotter, 2, QStringLiteral("Gain"))->setSvFloatValue(inf);
    QCOMPARE(plotter->controlPoint(1).y(), 0);
    bindingOf(*plotter, 2, QStringLiteral("Gain"))->setSvFloatValue(1e30f);
    QVERIFY(plotter->controlPoint(1).y() > 0);
    // A high shelf whose slope has no valid design.
    bindingOf(*plotter, 3, QStringLiteral("Type"))->setSvFloatValue(2);
    bindingOf(*plotter, 3, QStringLiteral("Slope"))->setSvFloatValue(40);
    bindingOf(*plotter, 3, QStringLiteral("Gain"))->setSvFloatValue(6);
    // Band 4 gets a NaN type, which the calculator stores as type 0.
    bindingOf(*plotter, 4, QStringLiteral("Type"))->setSvFloatValue(nan);
    QCOMPARE(plotter->calculator().bands[3].type, 0);

    // Whatever was rejected, no NaN or infinity reaches any curve. The sum keeps all 1000 points,
    // while the curve of band 3's shelf stays empty.
    for (const auto& curve : plotter->curves()) {
        for (float v : curve)
            QVERIFY(std::isfinite(v));
    }
    QCOMPARE(plotter->curves()[8].size(), 1000);
    QVERIFY(plotter->curves()[2].isEmpty());

    // Nothing is written for an item without a size.
    PEQCurvePlotter empty(nullptr, 10);
    empty.init(Channel1, 8);
    settleAndClear(*sim);
    // This plotter never got setBoundRectangle, so it has no size and the drag writes no set line.
    empty.setControlPoint(0, 10, 10, 0);
    QTest::qWait(100);
    QCOMPARE(sim->receivedLines().filter(QStringLiteral("set ")).size(), 0);
}

void TestPEQCurvePlotter::bandCountIsLimitedToTheTable()
{
    PEQCurvePlotter plotter(nullptr, 10);
    // The warning names the requested count. QTest::ignoreMessage also fails the test if that
    // warning is not emitted.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("band count 25")));
    plotter.init(Channel1, 25);
    QCOMPARE(plotter.bandCount(), CurveCalculator::MaxBands);
    // Five bindings per band and one curve per band plus the sum, all at the clamped count.
    QCOMPARE(plotter.findChildren<BaseController*>().size(), 5 * CurveCalculator::MaxBands);
    QCOMPARE(plotter.curves().size(), CurveCalculator::MaxBands + 1);
}

// The test class is declared in this file, so its moc output is included at the end.
QTEST_MAIN(TestPEQCurvePlotter)
#include "tst_peqcurveplotter.moc"

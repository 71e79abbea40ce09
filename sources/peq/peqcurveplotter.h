#pragma once

#include "peq/curvecalculator.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPoint>
#include <QRectF>
#include <QString>
#include <QTimer>
#include <QVector>

class BaseController;

// Binds the five SVs of every band of one EQ block and turns them into one
// curve per band plus the summed curve, sampled at every pixel of a
// logarithmic axis from 20 Hz to 22 kHz. Curve values are heights in pixels
// above the 0 dB line, which is the bottom edge of boundRectangle.
class PEQCurvePlotter : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QRectF boundRectangle READ boundRectangle WRITE setBoundRectangle NOTIFY boundRectangleChanged)
public:
    static constexpr int SettleMs = 500;

    explicit PEQCurvePlotter(QObject* parent = nullptr, int step = 10);
    ~PEQCurvePlotter() override;

    // Binds the bands of poPath (at most CurveCalculator::MaxBands). Curves
    // follow once the settle time after the call has passed.
    void init(const QString& poPath, int bandCount);
    // Stops plotting and releases the bindings of the current block.
    void clearData();

    QRectF boundRectangle() const { return m_rect; }
    void setBoundRectangle(const QRectF& rect);

    // Position of a band's handle: x in pixels, y the height of its gain
    // above the 0 dB line. A coordinate without a usable value is 0.
    QPoint controlPoint(int band) const;
    // Writes the frequency at x and, for graphType 0..2, the gain at y
    // (counted from the top of an item twice the rectangle's height).
    void setControlPoint(int band, qreal x, qreal y, int graphType);

    float xForFreq(float freq) const;
    float yForGain(float gainDb) const;

    QString poPath() const { return m_poPath; }
    int bandCount() const { return m_bandCount; }
    const QList<QMap<float, float>>& curves() const { return m_curves; }
    const CurveCalculator& calculator() const { return m_calc; }
    bool isSettling() const { return m_settle.isActive(); }

signals:
    void curvesChanged(const QList<QMap<float, float>>& m);
    void boundRectangleChanged(const QRectF& m);
    void curvePlotted();

public slots:
    void onBoundRectangleChanged(const QRectF& r);
    void onSVChanged(QObject* sender);
    void timerTick();

private:
    void createPEQSVs();
    BaseController* createSV(const QString& name, int band);
    void refreshBandPoints(int band);
    void refreshAll();
    void releaseBindings();
    // The pixel grid of the current rectangle and its phase terms.
    void updateGrid();
    void rebuildSum();
    void storeCurve(int index, const QVector<float>& values);
    BaseController* binding(int band, const QString& name) const;
    QString bandPath(int band, const QString& name) const;

    int m_step;
    int m_bandCount = 0;
    float m_logSpan = 3.0413923f;
    float m_logStart = 1.30103f;
    QString m_poPath;
    QTimer m_settle;
    QRectF m_rect;
    CurveCalculator m_calc;
    QList<QMap<float, float>> m_curves;
    QList<QMap<float, float>> m_spare;
    QMap<QString, BaseController*> m_bindings;
    QMap<QString, int> m_bandOfPath;
    QMap<QString, QString> m_nameOfPath;

    // Per-pixel frequencies and phase terms of the current width, and the
    // plain values of every band curve (empty: not drawn).
    float m_gridWidth = -1.0f;
    QVector<float> m_gridFreqs;
    std::vector<double> m_gridPhase;
    QVector<QVector<float>> m_bandValues;
    QVector<bool> m_bandReported;
};

#pragma once

#include <QList>
#include <QMap>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QStringList>
#include <QVariant>
#include <QVector>

class PEQCurvePlotter;

// The painted EQ graph of one block: a filled curve per band, the white
// summed curve and, when a page supplies them, room, target and resultant
// curves. Publishes one control point per band for the page's handles.
// The vertical middle is 0 dB, the top +20 dB and the bottom -20 dB.
class PEQGraphItem : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(QString poPath READ poPath WRITE setPoPath NOTIFY poPathChanged)
    Q_PROPERTY(QString svName READ svName WRITE setSvName NOTIFY svNameChanged)
    Q_PROPERTY(QVariant bandColors READ bandColors WRITE setBandColors)
    Q_PROPERTY(int bandCount READ bandCount WRITE setBandCount NOTIFY bandCountChanged)
    Q_PROPERTY(int currentBandIndex READ currentBandIndex WRITE setCurrentBandIndex NOTIFY currentBandIndexChanged)
    Q_PROPERTY(QVariantList controlPoints READ controlPoints NOTIFY controlPointsChanged)
    Q_PROPERTY(bool showRoomCurve READ showRoomCurve WRITE setShowRoomCurve)
    Q_PROPERTY(QString roomCurveString READ roomCurveString WRITE setRoomCurveString)
    Q_PROPERTY(QString targetCurveString READ targetCurveString WRITE setTargetCurveString)
    Q_PROPERTY(bool finalResultantVisible READ finalResultantVisible WRITE setFinalResultantVisible)
public:
    // The plotter's band table holds 20 bands; the summed curve takes one
    // of the 20 curves a graph draws.
    static constexpr int MaxBands = 19;
    // Frequencies of the values of a room or target string.
    static constexpr int HatsCount = 672;
    static const float* hatsFreq();

    explicit PEQGraphItem(QQuickItem* parent = nullptr);

    void paint(QPainter* painter) override;

    QString poPath() const { return m_poPath; }
    void setPoPath(const QString& path);
    QString svName() const { return QString(); }
    void setSvName(const QString&) {}
    QVariant bandColors() const { return m_bandColors; }
    void setBandColors(const QVariant& colors);
    int bandCount() const { return m_bandCount; }
    void setBandCount(int count);
    int currentBandIndex() const { return m_currentBandIndex; }
    void setCurrentBandIndex(int index);
    QVariantList controlPoints() const { return m_controlPoints; }
    bool showRoomCurve() const { return m_showRoomCurve; }
    void setShowRoomCurve(bool show);
    QString roomCurveString() const { return m_roomCurveString; }
    void setRoomCurveString(const QString& text);
    QString targetCurveString() const { return m_targetCurveString; }
    void setTargetCurveString(const QString& text);
    bool finalResultantVisible() const { return m_finalResultantVisible; }
    void setFinalResultantVisible(bool visible);

    PEQCurvePlotter* plotter() const { return m_plotter; }
    bool isReady() const { return m_ready; }
    const QList<QMap<float, float>>& curves() const { return m_curves; }

    Q_INVOKABLE void componentCompleted();
    Q_INVOKABLE void channelChanged();
    Q_INVOKABLE void setControlPoint(int pointID, qreal x, qreal y, int graphType);
    Q_INVOKABLE void setTouchPointsVisible(bool visible);

signals:
    void poPathChanged(const QString& poPath);
    void svNameChanged(const QString& svName);
    void currentBandIndexChanged(int newIndex);
    void controlPointsChanged(const QVariantList& a);
    void bandCountChanged(int c);
    void curvePlotted();

public slots:
    void dimensionsChanged();
    void onCurvesChanged(const QList<QMap<float, float>>& m);
    void boundingRectChanged();

private:
    void updateRectangle();
    void refreshControlPoints();
    QColor bandColor(int band) const;
    void checkColours() const;
    // The values of a room or target string; empty when it holds too few.
    static QVector<float> parseCurve(const QString& text);

    PEQCurvePlotter* m_plotter;
    QString m_poPath;
    QVariant m_bandColors;
    QStringList m_colorNames;
    int m_bandCount = 0;
    int m_currentBandIndex = 0;
    bool m_ready = false;
    bool m_showRoomCurve = false;
    bool m_touchPointsVisible = true;
    bool m_finalResultantVisible = false;
    QString m_roomCurveString;
    QString m_targetCurveString;
    QVector<float> m_room;
    QVector<float> m_target;
    QList<QMap<float, float>> m_curves;
    QVariantList m_controlPoints;
};

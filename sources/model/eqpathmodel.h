#pragma once

#include <QObject>
#include <QString>

// The SV paths of one selected EQ band of one output row, for the EQ pages.
// The page writes the configuration, then the row (channelIndex) or the band;
// the paths follow, each announced only when it changed. Rows outside the
// layout and bands outside the EQ are refused with a debug line.
class EqPathModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int currentConfig READ currentConfig WRITE setCurrentConfig NOTIFY currentConfigChanged)
    Q_PROPERTY(QString frequencySVPath READ frequencySVPath WRITE setFrequencySVPath NOTIFY frequencySVPathChanged)
    Q_PROPERTY(QString gainSVPath READ gainSVPath WRITE setGainSVPath NOTIFY gainSVPathChanged)
    Q_PROPERTY(QString qSVPath READ qSVPath WRITE setQSVPath NOTIFY qSVPathChanged)
    Q_PROPERTY(QString slopeSVPath READ slopeSVPath WRITE setSlopeSVPath NOTIFY slopeSVPathChanged)
    Q_PROPERTY(QString poPath READ poPath WRITE setPoPath NOTIFY poPathChanged)
    Q_PROPERTY(int channelIndex READ channelIndex WRITE setChannelIndex NOTIFY channelIndexChanged)
    Q_PROPERTY(int bandIndex READ bandIndex WRITE setBandIndex NOTIFY bandIndexChanged)
    Q_PROPERTY(QString typeSVPath READ typeSVPath WRITE setTypeSVPath NOTIFY typeSVPathChanged)
    Q_PROPERTY(QString restoreSVPath READ restoreSVPath WRITE setRestoreSVPath NOTIFY restoreSVPathChanged)
public:
    int currentConfig() const { return m_config; }
    int channelIndex() const { return m_channel; }
    int bandIndex() const { return m_band; }
    QString frequencySVPath() const { return m_frequency; }
    QString gainSVPath() const { return m_gain; }
    virtual QString qSVPath() const { return m_q; }
    QString slopeSVPath() const { return m_slope; }
    QString poPath() const { return m_po; }
    QString typeSVPath() const { return m_type; }
    QString restoreSVPath() const { return m_restore; }

    virtual int bandCount() const = 0;

public slots:
    void setCurrentConfig(int config);
    void setChannelIndex(int channel);
    void setBandIndex(int band);
    void setFrequencySVPath(const QString& path);
    void setGainSVPath(const QString& path);
    virtual void setQSVPath(const QString& path);
    void setSlopeSVPath(const QString& path);
    void setPoPath(const QString& path);
    void setTypeSVPath(const QString& path);
    void setRestoreSVPath(const QString& path);

signals:
    void frequencySVPathChanged(const QString& path);
    void gainSVPathChanged(const QString& path);
    void qSVPathChanged(const QString& path);
    void slopeSVPathChanged(const QString& path);
    void poPathChanged(const QString& path);
    void channelIndexChanged(int channel);
    void bandIndexChanged(int band);
    void currentConfigChanged(int config);
    void typeSVPathChanged(const QString& path);
    void restoreSVPathChanged(const QString& path);

protected:
    explicit EqPathModel(QObject* parent = nullptr);

    // Whether a row of the current configuration can be edited.
    virtual bool acceptsRow(int row) const;
    // Rebuilds the paths of channel and band, both valid.
    virtual void updateAllSVPath(int channel, int band) = 0;

    // Stores a differing text and announces it.
    template<typename Owner>
    void assign(QString& field, const QString& value, void (Owner::*changed)(const QString&))
    {
        if (field == value)
            return;
        field = value;
        emit(static_cast<Owner*>(this)->*changed)(value);
    }

    int m_config = -1;

private:
    void update();

    int m_channel = -1;
    int m_band = -1;
    QString m_frequency;
    QString m_gain;
    QString m_q;
    QString m_slope;
    QString m_po;
    QString m_type;
    QString m_restore;
};

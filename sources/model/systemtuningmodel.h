#pragma once

#include "model/eqpathmodel.h"

// The room EQ (twelve bands) and the tuning values of one output row's strip.
// The strip comes from the output table; a row without a strip (aux rows, no
// known configuration) is refused, so no path is built with an empty block.
class SystemTuningModel : public EqPathModel
{
    Q_OBJECT
    Q_PROPERTY(QString flatSVPath READ flatSVPath WRITE setFlatSVPath NOTIFY flatSVPathChanged)
    Q_PROPERTY(QString roomDelayTime READ roomDelayTime WRITE setRoomDelayTime NOTIFY roomDelayTimeChanged)
    Q_PROPERTY(QString speakerLevelGain READ speakerLevelGain WRITE setSpeakerLevelGain NOTIFY speakerLevelGainChanged)
    Q_PROPERTY(QString polarity READ polarity WRITE setPolarity NOTIFY polarityChanged)
    Q_PROPERTY(QString limiter READ limiter WRITE setLimiter NOTIFY limiterChanged)
    Q_PROPERTY(QString byPassChannel READ byPassChannel WRITE setByPassChannel NOTIFY byPassChannelChanged)
public:
    static constexpr int Bands = 12;

    explicit SystemTuningModel(QObject* parent = nullptr);

    int bandCount() const override { return Bands; }
    QString qSVPath() const override;
    QString flatSVPath() const { return m_flat; }
    QString roomDelayTime() const { return m_delay; }
    QString speakerLevelGain() const { return m_level; }
    QString polarity() const { return m_polarity; }
    QString limiter() const { return m_limiter; }
    QString byPassChannel() const { return m_bypass; }

public slots:
    void setQSVPath(const QString& path) override;
    void setFlatSVPath(const QString& path);
    void setRoomDelayTime(const QString& path);
    void setSpeakerLevelGain(const QString& path);
    void setPolarity(const QString& path);
    void setLimiter(const QString& path);
    void setByPassChannel(const QString& path);

signals:
    void flatSVPathChanged(const QString& path);
    void roomDelayTimeChanged(const QString& path);
    void speakerLevelGainChanged(const QString& path);
    void polarityChanged(const QString& path);
    void limiterChanged(const QString& path);
    void byPassChannelChanged(const QString& path);

protected:
    bool acceptsRow(int row) const override;
    void updateAllSVPath(int channel, int band) override;

private:
    QString m_flat;
    QString m_delay;
    QString m_level;
    QString m_polarity;
    QString m_limiter;
    QString m_bypass;
};

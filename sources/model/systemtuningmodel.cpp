/*
 * Builds the processor paths of one output row's room EQ band and tuning values from the strip
 * name that OutputConfiguration gives for the row under m_config. acceptsRow() refuses rows
 * without a strip, and updateAllSVPath() returns early for them, so no path is made from an empty
 * strip. Band paths combine the strip with the 1-based band number. Strip-only paths cover delay,
 * level, polarity, limiter and bypass. Each setter passes its member, the new path and its change
 * signal to the inherited assign(). The qSVPath pair only adds logging around the base behaviour.
 */
#include "systemtuningmodel.h"

#include "base/constants.h"
#include "model/outputconfiguration.h"

#include <QDebug>

SystemTuningModel::SystemTuningModel(QObject* parent)
    : EqPathModel(parent)
{
}

QString SystemTuningModel::qSVPath() const
{
    // Overridden only to log; the value returned is the base class's.
    const QString path = EqPathModel::qSVPath();
    qDebug() << Q_FUNC_INFO << path;
    return path;
}

void SystemTuningModel::setQSVPath(const QString& path)
{
    qDebug() << Q_FUNC_INFO << path;
    EqPathModel::setQSVPath(path);
}

bool SystemTuningModel::acceptsRow(int row) const
{
    // A row passes only when the base accepts it and the configuration also names a strip for it.
    return EqPathModel::acceptsRow(row) && !OutputConfiguration::stripName(m_config, row).isEmpty();
}

void SystemTuningModel::updateAllSVPath(int channel, int band)
{
    const QString strip = OutputConfiguration::stripName(m_config, channel);
    qDebug() << Q_FUNC_INFO << strip;
    // Returning here leaves the previous row's paths in place rather than blanking them.
    if (strip.isEmpty()) {
        // The configuration changed under the selected row: keep the paths.
        qDebug() << Q_FUNC_INFO << "row" << channel << "has no strip in configuration" << m_config;
        return;
    }
    // Bands are 1-based in the paths. Band 2 becomes "3", so the frequency path is the format
    // filled with the strip and "3", followed by "%".
    const QString b = QString::number(band + 1);
    const QString percent = QStringLiteral("%");
    setPoPath(SYSTEMTUNING_POPATH.arg(strip));
    setFrequencySVPath(SYSTEMTUNING_FREQ_SV_PATH_FORMAT.arg(strip, b) + percent);
    setGainSVPath(SYSTEMTUNING_GAIN_SV_PATH_FORMAT.arg(strip, b) + percent);
    setQSVPath(SYSTEMTUNING_Q_SV_PATH_FORMAT.arg(strip, b) + percent);
    setSlopeSVPath(SYSTEMTUNING_SLOPE_SV_PATH_FORMAT.arg(strip, b) + percent);
    // The type path ends in "f" instead of "%". The tuning paths below are built from the strip
    // alone and get no suffix.
    setTypeSVPath(SYSTEMTUNING_BAND_TYPE_SV_PATH_FORMAT.arg(strip, b) + QStringLiteral("f"));
    setRoomDelayTime(SYSTEMTUNING_ROOM_DELAY_SV_PATH_FORMAT.arg(strip));
    setSpeakerLevelGain(SYSTEMTUNING_SPEAKER_GAIN_SV_PATH_FORMAT.arg(strip));
    setPolarity(SYSTEMTUNING_POLARITY_SV_PATH_FORMAT.arg(strip));
    setLimiter(SYSTEMTUNING_LIMITER_SV_PATH_FORMAT.arg(strip));
    setByPassChannel(SYSTEMTUNING_MONO_ROOM_EQ_BYPASS_SV_PATH_FORMAT.arg(strip));
    // EqPathModel::qSVPath() is called directly so that the override's own log line is not printed
    // in the middle of this one.
    qDebug() << Q_FUNC_INFO << poPath() << frequencySVPath() << gainSVPath() << EqPathModel::qSVPath()
             << slopeSVPath() << typeSVPath() << roomDelayTime() << speakerLevelGain() << polarity() << limiter()
             << byPassChannel();
}

void SystemTuningModel::setFlatSVPath(const QString& path)
{
    // Every setter in this file routes through assign() with its own member and change signal.
    assign(m_flat, path, &SystemTuningModel::flatSVPathChanged);
}

void SystemTuningModel::setRoomDelayTime(const QString& path)
{
    assign(m_delay, path, &SystemTuningModel::roomDelayTimeChanged);
}

void SystemTuningModel::setSpeakerLevelGain(const QString& path)
{
    assign(m_level, path, &SystemTuningModel::speakerLevelGainChanged);
}

void SystemTuningModel::setPolarity(const QString& path)
{
    assign(m_polarity, path, &SystemTuningModel::polarityChanged);
}

void SystemTuningModel::setLimiter(const QString& path)
{
    assign(m_limiter, path, &SystemTuningModel::limiterChanged);
}

void SystemTuningModel::setByPassChannel(const QString& path)
{
    assign(m_bypass, path, &SystemTuningModel::byPassChannelChanged);
}

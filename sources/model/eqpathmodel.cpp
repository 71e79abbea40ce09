/*
 * Holds the selection (configuration, output row, band) and its path strings, and leaves the path
 * building to the subclass through updateAllSVPath. The row and band setters check the value,
 * store it, have the paths rebuilt, then announce the index. Each path setter goes through assign,
 * so only a changed text is stored and announced.
 */
#include "eqpathmodel.h"

#include "model/outputconfiguration.h"

#include <QDebug>

EqPathModel::EqPathModel(QObject* parent)
    : QObject(parent)
{
}

bool EqPathModel::acceptsRow(int row) const
{
    return row >= 0 && row < OutputConfiguration::rowCount(m_config);
}

void EqPathModel::setCurrentConfig(int config)
{
    // Only stores and announces: paths are rebuilt on the next row or band change, and a row set
    // earlier is not rechecked against the new configuration.
    if (config == m_config)
        return;
    m_config = config;
    emit currentConfigChanged(config);
}

void EqPathModel::setChannelIndex(int channel)
{
    if (channel == m_channel)
        return;
    if (!acceptsRow(channel)) {
        qDebug() << Q_FUNC_INFO << "row" << channel << "refused in configuration" << m_config;
        return;
    }
    m_channel = channel;
    // Paths are rebuilt before channelIndexChanged, so listeners of the index already read the new
    // row's paths.
    update();
    emit channelIndexChanged(channel);
}

void EqPathModel::setBandIndex(int band)
{
    if (band == m_band)
        return;
    if (band < 0 || band >= bandCount()) {
        qDebug() << Q_FUNC_INFO << "band" << band << "refused";
        return;
    }
    m_band = band;
    update();
    emit bandIndexChanged(band);
}

void EqPathModel::update()
{
    // Nothing is built until both a row and a band have been accepted; both start at -1.
    if (m_channel < 0 || m_band < 0)
        return;
    updateAllSVPath(m_channel, m_band);
}

void EqPathModel::setFrequencySVPath(const QString& path)
{
    assign(m_frequency, path, &EqPathModel::frequencySVPathChanged);
}

void EqPathModel::setGainSVPath(const QString& path)
{
    assign(m_gain, path, &EqPathModel::gainSVPathChanged);
}

void EqPathModel::setQSVPath(const QString& path)
{
    assign(m_q, path, &EqPathModel::qSVPathChanged);
}

void EqPathModel::setSlopeSVPath(const QString& path)
{
    assign(m_slope, path, &EqPathModel::slopeSVPathChanged);
}

void EqPathModel::setPoPath(const QString& path)
{
    assign(m_po, path, &EqPathModel::poPathChanged);
}

void EqPathModel::setTypeSVPath(const QString& path)
{
    assign(m_type, path, &EqPathModel::typeSVPathChanged);
}

void EqPathModel::setRestoreSVPath(const QString& path)
{
    assign(m_restore, path, &EqPathModel::restoreSVPathChanged);
}

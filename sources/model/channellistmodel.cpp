/*
 * Implements ChannelListModel's non-template helpers: the one-time configuration that triggers
 * populate(), the conversion of processor text and floats to ints, and the SV paths of input rows.
 */
#include "model/channellistmodel.h"

#include "controller/processornumber.h"

#include "base/constants.h"

#include <QDebug>
#include <cmath>

void ChannelListModel::setConfiguration(int configuration)
{
    // A later call keeps the first layout; a different value is only logged, and an equal one
    // returns silently.
    if (m_configured) {
        if (configuration != m_config)
            qDebug() << metaObject()->className() << "keeps configuration" << m_config << "- ignoring" << configuration;
        return;
    }
    // The flag is set before populate(), so a setConfiguration reached from populate returns early
    // instead of building twice.
    m_configured = true;
    m_config = configuration;
    populate();
    emit configurationChanged(m_config);
}

int ChannelListModel::groupNumber(const QString& text)
{
    return processorInt(text, 0, 12, 0);
}

ChannelListModel::Input ChannelListModel::input(int configuration, int row)
{
    static constexpr int TalkbackRow = 23;
    // Row 23 is input 24, the talkback microphone only in even configurations. Example: row 5
    // gives Input{6, false}.
    return Input{ row + 1, row == TalkbackRow && OutputConfiguration::isEvenConfiguration(configuration) };
}

std::function<QString(const ChannelListModel::Input&)> ChannelListModel::inputSv(const QString& format)
{
    return [format](const Input& in) { return format.arg(in.number); };
}

std::function<QString(const OutputConfiguration::Row&)> ChannelListModel::rowSv(const QString& format)
{
    return [format](const OutputConfiguration::Row& row) { return format.arg(row.number); };
}

QString ChannelListModel::inputNamePath(const Input& input)
{
    // The empty path makes Columns::bindAt skip the name binding for the talkback row.
    return input.talkback ? QString() : INPUT_CHANNELNAME_SV_PATH_FORMAT.arg(input.number);
}

int ChannelListModel::truncated(float value)
{
    return processorInt(value);
}

#include "model/channellistmodel.h"

#include <QDebug>

void ChannelListModel::setConfiguration(int configuration)
{
    if (m_configured) {
        if (configuration != m_config)
            qDebug() << metaObject()->className() << "keeps configuration" << m_config << "- ignoring" << configuration;
        return;
    }
    m_configured = true;
    m_config = configuration;
    populate();
    emit configurationChanged(m_config);
}

int ChannelListModel::groupNumber(const QString& text)
{
    bool ok = false;
    const int group = text.toInt(&ok, 10);
    return ok && group >= 0 && group <= 12 ? group : 0;
}

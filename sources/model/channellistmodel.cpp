#include "channellistmodel.h"

int ChannelListModel::groupNumber(const QString& text)
{
    bool ok = false;
    const int group = text.toInt(&ok, 10);
    return ok && group >= 0 && group <= 12 ? group : 0;
}

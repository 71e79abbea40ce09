#pragma once

#include "model/deviceinfolistmodel.h"

// The desktop controllers with an open session.
class ConnectedController : public DeviceInfoListModel
{
    Q_OBJECT
public:
    explicit ConnectedController(QObject* parent = nullptr);
};

#include "connectedcontroller.h"

ConnectedController::ConnectedController(QObject* parent)
    : DeviceInfoListModel(parent)
{
}

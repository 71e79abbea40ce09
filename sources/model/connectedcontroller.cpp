#include "model/connectedcontroller.h"

ConnectedController::ConnectedController(QObject* parent)
    : DeviceInfoListModel(parent)
{
}

#include "communication/clientconnectionwatchdog.h"
#include "communication/metatypes.h"
#include "communication/remoteconnectionwatchdog.h"
#include "communication/tcpclient.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    registerDeviceLinkMetaTypes();

    TCPClient::instance();
    ClientConnectionWatchDog::instance();
    RemoteConnectionWatchDog::instance();

    return app.exec();
}

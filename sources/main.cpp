#include "communication/clientconnectionwatchdog.h"
#include "communication/remoteconnectionwatchdog.h"
#include "communication/tcpclient.h"
#include "qmlregistration.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    registerQmlTypes();

    TCPClient::instance();
    ClientConnectionWatchDog::instance();
    RemoteConnectionWatchDog::instance();

    return app.exec();
}

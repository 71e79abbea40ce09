#include "applicationsetup.h"
#include "base/persistency.h"
#include "communication/curlglobal.h"
#include "runguard.h"

#include <QApplication>
#include <QQuickView>

#include <cstdio>

int main(int argc, char* argv[])
{
    initialiseCurl(); // before any thread starts
    RunGuard guard(RunGuard::userKey(ApplicationSetup::applicationKey()));
    if (!guard.tryToRun()) {
        std::fprintf(stderr, "sorellan24: the application is already running for this user; this copy ends.\n");
        return 0;
    }

    ApplicationSetup::prepareDisplay();
    QApplication app(argc, argv);
    ApplicationSetup::chooseSceneGraph();
    ApplicationSetup::initResources();
    ApplicationSetup::prepareUserPath();

    // The settings outlive the view, so no page torn down at exit reads a freed object.
    Persistency settings;
    int result = 0;
    {
        QQuickView view;
        ApplicationSetup::setupEngine(view, settings);
        ApplicationSetup::loadMainWindow(view);
        view.show();
        result = app.exec();
    }
    return result;
}

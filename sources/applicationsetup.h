#pragma once

#include <QString>

class DesktopControllerListModel;
class Persistency;
class QQmlEngine;
class QQuickView;

// The writable application-data directory and its "/LOG" folder.
extern QString USER_PATH;
extern QString LOG_PATH;
extern QString strLogPath;

// The start-up steps that main and the tests share.
namespace ApplicationSetup {

// The fixed application identifier handed to the single-instance guard.
QString applicationKey();

// Without a display (no X11 or Wayland session) the window is drawn off screen.
// Run before the application object exists.
void prepareDisplay();

// Off screen there is no OpenGL context: the software scene graph draws the
// window. Run after the application object exists, before any window.
void chooseSceneGraph();

// Resolves and creates USER_PATH and LOG_PATH; run before the application names
// are set, so the path stays where earlier versions put it.
void prepareUserPath();

// The compiled-in page and image bundles.
void initResources();

// The long-lived objects and registrations the pages rely on: the Controller,
// the desktop-controller list, every context property, type, singleton and
// meta-type, the settings defaults and the version and scale values. Returns the
// desktop-controller list (never deleted).
DesktopControllerListModel* setupEngine(QQuickView& view, Persistency& settings);

// Names of the application (after the main page is loaded).
void setApplicationNames();

// Loads the main window into the view, names the application and sets the
// smallest window size.
void loadMainWindow(QQuickView& view);

} // namespace ApplicationSetup

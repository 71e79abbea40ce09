#pragma once

#include <QSize>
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

// The smallest layout of the pages, in device-independent pixels.
QSize designSize();

// What shows the design in a window of that size: 1 where it fits, smaller
// where the window is smaller than the design in either direction.
qreal contentScale(const QSizeF& window);

// The smallest window on a screen whose available area is that size: the
// design, scaled down to fit the area where it does not.
QSize minimumWindowSize(const QSize& available);

// The opening window: the design, bounded by the available area.
QSize openingWindowSize(const QSize& available);

// Keeps the view's content (the page and the pop-up layer) at least the design
// size, scaled down to the window, so that every control stays on screen.
void fitContentToWindow(QQuickView& view);

// Loads the main window into the view, names the application, bounds the
// window by the screen's available area (the smallest size and the opening
// one) and scales the content down where the design does not fit.
void loadMainWindow(QQuickView& view);

} // namespace ApplicationSetup

#pragma once

#include <QSize>
#include <QString>

class DesktopControllerListModel;
class Persistency;
class QQmlContext;
class QQmlEngine;
class QQuickView;
class QScreen;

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

// The smallest layout of the pages, in design pixels.
QSize designSize();

// The pages' scale on that screen, horizontal and vertical (published as
// screenDpiX and screenDpiY; the pages multiply their design sizes by it): the
// physical dots per inch over 96, counted in the screen's pixels at the scale
// the person chose, so that the pages follow that scale instead of undoing it.
QSizeF pageScale(const QScreen* screen);

// The pages' layout as they draw it, in device-independent pixels: the design
// size times the scale published in that context (1 where there is none, as
// the pages read it).
QSizeF layoutSize(const QQmlContext* context);

// What shows the layout in a window of that size: 1 where it fits, smaller
// where the window is smaller than the layout in either direction, and only
// as much as that.
qreal contentScale(const QSizeF& window, const QSizeF& layout);

// The smallest window on a screen whose available area is that size: the
// design size, scaled down to fit the area where it does not. A layout drawn
// larger than the design is shrunk to such a window, only as far as needed.
QSize minimumWindowSize(const QSize& available);

// The opening window: the layout, bounded by the available area.
QSize openingWindowSize(const QSize& available, const QSizeF& layout);

// Keeps the view's content (the page and the pop-up layer) at least the
// layout's size, scaled down to the window, so that every control stays on
// screen.
void fitContentToWindow(QQuickView& view);

// Loads the main window into the view, names the application, bounds the
// window by the screen's available area (the smallest size and the opening
// one) and scales the content down where the layout does not fit.
void loadMainWindow(QQuickView& view);

} // namespace ApplicationSetup

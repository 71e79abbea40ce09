pragma Singleton
import QtQuick 2.12

// The page registry: every page once, with its id, file, title, loader options,
// menu entry and whether an engineer may open it. The loader (main.qml), the
// menu (CVMenuBar.qml) and the role rules read it.
QtObject {
    readonly property int spalshScreen: -1
    readonly property int deviceDiscovery: 1
    readonly property int controls: 2
    readonly property int storeRecall: 3
    readonly property int editSettings: 4
    readonly property int sceneBuilder: 5
    readonly property int speakerLayout: 6
    readonly property int systemTuning: 7
    readonly property int ferrolinkSettings: 8
    readonly property int sorellanDC: 9
    readonly property int setting: 10
    readonly property int initialSetup: 15

    // file: under qml/; wait: show "Please wait..." while it loads; panel: the
    // master panel may show; engineer: open to the engineer role too;
    // menu: its entry (section, name, icon), in menu order; null for none.
    readonly property var pages: [
        { id: deviceDiscovery, file: "DeviceDiscoverView.qml", name: "Device Discovery", wait: false, panel: false,
          engineer: true, menu: { section: "Main User Menu", name: "Device Discovery", icon: "device_discovery" } },
        { id: controls, file: "Sessions.qml", name: "Controls", wait: true, panel: false,
          engineer: true, menu: { section: "Main User Menu", name: "Controls", icon: "controls" } },
        { id: storeRecall, file: "SessionPreset.qml", name: "Store/Recall", wait: false, panel: true,
          engineer: false, menu: { section: "Profile", name: "Store / Recall", icon: "store_recall" } },
        { id: editSettings, file: "EditSettings.qml", name: "Edit settings", wait: true, panel: true,
          engineer: false, menu: { section: "Profile", name: "Edit Settings", icon: "Edit_Settings" } },
        { id: sceneBuilder, file: "Scene.qml", name: "Scene Builder", wait: true, panel: true,
          engineer: false, menu: { section: "Profile", name: "Scene Builder", icon: "Scene_Builder" } },
        { id: speakerLayout, file: "Config.qml", name: "Speaker Layout", wait: false, panel: true,
          engineer: false, menu: { section: "Configuration", name: "Speaker Layout", icon: "Speaker_Layout" } },
        { id: systemTuning, file: "SystemTuningSwipeView.qml", name: "SystemTuning", wait: true, panel: true,
          engineer: false, menu: { section: "Configuration", name: "System Calibration", icon: "system_calibration" } },
        { id: ferrolinkSettings, file: "FERROLinkSettings.qml", name: "FERRO link Outputs", wait: true, panel: true,
          engineer: false, menu: { section: "Global", name: "FERRO Link Output", icon: "FERRO-Link" } },
        { id: sorellanDC, file: "SorellanDCSwipeView.qml", name: "Desktop Controler", wait: true, panel: true,
          engineer: false, menu: { section: "Global", name: "Desktop Controller", icon: "controllersetup" } },
        { id: setting, file: "Settings.qml", name: "Settings", wait: true, panel: true,
          engineer: false, menu: { section: "Global", name: "Settings", icon: "settings" } },
        { id: initialSetup, file: "InitialSetUpView.qml", name: "Initial Speaker Layout", wait: false, panel: false,
          engineer: true, menu: null }
    ]

    // The page with this id, or undefined.
    function page(id) {
        for (var i = 0; i < pages.length; ++i) {
            if (pages[i].id === id)
                return pages[i]
        }
        return undefined
    }

    // Whether a page may open: the engineer (user role) only opens engineer pages.
    function allowed(id, isEngineer) {
        var p = page(id)
        return p !== undefined && (!isEngineer || p.engineer)
    }

    // The menu names of the pages only the administrator may open, in menu
    // order: what the master password guards. tools/images/make-images.py
    // reads the same entries for the Settings help picture.
    function adminOnlyMenuNames() {
        var names = []
        for (var i = 0; i < pages.length; ++i) {
            if (pages[i].menu && !pages[i].engineer)
                names.push(pages[i].menu.name)
        }
        return names
    }

    // The menu entries ({ section, name, icon, page }) for the administrator, or
    // the engineer pages' entries for every other role.
    function menuEntries(isAdmin) {
        var list = []
        for (var i = 0; i < pages.length; ++i) {
            var p = pages[i]
            if (p.menu && (isAdmin || p.engineer))
                list.push({ section: p.menu.section, name: p.menu.name, icon: p.menu.icon, page: p.id })
        }
        return list
    }
}

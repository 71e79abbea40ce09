import QtQuick 2.12
import "../theme"
import "../../other/CorvaneConst.js" as PR

// The application's own updates: check, download and install the installer
// of a newer version. Installers exist for macOS and Windows only; elsewhere
// a newer version is announced as an App Store update.
UpdateStrip {
    id: appStrip
    objectName: "applicationUpdaterStrip"

    // The operating system, as Qt names it; tests set it.
    property string platform: Qt.platform.os
    readonly property bool installerPlatform: platform === "osx" || platform === "windows"

    title: "Application Updater"
    namePrefix: "app"
    startupKey: PR.const_CHECK_APP_UPDATES_ONSTART
    // updater: applicationUpdater, given by the page.
    installedVersion: updater ? updater.applicationVersion : ""
    readyPrefix: "Install v"
    upToDateText: "Your application is up to date."
    failedTitle: "Application Download Failed!"
    cachedAction: "to install the new version."
    downloadAllowed: installerPlatform

    onReadyClicked: appStrip.host.showDialog("InstallUpdate", "Sorellan", "",
                                    "Do you want to close the application and install the new version?",
                                    false, false, true, false)
    Connections {
        target: appStrip
        function onNewerVersionRefused(version) {
            appStrip.host.showDialog("AppStore", "Sorellan", "", "A new version '" + version
                                     + "' is available on the App Store." + " Please update your application.",
                                     false, true, false, false)
            appStrip.updater.updateState = appStrip.checkState
        }
    }

    Connections {
        target: appStrip.host
        function onDialogAccepted(nickname) {
            if (!appStrip.installerPlatform)
                return
            // The installer opens only after the user said yes to it here.
            if (nickname === "InstallUpdate" && appStrip.updater.updateState === appStrip.readyState)
                appStrip.updater.installUpdate()
        }
    }

    Row {
        spacing: Theme.dpX(12)
        Text {
            text: "Current Version"
            textFormat: Text.PlainText
            color: PR.const_OFFWHITE
            font.pixelSize: Theme.dpY(14)
        }
        Text {
            objectName: "appCurrentVersion"
            text: appStrip.installedVersion
            textFormat: Text.PlainText
            color: PR.const_OFFWHITE
            font.pixelSize: Theme.dpY(14)
        }
    }
}

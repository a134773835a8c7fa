import QtQuick
import QtQuick.Templates as T
import Pelmox

// The main screen: top bar with the section tabs and the account buttons, and below it a page stack
// whose first page keeps all five sections alive; detail pages are pushed above them.
//
// Its panels' components are instantiated by TopRightPanelHost, which a bound component forbids, so
// the components here reach the screen's ids through their context, unqualified for the linter.
// qmllint disable unqualified
Rectangle {
    id: root
    objectName: "mainScreen"

    gradient: AppPalette.pageGradient

    readonly property ShellController shell: ShellController {
        scope: AppRoot.scope
        onClosePagesRequested: pages.pop(null)
    }
    // What the sections, and the pages they open, are handed from the root.
    readonly property ShellContext context: ShellContext {
        scope: AppRoot.scope
        fullScreen: AppRoot.fullScreen
        onFullScreenSwitchRequested: (on) => AppRoot.switchFullScreen(on)
    }

    Component.onCompleted: {
        shell.startMainScreen()
        // The keys work from the start: arrows, "/" and the section's own keys.
        forceActiveFocus()
    }

    // The window's page stack hands the keyboard to this screen when a page above it (the player)
    // closes; it belongs to the page on top of the sections, so that page's keys (Escape) work again.
    onActiveFocusChanged: if (activeFocus) root.restoreFocus()

    // Where the keyboard was on each page of the stack, so that closing a page (or the player) gives
    // it back to the tile that opened it.
    property var focusTrail: ({})
    Connections {
        target: root.Window.window
        function onActiveFocusItemChanged() {
            const item = root.Window.activeFocusItem
            if (item && pages.currentItem && item !== pages.currentItem && root.holds(pages.currentItem, item))
                root.focusTrail[pages.depth] = item
        }
    }
    Connections {
        target: pages
        // Qt 6.4 declares Qt.callLater as a property for the linter.
        // qmllint disable type
        function onDepthChanged() { Qt.callLater(root.restoreFocus) }
        // qmllint enable type
    }

    function holds(container, item) {
        for (let p = item; p; p = p.parent) {
            if (p === container)
                return true
        }
        return false
    }

    function restoreFocus() {
        const holder = root.Window.activeFocusItem
        if (!pages.currentItem || (holder !== pages.currentItem && holds(pages.currentItem, holder)))
            return
        const item = focusTrail[pages.depth]
        if (item && item.visible && holds(pages.currentItem, item))
            FocusNavigator.focus(item)
        else
            pages.currentItem.forceActiveFocus()
    }

    // The screen the keyboard works in: a page above the sections, else the shown section.
    function currentScreen() {
        if (pages.depth > 1)
            return pages.currentItem
        const loader = sectionRepeater.itemAt(shell.currentSection)
        return loader ? loader.item : null
    }

    // "/" and Ctrl+F go to the screen's search field; arrow keys that no tile took put the focus on
    // the screen's first tile. Escape here has nothing to close.
    Keys.onPressed: (event) => {
        if (panels.opened)
            return
        if ((event.text === "/" && !(event.modifiers & (Qt.ControlModifier | Qt.AltModifier)))
                || (event.key === Qt.Key_F && event.modifiers === Qt.ControlModifier)) {
            const screen = currentScreen()
            if (screen && typeof screen.focusSearch === "function") {
                screen.focusSearch()
                event.accepted = true
            }
        } else if (event.modifiers === Qt.NoModifier && event.key >= Qt.Key_Left && event.key <= Qt.Key_Down) {
            event.accepted = FocusNavigator.move(root.Window.activeFocusItem, event.key)
        }
    }

    // Top bar.
    Rectangle {
        id: topBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: UiScale.px(58)
        color: AppPalette.backgroundTop
        z: 2

        Rectangle {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: UiScale.unscaled(1)
            color: AppPalette.white(0.06)
        }

        AssetImage {
            anchors { left: parent.left; leftMargin: UiScale.px(16); verticalCenter: parent.verticalCenter }
            path: "logo.png"
            decodeAtDrawnHeight: true
            height: UiScale.px(26)
            width: height * (implicitWidth > 0 ? implicitWidth / implicitHeight : 3)
            scale: 1.35
            transformOrigin: Item.Left
        }

        Row {
            anchors.centerIn: parent
            Repeater {
                model: [
                    { label: "Início", icon: "home" },
                    { label: "Canais", icon: "tv" },
                    { label: "Filmes", icon: "movie" },
                    { label: "Séries", icon: "series" }
                ]
                delegate: Item {
                    id: tabSlot
                    required property var modelData
                    required property int index
                    width: tab.width + 2 * tab.sideMargin
                    height: topBar.height
                    NavTab {
                        id: tab
                        objectName: "tab" + tabSlot.index
                        anchors.centerIn: parent
                        icon: tabSlot.modelData.icon
                        label: tabSlot.modelData.label
                        current: root.shell.currentSection === tabSlot.index
                        onTapped: root.shell.selectSection(tabSlot.index)
                    }
                }
            }
        }

        Row {
            anchors { right: parent.right; rightMargin: UiScale.px(12); verticalCenter: parent.verticalCenter }
            IconTileButton {
                objectName: "accountButton"
                icon: "user"; toolTip: "Conta"
                onTapped: panels.open(accountPanel)
            }
            IconTileButton {
                objectName: "refreshButton"
                icon: "refresh"; toolTip: "Atualizar catálogo"
                onTapped: root.shell.refreshCatalogs()
            }
            IconTileButton {
                objectName: "serverButton"
                icon: "globe"; toolTip: "DNS do servidor"
                onTapped: panels.open(serverPanel)
            }
            IconTileButton {
                objectName: "settingsButton"
                icon: "gear"; toolTip: "Configurações"
                onTapped: root.shell.selectSection(ShellController.Settings)
            }
            IconTileButton {
                objectName: "signOutButton"
                icon: "exit"; toolTip: "Sair"
                onTapped: root.askSignOut()
            }
        }
    }

    // The nested page stack: sections first, detail pages above.
    T.StackView {
        id: pages
        objectName: "sectionPageStack"
        anchors { left: parent.left; right: parent.right; top: topBar.bottom; bottom: parent.bottom }
        initialItem: sections

        // Title pages: the new page fades in over the second half, the page below fades out over the
        // first half; 220 ms forwards, 260 ms back.
        pushEnter: PageFade { entering: true; duration: 220 }
        pushExit: PageFade { entering: false; duration: 220 }
        replaceEnter: PageFade { entering: true; duration: 220 }
        replaceExit: PageFade { entering: false; duration: 220 }
        popEnter: PageFade { entering: true; duration: 260 }
        popExit: PageFade { entering: false; duration: 260 }
    }
    // Clicks reach the page coming into view as soon as it is drawn, not only once its fade ends.
    PageStackInput { stack: pages }

    Item {
        id: sections
        Repeater {
            id: sectionRepeater
            model: 5
            delegate: Loader {
                id: sectionLoader
                required property int index
                // Rebuilt as a whole when the contents generation grows.
                property int generation: root.shell.contentsGeneration
                property bool rebuilding: false
                onGenerationChanged: { rebuilding = true; rebuilding = false }
                // The shown section is built with the screen; the others in the background once the
                // screen has been drawn, or at once if the user opens one before that.
                readonly property bool shown: root.shell.currentSection === index
                active: !rebuilding && (shown || root.shell.mainScreenShown)
                asynchronous: !shown
                anchors.fill: parent
                visible: shown
                sourceComponent: index === ShellController.Settings ? settingsSection
                                 : index === ShellController.Movies || index === ShellController.Series ? browserSection
                                 : index === ShellController.Live ? liveSection
                                 : homeSection

                Component {
                    id: homeSection
                    HomePage {
                        id: homePage
                        context: root.context
                        visibleSection: sectionLoader.visible
                        Connections {
                            target: root.shell
                            function onHomeProgressReloadRequested() { homePage.controller.refreshContinue() }
                        }
                    }
                }
                Component {
                    id: browserSection
                    CatalogBrowserScreen {
                        context: root.context
                        objectName: sectionLoader.index === ShellController.Movies ? "moviesBrowser" : "seriesBrowser"
                        kind: sectionLoader.index === ShellController.Movies ? 1 : 2
                        visibleSection: sectionLoader.visible
                    }
                }
                Component {
                    id: liveSection
                    LiveTvScreen {
                        context: root.context
                        // Not the item's visibility: the player page above hides the sections
                        // while the preview goes on under it.
                        visibleSection: root.shell.currentSection === sectionLoader.index
                    }
                }
                Component {
                    id: settingsSection
                    SettingsPage {
                        scope: AppRoot.scope
                        visibleSection: sectionLoader.visible
                        // The catalogs reload and the home page shows.
                        onRefreshRequested: root.shell.refreshCatalogs(true)
                        onSignOutRequested: root.askSignOut()
                        Component.onCompleted: root.shell.adoptSettings(controller)
                    }
                }
            }
        }
    }

    // A refresh that could not load a catalog again says so; the sections keep the catalogs they had.
    Rectangle {
        objectName: "refreshErrorBubble"
        visible: root.shell.refreshError.length > 0 && !root.shell.refreshing
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: UiScale.px(24) }
        width: bubbleRow.implicitWidth + 2 * UiScale.px(14)
        height: bubbleRow.implicitHeight + 2 * UiScale.px(10)
        radius: UiScale.px(14)
        color: AppPalette.surface
        border { width: UiScale.unscaled(1); color: AppPalette.white(0.12) }
        z: 4

        Row {
            id: bubbleRow
            anchors.centerIn: parent
            spacing: UiScale.px(12)

            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                key: "alert"
                size: UiScale.px(17)
                colour: AppPalette.errorText
            }
            UiText {
                anchors.verticalCenter: parent.verticalCenter
                text: root.shell.refreshError
                size: Typography.size14
                color: AppPalette.textMuted
            }
            ActionButton {
                objectName: "refreshRetryButton"
                anchors.verticalCenter: parent.verticalCenter
                icon: "refresh"
                label: "Tentar de novo"
                onTapped: root.shell.refreshCatalogs()
            }
            AppIcon {
                objectName: "refreshErrorClose"
                anchors.verticalCenter: parent.verticalCenter
                key: "x"
                size: UiScale.px(17)
                colour: "white"
                Accessible.name: "fechar"
                TapHandler { onTapped: root.shell.dismissRefreshError() }
            }
        }
    }

    // Refresh cover.
    Rectangle {
        anchors.fill: parent
        visible: root.shell.refreshing
        gradient: AppPalette.pageGradient
        z: 5
        MouseArea { anchors.fill: parent; hoverEnabled: true; preventStealing: true }
        Spinner { anchors.centerIn: parent }
    }

    TopRightPanelHost {
        id: panels
        anchors.fill: parent
        z: 10
        property Item focusBefore: null
        property bool focusBeforeByKeyboard: false
        onOpenedChanged: {
            if (opened) {
                focusBefore = root.Window.activeFocusItem
                focusBeforeByKeyboard = (focusBefore as TileSurface)?.keyboardFocused === true
            }
        }
        onClosed: {
            if (focusBefore && focusBefore.visible)
                focusBefore.forceActiveFocus(focusBeforeByKeyboard ? Qt.TabFocusReason : Qt.OtherFocusReason)
            else
                root.restoreFocus()
        }
    }

    Component {
        id: accountPanel
        AccountPanel {
            scope: AppRoot.scope
            onCloseRequested: panels.close()
        }
    }
    Component {
        id: serverPanel
        ServerPanel {
            scope: AppRoot.scope
            onCloseRequested: panels.close()
        }
    }

    // A new scope for the same user is an address change (another user rebuilds this whole screen):
    // the sections reload from the new address.
    Connections {
        target: AppRoot
        function onScopeChanged() {
            if (AppRoot.signedIn)
                root.shell.rebuildSections()
        }
    }

    function askSignOut() {
        Dialogs.showConfirmDialog(root, "Deseja sair da conta?", true).then(function (confirmed) {
            if (confirmed)
                AppRoot.signOut()
        })
    }
}

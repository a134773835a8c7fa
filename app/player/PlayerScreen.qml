pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Pelmox

// The full-screen player page: the picture, and over it the transient label, the top bar (movies and
// episodes), the bottom bar with the time line and the buttons (or the channel row and guide for live
// channels), the error panel, "Pular Intro", the episode panel and the menus. Its rules live in
// PlayerScreenController; this file draws them and forwards input.
//
// Open it by pushing this file on the window's root page stack with `request` (see PlayerRequest) and
// the `context` the opening screen was handed.
// It pops itself when it closes and replaces itself by the next episode's page. Outside a page stack it
// emits closeRequested() and replaceRequested(request) instead.
FocusScope {
    id: root

    property var request
    required property ShellContext context
    readonly property alias controller: screen
    property Item borrowedSurface: null
    property Item borrowedSurfaceParent: null
    // The subtitles sit above the bottom bar's controls while they show, and follow the bar as it
    // slides away.
    readonly property real subtitleLift: Math.max(0, height - (bottomBar.y + bottomContent.y))

    signal closeRequested()
    signal replaceRequested(var request)

    focus: true

    PlayerScreenController {
        id: screen
        request: root.request
        scope: root.context.scope
        fullScreen: root.context.fullScreen
        // Also while the page is destroyed, when the window may be closing with the shell.
        onFullScreenSwitchRequested: (on) => {
            if (root.context)
                root.context.switchFullScreen(on)
        }
        onCloseRequested: root.leavePage()
        onReplaceRequested: (next) => root.replacePage(next)
    }

    function leavePage() {
        const stack = Navigation.stackOf(root)
        if (stack && stack.depth > 1)
            stack.pop(null, StackView.Immediate)
        else
            root.closeRequested()
    }

    function replacePage(next) {
        const stack = Navigation.stackOf(root)
        if (stack && typeof stack.replace === "function")
            stack.replace(root, Qt.resolvedUrl("PlayerScreen.qml"), { request: next, context: root.context },
                          StackView.Immediate)
        else
            root.replaceRequested(next)
    }

    Component.onCompleted: {
        const handed = root.request ? root.request.handedSurface : null
        if (handed && root.request.handedPlayer) {
            // The preview's surface shows the same player here while the page is open.
            root.borrowedSurfaceParent = handed.parent
            root.borrowedSurface = handed
            handed.parent = pictureLayer
            handed.anchors.fill = pictureLayer
        }
        screen.start()
        root.forceActiveFocus()
    }
    Component.onDestruction: {
        // While the shell can still hear it: the page may have to leave full screen.
        screen.release()
        if (root.borrowedSurface && root.borrowedSurfaceParent) {
            root.borrowedSurface.parent = root.borrowedSurfaceParent
            root.borrowedSurface.anchors.fill = root.borrowedSurfaceParent
        }
    }

    // The page's keys go ahead of the window's shortcuts (the shell's F11 among them).
    Keys.onShortcutOverride: (event) => event.accepted = screen.overlay.handlesKey(event.key, event.modifiers)
    Keys.onPressed: (event) => {
        if (screen.overlay.handleKey(event.key, event.modifiers))
            event.accepted = true
    }
    // The player's keys work on the page itself: Tab does not hand them to a button, where the arrows
    // and Space would move the focus or press it instead.
    Keys.onTabPressed: (event) => event.accepted = true
    Keys.onBacktabPressed: (event) => event.accepted = true

    // 1. The picture.
    Item {
        id: pictureLayer
        anchors.fill: parent

        Rectangle {
            anchors.fill: parent
            color: AppPalette.black(1)
        }
        VideoSurface {
            id: ownSurface
            objectName: "playerSurface"
            anchors.fill: parent
            visible: !root.borrowedSurface
            player: screen.handedOver ? null : screen.player as MediaPlayer
            fitMode: screen.overlay.fitMode
            forcedAspect: screen.overlay.forcedAspect
            subtitleLift: root.subtitleLift
        }
    }
    Binding {
        target: root.borrowedSurface
        when: root.borrowedSurface !== null
        property: "fitMode"
        value: screen.overlay.fitMode
    }
    Binding {
        target: root.borrowedSurface
        when: root.borrowedSurface !== null
        property: "forcedAspect"
        value: screen.overlay.forcedAspect
    }
    Binding {
        target: root.borrowedSurface
        when: root.borrowedSurface !== null
        property: "subtitleLift"
        value: root.subtitleLift
    }

    // Pointer input over the whole page: movement shows the controls, the wheel sets the volume,
    // a click plays or pauses (or closes what is open), a double click toggles full screen.
    MouseArea {
        id: pointer
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton
        cursorShape: screen.overlay.controlsVisible ? Qt.ArrowCursor : Qt.BlankCursor
        // A click acts at once; the double click that may follow takes its play/pause back. A double
        // click whose first click opened this page (a channel's row, a title's button) is not one here.
        property double lastClickMs: 0
        onClicked: {
            lastClickMs = Date.now()
            screen.overlay.pictureClicked()
        }
        onDoubleClicked: {
            // Qt 6.4 declares Qt.styleHints as a plain object for the linter.
            // qmllint disable type
            if (Date.now() - lastClickMs <= Qt.styleHints.mouseDoubleClickInterval + 100)
                screen.overlay.pictureDoubleClicked()
            // qmllint enable type
        }
        onWheel: (wheel) => screen.overlay.wheel(wheel.angleDelta.y)
    }
    HoverHandler {
        id: hover
        property point last
        cursorShape: screen.overlay.controlsVisible ? Qt.ArrowCursor : Qt.BlankCursor
        onPointChanged: {
            const p = point.position
            if (p.x !== last.x || p.y !== last.y) {
                last = p
                screen.overlay.pointerMoved()
            }
        }
    }

    // 2. Paused movie or episode.
    Rectangle {
        objectName: "pausedMark"
        visible: !screen.isLive && !screen.playing && !screen.buffering && !screen.hasError
        anchors.centerIn: parent
        width: UiScale.px(84)
        height: width
        radius: width / 2
        color: AppPalette.black(0.55)

        AppIcon {
            anchors.centerIn: parent
            key: "play-cheio"
            size: UiScale.px(36)
        }
    }

    // 3. Buffering.
    Spinner {
        objectName: "bufferingSpinner"
        visible: screen.buffering && !screen.hasError
        anchors.centerIn: parent
    }

    // A live stream that played and dropped keeps its last frame while it is reopened.
    Badge {
        objectName: "reconnectingBadge"
        visible: screen.live.reconnecting
        anchors { left: parent.left; top: parent.top; margins: UiScale.px(20) }
        z: 3
        text: "Reconectando…"
    }

    // 4. The label at the top centre.
    Rectangle {
        objectName: "transientLabel"
        visible: screen.overlay.labelVisible
        anchors.horizontalCenter: parent.horizontalCenter
        y: UiScale.px(20)
        z: 3
        width: labelText.implicitWidth + 2 * UiScale.px(16)
        height: labelText.implicitHeight + 2 * UiScale.px(8)
        radius: UiScale.px(8)
        color: AppPalette.black(0.70)

        UiText {
            id: labelText
            anchors.centerIn: parent
            text: screen.overlay.labelText
            size: Typography.size15
            weight: Typography.bold
        }
    }

    // 5. Top bar (movies and episodes).
    Item {
        id: topBar
        objectName: "topBar"
        visible: !screen.isLive
        width: parent.width
        height: UiScale.px(80)
        y: screen.overlay.controlsVisible ? 0 : -height
        Behavior on y { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }

        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0.0; color: AppPalette.black(0.70) }
                GradientStop { position: 1.0; color: AppPalette.transparent }
            }
        }
        OverlayButton {
            id: backButton
            objectName: "backButton"
            anchors.left: parent.left
            anchors.leftMargin: UiScale.px(24)
            anchors.top: parent.top
            anchors.topMargin: UiScale.px(16)
            icon: "arrow-left"
            label: "Voltar"
            onTapped: screen.closePlayer()
        }
        UiText {
            objectName: "titleText"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.verticalCenter: backButton.verticalCenter
            width: Math.min(implicitWidth, parent.width - 2 * (backButton.width + UiScale.px(40)))
            horizontalAlignment: Text.AlignHCenter
            text: screen.titleLine
            size: Typography.size18
            weight: Typography.bold
            maximumLineCount: 2
            wrapMode: Text.Wrap
            elide: Text.ElideRight
        }
    }

    // 6. Bottom bar.
    Item {
        id: bottomBar
        objectName: "bottomBar"
        readonly property bool hidden: (!screen.overlay.controlsVisible && !screen.hasError) || screen.episodesOpen
        width: parent.width
        height: bottomContent.implicitHeight + UiScale.px(16) + UiScale.px(60)
        y: parent.height - height + (hidden ? Math.max(UiScale.px(220), height) : 0)
        Behavior on y { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }

        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0.0; color: AppPalette.transparent }
                GradientStop { position: 0.45; color: AppPalette.black(0.55) }
                GradientStop { position: 1.0; color: AppPalette.black(0.85) }
            }
        }

        // Clicks between the controls stay in the bar.
        MouseArea {
            anchors.fill: bottomContent
            anchors.margins: -UiScale.px(8)
        }

        Column {
            id: bottomContent
            objectName: "bottomControls"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: UiScale.px(24)
            anchors.rightMargin: UiScale.px(24)
            anchors.bottomMargin: UiScale.px(16)
            spacing: UiScale.px(10)

            // The error panel (Algorithm 10 of the page): instead of the message, a fixed text.
            Rectangle {
                id: errorPanel
                objectName: "errorPanel"
                visible: screen.hasError
                anchors.horizontalCenter: parent.horizontalCenter
                width: errorRow.implicitWidth + 2 * UiScale.px(16)
                height: errorRow.implicitHeight + 2 * UiScale.px(10)
                radius: UiScale.px(10)
                color: AppPalette.black(0.70)
                border.width: UiScale.unscaled(1)
                border.color: AppPalette.withAlpha(AppPalette.error, 0.45)

                Row {
                    id: errorRow
                    anchors.centerIn: parent
                    spacing: UiScale.px(12)

                    AppIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        key: "alert"
                        size: UiScale.px(22)
                        colour: AppPalette.error
                    }
                    UiText {
                        objectName: "errorText"
                        anchors.verticalCenter: parent.verticalCenter
                        text: screen.errorText
                        size: Typography.size15
                        weight: Typography.semiBold
                    }
                    OverlayButton {
                        objectName: "retryButton"
                        anchors.verticalCenter: parent.verticalCenter
                        icon: "refresh"
                        label: "Tentar de novo"
                        onTapped: screen.retry()
                    }
                }
            }

            // Live channels: logo, name, quality choice, the way back; then the guide.
            Item {
                id: liveRow
                visible: screen.isLive
                width: parent.width
                height: Math.max(UiScale.px(30), liveTitle.implicitHeight, liveBack.implicitHeight)

                CoverImage {
                    id: liveLogo
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    width: UiScale.px(30)
                    height: UiScale.px(30)
                    radius: UiScale.px(6)
                    contain: true
                    decodeWidth: 128
                    url: screen.request.channelLogo
                }
                EmojiText {
                    id: liveTitle
                    objectName: "liveTitle"
                    anchors.left: liveLogo.right
                    anchors.leftMargin: UiScale.px(10)
                    anchors.right: quality.visible ? quality.left : liveBack.left
                    anchors.rightMargin: UiScale.px(12)
                    anchors.verticalCenter: parent.verticalCenter
                    plainText: screen.request.title
                    size: Typography.size18
                    weight: Typography.bold
                    maximumLineCount: 2
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                }
                SegmentedPill {
                    id: quality
                    objectName: "qualityPill"
                    visible: screen.live.qualityOptions.count >= 2
                    anchors.right: liveBack.left
                    anchors.rightMargin: UiScale.px(12)
                    anchors.verticalCenter: parent.verticalCenter
                    options: screen.live.qualityOptions
                    current: screen.live.selectedVariantId
                    onChosen: (value) => screen.live.chooseVariant(value)
                }
                OverlayButton {
                    id: liveBack
                    objectName: "liveBackButton"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    icon: root.request && root.request.fromLiveScreen ? "arrow-left" : "minimize"
                    toolTip: root.request && root.request.fromLiveScreen ? "Voltar" : "Sair da tela cheia"
                    onTapped: screen.closePlayer()
                }
            }
            GuideStrip {
                visible: screen.isLive && hasContent
                width: parent.width
                scope: screen.scope
                streamId: screen.isLive ? screen.request.channelId : ""
            }

            // Movies and episodes: the time line and the buttons.
            PlayerTimeLine {
                visible: !screen.isLive && screen.seekBar.showTimeLine
                width: parent.width
                seekBar: screen.seekBar
            }
            Item {
                id: buttonRow
                visible: !screen.isLive
                width: parent.width
                height: Math.max(leftButtons.implicitHeight, centreButtons.implicitHeight, rightButtons.implicitHeight)

                Row {
                    id: leftButtons
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: UiScale.px(8)

                    OverlayButton {
                        objectName: "subtitlesButton"
                        icon: "captions"
                        label: "Legendas"
                        active: screen.subtitlesActive
                        onTapped: screen.menus.show(PlayerMenuModel.Subtitles)
                    }
                    OverlayButton {
                        objectName: "audioButton"
                        icon: "audio-lines"
                        label: "Áudio"
                        onTapped: screen.menus.show(PlayerMenuModel.Audio)
                    }
                    OverlayButton {
                        objectName: "speedButton"
                        icon: screen.menus.rate === 1.0 ? "gauge" : ""
                        label: screen.menus.speedButtonLabel
                        active: screen.menus.rate !== 1.0
                        onTapped: screen.menus.show(PlayerMenuModel.Speed)
                    }
                }
                Row {
                    id: centreButtons
                    anchors.centerIn: parent
                    spacing: UiScale.px(12)

                    OverlayButton {
                        anchors.verticalCenter: parent.verticalCenter
                        icon: "skip-back"
                        toolTip: "Voltar 10s"
                        onTapped: screen.seekBar.seekBy(-10)
                    }
                    OverlayButton {
                        objectName: "playPauseButton"
                        anchors.verticalCenter: parent.verticalCenter
                        large: true
                        icon: screen.playing ? "pause-cheio" : "play-cheio"
                        onTapped: screen.togglePlayPause()
                    }
                    OverlayButton {
                        anchors.verticalCenter: parent.verticalCenter
                        icon: "skip-forward"
                        toolTip: "Avançar 10s"
                        onTapped: screen.seekBar.seekBy(10)
                    }
                }
                Row {
                    id: rightButtons
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: UiScale.px(8)

                    OverlayButton {
                        objectName: "nextEpisodeButton"
                        visible: screen.hasNextEpisode
                        icon: "skip-forward-cheio"
                        label: "Próximo Episódio"
                        onTapped: screen.playNextEpisode()
                    }
                    OverlayButton {
                        objectName: "episodesButton"
                        visible: screen.showEpisodesButton
                        icon: "list"
                        label: "Episódios"
                        onTapped: screen.openEpisodes()
                    }
                    OverlayButton {
                        objectName: "aspectButton"
                        icon: "aspect"
                        toolTip: "Tamanho da imagem"
                        active: screen.overlay.aspectMode !== 0
                        onTapped: screen.overlay.cycleAspect()
                    }
                    OverlayButton {
                        objectName: "fullScreenButton"
                        icon: screen.fullScreen ? "minimize" : "maximize"
                        toolTip: screen.fullScreen ? "Sair da tela cheia" : "Tela cheia"
                        onTapped: screen.toggleFullScreen()
                    }
                }
            }
        }
    }

    // 7. Skip intro, the episode panel and the menus.
    SkipIntroButton {
        objectName: "skipIntroButton"
        visible: screen.seekBar.skipIntroOffered && opacity > 0
        shown: screen.overlay.controlsVisible
        anchors.right: parent.right
        anchors.rightMargin: UiScale.px(24)
        anchors.bottom: parent.bottom
        anchors.bottomMargin: UiScale.px(128)
        onTapped: screen.seekBar.skipIntro()
    }

    EpisodePanel {
        id: episodePanel
        objectName: "episodePanel"
        controller: screen
        seriesCover: root.request ? root.request.cover : ""
        width: parent.width
        height: implicitHeight
        y: screen.episodesOpen ? parent.height - height : parent.height + UiScale.px(36)
        visible: screen.episodesOpen || y < parent.height + UiScale.px(36)
        Behavior on y { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
    }

    PlayerMenuPanel {
        objectName: "playerMenu"
        anchors.fill: parent
        controller: screen
    }
}

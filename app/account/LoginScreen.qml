pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Pelmox

// The root screen while no account is signed in. Whoever shows it puts the new account in force when
// `signedIn` arrives (the credentials are already saved).
Item {
    id: root
    objectName: "loginScreen"

    // Whether the window has shown its first frame; the large pictures wait for it.
    property bool firstFrameShown: false

    signal signedIn(var credentials)

    // Whether a picture has loaded or failed: either way, the wait for it is over.
    function settled(picture: Image): bool {
        return picture.status === Image.Ready || picture.status === Image.Error
    }

    LoginController {
        id: login
        objectName: "loginController"
        onSignedIn: (credentials) => root.signedIn(credentials)
    }

    // 42 : 58
    Item {
        id: leftArea
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
        width: parent.width * 0.42
    }

    // The pictures are read after the window's first frame and fade in once decoded: the form is
    // usable without them, and on a software renderer they made that first frame half as long again.
    Item {
        objectName: "loginPictures"
        anchors.fill: parent
        opacity: root.settled(background) && root.settled(mascot) ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 180; easing.type: Easing.OutCubic } }

        AssetImage {
            id: background
            anchors.fill: parent
            path: root.firstFrameShown ? "login-fundo.png" : ""
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
        }
        Rectangle { anchors.fill: parent; color: AppPalette.black(0.25) }

        AssetImage {
            id: mascot
            path: root.firstFrameShown ? "mascote.png" : ""
            height: leftArea.height * 0.8
            width: leftArea.width
            fillMode: Image.PreserveAspectFit
            horizontalAlignment: Image.AlignRight
            asynchronous: true
            // alignment 0.6 on the −1..1 scale: 80 % of the free width lies to the left
            x: 0
            anchors.verticalCenter: parent.verticalCenter
            transform: Translate {
                x: {
                    const painted = Math.min(leftArea.width, leftArea.height * 0.8 * (mascot.implicitWidth > 0 ? mascot.implicitWidth / mascot.implicitHeight : 1))
                    return -(leftArea.width - painted) * 0.2
                }
            }
        }
    }

    Flickable {
        id: rightArea
        objectName: "loginScroll"
        anchors { left: leftArea.right; right: parent.right; top: parent.top; bottom: parent.bottom }
        contentWidth: width
        contentHeight: Math.max(height, form.height + 2 * UiScale.px(24))
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        T.ScrollBar.vertical: ThemedScrollBar {}

        Column {
            id: form
            width: Math.min(UiScale.px(420), rightArea.width - 2 * UiScale.px(24))
            x: (rightArea.width - width) / 2
            y: Math.max(UiScale.px(24), (rightArea.contentHeight - height) / 2)
            spacing: UiScale.px(16)

            AssetImage {
                anchors.horizontalCenter: parent.horizontalCenter
                path: "logo.png"
                decodeAtDrawnHeight: true
                height: UiScale.px(120)
                width: height * (implicitWidth > 0 ? implicitWidth / implicitHeight : 3)
            }

            Rectangle {
                id: card
                width: parent.width
                height: cardColumn.height + 2 * UiScale.px(28)
                color: AppPalette.loginBackground
                radius: UiScale.px(14)
                border.width: UiScale.px(1.5)
                border.color: AppPalette.withAlpha(AppPalette.accent, 0.75)

                Column {
                    id: cardColumn
                    x: UiScale.px(28); y: UiScale.px(28)
                    width: parent.width - 2 * UiScale.px(28)
                    spacing: UiScale.px(10)

                    UiText {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: "ACESSE SUA CONTA"
                        size: UiScale.px(20)
                        weight: Typography.extraBold
                        bottomPadding: UiScale.px(6)
                    }

                    FieldLabel { text: "USUÁRIO" }
                    ThemedTextField {
                        id: userField
                        objectName: "userField"
                        width: parent.width
                        placeholderText: "Seu usuário"
                        leftPadding: UiScale.px(40)
                        focus: true
                        onAccepted: passwordField.forceActiveFocus()
                        Component.onCompleted: {
                            forceActiveFocus()
                            login.markReady()
                        }
                        AppIcon { key: "user"; size: UiScale.px(16); colour: AppPalette.inputHint; x: UiScale.px(14); anchors.verticalCenter: parent.verticalCenter }
                    }

                    FieldLabel { text: "SENHA" }
                    ThemedTextField {
                        id: passwordField
                        objectName: "passwordField"
                        width: parent.width
                        placeholderText: "Sua senha"
                        leftPadding: UiScale.px(40)
                        rightPadding: UiScale.px(44)
                        echoMode: login.showPassword ? TextInput.Normal : TextInput.Password
                        passwordCharacter: "•"
                        // With the server field open and empty, Enter goes on to it.
                        onAccepted: login.ownServer && serverField.text.trim().length === 0 ? serverField.forceActiveFocus() : root.submit()
                        AppIcon { key: "lock"; size: UiScale.px(16); colour: AppPalette.inputHint; x: UiScale.px(14); anchors.verticalCenter: parent.verticalCenter }
                        FocusTile {
                            objectName: "eyeButton"
                            anchors { right: parent.right; rightMargin: UiScale.px(6); verticalCenter: parent.verticalCenter }
                            inset: UiScale.px(6)
                            onTapped: login.showPassword = !login.showPassword
                            AppIcon { key: login.showPassword ? "eye-off" : "eye"; size: UiScale.px(16); colour: AppPalette.textMuted }
                        }
                    }

                    ErrorBubble {
                        objectName: "errorBubble"
                        width: parent.width
                        visible: login.error.length > 0
                        message: login.error
                    }

                    // Beyond the backend: a provider server of the user's own. Without a backend it is the
                    // only way in, so it stays open.
                    FocusTile {
                        objectName: "ownServerToggle"
                        enabled: login.hasBackend
                        inset: UiScale.px(4)
                        onTapped: login.ownServer = !login.ownServer
                        Row {
                            spacing: UiScale.px(6)
                            AppIcon { key: "chevron-right"; size: UiScale.px(12); colour: AppPalette.textMuted; rotation: login.ownServer ? 90 : 0; anchors.verticalCenter: parent.verticalCenter }
                            UiText { text: "Usar servidor próprio"; color: AppPalette.textMuted; size: Typography.size11; anchors.verticalCenter: parent.verticalCenter }
                        }
                    }
                    FieldLabel { text: "SERVIDOR"; visible: login.ownServer }
                    ThemedTextField {
                        id: serverField
                        objectName: "serverField"
                        visible: login.ownServer
                        width: parent.width
                        placeholderText: "http://servidor:porta"
                        leftPadding: UiScale.px(40)
                        onAccepted: root.submit()
                        AppIcon { key: "globe"; size: UiScale.px(16); colour: AppPalette.inputHint; x: UiScale.px(14); anchors.verticalCenter: parent.verticalCenter }
                    }

                    Item { width: 1; height: UiScale.px(6) }

                    FocusTile {
                        id: button
                        objectName: "signInButton"
                        enabled: !login.busy
                        width: parent.width
                        height: UiScale.px(50)
                        radius: UiScale.px(12)
                        borderWidth: 0
                        activeFill: "transparent"
                        onTapped: root.submit()
                        GradientBox {
                            width: button.width; height: button.height
                            radius: UiScale.px(12)
                            FocusRing { shown: button.keyboardFocused; radius: UiScale.px(12); border.color: "white" }
                            colours: [AppPalette.accent, AppPalette.accentDeep]
                            start: Qt.point(0, 0.5); end: Qt.point(1, 0.5)
                            UiText {
                                anchors.centerIn: parent
                                visible: !login.busy
                                text: "Entrar"
                                size: UiScale.px(16)
                                weight: Typography.bold
                            }
                            Spinner {
                                objectName: "signInSpinner"
                                anchors.centerIn: parent
                                visible: login.busy
                                size: UiScale.px(22)
                                width: implicitWidth; height: implicitHeight
                                // white on the accent fill, where an accent ring would vanish
                                colour: AppPalette.white(1)
                                trackColour: AppPalette.white(0.25)
                            }
                        }
                    }
                }
            }

            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                visible: login.macText.length > 0
                UiText { text: "MAC: "; color: AppPalette.success; weight: Typography.semiBold }
                UiText { objectName: "macText"; text: login.macText }
            }
        }
    }

    function submit() {
        login.submit(userField.text, passwordField.text, login.ownServer ? serverField.text : "")
    }

    component FieldLabel: UiText {
        color: AppPalette.loginLabel
        size: UiScale.px(11)
        weight: Typography.semiBold
        font.letterSpacing: UiScale.px(1.3)
    }

    component ErrorBubble: Item {
        id: bubble
        property string message
        height: visible ? box.y + box.height : 0

        // A soft shadow: translucent rounded layers spreading out and down from the box.
        Repeater {
            model: 4
            Rectangle {
                required property int index
                readonly property real spread: (index + 1) * UiScale.px(1.5)
                objectName: "errorBubbleShadow"
                x: box.x - spread
                y: box.y - spread + UiScale.px(2)
                width: box.width + 2 * spread
                height: box.height + 2 * spread
                radius: box.radius + spread
                color: AppPalette.black(0.09)
            }
        }
        Rectangle {
            id: caret
            x: UiScale.px(18); y: 0
            width: UiScale.px(12); height: width
            rotation: 45
            color: AppPalette.bubbleFill
            border.color: AppPalette.bubbleBorder
        }
        Rectangle {
            id: box
            y: caret.height / 2
            width: parent.width
            height: bubbleRow.height + 2 * UiScale.px(10)
            radius: UiScale.px(6)
            color: AppPalette.bubbleFill
            border.color: AppPalette.bubbleBorder
            Row {
                id: bubbleRow
                x: UiScale.px(10); y: UiScale.px(10)
                width: parent.width - 2 * UiScale.px(10)
                spacing: UiScale.px(8)
                Rectangle {
                    width: UiScale.px(18); height: width
                    color: AppPalette.bubbleMark
                    UiText { anchors.centerIn: parent; text: "!"; weight: Typography.bold }
                }
                UiText {
                    objectName: "errorText"
                    width: parent.width - UiScale.px(26)
                    text: bubble.message
                    color: AppPalette.bubbleText
                    size: UiScale.px(13.5)
                    wrapMode: Text.Wrap
                }
            }
        }
        // the caret's top half sits above the box border
        Rectangle {
            x: caret.x - UiScale.px(1); y: caret.height / 2
            width: caret.width + UiScale.px(2); height: caret.height / 2 + UiScale.px(1)
            color: AppPalette.bubbleFill
        }
    }
}

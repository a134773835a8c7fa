import QtQuick
import Pelmox

// "LIVE" and "NEXT" under a live channel in the player's bottom bar; nothing without guide entries.
Column {
    id: root

    property alias streamId: strip.streamId
    property alias scope: strip.scope
    readonly property alias hasContent: strip.hasContent

    visible: strip.hasContent
    spacing: UiScale.px(6)

    GuideStripController {
        id: strip
    }

    component GuideBadge: Rectangle {
        property alias text: badgeText.text
        implicitWidth: badgeText.implicitWidth + 2 * UiScale.px(8)
        implicitHeight: badgeText.implicitHeight + 2 * UiScale.px(2)
        radius: height / 2

        UiText {
            id: badgeText
            anchors.centerIn: parent
            size: Typography.size11
            weight: Typography.extraBold
        }
    }

    Rectangle {
        width: parent.width
        height: UiScale.px(4)
        radius: height / 2
        color: AppPalette.white(0.20)

        Rectangle {
            width: parent.width * strip.progress
            height: parent.height
            radius: parent.radius
            color: AppPalette.guideProgress
        }
    }

    Row {
        width: parent.width
        spacing: UiScale.px(8)

        GuideBadge {
            text: "LIVE"
            color: AppPalette.accent
        }
        UiText {
            visible: strip.hasCurrent
            text: strip.currentTimes
            size: Typography.size12
            weight: Typography.semiBold
            color: AppPalette.textMuted
        }
        UiText {
            objectName: "guideCurrentTitle"
            width: Math.min(implicitWidth, root.width * 0.4)
            text: strip.currentTitle
            size: Typography.size12
            weight: Typography.semiBold
            maximumLineCount: 2
            wrapMode: Text.Wrap
            elide: Text.ElideRight
        }
        GuideBadge {
            visible: strip.hasNext
            text: "NEXT"
            color: AppPalette.white(0.15)
        }
        UiText {
            visible: strip.hasNext
            text: strip.nextTime
            size: Typography.size12
            weight: Typography.semiBold
            color: AppPalette.textMuted
        }
        UiText {
            visible: strip.hasNext
            width: Math.min(implicitWidth, root.width * 0.3)
            text: strip.nextTitle
            size: Typography.size12
            maximumLineCount: 2
            wrapMode: Text.Wrap
            elide: Text.ElideRight
        }
    }
}

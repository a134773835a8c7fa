import QtQuick
import Pelmox

HorizontalRail {
    width: 500
    height: 120
    spacing: 0
    model: 20
    delegate: Rectangle { width: 100; height: 120; color: index % 2 ? "#334155" : "#0F172A" }
}

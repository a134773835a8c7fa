import QtQuick
import Pelmox

Item {
    width: 600
    height: 200

    property int taps: 0
    property int doubles: 0
    property int singleTaps: 0

    FocusTile {
        objectName: "withDouble"
        x: 0; y: 0; width: 180; height: 100
        onTapped: parent.taps += 1
        onDoubleTapped: parent.doubles += 1
    }
    FocusTile {
        objectName: "singleOnly"
        x: 200; y: 0; width: 180; height: 100
        onTapped: parent.singleTaps += 1
    }
    FocusTile {
        objectName: "selectedTile"
        x: 400; y: 0; width: 180; height: 100
        selected: true
        idleFill: "#0D1726"
        activeFill: "#FF0000"
    }
    PosterCard {
        objectName: "noProgress"
        x: 0; y: 110; width: 60
    }
    PosterCard {
        objectName: "zeroProgress"
        x: 70; y: 110; width: 60
        progress: 0
    }
}

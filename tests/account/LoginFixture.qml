import QtQuick
import Pelmox

LoginScreen {
    firstFrameShown: AppRoot.firstFrameShown
    width: 1500
    height: 880
}

import QtQuick
import Pelmox

LoginScreen {
    width: 1500
    height: 880
}

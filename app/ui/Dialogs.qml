pragma Singleton
import QtQuick

// Opening the kit's dialogs from QML.
QtObject {
    id: dialogs

    // Created on first use: a singleton may not name the module's own types directly.
    property Component confirmComponent: null
    property Component pinComponent: null

    // The layer dialogs open on: the design canvas's top layer above `context`, else the window's root.
    function hostFor(context) {
        for (let p = context; p; p = p.parent) {
            if (p.objectName === "pelmoxDialogHost")
                return p
            for (let i = 0; i < p.children.length; ++i) {
                if (p.children[i].objectName === "pelmoxDialogHost")
                    return p.children[i]
            }
        }
        let top = context
        while (top && top.parent)
            top = top.parent
        return top
    }

    // Asks for confirmation. Answers a Promise of true only when the user chose the confirming button
    // ("Confirmar", or "Sim" in the large style); any other closing answers false.
    function showConfirmDialog(context, title, large, message, icon) {
        return new Promise((resolve) => {
            const host = dialogs.hostFor(context)
            if (!host) {
                resolve(false)
                return
            }
            if (!dialogs.confirmComponent)
                dialogs.confirmComponent = Qt.createComponent(Qt.resolvedUrl("ConfirmDialog.qml"))
            const dialog = dialogs.confirmComponent.createObject(host, {
                title: title || "",
                large: !!large,
                message: message || "",
                icon: icon || "alert"
            })
            if (!dialog) {
                resolve(false)
                return
            }
            dialog.answered.connect((confirmed) => {
                dialog.destroy()
                resolve(confirmed)
            })
        })
    }

    // Asks for the adult-content PIN. Answers a Promise of the entered PIN once it was correct, or
    // null when the dialog was closed any other way.
    function requestPin(context) {
        return new Promise((resolve) => {
            const host = dialogs.hostFor(context)
            if (!host) {
                resolve(null)
                return
            }
            if (!dialogs.pinComponent)
                dialogs.pinComponent = Qt.createComponent(Qt.resolvedUrl("../settings/PinDialog.qml"))
            const dialog = dialogs.pinComponent.createObject(host)
            if (!dialog) {
                console.warn("[pin] the dialog could not be created:", dialogs.pinComponent.errorString())
                resolve(null)
                return
            }
            dialog.answered.connect((pin) => {
                dialog.destroy()
                resolve(pin)
            })
        })
    }
}

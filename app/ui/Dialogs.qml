pragma Singleton
import QtQuick

// Opening the kit's dialogs from QML.
QtObject {
    id: dialogs

    // Created on first use: a singleton may not name the module's own types directly.
    property Component confirmComponent: null
    property Component pinComponent: null
    readonly property LoggingCategory log: LoggingCategory {
        name: "pelmox.dialogo"
    }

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

    // Opens the dialog of `component` with `properties` on the layer above `context`; the Promise
    // takes the dialog's answer, or `fallback` when it cannot be shown.
    function open(context, component, properties, fallback) {
        return new Promise((resolve) => {
            const host = dialogs.hostFor(context)
            const dialog = host ? component.createObject(host, properties) : null
            if (!dialog) {
                if (host)
                    console.warn(dialogs.log, "the dialog could not be created:", component.errorString())
                resolve(fallback)
                return
            }
            dialog.answered.connect((value) => {
                dialog.destroy()
                resolve(value)
            })
        })
    }

    // Asks for confirmation. Answers a Promise of true only when the user chose the confirming button
    // ("Confirmar", or "Sim" in the large style); any other closing answers false.
    function showConfirmDialog(context, title, large, message, icon) {
        if (!dialogs.confirmComponent)
            dialogs.confirmComponent = Qt.createComponent(Qt.resolvedUrl("ConfirmDialog.qml"))
        return dialogs.open(context, dialogs.confirmComponent, {
            title: title || "",
            large: !!large,
            message: message || "",
            icon: icon || "alert"
        }, false)
    }

    // Asks for the adult-content PIN. Answers a Promise of the entered PIN once it was correct, or
    // null when the dialog was closed any other way.
    function requestPin(context) {
        if (!dialogs.pinComponent)
            dialogs.pinComponent = Qt.createComponent(Qt.resolvedUrl("../settings/PinDialog.qml"))
        return dialogs.open(context, dialogs.pinComponent, {}, null)
    }
}

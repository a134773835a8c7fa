import QtQuick
import Pelmox

// Opens the PIN dialog over `context` whenever the parental lock asks through `prompt`, and hands
// the prompt the outcome.
QtObject {
    id: answering

    required property PinPrompt prompt
    required property Item context

    function open() {
        const prompt = answering.prompt
        Dialogs.requestPin(answering.context).then((pin) => {
            // A screen that went away meanwhile took its prompt along: nobody waits any more.
            if (prompt)
                prompt.answer(pin !== null)
        })
    }

    readonly property Connections requests: Connections {
        target: answering.prompt
        function onRequested() { answering.open() }
    }
}

pragma Singleton
import QtQuick

// Closing the page an item sits in, for components that do not know their page stack.
QtObject {
    // The nearest page stack (anything with push/pop and a depth, such as a StackView) above `item`.
    function stackOf(item) {
        for (let p = item ? item.parent : null; p; p = p.parent) {
            if (typeof p.pop === "function" && typeof p.push === "function" && p.depth !== undefined)
                return p
        }
        return null
    }

    // Whether `item` belongs to the page currently shown by its stack.
    function onCurrentPage(item, stack) {
        for (let p = item; p && p !== stack; p = p.parent) {
            if (p === stack.currentItem)
                return true
        }
        return false
    }

    // Pops the page that holds `item` when it is the current page and the stack allows it (a page
    // below it); true when a page was closed.
    function closePage(item) {
        const stack = stackOf(item)
        if (!stack || stack.depth <= 1 || !onCurrentPage(item, stack))
            return false
        stack.pop()
        return true
    }

    // The window's page stack (above the top bar), where full-window pages such as the player go.
    function rootStackOf(item) {
        for (let p = item ? item.parent : null; p; p = p.parent) {
            if (p.objectName === "rootPageStack")
                return p
        }
        return null
    }
}

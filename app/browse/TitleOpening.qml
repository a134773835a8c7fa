pragma Singleton
import QtQuick
import QtQuick.Templates as T
import Pelmox

// openTitle: the one way a screen opens a movie page, a series page or a live channel's player.
QtObject {
    id: opening

    // Created on first use: a singleton may not name the module's own types directly.
    property Component jobComponent: null
    property Component veilComponent: null

    readonly property string playerUrl: "qrc:/Pelmox/player/PlayerScreen.qml"
    readonly property LoggingCategory log: LoggingCategory {
        name: "pelmox.titulos"
    }

    // Opens the page of `item` (a catalog item handed out by a model) from `page`, the calling page's
    // root; the opened page is handed that page's ShellContext (`page.context`) too.
    // A movie or series page is pushed on the section page stack once its details are fetched and its
    // first pictures warmed up, under a loading veil; `replace` puts it in place of the current page.
    // `onClosed` (optional) runs when the opened page is closed.
    function openTitle(page, item, replace, onClosed) {
        if (!page || !page.context || !page.context.scope)
            return
        if (!opening.jobComponent)
            opening.jobComponent = Qt.createComponent(Qt.resolvedUrl("TitleOpenJob.qml"))
        const job = opening.jobComponent.createObject(null, { scope: page.context.scope })
        if (!job) {
            console.warn(opening.log, "the title could not be opened:", opening.jobComponent.errorString())
            return
        }
        const kind = job.isItem(item) ? job.kindOf(item) : -1
        if (kind < 1) {
            if (kind === 0)
                opening.playChannel(page, job.liveRequest(item))
            job.destroy()
            return
        }
        if (!opening.veilComponent)
            opening.veilComponent = Qt.createComponent(Qt.resolvedUrl("LoadingVeil.qml"))
        const host = Dialogs.hostFor(page)
        const veil = host ? opening.veilComponent.createObject(host) : null
        if (host && !veil)
            console.warn(opening.log, "the loading veil could not be shown:", opening.veilComponent.errorString())
        // The sections share the stack's first page, so being on top does not tell that the calling
        // section still shows: one hidden meanwhile (another section chosen, by click or key) gives
        // the opening up, also when it is shown again before the details arrive.
        let left = !page.visible
        const watchLeaving = function () {
            if (!page.visible)
                left = true
        }
        page.visibleChanged.connect(watchLeaving)
        job.prepared.connect(function () {
            if (veil)
                veil.dismiss()
            job.destroy()
            try {
                page.visibleChanged.disconnect(watchLeaving)
            } catch (e) {
                // The calling page is gone: showPage gives up as well.
            }
            if (left) {
                console.info(opening.log, "opening given up: the section was left")
                return
            }
            opening.showPage(page, item, kind, !!replace, onClosed)
        })
        job.prepare(item)
    }

    function showPage(page, item, kind, replace, onClosed) {
        const stack = Navigation.stackOf(page)
        // The user may have moved on meanwhile: only the page still on top opens the title.
        if (!stack || !Navigation.onCurrentPage(page, stack) || !page.visible)
            return
        const url = Qt.resolvedUrl(kind === 1 ? "MovieDetailPage.qml" : "SeriesDetailPage.qml")
        let handlers = typeof onClosed === "function" ? [onClosed] : []
        if (replace) {
            const previous = stack.currentItem
            if (previous && previous.closeHandlers !== undefined) {
                handlers = previous.closeHandlers.concat(handlers)
                previous.handedOver = true
            }
        }
        const properties = { item: item, closeHandlers: handlers, context: page.context }
        if (replace)
            stack.replace(stack.currentItem, url, properties)
        else
            stack.push(url, properties)
    }

    function playChannel(page, request) {
        const stack = Navigation.rootStackOf(page)
        if (stack && request)
            stack.push(Qt.resolvedUrl(opening.playerUrl), { request: request, context: page.context },
                       T.StackView.Immediate)
    }

    // Plays `request` full screen above the shell; `onClosed` runs when the player is gone.
    function play(page, request, onClosed) {
        const stack = Navigation.rootStackOf(page)
        if (!stack || !request)
            return
        const depthBefore = stack.depth
        const player = stack.push(Qt.resolvedUrl(opening.playerUrl), { request: request, context: page.context },
                                  T.StackView.Immediate)
        if (!player)
            return
        opening.reportPlaying(player)
        if (typeof onClosed !== "function")
            return
        // The player replaces itself by the next episode, so the stack's depth tells when it is gone.
        const watch = function () {
            if (stack.depth <= depthBefore) {
                stack.depthChanged.disconnect(watch)
                console.info(opening.log, "player closed")
                onClosed()
            }
        }
        stack.depthChanged.connect(watch)
    }

    // Console marks of a playback opened from a title page: started, then playing (scripts wait on them).
    function reportPlaying(page) {
        console.info(opening.log, "player opened")
        const state = page.controller
        if (!state || !state.playbackChanged)
            return
        let reported = false
        const check = function () {
            if (reported || !state.playing)
                return
            reported = true
            state.playbackChanged.disconnect(check)
            console.info(opening.log, "player playing")
        }
        state.playbackChanged.connect(check)
        check()
    }
}

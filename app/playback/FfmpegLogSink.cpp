#include "playback/FfmpegLogSink.h"

#include "playback/MediaPlayer.h"
#include "playback/MpvLibrary.h"
#include "playback/MpvOptions.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QString>

void FfmpegLogSink::ensure()
{
    if (!s_instance)
        s_instance = new FfmpegLogSink; // never deleted, see the class
}

FfmpegLogSink::FfmpegLogSink()
{
    const auto &mpv = MpvLibrary::api();
    m_handle = mpv.create();
    if (!m_handle)
        return;
    for (const MpvOptions::Option &option : MpvOptions::isolation)
        mpv.set_option_string(m_handle, option.name, option.value);
    mpv.set_option_string(m_handle, "idle", "yes");
    mpv.set_option_string(m_handle, "vid", "no");
    mpv.set_option_string(m_handle, "aid", "no");
    mpv.set_option_string(m_handle, "vo", "null");
    mpv.set_option_string(m_handle, "ao", "null");
    if (mpv.initialize(m_handle) < 0) {
        mpv.terminate_destroy(m_handle);
        m_handle = nullptr;
        return;
    }
    mpv.request_log_messages(m_handle, "error");
    mpv.set_wakeup_callback(m_handle, &FfmpegLogSink::wakeup, this);
    // Once the application object is gone there is no event loop to drain into; messages stay
    // queued inside libmpv, which still keeps them off stderr.
    qAddPostRoutine([] {
        if (s_instance && s_instance->m_handle)
            MpvLibrary::api().set_wakeup_callback(s_instance->m_handle, nullptr, nullptr);
    });
}

void FfmpegLogSink::wakeup(void *context)
{
    // Runs on a libmpv thread: only queue one drain on the thread that made the sink.
    auto *sink = static_cast<FfmpegLogSink *>(context);
    if (sink->m_drainScheduled.exchange(true))
        return;
    QMetaObject::invokeMethod(&sink->m_context, [sink] { sink->drain(); }, Qt::QueuedConnection);
}

void FfmpegLogSink::drain()
{
    m_drainScheduled = false;
    const auto &mpv = MpvLibrary::api();
    while (m_handle) {
        mpv_event *event = mpv.wait_event(m_handle, 0);
        if (!event || event->event_id == MPV_EVENT_NONE)
            break;
        if (event->event_id != MPV_EVENT_LOG_MESSAGE)
            continue;
        const auto *message = static_cast<const mpv_event_log_message *>(event->data);
        QString text = QString::fromUtf8(message->text);
        while (text.endsWith(u'\n'))
            text.chop(1);
        MediaPlayer::deliverSharedLogMessage(QString::fromUtf8(message->prefix),
                                             QString::fromUtf8(message->level), text);
    }
}

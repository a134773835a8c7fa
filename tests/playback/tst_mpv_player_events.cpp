/*
 * Checks how raw libmpv data becomes a QVariant through mpvPropertyValue, and how applyMpvReport
 * folds one report into a player state. The second part is a table: each row holds a state, a
 * report, the change flags expected back and the state expected after it, and a single test
 * function runs them and compares field by field. No player is created; states are built by hand,
 * starting from one common playing state.
 */
#include "playback/MpvPlayerEvents.h"

#include <QSet>
#include <QtTest>

using namespace Qt::StringLiterals;

// Both types are used as test data columns, which QTest stores and fetches through their
// metatypes.
Q_DECLARE_METATYPE(MpvPlayerState)
Q_DECLARE_METATYPE(MpvReport)

namespace {

/// A player with a file playing: not buffering, nothing pending.
MpvPlayerState playing()
{
    // Position and duration are not zero, so a row that resets either of them to 0 shows up as a
    // real change.
    MpvPlayerState state;
    state.player.playing = true;
    state.player.buffering = false;
    state.player.position = 7;
    state.player.duration = 60;
    state.hasMedia = true;
    return state;
}

// Leaving out the value gives an invalid QVariant, which is how the rows express a property that
// is unavailable.
MpvReport change(MpvProperty property, QVariant value = {})
{
    return MpvReport::change(property, std::move(value));
}

// The title is derived from the id, so id 2 becomes "t2"; the expected PlayerTrack values in the
// track list row rely on this.
QVariantMap track(const QString &type, const QString &id, bool selected)
{
    return {{u"type"_s, type}, {u"id"_s, id}, {u"title"_s, QString(u"t"_s + id)}, {u"lang"_s, u"por"_s},
            {u"selected"_s, selected}};
}

} // namespace

class TestMpvPlayerEvents : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void observedPropertiesAreEachNamedOnce()
    {
        // Sets drop duplicates, so a repeated name or id leaves a set smaller than the table and
        // fails the size checks.
        QSet<QByteArray> names;
        QSet<quint64> ids;
        for (const MpvObservedProperty &observed : mpvObservedProperties) {
            names.insert(QByteArray(observed.name));
            ids.insert(quint64(observed.property));
            // 0 is what libmpv sends for an observation made without userdata.
            QVERIFY(quint64(observed.property) != 0);
        }
        constexpr qsizetype count = std::size(mpvObservedProperties);
        QCOMPARE(names.size(), count);
        QCOMPARE(ids.size(), count);
        // Ties the number behind TrackList to the table's length: adding a row without moving that
        // number, or the reverse, fails here.
        QCOMPARE(quint64(MpvProperty::TrackList), quint64(count)); // every enum value has its row
    }

    void propertyValues_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("flag") << int(MPV_FORMAT_FLAG) << QVariant(true);
        QTest::newRow("double") << int(MPV_FORMAT_DOUBLE) << QVariant(2.5);
        // Integers are expected as double, so 42 must come back as 42.0.
        QTest::newRow("int64 as a number") << int(MPV_FORMAT_INT64) << QVariant(42.0);
        QTest::newRow("string") << int(MPV_FORMAT_STRING) << QVariant(u"olá"_s);
        QTest::newRow("none") << int(MPV_FORMAT_NONE) << QVariant();
    }

    void propertyValues()
    {
        QFETCH(int, format);
        QFETCH(QVariant, expected);
        int flag = 1;
        double number = 2.5;
        int64_t integer = 42;
        // Kept in a named variable because text points into its buffer until the conversion is
        // done.
        const QByteArray utf8 = u"olá"_s.toUtf8();
        const char *text = utf8.constData();
        // For strings libmpv passes the address of a char pointer, not the characters themselves,
        // hence &text.
        const void *data = format == MPV_FORMAT_FLAG     ? static_cast<const void *>(&flag)
                           : format == MPV_FORMAT_DOUBLE ? static_cast<const void *>(&number)
                           : format == MPV_FORMAT_INT64  ? static_cast<const void *>(&integer)
                           : format == MPV_FORMAT_STRING ? static_cast<const void *>(&text)
                                                         : nullptr;
        const QVariant value = mpvPropertyValue(format, data);
        // Types are compared first because QVariant's equality converts between numbers: an
        // integer 42 would equal 42.0 and hide a wrong type.
        QCOMPARE(value.typeId(), expected.typeId());
        QCOMPARE(value, expected);
        // A format that promises data but comes with a null pointer must give an invalid value.
        QVERIFY(!mpvPropertyValue(MPV_FORMAT_DOUBLE, nullptr).isValid());
    }

    // The variable s is reused for many rows, and each row copies it when added. Some rows take s
    // as left by the row above ("end left", "subtitle text gone", "track list unchanged"), so a
    // row inserted between such pairs must not modify it.
    void reports_data()
    {
        QTest::addColumn<MpvPlayerState>("before");
        QTest::addColumn<MpvReport>("report");
        QTest::addColumn<int>("changes");
        QTest::addColumn<MpvPlayerState>("after");

        using C = MpvChange;
        const MpvPlayerState base = playing();
        MpvPlayerState s;

        s = base; s.player.playing = false;
        // The property is the inverse of the stored field: pause true means playing false.
        QTest::newRow("pause") << base << change(MpvProperty::Pause, true) << int(C::Playing) << s;
        QTest::newRow("pause unchanged") << base << change(MpvProperty::Pause, false) << 0 << base;
        QTest::newRow("pause unavailable") << base << change(MpvProperty::Pause) << 0 << base;

        s = base; s.player.position = 12.5;
        QTest::newRow("position") << base << change(MpvProperty::TimePos, 12.5)
                                  << int(C::Position | C::PositionReported) << s;
        // PositionReported is raised even when 7.0 equals the stored position; only the Position
        // flag depends on a difference.
        QTest::newRow("position unchanged") << base << change(MpvProperty::TimePos, 7.0)
                                            << int(C::PositionReported) << base;
        s = base; s.player.position = 0;
        // Slightly negative times are clamped, so -0.02 is stored as 0 and counts as a move from
        // 7.
        QTest::newRow("position below zero") << base << change(MpvProperty::TimePos, -0.02)
                                             << int(C::Position | C::PositionReported) << s;
        QTest::newRow("position unavailable") << base << change(MpvProperty::TimePos)
                                              << int(C::Position | C::PositionReported) << s;
        s = base; s.pendingStarts = 1;
        // While a start is pending, the 30.0 still belongs to the outgoing file, so it is dropped
        // without even PositionReported.
        QTest::newRow("position of the file being replaced") << s << change(MpvProperty::TimePos, 30.0) << 0 << s;

        s = base; s.player.duration = 120;
        QTest::newRow("duration") << base << change(MpvProperty::Duration, 120.0) << int(C::Duration) << s;
        s = base; s.player.duration = 0;
        // An unavailable duration falls back to 0, unlike volume below, which keeps its last
        // value.
        QTest::newRow("duration unavailable") << base << change(MpvProperty::Duration) << int(C::Duration) << s;

        s = base; s.pausedForCache = true; s.player.buffering = true;
        QTest::newRow("paused for cache") << base << change(MpvProperty::PausedForCache, true)
                                          << int(C::Buffering) << s;
        // Buffering is already true because of loading, so the cache pause is recorded but raises
        // no Buffering flag.
        MpvPlayerState loading = base; loading.loadingFile = true; loading.player.buffering = true;
        s = loading; s.pausedForCache = true;
        QTest::newRow("paused for cache while loading") << loading << change(MpvProperty::PausedForCache, true)
                                                        << 0 << s;

        s = base; s.player.eofReached = true;
        // EndCheck accompanies only the step to true; leaving the end raises EofReached alone.
        QTest::newRow("end reached") << base << change(MpvProperty::EofReached, true)
                                     << int(C::EofReached | C::EndCheck) << s;
        QTest::newRow("end left") << s << change(MpvProperty::EofReached, false) << int(C::EofReached) << base;

        s = base; s.player.volume = 40;
        QTest::newRow("volume, no signal") << base << change(MpvProperty::Volume, 40.0) << 0 << s;
        QTest::newRow("volume unavailable keeps it") << s << change(MpvProperty::Volume) << 0 << s;
        s = base; s.player.rate = 1.5;
        QTest::newRow("speed, no signal") << base << change(MpvProperty::Speed, 1.5) << 0 << s;

        s = base; s.subText = u"Olá"_s;
        QTest::newRow("subtitle text") << base << change(MpvProperty::SubText, u"Olá"_s) << int(C::SubText) << s;
        QTest::newRow("subtitle text gone") << s << change(MpvProperty::SubText) << int(C::SubText) << base;
        s = base; s.secondarySubText = u"Hi"_s;
        QTest::newRow("secondary subtitle text") << base << change(MpvProperty::SecondarySubText, u"Hi"_s)
                                                 << int(C::SecondarySubText) << s;

        // Ids repeat across types, so video 1, audio 1 and sub 1 are separate tracks. Audio 2 is
        // the selected one and becomes audioTrack.
        const QVariantList list{track(u"video"_s, u"1"_s, true), track(u"audio"_s, u"1"_s, false),
                                track(u"audio"_s, u"2"_s, true), track(u"sub"_s, u"1"_s, false)};
        s = base;
        // Every list begins with its pseudo tracks.
        s.player.tracks = PlayerTrackLists();
        s.player.tracks.video.append(PlayerTrack(u"1"_s, u"t1"_s, u"por"_s));
        s.player.tracks.audio.append({PlayerTrack(u"1"_s, u"t1"_s, u"por"_s), PlayerTrack(u"2"_s, u"t2"_s, u"por"_s)});
        s.player.tracks.subtitle.append(PlayerTrack(u"1"_s, u"t1"_s, u"por"_s));
        s.player.audioTrack = PlayerTrack(u"2"_s, u"t2"_s, u"por"_s);
        s.player.subtitleTrack = PlayerTrack::noTrack(); // a known list without a selected subtitle
        QTest::newRow("track list") << base << change(MpvProperty::TrackList, list)
                                    << int(C::Tracks | C::CurrentTracks) << s;
        QTest::newRow("track list unchanged") << s << change(MpvProperty::TrackList, list) << 0 << s;
        // An empty list equals what a fresh state already holds, so nothing is flagged and no
        // subtitle choice is recorded.
        QTest::newRow("track list empty, nothing known yet") << base << change(MpvProperty::TrackList, QVariantList())
                                                             << 0 << base;
        // An invalid value is not treated as an empty list: the known tracks stay.
        QTest::newRow("track list unavailable") << s << change(MpvProperty::TrackList) << 0 << s;

        MpvPlayerState opening = base;
        opening.pendingStarts = 1;
        opening.hasMedia = false;
        // The start uses up the pending count (1 to 0) and turns on loading, and with it
        // buffering, until playback restarts.
        s = opening; s.pendingStarts = 0; s.hasMedia = true; s.loadingFile = true; s.player.buffering = true;
        QTest::newRow("file started") << opening << MpvReport::event(MpvReport::FileStarted)
                                      << int(C::Buffering | C::FileStarted) << s;
        QTest::newRow("playback restarted") << s << MpvReport::event(MpvReport::PlaybackRestarted)
                                            << int(C::Buffering | C::PlaybackRestarted) << base;
        MpvPlayerState refilling = base; refilling.pausedForCache = true; refilling.player.buffering = true;
        // Buffering stays true as long as either cause remains, so the restart is reported without
        // a Buffering change.
        QTest::newRow("playback restarted, cache still refilling")
            << refilling << MpvReport::event(MpvReport::PlaybackRestarted) << int(C::PlaybackRestarted) << refilling;
        s = base; s.hasMedia = false;
        QTest::newRow("file ended") << base << MpvReport::event(MpvReport::FileEnded) << 0 << s;
        // With a replacement pending, the end of the old file leaves hasMedia true; compare the
        // row above, where it becomes false.
        s = base; s.pendingStarts = 1;
        QTest::newRow("file ended, being replaced") << s << MpvReport::event(MpvReport::FileEnded) << 0 << s;
    }

    void reports()
    {
        QFETCH(MpvPlayerState, before);
        QFETCH(MpvReport, report);
        QFETCH(int, changes);
        QFETCH(MpvPlayerState, after);

        const MpvStateChange result = applyMpvReport(before, report);
        // The flags are compared as one number, so an unexpected extra flag fails just like a
        // missing one.
        QCOMPARE(int(result.changes.toInt()), changes);
        const MpvPlayerState &got = result.state;
        // Fields are compared one by one, so a failure names the field. A field added to the state
        // goes unchecked until it gets its own line here.
        QCOMPARE(got.player.playing, after.player.playing);
        QCOMPARE(got.player.position, after.player.position);
        QCOMPARE(got.player.duration, after.player.duration);
        QCOMPARE(got.player.buffering, after.player.buffering);
        QCOMPARE(got.player.eofReached, after.player.eofReached);
        QCOMPARE(got.player.volume, after.player.volume);
        QCOMPARE(got.player.rate, after.player.rate);
        QVERIFY(got.player.tracks == after.player.tracks);
        QVERIFY(got.player.audioTrack == after.player.audioTrack);
        QVERIFY(got.player.subtitleTrack == after.player.subtitleTrack);
        QCOMPARE(got.subText, after.subText);
        QCOMPARE(got.secondarySubText, after.secondarySubText);
        QCOMPARE(got.pendingStarts, after.pendingStarts);
        QCOMPARE(got.loadingFile, after.loadingFile);
        QCOMPARE(got.hasMedia, after.hasMedia);
        QCOMPARE(got.pausedForCache, after.pausedForCache);
    }
};

QTEST_GUILESS_MAIN(TestMpvPlayerEvents)
#include "tst_mpv_player_events.moc"

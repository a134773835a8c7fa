#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

/// How many seconds "Pular Intro" skips in series: one of 0 (off), 30, 45, 60, 90. Process-wide.
class SkipIntroSetting : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int seconds READ seconds NOTIFY secondsChanged)

public:
    /// In force before the user ever chooses: 30 s covers most series openings, and 0 would hide the
    /// feature from everyone who never opens the settings.
    static constexpr int defaultSeconds = 30;
    static constexpr int allowedValues[] = {0, 30, 45, 60, 90};
    static constexpr QStringView preferencesKey = u"pular_intro_segundos";

    static SkipIntroSetting &instance();
    static SkipIntroSetting *create(QQmlEngine *, QJSEngine *);

    static bool isAllowed(qint64 seconds);

    int seconds() const { return m_seconds; }
    /// Takes `seconds` when it is an allowed value; other values are ignored.
    void apply(qint64 seconds);

Q_SIGNALS:
    void secondsChanged();

private:
    SkipIntroSetting() = default;
    int m_seconds = defaultSeconds;
};

#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

/// A category name split into its leading emoji (without U+FE0F; empty when there is none) and the rest
/// of the name with every emoji character removed and runs of white space collapsed and trimmed.
struct SplitName
{
    QString emoji;
    QString rest;
};
SplitName splitLeadingEmoji(const QString &name);

/// One piece of a text cut at emoji characters: plain text, or a single emoji character.
struct EmojiSpan
{
    QString text;
    bool emoji = false;
    bool operator==(const EmojiSpan &) const = default;
};
QList<EmojiSpan> emojiSpans(const QString &text);

/// The same functions for QML, plus the markup EmojiText.qml draws.
class Emoji : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static Emoji *create(QQmlEngine *, QJSEngine *);

    /// {"emoji": text, "rest": text}
    Q_INVOKABLE QVariantMap splitLeadingEmoji(const QString &name) const;
    /// The text as styled-text markup: plain spans escaped, each emoji character in its own span with
    /// the colour-emoji family.
    Q_INVOKABLE QString markup(const QString &text) const;
    /// Whether the text holds any emoji character (plain text is cheaper to lay out).
    Q_INVOKABLE bool hasEmoji(const QString &text) const;

private:
    Emoji() = default;
};

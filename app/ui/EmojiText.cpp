/*
 * Finds emoji characters by Unicode range and cuts text at them, for C++ callers and for QML. The
 * patterns are built on first use and shared by the functions below. Splitting a name takes one
 * emoji off the front and then strips the remaining ones, while markup cuts the text into spans
 * and formats each by its kind.
 */
#include "ui/EmojiText.h"

#include <QQmlEngine>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

const QRegularExpression &leadingEmojiPattern()
{
    static const QRegularExpression pattern(
        u"^([\\x{1F000}-\\x{1FAFF}\\x{2600}-\\x{27BF}\\x{2B00}-\\x{2BFF}]\\x{FE0F}?)\\s*"_s,
        QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

const QRegularExpression &anyEmojiPattern()
{
    static const QRegularExpression pattern(
        u"[\\x{1F000}-\\x{1FAFF}\\x{2600}-\\x{27BF}\\x{2B00}-\\x{2BFF}\\x{FE0F}\\x{200D}]"_s,
        QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

const QRegularExpression &whiteRunPattern()
{
    static const QRegularExpression pattern(u"\\s{2,}"_s, QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

} // namespace

SplitName splitLeadingEmoji(const QString &name)
{
    SplitName result;
    QString rest = name;
    const QRegularExpressionMatch match = leadingEmojiPattern().match(name);
    if (match.hasMatch()) {
        result.emoji = match.captured(1);
        result.emoji.remove(QChar(0xFE0F));
        rest = name.mid(match.capturedEnd(0));
    }
    // Runs before the white space is collapsed, because a removed emoji can leave two spaces side
    // by side: "A ★ B" becomes "A B" only after both steps.
    rest.remove(anyEmojiPattern());
    rest.replace(whiteRunPattern(), u" "_s);
    result.rest = rest.trimmed();
    return result;
}

QList<EmojiSpan> emojiSpans(const QString &text)
{
    QList<EmojiSpan> spans;
    qsizetype from = 0;
    auto it = anyEmojiPattern().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        // Skips the empty plain piece when an emoji opens the text or follows another; joined
        // together, the spans give back the whole text.
        if (match.capturedStart() > from)
            spans.append({text.mid(from, match.capturedStart() - from), false});
        spans.append({match.captured(), true});
        from = match.capturedEnd();
    }
    if (from < text.size())
        spans.append({text.mid(from), false});
    return spans;
}

Emoji *Emoji::create(QQmlEngine *, QJSEngine *)
{
    static Emoji *instance = new Emoji;
    // Keeps the QML engine from deleting the object, which would leave the static pointer dangling
    // for the next call.
    QQmlEngine::setObjectOwnership(instance, QQmlEngine::CppOwnership);
    return instance;
}

QVariantMap Emoji::splitLeadingEmoji(const QString &name) const
{
    const SplitName split = ::splitLeadingEmoji(name);
    return {{u"emoji"_s, split.emoji}, {u"rest"_s, split.rest}};
}

bool Emoji::hasEmoji(const QString &text) const
{
    return anyEmojiPattern().match(text).hasMatch();
}

QString Emoji::markup(const QString &text) const
{
    QString out;
    for (const EmojiSpan &span : emojiSpans(text)) {
        if (span.emoji)
            out += u"<font face=\"Noto Color Emoji\">"_s + span.text + u"</font>"_s;
        else
            out += span.text.toHtmlEscaped();
    }
    return out;
}

#include "catalog/AdultCategoryNames.h"

#include <QList>
#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Patterns are ASCII, matched case-insensitively anywhere in the name. Without Unicode properties
// PCRE's \b only knows ASCII word characters, so an accented letter ends a word ("Eróticos" stays out).
const QList<QRegularExpression> &adultPatterns()
{
    static const QList<QRegularExpression> patterns = [] {
        QList<QRegularExpression> list;
        for (const QString &source : {u"\\badult(o|os|s)?\\b"_s, u"\\bxxx\\b"_s, u"\\bx{2,}\\b"_s, u"\\b18\\+"_s,
                                      u"\\bporn(o|os)?\\b"_s, u"\\bnsfw\\b"_s, u"\\bsex(o|y)?\\b"_s,
                                      u"\\bero(tic|tica|tico)?\\b"_s, u"\\bhot\\b"_s, u"\\+18"_s}) {
            QRegularExpression re(source, QRegularExpression::CaseInsensitiveOption);
            re.optimize();
            list.append(re);
        }
        return list;
    }();
    return patterns;
}

} // namespace

bool isAdultCategoryName(const QString &name)
{
    return std::ranges::any_of(adultPatterns(), [&](const QRegularExpression &re) { return re.match(name).hasMatch(); });
}

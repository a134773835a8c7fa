// Writes the cache file form of a Catalog, straight from its UTF-8 storage.

#include "catalog/CatalogJson.h"

#include <QByteArray>
#include <QString>

#include <charconv>
#include <string_view>

namespace {

// Copies the text in runs: bytes that need no escape are gathered and appended together, and a run
// ends only at a quote, a backslash or a byte below 0x20. Bytes from 0x80 up pass through
// unchanged, so multi-byte UTF-8 characters stay whole.
void appendString(QByteArray &out, std::string_view text)
{
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    size_t plainStart = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Unsigned, because where char is signed a byte such as 0xC3 would compare as negative,
        // count as a control character and be escaped.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        // The pending run goes out before the escape. For ab"c the quote at i = 2 appends ab and
        // moves plainStart to 3, and c follows in the append after the loop.
        out.append(text.data() + plainStart, qsizetype(i - plainStart));
        plainStart = i + 1;
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        default:
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    out.append(text.data() + plainStart, qsizetype(text.size() - plainStart));
    out += '"';
}

void appendString(QByteArray &out, const QString &text)
{
    // Must be a named local: the view passed on points into it and does not keep the bytes alive.
    const QByteArray utf8 = text.toUtf8();
    appendString(out, std::string_view(utf8.constData(), size_t(utf8.size())));
}

std::string_view view(QByteArrayView bytes)
{
    return std::string_view(bytes.data(), size_t(bytes.size()));
}

void appendInteger(QByteArray &out, qint64 value)
{
    // The longest qint64, -9223372036854775808, takes 20 characters, so to_chars cannot run out of
    // room. It writes no terminator, hence the length from written.ptr.
    char buffer[24];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, qsizetype(written.ptr - buffer));
}

} // namespace

namespace CatalogJson {

// The layout matters to parseCacheBytes: its fast path searches for "itens":[ without white space
// and needs that list to be the root's last member. Another order or spacing still parses, but
// through the slower whole read. Category texts cannot imitate the marker, as their quotes are
// escaped.
QByteArray toCacheText(const Catalog &catalog)
{
    // Written straight into the answer: at 250,000 items a second copy would cost some 50 MB.
    QByteArray out;
    // Slightly more than the item texts plus the member names.
    out.reserve(qsizetype(catalog.size()) * 200 + 1024);
    out += "{\"quando\":";
    appendInteger(out, catalog.loadedAtMs());
    out += ",\"categorias\":[";
    bool first = true;
    for (const Category &category : catalog.categories()) {
        if (!first)
            out += ',';
        first = false;
        out += "{\"id\":";
        appendString(out, category.id);
        out += ",\"nome\":";
        appendString(out, category.name);
        out += ",\"total\":";
        appendInteger(out, category.total);
        out += '}';
    }
    out += "],\"itens\":[";
    for (qsizetype row = 0; row < catalog.size(); ++row) {
        // No space around the comma: walkListInPieces splits long lists at the exact bytes },{
        // between two items.
        if (row > 0)
            out += ',';
        out += "{\"i\":";
        appendString(out, view(catalog.idUtf8(row)));
        out += ",\"n\":";
        appendString(out, view(catalog.nameUtf8(row)));
        out += ",\"t\":";
        appendInteger(out, catalogKindIndex(catalog.kindOf(row)));
        if (const auto icon = catalog.iconUtf8(row)) {
            out += ",\"c\":";
            appendString(out, view(*icon));
        }
        if (const auto extension = catalog.extensionUtf8(row)) {
            out += ",\"e\":";
            appendString(out, view(*extension));
        }
        out += ",\"g\":";
        appendString(out, view(catalog.categoryIdUtf8(row)));
        out += ",\"a\":";
        appendInteger(out, catalog.added(row));
        if (const auto rating = catalog.ratingUtf8(row)) {
            out += ",\"r\":";
            appendString(out, view(*rating));
        }
        // An empty guide id and zero archive days both mean none, so they are left out, as in
        // CatalogItemJson::toJson. Member order must match that function too.
        if (const QByteArrayView epgId = catalog.epgChannelIdUtf8(row); !epgId.isEmpty()) {
            out += ",\"p\":";
            appendString(out, view(epgId));
        }
        if (const int days = catalog.archiveDays(row); days > 0) {
            out += ",\"d\":";
            appendInteger(out, days);
        }
        out += '}';
    }
    out += "]}";
    return out;
}

} // namespace CatalogJson

// Reads catalog cache files (the form CatalogCacheWriter.cpp writes) back into a Catalog.

#include "catalog/CatalogJson.h"

#include "catalog/CatalogJsonReading.h"

#include <QFile>
#include <QString>

#include <optional>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <cerrno>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace CatalogJson::detail;

namespace {

/// Depth of a member value of a category or item record (root, list, record, value).
constexpr int cacheMemberDepth = 4;

/// Reads a member that must be an integer (the cache file writes nothing else there).
bool readInteger(od::value value, qint64 &out)
{
    // get_int64 refuses texts, fractions and exponents, and numbers beyond 64 bits.
    int64_t number = 0;
    if (value.get_int64().get(number))
        return false;
    out = number;
    return true;
}

/// "c", "e", "r": a text, when present.
bool readOptionalString(od::value value, Text &out)
{
    od::raw_json_string raw;
    if (value.get_raw_json_string().get(raw))
        return false;
    out.state = Text::Value;
    out.isString = true;
    return rawString(raw.raw(), out);
}

bool readCacheCategories(od::array array, CatalogBuilder &builder)
{
    Text id, name;
    for (auto element : array) {
        od::object object;
        if (element.get_object().get(object))
            return false;
        id.state = name.state = Text::Absent;
        qint64 total = 0;
        for (auto member : object) {
            od::field field;
            std::string_view key;
            if (std::move(member).get(field) || !memberKey(field, key))
                return false;
            if (key == "id") {
                if (readText(field.value(), id, cacheMemberDepth) != Check::Valid)
                    return false;
            } else if (key == "nome") {
                if (readText(field.value(), name, cacheMemberDepth) != Check::Valid)
                    return false;
            } else if (key == "total") {
                if (!readInteger(field.value(), total))
                    return false;
            } else if (validateSkipped(field.value(), cacheMemberDepth) != Check::Valid) {
                return false;
            }
        }
        builder.addCategory(Category{QString::fromUtf8(orEmpty(id).data(), qsizetype(orEmpty(id).size())),
                                     QString::fromUtf8(orEmpty(name).data(), qsizetype(orEmpty(name).size())),
                                     total});
    }
    return true;
}

/// Reads one compact item record of a cache file; false on any deviation.
class CacheItemReader
{
public:
    explicit CacheItemReader(CatalogBuilder &builder)
        : m_builder(builder)
    {
    }

    bool operator()(od::value value)
    {
        od::object object;
        if (value.get_object().get(object))
            return false;
        for (Text *t : {&m_id, &m_name, &m_category, &m_icon, &m_extension, &m_rating, &m_epgId})
            t->state = Text::Absent;
        std::optional<CatalogKind> kind;
        qint64 added = 0;
        qint64 archiveDays = 0;
        for (auto member : object) {
            od::field field;
            std::string_view key;
            if (std::move(member).get(field) || !memberKey(field, key))
                return false;
            if (key.size() != 1) {
                if (validateSkipped(field.value(), cacheMemberDepth) != Check::Valid)
                    return false;
                continue;
            }
            bool ok = true;
            switch (key.front()) {
            case 'i':
                ok = readText(field.value(), m_id, cacheMemberDepth) == Check::Valid;
                break;
            case 'n':
                ok = readText(field.value(), m_name, cacheMemberDepth) == Check::Valid;
                break;
            case 't': {
                qint64 index = 0;
                ok = readInteger(field.value(), index);
                kind = catalogKindFromIndex(index);
                ok = ok && kind.has_value();
                break;
            }
            case 'c':
                ok = readOptionalString(field.value(), m_icon);
                break;
            case 'e':
                ok = readOptionalString(field.value(), m_extension);
                break;
            case 'r':
                ok = readOptionalString(field.value(), m_rating);
                break;
            case 'g':
                ok = readText(field.value(), m_category, cacheMemberDepth) == Check::Valid;
                break;
            case 'a':
                ok = readInteger(field.value(), added);
                break;
            case 'p':
                ok = readOptionalString(field.value(), m_epgId);
                break;
            case 'd':
                ok = readInteger(field.value(), archiveDays);
                break;
            default:
                ok = validateSkipped(field.value(), cacheMemberDepth) == Check::Valid;
                break;
            }
            if (!ok)
                return false;
        }
        if (!kind)
            return false;
        m_builder.addItem(*kind, orEmpty(m_id), orEmpty(m_name), optionalView(m_icon), optionalView(m_extension),
                          orEmpty(m_category), added, optionalView(m_rating), orEmpty(m_epgId), archiveDays);
        return true;
    }

private:
    CatalogBuilder &m_builder;
    Text m_id, m_name, m_category, m_icon, m_extension, m_rating, m_epgId;
};

/// Reads the members of a cache file's root object. With `itemsLast`, "itens" must be the last
/// member (the header check of the fast path).
bool readCacheRoot(od::parser &parser, const simdjson::padded_string &input, CatalogBuilder &builder,
                   std::optional<qint64> &loadedAt, bool itemsLast)
{
    od::document doc;
    od::object root;
    if (parser.iterate(input).get(doc) || doc.get_object().get(root))
        return false;
    bool haveCategories = false, haveItems = false;
    for (auto member : root) {
        od::field field;
        std::string_view key;
        if (std::move(member).get(field) || !memberKey(field, key))
            return false;
        if (itemsLast && haveItems)
            return false;
        if (key == "quando") {
            qint64 value = 0;
            if (!readInteger(field.value(), value))
                return false;
            loadedAt = value;
        } else if (key == "categorias") {
            od::array array;
            if (field.value().get_array().get(array) || !readCacheCategories(array, builder))
                return false;
            haveCategories = true;
        } else if (key == "itens") {
            od::array array;
            if (field.value().get_array().get(array))
                return false;
            CacheItemReader reader(builder);
            for (auto item : array) {
                od::value value;
                if (item.get(value) || !reader(std::move(value)))
                    return false;
            }
            haveItems = true;
        } else if (validateSkipped(field.value(), 2) != Check::Valid) {
            return false;
        }
    }
    return atEnd(doc) && loadedAt && haveCategories && haveItems;
}

/// `data` is writable (the list reader marks piece boundaries in place and restores them).
std::optional<Catalog> parseCacheBytes(CatalogKind kind, char *data, size_t size)
{
    if (size > size_t(CatalogBuilder::maxInputBytes))
        return std::nullopt;
    od::parser parser;

    // The file is written as {"quando":…,"categorias":[…],"itens":[…]}: the header (everything up to
    // the item list) is read on its own, with an empty list in place of the items, which also proves
    // that the "itens" found is the root's last member; the long list is then read in pieces.
    const auto [begin, end] = trimmedBounds(data, size);
    const std::string_view whole(data, end);
    const size_t itemsKey = whole.find("\"itens\":[");
    if (itemsKey != std::string_view::npos && end - begin >= 2 && data[end - 1] == '}' && data[end - 2] == ']') {
        CatalogBuilder builder(kind);
        builder.reserve(size / 100 + 16, size);
        std::optional<qint64> loadedAt;
        std::string header(data + begin, itemsKey - begin);
        header += "\"itens\":[]}";
        const size_t listBegin = itemsKey + 8;
        if (readCacheRoot(parser, paddedCopy(header.data(), header.size()), builder, loadedAt, true)) {
            CacheItemReader reader(builder);
            if (walkListInPieces(parser, data, listBegin, end - 1, size, reader))
                return builder.build(*loadedAt);
        }
    }

    CatalogBuilder builder(kind);
    std::optional<qint64> loadedAt;
    if (!readCacheRoot(parser, paddedCopy(data, size), builder, loadedAt, false))
        return std::nullopt;
    return builder.build(*loadedAt);
}

} // namespace

namespace CatalogJson {

std::optional<Catalog> parseCacheFile(CatalogKind kind, QByteArray text)
{
    return parseCacheBytes(kind, text.data(), size_t(text.size()));
}

std::optional<Catalog> readCacheFile(CatalogKind kind, const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat info{};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) {
        ::close(fd);
        return std::nullopt;
    }
    if (info.st_size > CatalogBuilder::maxInputBytes) {
        ::close(fd);
        return std::nullopt;
    }
    // Read into memory, not mapped: another process cutting the file short while it is mapped would
    // kill the program with SIGBUS at the first page past the new end. A file that shrinks meanwhile
    // gives fewer bytes, which fail to parse like any torn file.
    const size_t expected = size_t(info.st_size);
    const auto bytes = std::make_unique_for_overwrite<char[]>(expected);
    size_t size = 0;
    while (size < expected) {
        const ssize_t got = ::read(fd, bytes.get() + size, expected - size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        size += size_t(got);
    }
    ::close(fd);
    if (size == 0)
        return std::nullopt;
    std::optional<Catalog> catalog;
    try {
        catalog = parseCacheBytes(kind, bytes.get(), size);
    } catch (...) {
        catalog.reset();
    }
    return catalog;
}

} // namespace CatalogJson

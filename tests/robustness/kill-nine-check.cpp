// Checks the data folder a killed kill-nine-writer left: every file it writes is there and parses
// whole (a torn write would not), read by the program's own readers.
// Usage: kill-nine-check <data folder> <user name>. Exit status 0 when sound; the faults on stderr.

#include "catalog/CatalogJson.h"
#include "library/FavouritesStore.h"
#include "storage/AccountFiles.h"

#include <QCoreApplication>
#include <QFile>

#include <nlohmann/json.hpp>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Faults are counted instead of ending the run, so one run reports all it finds.
int faults = 0;

void fault(const QString &what)
{
    std::fprintf(stderr, "TORN: %s\n", qPrintable(what));
    ++faults;
}

// Reports the fault itself, so a caller only has to skip its further checks on nullopt. The last
// argument of parse turns exceptions off: bad input, an empty file included, gives a discarded
// value.
std::optional<nlohmann::json> readJson(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fault(path + u" is missing"_s);
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    nlohmann::json value = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (value.is_discarded() || !value.is_object()) {
        fault(path + u" does not parse (%1 bytes)"_s.arg(bytes.size()));
        return std::nullopt;
    }
    return value;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Status 2 keeps a wrong call apart from 1, which means faults were found.
    if (argc < 3)
        return 2;
    const QString dir = QString::fromLocal8Bit(argv[1]);
    const QString user = QString::fromLocal8Bit(argv[2]);

    if (const auto preferences = readJson(dir + u"/preferencias.json"_s)) {
        const auto stored = preferences->find("kestrel.favoritos");
        if (stored == preferences->end() || !stored->is_string()) {
            fault(u"the favourites are missing from the preferences"_s);
        } else {
            // The favourites are JSON text inside a JSON string, so the outer parse proves nothing
            // about them and they are parsed again.
            const std::string text = stored->get<std::string>();
            const nlohmann::json list = nlohmann::json::parse(text, nullptr, false);
            const QList<CatalogItem> read = FavouritesStore::decodeStored(QByteArray::fromStdString(text));
            // Comparing the sizes catches entries the program's reader drops: five in the list but
            // four read is a fault.
            if (list.is_discarded() || !list.is_array() || qsizetype(list.size()) != read.size())
                fault(u"the stored favourites do not read whole"_s);
        }
    }
    for (int k = 0; k < catalogKindCount; ++k) {
        const auto kind = CatalogKind(k);
        const QString path = AccountFiles::catalogCachePath(dir, user, kind);
        if (!QFile::exists(path))
            fault(path + u" is missing"_s);
        else if (const auto catalog = CatalogJson::readCacheFile(kind, path); !catalog || catalog->isEmpty())
            fault(path + u" does not read"_s);
    }
    readJson(AccountFiles::detailsFilePath(dir, user));
    // The count is not returned directly, because an exit status keeps only its low eight bits and
    // 256 faults would read as 0.
    return faults ? 1 : 0;
}

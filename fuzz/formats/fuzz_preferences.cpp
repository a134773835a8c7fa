// Input: a preferences file. Invariants: reading never crashes; a value written after the load is
// read back, from memory and from the file written.

#include "FuzzSupport.h"
#include "storage/PreferencesStore.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzInput(data, size);
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferencias.json"));
    QFile::remove(path);
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            std::abort();
        file.write(bytes);
    }
    PreferencesStore store(path);
    for (const char *key : {"xtream_credentials", "favoritos", "progresso", "tema", "device_key"})
        (void)store.readText(QString::fromLatin1(key));
    const QString value = QStringLiteral("valor \u00e9 \"x\"");
    store.writeText(QStringLiteral("fuzz"), value);
    if (store.readText(QStringLiteral("fuzz")) != value)
        std::abort();
    PreferencesStore reread(path);
    if (reread.readText(QStringLiteral("fuzz")) != value)
        std::abort();
    return 0;
}

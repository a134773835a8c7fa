// Input: a details ("fichas") file. Invariants: loading never crashes; the records loaded write back
// to a text that loads to the same records.

#include "FuzzSupport.h"
#include "storage/AccountFiles.h"
#include "storage/DetailsFile.h"

#include <QCoroTask>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

namespace {
QByteArray loadedText(const QString &dir)
{
    DetailsFile file(QStringLiteral("fuzz"), nullptr, dir);
    QCoro::waitFor(file.load());
    for (const QString &id : file.ids())
        (void)file.record(id);
    return file.fileText();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ensureApplication();
    const QByteArray bytes = fuzzInput(data, size);
    static QTemporaryDir dir;
    const QString path = AccountFiles::detailsFilePath(dir.path(), QStringLiteral("fuzz"));
    if (!AccountFiles::writeWhole(path, bytes))
        std::abort();
    const QByteArray text = loadedText(dir.path());
    if (!AccountFiles::writeWhole(path, text))
        std::abort();
    if (loadedText(dir.path()) != text)
        std::abort();
    return 0;
}

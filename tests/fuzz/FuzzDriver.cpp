// Runs a fuzz target without libFuzzer: every seed file of a folder, then mutations of them.
// Usage: fuzz_<name> <seed folder> [mutations]
// The mutations come from a fixed seed, so a failing run fails the same way again; the failing input
// is written to fuzz-failure.bin in the working folder first, so it survives a crash.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

using Bytes = std::string;

Bytes mutate(const std::vector<Bytes> &seeds, std::mt19937_64 &random)
{
    auto pick = [&](size_t n) { return n == 0 ? size_t(0) : size_t(random() % n); };
    Bytes out = seeds[pick(seeds.size())];
    const int steps = 1 + int(random() % 8);
    for (int i = 0; i < steps; ++i) {
        switch (random() % 7) {
        case 0: // flip a byte
            if (!out.empty())
                out[pick(out.size())] = char(random());
            break;
        case 1: // cut the end
            out.resize(pick(out.size() + 1));
            break;
        case 2: { // drop a slice
            const size_t at = pick(out.size() + 1);
            out.erase(at, pick(out.size() - at + 1));
            break;
        }
        case 3: { // repeat a slice
            const size_t at = pick(out.size() + 1);
            const Bytes slice = out.substr(at, pick(64));
            out.insert(pick(out.size() + 1), slice);
            break;
        }
        case 4: { // splice in a piece of another seed
            const Bytes &other = seeds[pick(seeds.size())];
            const size_t at = pick(other.size() + 1);
            out.insert(pick(out.size() + 1), other.substr(at, pick(256)));
            break;
        }
        case 5: { // an interesting byte run
            static const char *const runs[] = {"\0", "\xff", "\xef\xbb\xbf", "\r", "\n", "<", ">", "&", "\"",
                                               "%", "\\", "/../", "99999999999999", "-1", "\xc3"};
            out.insert(pick(out.size() + 1), runs[pick(std::size(runs))]);
            break;
        }
        default: // swap two bytes
            if (out.size() > 1)
                std::swap(out[pick(out.size())], out[pick(out.size())]);
            break;
        }
    }
    return out;
}

void run(const Bytes &input)
{
    if (FILE *f = std::fopen("fuzz-failure.bin", "wb")) {
        std::fwrite(input.data(), 1, input.size(), f);
        std::fclose(f);
    }
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(input.data()), input.size());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Readers report bad input on the console; thousands of such lines would bury a real failure.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <seed folder> [mutations]\n", argv[0]);
        return 2;
    }
    const long mutations = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 20000;
    std::vector<Bytes> seeds{Bytes()};
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    for (const QFileInfo &info : folder.entryInfoList(QDir::Files, QDir::Name)) {
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(info.filePath()));
            return 2;
        }
        seeds.push_back(file.readAll().toStdString());
        run(seeds.back());
    }
    std::mt19937_64 random(0x70656c6d6f78);
    for (long i = 0; i < mutations; ++i)
        run(mutate(seeds, random));
    QFile::remove(QStringLiteral("fuzz-failure.bin"));
    std::printf("%zu seeds, %ld mutations: no failure\n", seeds.size() - 1, mutations);
    return 0;
}

// Runs a fuzz target over given files and the files of given folders, once
// each, for builds without libFuzzer. Options (arguments beginning with "-")
// are libFuzzer's and are ignored, so CTest calls both kinds of build alike.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

int runFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "Cannot read %s\n", qPrintable(path));
        return 1;
    }
    const QByteArray bytes = file.readAll();
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.constData()),
                           static_cast<size_t>(bytes.size()));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    int failures = 0;
    int runs = 0;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QFile::decodeName(argv[i]);
        if (argument.startsWith(QLatin1Char('-')))
            continue;
        const QFileInfo info(argument);
        if (!info.exists()) {
            std::fprintf(stderr, "No such file or folder: %s\n", argv[i]);
            ++failures;
            continue;
        }
        QStringList files;
        if (info.isDir()) {
            for (const QFileInfo& entry : QDir(argument).entryInfoList(QDir::Files, QDir::Name))
                files << entry.filePath();
        } else {
            files << argument;
        }
        for (const QString& file : files) {
            failures += runFile(file);
            ++runs;
        }
    }
    std::printf("Replayed %d inputs\n", runs);
    // No input at all means a corpus went missing, not that all is well.
    return failures == 0 && runs > 0 ? 0 : 1;
}

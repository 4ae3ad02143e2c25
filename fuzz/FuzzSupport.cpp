/*
 * Backs the helpers every fuzz target shares: a Qt application made once on demand, a scratch
 * folder of the process's own that scratchPath and writeScratch both resolve names in, an abort
 * that turns a broken property into a finding, and the cutting of raw input into text fields and
 * of text into a readable report form. The scratch folder is made on first use, so nothing touches
 * the disk until a target asks for a path.
 */
#include "fuzz/FuzzSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace fuzz {

namespace {

QTemporaryDir& scratchFolder()
{
    // Made on the first call and removed by its destructor when the process exits normally; the
    // XXXXXX part is filled in by QTemporaryDir.
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/quillon-fuzz-XXXXXX"));
    return folder;
}

} // namespace

void ensureApplication()
{
    if (QCoreApplication::instance())
        return;
    // QCoreApplication keeps references to argc and argv, so they are static to outlive every
    // call.
    static int argc = 1;
    static char name[] = "quillon-fuzz";
    static char* argv[] = {name, nullptr};
    // Lives until the process ends: libFuzzer never returns from its loop.
    static std::unique_ptr<QCoreApplication> application =
        std::make_unique<QCoreApplication>(argc, argv);
}

QString scratchPath(const QString& fileName)
{
    return scratchFolder().filePath(fileName);
}

QString writeScratch(const QString& fileName, const QByteArray& bytes)
{
    const QString path = scratchPath(fileName);
    QFile file(path);
    // A short write is a broken property too, so a target never runs on a half-written file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        fail("scratch file written", path);
    return path;
}

void fail(const char* property, const QString& detail)
{
    std::fprintf(stderr, "Property broken: %s\n%s\n", property, qPrintable(detail));
    std::fflush(stderr);
    std::abort();
}

QStringList fields(const uint8_t* data, size_t size, int count)
{
    QStringList result;
    // Extra parts beyond count are dropped; for "a\0b" and count 3 the result is "a", "b" and an
    // empty field.
    const QList<QByteArray> parts = bytes(data, size).split('\0');
    for (int i = 0; i < count; ++i)
        result << (i < parts.size() ? QString::fromUtf8(parts.at(i)) : QString());
    return result;
}

QString visible(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        // Only C0 controls and DEL are escaped, so a newline shows as "\x0a"; characters from 0x80
        // on are kept.
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

} // namespace fuzz

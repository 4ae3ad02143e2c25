#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>

// What every fuzz target shares: the Qt application some readers need, a
// private scratch folder, checks of properties, and the input cut into text
// fields.
namespace fuzz {

// Creates the application object once (image plugins are found through it).
void ensureApplication();

// A folder of this process's own, removed when the process ends normally.
QString scratchPath(const QString& fileName);

// Writes the bytes to the scratch file and returns its path.
QString writeScratch(const QString& fileName, const QByteArray& bytes);

// A broken property is a finding: report it and stop the way a crash does,
// so libFuzzer keeps the input.
[[noreturn]] void fail(const char* property, const QString& detail);
inline void check(bool holds, const char* property, const QString& detail = {})
{
    if (!holds)
        fail(property, detail);
}

inline QByteArray bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// The input as UTF-8 text fields separated by NUL bytes; missing fields are
// empty, so every input gives exactly count fields.
QStringList fields(const uint8_t* data, size_t size, int count);

// A readable form of a text for the report: escapes for control characters.
QString visible(const QString& text);

} // namespace fuzz

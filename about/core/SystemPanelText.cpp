/*
 * Turns raw text into the about box's strings. The kernel's colon-separated files and os-release's
 * shell-style assignments are split into key/value hashes. The memory, processor and system facts
 * are picked from those hashes, and the facts then become the caption and the row texts. Each
 * function depends only on its input, so an empty text yields empty or missing results rather than
 * errors.
 */
#include "about/core/SystemPanelText.h"

#include <QList>

namespace {

constexpr quint64 kBytesPerKB = 1024;

// Removes what the processor pads its name with: blanks and control
// characters at both ends (zero bytes among them).
QByteArray TrimBlanks(const QByteArray& text)
{
    int begin = 0;
    int end = text.size();
    // Every byte up to the blank counts as padding, zero bytes included. The cast keeps bytes
    // above 127 from reading as negative and being trimmed with it.
    while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ')
        ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ')
        --end;
    return text.mid(begin, end - begin);
}

// One value of an os-release line: double quotes allow the shell's
// backslash escapes, single quotes take everything literally.
QString UnquoteOsReleaseValue(const QByteArray& raw)
{
    QByteArray value;
    char quote = 0;
    for (int i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        // Quotes open and close without being copied, and the quoting can change in the middle of
        // a value: 'a b'"c" becomes a bc. A backslash outside single quotes copies the next byte
        // as it is, so "x\"y" gives x"y. A trailing backslash stays literal, and an unclosed quote
        // simply takes the rest of the value.
        if (quote == 0 && (c == '"' || c == '\'')) {
            quote = c;
        } else if (quote != 0 && c == quote) {
            quote = 0;
        } else if (c == '\\' && quote != '\'' && i + 1 < raw.size()) {
            value += raw[++i];
        } else {
            value += c;
        }
    }
    return QString::fromUtf8(value);
}

// "Key: value" lines as the kernel writes them under /proc.
QHash<QByteArray, QByteArray> ParseColonLines(const QByteArray& text, bool firstBlockOnly)
{
    QHash<QByteArray, QByteArray> values;
    for (const QByteArray& line : text.split('\n')) {
        // With firstBlockOnly, the first blank line after some key has been read ends the parse,
        // which in /proc/cpuinfo keeps only the first processor. Blank lines before any key are
        // skipped.
        if (firstBlockOnly && line.trimmed().isEmpty() && !values.isEmpty())
            break;
        const int colon = line.indexOf(':');
        // Lines without a colon, or starting with one, carry no key.
        if (colon <= 0)
            continue;
        const QByteArray key = line.left(colon).trimmed();
        // When a key repeats, its first value wins.
        if (!values.contains(key))
            values.insert(key, line.mid(colon + 1).trimmed());
    }
    return values;
}

// "16384 kB" to bytes; nothing for a text that is no number.
std::optional<quint64> KilobytesField(const QByteArray& field)
{
    bool ok = false;
    // The value is already trimmed, so its first word is the number: "16384 kB" gives 16384 × 1024
    // = 16,777,216 bytes. An empty field fails toULongLong.
    const quint64 kilobytes = field.split(' ').value(0).toULongLong(&ok);
    if (!ok)
        return std::nullopt;
    return kilobytes * kBytesPerKB;
}

} // namespace

namespace SystemPanelText {

QString AboutCaption(const QString& productName)
{
    const QString name = productName.trimmed();
    QString caption = QStringLiteral("О программе");
    if (name.isEmpty())
        return caption;
    caption += QStringLiteral(" \"") + name;
    // A name that already ends in a quote is closed by its own quote; Editor gives О программе
    // "Editor".
    if (!name.endsWith(QLatin1Char('"')) && !name.endsWith(QLatin1Char('\'')))
        caption += QLatin1Char('"');
    return caption;
}

QString CleanBrandString(const QByteArray& brand)
{
    QByteArray name = TrimBlanks(brand);
    // Even after trimming, a zero byte can separate the name from more padding, so everything from
    // the first zero byte on is dropped.
    const int zero = name.indexOf('\0');
    if (zero >= 0)
        name.truncate(zero);
    return QString::fromLatin1(name);
}

QString CpuRowText(const CpuInfo& cpu)
{
    return cpu.name + QStringLiteral(" at ") + QString::number(cpu.speedMHz) +
           QStringLiteral(" MHz");
}

QString MemoryRowText(const MemoryStatus& memory)
{
    // Bytes become KB by whole division, so 1,048,575 bytes show as 1023 KB.
    return QStringLiteral("Свободно: %1 KB, доступно: %2 KB")
        .arg(memory.freeBytes / kBytesPerKB)
        .arg(memory.totalBytes / kBytesPerKB);
}

QHash<QString, QString> ParseOsRelease(const QByteArray& text)
{
    QHash<QString, QString> values;
    for (const QByteArray& rawLine : text.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        // Blank lines, comments and lines starting with = are skipped. A key that repeats keeps
        // its last value.
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const int equals = line.indexOf('=');
        if (equals <= 0)
            continue;
        values.insert(QString::fromLatin1(line.left(equals)),
                      UnquoteOsReleaseValue(line.mid(equals + 1)));
    }
    return values;
}

QString OsNameFromOsRelease(const QHash<QString, QString>& values)
{
    const QString name = values.value(QStringLiteral("NAME")).trimmed();
    const QString version = values.value(QStringLiteral("VERSION")).trimmed();
    if (!name.isEmpty())
        return version.isEmpty() ? name : name + QLatin1Char(' ') + version;
    // Some distributions give only the name meant for people.
    return values.value(QStringLiteral("PRETTY_NAME")).trimmed();
}

std::optional<MemoryStatus> ParseMemInfo(const QByteArray& text)
{
    const QHash<QByteArray, QByteArray> fields = ParseColonLines(text, false);
    const std::optional<quint64> available = KilobytesField(fields.value("MemAvailable"));
    const std::optional<quint64> total = KilobytesField(fields.value("MemTotal"));
    if (!available || !total)
        return std::nullopt;
    return MemoryStatus{*available, *total};
}

CpuInfo ParseProcCpuInfo(const QByteArray& text)
{
    const QHash<QByteArray, QByteArray> fields = ParseColonLines(text, true);
    // fields holds only the first processor's block; wholeFile serves a key that appears only
    // later in the file.
    const QHash<QByteArray, QByteArray> wholeFile = ParseColonLines(text, false);
    CpuInfo cpu;
    // Architectures name the processor under different keys; ARM kernels
    // put the board's name after the processors.
    for (const char* key : {"model name", "cpu model", "Processor", "cpu", "Hardware"}) {
        // The first key with a non-empty value names the processor. The first block's value is
        // preferred, and the whole file is used only when the block lacks the key.
        const QByteArray value = fields.value(key, wholeFile.value(key));
        if (!value.isEmpty()) {
            cpu.name = QString::fromUtf8(value);
            break;
        }
    }
    if (cpu.name.isEmpty())
        cpu.name = QStringLiteral("Unknown CPU");
    cpu.vendor = QString::fromUtf8(fields.value("vendor_id"));
    for (const char* key : {"cpu MHz", "clock"}) {
        bool ok = false;
        // The vendor and the speed come from the first block only. Both "2400.000" and
        // "1000.000000MHz" parse, because the unit is removed first, and the fraction is cut off:
        // 2399.9 gives 2399.
        const double mhz = QString::fromLatin1(fields.value(key))
                               .remove(QStringLiteral("MHz"), Qt::CaseInsensitive)
                               .trimmed()
                               .toDouble(&ok);
        if (ok) {
            cpu.speedMHz = static_cast<qint64>(mhz);
            break;
        }
    }
    return cpu;
}

} // namespace SystemPanelText

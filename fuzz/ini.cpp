// The settings file and the configuration text the start wizard imports.
// What is saved must read back the same, and saving what was read must give
// the same file again.
#include "fuzz/FuzzSupport.h"
#include "settings/core/IniFile.h"
#include "settings/core/TIni.h"

namespace {

QByteArray savedSettings(const TIni& settings, IniFile file = IniFile())
{
    settings.WriteSettings(file);
    return file.toUtf8();
}

TIni loaded(const IniFile& file)
{
    TIni settings;
    settings.ReadSettings(file);
    return settings;
}

// The document itself: a file that was saved once is saved the same again.
void checkDocumentSavesStably(const IniFile& file)
{
    const QByteArray once = file.toUtf8();
    const QByteArray twice = IniFile::fromText(once).toUtf8();
    fuzz::check(once == twice, "an INI document saves the same twice",
                QString::fromUtf8(once) + QStringLiteral("\n---\n") + QString::fromUtf8(twice));
}

// Settings read from a source, saved, read back and saved again: the same
// values (the fresh files agree) and the same file (lines kept in place).
void checkSettingsRoundTrip(const TIni& first, const IniFile& source)
{
    const QByteArray saved = savedSettings(first, source);
    const IniFile reread = IniFile::fromText(saved);
    const TIni second = loaded(reread);
    fuzz::check(savedSettings(first) == savedSettings(second),
                "settings read back as they were saved",
                QString::fromUtf8(savedSettings(first)) + QStringLiteral("\n---\n") +
                    QString::fromUtf8(savedSettings(second)));
    fuzz::check(savedSettings(second, reread) == saved, "saving the settings twice gives one file");
}

// One value of any text under a key of ours: it reads back as one line, cut
// at the file limit.
void checkValueRoundTrip(IniFile file, const QString& value)
{
    file.writeString(QStringLiteral("Fuzz"), QStringLiteral("Value"), value);
    QString expected = value;
    expected.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    expected.replace(u'\r', u' ');
    expected.replace(u'\n', u' ');
    if (expected.size() > IniFile::kMaxFileValueLength)
        expected.truncate(
            IniFile::kMaxFileValueLength -
            (expected.at(IniFile::kMaxFileValueLength - 1).isHighSurrogate() ? 1 : 0));
    const QString back = IniFile::fromText(file.toUtf8())
                             .readString(QStringLiteral("Fuzz"), QStringLiteral("Value"), {});
    fuzz::check(back == expected, "a written value reads back",
                fuzz::visible(expected) + QStringLiteral(" became ") + fuzz::visible(back));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::bytes(data, size);
    const IniFile file = IniFile::fromText(bytes);
    checkDocumentSavesStably(file);
    checkSettingsRoundTrip(loaded(file), file);

    // The wizard's import: the same text, pasted.
    QStringList lines = QString::fromUtf8(bytes).split(u'\n');
    for (QString& line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    checkSettingsRoundTrip(loaded(IniFile::fromLines(lines)), IniFile());

    // The last line of the input as a value written into the document.
    checkValueRoundTrip(file, lines.last());
    return 0;
}

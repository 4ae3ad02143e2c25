// Language files as translators write them, in UTF-8 or their language's
// code page. A parsed file written out again parses to the same entries and
// is then written the same; escaped values and lists read back unchanged.
#include "fuzz/FuzzSupport.h"
#include "i18n/core/LanguageFile.h"

namespace {

// Names as lookups see them: the first of names that differ only in case.
QStringList distinct(const QStringList& names)
{
    QStringList result;
    for (const QString& name : names) {
        if (!result.contains(name, Qt::CaseInsensitive))
            result << name;
    }
    return result;
}

// The file as a translator's editor would write back what it read.
QString written(const LanguageFile& file)
{
    QString text;
    for (const QString& name : distinct(file.parameterNames()))
        text += name + QLatin1Char('=') + file.parameter(name) + QLatin1Char('\n');
    for (const QString& section : distinct(file.sectionNames())) {
        text += QLatin1Char('[') + section + QStringLiteral("]\n");
        for (const QString& name : distinct(file.names(section)))
            text += name + QLatin1Char('=') + *file.value(section, name) + QLatin1Char('\n');
    }
    return text;
}

void checkEscaping(const QString& raw)
{
    const QString text = LanguageFile::unescape(raw);
    const QString back = LanguageFile::unescape(LanguageFile::escape(text));
    fuzz::check(back == text, "an escaped text reads back",
                fuzz::visible(text) + QStringLiteral(" became ") + fuzz::visible(back));
    const QStringList items = LanguageFile::splitItems(raw);
    fuzz::check(LanguageFile::splitItems(LanguageFile::joinItems(items)) == items,
                "a list reads back", fuzz::visible(raw));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::bytes(data, size);
    const int languageId = LanguageFile::readLanguageId(bytes);
    const Result<LanguageFile> parsed = LanguageFile::parse(LanguageFile::decode(bytes));
    if (!parsed.ok()) {
        fuzz::check(!parsed.status().text().isEmpty(), "a refused file says why");
        return 0;
    }
    const LanguageFile& file = parsed.value();
    fuzz::check(file.languageId() == languageId, "the language is the one the file declares");

    const QString once = written(file);
    const Result<LanguageFile> reread = LanguageFile::parse(once);
    fuzz::check(reread.ok(), "a written file parses", reread.status().text());
    const QString twice = written(reread.value());
    fuzz::check(once == twice, "a language file reads back as it was written",
                fuzz::visible(once) + QStringLiteral("\n---\n") + fuzz::visible(twice));

    for (const QString& section : file.sectionNames()) {
        for (const QString& name : file.names(section))
            checkEscaping(*file.value(section, name));
    }
    return 0;
}

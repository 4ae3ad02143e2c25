/*
 * Reads language files into parameter lines, which come before any section, and ordered sections
 * of name and value entries, keeping duplicates in file order. load reads the bytes, decode picks
 * strict UTF-8 or the code page of the declared language, and parse builds the lists, failing on
 * the first line it cannot read. readLanguageId scans the raw bytes on its own so the code page is
 * known before the text is decoded. Lookups ignore case and return the first match. escape and
 * unescape, and joinItems and splitItems, convert between value text and the plain texts and lists
 * it stands for.
 */
#include "i18n/core/LanguageFile.h"

#include "i18n/core/LanguageNames.h"
#include "i18n/core/Utf8Text.h"

#include <QFile>

namespace {

constexpr QChar kCommentMark(u';');
constexpr QChar kSectionOpen(u'[');
constexpr QChar kSectionClose(u']');
constexpr QChar kAssign(u'=');
constexpr QChar kEscape(u'\\');
constexpr QChar kItemSeparator(u'|');
constexpr int kMaxLanguageId = 0xFFFF;

Status parseFailure(int lineNumber, const QString& reason)
{
    return Status::failure(
        QStringLiteral("Loading translations failed.\r\nLine %1: %2").arg(lineNumber).arg(reason));
}

// CR LF must become LF before a lone CR does; otherwise "a\r\nb" would gain an empty line and
// shift the line numbers in failure messages.
QStringList textLines(const QString& text)
{
    QString normalized = text;
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return normalized.split(QLatin1Char('\n'));
}

// Callers trim first, so an indented comment is skipped too.
bool isSkipped(const QString& line)
{
    return line.isEmpty() || line.startsWith(kCommentMark);
}

} // namespace

Result<LanguageFile> LanguageFile::load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Status::failure(
            QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    return parse(decode(file.readAll()));
}

Result<LanguageFile> LanguageFile::parse(const QString& text)
{
    LanguageFile result;
    // Stays null until the first section header, so every entry before it becomes a parameter.
    Section* section = nullptr;
    const QStringList lines = textLines(text);
    for (int i = 0; i < lines.size(); ++i) {
        const int lineNumber = i + 1;
        QString line = lines.at(i).trimmed();
        // A byte order mark is looked for on the first line only, and the line is trimmed again
        // after it is removed.
        if (i == 0 && line.startsWith(QChar(0xFEFF)))
            line = line.mid(1).trimmed();
        if (isSkipped(line))
            continue;
        if (line.startsWith(kSectionOpen)) {
            // An unclosed header such as "[Main" fails the whole parse with "\"]\" expected".
            if (!line.endsWith(kSectionClose))
                return parseFailure(lineNumber, QStringLiteral("\"]\" expected"));
            // A repeated section is appended, not merged. The pointer is taken again after each
            // push_back, since growing the vector can move the sections.
            result.m_sections.push_back({line.mid(1, line.size() - 2).trimmed(), {}});
            section = &result.m_sections.back();
            continue;
        }
        // The first "=" splits the line, so "a=b=c" gives name "a" and value "b=c"; an empty value
        // is allowed.
        const int assign = line.indexOf(kAssign);
        if (assign < 0)
            return parseFailure(lineNumber, QStringLiteral("\"=\" expected"));
        const QString name = line.left(assign).trimmed();
        if (name.isEmpty())
            return parseFailure(lineNumber, QStringLiteral("Entry name expected"));
        Entry entry{name, line.mid(assign + 1).trimmed()};
        (section ? section->entries : result.m_parameters).push_back(std::move(entry));
    }
    return result;
}

int LanguageFile::readLanguageId(const QByteArray& bytes)
{
    // The parameters are ASCII in every encoding a language file may have.
    const QStringList lines = textLines(QString::fromLatin1(bytes));
    for (QString line : lines) {
        line = line.trimmed();
        // The bytes were read as Latin-1, so a UTF-8 byte order mark appears here as three
        // characters.
        if (line.startsWith(QLatin1String("\xEF\xBB\xBF")))
            line = line.mid(3);
        // Only lines before the first section are searched for the parameter.
        if (line.startsWith(kSectionOpen))
            break;
        if (isSkipped(line))
            continue;
        const int assign = line.indexOf(kAssign);
        // The first LANGID line decides, even when it is invalid: "LANGID=x" followed by
        // "LANGID=1049" gives 0.
        if (assign < 0 ||
            line.left(assign).trimmed().compare(kLanguageIdParameter, Qt::CaseInsensitive) != 0)
            continue;
        bool ok = false;
        const int id = line.mid(assign + 1).trimmed().toInt(&ok);
        // Only 1 to 65535 counts; "0" or "70000" gives 0.
        return ok && id > 0 && id <= kMaxLanguageId ? id : 0;
    }
    return 0;
}

QString LanguageFile::decode(const QByteArray& bytes)
{
    // Only bytes that are not strict UTF-8 go through the language's code page, with id 0 when
    // none is declared.
    if (const auto text = Utf8Text::decodeStrict(bytes))
        return *text;
    return LanguageNames::decodeAnsi(bytes, readLanguageId(bytes));
}

QString LanguageFile::unescape(const QString& value)
{
    QString result;
    result.reserve(value.size());
    for (int i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (c != kEscape || i + 1 == value.size()) {
            result += c;
            continue;
        }
        const QChar next = value.at(++i);
        if (next == u'n')
            result += QLatin1Char('\n');
        else if (next == kEscape || next == kItemSeparator)
            result += next;
        else // not an escape: kept as written
            result += QString(c) + next;
    }
    return result;
}

QStringList LanguageFile::splitItems(const QString& value)
{
    QStringList items;
    QString current;
    for (int i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // Escape pairs are copied raw, so "\|" does not split; each item is unescaped afterwards,
        // and "a\|b|c" gives "a|b" and "c".
        if (c == kEscape && i + 1 < value.size()) {
            current += c;
            current += value.at(++i);
        } else if (c == kItemSeparator) {
            items << unescape(current);
            current.clear();
        } else {
            current += c;
        }
    }
    // The last item is always added, so "" gives one empty item and "a|" gives "a" and "".
    items << unescape(current);
    return items;
}

QString LanguageFile::escape(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        // Each of the three escapes unescape reads is produced here, and a lone backslash is
        // doubled.
        if (c == u'\n')
            result += QLatin1String("\\n");
        else if (c == kEscape || c == kItemSeparator)
            result += QString(kEscape) + c;
        else
            result += c;
    }
    return result;
}

QString LanguageFile::joinItems(const QStringList& items)
{
    QStringList escaped;
    for (const QString& item : items)
        escaped << escape(item);
    // Each item is escaped first, so a "|" inside an item cannot split it.
    return escaped.join(kItemSeparator);
}

int LanguageFile::languageId() const
{
    bool ok = false;
    // A missing parameter comes back as an empty string, which fails toInt and gives 0.
    const int id = parameter(kLanguageIdParameter).toInt(&ok);
    return ok && id > 0 && id <= kMaxLanguageId ? id : 0;
}

QString LanguageFile::parameter(const QString& name) const
{
    // Later parameters with the same name, whatever their case, are never returned.
    for (const Entry& entry : m_parameters) {
        if (entry.name.compare(name, Qt::CaseInsensitive) == 0)
            return entry.value;
    }
    return QString();
}

const LanguageFile::Section* LanguageFile::findSection(const QString& name) const
{
    for (const Section& section : m_sections) {
        if (section.name.compare(name, Qt::CaseInsensitive) == 0)
            return &section;
    }
    return nullptr;
}

// nullopt means a missing section or a missing name; an empty value comes back as an empty string.
std::optional<QString> LanguageFile::value(const QString& section, const QString& name) const
{
    const Section* found = findSection(section);
    if (!found)
        return std::nullopt;
    for (const Entry& entry : found->entries) {
        if (entry.name.compare(name, Qt::CaseInsensitive) == 0)
            return entry.value;
    }
    return std::nullopt;
}

QStringList LanguageFile::names(const QString& section) const
{
    QStringList result;
    // A missing section gives an empty list; repeated entry names are all listed.
    if (const Section* found = findSection(section)) {
        for (const Entry& entry : found->entries)
            result << entry.name;
    }
    return result;
}

QStringList LanguageFile::sectionNames() const
{
    QStringList result;
    // Repeated sections are all listed, but names and value read only the first of them.
    for (const Section& section : m_sections)
        result << section.name;
    return result;
}

QStringList LanguageFile::parameterNames() const
{
    QStringList result;
    for (const Entry& entry : m_parameters)
        result << entry.name;
    return result;
}

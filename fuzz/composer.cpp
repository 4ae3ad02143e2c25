// The fax request in its three renderings (header fields over SMTP, lines in
// a message file, text for the user's mail client). The values come from the
// number box, the settings, the file name and the multi-address list; none
// of them may start a header line of its own or a parameter line of its own.
#include "fuzz/FuzzSupport.h"
#include "send/core/MimeComposer.h"

#include <QDir>
#include <QFile>

namespace {

const QByteArray kCrLf("\r\n");
const QString kNotice = QStringLiteral("Fax request");

// Lines end in CR LF and nowhere else, and no line is longer than a mail
// line may be.
void checkLineEnds(const QByteArray& message)
{
    for (qsizetype i = 0; i < message.size(); ++i) {
        if (message.at(i) == '\r')
            fuzz::check(i + 1 < message.size() && message.at(i + 1) == '\n',
                        "a CR only ever ends a line");
        if (message.at(i) == '\n')
            fuzz::check(i > 0 && message.at(i - 1) == '\r', "an LF only ever ends a line");
    }
    for (const QByteArray& line : message.split('\n'))
        fuzz::check(line.size() <= MimeComposer::kMaxLineLength + 1, "lines stay within 998");
}

// The names of the fields of a header block; continuation lines begin with a
// blank and belong to the field before.
QList<QByteArray> fieldNames(const QByteArray& header)
{
    QList<QByteArray> names;
    for (const QByteArray& line : header.split('\n')) {
        if (line.isEmpty() || line == "\r" || line.startsWith(' ') || line.startsWith('\t'))
            continue;
        const qsizetype colon = line.indexOf(':');
        fuzz::check(colon > 0, "every header line is a field or continues one",
                    QString::fromLatin1(line));
        names << line.left(colon);
    }
    return names;
}

// The parameters of a structured field value (after unfolding): the
// separators outside quoted strings.
int parameterCount(const QByteArray& value)
{
    int count = 0;
    bool quoted = false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char c = value.at(i);
        if (quoted && c == '\\')
            ++i;
        else if (c == '"')
            quoted = !quoted;
        else if (c == ';' && !quoted)
            ++count;
    }
    fuzz::check(!quoted, "quoted strings close", QString::fromLatin1(value));
    return count;
}

QByteArray unfolded(const QByteArray& header, const QByteArray& name)
{
    QByteArray value;
    bool inField = false;
    for (const QByteArray& line : header.split('\n')) {
        const QByteArray text = line.endsWith('\r') ? line.chopped(1) : line;
        if (text.startsWith(' ') || text.startsWith('\t')) {
            if (inField)
                value += text;
            continue;
        }
        inField = text.startsWith(name + ':');
        if (inField)
            value += text.mid(name.size() + 1);
    }
    return value;
}

// Every attachment part: only its own fields, one file name parameter each.
void checkParts(const QByteArray& message)
{
    const qsizetype at = message.indexOf("boundary=\"");
    fuzz::check(at > 0, "the message names its boundary");
    const QByteArray boundary = message.mid(at + 10, message.indexOf('"', at + 10) - at - 10);
    QList<QByteArray> parts;
    const QByteArray delimiter = "--" + boundary;
    for (qsizetype from = 0;;) {
        const qsizetype next = message.indexOf(delimiter, from);
        parts << message.mid(from, next < 0 ? -1 : next - from);
        if (next < 0)
            break;
        from = next + delimiter.size();
    }
    for (qsizetype i = 1; i + 1 < parts.size(); ++i) {
        const QByteArray part = parts.at(i).mid(2); // the CR LF after the delimiter
        const QByteArray header = part.left(part.indexOf(kCrLf + kCrLf) + 2);
        for (const QByteArray& name : fieldNames(header))
            fuzz::check(name == "Content-Type" || name == "Content-Transfer-Encoding" ||
                            name == "Content-Disposition",
                        "a part has only its own fields", QString::fromLatin1(name));
        if (header.contains("application/octet-stream")) {
            fuzz::check(parameterCount(unfolded(header, "Content-Type")) == 1,
                        "an attachment type has its name alone");
            fuzz::check(parameterCount(unfolded(header, "Content-Disposition")) == 1,
                        "an attachment disposition has its file name alone");
        }
    }
}

void checkHeaderRendering(const FaxRequest& request, const QDateTime& date)
{
    const Result<QByteArray> rendered = MimeComposer::headerRendering(request, date);
    fuzz::check(rendered.ok(), "the header rendering is made", rendered.status().text());
    const QByteArray& message = rendered.value();
    checkLineEnds(message);
    QList<QByteArray> expected = {"From", "Sender",     "To",           "Subject",
                                  "Date", "Message-ID", "MIME-Version", "Content-Type"};
    for (const FaxRequest::Parameter& parameter : request.mimeParameters())
        expected << parameter.name.toLatin1();
    const QByteArray header = message.left(message.indexOf(kCrLf + kCrLf) + 2);
    const QList<QByteArray> names = fieldNames(header);
    fuzz::check(names == expected, "the header holds exactly the fields of the request",
                QString::fromLatin1(header));
    checkParts(message);
}

void checkBodyRendering(const FaxRequest& request, const QDateTime& date)
{
    const Result<QByteArray> rendered = MimeComposer::bodyRendering(request, kNotice, date);
    fuzz::check(rendered.ok(), "the body rendering is made", rendered.status().text());
    const QByteArray& message = rendered.value();
    checkLineEnds(message);
    checkParts(message);
    // The text part: the notice, an empty line, one line per parameter.
    const qsizetype start = message.indexOf("Content-Type: text/plain");
    fuzz::check(start > 0, "the body has its text part");
    const qsizetype textStart = message.indexOf(kCrLf + kCrLf, start) + 4;
    const qsizetype textEnd = message.indexOf(kCrLf + "--", textStart);
    const QByteArray text = message.mid(textStart, textEnd - textStart);
    fuzz::check(text.endsWith(kCrLf), "the text part ends its last line");
    const QList<QByteArray> lines = text.chopped(2).split('\n');
    const std::vector<FaxRequest::Parameter> parameters = request.mimeParameters();
    fuzz::check(lines.size() == qsizetype(parameters.size()) + 2,
                "the text part holds one line per parameter", QString::fromLatin1(text));
    for (size_t i = 0; i < parameters.size(); ++i)
        fuzz::check(lines.at(qsizetype(i) + 2).startsWith(parameters[i].name.toLatin1() + '='),
                    "every parameter line is its parameter's");
}

void checkMailClientText(const FaxRequest& request)
{
    const QString text = request.mailClientText(kNotice, QStringLiteral("/tmp/list.txt"));
    QString lineBreaksAsOne = text;
    lineBreaksAsOne.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    fuzz::check(!lineBreaksAsOne.contains(u'\r') && !lineBreaksAsOne.contains(QChar(0x2028)) &&
                    !lineBreaksAsOne.contains(QChar(0x2029)) &&
                    !lineBreaksAsOne.contains(QChar(0x85)),
                "the mail client text breaks lines with CR LF only", fuzz::visible(text));
    const QStringList lines = lineBreaksAsOne.split(u'\n');
    // The notice, an empty line, then every parameter (all are set here).
    const QStringList expected = {QStringLiteral("X-Name="),       QStringLiteral("X-Password="),
                                  QStringLiteral("X-LanguageID="), QStringLiteral("X-Version="),
                                  QStringLiteral("X-PassMode="),   QStringLiteral("X-SendDT="),
                                  QStringLiteral("X-Debug="),      QStringLiteral("X-FaxFile="),
                                  QStringLiteral("X-MultyFax=")};
    fuzz::check(lines.size() == expected.size() + 2 && lines.at(0) == kNotice &&
                    lines.at(1).isEmpty(),
                "the mail client text has a line per parameter", fuzz::visible(text));
    for (qsizetype i = 0; i < expected.size(); ++i)
        fuzz::check(lines.at(i + 2).startsWith(expected.at(i)),
                    "every mail client line is its parameter's", fuzz::visible(lines.at(i + 2)));
}

// The fax image goes under the name the value gives, when a file can have it.
QString faxImageNamed(const QString& name)
{
    const QDir folder(fuzz::scratchPath(QStringLiteral("fax")));
    folder.mkpath(QStringLiteral("."));
    const bool usable = !name.isEmpty() && !name.contains(u'/') && !name.contains(QChar(0)) &&
                        name != QLatin1String(".") && name != QLatin1String("..") &&
                        QFile::encodeName(name).size() < 200;
    // Joined by hand: QDir::filePath takes a name beginning with ":" for a
    // resource path of its own.
    const QString path =
        folder.absolutePath() + QLatin1Char('/') + (usable ? name : QStringLiteral("fax.tif"));
    QFile file(path);
    const bool written = file.open(QIODevice::WriteOnly) && file.write("II*\0", 4) == 4;
    fuzz::check(written, "the fax image is there",
                path + QStringLiteral(": ") + file.errorString());
    return path;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::ensureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QStringList field = fuzz::fields(data, size, 6);
    FaxRequest request;
    request.recipients = QStringList{QStringLiteral("fax@gateway.example.net")};
    request.messageId = QStringLiteral("20260101.1@host.example.net");
    request.subject = field.at(0);
    request.cardName = field.at(1);
    request.fromAddress = field.at(2);
    request.passwordValue = field.at(4);
    request.version = QStringLiteral("2.0.0.1");
    request.additional.sendDateTime = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5));
    request.additional.debug = true;
    request.additional.multiFax = true;
    request.additional.multiFaxNumbers = field.at(3).split(u'\n');
    request.faxImagePath = faxImageNamed(field.at(5));
    const QDateTime date(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC);

    checkHeaderRendering(request, date);
    checkBodyRendering(request, date);
    checkMailClientText(request);
    QFile::remove(request.faxImagePath);
    return 0;
}

/*
 * Tests how a FaxRequest becomes a MIME message. headerRendering sends the request's parameters as
 * X- header fields after the standard fields. bodyRendering sends them instead as a notice
 * followed by "name=value" lines in the text part. Both attach the fax image read from disk. The
 * fixture writes a 1000-byte image into a temporary folder and fills a request that most tests
 * change before rendering; messageparser turns the rendered bytes into a JSON object of headers,
 * parts and defects. Further tests cover the parameter omission rules, mailClientText,
 * FaxRequest::compose, Message-ID domains and the address checks of FaxRequest::Source.
 */
#include "send/core/MimeComposer.h"
#include "about/core/VersionRecord.h"
#include "send/core/GatewayAddress.h"
#include "send/core/MessageCharset.h"
#include "send/core/MessageId.h"
#include "send/core/SmtpRelay.h"

#include "tests/send/MessageParser.h"
#include "tests/send/QStringPrinter.h"
#include "tests/support/TestFiles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

using messageparser::header;
using messageparser::headerNames;
using messageparser::partBytes;

// Plain ASCII, so kNotice.toLatin1() gives the same bytes as its windows-1251 text, which the body
// test uses to build its expected part.
const QString kNotice = QStringLiteral(
    "Please do not change message text! For sending email, select \"Send Retry\" in your "
    "email client.");

// Since 7 and 256 share no factor, the first 256 bytes take every byte value once (for example
// i=37 gives 259 % 256 = 3). The image therefore holds zero bytes, line-break bytes and high
// bytes, and the base64 round trip must keep all of them.
QByteArray sampleImageBytes()
{
    QByteArray bytes;
    for (int i = 0; i < 1000; ++i)
        bytes += char(i * 7 % 256);
    return bytes;
}

// A fixed local time with a +3 hour offset. The Date header keeps the offset, while Message-ID
// prefixes count in UTC, so 09:07 here becomes 06:07 there.
QDateTime sampleDate()
{
    return QDateTime(QDate(2015, 3, 5), QTime(9, 7), QTimeZone(3 * 3600));
}

class MimeComposerTest : public ::testing::Test
{
protected:
    // The image file must exist before any rendering, because headerRendering reads it and fails
    // when it is missing. Only the file name, not the folder, reaches X-FaxFile and the attachment
    // names.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        imagePath = folder.filePath("file_20150305090700123.tif");
        testfiles::write(imagePath, sampleImageBytes());
        request.recipients = {"fax@gateway.example.net"};
        request.messageId = "20150305060700123.9f3a1c@host.example.com";
        request.fromAddress = "client@example.com";
        request.subject = "123456 (My Favorite Client)";
        request.faxImagePath = imagePath;
        request.cardName = "4711";
        request.passwordValue = "0123456789abcdef0123456789abcdef";
        request.languageId = 1033;
        request.version = "2.0.0.1";
        request.passMode = 1;
    }

    // On a failed Result the status text is reported and an empty array is parsed, so value() is
    // never called on a failure and the caller's own checks then fail.
    QJsonObject renderHeaders() const
    {
        const Result<QByteArray> message = MimeComposer::headerRendering(request, sampleDate());
        EXPECT_TRUE(message.ok()) << message.status().text().toStdString();
        return messageparser::parse(message.ok() ? message.value() : QByteArray());
    }

    // Deleted with its contents when the fixture is destroyed, so every test starts with a fresh
    // folder.
    QTemporaryDir folder;
    QString imagePath;
    // Shared by all fixture tests; each one changes only the fields it is about before rendering.
    FaxRequest request;
};

// The standard fields come first, then the X- parameters in mimeParameters order. Message-ID gets
// angle brackets around the bare id, and languageId 1033 (0x409) is written as four hex digits
// after '$', giving "$0409".
TEST_F(MimeComposerTest, HeaderRenderingCarriesStandardFieldsThenParametersInOrder)
{
    const QJsonObject parsed = renderHeaders();
    EXPECT_TRUE(parsed.value("defects").toArray().isEmpty());
    EXPECT_EQ(headerNames(parsed),
              QStringList({"From", "Sender", "To", "Subject", "Date", "Message-ID", "MIME-Version",
                           "Content-Type", "X-Name", "X-Password", "X-LanguageID", "X-Version",
                           "X-PassMode", "X-FaxFile"}));
    EXPECT_EQ(header(parsed, "From"), "client@example.com");
    EXPECT_EQ(header(parsed, "Sender"), "client@example.com");
    EXPECT_EQ(header(parsed, "To"), "fax@gateway.example.net");
    EXPECT_EQ(header(parsed, "Subject"), "123456 (My Favorite Client)");
    EXPECT_EQ(header(parsed, "Date"), "Thu, 05 Mar 2015 09:07:00 +0300");
    EXPECT_EQ(header(parsed, "Message-ID"), "<20150305060700123.9f3a1c@host.example.com>");
    EXPECT_TRUE(parsed.value("message_id_defects").toArray().isEmpty());
    EXPECT_EQ(header(parsed, "MIME-Version"), "1.0");
    EXPECT_EQ(parsed.value("content_type").toString(), "multipart/mixed");
    // This request holds only ASCII, yet the message charset is still windows-1251.
    EXPECT_EQ(parsed.value("charset").toString(), "windows-1251");
    EXPECT_EQ(parsed.value("preamble").toString(), "This is a multi-part message in MIME format");
    EXPECT_EQ(header(parsed, "X-LanguageID"), "$0409");
    EXPECT_EQ(header(parsed, "X-FaxFile"), "file_20150305090700123.tif");
}

// Here the parameters travel as header fields, so the text part stays without a single byte. The
// image part must decode to exactly the bytes written in SetUp.
TEST_F(MimeComposerTest, HeaderRenderingHasAnEmptyTextPartAndTheImageByteForByte)
{
    const QJsonArray parts = renderHeaders().value("parts").toArray();
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[0].toObject().value("content_type").toString(), "text/plain");
    EXPECT_EQ(partBytes(parts[0].toObject()), QByteArray()) << "not even an empty line";
    const QJsonObject image = parts[1].toObject();
    EXPECT_EQ(image.value("content_type").toString(), "application/octet-stream");
    EXPECT_EQ(image.value("encoding").toString(), "base64");
    EXPECT_EQ(image.value("disposition").toString(), "attachment");
    EXPECT_EQ(image.value("name").toString(), "file_20150305090700123.tif");
    EXPECT_EQ(image.value("filename").toString(), "file_20150305090700123.tif");
    EXPECT_EQ(partBytes(image), sampleImageBytes());
}

// One rule case: change edits a fully filled base request, and parameters lists the expected
// output.
struct ParameterCase
{
    const char* name;
    void (*change)(FaxRequest&);
    QStringList parameters; // "name=value" of the MIME renderings, in order
};

class ParameterRulesTest : public ::testing::TestWithParam<ParameterCase>
{
};

// The image path need not exist, because only its file name (file_1.tif) is used. Each case starts
// from this base with every value set.
TEST_P(ParameterRulesTest, MimeParametersFollowTheEmptyValueRules)
{
    FaxRequest request;
    request.faxImagePath = "/tmp/x/file_1.tif";
    request.cardName = "4711";
    request.passwordValue = "abc";
    request.languageId = 1033;
    request.version = "2.0.0.1";
    request.passMode = 1;
    GetParam().change(request);
    QStringList actual;
    for (const FaxRequest::Parameter& parameter : request.mimeParameters())
        actual << parameter.name + '=' + parameter.value;
    EXPECT_EQ(actual, GetParam().parameters);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, ParameterRulesTest,
    ::testing::Values(ParameterCase{"AllAlwaysPresent",
                                    [](FaxRequest&) {},
                                    {"X-Name=4711", "X-Password=abc", "X-LanguageID=$0409",
                                     "X-Version=2.0.0.1", "X-PassMode=1", "X-FaxFile=file_1.tif"}},
                      ParameterCase{"NoCardNoPassword",
                                    [](FaxRequest& r) {
                                        r.cardName.clear();
                                        r.passwordValue.clear();
                                    },
                                    {"X-LanguageID=$0409", "X-Version=2.0.0.1", "X-PassMode=1",
                                     "X-FaxFile=file_1.tif"}},
                      ParameterCase{"RussianAndModeTwo",
                                    [](FaxRequest& r) {
                                        // 1049 is 0x419, so X-LanguageID becomes "$0419"; the
                                        // cleared password also drops X-Password while X-Name
                                        // stays.
                                        r.languageId = 1049;
                                        r.passMode = 2;
                                        r.passwordValue.clear();
                                    },
                                    {"X-Name=4711", "X-LanguageID=$0419", "X-Version=2.0.0.1",
                                     "X-PassMode=2", "X-FaxFile=file_1.tif"}},
                      ParameterCase{"AllAdditional",
                                    [](FaxRequest& r) {
                                        // A local time with no zone, which X-SendDT writes as
                                        // given without conversion.
                                        r.additional.sendDateTime =
                                            QDateTime(QDate(2015, 3, 5), QTime(9, 7));
                                        r.additional.debug = true;
                                        r.additional.multiFax = true;
                                        r.additional.multiFaxNumbers = {"1", "2"};
                                    },
                                    {"X-Name=4711", "X-Password=abc", "X-LanguageID=$0409",
                                     "X-Version=2.0.0.1", "X-PassMode=1",
                                     "X-SendDT=05.03.2015 09:07:00", "X-Debug=Y",
                                     "X-MultyFax=multyfax_numbers.txt", "X-FaxFile=file_1.tif"}}),
    [](const ::testing::TestParamInfo<ParameterCase>& info) { return info.param.name; });

// A long subject and an image name outside ASCII must come back whole after decoding. The subject
// is written as several windows-1251 B-encoded words, so no line exceeds 76 characters.
TEST_F(MimeComposerTest, CyrillicTextsTravelAsWindows1251EncodedWords)
{
    const QString subject =
        QString::fromUtf8("123456 (Иван Петрович Сидоров, ООО Ромашка и партнёры)");
    const QString imageName = QString::fromUtf8("факс.tif");
    request.subject = subject;
    request.faxImagePath = folder.filePath(imageName);
    testfiles::write(request.faxImagePath, sampleImageBytes());

    const Result<QByteArray> message = MimeComposer::headerRendering(request, sampleDate());
    ASSERT_TRUE(message.ok());
    for (const QByteArray& line : message.value().split('\n'))
        EXPECT_LE(line.size(), 76 + 1) << line.toStdString();
    const QJsonObject parsed = messageparser::parse(message.value());
    const QString raw = messageparser::rawHeader(parsed, "Subject");
    EXPECT_TRUE(raw.startsWith("=?windows-1251?B?")) << raw.toStdString();
    EXPECT_GT(raw.count("=?windows-1251?B?"), 1) << "long subjects are split into several words";
    EXPECT_EQ(header(parsed, "Subject"), subject);
    EXPECT_EQ(header(parsed, "X-FaxFile"), imageName);
    const QJsonObject image = parsed.value("parts").toArray().at(1).toObject();
    EXPECT_EQ(image.value("filename").toString(), imageName);
    EXPECT_EQ(partBytes(image), sampleImageBytes());
}

// CR LF inside the subject and the From address must not start a new Bcc field. The subject still
// decodes with its CR LF intact, so the break is encoded rather than dropped.
TEST_F(MimeComposerTest, LineBreaksInTextsCannotAddHeaderFields)
{
    request.subject = "123\r\nBcc: victim@example.com";
    request.fromAddress = "client@example.com\r\nBcc: other@example.com";
    const QJsonObject parsed = renderHeaders();
    EXPECT_FALSE(headerNames(parsed).contains("Bcc"));
    EXPECT_EQ(header(parsed, "Subject"), "123\r\nBcc: victim@example.com");
}

// An empty subject still yields a Subject field with an empty value. The number list becomes a
// third attachment with CRLF between entries and none after the last. The Cyrillic letter comes
// out as one byte, since the whole list fits windows-1251.
TEST_F(MimeComposerTest, MultiAddressListIsAnAttachmentWithoutTrailingLineBreak)
{
    request.subject.clear();
    request.additional.multiFax = true;
    request.additional.multiFaxNumbers = {"111 (A)", QString::fromUtf8("222 (Б)")};
    const QJsonObject parsed = renderHeaders();
    EXPECT_EQ(header(parsed, "Subject"), "");
    EXPECT_EQ(header(parsed, "X-MultyFax"), "multyfax_numbers.txt");
    const QJsonArray parts = parsed.value("parts").toArray();
    ASSERT_EQ(parts.size(), 3);
    const QJsonObject list = parts[2].toObject();
    EXPECT_EQ(list.value("filename").toString(), "multyfax_numbers.txt");
    EXPECT_EQ(list.value("content_type").toString(), "application/octet-stream");
    EXPECT_EQ(partBytes(list), QByteArray("111 (A)\r\n222 (\xc1)"));
}

// No X- field may appear in the body rendering. The text part is the notice, an empty line, and
// one CRLF-ended line per parameter, so the last line also ends with CRLF. The Message-ID is the
// same as in the header rendering.
TEST_F(MimeComposerTest, BodyRenderingPutsNoticeAndParameterLinesInTheText)
{
    const Result<QByteArray> message = MimeComposer::bodyRendering(request, kNotice, sampleDate());
    ASSERT_TRUE(message.ok());
    const QJsonObject parsed = messageparser::parse(message.value());
    for (const QString& name : headerNames(parsed))
        EXPECT_FALSE(name.startsWith("X-")) << name.toStdString();
    const QJsonArray parts = parsed.value("parts").toArray();
    ASSERT_EQ(parts.size(), 2);
    const QByteArray expected = kNotice.toLatin1() +
                                "\r\n\r\n"
                                "X-Name=4711\r\n"
                                "X-Password=0123456789abcdef0123456789abcdef\r\n"
                                "X-LanguageID=$0409\r\n"
                                "X-Version=2.0.0.1\r\n"
                                "X-PassMode=1\r\n"
                                "X-FaxFile=file_20150305090700123.tif\r\n";
    EXPECT_EQ(partBytes(parts[0].toObject()), expected) << "no empty line after the last";
    EXPECT_EQ(parts[0].toObject().value("charset").toString(), "windows-1251");
    EXPECT_EQ(partBytes(parts[1].toObject()), sampleImageBytes());
    EXPECT_EQ(header(parsed, "Message-ID"), "<20150305060700123.9f3a1c@host.example.com>");
}

// A missing image turns the whole rendering into a failed Result whose text names the file.
TEST_F(MimeComposerTest, MissingFaxImageIsAnErrorNamingTheFile)
{
    request.faxImagePath = folder.filePath("gone.tif");
    const Result<QByteArray> message = MimeComposer::headerRendering(request, sampleDate());
    ASSERT_FALSE(message.ok());
    EXPECT_TRUE(message.status().text().contains("gone.tif"));
}

// mailClientText differs from mimeParameters in three ways. It writes every parameter even when
// empty (here "X-Name=" and "X-Password="). It puts no CRLF after the last line. It places
// X-MultyFax last, after X-FaxFile, using the path passed as the second argument rather than the
// fixed attachment name.
TEST(MailClientText, WritesEveryParameterWithMultiAddressLast)
{
    FaxRequest request;
    request.faxImagePath = "/tmp/x/file_1.tif";
    request.passwordValue = "";
    request.languageId = 1049;
    request.version = "2.0.0.1";
    request.passMode = 1;
    EXPECT_EQ(request.mailClientText("Please do not change message text!", {}),
              "Please do not change message text!\r\n\r\nX-Name=\r\nX-Password=\r\n"
              "X-LanguageID=$0419\r\nX-Version=2.0.0.1\r\nX-PassMode=1\r\nX-FaxFile=file_1.tif");
    request.additional.sendDateTime = QDateTime(QDate(2015, 3, 5), QTime(9, 7));
    request.additional.debug = true;
    request.additional.multiFax = true;
    EXPECT_TRUE(
        request.mailClientText("N", "/tmp/multyfax_20150305_090700.txt")
            .endsWith("X-PassMode=1\r\nX-SendDT=05.03.2015 09:07:00\r\nX-Debug=Y\r\n"
                      "X-FaxFile=file_1.tif\r\nX-MultyFax=/tmp/multyfax_20150305_090700.txt"));
}

} // namespace

namespace {

// compose takes the recipient from GatewayAddress::Current(), the version from the FileVersion
// record, the subject from numberText and From from replyAddress. With passMode 0 the password is
// the card hash unchanged.
TEST(FaxRequestCompose, FillsGatewayVersionAndPasswordForTheImage)
{
    QTemporaryDir folder;
    FaxRequest::Source source;
    source.numberText = "123456 (My Favorite Client)";
    source.faxImagePath = folder.filePath("file_1.tif");
    source.cardName = "4711";
    source.cardPasswordHash = "81aaec388138a8a2b5d0e79943c660c6";
    source.passMode = 0;
    source.replyAddress = "client@example.com";
    source.languageId = 1049;
    const FaxRequest simple = FaxRequest::compose(source);
    EXPECT_EQ(simple.recipients, QStringList{GatewayAddress::Current()});
    EXPECT_EQ(simple.version, VersionRecord::value("FileVersion"));
    EXPECT_EQ(simple.passwordValue, source.cardPasswordHash);
    EXPECT_EQ(simple.subject, source.numberText);
    EXPECT_EQ(simple.fromAddress, source.replyAddress);

    // With passMode 1 the password depends on the image file: it is empty while the file is
    // missing and 32 characters once the file exists.
    source.passMode = 1;
    EXPECT_TRUE(FaxRequest::compose(source).passwordValue.isEmpty()) << "no image yet";
    testfiles::write(source.faxImagePath, "II*\0 image");
    EXPECT_EQ(FaxRequest::compose(source).passwordValue.size(), 32);
}

} // namespace

namespace {

// Header texts long and short, in and out of windows-1251: whatever reader
// decodes them gets the text back, and no line grows beyond what RFC 5322
// allows.
struct HeaderTextCase
{
    // Test name used both for the gtest instance and by PrintTo.
    const char* name;
    QString subject;
    const char* charset; // of the encoded words; nullptr: written as text
};

// gtest prints parameters with PrintTo in its messages; this prints only the case name instead of
// the struct's bytes.
void PrintTo(const HeaderTextCase& c, std::ostream* os)
{
    *os << c.name;
}

// Builds the long subjects, e.g. 68 copies of a 16-character text give 1088 characters.
QString repeated(const QString& text, int times)
{
    QString result;
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}

// Combines the fixture's request and image with a subject taken from the parameter.
class HeaderTextTest : public MimeComposerTest, public ::testing::WithParamInterface<HeaderTextCase>
{
protected:
    // The encoded words of a raw header value, without their delimiters.
    static QStringList encodedWords(const QString& raw)
    {
        QStringList words;
        // Matches only B-encoded words, from "=?" through the charset, "?B?" and base64 to "?=". A
        // word in Q encoding would not be counted.
        const QRegularExpression word("=\\?[^?]+\\?B\\?[A-Za-z0-9+/=]*\\?=");
        for (const QRegularExpressionMatch& match : word.globalMatch(raw))
            words << match.captured();
        return words;
    }
};

TEST_P(HeaderTextTest, SubjectComesBackWholeWithinTheLineLimits)
{
    request.subject = GetParam().subject;
    const Result<QByteArray> message = MimeComposer::headerRendering(request, sampleDate());
    ASSERT_TRUE(message.ok());
    // Only the header block, the bytes before the first empty line, is held to the 78-character
    // limit; the +1 again counts the '\r' left by splitting.
    const QByteArray head = message.value().left(message.value().indexOf("\r\n\r\n"));
    for (const QByteArray& line : head.split('\n'))
        EXPECT_LE(line.size(), 78 + 1) << line.left(100).toStdString();

    const QJsonObject parsed = messageparser::parse(message.value());
    EXPECT_TRUE(parsed.value("defects").toArray().isEmpty());
    EXPECT_EQ(header(parsed, "Subject"), GetParam().subject);
    const QString raw = messageparser::rawHeader(parsed, "Subject");
    const QStringList words = encodedWords(raw);
    // A null charset means the subject must stay plain text, even when long, folded at its blanks.
    if (!GetParam().charset) {
        EXPECT_TRUE(words.isEmpty()) << raw.left(100).toStdString();
        return;
    }
    ASSERT_FALSE(words.isEmpty()) << raw.left(100).toStdString();
    for (const QString& word : words) {
        // Every encoded word stays within kMaxEncodedWordLength, including the "=?charset?B?" and
        // "?=" delimiters.
        EXPECT_LE(word.size(), MimeComposer::kMaxEncodedWordLength);
        const QString prefix = QStringLiteral("=?%1?B?").arg(GetParam().charset);
        ASSERT_TRUE(word.startsWith(prefix)) << word.toStdString();
        // Every word holds whole characters: it decodes on its own.
        QStringDecoder decoder(GetParam().charset);
        // mid drops the "=?charset?B?" prefix and chopped(2) drops "?=". A decoder error would
        // mean a character was cut between two words.
        decoder.decode(QByteArray::fromBase64(word.mid(prefix.size()).chopped(2).toLatin1()));
        EXPECT_FALSE(decoder.hasError()) << word.toStdString();
    }
}

// A 1100-digit number has no blank to fold at, so it must be encoded even though it is ASCII. A
// subject that already looks like an encoded word must itself be encoded so readers do not decode
// it. Characters windows-1251 lacks (umlaut, Chinese, emoji) switch the words to utf-8, and
// surrogate pairs and emoji modifiers must not be split.
INSTANTIATE_TEST_SUITE_P(
    Subjects, HeaderTextTest,
    ::testing::Values(
        HeaderTextCase{"ShortAscii", "123456 (My Favorite Client)", nullptr},
        HeaderTextCase{"LongAsciiFoldsAtBlanks",
                       "123456 (" + repeated("Favorite Client ", 68) + "and more)", nullptr},
        HeaderTextCase{"LongNumberWithoutBlanks", repeated("1234567890", 110), "windows-1251"},
        HeaderTextCase{"LooksLikeAnEncodedWord", "123 =?utf-8?B?SGk=?=", "windows-1251"},
        HeaderTextCase{"LongCyrillic",
                       "123456 (" + repeated(QString::fromUtf8("Сидоров и партнёры "), 58) + ")",
                       "windows-1251"},
        HeaderTextCase{"Umlaut", QString::fromUtf8("123456 (Müller)"), "utf-8"},
        HeaderTextCase{"Chinese", QString::fromUtf8("123456 (李先生)"), "utf-8"},
        HeaderTextCase{"LongEmojiAndCyrillic",
                       "123456 (" +
                           repeated(QString::fromUtf8("Факс 📠 для 👍🏽 李 "), 40) +
                           ")",
                       "utf-8"}),
    [](const ::testing::TestParamInfo<HeaderTextCase>& info) { return info.param.name; });

// A name or number list that windows-1251 cannot hold goes in UTF-8 everywhere. That covers
// X-FaxFile, both attachment names and the list's bytes, and the image still arrives unchanged.
TEST_F(MimeComposerTest, NamesOutsideWindows1251TravelInUtf8)
{
    const QString imageName = QString::fromUtf8("Müller-李-📠.tif");
    request.faxImagePath = folder.filePath(imageName);
    testfiles::write(request.faxImagePath, sampleImageBytes());
    request.additional.multiFax = true;
    request.additional.multiFaxNumbers = {QString::fromUtf8("111 (Müller)"), "222"};
    const QJsonObject parsed = renderHeaders();
    EXPECT_EQ(header(parsed, "X-FaxFile"), imageName);
    const QJsonArray parts = parsed.value("parts").toArray();
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(parts[1].toObject().value("filename").toString(), imageName);
    EXPECT_EQ(parts[1].toObject().value("name").toString(), imageName);
    EXPECT_EQ(partBytes(parts[1].toObject()), sampleImageBytes());
    EXPECT_EQ(partBytes(parts[2].toObject()), QString::fromUtf8("111 (Müller)\r\n222").toUtf8())
        << "a list windows-1251 cannot hold goes in UTF-8, not with 0x1A in place of letters";
}

// charset is the one the text part must declare for the notice.
struct TextPartCase
{
    const char* name;
    QString notice;
    const char* charset;
};

void PrintTo(const TextPartCase& c, std::ostream* os)
{
    *os << c.name;
}

class TextPartTest : public MimeComposerTest, public ::testing::WithParamInterface<TextPartCase>
{
};

// The decoded body is the notice with its line breaks made CRLF, then an empty line, then the
// CRLF-ended parameter lines.
TEST_P(TextPartTest, BodyTextIsTheNoticeAnEmptyLineAndTheParameterLines)
{
    const Result<QByteArray> message =
        MimeComposer::bodyRendering(request, GetParam().notice, sampleDate());
    ASSERT_TRUE(message.ok());
    const QJsonObject parsed = messageparser::parse(message.value());
    const QJsonObject text = parsed.value("parts").toArray().at(0).toObject();
    EXPECT_EQ(text.value("charset").toString(), GetParam().charset);
    QStringDecoder decoder(GetParam().charset);
    const QString body = decoder.decode(partBytes(text));
    // CRLF is first turned into LF so that existing CRLF pairs do not become CR CR LF when every
    // LF is then made CRLF.
    const QString notice = QString(GetParam().notice).replace("\r\n", "\n").replace('\n', "\r\n");
    EXPECT_EQ(body, notice + "\r\n\r\nX-Name=4711\r\n"
                             "X-Password=0123456789abcdef0123456789abcdef\r\n"
                             "X-LanguageID=$0409\r\nX-Version=2.0.0.1\r\nX-PassMode=1\r\n"
                             "X-FaxFile=file_20150305090700123.tif\r\n");
}

// English, Russian and two-line notices fit windows-1251, while Chinese and the German 'ä' force
// utf-8. TwoLines checks that a bare LF becomes CRLF.
INSTANTIATE_TEST_SUITE_P(
    Notices, TextPartTest,
    ::testing::Values(
        TextPartCase{"English", kNotice, "windows-1251"},
        TextPartCase{"Russian", QString::fromUtf8("Пожалуйста, не меняйте текст!"), "windows-1251"},
        TextPartCase{"TwoLines", "First line\nsecond line", "windows-1251"},
        TextPartCase{"Chinese", QString::fromUtf8("请不要更改邮件内容！"), "utf-8"},
        TextPartCase{"German", QString::fromUtf8("Bitte den Text nicht ändern!"), "utf-8"}),
    [](const ::testing::TestParamInfo<TextPartCase>& info) { return info.param.name; });

// A value with a line break must not start a line of its own in any
// rendering: neither a header field nor an "X-...=" line.
TEST_F(MimeComposerTest, LineBreaksInParameterValuesNeverStartALine)
{
    // CR, LF, vertical tab, form feed and U+2028 are removed from values, not replaced. So
    // "47\r\n11\nX-Debug=Y" becomes "4711X-Debug=Y" and "2.0\r0.1" plus two controls becomes
    // "2.00.1".
    request.cardName = "47\r\n11\nX-Debug=Y";
    request.version = "2.0\r0.1\x0b\x0c";
    request.passwordValue = QString::fromUtf8("abc\u2028X-Debug: Y");
    const QString name = "4711X-Debug=Y";

    const QJsonObject headers = renderHeaders();
    EXPECT_FALSE(headerNames(headers).contains("X-Debug"));
    EXPECT_EQ(header(headers, "X-Name"), name);
    EXPECT_EQ(header(headers, "X-Version"), "2.00.1");
    EXPECT_EQ(header(headers, "X-Password"), "abcX-Debug: Y");

    const Result<QByteArray> body = MimeComposer::bodyRendering(request, kNotice, sampleDate());
    ASSERT_TRUE(body.ok());
    const QString text = QString::fromLatin1(
        partBytes(messageparser::parse(body.value()).value("parts").toArray().at(0).toObject()));
    EXPECT_FALSE(text.contains("\nX-Debug")) << text.toStdString();
    EXPECT_TRUE(text.contains("\r\nX-Name=" + name + "\r\nX-Password=abcX-Debug: Y\r\n"));

    const QString mailText = request.mailClientText("N", {});
    EXPECT_FALSE(mailText.contains("\nX-Debug")) << mailText.toStdString();
    // The notice "N" and its empty line give 2 CRLFs, and the six parameter lines add 5 between
    // them (none after the last), so 7. A break kept from a value would raise the count.
    EXPECT_EQ(mailText.count("\r\n"), 7);
    EXPECT_TRUE(mailText.contains("\r\nX-Name=" + name + "\r\nX-Password=abcX-Debug: Y\r\n"));
}

struct DomainCase
{
    const char* name;
    const char* hostName;
    const char* replyAddress;
    const char* domain;
};

void PrintTo(const DomainCase& c, std::ostream* os)
{
    *os << c.name;
}

class MessageIdDomainTest : public ::testing::TestWithParam<DomainCase>
{
};

// The id begins with the UTC time down to milliseconds, 17 digits (06:07:00.000 for sampleDate),
// then '.', and ends with '@' and the chosen domain. Every domain form must also give a Message-ID
// header that the parser accepts without defects.
TEST_P(MessageIdDomainTest, IdNamesTheHostOrAFallback)
{
    const DomainCase& c = GetParam();
    EXPECT_EQ(MessageId::domainFor(c.hostName, c.replyAddress), c.domain);
    const QString id = MessageId::create(c.hostName, c.replyAddress, sampleDate());
    EXPECT_TRUE(id.startsWith("20150305060700000.")) << id.toStdString();
    EXPECT_TRUE(id.endsWith(QStringLiteral("@") + c.domain)) << id.toStdString();

    QTemporaryDir folder;
    FaxRequest request;
    request.messageId = id;
    request.faxImagePath = folder.filePath("file_1.tif");
    testfiles::write(request.faxImagePath, "II*\0 image");
    const QJsonObject parsed =
        messageparser::parse(MimeComposer::headerRendering(request, sampleDate()).value());
    EXPECT_EQ(header(parsed, "Message-ID"), '<' + id + '>');
    EXPECT_TRUE(parsed.value("message_id_defects").toArray().isEmpty())
        << QJsonDocument(parsed.value("message_id_defects").toArray()).toJson().toStdString();
}

// A valid host name or address literal is used as is, even with an empty reply address. A name
// with a blank or non-ASCII letters falls back to the reply address's domain. When neither is
// usable, as ".." with "exa..mple", the domain is "localhost".
INSTANTIATE_TEST_SUITE_P(
    Hosts, MessageIdDomainTest,
    ::testing::Values(
        DomainCase{"FullyQualified", "pc1.example.com", "client@example.org", "pc1.example.com"},
        DomainCase{"PlainComputerName", "pc1", "client@example.org", "pc1"},
        DomainCase{"AddressLiteral", "[192.0.2.1]", "client@example.org", "[192.0.2.1]"},
        DomainCase{"Ipv6Literal", "[IPv6:2001:db8::1]", "", "[IPv6:2001:db8::1]"},
        DomainCase{"NameWithBlankTakesTheReplyDomain", "my pc", "client@example.org",
                   "example.org"},
        DomainCase{"NonAsciiNameTakesTheReplyDomain", "Büro", "client@example.org", "example.org"},
        DomainCase{"NoUsableNameAtAll", "", "", "localhost"},
        DomainCase{"BrokenReplyAddress", "..", "client@exa..mple", "localhost"}),
    [](const ::testing::TestParamInfo<DomainCase>& info) { return info.param.name; });

// Each compose call draws a new id: 17 digits, '.', lowercase hex and '@' plus the host name.
// renderMessage keeps the part before '@' and replaces the domain with the greeting name it is
// given.
TEST(MessageIdTest, EveryRequestGetsItsOwnIdAndTheRelayPutsItAtTheGreetingName)
{
    FaxRequest::Source source;
    source.hostName = "pc1";
    source.replyAddress = "client@example.com";
    const FaxRequest first = FaxRequest::compose(source);
    const FaxRequest second = FaxRequest::compose(source);
    EXPECT_TRUE(QRegularExpression("^\\d{17}\\.[0-9a-f]+@pc1$").match(first.messageId).hasMatch())
        << first.messageId.toStdString();
    EXPECT_NE(first.messageId, second.messageId) << "a retry is a new message";

    QTemporaryDir folder;
    FaxRequest request = first;
    request.faxImagePath = folder.filePath("file_1.tif");
    testfiles::write(request.faxImagePath, "II*\0 image");
    const Result<QByteArray> sent = SmtpRelay::renderMessage(request, "pc1.example.com");
    ASSERT_TRUE(sent.ok());
    const QString id = header(messageparser::parse(sent.value()), "Message-ID");
    EXPECT_EQ(id, '<' + first.messageId.section('@', 0, 0) + "@pc1.example.com>");
}

// The argument of checkAddresses decides whether a reply address is required: blank or
// whitespace-only is refused only with true. The gateway is refused when empty, without '@', or
// with the top-level domain "invalid" in any letter case, and the error names the cmake option.
TEST(FaxRequestChecks, RefuseThePlaceholderGatewayAndAnEmptyReplyAddress)
{
    FaxRequest::Source source;
    source.replyAddress = "client@example.com";
    source.gatewayAddress = "fax@gateway.example.net";
    EXPECT_TRUE(source.checkAddresses(true).ok());

    for (const char* placeholder :
         {"fax-gateway@example.invalid", "fax@INVALID", "fax@gw.Example.Invalid", "", "fax"}) {
        source.gatewayAddress = placeholder;
        const Status refused = source.checkAddresses(false);
        EXPECT_FALSE(refused.ok()) << placeholder;
        EXPECT_TRUE(refused.text().contains("cmake -DGatewayAddress=")) << placeholder;
    }
    source.gatewayAddress = "fax@invalid.example.net";
    EXPECT_TRUE(source.checkAddresses(true).ok()) << "only the top-level domain counts";

    for (const char* empty : {"", "  "}) {
        source.replyAddress = empty;
        const Status refused = source.checkAddresses(true);
        EXPECT_FALSE(refused.ok());
        EXPECT_TRUE(refused.text().contains("ReplyAddress")) << refused.text().toStdString();
        EXPECT_TRUE(source.checkAddresses(false).ok()) << "no From, no reply address needed";
    }
}

} // namespace

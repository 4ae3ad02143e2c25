// How single values are read: numbers, booleans, quoting, lengths, case, and
// the differences between a settings file and imported configuration text;
// and how strings are written so that they read back as they were.
#include "settings/core/IniFile.h"
#include "settings/core/TIni.h"

#include "tests/support/TestFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Writes the text as a settings file in a fresh temporary folder and reads it through
// LoadFromFile. The folder is removed when the function returns, after loading.
TIni loadedFromFile(const QByteArray& text)
{
    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("quillon2.ini"));
    testfiles::write(path, text);
    TIni ini;
    ini.LoadFromFile(path);
    return ini;
}

// One row of the integer table. name becomes the test's name suffix.
struct IntegerCase
{
    const char* name;
    const char* value; // of EMailServerPort, whose default is 25
    int expected;
};

class IntegerValue : public testing::TestWithParam<IntegerCase>
{
};

TEST_P(IntegerValue, ReadsAsNumberOrDefault)
{
    // The value is put raw after the equals sign, so blanks and quotes in it reach the reader
    // unchanged.
    const TIni ini =
        loadedFromFile(QByteArray("[Email]\nEMailServerPort=") + GetParam().value + "\n");
    EXPECT_EQ(ini.EMailServerPort, GetParam().expected);
}

// Decimal with a sign, surrounding blanks and a quoted number all parse. So does hex with $, 0x or
// 0X, taken as a 32-bit pattern: $FFFFFFFF gives -1, but $100000000 needs 33 bits. Text that does
// not parse whole into 32 bits reads as the default 25: 2147483648 is one past the largest int.
// 25.5 also fails on its ".5" and gives the default, which only looks like truncation.
INSTANTIATE_TEST_SUITE_P(
    SettingsFile, IntegerValue,
    testing::Values(IntegerCase{"Decimal", "587", 587}, IntegerCase{"DollarHex", "$1D", 29},
                    IntegerCase{"ZeroXHex", "0x1D", 29}, IntegerCase{"UpperZeroXHex", "0X1d", 29},
                    IntegerCase{"Negative", "-7", -7}, IntegerCase{"Blanks", "  2525  ", 2525},
                    IntegerCase{"Quoted", "\"2525\"", 2525}, IntegerCase{"Letters", "abc", 25},
                    IntegerCase{"Empty", "", 25}, IntegerCase{"TrailingJunk", "12abc", 25},
                    IntegerCase{"BareDollar", "$", 25}, IntegerCase{"BareZeroX", "0x", 25},
                    IntegerCase{"DecimalOverflow", "2147483648", 25},
                    IntegerCase{"LowestInteger", "-2147483648", -2147483647 - 1},
                    IntegerCase{"HexAllBits", "$FFFFFFFF", -1},
                    IntegerCase{"HexOverflow", "$100000000", 25},
                    IntegerCase{"Fraction", "25.5", 25}),
    [](const testing::TestParamInfo<IntegerCase>& info) { return info.param.name; });

// Keys whose values only come from a choice in the dialogs: what the dialogs
// cannot give reads as the key's default, like a malformed number.
struct RangedCase
{
    const char* name;
    const char* line;
    // Pointer to the int member the line sets, so one test body checks any key of [Common].
    int TIni::*field;
    int expected;
};

class RangedValue : public testing::TestWithParam<RangedCase>
{
};

TEST_P(RangedValue, ReadsAsDefaultOutsideTheDialogsRange)
{
    const TIni ini = loadedFromFile(QByteArray("[Common]\n") + GetParam().line + "\n");
    EXPECT_EQ(ini.*(GetParam().field), GetParam().expected);
}

// OutputDPI keeps 100 through 600 ($C8 is 200 and passes) and reads anything else as its default
// 300, including 0, 99, 601 and -1 from $FFFFFFFF. FaxGeometry keeps 1 and 2, while 3 and -1 read
// as 0.
INSTANTIATE_TEST_SUITE_P(
    SettingsFile, RangedValue,
    testing::Values(RangedCase{"DpiLowest", "OutputDPI=100", &TIni::OutputDPI, 100},
                    RangedCase{"DpiHighest", "OutputDPI=600", &TIni::OutputDPI, 600},
                    RangedCase{"DpiFax", "OutputDPI=$C8", &TIni::OutputDPI, 200},
                    RangedCase{"DpiZero", "OutputDPI=0", &TIni::OutputDPI, 300},
                    RangedCase{"DpiNegative", "OutputDPI=-200", &TIni::OutputDPI, 300},
                    RangedCase{"DpiOne", "OutputDPI=1", &TIni::OutputDPI, 300},
                    RangedCase{"DpiJustBelow", "OutputDPI=99", &TIni::OutputDPI, 300},
                    RangedCase{"DpiJustAbove", "OutputDPI=601", &TIni::OutputDPI, 300},
                    RangedCase{"Dpi2400", "OutputDPI=2400", &TIni::OutputDPI, 300},
                    RangedCase{"DpiAllBits", "OutputDPI=$FFFFFFFF", &TIni::OutputDPI, 300},
                    RangedCase{"GeometryFine", "FaxGeometry=1", &TIni::FaxGeometry, 1},
                    RangedCase{"GeometryNormal", "FaxGeometry=2", &TIni::FaxGeometry, 2},
                    RangedCase{"GeometryThree", "FaxGeometry=3", &TIni::FaxGeometry, 0},
                    RangedCase{"GeometryNegative", "FaxGeometry=-1", &TIni::FaxGeometry, 0}),
    [](const testing::TestParamInfo<RangedCase>& info) { return info.param.name; });

TEST(BooleanValue, IsAnIntegerThatIsTrueWhenNotZero)
{
    // Each value is parsed like an integer. $0 is hex zero and false, 2 and -1 are true. Words
    // such as "true" are not numbers and give EMailAuth's default, false.
    const struct
    {
        const char* value;
        bool expected;
    } cases[] = {{"1", true},   {"0", false},   {"2", true},    {"-1", true},
                 {"$0", false}, {"abc", false}, {"true", false}};
    for (const auto& c : cases) {
        const TIni ini = loadedFromFile(QByteArray("[Email]\nEMailAuth=") + c.value + "\n");
        // Streaming the value names the failing row, since the loop shares one test name.
        EXPECT_EQ(ini.EMailAuth, c.expected) << c.value;
    }
    // A non-number falls back to the key's own default, which is true here.
    EXPECT_TRUE(loadedFromFile("[Email]\nEMailServerVerifySSL=yes\n").EMailServerVerifySSL);
}

struct StringCase
{
    const char* name;
    // The whole file text, so a case can vary sections, line ends and the byte order mark.
    QByteArray file;
    QString TIni::*field;
    QString expected;
};

class StringValue : public testing::TestWithParam<StringCase>
{
};

TEST_P(StringValue, ReadsFromSettingsFile)
{
    const TIni ini = loadedFromFile(GetParam().file);
    EXPECT_EQ(ini.*(GetParam().field), GetParam().expected);
}

// 3000 characters, longer than the file reader keeps. Text import keeps it whole.
const QString kLongValue(3000, u'x');

// Blanks around the key and the value are trimmed. One matching pair of quotes at both ends is
// removed, keeping blanks inside, while unbalanced or mixed quotes stay. Only the first '='
// splits. Section and key ignore case. The first key wins, and a second header of the same section
// is ignored whole. Keys of other sections, keys before any section and ';' lines are skipped. An
// empty value stays empty, while a missing key gives the default "Arial". CR line ends and a UTF-8
// BOM are accepted.
INSTANTIATE_TEST_SUITE_P(
    SettingsFile, StringValue,
    testing::Values(
        StringCase{"Plain", "[Email]\nEMailServer=smtp.example.net\n", &TIni::EMailServer,
                   "smtp.example.net"},
        StringCase{"BlanksDropped", "[Email]\nEMailServer =   smtp.example.net  \n",
                   &TIni::EMailServer, "smtp.example.net"},
        StringCase{"DoubleQuotesDropped", "[Email]\nEMailPass=\" secret \"\n", &TIni::EMailPass,
                   " secret "},
        StringCase{"SingleQuotesDropped", "[Email]\nEMailPass='secret'\n", &TIni::EMailPass,
                   "secret"},
        StringCase{"UnbalancedQuoteKept", "[Email]\nEMailPass=\"secret\n", &TIni::EMailPass,
                   "\"secret"},
        StringCase{"MixedQuotesKept", "[Email]\nEMailPass=\"secret'\n", &TIni::EMailPass,
                   "\"secret'"},
        StringCase{"EqualsInValue", "[Email]\nEMailPass=a=b\n", &TIni::EMailPass, "a=b"},
        StringCase{"CutAfter2047", "[Info]\nCardName=" + kLongValue.toUtf8() + "\n",
                   &TIni::CardName, kLongValue.left(IniFile::kMaxFileValueLength)},
        StringCase{"SectionAndKeyIgnoreCase", "[eMaIl]\nemailserver=host\n", &TIni::EMailServer,
                   "host"},
        StringCase{"SectionHeaderWithBlanks", "  [ Email ]  \n  EMailServer=host\n",
                   &TIni::EMailServer, "host"},
        StringCase{"FirstKeyWins", "[Email]\nEMailServer=first\nEMailServer=second\n",
                   &TIni::EMailServer, "first"},
        StringCase{"FirstSectionWins", "[Email]\nEMailName=a\n[EMAIL]\nEMailServer=b\n",
                   &TIni::EMailServer, ""},
        StringCase{"KeyOfOtherSection", "[Info]\nEMailServer=host\n", &TIni::EMailServer, ""},
        StringCase{"KeyBeforeAnySection", "EMailServer=host\n[Email]\n", &TIni::EMailServer, ""},
        StringCase{"CommentLine", "[Email]\n;EMailServer=host\n", &TIni::EMailServer, ""},
        StringCase{"EmptyValueIsNotDefault", "[Draw]\nFontName=\n", &TIni::FontName, ""},
        StringCase{"MissingKeyGivesDefault", "[Draw]\n", &TIni::FontName, "Arial"},
        StringCase{"CarriageReturns", "[Email]\r\nEMailServer=host\r\n", &TIni::EMailServer,
                   "host"},
        StringCase{"ByteOrderMark", "\xEF\xBB\xBF[Email]\nEMailServer=host\n", &TIni::EMailServer,
                   "host"},
        StringCase{"Utf8", "[Info]\nReplyAddress=j\xC3\xBCrgen@example.net\n", &TIni::ReplyAddress,
                   QString::fromUtf8("j\xC3\xBCrgen@example.net")}),
    [](const testing::TestParamInfo<StringCase>& info) { return info.param.name; });

struct ImportCase
{
    const char* name;
    // Lines as handed to LoadFromStrings, with no file and no line ends.
    QStringList lines;
    QString TIni::*field;
    QString expected;
};

class ImportedValue : public testing::TestWithParam<ImportCase>
{
};

TEST_P(ImportedValue, ReadsFromText)
{
    TIni ini;
    ini.LoadFromStrings(GetParam().lines);
    EXPECT_EQ(ini.*(GetParam().field), GetParam().expected);
}

// Unlike a file, imported text keeps quotes as part of the value and has no length cut. Trimming,
// case, comments, first occurrence and the section rules match the file reader.
INSTANTIATE_TEST_SUITE_P(
    TextImport, ImportedValue,
    testing::Values(
        ImportCase{"LinesTrimmed", {"  [Info]  ", "  CardName = 123  "}, &TIni::CardName, "123"},
        ImportCase{"QuotesKept", {"[Info]", "CardName='123'"}, &TIni::CardName, "'123'"},
        ImportCase{
            "NoLengthLimit", {"[Info]", "CardName=" + kLongValue}, &TIni::CardName, kLongValue},
        ImportCase{
            "FirstOccurrenceWins", {"[Info]", "CardName=1", "cardname=2"}, &TIni::CardName, "1"},
        ImportCase{"CommentSkipped", {"[Info]", "; CardName=1"}, &TIni::CardName, ""},
        ImportCase{"BeforeFirstSectionIgnored", {"CardName=1", "[Info]"}, &TIni::CardName, ""},
        ImportCase{"SectionIgnoresCase", {"[INFO]", "CARDNAME=7"}, &TIni::CardName, "7"}),
    [](const testing::TestParamInfo<ImportCase>& info) { return info.param.name; });

struct RoundTripCase
{
    const char* name;
    QString value;
    QByteArray written; // the value as it stands in the file after "EMailPass="
};

class StringRoundTrip : public testing::TestWithParam<RoundTripCase>
{
};

// A password with blanks or quotes of its own must reach the next login
// exactly as typed; a value that reads back anyway is written as it stands.
TEST_P(StringRoundTrip, ReadsBackExactly)
{
    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("quillon2.ini"));
    TIni ini;
    // Loading no lines gives each key its default before EMailPass is changed.
    ini.LoadFromStrings({});
    ini.EMailPass = GetParam().value;
    ASSERT_TRUE(ini.SaveToFile(path).ok());
    const QByteArray text = testfiles::read(path);
    // The newline on both sides makes the check match a whole line and the whole value.
    EXPECT_TRUE(text.contains("\nEMailPass=" + GetParam().written + "\n")) << text.constData();

    TIni loaded;
    loaded.LoadFromFile(path);
    EXPECT_EQ(loaded.EMailPass, GetParam().value);
    // Saving what was read changes nothing.
    ASSERT_TRUE(loaded.SaveToFile(path).ok());
    // A byte-for-byte match shows that writing a read value gives the same text.
    EXPECT_EQ(testfiles::read(path), text);
}

// A value is wrapped in double quotes when it has a blank at either end (space, tab, no-break
// space), or when it starts and ends with the same quote, because the reader would strip those.
// The reader removes the added pair, so "x" written as ""x"" comes back as "x". Inner blanks,
// unmatched quotes and a lone quote (not a pair) are written bare, since the reader keeps them.
INSTANTIATE_TEST_SUITE_P(
    SettingsFile, StringRoundTrip,
    testing::Values(RoundTripCase{"Plain", "secret", "secret"}, RoundTripCase{"Empty", "", ""},
                    RoundTripCase{"InnerBlanks", "my secret", "my secret"},
                    RoundTripCase{"BlanksAround", " secret ", "\" secret \""},
                    RoundTripCase{"LeadingBlank", " secret", "\" secret\""},
                    RoundTripCase{"TrailingBlank", "secret ", "\"secret \""},
                    RoundTripCase{"OnlyBlanks", "   ", "\"   \""},
                    RoundTripCase{"LeadingTab", "\tsecret", "\"\tsecret\""},
                    RoundTripCase{"TrailingNoBreakSpace", QStringLiteral("secret\u00A0"),
                                  "\"secret\xC2\xA0\""},
                    RoundTripCase{"DoubleQuoted", "\"x\"", "\"\"x\"\""},
                    RoundTripCase{"SingleQuoted", "'x'", "\"'x'\""},
                    RoundTripCase{"TwoDoubleQuotes", "\"\"", "\"\"\"\""},
                    RoundTripCase{"QuotedWithBlanksInside", "\" x \"", "\"\" x \"\""},
                    RoundTripCase{"QuotedWithBlanksOutside", " 'x' ", "\" 'x' \""},
                    RoundTripCase{"OpeningQuoteOnly", "\"secret", "\"secret"},
                    RoundTripCase{"ClosingQuoteOnly", "secret'", "secret'"},
                    RoundTripCase{"MixedQuotes", "\"secret'", "\"secret'"},
                    RoundTripCase{"LoneQuote", "'", "'"},
                    RoundTripCase{"EmbeddedQuotes", "pa\"ss'wo\"rd", "pa\"ss'wo\"rd"}),
    [](const testing::TestParamInfo<RoundTripCase>& info) { return info.param.name; });

// parseInteger is the integer rule the reader uses: $ hex as a bit pattern, a leading + accepted,
// inner blanks and non-ASCII digits rejected.
TEST(IniFile, ParsesIntegersLikeTheReader)
{
    qint32 value = 0;
    EXPECT_TRUE(IniFile::parseInteger(QStringLiteral("$ff000005"), &value));
    // Cast to unsigned to compare the 32-bit pattern, since the signed value is negative.
    EXPECT_EQ(static_cast<quint32>(value), 0xFF000005u);
    EXPECT_TRUE(IniFile::parseInteger(QStringLiteral("+12"), &value));
    EXPECT_EQ(value, 12);
    EXPECT_FALSE(IniFile::parseInteger(QStringLiteral("1 2"), &value));
    EXPECT_FALSE(IniFile::parseInteger(QString(QChar(0x0663)), &value)); // Arabic-Indic three
}

} // namespace

/*
 * Maps Windows language identifiers to ICU locales, and from there to names people read and to the
 * 8-bit code page a language's texts use. Every name lookup first goes through icuLocale, which
 * asks ICU for the locale of the identifier. When that gives nothing, the name functions return
 * the identifier as a decimal number instead. ansiCodePage reads only the primary-language bits,
 * so all country variants of a language share one code page. decodeAnsi opens an ICU converter for
 * that code page and falls back to Latin-1 when the converter cannot be opened or the conversion
 * fails; no state is kept between calls.
 */
#include "i18n/core/LanguageNames.h"

#include <QLocale>

#include <unicode/ucnv.h>
#include <unicode/uloc.h>

#include <array>
#include <memory>
#include <vector>

namespace {

// Keeps the primary-language part of an identifier: 1049 (0x419) & 0x3FF gives 0x19, and 1033
// (0x409) gives 0x09.
constexpr int kPrimaryLanguageMask = 0x3FF;
// Name buffer capacity in UTF-16 units. A longer name makes ICU report an overflow error, and the
// caller then shows the number.
constexpr int kMaxDisplayName = 256;

// One row of the code page table; the first row whose primaryLanguage matches is used.
struct CodePage
{
    int primaryLanguage;
    const char* converter;
};

// Primary language (low ten bits of the identifier) to the ANSI code page
// Windows writes its texts in; everything not listed uses windows-1252.
constexpr std::array<CodePage, 28> kCodePages{{
    {0x19, "windows-1251"}, // Russian
    {0x22, "windows-1251"}, // Ukrainian
    {0x23, "windows-1251"}, // Belarusian
    {0x02, "windows-1251"}, // Bulgarian
    {0x2F, "windows-1251"}, // Macedonian
    {0x3F, "windows-1251"}, // Kazakh
    {0x40, "windows-1251"}, // Kyrgyz
    {0x44, "windows-1251"}, // Tatar
    {0x50, "windows-1251"}, // Mongolian
    {0x05, "windows-1250"}, // Czech
    {0x0E, "windows-1250"}, // Hungarian
    {0x15, "windows-1250"}, // Polish
    {0x18, "windows-1250"}, // Romanian
    {0x1B, "windows-1250"}, // Slovak
    {0x24, "windows-1250"}, // Slovenian
    {0x1C, "windows-1250"}, // Albanian
    {0x08, "windows-1253"}, // Greek
    {0x1F, "windows-1254"}, // Turkish
    {0x0D, "windows-1255"}, // Hebrew
    {0x01, "windows-1256"}, // Arabic
    {0x29, "windows-1256"}, // Persian
    {0x25, "windows-1257"}, // Estonian
    {0x26, "windows-1257"}, // Latvian
    {0x27, "windows-1257"}, // Lithuanian
    {0x2A, "windows-1258"}, // Vietnamese
    {0x1E, "windows-874"},  // Thai
    {0x11, "Shift_JIS"},    // Japanese
    {0x12, "windows-949"},  // Korean
}};
constexpr const char* kWesternCodePage = "windows-1252";

struct ConverterCloser
{
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// Zero and negative identifiers are turned away before ICU is asked, and the result comes back
// empty, which every caller reads as "no locale".
QByteArray icuLocale(int languageId)
{
    if (languageId <= 0)
        return QByteArray();
    std::array<char, ULOC_FULLNAME_CAPACITY> locale{};
    UErrorCode error = U_ZERO_ERROR;
    const int32_t length = uloc_getLocaleForLCID(static_cast<uint32_t>(languageId), locale.data(),
                                                 static_cast<int32_t>(locale.size()), &error);
    if (U_FAILURE(error) || length <= 0)
        return QByteArray();
    // Built from the exact length ICU reports, so the array ends its own terminated copy that
    // later ICU calls can read through constData().
    return QByteArray(locale.data(), length);
}

} // namespace

QString LanguageNames::localeName(int languageId)
{
    return QString::fromLatin1(icuLocale(languageId));
}

QString LanguageNames::displayName(int languageId, int displayLanguageId)
{
    const QByteArray locale = icuLocale(languageId);
    if (locale.isEmpty())
        return QString::number(languageId);
    // A display language with no locale falls back to US English, so a name is still given rather
    // than the number.
    QByteArray displayLocale = icuLocale(displayLanguageId);
    if (displayLocale.isEmpty())
        displayLocale = icuLocale(kEnglishUnitedStates);
    std::array<UChar, kMaxDisplayName> name{};
    UErrorCode error = U_ZERO_ERROR;
    const int32_t length = uloc_getDisplayName(locale.constData(), displayLocale.constData(),
                                               name.data(), kMaxDisplayName, &error);
    if (U_FAILURE(error) || length <= 0)
        return QString::number(languageId);
    // UChar and QChar are both 16-bit units, so the buffer is copied as UTF-16 using the length
    // ICU reported.
    return QString(reinterpret_cast<const QChar*>(name.data()), length);
}

QString LanguageNames::ownName(int languageId, bool withCountry)
{
    const QByteArray locale = icuLocale(languageId);
    if (locale.isEmpty())
        return QString::number(languageId);
    std::array<UChar, kMaxDisplayName> name{};
    UErrorCode error = U_ZERO_ERROR;
    // Both calls name the locale in its own language, so 1049 gets its Russian name; withCountry
    // adds the country part, as in "English (United States)" against "English".
    const int32_t length = withCountry
                               ? uloc_getDisplayName(locale.constData(), locale.constData(),
                                                     name.data(), kMaxDisplayName, &error)
                               : uloc_getDisplayLanguage(locale.constData(), locale.constData(),
                                                         name.data(), kMaxDisplayName, &error);
    if (U_FAILURE(error) || length <= 0)
        return QString::number(languageId);
    QString text(reinterpret_cast<const QChar*>(name.data()), length);
    // Many languages write their own name in lower case; a menu entry starts
    // with a capital.
    text.replace(0, 1, text.left(1).toUpper());
    return text;
}

int LanguageNames::languageIdOfLocale(const QString& localeName)
{
    // Locale names are ASCII, so Latin-1 keeps them whole; uloc_getLCID gives 0 for a name it has
    // no identifier for.
    const QByteArray name = localeName.toLatin1();
    return static_cast<int>(uloc_getLCID(name.constData()));
}

int LanguageNames::systemDefaultLanguageId()
{
    // QLocale::system().name() gives the "de_DE" form; an id of 0 or less falls back to US
    // English.
    const int id = languageIdOfLocale(QLocale::system().name());
    return id > 0 ? id : kEnglishUnitedStates;
}

QByteArray LanguageNames::ansiCodePage(int languageId)
{
    // Worked case: 2073 (0x819) & 0x3FF is 0x19 and finds windows-1251; 1033 gives 0x09, which is
    // not listed, so windows-1252.
    const int primary = languageId & kPrimaryLanguageMask;
    for (const CodePage& page : kCodePages) {
        if (page.primaryLanguage == primary)
            return QByteArray(page.converter);
    }
    return QByteArray(kWesternCodePage);
}

QString LanguageNames::decodeAnsi(const QByteArray& bytes, int languageId)
{
    UErrorCode error = U_ZERO_ERROR;
    // The unique_ptr closes the converter on every return path below.
    Converter converter(ucnv_open(ansiCodePage(languageId).constData(), &error));
    // An unknown converter name leaves the bytes read as Latin-1, one character per byte.
    if (U_FAILURE(error))
        return QString::fromLatin1(bytes);
    // Every byte becomes at most two UTF-16 units in these code pages.
    std::vector<UChar> buffer(static_cast<std::size_t>(bytes.size()) * 2 + 1);
    const int32_t length =
        ucnv_toUChars(converter.get(), buffer.data(), static_cast<int32_t>(buffer.size()),
                      bytes.constData(), static_cast<int32_t>(bytes.size()), &error);
    if (U_FAILURE(error))
        return QString::fromLatin1(bytes);
    // The length is the number of units written, without the terminator the extra buffer slot
    // leaves room for.
    return QString(reinterpret_cast<const QChar*>(buffer.data()), length);
}

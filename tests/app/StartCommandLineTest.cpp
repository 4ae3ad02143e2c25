/*
 * Table-driven checks of StartCommandLine::Evaluate: each case gives the arguments, the expected
 * action and the first argument, which is reported back as given. The cases show that an accepted
 * file ending at the end of the trimmed, lower-cased joined line means OpenFile, even for a split
 * path or after a --new switch. Switches are matched case-blind only as the first argument, and
 * anything else is Unusable.
 */
#include "app/core/StartCommandLine.h"

#include <gtest/gtest.h>

namespace {
using Action = StartCommandLine::Action;

struct Case
{
    const char* name;
    QStringList arguments;
    Action action;
    // The first entry of the list with its case kept, and empty when the list is empty.
    const char* firstArgument;
};

const std::vector<Case>& cases()
{
    // Accepted endings here are .tif, .tiff, .bmp, .png, .jpg, .fax, .pdf and .ps in any case,
    // while .jpeg, .gif and .eps are Unusable, so the whole ending must match. The table is
    // static, so the reference handed to ValuesIn stays valid.
    static const std::vector<Case> table{
        {"NoArguments", {}, Action::Unusable, ""},
        {"TiffKeepsItsSpelling",
         {QStringLiteral("/home/u/Faxes/Page.TIF")},
         Action::OpenFile,
         "/home/u/Faxes/Page.TIF"},
        {"EveryAcceptedType", {QStringLiteral("/tmp/a.tiff")}, Action::OpenFile, "/tmp/a.tiff"},
        {"Bmp", {QStringLiteral("/tmp/a.bmp")}, Action::OpenFile, "/tmp/a.bmp"},
        {"Png", {QStringLiteral("/tmp/a.PNG")}, Action::OpenFile, "/tmp/a.PNG"},
        {"Jpg", {QStringLiteral("/tmp/a.jpg")}, Action::OpenFile, "/tmp/a.jpg"},
        {"Fax", {QStringLiteral("/tmp/a.fax")}, Action::OpenFile, "/tmp/a.fax"},
        // An unquoted path with blanks arrives split: the joined line still
        // ends in ".tif", but only the first piece is the file to open.
        {"SplitPathOpensFirstPiece",
         {QStringLiteral("/home/My"), QStringLiteral("Faxes/a.tif")},
         Action::OpenFile,
         "/home/My"},
        {"Jpeg", {QStringLiteral("/tmp/x.jpeg")}, Action::Unusable, "/tmp/x.jpeg"},
        {"Gif", {QStringLiteral("/tmp/x.gif")}, Action::Unusable, "/tmp/x.gif"},
        {"Pdf", {QStringLiteral("/tmp/x.PDF")}, Action::OpenFile, "/tmp/x.PDF"},
        {"PostScript", {QStringLiteral("/tmp/x.ps")}, Action::OpenFile, "/tmp/x.ps"},
        {"EncapsulatedPostScript", {QStringLiteral("/tmp/x.eps")}, Action::Unusable, "/tmp/x.eps"},
        {"DotOnlyInFolder",
         {QStringLiteral("/tmp/my.tif/scan")},
         Action::Unusable,
         "/tmp/my.tif/scan"},
        {"New", {QStringLiteral("--new")}, Action::NewDocument, "--new"},
        {"NewInCapitals", {QStringLiteral("--NEW")}, Action::NewDocument, "--NEW"},
        {"WizardMixedCase",
         {QStringLiteral("--Install-Wizard")},
         Action::InstallWizard,
         "--Install-Wizard"},
        {"NewAsSecondArgumentIsNotASwitch",
         {QStringLiteral("x"), QStringLiteral("--new")},
         Action::Unusable,
         "x"},
        {"OtherSwitch", {QStringLiteral("--help")}, Action::Unusable, "--help"},
        {"FileTypeBeatsSwitch",
         {QStringLiteral("--new"), QStringLiteral("/tmp/a.tif")},
         Action::OpenFile,
         "--new"},
    };
    return table;
}

class StartCommandLineTest : public testing::TestWithParam<Case>
{
};
} // namespace

TEST_P(StartCommandLineTest, DecidesTheStart)
{
    const Case& c = GetParam();
    const auto decision = StartCommandLine::Evaluate(c.arguments);
    EXPECT_EQ(decision.action, c.action);
    EXPECT_EQ(decision.firstArgument, QString::fromUtf8(c.firstArgument));
}

INSTANTIATE_TEST_SUITE_P(Arguments, StartCommandLineTest, testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StartCommandLine, JoinedLineIsTrimmedAndLowerCased)
{
    const auto decision =
        StartCommandLine::Evaluate({QStringLiteral(" /Home/My"), QStringLiteral("Faxes/Ä.TIF ")});
    // Each piece is trimmed at its outer ends, the pieces are joined by one blank, and everything
    // is lower-cased, non-ASCII letters included: " /Home/My" and "Faxes/Ä.TIF " give "/home/my
    // faxes/ä.tif".
    EXPECT_EQ(decision.joinedLine, QStringLiteral("/home/my faxes/ä.tif"));
}

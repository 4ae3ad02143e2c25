/*
 * Checks how the gateway address is chosen. Each parameterized case writes an optional
 * configuration file into a fresh temporary folder and compares Resolve's answer for a build value
 * and that file. Two plain tests cover which addresses count as placeholders and that the build's
 * current address is not empty.
 */
#include "send/core/GatewayAddress.h"
#include "tests/support/TestFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// One row of the Resolve table; name becomes the test's suffix through the generator below, so
// each must be unique and usable as an identifier.
struct ResolveCase
{
    const char* name;
    const char* buildValue;
    QByteArray fileContent; // empty: no file at all
    const char* expected;
};

class GatewayAddressResolveTest : public ::testing::TestWithParam<ResolveCase>
{
};

// A packaged build carries the placeholder and takes the site's address from
// the administrator's file; a build with its own address keeps it.
TEST_P(GatewayAddressResolveTest, BuildValueWinsWhenSet)
{
    const ResolveCase& c = GetParam();
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("quillon2.conf"));
    // Empty content skips the write, so Resolve gets a path to no file at all rather than to an
    // empty file.
    if (!c.fileContent.isEmpty())
        testfiles::write(file, c.fileContent);
    EXPECT_EQ(GatewayAddress::Resolve(QString::fromUtf8(c.buildValue), file),
              QString::fromUtf8(c.expected));
}

// Rows: the placeholder yields to the file's key, a real build value ignores the file, and a
// missing file or only commented lines ('#' or ';') keep the placeholder. A longer key such as
// GatewayAddresses does not match, and CRLF endings still parse.
INSTANTIATE_TEST_SUITE_P(
    Cases, GatewayAddressResolveTest,
    ::testing::Values(
        ResolveCase{"PlaceholderTakesTheFile", "fax-gateway@example.invalid",
                    "# site\nGatewayAddress = fax@gw.example.net\n", "fax@gw.example.net"},
        ResolveCase{"BuildValueWins", "fax@own.example.org", "GatewayAddress=fax@gw.example.net\n",
                    "fax@own.example.org"},
        ResolveCase{"NoFileKeepsThePlaceholder", "fax-gateway@example.invalid", "",
                    "fax-gateway@example.invalid"},
        ResolveCase{"CommentedLineIsNoValue", "fax-gateway@example.invalid",
                    "#GatewayAddress=fax@gw.example.net\n; GatewayAddress=x@y.example\n",
                    "fax-gateway@example.invalid"},
        ResolveCase{"OtherKeysIgnored", "fax-gateway@example.invalid",
                    "GatewayAddresses=a@b.example\r\nGatewayAddress=fax@gw.example.net\r\n",
                    "fax@gw.example.net"}),
    [](const ::testing::TestParamInfo<ResolveCase>& info) { return std::string(info.param.name); });

TEST(GatewayAddressTest, PlaceholdersAreAddressesThatDeliverNowhere)
{
    // The .invalid domain counts in any letter case, as do empty text and text with no domain
    // after '@'; "invalid" as a mere subdomain label is a real address.
    const std::pair<const char*, bool> addresses[] = {{"fax-gateway@example.invalid", true},
                                                      {"fax@INVALID", true},
                                                      {"fax@gw.Example.Invalid", true},
                                                      {"", true},
                                                      {"fax", true},
                                                      {"fax@", true},
                                                      {"fax@invalid.example.net", false},
                                                      {"fax@gateway.example.net", false}};
    for (const auto& [address, placeholder] : addresses)
        EXPECT_EQ(GatewayAddress::IsPlaceholder(QString::fromUtf8(address)), placeholder)
            << address;
}

TEST(GatewayAddressTest, ThisBuildHasOne)
{
    EXPECT_FALSE(GatewayAddress::Current().isEmpty());
}

} // namespace

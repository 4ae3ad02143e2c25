// The print job's title and where a page lands on the sheet.
#include "send/core/PrintLayout.h"

#include <gtest/gtest.h>

namespace {

// One case of the title rule: the number box text as typed, and the title it must produce.
struct TitleCase
{
    const char* numberText;
    const char* title;
};

// The title is the fixed prefix followed by the number box text exactly as typed. An empty box
// keeps the prefix and its trailing space, and leading and trailing spaces are not trimmed.
TEST(PrintJobTitle, IsTheProductAndTheWholeNumberBoxText)
{
    const TitleCase cases[] = {
        {"123456 (My Favorite Client)", "Quillon - 123456 (My Favorite Client)"},
        {"", "Quillon - "},
        {"  +7 (495) ", "Quillon -   +7 (495) "},
    };
    for (const TitleCase& c : cases)
        EXPECT_EQ(PrintJobTitle(QString::fromUtf8(c.numberText)), QString::fromUtf8(c.title))
            << c.numberText;
}

// An A4 sheet at 600 dots per inch with margins of 100 dots.
constexpr double kDeviceDpi = 600;
// 4960 by 7016 dots is 8.27 by 11.69 inches at 600 dpi. The printable area runs from 100 to 4860
// across and from 100 to 6916 down.
const QSizeF kSheet(4960, 7016);
const QRectF kPrintable(100, 100, 4760, 6816);

// The page's size in pixels and its resolution on each axis, the printable area to use, and the
// rectangle in device dots where the page must land.
struct PlacementCase
{
    const char* what;
    QSize pixels;
    int dpiX;
    int dpiY;
    QRectF printable;
    QRectF expected;
};

TEST(PlacePageOnSheet, KeepsThePhysicalSizeCentredAndInsideThePrintableArea)
{
    // At 600 device dpi, 5 inches is 3000 dots, centred at (4960 − 3000) / 2 = 980 across and
    // (7016 − 3000) / 2 = 2008 down. The oversized page is 8 by 16 inches, or 4800 by 9600 dots,
    // scaled by 6816 / 9600 = 0.71 to 3408 by 6816.
    const PlacementCase cases[] = {
        {"a 5 by 5 inch fax page at 204 x 98 dpi stays square", QSize(1020, 490), 204, 98,
         kPrintable, QRectF(980, 2008, 3000, 3000)},
        {"the same page at 200 dpi", QSize(1000, 1000), 200, 200, kPrintable,
         QRectF(980, 2008, 3000, 3000)},
        {"a page larger than the sheet shrinks, keeping its aspect", QSize(400, 800), 50, 50,
         kPrintable, QRectF(776, 100, 3408, 6816)},
        {"an uneven margin pushes a centred page inside", QSize(4000, 600), 600, 600,
         QRectF(600, 100, 4260, 6816), QRectF(600, 3208, 4000, 600)},
        {"no resolution counts as 200 dpi", QSize(1000, 1000), 0, -5, kPrintable,
         QRectF(980, 2008, 3000, 3000)},
    };
    // Where the uneven-margin case would centre at (4960 − 4000) / 2 = 480, it is moved to the
    // margin at 600. Resolutions of 0 or less count as 200, so 1000 pixels make 5 inches.
    for (const PlacementCase& c : cases) {
        const QRectF placed =
            PlacePageOnSheet(c.pixels, c.dpiX, c.dpiY, kSheet, c.printable, kDeviceDpi, kDeviceDpi);
        EXPECT_NEAR(placed.left(), c.expected.left(), 0.01) << c.what;
        EXPECT_NEAR(placed.top(), c.expected.top(), 0.01) << c.what;
        EXPECT_NEAR(placed.width(), c.expected.width(), 0.01) << c.what;
        EXPECT_NEAR(placed.height(), c.expected.height(), 0.01) << c.what;
    }
}

// Both pages measure 5082 by 6998 dots, wider than the 4760-dot printable width, so both are
// scaled down by 4760 / 5082. They must still land at the same size.
TEST(PlacePageOnSheet, AFullFaxPageKeepsItsAspectAtEitherResolution)
{
    // 1728 dots across 8.47 inches; 1143 lines at 98 or 2286 at 196 per inch
    // are the same 11.66 inches of paper.
    const QRectF standard =
        PlacePageOnSheet(QSize(1728, 1143), 204, 98, kSheet, kPrintable, kDeviceDpi, kDeviceDpi);
    const QRectF fine =
        PlacePageOnSheet(QSize(1728, 2286), 204, 196, kSheet, kPrintable, kDeviceDpi, kDeviceDpi);
    EXPECT_NEAR(standard.width() / standard.height(), (1728 / 204.0) / (1143 / 98.0), 1e-9);
    EXPECT_NEAR(standard.width(), fine.width(), 0.01);
    EXPECT_NEAR(standard.height(), fine.height(), 0.01);
    EXPECT_TRUE(kPrintable.contains(standard));
}

// A null page size or a null printable area must give an empty rectangle, so there is nothing to
// draw.
TEST(PlacePageOnSheet, AnEmptyPageOrPrintableAreaPlacesNothing)
{
    EXPECT_TRUE(PlacePageOnSheet(QSize(), 200, 200, kSheet, kPrintable, 600, 600).isEmpty());
    EXPECT_TRUE(PlacePageOnSheet(QSize(10, 10), 200, 200, kSheet, QRectF(), 600, 600).isEmpty());
}

} // namespace

#include "app/ui/ProgramIcon.h"

#include <QImage>

#include <gtest/gtest.h>

// The icon is a drawing in the program's resources; without the SVG icon
// engine (libqt6svg6) or with a broken drawing every window would go bare.
TEST(ProgramIcon, DrawsAtEverySizeTheDesktopAsksFor)
{
    const QIcon icon = ProgramIcon();
    ASSERT_FALSE(icon.isNull());
    for (int size : {16, 32, 48, 256}) {
        const QImage image = icon.pixmap(size, size).toImage();
        ASSERT_EQ(image.width(), size);
        // The rounded square is opaque in the middle.
        EXPECT_EQ(qAlpha(image.pixel(size / 2, size / 2)), 255) << size;
    }
}

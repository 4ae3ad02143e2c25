// The printer remembered in the settings: selected again by its exact name,
// written back from the current printer, and kept as stored by a program
// without any printer.
#include "platform/core/PrinterService.h"
#include "platform/ui/QtPrinterService.h"
#include "settings/core/TIni.h"

#include "tests/support/TestFiles.h"

#include <QPrinterInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// This machine has no printers, so the list the system would give is played
// by a fixed one.
class ListedPrinters : public PrinterService
{
public:
    // Stands in for the system list: the first listed name becomes the current printer, and an
    // empty list leaves the current name empty.
    explicit ListedPrinters(QStringList names) : m_names(std::move(names))
    {
        if (!m_names.isEmpty())
            m_current = m_names.first();
    }
    QStringList printerNames() const override { return m_names; }
    QString currentName() const override { return m_current; }
    // Accepts any name, listed or not, so the refusal of an unknown printer in these tests has to
    // come from TIni.
    void makeCurrent(const QString& name) override { m_current = name; }

private:
    QStringList m_names;
    QString m_current;
};

// Two of the names differ only in case, so a match that ignored case could pick the wrong one of
// them.
const QStringList kPrinters{QStringLiteral("Office Laser"), QStringLiteral("office laser"),
                            QStringLiteral("Fax Printer")};

// Loads settings whose only key is the given DefaultPrinter and returns the printer the fixed list
// holds as current afterwards; before loading, that is the first name, "Office Laser".
QString currentAfterReading(const char* storedName)
{
    ListedPrinters printers(kPrinters);
    TIni ini(&printers);
    ini.LoadFromStrings(
        {QStringLiteral("[Common]"), QStringLiteral("DefaultPrinter=") + storedName});
    return printers.currentName();
}

TEST(PrinterSelection, StoredNameMustMatchExactly)
{
    // The lower-case name is chosen even though its twin in other case comes first in the list.
    EXPECT_EQ(currentAfterReading("office laser"), QStringLiteral("office laser"));
    EXPECT_EQ(currentAfterReading("Fax Printer"), QStringLiteral("Fax Printer"));
    // No match, in whatever case, leaves the current printer as it was.
    EXPECT_EQ(currentAfterReading("FAX PRINTER"), QStringLiteral("Office Laser"));
    EXPECT_EQ(currentAfterReading(""), QStringLiteral("Office Laser"));
}

TEST(PrinterSelection, CurrentPrinterIsWritten)
{
    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("quillon2.ini"));
    ListedPrinters printers(kPrinters);
    TIni ini(&printers);
    // An empty load gives the defaults, so the saved key below can only come from the selection.
    ini.LoadFromStrings({});
    ini.SelectPrinter(QStringLiteral("Fax Printer"));
    // This name is not in the list, so it is refused and "Fax Printer" stays selected.
    ini.SelectPrinter(QStringLiteral("Not Installed"));
    EXPECT_EQ(ini.CurrentPrinterName(), QStringLiteral("Fax Printer"));
    ASSERT_TRUE(ini.SaveToFile(path).ok());
    // The key closes the Common section, right before Info, as in a new file.
    EXPECT_TRUE(testfiles::read(path).contains("\nDefaultPrinter=Fax Printer\n[Info]\n"));
}

TEST(PrinterSelection, WithoutPrintersTheKeyIsEmptyAndTheRestIsWritten)
{
    const QTemporaryDir dir;
    // An empty list and no service at all must behave alike; each pass first removes the file so
    // the whole new layout is written.
    ListedPrinters none({});
    TIni withEmptyList(&none);
    TIni withoutService;
    for (TIni* ini : {&withEmptyList, &withoutService}) {
        const QString path = dir.filePath(QStringLiteral("quillon2.ini"));
        QFile::remove(path);
        ini->LoadFromStrings({QStringLiteral("[Common]"), QStringLiteral("DefaultPrinter=Gone")});
        ini->CardName = QStringLiteral("123");
        // The loaded "Gone" is not reported as current when there is no printer.
        EXPECT_EQ(ini->CurrentPrinterName(), QString());
        ASSERT_TRUE(ini->SaveToFile(path).ok());
        const QByteArray text = testfiles::read(path);
        // With no line to keep, the key is written empty rather than as the loaded "Gone", and
        // every later section still follows.
        EXPECT_TRUE(text.contains("\nDefaultPrinter=\n[Info]\nCardName=123\n"));
        EXPECT_TRUE(text.endsWith("PrintAlign=0\n"));
    }
}

TEST(PrinterSelection, WithoutPrintersTheStoredNameIsKept)
{
    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("quillon2.ini"));
    ListedPrinters none({});
    TIni withEmptyList(&none);
    TIni withoutService;
    for (TIni* ini : {&withEmptyList, &withoutService}) {
        testfiles::write(path, "[Common]\nDefaultPrinter=Office Laser\n");
        ini->LoadFromFile(path);
        // The desktop program stores another printer meanwhile: that one stays.
        testfiles::write(path, "[common]\ndefaultprinter = Fax Printer \nHistoryCount=3\n");
        ini->CardName = QStringLiteral("123");
        ASSERT_TRUE(ini->SaveToFile(path).ok());
        const QByteArray text = testfiles::read(path);
        // The save merges into the file as it is on disk at that moment: the foreign printer line
        // stays byte for byte, with its lower case and spaces, while HistoryCount=3 becomes 20,
        // the default loaded from the earlier file, which had no such key.
        EXPECT_TRUE(text.startsWith("[common]\ndefaultprinter = Fax Printer \nHistoryCount=20\n"))
            << text.constData();
        EXPECT_TRUE(text.contains("\nCardName=123\n"));
    }
}

TEST(QtPrinterService, FollowsTheSystemList)
{
    QtPrinterService printers;
    // Compared with the system's own answers at run time, so the test holds on machines with or
    // without printers.
    EXPECT_EQ(printers.printerNames(), QPrinterInfo::availablePrinterNames());
    EXPECT_EQ(printers.currentName(), QPrinterInfo::defaultPrinterName());
    const QString before = printers.currentName();
    // A name the system does not list is ignored.
    printers.makeCurrent(QStringLiteral("No Such Printer On This Machine"));
    EXPECT_EQ(printers.currentName(), before);
}

} // namespace

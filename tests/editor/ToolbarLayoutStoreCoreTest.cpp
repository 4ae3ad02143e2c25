// The per-user toolbar layout file: what a window's entry must hold to be
// taken, and that saving keeps what it does not know.
#include "editor/core/ToolbarLayoutStore.h"
#include "tests/support/TestFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
using Kind = ToolbarLayoutStore::WindowKind;

// A sound entry of a docked tool window, as one INI text per line.
QStringList SoundToolWindow()
{
    // Every value here passes the checks; each case below changes one line, so a refusal is due to
    // that line alone.
    return {"[TBToolWindow1]", "Rev=2000",        "Visible=1",       "DockedTo=tdLeft",
            "LastDock=",       "DockRow=0",       "DockPos=348",     "FloatLeft=0",
            "FloatTop=0",      "ClientWidth=213", "ClientHeight=426"};
}

// Replaces the value on each line whose key matches exactly, since the '=' is part of the prefix;
// a key not in the list changes nothing.
QStringList With(QStringList lines, const QString& key, const QString& value)
{
    for (QString& line : lines)
        if (line.startsWith(key + QLatin1Char('=')))
            line = key + QLatin1Char('=') + value;
    return lines;
}

QStringList Without(QStringList lines, const QString& key)
{
    lines.removeIf([&key](const QString& line) { return line.startsWith(key + QLatin1Char('=')); });
    return lines;
}

// Each value differs from the sound entry (tdRight, row 3, position 77, 50 × 60), so a test can
// tell whether a field came from the file or from this fallback.
DockablePlace CurrentPlace()
{
    DockablePlace current;
    current.dockedTo = QStringLiteral("tdRight");
    current.dockRow = 3;
    current.dockPos = 77;
    current.clientSize = QSize(50, 60);
    return current;
}
} // namespace

TEST(ToolbarLayoutStoreCoreTest, AnEntryIsTakenOnlyWhenSound)
{
    struct Case
    {
        const char* label;
        QStringList lines;
        bool taken;
    };
    const QStringList sound = SoundToolWindow();
    // Rev must be exactly 2000, Visible only 0 or 1, rows not negative, positions whole numbers
    // and client sizes neither empty, zero nor huge; one bad value refuses the whole entry, while
    // $15C, hexadecimal for the sound entry's 348, is taken.
    const Case cases[] = {
        {"a sound entry", sound, true},
        {"revision 1999", With(sound, "Rev", "1999"), false},
        {"revision 2001", With(sound, "Rev", "2001"), false},
        {"no revision", Without(sound, "Rev"), false},
        {"revision not a number", With(sound, "Rev", "2000x"), false},
        {"visible neither 0 nor 1", With(sound, "Visible", "2"), false},
        {"visible as a word", With(sound, "Visible", "yes"), false},
        {"a negative row", With(sound, "DockRow", "-1"), false},
        {"a position that is no number", With(sound, "DockPos", "left"), false},
        {"a floating position that is no number", With(sound, "FloatLeft", "1e3"), false},
        {"an empty client width", With(sound, "ClientWidth", ""), false},
        {"a zero client height", With(sound, "ClientHeight", "0"), false},
        {"a huge client width", With(sound, "ClientWidth", "999999"), false},
        {"hexadecimal as the settings file allows", With(sound, "DockPos", "$15C"), true},
        {"no entry at all", {"[TBToolbar2]", "Rev=2000"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const ToolbarLayoutStore store(IniFile::fromLines(c.lines));
        const auto place =
            store.read(QStringLiteral("TBToolWindow1"), Kind::ToolWindow, CurrentPlace());
        // Only whether the entry was taken is checked here; which values it yields is the next
        // test's subject.
        EXPECT_EQ(place.has_value(), c.taken);
    }
}

TEST(ToolbarLayoutStoreCoreTest, MissingValuesTakeTheCurrentPlace)
{
    const QStringList lines =
        Without(Without(Without(SoundToolWindow(), "DockRow"), "DockPos"), "ClientHeight");
    const ToolbarLayoutStore store(IniFile::fromLines(lines));

    const auto place =
        store.read(QStringLiteral("tbtoolwindow1"), Kind::ToolWindow, CurrentPlace());

    ASSERT_TRUE(place.has_value());
    // DockRow, DockPos and ClientHeight were removed, so they come from CurrentPlace (3, 77, 60),
    // while DockedTo and ClientWidth (tdLeft, 213) still come from the file.
    EXPECT_EQ(place->dockedTo, QStringLiteral("tdLeft"));
    EXPECT_EQ(place->dockRow, 3);
    EXPECT_EQ(place->dockPos, 77);
    EXPECT_EQ(place->clientSize, QSize(213, 60));
    // Neither the file nor CurrentPlace gives floatRightX, so it stays empty.
    EXPECT_FALSE(place->floatRightX.has_value());
}

TEST(ToolbarLayoutStoreCoreTest, WrittenPlacesReadBackAndTheFileKeepsWhatItDoesNotKnow)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("deep/Toolbars.ini"));
    // An existing file with a comment line and a section the store does not know, which saving
    // must keep unchanged.
    testfiles::write(folder.filePath(QStringLiteral("deep/Toolbars.ini")),
                     QByteArray("; kept\n[TBFuture]\nRev=3000\nShape=round\n"));

    DockablePlace toolbar;
    toolbar.visible = false;
    toolbar.dockedTo = QStringLiteral("tdBottom");
    toolbar.dockRow = 1;
    toolbar.dockPos = 240;
    toolbar.floatRightX = 380;
    DockablePlace floating;
    floating.dockedTo = DockablePlace::kFloating;
    floating.lastDock = QStringLiteral("tdLeft");
    // A negative float position must survive the write and the read.
    floating.floatLeft = -20; // a second screen left of the first
    floating.floatTop = 130;
    floating.clientSize = QSize(213, 214);

    Result<ToolbarLayoutStore> loaded = ToolbarLayoutStore::load(path);
    ASSERT_TRUE(loaded.ok());
    ToolbarLayoutStore store = std::move(loaded).value();
    store.write(QStringLiteral("TBToolbar2"), Kind::Toolbar, toolbar);
    store.write(QStringLiteral("TBToolWindow1"), Kind::ToolWindow, floating);
    ASSERT_TRUE(store.save(path).ok());

    Result<ToolbarLayoutStore> back = ToolbarLayoutStore::load(path);
    ASSERT_TRUE(back.ok());
    // Reading with an empty fallback means every compared field must come from the file itself.
    EXPECT_EQ(back.value().read(QStringLiteral("TBToolbar2"), Kind::Toolbar, {}), toolbar);
    EXPECT_EQ(back.value().read(QStringLiteral("TBToolWindow1"), Kind::ToolWindow, {}), floating);
    const QByteArray text = testfiles::read(path);
    EXPECT_TRUE(text.contains("; kept\n[TBFuture]\nRev=3000\nShape=round\n")) << text.data();
    // The floating tool window is written with DockedTo=+, right after its Rev and Visible lines.
    EXPECT_TRUE(text.contains("[TBToolWindow1]\nRev=2000\nVisible=1\nDockedTo=+\n")) << text.data();
}

TEST(ToolbarLayoutStoreCoreTest, AnUnwritableFolderIsAFailureNamingTheFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A plain file named blocker stands where the save needs a folder, so creating
    // blocker/Toolbars.ini must fail.
    testfiles::write(folder.filePath(QStringLiteral("blocker")), QByteArray("a file, no folder"));
    const QString path = folder.filePath(QStringLiteral("blocker/Toolbars.ini"));

    // A default-constructed store is enough, since the failure comes from the path, not the
    // content.
    const Status saved = ToolbarLayoutStore().save(path);

    EXPECT_FALSE(saved.ok());
    EXPECT_TRUE(saved.text().contains(QStringLiteral("Toolbars.ini")))
        << saved.text().toStdString();
}

TEST(ToolbarLayoutStoreCoreTest, APlaceReadFromAFileWithStrayCarriageReturnsIsWrittenBackTheSame)
{
    // The window that closes last writes back the place it read; a carriage
    // return inside a value used to be read as part of it and written as a
    // blank, so the place changed from one start to the next.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("Toolbars.ini"));
    // LastDock becomes tdRight followed by a carriage return and a comment; the lines are joined
    // with plain newlines.
    testfiles::write(
        path,
        With(SoundToolWindow(), "LastDock", "tdRight\r; a note").join(QLatin1Char('\n')).toUtf8());

    Result<ToolbarLayoutStore> loaded = ToolbarLayoutStore::load(path);
    ASSERT_TRUE(loaded.ok());
    const std::optional<DockablePlace> place =
        loaded.value().read(QStringLiteral("TBToolWindow1"), Kind::ToolWindow, CurrentPlace());
    ASSERT_TRUE(place.has_value());
    // Text from the carriage return on is left out of the value.
    EXPECT_EQ(place->lastDock, QStringLiteral("tdRight"));
    ToolbarLayoutStore store = std::move(loaded).value();
    store.write(QStringLiteral("TBToolWindow1"), Kind::ToolWindow, *place);
    ASSERT_TRUE(store.save(path).ok());

    Result<ToolbarLayoutStore> back = ToolbarLayoutStore::load(path);
    ASSERT_TRUE(back.ok());
    // Writing the place back and reading it again must give the same place, with LastDock
    // unchanged.
    EXPECT_EQ(back.value().read(QStringLiteral("TBToolWindow1"), Kind::ToolWindow, CurrentPlace()),
              place);
}

/*
 * Keeps the saved places of toolbars and other dockable windows in an INI file, one section per
 * window name. load reads the file into the store, and read turns a window's section into a
 * DockablePlace built on the window's current place. write puts a place back into the in-memory
 * file, and save writes the whole file out at once. A section counts only when its revision
 * matches kRevision and every present value is a sound number in range; otherwise read gives
 * nothing.
 */
#include "editor/core/ToolbarLayoutStore.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace {
// These are the key names within each window's section; read and write must use the same ones.
const QString kRev = QStringLiteral("Rev");
const QString kVisible = QStringLiteral("Visible");
const QString kDockedTo = QStringLiteral("DockedTo");
const QString kLastDock = QStringLiteral("LastDock");
const QString kDockRow = QStringLiteral("DockRow");
const QString kDockPos = QStringLiteral("DockPos");
const QString kFloatLeft = QStringLiteral("FloatLeft");
const QString kFloatTop = QStringLiteral("FloatTop");
const QString kFloatRightX = QStringLiteral("FloatRightX");
const QString kClientWidth = QStringLiteral("ClientWidth");
const QString kClientHeight = QStringLiteral("ClientHeight");

// Reads the window's values one by one; the first one that is present but
// not sound marks the whole entry as damaged.
class EntryReader
{
public:
    // Holds references to the file and to the section name, so it lives only within the call that
    // builds it.
    EntryReader(const IniFile& file, const QString& section) : m_file(file), m_section(section) {}

    QString text(const QString& key, const QString& fallback) const
    {
        return m_file.readString(m_section, key, fallback);
    }

    bool has(const QString& key) const { return m_file.contains(m_section, key); }

    // A present value must be a number within [minimum, maximum].
    int number(const QString& key, int fallback, int minimum, int maximum)
    {
        // An absent key is not damage: the fallback is returned without a range check.
        if (!has(key))
            return fallback;
        qint32 value = 0;
        // Example: Visible=2 fails the 0..1 range and marks the entry damaged; Visible=abc fails
        // parsing in the same way.
        if (!IniFile::parseInteger(text(key, QString()), &value) || value < minimum ||
            value > maximum) {
            m_damaged = true;
            return fallback;
        }
        return value;
    }

    bool damaged() const { return m_damaged; }

private:
    const IniFile& m_file;
    const QString& m_section;
    bool m_damaged = false;
};
} // namespace

// Places are equal only when every field matches, including the optional float right edge and
// client size.
bool DockablePlace::operator==(const DockablePlace& other) const
{
    return visible == other.visible && dockedTo == other.dockedTo && lastDock == other.lastDock &&
           dockRow == other.dockRow && dockPos == other.dockPos && floatLeft == other.floatLeft &&
           floatTop == other.floatTop && floatRightX == other.floatRightX &&
           clientSize == other.clientSize;
}

Result<ToolbarLayoutStore> ToolbarLayoutStore::load(const QString& path)
{
    Result<IniFile> file = IniFile::fromFile(path);
    if (!file.ok())
        return file.status();
    return ToolbarLayoutStore(std::move(file).value());
}

Status ToolbarLayoutStore::save(const QString& path) const
{
    const auto failure = [&path](const QString& reason) {
        return Status::failure(QStringLiteral("Cannot write the toolbar layout to \"%1\": %2")
                                   .arg(QDir::toNativeSeparators(path), reason));
    };
    // The folder is created first, since QSaveFile cannot open a file in a folder that does not
    // exist.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return failure(QStringLiteral("the folder cannot be created."));
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves the old layout in place.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return failure(out.errorString());
    const QByteArray content = m_file.toUtf8();
    if (out.write(content) != content.size() || !out.flush()) {
        // The reason is read before cancelWriting, which sets an error of its own.
        const QString reason = out.errorString();
        out.cancelWriting();
        return failure(reason);
    }
    if (!out.commit())
        return failure(out.errorString());
    return Status::success();
}

std::optional<DockablePlace> ToolbarLayoutStore::read(const QString& windowName, WindowKind kind,
                                                      const DockablePlace& current) const
{
    EntryReader entry(m_file, windowName);
    qint32 revision = 0;
    // A missing, unparsable or different revision discards the whole entry.
    if (!IniFile::parseInteger(entry.text(kRev, QString()), &revision) || revision != kRevision)
        return std::nullopt;

    // Starting from current keeps every field that the entry does not set.
    DockablePlace place = current;
    place.visible = entry.number(kVisible, current.visible ? 1 : 0, 0, 1) != 0;
    // The dock names fall back to empty and the float corner falls back to 0, not to the current
    // values.
    place.dockedTo = entry.text(kDockedTo, QString());
    place.lastDock = entry.text(kLastDock, QString());
    place.dockRow = entry.number(kDockRow, current.dockRow, 0, kMaxExtent);
    place.dockPos = entry.number(kDockPos, current.dockPos, 0, kMaxExtent);
    place.floatLeft = entry.number(kFloatLeft, 0, -kMaxExtent, kMaxExtent);
    place.floatTop = entry.number(kFloatTop, 0, -kMaxExtent, kMaxExtent);
    // A toolbar keeps a float right edge and no client size; any other window keeps the reverse,
    // with a width and height of at least 1.
    if (kind == WindowKind::Toolbar) {
        place.floatRightX =
            entry.number(kFloatRightX, current.floatRightX.value_or(0), -kMaxExtent, kMaxExtent);
        place.clientSize.reset();
    } else {
        // With no current size, the fallbacks are QSize()'s -1 values, which are returned
        // unchecked when the keys are absent.
        const QSize size = current.clientSize.value_or(QSize());
        place.clientSize = QSize(entry.number(kClientWidth, size.width(), 1, kMaxExtent),
                                 entry.number(kClientHeight, size.height(), 1, kMaxExtent));
        place.floatRightX.reset();
    }
    // One damaged value rejects the whole entry, even when the rest is sound.
    if (entry.damaged())
        return std::nullopt;
    return place;
}

void ToolbarLayoutStore::write(const QString& windowName, WindowKind kind,
                               const DockablePlace& place)
{
    // Rev is written with every entry so that read accepts it.
    m_file.writeInteger(windowName, kRev, kRevision);
    m_file.writeInteger(windowName, kVisible, place.visible ? 1 : 0);
    m_file.writeString(windowName, kDockedTo, place.dockedTo);
    m_file.writeString(windowName, kLastDock, place.lastDock);
    m_file.writeInteger(windowName, kDockRow, place.dockRow);
    m_file.writeInteger(windowName, kDockPos, place.dockPos);
    m_file.writeInteger(windowName, kFloatLeft, place.floatLeft);
    m_file.writeInteger(windowName, kFloatTop, place.floatTop);
    // Only the keys of the window's kind are written; an absent float edge is written as 0.
    if (kind == WindowKind::Toolbar) {
        m_file.writeInteger(windowName, kFloatRightX, place.floatRightX.value_or(0));
    } else {
        const QSize size = place.clientSize.value_or(QSize());
        m_file.writeInteger(windowName, kClientWidth, size.width());
        m_file.writeInteger(windowName, kClientHeight, size.height());
    }
}

// Names typed for a stamp. A name that is accepted names a file inside the
// stamps folder, whatever the extension added to it.
#include "editor/core/StampLibrary.h"
#include "fuzz/FuzzSupport.h"

#include <QDir>
#include <QFileInfo>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString name = QString::fromUtf8(fuzz::bytes(data, size));
    const bool accepted = StampLibrary::CheckStampName(name).ok();
    fuzz::check(accepted == StampLibrary::isAcceptedStampName(name), "both checks agree");
    if (!accepted)
        return 0;
    const QString folder = QStringLiteral("/stamps/");
    for (const char* extension : {"", ".tif", ".png"}) {
        const QString path = QDir::cleanPath(folder + name + QLatin1String(extension));
        fuzz::check(QFileInfo(path).path() == QStringLiteral("/stamps") ||
                        path == QStringLiteral("/stamps"),
                    "an accepted name stays in the stamps folder", fuzz::visible(name));
    }
    return 0;
}

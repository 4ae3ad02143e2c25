/*
 * Wraps every clipboard access in retry: each attempt asks QGuiApplication for the clipboard
 * afresh and counts a null clipboard or null data as busy.
 */
#include "editor/ui/ClipboardAccess.h"

#include <QClipboard>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QThread>

bool ClipboardAccess::retry(const std::function<bool()>& attempt)
{
    // The sleep comes only between attempts, so the calling thread blocks for at most 9 × 20 = 180
    // ms.
    for (int i = 0; i < kAttempts; ++i) {
        if (attempt())
            return true;
        if (i + 1 < kAttempts)
            QThread::msleep(kRetryMs);
    }
    return false;
}

const QMimeData* ClipboardAccess::contents()
{
    const QMimeData* data = nullptr;
    retry([&data] {
        QClipboard* clipboard = QGuiApplication::clipboard();
        data = clipboard ? clipboard->mimeData() : nullptr;
        return data != nullptr;
    });
    // The data returned is owned by the clipboard.
    return data;
}

bool ClipboardAccess::put(std::unique_ptr<QMimeData> data)
{
    QClipboard* clipboard = nullptr;
    const bool open = retry([&clipboard] {
        clipboard = QGuiApplication::clipboard();
        return clipboard != nullptr;
    });
    // When it stays busy, data is deleted as it leaves scope.
    if (!open)
        return false;
    // The clipboard takes the data over.
    clipboard->setMimeData(data.release());
    return true;
}

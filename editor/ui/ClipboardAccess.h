#pragma once

#include <QMimeData>

#include <functional>
#include <memory>

class QClipboard;

// The system clipboard, opened as a careful program does: another program
// may hold it for a moment, so each use is tried up to kAttempts times,
// kRetryMs apart; when it stays busy the step is left out without a message.
class ClipboardAccess
{
public:
    static constexpr int kAttempts = 10;
    static constexpr int kRetryMs = 20;

    // What the clipboard holds now; null when it could not be read.
    static const QMimeData* contents();
    // Puts data on the clipboard; false when it stayed busy.
    static bool put(std::unique_ptr<QMimeData> data);

    // Runs attempt until it succeeds or kAttempts have failed, waiting
    // kRetryMs between them.
    static bool retry(const std::function<bool()>& attempt);
};

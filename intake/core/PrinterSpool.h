#pragma once

#include <QString>

// Where the Fax Printer leaves a user's jobs: a folder per user below the
// spool root, owned by that user and closed to everyone else. Jobs appear
// there whole (the printer writes under a hidden name and renames), so any
// visible document in it is a finished job.
class PrinterSpool
{
public:
    // The build's spool root, unless QUILLON2_SPOOL_ROOT names another one
    // (a second installation beside the packaged one, and the tests).
    static QString Root();
    // Root()/<login name of the current user>.
    static QString UserFolder();
    static QString CurrentUserName();

    // A job waiting to be opened: a PDF or PostScript document, not hidden
    // (the printer's unfinished files), not one of the editor's working files
    // ("file_" and a time stamp, left there while a document is open).
    static bool IsWaitingJob(const QString& fileName);
};

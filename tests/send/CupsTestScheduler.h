#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <vector>

// A real CUPS scheduler for the life of the object: cupsd in the foreground
// with its configuration, spool, state and logs in a temporary folder of its
// own, on a free loopback port. It ends with the object, and also when the
// test process dies (the kernel signals it then).
//
// Its PDF printer is the cups-pdf backend writing into outputFolder(). That
// backend reads its settings only from the system's CUPS folder, per queue
// (cups-pdf-<queue>.conf), so the scheduler puts a file of its own there
// and removes it again; where it may not (not root), the printer is the
// CUPS filters' generic PDF printer writing through a "file:" device.
class CupsTestScheduler
{
public:
    struct Job
    {
        int id = 0;
        QString printer;
        QString title;
        int state = 0; // ipp_jstate_t: 9 completed, 7 canceled, 8 aborted
    };

    CupsTestScheduler();
    ~CupsTestScheduler();
    CupsTestScheduler(const CupsTestScheduler&) = delete;
    CupsTestScheduler& operator=(const CupsTestScheduler&) = delete;

    // A backend of our own for the URI scheme, beside the system's backends:
    // the scheduler then runs from a program folder of its own. Call before
    // start(). The program is copied with mode 0700, so the scheduler runs it
    // as root when it runs as root itself.
    void addBackend(const QString& scheme, const QString& program);
    // lpadmin with these arguments against this scheduler.
    bool administer(const QStringList& arguments) { return runLpadmin(arguments); }
    // Every job the scheduler knows, with its state.
    std::vector<Job> allJobs() const;

    // Starts cupsd and waits until it answers; false (see whyNot()) when it
    // cannot start at all.
    bool start();
    QString whyNot() const { return m_whyNot; }
    // For CUPS_SERVER: "localhost:<port>".
    QString server() const;

    // A printer whose jobs become PDF files in outputFolder().
    bool addPdfPrinter(const QString& name);
    // A printer that throws its jobs away.
    bool addDiscardingPrinter(const QString& name);
    bool setServerDefault(const QString& name);
    // Whether the PDF printer is the cups-pdf backend (or the file device).
    bool usesCupsPdf() const { return m_usesCupsPdf; }

    QString outputFolder() const;
    // The PDF files in outputFolder().
    QStringList pdfFiles() const;
    // Empties outputFolder(), so that the next job's file is the only one.
    void clearOutput() const;
    // The completed jobs, asked of the scheduler through the CUPS API; the
    // process must use this scheduler (CUPS_SERVER) before its first call.
    std::vector<Job> completedJobs() const;
    // The scheduler's error log, for failure messages.
    QString errorLog() const;

private:
    bool writeConfiguration();
    bool writeProgramFolder(QString& line);
    bool waitUntilListening();
    bool runLpadmin(const QStringList& arguments);
    QString cupsPdfQueue() const;
    static void removeStaleCupsPdfConfigurations();

    QTemporaryDir m_base;
    QProcess m_cupsd;
    int m_port = 0;
    QString m_whyNot;
    QString m_cupsPdfConfig; // ours in the system's CUPS folder, removed at the end
    bool m_usesCupsPdf = false;
    std::vector<std::pair<QString, QString>> m_backends; // scheme, program
};

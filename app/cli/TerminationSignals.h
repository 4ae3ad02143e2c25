#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGINT and SIGTERM into a Qt signal on the event loop, so that the
// program can end its exchange and clean up instead of dying in the middle.
// The signal handler only writes the signal's number into a socket pair (the
// one thing that is safe there); the event loop reads it from the other end.
// One instance at a time; its destruction restores the default handlers.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // False when the socket pair could not be made; the default handlers
    // then stay in place.
    bool isWatching() const { return m_notifier != nullptr; }

    // The exit status a shell expects of a program ended by this signal.
    static int exitCodeFor(int signalNumber) { return 128 + signalNumber; }

signals:
    void received(int signalNumber);

private:
    void readSignal();

    int m_fds[2] = {-1, -1};
    QSocketNotifier* m_notifier = nullptr; // child of this object
};

// What a later start sends the running instance, and what a start reads
// from its own command line. Any bytes on the command port are answered
// without harm; any path a start hands over arrives as it was sent.
#include "app/core/StartCommandLine.h"
#include "fuzz/FuzzSupport.h"
#include "intake/core/CommandServer.h"
#include "intake/core/FileHandOff.h"
#include "intake/core/IntakeQueue.h"

namespace {

// The lines of a connection the way the server cuts them.
QList<QByteArray> receivedLines(const QByteArray& bytes)
{
    QList<QByteArray> lines = bytes.split('\n');
    lines.removeLast(); // an unfinished line is never acted on
    for (QByteArray& line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    return lines;
}

void checkServerSide(const QByteArray& bytes)
{
    IntakeQueue queue;
    for (const QByteArray& line : receivedLines(bytes)) {
        if (line.size() > CommandServer::kMaxLineLength)
            continue;
        const CommandServer::Command command = CommandServer::ParseLine(line);
        if (command.isOpen)
            queue.EnqueueFile(command.path);
    }
    while (!queue.DequeueFile().isEmpty()) {
    }
    fuzz::check(queue.count() == 0, "the queue empties");
}

// A path that a start may hand over reaches the server whole.
void checkHandOff(const QByteArray& bytes)
{
    const QString path = QString::fromUtf8(bytes);
    if (path.toUtf8() != bytes || bytes.contains('\0') || path.contains(u'\n') ||
        path.contains(u'\r'))
        return;
    const QByteArray sent = FileHandOff::OpenCommand(path);
    const QList<QByteArray> lines = receivedLines(sent);
    fuzz::check(lines.size() == 1 && sent.endsWith("\r\n"), "a hand-off is one line");
    const CommandServer::Command command = CommandServer::ParseLine(lines.first());
    fuzz::check(command.isOpen, "a hand-off is an open command");
    fuzz::check(command.path == path, "a handed-over path arrives unchanged",
                fuzz::visible(path) + QStringLiteral(" became ") + fuzz::visible(command.path));
}

void checkStartArguments(const uint8_t* data, size_t size)
{
    QStringList arguments;
    for (const QByteArray& part : fuzz::bytes(data, size).split('\0'))
        arguments << QString::fromUtf8(part);
    const StartCommandLine::Decision decision = StartCommandLine::Evaluate(arguments);
    fuzz::check(decision.firstArgument == arguments.first(), "the first argument is kept as given");
    if (decision.action == StartCommandLine::Action::OpenFile)
        fuzz::check(StartCommandLine::AcceptedExtensions().contains(
                        StartCommandLine::ExtensionOf(decision.joinedLine)),
                    "only an accepted type is opened");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::bytes(data, size);
    checkServerSide(bytes);
    checkHandOff(bytes);
    checkStartArguments(data, size);
    return 0;
}

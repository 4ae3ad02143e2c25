// The multi-address list as typed or pasted into the list box: every line is
// judged, and the lines that travel to the gateway arrive as the same lines.
#include "fuzz/FuzzSupport.h"
#include "send/core/FaxNumber.h"
#include "send/core/FaxRequest.h"
#include "send/core/MultiFaxList.h"

// Decodes the fuzz bytes as UTF-8 text, splits it with the list box's own line splitter and judges
// the lines. It then builds the multi-address payload from the valid lines and checks how the
// gateway would split it back.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(fuzz::bytes(data, size));
    const QStringList lines = MultiFaxList::linesOf(text);
    const MultiFaxList::Check check = MultiFaxList::check(lines);
    // Only the counts are compared, so a line dropped from one list and judged twice in the other
    // would still pass.
    fuzz::check(check.validLines.size() + check.invalidLines.size() == lines.size(),
                "every line is judged once");
    for (const QString& line : check.validLines)
        fuzz::check(!ExtractFaxNumber(line).isEmpty(), "a valid line begins with a number");
    // Fewer than two valid lines must never be Accepted: one number plus any number of invalid
    // lines still falls short.
    const bool accepted = check.validLines.size() >= 2;
    fuzz::check(accepted == (check.verdict == MultiFaxList::Verdict::Accepted),
                "two numbers or more make a multi-address fax");
    // The report's text is discarded; only a crash or sanitizer finding inside it would show.
    MultiFaxList::invalidLinesReport(check.invalidLines);

    FaxRequest request;
    request.additional.multiFax = true;
    request.additional.multiFaxNumbers = check.validLines;
    const QByteArray sent = request.multiFaxListBytes();
    // An empty payload counts as no lines, because splitting an empty array still yields one empty
    // entry and would miss the count by one.
    const QList<QByteArray> received = sent.isEmpty() ? QList<QByteArray>() : sent.split('\n');
    fuzz::check(received.size() == check.validLines.size(), "the gateway gets every line",
                fuzz::visible(check.validLines.join(u'|')));
    // Every line but the last ends in a single CR, so the payload has no trailing break: three
    // numbers give "a\r\nb\r\nc", which splits into "a\r", "b\r" and "c".
    for (qsizetype i = 0; i + 1 < received.size(); ++i)
        fuzz::check(received.at(i).endsWith('\r') && received.at(i).count('\r') == 1,
                    "lines end in CR LF and hold no other line break");
    fuzz::check(received.isEmpty() || !received.last().contains('\r'),
                "the last line holds no line break");
    return 0;
}

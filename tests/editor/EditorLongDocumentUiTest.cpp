// A document whose decoded pages are more than the editor keeps decoded at a
// time: read, page 1 edited, sent through a real SMTP server, and every page
// of the fax image that arrives is the page it should be.
#include "tests/editor/EditorSupportUiTest.h"

#include "document/core/DocumentReaders.h"
#include "editor/core/LayerStack.h"
#include "editor/ui/FaxNumberBox.h"
#include "editor/ui/PageView.h"
#include "fax/core/FaxImage.h"
#include "page/core/DecodedPageCache.h"
#include "page/core/PageList.h"
#include "tests/send/MessageParser.h"
#include "tests/send/SmtpTestServer.h"

#include <QAction>
#include <QFile>
#include <QJsonArray>
#include <QPainter>

using namespace editorui;

namespace {
constexpr int kPages = 24;
constexpr QSize kPageSize(1200, 1600);
constexpr int kDpi = 150;
const QRect kEdit(300, 400, 500, 120);

// A colour page that no other page of the document resembles: a tint that
// changes with the page, its number as a row of bars, and a grey ramp.
QImage NumberedColourPage(int index)
{
    QImage page(kPageSize, QImage::Format_RGB32);
    page.fill(QColor::fromHsv((index * 37) % 360, 60, 250));
    QPainter painter(&page);
    for (int bar = 0; bar <= index; ++bar)
        painter.fillRect(QRect(60 + bar * 40, 100, 24, 200), Qt::black);
    for (int x = 0; x < kPageSize.width(); ++x)
        painter.fillRect(QRect(x, 1200, 1, 200), QColor(x * 255 / kPageSize.width(), 0, 128));
    painter.setFont(QFont(QStringLiteral("Sans"), 40));
    painter.drawText(QRect(60, 700, 1000, 200), Qt::AlignLeft,
                     QStringLiteral("Page %1 of %2").arg(index + 1).arg(kPages));
    return page;
}

// The box the test draws on page 1, as a layer over it.
Layer BlackBox()
{
    Layer box;
    box.image = QImage(kEdit.size(), QImage::Format_ARGB32);
    box.image.fill(Qt::black);
    box.position = kEdit.topLeft();
    return box;
}

PageParameters ParametersAt(int dpi)
{
    PageParameters parameters;
    parameters.dpiX = dpi;
    parameters.dpiY = dpi;
    return parameters;
}
} // namespace

class EditorLongDocumentUiTest : public EditorWindowTest
{
};

TEST_F(EditorLongDocumentUiTest, ALongColourDocumentEditedOnPageOneIsSentWithEveryPageRight)
{
    std::vector<TiffTestPage> document;
    std::vector<QImage> originals;
    qint64 decodedBytes = 0;
    for (int i = 0; i < kPages; ++i) {
        originals.push_back(NumberedColourPage(i));
        decodedBytes += originals.back().sizeInBytes();
        document.push_back({originals.back(), COMPRESSION_LZW, kDpi});
    }
    ASSERT_GT(decodedBytes, DecodedPageCache::kDefaultBudget) << "the test needs a longer document";
    const QString path = spoolPath(QStringLiteral("long.tif"));
    WriteTestTiff(path, document);

    SmtpTestServer server;
    ASSERT_TRUE(server.isRunning());
    useSmtpServer(server.port());
    TFaxEditForm& editor = openEditor(path);
    readyToSend(editor);
    editor.cbFaxNumber()->setEditText(QStringLiteral("123456 (long)"));
    ASSERT_EQ(editor.pages().count(), kPages);
    for (const Page& page : editor.pages().pages())
        EXPECT_TRUE(page.isKeptEncoded());

    // Page 1 is open: a black box over it, applied.
    ASSERT_EQ(editor.currentPage(), 0);
    editor.ImageEnView1()->layers().addLayer(BlackBox());
    editor.ImageEnView1()->refresh();
    host.prompts.queue(Prompter::Answer::Yes);
    editor.action(QStringLiteral("acOperApply"))->trigger();
    ASSERT_EQ(host.prompts.shown().size(), 1u);

    editor.action(QStringLiteral("acSendFax"))->trigger();
    ASSERT_TRUE(WaitFor([this] { return form.isNull(); }, 60000))
        << host.prompts.texts().join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(server.messages().size(), 1u);

    const QJsonObject parsed = messageparser::parse(server.messages().front().message);
    const QJsonArray parts = parsed.value(QStringLiteral("parts")).toArray();
    ASSERT_GE(parts.size(), 2);
    const QString faxImage = userPath(QStringLiteral("received.tif"));
    {
        QFile out(faxImage);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(messageparser::partBytes(parts[1].toObject()));
    }
    const Result<std::vector<Page>> received = DocumentReaders::read(faxImage);
    ASSERT_TRUE(received.ok()) << received.status().text().toStdString();
    ASSERT_EQ(received.value().size(), static_cast<size_t>(kPages));

    LayerStack edited = LayerStack::fromPage(Page(originals[0], ParametersAt(kDpi)));
    edited.addLayer(BlackBox());
    for (int i = 0; i < kPages; ++i) {
        SCOPED_TRACE(i + 1);
        const Page expected =
            i == 0 ? edited.toPage(ParametersAt(kDpi)) : Page(originals[i], ParametersAt(kDpi));
        EXPECT_EQ(received.value()[i].image().convertToFormat(QImage::Format_Mono),
                  FaxPageImage(expected, FaxImageOptions()).convertToFormat(QImage::Format_Mono));
    }
}

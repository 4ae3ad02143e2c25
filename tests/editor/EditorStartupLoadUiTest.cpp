// The start-up load reads the document on a thread of its own: page 1 is on
// screen and can be edited while the later pages are still being read, and
// the commands that act on the whole document wait until every page is in.
#include "tests/editor/EditorSupportUiTest.h"

#include "editor/ui/PageThumbnailModel.h"
#include "editor/ui/PageView.h"
#include "editor/ui/ThumbnailList.h"
#include "page/core/PageList.h"
#include "tests/support/PrintedDocuments.h"

#include <QAccessible>
#include <QAction>
#include <QFile>
#include <QLabel>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <condition_variable>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>

namespace editorui {
namespace {

constexpr int kFirstPageWidth = 400;
constexpr int kPageHeight = 560;

// Page i of a test document is kFirstPageWidth + i pixels wide, so that the
// order in the page list shows the order they were read in.
Page NumberedPage(int index)
{
    return Page(BilevelPage(kFirstPageWidth + index, kPageHeight), PageParameters());
}

// A document reader the test holds back: it hands a page over only when the
// test has allowed it, and ends as the test planned. The window runs it on
// its reading thread; the test looks at it from the GUI thread.
class HeldBackReader
{
public:
    struct Plan
    {
        // Pages in the document; -1 for one that never ends (read until the
        // receiver asks to stop).
        int pages = 3;
        // After that many pages the reading fails; -1: it does not.
        int failAfter = -1;
    };

    explicit HeldBackReader(Plan plan) : m_state(std::make_shared<State>())
    {
        m_state->plan = plan;
    }

    TFaxEditForm::DocumentReading reading() const
    {
        return [state = m_state](const IntakeDocument& document, const PageReceiver& receive) {
            return state->read(document, receive);
        };
    }

    // Lets count more pages through.
    void allow(int count)
    {
        const std::lock_guard<std::mutex> lock(m_state->mutex);
        // Saturates: every page may already be let through.
        m_state->allowed += std::min(count, std::numeric_limits<int>::max() - m_state->allowed);
        m_state->changed.notify_all();
    }
    // Lets every page through from now on.
    void allowAll() { allow(std::numeric_limits<int>::max()); }

    int handedOver() const
    {
        const std::lock_guard<std::mutex> lock(m_state->mutex);
        return m_state->handedOver;
    }
    bool refused() const
    {
        const std::lock_guard<std::mutex> lock(m_state->mutex);
        return m_state->refused;
    }
    bool ended() const
    {
        const std::lock_guard<std::mutex> lock(m_state->mutex);
        return m_state->ended;
    }

private:
    struct State
    {
        Status read(const IntakeDocument& document, const PageReceiver& receive)
        {
            Status result = Status::success();
            for (int index = 0; plan.pages < 0 || index < plan.pages; ++index) {
                if (index == plan.failAfter) {
                    result =
                        Status::failure(QStringLiteral("Cannot read \"%1\": page %2 is damaged.")
                                            .arg(QFileInfo(document.readFrom).fileName())
                                            .arg(index + 1));
                    break;
                }
                waitUntilAllowed(index);
                if (!receive(NumberedPage(index))) {
                    const std::lock_guard<std::mutex> lock(mutex);
                    refused = true;
                    result = Status::failure(QStringLiteral("cancelled"));
                    break;
                }
                const std::lock_guard<std::mutex> lock(mutex);
                ++handedOver;
            }
            const std::lock_guard<std::mutex> lock(mutex);
            ended = true;
            return result;
        }

        void waitUntilAllowed(int index)
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [&] { return index < allowed; });
        }

        Plan plan;
        mutable std::mutex mutex;
        std::condition_variable changed;
        int allowed = 0;
        int handedOver = 0;
        bool refused = false;
        bool ended = false;
    };

    std::shared_ptr<State> m_state;
};

// The commands a partly read document must not reach, and some that work on
// page 1 and stay available.
struct CommandCase
{
    const char* action;
    bool offWhileReading;
};

const CommandCase kCommands[] = {
    {"acFileOpen", true},    {"acFileSave", true},  {"acPrint", true},
    {"acSendFax", true},     {"acLayerAdd", false}, {"acPutBox", false},
    {"acOperUndo", false},   {"acOperDel", false},  {"acFileExit", false},
    {"acLayersLoad", false}, {"acOptions", false},  {"acViewShowAsFax", false},
};

class EditorStartupLoad : public EditorWindowTest
{
protected:
    void TearDown() override
    {
        // A window closed by a failed assertion must not wait for pages the
        // test would never let through.
        if (m_reader)
            m_reader->allowAll();
        m_reader.reset();
        EditorWindowTest::TearDown();
    }

    // Opens a window on a document of the user's, read by reader.
    TFaxEditForm& startEditor(HeldBackReader& reader)
    {
        // A copy shares the reader's state, which outlives the test's own
        // reader, so that TearDown can still let pages through.
        m_reader = reader;
        m_document = userPath(QStringLiteral("letter.tif"));
        form = new TFaxEditForm(host);
        form->setDocumentReading(reader.reading());
        form->OpenDocument(m_document);
        return *form;
    }

    QString statusText() const
    {
        return form->findChild<QLabel*>(QStringLiteral("sbMainPanel0"))->text();
    }

    QString readingText(int page) const
    {
        return QStringLiteral("Reading page %1 of \"letter.tif\"...").arg(page);
    }

    QAbstractItemModel& thumbnails() const { return *form->imvDoc()->model(); }

    bool pagesShown(int count) const
    {
        return form && form->pages().count() == count && thumbnails().rowCount() == count;
    }

    void clickThumbnail(int row)
    {
        ThumbnailList& list = *form->imvDoc();
        const QRect cell = list.visualRect(list.model()->index(row, 0));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, cell.center());
    }

    void expectCommands(bool reading)
    {
        for (const CommandCase& command : kCommands) {
            QAction* action = form->action(QString::fromLatin1(command.action));
            EXPECT_EQ(action->isEnabled(), !(reading && command.offWhileReading))
                << command.action << (reading ? " while reading" : " after the load");
        }
        // What the user clicks follows the command: the send button too.
        for (QToolBar* bar : form->findChildren<QToolBar*>()) {
            QWidget* send = bar->widgetForAction(form->action(QStringLiteral("acSendFax")));
            if (send) {
                EXPECT_EQ(send->isEnabled(), !reading) << bar->objectName().toStdString();
            }
        }
    }

    void screenshot(const QString& name)
    {
        const QImage shot = form->grab().toImage();
        shot.save(spoolPath(name));
        if (!qEnvironmentVariableIsEmpty("QUILLON_SCREENSHOTS"))
            shot.save(qEnvironmentVariable("QUILLON_SCREENSHOTS") + QLatin1Char('/') + name);
    }

    QString m_document;

private:
    std::optional<HeldBackReader> m_reader;
};

TEST_F(EditorStartupLoad, FirstPageIsShownAndEditableWhileTheRestIsRead)
{
    HeldBackReader reader({3, -1});
    reader.allow(1);
    TFaxEditForm& editor = startEditor(reader);

    ASSERT_TRUE(WaitFor([&] {
        return pagesShown(1) && !editor.ImageEnView1()->composite().isNull();
    })) << "page 1 did not come on screen while page 2 was held back";
    EXPECT_FALSE(editor.startupLoadDone());
    EXPECT_TRUE(editor.documentReading());
    EXPECT_EQ(editor.currentPage(), 0);
    EXPECT_EQ(editor.imvDoc()->currentRow(), 0);
    EXPECT_EQ(editor.ImageEnView1()->layers().layer(0).image.width(), kFirstPageWidth);
    EXPECT_EQ(editor.pageThumbnails().caption(0), QStringLiteral("Page 1"));
    EXPECT_EQ(statusText(), readingText(2));
    // A screen reader hears it too.
    QAccessibleInterface* status = QAccessible::queryAccessibleInterface(
        editor.findChild<QLabel*>(QStringLiteral("sbMainPanel0")));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text(QAccessible::Name), readingText(2));
    expectCommands(true);
    screenshot(QStringLiteral("startup-load-reading.png"));

    // Page 1 can be chosen and drawn on while the others are still to come.
    clickThumbnail(0);
    EXPECT_EQ(editor.currentPage(), 0);
    AddBlackLayer(*editor.ImageEnView1(), QSize(40, 40), QPoint(10, 10));
    EXPECT_EQ(reader.handedOver(), 1);

    reader.allowAll();
    ASSERT_TRUE(WaitFor([&] { return editor.startupLoadDone(); }));
    EXPECT_FALSE(editor.documentReading());
    ASSERT_EQ(editor.pages().count(), 3);
    EXPECT_TRUE(statusText().isEmpty());
    expectCommands(false);
    // The edit of page 1 stayed while the pages came in.
    EXPECT_EQ(editor.currentPage(), 0);
    EXPECT_EQ(editor.ImageEnView1()->layers().layerCount(), 2);
    EXPECT_TRUE(editor.ImageEnView1()->layers().hasChanges());
    EXPECT_TRUE(host.prompts.shown().empty()) << host.prompts.texts().join('\n').toStdString();
    screenshot(QStringLiteral("startup-load-done.png"));
}

TEST_F(EditorStartupLoad, PagesArriveInOrderEachWithItsThumbnail)
{
    constexpr int kPages = 4;
    HeldBackReader reader({kPages, -1});
    TFaxEditForm& editor = startEditor(reader);
    for (int count = 1; count <= kPages; ++count) {
        reader.allow(1);
        ASSERT_TRUE(WaitFor([&] { return pagesShown(count); })) << "page " << count;
        const int last = count - 1;
        EXPECT_EQ(editor.pages().page(last).width(), kFirstPageWidth + last);
        EXPECT_EQ(editor.pageThumbnails().caption(last), QStringLiteral("Page %1").arg(count));
        const QImage thumbnail =
            thumbnails().index(last, 0).data(Qt::DecorationRole).value<QImage>();
        EXPECT_FALSE(thumbnail.isNull()) << "page " << count;
        if (count < kPages) {
            EXPECT_EQ(statusText(), readingText(count + 1));
            EXPECT_FALSE(editor.startupLoadDone());
        }
        // The page open stays page 1 whatever arrives after it.
        EXPECT_EQ(editor.currentPage(), 0);
    }
    ASSERT_TRUE(WaitFor([&] { return editor.startupLoadDone(); }));
    for (int index = 0; index < kPages; ++index)
        EXPECT_EQ(editor.pages().page(index).width(), kFirstPageWidth + index);
    // A page that came later opens when chosen.
    clickThumbnail(kPages - 1);
    EXPECT_EQ(editor.currentPage(), kPages - 1);
    EXPECT_EQ(editor.ImageEnView1()->layers().layer(0).image.width(), kFirstPageWidth + kPages - 1);
}

// Deleting pages from the page list while pages are still coming would move
// the pages coming into other places; pages taken in from elsewhere go after
// the document's last page.
TEST_F(EditorStartupLoad, PageListKeepsItsOrderWhileReading)
{
    HeldBackReader reader({3, -1});
    reader.allow(2);
    TFaxEditForm& editor = startEditor(reader);
    ASSERT_TRUE(WaitFor([&] { return pagesShown(2); }));

    editor.activateWindow();
    editor.imvDoc()->setFocus();
    ASSERT_TRUE(WaitFor([&] { return editor.imvDoc()->hasFocus(); }));
    host.prompts.queue(Prompter::Answer::Yes);
    QTest::keyClick(editor.imvDoc(), Qt::Key_Delete);
    EXPECT_EQ(editor.pages().count(), 2);
    EXPECT_TRUE(host.prompts.shown().empty()) << "no page may be deleted while reading";
    host.prompts.clear();

    const int extraWidth = 999;
    editor.AppendPages({Page(BilevelPage(extraWidth, kPageHeight), PageParameters())});
    EXPECT_EQ(editor.pages().count(), 2);

    reader.allowAll();
    ASSERT_TRUE(WaitFor([&] { return editor.startupLoadDone(); }));
    ASSERT_EQ(editor.pages().count(), 4);
    EXPECT_EQ(editor.pages().page(2).width(), kFirstPageWidth + 2);
    EXPECT_EQ(editor.pages().page(3).width(), extraWidth);
    EXPECT_EQ(editor.pageThumbnails().caption(3), QStringLiteral("Page 4"));
}

TEST_F(EditorStartupLoad, FailureAfterSomePagesDropsThemAndKeepsTheFile)
{
    // The document is one of ours (in the temporary folder): the window
    // takes it over; a document that cannot be read must survive that.
    const QString document = spoolPath(QStringLiteral("letter.tif"));
    WriteTestTiff(document, {{BilevelPage(kFirstPageWidth, kPageHeight)}});
    HeldBackReader reader({5, 2});
    reader.allow(2);
    m_document = document;
    form = new TFaxEditForm(host);
    form->setDocumentReading(reader.reading());
    form->OpenDocument(document);
    TFaxEditForm& editor = *form;

    ASSERT_TRUE(WaitFor([&] { return editor.startupLoadDone(); }));
    EXPECT_EQ(reader.handedOver(), 2);
    EXPECT_EQ(editor.pages().count(), 0);
    EXPECT_EQ(thumbnails().rowCount(), 0);
    EXPECT_EQ(editor.currentPage(), -1);
    EXPECT_TRUE(editor.ImageEnView1()->isEmpty()) << "nothing of the document may stay on screen";
    ASSERT_EQ(host.prompts.shown().size(), 1u) << host.prompts.texts().join('\n').toStdString();
    EXPECT_EQ(host.prompts.shown().front().icon, Prompter::Icon::Error);
    EXPECT_TRUE(host.prompts.shown().front().text.contains(QStringLiteral("page 3 is damaged")));
    EXPECT_TRUE(statusText().isEmpty());
    expectCommands(false);
    EXPECT_TRUE(QFile::exists(editor.documentFile())) << "the unread document must be kept";
}

// Closing or deleting the window while the document is read stops the
// reading: the reader hears "stop" from its receiver and its thread is done
// by the time the window is gone; the process goes on without a page
// arriving anywhere.
struct CloseCase
{
    const char* name;
    bool deleteDirectly;
};

class EditorStartupLoadClose : public EditorStartupLoad,
                               public ::testing::WithParamInterface<CloseCase>
{
};

TEST_P(EditorStartupLoadClose, StopsTheReadingWithoutAPageAfterwards)
{
    HeldBackReader reader({-1, -1});
    reader.allow(1);
    TFaxEditForm& editor = startEditor(reader);
    ASSERT_TRUE(WaitFor([&] { return pagesShown(1); }));
    bool finished = false;
    QObject::connect(&editor, &TFaxEditForm::startupLoadFinished, [&] { finished = true; });

    // A document without end: the window is certainly still reading when it
    // goes.
    reader.allowAll();
    ASSERT_TRUE(WaitFor([&] { return reader.handedOver() > 3; }));
    if (GetParam().deleteDirectly)
        delete form.data();
    else
        form->close();
    // Closing waits for the reading thread; the window itself goes later.
    EXPECT_TRUE(reader.ended());
    EXPECT_TRUE(reader.refused());
    const int handedOver = reader.handedOver();

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_TRUE(form.isNull());
    EXPECT_EQ(reader.handedOver(), handedOver);
    EXPECT_FALSE(finished) << "a load that was stopped has not finished";
}

INSTANTIATE_TEST_SUITE_P(Ways, EditorStartupLoadClose,
                         ::testing::Values(CloseCase{"Close", false}, CloseCase{"Delete", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The documents of the real readers still open whole.
struct RealDocumentCase
{
    const char* name;
    const char* fileName;
    int pages;
};

class EditorStartupLoadReal : public EditorWindowTest,
                              public ::testing::WithParamInterface<RealDocumentCase>
{
};

TEST_P(EditorStartupLoadReal, OpensEveryPage)
{
    const RealDocumentCase& c = GetParam();
    const QString document = userPath(QString::fromLatin1(c.fileName));
    if (document.endsWith(QLatin1String(".pdf")))
        ASSERT_TRUE(printeddocs::MakeGhostscriptPdf(document, c.pages));
    else
        WriteTestTiff(document, MixedDocument());
    TFaxEditForm& editor = openEditor(document);
    ASSERT_TRUE(editor.startupLoadDone());
    EXPECT_EQ(editor.pages().count(), c.pages);
    EXPECT_EQ(editor.pageThumbnails().caption(c.pages - 1), QStringLiteral("Page %1").arg(c.pages));
    EXPECT_EQ(editor.currentPage(), 0);
    EXPECT_EQ(editor.ImageEnView1()->layers().layer(0).image.width(),
              editor.pages().page(0).width());
    EXPECT_TRUE(host.prompts.shown().empty()) << host.prompts.texts().join('\n').toStdString();
    EXPECT_TRUE(editor.action(QStringLiteral("acSendFax"))->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Kinds, EditorStartupLoadReal,
                         ::testing::Values(RealDocumentCase{"Tiff", "mixed.tif", 4},
                                           RealDocumentCase{"Pdf", "letter.pdf", 3}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace editorui

/*
 * Tests TAddParamForm without a user: a ScriptedPrompter records each message the form would show
 * and answers its questions from a queue. The fixture finds child widgets by object name, checks
 * the multi-address box and fills its list, and presses OK through Button1Click, judging
 * acceptance by the dialog result. Two parameterised suites cover what OK does with various
 * address lists and how loading a list file replaces or keeps the current one. Further tests check
 * MultiFaxList directly, state shared between readers of one form, the date and time pickers,
 * widget visibility, file encodings and an unreadable file.
 */
#include "send/ui/TAddParamForm.h"

#include "i18n/core/LanguageManager.h"
#include "send/core/FaxRequest.h"
#include "send/core/MessageCharset.h"
#include "send/core/MultiFaxList.h"
#include "tests/send/RelaysTestSupport.h"
#include "tests/support/ScriptedPrompter.h"
#include "tests/support/TestFiles.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimeEdit>

#include <gtest/gtest.h>

namespace {

class AddParamFormTest : public ::testing::Test
{
protected:
    template <typename T> T* control(const char* name)
    {
        // Every lookup records a test failure naming the object when no child has that name, so a
        // renamed widget shows up by name.
        T* found = form.findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    void setList(const QString& text)
    {
        control<QCheckBox>("cbMultyFax")->setChecked(true);
        control<QPlainTextEdit>("meMultyFax")->setPlainText(text);
    }
    QString listText() { return control<QPlainTextEdit>("meMultyFax")->toPlainText(); }
    bool pressOk()
    {
        // The result is reset to Rejected first so that an Accepted left by an earlier press
        // cannot count; true means Button1Click itself accepted the dialog.
        form.setResult(QDialog::Rejected);
        form.Button1Click();
        return form.result() == QDialog::Accepted;
    }

    ScriptedPrompter prompter;
    TAddParamForm form{prompter};
};

struct ListCheckCase
{
    const char* name;
    bool multiFax;
    QString list;
    bool closes;
    QString remaining;
    QStringList messages;
};

// Makes gtest print only the row name for a failing parameter instead of a dump of the struct's
// bytes.
void PrintTo(const ListCheckCase& row, std::ostream* os)
{
    *os << row.name;
}

class ListCheckOnOkTest : public AddParamFormTest,
                          public ::testing::WithParamInterface<ListCheckCase>
{
};

QString invalidReport(const QString& collected)
{
    // Expected text of the report on removed lines: the SMultyFaxMessage1 text, a carriage return,
    // then the collected lines, each ended by its own carriage return in the cases below.
    return LangConst("SMultyFaxMessage1") + "\r" + collected;
}

TEST_P(ListCheckOnOkTest, KeepsValidLinesReportsTheOthersAndClosesWithTwoOrMore)
{
    const ListCheckCase& row = GetParam();
    setList(row.list);
    // setList always checks the box; the row's multiFax value then decides whether it stays
    // checked, so the mode-off case still has its text in the list.
    control<QCheckBox>("cbMultyFax")->setChecked(row.multiFax);

    EXPECT_EQ(pressOk(), row.closes);

    EXPECT_EQ(listText(), row.remaining);
    EXPECT_EQ(prompter.texts(), row.messages);
}

// In ThreeLinesSecondInvalid "abc 55" is removed and reported and two valid lines remain, so the
// dialog closes. One valid line, even after removals, gets SMultyFaxMessage2 and stays open; no
// valid line gets SMultyFaxMessage. A final line break adds no line, but an empty line between
// numbers is reported as a bare carriage return. Lines opening with a plus sign, a space or a
// parenthesis are rejected here.
INSTANTIATE_TEST_SUITE_P(
    Lists, ListCheckOnOkTest,
    ::testing::Values(
        ListCheckCase{"ModeOffClosesWhateverTheList", false, "abc\n\n", true, "abc\n\n", {}},
        ListCheckCase{"ThreeLinesSecondInvalid",
                      true,
                      "123456 (First)\nabc 55\n789",
                      true,
                      "123456 (First)\n789",
                      {invalidReport("abc 55\r")}},
        ListCheckCase{"FinalLineBreakMakesNoLine", true, "123\n456\n", true, "123\n456\n", {}},
        ListCheckCase{"EmptyLineInsideIsInvalid",
                      true,
                      "123\n\n456",
                      true,
                      "123\n456",
                      {invalidReport("\r")}},
        ListCheckCase{"OneValidLineStaysOpen",
                      true,
                      "123456",
                      false,
                      "123456",
                      {LangConst("SMultyFaxMessage2")}},
        ListCheckCase{"OneValidAfterRemovals",
                      true,
                      "+7 123\n123456\n(9) 5",
                      false,
                      "123456",
                      {invalidReport("+7 123\r(9) 5\r"), LangConst("SMultyFaxMessage2")}},
        ListCheckCase{"EmptyListStaysOpen", true, "", false, "", {LangConst("SMultyFaxMessage")}},
        ListCheckCase{"NothingValidStaysOpen",
                      true,
                      " 123\nabc",
                      false,
                      "",
                      {invalidReport(" 123\rabc\r"), LangConst("SMultyFaxMessage")}}),
    [](const ::testing::TestParamInfo<ListCheckCase>& info) {
        // The row name becomes the test's name suffix, so each name must be unique and made of
        // letters, digits or underscores.
        return std::string(info.param.name);
    });

TEST(MultiFaxListTest, CheckKeepsOrderAndTellsTheVerdict)
{
    const MultiFaxList::Check check =
        MultiFaxList::check(MultiFaxList::linesOf("1 a\r\nx\r\n2 b\r3\n"));
    EXPECT_EQ(check.validLines, QStringList({"1 a", "2 b", "3"}));
    EXPECT_EQ(check.invalidLines, QStringList{"x"});
    EXPECT_EQ(check.verdict, MultiFaxList::Verdict::Accepted);
    // Empty text yields no lines at all, not one empty line.
    EXPECT_TRUE(MultiFaxList::linesOf("").isEmpty());
}

// One dialog serves every editor window: what one user of it set, the next
// one reads, whether the dialog was left with OK or Cancel.
TEST_F(AddParamFormTest, StateIsSharedByItsUsersAndSurvivesCancel)
{
    // Both readers hold references to the one form, so whatever the second reads reflects changes
    // made while the first used it.
    struct EditorStandIn
    {
        TAddParamForm& form;
        AdditionalParameters read() const { return form.parameters(); }
    };
    const EditorStandIn first{form};
    const EditorStandIn second{form};
    EXPECT_FALSE(first.read().debug);
    EXPECT_FALSE(first.read().sendDateTime.has_value());

    control<QCheckBox>("cbDebug")->setChecked(true);
    control<QCheckBox>("cbSendDT")->setChecked(true);
    // FormShow fills the pickers with the sample time and reject closes the dialog as Cancel; the
    // checked boxes must still be read afterwards.
    form.FormShow(relaystest::sampleSendTime());
    form.reject();

    const AdditionalParameters seen = second.read();
    EXPECT_TRUE(seen.debug);
    ASSERT_TRUE(seen.sendDateTime.has_value());
    FaxRequest request;
    request.additional = seen;
    // The sample time comes back in the day.month.year hours:minutes:seconds form that FaxRequest
    // produces.
    EXPECT_EQ(request.sendDateTimeText(), "05.03.2015 09:07:00");
    // multiFax stays false because its box was never checked.
    EXPECT_FALSE(seen.multiFax);
    EXPECT_TRUE(first.read().debug);
}

TEST_F(AddParamFormTest, EveryOpeningStartsTheWantedTimeNowAndPickersFollowTheBox)
{
    auto* date = control<QDateEdit>("dtpDate");
    auto* time = control<QTimeEdit>("dtpTime");
    // Both pickers stay disabled until cbSendDT is checked.
    EXPECT_FALSE(date->isEnabled() || time->isEnabled());
    control<QCheckBox>("cbSendDT")->setChecked(true);
    EXPECT_TRUE(date->isEnabled() && time->isEnabled());

    time->setTime(QTime(9, 0));
    // FormShow overwrites a hand-set time: 09:00 becomes 14:05, taken from the moment passed in.
    form.FormShow(QDateTime(QDate(2015, 3, 5), QTime(14, 5)));
    EXPECT_EQ(time->time(), QTime(14, 5));
    EXPECT_EQ(form.GetSendDateTime(), QDateTime(QDate(2015, 3, 5), QTime(14, 5)));

    time->setTime(QTime(9, 0));
    // A plain show() sets the pickers to the current time; one second of margin on each side
    // allows for the clock moving and for seconds being cut off.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    form.show();
    const QDateTime shown = form.GetSendDateTime();
    form.hide();
    EXPECT_TRUE(shown >= before && shown <= QDateTime::currentDateTime().addSecs(1));
    EXPECT_TRUE(control<QCheckBox>("cbSendDT")->isChecked()) << "the boxes keep their state";
}

TEST_F(AddParamFormTest, MultiAddressControlsStayHiddenAndFollowTheirBox)
{
    auto* box = control<QCheckBox>("cbMultyFax");
    auto* list = control<QPlainTextEdit>("meMultyFax");
    form.show();
    // The multi-address box and list stay hidden while the form is shown; only their enabled state
    // follows the box.
    EXPECT_FALSE(box->isVisible() || list->isVisible());
    EXPECT_FALSE(list->isEnabled());
    box->setChecked(true);
    EXPECT_TRUE(list->isEnabled());
    EXPECT_TRUE(control<QWidget>("btMultyFaxLoad")->isEnabled());
    EXPECT_TRUE(control<QWidget>("lbMultyFax")->isEnabled());
    form.hide();
    EXPECT_EQ(form.windowTitle(), "Setting Additional Parameters");
}

struct LoadCase
{
    const char* name;
    QString before;
    std::vector<Prompter::Answer> answers;
    QString after;
    int questions;
};

void PrintTo(const LoadCase& row, std::ostream* os)
{
    *os << row.name;
}

class LoadListTest : public AddParamFormTest, public ::testing::WithParamInterface<LoadCase>
{
};

TEST_P(LoadListTest, AsksBeforeReplacingANonEmptyList)
{
    const LoadCase& row = GetParam();
    QTemporaryDir folder;
    const QString file = folder.filePath("numbers.txt");
    // The file holds three CRLF lines, including the invalid "abc"; loading copies them into the
    // list with LF endings and no final break, without checking them.
    testfiles::write(file, "111\r\nabc\r\n222\r\n");
    setList(row.before);
    for (Prompter::Answer answer : row.answers)
        prompter.queue(answer);

    form.loadMultyFaxList(file);

    EXPECT_EQ(listText(), row.after);
    // A non-empty list triggers the SMultyFaxMessage3 question once, where No keeps "9" and Yes
    // replaces it; an empty list is filled without asking.
    EXPECT_EQ(int(prompter.shown().size()), row.questions);
    if (row.questions > 0) {
        EXPECT_EQ(prompter.texts().first(), LangConst("SMultyFaxMessage3"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Loads, LoadListTest,
    ::testing::Values(LoadCase{"EmptyListIsFilledWithoutQuestion", "", {}, "111\nabc\n222", 0},
                      LoadCase{"YesReplaces", "9", {Prompter::Answer::Yes}, "111\nabc\n222", 1},
                      LoadCase{"NoKeeps", "9", {Prompter::Answer::No}, "9", 1}),
    [](const ::testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

TEST_F(AddParamFormTest, ListFilesInUtf8OrWindows1251AreRead)
{
    QTemporaryDir folder;
    const QString utf8 = folder.filePath("utf8.txt");
    const QString cp1251 = folder.filePath("cp1251.txt");
    testfiles::write(utf8, QStringLiteral("111 (Первый)\n222").toUtf8());
    testfiles::write(cp1251,
                     MessageCharset::encodeWindows1251(QStringLiteral("333 (Второй)\r\n444\r\n")));

    form.loadMultyFaxList(utf8);
    EXPECT_EQ(listText(), "111 (Первый)\n222");
    // The first load found an empty list, but the second finds text already there and asks, so a
    // Yes is queued first.
    prompter.queue(Prompter::Answer::Yes);
    form.loadMultyFaxList(cp1251);
    EXPECT_EQ(listText(), "333 (Второй)\n444");
}

TEST_F(AddParamFormTest, UnreadableFileIsAnErrorAndLeavesTheList)
{
    setList("9");
    // An unreadable path gives one error message naming the path and leaves the list untouched.
    form.loadMultyFaxList("/nonexistent/numbers.txt");
    EXPECT_EQ(listText(), "9");
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown().front().icon, Prompter::Icon::Error);
    EXPECT_TRUE(prompter.texts().first().contains("/nonexistent/numbers.txt"));
}

} // namespace

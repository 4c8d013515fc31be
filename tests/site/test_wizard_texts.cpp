// The numbered texts and their loader.

#include "site/wizard/numbered_texts.h"
#include "tests/site/test_wizard_fixture.h"

#include "store/session.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

using namespace site::wizard;

namespace sitetest {
namespace {

// Walks every number a reference can hold, so a text added or lost changes the count of 51. Single
// entries are then checked for exact wording, blanks and line breaks.
TEST(NumberedTexts, HoldTheTableWithItsLineBreaks)
{
    int count = 0;
    for (int n = 0; n <= 32767; ++n)
        count += LoadResString(n).has_value();
    EXPECT_EQ(count, 51);
    EXPECT_EQ(LoadResString(103), QStringLiteral("< Back"));
    EXPECT_EQ(LoadResString(1002), QStringLiteral("    "));
    EXPECT_EQ(LoadResString(30001), QStringLiteral("You must ... before you can continue."));
    // The line breaks are not uniform: text 1001 has bare line feeds, while 6001 has carriage
    // return and line feed pairs. Both must come through unchanged.
    EXPECT_TRUE(LoadResString(1001)->contains(QStringLiteral("pages. \n\nYou can press")));
    EXPECT_FALSE(LoadResString(1001)->contains(u'\r'));
    EXPECT_TRUE(LoadResString(6001)->contains(QStringLiteral("information.\r\n\r\nTo build")));
    EXPECT_EQ(LoadResString(2002),
              QStringLiteral("Select whether you want to build standalone Internet site or a "
                             "subsite within a larger \"parent\" site."));
    EXPECT_FALSE(LoadResString(11).has_value());
}

// The limit is that of a signed 16-bit number: 32767 is taken and 32768 is not. A blank, a sign, a
// point or an empty string makes the text no reference at all, while leading zeros are allowed, so
// "0010" gives 10.
TEST(NumberedTexts, OnlyPlainDigitsWithinSixteenBitsAreReferences)
{
    const std::pair<const char *, std::optional<int>> cases[] = {
        {"2003", 2003},        {"32767", 32767},      {"32768", std::nullopt}, {"40000", std::nullopt},
        {"", std::nullopt},    {" 10", std::nullopt}, {"-10", std::nullopt},   {"1.0", std::nullopt},
        {"Tag", std::nullopt}, {"0010", 10},
    };
    for (const auto &[text, number] : cases)
        EXPECT_EQ(ResourceReference(QLatin1String(text)), number) << text;
}

// Builds one control for each way a number can be handled, then loads the captions once and looks
// at all of them. The window's own Tag becomes its title.
TEST(NumberedTexts, ALoadedWindowTakesItsTextsAndKeepsWhatNamesNone)
{
    QWidget window;
    window.setProperty("Tag", QStringLiteral("10"));
    auto *named = new QPushButton(QStringLiteral("designed"), &window);
    named->setProperty("Tag", QStringLiteral("2015"));
    // 11 is a well-formed reference with no text behind it, and 40000 below is no reference at
    // all. Both controls keep the text they were designed with.
    auto *missing = new QPushButton(QStringLiteral("kept"), &window);
    missing->setProperty("Tag", QStringLiteral("11"));
    auto *tooBig = new QLabel(QStringLiteral("kept too"), &window);
    tooBig->setProperty("Tag", QStringLiteral("40000"));
    // A tool tip is looked up by its own content, apart from the Tag. This button has no Tag, so
    // its text stays and only the tip changes.
    auto *tipOnly = new QPushButton(QStringLiteral("Select Picture..."), &window);
    tipOnly->setToolTip(QStringLiteral("2006"));
    auto *frame = new QGroupBox(QStringLiteral("frame"), &window);
    frame->setProperty("Tag", QStringLiteral("2036"));
    // A line edit counts as a control with text: what was typed is replaced by text 2019.
    auto *box = new QLineEdit(QStringLiteral("typed"), &window);
    box->setProperty("Tag", QStringLiteral("2019"));
    // A plain frame has no text to set, and even its tool tip is left as the digits, although 2019
    // is a known number.
    auto *line = new QFrame(&window);
    line->setFrameShape(QFrame::HLine);
    line->setProperty("Tag", QStringLiteral("2019"));
    line->setToolTip(QStringLiteral("2019"));

    ApplyResourceCaptions(&window);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Wizard Template"));
    EXPECT_EQ(named->text(), QStringLiteral("View Sample"));
    EXPECT_EQ(missing->text(), QStringLiteral("kept"));
    EXPECT_EQ(tooBig->text(), QStringLiteral("kept too"));
    EXPECT_EQ(tipOnly->text(), QStringLiteral("Select Picture..."));
    EXPECT_EQ(tipOnly->toolTip(), QStringLiteral("The name of the parent site's home page:"));
    EXPECT_EQ(frame->title(), QStringLiteral("Whom and What to Show:"));
    EXPECT_EQ(box->text(), QStringLiteral("Example:"));
    EXPECT_EQ(line->toolTip(), QStringLiteral("2019"));
}

using WizardTextsTest = WizardTest;

TEST_F(WizardTextsTest, EveryControlOfTheWizardThatNamesATextShowsIt)
{
    // There is no WHERE, so every tree head row now names John Elm, whom SetUp added as person 1.
    store::session().cnnFamilyFile->execute(
        QStringLiteral("UPDATE TreeHeads SET TreeHeadId = 1, TreeHeadName = 'Elm, John'"));
    editSetup(QStringLiteral("Default"), [&](frmSiteWizard &w) {
        int named = 0;
        // The search is recursive, so it reaches the controls of all the steps and not just the
        // step on view.
        for (QWidget *control : w.findChildren<QWidget *>()) {
            // A control without a Tag gives an empty string, which is no reference, and is passed
            // over.
            const std::optional<int> number = ResourceReference(control->property("Tag").toString());
            if (!number)
                continue;
            ++named;
            const QString expected = *LoadResString(*number);
            // The base class covers push buttons, radio buttons and check boxes alike. A numbered
            // control that is neither button, label nor group box ends in the failure branch,
            // since nothing here could check its text.
            if (auto *button = qobject_cast<QAbstractButton *>(control))
                EXPECT_EQ(button->text(), expected) << button->objectName().toStdString();
            else if (auto *label = qobject_cast<QLabel *>(control))
                EXPECT_EQ(label->text(), expected) << label->objectName().toStdString();
            else if (auto *group = qobject_cast<QGroupBox *>(control))
                EXPECT_EQ(group->title(), expected) << group->objectName().toStdString();
            else
                ADD_FAILURE() << "a number on " << control->objectName().toStdString();
        }
        // Keeps the loop from passing without having checked anything, and notices a control that
        // loses its number.
        EXPECT_EQ(named, 34);
        EXPECT_EQ(control<QPushButton>(&w, "cmdNav_3")->text(), QStringLiteral("< Back"));
        // This button takes only its tip from the table; its text is the designed one.
        EXPECT_EQ(control<QPushButton>(&w, "cmdSelectPic")->toolTip(),
                  QStringLiteral("The name of the parent site's home page:"));
        EXPECT_EQ(control<QPushButton>(&w, "cmdSelectPic")->text(), QStringLiteral("Select Picture..."));
        EXPECT_EQ(control<QGroupBox>(&w, "fraStep_2")->title(), QStringLiteral("Step 2"));
        EXPECT_EQ(control<QGroupBox>(&w, "fraStep_0")->title(), QStringLiteral("Introduction"));
        // The wizard has to be left here, or the click on cmdEditRun in editSetup would not
        // return.
        click(&w, "cmdNav_1");
    });
}

} // namespace
} // namespace sitetest

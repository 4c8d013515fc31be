// The masked entry box driven by clicks and keys, headless.

#include "platform/forms/masked_edit.h"
#include "tests/support/line_edit.h"

#include <QTest>

#include <gtest/gtest.h>

using platform::forms::MaskedEdit;

namespace {

struct Fill {
    const char *mask;
    const char *text;
    int deleteAt; // -1: nothing deleted
    // Counted in display positions, separators included: "12" in "99-99" gives 3, as the dash
    // holds position 2. It is -1 when every place is filled.
    int firstUnfilled;
    // True when a filled place follows an unfilled one: "1500" less position 1 has a gap, less
    // position 3 it has none.
    bool gap;
};

TEST(MaskedEdit, FindsTheFirstUnfilledPlaceAndGaps)
{
    const Fill cases[] = {
        {"9999;_", "", -1, 0, false},     {"9999;_", "15", -1, 2, false},  {"9999;_", "1500", -1, -1, false},
        {"9999;_", "1500", 1, 1, true},   {"9999;_", "1500", 0, 0, true},  {"9999;_", "1500", 3, 3, false},
        {"999; ", "7", -1, 1, false},     {"99-99;_", "12", -1, 3, false}, {"99-99;_", "12-3", -1, 4, false},
        {"99-99;_", "12-34", 1, 1, true}, {"\\A99;_", "A1", -1, 2, false}, {">aa99;_", "xy12", 1, 1, true},
    };
    for (const Fill &c : cases) {
        SCOPED_TRACE(std::string(c.mask) + " with " + c.text + " less " + std::to_string(c.deleteAt));
        MaskedEdit box;
        box.setInputMask(QLatin1String(c.mask));
        box.setText(QLatin1String(c.text));
        if (c.deleteAt >= 0) {
            // Under a mask, Delete blanks the place and leaves the later characters where they
            // are, so "1500" becomes "1_00".
            box.setCursorPosition(c.deleteAt);
            QTest::keyClick(&box, Qt::Key_Delete);
        }
        EXPECT_EQ(box.firstUnfilled(), c.firstUnfilled) << box.displayText().toStdString();
        EXPECT_EQ(box.hasGap(), c.gap) << box.displayText().toStdString();
    }
}

TEST(MaskedEdit, ClicksAndKeysBehindTheFirstUnfilledPlaceStopThere)
{
    MaskedEdit box;
    box.setInputMask(QStringLiteral("9999;_"));
    box.resize(120, 24);
    box.show();
    box.setText(QStringLiteral("1"));
    // Only place 0 is filled, so a click at 3 must end at 1, and End and Right must not get past
    // it either.
    QTest::mouseClick(&box, Qt::LeftButton, {}, testsupport::pointAtCursorPosition(box, 3));
    EXPECT_EQ(box.cursorPosition(), 1);
    QTest::keyClick(&box, Qt::Key_End);
    EXPECT_EQ(box.cursorPosition(), 1);
    QTest::keyClick(&box, Qt::Key_Right);
    EXPECT_EQ(box.cursorPosition(), 1);
    QTest::keyClicks(&box, QStringLiteral("5"));
    EXPECT_EQ(box.displayText(), QStringLiteral("15__"));

    // In front of the first unfilled place a click stays where it falls, and
    // a selection is kept for typing over it.
    QTest::mouseClick(&box, Qt::LeftButton, {}, testsupport::pointAtCursorPosition(box, 1));
    EXPECT_EQ(box.cursorPosition(), 1);
    // A negative length selects backwards, from 3 to 0, which leaves the cursor at 0. The typed 7
    // replaces both digits.
    box.setSelection(3, -3);
    QTest::keyClicks(&box, QStringLiteral("7"));
    EXPECT_EQ(box.displayText(), QStringLiteral("7___"));
}

} // namespace

#pragma once

// Where to click a line edit so that its cursor lands at a position.

#include <QLineEdit>
#include <QPoint>

#include <gtest/gtest.h>

namespace testsupport {

// The middle of the stretch of the box whose clicks put the cursor at position.
inline QPoint pointAtCursorPosition(QLineEdit &box, int position)
{
    const int y = box.height() / 2;
    int first = -1;
    int last = -1;
    for (int x = 0; x < box.width(); ++x) {
        if (box.cursorPositionAt(QPoint(x, y)) != position)
            continue;
        if (first < 0)
            first = x;
        last = x;
    }
    EXPECT_GE(first, 0) << "no click reaches position " << position;
    return {(first + last) / 2, y};
}

} // namespace testsupport

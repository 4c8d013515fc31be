#pragma once

// The masked entry box: a line edit with an input mask whose places are
// filled in order. A click or a key that would put the cursor behind the
// first unfilled place puts it on that place, so typed characters never
// leave a gap before them.

#include <QLineEdit>

namespace platform::forms {

class MaskedEdit : public QLineEdit {
    Q_OBJECT

public:
    using QLineEdit::QLineEdit;

    // The first place of the mask that holds no character; -1 when all are
    // filled or there is no mask.
    int firstUnfilled() const;
    // A place holds no character while a later one does: what the box shows
    // is not the characters typed in order.
    bool hasGap() const;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Place {
        int position; // in the text shown
        bool filled;
    };
    QList<Place> places() const;
    void keepCursorInOrder();
};

} // namespace platform::forms

/*
 * Keeps the cursor of a masked line edit from passing the first unfilled place. The mask is parsed
 * afresh on each call and laid over the displayed text, index by index, which gives the places
 * that both queries scan. Mouse releases and key presses go to QLineEdit first, so the cursor is
 * checked where the event has left it.
 */
#include "platform/forms/masked_edit.h"

namespace platform::forms {

namespace {

bool isPlaceChar(QChar c)
{
    return QStringLiteral("AaNnXx90Dd#HhBb").contains(c);
}

struct Mask {
    QList<bool> places; // per character shown: a place the user fills
    QChar blank = QLatin1Char(' ');
};

// The places of a Qt input mask such as "9999;_" or "(999) 999".
Mask parse(const QString &inputMask)
{
    // "(999) 999" gives places at 1 to 3 and 6 to 8 with a space as blank; "9999;_" gives places 0
    // to 3 with '_' as blank.
    Mask mask;
    const int split = inputMask.lastIndexOf(QLatin1Char(';'));
    const QString body = split >= 0 ? inputMask.left(split) : inputMask;
    if (split >= 0 && split + 1 < inputMask.size())
        mask.blank = inputMask.at(split + 1);
    bool escaped = false;
    for (const QChar c : body) {
        if (escaped) {
            mask.places << false;
            escaped = false;
        } else if (c == QLatin1Char('\\')) {
            escaped = true;
        } else if (c == QLatin1Char('>') || c == QLatin1Char('<') || c == QLatin1Char('!')) {
            // These signs take no position in the shown text; an entry for them would shift every
            // later place.
            continue;
        } else {
            mask.places << isPlaceChar(c);
        }
    }
    return mask;
}

} // namespace

QList<MaskedEdit::Place> MaskedEdit::places() const
{
    const Mask mask = parse(inputMask());
    const QString shown = displayText();
    QList<Place> result;
    for (int i = 0; i < mask.places.size() && i < shown.size(); ++i) {
        if (mask.places[i])
            result.append({i, shown.at(i) != mask.blank});
    }
    return result;
}

int MaskedEdit::firstUnfilled() const
{
    for (const Place &place : places()) {
        if (!place.filled)
            return place.position;
    }
    return -1;
}

bool MaskedEdit::hasGap() const
{
    // With blank '_', "1_3" under the mask "999" has a gap, "12_" has none.
    bool seenUnfilled = false;
    for (const Place &place : places()) {
        if (place.filled && seenUnfilled)
            return true;
        seenUnfilled = seenUnfilled || !place.filled;
    }
    return false;
}

void MaskedEdit::mouseReleaseEvent(QMouseEvent *event)
{
    QLineEdit::mouseReleaseEvent(event);
    keepCursorInOrder();
}

void MaskedEdit::keyPressEvent(QKeyEvent *event)
{
    QLineEdit::keyPressEvent(event);
    keepCursorInOrder();
}

// A selection is left alone: typing over it replaces what it covers.
void MaskedEdit::keepCursorInOrder()
{
    if (hasSelectedText())
        return;
    const int first = firstUnfilled();
    if (first >= 0 && cursorPosition() > first)
        setCursorPosition(first);
}

} // namespace platform::forms

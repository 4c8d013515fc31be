/*
 * Searches, sorts and picks people in the session's name index, whose current row is the
 * selection. Typing, Find, Next and Previous move that one cursor, after savePosition() has noted
 * where it stood, so that returnToSavedPosition() can undo a search that fails. The index reports
 * its moves to moveComplete(), which puts the name into the text box; flags tell typing, finding,
 * sorting and text set by the code apart, so that box and cursor do not drive each other in
 * circles. PickPerson() shows frmPeople modally and reads the choice from two variables of the
 * store.
 */
#include "dialogs/frmPeople.h"

#include "ui_frmPeople.h"

#include "platform/forms/hourglass.h"
#include "platform/forms/recordset_model.h"
#include "platform/forms/registry.h"
#include "platform/forms/ui.h"
#include "store/name_index.h"

#include <QHeaderView>
#include <QShowEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

namespace dialogs {

using platform::ado::Direction;
using store::FullNameCriterion;
using store::NamePattern;

NameIndexWindow::NameIndexWindow(QWidget *parent) : QDialog(parent) {}

// The index belongs to the session and would go on calling a destroyed window at its next move.
// Only a window that attachIndex() has registered needs to be taken off.
NameIndexWindow::~NameIndexWindow()
{
    if (m_listening)
        store::session().rstIndex->removeListener(this);
}

// The grid, the name box and the three search buttons have to point to the widgets of the form
// before this is called.
void NameIndexWindow::attachIndex()
{
    // Of its designed size where the screen has room for it; a smaller
    // screen gives the grid less room, the buttons keep theirs.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    store::session().rstIndex->addListener(this);
    m_listening = true;
    dtgNames->setRecordset(store::session().rstIndex);
    // Dates show whole: a grid too narrow for them and the names scrolls.
    dtgNames->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    dtgNames->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    dtgNames->setSelectionBehavior(QAbstractItemView::SelectRows);
    dtgNames->setSelectionMode(QAbstractItemView::SingleSelection);
    dtgNames->setWordWrap(false);
    dtgNames->verticalHeader()->setVisible(false);
    connect(txtName, &QLineEdit::textChanged, this, [this] { txtName_Change(); });
    connect(cmdFind, &QPushButton::clicked, this, [this] { cmdFind_Click(); });
    connect(cmdNext, &QPushButton::clicked, this, [this] { cmdNext_Click(); });
    connect(cmdPrevious, &QPushButton::clicked, this, [this] { cmdPrevious_Click(); });
}

// Fields are given by their position in the index. A column of Width::Share sets neither fitValues
// nor stretch and relies on its widthShare, as Person ID does with 0.1.
void NameIndexWindow::setColumns(std::initializer_list<ShownColumn> shown, std::initializer_list<int> hidden)
{
    platform::forms::RecordsetTableModel &columns = *dtgNames->tableModel();
    for (const ShownColumn &s : shown) {
        platform::forms::GridColumn column;
        column.caption = QLatin1String(s.caption);
        column.widthShare = s.share;
        column.fitValues = s.width == Width::Values;
        column.stretch = s.width == Width::Rest;
        columns.setColumn(s.field, column);
    }
    for (int i : hidden) {
        platform::forms::GridColumn column;
        column.hidden = true;
        columns.setColumn(i, column);
    }
    dtgNames->applyColumns();
}

void NameIndexWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Each showing starts at the first column, where the rows are told
    // apart; the row in view stays the index's current one. A window put
    // back from the task bar stays as the user left it.
    if (!event->spontaneous())
        dtgNames->horizontalScrollBar()->setValue(dtgNames->horizontalScrollBar()->minimum());
}

// The old bookmark goes first, so that an index without a current row does not leave one from an
// earlier search to return to.
void NameIndexWindow::savePosition()
{
    vntSavedBookmark.reset();
    if (store::session().rstIndex->isOpen() && !store::session().rstIndex->bof() &&
        !store::session().rstIndex->eof())
        vntSavedBookmark = store::session().rstIndex->bookmark();
}

// With nothing saved the first row is the fallback; the count keeps an empty index from being
// moved.
void NameIndexWindow::returnToSavedPosition()
{
    if (vntSavedBookmark)
        store::session().rstIndex->setBookmark(*vntSavedBookmark);
    else if (store::session().rstIndex->recordCount() > 0)
        store::session().rstIndex->moveFirst();
}

void NameIndexWindow::moveComplete(platform::ado::Recordset &rst, platform::ado::MoveReason, bool)
{
    if (!rst.isOpen() || rst.bof() || rst.eof())
        return;
    // A move made by typing must not replace the text being typed, and loading or sorting passes
    // over rows nobody chose.
    if (blnNowTyping || store::blnLoadingIndex || blnSorting)
        return;
    // Without this flag setting the text would start txtName_Change(), which would search for the
    // name and could land on another person with the same name.
    blnSettingText = true;
    txtName->setText(rst.value(QStringLiteral("FullName")).toString());
    blnSettingText = false;
}

void NameIndexWindow::reset(platform::ado::Recordset &rst)
{
    // An index opened anew (another family file) or closed holds none of
    // the names the box may still show.
    if (rst.isOpen() && !store::blnLoadingIndex)
        return;
    blnSettingText = true;
    txtName->clear();
    blnSettingText = false;
    blnNowTyping = false;
}

void NameIndexWindow::txtName_Change()
{
    if (store::blnLoadingIndex || blnFinding || blnSettingText || !store::session().rstIndex->isOpen())
        return;
    savePosition();
    // Keeps moveComplete() from writing the names of the rows visited below into the box.
    blnNowTyping = true;
    QString text = txtName->text();
    // Only the part before the first apostrophe is searched for: O'Brien is looked up as O.
    const qsizetype apostrophe = text.indexOf(QLatin1Char('\''));
    if (apostrophe >= 0)
        text.truncate(apostrophe);
    if (text.isEmpty()) {
        store::session().rstIndex->moveFirst();
        return;
    }
    store::session().rstIndex->moveFirst();
    // Two tries, with the text as DoubleFirstBlank() returns it and then as typed. Each starts at
    // the first row, because find() goes on from the current one.
    bool found = store::session().rstIndex->find(
        FullNameCriterion(NamePattern::StartsWith, store::DoubleFirstBlank(text)));
    if (!found) {
        store::session().rstIndex->moveFirst();
        found = store::session().rstIndex->find(FullNameCriterion(NamePattern::StartsWith, text));
    }
    // This has to come before blnNowTyping is cleared, or the name of the row returned to would
    // replace the typed text.
    if (!found)
        returnToSavedPosition();
    blnNowTyping = false;
}

void NameIndexWindow::cmdFind_Click()
{
    const QString answer = platform::ui().inputBox(QStringLiteral("Type a name or a part of it"),
                                                   QStringLiteral("Find Name"), strFindText);
    // An empty answer ends the command and keeps the text of the last search for Next and
    // Previous.
    if (answer.isEmpty())
        return;
    strFindText = answer;
    savePosition();
    // The name put into the box below would otherwise start a search of its own through
    // txtName_Change() and could move the cursor off the match.
    blnFinding = true;
    store::session().rstIndex->moveFirst();
    bool found = store::session().rstIndex->find(
        FullNameCriterion(NamePattern::StartsWith, store::DoubleFirstBlank(strFindText)));
    if (!found) {
        store::session().rstIndex->moveFirst();
        // The second try also takes names with the text further in. For Ann, a name that starts
        // with Ann wins over an earlier row Lee Ann.
        found = store::session().rstIndex->find(FullNameCriterion(NamePattern::Contains, strFindText));
    }
    if (!found) {
        platform::MsgBox(QStringLiteral("Sorry, couldn't find a match"), platform::mb::OKOnly,
                         QStringLiteral("No Match"));
        returnToSavedPosition();
        cmdPrevious->setEnabled(false);
        cmdNext->setEnabled(false);
        platform::ui().beep();
    } else {
        txtName->setText(store::session().rstIndex->value(QStringLiteral("FullName")).toString());
        // Previous has to wait until Next has moved on from this first match.
        cmdPrevious->setEnabled(false);
        cmdNext->setEnabled(true);
    }
    blnFinding = false;
    focusAfterSearch()->setFocus();
}

// Next and Previous: a name that starts with the text wins over a nearer
// one that only contains it.
bool NameIndexWindow::searchNext(Direction direction)
{
    // The 1 passed to find() skips the current row, which is usually the last match and would be
    // found again. Both tries have to start from the same row, so the position is restored between
    // them; when the second fails too, restoring it is left to the caller.
    savePosition();
    if (store::session().rstIndex->find(
            FullNameCriterion(NamePattern::StartsWith, store::DoubleFirstBlank(strFindText)), 1, direction))
        return true;
    returnToSavedPosition();
    return store::session().rstIndex->find(FullNameCriterion(NamePattern::Contains, strFindText), 1,
                                           direction);
}

void NameIndexWindow::cmdNext_Click()
{
    if (searchNext(Direction::Forward)) {
        // Having moved forward, there is a match behind to go back to.
        cmdPrevious->setEnabled(true);
    } else {
        platform::MsgBox(QStringLiteral("Sorry, couldn't find next match"), platform::mb::OKOnly,
                         QStringLiteral("No Next Match"));
        // Goes back to the row saved by searchNext(), so a failed search does not lose the
        // selection.
        returnToSavedPosition();
        platform::ui().beep();
        cmdNext->setEnabled(false);
    }
    focusAfterSearch()->setFocus();
}

void NameIndexWindow::cmdPrevious_Click()
{
    // The mirror of cmdNext_Click(): a success makes Next available again, a failure switches off
    // this direction only.
    if (searchNext(Direction::Backward)) {
        cmdNext->setEnabled(true);
    } else {
        platform::MsgBox(QStringLiteral("Sorry, couldn't find previous match"), platform::mb::OKOnly,
                         QStringLiteral("No Previous Match"));
        returnToSavedPosition();
        platform::ui().beep();
        cmdPrevious->setEnabled(false);
    }
    focusAfterSearch()->setFocus();
}

frmPeople::frmPeople(QWidget *parent) : NameIndexWindow(parent), ui(std::make_unique<Ui::frmPeople>())
{
    ui->setupUi(this);
    cmdOK = ui->cmdOK;
    cmdCancel = ui->cmdCancel;
    // setColumns() works on the grid's table model, so the index window is set up before it.
    setUpIndexWindow(*ui);
    setColumns({{0, "Person ID", Width::Share, 0.1},
                {1, "Name", Width::Rest},
                {2, "Birth Date", Width::Values},
                {3, "Death Date", Width::Values}},
               {4, 5});

    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(dtgNames, &platform::forms::DataGrid::dblClick, this, [this] { cmdOK_Click(); });
    connect(dtgNames, &platform::forms::DataGrid::headClick, this,
            [this](int col) { dtgNames_HeadClick(col); });
    blnNowTyping = false;
}

frmPeople::~frmPeople() = default;

QWidget *frmPeople::focusAfterSearch() const
{
    return cmdOK;
}

// Without a current row OK leaves an empty name and the id -1, the same result as Cancel.
void frmPeople::cmdOK_Click()
{
    if (store::session().rstIndex->isOpen() && !store::session().rstIndex->bof() &&
        !store::session().rstIndex->eof()) {
        store::strSelIndiName = store::session().rstIndex->value(QStringLiteral("FullName")).toString();
        store::lngSelIndiId = store::session().rstIndex->value(QStringLiteral("Id")).toInt();
    } else {
        store::strSelIndiName.clear();
        store::lngSelIndiId = -1;
    }
    // The window is only hidden, so the name box has the focus at its next showing.
    txtName->setFocus();
    hide();
}

// The store still holds the choice of an earlier showing; left there, PickPerson() would return
// that person after a Cancel.
void frmPeople::cmdCancel_Click()
{
    store::strSelIndiName.clear();
    store::lngSelIndiId = -1;
    hide();
}

void frmPeople::reject()
{
    cmdCancel_Click();
}

void frmPeople::dtgNames_HeadClick(int colIndex)
{
    if (!store::session().rstIndex->isOpen() || colIndex < 0 ||
        colIndex >= store::session().rstIndex->fieldCount())
        return;
    {
        platform::forms::WindowHourglass hourglass(this);
        // Set before the cursor is touched and cleared after it is back, so the name box does not
        // follow the moves of the sort.
        blnSorting = true;
        savePosition();
        const QString field = store::session().rstIndex->fieldName(colIndex);
        const QString sort = store::session().rstIndex->sort();
        // A first click on a column sorts it ascending, a second turns "FullName ASC" into
        // "FullName DESC", a third turns it back.
        if (sort.contains(field) && sort.contains(QLatin1String("ASC")))
            store::session().rstIndex->setSort(field + QStringLiteral(" DESC"));
        else
            store::session().rstIndex->setSort(field + QStringLiteral(" ASC"));
        // The bookmark belongs to the person, not to the place in the list, so the same person
        // stays selected in the new order.
        returnToSavedPosition();
        blnSorting = false;
    }
    dtgNames->viewport()->update();
}

// When the index is closed and cannot be opened, the picker is not shown and a default
// PickedPerson comes back.
PickedPerson PickPerson(QWidget *owner, bool keepName)
{
    if (!store::session().rstIndex->isOpen() && !store::OpenNameIndex())
        return {};
    frmPeople &picker = platform::forms::Get<frmPeople>();
    if (!keepName) {
        // Emptying a filled box runs txtName_Change(), which goes to the first row and returns
        // with blnNowTyping still set. The flag is cleared here, or moveComplete() would no longer
        // fill the box.
        picker.txtName->setText(QString());
        picker.blnNowTyping = false;
    }
    platform::ui().showModal(&picker, owner);
    return {store::lngSelIndiId, store::strSelIndiName};
}

} // namespace dialogs

/*
 * Lists the saved queries and acts on the chosen one. The host's query recordset is the shared
 * state: a click makes the picked entry its current row, and Rename, Delete and the editor work on
 * that row. The name of the query to run travels through the host: Run sets it, Close empties it,
 * and when the editor or the new-query dialog returns, a name that is not empty closes this window
 * too. Form_Load sets m_host and fills the list, so it has to run before the handlers.
 */
#include "queries/frmQueries.h"
#include "ui_frmQueries.h"

#include "queries/album_host.h"
#include "queries/frmNewQuery.h"
#include "queries/frmQueryDef.h"
#include "queries/query_names.h"
#include "platform/forms/registry.h"
#include "platform/forms/ui.h"
#include "store/helpers.h"

#include <QKeyEvent>

namespace queries {

namespace {

const QString crlf = QStringLiteral("\r\n");

} // namespace

frmQueries::frmQueries(QWidget *parent) : QDialog(parent), m_form(std::make_unique<Ui::frmQueries>())
{
    m_form->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(size());

    connect(m_form->dblQueries, &platform::forms::DataList::click, this, &frmQueries::dblQueries_Click);
    connect(m_form->dblQueries, &platform::forms::DataList::dblClick, this, &frmQueries::dblQueries_DblClick);
    connect(m_form->cmdRun, &QPushButton::clicked, this, &frmQueries::cmdRun_Click);
    connect(m_form->cmdEdit, &QPushButton::clicked, this, &frmQueries::cmdEdit_Click);
    connect(m_form->cmdRename, &QPushButton::clicked, this, &frmQueries::cmdRename_Click);
    connect(m_form->cmdDelete, &QPushButton::clicked, this, &frmQueries::cmdDelete_Click);
    connect(m_form->cmdNew, &QPushButton::clicked, this, &frmQueries::cmdNew_Click);
    connect(m_form->cmdClose, &QPushButton::clicked, this, &frmQueries::cmdClose_Click);
}

frmQueries::~frmQueries() = default;

void frmQueries::Form_Load(AlbumHost &host)
{
    m_host = &host;
    m_form->lblTip->setText(
        QStringLiteral("A picture list query allows you to control the contents and the appearance of the "
                       "picture list.") +
        crlf + crlf +
        QStringLiteral("You can decide what columns to show in the list. You can also filter the list, i.e. "
                       "display only pictures satisfying some criteria. For example, you can list only those "
                       "pictures, which are taken before a given date and show a given person."));
    m_form->dblQueries->setRowSource(&host.PicListQueries(), QStringLiteral("QueryName"));
    m_form->dblQueries->setText(host.strQuery2Run());
    m_form->cmdEdit->setEnabled(true);
    m_form->cmdRename->setEnabled(true);
    EnableDelete();
}

void frmQueries::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Goes through the button so that Escape also empties the host's query name; QDialog's own
        // handling would only close the window.
        m_form->cmdClose->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmQueries::EnableDelete()
{
    // One query must always remain: with two rows Delete is enabled, with one it is not.
    m_form->cmdDelete->setEnabled(RowsOf(m_host->PicListQueries()) > 1);
}

// Brings the list's selection back to the recordset's current row after an operation that may have
// moved it. Without a current row there is no bookmark to select, and the selection stays as it
// is.
void frmQueries::SelectCurrentRow()
{
    platform::ado::Recordset &rst = m_host->PicListQueries();
    if (RowsOf(rst) == 0 || rst.bof() || rst.eof())
        return;
    m_form->dblQueries->selectBookmark(rst.bookmark());
}

void frmQueries::dblQueries_Click()
{
    // Edit, Rename and Delete read the recordset and not the list, so the picked entry has to
    // become the current row.
    m_form->dblQueries->makeSelectedCurrent();
}

void frmQueries::dblQueries_DblClick()
{
    dblQueries_Click();
    cmdRun_Click();
}

void frmQueries::cmdRun_Click()
{
    // The main window restores its pointer once it has run the query.
    setCursor(Qt::WaitCursor);
    // The host may have no window, so the pointer is tested first.
    if (QWidget *main = m_host->window())
        main->setCursor(Qt::WaitCursor);
    m_host->setQuery2Run(m_form->dblQueries->text());
    hide();
}

void frmQueries::cmdEdit_Click()
{
    unsetCursor();
    // The editor reads this flag while loading to decide whether Save starts enabled, so it is set
    // before the call.
    blnNewQuery = false;
    ShowQueryDef(*m_host, this);
    // The editor's Run leaves a name here and its Close leaves it empty; only after Run does this
    // window close as well.
    if (!m_host->strQuery2Run().isEmpty())
        hide();
}

void frmQueries::cmdRename_Click()
{
    platform::ado::Recordset &rst = m_host->PicListQueries();
    const QString answer = platform::ui().inputBox(QStringLiteral("Type the new name of the query"),
                                                   QStringLiteral("Renaming Query"),
                                                   rst.value(QStringLiteral("QueryName")).toString());
    // An empty answer ends the rename without a message, so a query cannot lose its name here.
    if (answer.isEmpty())
        return;
    if (QueryNameInUse(rst, answer)) {
        ReportDuplicateQueryName(answer);
        return;
    }
    try {
        rst.setValue(QStringLiteral("QueryName"), answer);
        rst.update();
    } catch (const platform::Error &e) {
        // The row keeps its stored name and stays current.
        rst.cancelUpdate();
        platform::MsgBox(e.description());
    }
    // Runs after success and failure alike, so the list shows the row that was worked on.
    SelectCurrentRow();
}

void frmQueries::cmdDelete_Click()
{
    platform::ado::Recordset &rst = m_host->PicListQueries();
    // Read before the deletion, while the row can still give its name for the question.
    const QString name = rst.value(QStringLiteral("QueryName")).toString();
    const platform::Answer answer = platform::MsgBox(
        QStringLiteral("You are about to delete query \"") + name + QStringLiteral("\".") + crlf + crlf +
            QStringLiteral("If you click Yes, you won't be able to undo this Delete operation.") + crlf +
            QStringLiteral("Are you sure you want to delete this query?"),
        platform::mb::YesNo + platform::mb::Critical + platform::mb::DefaultButton1,
        QStringLiteral("Confirm Query Delete"));
    if (answer != platform::Answer::Yes)
        return;
    try {
        rst.deleteCurrent();
    } catch (const platform::Error &e) {
        platform::MsgBox(e.description());
        return;
    }
    // The deleted row is still the current one, so the position moves off it. With A, B and C,
    // deleting B lands on C; deleting C reaches the end and goes round to A. Delete is disabled
    // for a single row, so a row is left for moveFirst to find.
    rst.moveNext();
    if (rst.eof())
        rst.moveFirst();
    store::Pause(0.1);
    SelectCurrentRow();
    // The last remaining query cannot be deleted, the same rule as in EnableDelete.
    if (RowsOf(rst) == 1)
        m_form->cmdDelete->setEnabled(false);
}

void frmQueries::cmdNew_Click()
{
    // The new-query dialog opens the editor itself, so the flag has to be set before that dialog
    // is shown.
    blnNewQuery = true;
    ShowNewQuery(*m_host, this);
    if (!m_host->strQuery2Run().isEmpty()) {
        hide();
        return;
    }
    // Back in the list with nothing to run: the flag is cleared so that it does not describe the
    // next edit, and the selection follows the current row, which adding or cancelling may have
    // moved.
    blnNewQuery = false;
    SelectCurrentRow();
    // A query saved in the editor can raise the count from one to two, which makes Delete
    // possible.
    if (RowsOf(m_host->PicListQueries()) > 1)
        m_form->cmdDelete->setEnabled(true);
}

void frmQueries::cmdClose_Click()
{
    m_host->setQuery2Run(QString());
    hide();
}

void ShowQueries(AlbumHost &host, QWidget *owner)
{
    // The query editor looks up blnNewQuery on the window held by the forms registry, so the list
    // has to be shown from there and stay loaded until it has closed.
    frmQueries &window = platform::forms::Get<frmQueries>();
    window.Form_Load(host);
    platform::ui().showModal(&window, owner);
    platform::forms::Unload<frmQueries>();
}

} // namespace queries

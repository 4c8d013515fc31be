/*
 * Asks for the name of a new query and prepares its row in the host's query recordset. OK checks
 * the name, AddNewRow starts a pending row and fills it, and the query editor opened next stores
 * or drops that row. The recordset is shared with the list window and the editor, and its current
 * row is what passes from one to the other. The host's query name carries the outcome back: Cancel
 * empties it, which leaves the list window open.
 */
#include "queries/frmNewQuery.h"
#include "ui_frmNewQuery.h"

#include "queries/album_host.h"
#include "queries/frmQueryDef.h"
#include "queries/query_names.h"
#include "platform/forms/hourglass.h"
#include "platform/forms/registry.h"
#include "platform/forms/ui.h"
#include "store/defaults.h"

#include <QKeyEvent>

#include <optional>

namespace queries {

frmNewQuery::frmNewQuery(QWidget *parent) : QDialog(parent), m_form(std::make_unique<Ui::frmNewQuery>())
{
    m_form->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(size());

    connect(m_form->chkClone, &QCheckBox::toggled, this, &frmNewQuery::chkClone_Click);
    connect(m_form->cmdOK, &QPushButton::clicked, this, &frmNewQuery::cmdOK_Click);
    connect(m_form->CancelButton, &QPushButton::clicked, this, &frmNewQuery::CancelButton_Click);
}

frmNewQuery::~frmNewQuery() = default;

void frmNewQuery::Form_Load(AlbumHost &host)
{
    m_host = &host;
    platform::ado::Recordset &rst = host.PicListQueries();
    m_form->dblQuerys->setRowSource(&rst, QStringLiteral("QueryName"));
    // A copy needs a source, so the clone box is enabled here only when there is at least one
    // query.
    if (RowsOf(rst) > 0) {
        // A bookmark exists only on a row, not before the first or after the last.
        if (!rst.bof() && !rst.eof())
            m_form->dblQuerys->selectBookmark(rst.bookmark());
        m_form->chkClone->setEnabled(true);
    }
}

void frmNewQuery::keyPressEvent(QKeyEvent *event)
{
    // QDialog would turn Escape into reject() and close the window, so the key is swallowed here.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier)
        return;
    QDialog::keyPressEvent(event);
}

void frmNewQuery::chkClone_Click()
{
    m_form->dblQuerys->setEnabled(m_form->chkClone->isChecked());
}

void frmNewQuery::cmdOK_Click()
{
    const QString name = m_form->txtQueryName->text();
    if (name.isEmpty()) {
        platform::MsgBox(QStringLiteral("Please provide a name for the new query"),
                         platform::mb::OKOnly + platform::mb::Critical, QStringLiteral("No Query Name"));
        return;
    }
    // Both name checks come before AddNewRow, so a refused name leaves no pending row behind.
    if (QueryNameInUse(m_host->PicListQueries(), name)) {
        ReportDuplicateQueryName(name);
        return;
    }
    if (!AddNewRow(name))
        return;
    // The editor works on the current row, which is the one AddNewRow has just added. The call
    // returns once the editor has closed, and this window then has nothing left to do.
    ShowQueryDef(*m_host, this);
    hide();
}

bool frmNewQuery::AddNewRow(const QString &name)
{
    platform::forms::WindowHourglass hourglass(this);
    platform::ado::Recordset &rst = m_host->PicListQueries();
    try {
        if (m_form->chkClone->isChecked()) {
            // The source's values are read before the new row becomes current.
            const auto source = rst.clone(platform::ado::LockType::ReadOnly);
            // The entry picked in the list is the source; without one it is the recordset's
            // current row.
            const std::optional<platform::ado::Bookmark> chosen = m_form->dblQuerys->selectedBookmark();
            if (chosen)
                source->setBookmark(*chosen);
            else if (!rst.bof() && !rst.eof())
                source->setBookmark(rst.bookmark());
            QList<platform::ado::Value> values;
            for (int i = 0; i < source->fieldCount(); ++i)
                values << source->field(i).value();
            rst.addNew();
            // Values were collected by position and are written by field name. This also copies
            // the source's QueryName, so the new name has to be set after the loop.
            for (int i = 0; i < source->fieldCount(); ++i)
                rst.field(source->fieldName(i)).setValue(values.at(i));
            rst.setValue(QStringLiteral("QueryName"), name);
        } else {
            rst.addNew();
            store::SetDefaultQueryFields(rst, name);
        }
    } catch (const platform::Error &e) {
        // Drops the half-filled row, so that a later update cannot store it.
        rst.cancelUpdate();
        platform::MsgBox(e.description());
        return false;
    }
    return true;
}

void frmNewQuery::CancelButton_Click()
{
    m_host->setQuery2Run(QString());
    hide();
}

void ShowNewQuery(AlbumHost &host, QWidget *owner)
{
    frmNewQuery &window = platform::forms::Get<frmNewQuery>();
    window.Form_Load(host);
    platform::ui().showModal(&window, owner);
    platform::forms::Unload<frmNewQuery>();
}

} // namespace queries

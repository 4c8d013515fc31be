/*
 * Edits the tree display settings of one grid row. ShowFor copies the row's cells into the
 * controls, works out which of them are enabled and runs the dialog modally; cmdOK_Click writes
 * the controls back into the same cells, while Cancel just hides. m_grid and m_row name the row
 * for the length of one ShowFor call and are cleared afterwards, so the handlers test them before
 * use.
 */
#include "site/wizard/frmI2IOptions.h"
#include "ui_frmI2IOptions.h"

#include "platform/forms/flexgrid.h"
#include "platform/forms/ui.h"

namespace site::wizard {

namespace {

void setList(QComboBox *combo, const QStringList &entries)
{
    combo->clear();
    combo->addItems(entries);
}

} // namespace

frmI2IOptions::frmI2IOptions(QWidget *parent) : QDialog(parent), m_form(std::make_unique<Ui::frmI2IOptions>())
{
    m_form->setupUi(this);
    Ui::frmI2IOptions &f = *m_form;
    setList(f.cboBefPlace, {QStringLiteral("in"), QStringLiteral("at")});
    setList(f.cboAftItem,
            {QStringLiteral("."), QStringLiteral(","), QStringLiteral(";"), QStringLiteral("\"")});
    for (QWidget *w : std::initializer_list<QWidget *>{f.lblBeforeItem, f.cboBefItem, f.lblBeforePlace,
                                                       f.cboBefPlace, f.lblAfterItem, f.cboAftItem})
        w->setEnabled(false);
    connect(f.chkShowInTree, &QCheckBox::toggled, this, [this] { chkShowInTree_Click(); });
    connect(f.cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(f.cmdCancel, &QPushButton::clicked, this, [this] { hide(); });
}

frmI2IOptions::~frmI2IOptions() = default;

void frmI2IOptions::ShowFor(platform::forms::FlexGrid &grid, QWidget *owner)
{
    Ui::frmI2IOptions &f = *m_form;
    m_grid = &grid;
    m_row = grid.row();
    const auto cell = [&](int col) { return grid.textMatrix(m_row, col); };
    {
        // The box's own handler runs once, below, for this item's kind.
        const QSignalBlocker blocker(f.chkShowInTree);
        f.chkShowInTree->setChecked(cell(3) == QLatin1String("Yes"));
    }
    const QString kind = cell(2);
    const QString label = cell(0);
    if (kind == QLatin1String("n")) {
        setList(f.cboBefItem, {QStringLiteral("\""), QStringLiteral("'")});
        f.cboBefItem->setEditText(cell(4));
        f.cboBefPlace->setEditText(QString());
    } else if (kind == QLatin1String("dp")) {
        // The suggestions come from the label: "Birth" gives "Birth:" and "b:". The cell's own
        // text then goes into the edit field, so wording the user typed earlier shows even when it
        // is not in the list.
        setList(f.cboBefItem, {label + u':', label.left(1).toLower() + u':'});
        f.cboBefItem->setEditText(cell(4));
        f.cboBefPlace->setEditText(cell(5));
    } else if (kind == QLatin1String("r")) {
        setList(f.cboBefItem, {label});
        f.cboBefItem->setEditText(cell(4));
        f.cboBefPlace->setEditText(QString());
    }
    f.cboAftItem->setEditText(cell(6));
    f.chkPrivate->setChecked(cell(7) == QLatin1String("P"));
    // Needs m_grid, m_row and the tick in place, as it works out from them what is enabled.
    EnableControls();
    platform::ui().showModal(this, owner);
    // The grid may go before this dialog does.
    m_grid = nullptr;
    m_row = -1;
}

void frmI2IOptions::EnableControls()
{
    Ui::frmI2IOptions &f = *m_form;
    const bool tree = f.chkShowInTree->isChecked();
    const bool dp = m_grid && m_row >= 0 && m_grid->textMatrix(m_row, 2) == QLatin1String("dp");
    for (QWidget *w :
         std::initializer_list<QWidget *>{f.lblBeforeItem, f.cboBefItem, f.lblAfterItem, f.cboAftItem})
        w->setEnabled(tree);
    // The word before the place applies to "dp" items alone, so both the tick and the kind must
    // hold.
    f.lblBeforePlace->setEnabled(tree && dp);
    f.cboBefPlace->setEnabled(tree && dp);
}

void frmI2IOptions::chkShowInTree_Click()
{
    EnableControls();
}

void frmI2IOptions::cmdOK_Click()
{
    Ui::frmI2IOptions &f = *m_form;
    // The row is checked against the grid's present size. The texts are written whether or not the
    // tick is set, so an item taken out of the tree keeps its wording for when it is shown again.
    if (m_grid && m_row >= 0 && m_row < m_grid->rows()) {
        m_grid->setTextMatrix(m_row, 3, f.chkShowInTree->isChecked() ? QStringLiteral("Yes") : QString());
        m_grid->setTextMatrix(m_row, 4, f.cboBefItem->currentText());
        m_grid->setTextMatrix(m_row, 5, f.cboBefPlace->currentText());
        m_grid->setTextMatrix(m_row, 6, f.cboAftItem->currentText());
        m_grid->setTextMatrix(m_row, 7, f.chkPrivate->isChecked() ? QStringLiteral("P") : QString());
    }
    hide();
}

} // namespace site::wizard

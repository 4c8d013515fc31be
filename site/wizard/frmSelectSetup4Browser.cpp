/*
 * Lets the user pick a setup and opens the index.html of its web page folder in the browser
 * window. The list works on a recordset lent by the caller: Form_Load opens it if it is closed and
 * highlights its current row, and a click or OK moves the current row to the highlighted one,
 * where the caller finds the choice afterwards. OK does not close the dialog, so another setup can
 * be picked until Cancel.
 */
#include "site/wizard/frmSelectSetup4Browser.h"
#include "ui_frmSelectSetup4Browser.h"

#include "platform/forms/recordset_model.h"
#include "platform/forms/registry.h"
#include "platform/forms/ui.h"
#include "site/wizard/frmWebBrowser.h"
#include "store/session.h"

#include <QFileInfo>

namespace site::wizard {

using namespace platform::ado;

frmSelectSetup4Browser::frmSelectSetup4Browser(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint),
      m_form(std::make_unique<Ui::frmSelectSetup4Browser>())
{
    m_form->setupUi(this);
    setFixedSize(size());
    // The list's own click also comes from the arrow keys, not only the mouse.
    connect(m_form->dblSetups, &platform::forms::DataList::click, this, [this] { dblSetups_Click(); });
    connect(m_form->cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(m_form->cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

frmSelectSetup4Browser::~frmSelectSetup4Browser() = default;

void frmSelectSetup4Browser::Form_Load(Recordset &rstWebSiteInfo)
{
    // Only the address is kept, and the click handlers use it later.
    m_rstWebSiteInfo = &rstWebSiteInfo;
    if (!rstWebSiteInfo.isOpen())
        rstWebSiteInfo.open(QStringLiteral("SELECT * FROM WebSiteInfo"), store::session().cnnFamilyFile,
                            CursorType::Static, LockType::Optimistic, Source::Text);
    m_form->dblSetups->setRowSource(&rstWebSiteInfo, QStringLiteral("SetupName"));
    // Without setups the list stays empty and OK is off, but the window can still be shown and
    // cancelled.
    if (rstWebSiteInfo.recordCount() == 0) {
        m_form->cmdOK->setEnabled(false);
        platform::MsgBox(
            QStringLiteral("No web site setup is currently defined. Without a setup, Kelvoran does "
                           "not not know where is "));
        return;
    }
    // A lent recordset may stand before the first or past the last row, where there is no bookmark
    // to highlight.
    if (rstWebSiteInfo.bof() || rstWebSiteInfo.eof())
        rstWebSiteInfo.moveFirst();
    m_form->dblSetups->selectBookmark(rstWebSiteInfo.bookmark());
    m_form->cmdOK->setEnabled(true);
}

void frmSelectSetup4Browser::dblSetups_Click()
{
    m_form->dblSetups->makeSelectedCurrent();
}

void frmSelectSetup4Browser::cmdOK_Click()
{
    // The row highlighted is the one answered for, however it got there.
    if (m_rstWebSiteInfo)
        m_form->dblSetups->makeSelectedCurrent();
    // Form_Load may not have run, or no row may be current; there is then no name to look up.
    if (!m_rstWebSiteInfo || m_rstWebSiteInfo->bof() || m_rstWebSiteInfo->eof())
        return;
    try {
        // The folder is read from the file by a query of its own, so pending edits or old rows in
        // the lent recordset do not matter.
        Recordset rst;
        rst.open(QStringLiteral("SELECT WebPageFolder FROM WebSiteInfo WHERE SetupName = ?"),
                 store::session().cnnFamilyFile, CursorType::Static, LockType::ReadOnly, Source::Text,
                 {m_rstWebSiteInfo->value(QStringLiteral("SetupName"))});
        // A setup that is no longer in the file gives an empty folder and ends in the same message
        // as a site not yet built.
        const QString folder = rst.eof() ? QString() : rst.value(QStringLiteral("WebPageFolder")).toString();
        rst.close();
        const QString index = folder + QStringLiteral("/index.html");
        // The test for an empty folder is needed: without it the path would be "/index.html", a
        // file in the root of the file system.
        if (folder.isEmpty() || !QFileInfo(index).isFile()) {
            platform::MsgBox(QStringLiteral("Your web pages are not yet created. ") +
                                 QStringLiteral(" To create them, use Web > Create Web Pages."),
                             platform::mb::Information);
            return;
        }
        ShowWebBrowser(QUrl::fromLocalFile(index), this, true);
    } catch (const platform::Error &e) {
        platform::MsgBox(e.description());
    }
}

void frmSelectSetup4Browser::cmdCancel_Click()
{
    reject();
}

void ShowSelectSetup4Browser(QWidget *owner, Recordset &rstWebSiteInfo)
{
    using namespace platform::forms;
    // A window left from an earlier call goes first, so this one starts fresh.
    Unload<frmSelectSetup4Browser>();
    frmSelectSetup4Browser &window = Get<frmSelectSetup4Browser>();
    // The list must be filled and its row highlighted before the modal showing begins.
    window.Form_Load(rstWebSiteInfo);
    platform::ui().showModal(&window, owner);
    // Unloading here ends the window's hold on the recordset before control returns to its owner.
    Unload<frmSelectSetup4Browser>();
}

} // namespace site::wizard

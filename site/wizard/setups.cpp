/*
 * Holds the recordsets and settings of the setup being edited, together with the rules for its
 * name and output folder. The tree and item recordsets are opened for one setup at a time, and
 * their changes are held as a batch until they are stored or DropPendingChanges discards them. The
 * name checks only answer a question; the matching Report functions show the message, so the
 * caller decides what happens next.
 */
#include "site/wizard/setups.h"

#include "platform/forms/ui.h"
#include "store/session.h"
#include "store/helpers.h"

#include <QDir>
#include <QFileInfo>
#include <QWidget>

#include <optional>

namespace site::wizard {

using platform::ado::CursorType;
using platform::ado::LockType;
using platform::ado::Recordset;
using platform::ado::Source;

// The pointers are const and the recordsets behind them are closed and opened again in place, so a
// holder of one of these pointers sees the rows of the latest opening.
const std::shared_ptr<Recordset> rstWebSiteInfo = std::make_shared<Recordset>();
const std::shared_ptr<Recordset> rstTreeHeads = std::make_shared<Recordset>();
const std::shared_ptr<Recordset> rstSelectedItems = std::make_shared<Recordset>();
QString strWizardMode;
QString strEmblemFile;
PersonPicker ShowPeople;

namespace {

const QString crlf = QStringLiteral("\r\n");

} // namespace

void CloseIfOpen(Recordset &rst)
{
    if (rst.isOpen())
        rst.close();
}

void OpenTreeHeads(const QString &setupName)
{
    // The same object serves one setup after another, so the rows of the previous one are closed
    // first.
    CloseIfOpen(*rstTreeHeads);
    // The name is bound as a parameter, so a quote in it, as in "O'Brien", cannot break the
    // statement. Ordering by rowid gives the rows a fixed order.
    rstTreeHeads->open(QStringLiteral("SELECT TreeHeadName, GenDisplayType, TreeHeadId, IconNo, SetupName, "
                                      "TreeNumber FROM TreeHeads WHERE SetupName = ? COLLATE KVTEXT "
                                      "ORDER BY rowid"),
                       store::session().cnnFamilyFile, CursorType::Static, LockType::BatchOptimistic,
                       Source::Text, {setupName});
}

void OpenSelectedItems(const QString &setupName)
{
    CloseIfOpen(*rstSelectedItems);
    rstSelectedItems->open(
        QStringLiteral("SELECT * FROM SelectedItems WHERE SetupName = ? COLLATE KVTEXT ORDER BY rowid"),
        store::session().cnnFamilyFile, CursorType::Static, LockType::BatchOptimistic, Source::Text,
        {setupName});
}

void DropPendingChanges()
{
    using platform::ado::EditMode;
    if (rstWebSiteInfo->isOpen() && rstWebSiteInfo->editMode() != EditMode::None)
        rstWebSiteInfo->cancelUpdate();
    for (Recordset *rst : {rstSelectedItems.get(), rstTreeHeads.get()}) {
        if (!rst->isOpen())
            continue;
        // The row being edited is given up first, then the changes already collected in the batch.
        // Closed recordsets are skipped, so this can be called at any stage of the editing.
        if (rst->editMode() != EditMode::None)
            rst->cancelUpdate();
        rst->cancelBatch();
    }
}

int RowsOf(const Recordset &rst)
{
    return rst.isOpen() ? rst.recordCount() : 0;
}

bool SetupNameInUse(const QString &name)
{
    return store::NameInUse(*rstWebSiteInfo, QStringLiteral("SetupName"), name);
}

void ReportDuplicateSetupName(const QString &name)
{
    platform::MsgBox(QStringLiteral("You have already a setup named \"") + name + QStringLiteral("\".") +
                         crlf + crlf + QStringLiteral("Please select another name."),
                     platform::mb::OKOnly + platform::mb::Critical, QStringLiteral("Duplicate setup name"));
}

bool SetupNameLeavesFolder(const QString &name)
{
    // The dots are looked for anywhere in the name, so "Smith..Jones" is refused as well as "..".
    return name.contains(u'/') || name.contains(u'\\') || name.contains(QLatin1String("..")) ||
           name.contains(QChar(0));
}

void ReportFolderSetupName(const QString &name)
{
    platform::MsgBox(QStringLiteral("The setup \"") + name +
                         QStringLiteral("\" would name a folder outside the web pages folder: a setup name "
                                        "cannot hold \"/\", \"\\\" or \"..\".") +
                         crlf + crlf + QStringLiteral("Please select another name."),
                     platform::mb::OKOnly + platform::mb::Critical, QStringLiteral("Invalid setup name"));
}

QString CloneFolder(const QString &sourceFolder, const QString &newName)
{
    // "fampages/.." is no folder named fampages.
    QString folder = QDir::cleanPath(sourceFolder);
    // cleanPath leaves the slash of a root in place, as in "C:/". The size test keeps "/" from
    // becoming empty.
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    const QFileInfo info(folder);
    // The shared folder takes the clone inside it: "C:/Web/fampages/" and "New" give
    // "C:/Web/fampages/New". Any other source gets the clone beside it, so "C:/Web/Smith" gives
    // "C:/Web/New".
    if (info.completeBaseName() == QLatin1String("fampages"))
        return folder + u'/' + newName;
    QString parent = info.path();
    // Directly below the root the parent is "/"; without this cut the result would be "//New"
    // instead of "/New".
    if (parent.endsWith(u'/'))
        parent.chop(1);
    return parent + u'/' + newName;
}

void StepAside(QWidget *window)
{
    if (!window)
        return;
    // A dialog's own hide ends its modal run, and a dialog hidden that way
    // ignores the next hide(): hide the window alone, and leave the next
    // hide() its full effect.
    window->QWidget::setVisible(false);
    // Must follow the call above, which sets this attribute. QDialog ignores a hide when the
    // attribute is set and the window is already hidden.
    window->setAttribute(Qt::WA_WState_ExplicitShowHide, false);
}

} // namespace site::wizard

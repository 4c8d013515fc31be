/*
 * Brings the tables of an older family file to the current layout, one function per version,
 * listed in order by DefaultUpgradeChain. The steps take no arguments: they work on the session's
 * shared connection and catalog. Each relies on the columns that earlier steps left, so they must
 * run in ascending order. Within a step, new columns are added first, then filled from the old
 * ones, and only then are the old ones deleted. Errors are not handled here but passed to the
 * caller.
 */
#include "store/upgrade.h"

#include "platform/ado/ado.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/prompts.h"
#include "store/blob.h"
#include "store/session.h"
#include "store/helpers.h"
#include "store/progress.h"
#include "store/columns.h"
#include "store/schema.h"

#include <QFileInfo>

namespace store {

namespace {

using platform::ado::ColumnDef;
using platform::ado::Connection;
using platform::ado::CursorType;
using platform::ado::DataType;
using platform::ado::IndexDef;
using platform::ado::LockType;
using platform::ado::Recordset;
using platform::ado::Source;
using platform::ado::TableRef;
using platform::ado::Value;
namespace mb = platform::mb;

using namespace store::columns;

const QString crlf = QStringLiteral("\r\n");
const QChar tab = QLatin1Char('\t');

TableRef table(const QString &name)
{
    return session().catFamilyFile.table(name);
}

// Case is ignored, as SQL ignores it in column names; a column spelled differently only in case
// must not be appended again.
bool hasColumn(const TableRef &tbl, const QString &name)
{
    for (const ColumnDef &column : tbl.columns()) {
        if (column.name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Takes a bare table name, not SQL. The lock decides whether rows can be changed: ReadOnly for a
// table that is only read, Optimistic where update() follows.
void openTable(Recordset &rst, const QString &name, LockType lock)
{
    rst.open(name, session().cnnFamilyFile, CursorType::Static, lock, Source::Table);
}

void openQuery(Recordset &rst, const QString &sql)
{
    rst.open(sql, session().cnnFamilyFile, CursorType::Static, LockType::Optimistic, Source::Text);
}

// The count must be above 0; both callers test that first. Working in double keeps done * 100 from
// overflowing an int. For 1 of 3 the value before the cap is 33.3.
int percentDone(int done, int count)
{
    return MinInt(double(done) * 100.0 / double(count), 100);
}

// Null, an empty text and the path of a folder all count as no file, so embedFile is called only
// for something that can be loaded.
bool fileExists(const Value &path)
{
    if (path.isNull())
        return false;
    const QString text = path.toString();
    if (text.isEmpty())
        return false;
    const QFileInfo file(text);
    return file.exists() && file.isFile();
}

// A file goes into its field in one piece, and its extension beside it.
void embedFile(const QString &path, Recordset &rst, const QString &bytesField, const QString &typeField)
{
    const QFileInfo file(path);
    LoadFileToBlob(path, rst.field(bytesField), static_cast<qint32>(file.size()));
    // The suffix is what follows the last dot, without the dot: "photo.old.jpg" gives "jpg". Both
    // fields are only set here; the caller has to call update() to write the row.
    rst.setValue(typeField, file.suffix());
}

// The copy is taken through a connection of its own: the shared one is
// inside the upgrade's transaction, and the copy has to be the file as it
// was before any step.
void copyFileAsItWas(const QString &copyPath)
{
    auto own = Connection::create();
    // The path being opened is used, not strOpenFamilyFilePath, because the file counts as open
    // only once its opening has succeeded, after the upgrade.
    own->open(session().strFamilyFilePath);
    try {
        own->backupTo(copyPath);
    } catch (...) {
        // The private connection is closed on failure too, and the error goes on, so that the
        // upgrade does not carry on as if there were a copy.
        own->close();
        throw;
    }
    own->close();
}

// The advice on the extension is needed because TimeStampedCopyPath puts the time where the
// extension was, so the copy does not end in ".kvx".
QString copyMessage(const QString &copyPath)
{
    return QStringLiteral("Your family file was created in an earlier version of Kelvoran. ") +
           QStringLiteral("Therefore Kelvoran will upgrade the file to its current version. ") +
           QStringLiteral("Before that, Kelvoran will create a backup family file, ") + crlf + crlf +
           copyPath + crlf + crlf + QStringLiteral("If, in the future, you will want to use this backup ") +
           QStringLiteral("file, you will have to change its extension to ") + QStringLiteral("\".kvx\".");
}

// Loads each picture file named in AlbumTOC into its row. The columns Picture and PicType must
// exist already, and PictureFilename must still be there. The progress window is left up for the
// caller to unload.
void embedPictureFiles()
{
    Recordset rst;
    openQuery(rst, QStringLiteral("SELECT PictureFilename, PicType, Picture FROM AlbumTOC"));
    const int count = rst.recordCount();
    // An empty album has no first row to move to and would make the percentage divide by zero.
    if (count > 0) {
        progress().setWhatsOn(QStringLiteral("Upgrading Family File"));
        progress().setBarVisible(true);
        progress().setNewsFlashVisible(false);
        progress().show(ProgressOwner::None);
        platform::DoEvents();
        int done = 0;
        for (rst.moveFirst(); !rst.eof(); rst.moveNext()) {
            const Value path = rst.value(QStringLiteral("PictureFilename"));
            // A row whose file is missing is passed over and keeps its new columns unset; the
            // upgrade goes on with the next picture.
            if (fileExists(path)) {
                embedFile(path.toString(), rst, QStringLiteral("Picture"), QStringLiteral("PicType"));
                rst.update();
            }
            progress().setValue(percentDone(++done, count));
        }
    }
    rst.close();
}

void embedEmblemFile()
{
    Recordset rstWebSiteInfo;
    openQuery(rstWebSiteInfo,
              QStringLiteral("SELECT EmblemFilename, EmblemFiletype, EmblemPicture FROM WebSiteInfo"));
    // Only the first row is handled, and the table must have one. Setups get names, and so can be
    // told apart, only in a later step.
    rstWebSiteInfo.moveFirst();
    const Value path = rstWebSiteInfo.value(QStringLiteral("EmblemFilename"));
    if (fileExists(path)) {
        embedFile(path.toString(), rstWebSiteInfo, QStringLiteral("EmblemPicture"),
                  QStringLiteral("EmblemFiletype"));
        rstWebSiteInfo.update();
    }
    rstWebSiteInfo.close();
}

// A row without a picture, or with one that cannot be read, gets sizes of 0
// and no thumbnail, never those of the row before it.
void measureStoredPicture(Recordset &rst)
{
    const Value picture = rst.value(QStringLiteral("Picture"));
    PictureMeasure measure;
    // A picture that cannot be decoded comes back with the same zeros as the fresh measure, so
    // both cases are stored alike.
    if (!picture.isNull() && !picture.toByteArray().isEmpty())
        measure = session().notices.displayPicture(picture.toByteArray(),
                                                   rst.value(QStringLiteral("PicType")).toString());
    rst.setValue(QStringLiteral("PicWidth"), measure.widthTwips);
    rst.setValue(QStringLiteral("PicHeight"), measure.heightTwips);
    // No thumbnail is stored as null rather than as empty bytes. The row is not written here; the
    // loop in UpgradeTo_2_2_9920 calls update().
    rst.setValue(QStringLiteral("Thumb"), measure.thumbnail.isEmpty() ? Value() : Value(measure.thumbnail));
}

void deleteIndexesBut(TableRef tbl, const QString &keep)
{
    // The list is taken once before the loop, and the names come from it, so deleting an index
    // does not disturb the walk.
    const QList<IndexDef> indexes = tbl.indexes();
    for (auto it = indexes.crbegin(); it != indexes.crend(); ++it) {
        if (it->name.compare(keep, Qt::CaseInsensitive) != 0)
            tbl.deleteIndex(it->name);
    }
}

// The display types numbered between 2.2.9900 and 2.2.9940.
Value displayTypeName(const Value &number)
{
    static const QStringList names = {QStringLiteral("Outline"), QStringLiteral("Descendant Tree"),
                                      QStringLiteral("Fanvine"), QStringLiteral("Ancestor Tree")};
    if (number.isNull())
        return {};
    bool ok = false;
    const int n = number.toInt(&ok);
    // The number is the position in the list: 1 gives "Descendant Tree". Null, text that is no
    // number, -1 and 4 all give a null value instead of a name.
    if (!ok || n < 0 || n >= names.size())
        return {};
    return names.at(n);
}

// Copies the tree of each setup from WebSiteInfo into a TreeHeads row of its own, turning the
// display type from a number into its name. It must run after CreateTreeHeadsTable and before the
// old columns are deleted.
void moveTreeHeads()
{
    Recordset setups;
    openTable(setups, QStringLiteral("WebSiteInfo"), LockType::ReadOnly);
    if (setups.recordCount() > 0) {
        setups.moveFirst();
        Recordset trees;
        openTable(trees, QStringLiteral("TreeHeads"), LockType::Optimistic);
        // The creator has just added a default tree, and the recordset opens on it. It is deleted
        // so that "Default" does not end up with two trees; without any setups it stays.
        trees.deleteCurrent();
        for (; !setups.eof(); setups.moveNext()) {
            trees.addNew();
            trees.setValue(QStringLiteral("SetupName"), setups.value(QStringLiteral("SetupName")));
            trees.setValue(QStringLiteral("TreeHeadId"), setups.value(QStringLiteral("AncestorId")));
            trees.setValue(QStringLiteral("TreeHeadName"), setups.value(QStringLiteral("AncestorName")));
            trees.setValue(QStringLiteral("IconNo"), 10);
            trees.setValue(QStringLiteral("GenDisplayType"),
                           displayTypeName(setups.value(QStringLiteral("GenDisplayType"))));
            trees.update();
        }
        trees.close();
    }
    setups.close();
}

} // namespace

// The time replaces the extension: "/fam/smith.kvx" at 14:05:09 gives "/fam/smith.14_05_09".
// Colons are replaced because Windows does not allow them in file names.
QString TimeStampedCopyPath(const QString &familyFilePath, const QTime &time)
{
    const QFileInfo file(familyFilePath);
    QString stamp = time.toString(QStringLiteral("HH:mm:ss"));
    stamp.replace(QLatin1Char(':'), QLatin1Char('_'));
    return file.path() + QLatin1Char('/') + file.completeBaseName() + QLatin1Char('.') + stamp;
}

// Inserts a "Yes" field after the third field. With | for TAB, "a|b|c|d" becomes "a|b|c|Yes|d":
// the first two fields are kept aside and the first TAB of the rest is widened. "a|b|c" has no TAB
// left after the second and comes back unchanged, as does text without a TAB. A second call would
// insert a second "Yes", so an item must pass through only once.
QString InsertShowInTree(const QString &itemValue)
{
    const qsizetype first = itemValue.indexOf(tab);
    const qsizetype second = first < 0 ? -1 : itemValue.indexOf(tab, first + 1);
    // Up to and including the second TAB; all of it when there is none.
    const qsizetype keep = second < 0 ? 0 : second + 1;
    QString rest = itemValue.mid(keep);
    const qsizetype at = rest.indexOf(tab);
    if (at >= 0)
        rest.replace(at, 1, tab + QStringLiteral("Yes") + tab);
    return itemValue.left(keep) + rest;
}

void UpgradeTo_2_1()
{
    session().catFamilyFile.setActiveConnection(session().cnnFamilyFile);
    TableRef setups = table(QStringLiteral("WebSiteInfo"));
    // This step tests for its columns before adding them, so a file that already has them is
    // accepted; their values are set below in either case.
    if (!hasColumn(setups, QStringLiteral("MaxTotalGens")))
        setups.appendColumn(allowEmpty(QStringLiteral("MaxTotalGens"), Long));
    if (!hasColumn(setups, QStringLiteral("HideLiving")))
        setups.appendColumn(allowEmpty(QStringLiteral("HideLiving"), Long));

    Recordset rst;
    openTable(rst, QStringLiteral("WebSiteInfo"), LockType::Optimistic);
    rst.moveFirst();
    rst.setValue(QStringLiteral("MaxTotalGens"), 99);
    rst.setValue(QStringLiteral("HideLiving"), 0);
    rst.update();
    rst.close();
}

void UpgradeTo_2_1_2()
{
    // The copy comes before this step's first change to a table. The message is shown first and
    // has to be answered, so the user knows the name of the copy before it is made.
    OncePerOpening(QStringLiteral("UpgradeTo_2_1_2 copy"), [] {
        const QString copyPath = TimeStampedCopyPath(session().strFamilyFilePath, QTime::currentTime());
        platform::MsgBox(copyMessage(copyPath), mb::OKOnly | mb::Information,
                         QStringLiteral("Upgrading Family File"));
        copyFileAsItWas(copyPath);
    });

    session().catFamilyFile.setActiveConnection(session().cnnFamilyFile);
    emit session().notices.releaseSplashFromTop();
    platform::ScreenHourglass hourglass;

    TableRef pictures = table(QStringLiteral("AlbumTOC"));
    pictures.appendColumn(allowEmpty(QStringLiteral("PicType"), Text));
    pictures.appendColumn(allowEmpty(QStringLiteral("Picture"), Binary));
    // This has to stand between the new columns and the deletion of PictureFilename: it writes to
    // the former and reads the paths from the latter. The emblem below follows the same order.
    embedPictureFiles();
    pictures.deleteColumn(QStringLiteral("PictureFilename"));

    TableRef setups = table(QStringLiteral("WebSiteInfo"));
    setups.appendColumn(allowEmpty(QStringLiteral("EmblemFiletype"), Text));
    setups.appendColumn(allowEmpty(QStringLiteral("EmblemPicture"), Binary));
    embedEmblemFile();
    setups.deleteColumn(QStringLiteral("EmblemFilename"));

    // Takes down the window that embedPictureFiles may have shown, after the emblem is done as
    // well.
    progress().unload();
}

void UpgradeTo_2_2()
{
    session().catFamilyFile.setActiveConnection(session().cnnFamilyFile);
    table(QStringLiteral("AlbumTOC")).appendColumn(plain(QStringLiteral("NamesLeft"), YesNo));
    // Existing pictures are given a definite value at once, as the column has just been added.
    session().cnnFamilyFile->execute(QStringLiteral("UPDATE AlbumTOC SET NamesLeft = 1"));
    // No value is set here; UpgradeTo_2_2_9900 turns a null into 0.
    table(QStringLiteral("WebSiteInfo")).appendColumn(allowEmpty(QStringLiteral("PersPages"), Long));

    Recordset rst;
    openQuery(rst, QStringLiteral("SELECT * FROM SelectedItems"));
    if (rst.recordCount() > 0) {
        for (rst.moveFirst(); !rst.eof(); rst.moveNext()) {
            const Value item = rst.value(QStringLiteral("ItemValue"));
            if (item.isNull())
                continue;
            const QString rewritten = InsertShowInTree(item.toString());
            // Items that InsertShowInTree leaves as they are need no write.
            if (rewritten == item.toString())
                continue;
            rst.setValue(QStringLiteral("ItemValue"), rewritten);
            rst.update();
        }
    }
    rst.close();
}

void UpgradeTo_2_2_9900()
{
    session().catFamilyFile.setActiveConnection(session().cnnFamilyFile);
    TableRef setups = table(QStringLiteral("WebSiteInfo"));
    setups.appendColumn(plain(QStringLiteral("SetupName"), Text));
    setups.appendColumn(plain(QStringLiteral("Pictures4ThisTreeOnly"), YesNo));

    // Carries the old yes/no display type across the deletion of its column, because the new
    // column has the same name but another type.
    bool outline = false;
    {
        Recordset rst;
        openTable(rst, QStringLiteral("WebSiteInfo"), LockType::Optimistic);
        rst.moveFirst();
        rst.setValue(QStringLiteral("SetupName"), QStringLiteral("Default"));
        rst.setValue(QStringLiteral("Pictures4ThisTreeOnly"), true);
        outline = rst.value(QStringLiteral("GenDisplayType")).toBool();
        if (rst.value(QStringLiteral("PersPages")).isNull())
            rst.setValue(QStringLiteral("PersPages"), 0);
        rst.update();
        rst.close();
    }
    setups.deleteColumn(QStringLiteral("GenDisplayType"));
    setups.appendColumn(plain(QStringLiteral("GenDisplayType"), Long));
    // Yes becomes 0 and no becomes 1, the positions of "Outline" and "Descendant Tree" in
    // displayTypeName, which reads these numbers in the last step.
    session().cnnFamilyFile->execute(QStringLiteral("UPDATE WebSiteInfo SET GenDisplayType = ") +
                                     QString::number(outline ? 0 : 1));

    // With "allow empty", as in a new file: an upgraded file ends in the
    // same layout as one made new.
    TableRef items = table(QStringLiteral("SelectedItems"));
    items.appendColumn(allowEmpty(QStringLiteral("SetupName"), Text));
    // The name has to match the one given to the setup above, since it is what ties the items to
    // it.
    session().cnnFamilyFile->execute(QStringLiteral("UPDATE SelectedItems SET SetupName = 'Default'"));
    items.appendIndex(IndexDef{QStringLiteral("SetupName"), QStringLiteral("SetupName"), false, false});
    // The old indexes go before the column, so that none still refers to ItemName when it is
    // deleted. The new index is kept by its name.
    deleteIndexesBut(items, QStringLiteral("SetupName"));
    items.deleteColumn(QStringLiteral("ItemName"));

    TableRef pictures = table(QStringLiteral("AlbumTOC"));
    pictures.appendColumn(allowEmpty(QStringLiteral("PicFilename"), Text));
    pictures.appendColumn(plain(QStringLiteral("Rectangle"), YesNo));
    session().cnnFamilyFile->execute(QStringLiteral("UPDATE AlbumTOC SET Rectangle = 0"));

    TableRef names = table(QStringLiteral("Pic2Person"));
    for (const QString &column : {QStringLiteral("Width"), QStringLiteral("Height")}) {
        names.appendColumn(plain(column, Text));
        names.setAllowZeroLength(column, true);
    }
}

void UpgradeTo_2_2_9910()
{
    // The table must not exist yet, so this step cannot be repeated on a file that already has it.
    CreatePicListQueriesTable(session().catFamilyFile);
}

void UpgradeTo_2_2_9920()
{
    TableRef pictures = table(QStringLiteral("AlbumTOC"));
    pictures.appendColumn(allowEmpty(QStringLiteral("Thumb"), Binary));
    pictures.appendColumn(allowEmpty(QStringLiteral("PicWidth"), Long));
    pictures.appendColumn(allowEmpty(QStringLiteral("PicHeight"), Long));

    // The picture list was closed with the connection; the main window runs
    // its query again once the file is open.
    Recordset rst;
    openTable(rst, QStringLiteral("AlbumTOC"), LockType::Optimistic);
    const int count = rst.recordCount();
    // Without pictures no window is shown and no notice is sent; the new columns are all that
    // changes.
    if (count > 0) {
        emit session().notices.unloadSplash();
        progress().setCaption(QStringLiteral("Creating Thumbnails"));
        progress().setWhatsOn(QStringLiteral("Creating thumbnails of your pictures"));
        emit session().notices.hideWelcome();
        progress().show(ProgressOwner::MainWindow);
        progress().refresh();
        platform::DoEvents();
        emit session().notices.thumbnailsOutdated();
        int done = 0;
        for (rst.moveFirst(); !rst.eof(); rst.moveNext()) {
            progress().setValue(percentDone(++done, count));
            // Lets the progress window repaint between pictures, since decoding and scaling keep
            // this thread busy.
            platform::DoEvents();
            measureStoredPicture(rst);
            rst.update();
        }
        progress().unload();
    }
    rst.close();
}

void UpgradeTo_2_2_9930()
{
    // Only the column is added; no import date is made up for the data already in the file.
    table(QStringLiteral("GenInfo")).appendColumn(allowEmpty(QStringLiteral("ImportDate"), DateTime));
}

void UpgradeTo_2_2_9940()
{
    CreateTreeHeadsTable(session().catFamilyFile);
    // The move has to come before the loop below deletes the three columns it reads, and it closes
    // its recordsets, so none is open on WebSiteInfo by then.
    moveTreeHeads();
    TableRef setups = table(QStringLiteral("WebSiteInfo"));
    for (const QString &column :
         {QStringLiteral("AncestorId"), QStringLiteral("AncestorName"), QStringLiteral("GenDisplayType")})
        setups.deleteColumn(column);
    // The table starts without rows, so it is made with its indexes at once, by the default
    // argument.
    CreateIndi2PageTable(session().catFamilyFile);
    table(QStringLiteral("AlbumTOC")).changeColumnType(QStringLiteral("PicDescr"), Memo);
}

// The order of the entries is part of the upgrade: 2.2.9940 reads SetupName and the numeric
// GenDisplayType, which exist only after 2.2.9900. A new step belongs at the end, with a higher
// version.
UpgradeChain DefaultUpgradeChain()
{
    return {
        {QStringLiteral("2.1"), UpgradeTo_2_1},           {QStringLiteral("2.1.2"), UpgradeTo_2_1_2},
        {QStringLiteral("2.2"), UpgradeTo_2_2},           {QStringLiteral("2.2.9900"), UpgradeTo_2_2_9900},
        {QStringLiteral("2.2.9910"), UpgradeTo_2_2_9910}, {QStringLiteral("2.2.9920"), UpgradeTo_2_2_9920},
        {QStringLiteral("2.2.9930"), UpgradeTo_2_2_9930}, {QStringLiteral("2.2.9940"), UpgradeTo_2_2_9940},
    };
}

} // namespace store

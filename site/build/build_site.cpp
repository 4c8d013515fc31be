#include "site/build/build_site.h"

#include "platform/ado/ado.h"
#include "platform/app/error.h"
#include "platform/app/program.h"
#include "platform/app/settings.h"
#include "platform/app/textfile.h"
#include "platform/ui/prompts.h"
#include "site/trees/desctree.h"
#include "site/trees/outline.h"
#include "site/trees/treelist.h"
#include "site/trees/work_tables.h"
#include "site/build/build_start.h"
#include "site/build/frames.h"
#include "site/build/picpages.h"
#include "site/trees/escape.h"
#include "site/trees/fanvine.h"
#include "site/trees/page_writer.h"
#include "site/trees/personal.h"
#include "site/trees/template_fill.h"
#include "store/blob.h"
#include "store/session.h"
#include "store/helpers.h"
#include "store/progress.h"
#include "store/schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <exception>
#include <memory>
#include <utility>

namespace site {

using platform::ado::CursorType;
using platform::ado::LockType;
using platform::ado::Recordset;
using platform::ado::Source;

namespace {

const QString BR2 = QStringLiteral("\r\n\r\n");

// A display the build can make: the stored GenDisplayType, the prefix of
// its page names, the progress text and the generator.
struct Display {
    const char *type;
    const char *prefix;
    const char *whatsOn; // nullptr: the generator sets its own
    int (*build)(BuildContext &, qint32);
};

int buildDescTree(BuildContext &ctx, qint32 head)
{
    return BuildDescTree(ctx, head, {});
}

const Display Displays[] = {
    {"Outline", "Outline", "Outline for: ", BuildOutlineTree},
    {"Descendant Tree", "DescTree", nullptr, buildDescTree},
    {"Fanvine", "CTree", "Fanvine for: ", WriteFanvineTree},
};

// Compared exactly: a type stored in other letter case builds nothing.
const Display *displayOf(const QString &type)
{
    for (const Display &display : Displays)
        if (type == QLatin1String(display.type))
            return &display;
    return nullptr;
}

QString describe(const std::exception &e)
{
    if (const auto *error = dynamic_cast<const platform::Error *>(&e))
        return error->description();
    return QString::fromLocal8Bit(e.what());
}

bool isDiskFull(const std::exception &e)
{
    const auto *error = dynamic_cast<const platform::Error *>(&e);
    return error && error->number() == platform::rterr::DiskFull;
}

// Runs one action of the build; what it throws is noted and the build
// goes on with the next. A full disk ends the build: every page after it
// would fail the same way.
template<typename Action> bool attempt(QStringList &failures, const QString &what, Action action)
{
    try {
        action();
        return true;
    } catch (const std::exception &e) {
        if (isDiskFull(e))
            throw;
        failures << what + QStringLiteral(": ") + describe(e);
    }
    return false;
}

// A folder name with a ".." step could land anywhere, and the build deletes
// the files it finds there.
bool acceptableFolder(const QString &folder)
{
    if (folder.trimmed().isEmpty())
        return false;
    const QStringList steps = QDir::fromNativeSeparators(folder).split(u'/');
    return !steps.contains(QStringLiteral(".."));
}

QFileInfoList topLevelFiles(const QString &folder)
{
    return QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

void makeWritable(const QString &path)
{
    QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner);
}

// Copies the folder's files (and its subfolders') into target, replacing
// files of the same name.
void copyFolder(const QString &source, const QString &target, QStringList &failures)
{
    if (!QFileInfo(source).isDir()) {
        failures << QStringLiteral("The graphics folder ") + source + QStringLiteral(" is missing");
        return;
    }
    QDirIterator it(source, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString from = it.next();
        const QString to = target + u'/' + QDir(source).relativeFilePath(from);
        QDir().mkpath(QFileInfo(to).path());
        if (QFileInfo::exists(to)) {
            makeWritable(to);
            QFile::remove(to);
        }
        if (!QFile::copy(from, to))
            failures << QStringLiteral("The file ") + from + QStringLiteral(" could not be copied to ") + to;
    }
}

ConfirmWindow &confirmWindow()
{
    static ConfirmWindow window;
    return window;
}

class Build {
public:
    Build(const QString &setupName, const BuildOptions &options) : m_setupName(setupName), m_options(options)
    {
    }

    BuildOutcome run();

private:
    bool writeSite();
    BuildOutcome finish();
    bool prepareFolder();
    void readSetup();
    void copyGraphics();
    bool buildTrees();
    void buildTree(const TreeRow &tree);
    void writeNameIndex(Recordset &rstSiteIndex);
    void writeIndexLines(Recordset &rstSiteIndex, platform::app::TextWriter *index);
    QString emblemFile();
    void end(BuildEnd how);

    QString m_setupName;
    const BuildOptions &m_options;
    BuildContext m_ctx;
    BuildOutcome m_out;
    FrameSetup m_frames;
    bool m_pictures4ThisTreeOnly = true;
    bool m_stopped = false;
};

BuildOutcome Build::run()
{
    store::Progress &progress = store::progress();
    progress.setWhatsOn(QStringLiteral("Initializing..."));
    ShowBuildProgress(QStringLiteral("Preparing the output folder..."));

    try {
        progress.setNewsFlash(QStringLiteral("Loading the pictures into memory..."));
        progress.refresh();
        readSetup();
    } catch (const std::exception &e) {
        platform::MsgBox(QStringLiteral("The setup ") + m_setupName + QStringLiteral(" cannot be read: ") +
                         describe(e));
        end(BuildEnd::Refused);
        return m_out;
    }
    if (!prepareFolder()) {
        end(BuildEnd::Refused);
        return m_out;
    }
    platform::app::RemoveUnfinishedFiles(m_ctx.strOutputFolder);

    try {
        if (!writeSite())
            return m_out;
        // The pages were written without a flush each: they reach the disk
        // here, all at once, before the build says they are there.
        attempt(m_out.failures, QStringLiteral("Putting the pages on the disk"),
                [&] { platform::app::SyncFolder(m_ctx.strOutputFolder); });
    } catch (const std::exception &e) {
        if (!isDiskFull(e))
            throw;
        end(BuildEnd::Stopped);
        platform::MsgBox(
            QStringLiteral("The disk that holds the output folder ") + m_ctx.strOutputFolder +
                QStringLiteral(" is full. The build stopped: the pages written so far are whole, "
                               "the others are missing.") +
                BR2 +
                QStringLiteral("Make room on the disk or choose another output folder, then build "
                               "again."),
            platform::mb::OKOnly + platform::mb::Exclamation);
        return m_out;
    }
    return finish();
}

// False when the build stopped before its end.
bool Build::writeSite()
{
    store::Progress &progress = store::progress();
    progress.setNewsFlash(QStringLiteral("Copying standard files to output folder..."));
    progress.refresh();
    copyGraphics();

    progress.setNewsFlash(QStringLiteral("Loading the list of individuals..."));
    progress.refresh();
    if (!buildTrees()) {
        end(BuildEnd::Stopped);
        return false;
    }

    const QString folder = m_ctx.strOutputFolder;
    const bool persPages = m_options.blnPersPages.value_or(m_ctx.blnPersPages);
    progress.setWhatsOn(persPages ? QStringLiteral("Building index of names and personal pages:")
                                  : QStringLiteral("Building index of names:"));
    progress.refresh();
    QCoreApplication::processEvents();

    Recordset rstSiteIndex;
    attempt(m_out.failures, QStringLiteral("The index of names"), [&] { writeNameIndex(rstSiteIndex); });

    progress.setWhatsOn(QStringLiteral("Processing picture:"));
    bool blnPicturesWritten = false;
    if (rstSiteIndex.isOpen()) {
        attempt(m_out.failures, QStringLiteral("The picture pages"), [&] {
            blnPicturesWritten = WritePicturePages(m_ctx, folder, rstSiteIndex, m_pictures4ThisTreeOnly);
        });
        rstSiteIndex.close();
    }

    if (m_ctx.atBuiltTrees.size() >= 2)
        attempt(m_out.failures, QStringLiteral("The list of trees"),
                [&] { CreateTreeListPage(folder, m_ctx.atBuiltTrees); });
    attempt(m_out.failures, QStringLiteral("The frame and start pages"),
            [&] { WriteSiteFrameFiles(folder, m_ctx.atBuiltTrees, blnPicturesWritten, m_frames); });
    if (m_ctx.atBuiltTrees.empty())
        m_out.failures << QStringLiteral(
            "No family tree of the setup was built; the site starts at the index "
            "of names");

    return true;
}

BuildOutcome Build::finish()
{
    const QString folder = m_ctx.strOutputFolder;
    store::Progress &progress = store::progress();
    progress.setBarVisible(true);
    progress.setNewsFlashVisible(false);
    progress.unload();

    m_out.atBuiltTrees = m_ctx.atBuiltTrees;
    if (!m_out.failures.isEmpty()) {
        // Only the first lines: a failure repeated for every person would
        // not fit on the screen.
        constexpr int Shown = 15;
        QStringList lines = m_out.failures.mid(0, Shown);
        if (m_out.failures.size() > Shown)
            lines << QStringLiteral("... and %1 more.").arg(m_out.failures.size() - Shown);
        platform::MsgBox(QStringLiteral("The web pages were written to ") + folder +
                             QStringLiteral(", but some of them are missing or incomplete:") + BR2 +
                             lines.join(QStringLiteral("\r\n")),
                         platform::mb::OKOnly + platform::mb::Exclamation,
                         QStringLiteral("Web Pages Created"));
        m_out.end = BuildEnd::Warned;
        return m_out;
    }
    m_out.end = BuildEnd::Built;
    if (platform::app::GetSetting(QStringLiteral("Wizards"), QStringLiteral("ExportWizard"),
                                  QStringLiteral("ConfirmScreen"))
            .isEmpty()) {
        if (confirmWindow())
            confirmWindow()(folder);
        else
            platform::MsgBox(QStringLiteral("The web pages were written to ") + folder + QStringLiteral("."),
                             platform::mb::OKOnly + platform::mb::Information,
                             QStringLiteral("Web Pages Created"));
    }
    return m_out;
}

void Build::end(BuildEnd how)
{
    store::Progress &progress = store::progress();
    progress.setBarVisible(false);
    progress.setNewsFlashVisible(false);
    progress.setNewsFlash(QString());
    progress.setWhatsOn(QString());
    progress.unload();
    m_out.end = how;
    m_out.atBuiltTrees = m_ctx.atBuiltTrees;
}

void Build::readSetup()
{
    StartBuild(m_ctx, m_setupName, m_options.items);
    if (m_options.strOutputFolder)
        m_ctx.strOutputFolder = *m_options.strOutputFolder;
    m_out.strOutputFolder = m_ctx.strOutputFolder;

    Recordset setup;
    setup.open(QStringLiteral("SELECT * FROM WebSiteInfo WHERE SetupName = ?"),
               store::session().cnnFamilyFile, CursorType::Static, LockType::ReadOnly, Source::Text,
               {m_setupName});
    setup.moveFirst();
    const platform::ado::Value style = setup.value(QStringLiteral("PageStyle"));
    m_frames.PageStyle = style.isNull() ? 0 : style.toInt();
    if (m_frames.PageStyle == 0)
        m_ctx.strPageBgColor = QStringLiteral("rgb(244, 244, 228)");
    else if (m_frames.PageStyle == 1)
        m_ctx.strPageBgColor = QStringLiteral("rgb(255, 255, 255)");
    m_frames.Standalone = setup.value(QStringLiteral("Standalone"));
    m_frames.HomePageName = setup.value(QStringLiteral("HomePageName")).toString();
    m_frames.TitleStory = setup.value(QStringLiteral("TitleStory")).toString();
    m_frames.SiteTitle = setup.value(QStringLiteral("SiteTitle")).toString();
    const platform::ado::Value thisTreeOnly = setup.value(QStringLiteral("Pictures4ThisTreeOnly"));
    m_pictures4ThisTreeOnly = !thisTreeOnly.isNull() && thisTreeOnly.toBool();
    if (m_options.strEmblemFile) {
        m_frames.strEmblemFile = *m_options.strEmblemFile;
    } else {
        platform::ado::Field picture = setup.field(QStringLiteral("EmblemPicture"));
        if (!picture.value().isNull() && picture.actualSize() > 0) {
            QString type = setup.value(QStringLiteral("EmblemFiletype")).toString();
            type.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")));
            m_frames.strEmblemFile = platform::app::tempFolder() + QStringLiteral("/emblem.") +
                                     (type.isEmpty() ? QStringLiteral("gif") : type.toLower());
            store::SaveBlobToFile(picture, m_frames.strEmblemFile, qint32(picture.actualSize()),
                                  store::BlobSaveThreshold);
        }
    }
    setup.close();
}

bool Build::prepareFolder()
{
    const QString folder = m_ctx.strOutputFolder;
    const QString back = QStringLiteral("Click OK, then click < Back and provide a different path.");
    if (!acceptableFolder(folder)) {
        platform::MsgBox(QStringLiteral("The output folder ") + folder +
                         QStringLiteral(" cannot be used: a folder name must not be empty or \"..\".") + BR2 +
                         back);
        return false;
    }
    const QFileInfo info(folder);
    if (info.isDir()) {
        const QFileInfoList files = topLevelFiles(folder);
        if (files.isEmpty())
            return true;
        if (platform::MsgBox(QStringLiteral("There are already some files in the output folder ") + folder +
                                 QStringLiteral(".") + BR2 +
                                 QStringLiteral("Click OK to delete all those files, Cancel otherwise."),
                             platform::mb::OKCancel + platform::mb::Question) != platform::Answer::OK)
            return false;
        for (const QFileInfo &file : files) {
            makeWritable(file.filePath());
            if (!QFile::remove(file.filePath()))
                m_out.failures << QStringLiteral("The old file ") + file.filePath() +
                                      QStringLiteral(" could not be deleted");
        }
        return true;
    }
    if (platform::MsgBox(QStringLiteral("The output folder ") + folder + QStringLiteral(" does not exist.") +
                             BR2 + QStringLiteral("Click OK to create the folder, Cancel otherwise."),
                         platform::mb::OKCancel + platform::mb::Question) != platform::Answer::OK)
        return false;
    try {
        store::CreateFolderPath(folder);
    } catch (const platform::Error &) {
    }
    // Whatever stood in the way, a build without its folder cannot go on.
    if (!QFileInfo(folder).isDir()) {
        platform::MsgBox(QStringLiteral("Cannot create folder ") + folder + QStringLiteral(".") + BR2 + back);
        return false;
    }
    return true;
}

void Build::copyGraphics()
{
    const QString target = m_ctx.strOutputFolder + QStringLiteral("/graphics");
    QString style;
    if (!attempt(m_out.failures, QStringLiteral("The page style"),
                 [&] { style = StyleFolder(m_frames.PageStyle); }))
        return;
    QDir().mkpath(target);
    for (const QFileInfo &file : topLevelFiles(target))
        makeWritable(file.filePath());
    copyFolder(style + QStringLiteral("/graphics"), target, m_out.failures);
    copyFolder(platform::app::programFolder() + QStringLiteral("/graphics"), target, m_out.failures);
    if (m_frames.strEmblemFile.isEmpty())
        return;
    const QString to = target + u'/' + QFileInfo(m_frames.strEmblemFile).fileName();
    if (QFileInfo::exists(to)) {
        makeWritable(to);
        QFile::remove(to);
    }
    if (!QFile::copy(m_frames.strEmblemFile, to))
        m_out.failures << QStringLiteral("The first-page picture ") + m_frames.strEmblemFile +
                              QStringLiteral(" could not be copied");
}

// False when a generator stopped the build.
bool Build::buildTrees()
{
    platform::ado::Connection &connection = *store::session().cnnFamilyFile;
    const std::vector<TreeRow> trees = m_options.trees ? *m_options.trees : StoredTreeRows(m_setupName);
    // The work tables of a build change together or not at all.
    connection.beginTrans();
    try {
        attempt(m_out.failures, QStringLiteral("The table Indi2Page"), [&] { RecreateIndi2PageTable(); });
        for (const TreeRow &tree : trees) {
            buildTree(tree);
            if (m_stopped)
                break;
        }
    } catch (...) {
        try {
            connection.rollbackTrans();
        } catch (...) {
        }
        throw;
    }
    try {
        connection.commitTrans();
    } catch (const std::exception &e) {
        m_out.failures << QStringLiteral("The work tables: ") + describe(e);
        try {
            connection.rollbackTrans();
        } catch (...) {
        }
    }
    return !m_stopped;
}

void Build::buildTree(const TreeRow &tree)
{
    const QString name = tree.TreeHeadName;
    const Display *display = displayOf(tree.GenDisplayType);
    if (!display) {
        m_out.failures << QStringLiteral("The tree of ") + name +
                              QStringLiteral(" was left out: the display \"") + tree.GenDisplayType +
                              QStringLiteral("\" cannot be built");
        return;
    }
    if (!attempt(m_out.failures, QStringLiteral("The table UniqueIds"), [&] { RecreateUniqueIdsTable(); }))
        return;
    m_ctx.strSelIndiName = tree.TreeHeadName;
    m_ctx.intTreeNumber = tree.TreeNumber;
    m_ctx.strTreeIconFile = TreeIconFile(tree.IconNo);
    m_ctx.colAncestorChain.clear();
    m_ctx.colPageOwnerIds.clear();
    m_ctx.colPageOwnerNames.clear();
    if (display->whatsOn)
        store::progress().setWhatsOn(QLatin1String(display->whatsOn) + name + QStringLiteral(". Entry of:"));

    int result = 1;
    if (!attempt(m_out.failures, QStringLiteral("The tree of ") + name,
                 [&] { result = display->build(m_ctx, tree.TreeHeadId); }))
        result = 1;
    if (result == 0) {
        m_ctx.atBuiltTrees.push_back(tree);
        return;
    }
    if (result == 1) {
        // Nothing may link to a tree that is not on the site.
        attempt(m_out.failures, QStringLiteral("The rows of the tree of ") + name, [&] {
            store::session().cnnFamilyFile->execute(
                QStringLiteral("DELETE FROM Indi2Page WHERE TreeNumber = ?"),
                {QString::number(tree.TreeNumber)});
        });
        return;
    }
    m_stopped = true;
}

void Build::writeNameIndex(Recordset &rstSiteIndex)
{
    std::unique_ptr<PageWriter> index;
    QString top;
    const bool haveTop = attempt(m_out.failures, QStringLiteral("The index of names was not written"), [&] {
        top = ReadTemplate(platform::app::programFolder() + QStringLiteral("/html/nameindextop.html"));
    });
    if (haveTop) {
        index = std::make_unique<PageWriter>(m_ctx.strOutputFolder, QStringLiteral("NameIndex.html"));
        index->write(top);
    }
    rstSiteIndex.open(QStringLiteral("SELECT DISTINCT Indi2Page.*, TreeHeads.TreeHeadName, TreeHeads.IconNo "
                                     "FROM Indi2Page, TreeHeads "
                                     "WHERE Indi2Page.TreeNumber = CAST(TreeHeads.TreeNumber AS TEXT) "
                                     "AND TreeHeads.SetupName = ? "
                                     "ORDER BY Indi2Page.Name4Index COLLATE KVTEXT, "
                                     "Indi2Page.AfterName COLLATE KVTEXT, Indi2Page.IndiId"),
                      store::session().cnnFamilyFile, CursorType::Static, LockType::ReadOnly, Source::Text,
                      {m_setupName});
    writeIndexLines(rstSiteIndex, index.get());
    if (!index)
        return;
    index->writeLine(QStringLiteral("</FONT>\r\n</NOBR>\r\n</BODY>\r\n</HTML>"));
    index->commit();
}

void Build::writeIndexLines(Recordset &rstSiteIndex, platform::app::TextWriter *index)
{
    const int count = rstSiteIndex.recordCount();
    if (count == 0)
        return;
    const SiteIndexRows rows(rstSiteIndex);
    store::Progress &progress = store::progress();
    const QString folder = m_ctx.strOutputFolder;
    QChar lastHeading;
    int pos = 0;
    while (pos < count) {
        SiteIndexRows::moveTo(rstSiteIndex, pos);
        const qint32 id = rows.idAt(pos);
        const QString name = rstSiteIndex.value(QStringLiteral("Name4Index")).toString();
        const QString afterName = rstSiteIndex.value(QStringLiteral("AfterName")).toString();
        const QString links2Info = rstSiteIndex.value(QStringLiteral("Links2Info")).toString();
        progress.setNewsFlash(name);
        progress.refresh();
        QString treeLinks;
        attempt(m_out.failures, QStringLiteral("The tree links of ") + name,
                [&] { treeLinks = GetTreeLinks(id, rstSiteIndex); });
        if (index) {
            attempt(m_out.failures, QStringLiteral("The index line of ") + name, [&] {
                const QChar letter = name.isEmpty() ? QChar() : name.front().toUpper();
                if (letter >= u'A' && letter <= u'Z' && letter != lastHeading) {
                    index->writeLine(QStringLiteral("<BR><BR><H2><A NAME=\"index_%1\">%2</A></H2>")
                                         .arg(letter.toLower())
                                         .arg(letter));
                    lastHeading = letter;
                }
                QString line = m_ctx.blnPersPages
                                   ? QStringLiteral("<BR><A HREF = \"PersPage_%1.html\" TITLE=\"This "
                                                    "individual's personal page\">")
                                             .arg(id) +
                                         htmlText(name) + QStringLiteral("</A> ")
                                   : QStringLiteral("<BR>") + htmlText(name) + u' ';
                index->writeLine(line + htmlText(afterName) + u' ' + treeLinks + links2Info);
            });
        }
        if (m_ctx.blnPersPages)
            attempt(m_out.failures, QStringLiteral("The personal page of ") + name,
                    [&] { CreatePersonalPage(m_ctx, id, folder, treeLinks, rstSiteIndex, rows); });
        while (pos < count && rows.idAt(pos) == id)
            ++pos;
    }
}

} // namespace

void ShowBuildProgress(const QString &newsFlash)
{
    store::Progress &progress = store::progress();
    progress.setCaption(QStringLiteral("Building Web Pages"));
    progress.setNewsFlash(newsFlash);
    progress.setBarVisible(false);
    progress.setNewsFlashVisible(true);
    progress.show(store::ProgressOwner::SiteWizard);
    progress.refresh();
}

TreeRow TreeRowAt(const Recordset &rst)
{
    TreeRow row;
    row.TreeHeadId = rst.value(QStringLiteral("TreeHeadId")).toInt();
    row.TreeHeadName = rst.value(QStringLiteral("TreeHeadName")).toString();
    while (row.TreeHeadName.endsWith(u' '))
        row.TreeHeadName.chop(1);
    row.GenDisplayType = rst.value(QStringLiteral("GenDisplayType")).toString();
    row.TreeNumber = qint16(rst.value(QStringLiteral("TreeNumber")).toInt());
    row.IconNo = qint16(rst.value(QStringLiteral("IconNo")).toInt());
    return row;
}

std::vector<TreeRow> StoredTreeRows(const QString &setupName)
{
    std::vector<TreeRow> rows;
    Recordset rst;
    rst.open(QStringLiteral("SELECT * FROM TreeHeads WHERE SetupName = ? ORDER BY TreeNumber"),
             store::session().cnnFamilyFile, CursorType::Static, LockType::ReadOnly, Source::Text,
             {setupName});
    for (; !rst.eof(); rst.moveNext()) {
        rows.push_back(TreeRowAt(rst));
    }
    rst.close();
    return rows;
}

BuildOutcome BuildSite(const QString &setupName, const BuildOptions &options)
{
    Build build(setupName, options);
    try {
        return build.run();
    } catch (const std::exception &e) {
        // A build never ends the program.
        platform::MsgBox(QStringLiteral("The web pages could not be built: ") + describe(e),
                         platform::mb::OKOnly + platform::mb::Exclamation);
    } catch (...) {
        platform::MsgBox(QStringLiteral("The web pages could not be built."),
                         platform::mb::OKOnly + platform::mb::Exclamation);
    }
    store::progress().unload();
    BuildOutcome failed;
    failed.end = BuildEnd::Stopped;
    return failed;
}

ConfirmWindow registerConfirmWindow(ConfirmWindow window)
{
    return std::exchange(confirmWindow(), std::move(window));
}

QString TreePageName(const QString &genDisplayType, int treeNumber, qint32 treeHeadId)
{
    const Display *display = displayOf(genDisplayType);
    if (!display)
        return {};
    return QStringLiteral("%1_%2_%3.html")
        .arg(QLatin1String(display->prefix))
        .arg(treeNumber)
        .arg(treeHeadId);
}

} // namespace site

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
#include "store/familyfile.h"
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

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <memory>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace site {

using platform::ado::CursorType;
using platform::ado::LockType;
using platform::ado::Recordset;
using platform::ado::Source;

namespace {

const QString BR2 = QStringLiteral("\r\n\r\n");
const QString BackText = QStringLiteral("Click OK, then click < Back and provide a different path.");
const QString NoSuchSetup = QStringLiteral("There is no such setup.");
const QString StoredTreesSql =
    QStringLiteral("SELECT * FROM TreeHeads WHERE SetupName = ? ORDER BY TreeNumber");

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

// Runs one action of the build; what it throws is noted and the build
// goes on with the next. A full disk ends the build: every page after it
// would fail the same way.
template<typename Action> bool attempt(QStringList &failures, const QString &what, Action action)
{
    try {
        action();
        return true;
    } catch (const std::exception &e) {
        if (platform::app::IsDiskFull(e))
            throw;
        failures << what + QStringLiteral(": ") + describe(e);
    }
    return false;
}

// Why the build cannot write into an existing folder; "" when it can. Asked
// of the system itself: a read-only mount or an immutable folder refuses
// even the root user.
QString unwritableReason(const QString &folder)
{
    const QByteArray path = QFile::encodeName(folder);
    if (::access(path.constData(), W_OK | X_OK) == 0)
        return {};
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Copies the folder's files (and its subfolders') into target, replacing
// whatever has their names.
void copyFolder(const QString &source, const platform::app::Folder &target, QStringList &failures,
                platform::app::BackgroundCommits &commits)
{
    if (!QFileInfo(source).isDir()) {
        failures << QStringLiteral("The graphics folder ") + source + QStringLiteral(" is missing");
        return;
    }
    // The subfolders too are the site's own, never links, each held open;
    // one that cannot be made is closed to its files (said once).
    QHash<QString, platform::app::Folder> folders{{QString(), target}};
    const std::function<platform::app::Folder(const QString &)> folderOf = [&](const QString &relative) {
        if (const auto it = folders.constFind(relative); it != folders.cend())
            return *it;
        const qsizetype slash = relative.lastIndexOf(u'/');
        const platform::app::Folder parent = folderOf(slash < 0 ? QString() : relative.left(slash));
        const QString name = relative.mid(slash + 1);
        platform::app::Folder made;
        if (parent.isOpen())
            attempt(failures, QStringLiteral("The folder ") + parent.filePath(name),
                    [&] { made = parent.ownFolder(name); });
        folders.insert(relative, made);
        return made;
    };
    QDirIterator it(source, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString from = it.next();
        const QString relative = QDir(source).relativeFilePath(from);
        const qsizetype slash = relative.lastIndexOf(u'/');
        if (const platform::app::Folder folder = folderOf(slash < 0 ? QString() : relative.left(slash));
            folder.isOpen())
            commits.copy(from, folder, relative.mid(slash + 1));
    }
}

// The folders directly below the root that hold the system's own files.
const char *const SystemFolders[] = {"bin",   "boot",   "dev",   "etc", "home", "lib",  "lib32",
                                     "lib64", "libx32", "media", "mnt", "opt",  "proc", "root",
                                     "run",   "sbin",   "srv",   "sys", "tmp",  "usr",  "var"};

bool sameFolder(const QString &a, const QString &b)
{
    struct stat x {};
    struct stat y {};
    return ::stat(QFile::encodeName(a).constData(), &x) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

// What of the open family file lies at the top of the folder, said as the
// refusal names it; "" when nothing does. A file opened through a link is
// looked for where it really lies too: its journal is made there.
QString familyFileIn(const QString &folder)
{
    const QString open = store::session().strOpenFamilyFilePath;
    if (open.isEmpty())
        return {};
    QStringList names{open};
    if (const QString real = QFileInfo(open).canonicalFilePath(); !real.isEmpty() && real != open)
        names << real;
    for (const QString &name : std::as_const(names)) {
        const std::pair<QString, const char *> files[] = {
            {name, "the open family file "},
            {name + QStringLiteral("-journal"), "the journal of the open family file, "},
            {store::BackupFilePath(name), "the backup of the open family file, "},
        };
        for (const auto &[path, what] : files) {
            const QFileInfo file(path);
            if ((file.exists() || file.isSymLink()) && sameFolder(file.absolutePath(), folder))
                return QLatin1String(what) + file.absoluteFilePath();
        }
    }
    return {};
}

// How the messages name a tree: its number, its display when the program
// knows it, and its head's name when it has one.
QString treeLabel(const TreeRow &tree)
{
    QString label = QStringLiteral("tree %1").arg(tree.TreeNumber);
    if (displayOf(tree.GenDisplayType))
        label += QStringLiteral(" (") + tree.GenDisplayType + u')';
    if (!tree.TreeHeadName.isEmpty())
        label += QStringLiteral(" of ") + tree.TreeHeadName;
    return label;
}

ConfirmWindow &confirmWindow()
{
    static ConfirmWindow window;
    return window;
}

// The setup's row, read-only; 3021 when no setup has the name.
void openSetupRow(Recordset &setup, const QString &setupName)
{
    setup.open(QStringLiteral("SELECT * FROM WebSiteInfo WHERE SetupName = ?"),
               store::session().cnnFamilyFile, CursorType::Static, LockType::ReadOnly, Source::Text,
               {setupName});
    if (setup.eof())
        throw platform::Error(platform::err::NoCurrentRecord, NoSuchSetup);
}

void reportUnreadable(const QString &setupName, const std::exception &e)
{
    platform::MsgBox(QStringLiteral("The setup ") + setupName + QStringLiteral(" cannot be read: ") +
                     describe(e));
}

class Build {
public:
    Build(const QString &setupName, const BuildOptions &options) : m_setupName(setupName), m_options(options)
    {
    }

    BuildOutcome run();

private:
    bool readFolder();
    bool checkFolder();
    bool checkValues();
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
    void noteBackgroundFailures();
    void end(BuildEnd how);
    bool openFolder();

    QString m_setupName;
    const BuildOptions &m_options;
    std::vector<TreeRow> m_trees;
    BuildContext m_ctx;
    BuildOutcome m_out;
    FrameSetup m_frames;
    bool m_pictures4ThisTreeOnly = true;
    bool m_stopped = false;
    // Held from before the question of its files to the end of the build.
    platform::app::Folder m_folder;
    // The pages go to the disk while the next ones are made.
    platform::app::BackgroundCommits m_commits;
};

BuildOutcome Build::run()
{
    store::Progress &progress = store::progress();
    progress.setWhatsOn(QStringLiteral("Initializing..."));
    ShowBuildProgress(QStringLiteral("Preparing the output folder..."));

    // Whatever refuses the build comes before anything in the folder changes.
    if (!readFolder() || !checkFolder() || !checkValues() || !prepareFolder()) {
        end(BuildEnd::Refused);
        return m_out;
    }

    try {
        progress.setNewsFlash(QStringLiteral("Loading the pictures into memory..."));
        progress.refresh();
        readSetup();
    } catch (const std::exception &e) {
        reportUnreadable(m_setupName, e);
        end(BuildEnd::Refused);
        return m_out;
    }
    m_ctx.outputFolder = m_folder;
    m_folder.removeUnfinishedFiles();

    try {
        if (!writeSite())
            return m_out;
        noteBackgroundFailures();
        // The pages were written without a flush each: they reach the disk
        // here, all at once, before the build says they are there.
        attempt(m_out.failures, QStringLiteral("Putting the pages on the disk"),
                [&] { m_folder.sync(); });
    } catch (const std::exception &e) {
        if (!platform::app::IsDiskFull(e))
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

    const platform::app::Folder &folder = m_folder;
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

// Waits for the background work and lists what of it failed, first: the old
// files' removals came before anything else.
void Build::noteBackgroundFailures()
{
    using Work = platform::app::BackgroundCommits::Work;
    static const QRegularExpression picture(QStringLiteral("^(Pic\\d+\\.[^.]*|Thumb_\\d+\\.bmp)$"));
    QStringList failures;
    for (const platform::app::BackgroundCommits::Failure &failure : m_commits.finish()) {
        const QString name = QFileInfo(failure.path).fileName();
        // Only a folder in the way has more to say than that the file failed.
        QString why;
        try {
            std::rethrow_exception(failure.error);
        } catch (const std::exception &e) {
            if (platform::app::IsFolderInTheWay(e))
                why = QStringLiteral(": ") + describe(e);
        } catch (...) {
        }
        if (failure.work == Work::Removal)
            failures << QStringLiteral("The old file ") + failure.path +
                            QStringLiteral(" could not be deleted");
        else if (failure.work == Work::Copy && failure.from == m_frames.strEmblemFile)
            failures << QStringLiteral("The first-page picture ") + m_frames.strEmblemFile +
                            QStringLiteral(" could not be copied") + why;
        else if (failure.work == Work::Copy)
            failures << QStringLiteral("The file ") + failure.from +
                            QStringLiteral(" could not be copied to ") + failure.path + why;
        else
            attempt(failures,
                    (picture.match(name).hasMatch() ? QStringLiteral("The picture ") : QStringLiteral("The page ")) +
                        name,
                    [&] { std::rethrow_exception(failure.error); });
    }
    // A thumbnail shown in many galleries is tried, and fails, in each.
    failures.removeDuplicates();
    m_out.failures = failures + m_out.failures;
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
    m_ctx.strOutputFolder = m_out.strOutputFolder;

    Recordset setup;
    openSetupRow(setup, m_setupName);
    m_frames.PageStyle = SetupNumber(setup, QStringLiteral("PageStyle"), 0);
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
            const QString name =
                QStringLiteral("emblem.") + (type.isEmpty() ? QStringLiteral("gif") : type.toLower());
            const platform::app::Folder temp = platform::app::Folder::open(platform::app::tempFolder());
            m_frames.strEmblemFile = temp.filePath(name);
            // A copy for this build only: it need not wait for the disk.
            temp.writeFile(name, store::BlobBytes(picture, qint32(picture.actualSize())),
                           platform::app::Durability::Deferred);
        }
    }
    setup.close();
}

// The output folder as the wizard gives it or the setup stores it; a ".."
// step is resolved, so that the questions name the folder really meant.
bool Build::readFolder()
{
    QString folder;
    if (m_options.strOutputFolder) {
        folder = *m_options.strOutputFolder;
    } else {
        try {
            Recordset setup;
            openSetupRow(setup, m_setupName);
            folder = setup.value(QStringLiteral("WebPageFolder")).toString();
        } catch (const std::exception &e) {
            reportUnreadable(m_setupName, e);
            return false;
        }
    }
    folder = folder.trimmed();
    if (!folder.isEmpty())
        folder = QDir::cleanPath(folder);
    // The step above the root leads to the root itself; cleanPath keeps it.
    while (folder == QStringLiteral("/..") || folder.startsWith(QStringLiteral("/../")))
        folder = folder.mid(3).isEmpty() ? QStringLiteral("/") : folder.mid(3);
    // A folder that is a link is named by the folder it leads to: that is
    // the one whose files go, and the build writes nothing through a link.
    if (const QFileInfo link(folder); link.isSymLink() && link.isDir())
        folder = link.canonicalFilePath();
    m_ctx.strOutputFolder = folder;
    m_out.strOutputFolder = folder;
    return true;
}

// What is wrong with the folder itself is said before any question.
bool Build::checkFolder()
{
    const QString folder = m_ctx.strOutputFolder;
    QString problem;
    if (folder.isEmpty()) {
        problem = QStringLiteral("No output folder is given.");
    } else {
        const QFileInfo info(folder);
        if (info.exists() && !info.isDir()) {
            problem =
                QStringLiteral("The output folder ") + folder + QStringLiteral(" is a file, not a folder.");
        } else if (info.isDir()) {
            problem = OutputFolderRefusal(folder);
            const QString reason = problem.isEmpty() ? unwritableReason(folder) : QString();
            if (!reason.isEmpty())
                problem = QStringLiteral("The output folder ") + folder +
                          QStringLiteral(" cannot be written to (") + reason + QStringLiteral(").");
        }
    }
    if (problem.isEmpty())
        return true;
    platform::MsgBox(problem + BR2 + BackText, platform::mb::OKOnly + platform::mb::Critical);
    return false;
}

// Every build and tree parameter within its range, before a page is
// written: a value past it divides by zero, overflows or names pages that
// nothing links.
bool Build::checkValues()
{
    std::optional<SetupValueFault> fault;
    try {
        Recordset setup;
        openSetupRow(setup, m_setupName);
        fault = SetupRowFault(setup);
        setup.close();
        // The wizard's trees tab stands on its row again afterwards.
        const auto take = [&](Recordset &rst) {
            std::optional<platform::ado::Bookmark> at;
            if (!rst.bof() && !rst.eof())
                at = rst.bookmark();
            for (rst.moveFirst(); !fault && !rst.eof(); rst.moveNext()) {
                fault = TreeRowFault(rst);
                if (!fault)
                    m_trees.push_back(TreeRowAt(rst));
            }
            if (at)
                rst.setBookmark(*at);
        };
        if (!fault && m_options.rstTreeHeads) {
            take(*m_options.rstTreeHeads);
        } else if (!fault) {
            Recordset trees;
            trees.open(StoredTreesSql, store::session().cnnFamilyFile, CursorType::Static, LockType::ReadOnly,
                       Source::Text, {m_setupName});
            take(trees);
        }
    } catch (const std::exception &e) {
        reportUnreadable(m_setupName, e);
        return false;
    }
    if (!fault)
        return true;
    platform::MsgBox(SetupValueMessage(m_setupName, *fault), platform::mb::OKOnly + platform::mb::Critical,
                     QStringLiteral("Invalid setup value"));
    return false;
}

// The folder is opened once, as itself and never through a link put in its
// place: every question after it and all of the build work in the folder
// opened, whatever its name comes to lead to.
bool Build::openFolder()
{
    try {
        m_folder = platform::app::Folder::open(m_ctx.strOutputFolder);
        return true;
    } catch (const std::exception &e) {
        platform::MsgBox(QStringLiteral("The output folder ") + m_ctx.strOutputFolder +
                             QStringLiteral(" cannot be opened (") + describe(e) + QStringLiteral(").") + BR2 +
                             BackText,
                         platform::mb::OKOnly + platform::mb::Critical);
    }
    return false;
}

bool Build::prepareFolder()
{
    const QString folder = m_ctx.strOutputFolder;
    const QFileInfo info(folder);
    if (info.isDir()) {
        if (!openFolder())
            return false;
        const QStringList files = m_folder.files();
        if (files.isEmpty())
            return true;
        if (platform::MsgBox(QStringLiteral("There are already some files in the output folder ") + folder +
                                 QStringLiteral(".") + BR2 +
                                 QStringLiteral("Click OK to delete all those files, Cancel otherwise."),
                             platform::mb::OKCancel + platform::mb::Question) != platform::Answer::OK)
            return false;
        // Removed while the build goes on; a new page of the same name
        // is written only after its old file is gone. A file's own mode
        // does not keep it here, and changing it would change the file a
        // link or another name of it leads to.
        for (const QString &file : files)
            m_commits.remove(m_folder, file);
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
        platform::MsgBox(QStringLiteral("Cannot create folder ") + folder + QStringLiteral(".") + BR2 +
                         BackText);
        return false;
    }
    return openFolder();
}

void Build::copyGraphics()
{
    QString style;
    if (!attempt(m_out.failures, QStringLiteral("The page style"),
                 [&] { style = StyleFolder(m_frames.PageStyle); }))
        return;
    platform::app::Folder target;
    if (!attempt(m_out.failures, QStringLiteral("The graphics folder"),
                 [&] { target = m_folder.ownFolder(QStringLiteral("graphics")); }))
        return;
    target.removeUnfinishedFiles();
    for (const QString &file : target.files())
        target.makeWritable(file);
    copyFolder(style + QStringLiteral("/graphics"), target, m_out.failures, m_commits);
    copyFolder(platform::app::programFolder() + QStringLiteral("/graphics"), target, m_out.failures,
               m_commits);
    if (m_frames.strEmblemFile.isEmpty())
        return;
    // After a stock graphic of the same name, in turn with it.
    m_commits.copy(m_frames.strEmblemFile, target, QFileInfo(m_frames.strEmblemFile).fileName());
}

// False when a generator stopped the build.
bool Build::buildTrees()
{
    platform::ado::Connection &connection = *store::session().cnnFamilyFile;
    const std::vector<TreeRow> &trees = m_trees;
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
        m_out.failures << QStringLiteral("The ") + treeLabel(tree) +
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
    if (!attempt(m_out.failures, QStringLiteral("The ") + treeLabel(tree),
                 [&] { result = display->build(m_ctx, tree.TreeHeadId); }))
        result = 1;
    if (result == 0) {
        m_ctx.atBuiltTrees.push_back(tree);
        return;
    }
    if (result == 1) {
        // Nothing may link to a tree that is not on the site.
        attempt(m_out.failures, QStringLiteral("The rows of the ") + treeLabel(tree), [&] {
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
        index = std::make_unique<PageWriter>(m_folder, QStringLiteral("NameIndex.html"));
        index->write(top);
    }
    // The trees in their stored order, each tree's rows in the order they
    // were written: that order decides between rows that sort alike. A
    // plain scan of the few trees' rows costs less than the index SQLite
    // would otherwise build over every column of the work table.
    rstSiteIndex.open(QStringLiteral("SELECT DISTINCT Indi2Page.*, TreeHeads.TreeHeadName, TreeHeads.IconNo "
                                     "FROM TreeHeads CROSS JOIN Indi2Page "
                                     "WHERE +Indi2Page.TreeNumber = CAST(TreeHeads.TreeNumber AS TEXT) "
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
    const auto reading = std::make_shared<const SiteIndexRows>(rstSiteIndex);
    const SiteIndexRows &rows = *reading;
    m_ctx.siteEntries.keepReading(rstSiteIndex, reading);
    store::Progress &progress = store::progress();
    const platform::app::Folder &folder = m_folder;
    const int nameField = rstSiteIndex.field(QStringLiteral("Name4Index")).index();
    const int afterNameField = rstSiteIndex.field(QStringLiteral("AfterName")).index();
    QChar lastHeading;
    int pos = 0;
    while (pos < count) {
        const qint32 id = rows.idAt(pos);
        const QString name = rstSiteIndex.valueAt(pos, nameField).toString();
        const QString afterName = rstSiteIndex.valueAt(pos, afterNameField).toString();
        const QString links2Info = rstSiteIndex.valueAt(pos, rows.links2InfoField).toString();
        progress.setNewsFlash(name);
        progress.refresh();
        QString treeLinks;
        attempt(m_out.failures, QStringLiteral("The tree links of ") + name, [&] {
            // A person's rows apart from the first ones have their own links.
            if (pos == rows.first(id)) {
                treeLinks = SiteEntryOf(m_ctx, rstSiteIndex, rows, id)->treeLinks;
            } else {
                treeLinks = GetTreeLinksAt(id, rstSiteIndex, pos);
            }
        });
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

QString OutputFolderRefusal(const QString &folder)
{
    const QString real = QFileInfo(folder).canonicalFilePath();
    if (real.isEmpty())
        return {};
    const QString named = QStringLiteral("The output folder ") + folder;
    const QString why =
        QStringLiteral(" The build deletes the files at the top of its output folder, so the site needs a "
                       "folder of its own.");
    if (real == QStringLiteral("/"))
        return named + QStringLiteral(" is the root of the file system.") + why;
    if (sameFolder(real, QDir::homePath()))
        return named + QStringLiteral(" is your home folder.") + why;
    // Known by what it is, not by its name: /bin may be a link to /usr/bin.
    if (std::any_of(std::begin(SystemFolders), std::end(SystemFolders),
                    [&](const char *system) { return sameFolder(real, u'/' + QLatin1String(system)); }))
        return named + QStringLiteral(" is a folder of the system.") + why;
    if (const QString family = familyFileIn(real); !family.isEmpty())
        return named + QStringLiteral(" holds ") + family + QStringLiteral(".") + why;
    return {};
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

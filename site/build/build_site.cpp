#include "site/build/build_site.h"

#include "platform/ado/ado.h"
#include "platform/app/error.h"
#include "platform/app/paths.h"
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
#include "site/build/output_folder.h"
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
// The engine's number for a failure that has no number of its own.
constexpr int WorkTablesLost = 3000;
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
        if (platform::app::IsDiskFull(e) || platform::IsDatabaseDiskFull(e))
            throw;
        failures << what + QStringLiteral(": ") + describe(e);
    }
    return false;
}

// Which disk is full, said by its folder: the output folder's own, or that
// of a folder inside it that is a file system of its own.
QString fullFolderText(const std::exception &e, const QString &output)
{
    const QString file = platform::app::FullDiskPath(e);
    struct stat top {};
    struct stat at {};
    QString folder = QFileInfo(file).absolutePath();
    const auto inside = [&](const QString &path) { return path.startsWith(output + u'/'); };
    if (file.isEmpty() || !inside(folder) || ::lstat(QFile::encodeName(output).constData(), &top) != 0 ||
        ::lstat(QFile::encodeName(folder).constData(), &at) != 0 || at.st_dev == top.st_dev)
        return QStringLiteral("The disk that holds the output folder ") + output +
               QStringLiteral(" is full.");
    // Up to where that file system begins.
    for (QString parent = QFileInfo(folder).absolutePath(); inside(parent);
         parent = QFileInfo(parent).absolutePath()) {
        struct stat up {};
        if (::lstat(QFile::encodeName(parent).constData(), &up) != 0 || up.st_dev != at.st_dev)
            break;
        folder = parent;
    }
    return QStringLiteral("The disk that holds the folder ") + folder +
           QStringLiteral(" inside the output folder ") + output + QStringLiteral(" is full.");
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
// whatever has their names; the files named in leftOut stay behind.
void copyFolder(const QString &source, const platform::app::Folder &target, QStringList &failures,
                platform::app::BackgroundCommits &commits, const QStringList &leftOut = {})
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
        if (leftOut.contains(relative))
            continue;
        const qsizetype slash = relative.lastIndexOf(u'/');
        if (const platform::app::Folder folder = folderOf(slash < 0 ? QString() : relative.left(slash));
            folder.isOpen())
            commits.copy(from, folder, relative.mid(slash + 1));
    }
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
    QStringList takeBackPages();

    QString m_setupName;
    const BuildOptions &m_options;
    std::vector<TreeRow> m_trees;
    BuildContext m_ctx;
    BuildOutcome m_out;
    FrameSetup m_frames;
    bool m_pictures4ThisTreeOnly = true;
    bool m_stopped = false;
    // The family file did not take this build's work tables.
    bool m_workTablesLost = false;
    // The output folder as its path led to it, looked at before any question.
    OutputFolderPath m_path;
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
        attempt(m_out.failures, QStringLiteral("Putting the pages on the disk"), [&] { m_folder.sync(); });
    } catch (const std::exception &e) {
        const bool familyFileFull = platform::IsDatabaseDiskFull(e);
        if (!familyFileFull && !m_workTablesLost && !platform::app::IsDiskFull(e))
            throw;
        end(BuildEnd::Stopped);
        if (familyFileFull || m_workTablesLost) {
            const QStringList kept = takeBackPages();
            platform::MsgBox(
                (familyFileFull ? describe(e)
                                : QStringLiteral("The web pages could not be built: ") + describe(e)) +
                    QStringLiteral(" The build stopped and took the pages it had written away "
                                   "again: they would link to pages it could not write.") +
                    (kept.isEmpty() ? QString()
                                    : QStringLiteral(" These files could not be taken away: ") +
                                          kept.join(QStringLiteral(", ")) + u'.') +
                    (familyFileFull ? BR2 + QStringLiteral("Make room on that disk, then build again.")
                                    : QString()),
                platform::mb::OKOnly + platform::mb::Exclamation);
            return m_out;
        }
        platform::MsgBox(fullFolderText(e, m_ctx.strOutputFolder) +
                             QStringLiteral(" The build stopped: the pages written so far are whole, "
                                            "the others are missing.") +
                             BR2 +
                             QStringLiteral("Make room on the disk or choose another output folder, then "
                                            "build again."),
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
                    (picture.match(name).hasMatch() ? QStringLiteral("The picture ")
                                                    : QStringLiteral("The page ")) +
                        name,
                    [&] { std::rethrow_exception(failure.error); });
    }
    // A thumbnail shown in many galleries is tried, and fails, in each.
    failures.removeDuplicates();
    m_out.failures = failures + m_out.failures;
}

// Once the family file has stopped the build, no page of it can be made
// whole: every one links to pages that come later (the name index, the
// personal pages, the frames' script). They all go, and the old files
// before them were the user's to delete; the graphics stay. Returns the
// names that could not be taken away.
QStringList Build::takeBackPages()
{
    try {
        (void)m_commits.finish();
    } catch (const std::exception &) {
        // A full output disk as well: what did get written goes all the same.
    }
    QStringList kept;
    try {
        for (const QString &file : m_folder.files()) {
            try {
                m_folder.remove(file);
            } catch (const std::exception &) {
                kept << file;
            }
        }
        m_folder.sync();
    } catch (const std::exception &) {
        // Nothing more can be done; what is left was said or is on its way.
    }
    return kept;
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
    // Named by the folder it really is, every link along the way resolved:
    // that is the one whose files go, and the build writes nothing through
    // a link. A step above the root leads to the root itself. Another
    // user's link below a folder that others may write is refused as every
    // writer refuses it, before anything is asked.
    try {
        m_path = OutputFolderPath::of(folder.trimmed());
    } catch (const std::exception &e) {
        platform::MsgBox(describe(e) + BR2 + BackText, platform::mb::OKOnly + platform::mb::Critical);
        return false;
    }
    m_ctx.strOutputFolder = m_path.real();
    m_out.strOutputFolder = m_path.real();
    return true;
}

// What is wrong with the folder itself is said before any question.
bool Build::checkFolder()
{
    const QString folder = m_ctx.strOutputFolder;
    QString problem;
    if (folder.isEmpty()) {
        problem = QStringLiteral("No output folder is given.");
    } else if (problem = OutputFolderRefusal(folder); problem.isEmpty()) {
        // A folder still to be made is refused as well, before it is asked for.
        const QFileInfo info(folder);
        if (info.exists() && !info.isDir()) {
            problem =
                QStringLiteral("The output folder ") + folder + QStringLiteral(" is a file, not a folder.");
        } else if (const QString reason = info.isDir() ? unwritableReason(folder) : QString();
                   !reason.isEmpty()) {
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
// place, nor in the place of a folder above it since it was checked: every
// question after it and all of the build work in the folder opened,
// whatever its name comes to lead to.
bool Build::openFolder()
{
    try {
        m_folder = m_path.open(false);
        return true;
    } catch (const std::exception &e) {
        platform::MsgBox(QStringLiteral("The output folder ") + m_ctx.strOutputFolder +
                             QStringLiteral(" cannot be opened (") + describe(e) + QStringLiteral(").") +
                             BR2 + BackText,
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
    // Made where the question said: a folder above it that became a link
    // meanwhile is not gone through.
    try {
        m_folder = m_path.open(true);
        return true;
    } catch (const std::exception &) {
    }
    // Whatever stood in the way, a build without its folder cannot go on.
    platform::MsgBox(QStringLiteral("Cannot create folder ") + folder + QStringLiteral(".") + BR2 + BackText);
    return false;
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
    // The icon of a tree without an icon number, only for a site that has one.
    QStringList leftOut;
    if (std::none_of(m_trees.begin(), m_trees.end(),
                     [](const TreeRow &tree) { return tree.IconNo == NoIconNo; }))
        leftOut << QFileInfo(TreeIconFile(NoIconNo)).fileName();
    copyFolder(platform::app::programFolder() + QStringLiteral("/graphics"), target, m_out.failures,
               m_commits, leftOut);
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
    // The work tables of a build change together or not at all, and the
    // pages after the trees are made from them: work tables that are not
    // this build's stop it, before anything links to pages never written.
    const auto lost = [](const QString &why) {
        return platform::Error(WorkTablesLost,
                               QStringLiteral("The work tables in the family file ") +
                                   store::session().strOpenFamilyFilePath +
                                   QStringLiteral(" could not be written") +
                                   (why.isEmpty() ? QString() : QStringLiteral(" (") + why + u')') + u'.');
    };
    // Only the family file's own steps: a failure anywhere else is not the
    // work tables'.
    const auto inFamilyFile = [&](const auto &step) {
        try {
            step();
        } catch (const std::exception &e) {
            m_workTablesLost = true;
            if (platform::IsDatabaseDiskFull(e))
                throw;
            throw lost(describe(e));
        }
    };
    connection.beginTrans();
    try {
        inFamilyFile([] { RecreateIndi2PageTable(); });
        for (const TreeRow &tree : trees) {
            buildTree(tree);
            // The engine gave up the transaction on a failure noted above.
            if (!connection.inTransaction()) {
                m_workTablesLost = true;
                throw lost(m_out.failures.value(m_out.failures.size() - 1));
            }
            // Each tree's rows as soon as it is done: a family file that
            // cannot take them stops the build before the next tree.
            inFamilyFile([&] { m_ctx.work.writeHeld(); });
            if (m_stopped)
                break;
        }
        inFamilyFile([&] { connection.commitTrans(); });
    } catch (...) {
        try {
            if (connection.inTransaction())
                connection.rollbackTrans();
        } catch (...) {
        }
        throw;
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
        attempt(m_out.failures, QStringLiteral("The rows of the ") + treeLabel(tree),
                [&] { m_ctx.work.dropTree(QString::number(tree.TreeNumber)); });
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

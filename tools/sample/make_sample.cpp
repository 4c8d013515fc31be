// Builds the sample family file through the program's own code, so that it
// always has the current layout: a new file, the cats of cats.ged through the
// GEDCOM import, then the pictures of cats.txt with the cats marked on them.
// Usage: kv_make_sample <folder of cats.txt> <family file to write>

#include "import/gedcom_import.h"
#include "platform/ado/ado.h"
#include "platform/app/program.h"
#include "platform/forms/ui.h"
#include "store/datecode.h"
#include "store/defaults.h"
#include "store/familyfile.h"
#include "store/session.h"
#include "store/thumbnail.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <memory>

namespace {

using platform::ado::CursorType;
using platform::ado::LockType;
using platform::ado::Recordset;
using platform::ado::Source;

// Nobody is there to answer: every message is printed and answered with OK.
class ConsoleUi final : public platform::Ui {
public:
    // OK is returned whatever buttons the style asks for, so a question with Yes and No gets an
    // answer it does not offer. The text goes to stderr, where a failed import or creation can be
    // read.
    platform::Answer msgBox(const QString &prompt, int, const QString &) override
    {
        std::fprintf(stderr, "%s\n", qPrintable(prompt));
        return platform::Answer::OK;
    }
    // The remaining prompts answer as if cancelled: empty text, no path, no colour; a modal window
    // returns without being shown.
    QString inputBox(const QString &, const QString &, const QString &) override { return {}; }
    std::optional<QString> openFile(const platform::FileDialogRequest &) override { return std::nullopt; }
    std::optional<QString> saveFile(const platform::FileDialogRequest &) override { return std::nullopt; }
    std::optional<QColor> chooseColor(const QColor &, const QString &) override { return std::nullopt; }
    std::optional<QString> chooseFolder(const QString &, const QString &) override { return std::nullopt; }
    void showModal(QWidget *, QWidget *) override {}
    void beep() override {}
};

// A fixed time instead of the clock, so that the import and the picture rows carry the same date
// in every run.
const QDateTime SampleTime(QDate(2024, 1, 1), QTime(12, 0));

QVariant valueOrNull(const QString &text)
{
    // A column left empty in the text is stored as Null, not as an empty string.
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// Holds one table of the session's family file open for a scope. The connection must be open
// before a Table is made, and the Table gone before the connection is closed.
class Table {
public:
    explicit Table(const QString &name)
    {
        m_rst.open(name, store::session().cnnFamilyFile, CursorType::Static, LockType::Optimistic,
                   Source::Table);
    }
    ~Table() { m_rst.close(); }
    Recordset &rst() { return m_rst; }

private:
    Recordset m_rst;
};

// Turns the split lines of cats.txt into rows. The order of lines matters: m_picId keeps the key
// of the last PIC line, and each NAME line is attached to that picture. Both tables are opened as
// members, so a Builder can exist only while the family file is open.
class Builder {
public:
    explicit Builder(QString folder) : m_folder(std::move(folder)) {}

    void line(const QStringList &f)
    {
        // QStringList::value() gives an empty string past the end, so a line cut short reads as
        // one with empty columns, and its missing numbers as 0. An empty or misspelt kind is an
        // error and ends the build.
        const QString kind = f.value(0);
        if (kind == QLatin1String("PIC"))
            picture(f);
        else if (kind == QLatin1String("NAME"))
            name(f);
        else
            throw platform::Error(5, QStringLiteral("Unknown line: ") + f.join(QLatin1Char('|')));
    }

private:
    void picture(const QStringList &f)
    {
        const QString path = m_folder + QStringLiteral("/pictures/") + f.value(1);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw platform::Error(53, QStringLiteral("File not found: ") + path);
        const QByteArray bytes = file.readAll();
        // Measured and given its thumbnail as the picture display does it.
        const store::PictureMeasure measure = store::MeasurePicture(bytes, true);
        // Checked before addNew(), so an unreadable picture stops the build without a half-filled
        // row.
        if (!measure.shown)
            throw platform::Error(481, QStringLiteral("Invalid picture: ") + path + QStringLiteral(": ") +
                                           measure.error);
        const QFileInfo info(path);
        // Both date columns come from this one code, the readable one by formatting it, so they
        // cannot disagree.
        const QString code =
            store::EncodeDate(f.value(2), f.value(3).toInt(), f.value(4).toInt(), f.value(5).toInt());

        Recordset &r = m_pictures.rst();
        r.addNew();
        r.setValue(QStringLiteral("PictureDate"), store::FormatEncodedDate(code));
        r.setValue(QStringLiteral("EncodPicDate"), code);
        r.setValue(QStringLiteral("Place"), valueOrNull(f.value(6)));
        r.setValue(QStringLiteral("Title"), valueOrNull(f.value(7)));
        r.setValue(QStringLiteral("PicDescr"), valueOrNull(f.value(8)));
        // Just the exact word "True" sets a flag; "true", "1" or an empty column leaves it off.
        r.setValue(QStringLiteral("NamesLeft"), f.value(9) == QLatin1String("True"));
        r.setValue(QStringLiteral("Rectangle"), f.value(10) == QLatin1String("True"));
        r.setValue(QStringLiteral("ModificationDate"), SampleTime);
        // The file name is split at its last dot: "tom.old.jpg" gives the type "jpg" and the name
        // "tom.old".
        r.setValue(QStringLiteral("PicType"), info.suffix());
        r.setValue(QStringLiteral("PicFilename"), info.completeBaseName());
        r.setValue(QStringLiteral("Picture"), bytes);
        r.setValue(QStringLiteral("Thumb"), measure.thumbnail);
        r.setValue(QStringLiteral("PicWidth"), measure.widthTwips);
        r.setValue(QStringLiteral("PicHeight"), measure.heightTwips);
        r.update();
        // PicId is not among the values set above, so it is read back once update() has written
        // the row.
        m_picId = r.value(QStringLiteral("PicId")).toInt();
    }

    void name(const QStringList &f)
    {
        // 0 means that no PIC line has been read yet.
        if (m_picId == 0)
            throw platform::Error(5, QStringLiteral("A name before any picture"));
        Recordset &r = m_names.rst();
        r.addNew();
        r.setValue(QStringLiteral("PicId"), m_picId);
        r.setValue(QStringLiteral("PersId"), f.value(1).toInt());
        r.setValue(QStringLiteral("Name"), f.value(2));
        // Position and size are passed on as the text of the line; only PersId is turned into a
        // number.
        r.setValue(QStringLiteral("X"), f.value(3));
        r.setValue(QStringLiteral("Y"), f.value(4));
        r.setValue(QStringLiteral("Width"), f.value(5));
        r.setValue(QStringLiteral("Height"), f.value(6));
        r.update();
    }

    QString m_folder;
    Table m_pictures{QStringLiteral("AlbumTOC")};
    Table m_names{QStringLiteral("Pic2Person")};
    int m_picId = 0;
};

// A setup ready to build: the eldest cats without parents head one tree of
// each display, with personal pages.
void addSampleSetup()
{
    // The setup, its items and its tree heads are three tables tied together by this name, so each
    // default filler gets the same one.
    const QString name = QStringLiteral("Cats");
    {
        Table setups(QStringLiteral("WebSiteInfo"));
        setups.rst().addNew();
        store::SetDefaultSetupFields(setups.rst(), name);
        setups.rst().setValue(QStringLiteral("SiteTitle"), QStringLiteral("The Dodiro Cats"));
        setups.rst().setValue(QStringLiteral("PersPages"), 1);
        setups.rst().update();
    }
    {
        // Opened for batch updating: the added rows wait in the recordset until updateBatch()
        // writes them, and closing without it would lose them.
        Recordset items;
        items.open(QStringLiteral("SelectedItems"), store::session().cnnFamilyFile, CursorType::Static,
                   LockType::BatchOptimistic, Source::Table);
        store::AddDefaultSelectedItems(items, name);
        items.updateBatch();
        items.close();
    }
    Recordset eldest;
    // No FAMC means no parents' family, and the second condition keeps those who are a spouse in
    // some family. The order is by the last four characters of the birth date, so "3 MAY 1990"
    // sorts as "1990"; equal years fall back to Id.
    eldest.open(
        QStringLiteral("SELECT Id, GivenName, Surname FROM Indi WHERE FAMC IS NULL "
                       "AND Id IN (SELECT SpouseId FROM Spouse2Fam) ORDER BY substr(BIRT_Date, -4), Id"),
        store::session().cnnFamilyFile);
    // The loop below reads a head before it tests for the end, and its moveFirst() needs a row to
    // return to.
    if (eldest.eof())
        throw platform::Error(5, QStringLiteral("The sample has no cat to head a tree"));
    Table trees(QStringLiteral("TreeHeads"));
    int icon = 0;
    // Each display takes the next cat in age and the next icon. With two cats A and B, Outline
    // gets A, Descendant Tree gets B and Fanvine gets A again, with icons 1, 2 and 3.
    for (const char *display : {"Outline", "Descendant Tree", "Fanvine"}) {
        Recordset &t = trees.rst();
        t.addNew();
        store::SetDefaultTreeHeadFields(t, name);
        t.setValue(QStringLiteral("TreeHeadId"), eldest.value(QStringLiteral("Id")));
        t.setValue(QStringLiteral("TreeHeadName"),
                   eldest.value(QStringLiteral("GivenName")).toString().trimmed() + QLatin1Char(' ') +
                       eldest.value(QStringLiteral("Surname")).toString().trimmed());
        t.setValue(QStringLiteral("GenDisplayType"), QLatin1String(display));
        t.setValue(QStringLiteral("IconNo"), ++icon);
        t.update();
        eldest.moveNext();
        if (eldest.eof())
            eldest.moveFirst();
    }
    eldest.close();
}

// Every setup of the sample builds into the program's folder, where the
// sample file lies, never into the source it is made from.
void placeSetupFolders(const QString &programFolder)
{
    // Has to run after addSampleSetup(), or the new setup would keep the folder its defaults gave
    // it. For the program folder "/opt/kv" the setup Cats gets "/opt/kv/fampages/Cats".
    Table setups(QStringLiteral("WebSiteInfo"));
    Recordset &rst = setups.rst();
    for (rst.moveFirst(); !rst.eof(); rst.moveNext()) {
        rst.setValue(QStringLiteral("WebPageFolder"), programFolder + QStringLiteral("/fampages/") +
                                                          rst.value(QStringLiteral("SetupName")).toString());
        rst.update();
    }
}

// Returns the exit code of the program: 0 when the target is in place, 1 after any failure it
// reports. The import comes first and runs outside the transaction; pictures, setup and folders
// are then written in one.
int build(const QString &folder, const QString &target)
{
    QFile source(folder + QStringLiteral("/cats.txt"));
    if (!source.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(source.fileName()));
        return 1;
    }
    // Built aside and moved into place, so that a failed run leaves no file.
    const QString aside = target + QStringLiteral(".new");
    // Clears what an interrupted run may have left under this name.
    QFile::remove(aside);
    if (!store::CreateFamilyFile(aside))
        return 1;
    // Named as the file beside the pictures, not by the path of this build.
    if (!import::ImportGedcom(QStringLiteral("cats.ged"), SampleTime)) {
        // The connection is closed before the file is removed, here and in the handler below, so
        // that no open database is deleted.
        store::session().cnnFamilyFile->close();
        QFile::remove(aside);
        return 1;
    }
    try {
        store::session().cnnFamilyFile->beginTrans();
        {
            // The inner block ends the Builder, which closes both its tables before the setup is
            // added and the transaction committed. When a line throws, they are likewise closed
            // before the handler closes the connection.
            Builder builder(folder);
            QTextStream in(&source);
            while (!in.atEnd()) {
                const QString text = in.readLine().trimmed();
                if (text.isEmpty() || text.startsWith(QLatin1Char('#')))
                    continue;
                // Empty parts are kept by split(), so the columns hold their places: "NAME|3||10"
                // has four, the third empty.
                builder.line(text.split(QLatin1Char('|')));
            }
        }
        addSampleSetup();
        placeSetupFolders(QFileInfo(target).absolutePath());
        store::session().cnnFamilyFile->commitTrans();
        store::session().cnnFamilyFile->close();
    } catch (const platform::Error &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.description()));
        // No rollback is needed, since the whole file is thrown away.
        store::session().cnnFamilyFile->close();
        QFile::remove(aside);
        return 1;
    }
    // QFile::rename() does not overwrite, so the old target has to go. It goes only now, when the
    // new file is complete and closed; any failure before this leaves the old one untouched.
    QFile::remove(target);
    if (!QFile::rename(aside, target)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(target));
        return 1;
    }
    return 0;
}

} // namespace

// Prepares the surroundings and then hands over to build(). Both environment variables are set
// before the application object exists, because Qt picks its screen plugin while that is
// constructed, and the settings folder must be redirected before anything reads it. Wrong
// arguments end with 2, to tell them from a failed build.
int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: kv_make_sample <source folder> <family file>\n");
        return 2;
    }
    // The store remembers the default query in the settings: keep the
    // builder's own settings out of it.
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
    // The import sets the hourglass: a screen without a display will do.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Installed before the store and the import run, so that their messages reach the console.
    platform::installUi(std::make_unique<ConsoleUi>());
    // Both arguments are made absolute before the current folder changes, or a relative target
    // would land among the sources.
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const QString target = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
    // The import is given the bare name "cats.ged" and finds it through the current folder. The
    // program folder lies two levels up: from "/src/tools/sample" it becomes "/src".
    QDir::setCurrent(folder);
    // The new setup's emblem comes from the program's graphics folder.
    platform::app::setProgramFolder(QDir::cleanPath(folder + QStringLiteral("/../..")));
    return build(folder, target);
}

/*
 * Builds family files as earlier program versions laid them out, with sample content to put in
 * them. SampleOldFamilyFile makes the content for a version, and WriteOldFamilyFile creates the
 * tables and then the rows from it. Both sides ask Layout which changes the version has, and they
 * must ask about the same bounds: a row writer that sets a column the table builder left out would
 * name a field that is not there. Preparing the sample also writes picture and emblem files into
 * the folder given, so it is more than a plain value.
 */
#include "tests/support/old_layouts.h"

#include "platform/ado/ado.h"
#include "store/defaults.h"
#include "store/familyfile.h"
#include "store/session.h"
#include "store/columns.h"
#include "store/schema.h"
#include "store/thumbnail.h"

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QImage>

#include <memory>

namespace testsupport {

namespace {

using platform::ado::Catalog;
using platform::ado::ColumnDef;
using platform::ado::Connection;
using platform::ado::CursorType;
using platform::ado::DataType;
using platform::ado::IndexDef;
using platform::ado::LockType;
using platform::ado::Recordset;
using platform::ado::Source;
using platform::ado::TableDef;

using namespace store::columns;

// The layout of the version, asked one change at a time.
class Layout {
public:
    explicit Layout(QString version) : m_version(std::move(version)) {}
    // The file has the change of this bound.
    bool has(const char *bound) const { return !store::VersionBelow(m_version, QString::fromLatin1(bound)); }
    // The exact opposite of has() at the same bound, so an if and else on one bound covers each
    // version once.
    bool before(const char *bound) const { return !has(bound); }

private:
    QString m_version;
};

// The import date is the one column here that depends on the version; writeGenInfo leaves it
// unset.
TableDef genInfo(const Layout &v)
{
    TableDef t{
        QStringLiteral("GenInfo"),
        {allowEmpty(QStringLiteral("SorvaneVersion"), Text), allowEmpty(QStringLiteral("GEDCOMFile"), Text)},
        {}};
    if (v.has("2.2.9930"))
        t.columns << allowEmpty(QStringLiteral("ImportDate"), DateTime);
    return t;
}

TableDef albumToc(const Layout &v)
{
    // The columns are appended in steps so that each one takes its place in the table's order. The
    // description changes its type, not its name, at 2.2.9940: Text before, Memo from then on.
    TableDef t{QStringLiteral("AlbumTOC"),
               {allowEmpty(QStringLiteral("PictureDate"), Text), allowEmpty(QStringLiteral("Place"), Text),
                allowEmpty(QStringLiteral("Title"), Text),
                allowEmpty(QStringLiteral("ModificationDate"), DateTime),
                allowEmpty(QStringLiteral("EncodPicDate"), Text),
                ColumnDef{QStringLiteral("PicId"), Long, false, true},
                allowEmpty(QStringLiteral("PicDescr"), v.has("2.2.9940") ? Memo : Text)},
               {IndexDef{QStringLiteral("PicId"), QStringLiteral("PicId"), true, true}}};
    if (v.has("2.2"))
        t.columns << plain(QStringLiteral("NamesLeft"), YesNo);
    // Before 2.1.2 the row names a picture file; from then on it holds the picture's bytes and
    // type. Type and bytes are added in two steps because PicFilename comes between them from
    // 2.2.9900 on.
    if (v.before("2.1.2"))
        t.columns << allowEmpty(QStringLiteral("PictureFilename"), Text);
    else
        t.columns << allowEmpty(QStringLiteral("PicType"), Text);
    if (v.has("2.2.9900"))
        t.columns << allowEmpty(QStringLiteral("PicFilename"), Text);
    if (v.has("2.1.2"))
        t.columns << allowEmpty(QStringLiteral("Picture"), Binary);
    if (v.has("2.2.9900"))
        t.columns << plain(QStringLiteral("Rectangle"), YesNo);
    if (v.has("2.2.9920"))
        t.columns << allowEmpty(QStringLiteral("Thumb"), Binary)
                  << allowEmpty(QStringLiteral("PicWidth"), Long)
                  << allowEmpty(QStringLiteral("PicHeight"), Long);
    return t;
}

TableDef pic2Person(const Layout &v)
{
    TableDef t{QStringLiteral("Pic2Person"),
               {plain(QStringLiteral("PicId"), Long), plain(QStringLiteral("PersId"), Long),
                allowEmpty(QStringLiteral("X"), Text), allowEmpty(QStringLiteral("Y"), Text)},
               {IndexDef{QStringLiteral("PicId"), QStringLiteral("PicId"), false, false}}};
    if (v.has("2.2.9900"))
        t.columns << allowEmpty(QStringLiteral("Width"), Text) << allowEmpty(QStringLiteral("Height"), Text);
    // Added last and outside the condition, so that Name follows Width and Height where the layout
    // has them and Y where it does not.
    t.columns << allowEmpty(QStringLiteral("Name"), Text);
    return t;
}

TableDef webSiteInfo(const Layout &v)
{
    TableDef t{QStringLiteral("WebSiteInfo"),
               {allowEmpty(QStringLiteral("SiteTitle"), Text), allowEmpty(QStringLiteral("TitleStory"), Memo),
                allowEmpty(QStringLiteral("HomePageName"), Text), plain(QStringLiteral("Standalone"), YesNo)},
               {}};
    if (v.has("2.2"))
        t.columns << allowEmpty(QStringLiteral("PersPages"), Long);
    t.columns << allowEmpty(QStringLiteral("PageStyle"), Long) << allowEmpty(QStringLiteral("CellFg"), Long)
              << allowEmpty(QStringLiteral("CellBg"), Long)
              << allowEmpty(QStringLiteral("MaxGenOnPage"), Long);
    if (v.has("2.1"))
        t.columns << allowEmpty(QStringLiteral("MaxTotalGens"), Long);
    t.columns << allowEmpty(QStringLiteral("MaxPrivacyAge"), Long);
    if (v.has("2.1"))
        t.columns << allowEmpty(QStringLiteral("HideLiving"), Long);
    t.columns << allowEmpty(QStringLiteral("WebPageFolder"), Text);
    // The emblem changes at the same bound as the album's pictures: a file name before 2.1.2, then
    // a type and the bytes.
    if (v.before("2.1.2"))
        t.columns << allowEmpty(QStringLiteral("EmblemFilename"), Text);
    else
        t.columns << allowEmpty(QStringLiteral("EmblemFiletype"), Text)
                  << allowEmpty(QStringLiteral("EmblemPicture"), Binary);
    if (v.has("2.2.9900"))
        t.columns << plain(QStringLiteral("SetupName"), Text)
                  << plain(QStringLiteral("Pictures4ThisTreeOnly"), YesNo);
    // These three columns end at 2.2.9940. GenDisplayType is YesNo up to 2.2.9900 and Long from
    // there, so the value that setup() prepares has to change its type at the same bound.
    if (v.before("2.2.9940")) {
        t.columns << plain(QStringLiteral("GenDisplayType"), v.has("2.2.9900") ? Long : YesNo)
                  << allowEmpty(QStringLiteral("AncestorId"), Long)
                  << allowEmpty(QStringLiteral("AncestorName"), Text);
    }
    return t;
}

// Before 2.2.9900 the items were keyed by their name and had a second index.
TableDef selectedItems(const Layout &v)
{
    // From 2.2.9900 on a row tells which setup it belongs to and has no column for the item's
    // name, which is still the first field of ItemValue.
    if (v.has("2.2.9900"))
        return {
            QStringLiteral("SelectedItems"),
            {allowEmpty(QStringLiteral("SetupName"), Text), allowEmpty(QStringLiteral("ItemValue"), Text)},
            {IndexDef{QStringLiteral("SetupName"), QStringLiteral("SetupName"), false, false}}};
    return {QStringLiteral("SelectedItems"),
            {allowEmpty(QStringLiteral("ItemName"), Text), allowEmpty(QStringLiteral("ItemValue"), Text)},
            {IndexDef{QStringLiteral("ItemName"), QStringLiteral("ItemName"), true, true},
             IndexDef{QStringLiteral("ItemValue"), QStringLiteral("ItemValue"), false, false}}};
}

// Tables that differ between the versions handled here come from the builders above. The others
// come from the store's own functions, which are not told the version, so a change to one of those
// functions also changes the old files made here. The row writers fill only GenInfo, Indi,
// AlbumTOC, Pic2Person, WebSiteInfo and SelectedItems.
void createTables(Catalog &catalog, const Layout &v)
{
    catalog.appendTable(genInfo(v));
    store::CreateIndiTable(catalog);
    store::CreateFamTable(catalog);
    catalog.appendTable(albumToc(v));
    if (v.has("2.2.9910"))
        store::CreatePicListQueriesTable(catalog);
    store::CreateSchemaIndiTable(catalog);
    store::CreateSchemaFamTable(catalog);
    store::CreateFam2ChildTable(catalog);
    store::CreateSpouse2FamTable(catalog);
    catalog.appendTable(pic2Person(v));
    store::CreateWebAddrTable(catalog);
    catalog.appendTable(webSiteInfo(v));
    catalog.appendTable(selectedItems(v));
    if (v.has("2.2.9940")) {
        store::CreateTreeHeadsTable(catalog);
        store::CreateIndi2PageTable(catalog);
    }
    store::CreateUniqueIdsTable(catalog);
}

// Adds rows to one table through a recordset that stays open as long as the object lives. A row is
// add(), any number of set() calls, then store(). Since add() and set() return the object, a
// writer can set the common fields in one chain, add others under a condition, and store the row
// only when it is complete.
class Rows {
public:
    Rows(const std::shared_ptr<Connection> &cnn, const QString &table)
    {
        m_rst.open(table, cnn, CursorType::Static, LockType::Optimistic, Source::Table);
    }
    // Closes the recordset at the end of the writer that opened it, and so before
    // WriteOldFamilyFile closes the connection.
    ~Rows() { m_rst.close(); }
    Rows &add()
    {
        m_rst.addNew();
        return *this;
    }
    Rows &set(const QString &field, const QVariant &value)
    {
        m_rst.setValue(field, value);
        return *this;
    }
    void store() { m_rst.update(); }

private:
    Recordset m_rst;
};

// Keeps a missing text apart from an empty one: a null QString becomes a null value, while an
// empty one is stored as text.
QVariant textOrNull(const QString &text)
{
    return text.isNull() ? QVariant() : QVariant(text);
}

// The same distinction for bytes; a picture that has none reaches the column as null.
QVariant bytesOrNull(const QByteArray &bytes)
{
    return bytes.isNull() ? QVariant() : QVariant(bytes);
}

// The item record as files before 2.2 held it: without the fourth field.
QString withoutShowInTree(const QString &item)
{
    QStringList fields = item.split(QLatin1Char('\t'));
    // With five fields "a, b, c, d, e" parted by tabs, index 3 is "d" and "a, b, c, e" remains. An
    // item with fewer than four fields passes through unchanged.
    if (fields.size() >= 4)
        fields.removeAt(3);
    return fields.join(QLatin1Char('\t'));
}

void writeGenInfo(const std::shared_ptr<Connection> &cnn, const Layout &, const OldFamilyFile &content)
{
    Rows(cnn, QStringLiteral("GenInfo"))
        .add()
        .set(QStringLiteral("SorvaneVersion"), content.version)
        .set(QStringLiteral("GEDCOMFile"), textOrNull(content.gedcomFile))
        .store();
}

void writeIndividuals(const std::shared_ptr<Connection> &cnn, const OldFamilyFile &content)
{
    Rows indi(cnn, QStringLiteral("Indi"));
    for (const OldIndi &person : content.individuals)
        indi.add()
            .set(QStringLiteral("Id"), person.id)
            .set(QStringLiteral("Surname"), person.surname)
            .set(QStringLiteral("GivenName"), person.givenName)
            .store();
}

// Writes each picture and then its names, with both tables open at once. Every group of fields set
// under a condition matches a condition in albumToc or pic2Person.
void writePictures(const std::shared_ptr<Connection> &cnn, const Layout &v, const OldFamilyFile &content)
{
    Rows album(cnn, QStringLiteral("AlbumTOC"));
    Rows names(cnn, QStringLiteral("Pic2Person"));
    // The album rows are stored without a PicId, so this counter has to follow the numbers the
    // table gives. It goes up for each picture, with names or without: in the sample the second
    // picture has none, and the names of the third still get 3.
    int picId = 0;
    for (const OldPicture &p : content.pictures) {
        album.add()
            .set(QStringLiteral("PictureDate"), textOrNull(p.pictureDate))
            .set(QStringLiteral("Place"), textOrNull(p.place))
            .set(QStringLiteral("Title"), textOrNull(p.title))
            .set(QStringLiteral("EncodPicDate"), textOrNull(p.encodPicDate))
            .set(QStringLiteral("PicDescr"), textOrNull(p.descr));
        if (v.has("2.2"))
            album.set(QStringLiteral("NamesLeft"), p.namesLeft);
        // The same split as in albumToc: the path of the picture's file, or its bytes and type.
        if (v.before("2.1.2")) {
            album.set(QStringLiteral("PictureFilename"), textOrNull(p.pictureFile));
        } else {
            album.set(QStringLiteral("Picture"), bytesOrNull(p.picture))
                .set(QStringLiteral("PicType"), textOrNull(p.picType));
        }
        if (v.has("2.2.9900"))
            album.set(QStringLiteral("PicFilename"), textOrNull(p.picFilename))
                .set(QStringLiteral("Rectangle"), p.rectangle);
        if (v.has("2.2.9920"))
            album.set(QStringLiteral("Thumb"), bytesOrNull(p.thumb))
                .set(QStringLiteral("PicWidth"), p.picWidth)
                .set(QStringLiteral("PicHeight"), p.picHeight);
        album.store();
        ++picId; // a new file numbers its pictures from 1
        for (const OldName &n : p.names) {
            names.add()
                .set(QStringLiteral("PicId"), picId)
                .set(QStringLiteral("PersId"), n.persId)
                .set(QStringLiteral("X"), n.x)
                .set(QStringLiteral("Y"), n.y)
                .set(QStringLiteral("Name"), n.name);
            if (v.has("2.2.9900"))
                names.set(QStringLiteral("Width"), n.width).set(QStringLiteral("Height"), n.height);
            names.store();
        }
    }
}

// Writes each setup and then its items. From 2.2.9900 on the two are joined by the setup's name;
// before that an item row says nothing of its setup.
void writeSetups(const std::shared_ptr<Connection> &cnn, const Layout &v, const OldFamilyFile &content)
{
    Rows setups(cnn, QStringLiteral("WebSiteInfo"));
    Rows items(cnn, QStringLiteral("SelectedItems"));
    for (const OldSetup &s : content.setups) {
        // Standalone, PageStyle, MaxGenOnPage and MaxPrivacyAge get the same values in every
        // setup, whatever the content says. Columns such as TitleStory, HomePageName, CellFg,
        // CellBg and WebPageFolder are left unset.
        setups.add()
            .set(QStringLiteral("SiteTitle"), textOrNull(s.siteTitle))
            .set(QStringLiteral("Standalone"), true)
            .set(QStringLiteral("PageStyle"), 0)
            .set(QStringLiteral("MaxGenOnPage"), 4)
            .set(QStringLiteral("MaxPrivacyAge"), 90);
        if (v.has("2.1"))
            setups.set(QStringLiteral("MaxTotalGens"), s.maxTotalGens)
                .set(QStringLiteral("HideLiving"), s.hideLiving);
        if (v.has("2.2"))
            setups.set(QStringLiteral("PersPages"), s.persPages);
        if (v.before("2.1.2"))
            setups.set(QStringLiteral("EmblemFilename"), textOrNull(s.emblemFile));
        else
            setups.set(QStringLiteral("EmblemPicture"), bytesOrNull(s.emblem))
                .set(QStringLiteral("EmblemFiletype"), textOrNull(s.emblemType));
        if (v.has("2.2.9900"))
            setups.set(QStringLiteral("SetupName"), s.setupName)
                .set(QStringLiteral("Pictures4ThisTreeOnly"), s.pictures4ThisTreeOnly);
        // The caller may leave genDisplayType null to get a row in which the column was never set.
        if (v.before("2.2.9940") && !s.genDisplayType.isNull())
            setups.set(QStringLiteral("GenDisplayType"), s.genDisplayType);
        if (v.before("2.2.9940"))
            setups.set(QStringLiteral("AncestorId"), s.ancestorId)
                .set(QStringLiteral("AncestorName"), textOrNull(s.ancestorName));
        setups.store();

        for (const QString &item : s.items) {
            // The content holds items in their longer form for all versions; the field that came
            // with 2.2 is taken out only here, on the way into the file.
            items.add().set(QStringLiteral("ItemValue"), v.has("2.2") ? item : withoutShowInTree(item));
            // The older layout has a column for the item's name, which is filled from the text
            // before the first tab.
            if (v.has("2.2.9900"))
                items.set(QStringLiteral("SetupName"), s.setupName);
            else
                items.set(QStringLiteral("ItemName"), item.section(QLatin1Char('\t'), 0, 0));
            items.store();
        }
    }
}

void writeRows(const std::shared_ptr<Connection> &cnn, const Layout &v, const OldFamilyFile &content)
{
    writeGenInfo(cnn, v, content);
    writeIndividuals(cnn, content);
    writePictures(cnn, v, content);
    writeSetups(cnn, v, content);
}

// Replaces a file that is already there and throws when it cannot be opened or takes fewer bytes
// than given, so a test stops here and not later on a half-made sample. The folder must exist.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

// Prepares one picture as the version would hold it. Null bytes stand for a picture whose file is
// gone: its path is still set, but no file is written and the row gets no picture. The caller adds
// the title, place, dates and names.
OldPicture picture(const Layout &v, const QString &folder, const QString &base, const QByteArray &bytes)
{
    OldPicture p;
    p.pictureFile = folder + QLatin1Char('/') + base + QStringLiteral(".jpg");
    // The file is written for every version, even where the row carries the bytes itself.
    if (!bytes.isNull())
        writeFile(p.pictureFile, bytes);
    if (v.has("2.1.2") && !bytes.isNull()) {
        p.picture = bytes;
        p.picType = QStringLiteral("jpg");
    }
    // The bare name, without folder or extension: for "beach" in the folder /t the file is
    // /t/beach.jpg and this is "beach".
    if (v.has("2.2.9900"))
        p.picFilename = base;
    if (v.has("2.2.9920")) {
        // A picture without bytes is not measured and keeps the values of a fresh PictureMeasure.
        // An empty thumbnail is turned into a null one, so that bytesOrNull stores null and not
        // zero bytes.
        const store::PictureMeasure m =
            bytes.isNull() ? store::PictureMeasure() : store::MeasureStoredPicture(bytes);
        p.thumb = m.thumbnail.isEmpty() ? QByteArray() : m.thumbnail;
        p.picWidth = m.widthTwips;
        p.picHeight = m.heightTwips;
    }
    p.namesLeft = true;
    return p;
}

// Prepares one setup with the default items. The path of the emblem is used only before 2.1.2;
// later versions get the bytes of the same image.
OldSetup setup(const Layout &v, const QString &name, const QString &emblemPath, int type, int ancestor,
               const QString &ancestorName)
{
    OldSetup s;
    s.setupName = name;
    s.siteTitle = QStringLiteral("The %1 site").arg(name);
    if (v.before("2.1.2")) {
        s.emblemFile = emblemPath;
    } else {
        s.emblem = GifBytes();
        s.emblemType = QStringLiteral("gif");
    }
    // Matches the column's type in webSiteInfo. Type 0 becomes true before 2.2.9900 and stays 0
    // from then on; type 2 would be false in the older form, which cannot tell it from 1.
    s.genDisplayType = v.has("2.2.9900") ? QVariant(type) : QVariant(type == 0);
    s.ancestorId = ancestor;
    s.ancestorName = ancestorName;
    s.maxTotalGens = 7;
    s.hideLiving = 1;
    // The column exists from 2.2 on, so a file between 2.2 and 2.2.9900 gets the value a new
    // OldSetup starts with.
    if (v.has("2.2.9900"))
        s.persPages = 1;
    s.items = store::DefaultItemValues();
    return s;
}

} // namespace

// The bounds that the code above asks Layout about, oldest first. A new bound used there belongs
// in this list too. A version below the first one gets the oldest layout.
QStringList LayoutBounds()
{
    return {QStringLiteral("2.1"),      QStringLiteral("2.1.2"),    QStringLiteral("2.2"),
            QStringLiteral("2.2.9900"), QStringLiteral("2.2.9910"), QStringLiteral("2.2.9920"),
            QStringLiteral("2.2.9930"), QStringLiteral("2.2.9940")};
}

// The version in the content decides both the tables and the rows, so content prepared for another
// version must not simply be given a new number: its values may be of the wrong type or absent.
void WriteOldFamilyFile(const QString &path, const OldFamilyFile &content)
{
    const Layout v(content.version);
    std::shared_ptr<Connection> cnn = Catalog::createDatabase(path);
    {
        // The catalog lives only while the tables are made and is gone before the first row is
        // written.
        Catalog catalog(cnn);
        createTables(catalog, v);
    }
    writeRows(cnn, v, content);
    cnn->close();
}

// Makes a one-coloured picture with a black line across the middle. The same size and seed draw
// the same image, and another seed gives another colour, so pictures can be told apart.
QByteArray JpegBytes(int width, int height, int seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    // The hue is in degrees: seed 1 gives 47, seed 2 gives 94, and seed 8 wraps from 376 to 16.
    // The seed must not be negative, as the remainder would then fall outside the range of hues.
    image.fill(QColor::fromHsv((seed * 47) % 360, 200, 220));
    for (int x = 0; x < width; ++x)
        image.setPixelColor(x, height / 2, QColor(Qt::black));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

QByteArray GifBytes()
{
    static const unsigned char gif[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80,
                                        0x00, 0x00, 0xff, 0x00, 0x00, 0xff, 0xff, 0xff, 0x21, 0xf9, 0x04,
                                        0x01, 0x00, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x01,
                                        0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3b};
    // The length is passed along because the data contains zero bytes, at which a plain C string
    // would end.
    return QByteArray(reinterpret_cast<const char *>(gif), sizeof gif);
}

// Builds content that fits the version and writes beach.jpg, portrait.jpg and emblem.gif into
// fileFolder, which must exist. The GEDCOM path is only text; no such file is made. The names and
// setups refer to the two individuals by the ids 1 and 2, so these have to change together.
OldFamilyFile SampleOldFamilyFile(const QString &version, const QString &fileFolder)
{
    const Layout v(version);
    OldFamilyFile f;
    f.version = version;
    f.gedcomFile = QStringLiteral("/home/family/smith.ged");
    f.individuals = {{1, QStringLiteral("Smith"), QStringLiteral("John")},
                     {2, QStringLiteral("Smith"), QStringLiteral("Mary")}};

    OldPicture beach = picture(v, fileFolder, QStringLiteral("beach"), JpegBytes(60, 40, 1));
    beach.title = QStringLiteral("At the beach");
    beach.place = QStringLiteral("Nice");
    beach.pictureDate = QStringLiteral("Abt. 1950");
    beach.encodPicDate = QStringLiteral("195000002");
    beach.descr = QStringLiteral("John and a friend at the sea");
    // The second name has the id -1, which belongs to none of the individuals: a person known only
    // by the text beside the picture.
    beach.names = {
        {1, QStringLiteral("10"), QStringLiteral("12"), QStringLiteral("0"), QStringLiteral("0"),
         QStringLiteral("John Smith")},
        {-1, QString(""), QString(""), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("A friend")}};
    // Null bytes make this the picture whose file cannot be found. It has no names either, so it
    // also shows whether the numbering of the pictures after it holds.
    OldPicture attic = picture(v, fileFolder, QStringLiteral("moved-away"), QByteArray());
    attic.title = QStringLiteral("In the attic");
    OldPicture portrait = picture(v, fileFolder, QStringLiteral("portrait"), JpegBytes(30, 90, 2));
    portrait.title = QStringLiteral("Mary");
    portrait.names = {{2, QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("0"), QStringLiteral("0"),
                       QStringLiteral("Mary Smith")}};
    f.pictures = {beach, attic, portrait};

    const QString emblemPath = fileFolder + QStringLiteral("/emblem.gif");
    writeFile(emblemPath, GifBytes());
    f.setups = {setup(v, QStringLiteral("Default"), emblemPath, 0, 1, QStringLiteral("John Smith"))};
    // A second setup needs the SetupName column; in an older file its items could not be told from
    // those of the first, and their names would occur twice in the key.
    if (v.has("2.2.9900"))
        f.setups << setup(v, QStringLiteral("Cousins"), emblemPath, 2, 2, QStringLiteral("Mary Smith"));
    return f;
}

} // namespace testsupport

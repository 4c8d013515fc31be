/*
 * Copies the pictures of an old Jet album into the open family file and gathers the names shown in
 * them for matching against its individuals. ImportPreV2Album has a helper process read the
 * album's table, then importRows checks the family file, renews the two work tables and lets
 * copyRows store one picture after another within a transaction. The matching half works on what
 * that leaves behind: FindLongestPrefix yields a length k, OpenMatchingNames turns it into a list
 * of candidates, and WriteMatchRows stores the answer for one old name. The recordsets in
 * store::session() carry the state between the two halves, so the work tables must stay open after
 * the import.
 */
#include "import/oldalbum.h"

#include "platform/ado/jet_reader.h"
#include "platform/app/error.h"
#include "platform/app/program.h"
#include "platform/app/regular_file.h"
#include "platform/app/runtime_errors.h"
#include "platform/ui/prompts.h"
#include "store/blob.h"
#include "store/session.h"
#include "store/name_index.h"
#include "store/schema.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>

#include <functional>

namespace import {

using platform::Answer;
using platform::Error;
using platform::MsgBox;
using platform::ado::Criterion;
using platform::ado::CursorType;
using platform::ado::JetRecordset;
using platform::ado::LockType;
using platform::ado::Recordset;
using platform::ado::Source;
using platform::ado::Value;
namespace mb = platform::mb;
namespace err = platform::err;

// 0 is none of the MatchResult values, so before the first answer WriteMatchRows would write
// nothing for it.
qint16 intMatchResult = 0;

namespace {

// The constants of one file are initialised in the order they are defined. The two breaks must
// therefore stay above the messages built from them, or those would be joined with strings not yet
// constructed.
const QString kBreak = QStringLiteral("\r\n");
const QString kTwoBreaks = kBreak + kBreak;

const QString kEmptyAlbum = QStringLiteral("The selected pre-V2 photo album contains no ") +
                            QStringLiteral("pictures, hence there is nothing to import. ") + kTwoBreaks +
                            QStringLiteral("Click OK and select another pre-V2 photo album.");

const QString kNoFamilyFile = QStringLiteral("No family file is currently open. You must first open ") +
                              QStringLiteral("an existing family file or create a new one.");

const QString kNoIndividuals =
    QStringLiteral("There are no individuals in the family file, ") +
    QStringLiteral("therefore you will not be able to match the ") +
    QStringLiteral("individuals in old Photo Album with those in the ") +
    QStringLiteral("family file. We recommend that you import ") + QStringLiteral("a GEDCOM file first.") +
    kTwoBreaks + QStringLiteral("Click Cancel to quit the import of the pre-V2 Photo ") +
    QStringLiteral("Album or click OK to continue without matching the ") + QStringLiteral("individuals.");

QString duplicateQuestion(const QString &path)
{
    return QStringLiteral("The picture") + kTwoBreaks + path + kTwoBreaks +
           QStringLiteral("is already present in the current family file ") +
           QStringLiteral("and will not be added again.") + kTwoBreaks +
           QStringLiteral("Click Yes to continue receiving messages ") +
           QStringLiteral("about duplicate picture file, No to skip ") +
           QStringLiteral("future messages, or Cancel to quit the import.");
}

QString notAnAlbum(const QString &path)
{
    return QStringLiteral("The file ") + path + QStringLiteral(" is not a photo album. ") +
           QStringLiteral(" Please select a valid photo album.");
}

// A column the album lacks is skipped, as if it held nothing.
Value oldValue(const JetRecordset &rst, const QString &field)
{
    if (!rst.hasField(field))
        return Value();
    return rst.value(field);
}

OldPicture readOldPicture(const JetRecordset &rst)
{
    OldPicture p;
    p.pictureFilename = oldValue(rst, QStringLiteral("PictureFilename"));
    p.pictureDate = oldValue(rst, QStringLiteral("PictureDate"));
    p.place = oldValue(rst, QStringLiteral("Place"));
    p.picDescr = oldValue(rst, QStringLiteral("PicDescr"));
    p.modificationDate = oldValue(rst, QStringLiteral("ModificationDate"));
    p.encodPicDate = oldValue(rst, QStringLiteral("EncodPicDate"));
    p.participants = oldValue(rst, QStringLiteral("Participants"));
    return p;
}

// Text values go over as the text they are; Null stays Null.
Value asText(const Value &value)
{
    if (value.isNull())
        return Value();
    return Value(value.toString());
}

// The base name and extension an old path gives; Null for a Null path.
void pictureName(const Value &path, Value &baseName, Value &extension)
{
    if (path.isNull()) {
        baseName = Value();
        extension = Value();
        return;
    }
    QString base, ext;
    SplitPicturePath(path.toString(), base, ext);
    baseName = Value(base);
    extension = Value(ext);
}

bool sameValue(const Value &stored, const Value &wanted)
{
    // Null matches only Null: a stored empty text and a wanted Null are different. Other values
    // are compared as text because AddOldPicture stores them through asText, so a date code that
    // was a number in the album still equals its stored copy.
    if (stored.isNull() || wanted.isNull())
        return stored.isNull() && wanted.isNull();
    return stored.toString().compare(wanted.toString(), Qt::CaseInsensitive) == 0;
}

// Deletes and creates one work table and opens its recordset on it.
void renewWorkTable(Recordset &rst, const QString &table, const std::function<void()> &create)
{
    // The matching needs this recordset open after an import, so a second import can find it still
    // open on the table about to be deleted.
    if (rst.isOpen())
        rst.close();
    try {
        store::session().catFamilyFile.deleteTable(table);
    } catch (const Error &e) {
        // On the first import into a family file there is no table to delete, which is fine. Any
        // other failure leaves before create(), so the old table is not built upon.
        if (e.number() != err::ItemNotFound)
            throw;
    }
    create();
    rst.open(table, store::session().cnnFamilyFile, CursorType::Keyset, LockType::Optimistic, Source::Table);
}

// The PreV2Indi row of the name, added when there is none; it becomes current.
qint32 oldNameId(const QString &name)
{
    Recordset &names = *store::session().rstPreV2Indi;
    // An empty table has no first row to move to, so the search is skipped and the name is added
    // at once.
    if (names.recordCount() > 0) {
        names.moveFirst();
        if (names.find(Criterion::equals(QStringLiteral("Name"), name)))
            return names.value(QStringLiteral("Id")).toInt();
    }
    names.addNew();
    names.setValue(QStringLiteral("Name"), name);
    names.update();
    // The Id is read back from the row just stored, which update() leaves current. CollectNames
    // writes it as the PersId of its link rows.
    return names.value(QStringLiteral("Id")).toInt();
}

// A row added or edited but not stored when a failure struck goes.
void dropPendingRow(Recordset &rst)
{
    if (rst.isOpen() && rst.editMode() != platform::ado::EditMode::None)
        rst.cancelUpdate();
}

// Commits what the import stored. When even that fails, nothing of it
// stays, and the picture list is read again so it shows no phantom rows.
void keepStored(Recordset &pictures)
{
    try {
        store::session().cnnFamilyFile->commitTrans();
    } catch (const Error &) {
        // A failed commit can already have ended the transaction, and a rollback without one would
        // raise an error of its own in place of the commit's.
        if (store::session().cnnFamilyFile->inTransaction())
            store::session().cnnFamilyFile->rollbackTrans();
        if (pictures.isOpen())
            pictures.requery();
        throw;
    }
}

// Every old row in the table's order; false after Cancel at a duplicate.
bool copyRows(JetRecordset &rstOld, OldAlbumHost &host, Recordset &pictures, bool blnCollectNames)
{
    bool blnDuplicateMessages = true;
    for (rstOld.moveFirst(); !rstOld.eof(); rstOld.moveNext()) {
        const OldPicture picture = readOldPicture(rstOld);
        // Either branch leaves the picture list on the record of this picture, the one found or
        // the one just added. CollectNames below relies on that for its PicId.
        if (FindPresentPicture(pictures, picture)) {
            if (blnDuplicateMessages) {
                const Answer answer = MsgBox(duplicateQuestion(picture.pictureFilename.toString()),
                                             mb::YesNoCancel | mb::Question | mb::DefaultButton2);
                // Cancel leaves before this picture's names are gathered; the pictures before it
                // keep theirs.
                if (answer == Answer::Cancel)
                    return false;
                // No silences only the question. Later duplicates are still detected and not added
                // again, and their names are still gathered.
                if (answer == Answer::No)
                    blnDuplicateMessages = false;
            }
        } else {
            AddOldPicture(pictures, picture);
        }
        host.refreshPictureList();
        if (blnCollectNames)
            CollectNames(picture.participants, pictures.value(QStringLiteral("PicId")));
    }
    return true;
}

QString damagedNames(int picture, const Value &path)
{
    // The path is filled in after the number, so a percent sign in a file name is not taken for a
    // place marker.
    const QString which =
        path.isNull() || path.toString().isEmpty()
            ? QStringLiteral("picture %1 of the old album").arg(picture)
            : QStringLiteral("picture %1 of the old album (%2)").arg(picture).arg(path.toString());
    return QStringLiteral("The names shown in %1 are damaged: the last of them is not closed by a \"|\". "
                          "Nothing was imported.")
        .arg(which);
}

// A damaged names text ends the import before anything is written, so the
// family file stays as it was.
void checkParticipants(JetRecordset &rstOld)
{
    int picture = 0;
    for (rstOld.moveFirst(); !rstOld.eof(); rstOld.moveNext()) {
        // Counts every record from 1, also those without names: damage in the third record is
        // reported as picture 3 even when the second shows nobody.
        ++picture;
        const Value participants = oldValue(rstOld, QStringLiteral("Participants"));
        if (participants.isNull())
            continue;
        try {
            // The triples are thrown away; the call is made only for the error it raises on a
            // damaged text. The error number is kept and the message replaced by one that says
            // which picture it was.
            SplitParticipants(participants.toString());
        } catch (const Error &e) {
            throw Error(e.number(),
                        damagedNames(picture, oldValue(rstOld, QStringLiteral("PictureFilename"))));
        }
    }
}

// The import proper, past the opening of the old album.
ImportEnd importRows(JetRecordset &rstOld, OldAlbumHost &host)
{
    if (!store::session().blnFamilyFileOpen) {
        MsgBox(kNoFamilyFile, mb::OKOnly | mb::Exclamation);
        return ImportEnd::HideWindow;
    }

    // Opening it afresh makes the count below that of the Indi table in the family file open now.
    if (store::session().rstIndi->isOpen())
        store::session().rstIndi->close();
    store::session().rstIndi->open(QStringLiteral("Indi"), store::session().cnnFamilyFile, CursorType::Keyset,
                                   LockType::Optimistic, Source::Table);
    bool blnCollectNames = true;
    if (store::session().rstIndi->recordCount() == 0) {
        if (MsgBox(kNoIndividuals, mb::OKCancel | mb::Question | mb::DefaultButton2) != Answer::OK)
            return ImportEnd::HideWindow;
        // With nobody to match against, the pictures alone are imported. The names texts are then
        // not checked either, so a damaged one does not stop the import, and the run ends with
        // HideWindow instead of ShowNames.
        blnCollectNames = false;
    }
    if (blnCollectNames)
        checkParticipants(rstOld);

    // The list belongs to the host: one already open is used as it is, and either way it stays
    // open afterwards.
    Recordset &pictures = host.pictureList();
    if (!pictures.isOpen())
        pictures.open(QStringLiteral("AlbumTOC"), store::session().cnnFamilyFile, CursorType::Keyset,
                      LockType::Optimistic, Source::Table);

    // The catalog has to point at the open family file before renewWorkTable deletes and creates
    // tables through it. This happens ahead of beginTrans, so a rollback in keepStored takes back
    // rows but not the new work tables.
    store::session().catFamilyFile.setActiveConnection(store::session().cnnFamilyFile);
    renewWorkTable(*store::session().rstPreV2Indi, QStringLiteral("PreV2Indi"),
                   [] { store::CreatePreV2IndiTable(store::session().catFamilyFile); });
    renewWorkTable(*store::session().rstPreV2Pic2Person, QStringLiteral("PreV2Pic2Person"),
                   [] { store::CreatePreV2Pic2PersonTable(store::session().catFamilyFile); });

    // One transaction, committed on every way out, so that what was stored
    // before a Cancel or a failure stays, without a disk flush per row.
    const bool ownTransaction = !store::session().cnnFamilyFile->inTransaction();
    // A transaction already running belongs to whoever began it, so it is neither committed nor
    // rolled back here.
    if (ownTransaction)
        store::session().cnnFamilyFile->beginTrans();
    bool finished = false;
    try {
        finished = copyRows(rstOld, host, pictures, blnCollectNames);
    } catch (...) {
        // The failure may have struck in any of the three recordsets while a row was half filled.
        // Those rows are cancelled before the commit, so that it covers complete rows only.
        dropPendingRow(pictures);
        dropPendingRow(*store::session().rstPreV2Indi);
        dropPendingRow(*store::session().rstPreV2Pic2Person);
        if (ownTransaction)
            keepStored(pictures);
        throw;
    }
    // Reached after a Cancel too, since copyRows then returns false instead of throwing.
    if (ownTransaction)
        keepStored(pictures);
    if (!finished)
        return ImportEnd::HideWindow;
    return blnCollectNames ? ImportEnd::ShowNames : ImportEnd::HideWindow;
}

// Escapes the LIKE wildcards, so that the text matches only itself.
QString likeLiteral(const QString &text)
{
    QString out;
    out.reserve(text.size() + 4);
    for (const QChar c : text) {
        // The backslash is the escape character itself and must be doubled as well, or it would
        // swallow the character after it. "50%_a" becomes "50\%\_a".
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

// OpenMatchingNames tests the same expression in its WHERE, so the pattern is held against the
// very text returned as FullName. A full name contains ", " even when parts are Null: the surname
// Smith alone gives "Smith," and two blanks, and FindLongestPrefix looks for that comma.
const QString kFullNameSelect = QStringLiteral("SELECT ") + FullNameSql() +
                                QStringLiteral(" AS FullName, BIRT_Date, DEAT_Date, Id FROM Indi");
const QString kFullNameOrder = store::NameOrderSql();

} // namespace

void SplitPicturePath(const QString &path, QString &baseName, QString &extension)
{
    // The folders are cut off before the point is looked for, so that "C:\old.pics\beach" gives
    // "beach" without an extension. Without any separator both searches give -1 and mid(0) keeps
    // the whole text.
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    const QString fileName = path.mid(slash + 1);
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) {
        baseName = fileName;
        extension.clear();
        return;
    }
    // Only the last point divides: "trip.day1.jpg" gives "trip.day1" and "jpg", and ".jpg" gives
    // an empty base name.
    baseName = fileName.left(dot);
    extension = fileName.mid(dot + 1);
}

bool FindPresentPicture(Recordset &pictureList, const OldPicture &picture)
{
    if (pictureList.recordCount() == 0)
        return false;
    Value baseName, extension;
    pictureName(picture.pictureFilename, baseName, extension);
    const Criterion sameName = Criterion::equals(QStringLiteral("PicFilename"), baseName);
    pictureList.moveFirst();
    // The first search may stop on the current row; the later ones skip one row, or they would
    // find the same row for ever. Several records can share a base name, so the search goes on
    // until the other three fields agree as well.
    for (bool found = pictureList.find(sameName); found; found = pictureList.find(sameName, 1)) {
        if (sameValue(pictureList.value(QStringLiteral("PicType")), extension) &&
            sameValue(pictureList.value(QStringLiteral("EncodPicDate")), picture.encodPicDate) &&
            sameValue(pictureList.value(QStringLiteral("Place")), picture.place))
            return true;
    }
    return false;
}

void AddOldPicture(Recordset &pictureList, const OldPicture &picture)
{
    Value baseName, extension;
    pictureName(picture.pictureFilename, baseName, extension);
    pictureList.addNew();
    pictureList.setValue(QStringLiteral("PictureDate"), asText(picture.pictureDate));
    pictureList.setValue(QStringLiteral("Place"), asText(picture.place));
    pictureList.setValue(QStringLiteral("Title"), asText(picture.picDescr));
    pictureList.setValue(QStringLiteral("ModificationDate"), picture.modificationDate);
    pictureList.setValue(QStringLiteral("EncodPicDate"), asText(picture.encodPicDate));
    pictureList.setValue(QStringLiteral("PicFilename"), baseName);
    pictureList.setValue(QStringLiteral("PicType"), extension);
    if (!picture.pictureFilename.isNull()) {
        // A relative path would be resolved against the program's current folder and might pick up
        // an unrelated file, so only an absolute one is followed. A folder or a missing file
        // leaves Picture unset, and the record is stored all the same.
        const QFileInfo file(picture.pictureFilename.toString());
        if (file.isAbsolute() && file.isFile())
            store::LoadFileToBlob(file.filePath(), pictureList.field(QStringLiteral("Picture")),
                                  qint32(std::min<qint64>(file.size(), INT32_MAX)));
    }
    pictureList.updateBatch();
}

QList<Participant> SplitParticipants(const QString &text)
{
    QList<Participant> triples;
    qsizetype from = 0;
    // Each round takes one triple and moves past its third bar. "Ann|10|20|" is 10 characters
    // long: the bars at 3, 6 and 9 give "Ann", "10" and "20", and from becomes 10, which ends the
    // loop. "Ann|10|20" finds no third bar and throws. Empty parts are accepted, and an empty text
    // gives no triples.
    while (from < text.size()) {
        QString parts[3];
        for (QString &part : parts) {
            const qsizetype bar = text.indexOf(QLatin1Char('|'), from);
            if (bar < 0)
                throw platform::app::RuntimeError(platform::rterr::InvalidProcedureCall);
            part = text.mid(from, bar - from);
            from = bar + 1;
        }
        triples.append({parts[0], parts[1], parts[2]});
    }
    return triples;
}

void CollectNames(const Value &participants, const Value &picId)
{
    if (participants.isNull())
        return;
    // The whole text is split before the first row is written, so a damaged one stores none of
    // this picture's names. A name shown twice in a picture gets two links with the same PersId,
    // each with its own X and Y.
    for (const Participant &p : SplitParticipants(participants.toString())) {
        const qint32 persId = oldNameId(p.name);
        Recordset &links = *store::session().rstPreV2Pic2Person;
        links.addNew();
        links.setValue(QStringLiteral("PicId"), picId);
        links.setValue(QStringLiteral("PersId"), persId);
        links.setValue(QStringLiteral("X"), p.x);
        links.setValue(QStringLiteral("Y"), p.y);
        links.update();
    }
}

QString AlbumReaderProgram()
{
    // The helper beside the program comes first, and the path fixed at build time is only the
    // fallback. That one is not tested here; if it cannot be run, ReadOldAlbumTable reports that
    // it could not be started.
    const QString beside = platform::app::programFolder() + QStringLiteral("/kelvoran-albumreader");
    if (QFileInfo(beside).isExecutable())
        return beside;
    return QStringLiteral(KELVORAN_ALBUMREADER_BUILT);
}

void ReadOldAlbumTable(const QString &path, const QString &table, JetRecordset &rst, const QString &program,
                       int timeoutMs)
{
    // Far more than any album packs into; a reader past it has gone astray.
    constexpr qsizetype MaxPacked = qsizetype(1) << 30;
    QProcess reader;
    reader.setProgram(program);
    reader.setArguments({path, table});
    // Only standard output carries the packed table, so messages on the error channel cannot mix
    // with it. With the null device as input, a reader that tries to read gets the end of the file
    // instead of waiting.
    reader.setStandardErrorFile(QProcess::nullDevice());
    reader.setStandardInputFile(QProcess::nullDevice());
    reader.start(QIODevice::ReadOnly);
    // This number differs from TableNotFound, so ImportPreV2Album shows this description rather
    // than saying that the file is not a photo album.
    if (!reader.waitForStarted())
        throw Error(err::NotADatabase,
                    QStringLiteral("The album reader '%1' could not be started.").arg(program));

    QByteArray packed;
    QDeadlineTimer deadline(timeoutMs);
    bool sound = true;
    // Output is drained while the reader runs, since it could otherwise block on a full pipe and
    // never finish. One wait lasts a second at most, so that the time limit and the size limit of
    // 1 GiB are tested again even when nothing arrives.
    while (reader.state() != QProcess::NotRunning) {
        if (deadline.hasExpired() || packed.size() > MaxPacked) {
            sound = false;
            reader.kill();
            reader.waitForFinished();
            break;
        }
        reader.waitForReadyRead(int(std::min<qint64>(deadline.remainingTime(), 1000)));
        packed += reader.readAllStandardOutput();
    }
    // Takes what came in between the last read and the end of the process.
    packed += reader.readAllStandardOutput();
    sound = sound && reader.exitStatus() == QProcess::NormalExit && reader.exitCode() == 0;
    // The output is unpacked only when the reader ended normally with exit code 0; what a killed
    // or failed reader wrote is ignored. All these cases become TableNotFound, which the user sees
    // as a file that is not a photo album.
    if (!sound || !rst.openPacked(packed))
        throw Error(err::TableNotFound,
                    QStringLiteral("The table '%1' of '%2' could not be read.").arg(table, path));
}

ImportEnd ImportPreV2Album(const QString &path, OldAlbumHost &host)
{
    JetRecordset rstOld;
    try {
        // A pipe, a device or a folder is named for what it is, not called a damaged album.
        platform::app::CheckRegularFile(path, QStringLiteral("photo album"));
        ReadOldAlbumTable(path, QStringLiteral("AlbumTOC"), rstOld);
        // An empty album is turned away before the family file is looked at, and the window stays
        // so that another one can be chosen.
        if (rstOld.recordCount() == 0) {
            MsgBox(kEmptyAlbum);
            return ImportEnd::KeepWindow;
        }
        return importRows(rstOld, host);
    } catch (const Error &e) {
        // Failures of the reading and of the import both end in a message here, and the window
        // stays open. Only importRows returning normally can close it.
        if (e.number() == err::TableNotFound)
            MsgBox(notAnAlbum(path), mb::OKOnly | mb::Exclamation);
        else
            MsgBox(e.description());
    } catch (const std::exception &e) {
        MsgBox(QString::fromLocal8Bit(e.what()));
    }
    return ImportEnd::KeepWindow;
}

// --- the name matching ---

QString FullNameSql()
{
    // Jet's & reads Null as ""; SQLite's || would make the whole name Null.
    return QStringLiteral(
        "IFNULL(Surname, '') || ', ' || IFNULL(GivenName, '') || ' ' || IFNULL(Suffix, '')");
}

PrefixMatch FindLongestPrefix(Recordset &fullNames, const QString &name)
{
    PrefixMatch match;
    // An empty name or list keeps the default result, NoFirstLetter with k = 0, and does not move
    // the list.
    if (name.isEmpty() || fullNames.recordCount() == 0)
        return match;
    const QString field = QStringLiteral("FullName");
    fullNames.moveFirst();
    if (!fullNames.find(Criterion::startsWith(field, name.left(1))))
        return match;
    platform::ado::Bookmark remembered = fullNames.bookmark();
    int length = 1;
    while (length < name.size()) {
        ++length;
        // The search starts on the remembered row itself, because that row may match the longer
        // prefix too. Rows before it did not begin with the shorter prefix, so they cannot begin
        // with the longer one.
        if (!fullNames.find(Criterion::startsWith(field, name.left(length)), 0,
                            platform::ado::Direction::Forward, remembered))
            break;
        remembered = fullNames.bookmark();
    }
    match.k = length;
    // The failed search has moved off the last match, so the list is put back on it. The comma
    // below is read from that row.
    fullNames.setBookmark(remembered);
    // The comma's 1-based position, 0 when there is none.
    const int comma = int(fullNames.value(field).toString().indexOf(QStringLiteral(", "))) + 1;
    // The match must cover the comma, the blank and one more character. For "Smith, John" against
    // "Smith, Jane", "Smith, J" is found and "Smith, Jo" is not, so k is 9; the comma is at 6, and
    // 6 > 9 - 3 is false: Candidates. Against "Smith, Adam" the search already fails at k = 8, and
    // 6 > 5 gives TooShort.
    match.outcome = comma > match.k - 3 ? MatchOutcome::TooShort : MatchOutcome::Candidates;
    return match;
}

void OpenMatchingNames(const QString &name, int k)
{
    if (store::session().rstMatchingNames->isOpen())
        store::session().rstMatchingNames->close();
    // In SQLite || binds tighter than LIKE, so the whole joined name is compared without brackets.
    // The prefix is passed as a parameter, so quotes in a name cannot break the statement. With k
    // = 9, "Smith, John" gives the pattern "Smith, J%"; k = 1 leaves only "%", which matches every
    // name.
    const QString sql = kFullNameSelect + QStringLiteral(" WHERE ") + FullNameSql() +
                        QStringLiteral(" LIKE ? ESCAPE '\\'") + kFullNameOrder;
    store::session().rstMatchingNames->open(sql, store::session().cnnFamilyFile, CursorType::Static,
                                            LockType::ReadOnly, Source::Text,
                                            {likeLiteral(name.left(k - 1)) + QLatin1Char('%')});
}

int WriteMatchRows(Recordset &pic2Person, qint32 oldNameId, const QString &oldName, qint16 answer,
                   qint32 indiId, const QString &indiName)
{
    // Cancel, and any other value, writes nothing.
    if (answer != MatchAccept && answer != MatchNext)
        return 0;
    // One row for each place where the old name is shown, with the picture and the position there.
    Recordset occurrences;
    occurrences.open(QStringLiteral("SELECT * FROM PreV2Pic2Person WHERE PersId = ?"),
                     store::session().cnnFamilyFile, CursorType::Static, LockType::ReadOnly, Source::Text,
                     {oldNameId});
    const bool accept = answer == MatchAccept;
    // Accept looks for a row of the same person in the picture, whatever name it carries. Next
    // looks for a row with the same name, whatever PersId it has.
    const QString existing =
        accept ? QStringLiteral("SELECT PicId FROM Pic2Person WHERE PicId = ? AND PersId = ?")
               : QStringLiteral("SELECT PicId FROM Pic2Person WHERE PicId = ? AND Name = ? COLLATE KVTEXT");
    int written = 0;
    for (; !occurrences.eof(); occurrences.moveNext()) {
        const Value picId = occurrences.value(QStringLiteral("PicId"));
        Recordset present;
        present.open(existing, store::session().cnnFamilyFile, CursorType::Static, LockType::ReadOnly,
                     Source::Text, {picId, accept ? Value(indiId) : Value(oldName)});
        if (present.recordCount() > 0)
            continue;
        pic2Person.addNew();
        pic2Person.setValue(QStringLiteral("PicId"), picId);
        // PersId 0 marks a name without a person, so indiId and indiName are used only for Accept.
        pic2Person.setValue(QStringLiteral("PersId"), accept ? indiId : 0);
        pic2Person.setValue(QStringLiteral("X"), occurrences.value(QStringLiteral("X")));
        pic2Person.setValue(QStringLiteral("Y"), occurrences.value(QStringLiteral("Y")));
        pic2Person.setValue(QStringLiteral("Name"), accept ? indiName : oldName);
        pic2Person.update();
        ++written;
    }
    return written;
}

} // namespace import

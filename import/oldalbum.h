#pragma once

// The import of an album of the older product (a Jet .mdb file): its picture
// records are appended to the picture list, and the names shown in them are
// gathered into the work tables PreV2Indi and PreV2Pic2Person, from which the
// name matching writes Pic2Person rows.
//
// How an old record is carried over: the old album names its picture by a
// path (PictureFilename). The new record keeps that path's base name in
// PicFilename and its extension in PicType; it embeds the file's bytes in
// Picture when the path is absolute and names an existing file, and keeps no
// picture otherwise. A picture counts as already present when the picture
// list holds a record with the same base name and extension (ignoring case),
// the same date code and the same place (ignoring case); Null matches Null.

#include "platform/ado/ado.h"
#include "platform/ado/jet_reader.h"

#include <QList>
#include <QString>

#include <memory>

class QWidget;

namespace import {

// What the import and the name matching need of the main window, which
// links this library (this one never links the main window).
class OldAlbumHost {
public:
    virtual ~OldAlbumHost() = default;
    // The picture list (rstAlbumTOC). When it is closed, the import opens it
    // on the table AlbumTOC and leaves it open.
    virtual platform::ado::Recordset &pictureList() = 0;
    // After every picture, so that the list's grid shows the rows added.
    virtual void refreshPictureList() {}
};

// The recordsets the import leaves open for the name matching (rstIndi,
// rstPreV2Indi, rstPreV2Pic2Person, and rstMatchingNames: the candidates of
// the name being matched) belong to store::session().

// The matching dialog's answer, with the values of the message box answers.
enum MatchResult : qint16 { MatchAccept = 6, MatchNext = 7, MatchCancel = 2 };
extern qint16 intMatchResult;
// The person the dialog accepted goes to store::lngSelIndiId and
// store::strSelIndiName (store/name_index.h), shared with the person picker:
// 0 and "" after Next or Cancel.

// --- the import ---

// What the import window does once the import has ended.
enum class ImportEnd {
    KeepWindow, // the user may choose another album
    HideWindow,
    ShowNames, // hide it and show the names found to be matched
};

// The run of the window's OK: reads the album at the path into the open
// family file and reports every failure and question through the prompt
// seam. Pictures and names are stored one by one, so what was stored before
// a failure or a Cancel stays.
ImportEnd ImportPreV2Album(const QString &path, OldAlbumHost &host);

// The album reader: the helper beside the running program, else the one the
// build made.
QString AlbumReaderProgram();

// Opens the recordset on the whole table of the album, read by the album
// reader in a separate process. Throws the reader's error (3024, 3343, 3078
// and the like); a reader that crashes, outlasts the time limit or hands
// back anything but a well-formed table gives 3078, as an album without the
// table would.
void ReadOldAlbumTable(const QString &path, const QString &table, platform::ado::JetRecordset &rst,
                       const QString &program = AlbumReaderProgram(), int timeoutMs = 30000);

// The fields of one old picture record; a field the album lacks is Null.
struct OldPicture {
    platform::ado::Value pictureFilename;
    platform::ado::Value pictureDate;
    platform::ado::Value place;
    platform::ado::Value picDescr;
    platform::ado::Value modificationDate;
    platform::ado::Value encodPicDate;
    platform::ado::Value participants;
};

// "C:\Pictures\beach.jpg" gives "beach" and "jpg"; a name without a point
// has no extension. Both "\" and "/" separate folders.
void SplitPicturePath(const QString &path, QString &baseName, QString &extension);

// Leaves the list on the record of the same picture and returns true, or
// returns false. An empty list holds nothing.
bool FindPresentPicture(platform::ado::Recordset &pictureList, const OldPicture &picture);
// Appends the picture to the list and stores it; it becomes the current record.
void AddOldPicture(platform::ado::Recordset &pictureList, const OldPicture &picture);

struct Participant {
    QString name;
    QString x;
    QString y;
};
// The "name|X|Y|" triples from left to right. A triple that lacks any of its
// three separators marks a damaged album: error 5, "Invalid procedure call
// or argument".
QList<Participant> SplitParticipants(const QString &text);

// Gathers the names of one picture (its old Participants text; Null shows
// nobody) into the open work tables: a name already in PreV2Indi (compared
// literally, ignoring case) is used again, any other is added.
void CollectNames(const platform::ado::Value &participants, const platform::ado::Value &picId);

// --- the name matching ---

// The full name as the matching builds it: "Surname, GivenName Suffix".
QString FullNameSql();

enum class MatchOutcome {
    NoFirstLetter, // no full name begins with the name's first character
    TooShort,      // what matched does not reach past the surname
    Candidates,
};
struct PrefixMatch {
    MatchOutcome outcome = MatchOutcome::NoFirstLetter;
    int k = 0; // the length that found nothing, or the whole name's length
};

// Grows a prefix of the name one character at a time over the full-name list
// (FullNameSql, every individual in full-name order) and leaves the list on
// the first row that begins with the longest prefix found. Prefixes match
// literally, ignoring case.
PrefixMatch FindLongestPrefix(platform::ado::Recordset &fullNames, const QString &name);

// Opens rstMatchingNames on the full names that begin with the first k - 1
// characters of the name (literally, ignoring case), in full-name order.
void OpenMatchingNames(const QString &name, int k);

// Carries out the dialog's answer for every picture that shows the old name
// (its PreV2Indi Id): Accept links the person, Next writes the name unlinked
// (PersId 0). A picture that already has that row gets none. Returns the
// number of rows written.
int WriteMatchRows(platform::ado::Recordset &pic2Person, qint32 oldNameId, const QString &oldName,
                   qint16 answer, qint32 indiId, const QString &indiName);

} // namespace import

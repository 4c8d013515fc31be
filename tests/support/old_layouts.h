#pragma once

// Family files of older versions, written from the layout history: a file
// of version v holds every change whose bound v does not sort below, and
// the older columns of every change it does.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace testsupport {

// The bounds of the layout history, oldest first.
QStringList LayoutBounds();

struct OldName {
    int persId = -1;
    QString x, y;
    QString width, height; // from 2.2.9900
    QString name;
};

struct OldPicture {
    QString pictureDate, place, title, encodPicDate, descr;
    QString pictureFile;          // before 2.1.2: the path the record names
    QByteArray picture;           // from 2.1.2: the bytes in the file
    QString picType;              // from 2.1.2
    QString picFilename;          // from 2.2.9900
    bool namesLeft = false;       // from 2.2
    bool rectangle = false;       // from 2.2.9900
    QByteArray thumb;             // from 2.2.9920
    QVariant picWidth, picHeight; // from 2.2.9920
    QList<OldName> names;
};

struct OldSetup {
    QString setupName; // from 2.2.9900; before it the file has one setup
    QString siteTitle;
    QString emblemFile;                // before 2.1.2
    QByteArray emblem;                 // from 2.1.2
    QString emblemType;                // from 2.1.2
    QVariant genDisplayType;           // yes/no before 2.2.9900, a number until 2.2.9940; Null: not set
    QVariant ancestorId;               // before 2.2.9940
    QString ancestorName;              // before 2.2.9940
    QVariant maxTotalGens, hideLiving; // from 2.1
    QVariant persPages;                // from 2.2
    bool pictures4ThisTreeOnly = true; // from 2.2.9900
    // Nine-field records; before 2.2 they are written without ShowInTree.
    QStringList items;
};

struct OldIndi {
    int id = 0;
    QString surname, givenName;
};

struct OldFamilyFile {
    QString version;
    QString gedcomFile;
    QList<OldIndi> individuals;
    QList<OldPicture> pictures;
    QList<OldSetup> setups;
};

// Writes a new file at the path with the layout and rows of the version.
// Uses the store's creators for the tables that never changed, on a
// connection of its own; the shared connection is left as it was.
void WriteOldFamilyFile(const QString &path, const OldFamilyFile &content);

// A small JPEG of the size, in a colour of its own.
QByteArray JpegBytes(int width, int height, int seed = 0);
// A 1 x 1 GIF.
QByteArray GifBytes();

// A few rows of every kind for the version: two individuals, a picture
// named by its file (or stored) with names, a picture whose file was moved
// away (or that has none), the default items, and one setup (two from
// 2.2.9900). The picture and emblem files are written into the folder.
OldFamilyFile SampleOldFamilyFile(const QString &version, const QString &fileFolder);

} // namespace testsupport

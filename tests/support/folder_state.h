#pragma once

// What a folder holds, entry by entry, as the system tells it without
// following links: for the tests that a writer left a folder alone.

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <map>
#include <string>

#include <sys/stat.h>

namespace testsupport {

// Each entry below the folder with its type and mode, and a file's size and
// the sum of its bytes or a link's target; readable in a failure.
inline std::map<std::string, std::string> FolderState(const QString &folder)
{
    std::map<std::string, std::string> state;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat entry {};
        if (::lstat(QFile::encodeName(path).constData(), &entry) != 0)
            continue;
        QByteArray what = QByteArray::number(entry.st_mode, 8);
        if (S_ISLNK(entry.st_mode)) {
            what += " -> " + QFile::encodeName(QFileInfo(path).symLinkTarget());
        } else if (S_ISREG(entry.st_mode)) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly)) {
                const QByteArray bytes = file.readAll();
                what += ' ' + QByteArray::number(bytes.size()) + " bytes " +
                        QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().left(12);
            }
        }
        state[QDir(folder).relativeFilePath(path).toStdString()] = what.toStdString();
    }
    return state;
}

} // namespace testsupport

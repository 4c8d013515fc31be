#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// A folder of its own for one test, removed with it.
class ScratchDir {
public:
    ScratchDir();
    QString path() const { return m_dir.path(); }
    // The path of a file or folder inside; nothing is created.
    QString file(const QString &name) const { return m_dir.filePath(name); }
    // Writes the bytes to a file inside and returns its path.
    QString write(const QString &name, const QByteArray &bytes) const;
    QByteArray read(const QString &name) const;

private:
    QTemporaryDir m_dir;
};

// The bytes of a file of the shared test data ("gedcom/small/x.ged").
QString testDataPath(const QString &relative);

// Copies the files of a folder and its subfolders over those of another.
void copyTree(const QString &from, const QString &to);

} // namespace testsupport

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

// A folder on a small disk of its own (a tmpfs of the given size, and of
// so many files and folders when inodes is given), for the tests of a full
// disk. Mounting needs root; ok() is false where the machine does not allow
// it, and the test skips.
class SmallDisk {
public:
    SmallDisk(const QString &folder, int kilobytes, int inodes = 0);
    ~SmallDisk();
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool ok() const { return m_mounted; }
    QString path() const { return m_folder; }

private:
    QString m_folder;
    bool m_mounted = false;
};

// A folder mounted a second time at another place (a bind mount), for the
// tests of paths that lead to one folder by two ways. Mounting needs root;
// ok() is false where the machine does not allow it, and the test skips.
class BindMount {
public:
    BindMount(const QString &folder, const QString &at);
    ~BindMount();
    BindMount(const BindMount &) = delete;
    BindMount &operator=(const BindMount &) = delete;

    bool ok() const { return m_mounted; }
    QString path() const { return m_at; }

private:
    QString m_at;
    bool m_mounted = false;
};

// The bytes of a file of the shared test data ("gedcom/small/x.ged").
QString testDataPath(const QString &relative);

// Copies the files of a folder and its subfolders over those of another.
void copyTree(const QString &from, const QString &to);

} // namespace testsupport

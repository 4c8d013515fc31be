/*
 * Gives tests real places on the disk and takes them away again in destructors. Failing to make,
 * write or read a scratch folder or file throws, while the mounts only note whether mount()
 * succeeded and unmount nothing otherwise. A mount made inside a ScratchDir must be declared after
 * it: the folder is emptied recursively when it goes, and would reach through a mount that still
 * stands.
 */
#include "tests/support/scratch.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

#include <sys/mount.h>

namespace testsupport {

ScratchDir::ScratchDir()
{
    if (!m_dir.isValid())
        throw std::runtime_error("cannot make a scratch folder");
}

QString ScratchDir::write(const QString &name, const QByteArray &bytes) const
{
    const QString path = file(name);
    // Opening a file does not make its folders: for "a/b.txt" the folder a must exist first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write a scratch file");
    return path;
}

QByteArray ScratchDir::read(const QString &name) const
{
    QFile in(file(name));
    if (!in.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read a scratch file");
    return in.readAll();
}

SmallDisk::SmallDisk(const QString &folder, int kilobytes, int inodes) : m_folder(folder)
{
    QDir().mkpath(folder);
    QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0755";
    // With 64 and 10 the options read "size=64k,mode=0755,nr_inodes=10"; with 0 the system's own
    // limit stays.
    if (inodes > 0)
        options += ",nr_inodes=" + QByteArray::number(inodes);
    m_mounted = ::mount("kelvoran-test", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                        options.constData()) == 0;
}

SmallDisk::~SmallDisk()
{
    // MNT_DETACH takes the mount out of the tree even while a file on it is still open; a plain
    // unmount would fail as busy.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}

BindMount::BindMount(const QString &folder, const QString &at) : m_at(at)
{
    QDir().mkpath(at);
    m_mounted = ::mount(QFile::encodeName(folder).constData(), QFile::encodeName(at).constData(), nullptr,
                        MS_BIND, nullptr) == 0;
}

BindMount::~BindMount()
{
    if (m_mounted)
        ::umount2(QFile::encodeName(m_at).constData(), MNT_DETACH);
}

QString testDataPath(const QString &relative)
{
    return QStringLiteral(KELVORAN_TESTDATA_DIR "/") + relative;
}

void copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // From "/a/b", the file "/a/b/c/x.ged" leaves "/c/x.ged" to append, so neither folder
        // should end with a slash.
        const QString target = to + file.mid(from.size());
        QDir().mkpath(QFileInfo(target).path());
        // QFile::copy() does not overwrite, so an older copy has to go first.
        QFile::remove(target);
        QFile::copy(file, target);
    }
}

} // namespace testsupport

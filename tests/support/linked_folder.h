#pragma once

// A folder kept elsewhere and reached through links, as a Documents folder
// on another disk is: for the tests that a file named by its path goes
// where the path leads.

#include "tests/support/scratch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

namespace testsupport {

// The folder disk/NAME of the scratch folder; NAME is a link to it, and
// up/NAME leads to it through a link further up.
class LinkedFolder {
public:
    LinkedFolder(const ScratchDir &scratch, const QString &name)
        : m_real(scratch.file(QStringLiteral("disk/") + name)), m_links{scratch.file(name),
                                                                        scratch.file(QStringLiteral("up"))}
    {
        m_made = QDir().mkpath(m_real) && QFile::link(m_real, m_links[0]) &&
                 QFile::link(scratch.file(QStringLiteral("disk")), m_links[1]);
    }

    bool made() const { return m_made; }
    // Where the files go.
    QString real() const { return m_real; }
    // The two ways to it, relative to the scratch folder.
    QStringList ways() const
    {
        const QString name = QDir(m_real).dirName();
        return {name, QStringLiteral("up/") + name};
    }
    // Whether both links are still links.
    bool linksStay() const { return QFileInfo(m_links[0]).isSymLink() && QFileInfo(m_links[1]).isSymLink(); }

private:
    QString m_real;
    QStringList m_links;
    bool m_made = false;
};

} // namespace testsupport

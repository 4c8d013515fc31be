#pragma once

// Lists of SHA-256 sums in the form sha256sum writes ("sum  name" a line),
// which tests compare what they made with, and rewrite when a change means
// to alter it.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QString>
#include <QStringList>

namespace testsupport {

using SumList = QMap<QString, QByteArray>; // name -> hex sum

// Empty when the file cannot be read.
inline SumList readSumList(const QString &path)
{
    SumList sums;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return sums;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const qsizetype gap = line.indexOf("  ");
        if (gap > 0)
            sums.insert(QString::fromUtf8(line.mid(gap + 2)), line.left(gap));
    }
    return sums;
}

inline bool writeSumList(const QString &path, const SumList &sums)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    for (auto it = sums.cbegin(); it != sums.cend(); ++it)
        file.write(it.value() + "  " + it.key().toUtf8() + '\n');
    return true;
}

// The names whose sums differ from the list, each with what is wrong.
inline QStringList sumDifferences(const SumList &expected, const SumList &made)
{
    QStringList out;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        if (!made.contains(it.key()))
            out << QStringLiteral("missing: ") + it.key();
        else if (made.value(it.key()) != it.value())
            out << QStringLiteral("changed: ") + it.key();
    }
    for (auto it = made.cbegin(); it != made.cend(); ++it)
        if (!expected.contains(it.key()))
            out << QStringLiteral("new: ") + it.key();
    return out;
}

} // namespace testsupport

#pragma once

// Whole site builds: the program's own data folders in the program folder,
// a setup to build into the test's site folder, and a check of every link
// of the built pages.

#include "import/gedcom_import.h"
#include "site/build/build_site.h"
#include "store/familyfile.h"
#include "tests/site/test_picpages_fixture.h"

#include <QDirIterator>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <functional>

namespace sitetest {

// Leaves a page's SCRIPT tags and takes out what stands between them.
inline void removeScriptBodies(QString &text)
{
    qsizetype from = 0;
    for (;;) {
        const qsizetype open = text.indexOf(QStringLiteral("<SCRIPT"), from, Qt::CaseInsensitive);
        if (open < 0)
            return;
        const qsizetype body = text.indexOf(u'>', open);
        if (body < 0)
            return;
        const qsizetype close = text.indexOf(QStringLiteral("</SCRIPT"), body, Qt::CaseInsensitive);
        if (close < 0)
            return;
        text.remove(body + 1, close - body - 1);
        from = body + 1;
    }
}

// The local links of every page and script in the folder that lead
// nowhere: a file that is not there, or an anchor its page does not have.
inline QStringList BrokenLinks(const QString &folder)
{
    static const QRegularExpression link(
        QStringLiteral("\\b(?:HREF|SRC)\\s*=\\s*(?:\"([^\"]*)\"|([^\\s>\"']+))"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression name(QStringLiteral("\\b(?:NAME|ID)\\s*=\\s*\"([^\"]*)\""),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tag(QStringLiteral("<[A-Za-z][^>]*>"));
    QHash<QString, QString> texts;
    QDirIterator it(folder, {QStringLiteral("*.html"), QStringLiteral("*.js"), QStringLiteral("*.css")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QString text = QString::fromUtf8(file.readAll());
        // What a script puts together is followed in the browser; the
        // script's own SRC stays.
        if (!path.endsWith(QStringLiteral(".js")))
            removeScriptBodies(text);
        // Only the tags: a page's text may say "src=" too.
        QString tags;
        for (auto m = tag.globalMatch(text); m.hasNext();)
            tags += m.next().captured(0);
        texts.insert(QDir(folder).relativeFilePath(path), path.endsWith(QStringLiteral(".js")) ? text : tags);
    }
    QHash<QString, QSet<QString>> anchors;
    auto anchorsOf = [&](const QString &page) -> const QSet<QString> & {
        if (!anchors.contains(page)) {
            QSet<QString> set;
            for (auto m = name.globalMatch(texts.value(page)); m.hasNext();)
                set.insert(m.next().captured(1));
            anchors.insert(page, set);
        }
        return anchors[page];
    };
    QStringList broken;
    for (auto page = texts.cbegin(); page != texts.cend(); ++page) {
        const QString base = QFileInfo(page.key()).path();
        for (auto m = link.globalMatch(page.value()); m.hasNext();) {
            const QRegularExpressionMatch match = m.next();
            QString target = match.captured(1).isNull() ? match.captured(2) : match.captured(1);
            target.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
            // Addresses of the web, and links a script puts together.
            if (target.contains(u':') || target.contains(u'+') || target.contains(u'\'') || target.isEmpty())
                continue;
            const qsizetype hash = target.indexOf(u'#');
            const QString file = QUrl::fromPercentEncoding((hash < 0 ? target : target.left(hash)).toUtf8());
            const QString anchor = hash < 0 ? QString() : target.mid(hash + 1);
            const QString resolved = file.isEmpty() ? page.key() : QDir::cleanPath(base + u'/' + file);
            if (!QFileInfo::exists(folder + u'/' + resolved)) {
                broken << page.key() + QStringLiteral(" -> ") + target;
                continue;
            }
            if (!anchor.isEmpty() && !anchorsOf(resolved).contains(anchor))
                broken << page.key() + QStringLiteral(" -> ") + target + QStringLiteral(" (no anchor)");
        }
    }
    broken.sort();
    return broken;
}

// The text of every page of the folder (not its subfolders) that the name
// patterns name, with the page's file name.
inline void ForEachPage(const QString &folder, const QStringList &names,
                        const std::function<void(const QString &name, const QString &text)> &each)
{
    QDirIterator it(folder, names, QDir::Files);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            each(QFileInfo(path).fileName(), QString::fromUtf8(file.readAll()));
    }
}

// The tree links that a line of a page gives twice: each tree link leads to
// the person's entry in one tree page, and a line carries one person's.
inline QStringList RepeatedTreeLinks(const QString &folder)
{
    static const QRegularExpression treeLink(
        QStringLiteral("<A HREF=\"([^\"]*#[^\"]*)\" TARGET=\"frmCenter\" TITLE=\"This person"));
    QStringList repeated;
    ForEachPage(folder, {QStringLiteral("*.html")}, [&](const QString &name, const QString &text) {
        for (const QString &line : text.split(QStringLiteral("\r\n"))) {
            QSet<QString> seen;
            for (auto m = treeLink.globalMatch(line); m.hasNext();) {
                const QString target = m.next().captured(1);
                if (seen.contains(target))
                    repeated << name + QStringLiteral(" -> ") + target;
                seen.insert(target);
            }
        }
    });
    repeated.sort();
    return repeated;
}

class BuildSiteTest : public PagesTest {
protected:
    void SetUp() override
    {
        PagesTest::SetUp();
        m_previousConfirm =
            site::registerConfirmWindow([this](const QString &folder) { confirmed << folder; });
        useSetup(QStringLiteral("Default"));
    }
    void TearDown() override
    {
        site::registerConfirmWindow(m_previousConfirm);
        PagesTest::TearDown();
    }

    // Builds into the site folder, with personal pages when asked.
    void useSetup(const QString &setupName, bool persPages = true)
    {
        store::session().cnnFamilyFile->execute(
            QStringLiteral("UPDATE WebSiteInfo SET WebPageFolder = ?, PersPages = ? WHERE SetupName = ?"),
            {site, persPages ? 1 : 0, setupName});
    }

    void setFolder(const QString &folder)
    {
        store::session().cnnFamilyFile->execute(QStringLiteral("UPDATE WebSiteInfo SET WebPageFolder = ?"),
                                                {folder});
    }

    // Works in a copy of the sample family file, building its ready setup
    // into the site folder unless told to keep the stored folders.
    void openSample(bool intoSite = true)
    {
        store::session().cnnFamilyFile->close();
        const QString copy = scratch.file(QStringLiteral("dododiro.kvx"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(KV_SAMPLE_FILE), copy));
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        ASSERT_TRUE(store::OpenFamilyFile(copy));
        if (intoSite)
            useSetup(QStringLiteral("Cats"));
    }

    // Works in a new file holding one of the test data's famous families,
    // with one tree of each display over its first parent.
    void importFamous(const QString &gedcomName)
    {
        ui->answer(platform::Answer::OK).answer(platform::Answer::OK).answer(platform::Answer::OK);
        ASSERT_TRUE(
            import::ImportGedcom(testsupport::testDataPath(QStringLiteral("gedcom/famous/") + gedcomName)));
        ui->clear();
        platform::ado::Recordset first;
        first.open(QStringLiteral("SELECT MIN(SpouseId) AS Id FROM Spouse2Fam"),
                   store::session().cnnFamilyFile);
        const qint32 head = first.value(QStringLiteral("Id")).toInt();
        first.close();
        addTree(1, head, QStringLiteral("First"), 1, QStringLiteral("Outline"));
        addTree(2, head, QStringLiteral("First"), 2, QStringLiteral("Descendant Tree"));
        addTree(3, head, QStringLiteral("First"), 3, QStringLiteral("Fanvine"));
    }

    // A person with a given name and a surname; the FAMC of a child.
    void person(qint32 id, const QString &given, const QString &surname, const QVariant &famc = {})
    {
        addPerson(id, {{QStringLiteral("GivenName"), given},
                       {QStringLiteral("Surname"), surname},
                       {QStringLiteral("FAMC"), famc}});
    }
    void child(qint32 famId, qint32 id, const QString &given, const QString &surname)
    {
        person(id, given, surname, famId);
        addChild(famId, id);
    }

    // Tom and Mia with two children, one of whom has a daughter with Sam,
    // and a cat without a family.
    void addSmallFamily()
    {
        person(1, QStringLiteral("Tom"), QStringLiteral("Berg"));
        person(2, QStringLiteral("Mia"), QStringLiteral("Vale"));
        addFamily(1, 1, 2);
        child(1, 3, QStringLiteral("Ann"), QStringLiteral("Berg"));
        child(1, 4, QStringLiteral("Bo"), QStringLiteral("Berg"));
        person(5, QStringLiteral("Sam"), QStringLiteral("Kay"));
        addFamily(2, 5, 3);
        child(2, 6, QStringLiteral("Eve"), QStringLiteral("Kay"));
        person(9, QStringLiteral("Solo"), QStringLiteral("Lone"));
    }

    QStringList files() const
    {
        QStringList names = QDir(site).entryList(QDir::Files, QDir::Name);
        return names;
    }
    QStringList siteIndexRows(const QString &column) const
    {
        QStringList values;
        platform::ado::Recordset rst;
        rst.open(QStringLiteral("SELECT * FROM Indi2Page ORDER BY IndiId, TreeNumber"),
                 store::session().cnnFamilyFile);
        for (; !rst.eof(); rst.moveNext())
            values << rst.value(column).toString();
        return values;
    }

    QStringList confirmed;

private:
    site::ConfirmWindow m_previousConfirm;
};

} // namespace sitetest

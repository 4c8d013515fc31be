#pragma once

// A family file with an output folder, the program's templates beside the
// test's program folder, and the work tables ready for a tree.

#include "tests/site/site_fixture.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace sitetest {

class OutlineTest : public SiteTest {
protected:
    void SetUp() override;

    // The tree headed by head, as tree number ctx.intTreeNumber.
    int buildTree(qint32 head, const QString &headName = QStringLiteral("the head"));
    QString page(const QString &name) const;
    bool exists(const QString &name) const;
    // Indi2Page rows as "IndiId PageOwnerId AncestorChain", in stored order.
    QStringList indi2Page() const;
    QString pageOwnerId(qint32 id) const;
    // A picture record with bytes (or none) and a thumbnail (or none); its PicId.
    qint32 addPicture(const QString &date, const QString &title, bool bytes = true, bool thumb = true,
                      const QString &place = {});
    void showIn(qint32 picId, qint32 personId);
    QString outFolder;
};

// The local targets of every HREF and SRC of the page, fragments kept.
QStringList localTargets(const QString &html);

} // namespace sitetest

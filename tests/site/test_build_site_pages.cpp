// The bytes of whole builds: the sample and the famous families are built
// at a fixed time and every file of the site is compared with the list of
// SHA-256 sums in tests/site/built_pages/ (the output of sha256sum, so
// `sha256sum -c` run in a built site checks it by hand too).
//
// A change that means to alter pages rewrites the lists:
//   KELVORAN_WRITE_PAGE_SUMS=1 build/tests/site/test_site_whole_build --gtest_filter='*BuiltPages*'
// and the diff of the lists shows which pages changed.

#include "platform/app/clock.h"
#include "tests/site/test_build_site_fixture.h"
#include "tests/support/sum_list.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMap>

namespace sitetest {
namespace {

using testsupport::SumList; // path in the site -> hex sum

SumList sumsOf(const QString &folder)
{
    SumList sums;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            sums.insert(QDir(folder).relativeFilePath(path), QByteArray("unreadable"));
            continue;
        }
        QCryptographicHash hash(QCryptographicHash::Sha256);
        hash.addData(&file);
        sums.insert(QDir(folder).relativeFilePath(path), hash.result().toHex());
    }
    return sums;
}

QString listPath(const QString &build)
{
    return QStringLiteral(KELVORAN_SOURCE_DIR "/tests/site/built_pages/") + build + QStringLiteral(".sha256");
}

class BuiltPages : public BuildSiteTest, public ::testing::WithParamInterface<const char *> {
protected:
    // Builds the family the parameter names: "sample" or a famous family's
    // GEDCOM file.
    void build()
    {
        const QString name = QLatin1String(GetParam());
        QString setup = QStringLiteral("Default");
        if (name == QLatin1String("sample")) {
            openSample();
            setup = QStringLiteral("Cats");
        } else {
            importFamous(name);
        }
        if (HasFatalFailure())
            return;
        const site::BuildOutcome outcome = site::BuildSite(setup);
        ASSERT_EQ(outcome.end, site::BuildEnd::Built) << outcome.failures.join(u'\n').toStdString();
    }

    // Stable dates in whatever the import and the build stamp.
    const platform::app::FixedClock clock{QDateTime(QDate(2026, 3, 4), QTime(12, 0))};
};

TEST_P(BuiltPages, AreByteForByteThoseOfTheList)
{
    build();
    if (HasFatalFailure())
        return;
    const SumList built = sumsOf(site);
    ASSERT_FALSE(built.isEmpty());
    const QString list = listPath(QFileInfo(QLatin1String(GetParam())).completeBaseName());
    if (qEnvironmentVariableIsSet("KELVORAN_WRITE_PAGE_SUMS")) {
        ASSERT_TRUE(testsupport::writeSumList(list, built)) << list.toStdString();
        return;
    }
    const SumList expected = testsupport::readSumList(list);
    ASSERT_FALSE(expected.isEmpty()) << "no list in " << list.toStdString();
    EXPECT_EQ(testsupport::sumDifferences(expected, built).join(u'\n').toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(Builds, BuiltPages,
                         ::testing::Values("sample", "bourbon.ged", "EnglishTudorRoyalFamily.ged"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             return QFileInfo(QLatin1String(info.param)).completeBaseName().toStdString();
                         });

} // namespace
} // namespace sitetest

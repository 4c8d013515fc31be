// The page-style samples in the sample window's browser engine.

#include "site/wizard/style_sample.h"

#include "platform/app/program.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

namespace {

// The samples are read where the build copies them from.
const QString sourceFolder =
    QFileInfo(QStringLiteral(__FILE__)).dir().absoluteFilePath(QStringLiteral("../.."));

TEST(StyleSample, EachStyleShowsItsOwnSamplePage)
{
    platform::app::setProgramFolder(QDir::cleanPath(sourceFolder));
    const std::pair<int, const char *> styles[] = {{0, "Sample: Old Book"}, {1, "Sample: Memories"}};
    for (const auto &[position, title] : styles) {
        const QUrl url = site::wizard::StyleSampleUrl(position);
        ASSERT_TRUE(QFileInfo::exists(url.toLocalFile())) << url.toLocalFile().toStdString();
        site::wizard::StyleSampleWindow window(url);
        window.show();
        ASSERT_NE(window.view(), nullptr);
        QEventLoop loop;
        bool loaded = false;
        QObject::connect(window.view(), &QWebEngineView::loadFinished, &loop, [&](bool ok) {
            loaded = ok;
            loop.quit();
        });
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        loop.exec();
        EXPECT_TRUE(loaded);
        EXPECT_EQ(window.view()->page()->title(), QLatin1String(title));
    }
    EXPECT_TRUE(site::wizard::StyleSampleUrl(2).toLocalFile().endsWith(QStringLiteral("/BgDemo//tree.html")));
    platform::app::setProgramFolder(QString());
}

} // namespace

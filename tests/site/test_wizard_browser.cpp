// The page-style samples in the sample window's browser engine.

#include "site/wizard/frmWebBrowser.h"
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
const QString sourceFolder = QStringLiteral(KELVORAN_SOURCE_DIR);

// Loads both sample pages in the one shared browser window and compares their titles. Each pass
// checks that the file exists before navigating, so a page missing from the folder shows up at
// once instead of as a failed load.
TEST(StyleSample, EachStyleShowsItsOwnSamplePage)
{
    platform::app::setProgramFolder(QDir::cleanPath(sourceFolder));
    const std::pair<int, const char *> styles[] = {{0, "Sample: Old Book"}, {1, "Sample: Memories"}};
    for (const auto &[position, title] : styles) {
        const QUrl url = site::wizard::StyleSampleUrl(position);
        ASSERT_TRUE(QFileInfo::exists(url.toLocalFile())) << url.toLocalFile().toStdString();
        QWebEngineView *view = site::wizard::WebBrowser().webWindow();
        ASSERT_NE(view, nullptr);
        QEventLoop loop;
        bool loaded = false;
        // Connected before Navigate, so a quick load cannot finish unheard. The lambda refers to
        // locals of this pass, hence the disconnect before they go out of scope.
        const auto connection = QObject::connect(view, &QWebEngineView::loadFinished, &loop, [&](bool ok) {
            loaded = ok;
            loop.quit();
        });
        site::wizard::WebBrowser().Navigate(url);
        // Bounds the wait to 20 seconds. On a timeout loaded stays false and the test fails
        // instead of hanging.
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        loop.exec();
        QObject::disconnect(connection);
        EXPECT_TRUE(loaded);
        EXPECT_EQ(view->page()->title(), QLatin1String(title));
    }
    EXPECT_TRUE(site::wizard::StyleSampleUrl(2).toLocalFile().endsWith(QStringLiteral("/BgDemo//tree.html")));
    platform::app::setProgramFolder(QString());
}

} // namespace

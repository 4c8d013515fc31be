#pragma once

// What the fuzz targets share: a Qt application on the offscreen platform,
// prompts that answer themselves, and a scratch folder for the input file.

#include "bench/bench_support.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace fuzz {

// Questions get No, the rest OK; nothing is printed, so that the fuzzer's
// own output stays readable.
class SilentUi final : public bench::ConsoleUiBase {
public:
    platform::Answer msgBox(const QString &, int style, const QString &) override
    {
        return bench::declineQuestions(style);
    }
};

inline QTemporaryDir &scratch()
{
    static QTemporaryDir dir;
    return dir;
}

inline void startQt()
{
    bench::useOffscreenByDefault();
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    platform::installUi(std::make_unique<SilentUi>());
}

// The input as a file of the scratch folder, written anew each time.
inline QString inputFile(const char *name, const uint8_t *data, size_t size)
{
    const QString path = scratch().filePath(QString::fromLatin1(name));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
        abort();
    return path;
}

} // namespace fuzz

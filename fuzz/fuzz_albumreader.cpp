// The album reader's work on a damaged album: whatever it reads must pack
// into bytes the program takes back whole.

#include "fuzz/fuzz_support.h"
#include "platform/ado/jet_reader.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::startQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = fuzz::inputFile("input.mdb", data, size);
    const QByteArray packed = platform::ado::packTable(path, QStringLiteral("AlbumTOC"));
    platform::ado::JetRecordset rst;
    try {
        if (!rst.openPacked(packed))
            abort();
    } catch (const platform::Error &) {
    }
    return 0;
}

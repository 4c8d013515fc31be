// The GEDCOM import from file to family file: decoding, lines and records.

#include "fuzz/fuzz_support.h"
#include "import/gedcom_import.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::startQt();
    if (!bench::openFamilyFile(fuzz::scratch().filePath(QStringLiteral("fuzz.kvx"))))
        abort();
    // A scratch file: nothing to keep through a power cut, so no disk flushes.
    store::session().cnnFamilyFile->execute(QStringLiteral("PRAGMA synchronous = OFF"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = fuzz::inputFile("input.ged", data, size);
    import::ImportGedcom(path, QDateTime(QDate(2026, 1, 1), QTime(12, 0)));
    return 0;
}

// kelvoran-albumreader ALBUM TABLE
//
// Reads one table of an old album and writes it, packed, to the standard
// output. The program runs it as a separate process, since a damaged album
// can crash or hang the Jet library where no check of ours reaches.

#include "platform/ado/jet_reader.h"

#include <QFile>
#include <QString>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: kelvoran-albumreader ALBUM TABLE\n");
        return 2;
    }
    const QByteArray packed =
        platform::ado::packTable(QFile::decodeName(argv[1]), QString::fromLocal8Bit(argv[2]));
    if (std::fwrite(packed.constData(), 1, size_t(packed.size()), stdout) != size_t(packed.size()) ||
        std::fflush(stdout) != 0)
        return 1;
    return 0;
}

// What the program takes back from the album reader, which may be anything
// when the reader went astray.

#include "platform/ado/jet_reader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    platform::ado::JetRecordset rst;
    try {
        if (rst.openPacked(QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)))) {
            for (; !rst.eof(); rst.moveNext()) {
                for (int i = 0; i < rst.fieldCount(); ++i) {
                    try {
                        (void)rst.value(i).toString();
                    } catch (const platform::Error &) {
                    }
                }
            }
        }
    } catch (const platform::Error &) {
    }
    return 0;
}

#pragma once

// Turning the bytes of a GEDCOM file into text: by its byte-order mark, else
// by the character set its header declares, else as UTF-8 that falls back to
// Windows-1252 for bytes that are not UTF-8.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace import {

enum class GedcomCharset { Utf8, Utf16LE, Utf16BE, Ansel, Windows1252 };

struct DecodedGedcom {
    QString text;
    GedcomCharset charset = GedcomCharset::Utf8;
};

DecodedGedcom DecodeGedcom(const QByteArray &bytes);

// The value of the header's "1 CHAR" line of an 8-bit file, "" when none.
QString DeclaredGedcomCharset(QByteArrayView bytes);

// ANSEL with the GEDCOM additions. Its diacritics come before the letter they
// mark; the text returned has them after it, composed where Unicode can (NFC).
QString DecodeAnsel(QByteArrayView bytes);
QString DecodeWindows1252(QByteArrayView bytes);
QString DecodeUtf8WithFallback(QByteArrayView bytes);

} // namespace import

/*
 * Fills page templates and brings their text to CR LF line ends. FillTemplate keeps the text as a
 * list of pieces, each either template text or an inserted value, and splits only the template
 * pieces, one pass per placeholder. ReadTemplate passes a file's UTF-8 text through
 * NormaliseLineBreaks, so its result is ready to be filled.
 */
#include "site/trees/template_fill.h"

#include "platform/app/error.h"

#include <QFile>

namespace site {

namespace {

struct Piece {
    QString text;
    bool value = false;
};

} // namespace

QString FillTemplate(const QString &templateText, const Replacements &replacements)
{
    std::vector<Piece> pieces{{templateText, false}};
    // With $Name ahead of $NameList, the first would also match inside the second, so the longer
    // placeholder has to come earlier.
    for (const auto &[placeholder, value] : replacements) {
        // An empty placeholder would match without moving the search forward, and the loop below
        // would never end.
        if (placeholder.isEmpty())
            continue;
        std::vector<Piece> next;
        next.reserve(pieces.size());
        for (Piece &piece : pieces) {
            if (piece.value) {
                next.push_back(std::move(piece));
                continue;
            }
            qsizetype from = 0;
            qsizetype at;
            while ((at = piece.text.indexOf(placeholder, from, Qt::CaseInsensitive)) >= 0) {
                if (at > from)
                    next.push_back({piece.text.mid(from, at - from), false});
                next.push_back({value, true});
                from = at + placeholder.size();
            }
            if (from < piece.text.size())
                next.push_back({piece.text.mid(from), false});
        }
        pieces = std::move(next);
    }
    QString out;
    for (const Piece &piece : pieces)
        out += piece.text;
    return out;
}

QString NormaliseLineBreaks(const QString &text)
{
    QString out;
    out.reserve(text.size() + text.size() / 32 + 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r') {
            // A CR LF pair counts as one break; taken singly, it would gain an empty line.
            if (i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            out += QLatin1String("\r\n");
        } else if (c == u'\n') {
            out += QLatin1String("\r\n");
        } else {
            out += c;
        }
    }
    if (!out.isEmpty() && !out.endsWith(QLatin1String("\r\n")))
        out += QLatin1String("\r\n");
    return out;
}

QString ReadTemplate(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw platform::Error(53, QStringLiteral("File not found"));
    return NormaliseLineBreaks(QString::fromUtf8(file.readAll()));
}

} // namespace site

#pragma once

// A family file as any SQLite tool sees it: a connection of the C API with
// nothing of ours registered (no collation, no functions, no triggers).

#include <QFile>
#include <QString>
#include <QStringList>

#include <sqlite3.h>

namespace plainsqlite {

struct Answer {
    QString error;    // empty when the statement ran to its end
    QStringList rows; // the first column of every row, as text
};

class PlainConnection {
public:
    explicit PlainConnection(const QString &path)
    {
        sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
    }
    ~PlainConnection() { sqlite3_close_v2(m_db); }
    PlainConnection(const PlainConnection &) = delete;
    PlainConnection &operator=(const PlainConnection &) = delete;

    Answer run(const QString &sql) const
    {
        Answer answer;
        sqlite3_stmt *stmt = nullptr;
        const QByteArray text = sql.toUtf8();
        int rc = sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &stmt, nullptr);
        if (rc == SQLITE_OK) {
            while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
                answer.rows << QString::fromUtf8(
                    reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        }
        if (rc != SQLITE_DONE)
            answer.error = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_finalize(stmt);
        return answer;
    }

private:
    sqlite3 *m_db = nullptr;
};

} // namespace plainsqlite

// Recordset writes against raw prepared inserts, and Find "Id = n" on a large
// recordset against a small one. Last line: insert_ratio=R find_scale=F.

#include "platform/ado/ado.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <limits>

using namespace platform::ado;

namespace {

constexpr int Rows = 100000;
constexpr int SmallRows = 1000;
constexpr int Finds = 10000;
// The fastest of these runs counts, which keeps chance delays by other work on the machine out of
// the ratios.
constexpr int Runs = 3;

QString nameOf(int i)
{
    return QStringLiteral("Person %1, Given").arg(i);
}

void makeTable(Catalog &catalog)
{
    // Starting from an empty table lets each run insert the Ids from 1 again without meeting those
    // of the run before.
    if (catalog.hasTable(QStringLiteral("Indi")))
        catalog.deleteTable(QStringLiteral("Indi"));
    catalog.appendTable({QStringLiteral("Indi"),
                         {{QStringLiteral("Id"), DataType::Integer},
                          {QStringLiteral("Name"), DataType::VarWChar, true},
                          {QStringLiteral("Living"), DataType::Boolean}},
                         {{QStringLiteral("Id"), QStringLiteral("Id"), true, true}}});
}

void check(int rc, sqlite3 *db)
{
    // A finished insert returns SQLITE_DONE from sqlite3_step, so that is success as well as
    // SQLITE_OK.
    if (rc != SQLITE_OK && rc != SQLITE_DONE) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
}

qint64 rawInserts(const QString &path)
{
    sqlite3 *db = nullptr;
    // A second connection to the file that the catalog has open. Neither side may hold a
    // transaction open while the other writes.
    check(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr), db);
    check(sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr), db);
    QElapsedTimer timer;
    timer.start();
    // One transaction spans all rows. Without it each insert would commit by itself, and the waits
    // for the disk would swamp the cost being measured.
    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
    sqlite3_stmt *stmt = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT INTO Indi (Id, Name, Living) VALUES (?, ?, ?)", -1, &stmt, nullptr),
          db);
    for (int i = 1; i <= Rows; ++i) {
        const QByteArray name = nameOf(i).toUtf8();
        sqlite3_bind_int(stmt, 1, i);
        // SQLite takes its own copy of the text, because a binding outlives the reset while name
        // ends with the pass.
        sqlite3_bind_text(stmt, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(stmt, 3, i % 2);
        check(sqlite3_step(stmt), db);
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    const qint64 elapsed = timer.nsecsElapsed();
    sqlite3_close(db);
    return elapsed;
}

qint64 recordsetInserts(const std::shared_ptr<Connection> &cnn)
{
    Recordset rs;
    rs.open(QStringLiteral("Indi"), cnn, CursorType::Static, LockType::Optimistic, Source::Table);
    QElapsedTimer timer;
    timer.start();
    // As in rawInserts, the commit falls inside the timed span, while opening stays outside.
    cnn->beginTrans();
    for (int i = 1; i <= Rows; ++i) {
        rs.addNew();
        rs.setValue(QStringLiteral("Id"), i);
        rs.setValue(QStringLiteral("Name"), nameOf(i));
        rs.setValue(QStringLiteral("Living"), i % 2 == 1);
        rs.update();
    }
    cnn->commitTrans();
    return timer.nsecsElapsed();
}

qint64 finds(Recordset &rs, int range)
{
    // The fixed seed gives each call the same sequence, which wraps at 32 bits. The first value is
    // 87628868, so the first Id is 28869 for a range of 100000 and 869 for 1000.
    quint32 seed = 12345;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < Finds; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const int id = int(seed % quint32(range)) + 1;
        // Find searches onward from the current record, so without this step an Id below the last
        // one found would be missed.
        rs.moveFirst();
        if (!rs.find(QStringLiteral("Id = %1").arg(id))) {
            std::fprintf(stderr, "Id %d not found\n", id);
            std::exit(1);
        }
    }
    return timer.nsecsElapsed();
}

} // namespace

int main()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.kvf"));
    auto cnn = Catalog::createDatabase(path);
    Catalog catalog(cnn);

    qint64 raw = std::numeric_limits<qint64>::max();
    qint64 layer = std::numeric_limits<qint64>::max();
    for (int run = 0; run < Runs; ++run) {
        // The table is made anew before each kind of insert, so both fill an empty one. The last
        // recordset run leaves the rows that the finds below need.
        makeTable(catalog);
        raw = std::min(raw, rawInserts(path));
        makeTable(catalog);
        layer = std::min(layer, recordsetInserts(cnn));
    }

    // Each recordset is opened anew, so the first Find pays for any index it builds.
    qint64 large = std::numeric_limits<qint64>::max();
    qint64 small = std::numeric_limits<qint64>::max();
    for (int run = 0; run < Runs; ++run) {
        Recordset all;
        all.open(QStringLiteral("Indi"), cnn, CursorType::Static, LockType::Optimistic, Source::Table);
        large = std::min(large, finds(all, Rows));
        Recordset few;
        few.open(QStringLiteral("SELECT * FROM Indi WHERE Id <= ? ORDER BY rowid"), cnn, CursorType::Static,
                 LockType::Optimistic, Source::Text, {SmallRows});
        small = std::min(small, finds(few, SmallRows));
    }

    std::printf("raw inserts: %.1f ms, recordset inserts: %.1f ms (%d rows)\n", raw / 1e6, layer / 1e6, Rows);
    std::printf("finds on %d rows: %.1f ms, on %d rows: %.1f ms (%d finds)\n", Rows, large / 1e6, SmallRows,
                small / 1e6, Finds);
    // An insert_ratio of 2.00 means the recordset took twice as long as raw SQLite. Both find
    // timings cover the same number of finds, so find_scale stays near 1 if the cost does not grow
    // with the rows; plain scanning would bring it towards 100.
    std::printf("insert_ratio=%.2f find_scale=%.2f\n", double(layer) / double(raw),
                double(large) / double(small));
    return 0;
}

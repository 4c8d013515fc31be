#include "platform/ado/ado.h"
#include "platform/ado/ado_p.h"
#include "platform/app/folder.h"
#include "platform/app/paths.h"
#include "platform/app/runtime_errors.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace platform::ado {

using detail::fail;
using detail::failSqlite;

namespace detail {

void fail(int number, const QString &description)
{
    throw Error(number, description);
}

namespace {

QString afterMarker(const QString &message, const QString &marker)
{
    const qsizetype at = message.indexOf(marker);
    return at < 0 ? QString() : message.mid(at + marker.size()).trimmed();
}

[[noreturn]] void raiseMapped(int extended, int number, const QString &description)
{
    throw Error(number, description, err::HResultFail, extended);
}

// A write that found no room: the engine's own full disk, or a call of the
// system that failed for want of room (a journal that cannot be made).
bool diskFull(sqlite3 *db, int extended)
{
    const int primary = extended & 0xff;
    if (primary == SQLITE_FULL)
        return true;
    if (!db || (primary != SQLITE_IOERR && primary != SQLITE_CANTOPEN))
        return false;
    const int error = sqlite3_system_errno(db);
    return error == ENOSPC || error == EDQUOT;
}

// Said by the file whose disk it is: the engine's "database or disk is
// full" leaves the user to guess which.
QString fullDiskText(sqlite3 *db)
{
    const char *file = db ? sqlite3_db_filename(db, "main") : nullptr;
    if (!file || !*file)
        return QStringLiteral("The disk that holds the family file is full.");
    return QStringLiteral("The disk that holds the family file %1 is full.").arg(QFile::decodeName(file));
}

} // namespace

void failSqlite(sqlite3 *db, int rc, const QString &context)
{
    const int extended = db ? sqlite3_extended_errcode(db) : rc;
    const QString message =
        db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));

    if (message.contains(QLatin1String("KVX3315:"))) {
        raiseMapped(extended, err::ZeroLengthString,
                    QStringLiteral("Field '%1' cannot be a zero-length string.")
                        .arg(afterMarker(message, QStringLiteral("KVX3315:"))));
    }
    // A key that differs in case only is refused by a trigger of ours.
    const bool caseBlindClash = message.contains(QLatin1String("KVX3022:"));
    if (caseBlindClash || extended == SQLITE_CONSTRAINT_PRIMARYKEY || extended == SQLITE_CONSTRAINT_UNIQUE) {
        raiseMapped(extended, err::DuplicateKey,
                    QStringLiteral("The changes were not made because they would create "
                                   "duplicate values in the index or primary key (%1).")
                        .arg(caseBlindClash ? afterMarker(message, QStringLiteral("KVX3022:")) : message));
    }
    if ((rc & 0xff) == SQLITE_CANTOPEN || (rc & 0xff) == SQLITE_IOERR) {
        if (const QString refused = TakeRefusal(db); !refused.isEmpty())
            raiseMapped(extended, FileInUse, refused);
    }
    if (diskFull(db, extended))
        raiseMapped(extended, err::DiskFull, fullDiskText(db));
    if (extended == SQLITE_CONSTRAINT_NOTNULL)
        raiseMapped(extended, NullInRequiredField,
                    QStringLiteral("A required field cannot contain Null (%1).").arg(message));
    if ((rc & 0xff) == SQLITE_NOTADB)
        raiseMapped(extended, err::NotADatabase,
                    QStringLiteral("Unrecognized database format: %1 is not a database.")
                        .arg(context.isEmpty() ? QStringLiteral("the file") : context));
    if (message.startsWith(QLatin1String("no such table")))
        raiseMapped(extended, err::TableNotFound,
                    QStringLiteral("The input table or query '%1' cannot be found.")
                        .arg(afterMarker(message, QStringLiteral(":"))));
    if (message.startsWith(QLatin1String("no such column")))
        raiseMapped(extended, err::ItemNotFound,
                    QStringLiteral("Item '%1' not found in this collection.")
                        .arg(afterMarker(message, QStringLiteral(":"))));
    if (message.startsWith(QLatin1String("duplicate column name")))
        raiseMapped(extended, err::FieldDefinedTwice,
                    QStringLiteral("Field '%1' is defined more than once.")
                        .arg(afterMarker(message, QStringLiteral(":"))));
    if (message.startsWith(QLatin1String("index")) && message.endsWith(QLatin1String("already exists")))
        raiseMapped(extended, IndexExists, QStringLiteral("The index already exists (%1).").arg(message));
    if (message.endsWith(QLatin1String("already exists")))
        raiseMapped(extended, err::TableExists,
                    QStringLiteral("The table already exists (%1).").arg(message));
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        raiseMapped(extended, RecordLocked,
                    QStringLiteral("The family file is locked by another user (%1).").arg(message));
    case SQLITE_READONLY:
        raiseMapped(extended, ReadOnlyDatabase,
                    QStringLiteral("The database is read-only (%1).").arg(message));
    case SQLITE_CANTOPEN:
        raiseMapped(extended, err::FileNotFound, QStringLiteral("Could not find file '%1'.").arg(context));
    default:
        break;
    }
    raiseMapped(extended, GeneralError,
                context.isEmpty() ? message : QStringLiteral("%1 (%2)").arg(message, context));
}

QString quoteIdent(const QString &name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString quoteText(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// --- statements ---

Stmt::Stmt(Stmt &&other) noexcept
    : m_db(other.m_db), m_stmt(other.m_stmt), m_inUse(other.m_inUse), m_bound(std::move(other.m_bound))
{
    other.m_stmt = nullptr;
    other.m_inUse = nullptr;
}

Stmt &Stmt::operator=(Stmt &&other) noexcept
{
    if (this != &other) {
        release();
        m_db = other.m_db;
        m_stmt = other.m_stmt;
        m_inUse = other.m_inUse;
        m_bound = std::move(other.m_bound);
        other.m_stmt = nullptr;
        other.m_inUse = nullptr;
    }
    return *this;
}

Stmt::~Stmt()
{
    release();
}

void Stmt::release()
{
    if (!m_stmt)
        return;
    if (m_inUse) {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
        *m_inUse = false;
    } else {
        sqlite3_finalize(m_stmt);
    }
    m_bound.clear();
    m_stmt = nullptr;
    m_inUse = nullptr;
}

const QByteArray &Stmt::keep(QByteArray bytes)
{
    if (m_bound.empty())
        m_bound.reserve(size_t(sqlite3_bind_parameter_count(m_stmt)));
    m_bound.push_back(std::move(bytes));
    return m_bound.back();
}

// The engine reads a bound text where it lies, so it is kept until the
// bindings are cleared instead of copied once more.
int Stmt::bindText(int index, QByteArray text)
{
    const QByteArray &kept = keep(std::move(text));
    return sqlite3_bind_text64(m_stmt, index, kept.constData(), sqlite3_uint64(kept.size()), SQLITE_STATIC,
                               SQLITE_UTF8);
}

void Stmt::bind(int index, const Value &value)
{
    int rc = SQLITE_OK;
    if (value.isNull()) {
        rc = sqlite3_bind_null(m_stmt, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
            rc = sqlite3_bind_int(m_stmt, index, value.toBool() ? 1 : 0);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            rc = sqlite3_bind_int64(m_stmt, index, value.toLongLong());
            break;
        case QMetaType::ULong:
        case QMetaType::ULongLong:
            rc = sqlite3_bind_int64(m_stmt, index, static_cast<sqlite3_int64>(value.toULongLong()));
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(m_stmt, index, value.toDouble());
            break;
        case QMetaType::QDateTime:
            rc = bindText(index, dateText(value.toDateTime()).toUtf8());
            break;
        case QMetaType::QDate:
            rc = bindText(index, dateText(value.toDate().startOfDay()).toUtf8());
            break;
        case QMetaType::QByteArray: {
            const QByteArray &bytes = keep(value.toByteArray());
            rc = bytes.isEmpty() ? sqlite3_bind_zeroblob(m_stmt, index, 0)
                                 : sqlite3_bind_blob64(m_stmt, index, bytes.constData(),
                                                       sqlite3_uint64(bytes.size()), SQLITE_STATIC);
            break;
        }
        default:
            rc = bindText(index, value.toString().toUtf8());
            break;
        }
    }
    if (rc != SQLITE_OK)
        failSqlite(m_db, rc, QStringLiteral("binding parameter %1").arg(index));
}

void Stmt::bindAll(const QList<Value> &values)
{
    const int wanted = sqlite3_bind_parameter_count(m_stmt);
    for (int i = 0; i < values.size() && i < wanted; ++i)
        bind(i + 1, values.at(i));
}

bool Stmt::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Map while the message is still there; the reset clears it.
    try {
        failSqlite(m_db, rc);
    } catch (...) {
        sqlite3_reset(m_stmt);
        throw;
    }
}

void Stmt::reset()
{
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    m_bound.clear();
}

// --- the case-blind text rules ---

namespace {

bool isAscii(const unsigned char *text, int length)
{
    for (int i = 0; i < length; ++i) {
        if (text[i] >= 0x80)
            return false;
    }
    return true;
}

int foldAscii(int c)
{
    return c >= 'A' && c <= 'Z' ? c + 32 : c;
}

int collateKvText(void *, int lengthA, const void *a, int lengthB, const void *b)
{
    const auto *ua = static_cast<const unsigned char *>(a);
    const auto *ub = static_cast<const unsigned char *>(b);
    // Over the same bytes and then up to the first letter past ASCII, folding
    // A to Z decides as the full rules would; from there on only they do.
    const int common = std::min(lengthA, lengthB);
    int i = 0;
    for (; i < common; ++i) {
        if (ua[i] == ub[i])
            continue;
        if (ua[i] >= 0x80 || ub[i] >= 0x80)
            break;
        const int ca = foldAscii(ua[i]);
        const int cb = foldAscii(ub[i]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (i == common && isAscii(ua + i, lengthA - i) && isAscii(ub + i, lengthB - i))
        return lengthA == lengthB ? 0 : (lengthA < lengthB ? -1 : 1);
    return compareText(QString::fromUtf8(static_cast<const char *>(a), lengthA),
                       QString::fromUtf8(static_cast<const char *>(b), lengthB));
}

// SQL LIKE with % and _, an optional escape character, case folded.
bool likeMatch(const QList<uint> &pattern, qsizetype p, const QList<uint> &text, qsizetype t, uint escape,
               bool hasEscape)
{
    while (p < pattern.size()) {
        const uint c = pattern.at(p);
        if (hasEscape && c == escape) {
            if (p + 1 >= pattern.size())
                return false;
            if (t >= text.size() || text.at(t) != pattern.at(p + 1))
                return false;
            p += 2;
            ++t;
            continue;
        }
        if (c == '%') {
            while (p < pattern.size() && pattern.at(p) == '%')
                ++p;
            if (p == pattern.size())
                return true;
            for (qsizetype from = t; from <= text.size(); ++from) {
                if (likeMatch(pattern, p, text, from, escape, hasEscape))
                    return true;
            }
            return false;
        }
        if (t >= text.size())
            return false;
        if (c != '_' && c != text.at(t))
            return false;
        ++p;
        ++t;
    }
    return t == text.size();
}

QString argText(sqlite3_value *value)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(value)),
                             sqlite3_value_bytes(value));
}

void likeFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            sqlite3_result_null(context);
            return;
        }
    }
    uint escape = 0;
    bool hasEscape = false;
    if (argc == 3) {
        const QList<uint> e = argText(argv[2]).toCaseFolded().toUcs4();
        if (e.size() != 1) {
            sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = e.first();
        hasEscape = true;
    }
    // like(pattern, text): "text LIKE pattern" calls it this way round.
    const QList<uint> pattern = argText(argv[0]).toCaseFolded().toUcs4();
    const QList<uint> text = argText(argv[1]).toCaseFolded().toUcs4();
    sqlite3_result_int(context, likeMatch(pattern, 0, text, 0, escape, hasEscape) ? 1 : 0);
}

void registerTextRulesOn(sqlite3 *db)
{
    int rc = sqlite3_create_collation_v2(db, "KVTEXT", SQLITE_UTF8, nullptr, collateKvText, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "like", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                        likeFunction, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "like", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                        likeFunction, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        failSqlite(db, rc, QStringLiteral("registering the text rules"));
}

} // namespace

void registerTextRules(sqlite3 *db)
{
    registerTextRulesOn(db);
}

int compareText(const QString &a, const QString &b)
{
    const int c = QString::compare(a, b, Qt::CaseInsensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

QString foldKey(const QString &text)
{
    return text.toCaseFolded();
}

// --- savepoints ---

Savepoint::Savepoint(Connection::Impl &connection)
    : m_connection(connection), m_name(QStringLiteral("kvx_sp%1").arg(++connection.savepointSerial))
{
    m_connection.exec(QStringLiteral("SAVEPOINT ") + m_name);
}

Savepoint::~Savepoint()
{
    if (m_done || !m_connection.db)
        return;
    const QByteArray rollback = QStringLiteral("ROLLBACK TO %1; RELEASE %1").arg(m_name).toUtf8();
    sqlite3_exec(m_connection.db, rollback.constData(), nullptr, nullptr, nullptr);
}

void Savepoint::release()
{
    m_connection.exec(QStringLiteral("RELEASE ") + m_name);
    m_done = true;
}

} // namespace detail

// --- the connection ---

Connection::Impl::~Impl()
{
    closeHandle();
}

void Connection::Impl::requireOpen() const
{
    if (!db)
        fail(err::ObjectClosed,
             QStringLiteral("The operation is not allowed when the connection is closed."));
}

detail::Stmt Connection::Impl::prepare(const QString &sql, bool cached)
{
    requireOpen();
    if (cached) {
        auto it = cache.find(sql);
        if (it != cache.end() && !it->inUse) {
            it->inUse = true;
            return detail::Stmt(db, it->stmt, &it->inUse);
        }
    }
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    const int rc = sqlite3_prepare_v3(db, text.constData(), int(text.size()),
                                      cached ? SQLITE_PREPARE_PERSISTENT : 0, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        failSqlite(db, rc);
    }
    if (!stmt)
        fail(detail::GeneralError, QStringLiteral("The statement is empty."));
    if (cached && !cache.contains(sql))
        return keep(sql, stmt);
    return detail::Stmt(db, stmt, nullptr);
}

detail::Stmt Connection::Impl::keep(const QString &sql, sqlite3_stmt *stmt)
{
    if (cache.size() >= 200) {
        for (auto c = cache.begin(); c != cache.end();) {
            if (c->inUse) {
                ++c;
                continue;
            }
            sqlite3_finalize(c->stmt);
            c = cache.erase(c);
        }
    }
    auto inserted = cache.insert(sql, detail::CachedStatement{stmt, true});
    return detail::Stmt(db, stmt, &inserted->inUse);
}

void Connection::Impl::exec(const QString &sql)
{
    requireOpen();
    char *message = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message);
    sqlite3_free(message);
    if (rc != SQLITE_OK)
        failSqlite(db, rc);
}

void Connection::Impl::closeHandle()
{
    beforeCommit.clear();
    for (auto &c : cache)
        sqlite3_finalize(c.stmt);
    cache.clear();
    if (db)
        sqlite3_close_v2(db);
    db = nullptr;
}

Connection::Connection() : d(std::make_unique<Impl>()) {}

Connection::~Connection()
{
    close();
}

std::shared_ptr<Connection> Connection::create()
{
    return std::make_shared<Connection>();
}

namespace {

const QString InMemory = QStringLiteral(":memory:");

// The engine plays a journal it finds beside a database into it on open,
// whoever put it there: in a folder that others may write (/tmp), one
// planted by another user would change the family. Only a plain file of
// the opening user's or of the family file's owner's is left to it; the
// engine's files then take nothing else for as long as the file is open
// (FamilyFileVfs). The names are the engine's own, beside the file a link
// leads to; it reads nothing before the first statement.
void refuseJournalsOfOthers(sqlite3 *db, const QString &path, uid_t owner)
{
    const char *main = sqlite3_db_filename(db, "main");
    if (!main || !*main)
        return;
    for (const char *journal : {sqlite3_filename_journal(main), sqlite3_filename_wal(main)}) {
        struct stat entry {};
        if (!journal || ::lstat(journal, &entry) != 0 || detail::UsableBeside(entry, owner))
            continue;
        fail(
            detail::FileInUse,
            QStringLiteral("Could not use '%1'; '%2' beside it is another user's or no plain file, and would "
                           "be played into it.")
                .arg(path, QFile::decodeName(journal)));
    }
}

// Where the family file is, as every writer finds the place of its file:
// another user's link below a folder that others may write is refused.
// The engine then opens it there, and what it opened is looked at on its
// descriptor: it must be the file found, so that nothing put on the way
// in between is opened instead.
std::optional<platform::app::Place> placeOfFile(const QString &path)
{
    if (path == InMemory)
        return std::nullopt;
    return platform::app::Place::of(path);
}

void requireFileFound(sqlite3 *db, const platform::app::Place &place, const QString &path,
                      struct stat &opened)
{
    const bool same = detail::OpenedFamilyFile(db, opened) && S_ISREG(opened.st_mode) &&
                      (!place.exists() || platform::app::SameFile(opened, place.entry()));
    if (!same)
        fail(detail::FileInUse,
             QStringLiteral("Could not use '%1'; it was replaced while it was being opened: nothing was "
                            "changed.")
                 .arg(path));
}

void openHandle(Connection::Impl &d, const QString &path, bool create)
{
    const QFileInfo info(path);
    if (path == InMemory && create) {
        // Nothing on any disk to look at.
    } else if (path.isEmpty() || !info.absoluteDir().exists() || info.isDir())
        fail(err::InvalidPath, QStringLiteral("'%1' is not a valid path.").arg(path));
    if (!create && !info.exists())
        fail(err::FileNotFound, QStringLiteral("Could not find file '%1'.").arg(path));
    // SQLite takes an empty file for an empty database; it is no family file
    // nor any other database.
    if (!create && info.size() == 0)
        fail(err::NotADatabase,
             QStringLiteral("Unrecognized database format: '%1' is not a database.").arg(path));

    // The engine's count of its memory, which nothing reads, takes a lock
    // on every allocation; it can only be turned off before first use.
    static const int noMemoryCount = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    Q_UNUSED(noMemoryCount);
    const std::optional<platform::app::Place> place = placeOfFile(path);
    sqlite3 *db = nullptr;
    // A connection is only ever used by one thread at a time, so SQLite need
    // not take its lock on every call that reads a column.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    int rc = sqlite3_open_v2(QFile::encodeName(place ? place->path() : path).constData(), &db, flags,
                             place ? detail::FamilyFileVfs() : nullptr);
    if (rc != SQLITE_OK) {
        const int code = rc;
        sqlite3_close_v2(db);
        if (code == SQLITE_CANTOPEN)
            fail(err::FileNotFound, QStringLiteral("Could not open file '%1'.").arg(path));
        failSqlite(nullptr, code, path);
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 5000);
    try {
        if (place) {
            struct stat opened {};
            requireFileFound(db, *place, path, opened);
            refuseJournalsOfOthers(db, path, opened.st_uid);
        }
        detail::registerTextRules(db);
        // A file that is not a database fails here, at once, not on a later read.
        rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            failSqlite(db, rc, QStringLiteral("'%1'").arg(path));
        rc = sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; PRAGMA foreign_keys=OFF",
                          nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            failSqlite(db, rc, QStringLiteral("'%1'").arg(path));
    } catch (...) {
        sqlite3_close_v2(db);
        throw;
    }
    d.db = db;
    d.path = path;
}

} // namespace

void Connection::open(const QString &path)
{
    if (d->db)
        fail(err::ObjectOpen, QStringLiteral("The operation is not allowed when the connection is open."));
    openHandle(*d, path, false);
    try {
        d->keepCaseBlindKeys();
    } catch (...) {
        d->closeHandle();
        throw;
    }
}

void Connection::close()
{
    if (!d->db)
        return;
    const std::vector<Recordset *> open = d->recordsets;
    for (Recordset *recordset : open)
        recordset->close();
    d->recordsets.clear();
    d->closeHandle();
}

bool Connection::isOpen() const
{
    return d->db != nullptr;
}

QString Connection::path() const
{
    return d->path;
}

namespace {

bool onlyBlanks(const char *from, const char *end)
{
    for (; from < end; ++from) {
        if (*from != ';' && !std::isspace(static_cast<unsigned char>(*from)))
            return false;
    }
    return true;
}

[[noreturn]] void failOverCount(qsizetype given, qsizetype places)
{
    fail(detail::ParameterCount,
         QStringLiteral("%1 parameters were given for %2 places.").arg(given).arg(places));
}

// Each statement takes as many of the parameters as it has places for, in
// the order of the text; the last one checks that none is left over before
// anything runs.
void bindNext(detail::Stmt &stmt, const QList<Value> &params, qsizetype &used, bool last)
{
    const int wanted = sqlite3_bind_parameter_count(stmt.get());
    if (used + wanted > params.size())
        fail(detail::ParameterCount, QStringLiteral("Too few parameters. Expected %1.").arg(used + wanted));
    for (int i = 1; i <= wanted; ++i)
        stmt.bind(i, params.at(used++));
    if (last && used != params.size())
        failOverCount(params.size(), used);
}

void runToEnd(detail::Stmt &stmt)
{
    while (stmt.step()) {
    }
}

} // namespace

int Connection::execute(const QString &sql, const QList<Value> &params)
{
    d->requireOpen();
    const sqlite3_int64 before = sqlite3_total_changes64(d->db);
    qsizetype used = 0;
    std::optional<detail::Savepoint> group;

    // A statement run again (an import's batch of rows) is prepared once.
    if (auto it = d->cache.find(sql); it != d->cache.end() && !it->inUse) {
        it->inUse = true;
        detail::Stmt stmt(d->db, it->stmt, &it->inUse);
        bindNext(stmt, params, used, true);
        runToEnd(stmt);
    } else {
        const QByteArray text = sql.toUtf8();
        const char *tail = text.constData();
        const char *end = tail + text.size();
        bool first = true;
        while (tail < end) {
            sqlite3_stmt *raw = nullptr;
            const char *next = nullptr;
            const int rc =
                sqlite3_prepare_v3(d->db, tail, int(end - tail), SQLITE_PREPARE_PERSISTENT, &raw, &next);
            if (rc != SQLITE_OK) {
                sqlite3_finalize(raw);
                failSqlite(d->db, rc);
            }
            const bool whole = first && onlyBlanks(next, end);
            tail = next;
            if (!raw)
                continue;
            detail::Stmt stmt =
                whole && !d->cache.contains(sql) ? d->keep(sql, raw) : detail::Stmt(d->db, raw, nullptr);
            // Several statements stand or fall together.
            if (first && !whole)
                group.emplace(*d);
            first = false;
            bindNext(stmt, params, used, onlyBlanks(tail, end));
            runToEnd(stmt);
        }
    }
    if (used != params.size())
        failOverCount(params.size(), used);
    if (group)
        group->release();
    return int(sqlite3_total_changes64(d->db) - before);
}

void Connection::beginTrans()
{
    d->exec(QStringLiteral("BEGIN"));
    d->beforeCommit.clear();
}

void Connection::commitTrans()
{
    if (!inTransaction())
        fail(detail::NoTransaction, QStringLiteral("There is no transaction to commit."));
    for (const std::function<void()> &work : std::exchange(d->beforeCommit, {}))
        work();
    d->exec(QStringLiteral("COMMIT"));
}

void Connection::rollbackTrans()
{
    if (!inTransaction())
        fail(detail::NoTransaction, QStringLiteral("There is no transaction to roll back."));
    d->beforeCommit.clear();
    d->exec(QStringLiteral("ROLLBACK"));
}

void Connection::beforeCommit(std::function<void()> work)
{
    if (!inTransaction())
        fail(detail::NoTransaction, QStringLiteral("There is no transaction to commit."));
    d->beforeCommit.push_back(std::move(work));
}

bool Connection::inTransaction() const
{
    return d->db && !sqlite3_get_autocommit(d->db);
}

namespace {

// The open database copied whole to a file the user names, made by no
// other name than its own (see WriteFileAtPath): nobody who can write in
// its folder can have it written into a file of his, or through a link of
// his, nor find a journal of it there.
void copyTo(Connection::Impl &d, const QString &path, platform::app::Existing existing)
{
    d.requireOpen();
    const QFileInfo target(path);
    if (path.isEmpty() || !target.absoluteDir().exists() || target.isDir())
        fail(err::InvalidPath, QStringLiteral("'%1' is not a valid path.").arg(path));
    // Another name of the open file, a hard link or the folder mounted
    // again included, is the file itself.
    if (platform::app::SameEntry(path, d.path))
        fail(detail::FileInUse,
             QStringLiteral("Could not use '%1'; it is the open family file itself.").arg(path));
    const auto full = [&](int rc) {
        return Error(err::DiskFull,
                     QStringLiteral("Could not copy the family file to '%1': the disk that holds it is full.")
                         .arg(path),
                     err::HResultFail, rc);
    };
    try {
        platform::app::WriteFileAtPath(
            path,
            [&](int fd) {
                QString message;
                const int rc = detail::copyDatabaseInto(d.db, fd, message);
                if (rc == SQLITE_FULL)
                    throw full(rc);
                if (rc != SQLITE_OK)
                    throw Error(
                        detail::GeneralError,
                        QStringLiteral("Could not copy the family file to '%1': %2").arg(path, message),
                        err::HResultFail, rc);
            },
            existing, 0644);
    } catch (const platform::Error &e) {
        if (e.number() == platform::rterr::DiskFull)
            throw full(SQLITE_FULL);
        throw;
    }
}

} // namespace

void Connection::backupTo(const QString &path)
{
    copyTo(*d, path, platform::app::Existing::Replaced);
}

void Connection::copyToNew(const QString &path)
{
    copyTo(*d, path, platform::app::Existing::Refused);
}

// Used by Catalog::createDatabase.
namespace detail {
void openNew(Connection &connection, const QString &path)
{
    openHandle(*connection.impl(), path, true);
}

void openNewInMemory(Connection &connection)
{
    openHandle(*connection.impl(), InMemory, true);
}
} // namespace detail

} // namespace platform::ado

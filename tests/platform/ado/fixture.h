/*
 * Gives the tests a fresh database on disk and short ways to fill it, open it and read it back.
 * AdoTest builds one connection in a scratch folder and hands it to both the catalog and the
 * recordsets, so changes made through one are seen by the others. Log stands on the listener side
 * and turns recordset callbacks into text lines that a test can compare in order. The PrintTo
 * overloads make failed comparisons of Qt values readable.
 */
#pragma once

#include "platform/ado/ado.h"
#include "tests/support/errors.h"
#include "tests/support/scratch.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

// GoogleTest finds PrintTo by argument-dependent lookup, so the overloads must stand in the
// namespace of the Qt types.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
// The type name comes first so that values with the same text differ in a message: the number 1
// prints as "int 1". Null is tested first because an invalid variant has no type name to build on.
inline void PrintTo(const QVariant &value, std::ostream *out)
{
    *out << (value.isNull() ? std::string("Null")
                            : value.typeName() + std::string(" ") + value.toString().toStdString());
}
QT_END_NAMESPACE

namespace adotest {

using namespace platform::ado;

// A new family file in a scratch folder, with its catalog.
class AdoTest : public ::testing::Test {
protected:
    // The order of these three members matters: each is built from the one before, and destruction
    // runs backwards, so the folder goes last.
    testsupport::ScratchDir dir;
    std::shared_ptr<Connection> cnn = Catalog::createDatabase(dir.file(QStringLiteral("family.kvf")));
    Catalog cat{cnn};

    void people(const QList<QList<Value>> &rows = {})
    {
        TableDef t{QStringLiteral("People"),
                   {{QStringLiteral("Id"), DataType::Integer},
                    {QStringLiteral("Name"), DataType::VarWChar, true},
                    {QStringLiteral("Note"), DataType::LongVarWChar, true},
                    {QStringLiteral("Living"), DataType::Boolean}},
                   {{QStringLiteral("Id"), QStringLiteral("Id"), true, true}}};
        cat.appendTable(t);
        for (const auto &row : rows)
            cnn->execute(QStringLiteral("INSERT INTO People (Id, Name, Note) VALUES (?, ?, ?)"), row);
    }

    std::unique_ptr<Recordset> open(const QString &source, LockType lock = LockType::Optimistic,
                                    Source kind = Source::Table)
    {
        auto rs = std::make_unique<Recordset>();
        rs->open(source, cnn, CursorType::Static, lock, kind);
        return rs;
    }

    QList<Value> column(const QString &sql, const QList<Value> &params = {})
    {
        Recordset rs;
        rs.open(sql, cnn, CursorType::Static, LockType::ReadOnly, Source::Text, params);
        QList<Value> values;
        while (!rs.eof()) {
            values << rs.field(0).value();
            rs.moveNext();
        }
        return values;
    }
};

using testsupport::errorOf;

// Records every notification as one line.
class Log : public RecordsetListener {
public:
    explicit Log(QString name) : m_name(std::move(name)) {}
    // Must point to a list before the first notification, since add() uses it unchecked.
    QStringList *lines = nullptr;
    bool cancelWrites = false;

    void moveComplete(Recordset &, MoveReason reason, bool ok) override
    {
        add(QStringLiteral("move %1 %2").arg(int(reason)).arg(ok ? "ok" : "failed"));
    }
    void willChangeField(Recordset &, const QStringList &fields, bool &cancel) override
    {
        add(QStringLiteral("will ") + fields.join(','));
        cancel = cancelWrites;
    }
    void fieldChangeComplete(Recordset &, const QStringList &fields, bool ok) override
    {
        add(QStringLiteral("changed %1 %2").arg(fields.join(','), ok ? "ok" : "failed"));
    }
    void reset(Recordset &) override { add(QStringLiteral("reset")); }
    void rowInserted(Recordset &, int pos) override { add(QStringLiteral("inserted %1").arg(pos)); }
    void rowRemoved(Recordset &, int pos) override { add(QStringLiteral("removed %1").arg(pos)); }
    void rowChanged(Recordset &, int) override {}

private:
    void add(const QString &line) { lines->append(m_name + QLatin1Char(' ') + line); }
    QString m_name;
};

} // namespace adotest

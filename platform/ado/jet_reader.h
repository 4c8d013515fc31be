#pragma once

// Read-only access to the older product's Jet (.mdb) albums, through the
// same names as our Recordset so the album import reads both alike.

#include "platform/ado/ado.h"
#include "platform/app/error.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace platform::ado {

class JetConnection {
public:
    JetConnection();
    ~JetConnection();
    JetConnection(const JetConnection &) = delete;
    JetConnection &operator=(const JetConnection &) = delete;

    // 3024 when the file is missing, 3343 when it is not a Jet database,
    // 3705 when this connection is open already.
    void open(const QString &path);
    void close();
    bool isOpen() const;
    QString path() const;

    struct Impl;
    Impl *impl() const { return d.get(); }

private:
    std::unique_ptr<Impl> d;
};

// A client cursor over one table: every row is read when it opens, so it
// stays readable after its connection closes.
class JetRecordset {
public:
    JetRecordset();
    ~JetRecordset();
    JetRecordset(const JetRecordset &) = delete;
    JetRecordset &operator=(const JetRecordset &) = delete;

    // 3078 when the file has no such table, 3704 when the connection is
    // closed, 3705 when this recordset is open already.
    void open(const QString &table, JetConnection &connection);
    void close();
    bool isOpen() const;

    // Everything below throws 3704 while the recordset is closed.
    bool bof() const;
    bool eof() const;
    int recordCount() const;

    void moveFirst();    // 3021 on an empty recordset
    void moveLast();     // 3021 on an empty recordset
    void moveNext();     // 3021 at EOF
    void movePrevious(); // 3021 at BOF

    int fieldCount() const;
    QString fieldName(int index) const; // 3265 when out of range
    bool hasField(const QString &name) const;

    // Null is a null Value, "" an empty QString. Text and memo come as
    // QString, whole numbers as int, dates as QDateTime, yes/no as bool.
    // 3265 for an unknown field (names are case-blind), 3021 at BOF/EOF,
    // 3251 for a column kind albums never have (OLE objects and the like).
    Value value(const QString &name) const;
    Value value(int index) const;
    Value operator[](const QString &name) const { return value(name); }

    // The whole recordset as bytes that another process hands back, and the
    // error that stopped a reading in their place.
    QByteArray pack() const;
    static QByteArray packError(const Error &error);
    // Opens on packed rows (3705 when open already) and throws a packed
    // error; false, and still closed, for bytes that are not one whole,
    // well-formed packing.
    bool openPacked(const QByteArray &bytes);

private:
    int indexOf(const QString &name) const;
    void requireOpen() const;

    struct Column {
        QString name;
        bool readable = true;
    };

    bool m_open = false;
    QList<Column> m_columns;
    QList<QList<Value>> m_rows;
    int m_pos = 0; // -1 is BOF, m_rows.size() is EOF
};

// Reads the whole table of the album and packs it, or the error that
// stopped the reading: the work of the separate album reader.
QByteArray packTable(const QString &path, const QString &table);

} // namespace platform::ado

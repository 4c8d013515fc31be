#pragma once

#include <QString>

#include <stdexcept>

namespace platform {

// An error in the numbering of the database engine and the runtime that the
// program's handlers test (3024 file not found, 3265 item not found, ...).
class Error : public std::runtime_error {
public:
    Error(int number, const QString &description, qint32 hresult = 0, int sqliteCode = 0)
        : std::runtime_error(description.toStdString()), m_number(number), m_hresult(hresult),
          m_sqliteCode(sqliteCode), m_description(description)
    {
    }

    int number() const { return m_number; }
    // -2147467259 (0x80004005) for a duplicate key, as the engine reports it.
    qint32 hresult() const { return m_hresult; }
    int sqliteCode() const { return m_sqliteCode; }
    const QString &description() const { return m_description; }

private:
    int m_number;
    qint32 m_hresult;
    int m_sqliteCode;
    QString m_description;
};

namespace err {
constexpr int InvalidUseOfNull = 94;
constexpr int BadBookmark = 3001;
constexpr int TableExists = 3010;
constexpr int NoCurrentRecord = 3021;
constexpr int DuplicateKey = 3022;
constexpr int FileNotFound = 3024;
// Not enough space on the disk that holds the database.
constexpr int DiskFull = 3026;
constexpr int InvalidPath = 3044;
constexpr int TableNotFound = 3078;
constexpr int FieldDefinedTwice = 3191;
constexpr int DatabaseExists = 3204;
constexpr int NotSupported = 3251;
constexpr int ItemNotFound = 3265;
constexpr int ZeroLengthString = 3315;
constexpr int NotADatabase = 3343;
constexpr int ConversionError = 3421;
constexpr int ObjectClosed = 3704;
constexpr int ObjectOpen = 3705;
constexpr qint32 HResultFail = static_cast<qint32>(0x80004005);
} // namespace err

// Whether the error is the database's full disk (err::DiskFull).
inline bool IsDatabaseDiskFull(const std::exception &e)
{
    const auto *error = dynamic_cast<const Error *>(&e);
    return error && error->number() == err::DiskFull;
}

} // namespace platform

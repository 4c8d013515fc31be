#pragma once

// The words the table creators, the upgrade steps and their tests use to
// describe a column.

#include "platform/ado/ado.h"

namespace store::columns {

using platform::ado::ColumnDef;
using platform::ado::DataType;

constexpr DataType Long = DataType::Integer;
constexpr DataType YesNo = DataType::Boolean;
constexpr DataType Text = DataType::VarWChar;
constexpr DataType Memo = DataType::LongVarWChar;
constexpr DataType Binary = DataType::LongVarBinary;
constexpr DataType DateTime = DataType::Date;

inline ColumnDef plain(const QString &name, DataType type)
{
    return {name, type, false, false};
}

inline ColumnDef allowEmpty(const QString &name, DataType type)
{
    return {name, type, true, false};
}

inline ColumnDef autoIncrement(const QString &name)
{
    return {name, Long, false, true};
}

} // namespace store::columns

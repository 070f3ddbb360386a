#pragma once

// What preparing a statement gives: the server's handle and the description of its parameters
// and columns. A statement owns one of its own, or shares one its connection keeps for the same
// text (one statement at a time: a kept preparation in use is not handed out again).

#include "platform/fb/statement.h"

#include <QHash>
#include <QString>
#include <vector>

namespace Firebird {
class IStatement;
class IMessageMetadata;
} // namespace Firebird

namespace pv::fb::detail {

// Where and how a column lies in the output message: every value read uses it.
struct ColumnLayout {
    unsigned offset = 0, nullOffset = 0, type = 0, length = 0, charset = 0, subType = 0;
    int scale = 0;
};

struct PreparedStatement {
    Firebird::IStatement* handle = nullptr;
    Firebird::IMessageMetadata* inputMeta = nullptr;
    Firebird::IMessageMetadata* outputMeta = nullptr;
    unsigned type = 0;
    unsigned inputCount = 0;
    unsigned outputLength = 0;
    std::vector<ColumnInfo> columns;
    std::vector<ColumnLayout> layout;
    QHash<QString, int> columnIndex; // upper-case alias → column
    bool inUse = false;

    PreparedStatement() = default;
    PreparedStatement(const PreparedStatement&) = delete;
    PreparedStatement& operator=(const PreparedStatement&) = delete;
    ~PreparedStatement();
};

} // namespace pv::fb::detail

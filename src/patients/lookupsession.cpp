#include "patients/lookupsession.h"

#include "platform/codec/searchfold.h"
#include "platform/fb/dataset.h"
#include "platform/fb/textsearch.h"

#include <algorithm>

namespace pv {

LookupSession::LookupSession(const LookupParams& params, fb::DataSet& rows, bool masked)
    : params_(params), query_(params, masked, fb::talksWin1252(rows.transaction())), rows_(rows) {
    if (params_.largeTable)
        mode_ = LookupMode::Contains;
}

void LookupSession::open() {
    loaded_ = Loaded::None;
    showAll();
}

void LookupSession::load(const LookupSql& sql, Loaded what) {
    rows_.close();
    rows_.setSelectSql(sql.sql);
    for (const auto& [name, value] : sql.params)
        rows_.setParam(name, value);
    rows_.open();
    loaded_ = what;
    keys_.clear();
    keysSorted_ = false;
    if (what == Loaded::Full)
        buildKeys(query_.searchField());
    else if (what == Loaded::FullByKey && !params_.numericKey())
        buildKeys(query_.keyField());
}

void LookupSession::buildKeys(const QString& field) {
    const int index = rows_.fieldIndex(field);
    keys_.reserve(static_cast<std::size_t>(rows_.recordCount()));
    for (int row = 0; row < rows_.recordCount(); ++row)
        keys_.push_back(searchFold(fb::value::toString(rows_.valueAt(row, index))));
    keysSorted_ = std::is_sorted(keys_.begin(), keys_.end());
}

void LookupSession::showAll() {
    if (params_.largeTable) {
        if (loaded_ != Loaded::FirstRow)
            load(query_.firstRow(), Loaded::FirstRow);
    } else if (column_ == LookupColumn::Key) {
        if (loaded_ != Loaded::FullByKey)
            load(query_.fullByKey(), Loaded::FullByKey);
    } else if (loaded_ != Loaded::Full) {
        load(query_.full(), Loaded::Full);
    }
    rows_.first();
}

void LookupSession::setColumn(LookupColumn column) {
    if (column == column_)
        return;
    column_ = column;
    text_.clear();
    pending_ = false;
    showAll();
}

void LookupSession::setMode(LookupMode mode) {
    if (params_.largeTable || mode == mode_)
        return;
    mode_ = mode;
    if (column_ == LookupColumn::Search && !text_.isEmpty())
        search();
}

void LookupSession::toggleMode() {
    setMode(mode_ == LookupMode::BeginsWith ? LookupMode::Contains : LookupMode::BeginsWith);
}

int LookupSession::maxLength() const {
    return column_ == LookupColumn::Key ? params_.keySearchLength : params_.searchLength;
}

bool LookupSession::type(QChar c) {
    if (!c.isPrint() || text_.size() >= maxLength())
        return false;
    if (column_ == LookupColumn::Key && params_.numericKey() && !c.isDigit())
        return false;
    text_ += c;
    textChanged();
    return true;
}

bool LookupSession::backspace() {
    if (text_.isEmpty())
        return false;
    text_.chop(1);
    textChanged();
    return true;
}

void LookupSession::textChanged() {
    if (params_.largeTable)
        pending_ = true;
    else
        search();
}

void LookupSession::search() {
    pending_ = false;
    if (text_.isEmpty()) {
        showAll();
        return;
    }
    if (column_ == LookupColumn::Search) {
        if (mode_ == LookupMode::Contains || params_.largeTable) {
            load(query_.containing(query_.searchField(), text_), Loaded::Filtered);
            rows_.first();
            return;
        }
        if (loaded_ != Loaded::Full)
            load(query_.full(), Loaded::Full);
        locatePrefix();
        return;
    }
    if (params_.numericKey()) {
        load(query_.keyFrom(text_.toLongLong()), Loaded::Filtered);
        rows_.first();
        return;
    }
    if (loaded_ != Loaded::FullByKey)
        load(query_.fullByKey(), Loaded::FullByKey);
    locatePrefix();
}

void LookupSession::locatePrefix() {
    const int row = findPrefix(keys_, keysSorted_, text_);
    if (row >= 0)
        rows_.moveTo(row);
}

QVariant LookupSession::currentKey() const {
    if (!rows_.isOpen() || rows_.currentRow() < 0)
        return noKey();
    const QVariant key = rows_.value(query_.keyField());
    if (params_.numericKey())
        return static_cast<int>(fb::value::toInt64(key));
    return fb::value::toString(key).trimmed();
}

QVariant LookupSession::noKey() const {
    return params_.numericKey() ? QVariant(0) : QVariant(QString());
}

} // namespace pv

#pragma once

#include <QByteArray>
#include <QString>

class QTextEdit;

namespace pv {

namespace fb {
class DataSet;
}

// Rich text appended at the end of other rich text, keeping the formats of both.
QByteArray appendRichText(const QByteArray& target, const QByteArray& addition);
// The same into an editor's text.
void AppendRichText(QTextEdit* target, const QByteArray& addition);
// The same into a blob field of the current record (the data set is put in edit).
void MergeRichTextField(fb::DataSet& dataSet, const QString& field, const QByteArray& addition);

} // namespace pv

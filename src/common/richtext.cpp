/*
 * Appends one RTF text at the end of another, whether it is a byte array, an editor's document or
 * a blob field of the current record. All three go through one helper, which parses the addition
 * into a scratch document and inserts it as a fragment, so each part keeps its own formats. The
 * field variant reads the blob, merges it as bytes and writes the result back, putting the data
 * set in edit first when it is not already there.
 */
#include "common/richtext.h"

#include "platform/fb/dataset.h"
#include "platform/rtf/rtf.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <stdexcept>

namespace pv {

namespace {

void appendTo(QTextDocument& target, const QByteArray& addition) {
    QTextDocument extra;
    rtf::read(addition, extra);
    // An addition that parses to nothing leaves the target unchanged, with no extra empty
    // paragraph.
    if (extra.isEmpty())
        return;
    QTextCursor c(&target);
    c.movePosition(QTextCursor::End);
    // A paragraph break separates the two texts only when the target has content, so an empty
    // target starts directly with the addition.
    if (!target.isEmpty())
        c.insertBlock();
    c.insertFragment(QTextDocumentFragment(&extra));
}

} // namespace

QByteArray appendRichText(const QByteArray& target, const QByteArray& addition) {
    QTextDocument doc;
    rtf::read(target, doc);
    appendTo(doc, addition);
    return rtf::write(doc);
}

void AppendRichText(QTextEdit* target, const QByteArray& addition) {
    if (!target)
        throw std::runtime_error("Error appending RTF data.");
    appendTo(*target->document(), addition);
}

void MergeRichTextField(fb::DataSet& dataSet, const QString& field, const QByteArray& addition) {
    if (!dataSet.isOpen() || dataSet.currentRow() < 0)
        throw std::runtime_error("Error appending RTF data.");
    // With no row, or a closed data set, the call has already thrown, so value is read only from a
    // real current record.
    const QByteArray merged = appendRichText(fb::value::toBytes(dataSet.value(field)), addition);
    if (dataSet.state() != fb::DataSetState::Edit && dataSet.state() != fb::DataSetState::Insert)
        dataSet.edit();
    dataSet.setValue(field, merged);
}

} // namespace pv

#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;

// The rich text stored in the databases: RTF as the Windows rich-edit control writes it. A
// stored value that does not start with "{\rtf" is plain text.
namespace pv::rtf {

bool isRtf(const QByteArray& data);

// Replaces the document's content with the text and formats of the value.
void read(const QByteArray& data, QTextDocument& document);
// The document as rich-edit RTF: Windows-1252 escapes, \uN? for everything else, one \par per
// paragraph. Reading it back gives the same document.
QByteArray write(const QTextDocument& document);

// The text alone, paragraphs separated by "\n"; far quicker than reading into a document.
QString toPlainText(const QByteArray& data);

// The value as a plain text, for fields that may hold either (UTF-8, or Windows-1252 bytes).
QString plainTextValue(const QByteArray& data);

} // namespace pv::rtf

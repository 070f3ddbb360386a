#pragma once

#include <QByteArray>
#include <QString>

namespace pv::report {

struct PdfMetadata;

// Gives a finished PDF a new document-information dictionary (title, author, subject, creator)
// by an incremental update appended to the file, which every reader applies; the writer of the
// file knows only title and creator. False when the file is not a PDF this can update.
bool setPdfInfo(const QString& path, const PdfMetadata& metadata);
// The same on the bytes of a PDF; empty when they cannot be updated.
QByteArray withPdfInfo(const QByteArray& pdf, const PdfMetadata& metadata);

} // namespace pv::report

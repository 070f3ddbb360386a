/*
 * Adds a document-information dictionary to an existing PDF by appending an incremental update.
 * The update holds one new object, a one-entry cross-reference section, and a trailer whose /Prev
 * points back to the old cross-reference. withPdfInfo works on bytes and returns empty when the
 * last trailer cannot be read. setPdfInfo applies it to a file in place.
 */
#include "platform/report/pdfinfo.h"

#include "platform/report/render.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

namespace pv::report {

namespace {

// A PDF text string as UTF-16 big-endian with its byte-order mark, in hexadecimal: any
// character, and nothing to escape.
QByteArray pdfText(const QString& text) {
    // After the byte-order mark, each UTF-16 code unit becomes four hex digits, so "é" gives
    // <FEFF00E9>.
    QByteArray hex = "<FEFF";
    for (QChar c : text)
        hex += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return hex + '>';
}

} // namespace

QByteArray withPdfInfo(const QByteArray& pdf, const PdfMetadata& metadata) {
    const qsizetype startxref = pdf.lastIndexOf("startxref");
    const qsizetype trailer = pdf.lastIndexOf("trailer");
    // Only a file with a keyword trailer before its last startxref is updated. The number after
    // startxref is the offset of the previous cross-reference.
    if (!pdf.startsWith("%PDF-") || startxref < 0 || trailer < 0 || trailer > startxref)
        return {};
    bool ok = false;
    const qint64 previous = pdf.mid(startxref + 9).trimmed().split('\n').value(0).trimmed().toLongLong(&ok);
    if (!ok)
        return {};
    const QString trailerText = QString::fromLatin1(pdf.mid(trailer, startxref - trailer));
    static const QRegularExpression size(QStringLiteral(R"re(/Size\s+(\d+))re"));
    static const QRegularExpression root(QStringLiteral(R"re(/Root\s+(\d+\s+\d+\s+R))re"));
    const auto sizeMatch = size.match(trailerText);
    const auto rootMatch = root.match(trailerText);
    if (!sizeMatch.hasMatch() || !rootMatch.hasMatch())
        return {};
    // The old /Size is the first unused object number, so it numbers the new object. With /Size 12
    // the dictionary becomes object 12 and the new trailer says /Size 13.
    const qint64 object = sizeMatch.captured(1).toLongLong();

    QByteArray out = pdf;
    if (!out.endsWith('\n'))
        out += '\n';
    const qint64 objectOffset = out.size();
    out += QByteArray::number(object) + " 0 obj\n<<\n";
    const std::pair<const char*, QString> entries[] = {{"Title", metadata.title},
                                                       {"Author", metadata.author},
                                                       {"Subject", metadata.subject},
                                                       {"Creator", metadata.creator},
                                                       {"Producer", metadata.creator}};
    for (const auto& [key, value] : entries)
        if (!value.isEmpty())
            out += '/' + QByteArray(key) + ' ' + pdfText(value) + '\n';
    out += "/CreationDate (D:" +
           QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() +
           "Z)\n>>\nendobj\n";
    const qint64 xref = out.size();
    out += "xref\n" + QByteArray::number(object) + " 1\n" +
           QByteArray::number(objectOffset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(object + 1) + " /Root " +
           rootMatch.captured(1).toLatin1() + " /Info " + QByteArray::number(object) + " 0 R /Prev " +
           QByteArray::number(previous) + " >>\n";
    out += "startxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

bool setPdfInfo(const QString& path, const PdfMetadata& metadata) {
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray updated = withPdfInfo(in.readAll(), metadata);
    in.close();
    if (updated.isEmpty())
        return false;
    // QSaveFile writes to a temporary file and replaces the original only on commit, so a failed
    // write leaves the PDF as it was.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(updated);
    return out.commit();
}

} // namespace pv::report

#pragma once

#include "platform/report/prepared.h"

#include <QImage>
#include <QPageLayout>
#include <QString>

class QPainter;

namespace pv::report {

// Paints a prepared page with the painter's coordinates in dots (1/1200 inch) from the page's
// top left corner; the caller scales the painter to its device.
void paintPage(QPainter& painter, const PreparedReport& report, int index);

// The page as an image at `dotsPerInch` (previews, tests).
QImage pageImage(const PreparedReport& report, int index, double dotsPerInch);

// What a PDF says about itself.
struct PdfMetadata {
    QString title;
    QString author;
    QString subject;
    QString creator;
};

// Writes every page to a PDF file, without asking anything; false when the file cannot be written.
bool writePdf(const PreparedReport& report, const QString& path, const PdfMetadata& metadata);
// The same PDF in memory (for archives that must never hold it in the clear on disk); empty when
// there is nothing to write.
QByteArray pdfBytes(const PreparedReport& report, const PdfMetadata& metadata);

// The paper of a prepared page, upright or turned, without margins.
QPageLayout pageLayoutOf(const PreparedPage& page);

} // namespace pv::report

/*
 * Paints prepared pages with QPainter onto images or into PDF output. Item rectangles in
 * millimetres become dots through mmToDots. Each page is painted item by item with its page number
 * and run total, which fill the [Page] and [TotalPages] pieces. PDF output goes through QPdfWriter
 * at kDotsPerInch, so painter units equal dots, and then gets its information dictionary from
 * withPdfInfo.
 */
#include "platform/report/render.h"

#include "platform/report/pdfinfo.h"
#include "platform/report/units.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFile>
#include <QPageLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QTextDocument>

namespace pv::report {

namespace {

QRectF dots(const QRectF& mm) {
    return QRectF(mmToDots(mm.x()), mmToDots(mm.y()), mmToDots(mm.width()), mmToDots(mm.height()));
}

QPen penOf(const PreparedItem& item) {
    QPen pen(item.color);
    // The pen is at least one dot wide, so a very thin line still shows.
    pen.setWidthF(std::max(1.0, mmToDots(item.lineWidth)));
    return pen;
}

void paintBox(QPainter& p, const PreparedItem& item, const QRectF& r) {
    // The fill is painted first and the frame after it, so the frame is not painted over.
    if (item.fill.isValid())
        p.fillRect(r, item.fill);
    if (item.frame) {
        p.setPen(penOf(item));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
    }
}

void paintItem(QPainter& p, const PreparedItem& item, int page, int total) {
    const QRectF r = dots(item.rect);
    switch (item.kind) {
    case PreparedItem::Text:
        paintBox(p, item, r);
        p.setFont(fontOf(item.font));
        p.setPen(item.color);
        p.drawText(r, textFlags(item.halign, item.valign, item.wordWrap), joinPieces(item.text, page, total));
        break;
    case PreparedItem::RichText: {
        paintBox(p, item, r);
        if (!item.document)
            break;
        p.save();
        // Shifts the document so its line at documentTop lands at the rect's top. With documentTop
        // 500 and a top of 100, document y 500 is drawn at 100, and the clip, in document
        // coordinates, hides the parts shown on other pages.
        p.translate(r.left(), r.top() - item.documentTop);
        const QRectF slice(0, item.documentTop, r.width(), r.height());
        p.setClipRect(slice);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = slice;
        context.palette.setColor(QPalette::Text, item.color);
        item.document->documentLayout()->draw(&p, context);
        p.restore();
        break;
    }
    case PreparedItem::Picture: {
        paintBox(p, item, r);
        if (item.image.isNull())
            break;
        QRectF target = r;
        if (item.keepAspect) {
            // Fits and centres the image: a 200×100 image in a 100×100 rect is drawn 100×50, 25
            // below the top.
            const QSizeF fitted = QSizeF(item.image.size()).scaled(r.size(), Qt::KeepAspectRatio);
            target = QRectF(r.topLeft() +
                                QPointF((r.width() - fitted.width()) / 2, (r.height() - fitted.height()) / 2),
                            fitted);
        }
        p.drawImage(target, item.image);
        break;
    }
    case PreparedItem::Line:
        p.setPen(penOf(item));
        p.drawLine(QLineF(mmToDots(item.line.x1()), mmToDots(item.line.y1()), mmToDots(item.line.x2()),
                          mmToDots(item.line.y2())));
        break;
    case PreparedItem::Frame:
        paintBox(p, item, r);
        break;
    case PreparedItem::CheckBox: {
        // The box is square, left-aligned and centred vertically. The tick is drawn in fractions
        // of its side and is 1.8 times as thick as the frame.
        const double side = std::min(r.width(), r.height());
        const QRectF box(r.left(), r.top() + (r.height() - side) / 2, side, side);
        p.setPen(penOf(item));
        p.setBrush(Qt::NoBrush);
        p.drawRect(box);
        if (item.checked) {
            QPainterPath tick;
            tick.moveTo(box.left() + side * 0.2, box.top() + side * 0.55);
            tick.lineTo(box.left() + side * 0.42, box.top() + side * 0.78);
            tick.lineTo(box.left() + side * 0.82, box.top() + side * 0.25);
            QPen pen = penOf(item);
            pen.setWidthF(pen.widthF() * 1.8);
            p.setPen(pen);
            p.drawPath(tick);
        }
        break;
    }
    }
}

} // namespace

QPageLayout pageLayoutOf(const PreparedPage& page) {
    // Paper sizes are given upright; a page wider than tall is that paper turned.
    const bool landscape = page.size.width() > page.size.height();
    const QSizeF upright = landscape ? page.size.transposed() : page.size;
    const QPageSize size(upright, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

void paintPage(QPainter& painter, const PreparedReport& report, int index) {
    const int number = report.pageNumber(index);
    const int total = report.totalPages(index);
    // Saved and restored so the render hints and pens set while painting do not carry over to
    // whatever the caller paints next.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const PreparedItem& item : report.page(index).items)
        paintItem(painter, item, number, total);
    painter.restore();
}

QImage pageImage(const PreparedReport& report, int index, double dotsPerInch) {
    const QSizeF size = report.page(index).size;
    // Pixels are millimetres divided by 25.4 and times the resolution: 210 mm at 96 dpi is 793.7,
    // rounded to 794.
    QImage image(std::max(1, qRound(size.width() / 25.4 * dotsPerInch)),
                 std::max(1, qRound(size.height() / 25.4 * dotsPerInch)), QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(dotsPerInch / 0.0254));
    image.setDotsPerMeterY(qRound(dotsPerInch / 0.0254));
    // A new Format_RGB32 image has undefined pixels, so the page is filled white first.
    image.fill(Qt::white);
    QPainter painter(&image);
    // Items are laid out in dots at kDotsPerInch, and this scale maps them to the requested
    // resolution.
    painter.scale(dotsPerInch / kDotsPerInch, dotsPerInch / kDotsPerInch);
    paintPage(painter, report, index);
    return image;
}

namespace {

// Paints every page into the PDF writer (on a file or a device).
bool paintPdf(const PreparedReport& report, QPdfWriter& writer, const PdfMetadata& metadata) {
    writer.setResolution(static_cast<int>(kDotsPerInch));
    writer.setTitle(metadata.title);
    writer.setCreator(metadata.creator);
    // The first page's layout must be set before begin(). Later pages set theirs before newPage()
    // so the new page takes it. page(0) needs at least one page, which both callers check.
    writer.setPageLayout(pageLayoutOf(report.page(0)));
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    for (int i = 0; i < report.pageCount(); ++i) {
        if (i > 0) {
            writer.setPageLayout(pageLayoutOf(report.page(i)));
            writer.newPage();
        }
        paintPage(painter, report, i);
    }
    return painter.end();
}

} // namespace

bool writePdf(const PreparedReport& report, const QString& path, const PdfMetadata& metadata) {
    if (report.pageCount() == 0)
        return false;
    {
        QPdfWriter writer(path);
        if (!paintPdf(report, writer, metadata))
            return false;
    }
    return QFile::exists(path) && setPdfInfo(path, metadata);
}

QByteArray pdfBytes(const PreparedReport& report, const PdfMetadata& metadata) {
    if (report.pageCount() == 0)
        return {};
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        if (!paintPdf(report, writer, metadata))
            return {};
    }
    const QByteArray described = withPdfInfo(bytes, metadata);
    // When the update cannot be applied, the PDF is still returned, only without the added
    // information.
    return described.isEmpty() ? bytes : described;
}

} // namespace pv::report

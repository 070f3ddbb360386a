#pragma once

#include "platform/report/expression.h"
#include "platform/report/reporttemplate.h"

#include <QImage>
#include <QLineF>
#include <QRectF>
#include <QSizeF>
#include <memory>
#include <vector>

class QTextDocument;

namespace pv::report {

// One thing to paint on a prepared page; rectangles are millimetres from the page's corner.
struct PreparedItem {
    enum Kind { Text, RichText, Picture, Line, Frame, CheckBox };
    Kind kind = Text;
    QRectF rect;
    std::vector<Piece> text; // Text: the words, page numbers still open
    FontStyle font;
    HAlign halign = HAlign::Left;
    VAlign valign = VAlign::Top;
    bool wordWrap = true;
    QColor color = Qt::black;
    QColor fill;
    bool frame = false;
    double lineWidth = 0.2;
    std::shared_ptr<const QTextDocument> document; // RichText, laid out in dots
    double documentTop = 0;                        // dots: the slice of the document on this page
    QImage image;
    bool keepAspect = true;
    bool checked = false;
    QLineF line; // mm
};

struct PreparedPage {
    QSizeF size; // mm
    bool restartsNumbering = false;
    std::vector<PreparedItem> items;
};

// The pages of one or more prepared reports, in order. Page numbers run on through appended
// reports, except from a page that restarts them.
class PreparedReport {
public:
    int pageCount() const { return static_cast<int>(pages_.size()); }
    const PreparedPage& page(int index) const { return pages_.at(static_cast<std::size_t>(index)); }
    std::vector<PreparedPage>& pages() { return pages_; }
    void clear() { pages_.clear(); }
    void append(PreparedReport&& other);

    // The number [Page] prints on a page, and the [TotalPages] of its run of pages.
    int pageNumber(int index) const;
    int totalPages(int index) const;
    // The whole text of a page (its text items in order), for searching and tests.
    QString pageText(int index) const;

private:
    int runStart(int index) const;
    std::vector<PreparedPage> pages_;
};

} // namespace pv::report

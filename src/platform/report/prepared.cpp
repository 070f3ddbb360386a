/*
 * Holds prepared pages and works out page numbers per run. A run starts at page 0 or at a page
 * that restarts numbering.
 */
#include "platform/report/prepared.h"

#include <QTextDocument>

namespace pv::report {

void PreparedReport::append(PreparedReport&& other) {
    for (PreparedPage& p : other.pages_)
        pages_.push_back(std::move(p));
    other.pages_.clear();
}

int PreparedReport::runStart(int index) const {
    int start = index;
    while (start > 0 && !pages_[static_cast<std::size_t>(start)].restartsNumbering)
        --start;
    return start;
}

// Take pages 0 to 4 with page 3 restarting: page 4 prints 2 of 2, and page 1 prints 2 of 3.
int PreparedReport::pageNumber(int index) const {
    return index - runStart(index) + 1;
}

int PreparedReport::totalPages(int index) const {
    int end = index + 1;
    while (end < pageCount() && !pages_[static_cast<std::size_t>(end)].restartsNumbering)
        ++end;
    return end - runStart(index);
}

QString PreparedReport::pageText(int index) const {
    QStringList lines;
    for (const PreparedItem& item : page(index).items) {
        // Pictures, lines, frames and check boxes add no lines.
        if (item.kind == PreparedItem::Text)
            lines << joinPieces(item.text, pageNumber(index), totalPages(index));
        else if (item.kind == PreparedItem::RichText && item.document)
            lines << item.document->toPlainText();
    }
    return lines.join(u'\n');
}

} // namespace pv::report

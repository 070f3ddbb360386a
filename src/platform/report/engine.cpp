/*
 * Turns a report template and its inputs into prepared pages. Engine walks each template page's
 * bands in order, keeping the vertical position y_ in millimetres and closing and opening pages
 * when a band does not fit. Data sections loop over master rows, setting rows_ so field lookups
 * read the current row, and record printed_ rows and per-group rows so aggregates sum either what
 * has been printed or the group being closed. Engine is also the Values object that expressions
 * are evaluated against, and it collects each distinct problem once in the caller's list instead
 * of stopping.
 */
#include "platform/report/engine.h"

#include "platform/money/money.h"
#include "platform/report/units.h"
#include "platform/rtf/rtf.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace pv::report {

namespace {

// Fit and position comparisons allow this slack, so a band that misses fitting by rounding alone
// is not pushed to the next page.
constexpr double kTolerance = 0.01; // mm

// Exact lookup first, then a linear case-insensitive scan; when several keys differ only by case,
// the first in map order wins.
template <class Map> auto findInsensitive(const Map& map, const QString& key) {
    auto found = map.find(key);
    if (found != map.end())
        return found;
    for (auto it = map.begin(); it != map.end(); ++it)
        if (it->first.compare(key, Qt::CaseInsensitive) == 0)
            return it;
    return map.end();
}

// The bottoms of the document's lines, in dots, in order: where a page may cut it.
std::vector<double> lineBottoms(const QTextDocument& document) {
    std::vector<double> bottoms;
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // Block top plus the line's offset within its block gives the line's position in the whole
        // document.
        const double top = layout->blockBoundingRect(block).top();
        const QTextLayout* lines = block.layout();
        for (int i = 0; lines && i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            bottoms.push_back(top + line.y() + line.height());
        }
    }
    // Sorted so that flow can search for the last line ending above a cut with upper_bound.
    std::sort(bottoms.begin(), bottoms.end());
    return bottoms;
}

// A band made concrete for one row: its items placed relative to the band's top left corner.
struct BandInstance {
    double height = 0; // mm
    std::vector<PreparedItem> items;
    int flowing = -1; // the rich text that may run on to the next pages
};

// One Engine prepares one report: run moves report_ out, so each instance is used once.
class Engine final : public Values {
public:
    Engine(const ReportTemplate& tpl, const PrepareInputs& inputs, QStringList& problems)
        : tpl_(tpl), inputs_(inputs), problems_(problems) {}

    // Each template page runs in turn and starts on a fresh prepared page.
    PreparedReport run() {
        for (const TemplatePage& part : tpl_.pages)
            runPart(part);
        return std::move(report_);
    }

    // Values -----------------------------------------------------------------------------------
    std::optional<QVariant> variable(const QString& name) const override {
        const auto found = findInsensitive(inputs_.variables, name);
        if (found != inputs_.variables.end())
            return found->second;
        problem(QStringLiteral("La variable %1 no existe.").arg(name));
        return std::nullopt;
    }

    // Reads the data set's current row, which is 0 when no section is looping over it.
    std::optional<QVariant> field(const QString& dataSet, const QString& field) const override {
        const DataSource* source = sourceOf(dataSet);
        if (!source)
            return std::nullopt;
        if (!source->hasField(field)) {
            problem(QStringLiteral("El campo %1.\"%2\" no existe.").arg(dataSet, field));
            return std::nullopt;
        }
        return source->value(currentRow(dataSet), field);
    }

    // The rows summed come from scopeRows: the closing group inside a group footer, otherwise
    // every row printed so far. The result type follows the values: Money alone, or with integers
    // counted as whole units, stays Money; any double or float makes the result a double. Example:
    // 10.50 in Money plus the integer 2 gives Money 12.50, and adding a double 0.25 gives the
    // double 12.75.
    QVariant aggregate(Token::Kind kind, const QString& dataSet, const QString& field) const override {
        const DataSource* source = sourceOf(dataSet);
        if (!source)
            return {};
        const std::vector<int>& rows = scopeRows(dataSet);
        // Count needs no field, so it does not check whether the field exists.
        if (kind == Token::Count)
            return static_cast<qlonglong>(rows.size());
        if (!source->hasField(field)) {
            problem(QStringLiteral("El campo %1.\"%2\" no existe.").arg(dataSet, field));
            return {};
        }
        bool money = false, fractional = false;
        Money moneySum;
        double doubleSum = 0;
        qlonglong integerSum = 0;
        for (int row : rows) {
            const QVariant v = source->value(row, field);
            if (v.userType() == qMetaTypeId<Money>()) {
                money = true;
                moneySum = moneySum + v.value<Money>();
            } else if (v.userType() == QMetaType::Double || v.userType() == QMetaType::Float) {
                fractional = true;
                doubleSum += v.toDouble();
            } else if (!v.isNull()) {
                integerSum += v.toLongLong();
            }
        }
        if (money && !fractional)
            return QVariant::fromValue(moneySum + Money::fromCents(integerSum * 100));
        if (money || fractional)
            return doubleSum + moneySum.toDouble() + static_cast<double>(integerSum);
        return integerSum;
    }

    QDateTime now() const override { return inputs_.now; }

private:
    // The same message is listed only once, however many rows or objects raise it.
    void problem(const QString& text) const {
        if (!problems_.contains(text))
            problems_ << text;
    }

    const DataSource* sourceOf(const QString& name) const {
        const auto found = findInsensitive(inputs_.dataSets, name);
        // A data set registered with a null pointer is reported like a missing one.
        if (found == inputs_.dataSets.end() || !found->second) {
            problem(QStringLiteral("El conjunto de datos %1 no existe.").arg(name));
            return nullptr;
        }
        return found->second;
    }

    int currentRow(const QString& dataSet) const {
        const auto found = findInsensitive(rows_, dataSet);
        return found == rows_.end() ? 0 : found->second;
    }

    // The static empty vector lets the function return a reference for data sets that have printed
    // nothing.
    const std::vector<int>& scopeRows(const QString& dataSet) const {
        if (groupScope_ && sectionDataSet_.compare(dataSet, Qt::CaseInsensitive) == 0)
            return *groupScope_;
        static const std::vector<int> none;
        const auto found = findInsensitive(printed_, dataSet);
        return found == printed_.end() ? none : found->second;
    }

    // Pages ------------------------------------------------------------------------------------
    double contentLeft() const { return part_->setup.left; }
    double contentWidth() const { return part_->setup.width - part_->setup.left - part_->setup.right; }
    double contentTop() const { return part_->setup.top; }
    // The page footer's height is held back whether or not its condition will show it.
    double contentBottom() const {
        return part_->setup.height - part_->setup.bottom - (pageFooter_ ? pageFooter_->height : 0);
    }

    // Only the first page header and first page footer are used; later bands of those types are
    // dropped. Each call in the loop returns the index after the bands it consumed, so every flow
    // band is handled exactly once.
    void runPart(const TemplatePage& part) {
        part_ = &part;
        pageHeader_ = pageFooter_ = nullptr;
        std::vector<const Band*> flow;
        for (const Band& band : part.bands) {
            if (band.type == BandType::PageHeader && !pageHeader_)
                pageHeader_ = &band;
            else if (band.type == BandType::PageFooter && !pageFooter_)
                pageFooter_ = &band;
            else if (band.type != BandType::PageHeader && band.type != BandType::PageFooter)
                flow.push_back(&band);
        }
        openPage(part.setup.resetPageNumbers);
        for (std::size_t i = 0; i < flow.size();) {
            if (startsSection(*flow[i]))
                i = runSection(flow, i);
            else
                i = placeWithChildren(flow, i);
        }
        closePage();
        part_ = nullptr;
    }

    static bool startsSection(const Band& band) {
        return band.type == BandType::Header || band.type == BandType::GroupHeader ||
               band.type == BandType::MasterData;
    }

    // Clearing previous_ makes suppressed repeated values print again at the top of each page.
    void openPage(bool restartNumbering) {
        PreparedPage page;
        page.size = QSizeF(part_->setup.width, part_->setup.height);
        page.restartsNumbering = restartNumbering;
        report_.pages().push_back(std::move(page));
        y_ = contentTop();
        column_ = 0;
        previous_.clear();
        if (pageHeader_ && condition(pageHeader_->visibleIf, *this)) {
            BandInstance header = instantiate(*pageHeader_, contentWidth());
            put(header, contentLeft(), y_);
            y_ += header.height;
        }
        // pageTop_ marks an empty page: new pages are only started when y_ is below it, so a band
        // taller than a page is printed once and overruns rather than producing endless blank
        // pages.
        pageTop_ = y_;
    }

    void closePage() {
        if (pageFooter_ && condition(pageFooter_->visibleIf, *this)) {
            BandInstance footer = instantiate(*pageFooter_, contentWidth());
            // The footer sits at a fixed place above the bottom margin, not where the flow
            // stopped.
            put(footer, contentLeft(), part_->setup.height - part_->setup.bottom - pageFooter_->height);
        }
    }

    void newPage() {
        closePage();
        openPage(false);
    }

    PreparedPage& page() { return report_.pages().back(); }

    // Items are copied and moved from band-relative to page coordinates; lines carry their own
    // coordinates and move too.
    void put(const BandInstance& band, double x, double y) {
        for (PreparedItem item : band.items) {
            item.rect.translate(x, y);
            if (item.kind == PreparedItem::Line)
                item.line.translate(x, y);
            page().items.push_back(std::move(item));
        }
    }

    // Bands ------------------------------------------------------------------------------------
    std::size_t placeWithChildren(const std::vector<const Band*>& flow, std::size_t i) {
        const bool shown = place(*flow[i]);
        std::size_t next = i + 1;
        for (; next < flow.size() && flow[next]->type == BandType::Child; ++next)
            if (shown)
                place(*flow[next]);
        return next;
    }

    // Prints a band where the flow stands; false when its conditions kept it out.
    bool place(const Band& band) {
        if (!condition(band.visibleIf, *this))
            return false;
        if (band.type == BandType::Child && !condition(band.condition, *this))
            return false;
        // A forced page break is ignored when nothing is on the page yet, so it never leaves an
        // empty page.
        if (band.startNewPage && y_ > pageTop_ + kTolerance)
            newPage();
        BandInstance instance = instantiate(band, contentWidth());
        // A band with stretching rich text is split across pages; any other band that does not fit
        // moves to a new page, unless the page is still empty.
        if (instance.height > contentBottom() - y_ + kTolerance) {
            if (instance.flowing >= 0) {
                flow(std::move(instance));
                return true;
            }
            if (y_ > pageTop_ + kTolerance)
                newPage();
        }
        put(instance, contentLeft(), y_);
        y_ += instance.height;
        return true;
    }

    // A band whose rich text is longer than the room left: the text is cut between its lines and
    // goes on at the top of the next pages; what stands below it in the band follows the last part.
    void flow(BandInstance instance) {
        // Other items are split by position: those starting at or below the rich text's bottom go
        // after the last slice, the rest print with the first slice.
        PreparedItem rich = instance.items[static_cast<std::size_t>(instance.flowing)];
        const double richTop = rich.rect.top();
        const double richBottom = rich.rect.bottom();
        std::vector<PreparedItem> before, after;
        for (std::size_t k = 0; k < instance.items.size(); ++k) {
            if (static_cast<int>(k) == instance.flowing)
                continue;
            (instance.items[k].rect.top() >= richBottom - kTolerance ? after : before)
                .push_back(instance.items[k]);
        }
        // Less than 5 mm left under the text's start: the whole band begins on the next page
        // instead.
        if (contentBottom() - y_ - richTop < 5 && y_ > pageTop_ + kTolerance)
            newPage(); // not even a few lines fit here
        const std::vector<double> bottoms = lineBottoms(*rich.document);
        const double total = rich.document->size().height();
        double start = 0;
        bool first = true;
        while (true) {
            const double top = first ? y_ + richTop : y_;
            // Room and cut are in dots, the document's own units. Example: line bottoms 100, 200,
            // 300, start 0, room 250: upper_bound(250.5) points at 300, so the cut moves back to
            // 200. When no line ends past start, the cut stays at start + room and splits a line.
            const double room = mmToDots(contentBottom() - top);
            double cut = start + room;
            if (cut < total) {
                const auto fit = std::upper_bound(bottoms.begin(), bottoms.end(), cut + 0.5);
                if (fit != bottoms.begin() && *std::prev(fit) > start + 0.5)
                    cut = *std::prev(fit);
            }
            cut = std::min(cut, total);
            if (first)
                for (PreparedItem item : before) {
                    item.rect.translate(contentLeft(), y_);
                    if (item.kind == PreparedItem::Line)
                        item.line.translate(contentLeft(), y_);
                    page().items.push_back(std::move(item));
                }
            PreparedItem slice = rich;
            // documentTop tells the renderer from where in the document this slice shows.
            slice.documentTop = start;
            slice.rect =
                QRectF(contentLeft() + rich.rect.left(), top, rich.rect.width(), dotsToMm(cut - start));
            page().items.push_back(slice);
            y_ = top + dotsToMm(cut - start);
            start = cut;
            first = false;
            // Half a dot of leftover counts as finished, so rounding does not add an empty slice
            // and page.
            if (start >= total - 0.5)
                break;
            newPage();
        }
        // The items below the text are shifted up by richBottom so they sit relative to the top of
        // the remaining band.
        const double tail = instance.height - richBottom;
        BandInstance rest;
        rest.height = std::max(0.0, tail);
        for (PreparedItem item : after) {
            item.rect.translate(0, -richBottom);
            if (item.kind == PreparedItem::Line)
                item.line.translate(0, -richBottom);
            rest.items.push_back(std::move(item));
        }
        if (rest.height > contentBottom() - y_ + kTolerance)
            newPage();
        put(rest, contentLeft(), y_);
        y_ += rest.height;
    }

    // A data section: its header, group headers, the master data row by row with its children,
    // and the group footers.
    std::size_t runSection(const std::vector<const Band*>& flow, std::size_t i) {
        const Band* header = nullptr;
        std::vector<const Band*> groupHeaders, groupFooters;
        if (flow[i]->type == BandType::Header)
            header = flow[i++];
        while (i < flow.size() && flow[i]->type == BandType::GroupHeader)
            groupHeaders.push_back(flow[i++]);
        // Headers with no master band after them print once and consume nothing more.
        if (i >= flow.size() || flow[i]->type != BandType::MasterData) {
            // Headers without data: printed once where they stand.
            if (header)
                place(*header);
            for (const Band* g : groupHeaders)
                place(*g);
            return i;
        }
        const Band& master = *flow[i++];
        std::vector<const Band*> children;
        while (i < flow.size() && flow[i]->type == BandType::Child)
            children.push_back(flow[i++]);
        while (i < flow.size() && flow[i]->type == BandType::GroupFooter)
            groupFooters.push_back(flow[i++]);

        const DataSource* source = master.dataSet.isEmpty() ? nullptr : sourceOf(master.dataSet);
        // A master band with no data set prints once; an unknown data set gives zero rows, though
        // the header still prints.
        const int rows = master.dataSet.isEmpty() ? 1 : source ? source->rowCount() : 0;
        // Set before the header prints so scopeRows knows which data set group footers summarise.
        sectionDataSet_ = master.dataSet;
        if (header)
            place(*header);

        const std::size_t levels = groupHeaders.size();
        std::vector<QString> keys(levels);
        std::vector<std::vector<int>> groupRows(levels);
        // With two group levels and two footers: a change at level 1 prints footer 0; a change at
        // level 0 prints footer 0 then footer 1. A level's rows are cleared even when it has no
        // footer.
        auto printFooters = [&](std::size_t fromLevel) {
            // Footers pair with headers from the inside out: the first footer closes the last group.
            for (std::size_t level = levels; level-- > fromLevel;) {
                const std::size_t footer = levels - 1 - level;
                if (footer < groupFooters.size()) {
                    groupScope_ = &groupRows[level];
                    place(*groupFooters[footer]);
                    groupScope_ = nullptr;
                }
                groupRows[level].clear();
            }
        };
        for (int row = 0; row < rows; ++row) {
            if (!master.dataSet.isEmpty())
                rows_[master.dataSet] = row;
            // changed ends as the outermost level whose key differs from the previous row; every
            // level inside it restarts too. Row 0 always restarts all levels.
            std::size_t changed = levels;
            for (std::size_t level = 0; level < levels; ++level) {
                const QString key =
                    joinPieces(evaluate(parseExpressions(groupHeaders[level]->condition), *this), 0, 0);
                if (row == 0 || key != keys[level]) {
                    changed = std::min(changed, level);
                }
            }
            if (changed < levels) {
                if (row > 0) {
                    // Footers are evaluated on the last row of the group that ends, and the
                    // current row is restored afterwards.
                    rows_[master.dataSet] = row - 1; // footers show the group that ends
                    printFooters(changed);
                    rows_[master.dataSet] = row;
                }
                for (std::size_t level = changed; level < levels; ++level) {
                    keys[level] =
                        joinPieces(evaluate(parseExpressions(groupHeaders[level]->condition), *this), 0, 0);
                    // Repeated values show again at the start of each new group.
                    previous_.clear();
                    place(*groupHeaders[level]);
                }
            }
            // Each row belongs to the current group at every level.
            for (auto& g : groupRows)
                g.push_back(row);
            if (!master.dataSet.isEmpty())
                printed_[master.dataSet].push_back(row);
            // Zero-based, so the second, fourth, … rows get the alternate fill.
            oddRow_ = row % 2 == 1;
            if (master.columns > 1)
                placeInColumns(master, row == rows - 1);
            else if (place(master))
                for (const Band* child : children)
                    place(*child);
        }
        // Closes all open groups after the last row; with no rows no group was opened.
        if (rows > 0 && levels > 0)
            printFooters(0);
        oddRow_ = false;
        sectionDataSet_.clear();
        return i;
    }

    // Rows side by side: the band's width is the page's divided by the columns.
    void placeInColumns(const Band& band, bool last) {
        if (!condition(band.visibleIf, *this))
            return;
        const double width = contentWidth() / band.columns;
        BandInstance instance = instantiate(band, width);
        if (column_ == 0 && instance.height > contentBottom() - y_ + kTolerance && y_ > pageTop_ + kTolerance)
            newPage();
        put(instance, contentLeft() + column_ * width, y_);
        rowHeight_ = std::max(rowHeight_, instance.height);
        if (++column_ >= band.columns || last) {
            y_ += rowHeight_;
            column_ = 0;
            rowHeight_ = 0;
        }
    }

    // Objects ----------------------------------------------------------------------------------
    BandInstance instantiate(const Band& band, double width) {
        BandInstance out;
        out.height = band.height;
        if (band.type == BandType::MasterData && band.alternateFill.isValid() && oddRow_) {
            PreparedItem fill;
            fill.kind = PreparedItem::Frame;
            fill.rect = QRectF(0, 0, width, band.height);
            fill.fill = band.alternateFill;
            fill.lineWidth = 0;
            out.items.push_back(fill);
        }
        // Objects that grow push down what stands under them, by as much as they grew.
        struct Growth {
            double bottom; // where the object ended in the template
            double by;
        };
        std::vector<Growth> growths;
        const std::size_t first = out.items.size();
        for (const ReportObject& o : band.objects) {
            if (!condition(o.visibleIf, *this))
                continue;
            PreparedItem item = prepareObject(band, o);
            // Objects with a null rectangle, other than lines, are left out.
            if (item.rect.isNull() && item.kind != PreparedItem::Line)
                continue;
            if (item.rect.height() > o.rect.height() + kTolerance)
                growths.push_back({o.rect.bottom(), item.rect.height() - o.rect.height()});
            // Only the first stretching rich text of a band can flow across pages.
            if (item.kind == PreparedItem::RichText && o.stretch && out.flowing < 0)
                out.flowing = static_cast<int>(out.items.size());
            out.items.push_back(std::move(item));
        }
        double bottom = 0;
        for (std::size_t k = first; k < out.items.size(); ++k) {
            PreparedItem& item = out.items[k];
            double shift = 0;
            for (const Growth& g : growths)
                if (item.rect.top() >= g.bottom - kTolerance)
                    shift += g.by;
            item.rect.translate(0, shift);
            if (item.kind == PreparedItem::Line)
                item.line.translate(0, shift);
            bottom = std::max(bottom, item.rect.bottom());
        }
        // A band that grew keeps the room it had under its objects.
        const double margin = growths.empty() ? 0 : std::max(0.0, band.height - maxTemplateBottom(band));
        out.height = std::max(band.height, bottom + margin);
        return out;
    }

    static double maxTemplateBottom(const Band& band) {
        double bottom = 0;
        for (const ReportObject& o : band.objects)
            bottom = std::max(bottom, o.rect.bottom());
        return bottom;
    }

    PreparedItem prepareObject(const Band& band, const ReportObject& o) {
        PreparedItem item;
        item.rect = o.rect;
        item.font = o.font;
        item.halign = o.halign;
        item.valign = o.valign;
        item.wordWrap = o.wordWrap;
        item.color = o.color;
        item.fill = o.fill;
        item.frame = o.frame;
        item.lineWidth = o.lineWidth;
        item.keepAspect = o.keepAspect;
        const Formats formats{o.numberFormat, o.dateFormat};
        switch (o.type) {
        case ObjectType::Text: {
            item.kind = PreparedItem::Text;
            item.text = evaluate(parseExpressions(o.text), *this, formats);
            // Compared on the joined text per band and object; the value is stored even when
            // cleared, so a run of equal values shows only once.
            if (o.suppressRepeated) {
                const QString key = band.name + u'.' + o.name;
                const QString shown = joinPieces(item.text, 0, 0);
                if (previous_.contains(key) && previous_.value(key) == shown)
                    item.text.clear();
                previous_.insert(key, shown);
            }
            // Stretching only grows the object, never shrinks it below its template height.
            if (o.stretch)
                item.rect.setHeight(std::max(o.rect.height(), textHeight(item, o.rect.width())));
            break;
        }
        case ObjectType::RichText: {
            item.kind = PreparedItem::RichText;
            auto document = std::make_shared<QTextDocument>();
            // Laid out on the same device as textHeight measures with, so heights agree with
            // rendering.
            document->documentLayout()->setPaintDevice(layoutDevice());
            document->setDocumentMargin(0);
            document->setDefaultFont(fontOf(o.font));
            fillRichText(*document, o);
            document->setTextWidth(mmToDots(o.rect.width()));
            if (o.stretch)
                item.rect.setHeight(std::max(o.rect.height(), dotsToMm(document->size().height())));
            item.document = std::move(document);
            break;
        }
        case ObjectType::Picture:
            item.kind = PreparedItem::Picture;
            item.image = pictureOf(o.text);
            break;
        case ObjectType::Line:
            item.kind = PreparedItem::Line;
            item.line = QLineF(o.rect.topLeft(), o.rect.bottomRight());
            break;
        case ObjectType::Frame:
            item.kind = PreparedItem::Frame;
            item.frame = true;
            break;
        case ObjectType::CheckBox:
            item.kind = PreparedItem::CheckBox;
            // The object's text is evaluated as a condition to decide the tick.
            item.checked = condition(o.text, *this);
            break;
        }
        return item;
    }

    double textHeight(const PreparedItem& item, double widthMm) const {
        // Page numbers are not known yet: measured as three digits.
        const QString text = joinPieces(item.text, 999, 999);
        const QFontMetricsF metrics(fontOf(item.font), layoutDevice());
        const QRectF bounds = metrics.boundingRect(QRectF(0, 0, mmToDots(widthMm), 1e9),
                                                   textFlags(item.halign, VAlign::Top, item.wordWrap), text);
        return dotsToMm(bounds.height());
    }

    // A lone field or variable is read as RTF: byte arrays as they are, anything else as UTF-8
    // text. If the lookup failed, the problem is already recorded and the document stays empty.
    // Otherwise literal RTF is read, or the evaluated text is set as plain text.
    void fillRichText(QTextDocument& document, const ReportObject& o) {
        if (const std::optional<Token> source = singleExpression(o.text)) {
            std::optional<QVariant> value;
            if (source->kind == Token::Field)
                value = field(source->dataSet, source->field);
            else if (source->kind == Token::Variable)
                value = variable(source->text);
            if (value) {
                const QByteArray bytes = value->userType() == QMetaType::QByteArray
                                             ? value->toByteArray()
                                             : value->toString().toUtf8();
                rtf::read(bytes, document);
                return;
            }
            if (source->kind == Token::Field || source->kind == Token::Variable)
                return;
        }
        if (rtf::isRtf(o.text.toUtf8())) {
            rtf::read(o.text.toUtf8(), document);
            return;
        }
        document.setPlainText(joinPieces(evaluate(parseExpressions(o.text), *this), 0, 0));
    }

    // A lone field or variable may hold a QImage or encoded image bytes; only non-empty bytes that
    // cannot be decoded are reported. Any other text is a file name, taken relative to the picture
    // folder unless absolute.
    QImage pictureOf(const QString& source) {
        if (const std::optional<Token> expression = singleExpression(source)) {
            std::optional<QVariant> value;
            if (expression->kind == Token::Field)
                value = field(expression->dataSet, expression->field);
            else if (expression->kind == Token::Variable)
                value = variable(expression->text);
            if (!value || value->isNull())
                return {};
            if (value->userType() == QMetaType::QImage)
                return value->value<QImage>();
            QImage image = QImage::fromData(value->toByteArray());
            if (image.isNull() && !value->toByteArray().isEmpty())
                problem(QStringLiteral("La imagen de %1 no se puede leer.").arg(source.trimmed()));
            return image;
        }
        const QString file = source.trimmed();
        if (file.isEmpty())
            return {};
        const QString path = QFileInfo(file).isAbsolute() ? file : QDir(inputs_.pictureFolder).filePath(file);
        QImage image(path);
        if (image.isNull())
            problem(QStringLiteral("La imagen %1 no se puede leer.").arg(path));
        return image;
    }

    const ReportTemplate& tpl_;
    const PrepareInputs& inputs_;
    QStringList& problems_;
    PreparedReport report_;
    const TemplatePage* part_ = nullptr;
    const Band* pageHeader_ = nullptr;
    const Band* pageFooter_ = nullptr;
    double y_ = 0;       // mm from the page's top: where the next band goes
    double pageTop_ = 0; // where the flow starts on this page (under the page header)
    // The next column to fill when the master band prints in several columns.
    int column_ = 0;
    // Height of the tallest band in the current row of columns.
    double rowHeight_ = 0;
    bool oddRow_ = false;
    std::map<QString, int> rows_;                 // the current row of each data set
    std::map<QString, std::vector<int>> printed_; // rows printed so far, per data set
    // Non-null only while a group footer prints, pointing at that group's rows.
    const std::vector<int>* groupScope_ = nullptr;
    // Master data set of the running section, empty outside a section.
    QString sectionDataSet_;
    QHash<QString, QString> previous_; // suppressed repeated values: the last text per object
};

} // namespace

// Problems are appended to the caller's list; each call uses a fresh Engine, so no state carries
// over between reports.
PreparedReport prepareReport(const ReportTemplate& tpl, const PrepareInputs& inputs, QStringList& problems) {
    return Engine(tpl, inputs, problems).run();
}

} // namespace pv::report

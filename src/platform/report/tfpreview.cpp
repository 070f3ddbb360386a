/*
 * Shows a prepared report one page at a time as an image in a scroll area, with page buttons, a
 * zoom list and optional printing and PDF export. page_ and zoom_ hold the state: showPage clamps
 * and sets the page, setZoom sets the zoom, and both end in render, which draws the page at a
 * resolution taken from zoomFactor. An event filter on the scroll area's viewport re-renders the
 * fitting zooms on resize, as they depend on the viewport's size. The dialog keeps only a
 * reference to the report, which must outlive it.
 */
#include "platform/report/tfpreview.h"

#include "platform/runtime/uiservice.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace pv::report {

namespace {

// Resolution at 100% zoom: one millimetre is 96 / 25.4, about 3.78 pixels.
constexpr double kScreenDpi = 96.0;

QToolButton* tool(QWidget* parent, const char* name, const QString& text, const QString& hint) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    return b;
}

} // namespace

TfPreview::TfPreview(const PreparedReport& report, const PreviewOptions& options, QWidget* parent)
    : QDialog(parent), report_(report) {
    setObjectName(QStringLiteral("TfPreview"));
    setWindowTitle(options.title.isEmpty() ? QStringLiteral("Vista previa") : options.title);
    setWindowFlag(Qt::WindowMaximizeButtonHint);

    QToolButton* first = tool(this, "SbPrimera", QStringLiteral("|◀"), QStringLiteral("Primera página"));
    QToolButton* prior = tool(this, "SbAnterior", QStringLiteral("◀"), QStringLiteral("Página anterior"));
    QToolButton* next = tool(this, "SbSiguiente", QStringLiteral("▶"), QStringLiteral("Página siguiente"));
    QToolButton* last = tool(this, "SbUltima", QStringLiteral("▶|"), QStringLiteral("Última página"));
    QToolButton* print = tool(this, "SbImprimir", QStringLiteral("Imprimir"), QStringLiteral("Imprimir"));
    QToolButton* pdf =
        tool(this, "SbPdf", QStringLiteral("Exportar a PDF"), QStringLiteral("Exportar a PDF"));
    QToolButton* close = tool(this, "SbCerrar", QStringLiteral("Cerrar"), QStringLiteral("Cerrar"));
    print->setVisible(options.print);
    pdf->setVisible(options.exportPdf);
    position_ = new QLabel(this);
    position_->setObjectName(QStringLiteral("LbPagina"));
    zoomBox_ = new QComboBox(this);
    zoomBox_->setObjectName(QStringLiteral("CbZoom"));
    // Item data is zoom_'s value: 0 fits the page, -1 its width, other values are percentages.
    zoomBox_->addItem(QStringLiteral("Página completa"), 0);
    zoomBox_->addItem(QStringLiteral("Ancho de página"), -1);
    for (int percent : {50, 75, 100, 150, 200})
        zoomBox_->addItem(QStringLiteral("%1 %").arg(percent), percent);
    // Index 1 is page width, matching zoom_'s start value of -1; setCurrentIndex does not emit
    // activated, so nothing renders here.
    zoomBox_->setCurrentIndex(1);

    connect(first, &QToolButton::clicked, this, [this] { showPage(0); });
    connect(prior, &QToolButton::clicked, this, [this] { showPage(page_ - 1); });
    connect(next, &QToolButton::clicked, this, [this] { showPage(page_ + 1); });
    connect(last, &QToolButton::clicked, this, [this] { showPage(report_.pageCount() - 1); });
    connect(print, &QToolButton::clicked, this, &TfPreview::printReport);
    connect(pdf, &QToolButton::clicked, this, &TfPreview::exportReport);
    connect(close, &QToolButton::clicked, this, &QDialog::accept);
    connect(zoomBox_, &QComboBox::activated, this,
            [this](int index) { setZoom(zoomBox_->itemData(index).toInt()); });

    view_ = new QLabel;
    view_->setObjectName(QStringLiteral("PagePreview"));
    view_->setAlignment(Qt::AlignCenter);
    scroll_ = new QScrollArea(this);
    scroll_->setWidget(view_);
    // The label is stretched to the viewport, so AlignCenter centres a page smaller than the
    // window.
    scroll_->setWidgetResizable(true);
    scroll_->setAlignment(Qt::AlignCenter);
    scroll_->setBackgroundRole(QPalette::Dark);
    scroll_->viewport()->installEventFilter(this);

    auto* bar = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{first, prior, position_, next, last, zoomBox_})
        bar->addWidget(w);
    bar->addStretch();
    for (QWidget* w : std::initializer_list<QWidget*>{print, pdf, close})
        bar->addWidget(w);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(scroll_, 1);
    resize(900, 1000);
    // The viewport has no final size yet; the resize event renders the fitting zooms again once it
    // is laid out.
    showPage(0);
}

// Page size in millimetres to pixels at 100%: 210 mm wide gives 210 / 25.4 * 96, about 793.7 px.
// Room is the viewport less a 24-pixel margin each way; a 900-pixel-wide viewport at page width
// gives 876 / 793.7, about 1.10. Both fitting factors are at least 0.1; an empty report gives 1.
double TfPreview::zoomFactor() const {
    if (report_.pageCount() == 0)
        return 1;
    const QSizeF mm = report_.page(page_).size;
    const QSizeF atHundred(mm.width() / 25.4 * kScreenDpi, mm.height() / 25.4 * kScreenDpi);
    const QSize room = scroll_->viewport()->size() - QSize(24, 24);
    if (zoom_ == 0)
        return std::max(0.1, std::min(room.width() / atHundred.width(), room.height() / atHundred.height()));
    if (zoom_ == -1)
        return std::max(0.1, room.width() / atHundred.width());
    return zoom_ / 100.0;
}

void TfPreview::showPage(int index) {
    if (report_.pageCount() == 0) {
        position_->setText(QStringLiteral("Sin páginas"));
        view_->clear();
        return;
    }
    // Clamping makes the buttons harmless at the ends: "previous" on the first page stays there
    // and "next" on the last page stays there.
    page_ = std::clamp(index, 0, report_.pageCount() - 1);
    position_->setText(QStringLiteral("Página %1 de %2").arg(page_ + 1).arg(report_.pageCount()));
    render();
}

void TfPreview::setZoom(int percent) {
    zoom_ = percent;
    render();
}

void TfPreview::render() {
    if (report_.pageCount() == 0)
        return;
    // The resolution is multiplied by the device pixel ratio and the ratio set on the image, so it
    // keeps its logical size with more pixels: at ratio 2 and 100%, 210 mm renders about 1587
    // pixels wide, shown as about 794.
    const double dpi = kScreenDpi * zoomFactor() * devicePixelRatioF();
    QImage image = pageImage(report_, page_, dpi);
    image.setDevicePixelRatio(devicePixelRatioF());
    view_->setPixmap(QPixmap::fromImage(image));
}

bool TfPreview::eventFilter(QObject* watched, QEvent* event) {
    // The fitting zooms follow the room the page has, which is known only once the scroll area
    // has been laid out, and changes with the window and the scroll bars.
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize && zoom_ <= 0)
        render();
    return QDialog::eventFilter(watched, event);
}

bool TfPreview::printReport() {
    // Prints with default options.
    return printPrepared(report_, {}, this);
}

bool TfPreview::exportReport() {
    QString path =
        ui().saveFileName(QStringLiteral("Exportar a PDF"), QString(), QStringLiteral("PDF (*.pdf)"));
    // An empty path means the dialog was cancelled, the only case returning false.
    if (path.isEmpty())
        return false;
    // Appends ".pdf" unless the name already ends so, in any case, so "Informe.PDF" is kept as is.
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    // A failed write shows an error, yet the method still returns true.
    if (!writePdf(report_, path, defaultPdfMetadata()))
        ui().error(QStringLiteral("No se puede escribir el archivo ") + path);
    return true;
}

} // namespace pv::report

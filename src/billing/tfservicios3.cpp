#include "billing/tfservicios3.h"

#include "billing/pricecelldelegate.h"
#include "common/dialogparts.h"
#include "common/tpvformutils.h"
#include "config/runstate.h"
#include "db/connectionloss.h"
#include "platform/color/wincolor.h"
#include "platform/fb/error.h"
#include "platform/report/report.h"
#include "platform/runtime/uiservice.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <functional>

namespace pv {

namespace {

enum Column { Seguro, Nombre, CodigoExt, Precio, ColumnCount };
constexpr int kSortRole = Qt::UserRole;

// The platform's red and green (clRed, clGreen).
const QColor kWithoutData = wincolor::toQColor(0x0000FF);
const QColor kWithData = wincolor::toQColor(0x008000);

} // namespace

// The rate tables of the service as the grid shows and edits them; a price that is not valid is
// refused with the reason and the cell keeps its value.
class ServicePricesModel : public QAbstractTableModel {
public:
    ServicePricesModel(std::vector<ServicePriceRow>& rows, std::function<void()> changed, QObject* parent)
        : QAbstractTableModel(parent), rows_(rows), changed_(std::move(changed)) {}

    // The rows are replaced by `replace`.
    void replaceRows(const std::function<void()>& replace) {
        beginResetModel();
        replace();
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : ColumnCount;
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid())
            return {};
        const ServicePriceRow& row = rows_[static_cast<std::size_t>(index.row())];
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return text(row, index.column());
        case kSortRole:
            return index.column() == Precio ? QVariant(static_cast<qlonglong>(row.precio.cents()))
                                            : QVariant(text(row, index.column()));
        case Qt::ForegroundRole:
            return row.hasData() ? kWithData : kWithoutData;
        case Qt::TextAlignmentRole:
            return index.column() == Precio ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return QAbstractTableModel::headerData(section, orientation, role);
        static const QStringList titles = {QStringLiteral("Seguro - Baremo"),
                                           QStringLiteral("Nombre para el seguro"),
                                           QStringLiteral("Código del seguro"), QStringLiteral("Precio")};
        return section >= 0 && section < titles.size() ? QVariant(titles[section]) : QVariant();
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags f = QAbstractTableModel::flags(index);
        if (index.isValid() && index.column() != Seguro)
            f |= Qt::ItemIsEditable;
        return f;
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (!index.isValid() || role != Qt::EditRole || index.column() == Seguro)
            return false;
        ServicePriceRow& row = rows_[static_cast<std::size_t>(index.row())];
        const QString typed = value.toString();
        switch (index.column()) {
        case Nombre:
            if (typed == row.nombre)
                return true;
            row.nombre = typed;
            break;
        case CodigoExt:
            if (typed == row.codigoExt)
                return true;
            row.codigoExt = typed;
            break;
        case Precio: {
            const PriceEntry entry = parsePrice(typed);
            if (!entry.value) {
                ui().warning(entry.problem);
                return false;
            }
            if (*entry.value == row.precio)
                return true;
            row.precio = *entry.value;
            break;
        }
        default:
            return false;
        }
        // The whole row: its colour may change with it.
        Q_EMIT dataChanged(this->index(index.row(), 0), this->index(index.row(), ColumnCount - 1));
        changed_();
        return true;
    }

private:
    static QString text(const ServicePriceRow& row, int column) {
        switch (column) {
        case Seguro:
            return row.caption;
        case Nombre:
            return row.nombre;
        case CodigoExt:
            return row.codigoExt;
        case Precio:
            return priceText(row.precio);
        default:
            return {};
        }
    }

    std::vector<ServicePriceRow>& rows_;
    std::function<void()> changed_;
};

TfServicios3::TfServicios3(ServiceStore& store, const QString& code, const QString& name,
                           const QString& practiceName, QWidget* parent)
    : QDialog(parent), store_(store), practiceName_(practiceName) {
    setObjectName(QStringLiteral("TfServicios3"));
    setWindowTitle(QStringLiteral("Servicio ") + code + QStringLiteral(" - ") + name);
    loaded_.code = code;

    filter_ = new QComboBox(this);
    filter_->setObjectName(QStringLiteral("CbVer"));
    filter_->addItems(
        {QStringLiteral("Todos los seguros"), QStringLiteral("Solo los que tienen algún dato")});
    connect(filter_, &QComboBox::currentIndexChanged, this, &TfServicios3::filterChosen);

    model_ = new ServicePricesModel(
        rows_, [this] { markChanged(); }, this);
    sorted_ = new QSortFilterProxyModel(this);
    sorted_->setSourceModel(model_);
    sorted_->setSortRole(kSortRole);
    // A row being edited stays where it is; a click on a title sorts again.
    sorted_->setDynamicSortFilter(false);

    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("DbgPrecios"));
    grid_->setModel(sorted_);
    grid_->setItemDelegate(new PriceCellDelegate(Nombre, CodigoExt, Precio, grid_));
    grid_->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setSectionsClickable(true);
    grid_->horizontalHeader()->setSectionResizeMode(Seguro, QHeaderView::Stretch);
    connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, &TfServicios3::sortBy);

    save_ = namedButton(this, "BbGuardar", QStringLiteral("Guardar cambios"));
    QPushButton* print = namedButton(this, "BbImprimir", QStringLiteral("Imprimir"));
    QPushButton* quit = namedButton(this, "BbSalir", QStringLiteral("Salir"));
    connect(save_, &QPushButton::clicked, this, &TfServicios3::GuardarCambios);
    connect(print, &QPushButton::clicked, this, &TfServicios3::Imprimir);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    // Enter ends the typing of a cell, never presses a button.
    enterStaysInTheField(this);

    auto* top = new QHBoxLayout;
    auto* see = new QLabel(QStringLiteral("Ver"), this);
    see->setBuddy(filter_);
    top->addWidget(see);
    top->addWidget(filter_);
    top->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grid_);
    layout->addLayout(buttonRow({quit}, {save_, print}));
    resize(820, 540);

    load(chosenFilter());
    rememberWindowState(this, 1, {grid_});
}

TfServicios3::~TfServicios3() = default;

PriceFilter TfServicios3::chosenFilter() const {
    return filter_->currentIndex() == 1 ? PriceFilter::ConDatos : PriceFilter::Todos;
}

void TfServicios3::load(PriceFilter filter) {
    ServicePrices read = store_.loadPrices(loaded_.code, filter);
    model_->replaceRows([&] {
        loaded_ = std::move(read);
        rows_ = loaded_.rows;
    });
    shownFilter_ = filter == PriceFilter::ConDatos ? 1 : 0;
    if (sortColumn_ >= 0)
        sorted_->sort(sortColumn_, sortOrder_);
    changed_ = false;
    save_->setEnabled(false);
}

void TfServicios3::markChanged() {
    changed_ = true;
    save_->setEnabled(true);
}

void TfServicios3::sortBy(int column) {
    sortOrder_ =
        column == sortColumn_ && sortOrder_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    sortColumn_ = column;
    sorted_->sort(sortColumn_, sortOrder_);
    grid_->horizontalHeader()->setSortIndicatorShown(true);
    grid_->horizontalHeader()->setSortIndicator(sortColumn_, sortOrder_);
}

bool TfServicios3::saveFirst(const QString& question) {
    if (!changed_)
        return true;
    if (!ui().confirm(QStringLiteral("Tiene cambios sin guardar.") + lineBreak() + question,
                      QStringLiteral("¡ Atención !")))
        return true;
    return GuardarCambios();
}

void TfServicios3::filterChosen(int index) {
    if (index == shownFilter_)
        return;
    if (!saveFirst(QStringLiteral("¿ Desea guardar los cambios antes de cargar los servicios ?"))) {
        // Not saved: what was typed stays on screen with the filter it was typed under.
        const QSignalBlocker quiet(filter_);
        filter_->setCurrentIndex(shownFilter_);
        return;
    }
    load(chosenFilter());
}

bool TfServicios3::GuardarCambios() {
    PricesSave outcome = PricesSave::NotSaved;
    try {
        outcome = store_.savePrices(loaded_, rows_);
    } catch (const fb::Error& e) {
        // Nothing was written; the changes stay on screen to be saved again.
        showDatabaseError(e);
        return false;
    }
    if (outcome == PricesSave::NotSaved)
        return false;
    // Saved, or let go to see the prices another workstation saved: the grid shows what is stored.
    load(loaded_.filter);
    return outcome == PricesSave::Saved;
}

std::vector<ServicePriceRow> TfServicios3::shownRows() const {
    std::vector<ServicePriceRow> shown;
    shown.reserve(rows_.size());
    for (int r = 0; r < sorted_->rowCount(); ++r)
        shown.push_back(rows_[static_cast<std::size_t>(sorted_->mapToSource(sorted_->index(r, 0)).row())]);
    return shown;
}

void TfServicios3::Imprimir() {
    report::Report printed;
    printed.setTemplate(servicePricesTemplate());
    printed.setVariable(QStringLiteral("texto"), windowTitle());
    printed.setVariable(QStringLiteral("nomreg"), practiceName_);
    printed.setDataSet(QStringLiteral("Precios"), servicePricesReportRows(shownRows()));
    printed.prepare();
    if (!pdfOutput_.isEmpty()) {
        report::PdfMetadata metadata;
        metadata.title = windowTitle();
        printed.exportPdf(pdfOutput_, metadata);
        return;
    }
    printed.preview(this, report::PreviewOptions{true, true, windowTitle()});
}

void TfServicios3::done(int result) {
    if (!saveFirst(QStringLiteral("¿ Desea guardar antes de salir ?")))
        return; // not saved: the window stays with the changes
    QDialog::done(result);
}

} // namespace pv

#include "billing/tfbaremos.h"

#include "billing/pricecelldelegate.h"
#include "billing/servicestore.h"
#include "common/dialogparts.h"
#include "common/tpvcombobox.h"
#include "common/tpvformutils.h"
#include "config/runstate.h"
#include "db/connectionloss.h"
#include "platform/fb/error.h"
#include "platform/report/report.h"
#include "platform/runtime/uiservice.h"

#include <QAbstractTableModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

namespace pv {

namespace {

enum Column { CodSer, NomGen, NomCom, Codigo, Pvp, ColumnCount };
constexpr int kSortRole = Qt::UserRole;

} // namespace

// The rows of the rate table as the grid shows and edits them; a price that is not valid is
// refused with the reason and the cell keeps its value.
class RateRowsModel : public QAbstractTableModel {
public:
    RateRowsModel(std::vector<RateRow>& rows, std::function<void()> changed, QObject* parent)
        : QAbstractTableModel(parent), rows_(rows), changed_(std::move(changed)) {}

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
        const RateRow& row = rows_[static_cast<std::size_t>(index.row())];
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return text(row, index.column());
        case kSortRole:
            return index.column() == Pvp ? QVariant(static_cast<qlonglong>(row.pvp.cents()))
                                         : QVariant(text(row, index.column()));
        case Qt::TextAlignmentRole:
            return index.column() == Pvp ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return QAbstractTableModel::headerData(section, orientation, role);
        static const QStringList titles = {QStringLiteral("Código"), QStringLiteral("Nombre"),
                                           QStringLiteral("Nombre para el seguro"),
                                           QStringLiteral("Código del seguro"), QStringLiteral("Precio")};
        return section >= 0 && section < titles.size() ? QVariant(titles[section]) : QVariant();
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags f = QAbstractTableModel::flags(index);
        if (index.isValid() && index.column() != CodSer && index.column() != NomGen)
            f |= Qt::ItemIsEditable;
        return f;
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
            return false;
        RateRow& row = rows_[static_cast<std::size_t>(index.row())];
        const QString typed = value.toString();
        switch (index.column()) {
        case NomCom:
            if (typed == row.nomcom)
                return true;
            row.nomcom = typed;
            break;
        case Codigo:
            if (typed == row.codigo)
                return true;
            row.codigo = typed;
            break;
        case Pvp: {
            const PriceEntry entry = parsePrice(typed);
            if (!entry.value) {
                ui().warning(entry.problem);
                return false;
            }
            if (*entry.value == row.pvp)
                return true;
            row.pvp = *entry.value;
            break;
        }
        default:
            return false;
        }
        Q_EMIT dataChanged(index, index);
        changed_();
        return true;
    }

private:
    static QString text(const RateRow& row, int column) {
        switch (column) {
        case CodSer:
            return row.codser;
        case NomGen:
            return row.nomgen;
        case NomCom:
            return row.nomcom;
        case Codigo:
            return row.codigo;
        case Pvp:
            return priceText(row.pvp);
        default:
            return {};
        }
    }

    std::vector<RateRow>& rows_;
    std::function<void()> changed_;
};

// The grid's order: the column whose title was clicked, its title in the normal colour and the
// others, which order the grid when clicked, in red.
class RateOrderTitles : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::ForegroundRole)
            return section != sortColumn() ? QVariant(QColor(Qt::red)) : QVariant();
        return QSortFilterProxyModel::headerData(section, orientation, role);
    }
};

TfBaremos::TfBaremos(Tdm& dm, const QString& practiceName, QWidget* parent)
    : QDialog(parent), store_(dm), practiceName_(practiceName) {
    setObjectName(QStringLiteral("TfBaremos"));
    setWindowTitle(QStringLiteral("Baremos"));

    insurer_ = new TpvComboBox(this);
    insurer_->setObjectName(QStringLiteral("CbSeguro"));
    for (const RateChoice& c : store_.insurers())
        insurer_->LoadInt(c.name, c.key);
    insurer_->setCurrentIndex(-1);
    connect(insurer_, &QComboBox::currentIndexChanged, this, &TfBaremos::insurerChosen);

    table_ = new TpvComboBox(this);
    table_->setObjectName(QStringLiteral("CbBaremo"));
    tableLabel_ = new QLabel(QStringLiteral("Baremo"), this);
    tableLabel_->setBuddy(table_);
    connect(table_, &QComboBox::currentIndexChanged, this, &TfBaremos::tableChosen);

    filter_ = new QComboBox(this);
    filter_->setObjectName(QStringLiteral("CbVer"));
    filter_->addItems(
        {QStringLiteral("Todos los servicios"), QStringLiteral("Solo los que tienen algún dato")});
    connect(filter_, &QComboBox::currentIndexChanged, this, &TfBaremos::filterChosen);

    auto* letters = new QGridLayout;
    letters->setSpacing(1);
    for (char16_t c = u'A'; c <= u'Z'; ++c) {
        auto* b = new QToolButton(this);
        const QChar letter(c);
        b->setObjectName(QStringLiteral("Sb") + letter);
        b->setText(letter);
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QToolButton::clicked, this, [this, letter] { Letra(letter); });
        letters->addWidget(b, 0, c - u'A');
    }

    model_ = new RateRowsModel(
        rows_, [this] { markChanged(); }, this);
    sorted_ = new RateOrderTitles(this);
    sorted_->setSourceModel(model_);
    sorted_->setSortRole(kSortRole);
    // A row being edited stays where it is; a click on a title sorts again.
    sorted_->setDynamicSortFilter(false);

    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("DbgBaremo"));
    grid_->setModel(sorted_);
    grid_->setItemDelegate(new PriceCellDelegate(NomCom, Codigo, Pvp, grid_));
    grid_->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setSectionsClickable(true);
    grid_->horizontalHeader()->setSectionResizeMode(NomGen, QHeaderView::Stretch);
    connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, &TfBaremos::titleClicked);
    sortBy(NomGen, Qt::AscendingOrder);

    save_ = namedButton(this, "BbGuardar", QStringLiteral("Guardar cambios"));
    QPushButton* print = namedButton(this, "BbImprimir", QStringLiteral("Imprimir"));
    QPushButton* quit = namedButton(this, "BbSalir", QStringLiteral("Salir"));
    QPushButton* add = namedButton(this, "BbNuevo", QStringLiteral("Nuevo baremo"));
    QPushButton* edit = namedButton(this, "BbEditar", QStringLiteral("Editar baremo"));
    QPushButton* remove = namedButton(this, "BbEliminar", QStringLiteral("Eliminar baremo"));
    save_->setEnabled(false);
    connect(save_, &QPushButton::clicked, this, &TfBaremos::GuardarCambios);
    connect(print, &QPushButton::clicked, this, &TfBaremos::Imprimir);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    connect(add, &QPushButton::clicked, this, &TfBaremos::NuevoBaremo);
    connect(edit, &QPushButton::clicked, this, &TfBaremos::EditarBaremo);
    connect(remove, &QPushButton::clicked, this, &TfBaremos::EliminarBaremo);
    // Enter ends the typing of a cell, never presses a button.
    enterStaysInTheField(this);

    auto* top = new QHBoxLayout;
    auto* insurerLabel = new QLabel(QStringLiteral("Seguro"), this);
    insurerLabel->setBuddy(insurer_);
    auto* see = new QLabel(QStringLiteral("Ver"), this);
    see->setBuddy(filter_);
    top->addWidget(insurerLabel);
    top->addWidget(insurer_, 2);
    top->addWidget(tableLabel_);
    top->addWidget(table_, 2);
    top->addWidget(see);
    top->addWidget(filter_, 1);
    auto* tables = new QHBoxLayout;
    tables->addWidget(add);
    tables->addWidget(edit);
    tables->addWidget(remove);
    tables->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(tables);
    layout->addLayout(letters);
    layout->addWidget(grid_);
    layout->addLayout(buttonRow({quit}, {save_, print}));
    resize(900, 600);

    // The rate-table chooser appears once an insurer is chosen.
    tableLabel_->hide();
    table_->hide();
    rememberWindowState(this, 1, {grid_});
}

TfBaremos::~TfBaremos() = default;

int TfBaremos::insurerKey() const {
    return insurer_->currentIndex() < 0 ? 0 : insurer_->GetKeyInt();
}

QString TfBaremos::insurerName() const {
    return insurer_->currentText();
}

RateFilter TfBaremos::chosenFilter() const {
    return filter_->currentIndex() == 1 ? RateFilter::ConDatos : RateFilter::Todos;
}

bool TfBaremos::saveFirst(const QString& question) {
    if (!changed_)
        return true;
    if (!ui().confirm(QStringLiteral("Tiene cambios sin guardar.") + lineBreak() + question,
                      QStringLiteral("¡ Atención !")))
        return true;
    return GuardarCambios();
}

void TfBaremos::insurerChosen(int index) {
    if (index == shownInsurer_)
        return;
    if (!saveFirst(QStringLiteral("¿ Desea guardar los cambios antes de cargar los servicios ?"))) {
        // Not saved: what was typed stays on screen with the insurer it was typed for.
        const QSignalBlocker quiet(insurer_);
        insurer_->setCurrentIndex(shownInsurer_);
        return;
    }
    shownInsurer_ = index;
    fillTables(std::nullopt);
    tableLabel_->setVisible(index >= 0);
    table_->setVisible(index >= 0);
}

void TfBaremos::fillTables(std::optional<int> tariff) {
    {
        const QSignalBlocker quiet(table_);
        table_->Zap();
        if (insurerKey() > 0)
            for (const RateChoice& c : store_.rateTables(insurerKey()))
                table_->LoadInt(c.name, c.key);
        table_->setCurrentIndex(-1);
        if (tariff)
            table_->SetKeyInt(*tariff);
        shownTable_ = table_->currentIndex();
    }
    load();
}

void TfBaremos::tableChosen(int index) {
    if (index == shownTable_)
        return;
    if (!saveFirst(QStringLiteral("¿ Desea guardar los cambios antes de cargar los servicios ?"))) {
        const QSignalBlocker quiet(table_);
        table_->setCurrentIndex(shownTable_);
        return;
    }
    shownTable_ = index;
    load();
}

void TfBaremos::filterChosen(int index) {
    if (index == shownFilter_)
        return;
    if (!saveFirst(QStringLiteral("¿ Desea guardar los cambios antes de cargar los servicios ?"))) {
        const QSignalBlocker quiet(filter_);
        filter_->setCurrentIndex(shownFilter_);
        return;
    }
    shownFilter_ = index;
    if (insurerKey() <= 0) {
        ui().warning(QStringLiteral("Debe seleccionar un seguro."), QStringLiteral("Atención"));
        return;
    }
    load();
}

void TfBaremos::clearGrid() {
    model_->replaceRows([&] {
        loaded_ = RateTableRows();
        rows_.clear();
    });
    changed_ = false;
    save_->setEnabled(false);
}

void TfBaremos::load() {
    if (insurerKey() <= 0 || table_->currentIndex() < 0) {
        clearGrid();
        return;
    }
    RateTableRows read = store_.loadRows(insurerKey(), table_->GetKeyInt(), chosenFilter());
    model_->replaceRows([&] {
        loaded_ = std::move(read);
        rows_ = loaded_.rows;
    });
    sortBy(sortColumn_, sortOrder_);
    if (sorted_->rowCount() > 0)
        grid_->setCurrentIndex(sorted_->index(0, NomCom));
    changed_ = false;
    save_->setEnabled(false);
}

void TfBaremos::markChanged() {
    changed_ = true;
    save_->setEnabled(true);
}

void TfBaremos::sortBy(int column, Qt::SortOrder order) {
    sortColumn_ = column;
    sortOrder_ = order;
    sorted_->sort(column, order);
    grid_->horizontalHeader()->setSortIndicatorShown(true);
    grid_->horizontalHeader()->setSortIndicator(column, order);
    Q_EMIT sorted_->headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

void TfBaremos::titleClicked(int column) {
    sortBy(column, column == sortColumn_ && sortOrder_ == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                             : Qt::AscendingOrder);
}

void TfBaremos::Letra(QChar letter) {
    if (sortColumn_ != NomGen || sortOrder_ != Qt::AscendingOrder)
        sortBy(NomGen, Qt::AscendingOrder);
    for (int r = 0; r < sorted_->rowCount(); ++r)
        if (sorted_->index(r, NomGen).data().toString().startsWith(letter)) {
            grid_->setCurrentIndex(sorted_->index(r, NomGen));
            grid_->scrollTo(grid_->currentIndex());
            return;
        }
}

bool TfBaremos::GuardarCambios() {
    if (table_->currentIndex() < 0 || loaded_.insurer <= 0)
        return false;
    RateSave outcome = RateSave::NotSaved;
    try {
        outcome = store_.save(loaded_, rows_);
    } catch (const fb::Error& e) {
        // Nothing was written; the changes stay on screen to be saved again.
        showDatabaseError(e);
        return false;
    }
    if (outcome == RateSave::NotSaved)
        return false;
    // Saved, or let go to see what another workstation saved: the grid shows what is stored.
    load();
    return outcome == RateSave::Saved;
}

std::vector<RateRow> TfBaremos::shownRows() const {
    std::vector<RateRow> shown;
    shown.reserve(rows_.size());
    for (int r = 0; r < sorted_->rowCount(); ++r)
        shown.push_back(rows_[static_cast<std::size_t>(sorted_->mapToSource(sorted_->index(r, 0)).row())]);
    return shown;
}

void TfBaremos::NuevoBaremo() {
    if (insurerKey() > 0 &&
        !saveFirst(QStringLiteral("¿ Desea guardar los cambios antes de cargar los servicios ?")))
        return;
    const std::optional<int> created = store_.createRateTable(insurerKey(), insurerName());
    if (!created)
        return;
    changed_ = false;
    fillTables(*created);
}

void TfBaremos::EditarBaremo() {
    if (insurerKey() > 0 && table_->currentIndex() < 0) {
        ui().info(QStringLiteral("Seleccione un baremo."));
        return;
    }
    const int tariff = table_->GetKeyInt();
    if (!store_.renameRateTable(insurerKey(), tariff, table_->currentText()))
        return;
    if (changed_) {
        // The typed prices stay; only the name in the chooser changes.
        const QSignalBlocker quiet(table_);
        const std::vector<RateChoice> tables = store_.rateTables(insurerKey());
        for (const RateChoice& c : tables)
            if (c.key == tariff)
                table_->setItemText(table_->currentIndex(), c.name);
        return;
    }
    fillTables(tariff);
}

void TfBaremos::EliminarBaremo() {
    if (insurerKey() > 0 && table_->currentIndex() < 0) {
        ui().info(QStringLiteral("Seleccione un baremo."));
        return;
    }
    if (!store_.deleteRateTable(insurerKey(), table_->GetKeyInt(), table_->currentText()))
        return;
    changed_ = false;
    fillTables(std::nullopt);
}

void TfBaremos::Imprimir() {
    if (insurerKey() <= 0) {
        ui().info(QStringLiteral("Seleccione un seguro."));
        return;
    }
    const QString caption = table_->currentIndex() < 0
                                ? insurerName()
                                : insurerName() + QStringLiteral(" - ") + table_->currentText();
    report::Report printed;
    printed.setTemplate(rateTableTemplate());
    printed.setVariable(QStringLiteral("swcopago"), QStringLiteral("'N'"));
    printed.setVariable(QStringLiteral("texto"), caption);
    printed.setVariable(QStringLiteral("nomreg"), practiceName_);
    printed.setDataSet(QStringLiteral("Baremo"), rateTableReportRows(shownRows()));
    printed.prepare();
    if (!pdfOutput_.isEmpty()) {
        report::PdfMetadata metadata;
        metadata.title = caption;
        printed.exportPdf(pdfOutput_, metadata);
        return;
    }
    printed.preview(this, report::PreviewOptions{true, true, windowTitle()});
}

void TfBaremos::done(int result) {
    if (!saveFirst(QStringLiteral("¿ Desea guardar los cambios antes de salir ?")))
        return; // not saved: the window stays with the changes
    QDialog::done(result);
}

} // namespace pv

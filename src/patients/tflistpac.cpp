/*
 * The patient listing window holds six tabs of filters, order and favourites on page 0 of a stack.
 * Buscar collects every control into a ListpacFilter, builds the query, and shows page 1 with a
 * progress bar while the rows are counted and opened. It then hands the rows and output_ to
 * TfListpac2. Option groups are read by the index of their checked radio button, and that index is
 * cast to an enum, so the order of the labels carries meaning. Favourites save and restore the
 * controls through TpvFormSave under kForm, along with both service code grids and the font size
 * and orientation in output_.
 */
#include "patients/tflistpac.h"

#include "common/dialogparts.h"
#include "common/tpvformsave.h"
#include "common/tpvformutils.h"
#include "common/tpvprogressbar.h"
#include "config/runstate.h"
#include "db/datamod.h"
#include "patients/tfbrowseb.h"
#include "platform/fb/dataset.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/uiservice.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace pv {

namespace {

// Every favourite of this window is stored under this form name.
const QString kForm = QStringLiteral("LISTPAC");
// Each service filter grid has exactly this many rows, and loaded code lists are cut to it.
constexpr int kServiceRows = 10;

// A group of option buttons (direct children of the group, as the favourites keep them), the
// first one chosen.
QGroupBox* options(QWidget* parent, const char* name, const QString& title, const QStringList& labels,
                   bool vertical = false) {
    auto* group = new QGroupBox(title, parent);
    group->setObjectName(QLatin1String(name));
    QBoxLayout* layout = vertical ? static_cast<QBoxLayout*>(new QVBoxLayout(group))
                                  : static_cast<QBoxLayout*>(new QHBoxLayout(group));
    for (qsizetype i = 0; i < labels.size(); ++i) {
        auto* b = new QRadioButton(labels[i], group);
        // Each button is named after its group plus its index, for example "RgSexo2" for Mujer, so
        // each one can be saved and restored on its own.
        b->setObjectName(QLatin1String(name) + QString::number(i));
        b->setChecked(i == 0);
        layout->addWidget(b);
    }
    return group;
}

// Returns the index of the checked button, or 0 when none is checked.
int chosen(const QGroupBox* group) {
    const QList<QRadioButton*> buttons =
        group->findChildren<QRadioButton*>(QString(), Qt::FindDirectChildrenOnly);
    for (qsizetype i = 0; i < buttons.size(); ++i)
        if (buttons[i]->isChecked())
            return static_cast<int>(i);
    return 0;
}

// An index outside the group is ignored. Radio buttons with the same parent are auto-exclusive, so
// checking one unchecks the rest.
void choose(QGroupBox* group, int index) {
    const QList<QRadioButton*> buttons =
        group->findChildren<QRadioButton*>(QString(), Qt::FindDirectChildrenOnly);
    if (index >= 0 && index < buttons.size())
        buttons[index]->setChecked(true);
}

const QStringList kTodosSiNo = {QStringLiteral("Todos"), QStringLiteral("Si"), QStringLiteral("No")};
const QStringList kFechas = {QStringLiteral("Todos"), QStringLiteral("Antes de"),
                             QStringLiteral("A partir de"), QStringLiteral("Entre")};

QDateEdit* dateEdit(QWidget* parent, const QString& name, const QDate& date) {
    auto* edit = new QDateEdit(date, parent);
    edit->setObjectName(name);
    edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edit->setCalendarPopup(true);
    return edit;
}

QListWidget* tickList(QWidget* parent, const char* name) {
    auto* list = new QListWidget(parent);
    list->setObjectName(QLatin1String(name));
    return list;
}

QList<int> tickedIds(const QListWidget* list) {
    QList<int> ids;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            ids << list->item(i)->data(Qt::UserRole).toInt();
    return ids;
}

void untick(QListWidget* list) {
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(Qt::Unchecked);
}

// Maps a caption shown in the order list back to its field. An unknown caption gives an empty
// field.
QString fieldOfCaption(const QString& caption) {
    for (const ListpacColumn& c : listpacColumns())
        if (c.caption == caption)
            return c.field;
    return {};
}

QListWidgetItem* orderItem(const QString& caption, bool desc, QListWidget* list) {
    auto* item = new QListWidgetItem(caption, list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // In the order list, a ticked item means descending.
    item->setCheckState(desc ? Qt::Checked : Qt::Unchecked);
    return item;
}

// Shows the tabs again however the search ends.
class TabsBack {
public:
    explicit TabsBack(QStackedWidget* pages) : pages_(pages) {}
    // The destructor restores page 0 when search returns or throws, so the tabs come back even if
    // the query fails.
    ~TabsBack() { pages_->setCurrentIndex(0); }
    TabsBack(const TabsBack&) = delete;
    TabsBack& operator=(const TabsBack&) = delete;

private:
    QStackedWidget* pages_;
};

} // namespace

// Runs the listing window modally. The window is destroyed when the call returns, along with any
// rows it still holds.
void openPatientListing(QWidget* parent) {
    TfListpac listing(parent);
    listing.exec();
}

TfListpac::TfListpac(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TfListpac"));
    setWindowTitle(QStringLiteral("Listado de pacientes"));

    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("PcFiltros"));
    tabs->addTab(buildFiltros(), QStringLiteral("Filtros"));
    tabs->addTab(buildFiltros2(), QStringLiteral("Filtros 2"));
    tabs->addTab(buildUltimaVisita(), QStringLiteral("Última visita"));
    tabs->addTab(buildServicios(), QStringLiteral("Servicios"));
    tabs->addTab(buildOrden(), QStringLiteral("Orden"));
    tabs->addTab(buildFavoritos(), QStringLiteral("Favoritos"));

    auto* busy = new QWidget(this);
    busy->setObjectName(QStringLiteral("TsBuscando"));
    searching_ = new QLabel(QStringLiteral("Buscando pacientes ..."), busy);
    searching_->setObjectName(QStringLiteral("LbBuscando"));
    progress_ = new TpvProgressBar(busy);
    progress_->setObjectName(QStringLiteral("PbBuscando"));
    auto* busyLayout = new QVBoxLayout(busy);
    busyLayout->addStretch();
    busyLayout->addWidget(searching_, 0, Qt::AlignCenter);
    busyLayout->addWidget(progress_);
    busyLayout->addStretch();

    // The tabs are page 0 and the busy view is page 1. search and TabsBack rely on these indexes.
    pages_ = new QStackedWidget(this);
    pages_->setObjectName(QStringLiteral("PcPaginas"));
    pages_->addWidget(tabs);
    pages_->addWidget(busy);

    QPushButton* buscar = namedButton(this, "BbBuscar", QStringLiteral("Buscar"));
    QPushButton* limpiar = namedButton(this, "BbLimpiar", QStringLiteral("Limpiar"));
    QPushButton* salir = namedButton(this, "BbSalir", QStringLiteral("Salir"));
    connect(buscar, &QPushButton::clicked, this, &TfListpac::Buscar);
    connect(limpiar, &QPushButton::clicked, this, &TfListpac::Limpiar);
    connect(salir, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_, 1);
    layout->addLayout(buttonRow({salir}, {buscar, limpiar}));
    resize(760, 560);
    rememberWindowState(this, 1);
    // The favourites list is filled as the window opens.
    refreshFavourites();
}

TfListpac::~TfListpac() = default;

QWidget* TfListpac::buildFiltros() {
    auto* page = new QWidget;
    movil_ = options(page, "RgMovil", QStringLiteral("Móvil"), kTodosSiNo);
    email_ = options(page, "RgEmail", QStringLiteral("Email"), kTodosSiNo);
    cp_ = options(page, "RgCP", QStringLiteral("Código postal"), kTodosSiNo);
    // The text field sits inside the cp_ group, after its three radio buttons. It is not a radio
    // button, so chosen and choose ignore it.
    cpText_ = new QLineEdit(cp_);
    cpText_->setObjectName(QStringLiteral("EdCP"));
    cp_->layout()->addWidget(cpText_);
    poblacion_ = options(page, "RgPoblacion", QStringLiteral("Población"), kTodosSiNo);
    poblacionText_ = new QLineEdit(poblacion_);
    poblacionText_->setObjectName(QStringLiteral("EdPoblacion"));
    poblacion_->layout()->addWidget(poblacionText_);
    telefono_ = options(page, "RgTelefono", QStringLiteral("Teléfono"), kTodosSiNo);
    seguro_ = options(page, "RgSeguro", QStringLiteral("Seguro"), kTodosSiNo);
    seguros_ = tickList(page, "ClbSeguros");
    // The insurers are read once, when the window is built.
    fillTickList(seguros_, listpacInsurers(Tdm::instance().reading()));

    auto* layout = new QGridLayout(page);
    layout->addWidget(movil_, 0, 0);
    layout->addWidget(email_, 1, 0);
    layout->addWidget(telefono_, 2, 0);
    layout->addWidget(cp_, 3, 0);
    layout->addWidget(poblacion_, 4, 0);
    layout->addWidget(seguro_, 0, 1);
    layout->addWidget(seguros_, 1, 1, 4, 1);
    return page;
}

QWidget* TfListpac::buildFiltros2() {
    auto* page = new QWidget;
    lopd_ = options(page, "RgLopd", QStringLiteral("Firmado LOPD"), kTodosSiNo);
    lopdno_ = options(page, "RgLopdNo", QStringLiteral("Cancelación LOPD"), kTodosSiNo);
    inactivos_ = options(page, "RgInactivos", QStringLiteral("Inactivos"), kTodosSiNo);
    fnaci_ = options(page, "RgFnaci", QStringLiteral("Fecha de nacimiento"), kFechas);
    // Both birth dates start at today. They matter only when the chosen option uses them.
    fnaci1_ = dateEdit(fnaci_, QStringLiteral("DtFnaci1"), clock().today());
    fnaci2_ = dateEdit(fnaci_, QStringLiteral("DtFnaci2"), clock().today());
    fnaci_->layout()->addWidget(fnaci1_);
    fnaci_->layout()->addWidget(fnaci2_);
    sexo_ = options(page, "RgSexo", QStringLiteral("Sexo"),
                    {QStringLiteral("Todos"), QStringLiteral("Hombre"), QStringLiteral("Mujer")});
    auto* layout = new QVBoxLayout(page);
    for (QWidget* w :
         {static_cast<QWidget*>(lopd_), static_cast<QWidget*>(lopdno_), static_cast<QWidget*>(inactivos_),
          static_cast<QWidget*>(fnaci_), static_cast<QWidget*>(sexo_)})
        layout->addWidget(w);
    layout->addStretch();
    return page;
}

QWidget* TfListpac::buildUltimaVisita() {
    auto* page = new QWidget;
    ultimaVisita_ = options(page, "RgUltimaVisita", QStringLiteral("Filtro fecha última visita"), kFechas);
    ultima1_ = dateEdit(ultimaVisita_, QStringLiteral("DtUltima1"), clock().today());
    ultima2_ = dateEdit(ultimaVisita_, QStringLiteral("DtUltima2"), clock().today());
    ultimaVisita_->layout()->addWidget(ultima1_);
    ultimaVisita_->layout()->addWidget(ultima2_);
    sinVisitas_ = new QCheckBox(QStringLiteral("Incluir los que no tengan visitas"), page);
    sinVisitas_->setObjectName(QStringLiteral("CbSinVisitas"));
    medico_ = options(page, "RgMedico", QStringLiteral("Médico de la última visita"),
                      {QStringLiteral("Cualquiera"), QStringLiteral("Cualquiera de los siguientes")});
    medicos_ = tickList(page, "ClbMedicos");
    // The practitioners are read once, just like the insurers.
    fillTickList(medicos_, listpacPractitioners(Tdm::instance().reading()));
    calcular_ = new QCheckBox(QStringLiteral("Calcular fecha de última visita"), page);
    calcular_->setObjectName(QStringLiteral("CbCalcular"));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(ultimaVisita_);
    layout->addWidget(sinVisitas_);
    layout->addWidget(medico_);
    layout->addWidget(medicos_, 1);
    layout->addWidget(calcular_);
    return page;
}

// Builds service panel 0 or 1. The panel number selects the services_ entry and the object names,
// whose suffix n is "1" or "2".
QWidget* TfListpac::buildServicePanel(int filter) {
    auto* page = new QWidget;
    const QString n = QString::number(filter + 1);
    ServicePanel& p = services_[filter];
    const QDate today = clock().today();
    // By default the range runs from the first of January of the current year up to today.
    p.desde = dateEdit(page, QStringLiteral("DtDesde") + n, QDate(today.year(), 1, 1));
    p.hasta = dateEdit(page, QStringLiteral("DtHasta") + n, today);
    p.tiene = options(page, filter == 0 ? "RgTiene1" : "RgTiene2", QString(),
                      {QStringLiteral("Tiene"), QStringLiteral("No tiene")});
    p.todos = options(page, filter == 0 ? "RgTodos1" : "RgTodos2", QString(),
                      {QStringLiteral("Todos"), QStringLiteral("Cualquiera")});
    p.grid = new QTableWidget(kServiceRows, 2, page);
    p.grid->setObjectName(QStringLiteral("GrServicios") + n);
    p.grid->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Descripción")});
    p.grid->horizontalHeader()->setStretchLastSection(true);
    p.grid->verticalHeader()->hide();
    // Editing a code cell looks up the service's name. setServiceCode blocks the grid's signals,
    // so its own changes do not fire this again.
    connect(p.grid, &QTableWidget::itemChanged, this, [this, filter](QTableWidgetItem* item) {
        if (item->column() == 0)
            setServiceCode(filter, item->row(), item->text());
    });
    QPushButton* nuevo = namedButton(page, filter == 0 ? "BbNuevoServicio1" : "BbNuevoServicio2",
                                     QStringLiteral("Nuevo servicio"));
    QPushButton* buscar =
        namedButton(page, filter == 0 ? "BbBuscarServicio1" : "BbBuscarServicio2", QStringLiteral("Buscar"));
    QPushButton* borrar = namedButton(page, filter == 0 ? "BbBorrarServicio1" : "BbBorrarServicio2",
                                      QStringLiteral("Eliminar"));
    connect(nuevo, &QPushButton::clicked, this, [this, filter] { NuevoServicio(filter); });
    connect(buscar, &QPushButton::clicked, this, [this, filter] { BuscarServicio(filter); });
    connect(borrar, &QPushButton::clicked, this, [this, filter] { BorrarServicio(filter); });

    auto* dates = new QHBoxLayout;
    dates->addWidget(new QLabel(QStringLiteral("Desde"), page));
    dates->addWidget(p.desde);
    dates->addWidget(new QLabel(QStringLiteral("Hasta"), page));
    dates->addWidget(p.hasta);
    dates->addWidget(p.tiene);
    dates->addWidget(p.todos);
    auto* layout = new QVBoxLayout(page);
    // combinar_ exists only on the second panel. filter() reads it, so both panels must be built
    // before filter runs, as the constructor does.
    if (filter == 1) {
        combinar_ =
            options(page, "RgCombinar", QString(),
                    {QStringLiteral("Sin filtro nº 2"), QStringLiteral("1 Y 2"), QStringLiteral("1 O 2")});
        layout->addWidget(combinar_);
    }
    layout->addLayout(dates);
    layout->addWidget(p.grid, 1);
    layout->addLayout(buttonRow({}, {nuevo, buscar, borrar}));
    return page;
}

QWidget* TfListpac::buildServicios() {
    auto* tabs = new QTabWidget;
    tabs->setObjectName(QStringLiteral("PcServicios"));
    tabs->addTab(buildServicePanel(0), QStringLiteral("Filtro nº 1"));
    tabs->addTab(buildServicePanel(1), QStringLiteral("Filtro nº 2"));
    return tabs;
}

QWidget* TfListpac::buildOrden() {
    auto* page = new QWidget;
    orden_ = tickList(page, "LbOrden");
    disponibles_ = tickList(page, "LbDisponibles");
    connect(orden_, &QListWidget::itemDoubleClicked, this, [this] { moveField(orden_, disponibles_); });
    connect(disponibles_, &QListWidget::itemDoubleClicked, this, [this] { moveField(disponibles_, orden_); });
    // The default order is by HISTORIA, ascending.
    setOrder({{QStringLiteral("HISTORIA"), false}});
    auto* layout = new QGridLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("Orden del listado"), page), 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("Campos disponibles"), page), 0, 1);
    layout->addWidget(orden_, 1, 0);
    layout->addWidget(disponibles_, 1, 1);
    return page;
}

QWidget* TfListpac::buildFavoritos() {
    auto* page = new QWidget;
    favoritos_ = new QListWidget(page);
    favoritos_->setObjectName(QStringLiteral("LbFavoritos"));
    QPushButton* guardar = namedButton(page, "BbGuardarFavorito", QStringLiteral("Guardar favorito"));
    QPushButton* cargar = namedButton(page, "BbCargarFavorito", QStringLiteral("Cargar favorito"));
    QPushButton* eliminar = namedButton(page, "BbEliminarFavorito", QStringLiteral("Eliminar favorito"));
    connect(guardar, &QPushButton::clicked, this, &TfListpac::GuardarFavorito);
    connect(cargar, &QPushButton::clicked, this, &TfListpac::CargarFavorito);
    connect(eliminar, &QPushButton::clicked, this, &TfListpac::EliminarFavorito);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {guardar, cargar, eliminar})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* layout = new QGridLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("Favorito"), page), 0, 0);
    layout->addWidget(favoritos_, 1, 0);
    layout->addLayout(buttons, 1, 1);
    return page;
}

// Each entry becomes an unticked, checkable item with its id stored under Qt::UserRole.
void TfListpac::fillTickList(QListWidget* list, const std::vector<std::pair<int, QString>>& entries) {
    for (const auto& [id, name] : entries) {
        auto* item = new QListWidgetItem(name, list);
        item->setData(Qt::UserRole, id);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

// The order list is replaced, and then the available list is rebuilt, so no caption appears in
// both.
void TfListpac::setOrder(const std::vector<ListpacSort>& order) {
    orden_->clear();
    for (const ListpacSort& s : order)
        orderItem(listpacCaption(s.field), s.desc, orden_);
    refreshAvailable();
}

// The available fields are every listing column not already in the order list, in listpacColumns
// order.
void TfListpac::refreshAvailable() {
    disponibles_->clear();
    for (const ListpacColumn& c : listpacColumns())
        if (orden_->findItems(c.caption, Qt::MatchExactly).isEmpty())
            new QListWidgetItem(c.caption, disponibles_);
}

// Moves the source list's current item. Moved into the order list, it becomes checkable and
// unticked, meaning ascending; moved out, it becomes plain text.
void TfListpac::moveField(QListWidget* from, QListWidget* to) {
    QListWidgetItem* item = from->currentItem();
    if (!item)
        return;
    const QString caption = item->text();
    delete from->takeItem(from->row(item));
    if (to == orden_)
        orderItem(caption, false, orden_);
    else
        new QListWidgetItem(caption, to);
}

ListpacFilter TfListpac::filter() const {
    const auto choice = [](const QGroupBox* g) { return static_cast<ListpacChoice>(chosen(g)); };
    ListpacFilter f;
    f.movil = choice(movil_);
    f.email = choice(email_);
    f.codigoPostal = choice(cp_);
    f.codigosPostales = cpText_->text();
    f.poblacion = choice(poblacion_);
    f.poblaciones = poblacionText_->text();
    f.telefono = choice(telefono_);
    f.seguro = choice(seguro_);
    f.seguros = tickedIds(seguros_);
    f.firmadoLopd = choice(lopd_);
    f.cancelacionLopd = choice(lopdno_);
    f.inactivos = choice(inactivos_);
    f.nacimiento = static_cast<ListpacDates>(chosen(fnaci_));
    f.nacimientoDesde = fnaci1_->date();
    f.nacimientoHasta = fnaci2_->date();
    f.sexo = static_cast<ListpacSexo>(chosen(sexo_));
    f.ultimaVisita = static_cast<ListpacDates>(chosen(ultimaVisita_));
    f.ultimaDesde = ultima1_->date();
    f.ultimaHasta = ultima2_->date();
    f.incluirSinVisitas = sinVisitas_->isChecked();
    f.medicosSeleccionados = chosen(medico_) == 1;
    f.medicos = tickedIds(medicos_);
    f.calcularUltimaVisita = calcular_->isChecked();
    for (int i = 0; i < 2; ++i) {
        ListpacServices& s = i == 0 ? f.servicios1 : f.servicios2;
        s.desde = services_[i].desde->date();
        s.hasta = services_[i].hasta->date();
        s.tiene = chosen(services_[i].tiene) == 0;
        s.todos = chosen(services_[i].todos) == 0;
        s.codes = serviceCodes(i);
    }
    f.combinar = static_cast<ListpacCombine>(chosen(combinar_));
    f.orden.clear();
    // Each order entry pairs a field, looked up from its caption, with descending when the item is
    // ticked.
    for (int i = 0; i < orden_->count(); ++i)
        f.orden.push_back(
            {fieldOfCaption(orden_->item(i)->text()), orden_->item(i)->checkState() == Qt::Checked});
    return f;
}

bool TfListpac::search() {
    // The query is built from the controls before the busy page hides them.
    const ListpacQuery query = buildListpacQuery(filter(), runState().isAdministrator());
    TabsBack tabsBack(pages_);
    pages_->setCurrentIndex(1);
    searching_->setText(QStringLiteral("Buscando pacientes ..."));
    Tdm& dm = Tdm::instance();
    // std::max keeps the range at least 0..1: when the count is 0, the bar still has a range.
    progress_->setRange(0, std::max(1, countListpac(dm.reading(), query)));
    progress_->Start();
    // Events are processed without user input, so the busy page paints but no clicks are handled
    // mid-search.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    auto rows = std::make_unique<fb::DataSet>(dm.reading());
    openListpac(*rows, query);
    progress_->setValue(progress_->maximum());
    searching_->setText(QStringLiteral("Preparando listado ..."));
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // rows_ is replaced only after openListpac has returned, so a failed search keeps the previous
    // rows.
    rows_ = std::move(rows);
    return true;
}

void TfListpac::Buscar() {
    if (!search())
        return;
    // The result window gets the open rows and the output_ settings, such as font size and
    // orientation.
    TfListpac2 result(*rows_, output_, this);
    result.exec();
}

void TfListpac::Limpiar() {
    // findChildren searches the whole tree, so every option group is reset to its first button,
    // including the service panels and combinar_.
    for (QGroupBox* group : findChildren<QGroupBox*>())
        choose(group, 0);
    for (QLineEdit* edit : {cpText_, poblacionText_})
        edit->clear();
    for (QCheckBox* box : {sinVisitas_, calcular_})
        box->setChecked(false);
    for (QListWidget* list : {seguros_, medicos_})
        untick(list);
    // Ticks are removed, the order goes back to the default, and both service grids are emptied.
    setOrder({{QStringLiteral("HISTORIA"), false}});
    for (int i = 0; i < 2; ++i)
        setServiceCodes(i, {});
}

// Returns one entry per grid row, with an empty string for a row that has no item, so the list has
// kServiceRows entries.
QStringList TfListpac::serviceCodes(int filter) const {
    QStringList codes;
    const QTableWidget* grid = services_[filter].grid;
    for (int r = 0; r < grid->rowCount(); ++r)
        codes << (grid->item(r, 0) ? grid->item(r, 0)->text() : QString());
    return codes;
}

void TfListpac::setServiceCode(int filter, int row, const QString& code) {
    QTableWidget* grid = services_[filter].grid;
    // The blocker stops this method's own edits from firing itemChanged again. The code is stored
    // trimmed, and its name is looked up only when it is not empty.
    const QSignalBlocker block(grid);
    const QString trimmed = code.trimmed();
    QString name;
    if (!trimmed.isEmpty())
        name = serviceName(Tdm::instance().reading(), trimmed);
    if (!grid->item(row, 0))
        grid->setItem(row, 0, new QTableWidgetItem);
    grid->item(row, 0)->setText(trimmed);
    // The description cell is replaced each time and made read-only, so only the code column can
    // be typed in.
    auto* description = new QTableWidgetItem(name);
    description->setFlags(description->flags() & ~Qt::ItemIsEditable);
    grid->setItem(row, 1, description);
}

void TfListpac::setServiceCodes(int filter, const QStringList& codes) {
    QTableWidget* grid = services_[filter].grid;
    // The contents are cleared and the row count reset. Codes beyond kServiceRows are ignored.
    grid->clearContents();
    grid->setRowCount(kServiceRows);
    for (int r = 0; r < kServiceRows && r < codes.size(); ++r)
        setServiceCode(filter, r, codes[r]);
}

void TfListpac::NuevoServicio(int filter) {
    QTableWidget* grid = services_[filter].grid;
    const QStringList codes = serviceCodes(filter);
    // Starts editing the first blank row. When all rows hold codes, nothing happens.
    for (int row = 0; row < codes.size(); ++row) {
        if (!codes[row].trimmed().isEmpty())
            continue;
        if (!grid->item(row, 0))
            grid->setItem(row, 0, new QTableWidgetItem);
        grid->setCurrentCell(row, 0);
        grid->editItem(grid->item(row, 0));
        return;
    }
}

void TfListpac::BuscarServicio(int filter) {
    LookupParams p = serviceLookupParams();
    const QString code = TFBrowseb::browse(p, this).toString();
    // An empty code means the look-up was left without a choice.
    if (code.isEmpty())
        return;
    QTableWidget* grid = services_[filter].grid;
    // The current row is used first, otherwise the first empty row. If there is no current row and
    // no empty row, nothing is written.
    const int row = grid->currentRow() >= 0 ? grid->currentRow()
                                            : static_cast<int>(serviceCodes(filter).indexOf(QString()));
    if (row >= 0)
        setServiceCode(filter, row, code);
}

void TfListpac::BorrarServicio(int filter) {
    QTableWidget* grid = services_[filter].grid;
    // Clearing a row goes through setServiceCode, which also empties its description.
    if (grid->currentRow() >= 0)
        setServiceCode(filter, grid->currentRow(), QString());
}

QStringList TfListpac::favourites() const {
    QStringList names;
    for (int i = 0; i < favoritos_->count(); ++i)
        names << favoritos_->item(i)->text();
    return names;
}

void TfListpac::refreshFavourites() {
    favoritos_->clear();
    favoritos_->addItems(TpvFormSave::configurations(kForm));
}

void TfListpac::GuardarFavorito() {
    const std::optional<QString> name = ui().inputText(
        QStringLiteral("Guardar favorito"), QStringLiteral("Nombre del favorito"), QString(), {255});
    // A cancelled dialog or an all-space name saves nothing.
    if (!name || name->trimmed().isEmpty())
        return;
    TpvFormSave saver(this);
    saver.NomForm = kForm;
    saver.NomConfig = name->trimmed();
    saver.SaveObjectType = {QStringLiteral("QGroupBox"), QStringLiteral("QRadioButton"),
                            QStringLiteral("QLineEdit"), QStringLiteral("QDateEdit"),
                            QStringLiteral("QCheckBox"), QStringLiteral("QListWidget")};
    // The favourites list and the available fields are not saved. CargarFavorito rebuilds the
    // available fields from the restored order.
    saver.IgnoreObjectName = {QStringLiteral("LbFavoritos"), QStringLiteral("LbDisponibles")};
    saver.SaveAll();
    // Service codes go under their own keys, with one SaveString call per code that listpacCodes
    // returns.
    for (const QString& code : listpacCodes(serviceCodes(0)))
        saver.SaveString(QStringLiteral("Servicios"), code);
    for (const QString& code : listpacCodes(serviceCodes(1)))
        saver.SaveString(QStringLiteral("Servicios2"), code);
    saver.SaveInteger(QStringLiteral("TamanoLetra"), output_.fontSize);
    saver.SaveBoolean(QStringLiteral("Landscape"), output_.landscape);
    saver.write();
    refreshFavourites();
}

void TfListpac::CargarFavorito() {
    if (favoritos_->count() == 0) {
        ui().info(QStringLiteral("No tiene guardado ningún favorito."));
        return;
    }
    if (!favoritos_->currentItem()) {
        ui().info(QStringLiteral("Seleccione el favorito que desea cargar."));
        return;
    }
    TpvFormSave loader(this);
    loader.NomForm = kForm;
    loader.NomConfig = favoritos_->currentItem()->text();
    // Clearing first means controls the favourite does not restore keep their default state.
    Limpiar();
    loader.LoadAll();
    // The order list is restored whole, and then the available fields are rebuilt from it.
    loader.LoadFullClb(QStringLiteral("LbOrden"));
    refreshAvailable();
    // At most kServiceRows codes are loaded into each grid.
    setServiceCodes(0, loader.LoadStringList(QStringLiteral("Servicios")).mid(0, kServiceRows));
    setServiceCodes(1, loader.LoadStringList(QStringLiteral("Servicios2")).mid(0, kServiceRows));
    output_.fontSize = loader.LoadInteger(QStringLiteral("TamanoLetra"));
    // A stored font size of zero or less becomes 8.
    if (output_.fontSize <= 0)
        output_.fontSize = 8;
    output_.landscape = loader.LoadBoolean(QStringLiteral("Landscape"));
}

void TfListpac::EliminarFavorito() {
    if (!favoritos_->currentItem()) {
        ui().info(QStringLiteral("Seleccione el favorito que desea eliminar."));
        return;
    }
    const QString name = favoritos_->currentItem()->text();
    if (!ui().confirm(QStringLiteral("¿ Seguro que quiere eliminar el favorito ") + name +
                          QStringLiteral(" ?"),
                      QStringLiteral("Atención"), Answer::No))
        return;
    // The favourite is removed from the store, and the list is re-read.
    TpvFormSave::remove(kForm, name);
    refreshFavourites();
}

} // namespace pv

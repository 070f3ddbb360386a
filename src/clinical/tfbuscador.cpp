/*
 * A non-modal dialog that searches the text of visit paragraphs. It has two pages: criteria
 * (practitioner, the paragraph's creation dates, the paragraph, words with a matching mode, and
 * all patients or only the current one) and results. Buscar runs the search on the calling thread
 * through search_. Its progress callback pumps events so that "Cancelar" can set cancel_, and
 * searching_ meanwhile keeps "Nueva búsqueda" and closing from acting. Hits are kept in hits_, and
 * CargarVisita hands the selected hit's visit and entry to the load_ callback.
 */
#include "clinical/tfbuscador.h"

#include "clinical/tdmv.h"
#include "common/dialogparts.h"
#include "common/tpvedfecha.h"
#include "db/datamod.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/uiservice.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QSystemTrayIcon>
#include <QTableWidget>
#include <QVBoxLayout>

namespace pv {

// currentPatient yields the history number of the patient on screen, and is consulted only when
// "Paciente actual" is chosen. load receives (visit, entry). Either may be empty, and the code
// checks for that before calling it.
TfBuscador::TfBuscador(Tdm& dm, int user, std::function<int()> currentPatient,
                       std::function<void(int, int)> load, QWidget* parent)
    : QDialog(parent), search_(dm, user), currentPatient_(std::move(currentPatient)), load_(std::move(load)) {
    setObjectName(QStringLiteral("TfBuscador"));
    setWindowTitle(QStringLiteral("Buscador de párrafos"));
    // Non-modal, so the visit screen stays usable while the dialog is open.
    setModal(false);
    pages_ = new QStackedWidget(this);

    auto* criteriaPage = new QWidget;
    auto* form = new QFormLayout;
    medico_ = new QComboBox(criteriaPage);
    medico_->setObjectName(QStringLiteral("CbMedico"));
    medico_->addItem(QStringLiteral("TODOS"), 0);
    for (const auto& [id, name] : practitionerList(dm, false))
        medico_->addItem(name, id);
    from_ = new TpvEdFecha(criteriaPage);
    from_->setObjectName(QStringLiteral("EdDesde"));
    // The default range runs from 1 January of the current year up to today.
    from_->SetAsDate(QDate(clock().today().year(), 1, 1));
    to_ = new TpvEdFecha(criteriaPage);
    to_->setObjectName(QStringLiteral("EdHasta"));
    to_->SetAsDate(clock().today());
    auto* dates = new QHBoxLayout;
    dates->addWidget(from_);
    dates->addWidget(to_);
    parrafo_ = new QComboBox(criteriaPage);
    parrafo_->setObjectName(QStringLiteral("CbParrafo"));
    parrafo_->addItem(QStringLiteral("TODOS"), 0);
    for (const auto& [id, name] : paragraphList(dm))
        parrafo_->addItem(name, id);
    text_ = new QLineEdit(criteriaPage);
    text_->setObjectName(QStringLiteral("EdTexto"));
    all_ = new QRadioButton(QStringLiteral("Contiene todas las palabras"), criteriaPage);
    any_ = new QRadioButton(QStringLiteral("Contiene alguna de las palabras"), criteriaPage);
    phrase_ = new QRadioButton(QStringLiteral("Contiene la frase exacta"), criteriaPage);
    all_->setChecked(true);
    auto* modes = new QVBoxLayout;
    for (QRadioButton* b : {all_, any_, phrase_})
        modes->addWidget(b);
    patient_ = new QComboBox(criteriaPage);
    patient_->setObjectName(QStringLiteral("CbPaciente"));
    // Index 1, "Paciente actual", is the one criteria() checks.
    patient_->addItems({QStringLiteral("Todos"), QStringLiteral("Paciente actual")});
    form->addRow(QStringLiteral("Médico"), medico_);
    form->addRow(QStringLiteral("Fecha de creación del párrafo"), dates);
    form->addRow(QStringLiteral("Párrafo"), parrafo_);
    form->addRow(QStringLiteral("El párrafo contiene"), text_);
    form->addRow(QString(), modes);
    form->addRow(QStringLiteral("Paciente"), patient_);
    QPushButton* search = namedButton(criteriaPage, "BbBuscar", QStringLiteral("Buscar"));
    connect(search, &QPushButton::clicked, this, &TfBuscador::Buscar);
    auto* criteriaLayout = new QVBoxLayout(criteriaPage);
    criteriaLayout->addLayout(form);
    criteriaLayout->addStretch();
    criteriaLayout->addLayout(buttonRow({search}));

    auto* resultsPage = new QWidget;
    // The five columns follow the order of the cells Buscar builds for each hit.
    results_ = new QTableWidget(0, 5, resultsPage);
    results_->setObjectName(QStringLiteral("DbgResultados"));
    results_->setHorizontalHeaderLabels({QStringLiteral("Fecha"), QStringLiteral("Visita"),
                                         QStringLiteral("Médico"), QStringLiteral("Párrafo"),
                                         QStringLiteral("Texto (100 primeros caracteres)")});
    results_->setSelectionBehavior(QAbstractItemView::SelectRows);
    results_->setSelectionMode(QAbstractItemView::SingleSelection);
    results_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    results_->verticalHeader()->hide();
    results_->horizontalHeader()->setStretchLastSection(true);
    // A double click loads the visit just as the button does. The slot ignores the cell arguments
    // and uses currentRow().
    connect(results_, &QTableWidget::cellDoubleClicked, this, &TfBuscador::CargarVisita);
    progress_ = new QProgressBar(resultsPage);
    progress_->setObjectName(QStringLiteral("PbBusqueda"));
    status_ = new QLabel(resultsPage);
    status_->setObjectName(QStringLiteral("LbEstado"));
    cancelButton_ = namedButton(resultsPage, "BbCancelar", QStringLiteral("Cancelar"));
    QPushButton* loadButton = namedButton(resultsPage, "BbCargarVisita", QStringLiteral("Cargar visita"));
    QPushButton* again = namedButton(resultsPage, "BbNuevaBusqueda", QStringLiteral("Nueva búsqueda"));
    connect(cancelButton_, &QPushButton::clicked, this, &TfBuscador::Cancelar);
    connect(loadButton, &QPushButton::clicked, this, &TfBuscador::CargarVisita);
    connect(again, &QPushButton::clicked, this, &TfBuscador::NuevaBusqueda);
    auto* resultsLayout = new QVBoxLayout(resultsPage);
    resultsLayout->addWidget(results_, 1);
    resultsLayout->addWidget(progress_);
    resultsLayout->addWidget(status_);
    resultsLayout->addLayout(buttonRow({loadButton, again}, {cancelButton_}));

    pages_->addWidget(criteriaPage);
    pages_->addWidget(resultsPage);
    (new QVBoxLayout(this))->addWidget(pages_);
    resize(760, 520);
    text_->setFocus();
}

void TfBuscador::setMode(WordMode mode) {
    (mode == WordMode::All ? all_ : mode == WordMode::Any ? any_ : phrase_)->setChecked(true);
}

void TfBuscador::setCurrentPatientOnly(bool only) {
    patient_->setCurrentIndex(only ? 1 : 0);
}

ParagraphSearchCriteria TfBuscador::criteria() const {
    ParagraphSearchCriteria c;
    c.medico = medico_->currentData().toInt();
    c.from = from_->GetAsDate();
    c.to = to_->GetAsDate();
    c.parrafo = parrafo_->currentData().toInt();
    c.text = text_->text();
    // The mode is read from the buttons in the order Any, Phrase, then All, so All is the
    // fallback.
    c.mode = any_->isChecked() ? WordMode::Any : phrase_->isChecked() ? WordMode::Phrase : WordMode::All;
    c.historia = patient_->currentIndex() == 1 && currentPatient_ ? currentPatient_() : 0;
    return c;
}

QString TfBuscador::status() const {
    return status_->text();
}

void TfBuscador::Buscar() {
    if (!from_->accept() || !to_->accept())
        return;
    ParagraphSearchCriteria c = criteria();
    // A text with no usable word for the chosen mode is refused before any page change or count.
    if (searchWords(c.text, c.mode).isEmpty()) {
        ui().info(QStringLiteral("Debe introducir por lo menos una palabra de búsqueda."));
        return;
    }
    // An empty date means an open end, so it is replaced with a far bound on that side.
    if (!c.from.isValid())
        c.from = QDate(1900, 1, 1);
    if (!c.to.isValid())
        c.to = QDate(3000, 1, 1);
    pages_->setCurrentIndex(1);
    results_->setRowCount(0);
    // The count is taken first to size the bar. std::max keeps the range at least 0..1, because a
    // range of 0..0 would make QProgressBar show a busy indicator.
    const int total = search_.count(c);
    progress_->setRange(0, std::max(1, total));
    progress_->setValue(0);
    status_->setText(QStringLiteral("Buscando en %1 párrafos").arg(total));
    searching_ = true;
    cancel_ = false;
    cancelButton_->setEnabled(true);
    bool cancelled = false;
    // The callback gets the number of entries read so far. Only every 50th call (50, 100, …) moves
    // the bar and processes events, and a click on "Cancelar" can only land there. Returning false
    // stops the run, and cancelled reports whether that happened.
    hits_ = search_.run(
        c,
        [this](int read) {
            if (read % 50 == 0) {
                progress_->setValue(read);
                QApplication::processEvents(); // "Cancelar" is heard between entries
            }
            return !cancel_;
        },
        cancelled);
    searching_ = false;
    cancelButton_->setEnabled(false);
    // The bar is filled even after a cancel, so it no longer looks busy.
    progress_->setValue(progress_->maximum());
    results_->setRowCount(static_cast<int>(hits_.size()));
    for (int r = 0; r < results_->rowCount(); ++r) {
        const ParagraphHit& h = hits_.at(static_cast<std::size_t>(r));
        const QStringList cells = {h.fecha.toString(QStringLiteral("dd/MM/yyyy")), QString::number(h.visit),
                                   h.medicoName, h.parrafoName, h.preview};
        for (int c2 = 0; c2 < cells.size(); ++c2)
            results_->setItem(r, c2, new QTableWidgetItem(cells.at(c2)));
    }
    if (!hits_.empty())
        results_->selectRow(0);
    const int n = static_cast<int>(hits_.size());
    // A cancel takes precedence, so any partial hits are still listed under the "cancelled"
    // message.
    status_->setText(cancelled ? QStringLiteral("Búsqueda cancelada por el usuario.")
                     : n == 0  ? QStringLiteral("Ningún párrafo encontrado")
                     : n == 1  ? QStringLiteral("1 párrafo encontrado")
                               : QStringLiteral("%1 párrafos encontrados").arg(n));
    // The tray notice appears only when the dialog is shown but another window has focus, for
    // instance after switching away during a long search. The icon is local and disappears when
    // Buscar returns.
    if (!isActiveWindow() && isVisible() && QSystemTrayIcon::isSystemTrayAvailable()) {
        QSystemTrayIcon tray(this);
        tray.show();
        tray.showMessage(QStringLiteral("Búsqueda de párrafos"),
                         QStringLiteral("Búsqueda terminada.\n%1 párrafo(s) encontrado(s)").arg(n));
    }
}

void TfBuscador::Cancelar() {
    cancel_ = true;
}

void TfBuscador::NuevaBusqueda() {
    // Clicks delivered by processEvents during a search are ignored here.
    if (searching_)
        return;
    pages_->setCurrentIndex(0);
    text_->setFocus();
}

void TfBuscador::CargarVisita() {
    const int row = results_->currentRow();
    // Guards against no selection, a table out of step with hits_, and a missing load_ callback.
    if (row < 0 || row >= static_cast<int>(hits_.size()) || !load_)
        return;
    const ParagraphHit& h = hits_.at(static_cast<std::size_t>(row));
    load_(h.visit, h.entry);
}

void TfBuscador::reject() {
    // Escape or the close button can arrive through processEvents while search_.run is still on
    // the stack, so the dialog stays open until the search ends.
    if (searching_)
        return; // closed once the search stops
    QDialog::reject();
}

} // namespace pv

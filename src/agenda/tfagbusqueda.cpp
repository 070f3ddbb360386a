/*
 * Runs a non-modal, two-page appointment search: page 0 holds the criteria and page 1 the results.
 * Buscar turns the text into words and asks the store for hits, passing every visible agenda id
 * together with the agenda chosen in the combo, the from-today flag and today's date. It then
 * fills the results table in hits_ order and flips to the results page. NuevaBusqueda flips back.
 * A double click emits chosen with the hit's agenda, id and date for whoever listens; the window
 * stays open for further picks.
 */
#include "agenda/tfagbusqueda.h"

#include "agenda/appointmentrules.h"
#include "common/dialogparts.h"
#include "platform/fb/error.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/uiservice.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace pv {

TfAgbusqueda::TfAgbusqueda(Tdm& dm, const std::vector<AgendaEntry>& agendas, QWidget* parent)
    : QDialog(parent), store_(dm) {
    setObjectName(QStringLiteral("TfAgbusqueda"));
    setWindowTitle(QStringLiteral("Búsqueda de citas"));
    setModal(false);
    pages_ = new QStackedWidget(this);

    auto* criteria = new QWidget(pages_);
    agenda_ = new QComboBox(criteria);
    agenda_->setObjectName(QStringLiteral("CbAgenda"));
    // "Todas" carries 0 as its data and is not added to agendaIds_; every search sends the full
    // agendaIds_ list along with the chosen combo value.
    agenda_->addItem(QStringLiteral("Todas"), 0);
    for (const AgendaEntry& a : agendas) {
        agenda_->addItem(a.name, a.id);
        agendaIds_.push_back(a.id);
    }
    text_ = new QLineEdit(criteria);
    text_->setObjectName(QStringLiteral("EdTexto"));
    forceUpperCase(text_);
    fromToday_ = new QRadioButton(QStringLiteral("De hoy en adelante"), criteria);
    fromToday_->setObjectName(QStringLiteral("RbDeHoy"));
    auto* all = new QRadioButton(QStringLiteral("Todo"), criteria);
    all->setObjectName(QStringLiteral("RbTodo"));
    // Searches start limited to today onwards.
    fromToday_->setChecked(true);
    QPushButton* find = namedButton(criteria, "BbBuscar", QStringLiteral("Buscar"));
    // Default, so Enter in the text field runs the search.
    find->setDefault(true);
    connect(find, &QPushButton::clicked, this, &TfAgbusqueda::Buscar);
    auto* criteriaLayout = new QVBoxLayout(criteria);
    criteriaLayout->addWidget(new QLabel(QStringLiteral("<b>Criterios de búsqueda</b>"), criteria));
    criteriaLayout->addWidget(new QLabel(QStringLiteral("Agenda (opcional)"), criteria));
    criteriaLayout->addWidget(agenda_);
    criteriaLayout->addWidget(
        new QLabel(QStringLiteral("Texto para buscar (puede introducir varias palabras)"), criteria));
    criteriaLayout->addWidget(text_);
    criteriaLayout->addWidget(fromToday_);
    criteriaLayout->addWidget(all);
    auto* note = new QLabel(
        QStringLiteral("Solo se muestran las citas de las agendas a las que tiene acceso."), criteria);
    note->setWordWrap(true);
    criteriaLayout->addWidget(note);
    criteriaLayout->addStretch(1);
    criteriaLayout->addWidget(find);

    auto* results = new QWidget(pages_);
    results_ = new QTableWidget(0, 4, results);
    results_->setObjectName(QStringLiteral("DbgResultado"));
    results_->setHorizontalHeaderLabels({QStringLiteral("Fecha"), QStringLiteral("Agenda"),
                                         QStringLiteral("Paciente"), QStringLiteral("Hora")});
    results_->setSelectionBehavior(QAbstractItemView::SelectRows);
    results_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    results_->verticalHeader()->hide();
    results_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    // The lambda keeps only the row; the column clicked does not matter.
    connect(results_, &QTableWidget::cellDoubleClicked, this, [this](int row) { choose(row); });
    QPushButton* again = namedButton(results, "BbNuevaBusqueda", QStringLiteral("Nueva búsqueda"));
    connect(again, &QPushButton::clicked, this, &TfAgbusqueda::NuevaBusqueda);
    auto* resultsLayout = new QVBoxLayout(results);
    resultsLayout->addWidget(new QLabel(QStringLiteral("<b>Resultado de la búsqueda</b>"), results));
    resultsLayout->addWidget(results_, 1);
    resultsLayout->addWidget(again);

    // Page 0 is the criteria and page 1 the results; Buscar and NuevaBusqueda switch by these
    // indexes.
    pages_->addWidget(criteria);
    pages_->addWidget(results);
    (new QVBoxLayout(this))->addWidget(pages_);
    resize(520, 420);
    text_->setFocus();
    // At the top right corner of the screen, out of the book's way.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().topRight() - QPoint(width(), 0));
}

void TfAgbusqueda::Buscar() {
    const QStringList words = searchWords(text_->text());
    // An empty word list is refused before any database read.
    if (words.isEmpty()) {
        ui().warning(QStringLiteral("Debe introducir un texto de búsqueda."));
        return;
    }
    try {
        // The combo's data is 0 for "Todas" or one agenda's id; the date is the clock's current
        // day, used when fromToday_ is checked.
        hits_ = store_.search(agendaIds_, agenda_->currentData().toInt(), words, fromToday_->isChecked(),
                              clock().now().date());
    } catch (const fb::Error& e) {
        ui().error(e.userText());
        return;
    }
    // setRowCount resizes to the new hit count, and each row's items are replaced below, so no
    // stale rows remain.
    results_->setRowCount(static_cast<int>(hits_.size()));
    for (int r = 0; r < static_cast<int>(hits_.size()); ++r) {
        const AppointmentHit& h = hits_[static_cast<std::size_t>(r)];
        results_->setItem(r, 0, new QTableWidgetItem(h.fecha.toString(QStringLiteral("dd/MM/yyyy"))));
        results_->setItem(r, 1, new QTableWidgetItem(h.agenda));
        results_->setItem(r, 2, new QTableWidgetItem(h.paciente));
        results_->setItem(r, 3, new QTableWidgetItem(h.hora));
    }
    // The results page is shown only after a successful search, even when it found nothing.
    pages_->setCurrentIndex(1);
}

void TfAgbusqueda::NuevaBusqueda() {
    pages_->setCurrentIndex(0);
    text_->setFocus();
}

void TfAgbusqueda::choose(int row) {
    // Guards against a row outside hits_, such as -1.
    if (row < 0 || row >= static_cast<int>(hits_.size()))
        return;
    const AppointmentHit& h = hits_[static_cast<std::size_t>(row)];
    // Only emits; the window stays open so another hit can be opened in the book.
    Q_EMIT chosen(h.idagenda, h.id, h.fecha);
}

} // namespace pv

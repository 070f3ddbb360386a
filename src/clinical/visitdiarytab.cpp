#include "clinical/visitdiarytab.h"

#include "clinical/visitdiarymodel.h"
#include "common/dialogparts.h"
#include "common/tpvcombobox.h"
#include "common/tpveditnum.h"
#include "common/writeproblem.h"
#include "config/runstate.h"
#include "platform/fb/dataset.h"
#include "platform/runtime/uiservice.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace pv {

namespace {

// Shown in patientName_ whenever no history filter is set.
const QString kAllHistories = QStringLiteral("Todas las historias");
// The diary's own look-ups leave out the patients who cancelled their data, for everyone but the
// administrator.
const QString kDiaryPatientFilter = QStringLiteral("(lopdno is null or lopdno<>'S')");
// Period of the waiting-time repaint, in milliseconds (30 s); the repaint does not read the data
// set again.
constexpr int kWaitingRefreshMs = 30000;

} // namespace

// The store is created in the initializer list, before build runs, because build reads its
// practitioner list and hands its data set to the model.
VisitDiaryTab::VisitDiaryTab(Tdm& dm, ClinicalUser user, int doubleClickSetting, DiaryHost host,
                             QWidget* parent)
    : QWidget(parent), dm_(dm), user_(std::move(user)), doubleClickSetting_(doubleClickSetting),
      host_(std::move(host)), store_(std::make_unique<VisitDiary>(dm)) {
    setObjectName(QStringLiteral("TsDiario"));
    // stale_ starts true, so the diary is first read by entered, not here.
    build();
}

VisitDiaryTab::~VisitDiaryTab() = default;

void VisitDiaryTab::build() {
    practitioner_ = new TpvComboBox(this);
    practitioner_->setObjectName(QStringLiteral("CbDiarioMedico"));
    practitioner_->LoadInt(QStringLiteral("TODOS"), 0);
    for (const auto& [id, name] : store_->practitioners())
        practitioner_->LoadInt(name, id);
    // This runs before the change handler is connected, so selecting the first entry here triggers
    // no reload.
    practitioner_->setCurrentIndex(0);
    connect(practitioner_, &QComboBox::currentIndexChanged, this, [this] {
        // Set by setOptions and setPractitioner while they fill the filters, so their changes do
        // not each trigger a reload.
        if (filling_)
            return;
        showYo();
        reload();
    });
    all_ = namedButton(this, "BbDiarioTodos", QStringLiteral("Todos"));
    me_ = namedButton(this, "BbDiarioYo", QStringLiteral("Yo"));
    connect(all_, &QPushButton::clicked, this, &VisitDiaryTab::Todos);
    connect(me_, &QPushButton::clicked, this, &VisitDiaryTab::Yo);

    historia_ = new QLineEdit(this);
    historia_->setObjectName(QStringLiteral("EdDiarioHistoria"));
    wholeNumberField(historia_);
    historia_->installEventFilter(this);
    connect(historia_, &QLineEdit::editingFinished, this, [this] {
        // editingFinished also fires when focus leaves without an edit; only modified text filters
        // again.
        if (historia_->isModified())
            historyLeft();
    });
    historySearch_ = new QToolButton(this);
    historySearch_->setObjectName(QStringLiteral("BtDiarioBuscarHistoria"));
    historySearch_->setText(QStringLiteral("..."));
    connect(historySearch_, &QToolButton::clicked, this, &VisitDiaryTab::showPatientSearchMenu);
    QPushButton* allHistories = namedButton(this, "BbDiarioTodas", QStringLiteral("Todas"));
    connect(allHistories, &QPushButton::clicked, this, [this] {
        // Clearing the field makes historyLeft read history 0, which resets the label to all
        // histories and reloads.
        historia_->clear();
        historyLeft();
    });
    patientName_ = new QLabel(kAllHistories, this);
    patientName_->setObjectName(QStringLiteral("LbDiarioPaciente"));

    onlyToday_ = new QCheckBox(QStringLiteral("Mostrar únicamente las visitas de hoy"), this);
    onlyToday_->setObjectName(QStringLiteral("CbSoloHoy"));
    byTime_ = new QCheckBox(QStringLiteral("Ordenar por la hora de la visita"), this);
    byTime_->setObjectName(QStringLiteral("CbOrdenarHora"));
    for (QCheckBox* option : {onlyToday_, byTime_})
        connect(option, &QCheckBox::toggled, this, [this] {
            if (!filling_)
                reload();
        });

    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("DbgDiario"));
    // The model reads the store's data set in place, so whatever reload loads into it is what the
    // grid shows.
    model_ = new VisitDiaryModel(&store_->IbqDiario(), this);
    grid_->setModel(model_);
    browseRows(grid_);
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid_, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { openRow(index.row(), index.column()); });
    connect(grid_, &QTableView::customContextMenuRequested, this, &VisitDiaryTab::showContextMenu);

    QPushButton* seen = namedButton(this, "BbVisto", QStringLiteral("Visto"));
    QPushButton* pending = namedButton(this, "BbPendiente", QStringLiteral("Pendiente"));
    QPushButton* findVisit = namedButton(this, "BbBuscarVisita", QStringLiteral("Buscar una visita"));
    QPushButton* findAppointment = namedButton(this, "BbBuscarCita", QStringLiteral("Buscar cita en agenda"));
    QPushButton* refresh = namedButton(this, "BbActualizarDiario", QStringLiteral("Actualizar diario"));
    connect(seen, &QPushButton::clicked, this, &VisitDiaryTab::Visto);
    connect(pending, &QPushButton::clicked, this, &VisitDiaryTab::Pendiente);
    connect(findVisit, &QPushButton::clicked, this, &VisitDiaryTab::BuscarVisita);
    connect(findAppointment, &QPushButton::clicked, this, &VisitDiaryTab::BuscarCitaEnAgenda);
    connect(refresh, &QPushButton::clicked, this, &VisitDiaryTab::reload);

    auto* filters = new QGridLayout;
    filters->addWidget(new QLabel(QStringLiteral("Médico"), this), 0, 0);
    filters->addWidget(practitioner_, 0, 1);
    filters->addWidget(all_, 0, 2);
    filters->addWidget(me_, 0, 3);
    filters->addWidget(onlyToday_, 0, 5);
    filters->addWidget(new QLabel(QStringLiteral("Historia"), this), 1, 0);
    auto* history = new QHBoxLayout;
    history->addWidget(historia_);
    history->addWidget(historySearch_);
    filters->addLayout(history, 1, 1);
    filters->addWidget(allHistories, 1, 2);
    filters->addWidget(patientName_, 1, 3, 1, 2);
    filters->addWidget(byTime_, 1, 5);
    filters->setColumnStretch(4, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(grid_, 1);
    layout->addLayout(buttonRow({refresh}, {seen, pending, findVisit, findAppointment}));

    // Enter in the history filter takes the number; it presses no button of the tab.
    enterStaysInTheField(this);
    grid_->setWordWrap(false);

    waitingClock_ = new QTimer(this);
    waitingClock_->setInterval(kWaitingRefreshMs);
    // The timer is wired straight to the model, so it repaints even while the tab is hidden, and
    // it never touches the data set.
    connect(waitingClock_, &QTimer::timeout, model_, &VisitDiaryModel::refreshWaitingTimes);
    waitingClock_->start();
    showYo();
}

void VisitDiaryTab::setOptions(bool onlyToday, bool byTime) {
    // The checkboxes are set with filling_ on, so their toggled handlers skip reload; the caller
    // reloads when it is ready.
    filling_ = true;
    onlyToday_->setChecked(onlyToday);
    byTime_->setChecked(byTime);
    filling_ = false;
}

bool VisitDiaryTab::onlyToday() const {
    return onlyToday_->isChecked();
}

bool VisitDiaryTab::byTime() const {
    return byTime_->isChecked();
}

void VisitDiaryTab::setPractitioner(int id) {
    filling_ = true;
    if (!practitioner_->SetKeyInt(id))
        practitioner_->setCurrentIndex(0);
    filling_ = false;
    showYo();
}

void VisitDiaryTab::showYo() {
    // "Yo" is shown only to a doctor, and only while the combo is not already on that doctor's id.
    me_->setVisible(user_.isDoctor && practitioner_->GetKeyInt() != user_.id);
}

void VisitDiaryTab::reload() {
    // An empty or non-numeric history field becomes 0 here, the same value historyLeft treats as
    // all histories.
    store_->load({onlyToday_->isChecked(), practitioner_->GetKeyInt(), historia_->text().trimmed().toInt(),
                  byTime_->isChecked()});
    // Clears the flag set by markStale, so the next entered does not read the diary again.
    stale_ = false;
    if (model_->rowCount() > 0)
        grid_->setCurrentIndex(model_->index(0, 1));
}

void VisitDiaryTab::entered() {
    if (stale_)
        reload();
}

int VisitDiaryTab::currentVisit() const {
    const int row = grid_->currentIndex().row();
    const fb::DataSet& diary = store_->IbqDiario();
    // Returns 0 for no row; mark and BuscarCitaEnAgenda stop when they get it.
    if (row < 0 || row >= diary.recordCount())
        return 0;
    return diary.record(row).asInt("ID");
}

bool VisitDiaryTab::currentRowCancelled() const {
    const int row = grid_->currentIndex().row();
    const fb::DataSet& diary = store_->IbqDiario();
    return row >= 0 && row < diary.recordCount() &&
           diary.record(row).asString("LOPDNO").trimmed() == QLatin1String("S");
}

bool VisitDiaryTab::selectVisit(int visit) {
    fb::DataSet& diary = store_->IbqDiario();
    // A closed data set finds nothing. locate moves the data set's current record, and its
    // currentRow then gives the grid row.
    if (!diary.isOpen() || !diary.locate(QStringLiteral("ID"), visit))
        return false;
    grid_->setCurrentIndex(model_->index(diary.currentRow(), 1));
    grid_->scrollTo(grid_->currentIndex());
    return true;
}

void VisitDiaryTab::Visto() {
    mark(true);
}

void VisitDiaryTab::Pendiente() {
    mark(false);
}

void VisitDiaryTab::mark(bool seen) {
    const int visit = currentVisit();
    if (visit == 0)
        return;
    // The VISTO value as loaded is passed to setSeen together with the new state.
    const QVariant shown = store_->IbqDiario().record(grid_->currentIndex().row()).value("VISTO");
    // Nothing is written when the row already holds the wanted mark, for example marking seen a
    // row whose VISTO is "S". A null VISTO always goes on to the write.
    if (!shown.isNull() && shown.toString().trimmed() == (seen ? QLatin1String("S") : QLatin1String("N")))
        return;
    try {
        store_->setSeen(visit, shown, seen);
    } catch (const std::exception& e) {
        // A failed write is reported, but the diary is still reloaded and the visit selected
        // again, so the grid shows what the database holds.
        reportWriteProblem(e);
    }
    reload();
    // reload makes the first row current, so the marked visit is selected again if the filters
    // still include it.
    selectVisit(visit);
}

void VisitDiaryTab::BuscarVisita() {
    // With nothing loaded there is nothing to find, so no prompt is shown.
    if (store_->IbqDiario().isEmpty())
        return;
    const std::optional<QString> typed = ui().inputText(
        QStringLiteral("Buscar visita"), QStringLiteral("Introduzca el nº de la visita"), QString());
    // Cancelling the prompt or typing only blanks does nothing, with no message.
    if (!typed || typed->trimmed().isEmpty())
        return;
    const std::optional<int> visit = typedVisitNumber(*typed);
    if (!visit) {
        ui().info(*typed + QStringLiteral(" no es un nº de visita válido."));
        return;
    }
    // Only the loaded rows are searched, hence the message's hint about the filters.
    if (!selectVisit(*visit))
        ui().info(QStringLiteral("No se ha encontrado la visita nº %1").arg(*visit) + blankLine() +
                  QStringLiteral("Compruebe que no sea debido a los filtros."));
}

bool VisitDiaryTab::refusedForCancelledPatient() {
    // Administrators pass, and so do rows whose LOPDNO is not "S".
    if (user_.administrator() || !currentRowCancelled())
        return false;
    ui().info(QStringLiteral("Opción no disponible para pacientes que han cancelado sus datos."),
              QStringLiteral("LOPD"));
    return true;
}

void VisitDiaryTab::BuscarCitaEnAgenda() {
    // The row is taken before the checks; a non-zero currentVisit guarantees that it lies within
    // the data set.
    const int row = grid_->currentIndex().row();
    if (currentVisit() == 0 || refusedForCancelledPatient())
        return;
    const fb::RecordView r = store_->IbqDiario().record(row);
    if (host_.openAgenda)
        host_.openAgenda(r.asInt("MEDICO"), r.asInt("HISTORIA"), r.asString("CALCMEDICO"),
                         r.asString("CALCAPPNOM"));
}

void VisitDiaryTab::openRow(int row, int column) {
    const fb::DataSet& diary = store_->IbqDiario();
    if (row < 0 || row >= diary.recordCount())
        return;
    // The double-clicked cell becomes current first, so the refusal check looks at that row.
    grid_->setCurrentIndex(model_->index(row, column));
    if (refusedForCancelledPatient())
        return;
    // The tab depends on the kind of cell, the user's double-click setting and the tabs the host
    // reports visible. When no tab results, a message is shown instead.
    const DiaryTarget target =
        diaryDoubleClickTarget(model_->cellOf(column), doubleClickSetting_, host_.tabVisible);
    if (!target.tab) {
        ui().info(noDiaryTabMessage(target.refused));
        return;
    }
    host_.openVisit(diary.record(row).asInt("ID"), *target.tab);
}

void VisitDiaryTab::Todos() {
    if (practitioner_->GetKeyInt() == 0)
        return;
    practitioner_->setCurrentIndex(0); // reloads
}

void VisitDiaryTab::Yo() {
    // As in setPractitioner, a successful SetKeyInt changes the combo and its handler reloads. An
    // id missing from the list changes nothing.
    if (!practitioner_->SetKeyInt(user_.id))
        return;
    showYo();
}

void VisitDiaryTab::historyLeft() {
    // Cleared first, so the next editingFinished does not run this again for the same text.
    historia_->setModified(false);
    const int historia = historia_->text().trimmed().toInt();
    // Empty, non-numeric or "0" text all give 0: the field is cleared, all histories are shown and
    // the diary is reloaded.
    if (historia == 0) {
        historia_->clear();
        patientName_->setText(kAllHistories);
        reload();
        return;
    }
    const std::optional<DiaryPatient> patient = store_->patient(historia);
    if (!patient) {
        ui().info(QStringLiteral("La historia nº %1 no existe").arg(historia));
        // An unknown history keeps the previous label and grid, and the typed number stays in the
        // field.
        return;
    }
    if (patient->cancelled && !user_.administrator()) {
        // Anyone but an administrator sees the placeholder name, and the host is not told of this
        // patient.
        patientName_->setText(kCancelledPatientName);
    } else {
        patientName_->setText(patient->appnom);
        if (host_.patientShown)
            host_.patientShown(historia);
    }
    reload();
}

void VisitDiaryTab::chooseHistory(int historia) {
    // Runs the same path as leaving the field, including the checks for unknown and cancelled
    // patients.
    historia_->setText(QString::number(historia));
    historyLeft();
}

void VisitDiaryTab::searchPatient(PatientSearchBy how) {
    // Anyone but an administrator searches without the patients whose lopdno is 'S'. A result of 0
    // or less means nothing was chosen.
    const int historia =
        pv::searchPatient(dm_, how, user_.administrator() ? QString() : kDiaryPatientFilter, this);
    if (historia > 0)
        chooseHistory(historia);
}

void VisitDiaryTab::showPatientSearchMenu() {
    QMenu menu(this);
    menu.addAction(QStringLiteral("Buscar por apellidos  F1"), this,
                   [this] { searchPatient(PatientSearchBy::Surnames); });
    menu.addAction(QStringLiteral("Buscar por fecha de nacimiento  F2"), this,
                   [this] { searchPatient(PatientSearchBy::BirthDate); });
    menu.addAction(QStringLiteral("Buscar por DNI  F3"), this,
                   [this] { searchPatient(PatientSearchBy::Dni); });
    // The recent patients follow the three searches after a separator; each label comes from
    // recentText when the host gives it, otherwise the bare number.
    const QList<int> recent = host_.recentPatients ? host_.recentPatients() : QList<int>();
    if (!recent.isEmpty())
        menu.addSeparator();
    for (int historia : recent)
        menu.addAction(host_.recentText ? host_.recentText(historia) : QString::number(historia), this,
                       [this, historia] { chooseHistory(historia); });
    // Opens modally, just below the "..." button.
    menu.exec(historySearch_->mapToGlobal(QPoint(0, historySearch_->height())));
}

void VisitDiaryTab::showContextMenu(const QPoint& at) {
    QMenu menu(this);
    menu.addAction(QStringLiteral("Visto"), this, &VisitDiaryTab::Visto);
    menu.addAction(QStringLiteral("Pendiente"), this, &VisitDiaryTab::Pendiente);
    menu.addSeparator();
    menu.addAction(QStringLiteral("Buscar una visita"), this, &VisitDiaryTab::BuscarVisita);
    menu.addAction(QStringLiteral("Buscar cita en agenda"), this, &VisitDiaryTab::BuscarCitaEnAgenda);
    menu.addSeparator();
    menu.addAction(QStringLiteral("Actualizar diario"), this, &VisitDiaryTab::reload);
    menu.exec(grid_->viewport()->mapToGlobal(at));
}

bool VisitDiaryTab::eventFilter(QObject* watched, QEvent* event) {
    // Only F1 to F3 pressed in the history field are consumed, matching the menu labels; every
    // other key and object goes on to QWidget.
    if (watched == historia_ && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_F1:
            searchPatient(PatientSearchBy::Surnames);
            return true;
        case Qt::Key_F2:
            searchPatient(PatientSearchBy::BirthDate);
            return true;
        case Qt::Key_F3:
            searchPatient(PatientSearchBy::Dni);
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace pv

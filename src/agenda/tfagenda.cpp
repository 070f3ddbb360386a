/*
 * Drives the agenda screen: a month calendar, a day list of appointment lines, an optional
 * advanced-search panel, observation tabs and status labels, all fed by an AgendaBook that holds
 * the selected agenda, month and day. Most actions follow one pattern: call book_, turning
 * fb::Error into a message, then call showMonthData to redraw the calendar and showDayList to push
 * the day into the DayListModel and place the cursor. start picks the first agenda. A one-minute
 * timer and window activation call refresh, which rereads the day while keeping the cursor on its
 * appointment and the list's scroll position. RefrescaAgenda lets other windows report a change
 * between two agenda/date pairs so the shown day and the daily counts follow.
 */
#include "agenda/tfagenda.h"

#include "agenda/agendasearchpanel.h"
#include "agenda/bookprint.h"
#include "agenda/daylistmodel.h"
#include "agenda/tfagmantagendas.h"
#include "agenda/tffestivos.h"
#include "agenda/tfrcalendario.h"
#include "common/tpvformutils.h"
#include "config/runstate.h"
#include "platform/fb/dataset.h"
#include "platform/fb/error.h"
#include "platform/ini/inifile.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/uiservice.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace pv {

namespace {

// Section holding the NumVisitas and BusAvanzada choices, read in the constructor and written by
// saveSettings.
const QString kIniSection = QStringLiteral("Agenda");
// How often the shown day is read again for other workstations' bookings.
constexpr int kRefreshMs = 60 * 1000;

// Every toolbar button is built non-auto-default, so Enter never presses one when the widget sits
// inside a dialog.
QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

// The small calendar beside the date when the day shown is today.
QPixmap calendarMark() {
    // A 20×20 transparent pixmap: a rounded white page, a red band along its top and a 2×3 block
    // of dots below.
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(1.5, 3.5, 17, 15), 2, 2);
    p.fillRect(QRectF(2, 4, 16, 4), QColor(0xd0, 0x30, 0x30));
    p.setBrush(QColor(0x40, 0x40, 0x40));
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col)
            p.drawRect(QRectF(4.5 + col * 4.5, 10 + row * 4, 2, 2));
    return pixmap;
}

} // namespace

// When no CopyPaste buffer is passed the widget uses ownBuffer_, so copy and paste work in a lone
// agenda; a shared buffer lets several agendas pass appointments between them.
TfAgenda::TfAgenda(Tdm& dm, const BookContext& context, CopyPaste* buffer, QWidget* parent)
    : QWidget(parent), dm_(dm), context_(context),
      book_(std::make_unique<AgendaBook>(dm, context.webAgendaUrl)), model_(std::make_unique<DayListModel>()),
      buffer_(buffer ? buffer : &ownBuffer_), appointments_(std::make_unique<AppointmentStore>(dm)) {
    setObjectName(QStringLiteral("TfAgenda"));
    setWindowTitle(QStringLiteral("Agenda"));

    agendas_ = new QComboBox(this);
    agendas_->setObjectName(QStringLiteral("CbAgendas"));
    agendas_->setPlaceholderText(QStringLiteral("Seleccione agenda"));
    agendas_->setMinimumWidth(220);
    // activated fires only on user choices, so the index changes made under signal blockers in
    // fillAgendaList and selectAgenda never re-enter agendaChosen.
    connect(agendas_, &QComboBox::activated, this, &TfAgenda::agendaChosen);
    today_ = button(this, "BbHoy", QStringLiteral("Hoy"));
    connect(today_, &QPushButton::clicked, this, &TfAgenda::Hoy);
    QPushButton* nextFree = button(this, "BbProximoHueco", QStringLiteral("Próximo Hueco"));
    nextFree->setToolTip(QStringLiteral("Ctrl+P"));
    connect(nextFree, &QPushButton::clicked, this, &TfAgenda::ProximoHueco);
    searchToggle_ = button(this, "BbBusquedaAvanzada", QStringLiteral("Busqueda avanzada"));
    searchToggle_->setCheckable(true);
    QPushButton* print = button(this, "BbImprimir", QStringLiteral("Imprimir"));
    auto* printMenu = new QMenu(print);
    printMenu->addAction(QStringLiteral("Imprimir Cita"), this, &TfAgenda::ImprimirCita);
    printMenu->addAction(QStringLiteral("Imprimir Dia"), this, &TfAgenda::ImprimirDia);
    print->setMenu(printMenu);
    QPushButton* find = button(this, "BbBuscar", QStringLiteral("Buscar"));
    find->setToolTip(QStringLiteral("Ctrl+B"));
    connect(find, &QPushButton::clicked, this, &TfAgenda::searchRequested);
    QPushButton* setup = button(this, "BbConfiguracion", QStringLiteral("Configuración"));
    connect(setup, &QPushButton::clicked, this, &TfAgenda::Configuracion);
    QPushButton* holidays = button(this, "BbFestivos", QStringLiteral("Festivos"));
    connect(holidays, &QPushButton::clicked, this, &TfAgenda::Festivos);
    QPushButton* templates = button(this, "BbPlantillas", QStringLiteral("Plantillas"));
    auto* templatesMenu = new QMenu(templates);
    templatesMenu->addAction(QStringLiteral("Plantilla Citas"), this, &TfAgenda::PlantillaCitas);
    templatesMenu->addAction(QStringLiteral("Plantillas SMS"), this, &TfAgenda::PlantillasSms);
    templates->setMenu(templatesMenu);
    QPushButton* send = button(this, "BbEnviar", QStringLiteral("Enviar"));
    auto* sendMenu = new QMenu(send);
    sendMenu->setObjectName(QStringLiteral("MnEnviar"));
    sendMenu->addAction(QStringLiteral("Enviar SMS"), this, &TfAgenda::EnviarSms);
    send->setMenu(sendMenu);

    calendar_ = new TfrCalendario(this);
    calendar_->setMinimumSize(300, 250);
    // Moving the calendar to another month first loads that month into the book, then redraws the
    // calendar from it.
    connect(calendar_, &TfrCalendario::monthChanged, this, [this](int year, int month) {
        book_->showMonth(year, month);
        showMonthData();
    });
    connect(calendar_, &TfrCalendario::dayClicked, this, [this](const QDate& date) { dayClicked(date); });
    showCounts_ = new QCheckBox(QStringLiteral("Mostrar el nº de visitas diarias"), this);
    showCounts_->setObjectName(QStringLiteral("CbNumVisitas"));
    connect(showCounts_, &QCheckBox::toggled, this, &TfAgenda::showMonthData);

    search_ = new AgendaSearchPanel(this);
    // The panel's visibility follows the toggle. The panel's own close request unchecks the
    // toggle, which hides it through this same connection.
    connect(searchToggle_, &QPushButton::toggled, search_, &QWidget::setVisible);
    connect(search_, &AgendaSearchPanel::searchRequested, this, &TfAgenda::BusquedaAvanzada);
    connect(search_, &AgendaSearchPanel::closeRequested, this, [this] { searchToggle_->setChecked(false); });

    observations_ = new QTabWidget(this);
    agendaObs_ = new QPlainTextEdit(observations_);
    agendaObs_->setObjectName(QStringLiteral("MemoObsMedico"));
    agendaObs_->setReadOnly(true);
    lineObs_ = new QPlainTextEdit(observations_);
    lineObs_->setObjectName(QStringLiteral("MemoObsCita"));
    lineObs_->setReadOnly(true);
    observations_->addTab(agendaObs_, QStringLiteral("Observaciones Médico"));
    observations_->addTab(lineObs_, QStringLiteral("Observaciones Cita"));
    observations_->setMaximumHeight(130);

    dateCaption_ = new QLabel(this);
    dateCaption_->setObjectName(QStringLiteral("LbFecha"));
    QFont big = dateCaption_->font();
    big.setPointSizeF(big.pointSizeF() * 1.3);
    big.setBold(true);
    dateCaption_->setFont(big);
    dateCaption_->setAutoFillBackground(true);
    dateCaption_->setMargin(4);
    todayMark_ = new QLabel(this);
    todayMark_->setObjectName(QStringLiteral("LbHoy"));
    todayMark_->setPixmap(calendarMark());
    todayMark_->setToolTip(QStringLiteral("Hoy"));
    webMark_ = new QLabel(this);
    webMark_->setObjectName(QStringLiteral("LbWagenda"));
    webMark_->setTextFormat(Qt::RichText);
    webMark_->setOpenExternalLinks(true);
    QFont small = webMark_->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    webMark_->setFont(small);
    displaced_ =
        new QLabel(QStringLiteral("Hay citas cuya hora no coincide con el horario actual.") + lineBreak() +
                       QStringLiteral("Esto puede ser debido a citas fuera de horario o a un cambio en "
                                      "los horarios."),
                   this);
    displaced_->setObjectName(QStringLiteral("LbDescolocadas"));
    displaced_->setStyleSheet(QStringLiteral("QLabel { color: #a00000; }"));
    displaced_->hide();
    pasteMark_ = new QLabel(QStringLiteral("📋 Pegar"), this);
    pasteMark_->setObjectName(QStringLiteral("LbPegar"));
    pasteMark_->setText(QStringLiteral("Cita para pegar"));
    pasteMark_->setStyleSheet(
        QStringLiteral("QLabel { background: #fff3c0; border: 1px solid #c0a000; padding: 2px 6px; }"));
    pasteMark_->hide();
    visitMark_ = new QLabel(QStringLiteral("Tiene los datos de un paciente de la pantalla de visitas"), this);
    visitMark_->setObjectName(QStringLiteral("LbReservar"));
    visitMark_->setStyleSheet(
        QStringLiteral("QLabel { background: #dff0d8; border: 1px solid #5a9a4a; padding: 2px 6px; }"));
    visitMark_->hide();

    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("DbgApuntes"));
    // The view only borrows the model; model_ owns it, which is why the destructor detaches it.
    grid_->setModel(model_.get());
    grid_->setItemDelegate(new DayListDelegate(grid_));
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();
    grid_->verticalHeader()->setDefaultSectionSize(22);
    grid_->horizontalHeader()->setSectionResizeMode(DayListModel::Paciente, QHeaderView::Stretch);
    // Every column from Obs to the last gets 36 px, which relies on Obs being followed only by the
    // small icon columns in DayListModel's order.
    for (int c = DayListModel::Obs; c < DayListModel::ColumnCount; ++c)
        grid_->setColumnWidth(c, 36);
    grid_->setColumnWidth(DayListModel::Hora, 56);
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid_, &QTableView::customContextMenuRequested, this, &TfAgenda::gridMenu);
    connect(grid_, &QTableView::clicked, this, &TfAgenda::showLineObservations);
    connect(grid_, &QTableView::doubleClicked, this, &TfAgenda::abrirLinea);
    // Grid events also pass through this widget's eventFilter.
    grid_->installEventFilter(this);

    auto* ctrlP = new QShortcut(QKeySequence(QStringLiteral("Ctrl+P")), this);
    // Limited to focus inside this agenda, so each open agenda answers Ctrl+P only for itself.
    ctrlP->setContext(Qt::WidgetWithChildrenShortcut);
    connect(ctrlP, &QShortcut::activated, this, &TfAgenda::ProximoHueco);
    auto* ctrlB = new QShortcut(QKeySequence(QStringLiteral("Ctrl+B")), this);
    ctrlB->setContext(Qt::WidgetWithChildrenShortcut);
    connect(ctrlB, &QShortcut::activated, this, &TfAgenda::searchRequested);
    // Enter on a line opens it, as a double click does.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* enter = new QShortcut(QKeySequence(key), grid_);
        enter->setContext(Qt::WidgetShortcut);
        // Bound to the grid alone, so Enter in other fields keeps its usual meaning.
        connect(enter, &QShortcut::activated, this, &TfAgenda::abrirLinea);
    }

    auto* toolbar = new QHBoxLayout;
    toolbar->addWidget(agendas_);
    for (QPushButton* b : {today_, nextFree, searchToggle_, find, print, send, setup, holidays, templates})
        toolbar->addWidget(b);
    toolbar->addStretch(1);
    auto* left = new QVBoxLayout;
    left->addWidget(calendar_);
    left->addWidget(showCounts_);
    left->addWidget(search_);
    left->addWidget(observations_);
    auto* right = new QVBoxLayout;
    auto* marks = new QHBoxLayout;
    marks->addWidget(todayMark_);
    marks->addWidget(dateCaption_, 1);
    marks->addWidget(webMark_);
    right->addLayout(marks);
    right->addWidget(displaced_);
    right->addWidget(pasteMark_);
    right->addWidget(visitMark_);
    right->addWidget(grid_, 1);
    auto* body = new QHBoxLayout;
    body->addLayout(left);
    body->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(toolbar);
    layout->addLayout(body, 1);

    const IniFile ini(context_.iniPath);
    // Both choices default to off when the settings file lacks them.
    showCounts_->setChecked(ini.readBool(kIniSection, QStringLiteral("NumVisitas"), false));
    const bool advanced = ini.readBool(kIniSection, QStringLiteral("BusAvanzada"), false);
    searchToggle_->setChecked(advanced);
    // Set directly because setChecked(false) on an unchecked toggle emits nothing, which would
    // leave the panel at its default visibility.
    search_->setVisible(advanced);

    refreshTimer_ = new QTimer(this);
    refreshTimer_->setObjectName(QStringLiteral("TmRefresco"));
    refreshTimer_->setInterval(kRefreshMs);
    connect(refreshTimer_, &QTimer::timeout, this, &TfAgenda::refresh);
    // The timer runs from construction on; refresh does nothing while no agenda is selected.
    refreshTimer_->start();
}

TfAgenda::~TfAgenda() {
    // model_ is destroyed with the members, before the QWidget base deletes the child grid, so the
    // view must stop referring to it first.
    grid_->setModel(nullptr);
}

void TfAgenda::saveSettings() {
    // The grid's columns are kept for each user.
    TpvFormUtils layouts;
    // The user number suffixes the saved column layout, matching what start loads.
    layouts.Suffix = QString::number(context_.user);
    layouts.SaveGridColumns(this, grid_, 1);
    IniFile ini(context_.iniPath);
    // Only the two ini writes are guarded; the grid columns were already saved.
    try {
        ini.writeBool(kIniSection, QStringLiteral("NumVisitas"), showCounts_->isChecked());
        ini.writeBool(kIniSection, QStringLiteral("BusAvanzada"), searchToggle_->isChecked());
    } catch (const IniError&) {
        // The choices are a convenience: a settings file that cannot be written keeps the old ones.
    }
}

void TfAgenda::fillAgendaList() {
    book_->loadAgendas(context_.user);
    // Blocked so clearing and refilling the combo emits nothing. Index -1 shows the placeholder
    // until selectAgenda sets the real entry.
    const QSignalBlocker blocker(agendas_);
    agendas_->clear();
    for (const AgendaEntry& a : book_->agendaList())
        agendas_->addItem(a.name, a.id);
    agendas_->setCurrentIndex(-1);
}

void TfAgenda::start() {
    TpvFormUtils layouts;
    layouts.Suffix = QString::number(context_.user);
    // Column layout is loaded with the same per-user suffix saveSettings writes.
    layouts.LoadGridColumns(this, grid_, 1);
    fillAgendaList();
    const std::vector<AgendaEntry>& list = book_->agendaList();
    if (list.empty()) {
        ui().warning(
            context_.user == -1
                ? QStringLiteral("No tiene ninguna agenda creada.") + blankLine() +
                      QStringLiteral("Puede crear agendas de las siguientes maneras :") + blankLine() +
                      QStringLiteral("- crear médicos con agenda en Maestros -> Usuarios") + lineBreak() +
                      QStringLiteral("- crear agendas no asociadas a un médico en Maestros -> Agendas")
                : QStringLiteral("No tiene acceso a ninguna agenda. Consulte con el administrador."));
        // With no agenda the calendar still shows today, so the screen is not left blank.
        calendar_->today();
        return;
    }
    if (fromVisit_ && fromVisit_->idAgenda != 0) {
        // Opened from the visit screen: the practitioner's agenda, on a free slot.
        const bool visible = std::any_of(
            list.begin(), list.end(), [this](const AgendaEntry& a) { return a.id == fromVisit_->idAgenda; });
        if (!visible) {
            ui().info(QStringLiteral("No tiene acceso a la agenda de ") + fromVisit_->nomMedico +
                      QStringLiteral(" o este médico no tiene agenda."));
            calendar_->today();
            return;
        }
        selectAgenda(fromVisit_->idAgenda);
        showVisitMark();
        const int line = currentLine();
        // When the cursor is not on a free line, for example because the day starts with booked
        // appointments, it jumps to the next free slot.
        if (line < 0 || !book_->day().lines[static_cast<std::size_t>(line)].isFree())
            ProximoHueco();
        return;
    }
    // An agenda whose id equals the user number counts as the doctor's own.
    const bool own =
        context_.userIsDoctor &&
        std::any_of(list.begin(), list.end(), [this](const AgendaEntry& a) { return a.id == context_.user; });
    // Order of preference: the doctor's own agenda, then the only agenda listed, else none
    // selected with the calendar on today.
    if (own)
        selectAgenda(context_.user);
    else if (list.size() == 1)
        selectAgenda(list.front().id);
    else
        calendar_->today();
}

// Returns false when the book refuses the agenda or reading fails; in both cases the screen keeps
// what it showed.
bool TfAgenda::selectAgenda(int id, const QDate& date) {
    try {
        if (!book_->selectAgenda(id, date))
            return false;
    } catch (const fb::Error& e) {
        ui().error(e.userText());
        return false;
    }
    {
        // Blocked so syncing the combo does not run agendaChosen and select the agenda a second
        // time.
        const QSignalBlocker blocker(agendas_);
        agendas_->setCurrentIndex(agendas_->findData(id));
    }
    // With consultation days defined, the same button jumps to the next consultation instead of
    // today.
    today_->setText(book_->hasConsultationDay() ? QStringLiteral("Próxima consulta") : QStringLiteral("Hoy"));
    search_->setDurations(book_->durations());
    // Not synchronised, the mark leads to the help page about the web agenda.
    webMark_->setText(
        book_->swMedicoWagenda()
            ? QStringLiteral("Esta agenda se sincroniza con su agenda web.")
            : QStringLiteral("<a href=\"%1\">Esta agenda no se sincroniza con Agenda Web.<br>Para más "
                             "información haga clic sobre este icono.</a>")
                  .arg(context_.webAgendaHelp.toString(QUrl::FullyEncoded).toHtmlEscaped()));
    agendaObs_->setPlainText(book_->agendaObservations());
    observations_->setCurrentWidget(agendaObs_);
    showMonthData();
    // A newly selected agenda opens with the cursor on its first line.
    showDayList(0);
    // Warned at most once per agenda id for the life of this widget, however often it is
    // reselected.
    if (!book_->hasConsultationDay() && !warnedNoConsultation_.contains(id)) {
        warnedNoConsultation_.insert(id);
        ui().warning(QStringLiteral("El médico ") + book_->agendaName() +
                     QStringLiteral(" no tiene definido ningún día de consulta.") + blankLine() +
                     QStringLiteral("Para introducir su horario, vaya a la opción \"Configuración\""));
    }
    Q_EMIT captionChanged(book_->agendaName());
    return true;
}

void TfAgenda::agendaChosen(int index) {
    // -1, with nothing chosen, is ignored.
    if (index >= 0)
        selectAgenda(agendas_->itemData(index).toInt());
}

void TfAgenda::showMonthData() {
    calendar_->setMonth(
        bookMonthView(book_->month(), book_->shownDay(), clock().now().date(), showCounts_->isChecked()));
}

// cursor is clamped to the list: 30 on a 12-line day lands on 11, and -1 lands on 0. An empty day
// places no cursor.
void TfAgenda::showDayList(int cursor) {
    model_->setDay(book_->day());
    const QDate day = book_->shownDay();
    const bool isToday = day == clock().now().date();
    dateCaption_->setText(longDate(day));
    todayMark_->setVisible(isToday);
    QPalette p = dateCaption_->palette();
    // Today's date caption gets a cyan background; any other day gets white.
    p.setColor(QPalette::Window, isToday ? QColor(Qt::cyan) : QColor(Qt::white));
    dateCaption_->setPalette(p);
    displaced_->setVisible(book_->day().displaced);
    // showLineObservations below reads the cursor set here, so this order matters.
    if (model_->rowCount() > 0)
        setCurrentLine(std::clamp(cursor, 0, model_->rowCount() - 1));
    showLineObservations();
}

int TfAgenda::currentLine() const {
    // -1 when the grid has no current cell.
    return grid_->currentIndex().isValid() ? grid_->currentIndex().row() : -1;
}

void TfAgenda::setCurrentLine(int line) {
    grid_->setCurrentIndex(model_->index(line, DayListModel::Hora));
    // The current index and the row selection are both set, so keyboard moves and the highlight
    // start from the same line.
    grid_->selectRow(line);
}

void TfAgenda::showLineObservations() {
    const int line = currentLine();
    // The row index is used directly on day().lines because the model was filled from the same day
    // in showDayList.
    lineObs_->setPlainText(line >= 0 ? book_->day().lines[static_cast<std::size_t>(line)].obs : QString());
    // The tab switches only when the appointment has non-blank observations; otherwise the
    // doctor's notes stay in front.
    if (line >= 0 && !lineObs_->toPlainText().trimmed().isEmpty())
        observations_->setCurrentWidget(lineObs_);
}

void TfAgenda::showDay(const QDate& date) {
    try {
        // On a failed read the previous day stays displayed and nothing is redrawn.
        book_->CargaApuntes(date);
    } catch (const fb::Error& e) {
        ui().error(e.userText());
        return;
    }
    showMonthData();
    showDayList(0);
}

void TfAgenda::ClicDesdeBuscador(int agenda, int apunte, const QDate& fecha) {
    // The agenda is selected at the hit's date. If the appointment id is not among that day's
    // lines, the cursor stays on the first line set by showDayList.
    if (!selectAgenda(agenda, fecha))
        return;
    const std::vector<DayLine>& lines = book_->day().lines;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i)
        if (lines[static_cast<std::size_t>(i)].id == apunte) {
            setCurrentLine(i);
            showLineObservations();
            return;
        }
}

void TfAgenda::dayClicked(const QDate& date) {
    // Any day click brings the doctor's observations to the front, even an invalid date that loads
    // nothing.
    observations_->setCurrentWidget(agendaObs_);
    if (date.isValid())
        showDay(date);
}

void TfAgenda::Hoy() {
    // With an agenda selected, goes to the book's first consultation date; otherwise to today.
    showDay(book_->agenda() != 0 ? book_->FechaPrimeraConsulta() : clock().now().date());
}

void TfAgenda::ProximoHueco() {
    if (book_->agenda() == 0) {
        ui().info(QStringLiteral("Seleccione una agenda."));
        return;
    }
    std::optional<int> line;
    try {
        BusyIndicator busy;
        // The search starts from the cursor line. It returns the line to show in whatever day the
        // book moved to, or nothing when no slot exists.
        line = book_->ProximoHueco(currentLine());
    } catch (const fb::Error& e) {
        ui().error(e.userText());
        return;
    }
    if (!line) {
        ui().warning(QStringLiteral("Este médico no tiene ninguna cita disponible.") + blankLine() +
                     QStringLiteral("Para introducir su horario, vaya a la opción Agendas"));
        return;
    }
    showMonthData();
    showDayList(*line);
}

void TfAgenda::BusquedaAvanzada(bool next) {
    if (book_->agenda() == 0) {
        ui().info(QStringLiteral("Seleccione una agenda."));
        return;
    }
    if (!search_->anyDay()) {
        ui().info(QStringLiteral("Seleccione por lo menos un dia de la semana."));
        return;
    }
    std::optional<int> line;
    try {
        BusyIndicator busy;
        // With next set, the search continues past the cursor line; without it, a new search
        // starts from the criteria.
        line = book_->busquedaAvanzada(search_->criteria(), next, currentLine());
    } catch (const fb::Error& e) {
        ui().error(e.userText());
        return;
    }
    if (!line) {
        if (next)
            ui().info(QStringLiteral("No hay más citas disponibles."));
        else
            ui().warning(QStringLiteral("No hay ninguna cita disponible con estos datos."));
        // The panel is told whether the last search found something.
        search_->setFound(false);
        return;
    }
    search_->setFound(true);
    showMonthData();
    showDayList(*line);
}

void TfAgenda::Configuracion() {
    // The agenda and day are noted before the dialog, because fillAgendaList afterwards resets the
    // combo.
    const int shown = book_->agenda();
    const QDate day = book_->shownDay();
    bool saved = false;
    {
        TfagMantagendas window(book_->agendaStore(),
                               AgendaSetupRights{context_.user, context_.userName,
                                                 context_.rightsUsers || context_.user == -1,
                                                 context_.rightsSchedules || context_.user == -1},
                               this);
        window.exec();
        // The dialog is scoped so it is destroyed before the book is read again.
        saved = window.swRecargar();
    }
    if (!saved)
        return;
    fillAgendaList();
    // The agenda shown is no longer the user's: its tab closes.
    if (shown != 0 && !selectAgenda(shown, day))
        Q_EMIT closeRequested();
}

void TfAgenda::Festivos() {
    {
        TfFestivos window(book_->agendaStore(), this);
        window.exec();
    }
    // Reselecting reloads the agenda at the same day, so holiday changes show at once.
    if (book_->agenda() != 0)
        selectAgenda(book_->agenda(), book_->shownDay());
}

void TfAgenda::refresh() {
    if (book_->agenda() == 0)
        return;
    // The cursor follows its appointment, or its time when the line was free.
    const int line = currentLine();
    // Free lines are matched by their time, because only appointments have an id above 0. A booked
    // 10:30 line follows its id even if it moved to 11:00; a free 10:30 line stays at 10:30.
    int id = 0;
    QString hora;
    if (line >= 0) {
        id = book_->day().lines[static_cast<std::size_t>(line)].id;
        hora = book_->day().lines[static_cast<std::size_t>(line)].hora;
    }
    // The list stays scrolled where the user left it.
    const int scrolled = grid_->verticalScrollBar()->value();
    try {
        book_->refresh();
    } catch (const fb::Error&) {
        return; // a refresh that cannot read keeps the list shown; the next one tries again
    }
    // If neither the id nor the time is found, the cursor keeps its old row number, which
    // showDayList then clamps.
    int cursor = line;
    const std::vector<DayLine>& lines = book_->day().lines;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i)
        if ((id > 0 && lines[static_cast<std::size_t>(i)].id == id) ||
            (id <= 0 && lines[static_cast<std::size_t>(i)].hora == hora)) {
            cursor = i;
            break;
        }
    showMonthData();
    showDayList(cursor);
    // Restored after showDayList, whose cursor placement may have scrolled the list.
    grid_->verticalScrollBar()->setValue(scrolled);
}

void TfAgenda::RefrescaAgenda(int agendaAnt, int agendaNew, const QDate& fechaNueva,
                              const QDate& fechaAnterior) {
    const int shown = book_->agenda();
    // Only a change that touches the agenda on screen matters here.
    if (shown == 0 || (shown != agendaAnt && shown != agendaNew))
        return;
    // The day list is reread only when the shown day is the old or the new date.
    if (book_->shownDay() == fechaAnterior || book_->shownDay() == fechaNueva)
        refresh();
    // Daily counts are updated for both dates, and only once when the appointment stayed on the
    // same day.
    book_->ActualizaNumVisitas(fechaAnterior);
    if (fechaNueva != fechaAnterior)
        book_->ActualizaNumVisitas(fechaNueva);
    // The calendar is redrawn even when the day list was not reread, so the new counts show.
    showMonthData();
}

bool TfAgenda::event(QEvent* event) {
    // Back to the front: what other workstations booked meanwhile shows.
    if (event->type() == QEvent::WindowActivate)
        refresh();
    // The event is still passed on so activation keeps its normal handling.
    return QWidget::event(event);
}

} // namespace pv

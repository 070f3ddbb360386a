// The "Visita" tab of the visit screen: the visit's header and its patient's data, the patient's
// visits, the security panel and the commands that act on the visit's patient.
#include "clinical/tfvisitas.h"

#include "clinical/tfbuscador.h"
#include "clinical/visitdiarytab.h"
#include "clinical/visitinvoicelist.h"
#include "clinical/visitreporttab.h"
#include "common/defaulttemplates.h"
#include "common/dialogparts.h"
#include "common/fieldbinder.h"
#include "common/labels.h"
#include "common/tpvcombobox.h"
#include "common/tpvedfecha.h"
#include "common/tpveditnum.h"
#include "common/tpvformutils.h"
#include "config/runstate.h"
#include "config/tpvconfig.h"
#include "db/datamod.h"
#include "db/labeltables.h"
#include "log/logactions.h"
#include "log/tpvlog.h"
#include "messaging/smsnumber.h"
#include "messaging/tfsmsuno.h"
#include "messaging/tfsmsver.h"
#include "patients/customfields.h"
#include "patients/patientphoto.h"
#include "patients/tfintrocp.h"
#include "platform/fb/dataset.h"
#include "platform/report/reportdata.h"
#include "platform/runtime/uiservice.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace pv {

namespace {

// One row of the patient text table: the widget's object name, the IbdPac column it is bound to,
// the caption shown beside it, and the flag handed to FieldBinder::bindText as its third argument.
struct PatientText {
    const char* name;
    const char* column;
    const char* caption;
    bool upper;
};
// Name fields first: they are enabled apart from the rest.
const PatientText kNames[] = {
    {"EdNombre", "NOMBRE", "Nombre", true},
    {"EdApp1", "APP1", "1º Apellido", true},
    {"EdApp2", "APP2", "2º Apellido", true},
};
// The loop in buildHeaderFields lays these out two grid columns per entry (caption, then edit),
// three entries to a row. The nine entries fill exactly three rows, so the province combo that
// follows lands at column 0 of a fresh row. The second address line has an empty caption, and
// EMAIL gets a mail button where its caption would be.
const PatientText kPatientTexts[] = {
    {"EdDni", "DNI", "DNI", true},
    {"EdProfesion", "PROFESION", "Profesión", true},
    {"EdDireccion", "DIRECCION", "Dirección", false},
    {"EdDireccion2", "DIRECCION2", "", false},
    {"EdCp", "CP", "CP", false},
    {"EdPoblacion", "POBLACION", "Población", false},
    {"EdTelefono", "TELEFONO", "Teléfono", false},
    {"EdMovil", "MOVIL", "Móvil", false},
    {"EdEmail", "EMAIL", "Email", false},
};

// Background of the current visit's row in the patient's visit grid; other odd rows get a light
// grey instead.
const QColor kSkyBlue(0xA6, 0xCA, 0xF0);

// A drop-down that says when its list opens and closes.
class PractitionerList : public TpvComboBox {
public:
    using TpvComboBox::TpvComboBox;
    // Either callback may be left empty; both overrides check before calling.
    std::function<void()> opening, closed;

    // Calls opening before the base opens the list, so the callback can refill the items and they
    // are shown already replaced.
    void showPopup() override {
        if (opening)
            opening();
        TpvComboBox::showPopup();
    }
    // Calls closed only after the base has closed the list, so the callback can reload items the
    // open list was showing.
    void hidePopup() override {
        TpvComboBox::hidePopup();
        if (closed)
            closed();
    }
};

// Captions are read as UTF-8 because several hold accented characters, such as "Nº Visita" or
// "Población".
QLabel* caption(const char* text, QWidget* parent) {
    return new QLabel(QString::fromUtf8(text), parent);
}

// Index 0 is always a blank item meaning "no value". The value lists given to bindChoice below
// also start with an empty string, so combo index i matches value i.
QComboBox* choiceList(QWidget* parent, const char* name, const QStringList& items) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->addItem(QString());
    box->addItems(items);
    return box;
}

} // namespace

// Builds the whole dialog: one tab page per VisitTab, the navigation and command buttons, the
// status bar, and the outer layout. Pages that were not built are still added, so every tab keeps
// its index.
void TfVisitas::build() {
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("PcVisitas"));
    // The tabs in the order of the rights text; those whose work arrives later keep their place.
    const char* titles[kVisitTabCount] = {"Diario de visitas", "Visita",      "Informe",
                                          "Diagnósticos",      "Servicios",   "Observaciones",
                                          "Documentos",        "Formularios", "Historia Clínica"};
    // The loop index is used as the VisitTab value, the position in titles and the QTabWidget
    // index, so all three must stay in the same order. The diary's tabVisible callback casts
    // VisitTab to a tab index the same way.
    for (int tab = 0; tab < kVisitTabCount; ++tab) {
        QWidget* page = nullptr;
        switch (static_cast<VisitTab>(tab)) {
        case VisitTab::Diario:
            page = buildDiaryTab();
            break;
        case VisitTab::Visita:
            page = buildVisitTab();
            break;
        case VisitTab::Observaciones:
            page = buildNotesTab();
            break;
        case VisitTab::Servicios:
            page = buildServicesTab();
            break;
        case VisitTab::Informe:
            // The report tab is stored in report_ and used as the page in one step. Its dialogs
            // run through this dialog's runDialog, and its search request shows and raises the
            // shared patient finder.
            page = report_ = new VisitReportTab(dm_, context_.user, reportSettings());
            report_->setDialogRunner([this](QDialog& d) { return runDialog(d); });
            report_->setSearchOpener([this] {
                buscador().show();
                buscador().raise();
            });
            break;
        // Tabs with no builder get a bare QWidget, which has no layout, so the check below
        // disables them.
        default:
            page = new QWidget;
            break;
        }
        tabs_->addTab(page, QString::fromUtf8(titles[tab]));
        // A tab is enabled only when its page has a layout; the placeholder pages have none and
        // stay disabled.
        const bool built = page->layout() != nullptr;
        tabs_->setTabEnabled(tab, built);
    }
    // Connected only after all tabs are added. Adding the first tab already emits currentChanged,
    // and tabChanged would then call updateButtons before save_ and the other buttons exist.
    connect(tabs_, &QTabWidget::currentChanged, this, &TfVisitas::tabChanged);

    newVisit_ = namedButton(this, "BbNuevaVisita", QStringLiteral("Nueva visita"));
    save_ = namedButton(this, "BbGuardar", QStringLiteral("Guardar"));
    delete_ = namedButton(this, "BbBorrar", QStringLiteral("Borrar"));
    QPushButton* quit = namedButton(this, "BbSalir", QStringLiteral("Salir"));
    // Navigation table: each button's object name, its caption and the member it runs when
    // clicked.
    struct Move {
        const char* name;
        const char* caption;
        void (TfVisitas::*command)();
    };
    const Move moves[] = {
        {"BbAnterior", "Anterior", &TfVisitas::Anterior},
        {"BbSiguiente", "Siguiente", &TfVisitas::Siguiente},
        {"BbUltima", "Ultima", &TfVisitas::Ultima},
        {"BbPacAnterior", "<", &TfVisitas::PacienteAnterior},
        {"BbPacSiguiente", ">", &TfVisitas::PacienteSiguiente},
        {"BbPacUltima", ">>", &TfVisitas::PacienteUltima},
    };
    // moves_ keeps the table's order; buttonRow below relies on that, taking moves_[0] to
    // moves_[5] in sequence.
    for (const Move& m : moves) {
        QPushButton* button = namedButton(this, m.name, QString::fromUtf8(m.caption));
        connect(button, &QPushButton::clicked, this, m.command);
        moves_.push_back(button);
    }
    connect(newVisit_, &QPushButton::clicked, this, &TfVisitas::NuevaVisita);
    connect(save_, &QPushButton::clicked, this, &TfVisitas::Guardar);
    connect(delete_, &QPushButton::clicked, this, &TfVisitas::Borrar);
    // Salir closes the dialog through reject.
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);

    status_ = new QStatusBar(this);
    // Each status panel is added with stretch 1. showStatus fills panels 0 to 4 with visit,
    // historia, patient name, practitioner and insurer.
    for (QLabel*& panel : statusPanels_) {
        panel = new QLabel(status_);
        status_->addWidget(panel, 1);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_, 1);
    // Navigation, save, delete and quit form the first group; Nueva visita sits alone in the
    // second.
    layout->addLayout(
        buttonRow({moves_[0], moves_[1], moves_[2], moves_[3], moves_[4], moves_[5], save_, delete_, quit},
                  {newVisit_}));
    layout->addWidget(status_);
    resize(1100, 720);
    // diary_ already exists here because buildDiaryTab ran inside the tab loop above. The three
    // grids are passed so their layout is remembered together with the window.
    rememberWindowState(this, 1, {patientVisits_, invoices_, diary_->grid()});
}

// Both binders must exist before buildHeaderFields, which binds widgets to them. One follows the
// visit dataset IbdVisitas, the other the patient dataset IbdPac.
QWidget* TfVisitas::buildVisitTab() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    visitFields_ = std::make_unique<FieldBinder>(&store_->IbdVisitas());
    patientFields_ = std::make_unique<FieldBinder>(&store_->IbdPac());
    buildHeaderFields(grid);
    return page;
}

// Widgets are placed top-down with a running row counter that each line advances with row++.
// Finally the photo and visit list column is placed in column 6, spanning every row built so far.
void TfVisitas::buildHeaderFields(QGridLayout* grid) {
    QWidget* page = grid->parentWidget();
    int row = 0;
    visitNumber_ = new QLineEdit(page);
    visitNumber_->setObjectName(QStringLiteral("EdVisita"));
    // The visit number is never typed; showVisit sets it read-only again each time a visit is
    // shown.
    visitNumber_->setReadOnly(true);
    wholeNumberField(visitNumber_);
    connect(visitNumber_, &QLineEdit::editingFinished, this, &TfVisitas::visitNumberLeft);
    visitDate_ = new TpvDBEdFecha(page);
    visitDate_->setObjectName(QStringLiteral("EdFecha"));
    visitDate_->bind(&store_->IbdVisitas(), QStringLiteral("FECHA"));
    visitTime_ = new QTimeEdit(page);
    visitTime_->setObjectName(QStringLiteral("EdHora"));
    visitTime_->setDisplayFormat(QStringLiteral("HH:mm"));
    // Programmatic setTime calls happen while showing_ is true, and those are ignored here. The
    // handler also does nothing when no visit is shown and none is being entered. Otherwise the
    // time goes to the store and the visit dataset is put in edit state if it was browsing.
    connect(visitTime_, &QTimeEdit::timeChanged, this, [this](const QTime& time) {
        if (showing_ || (!enteringVisit() && store_->visitId() == 0))
            return;
        store_->setVisitTime(time);
        if (store_->IbdVisitas().state() == fb::DataSetState::Browse)
            store_->IbdVisitas().edit();
    });
    grid->addWidget(caption("Nº Visita", page), row, 0);
    grid->addWidget(visitNumber_, row, 1);
    grid->addWidget(caption("Fecha", page), row, 2);
    grid->addWidget(visitDate_, row, 3);
    grid->addWidget(caption("Hora", page), row, 4);
    // The post-increment moves to the next grid row only after the row's last widget has been
    // placed.
    grid->addWidget(visitTime_, row++, 5);

    historia_ = new QLineEdit(page);
    historia_->setObjectName(QStringLiteral("EdHistoria"));
    wholeNumberField(historia_);
    // The filter lets F1 to F4 pressed in this field start the patient searches handled in
    // eventFilter.
    historia_->installEventFilter(this);
    // Programmatic text set by showVisitFields is not marked modified, so only a user edit or the
    // empty-field case reaches historiaLeft.
    connect(historia_, &QLineEdit::editingFinished, this, [this] {
        // Left empty while the visit has no patient yet: a new patient, as 0 would be.
        const bool noPatientYet = historia_->text().trimmed().isEmpty() && enteringVisit() &&
                                  !store_->enteringPatient() && store_->historia() <= 0;
        if (!showing_ && (historia_->isModified() || noPatientYet))
            historiaLeft();
    });
    searchButton_ = new QToolButton(page);
    searchButton_->setObjectName(QStringLiteral("BtBuscarHistoria"));
    searchButton_->setText(QStringLiteral("..."));
    connect(searchButton_, &QToolButton::clicked, this, &TfVisitas::showPatientSearchMenu);
    // The derived pointer is kept here only to set its callbacks; the rest of the class uses the
    // TpvComboBox pointer practitioner_.
    auto* practitioners = new PractitionerList(page);
    practitioner_ = practitioners;
    practitioner_->setObjectName(QStringLiteral("CbMedico"));
    // The full list, inactive practitioners included, is loaded first so an older visit's
    // practitioner can be selected and shown.
    fillPractitioners(false);
    visitFields_->bindLookup(practitioner_, QStringLiteral("MEDICO"));
    // Only active practitioners are offered; an inactive one of an older visit still shows by name.
    practitioners->opening = [this] {
        // When entering a new visit the list is already active-only, because showVisit calls
        // fillPractitioners with enteringVisit(). With no visit shown there is nothing to check.
        if (enteringVisit() || store_->visitId() == 0)
            return;
        const int current = practitioner_->GetKeyInt();
        bool active = false;
        // Linear scan of the active list for the visit's current practitioner id.
        for (const auto& [id, name] : store_->practitioners(true))
            active = active || id == current;
        // Id 0 means the visit has no practitioner, so there is nothing to warn about.
        if (!active && current != 0)
            ui().info(QStringLiteral("El médico de esta visita ya no está en activo.") + blankLine() +
                      QStringLiteral("Si quiere modificar el médico seleccione uno del desplegable,") +
                      lineBreak() + QStringLiteral("de lo contrario, pulse Esc"));
        // Refills with active practitioners only. If the current one is not among them,
        // fillPractitioners leaves no item selected.
        fillPractitioners(true);
    };
    // After an existing visit's list closes, the full list is restored, so an inactive
    // practitioner that was not changed shows again by name.
    practitioners->closed = [this] {
        if (!enteringVisit())
            fillPractitioners(false);
    };
    grid->addWidget(caption("Historia", page), row, 0);
    auto* historiaRow = new QHBoxLayout;
    historiaRow->addWidget(historia_);
    historiaRow->addWidget(searchButton_);
    grid->addLayout(historiaRow, row, 1);
    grid->addWidget(caption("Médico", page), row, 2);
    grid->addWidget(practitioner_, row++, 3, 1, 3);

    // nameFields_ ends up ordered first name, first surname, second surname; the grid below and
    // the focus calls use that order.
    for (const PatientText& f : kNames) {
        auto* edit = new QLineEdit(page);
        edit->setObjectName(QLatin1String(f.name));
        patientFields_->bindText(edit, QLatin1String(f.column), f.upper);
        nameFields_.push_back(edit);
    }
    grid->addWidget(caption("Nombre", page), row, 0);
    grid->addWidget(nameFields_[0], row, 1);
    grid->addWidget(caption("1º Apellido", page), row, 2);
    grid->addWidget(nameFields_[1], row, 3);
    grid->addWidget(caption("2º Apellido", page), row, 4);
    grid->addWidget(nameFields_[2], row++, 5);
    // Unlocks the three name fields of an existing patient; see EditarDatosHistoria.
    editHistory_ = namedButton(page, "BbEditarHistoria", QStringLiteral("Editar datos de la historia"));
    connect(editHistory_, &QPushButton::clicked, this, &TfVisitas::EditarDatosHistoria);
    grid->addWidget(editHistory_, row++, 1, 1, 2);

    birth_ = new TpvDBEdFecha(page);
    birth_->setObjectName(QStringLiteral("EdFnaci"));
    birth_->bind(&store_->IbdPac(), QStringLiteral("FNACI"));
    // Queued, so the status panels and age-at-visit label are recalculated only after this
    // editing-finished handling has returned to the event loop.
    connect(birth_, &QLineEdit::editingFinished, this, &TfVisitas::showStatus, Qt::QueuedConnection);
    // Some blood-group items keep a trailing space ("A ", "O "); the bound values below carry the
    // same spaces so they match exactly.
    QComboBox* sex = choiceList(page, "CbSexo", {QStringLiteral("H"), QStringLiteral("M")});
    QComboBox* group =
        choiceList(page, "CbGs1",
                   {QStringLiteral("A "), QStringLiteral("B "), QStringLiteral("AB"), QStringLiteral("O ")});
    QComboBox* rh = choiceList(page, "CbGs2", {QStringLiteral("+"), QStringLiteral("-")});
    // The value list is in the same order as the combo's items, blank first, so selecting item i
    // stores value i.
    patientFields_->bindChoice(sex, QStringLiteral("SEXO"),
                               {QString(), QStringLiteral("H"), QStringLiteral("M")});
    patientFields_->bindChoice(
        group, QStringLiteral("GS1"),
        {QString(), QStringLiteral("A "), QStringLiteral("B "), QStringLiteral("AB"), QStringLiteral("O ")});
    patientFields_->bindChoice(rh, QStringLiteral("GS2"),
                               {QString(), QStringLiteral("+"), QStringLiteral("-")});
    // Clicking this label shows a note that the age is the one at the visit date; see eventFilter.
    ageAtVisit_ = new QLabel(page);
    ageAtVisit_->setObjectName(QStringLiteral("LbEdadV"));
    ageAtVisit_->installEventFilter(this);
    grid->addWidget(caption("F.Nacimiento", page), row, 0);
    grid->addWidget(birth_, row, 1);
    auto* lists = new QHBoxLayout;
    // Each pair is a caption and its combo, placed side by side with the age label stretched after
    // them.
    for (auto [text, box] : {std::pair{"Sexo", sex}, std::pair{"Gr.", group}, std::pair{"Rh", rh}}) {
        lists->addWidget(caption(text, page));
        lists->addWidget(box);
    }
    lists->addWidget(ageAtVisit_, 1);
    grid->addLayout(lists, row++, 2, 1, 4);
    // Every widget in lockable_ is enabled or disabled together by showLocks when the no-modify
    // lock changes; more widgets are appended below.
    lockable_ = {visitDate_, visitTime_, practitioner_, historia_, searchButton_, birth_, sex, group, rh};

    int column = 0;
    for (const PatientText& f : kPatientTexts) {
        auto* edit = new QLineEdit(page);
        edit->setObjectName(QLatin1String(f.name));
        patientFields_->bindText(edit, QLatin1String(f.column), f.upper);
        lockable_.push_back(edit);
        // The bound column name is compared, not the object name; the email field gets a link
        // button in its caption's place.
        if (QByteArrayLiteral("EMAIL") == f.column) {
            QPushButton* mail = emailLink(page, edit);
            grid->addWidget(mail, row, column);
        } else {
            grid->addWidget(caption(f.caption, page), row, column);
        }
        grid->addWidget(edit, row, column + 1);
        column += 2;
        // After three entries (six grid columns) the layout wraps to the next row.
        if (column == 6) {
            column = 0;
            ++row;
        }
    }
    // The province combo is editable: the list only suggests names, and the typed text is what is
    // bound to PROVINCIA, capped at 30 characters.
    province_ = new QComboBox(page);
    province_->setObjectName(QStringLiteral("CbProvincia"));
    province_->setEditable(true);
    province_->addItems(store_->provinces());
    patientFields_->bindEditableText(province_, QStringLiteral("PROVINCIA"));
    // lineEdit() is non-null only because setEditable(true) was called above.
    province_->lineEdit()->setMaxLength(30);
    lockable_.push_back(province_);
    grid->addWidget(caption("Provincia", page), row, column);
    grid->addWidget(province_, row++, column + 1);

    // Each insurer is loaded with its id as the key, which showInsurer later selects by.
    insurer_ = new TpvComboBox(page);
    insurer_->setObjectName(QStringLiteral("CbSeguro"));
    for (const auto& [id, name] : store_->insurers())
        insurer_->LoadInt(name, id);
    // activated fires only on user choice, never on programmatic selection. The new insurer goes
    // to the store, its rates are reloaded because they depend on the insurer, and the fields are
    // shown again.
    connect(insurer_, &QComboBox::activated, this, [this] {
        store_->setInsurer(insurer_->GetKeyInt());
        fillRates();
        showVisitFields();
    });
    rate_ = new QComboBox(page);
    rate_->setObjectName(QStringLiteral("CbBaremo"));
    rateLabel_ = caption("Baremo", page);
    // The item data is the rate id, 0 for PREDETERMINADO; the dataset is put in edit state before
    // TARIFA is written.
    connect(rate_, &QComboBox::activated, this, [this] {
        fb::DataSet& visit = store_->IbdVisitas();
        if (visit.state() == fb::DataSetState::Browse)
            visit.edit();
        visit.setValue(QStringLiteral("TARIFA"), rate_->currentData().toInt());
        showStatus();
    });
    auto* policy = new QLineEdit(page);
    policy->setObjectName(QStringLiteral("EdPoliza"));
    visitFields_->bindText(policy, QStringLiteral("POLIZA"));
    grid->addWidget(caption("Seguro", page), row, 0);
    grid->addWidget(insurer_, row, 1);
    grid->addWidget(rateLabel_, row, 2);
    grid->addWidget(rate_, row, 3);
    grid->addWidget(caption("Póliza", page), row, 4);
    grid->addWidget(policy, row++, 5);
    auto* reason = new QLineEdit(page);
    reason->setObjectName(QStringLiteral("EdMotivo"));
    visitFields_->bindText(reason, QStringLiteral("MOTIVOC"));
    grid->addWidget(caption("Motivo cons.", page), row, 0);
    grid->addWidget(reason, row++, 1, 1, 5);
    // Insurer, rate, policy and reason also lock under the no-modify setting.
    lockable_.insert(lockable_.end(), {insurer_, rate_, policy, reason});

    consent_ = new QCheckBox(
        QStringLiteral("Ha firmado el consentimiento para recabar sus datos en cumplimiento de la LOPD"),
        page);
    consent_->setObjectName(QStringLiteral("ChkLopd"));
    patientFields_->bindFlag(consent_, QStringLiteral("LOPD"));
    // After ticking consent, focus jumps to Guardar.
    connect(consent_, &QCheckBox::clicked, this, [this] { save_->setFocus(); });
    grid->addWidget(consent_, row++, 0, 1, 6);

    created_ = new QLabel(page);
    created_->setObjectName(QStringLiteral("LbCreada"));
    modified_ = new QLabel(page);
    modified_->setObjectName(QStringLiteral("LbModificada"));
    grid->addWidget(created_, row, 0, 1, 3);
    grid->addWidget(modified_, row++, 3, 1, 3);

    // The security panel stays hidden until showLocks finds at least one lock.
    locksPanel_ = new QGroupBox(page);
    locksPanel_->setObjectName(QStringLiteral("PnSeguridad"));
    locksPanel_->setToolTip(QStringLiteral("Configuración de seguridad"));
    locksText_ = new QLabel(locksPanel_);
    locksText_->setObjectName(QStringLiteral("LbSeguridad"));
    locksText_->setStyleSheet(QStringLiteral("color: red;"));
    (new QVBoxLayout(locksPanel_))->addWidget(locksText_);
    locksPanel_->hide();
    grid->addWidget(locksPanel_, row++, 0, 1, 6);

    auto* commands = new QHBoxLayout;
    struct Command {
        const char* name;
        const char* caption;
        void (TfVisitas::*run)();
    };
    // Command table for the patient actions row: object name, caption and member run on click.
    const Command buttons[] = {
        {"BbEtiVisita", "Etiquetas Visita", &TfVisitas::EtiquetasVisita},
        {"BbEtiPaciente", "Etiquetas Paciente", &TfVisitas::EtiquetasPaciente},
        {"BbCp", "C.P.", &TfVisitas::CamposPersonalizados},
        {"BbEnviarSms", "Enviar SMS", &TfVisitas::EnviarSms},
        {"BbVerSms", "Ver SMS", &TfVisitas::VerSms},
    };
    for (const Command& c : buttons) {
        QPushButton* button = namedButton(page, c.name, QString::fromUtf8(c.caption));
        connect(button, &QPushButton::clicked, this, c.run);
        commands->addWidget(button);
    }
    commands->addStretch();
    grid->addLayout(commands, row++, 0, 1, 6);
    {
        // The store is scoped to this block. C.P. is shown only when patient (HIST) or visit (PAX)
        // custom fields exist, the same test CamposPersonalizados makes.
        CustomFieldStore fields(dm_.mainDatabase());
        const bool any =
            !fields.fields(QStringLiteral("HIST")).empty() || !fields.fields(QStringLiteral("PAX")).empty();
        page->findChild<QPushButton*>(QStringLiteral("BbCp"))->setVisible(any);
    }

    photo_ = new QLabel(page);
    photo_->setObjectName(QStringLiteral("ImgFoto"));
    photo_->setAlignment(Qt::AlignCenter);
    photo_->setMinimumSize(200, 112);
    photo_->setFrameShape(QFrame::Box);
    photo_->setCursor(Qt::PointingHandCursor);
    // A click on the photo opens SeleccionarFoto through eventFilter, but only while the label is
    // enabled; it is in lockable_, so the no-modify lock blocks it.
    photo_->installEventFilter(this);
    lockable_.push_back(photo_);
    onlyMineBox_ = new QCheckBox(QStringLiteral("Mostrar únicamente mis visitas"), page);
    onlyMineBox_->setObjectName(QStringLiteral("ChkSoloMisVisitas"));
    onlyMineBox_->setChecked(onlyMine_);
    // Only doctors can switch between all of the patient's visits and their own.
    onlyMineBox_->setEnabled(context_.user.isDoctor);
    connect(onlyMineBox_, &QCheckBox::clicked, this, &TfVisitas::SoloMisVisitasClick);
    // Five columns: date, years, months, days since the visit, and practitioner. The date item's
    // UserRole holds the visit id.
    patientVisits_ = new QTableWidget(0, 5, page);
    patientVisits_->setObjectName(QStringLiteral("GridVisitasPaciente"));
    patientVisits_->setHorizontalHeaderLabels({QStringLiteral("Fecha"), QStringLiteral("A"),
                                               QStringLiteral("M"), QStringLiteral("D"),
                                               QStringLiteral("Médico")});
    patientVisits_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    patientVisits_->setSelectionBehavior(QAbstractItemView::SelectRows);
    patientVisits_->verticalHeader()->hide();
    patientVisits_->horizontalHeader()->setStretchLastSection(true);
    patientVisits_->setColumnWidth(0, 80);
    // Narrow columns for the three age counters.
    for (int c = 1; c <= 3; ++c)
        patientVisits_->setColumnWidth(c, 36);
    for (int c = 1; c <= 3; ++c)
        patientVisits_->horizontalHeaderItem(c)->setToolTip(
            QStringLiteral("Años, meses y dias transcurridos") + QLatin1Char('\n') +
            QStringLiteral("desde la visita"));
    // Ignored while a visit is being entered. Clicking the current visit does not reload it, and
    // another visit is opened only when postPending() returns true.
    connect(patientVisits_, &QTableWidget::cellClicked, this, [this](int r, int) {
        if (enteringVisit())
            return;
        const int id = patientVisits_->item(r, 0)->data(Qt::UserRole).toInt();
        if (id != store_->visitId() && postPending())
            moveTo(id);
        save_->setFocus();
    });
    auto* side = new QVBoxLayout;
    side->addWidget(photo_);
    side->addWidget(caption("Visitas de este paciente", page));
    side->addWidget(patientVisits_, 1);
    side->addWidget(onlyMineBox_);
    // The side column starts at row 0 and spans every row built so far in column 6, which takes
    // the spare width.
    grid->addLayout(side, 0, 6, row, 1);
    grid->setColumnStretch(6, 1);
    // The row after the last one takes the spare height, keeping the fields packed at the top.
    grid->setRowStretch(row, 1);
}

// Signals are blocked so that clearing and reloading the list emits no change signals. The visit's
// MEDICO is then re-selected; with no current row, or an id not in the list (an inactive one when
// activeOnly is set), nothing is selected.
void TfVisitas::fillPractitioners(bool activeOnly) {
    QSignalBlocker quiet(practitioner_);
    const fb::DataSet& visit = store_->IbdVisitas();
    practitioner_->Zap();
    for (const auto& [id, name] : store_->practitioners(activeOnly))
        practitioner_->LoadInt(name, id);
    if (!visit.isOpen() || visit.currentRow() < 0 || !practitioner_->SetKeyInt(visit.asInt("MEDICO")))
        practitioner_->setCurrentIndex(-1);
}

// The report tab's settings are copied from the visit defaults and the session context when the
// tab is built.
ReportTabSettings TfVisitas::reportSettings() const {
    ReportTabSettings settings;
    settings.defaultTemplate = defaults_.idInforme;
    settings.defaultLayout = defaults_.idImpreso;
    settings.templatesAtCaret = context_.templatesAtCaret;
    settings.style = context_.printoutStyle;
    settings.zipPassword = context_.zipPassword;
    settings.zipFolder = context_.zipFolder;
    settings.copies = context_.reportCopies;
    return settings;
}

// showing_ is set for the duration so the time and historia handlers ignore the values written
// here. It is cleared before showStatus runs.
void TfVisitas::showVisitFields() {
    showing_ = true;
    visitFields_->showRecord();
    patientFields_->showRecord();
    const fb::DataSet& visit = store_->IbdVisitas();
    const bool hasVisit = visit.isOpen() && visit.currentRow() >= 0;
    // A visit with a null ID, such as one not saved yet, shows an empty number.
    visitNumber_->setText(hasVisit && !visit.isNull("ID") ? visit.asString("ID") : QString());
    // An invalid stored time is shown as 00:00.
    visitTime_->setTime(store_->visitTime().isValid() ? store_->visitTime() : QTime(0, 0));
    const int historia = hasVisit ? visit.asInt("HISTORIA") : 0;
    // While a new patient is being entered the field reads "0"; historia 0 or less shows empty.
    historia_->setText(store_->enteringPatient() ? QStringLiteral("0")
                                                 : (historia > 0 ? QString::number(historia) : QString()));
    // Cleared so the editingFinished handler does not take the text set here for a user edit.
    historia_->setModified(false);
    showInsurer();
    showing_ = false;
    showStatus();
}

// Order matters: the rate is normalised first, then the practitioner list is reloaded (active-only
// while entering) before the fields select from it. Panes, locks, name fields and buttons follow.
void TfVisitas::showVisit() {
    showing_ = true;
    visitNumber_->setReadOnly(true);
    // The status bar is refreshed only when normaliseRate reports that it did something.
    if (store_->normaliseRate())
        showStatus();
    showing_ = false;
    fillPractitioners(enteringVisit());
    // Another visit: what was typed in the dates was taken or dropped with the visit it was for.
    visitDate_->showField();
    birth_->showField();
    showVisitFields();
    showPatientPanes();
    showLocks();
    showNameFields();
    updateButtons();
}

void TfVisitas::showPatientPanes() {
    const fb::DataSet& visit = store_->IbdVisitas();
    const bool hasVisit = visit.isOpen() && visit.currentRow() >= 0;
    const QDateTime fecha = hasVisit ? visit.asDateTime("FECHA") : QDateTime();
    // Creation and modification stamps are hidden while entering a visit, which has none yet.
    created_->setVisible(!enteringVisit());
    modified_->setVisible(!enteringVisit());
    created_->setText(hasVisit && !enteringVisit()
                          ? createdText(visit.asDateTime("FECINS"), store_->userName(visit.asInt("USRINS")))
                          : QString());
    modified_->setText(hasVisit && !enteringVisit()
                           ? modifiedText(visit.asDateTime("FECMOD"), store_->userName(visit.asInt("USRMOD")))
                           : QString());
    (void)fecha;
    showPhoto();
    showPatientVisits();
    const QString notes = hasVisit ? visit.asString("OBS") : QString();
    // The Observaciones tab title turns red when the visit has non-blank notes.
    tabs_->tabBar()->setTabTextColor(static_cast<int>(VisitTab::Observaciones),
                                     notes.trimmed().isEmpty() ? QColor() : QColor(Qt::red));
    // Both notes boxes are filled under showing_, so code that checks showing_ ignores this load.
    showing_ = true;
    visitNotes_->setPlainText(notes);
    const fb::DataSet& patient = store_->IbdPac();
    patientNotes_->setPlainText(patient.isOpen() && patient.currentRow() >= 0 ? patient.asString("OBS")
                                                                              : QString());
    showing_ = false;
    // An open Servicios or Informe tab is refreshed at once for the visit now shown.
    if (tabs_->currentIndex() == static_cast<int>(VisitTab::Servicios))
        tabChanged(tabs_->currentIndex());
    if (tabs_->currentIndex() == static_cast<int>(VisitTab::Informe))
        refreshReport();
}

// No insurer is selected when there is no current row or the visit's SEGURO id is not in the list;
// the rates are reloaded either way.
void TfVisitas::showInsurer() {
    const fb::DataSet& visit = store_->IbdVisitas();
    const bool hasVisit = visit.isOpen() && visit.currentRow() >= 0;
    if (!hasVisit || !insurer_->SetKeyInt(visit.asInt("SEGURO")))
        insurer_->setCurrentIndex(-1);
    fillRates();
}

// PREDETERMINADO with data 0 is always item 0. If TARIFA is not found, or there is no visit, item
// 0 is selected. For example, an insurer with no rates leaves one item, so the rate combo and its
// label are hidden.
void TfVisitas::fillRates() {
    const fb::DataSet& visit = store_->IbdVisitas();
    const bool hasVisit = visit.isOpen() && visit.currentRow() >= 0;
    rate_->clear();
    rate_->addItem(QStringLiteral("PREDETERMINADO"), 0);
    if (hasVisit)
        for (const auto& [id, name] : store_->ratesOf(visit.asInt("SEGURO")))
            rate_->addItem(name, id);
    const int found = hasVisit ? rate_->findData(visit.asInt("TARIFA")) : 0;
    rate_->setCurrentIndex(found < 0 ? 0 : found);
    rate_->setVisible(rate_->count() > 1);
    rateLabel_->setVisible(rate_->count() > 1);
}

// Lock labels are shown one per line.
void TfVisitas::showLocks() {
    const VisitLocks locks = store_->locks();
    locksText_->setText(locks.labels().join(QLatin1Char('\n')));
    locksPanel_->setVisible(locks.any());
    // The lockable widgets are toggled only when noModify differs from the cached lockedModify_.
    if (locks.noModify != lockedModify_) {
        lockedModify_ = locks.noModify;
        for (QWidget* w : lockable_)
            w->setEnabled(!lockedModify_);
    }
    // Read-only notes also get the window background, so they look locked.
    visitNotes_->setReadOnly(locks.obsReadOnly);
    visitNotes_->setStyleSheet(locks.obsReadOnly ? QStringLiteral("background: palette(window);")
                                                 : QString());
    visitNotesBox_->setTitle(
        locks.obsReadOnly ? QStringLiteral("Observaciones exclusivas de esta visita (no editable debido a "
                                           "la configuración de seguridad)")
                          : QStringLiteral("Observaciones exclusivas de esta visita"));
}

// Names are editable only while entering a visit for a new patient. Editar datos appears only for
// a saved visit, with the editing right, and without the no-modify lock.
void TfVisitas::showNameFields() {
    const bool editable = enteringVisit() ? store_->enteringPatient() : false;
    for (QLineEdit* e : nameFields_)
        e->setEnabled(editable);
    editHistory_->setVisible(!enteringVisit() && store_->visitId() != 0 && context_.mayEditHistory &&
                             !lockedModify_);
}

// Unlocks all three name fields, hides the button and puts the cursor on the first name.
void TfVisitas::EditarDatosHistoria() {
    for (QLineEdit* e : nameFields_)
        e->setEnabled(true);
    editHistory_->hide();
    nameFields_.front()->setFocus();
}

// Each panel falls back to empty text when its dataset has no current row.
void TfVisitas::showStatus() {
    const fb::DataSet& visit = store_->IbdVisitas();
    const fb::DataSet& patient = store_->IbdPac();
    const bool hasVisit = visit.isOpen() && visit.currentRow() >= 0;
    const bool hasPatient = patient.isOpen() && patient.currentRow() >= 0;
    statusPanels_[0]->setText(hasVisit ? visitPanelText(visit.asInt("ID"), visit.asDateTime("FECHA"))
                                       : QString());
    statusPanels_[1]->setText(hasPatient && !patient.isNull("HISTORIA")
                                  ? QStringLiteral("Historia ") + patient.asString("HISTORIA")
                                  : QString());
    statusPanels_[2]->setText(hasPatient ? patient.asString("APPNOM") : QString());
    // Practitioner and insurer panels stay empty when the id is 0.
    statusPanels_[3]->setText(hasVisit && visit.asInt("MEDICO") != 0 ? store_->userName(visit.asInt("MEDICO"))
                                                                     : QString());
    statusPanels_[4]->setText(hasVisit && visit.asInt("SEGURO") != 0
                                  ? insurerPanelText(store_->insurerName(visit.asInt("SEGURO")),
                                                     visit.asInt("TARIFA"),
                                                     store_->rateName(visit.asInt("TARIFA")))
                                  : QString());
    // The age is computed at the visit's date, not today.
    ageAtVisit_->setText(hasPatient && hasVisit
                             ? ageAtVisitText(patient.asDate("FNACI"), visit.asDateTime("FECHA").date())
                             : QString());
}

// The patient's visit list is reloaded and fully fetched, so recordCount covers every row before
// the grid is rebuilt. The current visit's row is sky blue and other odd rows grey.
void TfVisitas::showPatientVisits() {
    store_->reloadPatientVisits(onlyMine_);
    fb::DataSet& visits = store_->IbqVisitas();
    visits.fetchAll();
    patientVisits_->setRowCount(visits.recordCount());
    const int current = store_->visitId();
    for (int r = 0; r < visits.recordCount(); ++r) {
        const fb::RecordView row = visits.record(r);
        const QStringList cells = {row.asDateTime("FECHA").toString(QStringLiteral("dd/MM/yyyy")),
                                   row.value("CALCANOS").toString(), row.value("CALCMESES").toString(),
                                   row.value("CALCDIAS").toString(), row.value("CALCMEDICO").toString()};
        const bool isCurrent = row.asInt("ID") == current;
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells.at(c));
            if (isCurrent)
                item->setBackground(kSkyBlue);
            else if (r % 2 == 1)
                item->setBackground(QColor(0xF0, 0xF0, 0xF0));
            patientVisits_->setItem(r, c, item);
        }
        // The visit id is stored in the date item for the cellClicked handler.
        patientVisits_->item(r, 0)->setData(Qt::UserRole, row.asInt("ID"));
        // When all visits are listed, those of other practitioners have their practitioner cell in
        // red.
        if (!onlyMine_ && row.asInt("MEDICO") != context_.user.id)
            patientVisits_->item(r, 4)->setForeground(Qt::red);
    }
}

// A missing or unreadable photo leaves the pixmap null, and the label shows "Sin foto". A valid
// one is scaled to the label's size at the time of the call, keeping its aspect ratio.
void TfVisitas::showPhoto() {
    const fb::DataSet& patient = store_->IbdPac();
    QPixmap picture;
    if (patient.isOpen() && patient.currentRow() >= 0 && !patient.isNull("FOTO"))
        picture.loadFromData(patient.asBytes("FOTO"));
    if (picture.isNull()) {
        photo_->setPixmap({});
        photo_->setText(QStringLiteral("Sin foto"));
    } else {
        photo_->setPixmap(picture.scaled(photo_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
}

// Save works on Visita and Observaciones, and delete on Visita and Diario. Navigation is enabled
// on every tab except Diario, Formularios and Historia Clínica.
void TfVisitas::updateButtons() {
    const auto tab = static_cast<VisitTab>(tabs_->currentIndex());
    const bool saves = tab == VisitTab::Visita || tab == VisitTab::Observaciones;
    const bool deletes = tab == VisitTab::Visita || tab == VisitTab::Diario;
    const bool moves = tab == VisitTab::Visita || tab == VisitTab::Observaciones ||
                       tab == VisitTab::Informe || tab == VisitTab::Diagnosticos ||
                       tab == VisitTab::Documentos || tab == VisitTab::Servicios;
    save_->setEnabled(saves);
    delete_->setEnabled(deletes);
    for (QPushButton* b : moves_)
        b->setEnabled(moves);
}

// While a visit is being entered, any other tab is refused by switching back to Visita. Signals
// are blocked during the switch so this handler does not run again.
void TfVisitas::tabChanged(int index) {
    const int visitTab = static_cast<int>(VisitTab::Visita);
    if (enteringVisit() && index != visitTab) {
        QSignalBlocker still(tabs_);
        tabs_->setCurrentIndex(visitTab);
        return;
    }
    updateButtons();
    const auto tab = static_cast<VisitTab>(index);
    if (tab == VisitTab::Observaciones)
        save_->setFocus();
    if (tab == VisitTab::Informe) {
        refreshReport();
        // The report tab is logged only for a saved visit and only when a log instance exists.
        if (store_->visitId() != 0 && TpvLog::exists())
            TpvLog::instance().post(
                context_.user.id, LogInformePestana,
                QStringLiteral("HIST=%1 VISITA=%2").arg(store_->historia()).arg(store_->visitId()));
    }
    if (tab == VisitTab::Servicios)
        showServices(servicesLoadedFor_ != store_->visitId());
    if (tab == VisitTab::Diario)
        diary_->entered();
}

// The recoverable visits are taken from the rows already fetched into IbqVisitas, without
// reloading them. An unsaved visit is passed to the report as id 0 with practitioner 0.
void TfVisitas::refreshReport() {
    const fb::DataSet& visits = store_->IbqVisitas();
    std::vector<RecoverableVisit> earlier;
    for (int r = 0; r < visits.recordCount(); ++r) {
        const fb::RecordView row = visits.record(r);
        earlier.push_back({row.asInt("ID"), row.asDateTime("FECHA"), row.value("CALCMEDICO").toString()});
    }
    report_->setRecoverable(std::move(earlier));
    const bool saved = !enteringVisit() && store_->visitId() != 0;
    report_->showVisit({saved ? store_->visitId() : 0, store_->historia(),
                        saved ? store_->IbdVisitas().asInt("MEDICO") : 0});
}

// Marked modified so the field's editingFinished handler and historiaLeft treat the value as
// chosen.
void TfVisitas::setHistoria(int historia) {
    historia_->setText(QString::number(historia));
    historia_->setModified(true);
}

// Returns true when the patient is accepted, is already current, or a new patient is started.
// Returns false when there is no visit or the historia is refused.
bool TfVisitas::historiaLeft() {
    historia_->setModified(false);
    // Without a visit shown or being entered, the typed number is discarded.
    if (!enteringVisit() && store_->visitId() == 0) {
        historia_->clear();
        return false;
    }
    // Empty or non-numeric text yields 0, which starts a new patient.
    const int historia = historia_->text().trimmed().toInt();
    if (historia == 0) {
        store_->startNewPatient();
        showVisitFields();
        showPatientPanes();
        for (QLineEdit* e : nameFields_)
            e->setEnabled(true);
        editHistory_->hide();
        nameFields_.front()->setFocus();
        return true;
    }
    // The same patient, already chosen and not a new one, needs no reload.
    if (historia == store_->historia() && !store_->enteringPatient())
        return true;
    // Any result other than Found shows its message, reloads the fields and clears the field for
    // another try.
    const PatientCheck check = store_->choosePatient(historia);
    if (check != PatientCheck::Found) {
        switch (check) {
        case PatientCheck::NotFound:
            ui().info(QStringLiteral("La historia nº %1 no existe").arg(historia));
            break;
        case PatientCheck::Inactive:
            ui().info(QStringLiteral("Este paciente está inactivo y por lo tanto no se puede utilizar para "
                                     "introducir nuevas visitas."));
            break;
        // Any other non-Found result gets the LOPD message.
        default:
            ui().info(QStringLiteral("Este paciente ha cancelado su autorización LOPD y no se puede utilizar "
                                     "para introducir nuevas visitas."));
            break;
        }
        showVisitFields();
        showPatientPanes();
        historia_->clear();
        historia_->setFocus();
        return false;
    }
    showVisitFields();
    showPatientPanes();
    for (QLineEdit* e : nameFields_)
        e->setEnabled(false);
    // For an existing patient the names stay locked, and the unlock button is offered only with
    // the right and without the lock.
    editHistory_->setVisible(context_.mayEditHistory && !lockedModify_);
    // The cursor moves on to the consultation reason.
    findChild<QLineEdit*>(QStringLiteral("EdMotivo"))->setFocus();
    return true;
}

// Four searches come first; then, if any, a separator and one entry per recent patient, each
// passing its historia to chooseRecent.
void TfVisitas::showPatientSearchMenu() {
    QMenu menu(this);
    menu.addAction(QStringLiteral("Buscar por apellidos  F1"), this,
                   [this] { buscarPaciente(PatientSearchBy::Surnames); });
    menu.addAction(QStringLiteral("Buscar por fecha de nacimiento  F2"), this,
                   [this] { buscarPaciente(PatientSearchBy::BirthDate); });
    menu.addAction(QStringLiteral("Buscar por DNI  F3"), this,
                   [this] { buscarPaciente(PatientSearchBy::Dni); });
    menu.addAction(QStringLiteral("Buscar en la agenda de hoy  F4"), this, &TfVisitas::buscarEnAgendaDeHoy);
    if (!recent_.isEmpty())
        menu.addSeparator();
    for (int historia : recent_)
        menu.addAction(store_->recentPatientText(historia), this,
                       [this, historia] { chooseRecent(historia); });
    // The menu opens just below the button's bottom-left corner and blocks until closed.
    menu.exec(searchButton_->mapToGlobal(QPoint(0, searchButton_->height())));
}

// Administrators search with no filter; others use the session's active-patient filter. A result
// of 0 or less means nothing was chosen.
void TfVisitas::buscarPaciente(PatientSearchBy how) {
    if (!enteringVisit() && store_->visitId() == 0) {
        ui().info(newVisitHint());
        return;
    }
    const QString filter = context_.user.administrator() ? QString() : context_.activePatientFilter;
    const int historia = searchPatient(dm_, how, filter, this);
    if (historia > 0)
        chooseRecent(historia);
}

// The choice is pushed onto the recent list first. The visit is put in edit state, and then the
// historia goes through the same path as typing it.
void TfVisitas::chooseRecent(int historia) {
    if (!enteringVisit() && store_->visitId() == 0) {
        ui().info(newVisitHint());
        return;
    }
    recent_ = pushRecent(recent_, historia);
    fb::DataSet& visit = store_->IbdVisitas();
    if (visit.state() == fb::DataSetState::Browse)
        visit.edit();
    setHistoria(historia);
    historiaLeft();
}

// Returns true only for a saved visit that is not being entered. Otherwise it shows the first
// message while entering, or the second when no visit is shown.
bool TfVisitas::requireSavedVisit(const QString& whileEntering, const QString& withoutVisit) {
    if (!enteringVisit() && store_->visitId() != 0)
        return true;
    ui().info(enteringVisit() ? whileEntering : withoutVisit);
    return false;
}

void TfVisitas::EtiquetasVisita() {
    if (!requireSavedVisit(QStringLiteral("Para poder imprimir etiquetas, antes debe guardar la visita."),
                           QStringLiteral("Para poder imprimir las etiquetas debe introducir una visita.") +
                               lineBreak() + newVisitHint()))
        return;
    const auto labels = visitLabelTable();
    store_->fillVisitLabel(*labels);
    askAndPrintLabels(kVisitLabelFile, *labels, runState().CopiasEtiVis, runState().ImpEtiVis);
}

void TfVisitas::EtiquetasPaciente() {
    if (!requireSavedVisit(QStringLiteral("Para poder imprimir etiquetas, antes debe guardar la visita."),
                           QStringLiteral("Para poder imprimir las etiquetas debe introducir una visita.") +
                               lineBreak() + newVisitHint()))
        return;
    // The shared patient label table is cleared after printing so its rows do not carry over.
    report::MemoryTable& labels = dm_.CdsEtiPac();
    store_->fillPatientLabel(labels);
    askAndPrintLabels(kPatientLabelFile, labels, runState().CopiasEtiPac, runState().ImpEtiPac);
    labels.clear();
}

// With only one kind of custom field there is no prompt; with both, the user picks, and index 1
// means Visita. Cancelling the choice stops here.
void TfVisitas::CamposPersonalizados() {
    CustomFieldStore fields(dm_.mainDatabase());
    const bool patientFields = !fields.fields(QStringLiteral("HIST")).empty();
    const bool visitFields = !fields.fields(QStringLiteral("PAX")).empty();
    if (!patientFields && !visitFields)
        return;
    bool forVisit = visitFields && !patientFields;
    if (patientFields && visitFields) {
        const auto chosen = ui().choose(QStringLiteral("C.P."), QStringLiteral("Campos personalizados"),
                                        QString(), {QStringLiteral("Paciente"), QStringLiteral("Visita")}, 0);
        if (!chosen)
            return;
        forVisit = *chosen == 1;
    }
    if (!requireSavedVisit(
            QStringLiteral("Debe guardar la visita antes de poder introducir los campos personalizados."),
            QStringLiteral(
                "Para poder introducir los campos personalizados, antes debe introducir una visita.") +
                lineBreak() + newVisitHint()))
        return;
    // Visit fields (PAX) are keyed by the visit id, patient fields (HIST) by the historia.
    const int id = forVisit ? store_->visitId() : store_->historia();
    TfIntrocp window(fields, forVisit ? QStringLiteral("PAX") : QStringLiteral("HIST"), id, this);
    window.setWindowTitle(forVisit ? QStringLiteral("Campos personalizados de la visita nº %1").arg(id)
                                   : QStringLiteral("Campos personalizados de ") +
                                         store_->IbdPac().asString("APPNOM"));
    runDialog(window);
}

// SMS needs a saved visit, a configured account and a mobile number that passes validation; each
// check stops here when it fails.
void TfVisitas::EnviarSms() {
    if (enteringVisit() || store_->visitId() == 0) {
        QApplication::beep();
        ui().info(QStringLiteral("Debe guardar esta visita antes de poder enviar un SMS"),
                  QStringLiteral("Info SMS"));
        return;
    }
    const TpvConfig& config = TpvConfig::instance();
    if (!smsConfigured(config.SmsUsu))
        return;
    const QString number = ValidarMovil(store_->IbdPac().asString("MOVIL"), true);
    if (number.isEmpty())
        return;
    SmsGateway gateway = SmsGateway::configured(config);
    TfSmsUno window(dm_, gateway, config.SmsProveedor,
                    {number, QStringLiteral("VIS"), store_->historia(), store_->visitId(), 0}, this);
    runDialog(window);
}

void TfVisitas::VerSms() {
    if (!requireSavedVisit(
            QStringLiteral("Debe guardar esta visita antes de poder ver los SMS enviados."),
            QStringLiteral("Para poder ver los SMS enviados, antes debe introducir una visita.") +
                lineBreak() + newVisitHint()))
        return;
    const int visit = store_->visitId();
    Tfsmsver list(dm_, SmsFilter{QStringLiteral("VIS"), 0, visit, 0},
                  QStringLiteral("SMS enviados a la visita nº %1").arg(visit), this);
    runDialog(list);
}

// A photo needs a current patient row and a visit shown or being entered.
void TfVisitas::SeleccionarFoto() {
    fb::DataSet& patient = store_->IbdPac();
    const bool hasPatient = patient.isOpen() && patient.currentRow() >= 0;
    if (!hasPatient || (!enteringVisit() && store_->visitId() == 0)) {
        ui().info(QStringLiteral("Para seleccionar una foto debe estar en una visita o creando una."));
        return;
    }
    const QString path = ui().openFileName(QStringLiteral("Seleccione foto"), QString(),
                                           QStringLiteral("Imágenes (*.jpg *.jpeg *.bmp)"));
    if (path.isEmpty())
        return;
    const auto stored = readPatientPhoto(path);
    if (!stored)
        return;
    // The dataset is put in edit state before FOTO is written, and the label is refreshed from the
    // stored value.
    if (patient.state() == fb::DataSetState::Browse)
        patient.edit();
    patient.setValue(QStringLiteral("FOTO"), *stored);
    showPhoto();
}

// F1 to F3 in the historia field map to the by table through key minus Qt::Key_F1, so F2 gives
// index 1, BirthDate. F4 searches today's agenda. Handled keys and clicks are consumed by
// returning true; anything else goes to the base filter.
bool TfVisitas::eventFilter(QObject* watched, QEvent* event) {
    if (watched == historia_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const PatientSearchBy by[] = {PatientSearchBy::Surnames, PatientSearchBy::BirthDate,
                                      PatientSearchBy::Dni};
        if (key >= Qt::Key_F1 && key <= Qt::Key_F3) {
            buscarPaciente(by[key - Qt::Key_F1]);
            return true;
        }
        if (key == Qt::Key_F4) {
            buscarEnAgendaDeHoy();
            return true;
        }
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == ageAtVisit_) {
            ui().info(QStringLiteral("Este dato muestra la edad del paciente en el momento de la visita.") +
                      lineBreak() + QStringLiteral("No la edad actual."));
            return true;
        }
        // The photo label is disabled under the no-modify lock, so clicks then do not open the
        // file picker.
        if (watched == photo_ && photo_->isEnabled()) {
            SeleccionarFoto();
            return true;
        }
    }
    // Notes events are consumed only when notesEvent reports that it handled them.
    if ((watched == visitNotes_ || watched == patientNotes_) &&
        notesEvent(static_cast<QPlainTextEdit*>(watched), event))
        return true;
    return QDialog::eventFilter(watched, event);
}

} // namespace pv

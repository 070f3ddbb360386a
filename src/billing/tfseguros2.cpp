/*
 * Builds the insurer editor as four tabs over the store's seguros data set. Address fields and the
 * payment method are bound through a FieldBinder, while the observations and the agenda days are
 * bound directly; the colour panel writes through the store. The constructor picks the visible
 * tabs from whether the row is new or is the private insurer. Typed text reaches the record only
 * when an edit is left, so flushEdits runs before Guardar and before either colour change. Salir
 * drops unsaved edits through Cancelar.
 */
#include "billing/tfseguros2.h"

#include "billing/contactform.h"
#include "billing/insurerstore.h"
#include "common/dialogparts.h"
#include "common/fieldbinder.h"
#include "common/tpvcombobox.h"
#include "common/tpveditnum.h"
#include "common/tpvformutils.h"
#include "common/tpvrichedit.h"
#include "db/connectionloss.h"
#include "platform/color/wincolor.h"
#include "platform/fb/dataset.h"
#include "platform/fb/error.h"
#include "platform/runtime/uiservice.h"

#include <QColorDialog>
#include <QDesktopServices>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace pv {

namespace {

QLineEdit* fieldEdit(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

} // namespace

TfSeguros2::TfSeguros2(InsurerStore& store, QWidget* parent)
    : MasterEditor(parent), store_(store),
      chooser_([](const QColor& current, QWidget* owner) { return QColorDialog::getColor(current, owner); }) {
    setObjectName(QStringLiteral("TfSeguros2"));
    fb::DataSet& s = store_.seguros();
    const bool isNew = store_.isNew();
    setWindowTitle(isNew ? QStringLiteral("Nuevo seguro")
                         : QStringLiteral("Editar ") + s.asString("NOMBRE").trimmed());
    // The binder has to exist before buildDatos, which binds its fields through it.
    binder_ = new FieldBinder(&s, this);

    datos_ = buildDatos();
    observaciones_ = buildObservaciones();
    // The insurer's documents are listed here once the program has the documents frame.
    documentos_ = new QWidget(this);
    documentos_->setObjectName(QStringLiteral("TsDocumentos"));
    agenda_ = buildAgenda();

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("PageControl"));
    tabs_->addTab(datos_, QStringLiteral("Datos"));
    tabs_->addTab(observaciones_, QStringLiteral("Observaciones"));
    tabs_->addTab(documentos_, QStringLiteral("Documentos"));
    tabs_->addTab(agenda_, QStringLiteral("Agenda"));
    // The documents tab holds an empty widget, so it stays listed but cannot be opened.
    tabs_->setTabEnabled(tabs_->indexOf(documentos_), false);

    auto* save = namedButton(this, "BbGuardar", QStringLiteral("Guardar"));
    auto* quit = namedButton(this, "BbSalir", QStringLiteral("Salir"));
    connect(save, &QPushButton::clicked, this, &TfSeguros2::Guardar);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addLayout(buttonRow({save, quit}));
    resize(600, 460);

    if (isNew) {
        // A new insurer shows only Datos. name_ was set by buildDatos, so the focus call needs
        // that tab built first.
        for (QWidget* tab : {documentos_, observaciones_, agenda_})
            tabs_->setTabVisible(tabs_->indexOf(tab), false);
        tabs_->setCurrentWidget(datos_);
        name_->setFocus();
    } else if (s.asInt("ID") == kPrivateInsurer) {
        // The patient as billed party has no address of its own.
        tabs_->setTabVisible(tabs_->indexOf(datos_), false);
        tabs_->setCurrentWidget(observaciones_);
    } else {
        tabs_->setCurrentWidget(datos_);
    }
    // Repaints on every row change or reset of the data set, so the swatch follows the record
    // shown rather than the last click.
    showColour();
    connect(&s, &fb::DataSet::currentRowChanged, this, &TfSeguros2::showColour);
    connect(&s, &fb::DataSet::resetDone, this, &TfSeguros2::showColour);
    rememberWindowState(this, 1);
}

QWidget* TfSeguros2::buildDatos() {
    auto* tab = new QWidget(this);
    tab->setObjectName(QStringLiteral("TsDatos"));
    const ContactFields contact = bindContactFields(tab, *binder_);
    name_ = contact.nombre;
    email_ = contact.email;
    auto* person = fieldEdit(tab, "EdContacto");
    binder_->bindText(person, QStringLiteral("CONTACTO"));
    paymentMethod_ = new TpvComboBox(tab);
    paymentMethod_->setObjectName(QStringLiteral("CbFormaPago"));
    // Each payment method is loaded as its name with its integer id, and bindLookup maps that id
    // to FORMAP.
    for (const auto& [id, name] : store_.paymentMethods())
        paymentMethod_->LoadInt(name, id);
    binder_->bindLookup(paymentMethod_, QStringLiteral("FORMAP"));

    auto* form = new QFormLayout(tab);
    addContactRows(form, contact, tab);
    form->addRow(QStringLiteral("Contacto"), person);
    form->addRow(QStringLiteral("NIF"), contact.nif);
    form->addRow(QStringLiteral("Forma de pago predeterminada"), paymentMethod_);
    return tab;
}

QWidget* TfSeguros2::buildObservaciones() {
    auto* tab = new QWidget(this);
    tab->setObjectName(QStringLiteral("TsObservaciones"));
    obs_ = new TpvDBRichEdit(tab);
    obs_->setObjectName(QStringLiteral("RichObs"));
    obs_->bind(&store_.seguros(), QStringLiteral("OBS"));
    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(obs_);
    return tab;
}

QWidget* TfSeguros2::buildAgenda() {
    auto* tab = new QWidget(this);
    tab->setObjectName(QStringLiteral("TsAgenda"));
    colour_ = namedButton(tab, "PnColor", QStringLiteral("Clic aqui para cambiar el color."));
    colour_->setMinimumHeight(60);
    colour_->setFlat(true);
    colour_->setAutoFillBackground(true);
    connect(colour_, &QPushButton::clicked, this, &TfSeguros2::CambiarColor);
    auto* reset =
        namedButton(tab, "BbRestablecerColor", QStringLiteral("Restablecer el color predeterminado"));
    connect(reset, &QPushButton::clicked, this, &TfSeguros2::RestablecerColor);
    days_ = new TpvDBEditNum(tab);
    days_->setObjectName(QStringLiteral("EdAgDias"));
    // Whole days only, at most four characters typed.
    days_->setFdecimales(0);
    days_->setMaxLength(4);
    days_->bind(&store_.seguros(), QStringLiteral("AGDIAS"));
    auto* daysText =
        new QLabel(QStringLiteral("Avisarme si introduzco una cita en la agenda que está a menos de "
                                  "X dias de la última visita de este paciente.  Si no quiere "
                                  "ningún aviso deje este valor vacío."),
                   tab);
    daysText->setObjectName(QStringLiteral("LbAgDias"));
    daysText->setWordWrap(true);

    auto* resetRow = new QHBoxLayout;
    resetRow->addWidget(reset);
    resetRow->addStretch();
    auto* daysRow = new QHBoxLayout;
    daysRow->addWidget(daysText, 1);
    daysRow->addWidget(days_);
    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(colour_);
    layout->addLayout(resetRow);
    layout->addSpacing(12);
    layout->addLayout(daysRow);
    layout->addStretch();
    return tab;
}

void TfSeguros2::showColour() {
    // The stored colour is in the platform's format and is converted for the style sheet.
    const QColor c = wincolor::toQColor(store_.agendaColour());
    // A border makes the style draw the panel itself, background included, as a flat button would not.
    colour_->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid #808080;").arg(c.name()));
}

void TfSeguros2::flushEdits() {
    // The observations are written first. The day count is pushed by emitting editingFinished,
    // which is when its bound value reaches the record, and only if it changed.
    obs_->flush();
    if (days_->isModified())
        Q_EMIT days_->editingFinished(); // the edit gives its value to the record when it is left
}

bool TfSeguros2::Guardar() {
    flushEdits();
    // An empty result from trySave, like false from the store, keeps the window open with its
    // edits.
    if (!trySave([this] { return store_.Guardar(); }).value_or(false))
        return false;
    closeSaved();
    return true;
}

void TfSeguros2::CambiarColor() {
    // The chooser starts from the stored colour; an invalid result means the user cancelled, and
    // nothing is written or repainted.
    const QColor chosen = chooser_(wincolor::toQColor(store_.agendaColour()), this);
    if (!chosen.isValid())
        return;
    // Pending edits are flushed before the colour is stored, so a days value or observation still
    // in its edit is not lost.
    flushEdits();
    try {
        store_.setAgendaColour(wincolor::fromQColor(chosen));
    } catch (const fb::Error& e) {
        showDatabaseError(e);
    }
    // Repaints from the store even after a database error, so the panel shows whatever colour the
    // record now holds.
    showColour();
}

void TfSeguros2::RestablecerColor() {
    // Same order as CambiarColor: flush the edits, write the colour, report any database error,
    // then repaint.
    flushEdits();
    try {
        store_.resetAgendaColour();
    } catch (const fb::Error& e) {
        showDatabaseError(e);
    }
    showColour();
}

void TfSeguros2::dropUnsaved() {
    store_.Cancelar(); // "Salir": what was typed and not saved is dropped
}

} // namespace pv

/*
 * Builds the edit dialog for one invoicing entity over the EntityStore's empresas data set, with
 * tabs for data, observations, invoicing, documents and the privacy footnote. Field widgets are
 * bound to the data set through a FieldBinder or their own bind calls, and Guardar flushes the
 * rich text before saving through the store. The invoicing tab has three hidden panels (new
 * series, counters, used series): showPage opens one and disables the three switch buttons, and
 * closePage hides them all and re-enables the buttons. Its labels are read from the store each
 * time that tab becomes current, and its changes go to the store directly rather than through the
 * entity record.
 */
#include "billing/tfempresas2.h"

#include "billing/contactform.h"
#include "billing/entitystore.h"
#include "common/dialogparts.h"
#include "common/fieldbinder.h"
#include "common/tfpveditor.h"
#include "common/tpveditnum.h"
#include "common/tpvformutils.h"
#include "common/tpvrichedit.h"
#include "config/runstate.h"
#include "db/connectionloss.h"
#include "platform/fb/dataset.h"
#include "platform/fb/error.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace pv {

namespace {

QLineEdit* fieldEdit(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

// The invoicing labels are created blank with this helper and filled later by refreshSeriesTab.
QLabel* namedLabel(QWidget* parent, const char* name, const QString& text = {}) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

// Body of the Lopd tab: three sentences joined by lineBreak(), shown word-wrapped.
QString lopdExplanation() {
    return QStringLiteral(
               "Cada factura puede incluir, al final, una coletilla con la información relativa a la "
               "LOPD.") +
           lineBreak() +
           QStringLiteral(
               "Para introducir el texto de esa coletilla, para esta empresa/profesional, haga clic en "
               "el botón \"Editar coletilla ...\" situado en el centro de esta pantalla.") +
           lineBreak() +
           QStringLiteral(
               "El tipo de fuente utilizado en la impresión de facturas es Arial con un tamaño de 10 "
               "pixels.");
}

} // namespace

// For an existing entity, the title is "Editar " plus its trimmed stored name. binder_ is created
// before the tabs because buildDatos binds through it. name_ is only set inside buildDatos, so the
// final setFocus depends on the Datos tab having been built first.
TfEmpresas2::TfEmpresas2(EntityStore& store, bool isNew, QWidget* parent)
    : MasterEditor(parent), store_(store) {
    setObjectName(QStringLiteral("TfEmpresas2"));
    fb::DataSet& m = store_.empresas();
    setWindowTitle(isNew ? QStringLiteral("Nueva empresa/profesional")
                         : QStringLiteral("Editar ") + m.asString("NOMBRE").trimmed());
    binder_ = new FieldBinder(&m, this);

    auto* observaciones = new QWidget(this);
    observaciones->setObjectName(QStringLiteral("TsObservaciones"));
    obs_ = new TpvDBRichEdit(observaciones);
    obs_->setObjectName(QStringLiteral("RichObs"));
    obs_->bind(&m, QStringLiteral("OBS"));
    auto* obsLayout = new QVBoxLayout(observaciones);
    obsLayout->addWidget(obs_);

    // The documents frame is not part of this window yet: the tab is shown, not usable.
    auto* documentos = new QWidget(this);
    documentos->setObjectName(QStringLiteral("TsDocumentos"));

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("PageControl"));
    tabs_->addTab(buildDatos(), QStringLiteral("Datos"));
    tabs_->addTab(observaciones, QStringLiteral("Observaciones"));
    tabs_->addTab(buildFacturacion(), QStringLiteral("Facturación"));
    tabs_->addTab(documentos, QStringLiteral("Documentos"));
    tabs_->addTab(buildLopd(), QStringLiteral("Lopd"));
    // The tab is added and then disabled, so its place stays visible but it cannot be opened.
    tabs_->setTabEnabled(tabs_->indexOf(documentos), false);
    // A new entity has no series, documents or footnote until it is saved.
    if (isNew)
        for (int i = 1; i < tabs_->count(); ++i)
            tabs_->setTabVisible(i, false);
    // Index 0 is Datos, which is the only tab still visible for a new entity, so the dialog always
    // opens there.
    tabs_->setCurrentIndex(0);
    // The invoicing labels are loaded only when that tab becomes current, not at construction, and
    // are read again from the store on every visit.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        if (tabs_->widget(index) == facturacionTab_)
            refreshSeriesTab();
    });

    auto* save = namedButton(this, "BbGuardar", QStringLiteral("Guardar"));
    auto* quit = namedButton(this, "BbSalir", QStringLiteral("Salir"));
    connect(save, &QPushButton::clicked, this, &TfEmpresas2::Guardar);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    // Enter in a field of the tabs stays there: saving is the button's.
    enterStaysInTheField(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addLayout(buttonRow({save, quit}));
    resize(640, 520);
    rememberWindowState(this, 1);
    name_->setFocus();
}

// Contact widgets come from bindContactFields over binder_; name_ and email_ keep its name and
// email fields. Finishing an edit of the name sets the title to "Editar " plus the trimmed text,
// even while a new entity is being created.
QWidget* TfEmpresas2::buildDatos() {
    datosTab_ = new QWidget(this);
    datosTab_->setObjectName(QStringLiteral("TsDatos"));
    const ContactFields contact = bindContactFields(datosTab_, *binder_);
    name_ = contact.nombre;
    email_ = contact.email;
    connect(name_, &QLineEdit::editingFinished, this,
            [this] { setWindowTitle(QStringLiteral("Editar ") + name_->text().trimmed()); });

    auto* isDefault =
        new QCheckBox(QStringLiteral("Empresa predeterminada en la introducción de servicios"), datosTab_);
    isDefault->setObjectName(QStringLiteral("CbPredeterminada"));
    // Both flags are bound through binder_, while the percentage binds itself to the data set with
    // two decimals. The list's IRPF column reads the same IRPFSW and IRPFPOR fields.
    binder_->bindFlag(isDefault, QStringLiteral("PREDETERMINADA"));
    auto* withholding = new QCheckBox(QStringLiteral("Sujeto a IRPF"), datosTab_);
    withholding->setObjectName(QStringLiteral("CbIrpf"));
    binder_->bindFlag(withholding, QStringLiteral("IRPFSW"));
    auto* percent = new TpvDBEditNum(datosTab_);
    percent->setObjectName(QStringLiteral("EdIrpfPor"));
    percent->setFdecimales(2);
    percent->bind(&store_.empresas(), QStringLiteral("IRPFPOR"));

    auto* form = new QFormLayout;
    addContactRows(form, contact, datosTab_);
    form->addRow(QStringLiteral("NIF"), contact.nif);
    auto* withholdingRow = new QHBoxLayout;
    withholdingRow->addWidget(withholding);
    withholdingRow->addSpacing(16);
    withholdingRow->addWidget(new QLabel(QStringLiteral("Porcentaje de IRPF"), datosTab_));
    withholdingRow->addWidget(percent);
    withholdingRow->addStretch();
    auto* layout = new QVBoxLayout(datosTab_);
    layout->addLayout(form);
    layout->addWidget(isDefault);
    layout->addLayout(withholdingRow);
    layout->addStretch();
    return datosTab_;
}

// Lays out four labels for the current series and counters, three buttons that each open one
// panel, and the three panels stacked below them. Only showPage and closePage change which panel
// is visible.
QWidget* TfEmpresas2::buildFacturacion() {
    facturacionTab_ = new QWidget(this);
    facturacionTab_->setObjectName(QStringLiteral("TsFacturacion"));
    seriesLabel_ = namedLabel(facturacionTab_, "LbSerie");
    correctiveSeriesLabel_ = namedLabel(facturacionTab_, "LbSerieR");
    counterLabel_ = namedLabel(facturacionTab_, "LbContador");
    correctiveCounterLabel_ = namedLabel(facturacionTab_, "LbContadorR");
    auto* current = new QGridLayout;
    current->addWidget(new QLabel(QStringLiteral("Facturas"), facturacionTab_), 0, 0);
    current->addWidget(seriesLabel_, 0, 1);
    current->addWidget(counterLabel_, 0, 2);
    current->addWidget(new QLabel(QStringLiteral("Facturas rectificativas"), facturacionTab_), 1, 0);
    current->addWidget(correctiveSeriesLabel_, 1, 1);
    current->addWidget(correctiveCounterLabel_, 1, 2);

    seriesButton_ = namedButton(facturacionTab_, "BbCambiarSerie", QStringLiteral("Cambiar serie"));
    countersButton_ =
        namedButton(facturacionTab_, "BbCambiarContadores", QStringLiteral("Cambiar Contadores"));
    usedButton_ = namedButton(facturacionTab_, "BbVerSeries", QStringLiteral("Ver series utilizadas"));
    connect(seriesButton_, &QPushButton::clicked, this, &TfEmpresas2::CambiarSerie);
    connect(countersButton_, &QPushButton::clicked, this, &TfEmpresas2::CambiarContadores);
    connect(usedButton_, &QPushButton::clicked, this, &TfEmpresas2::VerSeries);

    seriesPage_ = new QGroupBox(QStringLiteral("Serie de facturación"), facturacionTab_);
    seriesPage_->setObjectName(QStringLiteral("PnSerie"));
    newSeries_ = fieldEdit(seriesPage_, "EdNuevaSerie");
    // A series is at most five characters, and the field forces upper case.
    newSeries_->setMaxLength(5);
    forceUpperCase(newSeries_);
    auto* seriesNote =
        new QLabel(QStringLiteral("Las series de facturación no pueden terminar con una R. La R final está "
                                  "reservada para las series rectificativas."),
                   seriesPage_);
    seriesNote->setWordWrap(true);
    auto* saveSeries = namedButton(seriesPage_, "BbGuardarSerie", QStringLiteral("Guardar"));
    auto* cancelSeries = namedButton(seriesPage_, "BbCancelarSerie", QStringLiteral("Cancelar"));
    connect(saveSeries, &QPushButton::clicked, this, &TfEmpresas2::GuardarSerie);
    connect(cancelSeries, &QPushButton::clicked, this, &TfEmpresas2::closePage);
    auto* seriesForm = new QFormLayout;
    seriesForm->addRow(QStringLiteral("Nueva serie de facturación"), newSeries_);
    auto* seriesLayout = new QVBoxLayout(seriesPage_);
    seriesLayout->addLayout(seriesForm);
    seriesLayout->addWidget(seriesNote);
    seriesLayout->addLayout(buttonRow({saveSeries, cancelSeries}));

    countersPage_ = new QGroupBox(QStringLiteral("Contadores"), facturacionTab_);
    countersPage_->setObjectName(QStringLiteral("PnContadores"));
    // The two counter fields are not bound to the record; CambiarContadores fills them and
    // GuardarContadores sends their raw text to the store.
    lastNumber_ = new TpvEditNum(countersPage_);
    lastNumber_->setObjectName(QStringLiteral("EdUltimaFactura"));
    lastCorrective_ = new TpvEditNum(countersPage_);
    lastCorrective_->setObjectName(QStringLiteral("EdUltimaFacturaR"));
    auto* saveCounters = namedButton(countersPage_, "BbGuardarContadores", QStringLiteral("Guardar"));
    auto* fixCounters =
        namedButton(countersPage_, "BbArreglarContadores", QStringLiteral("Arreglar contadores"));
    auto* cancelCounters = namedButton(countersPage_, "BbCancelarContadores", QStringLiteral("Cancelar"));
    connect(saveCounters, &QPushButton::clicked, this, &TfEmpresas2::GuardarContadores);
    connect(fixCounters, &QPushButton::clicked, this, &TfEmpresas2::ArreglarContadores);
    connect(cancelCounters, &QPushButton::clicked, this, &TfEmpresas2::closePage);
    auto* countersForm = new QFormLayout;
    countersForm->addRow(QStringLiteral("Nº de la última factura emitida"), lastNumber_);
    countersForm->addRow(QStringLiteral("Nº de la última factura rectificativa emitida"), lastCorrective_);
    auto* countersLayout = new QVBoxLayout(countersPage_);
    countersLayout->addLayout(countersForm);
    countersLayout->addWidget(
        new QLabel(QStringLiteral("El número de la próxima factura que se emita será el introducido + 1"),
                   countersPage_));
    countersLayout->addLayout(buttonRow({saveCounters, cancelCounters}, {fixCounters}));

    usedPage_ = new QGroupBox(QStringLiteral("Series utilizadas"), facturacionTab_);
    usedPage_->setObjectName(QStringLiteral("PnSeries"));
    // Rows are set by VerSeries; NoEditTriggers makes the grid read-only.
    usedGrid_ = new QTableWidget(0, 3, usedPage_);
    usedGrid_->setObjectName(QStringLiteral("GrSeries"));
    usedGrid_->setHorizontalHeaderLabels(
        {QStringLiteral("Serie"), QStringLiteral("Ultima factura"), QStringLiteral("Fecha ult. fra.")});
    usedGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    usedGrid_->verticalHeader()->hide();
    auto* closeUsed = namedButton(usedPage_, "BbCerrarSeries", QStringLiteral("Cerrar"));
    connect(closeUsed, &QPushButton::clicked, this, &TfEmpresas2::closePage);
    auto* usedLayout = new QVBoxLayout(usedPage_);
    usedLayout->addWidget(usedGrid_);
    usedLayout->addLayout(buttonRow({closeUsed}));

    // All panels start hidden, so pageShown in refreshSeriesTab is false until a button opens one.
    for (QGroupBox* page : {seriesPage_, countersPage_, usedPage_})
        page->hide();
    auto* layout = new QVBoxLayout(facturacionTab_);
    layout->addLayout(current);
    layout->addLayout(buttonRow({}, {seriesButton_, countersButton_, usedButton_}));
    for (QGroupBox* page : {seriesPage_, countersPage_, usedPage_})
        layout->addWidget(page);
    layout->addStretch();
    return facturacionTab_;
}

// The tab holds only the explanation and a centred button; the footnote text itself lives in the
// store and is edited in a separate editor.
QWidget* TfEmpresas2::buildLopd() {
    auto* tab = new QWidget(this);
    tab->setObjectName(QStringLiteral("TsLopd"));
    auto* explanation = new QLabel(lopdExplanation(), tab);
    explanation->setWordWrap(true);
    auto* edit =
        namedButton(tab, "BbEditarLopd", QStringLiteral("Editar coletilla LOPD de esta empresa/profesional"));
    connect(edit, &QPushButton::clicked, this, &TfEmpresas2::EditarLopd);
    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(explanation);
    layout->addStretch();
    auto* centre = new QHBoxLayout;
    centre->addStretch();
    centre->addWidget(edit);
    centre->addStretch();
    layout->addLayout(centre);
    layout->addStretch();
    return tab;
}

// The rich text is flushed first so the save includes it. trySave runs store_.Guardar, and an
// empty result counts as Refused. Saved closes through closeSaved and returns true; LetGo rejects
// the dialog; Refused keeps it open so the user can correct the fields.
bool TfEmpresas2::Guardar() {
    obs_->flush();
    switch (trySave([this] { return store_.Guardar(); }).value_or(EntitySave::Refused)) {
    case EntitySave::Saved:
        closeSaved();
        return true;
    case EntitySave::LetGo:
        reject();
        return false;
    case EntitySave::Refused:
        break;
    }
    return false;
}

// The footnote is read from and written back to the store, not through a bound field. After exec
// returns, it is written back only when editor.GuardarCambios() is true.
void TfEmpresas2::EditarLopd() {
    TfpvEditor editor(this);
    editor.setRtf(store_.lopdText());
    editor.exec();
    if (editor.GuardarCambios())
        store_.setLopdText(editor.rtf());
}

// Copies the store's SeriesTab into the labels and the series button's caption, and keeps
// countersEnabled for closePage. Each button is enabled only while no panel is open; the counters
// button also needs countersEnabled.
void TfEmpresas2::refreshSeriesTab() {
    const SeriesTab tab = store_.seriesTab();
    seriesLabel_->setText(tab.seriesLabel);
    correctiveSeriesLabel_->setText(tab.correctiveSeriesLabel);
    counterLabel_->setText(tab.counterLabel);
    correctiveCounterLabel_->setText(tab.correctiveCounterLabel);
    seriesButton_->setText(tab.seriesButton);
    countersEnabled_ = tab.countersEnabled;
    // While a page is shown its own buttons are the only way on.
    const bool pageShown = !seriesPage_->isHidden() || !countersPage_->isHidden() || !usedPage_->isHidden();
    seriesButton_->setEnabled(!pageShown);
    countersButton_->setEnabled(!pageShown && countersEnabled_);
    usedButton_->setEnabled(!pageShown);
}

// Shows only the given page and disables all three switch buttons. A panel then closes only
// through its own buttons.
void TfEmpresas2::showPage(QGroupBox* page) {
    for (QGroupBox* p : {seriesPage_, countersPage_, usedPage_})
        p->setHidden(p != page);
    seriesButton_->setEnabled(false);
    countersButton_->setEnabled(false);
    usedButton_->setEnabled(false);
}

// Hides every panel and restores the buttons; the counters button gets back the countersEnabled
// value that the last refreshSeriesTab read.
void TfEmpresas2::closePage() {
    for (QGroupBox* p : {seriesPage_, countersPage_, usedPage_})
        p->hide();
    seriesButton_->setEnabled(true);
    countersButton_->setEnabled(countersEnabled_);
    usedButton_->setEnabled(true);
}

// Each opening starts with an empty field and puts the cursor in it.
void TfEmpresas2::CambiarSerie() {
    newSeries_->clear();
    showPage(seriesPage_);
    newSeries_->setFocus();
}

// A database error is shown and leaves the outcome NotStored, so the panel stays open with the
// typed text. Refused clears the field for another try. Stored closes the panel and reloads the
// labels. Nothing changes nothing.
void TfEmpresas2::GuardarSerie() {
    SeriesOutcome outcome = SeriesOutcome::NotStored;
    try {
        outcome = store_.NuevaSerie(newSeries_->text());
    } catch (const fb::Error& e) {
        showDatabaseError(e);
    }
    switch (outcome) {
    case SeriesOutcome::Refused:
        newSeries_->clear();
        break;
    case SeriesOutcome::Stored:
        closePage();
        refreshSeriesTab();
        break;
    case SeriesOutcome::Nothing:
    case SeriesOutcome::NotStored:
        break;
    }
}

// Fills both fields from the store, using 0 where it has no counter, before showing the panel.
void TfEmpresas2::CambiarContadores() {
    const SeriesTab tab = store_.seriesTab();
    lastNumber_->SetAsInteger(tab.counter.value_or(0));
    lastCorrective_->SetAsInteger(tab.correctiveCounter.value_or(0));
    showPage(countersPage_);
    lastNumber_->setFocus();
}

// Sends the typed texts to the store. Labels are reloaded only when it returns true, and the panel
// stays open either way, so its buttons stay disabled.
void TfEmpresas2::GuardarContadores() {
    try {
        if (store_.CambiarContadores(lastNumber_->text(), lastCorrective_->text()))
            refreshSeriesTab();
    } catch (const fb::Error& e) {
        showDatabaseError(e);
    }
}

// After a successful fix, reloads the labels and puts the repaired counters, or 0 where none, back
// into the open panel's fields. A false result or a database error leaves the fields as typed.
void TfEmpresas2::ArreglarContadores() {
    try {
        if (!store_.ArreglarContadores())
            return;
    } catch (const fb::Error& e) {
        showDatabaseError(e);
        return;
    }
    refreshSeriesTab();
    const SeriesTab tab = store_.seriesTab();
    lastNumber_->SetAsInteger(tab.counter.value_or(0));
    lastCorrective_->SetAsInteger(tab.correctiveCounter.value_or(0));
}

// Rebuilds the grid from the store's used series, one row each with series, last number and last
// invoice text. setRowCount first drops the rows left from an earlier opening.
void TfEmpresas2::VerSeries() {
    const std::vector<UsedSeries> used = store_.seriesUtilizadas();
    usedGrid_->setRowCount(static_cast<int>(used.size()));
    for (int row = 0; row < static_cast<int>(used.size()); ++row) {
        const UsedSeries& s = used[static_cast<std::size_t>(row)];
        usedGrid_->setItem(row, 0, new QTableWidgetItem(s.series));
        usedGrid_->setItem(row, 1, new QTableWidgetItem(QString::number(s.lastNumber)));
        usedGrid_->setItem(row, 2, new QTableWidgetItem(s.lastInvoice));
    }
    showPage(usedPage_);
}

// Cancels only in Insert or Edit state; in any other state nothing is pending, so the data set is
// left alone.
void TfEmpresas2::dropUnsaved() {
    // "Salir" drops what was typed; a new entity that was never saved leaves the list. Series and
    // counters were written when they were changed and stay.
    fb::DataSet& m = store_.empresas();
    if (m.state() == fb::DataSetState::Insert || m.state() == fb::DataSetState::Edit)
        m.cancel();
}

} // namespace pv

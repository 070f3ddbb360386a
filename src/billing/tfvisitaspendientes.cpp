/*
 * Builds the pending-visits dialog: a practitioner list, an insurer list, a date range, three
 * kinds of pending visit and a grouping choice, all read back together by filter(). Ver and
 * Imprimir both go through output(). It checks the dates, reads the rows through pendingVisits
 * while the progress bar follows, and fills a report from the template with a title, the practice
 * name and a caption. It then writes a PDF when a path was set, and otherwise previews or prints
 * the report.
 */
#include "billing/tfvisitaspendientes.h"

#include "billing/tdmf.h"
#include "common/dialogparts.h"
#include "common/tpvcombobox.h"
#include "common/tpvedfecha.h"
#include "common/tpvformutils.h"
#include "common/tpvprogressbar.h"
#include "db/datamod.h"
#include "platform/report/report.h"
#include "platform/report/reportdata.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/uiservice.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace pv {

TfVisitasPendientes::TfVisitasPendientes(Tdm& dm, const QString& practiceName, QWidget* parent)
    : QDialog(parent), dm_(dm), practiceName_(practiceName) {
    setObjectName(QStringLiteral("TfVisitasPendientes"));
    setWindowTitle(QStringLiteral("Visitas pendientes de facturar"));
    // Only the start and end dates are taken from these defaults, which depend on today's date;
    // the other filter fields come from the widgets' own starting values.
    const PendingVisitsFilter defaults = defaultPendingVisitsFilter(clock().today());

    practitioner_ = new TpvComboBox(this);
    practitioner_->setObjectName(QStringLiteral("CbMedico"));
    practitioner_->LoadInt(QStringLiteral("TODOS"), 0);
    Tdmf lists(dm_);
    for (const auto& [id, name] : lists.IbqMedActivos())
        practitioner_->LoadInt(name, id);
    practitioner_->setCurrentIndex(0);
    insurer_ = new TpvComboBox(this);
    insurer_->setObjectName(QStringLiteral("CbSeguro"));
    insurer_->LoadAll(dm_.IbqSeguros(), QStringLiteral("NOMBRE"), QStringLiteral("TODOS"),
                      QStringLiteral("ID"));
    from_ = new TpvEdFecha(this);
    from_->setObjectName(QStringLiteral("EdFechaIni"));
    from_->SetAsDate(defaults.from);
    to_ = new TpvEdFecha(this);
    to_->setObjectName(QStringLiteral("EdFechaFin"));
    to_->SetAsDate(defaults.to);

    withoutServices_ = new QCheckBox(QStringLiteral("Visitas sin ningún servicio"), this);
    withoutServices_->setObjectName(QStringLiteral("CbSinServicios"));
    notInvoiced_ = new QCheckBox(QStringLiteral("Visitas con servicios sin facturar"), this);
    notInvoiced_->setObjectName(QStringLiteral("CbSinFacturar"));
    corrected_ = new QCheckBox(QStringLiteral("Visitas con servicios facturados pero rectificados"), this);
    corrected_->setObjectName(QStringLiteral("CbRectificados"));
    // All three kinds of pending visit start checked, so a first listing with no changes includes
    // every kind.
    for (QCheckBox* box : {withoutServices_, notInvoiced_, corrected_})
        box->setChecked(true);

    auto* grouping = new QGroupBox(QStringLiteral("Agrupar el listado por"), this);
    byPractitioner_ = new QRadioButton(QStringLiteral("Médico"), grouping);
    byPractitioner_->setObjectName(QStringLiteral("RbMedico"));
    byInsurer_ = new QRadioButton(QStringLiteral("Seguro"), grouping);
    byInsurer_->setObjectName(QStringLiteral("RbSeguro"));
    // Grouping by practitioner is the default; filter() derives groupByInsurer from the insurer
    // button alone.
    byPractitioner_->setChecked(true);
    auto* groupingLayout = new QHBoxLayout(grouping);
    groupingLayout->addWidget(byPractitioner_);
    groupingLayout->addWidget(byInsurer_);
    groupingLayout->addStretch();

    progress_ = new TpvProgressBar(this);
    progress_->setObjectName(QStringLiteral("Progreso"));
    // Stays hidden until output() starts a reading, and is hidden again once the rows are read.
    progress_->hide();

    QPushButton* show = namedButton(this, "BbVer", QStringLiteral("Ver"));
    QPushButton* print = namedButton(this, "BbImprimir", QStringLiteral("Imprimir"));
    QPushButton* quit = namedButton(this, "BbSalir", QStringLiteral("Salir"));
    connect(show, &QPushButton::clicked, this, &TfVisitasPendientes::Ver);
    connect(print, &QPushButton::clicked, this, &TfVisitasPendientes::Imprimir);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Médico"), practitioner_);
    form->addRow(QStringLiteral("Seguro"), insurer_);
    form->addRow(QStringLiteral("Fecha visita inicial"), from_);
    form->addRow(QStringLiteral("Fecha visita final"), to_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(withoutServices_);
    layout->addWidget(notInvoiced_);
    layout->addWidget(corrected_);
    layout->addWidget(grouping);
    layout->addWidget(progress_);
    layout->addLayout(buttonRow({quit}, {show, print}));
    rememberWindowState(this, 1, {});
}

PendingVisitsFilter TfVisitasPendientes::filter() const {
    PendingVisitsFilter f;
    f.medico = practitioner_->GetKeyInt();
    f.seguro = insurer_->GetKeyInt();
    f.from = from_->GetAsDate();
    f.to = to_->GetAsDate();
    f.withoutServices = withoutServices_->isChecked();
    f.notInvoiced = notInvoiced_->isChecked();
    f.corrected = corrected_->isChecked();
    f.groupByInsurer = byInsurer_->isChecked();
    return f;
}

void TfVisitasPendientes::Ver() {
    output(true);
}

void TfVisitasPendientes::Imprimir() {
    output(false);
}

void TfVisitasPendientes::output(bool preview) {
    // Each date edit gets a chance to refuse its typed text; if either refuses, nothing is read
    // and no message is shown here.
    if (!from_->accept() || !to_->accept())
        return;
    const PendingVisitsFilter f = filter();
    // Both dates must be valid and the end may not come before the start; equal dates are
    // accepted, so from = to lists the visits of that single day.
    if (!f.from.isValid() || !f.to.isValid() || f.to < f.from) {
        ui().warning(QStringLiteral("Introduzca una fecha inicial y una fecha final posterior."));
        return;
    }
    progress_->show();
    progress_->Start();
    // The callback receives done and total for each step and keeps the bar's maximum and value
    // current. On every 200th step (done = 0, 200, 400, ...) it lets paint events through while
    // user input stays blocked, so the bar repaints but the dialog cannot be used during the
    // reading.
    const std::vector<PendingVisitRow> rows = pendingVisits(dm_.reading(), f, [this](int done, int total) {
        progress_->setMaximum(total);
        progress_->setValue(done);
        if (done % 200 == 0)
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    progress_->hide();

    report::Report listing;
    listing.setTemplate(pendingVisitsTemplate());
    listing.setVariable(QStringLiteral("texto"), pendingVisitsTitle(f));
    listing.setVariable(QStringLiteral("nomreg"), practiceName_);
    listing.setVariable(QStringLiteral("otronom"), pendingVisitsOtherCaption(f));
    listing.setDataSet(QStringLiteral("Visitas"), pendingVisitsReportRows(rows));
    listing.prepare();
    // A PDF path takes precedence over both preview and print, so Ver and Imprimir produce the
    // same file once one is set.
    if (!pdfOutput_.isEmpty()) {
        report::PdfMetadata metadata;
        metadata.title = windowTitle();
        listing.exportPdf(pdfOutput_, metadata);
        return;
    }
    if (preview)
        listing.preview(this, report::PreviewOptions{true, true, windowTitle()});
    else
        listing.print(report::PrintOptions{}, this);
}

} // namespace pv

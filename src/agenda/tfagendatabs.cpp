/*
 * Window holding several TfAgenda pages as tabs that share one cut-and-paste buffer, the visit
 * screen's patient and the book context. AddTab connects each page's signals to this window, which
 * relays them: a day changed on one page is re-read by the others, a buffer change or a booked
 * visit patient refreshes the marks on every page, and searches go to one TfAgbusqueda window
 * shared by all tabs. Closing a tab or the window saves the page settings first, and closing the
 * last tab closes the window.
 */
#include "agenda/tfagendatabs.h"

#include "agenda/tfagbusqueda.h"
#include "common/dialogparts.h"
#include "common/tpvformutils.h"
#include "platform/runtime/uiservice.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace pv {

TfAgendaTabs::TfAgendaTabs(Tdm& dm, const BookContext& context, QWidget* parent, const VisitPatient& patient)
    : QDialog(parent), dm_(dm), context_(context), fromVisit_(patient) {
    setObjectName(QStringLiteral("TfAgendaTabs"));
    setWindowTitle(QStringLiteral("Agenda"));
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("PcAgendas"));
    tabs_->setTabsClosable(true);
    connect(tabs_, &QTabWidget::tabCloseRequested, this, &TfAgendaTabs::closeTab);
    QPushButton* add = namedButton(this, "BbNuevaAgenda", QStringLiteral("Nueva agenda"));
    add->setAutoDefault(false);
    // Pages added from the button are started here; AddTab itself does not call start.
    connect(add, &QPushButton::clicked, this, [this] {
        if (TfAgenda* t = AddTab())
            t->start();
    });
    QPushButton* quit = namedButton(this, "BbSalir", QStringLiteral("Salir"));
    quit->setAutoDefault(false);
    connect(quit, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_, 1);
    layout->addLayout(buttonRow({quit}, {add}));
    // The buffer is emptied when the window closes.
    resize(1180, 760);
    rememberWindowState(this, 1);
}

TfAgenda* TfAgendaTabs::AddTab() {
    // Each page gets the address of this window's one buffer_ and fromVisit_, which is how all
    // tabs share them.
    auto* page = new TfAgenda(dm_, context_, &buffer_, tabs_);
    page->setVisitPatient(&fromVisit_);
    const int index = tabs_->addTab(page, QStringLiteral("Agenda"));
    connect(page, &TfAgenda::captionChanged, this,
            [this, page](const QString& caption) { tabs_->setTabText(tabs_->indexOf(page), caption); });
    // RefrescaAgenda: the other tabs showing the day read it again.
    connect(page, &TfAgenda::dayChanged, this, [this, page](int agenda, const QDate& date) {
        for (int i = 0; i < tabs_->count(); ++i)
            if (auto* other = qobject_cast<TfAgenda*>(tabs_->widget(i)); other && other != page)
                other->RefrescaAgenda(agenda, agenda, date, date);
    });
    // The cut appointment shows on every tab, ready to be pasted on any.
    connect(page, &TfAgenda::bufferChanged, this, [this] {
        for (int i = 0; i < tabs_->count(); ++i)
            if (TfAgenda* t = tab(i))
                t->showPasteMark();
    });
    // DesactivaIconoReservar: once booked, no tab shows the visit screen's patient.
    connect(page, &TfAgenda::visitPatientBooked, this, [this] {
        for (int i = 0; i < tabs_->count(); ++i)
            if (TfAgenda* t = tab(i))
                t->showVisitMark();
    });
    connect(page, &TfAgenda::searchRequested, this, &TfAgendaTabs::Buscar);
    connect(page, &TfAgenda::closeRequested, this, [this, page] { closeTab(tabs_->indexOf(page)); });
    // A new page shows at once whether the shared buffer holds something to paste.
    page->showPasteMark();
    tabs_->setCurrentIndex(index);
    return page;
}

int TfAgendaTabs::tabCount() const {
    return tabs_->count();
}

TfAgenda* TfAgendaTabs::tab(int index) const {
    return qobject_cast<TfAgenda*>(tabs_->widget(index));
}

void TfAgendaTabs::closeTab(int index) {
    TfAgenda* page = tab(index);
    if (!page)
        return;
    // Settings are saved while the page still exists; deleteLater defers its destruction to the
    // event loop, so closeTab can run from the page's own closeRequested signal.
    page->saveSettings();
    tabs_->removeTab(index);
    page->deleteLater();
    // CloseIfLast
    if (tabs_->count() == 0)
        accept();
}

void TfAgendaTabs::Buscar() {
    TfAgenda* current = tab(tabs_->currentIndex());
    if (!current)
        return;
    // User -1, the administrator, is told no agenda exists; anyone else is told he has no access.
    if (current->book().agendaList().empty()) {
        ui().warning(context_.user == -1 ? QStringLiteral("No tiene ninguna agenda creada.")
                                         : QStringLiteral("No tiene acceso a ninguna agenda. Consulte con el "
                                                          "administrador."));
        return;
    }
    // Built once, with the agenda list of the tab current at that moment, and reused on every
    // later search.
    if (!search_) {
        search_ = new TfAgbusqueda(dm_, current->book().agendaList(), this);
        connect(search_, &TfAgbusqueda::chosen, this, [this](int agenda, int apunte, const QDate& fecha) {
            // The chosen appointment goes to the tab current when it is chosen, which need not be
            // the one that opened the search.
            if (TfAgenda* t = tab(tabs_->currentIndex()))
                t->ClicDesdeBuscador(agenda, apunte, fecha);
        });
    }
    search_->show();
    search_->raise();
    search_->activateWindow();
}

void TfAgendaTabs::done(int result) {
    // Accept, reject and the close button all end in done, so each remaining page saves its
    // settings here.
    for (int i = 0; i < tabs_->count(); ++i)
        if (TfAgenda* page = tab(i))
            page->saveSettings();
    QDialog::done(result);
}

} // namespace pv

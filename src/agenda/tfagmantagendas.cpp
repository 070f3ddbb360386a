/*
 * Tabbed dialog where one of the agendas the user may access is chosen and its user access, fixed
 * and exceptional schedules and observations are kept through AgendaStore. Choosing a row on the
 * first tab only sets agenda_ and the captions; each other tab reads its data when entered,
 * through loadTab, and leaveTab saves or offers to save the tab being left. Both the tab-change
 * handler and done go through leaveTab, so a failed save keeps the user on that tab with his
 * edits. reload_ is set after each save that succeeds.
 */
#include "agenda/tfagmantagendas.h"

#include "agenda/agendaexceptiontab.h"
#include "agenda/agendafixedtab.h"
#include "common/dialogparts.h"
#include "common/tpvformutils.h"
#include "config/runstate.h"
#include "platform/fb/dataset.h"
#include "platform/fb/error.h"
#include "platform/runtime/uiservice.h"

#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace pv {

TfagMantagendas::TfagMantagendas(AgendaStore& store, const AgendaSetupRights& rights, QWidget* parent)
    : QDialog(parent), store_(store), rights_(rights) {
    setObjectName(QStringLiteral("TfagMantagendas"));
    setWindowTitle(QStringLiteral("Agendas"));
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("PageControl"));

    // "Agendas"
    auto* agendasPage = new QWidget(tabs_);
    agendaGroup_ = new QGroupBox(agendasPage);
    agendaGroup_->setObjectName(QStringLiteral("GbAgendas"));
    agendaList_ = new QListWidget(agendaGroup_);
    agendaList_->setObjectName(QStringLiteral("LbAgendas"));
    (new QVBoxLayout(agendaGroup_))->addWidget(agendaList_);
    (new QVBoxLayout(agendasPage))->addWidget(agendaGroup_);
    // Only sets which agenda the other tabs will load; nothing is read from the store here.
    connect(agendaList_, &QListWidget::currentRowChanged, this, &TfagMantagendas::selectAgenda);

    // "Usuarios"
    auto* usersPage = new QWidget(tabs_);
    usersCaption_ = new QLabel(usersPage);
    users_ = new QListWidget(usersPage);
    users_->setObjectName(QStringLiteral("ClbUsuarios"));
    users_->setContextMenuPolicy(Qt::CustomContextMenu);
    saveUsers_ = new QPushButton(QStringLiteral("Guardar cambios"), usersPage);
    saveUsers_->setObjectName(QStringLiteral("BbGuardarUsuarios"));
    // Without the users right the save button stays hidden and leaveTab never asks about users.
    saveUsers_->setVisible(rights.users);
    connect(saveUsers_, &QPushButton::clicked, this, &TfagMantagendas::saveUsers);
    // Any tick change enables the button, which doubles as the unsaved-changes flag leaveTab
    // reads; loadUsers blocks signals so its own ticks do not count.
    connect(users_, &QListWidget::itemChanged, saveUsers_, [this] { saveUsers_->setEnabled(true); });
    connect(users_, &QListWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (!rights_.users)
            return;
        QMenu menu(this);
        // 0 ticks every user, 1 clears every tick, 2 inverts each one.
        menu.addAction(QStringLiteral("Marcar Todos"), this, [this] { markUsers(0); });
        menu.addAction(QStringLiteral("Desmarcar Todos"), this, [this] { markUsers(1); });
        menu.addAction(QStringLiteral("Invertir seleccion"), this, [this] { markUsers(2); });
        menu.exec(users_->viewport()->mapToGlobal(at));
    });
    auto* usersLayout = new QVBoxLayout(usersPage);
    usersLayout->addWidget(usersCaption_);
    usersLayout->addWidget(users_);
    usersLayout->addLayout(buttonRow({saveUsers_}));

    fixed_ = new AgendaFixedTab(store, rights.schedules, tabs_);
    // A save on either schedule tab marks that data changed.
    connect(fixed_, &AgendaFixedTab::saved, this, [this] { reload_ = true; });
    exceptions_ = new AgendaExceptionTab(store, rights.schedules, tabs_);
    connect(exceptions_, &AgendaExceptionTab::saved, this, [this] { reload_ = true; });

    // "Observaciones"
    auto* observationsPage = new QWidget(tabs_);
    observations_ = new QPlainTextEdit(observationsPage);
    observations_->setObjectName(QStringLiteral("MemoObs"));
    auto* note =
        new QLabel(QStringLiteral("Estas observaciones se muestran en la esquina inferior derecha de la "
                                  "pantalla cuando seleccionan esta agenda."),
                   observationsPage);
    note->setWordWrap(true);
    auto* observationsLayout = new QVBoxLayout(observationsPage);
    observationsLayout->addWidget(note);
    observationsLayout->addWidget(observations_);

    tabs_->addTab(agendasPage, QStringLiteral("Agendas"));
    tabs_->addTab(usersPage, QStringLiteral("Usuarios"));
    tabs_->addTab(fixed_, QStringLiteral("Horario fijo"));
    tabs_->addTab(exceptions_, QStringLiteral("Horario aleatorio"));
    tabs_->addTab(observationsPage, QStringLiteral("Observaciones"));
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        // The tab being left is saved or offered for saving first; if that save fails, the old tab
        // is put back with signals blocked so this handler does not run again for the restore.
        if (!leaveTab(currentTab_)) {
            // What could not be saved stays on screen, ready to be saved again.
            const QSignalBlocker blocker(tabs_);
            tabs_->setCurrentIndex(currentTab_);
            return;
        }
        currentTab_ = index;
        // Each entry re-reads the tab, so it shows what the store holds now.
        loadTab(index);
    });

    QPushButton* quit = namedButton(this, "BbSalir", QStringLiteral("Salir"));
    quit->setAutoDefault(false);
    connect(quit, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addLayout(buttonRow({quit}));
    resize(820, 620);
    rememberWindowState(this, 1);

    agendas_ = store.agendasOf(rights.user);
    // With no accessible agenda agenda_ stays 0, so loadTab loads nothing, and the tabs from
    // Usuarios to Observaciones are hidden.
    if (agendas_.empty()) {
        agendaGroup_->setTitle(
            QStringLiteral("No tiene acceso a ninguna agenda. El médico titular de la agenda "
                           "correspondiente debe autorizarle."));
        for (int tab = TabUsuarios; tab <= TabObservaciones; ++tab)
            tabs_->setTabVisible(tab, false);
        return;
    }
    agendaGroup_->setTitle(QStringLiteral("Agendas a las que tiene acceso") + u' ' + rights.userName);
    for (const AgendaEntry& a : agendas_)
        agendaList_->addItem(a.name);
    // Moving from no row to row 0 emits currentRowChanged, which runs selectAgenda for the first
    // agenda.
    agendaList_->setCurrentRow(0);
}

TfagMantagendas::~TfagMantagendas() = default;

void TfagMantagendas::selectAgenda(int row) {
    // Out-of-range rows, such as -1 when the list empties, are ignored.
    if (row < 0 || row >= static_cast<int>(agendas_.size()))
        return;
    // Called with another row, it moves the list, whose currentRowChanged calls this method again
    // with the matching row.
    if (agendaList_->currentRow() != row) {
        agendaList_->setCurrentRow(row); // comes back here
        return;
    }
    const AgendaEntry& a = agendas_[static_cast<std::size_t>(row)];
    agenda_ = a.id;
    agendaName_ = a.name;
    setWindowTitle(QStringLiteral("Agenda de ") + a.name);
    usersCaption_->setText(QStringLiteral("Usuarios que tienen acceso a la agenda de ") + a.name);
}

void TfagMantagendas::goToTab(int index) {
    tabs_->setCurrentIndex(index);
}

void TfagMantagendas::loadTab(int index) {
    // No agenda chosen yet, so there is nothing to load.
    if (agenda_ == 0)
        return;
    try {
        switch (index) {
        case TabUsuarios:
            loadUsers();
            break;
        case TabHorarioFijo:
            fixed_->load(agenda_);
            break;
        case TabHorarioAleatorio:
            exceptions_->load(agenda_);
            break;
        case TabObservaciones:
            observationsRead_ = store_.observations(agenda_);
            observations_->setPlainText(observationsRead_);
            // Cleared after the text is set, so only the user's own typing marks the observations
            // modified.
            observations_->document()->setModified(false);
            break;
        default:
            break;
        }
    } catch (const fb::Error& e) {
        ui().error(e.userText());
    }
}

bool TfagMantagendas::leaveTab(int index) {
    const auto ask = [] {
        return ui().ask(MessageKind::Confirmation, QStringLiteral("Info"),
                        QStringLiteral("Tiene cambios sin guardar") + blankLine() +
                            QStringLiteral("¿ Desea guardar los cambios antes de salir ?"),
                        {Answer::Yes, Answer::No}, Answer::Yes) == Answer::Yes;
    };
    // An enabled save button means unsaved ticks. Yes returns the save's outcome, so a failed save
    // keeps the user on the tab; No drops the changes by disabling the button, and the ticks are
    // read again on the next visit.
    if (index == TabUsuarios && rights_.users && saveUsers_->isEnabled()) {
        if (ask())
            return saveUsers();
        saveUsers_->setEnabled(false);
    } else if (index == TabHorarioFijo && fixed_->unsaved()) {
        if (ask())
            return fixed_->save();
    } else if (index == TabObservaciones) {
        // Observations are saved without asking, and leaving succeeds even when that save fails.
        saveObservations();
    }
    return true;
}

void TfagMantagendas::loadUsers() {
    // Kept as the before-state that saveUsers hands to the store along with the new ticks.
    usersBefore_ = store_.usersWithAccess(agenda_);
    // Blocked so that setting the ticks does not enable the save button.
    const QSignalBlocker blocker(users_);
    users_->clear();
    for (const auto& [id, name] : store_.users()) {
        auto* item = new QListWidgetItem(name, users_);
        item->setData(Qt::UserRole, id);
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        // Without the users right the ticks are shown but cannot be changed.
        if (rights_.users)
            flags |= Qt::ItemIsUserCheckable;
        item->setFlags(flags);
        item->setCheckState(usersBefore_.contains(id) ? Qt::Checked : Qt::Unchecked);
    }
    saveUsers_->setEnabled(false);
}

void TfagMantagendas::markUsers(int how) {
    for (int row = 0; row < users_->count(); ++row) {
        QListWidgetItem* item = users_->item(row);
        // For how 2, any item not fully checked becomes checked; any how other than 0 or 2 clears
        // every tick.
        const bool on = how == 0 || (how == 2 && item->checkState() != Qt::Checked);
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
}

bool TfagMantagendas::saveUsers() {
    QSet<int> now;
    // The user id comes from the UserRole data that loadUsers stored on each item.
    for (int row = 0; row < users_->count(); ++row)
        if (users_->item(row)->checkState() == Qt::Checked)
            now.insert(users_->item(row)->data(Qt::UserRole).toInt());
    try {
        store_.saveUsers(agenda_, usersBefore_, now);
    } catch (const fb::Error& e) {
        ui().error(e.userText());
        // False keeps the user on this tab, or the window open, with the ticks as edited.
        return false;
    }
    reload_ = true;
    // What other workstations gave or took meanwhile shows too.
    loadUsers();
    return true;
}

void TfagMantagendas::saveObservations() {
    // Nothing is written when no agenda is chosen or the text is unchanged since it was loaded.
    if (agenda_ == 0 || !observations_->document()->isModified())
        return;
    try {
        store_.saveObservations(agenda_, observations_->toPlainText());
        observations_->document()->setModified(false);
        reload_ = true;
    } catch (const fb::RowChangedElsewhere& e) {
        ui().warning(e.message() + blankLine() + QStringLiteral("Las observaciones no se han guardado."));
    } catch (const fb::Error& e) {
        ui().error(e.userText());
    }
}

void TfagMantagendas::done(int result) {
    // Changes that could not be saved keep the window open with them.
    if (!leaveTab(tabs_->currentIndex()))
        return;
    QDialog::done(result);
}

} // namespace pv

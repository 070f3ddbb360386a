#pragma once

#include "agenda/agendastore.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace pv {

class AgendaExceptionTab;
class AgendaFixedTab;

// What the agenda configuration may change, for the user who opens it.
struct AgendaSetupRights {
    int user = -1;
    QString userName;
    bool users = true;     // who has access to an agenda
    bool schedules = true; // its fixed schedule and exceptions
};

// "Agendas": the configuration of the agendas a user may open: who has access to each, its fixed
// schedule, its exceptions month by month and its observations. swRecargar() tells the
// appointment book whether anything was saved.
class TfagMantagendas : public QDialog {
    Q_OBJECT
public:
    TfagMantagendas(AgendaStore& store, const AgendaSetupRights& rights, QWidget* parent = nullptr);
    ~TfagMantagendas() override;

    bool swRecargar() const { return reload_; }
    // The agenda being configured (0 when the user has none).
    int agenda() const { return agenda_; }
    void selectAgenda(int row);
    // Moves to a tab as a click on it does: unsaved changes of the tab left are asked about first.
    void goToTab(int index);

    QTabWidget& tabs() const { return *tabs_; }
    AgendaFixedTab& fixedTab() const { return *fixed_; }
    AgendaExceptionTab& exceptionTab() const { return *exceptions_; }
    QListWidget& usersList() const { return *users_; }
    bool saveUsers();

    enum Tab { TabAgendas, TabUsuarios, TabHorarioFijo, TabHorarioAleatorio, TabObservaciones };

protected:
    void done(int result) override;

private:
    void loadTab(int index);
    // Asks about the unsaved changes of a tab being left; Yes saves them. False when they could
    // not be saved: the user stays on the tab with what they changed.
    bool leaveTab(int index);
    void loadUsers();
    void saveObservations();
    void markUsers(int how);

    AgendaStore& store_;
    AgendaSetupRights rights_;
    std::vector<AgendaEntry> agendas_;
    int agenda_ = 0;
    QString agendaName_;
    bool reload_ = false;
    int currentTab_ = TabAgendas;
    QSet<int> usersBefore_;
    QString observationsRead_;

    QTabWidget* tabs_ = nullptr;
    QGroupBox* agendaGroup_ = nullptr;
    QListWidget* agendaList_ = nullptr;
    QLabel* usersCaption_ = nullptr;
    QListWidget* users_ = nullptr;
    QPushButton* saveUsers_ = nullptr;
    AgendaFixedTab* fixed_ = nullptr;
    AgendaExceptionTab* exceptions_ = nullptr;
    QPlainTextEdit* observations_ = nullptr;
};

} // namespace pv

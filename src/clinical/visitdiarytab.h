#pragma once

#include "clinical/diaryrules.h"
#include "clinical/tdmv.h"
#include "clinical/visitdiary.h"
#include "patients/patientsearch.h"

#include <QList>
#include <QWidget>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;
class QToolButton;

namespace pv {

class TpvComboBox;
class VisitDiaryModel;

// What the diary asks of the visit screen around it.
struct DiaryHost {
    // Whether the user may see a tab (and it is there to be seen).
    std::function<bool(VisitTab)> tabVisible;
    // Opens a visit on a tab.
    std::function<void(int visit, VisitTab tab)> openVisit;
    // Looks the patient's appointments up in the book, modally.
    std::function<void(int practitioner, int historia, const QString& practitionerName,
                       const QString& patientName)>
        openAgenda;
    // The recent patients, and one put first of them.
    std::function<QList<int>()> recentPatients;
    std::function<void(int historia)> patientShown;
    std::function<QString(int historia)> recentText;
};

// The "Diario de visitas" tab: the visits the filters let through, newest first, with their seen
// marks, invoices, observations, documents and today's waiting times. From it visits are marked
// seen or pending, opened on the tab the user needs, found by number, deleted (through the
// screen's "Borrar") and their patients' appointments looked up in the book.
class VisitDiaryTab : public QWidget {
    Q_OBJECT
public:
    VisitDiaryTab(Tdm& dm, ClinicalUser user, int doubleClickSetting, DiaryHost host,
                  QWidget* parent = nullptr);
    ~VisitDiaryTab() override;

    // The filters set when the screen opens: the practitioner (0: "TODOS") and the two options.
    void setOptions(bool onlyToday, bool byTime);
    bool onlyToday() const;
    bool byTime() const;
    void setPractitioner(int id);

    // Reads the diary with the filters on screen; the first row becomes current.
    void reload();
    // Something the diary shows changed: it is read again when the tab is next entered.
    void markStale() { stale_ = true; }
    bool stale() const { return stale_; }
    // The tab is entered.
    void entered();

    // The current row's visit (0: none), and whether its patient cancelled his data.
    int currentVisit() const;
    bool currentRowCancelled() const;
    // Selects the row of a visit among those loaded; false when it is not there.
    bool selectVisit(int visit);

    // Commands.
    void Visto();
    void Pendiente();
    void BuscarVisita();
    void BuscarCitaEnAgenda();
    void Todos();
    void Yo();
    void historyLeft();
    void openRow(int row, int column);

    VisitDiary& store() { return *store_; }
    QTableView* grid() const { return grid_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void mark(bool seen);
    // A row of a cancelled patient is refused to everyone but the administrator.
    bool refusedForCancelledPatient();
    void showPatientSearchMenu();
    void searchPatient(PatientSearchBy how);
    void chooseHistory(int historia);
    void showYo();
    void showContextMenu(const QPoint& at);

    Tdm& dm_;
    ClinicalUser user_;
    int doubleClickSetting_;
    DiaryHost host_;
    std::unique_ptr<VisitDiary> store_;
    VisitDiaryModel* model_ = nullptr;
    bool stale_ = true;
    bool filling_ = false;

    TpvComboBox* practitioner_ = nullptr;
    QPushButton* all_ = nullptr;
    QPushButton* me_ = nullptr;
    QLineEdit* historia_ = nullptr;
    QToolButton* historySearch_ = nullptr;
    QLabel* patientName_ = nullptr;
    QCheckBox* onlyToday_ = nullptr;
    QCheckBox* byTime_ = nullptr;
    QTableView* grid_ = nullptr;
    QTimer* waitingClock_ = nullptr;
};

} // namespace pv

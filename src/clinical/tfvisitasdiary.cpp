// The visit screen's side of the diary: the tab made with what it asks of the screen, the visits
// it opens and the appointment book it looks a patient up in.

#include "agenda/tfagendatabs.h"
#include "clinical/tfvisitas.h"
#include "clinical/visitdiarytab.h"

#include <QTabWidget>

namespace pv {

QWidget* TfVisitas::buildDiaryTab() {
    DiaryHost host;
    host.tabVisible = [this](VisitTab tab) {
        const int index = static_cast<int>(tab);
        return tabAllowed(defaults_.rights, tab) && tabs_->isTabEnabled(index);
    };
    host.openVisit = [this](int visit, VisitTab tab) { openFromDiary(visit, tab); };
    host.openAgenda = [this](int practitioner, int historia, const QString& practitionerName,
                             const QString& patientName) {
        openAgendaFor(practitioner, historia, practitionerName, patientName);
    };
    host.recentPatients = [this] { return recent_; };
    host.patientShown = [this](int historia) { recent_ = pushRecent(recent_, historia); };
    host.recentText = [this](int historia) { return store_->recentPatientText(historia); };
    diary_ = new VisitDiaryTab(dm_, context_.user, context_.doubleClickTab, std::move(host));
    diary_->setOptions(diaryOnlyToday_, diaryByTime_);
    return diary_;
}

void TfVisitas::openFromDiary(int visit, VisitTab tab) {
    if (enteringVisit())
        store_->cancelNewVisit();
    else if (!postPending())
        return;
    moveTo(visit);
    tabs_->setCurrentIndex(static_cast<int>(tab));
}

void TfVisitas::openAgendaFor(int practitioner, int historia, const QString& practitionerName,
                              const QString& patientName) {
    TfAgendaTabs book(dm_, context_.agenda, this,
                      VisitPatient{practitioner, historia, practitionerName, patientName});
    book.AddTab()->start();
    runDialog(book);
}

} // namespace pv

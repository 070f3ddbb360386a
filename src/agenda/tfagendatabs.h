#pragma once

#include "agenda/tfagenda.h"

#include <QDialog>

class QTabWidget;

namespace pv {

// "Agenda": the appointment book, an agenda per tab ("Nueva agenda" adds one). What a tab writes
// to a day is shown at once by the other tabs showing it.
class TfAgendaTabs : public QDialog {
    Q_OBJECT
public:
    // From the visit screen, `patient` names the practitioner and the patient to book for.
    TfAgendaTabs(Tdm& dm, const BookContext& context, QWidget* parent = nullptr,
                 const VisitPatient& patient = {});

    TfAgenda* AddTab();
    int tabCount() const;
    TfAgenda* tab(int index) const;
    void closeTab(int index);
    // "Buscar": the appointment search, kept for the window's life.
    void Buscar();
    class TfAgbusqueda* searchWindow() const {
        return search_;
    }
    const CopyPaste& buffer() const { return buffer_; }
    const VisitPatient& visitPatient() const { return fromVisit_; }

protected:
    void done(int result) override;

private:
    Tdm& dm_;
    BookContext context_;
    QTabWidget* tabs_ = nullptr;
    CopyPaste buffer_;
    VisitPatient fromVisit_;
    class TfAgbusqueda* search_ = nullptr;
};

} // namespace pv

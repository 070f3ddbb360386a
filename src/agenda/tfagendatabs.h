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
    TfAgendaTabs(Tdm& dm, const BookContext& context, QWidget* parent = nullptr);

    TfAgenda* AddTab();
    int tabCount() const;
    TfAgenda* tab(int index) const;
    void closeTab(int index);

protected:
    void done(int result) override;

private:
    Tdm& dm_;
    BookContext context_;
    QTabWidget* tabs_ = nullptr;
};

} // namespace pv

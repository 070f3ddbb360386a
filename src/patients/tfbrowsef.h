#pragma once

#include "patients/datebrowse.h"

#include <QDialog>

class QTableWidget;

namespace pv {

class TpvEdFecha;

// "Browse fecha": type a date and leave the field; the rows of that date show; Enter or a double
// click returns the row's key, Escape nothing.
class TFBrowsef : public QDialog {
    Q_OBJECT
public:
    TFBrowsef(Tdm& dm, DateBrowseParams params, QWidget* parent = nullptr);

    // Shows the window modally; the chosen key (0 or empty text when nothing was chosen).
    static QVariant browse(Tdm& dm, const DateBrowseParams& params, QWidget* parent = nullptr);

    void search(const QDate& date);
    void choose();
    QVariant chosenKey() const { return result_; }
    QTableWidget& grid() const { return *grid_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Tdm& dm_;
    DateBrowseParams params_;
    TpvEdFecha* date_ = nullptr;
    QTableWidget* grid_ = nullptr;
    QVariant result_;
};

} // namespace pv

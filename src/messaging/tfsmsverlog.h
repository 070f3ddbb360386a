#pragma once

#include "common/tsortcol.h"

#include <QDialog>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QTableView;

namespace pv {

class Tdm;
class TpvEdFecha;
namespace fb {
class DataSet;
class DataSetModel;
} // namespace fb

// "SMS enviados": the SMS that went out between two dates (both today at first), by date or by
// the column whose title was clicked; the kind of each as an icon, its text, the gateway's answer
// and where it was sent from. "Exportar" writes the listed rows to a file.
class Tfsmsverlog : public QDialog {
    Q_OBJECT
public:
    explicit Tfsmsverlog(Tdm& dm, QWidget* parent = nullptr);
    ~Tfsmsverlog() override;

    // "Ver"; false when the dates are not valid.
    bool Ver();
    // A click on a column's title: the list in that column's order (not by the kind).
    void sortBy(int column);
    // "Exportar": the listed rows, to the file the user picks (or `file`).
    bool Exportar(const QString& file = {});
    fb::DataSet& rows() { return *rows_; }

private:
    void showCurrent();

    Tdm& dm_;
    TSortCol sort_;
    std::unique_ptr<fb::DataSet> rows_;
    std::unique_ptr<fb::DataSetModel> model_;
    TpvEdFecha* desde_ = nullptr;
    TpvEdFecha* hasta_ = nullptr;
    QTableView* grid_ = nullptr;
    QPlainTextEdit* texto_ = nullptr;
    QPlainTextEdit* resultado_ = nullptr;
    QLabel* informacion_ = nullptr;
};

} // namespace pv

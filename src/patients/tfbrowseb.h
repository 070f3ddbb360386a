#pragma once

#include "patients/lookupsession.h"

#include <QDialog>
#include <QVariant>
#include <memory>

class QLineEdit;
class QPushButton;
class QRadioButton;
class QGroupBox;
class QTableView;

namespace pv {

namespace fb {
class DataSet;
class DataSetModel;
} // namespace fb

// "Browse4": the keyed look-up window. Typing in the grid searches the chosen column (the key
// or the search field); Enter or a double click returns the current row's key, Esc returns
// nothing, F1 switches between "Comienza por" and "Contiene (F1)", Left/Home choose the key
// column and Right/End the search field. In large-table mode the grid is sky blue, the search
// is always "contains" and runs with "Buscar (Enter)".
class TFBrowseb : public QDialog {
    Q_OBJECT
public:
    explicit TFBrowseb(const LookupParams& params, QWidget* parent = nullptr);
    ~TFBrowseb() override;

    // Shows the window modally and returns the chosen key: an integer for a numeric key, text
    // otherwise; 0 or empty text when nothing was chosen.
    static QVariant browse(const LookupParams& params, QWidget* parent = nullptr);

    // The chosen key (0 or empty text until a row is chosen).
    QVariant chosenKey() const { return result_; }
    LookupSession& session() { return *session_; }

    // Enter: in large-table mode a pending text is searched first; otherwise the row is chosen.
    void BtBuscarClick();
    void choose();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool handleKey(int key, const QString& text);
    void setColumn(LookupColumn column);
    void showState();

    std::unique_ptr<fb::DataSet> ownRows_;
    std::unique_ptr<LookupSession> session_;
    std::unique_ptr<fb::DataSetModel> model_;
    QVariant result_;
    QLineEdit* edit_ = nullptr;
    QGroupBox* modes_ = nullptr;
    QRadioButton* beginsWith_ = nullptr;
    QRadioButton* contains_ = nullptr;
    QPushButton* search_ = nullptr;
    QTableView* grid_ = nullptr;
};

} // namespace pv

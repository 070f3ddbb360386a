#pragma once

#include "billing/ratetablestore.h"

#include <QDialog>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QListWidget;

namespace pv {

class Tdm;
class TpvComboBox;
class TpvProgressBar;

// A list of rate tables with tick boxes ("Marcar todos" and the rest on its context menu), as the
// copy and the increase choose their tables: every entry unticked.
QListWidget* rateTableCheckList(QWidget* parent, const char* name);
void fillRateTableCheckList(QListWidget* list, const std::vector<RateTableRef>& tables);
std::vector<RateTableRef> tickedRateTables(const QListWidget* list);

// "Copiar Baremo": one rate table's names, codes and prices copied onto the rate tables ticked,
// keeping or replacing what they have, keeping or deleting the services the origin lacks; all of
// it as one unit of work.
class TfCopiarBaremo : public QDialog {
    Q_OBJECT
public:
    explicit TfCopiarBaremo(Tdm& dm, QWidget* parent = nullptr);
    ~TfCopiarBaremo() override;

    RateTableStore& store() { return store_; }
    // What the window asks for now.
    RateCopy request() const;
    // "Copiar": true when the copy was made.
    bool Copiar();

private:
    void originInsurerChosen(int index);
    void fillDestinations();

    RateTableStore store_;
    std::vector<RateTableRef> tables_;
    TpvComboBox* originInsurer_ = nullptr;
    TpvComboBox* originTable_ = nullptr;
    QListWidget* destinations_ = nullptr;
    QCheckBox* copyName_ = nullptr;
    QCheckBox* copyCode_ = nullptr;
    QCheckBox* copyPrice_ = nullptr;
    QButtonGroup* existing_ = nullptr;
    QButtonGroup* extra_ = nullptr;
    TpvProgressBar* progress_ = nullptr;
};

} // namespace pv

#pragma once

#include "billing/ratetablestore.h"

#include <QDialog>

class QListWidget;

namespace pv {

class Tdm;
class TpvEditNum;

// "Aumentar Baremos": every price of the rate tables ticked raised (or lowered) by a percentage,
// as one unit of work.
class TfAumentarBaremos : public QDialog {
    Q_OBJECT
public:
    explicit TfAumentarBaremos(Tdm& dm, QWidget* parent = nullptr);
    ~TfAumentarBaremos() override;

    RateTableStore& store() { return store_; }
    // The percentage typed, two decimals.
    Money percent() const;
    // "Ok": true when the prices were changed.
    bool Ok();

private:
    RateTableStore store_;
    QListWidget* tables_ = nullptr;
    TpvEditNum* percent_ = nullptr;
};

} // namespace pv

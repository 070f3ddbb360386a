#pragma once

#include "clinical/diaryrules.h"
#include "platform/fb/datasetmodel.h"

namespace pv {

// The diary's grid over IbqDiario: the columns in the diary's order with their titles and hints,
// icons for the seen mark, the observations and the documents, the invoice count lime when the
// visit has invoices, and the rows of patients who cancelled their data in red.
class VisitDiaryModel : public fb::DataSetModel {
    Q_OBJECT
public:
    explicit VisitDiaryModel(fb::DataSet* diary, QObject* parent = nullptr);

    // What a double click on this column leads to.
    DiaryCell cellOf(int column) const;
    // The waiting times move on with the clock: the column is shown again.
    void refreshWaitingTimes();

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QString fieldAt(int column) const;
};

} // namespace pv

/*
 * Lists the SMS that one filter selects in a table and shows the text and gateway answer of the
 * current row in two panes below it. The constructor builds the widgets and loads the rows once
 * into rows_ through SentMessages. It fills the grid in that same order, so grid row n is
 * rows_[n]. showCurrent is connected before the grid is filled, and from then on it follows the
 * grid's current cell.
 */
#include "messaging/tfsmsver.h"

#include "common/dialogparts.h"
#include "messaging/sentlistparts.h"
#include "platform/fb/error.h"
#include "platform/runtime/uiservice.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace pv {

Tfsmsver::Tfsmsver(Tdm& dm, const SmsFilter& filter, const QString& caption, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("Tfsmsver"));
    setWindowTitle(caption);
    grid_ = sentMessagesGrid(this, "DbgSms", {"Fecha", "Móvil", "Remitente"});
    QHBoxLayout* panes = smsPanes(this, texto_, resultado_);
    QPushButton* quit = namedButton(this, "BbSalir", QStringLiteral("Salir"));
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_, 1);
    layout->addLayout(panes);
    layout->addLayout(buttonRow({quit}));
    resize(620, 480);

    try {
        // A database error is shown to the user and rows_ stays empty, so the dialog opens with an
        // empty grid instead of failing.
        rows_ = SentMessages(dm).sms(filter);
    } catch (const fb::Error& e) {
        ui().error(e.userText());
    }
    std::vector<QStringList> lines;
    for (const SentSms& sms : rows_)
        lines.push_back({sentAt(sms.fecha), sms.movil, sms.remitente});
    connect(grid_, &QTableWidget::currentCellChanged, this, &Tfsmsver::showCurrent);
    showSentRows(grid_, lines);
}

void Tfsmsver::showCurrent() {
    const int row = grid_->currentRow();
    // The bounds check also covers -1, which the grid reports when no cell is current; both panes
    // are cleared then.
    const bool any = row >= 0 && row < static_cast<int>(rows_.size());
    texto_->setPlainText(any ? rows_.at(static_cast<std::size_t>(row)).texto : QString());
    resultado_->setPlainText(any ? rows_.at(static_cast<std::size_t>(row)).resultado : QString());
}

} // namespace pv

/*
 * Small builders shared by the sent-message windows: a titled grid, a filler that copies string
 * rows into it, a read-only text pane, a pair of SMS panes in group boxes, and the date format the
 * lists use. Every widget is created with the given parent, which owns it.
 */
#include "messaging/sentlistparts.h"

#include "common/dialogparts.h"

#include <QDateTime>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTableWidget>

namespace pv {

QTableWidget* sentMessagesGrid(QWidget* parent, const char* name, std::initializer_list<const char*> titles) {
    // The column count comes from the number of titles, and the grid starts with no rows.
    auto* grid = new QTableWidget(0, static_cast<int>(titles.size()), parent);
    grid->setObjectName(QLatin1String(name));
    QStringList headers;
    for (const char* title : titles)
        headers << QString::fromUtf8(title);
    grid->setHorizontalHeaderLabels(headers);
    browseRows(grid);
    return grid;
}

void showSentRows(QTableWidget* grid, const std::vector<QStringList>& rows) {
    grid->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < grid->rowCount(); ++r) {
        const QStringList& cells = rows.at(static_cast<std::size_t>(r));
        // A row with more cells than the grid has columns loses the extra cells; a row with fewer
        // leaves the rest of its columns empty.
        for (int c = 0; c < cells.size() && c < grid->columnCount(); ++c)
            grid->setItem(r, c, new QTableWidgetItem(cells.at(c)));
    }
    grid->resizeColumnsToContents();
    // An empty list leaves the grid with no current cell.
    if (!rows.empty())
        grid->setCurrentCell(0, 0);
}

QPlainTextEdit* sentMessagePane(QWidget* parent, const char* name) {
    auto* pane = new QPlainTextEdit(parent);
    pane->setObjectName(QLatin1String(name));
    pane->setReadOnly(true);
    return pane;
}

QHBoxLayout* smsPanes(QWidget* parent, QPlainTextEdit*& texto, QPlainTextEdit*& resultado) {
    texto = sentMessagePane(parent, "MemoTexto");
    resultado = sentMessagePane(parent, "MemoResultado");
    auto* panes = new QHBoxLayout;
    for (auto [title, pane] : {std::pair{"Contenido del sms", texto}, std::pair{"Resultado", resultado}}) {
        auto* box = new QGroupBox(QString::fromUtf8(title), parent);
        (new QVBoxLayout(box))->addWidget(pane);
        panes->addWidget(box);
    }
    return panes;
}

QString sentAt(const QDateTime& moment) {
    // An invalid moment gives an empty string, so a missing date shows as a blank cell.
    return moment.isValid() ? moment.toString(QStringLiteral("dd/MM/yyyy hh:mm")) : QString();
}

} // namespace pv

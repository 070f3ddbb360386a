#pragma once

#include <QString>
#include <QStringList>
#include <initializer_list>
#include <vector>

class QDateTime;
class QHBoxLayout;
class QPlainTextEdit;
class QTableWidget;
class QWidget;

namespace pv {

// The parts the lists of sent messages share: a read-only grid of whole rows with alternate
// shading, a read-only text pane, and the date as the lists write it.
QTableWidget* sentMessagesGrid(QWidget* parent, const char* name, std::initializer_list<const char*> titles);
// Fills the grid with one line per row, its columns as wide as their texts, the cursor on the first.
void showSentRows(QTableWidget* grid, const std::vector<QStringList>& rows);
QPlainTextEdit* sentMessagePane(QWidget* parent, const char* name);
// The two panes of an SMS side by side, "Contenido del sms" and "Resultado" ("MemoTexto",
// "MemoResultado"), made into `texto` and `resultado`.
QHBoxLayout* smsPanes(QWidget* parent, QPlainTextEdit*& texto, QPlainTextEdit*& resultado);
QString sentAt(const QDateTime& moment);

} // namespace pv

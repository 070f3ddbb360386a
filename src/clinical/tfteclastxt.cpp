/*
 * Shows one user's text keys in a two-column grid, with the letter read-only and the text
 * editable. Each edited text is written back through the paragraph store as soon as its cell is
 * committed. The constructor fills the grid before connecting itemChanged, and the handler passes
 * only column-1 edits to written. The event filter catches Ctrl+Enter on the grid and, only when
 * the dialog was opened from the visit screen, hands the current row's text to chooseCurrent,
 * which keeps it and accepts.
 */
#include "clinical/tfteclastxt.h"

#include "common/dialogparts.h"
#include "common/writeproblem.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace pv {

TfTeclastxt::TfTeclastxt(ParagraphStore& store, int user, const QString& userName, bool fromVisit,
                         QWidget* parent)
    : QDialog(parent), store_(store), fromVisit_(fromVisit) {
    setObjectName(QStringLiteral("TfTeclastxt"));
    setWindowTitle(QStringLiteral("Teclas de texto de ") + userName);
    const QString info =
        fromVisit ? QStringLiteral(
                        "Para insertar un texto en el párrafo desde esta pantalla pulse Ctrl+ENTER en la "
                        "linea correspondiente.\nLe recordamos que puede insertar el texto pulsando Alt+la "
                        "tecla correspondiente cuando está en el cuadro de edición del párrafo.")
                  : QStringLiteral(
                        "Para facilitar la redacción de los informes médicos puede asignar un texto a cada "
                        "combinación de teclas.\nLa combinación de teclas se consigue pulsando la tecla Alt "
                        "(a la izquierda del espacio) y la tecla correspondiente.");
    auto* note = new QLabel(info, this);
    note->setObjectName(QStringLiteral("LbInfo"));
    note->setWordWrap(true);
    grid_ = new QTableWidget(0, 2, this);
    grid_->setObjectName(QStringLiteral("DbgTeclas"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("Alt +"), QStringLiteral("Texto")});
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->setColumnWidth(0, 50);
    // The dialog filters the grid's key presses so that it sees Ctrl+Enter before the table acts
    // on it.
    grid_->installEventFilter(this);
    QPushButton* quit = namedButton(this, "BbSalir", QStringLiteral("Salir"));
    // Without auto-default, Return pressed inside the dialog does not press Salir and close it.
    quit->setAutoDefault(false);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addWidget(grid_, 1);
    layout->addLayout(buttonRow({quit}));
    resize(520, 620);

    keys_ = store_.textKeys(user);
    // The handler is connected only after the rows are filled, and it also ignores changes while
    // loading_ is set, so filling the grid never writes.
    loading_ = true;
    grid_->setRowCount(static_cast<int>(keys_.size()));
    for (int r = 0; r < grid_->rowCount(); ++r) {
        // Row r always shows keys_[r]; written relies on this pairing to find the key of an edited
        // row.
        const TextKey& k = keys_.at(static_cast<std::size_t>(r));
        auto* letter = new QTableWidgetItem(QString(k.tecla));
        letter->setFlags(letter->flags() & ~Qt::ItemIsEditable);
        grid_->setItem(r, 0, letter);
        grid_->setItem(r, 1, new QTableWidgetItem(k.txt));
    }
    loading_ = false;
    connect(grid_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!loading_ && item->column() == 1)
            written(item->row());
    });
    // Starting on the first row's text cell lets the user type a text straight away.
    if (grid_->rowCount() > 0)
        grid_->setCurrentCell(0, 1);
}

// The cell text is cut to 255 characters and compared with the last text written, so only a real
// change is saved. key.txt is updated only after saveTextKey succeeds, so a failed write keeps the
// old value and the next edit compares against it. A 300-character paste is saved as its first 255
// characters, while the cell still shows all 300.
void TfTeclastxt::written(int row) {
    TextKey& key = keys_.at(static_cast<std::size_t>(row));
    const QString typed = grid_->item(row, 1)->text().left(255);
    if (typed == key.txt)
        return;
    try {
        store_.saveTextKey(key.id, key.txt, typed);
        key.txt = typed;
    } catch (const std::exception& e) {
        reportWriteProblem(e);
    }
}

// Outside the visit screen, or with no current row (row -1), nothing is chosen and the dialog
// stays open.
void TfTeclastxt::chooseCurrent() {
    const int row = grid_->currentRow();
    if (!fromVisit_ || row < 0)
        return;
    TextoSeleccionado = grid_->item(row, 1)->text();
    accept();
}

bool TfTeclastxt::eventFilter(QObject* watched, QEvent* event) {
    // Either Return or keypad Enter counts, but only with Ctrl held and only from the visit
    // screen. Returning true consumes the key, and every other event goes on to QDialog.
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & Qt::ControlModifier) && fromVisit_) {
            chooseCurrent();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace pv

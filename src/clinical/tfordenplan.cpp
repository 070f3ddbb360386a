/*
 * Lets the user choose a paragraph and put its templates in the order they will be offered, then
 * stores that order. Choosing a paragraph in the combo runs load, which refills the list with
 * template names and keeps each template's number in the item's user data. Subir and Bajar go
 * through move to shift the current row; dragging reorders the same list. Guardar reads the
 * numbers back in row order through shownOrder and hands them to the store, and the dialog stays
 * open afterwards.
 */
#include "clinical/tfordenplan.h"

#include "common/dialogparts.h"
#include "common/writeproblem.h"
#include "platform/runtime/uiservice.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace pv {

TfOrdenplan::TfOrdenplan(ParagraphStore& store, QWidget* parent) : QDialog(parent), store_(store) {
    setObjectName(QStringLiteral("TfOrdenplan"));
    setWindowTitle(QStringLiteral("Ordenar plantillas"));
    paragraph_ = new QComboBox(this);
    paragraph_->setObjectName(QStringLiteral("CbParrafo"));
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("LbPlantillas"));
    // Dragging reorders the rows themselves, so shownOrder saves a dragged order exactly as it
    // saves one made with the buttons.
    list_->setDragDropMode(QAbstractItemView::InternalMove);
    QPushButton* up = namedButton(this, "BbSubir", QStringLiteral("Subir"));
    QPushButton* down = namedButton(this, "BbBajar", QStringLiteral("Bajar"));
    QPushButton* save = namedButton(this, "BbGuardar", QStringLiteral("Guardar"));
    QPushButton* quit = namedButton(this, "BbSalir", QStringLiteral("Salir"));
    connect(up, &QPushButton::clicked, this, &TfOrdenplan::Subir);
    connect(down, &QPushButton::clicked, this, &TfOrdenplan::Bajar);
    connect(save, &QPushButton::clicked, this, &TfOrdenplan::Guardar);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    paragraphs_ = store_.paragraphs();
    for (const Paragraph& p : paragraphs_)
        paragraph_->addItem(p.nombre, p.id);
    // Adding the first item makes it current; resetting to -1 leaves nothing chosen, and since
    // load is connected only afterwards, the list starts empty.
    paragraph_->setCurrentIndex(-1);
    connect(paragraph_, &QComboBox::currentIndexChanged, this, &TfOrdenplan::load);
    auto* note = new QLabel(QStringLiteral("Cuando vaya a insertar una plantilla en un párrafo, estas se "
                                           "presentarán en el orden siguiente."),
                            this);
    note->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Seleccione un párrafo"), this));
    layout->addWidget(paragraph_);
    layout->addWidget(new QLabel(QStringLiteral("Plantillas asociadas a este párrafo"), this));
    layout->addWidget(list_, 1);
    layout->addWidget(note);
    layout->addLayout(buttonRow({save, quit}, {up, down}));
    resize(420, 480);
}

void TfOrdenplan::selectParagraph(int id) {
    // findData gives -1 for a number not in the combo, which clears the choice and, through load,
    // empties the list.
    paragraph_->setCurrentIndex(paragraph_->findData(id));
}

void TfOrdenplan::load() {
    list_->clear();
    // With no paragraph chosen the list stays empty.
    if (paragraph_->currentIndex() < 0)
        return;
    for (const Template& t : store_.templates(paragraph_->currentData().toInt())) {
        auto* item = new QListWidgetItem(t.nombre, list_);
        item->setData(Qt::UserRole, t.id);
    }
    if (list_->count() > 0)
        list_->setCurrentRow(0);
}

// Moves the current row by `by` (-1 up, +1 down) and ignores moves off either end; with 3 rows,
// row 2 and by 1 give 3, which is not below the count, so nothing moves.
void TfOrdenplan::move(int by) {
    const int row = list_->currentRow();
    const int to = row + by;
    if (row < 0 || to < 0 || to >= list_->count())
        return;
    // takeItem and insertItem move the same item, so its stored template number moves with it.
    QListWidgetItem* item = list_->takeItem(row);
    list_->insertItem(to, item);
    list_->setCurrentRow(to);
}

void TfOrdenplan::Subir() {
    move(-1);
}

void TfOrdenplan::Bajar() {
    move(1);
}

std::vector<int> TfOrdenplan::shownOrder() const {
    std::vector<int> ids;
    for (int r = 0; r < list_->count(); ++r)
        ids.push_back(list_->item(r)->data(Qt::UserRole).toInt());
    return ids;
}

void TfOrdenplan::Guardar() {
    // By number: two templates may share a name.
    try {
        // The busy indicator lives only for the write; a failure is reported and the shown order
        // is kept for another try.
        BusyIndicator busy;
        store_.saveOrder(shownOrder());
    } catch (const std::exception& e) {
        reportWriteProblem(e);
    }
}

} // namespace pv

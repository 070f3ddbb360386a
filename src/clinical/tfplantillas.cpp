/*
 * Edits the templates of each paragraph: a paragraph list, a grid with the chosen paragraph's
 * templates and a rich-text editor for the selected template. shownTemplate_ and shownText_ record
 * which template the editor holds and its text as loaded. flushText writes the editor back when it
 * was modified and runs before anything changes what is shown: a change of paragraph or template,
 * the commands, the editor losing focus and closing. showText then reloads the editor from the
 * store. When a write fails and the user keeps the changes, the switch or close is refused.
 */
#include "clinical/tfplantillas.h"

#include "common/dialogparts.h"
#include "common/tpvformutils.h"
#include "common/tpvrichedit.h"
#include "common/writeproblem.h"
#include "config/runstate.h"
#include "platform/runtime/uiservice.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace pv {

namespace {

// Leaving the editor writes the text.
class LeaveFilter : public QObject {
public:
    LeaveFilter(QObject* parent, std::function<void()> left) : QObject(parent), left_(std::move(left)) {}
    // Runs the callback on every focus loss of the watched object and then lets the event go on
    // unchanged.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusOut)
            left_();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> left_;
};

} // namespace

TfPlantillas::TfPlantillas(ParagraphStore& store, QWidget* parent) : QDialog(parent), store_(store) {
    setObjectName(QStringLiteral("TfPlantillas"));
    setWindowTitle(QStringLiteral("Plantillas"));
    paragraphList_ = new QListWidget(this);
    paragraphList_->setObjectName(QStringLiteral("LbParrafos"));
    grid_ = new QTableWidget(0, 1, this);
    grid_->setObjectName(QStringLiteral("DbgPlantillas"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("Nombre")});
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setStretchLastSection(true);
    text_ = new TpvRichEdit(this);
    text_->setObjectName(QStringLiteral("MemoPlantilla"));
    text_->setEnabled(false);
    // The filter has the dialog as parent, so it is deleted with it.
    text_->installEventFilter(new LeaveFilter(this, [this] { flushText(); }));

    connect(paragraphList_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!flushText())
            return;
        (void)row;
        // The row is not needed: currentParagraph reads the list's current row itself.
        loadTemplates(0);
    });
    connect(grid_, &QTableWidget::currentCellChanged, this, [this] {
        // Only a move to another template flushes and reloads; if the flush fails, the editor
        // keeps the old template's text.
        if (currentTemplate() != shownTemplate_ && flushText())
            showText();
    });
    struct Command {
        const char* name;
        const char* caption;
        void (TfPlantillas::*run)();
    };
    const Command commands[] = {
        {"BbNueva", "Nueva plantilla", &TfPlantillas::NuevaPlantilla},
        {"BbRenombrar", "Renombrar plantilla", &TfPlantillas::RenombrarPlantilla},
        {"BbDuplicar", "Duplicar plantilla", &TfPlantillas::DuplicarPlantilla},
        {"BbEliminar", "Eliminar plantilla", &TfPlantillas::EliminarPlantilla},
    };
    auto* buttons = new QVBoxLayout;
    for (const Command& c : commands) {
        QPushButton* b = namedButton(this, c.name, QString::fromUtf8(c.caption));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, c.run);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    QPushButton* quit = namedButton(this, "BbSalir", QStringLiteral("Salir"));
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);

    auto* lists = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Seleccione un párrafo"), this));
    left->addWidget(paragraphList_, 1);
    auto* middle = new QVBoxLayout;
    middle->addWidget(new QLabel(QStringLiteral("Plantillas asociadas al párrafo seleccionado"), this));
    middle->addWidget(grid_, 1);
    lists->addLayout(left, 1);
    lists->addLayout(middle, 1);
    lists->addLayout(buttons);
    auto* note =
        new QLabel(QStringLiteral("Cada párrafo puede tener varias plantillas. En el momento de escribir en "
                                  "un párrafo podrá insertar una plantilla mediante la tecla F9."),
                   this);
    note->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addWidget(new QLabel(QStringLiteral("Texto de la plantilla"), this));
    layout->addWidget(text_, 1);
    layout->addWidget(note);
    layout->addLayout(buttonRow({quit}));
    resize(760, 620);
    rememberWindowState(this, 1, {grid_});

    paragraphs_ = store_.paragraphs();
    for (const Paragraph& p : paragraphs_)
        paragraphList_->addItem(p.nombre);
    // With no paragraphs defined the dialog still opens, empty, after this notice.
    if (paragraphs_.empty())
        ui().info(QStringLiteral("No tiene definido ningún párrafo.") + blankLine() +
                  QStringLiteral("Para crear párrafos vaya al menú Maestros -> Párrafos"));
}

// 0 stands for "no paragraph" throughout; the same holds for templates in currentTemplate.
int TfPlantillas::currentParagraph() const {
    const int row = paragraphList_->currentRow();
    return row >= 0 && row < static_cast<int>(paragraphs_.size())
               ? paragraphs_.at(static_cast<std::size_t>(row)).id
               : 0;
}

int TfPlantillas::currentTemplate() const {
    const int row = grid_->currentRow();
    return row >= 0 && row < static_cast<int>(templates_.size())
               ? templates_.at(static_cast<std::size_t>(row)).id
               : 0;
}

void TfPlantillas::selectParagraph(int id) {
    for (std::size_t i = 0; i < paragraphs_.size(); ++i)
        if (paragraphs_[i].id == id)
            paragraphList_->setCurrentRow(static_cast<int>(i));
}

void TfPlantillas::selectTemplate(int id) {
    for (std::size_t i = 0; i < templates_.size(); ++i)
        if (templates_[i].id == id)
            grid_->selectRow(static_cast<int>(i));
}

void TfPlantillas::loadTemplates(int selectId) {
    const int paragraph = currentParagraph();
    templates_ = paragraph != 0 ? store_.templates(paragraph) : std::vector<Template>();
    {
        // Blocking the grid's signals keeps the row rebuild from running the currentCellChanged
        // handler against a half-built grid.
        QSignalBlocker quiet(grid_);
        grid_->setRowCount(static_cast<int>(templates_.size()));
        for (int r = 0; r < grid_->rowCount(); ++r)
            grid_->setItem(r, 0, new QTableWidgetItem(templates_.at(static_cast<std::size_t>(r)).nombre));
        grid_->clearSelection();
        grid_->setCurrentCell(-1, -1);
    }
    // selectId wins; if no template has that number no row is selected and showText disables the
    // editor, otherwise the first row is taken.
    if (selectId != 0)
        selectTemplate(selectId);
    else if (!templates_.empty())
        grid_->selectRow(0);
    showText();
}

void TfPlantillas::showText() {
    shownTemplate_ = currentTemplate();
    shownText_ = shownTemplate_ != 0 ? store_.templateText(shownTemplate_) : QByteArray();
    text_->setRtf(shownText_);
    // Cleared so only typing after this load counts as a change that flushText writes.
    text_->document()->setModified(false);
    // The editor is usable only with both a paragraph and a template chosen.
    text_->setEnabled(currentParagraph() != 0 && shownTemplate_ != 0);
}

bool TfPlantillas::flushText() {
    // Nothing to write counts as success; flushing_ keeps a nested call from writing while the
    // error messages are up.
    if (shownTemplate_ == 0 || !text_->document()->isModified() || flushing_)
        return true;
    // Whitespace-only text is stored as an empty byte array, as in the paragraph editor.
    const QByteArray typed = text_->toPlainText().trimmed().isEmpty() ? QByteArray() : text_->rtf();
    try {
        // The text as loaded goes with the new one.
        store_.saveTemplateText(shownTemplate_, shownText_, typed);
    } catch (const std::exception& e) {
        // The messages take the focus from the editor: that must not write it again meanwhile.
        flushing_ = true;
        const bool drop =
            letGoAfterWriteProblem(e, QStringLiteral("¿ Desea descartar los cambios de esta plantilla ?"));
        flushing_ = false;
        if (!drop)
            return false;
        // Discarding clears the modified mark at once; the zero-delay timer reloads the same
        // template after the caller's own work is done, reading its stored text again.
        text_->document()->setModified(false);
        QTimer::singleShot(0, this, [this] { loadTemplates(shownTemplate_); });
        return true;
    }
    // The written text becomes the new baseline for the next flush.
    shownText_ = typed;
    text_->document()->setModified(false);
    return true;
}

void TfPlantillas::NuevaPlantilla() {
    const int paragraph = currentParagraph();
    if (paragraph == 0) {
        ui().info(QStringLiteral("Seleccione un párrafo"));
        return;
    }
    if (!flushText())
        return;
    // A non-zero paragraph means the list has a valid current row, so currentItem is not null
    // here.
    const QString paragraphName = paragraphList_->currentItem()->text();
    const auto name = ui().inputText(QStringLiteral("Nueva plantilla ") + paragraphName,
                                     QStringLiteral("Introduzca el nombre"), QString(), {90, true, false});
    if (!name || name->trimmed().isEmpty())
        return;
    const int id = store_.addTemplate(paragraph, *name);
    // The new template is reselected by number and the editor gets the focus for its text.
    loadTemplates(id);
    text_->setFocus();
}

void TfPlantillas::RenombrarPlantilla() {
    const int id = currentTemplate();
    if (id == 0 || !flushText())
        return;
    const QString before = templates_.at(static_cast<std::size_t>(grid_->currentRow())).nombre;
    const auto name = ui().inputText(QStringLiteral("Renombrar plantilla"),
                                     QStringLiteral("Introduzca el nuevo nombre"), before, {90, true, false});
    // Nothing is written when the name, as templateName gives it, equals the current one.
    if (!name || name->trimmed().isEmpty() || templateName(*name) == before)
        return;
    try {
        store_.renameTemplate(id, before, *name);
    } catch (const std::exception& e) {
        reportWriteProblem(e);
    }
    // Reloads whether or not the rename was written, keeping the same template selected.
    loadTemplates(id);
}

void TfPlantillas::DuplicarPlantilla() {
    const int id = currentTemplate();
    if (id == 0 || !flushText())
        return;
    int copy = 0;
    try {
        copy = store_.duplicateTemplate(id);
    } catch (const std::exception& e) {
        reportWriteProblem(e);
        loadTemplates(0);
        return;
    }
    loadTemplates(copy);
    // loadTemplates(copy) has selected the copy, so the rename prompt acts on it; cancelling
    // leaves the name duplicateTemplate gave it.
    RenombrarPlantilla();
}

void TfPlantillas::EliminarPlantilla() {
    const int id = currentTemplate();
    if (id == 0)
        return;
    const QString name = templates_.at(static_cast<std::size_t>(grid_->currentRow())).nombre;
    if (!ui().confirm(QStringLiteral("¿ Seguro que quiere eliminar la plantilla %1 ?").arg(name.trimmed()),
                      QStringLiteral("¡ Atención !"), Answer::No))
        return;
    shownTemplate_ = 0; // what was typed goes with it
    store_.deleteTemplate(id);
    loadTemplates(0);
}

void TfPlantillas::done(int result) {
    // Every close path writes pending text first; a refused flush keeps the dialog open.
    if (!flushText())
        return;
    QDialog::done(result);
}

} // namespace pv

/*
 * Two dialogs over the paragraph store. TfParrafos shows every paragraph in a grid, with a badge
 * for the carry-over and allergy flags, and TfParrafos2 edits one paragraph's name, flags and
 * default rich text. Nuevo and Editar run TfParrafos2, modally or through a runner set from
 * outside, and then reload the grid, reselecting the paragraph by its number. Editar reads the
 * paragraph again from the store before editing, and Borrar looks up where it is used and asks for
 * one or, when it is in use, two confirmations before deleting. The grid's row index maps straight
 * into rows_, which each reload refreshes from the store.
 */
#include "clinical/tfparrafos.h"

#include "common/dialogparts.h"
#include "common/tpvformutils.h"
#include "common/tpvrichedit.h"
#include "common/writeproblem.h"
#include "config/runstate.h"
#include "platform/fb/dataset.h"
#include "platform/runtime/uiservice.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

namespace pv {

TfParrafos2::TfParrafos2(ParagraphStore& store, const Paragraph& paragraph, const QUrl& help, QWidget* parent)
    : QDialog(parent), store_(store), read_(paragraph) {
    setObjectName(QStringLiteral("TfParrafos2"));
    // A number of 0 marks a paragraph not yet stored.
    setWindowTitle(paragraph.id == 0 ? QStringLiteral("Nuevo párrafo") : QStringLiteral("Editar párrafo"));
    name_ = new QLineEdit(paragraph.nombre, this);
    name_->setObjectName(QStringLiteral("EdNombre"));
    name_->setMaxLength(50);
    forceUpperCase(name_);
    auto* explanation = new QLabel(
        QStringLiteral(
            "Si quiere que este párrafo se rellene automáticamente con el contenido  de este mismo párrafo "
            "en la última visita del paciente, marque la casilla siguiente (ej: Antecedentes)"),
        this);
    explanation->setWordWrap(true);
    recupera_ = new QCheckBox(QStringLiteral("Recuperar automáticamente de la última visita"), this);
    recupera_->setObjectName(QStringLiteral("ChkRecupera"));
    recupera_->setChecked(paragraph.recupera);
    aler_ = new QCheckBox(QStringLiteral("Párrafo de tipo alergias"), this);
    aler_->setObjectName(QStringLiteral("ChkAler"));
    aler_->setChecked(paragraph.aler);
    memo_ = new TpvRichEdit(this);
    memo_->setObjectName(QStringLiteral("MemoParrafo"));
    memo_->setRtf(paragraph.memo);
    auto* warning =
        new QLabel(QStringLiteral("Atención : tenga en cuenta que si introduce un texto predeterminado en "
                                  "un párrafo, al no estar vacío, este siempre se imprimirá."),
                   this);
    warning->setWordWrap(true);
    warning->setStyleSheet(QStringLiteral("color: red;"));
    auto* helpLink = new QPushButton(QStringLiteral("Consultar la ayuda sobre los párrafos"), this);
    helpLink->setObjectName(QStringLiteral("LbAyuda"));
    helpLink->setFlat(true);
    helpLink->setStyleSheet(QStringLiteral("color: palette(link); text-align: left;"));
    helpLink->setAutoDefault(false);
    connect(helpLink, &QPushButton::clicked, this, [help] { QDesktopServices::openUrl(help); });
    QPushButton* save = namedButton(this, "BbGuardar", QStringLiteral("Guardar"));
    QPushButton* cancel = namedButton(this, "BbCancelar", QStringLiteral("Cancelar"));
    connect(save, &QPushButton::clicked, this, &TfParrafos2::Guardar);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Nombre del párrafo"), this));
    layout->addWidget(name_);
    layout->addWidget(explanation);
    layout->addWidget(recupera_);
    layout->addWidget(aler_);
    layout->addWidget(new QLabel(QStringLiteral("Contenido predeterminado del párrafo. (Opcional)"), this));
    layout->addWidget(memo_, 1);
    layout->addWidget(warning);
    layout->addLayout(buttonRow({save, cancel}, {helpLink}));
    resize(560, 480);
}

// Returns false and leaves the dialog open on an empty name or a failed write; returns true only
// after accept.
bool TfParrafos2::Guardar() {
    if (name_->text().trimmed().isEmpty()) {
        ui().warning(QStringLiteral("Debe introducir un nombre de párrafo"));
        return false;
    }
    // Starting from the paragraph as read keeps its number and any field not shown here;
    // saveParagraph is given both the read and the edited version.
    Paragraph edited = read_;
    edited.nombre = name_->text();
    edited.recupera = recupera_->isChecked();
    edited.aler = aler_->isChecked();
    // An untouched default text keeps its stored bytes; an emptied one is stored as none.
    if (memo_->document()->isModified())
        edited.memo = memo_->toPlainText().trimmed().isEmpty() ? QByteArray() : memo_->rtf();
    try {
        // The number returned here is what TfParrafos reads through savedId to reselect the new or
        // edited row.
        saved_ = store_.saveParagraph(read_, edited);
    } catch (const std::exception& e) {
        reportWriteProblem(e);
        return false;
    }
    accept();
    return true;
}

TfParrafos::TfParrafos(ParagraphStore& store, int user, const QUrl& help, QWidget* parent)
    : QDialog(parent), store_(store), user_(user), help_(help) {
    setObjectName(QStringLiteral("TfParrafos"));
    setWindowTitle(QStringLiteral("Párrafos"));
    // Column 0 holds the name; columns 1 and 2 only carry a badge for the recupera and aler flags.
    grid_ = new QTableWidget(0, 3, this);
    grid_->setObjectName(QStringLiteral("DbgParrafos"));
    grid_->setHorizontalHeaderLabels(
        {QStringLiteral("Nombre"), QStringLiteral("Recuperar"), QStringLiteral("Alergias")});
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    connect(grid_, &QTableWidget::cellDoubleClicked, this, &TfParrafos::Editar);
    QPushButton* add = namedButton(this, "BbNuevo", QStringLiteral("Nuevo"));
    QPushButton* edit = namedButton(this, "BbEditar", QStringLiteral("Editar"));
    QPushButton* remove = namedButton(this, "BbBorrar", QStringLiteral("Borrar"));
    QPushButton* quit = namedButton(this, "BbSalir", QStringLiteral("Salir"));
    // With auto-default off, no button is pressed by Return; Return in the grid reaches the Editar
    // shortcut instead.
    for (QPushButton* b : {add, edit, remove, quit})
        b->setAutoDefault(false);
    connect(add, &QPushButton::clicked, this, &TfParrafos::Nuevo);
    connect(edit, &QPushButton::clicked, this, &TfParrafos::Editar);
    connect(remove, &QPushButton::clicked, this, &TfParrafos::Borrar);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    for (auto [key, command] :
         {std::pair{Qt::Key_Insert, &TfParrafos::Nuevo}, std::pair{Qt::Key_Return, &TfParrafos::Editar},
          std::pair{Qt::Key_Enter, &TfParrafos::Editar}, std::pair{Qt::Key_Delete, &TfParrafos::Borrar}})
        connect(new QShortcut(QKeySequence(key), grid_, nullptr, nullptr, Qt::WidgetShortcut),
                &QShortcut::activated, this, command);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_, 1);
    layout->addLayout(buttonRow({quit}, {add, edit, remove}));
    resize(520, 460);
    rememberWindowState(this, 1, {grid_});
    reload();
}

// Rebuilds every row from the store and selects the row whose number is selectId, or the first row
// when no row has it.
void TfParrafos::reload(int selectId) {
    rows_ = store_.paragraphs();
    grid_->setRowCount(static_cast<int>(rows_.size()));
    int selected = 0;
    for (int r = 0; r < grid_->rowCount(); ++r) {
        const Paragraph& p = rows_.at(static_cast<std::size_t>(r));
        grid_->setItem(r, 0, new QTableWidgetItem(p.nombre));
        for (auto [column, on] : {std::pair{1, p.recupera}, std::pair{2, p.aler}}) {
            auto* item = new QTableWidgetItem;
            // Unset flags leave an empty item, so the cell shows blank.
            if (on)
                item->setIcon(letterBadge(u'S', QColor(0x30, 0x90, 0x40)));
            grid_->setItem(r, column, item);
        }
        if (p.id == selectId)
            selected = r;
    }
    if (grid_->rowCount() > 0)
        grid_->selectRow(selected);
}

// Points into rows_, so the pointer is good only until the next reload; null when the grid has no
// current row.
const Paragraph* TfParrafos::current() const {
    const int row = grid_->currentRow();
    return row >= 0 && row < static_cast<int>(rows_.size()) ? &rows_.at(static_cast<std::size_t>(row))
                                                            : nullptr;
}

void TfParrafos::edit(const Paragraph& paragraph, bool isNew) {
    TfParrafos2 editor(store_, paragraph, help_, this);
    // A set runner answers the dialog in place of exec's modal loop.
    const int result = runner_ ? runner_(editor) : editor.exec();
    if (result == QDialog::Accepted)
        reload(editor.savedId());
    else if (!isNew)
        reload(paragraph.id);
}

void TfParrafos::Nuevo() {
    edit(Paragraph{}, true);
}

void TfParrafos::Editar() {
    const Paragraph* p = current();
    if (!p)
        return;
    // Called before the paragraph is read again, so the editor opens on the row as it stands after
    // this call.
    store_.normaliseRecupera(p->id);
    const std::optional<Paragraph> fresh = store_.paragraph(p->id);
    // The paragraph is gone from the store: this is reported as deleted elsewhere and the grid is
    // rebuilt without it.
    if (!fresh) {
        reportWriteProblem(fb::RowChangedElsewhere(fb::RowChangedElsewhere::Kind::Deleted));
        reload();
        return;
    }
    edit(*fresh, false);
}

void TfParrafos::Borrar() {
    const Paragraph* p = current();
    if (!p)
        return;
    // Copied because the pointer into rows_ must not be relied on once reload replaces the vector.
    const Paragraph paragraph = *p;
    const ParagraphUses uses = store_.uses(paragraph.id);
    const QString sure =
        QStringLiteral("¿ Seguro que quiere eliminar el párrafo %1 ?").arg(paragraph.nombre.trimmed());
    if (!uses.any()) {
        // An unused paragraph needs one confirmation, with No as the default answer.
        if (!ui().confirm(sure, QStringLiteral("¡ Atención !"), Answer::No))
            return;
    } else {
        const QString used = QStringLiteral("Hay %1 que utiliza(n) este párrafo.").arg(uses.text());
        // Only user -1 may go on to delete a paragraph that is in use; any other user gets the
        // warning and nothing is deleted.
        if (user_ != -1) {
            ui().warning(used + blankLine() + QStringLiteral("Sólo el administrador puede eliminarlo."));
            return;
        }
        // In-use deletion needs two confirmations, each defaulting to No; refusing either stops
        // before any write.
        if (ui().ask(MessageKind::Warning, QStringLiteral("¡ Atención !"),
                     used + blankLine() +
                         QStringLiteral("Si lo borra, se eliminará este párrafo en todos ellos.") +
                         blankLine() + QStringLiteral("¡¡¡ Este proceso es IRREVERSIBLE !!!") + blankLine() +
                         QStringLiteral("¿ Desea continuar ?"),
                     {Answer::Yes, Answer::No}, Answer::No) != Answer::Yes)
            return;
        if (!ui().confirm(sure, QStringLiteral("¡ Ultima oportunidad !"), Answer::No))
            return;
    }
    try {
        // A false result means the store refused; the warning counts the uses again rather than
        // reusing the count read above.
        if (!store_.deleteParagraph(paragraph.id, user_))
            ui().warning(
                QStringLiteral("Hay %1 que utiliza(n) este párrafo.").arg(store_.uses(paragraph.id).text()) +
                blankLine() + QStringLiteral("Sólo el administrador puede eliminarlo."));
    } catch (const std::exception& e) {
        reportWriteProblem(e);
    }
    // Runs after a deletion, a refusal or a failure alike, and selects the first row since no
    // number is passed.
    reload();
}

} // namespace pv

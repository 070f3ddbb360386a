/*
 * Displays one visit's report entries in a grid, with a rich-text editor for the selected entry, a
 * list of paragraphs to add, a template picker, an allergy panel and print buttons. showVisit sets
 * visit_. reload reads the entries into rows_ and the grid, and showEntry loads the current row's
 * text into the editor, recording shownEntry_ and shownText_ as the baseline. Typed text stays in
 * the editor until flush writes it through entries_.saveText. Each action that changes the
 * selection, the visit or the printed output flushes first and stops when flush fails. The
 * showing_ flag marks changes the code makes itself, so the selection handler and the focus check
 * ignore them.
 */
#include "clinical/visitreporttab.h"

#include "clinical/tfparrafospers.h"
#include "clinical/tfteclastxt.h"
#include "clinical/tfwinplan.h"
#include "clinical/visitrules.h"
#include "common/dialogparts.h"
#include "common/tpvrichedit.h"
#include "common/writeproblem.h"
#include "config/runstate.h"
#include "db/datamod.h"
#include "log/logactions.h"
#include "log/tpvlog.h"
#include "platform/report/render.h"
#include "platform/report/report.h"
#include "platform/report/tfpreview.h"
#include "platform/rtf/rtf.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/uiservice.h"
#include "platform/zip/encryptedzip.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace pv {

namespace {

// Grid column indexes in display order; the header labels and the cell list built in reload must
// follow this same order. ColumnCount sizes the table and bounds the cell loop.
enum Column { Act, Medico, Parrafo, Bloqueado, Fecha, Txt, Informe, ColumnCount };

// Used as the editor's tooltip while the shown entry is locked.
const QString kLockedEdit =
    QStringLiteral("Debido a la configuración de seguridad este párrafo no se puede editar");
// Warned when addEntry returns 0, and once for each paragraph a template counts as missing.
const QString kMissingParagraph = QStringLiteral("Esta añadiendo un párrafo que no existe");

// Text for requireVisit: the reason, a line break, then the new-visit hint.
QString noVisitMessage() {
    return QStringLiteral("Debe crear una visita para poder insertar párrafos.") + lineBreak() +
           newVisitHint();
}

} // namespace

// Builds the widgets and wires their signals. buildLists runs only after the command buttons
// exist, because it looks up the BbAlergias button by name. showEntry runs last so the editor
// starts read-only while no row is selected.
VisitReportTab::VisitReportTab(Tdm& dm, const ClinicalUser& user, ReportTabSettings settings, QWidget* parent)
    : QWidget(parent), dm_(dm), entries_(dm, user), aids_(dm), settings_(std::move(settings)) {
    setObjectName(QStringLiteral("TsInforme"));
    paragraphs_ = new QListWidget(this);
    paragraphs_->setObjectName(QStringLiteral("LbParrafos"));
    paragraphs_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The paragraph id comes from the UserRole data that fillParagraphs stores on each item.
    connect(paragraphs_, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { addParagraph(item->data(Qt::UserRole).toInt()); });
    connect(paragraphs_, &QListWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("Personalizar"), this, &VisitReportTab::Personalizar);
        menu.exec(paragraphs_->viewport()->mapToGlobal(at));
    });
    templates_ = new QComboBox(this);
    templates_->setObjectName(QStringLiteral("CbInformes"));
    QPushButton* create =
        namedButton(this, "BbCrearInforme", QStringLiteral("Crear párrafos del informe seleccionado"));
    connect(create, &QPushButton::clicked, this, &VisitReportTab::CrearParrafosInforme);

    // Starts with no rows; reload sets the row count from the entries it reads.
    grid_ = new QTableWidget(0, ColumnCount, this);
    grid_->setObjectName(QStringLiteral("DbgResultados"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("Act"), QStringLiteral("Médico"),
                                      QStringLiteral("Párrafo"), QStringLiteral("B"), QStringLiteral("Fecha"),
                                      QStringLiteral("Txt"), QStringLiteral("Informe")});
    grid_->horizontalHeaderItem(Bloqueado)->setToolTip(
        QStringLiteral("Un icono indica que debido a la configuración de\nseguridad este párrafo no se "
                       "puede editar ni borrar."));
    grid_->horizontalHeaderItem(Act)->setToolTip(QStringLiteral("Los párrafos desactivados NO se imprimen."));
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells only display data: entry text is edited in editor_, and the other columns change
    // through the buttons.
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setStretchLastSection(true);
    for (int c : {Act, Bloqueado, Txt})
        grid_->setColumnWidth(c, 32);
    // The filter turns the Delete key on the grid into Eliminar.
    grid_->installEventFilter(this);
    // Runs on every row change. It skips changes made during reload or showEntry, and a change
    // that lands on the entry already shown. The typed text is flushed before another entry
    // replaces it in the editor.
    connect(grid_, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (showing_ || currentEntry() == shownEntry_)
            return;
        if (!flush()) {
            // The text could not be written: the editor stays on its entry.
            QSignalBlocker quiet(grid_);
            // Selects the row still holding shownEntry_ again, with the grid's signals blocked so
            // this handler does not run a second time. If no row holds that id, the new selection
            // stays.
            for (int r = 0; r < grid_->rowCount(); ++r)
                if (rows_.at(static_cast<std::size_t>(r)).id == shownEntry_)
                    grid_->selectRow(r);
            return;
        }
        (void)row;
        showEntry();
    });

    editor_ = new TpvRichEdit(this);
    editor_->setObjectName(QStringLiteral("MemoResultado"));
    // The editor's filter handles focus in and out, F4, F9, Alt+letter and the Ctrl date and time
    // keys; see eventFilter.
    editor_->installEventFilter(this);

    allergyBox_ = new QGroupBox(this);
    allergyBox_->setObjectName(QStringLiteral("PnAlergias"));
    allergyText_ = new QTextBrowser(allergyBox_);
    allergyText_->setObjectName(QStringLiteral("MemoAlergias"));
    auto* previousNote = new QToolButton(allergyBox_);
    previousNote->setObjectName(QStringLiteral("BtAlergiaAnterior"));
    previousNote->setArrowType(Qt::LeftArrow);
    auto* nextNote = new QToolButton(allergyBox_);
    nextNote->setObjectName(QStringLiteral("BtAlergiaSiguiente"));
    nextNote->setArrowType(Qt::RightArrow);
    // Moves through the allergy notes and wraps at both ends. With fewer than two notes there is
    // nothing to move to. Example with 3 notes on index 0: a step of -1 gives (0 - 1 + 3) % 3 = 2,
    // the last note.
    auto step = [this](int by) {
        if (allergies_.size() < 2)
            return;
        const int n = static_cast<int>(allergies_.size());
        allergyShown_ = (allergyShown_ + by + n) % n; // round from the last to the first and back
        showAllergy();
    };
    connect(previousNote, &QToolButton::clicked, this, [step] { step(-1); });
    connect(nextNote, &QToolButton::clicked, this, [step] { step(1); });
    auto* allergyLayout = new QVBoxLayout(allergyBox_);
    auto* arrows = new QHBoxLayout;
    arrows->addWidget(previousNote);
    arrows->addWidget(nextNote);
    arrows->addStretch();
    allergyLayout->addLayout(arrows);
    allergyLayout->addWidget(allergyText_);

    // One row per command button: object name, caption, tooltip and action. The loop below makes a
    // button for each row.
    struct Command {
        const char* name;
        const char* caption;
        const char* hint;
        std::function<void()> run;
    };
    const std::vector<Command> commands = {
        {"BbRecuperar", "Recuperar", "Recuperar párrafos de otra visita", [this] { Recuperar(); }},
        {"BbActivar", "Activar / Desactivar", "", [this] { ActivarDesactivar(); }},
        {"BbEliminar", "Eliminar (Supr)", "Eliminar este párrafo", [this] { Eliminar(); }},
        {"BbEliminarTodos", "Eliminar todos", "Eliminar todos los párrafos", [this] { EliminarTodos(); }},
        {"BbPrimero", "|<", "Primer párrafo (F5)", [this] { moveToEntry(0); }},
        {"BbAnteriorPar", "<", "Párrafo anterior (F6)", [this] { moveToEntry(grid_->currentRow() - 1); }},
        {"BbSiguientePar", ">", "Párrafo siguiente (F7)", [this] { moveToEntry(grid_->currentRow() + 1); }},
        {"BbUltimoPar", ">|", "Ultimo párrafo (F8)", [this] { moveToEntry(grid_->rowCount() - 1); }},
        {"BbTeclas", "Teclas de texto", "Ventana de teclas de texto (F4)", [this] { TeclasDeTexto(); }},
        {"BbBuscador", "Buscar", "Buscador de párrafos",
         [this] {
             // The search is opened through openSearch_ only when it is set; otherwise the button
             // does nothing.
             if (openSearch_)
                 openSearch_();
         }},
        {"BbAlergias", "Alergias", "Activar / Desactivar la vista de alergias",
         [this] { allergyBox_->setVisible(!allergyBox_->isVisible()); }},
        {"BbAyudaInforme", "?", "",
         [] {
             ui().info(QStringLiteral(
                 "Cuando el cursor está situado en el cuadro de edición de un párrafo puede utilizar las "
                 "siguientes "
                 "teclas:\n\nF5 : primer párrafo\nF6 : párrafo anterior\nF7 : párrafo siguiente\nF8 : último "
                 "párrafo\n\nF9 : Insertar plantilla\nAlt+letra : Teclas de texto\nF4 : Ventana de teclas de "
                 "texto\nBotón derecho del ratón : editor\n\nCtrl+F : Insertar Fecha\nCtrl+H : Insertar "
                 "Hora\nCtrl+G : "
                 "Insertar Fecha y Hora"));
         }},
    };
    auto* buttons = new QHBoxLayout;
    for (const Command& c : commands) {
        QPushButton* b = namedButton(this, c.name, QString::fromUtf8(c.caption));
        b->setToolTip(QString::fromUtf8(c.hint));
        // Without auto-default, Enter typed in the tab does not press the button.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, c.run);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    // F5 to F8 move through the entries while focus is anywhere in the tab. The second value is a
    // code: 0 means the first row, 2 the last row, and -1 or 1 a step from the current row.
    for (auto [key, row] : {std::pair{Qt::Key_F5, 0}, std::pair{Qt::Key_F6, -1}, std::pair{Qt::Key_F7, 1},
                            std::pair{Qt::Key_F8, 2}}) {
        auto* shortcut =
            new QShortcut(QKeySequence(key), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, row] {
            // Example with 7 rows and row 4 current: F6 moves to 3, F7 to 5, F8 to 6 and F5 to 0.
            // moveToEntry clamps any step past either end.
            const int to = row == 0 ? 0 : row == 2 ? grid_->rowCount() - 1 : grid_->currentRow() + row;
            moveToEntry(to);
        });
    }

    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Párrafos"), this));
    left->addWidget(paragraphs_, 1);
    left->addWidget(templates_);
    left->addWidget(create);
    auto* right = new QSplitter(Qt::Vertical, this);
    right->addWidget(grid_);
    right->addWidget(editor_);
    right->addWidget(allergyBox_);
    // Index 1 of the splitter is the editor, so it gets most of the vertical space.
    right->setStretchFactor(1, 2);
    auto* body = new QHBoxLayout;
    body->addLayout(left, 1);
    body->addWidget(right, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);
    auto* printing = new QHBoxLayout;
    printing->addStretch();
    printing->addWidget(buildPrintButtons());
    layout->addLayout(printing);
    // Must follow the buttons' creation: buildLists finds BbAlergias by name and uses the pointer
    // it gets.
    buildLists();
    showEntry();
}

// Fills the paragraph and template lists and sets up the allergy panel once.
void VisitReportTab::buildLists() {
    fillParagraphs();
    for (const auto& [id, name] : entries_.reportTemplates())
        templates_->addItem(name, id);
    // The configured default template is used only when it is above 1; otherwise id 1 is used. If
    // that id is not in the list either, findData gives -1, the combo ends with no selection, and
    // CrearParrafosInforme does nothing.
    const int start = templates_->findData(settings_.defaultTemplate > 1 ? settings_.defaultTemplate : 1);
    templates_->setCurrentIndex(start >= 0 ? start : templates_->findData(1));
    // Allergy paragraphs are read once; a catalogue without any hides the panel for good.
    const bool anyAllergy = entries_.anyAllergyParagraph();
    allergyBox_->setVisible(anyAllergy);
    findChild<QPushButton*>(QStringLiteral("BbAlergias"))->setEnabled(anyAllergy);
}

QWidget* VisitReportTab::buildPrintButtons() {
    auto* box = new QWidget(this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("Párrafo:"), box));
    // The current entry alone.
    for (auto [name, caption, mode] :
         {std::tuple{"BbVerParrafo", "Ver", u'V'}, std::tuple{"BbImprimirParrafo", "Imprimir", u'I'}}) {
        QPushButton* b = namedButton(box, name, QString::fromUtf8(caption));
        b->setAutoDefault(false);
        b->setToolTip(QStringLiteral("El párrafo actual"));
        connect(b, &QPushButton::clicked, this, [this, mode = QChar(mode)] { printEntry(mode); });
        row->addWidget(b);
    }
    row->addSpacing(12);
    row->addWidget(new QLabel(QStringLiteral("Informe:"), box));
    // The whole visit through the user's layout, or the one picked from the arrow's list.
    const auto layouts = entries_.printoutLayouts();
    // A plain click uses settings_.defaultLayout. The arrow opens a menu of every printout layout,
    // each of which prints once with its own id.
    for (auto [name, caption, mode] :
         {std::tuple{"BbVerInforme", "Ver", u'V'}, std::tuple{"BbImprimirInforme", "Imprimir", u'I'},
          std::tuple{"BbZipInforme", "Zip", u'P'}}) {
        auto* b = new QToolButton(box);
        b->setObjectName(QLatin1String(name));
        b->setText(QString::fromUtf8(caption));
        b->setPopupMode(QToolButton::MenuButtonPopup);
        auto* menu = new QMenu(b);
        for (const auto& [id, layoutName] : layouts) {
            QAction* item = menu->addAction(layoutName);
            item->setCheckable(true);
            // The check only marks the configured default. Choosing another layout does not change
            // settings_.defaultLayout.
            item->setChecked(id == settings_.defaultLayout);
            connect(item, &QAction::triggered, this,
                    [this, id, mode = QChar(mode)] { printVisit(mode, id); });
        }
        b->setMenu(menu);
        connect(b, &QToolButton::clicked, this,
                [this, mode = QChar(mode)] { printVisit(mode, settings_.defaultLayout); });
        row->addWidget(b);
    }
    return box;
}

void VisitReportTab::send(const report::PreparedReport& pages, QChar mode, const QString& title) {
    if (output_) {
        output_(pages, mode);
        return;
    }
    if (mode == u'V') {
        report::TfPreview preview(pages, report::PreviewOptions{true, true, title}, this);
        preview.exec();
    } else {
        report::printPrepared(pages, report::PrintOptions{settings_.copies, -1}, this);
    }
}

// Prints the whole visit through a layout, after making sure a visit exists and its typed text is
// saved. The file name is used as the preview title, the PDF metadata and the zip and PDF names;
// visit 1234 gives "Visita-1234".
void VisitReportTab::printVisit(QChar mode, int layout) {
    if (!requireVisit() || !flush())
        return;
    const QString file = QStringLiteral("Visita-%1").arg(visit_.id);
    // Zip mode needs a password, which is checked before anything is built.
    if (mode == u'P' && settings_.zipPassword.isEmpty()) {
        ui().info(QStringLiteral("No tiene definida una contraseña para los ficheros zip.\nPara definir la "
                                 "contraseña vaya al menú\n"
                                 "Configuracion -> Configuracion -> Contraseña Zip\n\nCONSEJO: Antes de "
                                 "enviar un informe médico por "
                                 "e-mail utilice la\nopción de cifrado para dar cumplimiento al artículo 26 "
                                 "RD 994/1999\nLOPD: \" La "
                                 "transmisión de datos de carácter personal a través de\nredes de "
                                 "telecomunicaciones se realizará cifrando "
                                 "dichos datos o\nbien utilizando cualquier mecanismo que garantice que "
                                 "la\ninformación no sea inteligible "
                                 "ni manipulada por terceros.\""));
        return;
    }
    PrintoutBuilder builder(dm_, entries_.user(), settings_.style);
    const auto built = builder.visitPrintout(visit_.id, layout);
    // A missing practitioner is shown as an error; a layout with no paragraphs or nothing to print
    // is shown as information.
    if (const auto* refusal = std::get_if<PrintoutRefusal>(&built)) {
        const QString text = printoutRefusalText(*refusal, builder.layoutName(layout));
        if (*refusal == PrintoutRefusal::NoPractitioner)
            ui().error(text);
        else
            ui().info(text);
        return;
    }
    const VisitPrintout& printout = std::get<VisitPrintout>(built);
    const report::PreparedReport pages = printout.prepare();
    // Log text, for example "HIST=55 VISITA=1234 INF=" followed by the layout's name.
    const QString comment = QStringLiteral("HIST=%1 VISITA=%2 INF=%3")
                                .arg(visit_.historia)
                                .arg(visit_.id)
                                .arg(printout.layoutName);
    // Preview and print are logged before the pages are sent. The zip is logged only after the
    // file has been written.
    if (mode != u'P') {
        if (TpvLog::exists())
            TpvLog::instance().post(entries_.user().id, mode == u'V' ? LogInformeVer : LogInformeImprimir,
                                    comment);
        send(pages, mode, file);
        return;
    }
    // The PDF goes from memory into the encrypted archive: the report is never on disk in the clear.
    const QByteArray pdf = report::pdfBytes(
        pages, report::PdfMetadata{file, settings_.style.practiceName, file, QStringLiteral("Pulvana")});
    // The path joins zipFolder and the name with nothing between them, so the folder needs its
    // trailing separator. Example: "out/" gives "out/Visita-1234.zip", holding "Visita-1234.pdf".
    if (!zip::writeEncryptedZip(settings_.zipFolder + file + QStringLiteral(".zip"),
                                file + QStringLiteral(".pdf"), pdf, settings_.zipPassword)) {
        ui().error(
            QStringLiteral("No se ha podido crear el fichero %1.zip en %2").arg(file, settings_.zipFolder));
        return;
    }
    if (TpvLog::exists())
        TpvLog::instance().post(entries_.user().id, LogInformeZip, comment);
    ui().info(QStringLiteral("Se ha creado el fichero %1.zip en su escritorio.").arg(file));
}

// Prints the selected entry alone, titled with its paragraph name. The flush comes first so the
// printout holds what was just typed. With no visit, rows_ is empty and nothing happens.
void VisitReportTab::printEntry(QChar mode) {
    const int row = grid_->currentRow();
    if (row < 0 || row >= static_cast<int>(rows_.size()) || !flush())
        return;
    const ReportEntry& entry = rows_.at(static_cast<std::size_t>(row));
    PrintoutBuilder builder(dm_, entries_.user(), settings_.style);
    const report::PreparedReport pages = builder.entryPrintout(visit_.id, entry.id).prepare();
    if (TpvLog::exists())
        TpvLog::instance().post(entries_.user().id, mode == u'V' ? LogParrafoVer : LogParrafoImprimir,
                                QStringLiteral("HIST=%1 VISITA=%2 PAR=%3")
                                    .arg(visit_.historia)
                                    .arg(visit_.id)
                                    .arg(entry.paragraphName));
    send(pages, mode, entry.paragraphName);
}

// Lists the user's "PAR" items that are not hidden, with each item's id stored for double-click.
void VisitReportTab::fillParagraphs() {
    paragraphs_->clear();
    for (const HideableItem& item : aids_.hideableItems(entries_.user().id, QStringLiteral("PAR"))) {
        if (!item.shown)
            continue;
        auto* row = new QListWidgetItem(item.nombre, paragraphs_);
        row->setData(Qt::UserRole, item.id);
    }
}

// runner_, when set, runs the modal dialogs in place of exec. All dialogs in this tab go through
// here.
int VisitReportTab::runDialog(QDialog& dialog) {
    return runner_ ? runner_(dialog) : dialog.exec();
}

// Shows a visit. Typed text is flushed only when the visit changes; if that flush fails, the old
// visit stays. The same visit is reloaded keeping its current entry. Allergy notes are read again
// only when the visit id differs from the one they were read for, and visit 0 clears them.
void VisitReportTab::showVisit(const ReportVisit& visit) {
    const bool another = visit.id != visit_.id;
    if (another && !flush())
        return;
    visit_ = visit;
    reload(another ? 0 : currentEntry());
    if (visit_.id != allergiesOf_) {
        allergiesOf_ = visit_.id;
        allergies_ =
            visit_.id != 0 ? entries_.allergies(visit_.historia, visit_.id) : std::vector<AllergyNote>();
        allergyShown_ = 0;
        showAllergy();
    }
}

// Rebuilds rows_ and the grid from the database. showing_ keeps the selection handler quiet during
// the rebuild. The row holding selectId is selected, or row 0 when no row holds it, so 0 selects
// the first row. showEntry then runs explicitly, because the handler was suppressed.
void VisitReportTab::reload(int selectId) {
    showing_ = true;
    rows_ = visit_.id != 0 ? entries_.entries(visit_.id) : std::vector<ReportEntry>();
    grid_->setRowCount(static_cast<int>(rows_.size()));
    int selected = 0;
    for (int r = 0; r < grid_->rowCount(); ++r) {
        const ReportEntry& e = rows_.at(static_cast<std::size_t>(r));
        // The Act, Bloqueado and Txt cells have no text; they carry an icon or a colour set below.
        const QStringList cells = {QString(),
                                   e.authorName,
                                   e.paragraphName,
                                   QString(),
                                   e.fecha.toString(QStringLiteral("dd/MM/yyyy HH:mm")),
                                   QString(),
                                   previewText(entryPlainText(e.memo))};
        for (int c = 0; c < ColumnCount; ++c)
            grid_->setItem(r, c, new QTableWidgetItem(cells.at(c)));
        if (e.activo)
            grid_->item(r, Act)->setIcon(letterBadge(u'A', QColor(0x30, 0x90, 0x40)));
        if (e.locked)
            grid_->item(r, Bloqueado)->setIcon(letterBadge(u'B', QColor(0xC0, 0x30, 0x30)));
        // The practitioner's name is green on the user's own entries and red on anyone else's.
        grid_->item(r, Medico)->setForeground(e.medico == entries_.user().id ? QColor(0x00, 0x80, 0x00)
                                                                             : QColor(Qt::red));
        // The Txt cell is red for an empty entry and green otherwise; flush sets the same colours
        // after a save.
        grid_->item(r, Txt)->setBackground(e.empty ? QColor(Qt::red) : QColor(0x00, 0xFF, 0x00));
        if (e.id == selectId)
            selected = r;
    }
    if (grid_->rowCount() > 0)
        grid_->selectRow(selected);
    showing_ = false;
    showEntry();
}

// Returns 0 when no row is selected. Across the tab, 0 is the "no entry" id.
int VisitReportTab::currentEntry() const {
    const int row = grid_->currentRow();
    return row >= 0 && row < static_cast<int>(rows_.size()) ? rows_.at(static_cast<std::size_t>(row)).id : 0;
}

// Loads the selected entry into the editor and records shownEntry_ and shownText_. shownText_ is
// the earlier text that flush passes to saveText. The modified mark is cleared so that loading is
// not taken as an edit. The editor is read-only when no entry is shown or the entry is locked.
void VisitReportTab::showEntry() {
    showing_ = true;
    const int row = grid_->currentRow();
    const ReportEntry* e =
        row >= 0 && row < static_cast<int>(rows_.size()) ? &rows_.at(static_cast<std::size_t>(row)) : nullptr;
    shownEntry_ = e ? e->id : 0;
    shownText_ = e ? e->memo : QByteArray();
    editor_->setRtf(shownText_);
    editor_->document()->setModified(false);
    const bool locked = e && e->locked;
    editor_->setReadOnly(!e || locked);
    editor_->setStyleSheet(locked ? QStringLiteral("background: palette(window);") : QString());
    editor_->setToolTip(
        locked ? kLockedEdit
               : QStringLiteral("Ctrl+F  Insertar Fecha\nCtrl+H  Insertar Hora\nCtrl+G  Insertar Fecha y "
                                "Hora\nF9  Insertar plantilla\nAlt+letra  Teclas de texto"));
    showing_ = false;
}

// Writes the editor's text to the shown entry. It returns true when there is nothing to write, or
// while a write-problem message is already open. It returns false only when a write fails and the
// user keeps the changes, so the caller stops.
bool VisitReportTab::flush() {
    if (shownEntry_ == 0 || !editor_->document()->isModified() || flushing_)
        return true;
    // Text that is blank once trimmed, such as only spaces and new lines, is saved as an empty
    // byte array, not as RTF.
    const QByteArray typed = editor_->toPlainText().trimmed().isEmpty() ? QByteArray() : editor_->rtf();
    try {
        entries_.saveText(shownEntry_, shownText_, typed);
    } catch (const std::exception& e) {
        // The messages take the focus from the editor: that must not write it again meanwhile.
        flushing_ = true;
        const bool drop =
            letGoAfterWriteProblem(e, QStringLiteral("¿ Desea descartar los cambios de este párrafo ?"));
        flushing_ = false;
        if (!drop)
            return false;
        // What the database holds now is shown once the caller is done.
        editor_->document()->setModified(false);
        // The reload is queued so the caller finishes first. It uses the value shownEntry_ holds
        // when the timer fires.
        QTimer::singleShot(0, this, [this] { reload(shownEntry_); });
        return true;
    }
    // After a save, the baseline and the cached row are updated so the grid preview and the Txt
    // colour match without reading the database again.
    shownText_ = typed;
    editor_->document()->setModified(false);
    for (std::size_t r = 0; r < rows_.size(); ++r)
        if (rows_[r].id == shownEntry_) {
            rows_[r].memo = typed;
            rows_[r].empty = isBlankText(entryPlainText(typed));
            grid_->item(static_cast<int>(r), Informe)->setText(previewText(entryPlainText(typed)));
            grid_->item(static_cast<int>(r), Txt)
                ->setBackground(rows_[r].empty ? QColor(Qt::red) : QColor(0x00, 0xFF, 0x00));
        }
    return true;
}

// Visit id 0 means no visit is shown.
bool VisitReportTab::requireVisit() {
    if (visit_.id != 0)
        return true;
    ui().info(noVisitMessage());
    return false;
}

// addEntry returns the new entry's id, or 0 when the paragraph does not exist. The new entry is
// selected and the editor takes the focus.
void VisitReportTab::addParagraph(int paragraph) {
    if (!requireVisit() || !flush())
        return;
    const int id = entries_.addEntry(visit_.id, paragraph);
    if (id == 0) {
        ui().warning(kMissingParagraph, QStringLiteral("Atención"));
        return;
    }
    reload(id);
    editor_->setFocus();
}

// Applies the selected report template to the visit. applyTemplate returns the entries it created
// and how many paragraphs were missing. Nothing created and nothing missing means the template has
// no paragraphs.
void VisitReportTab::CrearParrafosInforme() {
    if (!requireVisit() || templates_->currentIndex() < 0 || !flush())
        return;
    const AppliedTemplate applied = entries_.applyTemplate(visit_.id, templates_->currentData().toInt());
    if (applied.entries.empty() && applied.missing == 0) {
        ui().info(
            QStringLiteral("El informe %1 no tiene definido ningún párrafo").arg(templates_->currentText()));
        return;
    }
    for (int i = 0; i < applied.missing; ++i)
        ui().warning(kMissingParagraph, QStringLiteral("Atención"));
    if (applied.entries.empty())
        return;
    // Whatever is selected by the reload, moveToEntry(0) then moves to the first row and focuses
    // the editor.
    reload(rows_.empty() ? applied.entries.front() : rows_.front().id);
    moveToEntry(0);
}

// Opens a menu of the first ten visits in recoverable_, below the Recuperar button. The current
// visit is listed but disabled; each other visit shows its practitioner and recovers from that
// visit when chosen.
void VisitReportTab::Recuperar() {
    if (!requireVisit() || !flush())
        return;
    QMenu menu(this);
    int shown = 0;
    for (const RecoverableVisit& v : recoverable_) {
        // The pre-increment makes the eleventh visit stop the loop, so at most ten are listed.
        if (++shown > 10)
            break;
        QString caption = QStringLiteral("Visita %1  %2")
                              .arg(v.id)
                              .arg(v.fecha.toString(QStringLiteral("dd/MM/yyyy HH:mm")));
        QAction* item = menu.addAction(caption);
        if (v.id == visit_.id) {
            item->setText(caption + QStringLiteral(" (actual)"));
            item->setEnabled(false);
        } else {
            item->setText(caption + QLatin1Char(' ') + v.practitioner);
            const int id = v.id;
            connect(item, &QAction::triggered, this, [this, id] { recoverFrom(id); });
        }
    }
    auto* button = findChild<QPushButton*>(QStringLiteral("BbRecuperar"));
    menu.exec(button->mapToGlobal(QPoint(0, button->height())));
}

// Does nothing if the source visit has no date, or if the typed text cannot be flushed. The
// question defaults to No. The source visit, the current visit and its practitioner go to recover,
// and then the grid reloads keeping the current entry.
void VisitReportTab::recoverFrom(int visit) {
    const std::optional<QDateTime> fecha = entries_.visitDate(visit);
    if (!fecha || !flush())
        return;
    if (!ui().confirm(QStringLiteral("¿ Seguro que quiere recuperar los párrafos de la visita nº %1 del %2 ?")
                          .arg(visit)
                          .arg(fecha->toString(QStringLiteral("dd/MM/yyyy"))),
                      QStringLiteral("Recuperar párrafos"), Answer::No))
        return;
    entries_.recover(visit, visit_.id, visit_.practitioner);
    reload(currentEntry());
}

// Toggles the current entry's active mark. Inactive entries are not printed through a layout. The
// reload runs even after a write error, so the grid shows what the database holds.
void VisitReportTab::ActivarDesactivar() {
    const int id = currentEntry();
    if (id == 0 || !flush())
        return;
    try {
        entries_.toggleActive(id);
    } catch (const std::exception& e) {
        reportWriteProblem(e);
    }
    reload(id);
}

// Deletes the selected entry after a confirmation that defaults to No. Locked entries are refused
// here, and deleteEntry can still refuse one by returning false. The tab reloads with the first
// row selected.
void VisitReportTab::Eliminar() {
    const int row = grid_->currentRow();
    if (row < 0 || row >= static_cast<int>(rows_.size()))
        return;
    const ReportEntry entry = rows_.at(static_cast<std::size_t>(row));
    if (entry.locked) {
        ui().info(QStringLiteral("Debido a la configuración de seguridad este párrafo no se puede borrar."));
        return;
    }
    if (!ui().confirm(QStringLiteral("¿ Seguro que quiere borrar el párrafo %1 ?").arg(entry.paragraphName),
                      QStringLiteral("¡ Atención !"), Answer::No))
        return;
    shownEntry_ = 0; // what was typed goes with it
    try {
        if (!entries_.deleteEntry(entry.id, visit_.historia, visit_.id))
            ui().info(
                QStringLiteral("Debido a la configuración de seguridad este párrafo no se puede borrar."));
    } catch (const std::exception& e) {
        reportWriteProblem(e);
    }
    reload(0);
}

// Deletes all of the visit's entries after confirmation. The note about locked entries is added
// only when the current row is locked. deleteAll returns how many entries it kept, and any kept
// entry is reported after the reload.
void VisitReportTab::EliminarTodos() {
    if (rows_.empty())
        return;
    const int row = grid_->currentRow();
    const bool currentLocked = row >= 0 && rows_.at(static_cast<std::size_t>(row)).locked;
    QString question = QStringLiteral("¿ Seguro que quiere borrar todos los párrafos ?");
    if (currentLocked)
        question += lineBreak() + QStringLiteral("Los párrafos bloqueados NO se eliminarán.");
    if (!ui().confirm(question, QStringLiteral("¡ Atención !"), Answer::No))
        return;
    // Clearing the shown id drops any unsaved text, so no flush writes into an entry being
    // deleted.
    shownEntry_ = 0;
    const int kept = entries_.deleteAll(visit_.id, visit_.historia);
    reload(0);
    if (kept > 0)
        ui().info(
            QStringLiteral("Debido a la configuración de seguridad alguno de los párrafo no se ha borrado."));
}

// Selects an entry by id after flushing. An id not in the list selects the first row.
void VisitReportTab::selectEntry(int id) {
    if (!flush())
        return;
    reload(id);
}

// Clamps the row into range: with 5 rows, -1 gives 0 and 9 gives 4. The grid's selection handler
// then flushes and shows that entry.
void VisitReportTab::moveToEntry(int row) {
    if (grid_->rowCount() == 0)
        return;
    grid_->selectRow(std::clamp(row, 0, grid_->rowCount() - 1));
    editor_->setFocus();
}

// Inserts a template of the current entry's paragraph into the editor. Locked entries are refused.
void VisitReportTab::insertTemplate() {
    const int row = grid_->currentRow();
    if (row < 0 || row >= static_cast<int>(rows_.size()))
        return;
    const ReportEntry& entry = rows_.at(static_cast<std::size_t>(row));
    if (entry.locked) {
        ui().info(lockedEntryMessage());
        return;
    }
    // The caret is read before the picker dialog opens.
    const int caret = editor_->textCursor().position();
    const std::vector<Template> choices = entries_.templates(entry.parrafo);
    if (choices.empty()) {
        ui().warning(QStringLiteral("No hay plantillas asociadas a este párrafo."));
        return;
    }
    TfWinplan picker(choices, this);
    // A picked id of 0 means nothing was chosen.
    if (runDialog(picker) != QDialog::Accepted || picker.idSeleccionado == 0)
        return;
    QTextDocument chosen;
    rtf::read(entries_.templateText(picker.idSeleccionado), chosen);
    QTextCursor cursor(editor_->document());
    // characterCount() - 1 is the last valid cursor position. For "abc" the count is 4, so the end
    // is 3, and a caret past it is clamped there.
    cursor.setPosition(settings_.templatesAtCaret ? std::min(caret, editor_->document()->characterCount() - 1)
                                                  : editor_->document()->characterCount() - 1);
    cursor.insertFragment(QTextDocumentFragment(&chosen));
    // Marked as modified so the next flush saves the inserted template.
    editor_->document()->setModified(true);
}

// Inserts the text stored for a letter, followed by a space. It returns false when no editable
// entry is shown or the letter has no text; the caller ignores the result.
bool VisitReportTab::insertTextKey(QChar letter) {
    if (shownEntry_ == 0 || editor_->isReadOnly())
        return false;
    const QString text = entries_.textKey(letter);
    if (text.isEmpty())
        return false;
    editor_->insertPlainText(text + QLatin1Char(' '));
    return true;
}

// Text picked in the text-keys dialog is inserted, followed by a space, only if an editable entry
// is shown.
void VisitReportTab::TeclasDeTexto() {
    TfTeclastxt keys(aids_, entries_.user().id, entries_.user().name, true, this);
    if (runDialog(keys) == QDialog::Accepted && !keys.TextoSeleccionado.isEmpty() && shownEntry_ != 0 &&
        !editor_->isReadOnly())
        editor_->insertPlainText(keys.TextoSeleccionado + QLatin1Char(' '));
}

// After the customising dialog, the paragraph list is rebuilt so hide and show changes take
// effect.
void VisitReportTab::Personalizar() {
    TfParrafosPers window(aids_, entries_.user().id, entries_.user().name, QStringLiteral("PAR"), this);
    runDialog(window);
    fillParagraphs();
}

// Shows the current allergy note. With several notes, the title adds the position, for example "2
// / 3" for the second of three.
void VisitReportTab::showAllergy() {
    if (allergies_.empty()) {
        allergyBox_->setTitle(QString());
        allergyText_->clear();
        return;
    }
    const AllergyNote& note = allergies_.at(static_cast<std::size_t>(allergyShown_));
    allergyBox_->setTitle(allergies_.size() == 1 ? note.paragraph
                                                 : QStringLiteral("%1  %2 / %3")
                                                       .arg(note.paragraph)
                                                       .arg(allergyShown_ + 1)
                                                       .arg(allergies_.size()));
    QTextDocument text;
    rtf::read(note.memo, text);
    // The browser gets a clone parented to itself, because the local document is destroyed on
    // return.
    allergyText_->setDocument(text.clone(allergyText_));
}

// Handles Delete on the grid and the editor's focus and key events; the editor's keys are listed
// in the help text.
bool VisitReportTab::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        Eliminar();
        return true;
    }
    if (watched != editor_)
        return QWidget::eventFilter(watched, event);
    // Focusing the editor with no entry makes it read-only and tells the user why. This check is
    // skipped while showing_ is set.
    if (event->type() == QEvent::FocusIn && shownEntry_ == 0 && !showing_) {
        editor_->setReadOnly(true);
        ui().info(QStringLiteral("Debe crear un párrafo para poder escribir."));
        return false;
    }
    if (event->type() == QEvent::FocusOut) {
        // Leaving the editor saves its text. If the save fails, the text stays marked as modified.
        flush();
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_F9) {
        insertTemplate();
        return true;
    }
    if (key->key() == Qt::Key_F4) {
        TeclasDeTexto();
        return true;
    }
    if ((key->modifiers() & Qt::AltModifier) && key->key() >= Qt::Key_A && key->key() <= Qt::Key_Z) {
        // Alt and a letter is a text key or nothing: it never types the letter itself.
        insertTextKey(QChar(u'A' + (key->key() - Qt::Key_A)));
        return true;
    }
    // The two flags follow the keys: F gives (true, false), H gives (false, true) and G gives
    // (true, true), matching the help's Fecha, Hora and Fecha y Hora. In a read-only editor these
    // keys fall through.
    if ((key->modifiers() & Qt::ControlModifier) && !editor_->isReadOnly() &&
        (key->key() == Qt::Key_F || key->key() == Qt::Key_H || key->key() == Qt::Key_G)) {
        editor_->insertPlainText(notesStamp(key->key() != Qt::Key_H, key->key() != Qt::Key_F, clock().now()));
        return true;
    }
    return false;
}

} // namespace pv

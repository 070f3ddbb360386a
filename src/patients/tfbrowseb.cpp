/*
 * A modal keyed look-up dialog built on LookupSession. The session owns the search state and the
 * rows, and the grid shows those rows through a DataSetModel. Key presses on the grid are filtered
 * into handleKey, which drives the session and then calls showState to copy the session's text,
 * mode, column and current row back into the widgets. result_ starts as the empty key and changes
 * only when a row is chosen; browse runs the dialog and returns it.
 */
#include "patients/tfbrowseb.h"

#include "common/dialogparts.h"
#include "common/tpvformutils.h"
#include "config/runstate.h"
#include "db/datamod.h"
#include "platform/fb/dataset.h"
#include "platform/fb/datasetmodel.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

namespace pv {

namespace {

// The grid's colour in large-table mode (sky blue).
const QColor kSkyBlue(0xA6, 0xCA, 0xF0);

} // namespace

TFBrowseb::TFBrowseb(const LookupParams& params, QWidget* parent) : QDialog(parent) {
    // The rows the caller gives, or the window's own, read through the read-only transaction.
    if (!params.dataSource)
        ownRows_ = std::make_unique<fb::DataSet>(Tdm::instance().reading());
    session_ = std::make_unique<LookupSession>(params, params.dataSource ? *params.dataSource : *ownRows_,
                                               !runState().isAdministrator());
    setObjectName(QStringLiteral("TFBrowseb"));
    setWindowTitle(lookupCaption(params));
    // Until a row is chosen, closing the window in any way returns the empty key.
    result_ = session_->noKey();

    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("EdBuscar"));
    // The field only shows the text. Typing reaches the session through the grid's key filter, so
    // the field never takes focus.
    edit_->setReadOnly(true);
    edit_->setFocusPolicy(Qt::NoFocus);

    modes_ = new QGroupBox(this);
    modes_->setObjectName(QStringLiteral("RgModo"));
    beginsWith_ = new QRadioButton(QStringLiteral("Comienza por"), modes_);
    beginsWith_->setObjectName(QStringLiteral("RbComienza"));
    contains_ = new QRadioButton(QStringLiteral("Contiene (F1)"), modes_);
    contains_->setObjectName(QStringLiteral("RbContiene"));
    auto* modeRow = new QHBoxLayout(modes_);
    modeRow->addWidget(beginsWith_);
    modeRow->addWidget(contains_);
    for (QRadioButton* b : {beginsWith_, contains_}) {
        b->setFocusPolicy(Qt::NoFocus);
        // The handler reads which button is checked after the click and sets the mode from it.
        connect(b, &QRadioButton::clicked, this, [this] {
            session_->setMode(contains_->isChecked() ? LookupMode::Contains : LookupMode::BeginsWith);
            showState();
        });
    }

    search_ = namedButton(this, "BtBuscar", QStringLiteral("Buscar (Enter)"));
    search_->setFocusPolicy(Qt::NoFocus);
    connect(search_, &QPushButton::clicked, this, &TFBrowseb::BtBuscarClick);

    // The first query runs before the model is made, so the model starts with rows and with the
    // query's fields and titles.
    session_->open();
    model_ = std::make_unique<fb::DataSetModel>(&session_->rows());
    model_->setReadOnly(true);
    model_->setColumns(session_->query().fields(), session_->query().titles());

    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("DbgBuscar"));
    grid_->setModel(model_.get());
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();
    grid_->installEventFilter(this);
    connect(grid_, &QTableView::doubleClicked, this, &TFBrowseb::choose);
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // Keeps the data set's cursor on the grid's current row. The comparison skips the
                // move when showState itself set the index from the session's row.
                if (current.isValid() && current.row() != session_->rows().currentRow())
                    session_->rows().moveTo(current.row());
            });

    const QFontMetrics metrics(grid_->font());
    // The key column is the key length plus three digit widths, at least 60 pixels. The search
    // column is clamped between 120 and 420; for example 12 characters at 7 pixels each gives 84,
    // raised to 120.
    const int keyWidth = std::max(60, metrics.horizontalAdvance(u'9') * (params.keySearchLength + 3));
    const int searchWidth = std::min(420, std::max(120, metrics.averageCharWidth() * params.searchLength));
    grid_->setColumnWidth(0, keyWidth);
    grid_->setColumnWidth(1, searchWidth);
    keepColumnsOnRefresh(grid_); // every search reads the rows again

    // In large-table mode the mode buttons are hidden and the Search button shown; in the normal
    // mode it is the other way round.
    if (params.largeTable) {
        QPalette palette = grid_->palette();
        palette.setColor(QPalette::Base, kSkyBlue);
        grid_->setPalette(palette);
        modes_->hide();
    } else {
        search_->hide();
    }

    auto* top = new QHBoxLayout;
    top->addWidget(edit_, 1);
    top->addWidget(modes_);
    top->addWidget(search_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grid_, 1);
    resize(std::max(470, keyWidth + searchWidth + 40), 420);
    rememberWindowState(this, 1);
    grid_->setFocus();
    showState();
}

TFBrowseb::~TFBrowseb() {
    // The model is detached first: the unique_ptr destroys it before the base class deletes the
    // grid, which would otherwise still point to it.
    grid_->setModel(nullptr);
    model_.reset();
}

QVariant TFBrowseb::browse(const LookupParams& params, QWidget* parent) {
    TFBrowseb window(params, parent);
    window.exec();
    return window.chosenKey();
}

void TFBrowseb::showState() {
    edit_->setText(session_->text());
    beginsWith_->setChecked(session_->mode() == LookupMode::BeginsWith);
    contains_->setChecked(session_->mode() == LookupMode::Contains);
    const int column = session_->column() == LookupColumn::Key ? 0 : 1;
    const int row = session_->rows().currentRow();
    // With no current row (-1) the grid's selection and scroll are left as they are.
    if (row >= 0) {
        const QModelIndex index = model_->index(row, column);
        grid_->setCurrentIndex(index);
        // Only the rows follow the search: the key and search columns, which the window is sized
        // for, stay in view.
        const int across = grid_->horizontalScrollBar()->value();
        grid_->scrollTo(index);
        grid_->horizontalScrollBar()->setValue(across);
    }
    // Highlights the column the session currently searches.
    model_->setHighlightedField(session_->column() == LookupColumn::Key ? session_->query().keyField()
                                                                        : session_->query().searchField());
}

void TFBrowseb::setColumn(LookupColumn column) {
    session_->setColumn(column);
    showState();
}

void TFBrowseb::BtBuscarClick() {
    session_->search();
    showState();
    grid_->setFocus();
}

void TFBrowseb::choose() {
    // Without a current row Enter does nothing and the window stays open.
    if (session_->rows().currentRow() < 0)
        return;
    result_ = session_->currentKey();
    accept();
}

bool TFBrowseb::handleKey(int key, const QString& text) {
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // In large-table mode a typed text takes two Enters: the first searches, the second
        // chooses.
        if (session_->searchPending())
            BtBuscarClick();
        else
            choose();
        return true;
    case Qt::Key_Escape:
        result_ = session_->noKey();
        reject();
        return true;
    case Qt::Key_F1:
        session_->toggleMode();
        showState();
        return true;
    case Qt::Key_Left:
    case Qt::Key_Home:
        setColumn(LookupColumn::Key);
        return true;
    case Qt::Key_Right:
    case Qt::Key_End:
        setColumn(LookupColumn::Search);
        return true;
    case Qt::Key_Backspace:
        // The beep marks a backspace on an empty text; the display is refreshed either way.
        if (!session_->backspace())
            QApplication::beep();
        showState();
        return true;
    default:
        break;
    }
    // Any single printable character is passed to the session. A refused character is dropped
    // silently but still consumed. Other keys, such as Up, Down and PageDown, fall through to the
    // grid's own navigation.
    if (text.size() == 1 && text.at(0).isPrint()) {
        session_->type(text.at(0));
        showState();
        return true;
    }
    return false;
}

bool TFBrowseb::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses on the grid are handled; everything else takes the dialog's default path.
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (handleKey(key->key(), key->text()))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace pv

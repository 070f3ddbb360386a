/*
 * Stores window geometry and grid column layouts in an INI file and restores them later, with
 * `section` and `prefix` building the INI section and key names from object names and `Suffix`.
 * Column layouts travel as a `QDataStream` blob (`serialise`/`deserialise`), split into numbered
 * hex chunks of `kChunk` bytes, with `_Num` and `_Ver` keys. `WindowStateKeeper` is an event
 * filter that loads everything on a window's first Show and saves it on each Hide after that.
 * `keepColumnsOnRefresh` separately holds widths across model resets.
 */
#include "common/tpvformutils.h"

#include "config/tpvconfig.h"
#include "platform/fb/dataset.h"
#include "platform/fb/datasetmodel.h"
#include "platform/ini/inifile.h"

#include <QDataStream>
#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIODevice>
#include <QScreen>
#include <QTableView>
#include <QWidget>
#include <memory>
#include <vector>

namespace pv {

namespace {

// Bytes of the serialised layout per INI value; each chunk becomes twice as many hex characters.
constexpr qsizetype kChunk = 500;

// The key that identifies a grid column across runs: its field, or its title for other models.
QString columnKey(const QTableView* grid, int column) {
    // A `DataSetModel` column is matched by its field name, so a layout still fits after titles
    // change; any other model falls back to the header title.
    if (const auto* model = qobject_cast<const fb::DataSetModel*>(grid->model())) {
        const int field = model->fieldOfColumn(column);
        if (field >= 0 && model->dataSet())
            return model->dataSet()->field(field).name;
    }
    return grid->model()->headerData(column, Qt::Horizontal).toString();
}

struct StoredColumn {
    QString key;
    QString title;
    int width = 0;
    int visualIndex = 0;
    bool hidden = false;
};

// Layout: format number 1, column count, then per logical column its key, title, width, visual
// position and hidden flag. `deserialise` must read the fields in this same order.
QByteArray serialise(const QTableView* grid) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    const QHeaderView* header = grid->horizontalHeader();
    const int count = grid->model() ? grid->model()->columnCount() : 0;
    out << qint32(1) << qint32(count);
    for (int column = 0; column < count; ++column) {
        out << columnKey(grid, column) << grid->model()->headerData(column, Qt::Horizontal).toString()
            << qint32(header->sectionSize(column)) << qint32(header->visualIndex(column))
            << grid->isColumnHidden(column);
    }
    return bytes;
}

// Returns an empty list for an unknown format, a count outside 0..1000, or a stream that fails
// partway, so a damaged value changes nothing.
std::vector<StoredColumn> deserialise(const QByteArray& bytes) {
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_0);
    qint32 format = 0, count = 0;
    in >> format >> count;
    std::vector<StoredColumn> columns;
    if (format != 1 || count < 0 || count > 1000)
        return columns;
    for (qint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        StoredColumn c;
        qint32 width = 0, visual = 0;
        in >> c.key >> c.title >> width >> visual >> c.hidden;
        c.width = width;
        c.visualIndex = visual;
        columns.push_back(c);
    }
    if (in.status() != QDataStream::Ok)
        columns.clear();
    return columns;
}

// Owned by the window (its `QObject` parent), so it is deleted with the window.
class WindowStateKeeper : public QObject {
public:
    WindowStateKeeper(QWidget* window, int version, std::vector<QTableView*> grids)
        : QObject(window), window_(window), version_(version), grids_(std::move(grids)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window_)
            return false;
        // `restored_` limits loading to the first Show; later shows keep what the user has
        // arranged since.
        if (event->type() == QEvent::Show && !restored_) {
            restored_ = true;
            TpvFormUtils utils;
            utils.LoadFormPosition(window_, version_);
            for (QTableView* grid : grids_) {
                fitColumnsToContents(grid); // what the user arranged last time wins
                utils.LoadGridColumns(window_, grid, version_);
            }
        } else if (event->type() == QEvent::Hide && restored_) {
            // Every way a window goes away hides it: the close box, and a dialog's accept or
            // reject (OK, Cancel, Esc, a double-click choice), which sends no close event.
            TpvFormUtils utils;
            utils.SaveFormPosition(window_, version_);
            for (QTableView* grid : grids_)
                utils.SaveGridColumns(window_, grid, version_);
        }
        return false;
    }

private:
    QWidget* window_;
    int version_;
    std::vector<QTableView*> grids_;
    bool restored_ = false;
};

} // namespace

TpvFormUtils::TpvFormUtils(QString file) : file_(std::move(file)) {}

// When `TpvConfig::instance()` throws `std::logic_error`, the empty path makes every load and save
// below return at once.
QString TpvFormUtils::defaultFile() {
    try {
        return TpvConfig::instance().PathExe + QStringLiteral("forms.ini");
    } catch (const std::logic_error&) {
        return {};
    }
}

// For example, object name "form" with `Suffix` "x" gives section "form_x"; an empty `Suffix`
// leaves the name alone.
QString TpvFormUtils::section(const QWidget* form) const {
    return form->objectName() + (Suffix.isEmpty() ? QString() : u'_' + Suffix);
}

QString TpvFormUtils::prefix(const QTableView* grid) const {
    return grid->objectName() + (Suffix.isEmpty() ? QString() : u'_' + Suffix);
}

void TpvFormUtils::LoadFormPosition(QWidget* form, int version) {
    if (file_.isEmpty())
        return;
    const IniFile ini(file_);
    const QString s = section(form);
    // A maximised window is maximised again without the version check; its stored size and
    // position are not applied.
    if (ini.readBool(s, QStringLiteral("max"), false)) {
        form->setWindowState(form->windowState() | Qt::WindowMaximized);
        return;
    }
    // A missing "Ver" reads as 0, so any positive `version` skips the stored geometry until it is
    // saved again.
    if (ini.readInteger(s, QStringLiteral("Ver"), 0) < version)
        return;
    const int width = ini.readInteger(s, QStringLiteral("width"), 0);
    const int height = ini.readInteger(s, QStringLiteral("height"), 0);
    const QScreen* screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
    const QSize available = screen ? screen->size() : QSize(INT_MAX, INT_MAX);
    // A size is applied only when both sides are nonzero and each is smaller than the screen;
    // without a screen, any nonzero size passes.
    if (width != 0 && height != 0 && width < available.width() && height < available.height())
        form->resize(width, height);
    const int top = ini.readInteger(s, QStringLiteral("top"), 0);
    const int left = ini.readInteger(s, QStringLiteral("left"), 0);
    // Moves only a window not yet shown; a stored 0,0 counts as no position.
    if (!form->isVisible() && (top != 0 || left != 0))
        form->move(left, top);
}

void TpvFormUtils::SaveFormPosition(QWidget* form, int version) {
    if (file_.isEmpty())
        return;
    try {
        IniFile ini(file_);
        const QString s = section(form);
        const bool maximised = form->isMaximized();
        // A maximised window records its normal geometry's size, so restoring a non-maximised
        // state gives a usable size.
        const QRect geometry = maximised ? form->normalGeometry() : form->geometry();
        ini.writeInteger(s, QStringLiteral("Ver"), version);
        ini.writeInteger(s, QStringLiteral("width"), geometry.width());
        ini.writeInteger(s, QStringLiteral("height"), geometry.height());
        ini.writeInteger(s, QStringLiteral("top"), form->pos().y());
        ini.writeInteger(s, QStringLiteral("left"), form->pos().x());
        ini.writeBool(s, QStringLiteral("max"), maximised);
    } catch (const IniError&) {
        // An unwritable "forms.ini" only means the window opens as designed next time.
    }
}

void TpvFormUtils::LoadGridColumns(QWidget* form, QTableView* grid, int version) {
    if (file_.isEmpty() || !grid->model())
        return;
    const IniFile ini(file_);
    const QString s = section(form);
    const QString p = prefix(grid);
    const int chunks = ini.readInteger(s, p + QStringLiteral("_Num"), 0);
    // Stops when the layout was saved for an older version or no chunk count is stored.
    if (ini.readInteger(s, p + QStringLiteral("_Ver"), 0) < version || chunks <= 0)
        return;
    QByteArray bytes;
    for (int i = 1; i <= chunks; ++i)
        bytes += QByteArray::fromHex(ini.readString(s, p + u'_' + QString::number(i)).toLatin1());
    QHeaderView* header = grid->horizontalHeader();
    std::vector<StoredColumn> stored = deserialise(bytes);
    // Applying columns in ascending visual order means each `moveSection` places one column
    // without disturbing those already placed before it.
    std::sort(stored.begin(), stored.end(),
              [](const StoredColumn& a, const StoredColumn& b) { return a.visualIndex < b.visualIndex; });
    // Stored columns whose key no longer exists are skipped; model columns with no stored entry
    // keep their current state.
    for (const StoredColumn& c : stored) {
        for (int column = 0; column < grid->model()->columnCount(); ++column) {
            if (columnKey(grid, column) != c.key)
                continue;
            if (c.width > 0)
                header->resizeSection(column, c.width);
            grid->setColumnHidden(column, c.hidden);
            if (c.visualIndex >= 0 && c.visualIndex < header->count())
                header->moveSection(header->visualIndex(column), c.visualIndex);
            break;
        }
    }
}

void TpvFormUtils::SaveGridColumns(QWidget* form, QTableView* grid, int version) {
    if (file_.isEmpty() || !grid->model())
        return;
    try {
        IniFile ini(file_);
        const QString s = section(form);
        const QString p = prefix(grid);
        const QByteArray bytes = serialise(grid);
        // Rounds up: 1201 bytes give 3 chunks (500, 500, 201). Chunks past `_Num` from an earlier,
        // longer save stay in the file but are never read.
        const int chunks = static_cast<int>((bytes.size() + kChunk - 1) / kChunk);
        ini.writeInteger(s, p + QStringLiteral("_Ver"), version);
        ini.writeInteger(s, p + QStringLiteral("_Num"), chunks);
        for (int i = 0; i < chunks; ++i)
            ini.writeString(s, p + u'_' + QString::number(i + 1),
                            QString::fromLatin1(bytes.mid(i * kChunk, kChunk).toHex().toUpper()));
    } catch (const IniError&) {
    }
}

void fitColumnsToContents(QTableView* grid, int maxWidth) {
    QHeaderView* header = grid->horizontalHeader();
    if (!grid->model())
        return;
    for (int column = 0; column < grid->model()->columnCount(); ++column) {
        if (header->sectionResizeMode(column) != QHeaderView::Interactive)
            continue; // a column the screen stretches or fixes keeps its own rule
        // Resize first, then cap: a column wider than `maxWidth` after fitting is cut back to
        // `maxWidth`.
        grid->resizeColumnToContents(column);
        if (header->sectionSize(column) > maxWidth)
            header->resizeSection(column, maxWidth);
    }
}

void keepColumnsOnRefresh(QTableView* grid) {
    QAbstractItemModel* model = grid->model();
    // A model the grid owns (a QTableWidget's) is reset while the grid is being destroyed; its
    // columns are the grid's own and need no keeping.
    if (!model || model->parent() == grid)
        return;
    struct Column {
        int width;
        bool hidden;
    };
    // Shared by both handlers, and kept alive by them, so the widths read before a reset are there
    // after it.
    auto kept = std::make_shared<std::vector<Column>>();
    // `grid` as context disconnects both handlers when the grid is destroyed.
    QObject::connect(model, &QAbstractItemModel::modelAboutToBeReset, grid, [grid, kept] {
        const QHeaderView* header = grid->horizontalHeader();
        if (header->count() == 0)
            return; // a list closed before it is read again: the columns it had are still kept
        kept->clear();
        for (int c = 0; c < header->count(); ++c)
            kept->push_back({header->sectionSize(c), header->isSectionHidden(c)});
    });
    // Connected after the header's own handler, so it runs once the header has reset.
    QObject::connect(model, &QAbstractItemModel::modelReset, grid, [grid, kept] {
        QHeaderView* header = grid->horizontalHeader();
        // Restores only when the column count is unchanged; positions are matched by index.
        if (static_cast<int>(kept->size()) != header->count())
            return; // other columns: nothing to keep
        for (int c = 0; c < header->count(); ++c) {
            const Column& column = (*kept)[static_cast<std::size_t>(c)];
            header->setSectionHidden(c, column.hidden);
            if (!column.hidden && column.width > 0)
                header->resizeSection(c, column.width);
        }
    });
}

// Call before the window is first shown, since restoring happens on its first Show event.
void rememberWindowState(QWidget* window, int version, std::initializer_list<QTableView*> grids) {
    for (QTableView* grid : grids)
        keepColumnsOnRefresh(grid);
    window->installEventFilter(new WindowStateKeeper(window, version, std::vector<QTableView*>(grids)));
}

} // namespace pv

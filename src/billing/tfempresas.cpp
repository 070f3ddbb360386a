/*
 * Shows the practice's invoicing entities in a list window and plugs the entity store into
 * MasterListWindow's new, edit and delete steps. The grid reads the store's empresas data set
 * through a DataSetModel, wrapped in a proxy that turns the withholding, default and document
 * columns into a percentage text, a check mark and an icon. Editing runs TfEmpresas2 over the same
 * store, so the list and the editor share one data set.
 */
#include "billing/tfempresas.h"

#include "billing/entitystore.h"
#include "billing/tfempresas2.h"
#include "common/dialogparts.h"
#include "common/tpvformutils.h"
#include "platform/fb/dataset.h"
#include "platform/fb/datasetmodel.h"

#include <QApplication>
#include <QIdentityProxyModel>
#include <QStyle>
#include <QTableView>

namespace pv {

namespace {

// Grid column positions; they follow the order of the field list passed to listModel, and the
// proxy switches on them.
enum Column { Nombre, Serie, Irpf, Predeterminada, Doc };

// The list's marks over the plain columns: the withholding percentage of entities subject to it,
// a tick for the default entity and an icon for those with documents.
class EntitiesGridModel : public QIdentityProxyModel {
public:
    EntitiesGridModel(fb::DataSet& entities, QObject* parent)
        : QIdentityProxyModel(parent), entities_(entities) {}

    // Reads fields directly from the data set at the view's row, so proxy rows must line up with
    // data set rows. Withholding shows only when the trimmed IRPFSW text is S: the money text has
    // its dot turned into a comma and " %" appended, so 15.50 shows as "15,50 %". Any other flag
    // gives an empty cell.
    QVariant data(const QModelIndex& index, int role) const override {
        const auto value = [this, &index](const char* field) {
            return entities_.valueAt(index.row(), entities_.fieldIndex(QLatin1String(field)));
        };
        const auto flag = [&value](const char* field) { return value(field).toString().trimmed(); };
        switch (index.column()) {
        case Irpf:
            if (role == Qt::DisplayRole)
                return flag("IRPFSW") == u'S'
                           ? fb::value::toMoney(value("IRPFPOR")).toString().replace(u'.', u',') +
                                 QStringLiteral(" %")
                           : QString();
            break;
        // The raw text is suppressed so only the check mark shows; the flag counts as set only
        // when its trimmed text is S.
        case Predeterminada:
            if (role == Qt::DisplayRole)
                return QVariant();
            if (role == Qt::CheckStateRole)
                return flag("PREDETERMINADA") == u'S' ? Qt::Checked : Qt::Unchecked;
            break;
        // The standard file icon appears only when DOC converts to a number above 0; zero, empty
        // or non-numeric values give no icon.
        case Doc:
            if (role == Qt::DisplayRole)
                return QVariant();
            if (role == Qt::DecorationRole && value("DOC").toInt() > 0)
                return QApplication::style()->standardIcon(QStyle::SP_FileIcon);
            break;
        default:
            break;
        }
        return QIdentityProxyModel::data(index, role);
    }
    // Removes editing and user checking, so the Predeterminada tick is for display only and every
    // change goes through the editor.
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return QIdentityProxyModel::flags(index) & ~Qt::ItemIsEditable & ~Qt::ItemIsUserCheckable;
    }

private:
    fb::DataSet& entities_;
};

} // namespace

// The store is created in the initializer list because listModel and the proxy are both built over
// its empresas data set.
TfEmpresas::TfEmpresas(Tdm& dm, QWidget* parent)
    : MasterListWindow("TfEmpresas", QStringLiteral("Empresas - Profesionales"), parent),
      store_(std::make_unique<EntityStore>(dm)) {
    fb::DataSetModel& model =
        listModel(store_->empresas(),
                  {QStringLiteral("NOMBRE"), QStringLiteral("SERIE"), QStringLiteral("IRPFSW"),
                   QStringLiteral("PREDETERMINADA"), QStringLiteral("DOC")},
                  {QStringLiteral("Nombre"), QStringLiteral("Serie"), QStringLiteral("IRPF"),
                   QStringLiteral("Predeterminada"), QStringLiteral("Doc")});
    auto* view = new EntitiesGridModel(store_->empresas(), this);
    view->setSourceModel(&model);
    QTableView* grid = makeGrid("DbgEmpresas", view, Nombre);
    layOutList(grid);
    grid->setColumnWidth(Irpf, 70);
    resize(640, 420);
    rememberWindowState(this, 1, {grid});
    showCurrent();
}

TfEmpresas::~TfEmpresas() = default;

bool TfEmpresas::startNew() {
    store_->Nuevo();
    return true;
}

// Editing goes ahead only if both steps succeed; when reloadForEdit fails, prepareEditor is not
// called.
bool TfEmpresas::prepareEdit() {
    // What another workstation saved since the list was read is what gets edited.
    return store_->reloadForEdit() && store_->prepareEditor();
}

int TfEmpresas::runEditor() {
    // isNew is true when the data set is in Insert state, which switches the editor's title and
    // hides its other tabs.
    TfEmpresas2 editor(*store_, store_->empresas().state() == fb::DataSetState::Insert, this);
    return runDialog(editor);
}

void TfEmpresas::remove() {
    store_->Borrar();
}

} // namespace pv

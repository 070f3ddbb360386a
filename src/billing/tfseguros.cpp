/*
 * Shows the insurers list as a MasterListWindow over the InsurerStore's seguros data set. A proxy
 * turns the ID column into a document icon and the AGCOLOR column into a colour swatch. New, edit
 * and delete are answered by the store. Editing runs a TfSeguros2 on the same store, so the editor
 * works on the list's current row, and prepareEdit first reloads that row.
 */
#include "billing/tfseguros.h"

#include "billing/insurerstore.h"
#include "billing/tfseguros2.h"
#include "common/dialogparts.h"
#include "common/tpvformutils.h"
#include "platform/color/wincolor.h"
#include "platform/fb/dataset.h"
#include "platform/fb/datasetmodel.h"

#include <QApplication>
#include <QIdentityProxyModel>
#include <QStyle>
#include <QTableView>

namespace pv {

namespace {

enum Column { Nombre, Doc, Dias, Color };

// The document mark and the colour swatch over the plain columns of the data set.
class InsurersGridModel : public QIdentityProxyModel {
public:
    InsurersGridModel(InsurerStore& store, QObject* parent) : QIdentityProxyModel(parent), store_(store) {}

    // Looks up ID and AGCOLOR by the proxy's row, which is the source row because an identity
    // proxy keeps rows one to one. Every other column and role is answered by the source model.
    QVariant data(const QModelIndex& index, int role) const override {
        const fb::DataSet& s = store_.seguros();
        const auto field = [&s, &index](const char* name) {
            return s.valueAt(index.row(), s.fieldIndex(QLatin1String(name)));
        };
        if (index.column() == Doc && role == Qt::DecorationRole) {
            // The icon shows only when the store counts at least one document for this insurer's
            // ID; a count of zero gives no decoration.
            if (store_.documentCount(static_cast<int>(fb::value::toInt64(field("ID")))) > 0)
                return QApplication::style()->standardIcon(QStyle::SP_FileIcon);
            return QVariant();
        }
        if (index.column() == Color && role == Qt::BackgroundRole)
            return wincolor::toQColor(insurerColour(field("AGCOLOR")));
        return QIdentityProxyModel::data(index, role);
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        // No cell is edited in place; every change goes through the editor window.
        return QIdentityProxyModel::flags(index) & ~Qt::ItemIsEditable;
    }

private:
    InsurerStore& store_;
};

} // namespace

TfSeguros::TfSeguros(Tdm& dm, QWidget* parent)
    : MasterListWindow("TfSeguros", QStringLiteral("Seguros"), parent),
      store_(std::make_unique<InsurerStore>(dm)) {
    fb::DataSetModel& model = listModel(
        store_->seguros(),
        {QStringLiteral("NOMBRE"), QStringLiteral("ID"), QStringLiteral("AGDIAS"), QStringLiteral("AGCOLOR")},
        {QStringLiteral("Nombre"), QStringLiteral("Doc"), QStringLiteral("Dias"), QStringLiteral("Color")});
    // The document and colour columns are marks, not numbers.
    const auto nothing = [](const QVariant&) { return QString(); };
    // Blank text leaves the icon and the background colour as the whole content of these two
    // cells.
    model.setFormatter(QStringLiteral("ID"), nothing);
    model.setFormatter(QStringLiteral("AGCOLOR"), nothing);
    auto* view = new InsurersGridModel(*store_, this);
    view->setSourceModel(&model);
    QTableView* grid = makeGrid("DbgSeguros", view, Nombre);
    layOutList(grid);
    resize(560, 460);
    rememberWindowState(this, 1, {grid});
    showCurrent();
}

TfSeguros::~TfSeguros() = default;

void TfSeguros::setEditorRunner(std::function<int(TfSeguros2&)> runner) {
    // The cast relies on runEditor handing runDialog a TfSeguros2.
    setDialogRunner([runner](QDialog& editor) { return runner(static_cast<TfSeguros2&>(editor)); });
}

bool TfSeguros::startNew() {
    store_->Nuevo();
    return true;
}

// Returning false from the reload keeps the editor from opening.
bool TfSeguros::prepareEdit() {
    // What another workstation saved since the list was read is what gets edited.
    return store_->reloadForEdit();
}

int TfSeguros::runEditor() {
    TfSeguros2 editor(*store_, this);
    return runDialog(editor);
}

void TfSeguros::remove() {
    store_->Borrar();
}

} // namespace pv

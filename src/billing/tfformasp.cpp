/*
 * Lists payment methods through MasterListWindow. The NOMBRE and TIPO fields of the store's
 * formasPago dataset are shown through a proxy that turns TIPO into a word and a badge. The new,
 * edit and delete hooks forward to the same PaymentMethodStore, and runEditor opens TfFormasp2 on
 * that store, so the editor works on the row that is current in the list.
 */
#include "billing/tfformasp.h"

#include "billing/paymentmethodstore.h"
#include "billing/tfformasp2.h"
#include "common/dialogparts.h"
#include "common/tpvformutils.h"
#include "platform/fb/dataset.h"
#include "platform/fb/datasetmodel.h"

#include <QIdentityProxyModel>
#include <QTableView>

namespace pv {

namespace {

// Column positions, in the same order as the field list given to listModel below.
enum Column { Nombre, Tipo };

// The kind of each method in words, with its mark.
class PaymentMethodsGridModel : public QIdentityProxyModel {
public:
    PaymentMethodsGridModel(PaymentMethodStore& store, QObject* parent)
        : QIdentityProxyModel(parent), store_(store) {}

    // Only the display and decoration of the Tipo column are replaced. TIPO is read from the
    // dataset at the same row number, which is valid because an identity proxy keeps rows aligned
    // with the source.
    QVariant data(const QModelIndex& index, int role) const override {
        if (index.column() != Tipo || (role != Qt::DisplayRole && role != Qt::DecorationRole))
            return QIdentityProxyModel::data(index, role);
        const fb::DataSet& f = store_.formasPago();
        const QString tipo =
            fb::value::toString(f.valueAt(index.row(), f.fieldIndex(QStringLiteral("TIPO")))).trimmed();
        const bool insurers = tipo == QChar(PaymentMethodStore::kSeguros);
        const bool patients = tipo == QChar(PaymentMethodStore::kPrivados);
        // A TIPO that is neither mark gives no text and no icon.
        if (!insurers && !patients)
            return QVariant();
        if (role == Qt::DisplayRole)
            return insurers ? QStringLiteral("Seguro") : QStringLiteral("Privado");
        // Static, so each icon is built once on first use and shared by every grid.
        static const QIcon insurer = letterBadge(u'S', QColor(0x2f, 0x6f, 0xb5));
        static const QIcon patient = letterBadge(u'P', QColor(0x3a, 0x9a, 0x5b));
        return insurers ? insurer : patient;
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        // The edit flag is removed, so cells are never edited in place; every change goes through
        // the editor dialog.
        return QIdentityProxyModel::flags(index) & ~Qt::ItemIsEditable;
    }

private:
    PaymentMethodStore& store_;
};

} // namespace

TfFormasp::TfFormasp(Tdm& dm, QWidget* parent)
    : MasterListWindow("TfFormasp", QStringLiteral("Formas de pago"), parent),
      store_(std::make_unique<PaymentMethodStore>(dm)) {
    fb::DataSetModel& model =
        listModel(store_->formasPago(), {QStringLiteral("NOMBRE"), QStringLiteral("TIPO")},
                  {QStringLiteral("Nombre"), QStringLiteral("Tipo")});
    auto* view = new PaymentMethodsGridModel(*store_, this);
    view->setSourceModel(&model);
    QTableView* grid = makeGrid("DbgFormasp", view, Nombre);
    layOutList(grid);
    resize(440, 400);
    rememberWindowState(this, 1, {grid});
    showCurrent();
}

TfFormasp::~TfFormasp() = default;

void TfFormasp::setEditorRunner(std::function<int(TfFormasp2&)> runner) {
    // Wraps the typed runner into the base's QDialog runner. The cast depends on every dialog
    // passed to runDialog being a TfFormasp2, which is what runEditor passes.
    setDialogRunner([runner](QDialog& editor) { return runner(static_cast<TfFormasp2&>(editor)); });
}

bool TfFormasp::startNew() {
    store_->Nuevo();
    return true;
}

bool TfFormasp::prepareEdit() {
    // Editing opens only when the store allows it for the current row; otherwise the editor is not
    // run.
    return store_->mayEdit();
}

int TfFormasp::runEditor() {
    // The editor is created on the stack and shares store_, so it closes and is destroyed before
    // runEditor returns.
    TfFormasp2 editor(*store_, this);
    return runDialog(editor);
}

void TfFormasp::remove() {
    // Deletion is left entirely to the store, which acts on the current row.
    store_->Borrar();
}

} // namespace pv

#include "billing/tfformasp.h"

#include "billing/masterlist.h"
#include "billing/paymentmethodstore.h"
#include "billing/tfformasp2.h"
#include "common/dialogparts.h"
#include "common/tpvformutils.h"
#include "db/connectionloss.h"
#include "platform/fb/dataset.h"
#include "platform/fb/datasetmodel.h"
#include "platform/fb/error.h"

#include <QIdentityProxyModel>
#include <QTableView>

namespace pv {

namespace {

enum Column { Nombre, Tipo };

// The kind of each method in words, with its mark.
class PaymentMethodsGridModel : public QIdentityProxyModel {
public:
    PaymentMethodsGridModel(PaymentMethodStore& store, QObject* parent)
        : QIdentityProxyModel(parent), store_(store) {}

    QVariant data(const QModelIndex& index, int role) const override {
        if (index.column() != Tipo || (role != Qt::DisplayRole && role != Qt::DecorationRole))
            return QIdentityProxyModel::data(index, role);
        const fb::DataSet& f = store_.formasPago();
        const QString tipo =
            fb::value::toString(f.valueAt(index.row(), f.fieldIndex(QStringLiteral("TIPO")))).trimmed();
        const bool insurers = tipo == QChar(PaymentMethodStore::kSeguros);
        const bool patients = tipo == QChar(PaymentMethodStore::kPrivados);
        if (!insurers && !patients)
            return QVariant();
        if (role == Qt::DisplayRole)
            return insurers ? QStringLiteral("Seguro") : QStringLiteral("Privado");
        static const QIcon insurer = letterBadge(u'S', QColor(0x2f, 0x6f, 0xb5));
        static const QIcon patient = letterBadge(u'P', QColor(0x3a, 0x9a, 0x5b));
        return insurers ? insurer : patient;
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return QIdentityProxyModel::flags(index) & ~Qt::ItemIsEditable;
    }

private:
    PaymentMethodStore& store_;
};

} // namespace

TfFormasp::TfFormasp(Tdm& dm, QWidget* parent)
    : QDialog(parent), store_(std::make_unique<PaymentMethodStore>(dm)) {
    setObjectName(QStringLiteral("TfFormasp"));
    setWindowTitle(QStringLiteral("Formas de pago"));

    model_ = std::make_unique<fb::DataSetModel>(&store_->formasPago());
    model_->setReadOnly(true);
    model_->setColumns({QStringLiteral("NOMBRE"), QStringLiteral("TIPO")},
                       {QStringLiteral("Nombre"), QStringLiteral("Tipo")});
    auto* view = new PaymentMethodsGridModel(*store_, this);
    view->setSourceModel(model_.get());

    grid_ = buildMasterList(this, "DbgFormasp", view, store_->formasPago(), Nombre,
                            {[this] { Nuevo(); }, [this] { Editar(); }, [this] { Borrar(); }});
    resize(440, 400);
    rememberWindowState(this, 1, {grid_});
    selectCurrent();
}

TfFormasp::~TfFormasp() {
    grid_->setModel(nullptr);
    model_.reset();
}

void TfFormasp::selectCurrent() {
    showCurrentRow(grid_, store_->formasPago());
}

int TfFormasp::runEditor() {
    TfFormasp2 editor(*store_, this);
    return runner_ ? runner_(editor) : editor.exec();
}

void TfFormasp::Nuevo() {
    store_->Nuevo();
    runEditor();
    selectCurrent();
}

void TfFormasp::Editar() {
    fb::DataSet& f = store_->formasPago();
    if (f.currentRow() < 0)
        return;
    if (!store_->mayEdit()) {
        selectCurrent();
        return;
    }
    if (runEditor() != QDialog::Accepted && f.currentRow() >= 0 && f.state() == fb::DataSetState::Browse)
        f.reloadCurrent(); // a method deleted elsewhere meanwhile leaves the list
    selectCurrent();
}

void TfFormasp::Borrar() {
    try {
        store_->Borrar();
    } catch (const fb::Error& e) {
        showDatabaseError(e);
    }
    selectCurrent();
}

} // namespace pv

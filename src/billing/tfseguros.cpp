#include "billing/tfseguros.h"

#include "billing/insurerstore.h"
#include "billing/masterlist.h"
#include "billing/tfseguros2.h"
#include "common/dialogparts.h"
#include "common/tpvformutils.h"
#include "db/connectionloss.h"
#include "platform/color/wincolor.h"
#include "platform/fb/dataset.h"
#include "platform/fb/datasetmodel.h"
#include "platform/fb/error.h"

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

    QVariant data(const QModelIndex& index, int role) const override {
        const fb::DataSet& s = store_.seguros();
        const auto field = [&s, &index](const char* name) {
            return s.valueAt(index.row(), s.fieldIndex(QLatin1String(name)));
        };
        if (index.column() == Doc && role == Qt::DecorationRole) {
            if (store_.documentCount(static_cast<int>(fb::value::toInt64(field("ID")))) > 0)
                return QApplication::style()->standardIcon(QStyle::SP_FileIcon);
            return QVariant();
        }
        if (index.column() == Color && role == Qt::BackgroundRole)
            return wincolor::toQColor(insurerColour(field("AGCOLOR")));
        return QIdentityProxyModel::data(index, role);
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return QIdentityProxyModel::flags(index) & ~Qt::ItemIsEditable;
    }

private:
    InsurerStore& store_;
};

} // namespace

TfSeguros::TfSeguros(Tdm& dm, QWidget* parent) : QDialog(parent), store_(std::make_unique<InsurerStore>(dm)) {
    setObjectName(QStringLiteral("TfSeguros"));
    setWindowTitle(QStringLiteral("Seguros"));

    model_ = std::make_unique<fb::DataSetModel>(&store_->seguros());
    model_->setReadOnly(true);
    model_->setColumns(
        {QStringLiteral("NOMBRE"), QStringLiteral("ID"), QStringLiteral("AGDIAS"), QStringLiteral("AGCOLOR")},
        {QStringLiteral("Nombre"), QStringLiteral("Doc"), QStringLiteral("Dias"), QStringLiteral("Color")});
    // The document and colour columns are marks, not numbers.
    const auto nothing = [](const QVariant&) { return QString(); };
    model_->setFormatter(QStringLiteral("ID"), nothing);
    model_->setFormatter(QStringLiteral("AGCOLOR"), nothing);
    auto* view = new InsurersGridModel(*store_, this);
    view->setSourceModel(model_.get());

    grid_ = buildMasterList(this, "DbgSeguros", view, store_->seguros(), Nombre,
                            {[this] { Nuevo(); }, [this] { Editar(); }, [this] { Borrar(); }});
    resize(560, 460);
    rememberWindowState(this, 1, {grid_});
    selectCurrent();
}

TfSeguros::~TfSeguros() {
    grid_->setModel(nullptr);
    model_.reset();
}

void TfSeguros::selectCurrent() {
    showCurrentRow(grid_, store_->seguros());
}

int TfSeguros::runEditor() {
    TfSeguros2 editor(*store_, this);
    return runner_ ? runner_(editor) : editor.exec();
}

void TfSeguros::Nuevo() {
    store_->Nuevo();
    runEditor();
    selectCurrent();
}

void TfSeguros::Editar() {
    fb::DataSet& s = store_->seguros();
    if (s.currentRow() < 0)
        return;
    // What another workstation saved since the list was read is what gets edited.
    if (!store_->reloadForEdit()) {
        selectCurrent();
        return;
    }
    if (runEditor() != QDialog::Accepted && s.currentRow() >= 0 && s.state() == fb::DataSetState::Browse)
        s.reloadCurrent(); // an insurer deleted elsewhere meanwhile leaves the list
    selectCurrent();
}

void TfSeguros::Borrar() {
    try {
        store_->Borrar();
    } catch (const fb::Error& e) {
        showDatabaseError(e);
    }
    selectCurrent();
}

} // namespace pv

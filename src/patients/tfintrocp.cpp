#include "patients/tfintrocp.h"

#include "common/dialogparts.h"
#include "common/tpvformutils.h"
#include "platform/fb/error.h"
#include "platform/runtime/uiservice.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>

namespace pv {

TfIntrocp::TfIntrocp(CustomFieldStore& store, const QString& kind, int id1, QWidget* parent)
    : QDialog(parent), store_(store), kind_(kind), id1_(id1), fields_(store.fields(kind)) {
    setObjectName(QStringLiteral("TfIntrocp"));
    setWindowTitle(QStringLiteral("Introducción de campos personalizados"));
    grid_ = new QTableWidget(static_cast<int>(fields_.size()), 2, this);
    grid_->setObjectName(QStringLiteral("GridCampos"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("Campo"), QStringLiteral("Valor")});
    grid_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    grid_->verticalHeader()->hide();
    const std::map<QString, QVariant> values = store.values(kind, id1);
    for (int row = 0; row < static_cast<int>(fields_.size()); ++row) {
        const CustomField& f = fields_[static_cast<std::size_t>(row)];
        auto* label = new QTableWidgetItem(f.name);
        label->setFlags(Qt::ItemIsEnabled);
        grid_->setItem(row, 0, label);
        const auto found = values.find(f.column);
        const QVariant value = found == values.end() ? QVariant() : found->second;
        if (f.type == CustomFieldType::List) {
            auto* list = new QComboBox(grid_);
            list->addItem(QString());
            for (const CustomOption& o : store.options(f.id))
                list->addItem(o.text);
            list->setCurrentText(value.toString());
            grid_->setCellWidget(row, 1, list);
        } else {
            auto* edit = new QLineEdit(grid_);
            if (f.type == CustomFieldType::Number) {
                edit->setValidator(
                    new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), edit));
                edit->setText(QString::number(value.toLongLong()));
            } else {
                edit->setMaxLength(255);
                edit->setText(value.toString());
            }
            grid_->setCellWidget(row, 1, edit);
        }
    }
    QPushButton* save = namedButton(this, "BbGuardar", QStringLiteral("Guardar"));
    QPushButton* cancel = namedButton(this, "BbCancelar", QStringLiteral("Cancelar"));
    save->setDefault(true);
    connect(save, &QPushButton::clicked, this, [this] {
        if (Guardar())
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_);
    layout->addLayout(buttonRow({save, cancel}));
    resize(520, 360);
    rememberWindowState(this, 1);
}

std::map<QString, QString> TfIntrocp::typedValues() const {
    std::map<QString, QString> out;
    for (int row = 0; row < static_cast<int>(fields_.size()); ++row) {
        QWidget* editor = grid_->cellWidget(row, 1);
        const QString column = fields_[static_cast<std::size_t>(row)].column;
        if (auto* list = qobject_cast<QComboBox*>(editor))
            out[column] = list->currentText();
        else if (auto* edit = qobject_cast<QLineEdit*>(editor))
            out[column] = edit->text();
    }
    return out;
}

bool TfIntrocp::Guardar() {
    try {
        store_.saveValues(kind_, id1_, typedValues());
        return true;
    } catch (const fb::Error& e) {
        ui().error(e.userText());
        return false;
    }
}

} // namespace pv

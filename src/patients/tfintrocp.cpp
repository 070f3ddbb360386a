/*
 * Edits the custom-field values of one owner, identified by kind_ and id1_, in a two-column grid.
 * Field names are read-only, and each value cell holds an editor chosen by the field's type.
 * showValues reads the stored values into read_ and into the editors. Guardar passes both
 * typedValues and read_ to saveValues, so the store receives the values the editors started from
 * along with the new ones. The save button closes the window only when Guardar returns true.
 */
#include "patients/tfintrocp.h"

#include "common/dialogparts.h"
#include "common/tpvformutils.h"
#include "config/runstate.h"
#include "platform/fb/dataset.h"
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
    for (int row = 0; row < static_cast<int>(fields_.size()); ++row) {
        const CustomField& f = fields_[static_cast<std::size_t>(row)];
        auto* label = new QTableWidgetItem(f.name);
        // The name cell is enabled only, so it cannot be edited or selected.
        label->setFlags(Qt::ItemIsEnabled);
        grid_->setItem(row, 0, label);
        if (f.type == CustomFieldType::List) {
            auto* list = new QComboBox(grid_);
            // The blank first entry lets the user leave a List field empty.
            list->addItem(QString());
            for (const CustomOption& o : store.options(f.id))
                list->addItem(o.text);
            grid_->setCellWidget(row, 1, list);
        } else {
            auto* edit = new QLineEdit(grid_);
            if (f.type == CustomFieldType::Number)
                edit->setValidator(
                    new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), edit));
            else
                edit->setMaxLength(255);
            grid_->setCellWidget(row, 1, edit);
        }
    }
    showValues();
    QPushButton* save = namedButton(this, "BbGuardar", QStringLiteral("Guardar"));
    QPushButton* cancel = namedButton(this, "BbCancelar", QStringLiteral("Cancelar"));
    // As the default button, Guardar is pressed when the user hits Enter.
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

// Every field is included, changed or not, and keyed by its column rather than its shown name.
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

void TfIntrocp::showValues() {
    // read_ is replaced on every call, so after the current values are shown again, the next save
    // starts from those values.
    read_ = store_.values(kind_, id1_);
    for (int row = 0; row < static_cast<int>(fields_.size()); ++row) {
        const CustomField& f = fields_[static_cast<std::size_t>(row)];
        const auto found = read_.find(f.column);
        // A column with no stored value passes an invalid QVariant to shownCustomValue.
        const QString shown = shownCustomValue(f.type, found == read_.end() ? QVariant() : found->second);
        QWidget* editor = grid_->cellWidget(row, 1);
        if (auto* list = qobject_cast<QComboBox*>(editor))
            list->setCurrentText(shown);
        else if (auto* edit = qobject_cast<QLineEdit*>(editor))
            edit->setText(shown);
    }
}

bool TfIntrocp::Guardar() {
    try {
        // true is returned only when saveValues returns without throwing.
        store_.saveValues(kind_, id1_, typedValues(), read_);
        return true;
    } catch (const fb::RowChangedElsewhere& e) {
        // If the owner was deleted on another workstation, the user is warned and the dialog stays
        // open with what was typed.
        if (e.kind() == fb::RowChangedElsewhere::Kind::Deleted) {
            ui().warning(QStringLiteral("Otro puesto ha borrado este paciente.") + blankLine() +
                         QStringLiteral("Lo que ha escrito no se ha guardado."));
            return false;
        }
        // For any other concurrent change, the exception's message is shown. Only if the user
        // confirms (the default answer is No) are the editors overwritten by showValues. Either
        // way nothing is saved and the dialog stays open.
        if (ui().confirm(
                e.message() + blankLine() + QStringLiteral("Lo que ha escrito no se ha guardado.") +
                    blankLine() +
                    QStringLiteral("¿ Desea ver los valores actuales ? (se perderá lo que ha escrito)"),
                QStringLiteral("¡ Atención !"), Answer::No))
            showValues();
        return false;
    } catch (const fb::Error& e) {
        // Other database errors are reported, and the dialog stays open.
        ui().error(e.userText());
        return false;
    }
}

} // namespace pv

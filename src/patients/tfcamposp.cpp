/*
 * Administers the custom fields of one kind on a three-page stack: the field list, the editor and
 * a drop-down's options. fields_ is the store's list for kind_, sorted by name, and the grid rows
 * match it index for index, so current() turns the grid's current row into a field. Each change is
 * written to store_ and then re-read through reloadFields or reloadOptions. Nuevo and Editar set
 * creating_, which tells Guardar whether to define a new field or rename the current one. The
 * options button is visible only while a List field is selected.
 */
#include "patients/tfcamposp.h"

#include "common/dialogparts.h"
#include "config/runstate.h"
#include "platform/runtime/uiservice.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace pv {

namespace {

// Text falls through to the shared return, so "Texto" is the label for it.
QString typeName(CustomFieldType type) {
    switch (type) {
    case CustomFieldType::Number:
        return QStringLiteral("Número");
    case CustomFieldType::List:
        return QStringLiteral("Desplegable");
    case CustomFieldType::Text:
        break;
    }
    return QStringLiteral("Texto");
}

} // namespace

TfCamposp::TfCamposp(CustomFieldStore& store, const QString& kind, QWidget* parent)
    : QDialog(parent), store_(store), kind_(kind) {
    setObjectName(QStringLiteral("TfCamposp"));
    // Only the kind "PAX" gets the visits title; any other kind gets the patients title.
    setWindowTitle(kind == u"PAX" ? QStringLiteral("Campos personalizados de Visitas")
                                  : QStringLiteral("Campos personalizados de Pacientes"));
    pages_ = new QStackedWidget(this);

    // "Campos Programados"
    auto* listPage = new QWidget;
    // The grid has two columns, name and type label. Selection is single-row and editing is off,
    // so current() always refers to at most one field.
    list_ = new QTableWidget(0, 2, listPage);
    list_->setObjectName(QStringLiteral("GridCampos"));
    list_->setHorizontalHeaderLabels({QStringLiteral("Nombre"), QStringLiteral("Tipo")});
    list_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->verticalHeader()->hide();
    QPushButton* add = namedButton(listPage, "BbNuevo", QStringLiteral("Nuevo"));
    QPushButton* remove = namedButton(listPage, "BbBorrar", QStringLiteral("Borrar"));
    QPushButton* edit = namedButton(listPage, "BbEditar", QStringLiteral("Editar"));
    QPushButton* quit = namedButton(listPage, "BbSalir", QStringLiteral("Salir"));
    // The button is kept as a member because updateOptionsButton shows and hides it whenever the
    // selection changes.
    optionsButton_ =
        namedButton(listPage, "BbOpciones", QStringLiteral("Editar las opciones del desplegable"));
    auto* listLayout = new QVBoxLayout(listPage);
    listLayout->addWidget(new QLabel(QStringLiteral("Campos Programados"), listPage));
    listLayout->addWidget(list_);
    listLayout->addLayout(buttonRow({add, remove, edit, quit}, {optionsButton_}));

    // "Crear / Editar"
    auto* editorPage = new QWidget;
    name_ = new QLineEdit(editorPage);
    name_->setObjectName(QStringLiteral("EdNombre"));
    name_->setMaxLength(50);
    type_ = new QComboBox(editorPage);
    type_->setObjectName(QStringLiteral("CbTipo"));
    // Editar and Guardar convert the combo index to and from CustomFieldType directly, so these
    // items must stay in the enum's order.
    type_->addItems({QStringLiteral("Texto"), QStringLiteral("Número"), QStringLiteral("Desplegable")});
    QPushButton* save = namedButton(editorPage, "BbGuardar", QStringLiteral("Guardar"));
    QPushButton* cancel = namedButton(editorPage, "BbCancelar", QStringLiteral("Cancelar"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Nombre del campo"), name_);
    form->addRow(QStringLiteral("Tipo de campo"), type_);
    auto* editorLayout = new QVBoxLayout(editorPage);
    editorLayout->addWidget(new QLabel(QStringLiteral("Crear / Editar"), editorPage));
    editorLayout->addLayout(form);
    editorLayout->addStretch();
    editorLayout->addLayout(buttonRow({save, cancel}));

    // "Valores del desplegable"
    auto* optionsPage = new QWidget;
    optionsTitle_ = new QLabel(optionsPage);
    optionList_ = new QListWidget(optionsPage);
    optionList_->setObjectName(QStringLiteral("LbOpciones"));
    newOption_ = new QLineEdit(optionsPage);
    newOption_->setObjectName(QStringLiteral("EdOpcion"));
    newOption_->setMaxLength(50);
    QPushButton* addOption = namedButton(optionsPage, "BbAnadir", QStringLiteral("Añadir"));
    QPushButton* removeOption = namedButton(optionsPage, "BbEliminar", QStringLiteral("Eliminar"));
    QPushButton* back = namedButton(optionsPage, "BbVolver", QStringLiteral("Volver"));
    auto* optionForm = new QFormLayout;
    optionForm->addRow(QStringLiteral("Opción a añadir"), newOption_);
    auto* optionsLayout = new QVBoxLayout(optionsPage);
    optionsLayout->addWidget(optionsTitle_);
    optionsLayout->addWidget(optionList_);
    optionsLayout->addLayout(optionForm);
    optionsLayout->addLayout(buttonRow({addOption, removeOption, back}));

    // The pages are added in the order of the Page enum, because page() and every setCurrentIndex
    // call depend on these indexes.
    pages_->addWidget(listPage);
    pages_->addWidget(editorPage);
    pages_->addWidget(optionsPage);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_);

    connect(add, &QPushButton::clicked, this, &TfCamposp::Nuevo);
    connect(edit, &QPushButton::clicked, this, &TfCamposp::Editar);
    connect(remove, &QPushButton::clicked, this, &TfCamposp::Borrar);
    connect(quit, &QPushButton::clicked, this, &QDialog::accept);
    connect(optionsButton_, &QPushButton::clicked, this, &TfCamposp::EditarOpciones);
    connect(save, &QPushButton::clicked, this, &TfCamposp::Guardar);
    connect(cancel, &QPushButton::clicked, this, &TfCamposp::Cancelar);
    connect(addOption, &QPushButton::clicked, this, &TfCamposp::Anadir);
    // Pressing Enter in the option field adds the option, just as the Añadir button does.
    connect(newOption_, &QLineEdit::returnPressed, this, &TfCamposp::Anadir);
    connect(removeOption, &QPushButton::clicked, this, &TfCamposp::EliminarOpcion);
    // Volver reuses Cancelar, which simply goes back to the list page.
    connect(back, &QPushButton::clicked, this, &TfCamposp::Cancelar);
    connect(list_, &QTableWidget::itemSelectionChanged, this, &TfCamposp::updateOptionsButton);
    connect(list_, &QTableWidget::cellDoubleClicked, this, &TfCamposp::Editar);

    resize(520, 400);
    // The list is filled once the widgets exist. No name is given, so the first field is selected,
    // if there is one.
    reloadFields();
}

TfCamposp::Page TfCamposp::page() const {
    return static_cast<Page>(pages_->currentIndex());
}

// The fields are re-read and sorted by locale-aware name. The row whose name equals positionOn is
// then selected, or row 0, or no row when the list is empty. For example, after "Alergias" is
// saved, that field stays selected wherever the sort puts it.
void TfCamposp::reloadFields(const QString& positionOn) {
    fields_ = store_.fields(kind_);
    std::sort(fields_.begin(), fields_.end(), [](const CustomField& a, const CustomField& b) {
        return a.name.localeAwareCompare(b.name) < 0;
    });
    list_->setRowCount(static_cast<int>(fields_.size()));
    int chosen = fields_.empty() ? -1 : 0;
    for (int row = 0; row < static_cast<int>(fields_.size()); ++row) {
        const CustomField& f = fields_[static_cast<std::size_t>(row)];
        list_->setItem(row, 0, new QTableWidgetItem(f.name));
        list_->setItem(row, 1, new QTableWidgetItem(typeName(f.type)));
        if (!positionOn.isEmpty() && f.name == positionOn)
            chosen = row;
    }
    selectField(chosen);
    // Every reload ends on the list page, which is how Guardar leaves the editor.
    pages_->setCurrentIndex(ListPage);
}

void TfCamposp::selectField(int row) {
    // An out-of-range row, such as -1 for an empty list, clears the selection. Either way the
    // options button is updated.
    if (row >= 0 && row < list_->rowCount())
        list_->selectRow(row);
    else
        list_->clearSelection();
    updateOptionsButton();
}

const CustomField* TfCamposp::current() const {
    const int row = list_->currentRow();
    // After clearSelection the current row can remain set, so the empty-selection check makes this
    // return null. The pointer refers into fields_ and is valid only until the next reloadFields.
    if (row < 0 || row >= static_cast<int>(fields_.size()) || list_->selectedItems().isEmpty())
        return nullptr;
    return &fields_[static_cast<std::size_t>(row)];
}

void TfCamposp::updateOptionsButton() {
    const CustomField* f = current();
    optionsButton_->setVisible(f && f->type == CustomFieldType::List);
}

void TfCamposp::Nuevo() {
    creating_ = true;
    name_->clear();
    type_->setCurrentIndex(0);
    // The type can be chosen only when a field is created.
    type_->setEnabled(true);
    pages_->setCurrentIndex(EditorPage);
    name_->setFocus();
}

void TfCamposp::Editar() {
    const CustomField* f = current();
    if (!f)
        return;
    creating_ = false;
    name_->setText(f->name);
    type_->setCurrentIndex(static_cast<int>(f->type));
    // When an existing field is edited, its type is fixed and only its name can change.
    type_->setEnabled(false);
    pages_->setCurrentIndex(EditorPage);
    name_->setFocus();
}

void TfCamposp::Guardar() {
    const QString name = name_->text().trimmed();
    // An empty or all-space name is refused, and the editor page stays open.
    if (name.isEmpty()) {
        ui().info(QStringLiteral("Introduzca el nombre del campo."));
        return;
    }
    // Two fields of the same name could not be told apart in the value window.
    const CustomField* editing = creating_ ? nullptr : current();
    for (const CustomField& f : fields_)
        if (&f != editing && f.name.compare(name, Qt::CaseInsensitive) == 0) {
            ui().info(QStringLiteral("Ya existe un campo con el nombre ") + name + u'.');
            return;
        }
    if (creating_) {
        // If defineField fails, the editor stays open with what was typed.
        if (!store_.defineField(kind_, name, static_cast<CustomFieldType>(type_->currentIndex())))
            return;
    } else if (editing) {
        store_.renameField(editing->id, name);
    }
    // Reloading on the saved name selects that field in the re-sorted list.
    reloadFields(name);
}

void TfCamposp::Cancelar() {
    pages_->setCurrentIndex(ListPage);
}

void TfCamposp::Borrar() {
    const CustomField* f = current();
    if (!f)
        return;
    const QString text =
        QStringLiteral("¡ ATENCIÓN !") + blankLine() +
        QStringLiteral("Si elimina un campo programado se eliminan sus datos asociados.") + lineBreak() +
        QStringLiteral("Este proceso es irreversible.") + blankLine() +
        QStringLiteral("Asegúrese que no hay nadie más utilizando los campos programables.") + blankLine() +
        QStringLiteral("¿ Seguro que quiere borrar el campo ") + f->name +
        QStringLiteral(" y todos sus datos ?");
    // No is the default answer, so only an explicit Yes deletes.
    if (ui().ask(MessageKind::Warning, QStringLiteral("Confirme"), text, {Answer::Yes, Answer::No},
                 Answer::No) != Answer::Yes)
        return;
    // A copy is taken so that what the store receives does not refer into fields_, which
    // reloadFields replaces right after.
    const CustomField doomed = *f;
    store_.deleteField(doomed);
    reloadFields();
}

void TfCamposp::EditarOpciones() {
    const CustomField* f = current();
    // Only List fields have options. The button is hidden for other types, and this check covers
    // direct calls too.
    if (!f || f->type != CustomFieldType::List)
        return;
    optionsTitle_->setText(QStringLiteral("Opciones del desplegable ") + f->name);
    reloadOptions();
    pages_->setCurrentIndex(OptionsPage);
    newOption_->setFocus();
}

void TfCamposp::reloadOptions() {
    const CustomField* f = current();
    // options_ mirrors optionList_ row for row, which lets EliminarOpcion map the list's current
    // row to an option id. With no current field, both are empty.
    options_ = f ? store_.options(f->id) : std::vector<CustomOption>{};
    optionList_->clear();
    for (const CustomOption& o : options_)
        optionList_->addItem(o.text);
}

void TfCamposp::Anadir() {
    const CustomField* f = current();
    if (!f)
        return;
    // An all-space text is refused, but a valid text is passed to the store untrimmed.
    if (newOption_->text().trimmed().isEmpty()) {
        ui().info(QStringLiteral("Debe introducir un texto."));
        return;
    }
    store_.addOption(f->id, newOption_->text());
    newOption_->clear();
    newOption_->setFocus();
    reloadOptions();
}

void TfCamposp::EliminarOpcion() {
    const int row = optionList_->currentRow();
    // A row outside options_, including -1 when nothing is selected, does nothing.
    if (row < 0 || row >= static_cast<int>(options_.size()))
        return;
    // The option is copied before the question is asked, and its id is what the store removes.
    const CustomOption option = options_[static_cast<std::size_t>(row)];
    if (ui().ask(MessageKind::Confirmation, QStringLiteral("Confirme"),
                 QStringLiteral("¿ Seguro que quiere borrar la opción ") + option.text + QStringLiteral(" ?"),
                 {Answer::Yes, Answer::No}, Answer::No) != Answer::Yes)
        return;
    store_.removeOption(option.id);
    reloadOptions();
}

} // namespace pv

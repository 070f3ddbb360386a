/*
 * Shows a report template as a tree of pages, bands and objects, lets the user edit the selected
 * band or object through property widgets, and previews or saves the edited copy held in
 * template_. Every tree item stores its page, band and object index under three item-data roles,
 * with -1 for a level it is not at. Selecting an item copies those indices into page_, band_ and
 * object_, and selectedBand and selectedObject turn them back into pointers into template_.
 * showSelection loads the widgets with showing_ set, so the change signals it fires are ignored;
 * any later widget change makes writeBack copy all widgets into the template, set modified_ and
 * relabel the item. fillWithSampleData builds one-row tables and variables from the names the
 * template's expressions use, so a preview has values without real data.
 */
#include "platform/report/tfdesigner.h"

#include "platform/report/expression.h"
#include "platform/report/report.h"
#include "platform/report/templatexml.h"
#include "platform/runtime/uiservice.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <set>

namespace pv::report {

namespace {

// Roles under which each tree item keeps its indices; a page item has band and object -1, and a
// band item has object -1.
constexpr int kPageRole = Qt::UserRole;
constexpr int kBandRole = Qt::UserRole + 1;
constexpr int kObjectRole = Qt::UserRole + 2;

// Spin box for a length in millimetres, from 0 to 2000 with one decimal and half-millimetre steps.
QDoubleSpinBox* millimetres(QWidget* parent, const char* name) {
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setRange(0, 2000);
    box->setDecimals(1);
    box->setSingleStep(0.5);
    box->setSuffix(QStringLiteral(" mm"));
    return box;
}

// Tree label for an object's text: only the text before the first newline, and above 40 characters
// only the first 40 plus "…" (a 50-character line shows 40 characters and the ellipsis).
QString firstLine(const QString& text) {
    const QString line = text.section(u'\n', 0, 0);
    return line.size() > 40 ? line.left(40) + QStringLiteral("…") : line;
}

// A grey box with the picture's name, standing in for an image the designer has no data for.
QByteArray placeholderPicture(const QString& name) {
    // The outline is drawn one pixel inside the image so its right and bottom edges are not
    // clipped; the painter is ended before the image is encoded so all drawing is in the PNG bytes
    // returned.
    QImage image(240, 120, QImage::Format_RGB32);
    image.fill(QColor(225, 225, 225));
    QPainter painter(&image);
    painter.setPen(Qt::darkGray);
    painter.drawRect(image.rect().adjusted(0, 0, -1, -1));
    painter.drawText(image.rect(), Qt::AlignCenter, name);
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

} // namespace

void fillWithSampleData(Report& report) {
    // Data-set name to its field names; operator[] on a data set alone creates an entry with no
    // fields, so a data set that is only counted or only named by a band still gets a table.
    std::map<QString, std::set<QString>> fields;
    std::set<QString> variables;
    std::set<QString> pictures; // fields ("Ds.F") and variables a picture shows
    // Field and Sum tokens add their field to their data set, Count only makes the data set exist,
    // and Variable adds a variable; in a picture's text only Field and Variable tokens are marked
    // as pictures, a field under the key "DataSet.Field".
    auto collect = [&](const QString& text, bool picture) {
        for (const Token& t : parseExpressions(text)) {
            if (t.kind == Token::Field || t.kind == Token::Sum)
                fields[t.dataSet].insert(t.field);
            else if (t.kind == Token::Count)
                fields[t.dataSet];
            else if (t.kind == Token::Variable)
                variables.insert(t.text);
            if (picture && t.kind == Token::Field)
                pictures.insert(t.dataSet + u'.' + t.field);
            else if (picture && t.kind == Token::Variable)
                pictures.insert(t.text);
        }
    };
    // Walks every band of every page: its data set, condition and visibility expression, and each
    // object's text and visibility; only an object's text counts as a picture, and only when the
    // object is a Picture.
    for (const TemplatePage& page : report.reportTemplate().pages)
        for (const Band& band : page.bands) {
            if (!band.dataSet.isEmpty())
                fields[band.dataSet];
            collect(band.condition, false);
            collect(band.visibleIf, false);
            for (const ReportObject& o : band.objects) {
                collect(o.text, o.type == ObjectType::Picture);
                collect(o.visibleIf, false);
            }
        }
    // A marked key gets the PNG bytes of a grey box with the name, any other key the name as text;
    // a field Nombre of data set Cliente used in a text object gets the value "Nombre".
    auto sample = [&](const QString& key, const QString& name) {
        return pictures.count(key) ? QVariant(placeholderPicture(name)) : QVariant(name);
    };
    // One table per data set with a single row; a data set with no fields still gets its one row,
    // with no values.
    for (const auto& [dataSet, names] : fields) {
        auto table = std::make_unique<MemoryTable>();
        const int row = table->append();
        for (const QString& name : names) {
            table->addField(name);
            table->setValue(row, name, sample(dataSet + u'.' + name, name));
        }
        report.setDataSet(dataSet, std::move(table));
    }
    // Each variable gets its own name as value, or the placeholder picture when a picture shows
    // it.
    for (const QString& name : variables)
        report.setVariable(name, sample(name, name));
}

TfDesigner::TfDesigner(ReportTemplate tpl, QString file, QWidget* parent)
    : QDialog(parent), template_(std::move(tpl)), file_(std::move(file)) {
    setObjectName(QStringLiteral("TfDesigner"));
    setWindowTitle(QStringLiteral("Diseñador de informes - ") + file_);
    setWindowFlag(Qt::WindowMaximizeButtonHint);

    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("TreeObjetos"));
    tree_->setHeaderLabels({QStringLiteral("Bandas y objetos")});

    objectBox_ = new QGroupBox(QStringLiteral("Objeto"), this);
    text_ = new QPlainTextEdit(objectBox_);
    text_->setObjectName(QStringLiteral("MemoTexto"));
    font_ = new QFontComboBox(objectBox_);
    font_->setObjectName(QStringLiteral("CbFuente"));
    size_ = new QDoubleSpinBox(objectBox_);
    size_->setObjectName(QStringLiteral("EdTamano"));
    // Font size range 4 to 96, one decimal.
    size_->setRange(4, 96);
    size_->setDecimals(1);
    bold_ = new QCheckBox(QStringLiteral("Negrita"), objectBox_);
    bold_->setObjectName(QStringLiteral("CbNegrita"));
    italic_ = new QCheckBox(QStringLiteral("Cursiva"), objectBox_);
    italic_->setObjectName(QStringLiteral("CbCursiva"));
    underline_ = new QCheckBox(QStringLiteral("Subrayado"), objectBox_);
    underline_->setObjectName(QStringLiteral("CbSubrayado"));
    align_ = new QComboBox(objectBox_);
    align_->setObjectName(QStringLiteral("CbAlineacion"));
    // The item index is cast straight to HAlign in writeBack and back in showSelection, so this
    // list must stay in the enum's order: Left, Center, Right, Justify.
    align_->addItems({QStringLiteral("Izquierda"), QStringLiteral("Centro"), QStringLiteral("Derecha"),
                      QStringLiteral("Justificado")});
    // geometry_[0..3] are left, top, width and height, matching the rect's x, y, width and height
    // in showSelection and writeBack.
    const char* geometryNames[] = {"EdIzquierda", "EdArriba", "EdAncho", "EdAlto"};
    for (int i = 0; i < 4; ++i)
        geometry_[i] = millimetres(objectBox_, geometryNames[i]);
    auto* styles = new QHBoxLayout;
    styles->addWidget(bold_);
    styles->addWidget(italic_);
    styles->addWidget(underline_);
    auto* objectForm = new QFormLayout(objectBox_);
    objectForm->addRow(QStringLiteral("Texto"), text_);
    objectForm->addRow(QStringLiteral("Fuente"), font_);
    objectForm->addRow(QStringLiteral("Tamaño"), size_);
    objectForm->addRow(QString(), styles);
    objectForm->addRow(QStringLiteral("Alineación"), align_);
    objectForm->addRow(QStringLiteral("Izquierda"), geometry_[0]);
    objectForm->addRow(QStringLiteral("Arriba"), geometry_[1]);
    objectForm->addRow(QStringLiteral("Ancho"), geometry_[2]);
    objectForm->addRow(QStringLiteral("Alto"), geometry_[3]);

    bandBox_ = new QGroupBox(QStringLiteral("Banda"), this);
    bandHeight_ = millimetres(bandBox_, "EdAltoBanda");
    auto* bandForm = new QFormLayout(bandBox_);
    bandForm->addRow(QStringLiteral("Alto"), bandHeight_);

    // Every editor's change goes through writeBack, which copies all editors back, not only the
    // one that changed.
    auto changed = [this] { writeBack(); };
    connect(text_, &QPlainTextEdit::textChanged, this, changed);
    connect(font_, &QFontComboBox::currentFontChanged, this, changed);
    connect(size_, &QDoubleSpinBox::valueChanged, this, changed);
    for (QCheckBox* box : {bold_, italic_, underline_})
        connect(box, &QCheckBox::toggled, this, changed);
    connect(align_, &QComboBox::currentIndexChanged, this, changed);
    for (QDoubleSpinBox* box : geometry_)
        connect(box, &QDoubleSpinBox::valueChanged, this, changed);
    connect(bandHeight_, &QDoubleSpinBox::valueChanged, this, changed);
    // A null current item, as when the tree is cleared, sets all indices to -1, so both editor
    // groups are disabled.
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        page_ = item ? item->data(0, kPageRole).toInt() : -1;
        band_ = item ? item->data(0, kBandRole).toInt() : -1;
        object_ = item ? item->data(0, kObjectRole).toInt() : -1;
        showSelection();
    });

    auto* previewButton = new QPushButton(QStringLiteral("Vista previa"), this);
    previewButton->setObjectName(QStringLiteral("BbVistaPrevia"));
    auto* save = new QPushButton(QStringLiteral("Guardar"), this);
    save->setObjectName(QStringLiteral("BbGuardar"));
    auto* quit = new QPushButton(QStringLiteral("Salir"), this);
    quit->setObjectName(QStringLiteral("BbSalir"));
    connect(previewButton, &QPushButton::clicked, this, &TfDesigner::VistaPrevia);
    connect(save, &QPushButton::clicked, this, &TfDesigner::Guardar);
    // Salir rejects, which ends in done and its offer to save.
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);

    auto* editors = new QVBoxLayout;
    editors->addWidget(bandBox_);
    editors->addWidget(objectBox_, 1);
    auto* body = new QHBoxLayout;
    body->addWidget(tree_, 1);
    body->addLayout(editors, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(previewButton);
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(quit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);
    resize(900, 620);

    // The tree is filled after all signals are connected; with the indices still at -1,
    // showSelection starts with both editor groups disabled.
    buildTree();
    showSelection();
}

QString TfDesigner::itemText(const Band& band) const {
    // E.g. a band of height 12.5 ends in "(12.5 mm)".
    return QStringLiteral("%1 %2 (%3 mm)").arg(bandTypeName(band.type), band.name).arg(band.height);
}

QString TfDesigner::itemText(const ReportObject& object) const {
    return QStringLiteral("%1 %2: %3").arg(objectTypeName(object.type), object.name, firstLine(object.text));
}

// Indices are positions in template_'s vectors, so the tree must be rebuilt whenever bands or
// objects are added, removed or reordered; clearing it also resets the selection to -1.
void TfDesigner::buildTree() {
    tree_->clear();
    for (std::size_t p = 0; p < template_.pages.size(); ++p) {
        const TemplatePage& page = template_.pages[p];
        // Pages are numbered from 1 in the label but stored from 0.
        auto* pageItem = new QTreeWidgetItem(tree_, {QStringLiteral("Página %1 (%2 x %3 mm)")
                                                         .arg(p + 1)
                                                         .arg(page.setup.width)
                                                         .arg(page.setup.height)});
        pageItem->setData(0, kPageRole, static_cast<int>(p));
        pageItem->setData(0, kBandRole, -1);
        pageItem->setData(0, kObjectRole, -1);
        for (std::size_t b = 0; b < page.bands.size(); ++b) {
            auto* bandItem = new QTreeWidgetItem(pageItem, {itemText(page.bands[b])});
            bandItem->setData(0, kPageRole, static_cast<int>(p));
            bandItem->setData(0, kBandRole, static_cast<int>(b));
            bandItem->setData(0, kObjectRole, -1);
            for (std::size_t o = 0; o < page.bands[b].objects.size(); ++o) {
                auto* objectItem = new QTreeWidgetItem(bandItem, {itemText(page.bands[b].objects[o])});
                objectItem->setData(0, kPageRole, static_cast<int>(p));
                objectItem->setData(0, kBandRole, static_cast<int>(b));
                objectItem->setData(0, kObjectRole, static_cast<int>(o));
            }
        }
    }
    tree_->expandAll();
}

// Indexes without bounds checks, so page_ and band_ must come from a tree built over the current
// template_.
Band* TfDesigner::selectedBand() {
    if (page_ < 0 || band_ < 0)
        return nullptr;
    return &template_.pages[static_cast<std::size_t>(page_)].bands[static_cast<std::size_t>(band_)];
}

ReportObject* TfDesigner::selectedObject() {
    Band* band = selectedBand();
    // A band item has object_ -1, so this gives nullptr for it and for a page item.
    return band && object_ >= 0 ? &band->objects[static_cast<std::size_t>(object_)] : nullptr;
}

bool TfDesigner::select(const QString& name) {
    // Walks the items depth-first in tree order, skipping page items, which have no name; the
    // first match wins, so with duplicate names the earlier band or object is chosen.
    for (QTreeWidgetItemIterator it(tree_); *it; ++it) {
        QTreeWidgetItem* item = *it;
        const int p = item->data(0, kPageRole).toInt(), b = item->data(0, kBandRole).toInt(),
                  o = item->data(0, kObjectRole).toInt();
        if (b < 0)
            continue;
        const Band& band = template_.pages[static_cast<std::size_t>(p)].bands[static_cast<std::size_t>(b)];
        const QString itemName = o < 0 ? band.name : band.objects[static_cast<std::size_t>(o)].name;
        if (itemName == name) {
            // Changing the current item fires currentItemChanged, which updates the indices and
            // the editors.
            tree_->setCurrentItem(item);
            return true;
        }
    }
    return false;
}

void TfDesigner::showSelection() {
    // While showing_ is set writeBack returns at once; without it each setter's signal would copy
    // half-loaded widgets into the new selection, e.g. the previous object's font after only the
    // text had been loaded.
    showing_ = true;
    const Band* band = selectedBand();
    const ReportObject* object = selectedObject();
    // Band editor only for a band without object, object editor only for an object; for an object
    // the band height is still loaded into the disabled band box.
    bandBox_->setEnabled(band && !object);
    objectBox_->setEnabled(object != nullptr);
    if (band)
        bandHeight_->setValue(band->height);
    if (object) {
        text_->setPlainText(object->text);
        // Only the family comes from the QFont; the size is kept separately in size_.
        font_->setCurrentFont(QFont(object->font.family));
        size_->setValue(object->font.size);
        bold_->setChecked(object->font.bold);
        italic_->setChecked(object->font.italic);
        underline_->setChecked(object->font.underline);
        align_->setCurrentIndex(static_cast<int>(object->halign));
        const QRectF r = object->rect;
        const double values[] = {r.x(), r.y(), r.width(), r.height()};
        for (int i = 0; i < 4; ++i)
            geometry_[i]->setValue(values[i]);
    } else {
        // Without an object only the text is cleared; the other object widgets keep stale values
        // while disabled.
        text_->clear();
    }
    showing_ = false;
}

void TfDesigner::writeBack() {
    if (showing_)
        return;
    Band* band = selectedBand();
    ReportObject* object = selectedObject();
    // A band item writes only the height, an object item every object property; a page item or no
    // selection returns without marking the template modified.
    if (band && !object) {
        band->height = bandHeight_->value();
    } else if (object) {
        object->text = text_->toPlainText();
        object->font.family = font_->currentFont().family();
        object->font.size = size_->value();
        object->font.bold = bold_->isChecked();
        object->font.italic = italic_->isChecked();
        object->font.underline = underline_->isChecked();
        object->halign = static_cast<HAlign>(align_->currentIndex());
        object->rect = QRectF(geometry_[0]->value(), geometry_[1]->value(), geometry_[2]->value(),
                              geometry_[3]->value());
    } else {
        return;
    }
    modified_ = true;
    // Relabels the current item so the tree shows, say, the new height or the new first line of
    // text.
    if (QTreeWidgetItem* item = tree_->currentItem())
        item->setText(0, object ? itemText(*object) : itemText(*band));
}

// On failure the error is shown and modified_ stays true, so done asks again on closing.
bool TfDesigner::Guardar() {
    if (!writeTemplateFile(template_, file_)) {
        ui().error(QStringLiteral("No se puede escribir el archivo ") + file_);
        return false;
    }
    modified_ = false;
    return true;
}

// Previews the in-memory template_, unsaved edits included; data set by setSampleData replaces the
// default names.
void TfDesigner::VistaPrevia() {
    Report report;
    report.setTemplate(template_, file_);
    if (sampleData_)
        sampleData_(report);
    else
        fillWithSampleData(report);
    report.prepare();
    // Preview with both option flags false and the title "Vista previa".
    report.preview(this, {false, false, QStringLiteral("Vista previa")});
}

// If there are changes and the user agrees to save but saving fails, the dialog stays open;
// declining the save closes it and drops the changes.
void TfDesigner::done(int result) {
    if (modified_ &&
        ui().confirm(QStringLiteral("¿ Desea guardar los cambios ?"), QStringLiteral("Atención")) &&
        !Guardar())
        return;
    QDialog::done(result);
}

} // namespace pv::report

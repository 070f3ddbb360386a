#pragma once

#include "platform/report/reporttemplate.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QGroupBox;
class QPlainTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace pv::report {

class Report;

// The template designer: the bands and objects of a template file in a tree; the text, font,
// alignment, position and size of an object, and the height of a band, can be changed, the
// result previewed and saved back to the same file. It creates no reports and changes no data
// settings.
class TfDesigner : public QDialog {
    Q_OBJECT
public:
    TfDesigner(ReportTemplate tpl, QString file, QWidget* parent = nullptr);

    // Fills a report with what its preview shows; by default every field and variable shows its
    // own name.
    void setSampleData(std::function<void(Report&)> fill) { sampleData_ = std::move(fill); }

    const ReportTemplate& reportTemplate() const { return template_; }
    bool modified() const { return modified_; }
    // Selects the object (or band) of that name; false when there is none.
    bool select(const QString& name);
    ReportObject* selectedObject();
    Band* selectedBand();
    // The property editors, for the selected object.
    QPlainTextEdit* textEditor() const { return text_; }
    QDoubleSpinBox* geometryEditor(int index) const { return geometry_[index]; }

    bool Guardar();
    void VistaPrevia();

protected:
    void done(int result) override;

private:
    void buildTree();
    void showSelection();
    void writeBack();
    QString itemText(const Band& band) const;
    QString itemText(const ReportObject& object) const;

    ReportTemplate template_;
    QString file_;
    std::function<void(Report&)> sampleData_;
    bool modified_ = false;
    bool showing_ = false;
    int page_ = -1, band_ = -1, object_ = -1;

    QTreeWidget* tree_ = nullptr;
    QGroupBox* objectBox_ = nullptr;
    QPlainTextEdit* text_ = nullptr;
    QFontComboBox* font_ = nullptr;
    QDoubleSpinBox* size_ = nullptr;
    QCheckBox* bold_ = nullptr;
    QCheckBox* italic_ = nullptr;
    QCheckBox* underline_ = nullptr;
    QComboBox* align_ = nullptr;
    QDoubleSpinBox* geometry_[4] = {};
    QGroupBox* bandBox_ = nullptr;
    QDoubleSpinBox* bandHeight_ = nullptr;
};

// Data for previewing a template without its screen: one row per data set with each field's
// name as its value, and each variable's name as its value; a picture shows a grey box with
// its name.
void fillWithSampleData(Report& report);

} // namespace pv::report

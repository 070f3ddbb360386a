#pragma once

#include "clinical/paragraphstore.h"

#include <QDialog>

class QListWidget;
class QTableWidget;

namespace pv {

class TpvRichEdit;

// "Plantillas": the templates of each paragraph, their names and texts. The text is written when
// the editor is left, when another template is chosen and when the window closes.
class TfPlantillas : public QDialog {
    Q_OBJECT
public:
    TfPlantillas(ParagraphStore& store, QWidget* parent = nullptr);

    void selectParagraph(int id);
    void selectTemplate(int id);
    void NuevaPlantilla();
    void RenombrarPlantilla();
    void DuplicarPlantilla();
    void EliminarPlantilla();
    // Writes the text being edited when it changed. When it cannot be written the user is told why
    // and chooses to keep it (false) or let it go (true).
    bool flushText();
    int currentTemplate() const;
    QTableWidget& grid() const { return *grid_; }
    TpvRichEdit& editor() const { return *text_; }

protected:
    void done(int result) override;

private:
    void loadTemplates(int selectId);
    void showText();
    int currentParagraph() const;

    ParagraphStore& store_;
    std::vector<Paragraph> paragraphs_;
    std::vector<Template> templates_;
    int shownTemplate_ = 0;
    bool flushing_ = false; // a failed write is being reported
    QByteArray shownText_;  // the text as read, what a change is checked against
    QListWidget* paragraphList_ = nullptr;
    QTableWidget* grid_ = nullptr;
    TpvRichEdit* text_ = nullptr;
};

} // namespace pv

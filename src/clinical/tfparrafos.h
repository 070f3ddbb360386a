#pragma once

#include "clinical/paragraphstore.h"

#include <QDialog>
#include <QUrl>
#include <functional>

class QCheckBox;
class QLineEdit;
class QTableWidget;

namespace pv {

class TpvRichEdit;

// "Nuevo párrafo" / "Editar párrafo": a paragraph's heading, its carried-over and allergy marks
// and its default text. "Guardar" writes what changed since the window opened.
class TfParrafos2 : public QDialog {
    Q_OBJECT
public:
    TfParrafos2(ParagraphStore& store, const Paragraph& paragraph, const QUrl& help,
                QWidget* parent = nullptr);
    bool Guardar();
    // The paragraph's number once saved (0 before).
    int savedId() const { return saved_; }

private:
    ParagraphStore& store_;
    Paragraph read_;
    int saved_ = 0;
    QLineEdit* name_ = nullptr;
    QCheckBox* recupera_ = nullptr;
    QCheckBox* aler_ = nullptr;
    TpvRichEdit* memo_ = nullptr;
};

// "Párrafos": the paragraph catalogue. Insert, Enter and Delete act on the grid as the buttons do.
class TfParrafos : public QDialog {
    Q_OBJECT
public:
    TfParrafos(ParagraphStore& store, int user, const QUrl& help, QWidget* parent = nullptr);

    void Nuevo();
    void Editar();
    void Borrar();
    void reload(int selectId = 0);
    QTableWidget& grid() const { return *grid_; }
    // How the edit window is run (tests answer it instead of a modal loop).
    void setEditorRunner(std::function<int(TfParrafos2&)> runner) { runner_ = std::move(runner); }

private:
    const Paragraph* current() const;
    void edit(const Paragraph& paragraph, bool isNew);

    ParagraphStore& store_;
    int user_;
    QUrl help_;
    std::vector<Paragraph> rows_;
    QTableWidget* grid_ = nullptr;
    std::function<int(TfParrafos2&)> runner_;
};

} // namespace pv

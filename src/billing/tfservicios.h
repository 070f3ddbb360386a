#pragma once

#include "billing/masterlist.h"
#include "billing/servicestore.h"

#include <memory>

class QLineEdit;

namespace pv {

class Tdm;
class ServiceOrderTitles;

// "Servicios": the practice's service catalogue, searched by name, ordered by name or code (the
// column title clicked), with new, edit, delete and the service's prices in every rate table
// ("Baremos", or a double click). The practice name heads the prices' print.
class TfServicios : public MasterListWindow {
    Q_OBJECT
public:
    TfServicios(Tdm& dm, const QString& practiceName, QWidget* parent = nullptr);
    ~TfServicios() override;

    ServiceStore& store() { return *store_; }
    void Baremos();
    // Reads the list again with the search box's text.
    void Buscar();
    // The first service whose name starts with the letter.
    void Letra(QChar letter);
    // Orders the list by the column whose title was clicked.
    void Ordenar(int column);

protected:
    // Insert, Delete and Enter act on the list while the search box does not have the focus;
    // Escape closes the window.
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool startNew() override;
    bool prepareEdit() override;
    int runEditor() override;
    void remove() override;

    std::unique_ptr<ServiceStore> store_;
    QString practiceName_;
    ServiceOrderTitles* titles_ = nullptr;
    QLineEdit* search_ = nullptr;
};

} // namespace pv

#pragma once

#include "users/menurights.h"

#include <QDialog>
#include <memory>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

namespace pv {

class Tdm;

// The main menu as a tree of tick boxes, one per entry: what is unticked is hidden from the user
// at the next sign-in.
QTreeWidget* menuRightsTree(QWidget* parent, const MenuTree& tree, bool checkable,
                            std::vector<QTreeWidgetItem*>& items);

// The menu access of one user (caption: the user's name).
class TfAccesos : public QDialog {
    Q_OBJECT
public:
    TfAccesos(Tdm& dm, int vIdUsu, const QString& userName, QWidget* parent = nullptr);

    UserMenuRights& rights() { return *rights_; }
    QTreeWidgetItem* item(const QString& key) const;
    // Toggles an entry as a click on its tick box does.
    void toggle(const QString& key);
    void markAll();
    void unmarkAll();
    void invert();
    // "Guardar Configuración".
    void Guardar();

private:
    void showTicks();

    Tdm& dm_;
    int user_;
    std::unique_ptr<UserMenuRights> rights_;
    QTreeWidget* tree_ = nullptr;
    std::vector<QTreeWidgetItem*> items_;
    bool showing_ = false;
};

} // namespace pv

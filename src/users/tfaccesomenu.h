#pragma once

#include "users/menurights.h"

#include <QDialog>
#include <memory>
#include <vector>

class QGroupBox;
class QListWidget;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace pv {

class Tdm;

// "Acceso a menú": for each entry of the main menu, which users may use it.
class TfAccesomenu : public QDialog {
    Q_OBJECT
public:
    explicit TfAccesomenu(Tdm& dm, QWidget* parent = nullptr);

    CommandMenuRights& rights() { return *rights_; }
    // Moves to an entry, asking first to save unsaved changes.
    void selectEntry(const QString& key);
    // Ticks or unticks a user (by list position) as a click does.
    void setUserTicked(int user, bool on);
    void markAll();
    void unmarkAll();
    void invert();
    void GuardarCambios();
    QListWidget* usersList() const { return users_; }

protected:
    void done(int result) override;

private:
    void showNode(int node);
    void showTicks();
    void askToSave();

    Tdm& dm_;
    std::unique_ptr<CommandMenuRights> rights_;
    QTreeWidget* tree_ = nullptr;
    std::vector<QTreeWidgetItem*> items_;
    QGroupBox* frame_ = nullptr;
    QListWidget* users_ = nullptr;
    QPushButton* save_ = nullptr;
    bool showing_ = false;
};

} // namespace pv

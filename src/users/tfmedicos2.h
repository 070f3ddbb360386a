#pragma once

#include "users/visittabpermissions.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace pv {

class FieldBinder;
class TpvComboBox;
class TpvDBRichEdit;
class TpvEncrypt;
class UsersData;

// "Nuevo usuario" / "Editar usuario": the current row of the users list, with its password,
// unlocking, menu access, visit-tab permissions, default layouts and data-protection text.
class TfMedicos2 : public QDialog {
    Q_OBJECT
public:
    TfMedicos2(UsersData& users, const TpvEncrypt& scrambler, bool isNew, QWidget* parent = nullptr);

    // "Guardar": saves and closes; false (and the window stays) when the row cannot be saved.
    bool Guardar();
    void Desbloquear();
    void CambiarContrasena();
    void AccesoMenu();
    void EditarLopd();

    VisitTabPermissions permissions() const;

protected:
    void done(int result) override;

private:
    void build(bool isNew);
    void applyAccess();
    void showKindTabs();
    void fillSpecialities();
    // Saves the user; false, with the reason shown, when it did not go through.
    bool save();
    // After a save that did not go through: the permissions of the row as it now is, or the
    // window closes when the user is no longer there.
    void followRecord();

    UsersData& users_;
    const TpvEncrypt& scrambler_;
    FieldBinder* binder_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QWidget* doctorTab_ = nullptr;
    QWidget* lopdTab_ = nullptr;
    QLineEdit* name_ = nullptr;
    QComboBox* kind_ = nullptr;
    QCheckBox* active_ = nullptr;
    QCheckBox* noAgenda_ = nullptr;
    QLineEdit* colegiado_ = nullptr;
    QLineEdit* dni_ = nullptr;
    QComboBox* speciality_ = nullptr;
    QGroupBox* permissionsBox_ = nullptr;
    std::array<QCheckBox*, kVisitTabCount> permissionBoxes_{};
    QPushButton* password_ = nullptr;
    QPushButton* unlock_ = nullptr;
    QPushButton* menuAccess_ = nullptr;
    TpvComboBox* informe_ = nullptr;
    TpvComboBox* impreso_ = nullptr;
    TpvComboBox* histcli_ = nullptr;
    QCheckBox* ownLopd_ = nullptr;
    TpvDBRichEdit* lopdText_ = nullptr;
    bool saved_ = false;
    int editedId_ = 0; // the user being edited; 0 for a new one
};

} // namespace pv

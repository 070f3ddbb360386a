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
};

} // namespace pv

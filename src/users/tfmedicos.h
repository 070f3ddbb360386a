#pragma once

#include "users/usersdata.h"

#include <QDialog>
#include <memory>

class QTableView;
class QToolButton;

namespace pv {

class TpvEncrypt;
namespace fb {
class DataSetModel;
}

// "Usuarios": the practice's users and practitioners, filtered by kind and activity, with new,
// edit and delete. Closing it commits the main transaction.
class TfMedicos : public QDialog {
    Q_OBJECT
public:
    TfMedicos(Tdm& dm, const TpvEncrypt& scrambler, QWidget* parent = nullptr);
    ~TfMedicos() override;

    UsersData& users() { return *users_; }
    void Nuevo();
    void Editar();
    void Borrar();
    void applyFilter();

protected:
private:
    std::unique_ptr<UsersData> users_;
    const TpvEncrypt& scrambler_;
    std::unique_ptr<fb::DataSetModel> model_;
    QTableView* grid_ = nullptr;
    QToolButton* all_ = nullptr;
    QToolButton* doctors_ = nullptr;
    QToolButton* staff_ = nullptr;
    QToolButton* onlyActive_ = nullptr;
};

} // namespace pv

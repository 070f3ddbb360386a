#pragma once

#include "users/visittabpermissions.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace pv {

class Tdm;
class TpvEncrypt;
namespace fb {
class DataSet;
class RowChangedElsewhere;
class Transaction;
} // namespace fb

// What the password window is given: the name it shows, the current password (stored form;
// blank means it is not asked), the stored passwords that may not be used again, and whether
// the new one comes back in stored form.
struct PasswordRequest {
    QString caption;
    QString pwdold;
    std::vector<QString> earlier;
    bool encrypt = true;
};
// Shows the password window; the new password, or nullopt when it was cancelled.
using PasswordWindow = std::function<std::optional<QString>(const PasswordRequest&)>;

enum class UserKindFilter { Todos, Medicos, Administrativos };
enum class LayoutKind { Informes, Impresos, HistoriaClinica };

// The users list's query: never the generic agendas, then the kind and, optionally, active users.
QString userListSql(UserKindFilter kind, bool onlyActive);
// "Solo el administrador puede <what>" and the hint to sign in as the administrator.
QString onlyTheAdministrator(const QString& what);
// The users who can sign in (active, not generic agendas), by name: id and name.
std::vector<std::pair<int, QString>> signInUsers(fb::Transaction& reading);

// Which parts of the user editor the signed-in user may change.
struct UserEditorAccess {
    bool unlock = false;      // "Desbloquear"
    bool adminFields = false; // kind, no-agenda flag, active, permissions, menu access
    bool ownFields = false;   // name, speciality, registration, DNI, password
};
UserEditorAccess userEditorAccess(bool administrator, bool ownRow, bool locked);

// The users store: the users of the practice (MEDICOS) as the list and the editor work on them
// (one data set over every column, keyed on ID, from generator IDMEDICO when a new row is
// posted, read through the read-only transaction) and the commands of both screens, each one a
// unit of work. Messages go through the UI service. A user another workstation changed or deleted
// meanwhile is reported and nothing is written; other database errors are not caught.
class UsersData {
public:
    UsersData(Tdm& dm, const TpvEncrypt& scrambler);
    ~UsersData();

    fb::DataSet& medicos() { return *medicos_; }
    void filter(UserKindFilter kind, bool onlyActive);
    // Only this user (the own-password command).
    void openOne(int id);

    // The list's commands.
    bool Nuevo();
    bool mayEdit();
    // Reads the current user again before it is edited; false, with a message, when another
    // workstation deleted it (it then leaves the list).
    bool reloadForEdit();
    bool Borrar();

    // The editor's commands, on the current row.
    void prepareEditor();
    bool Guardar(const VisitTabPermissions& permissions);
    bool Desbloquear();
    bool CambiarContrasena(const PasswordWindow& window);
    bool mayOpenMenuAccess();
    UserEditorAccess editorAccess() const;

    // The specialities already given to users, sorted, for the editor's list.
    QStringList specialities();
    // The report, printout and clinical-history layouts a practitioner may have by default, by
    // name ("NOMBRE", "ID").
    std::unique_ptr<fb::DataSet> layouts(LayoutKind kind);

    // The agenda rule: active practitioners own an agenda unless they are marked as having none.
    bool shouldHaveAgenda() const;
    bool hasAgenda(int id);

private:
    // Whether the row a command writes holds what the user typed (the editor's commands) or only
    // what the command itself set (the list's).
    enum class Typed { Yes, No };
    // Runs a command's writes as one unit of work; false when the row changed elsewhere.
    bool writeUnit(Typed typed, const std::function<void(fb::Transaction&)>& steps);
    void reportChangedElsewhere(Typed typed, const fb::RowChangedElsewhere& e);
    void deleteAgenda(fb::Transaction& writer, int id);
    void createAgenda(fb::Transaction& writer, int id);
    void writeDefaultDesktop(fb::Transaction& writer, int id);

    Tdm& dm_;
    const TpvEncrypt& scrambler_;
    std::unique_ptr<fb::DataSet> medicos_;
};

// The default desktop a user starts with: (cell, menu item).
const std::vector<std::pair<int, QString>>& defaultUserDesktop();

} // namespace pv

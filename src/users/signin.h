#pragma once

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace pv {

class IniFile;
class Tdm;
class TpvEncrypt;

struct SignInEntry {
    int id = -1; // -1: the built-in administrator
    QString name;
};

// The rules of the sign-in window, apart from its widgets: who can be chosen, the password
// check, the attempts shared by everyone tried in the window, locking, expiry and the user the
// workstation remembers ("Config"/"DefUser" of the initialisation file). On success it fills
// the run's user state and logs the sign-in. Lock-out ends the program.
class SignIn {
public:
    SignIn(Tdm& dm, IniFile& ini, const TpvEncrypt& scrambler);

    // Reads the settings and the active users and preselects the remembered one.
    void open();

    bool administratorWithoutPassword() const { return adminWithoutPassword_; }
    const std::vector<SignInEntry>& entries() const { return entries_; }
    int selected() const { return selected_; } // -1: none
    bool remember() const { return remember_; }
    void setRemember(bool on) { remember_ = on; }
    int attemptsLeft() const { return intentos_; }

    // Choosing an entry; false (and nothing selected) when the user is locked, has an expired
    // password or can no longer sign in.
    bool select(int index);

    enum class Result { NothingSelected, Refused, SignedIn };
    // "Aceptar" with the typed password. The chosen user's row is read again first, so a user
    // locked, deactivated or deleted on another workstation meanwhile is refused.
    Result accept(const QString& typed);
    bool succeeded() const { return succeeded_; }

    // Stores or forgets the remembered user after a successful sign-in.
    void close();

private:
    struct UserRow {
        int id = 0;
        QString name;
        QString colegiado;
        QString contras;
        QString history[4];
        QString tipo;
        QString sinAgenda;
        bool active = false;
        bool locked = false;
        QDate passwordChanged;
    };
    std::optional<UserRow> readUser(int id);
    bool admissible(const std::optional<UserRow>& row, const QString& name);
    bool expired(const UserRow& row) const;
    Result acceptUser(const SignInEntry& entry, const QString& typed);
    Result acceptAdministrator(const QString& typed);
    void wrongUserPassword(const UserRow& row);
    void clearSelection() { selected_ = -1; }

    Tdm& dm_;
    IniFile& ini_;
    const TpvEncrypt& scrambler_;
    std::vector<SignInEntry> entries_;
    bool adminWithoutPassword_ = false;
    int uacmaxtry_ = 0;
    int uacpwdtimeout_ = 0;
    int intentos_ = 0;
    int defUser_ = 0;
    int selected_ = -1;
    bool remember_ = false;
    bool succeeded_ = false;
};

} // namespace pv

/*
 * Drives the sign-in: open() loads settings and the list, select() vets a chosen user, accept()
 * checks the password and on success fills the run state, and close() stores the remembered user.
 * open must come first, as the entries and attempt counter come from it. One counter, set from
 * UACMAXTRY, is shared by every user tried in the window; when it runs out, the last user tried is
 * locked and the program ends. Passwords stored in the legacy form are rewritten right after a
 * correct sign-in.
 */
#include "users/signin.h"

#include "platform/fb/query.h"
#include "platform/fb/unitofwork.h"

#include "config/runstate.h"
#include "db/datamod.h"
#include "log/logactions.h"
#include "log/tpvlog.h"
#include "platform/ini/inifile.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/programend.h"
#include "platform/runtime/uiservice.h"
#include "users/storedpassword.h"
#include "users/usersdata.h"

namespace pv {

namespace {

const QString kAttention = QStringLiteral("¡ Atención !");

// Sign-in goes on when there is no log.
void logEntry(int user, int action) {
    if (TpvLog::exists())
        TpvLog::instance().post(user, action);
}

QString lockedText(const QString& name) {
    return blankLine() + QStringLiteral("La cuenta de ") + name +
           QStringLiteral(" esta bloqueada por sobrepasar el número de intentos de acceso permitidos.") +
           blankLine() + QStringLiteral("Consulte con el administrador para desbloquearla.") + blankLine();
}

void wrongPassword() {
    ui().warning(lineBreak() + QStringLiteral("Contraseña incorrecta") + blankLine(), kAttention);
}

} // namespace

SignIn::SignIn(Tdm& dm, IniFile& ini, const TpvEncrypt& scrambler)
    : dm_(dm), ini_(ini), scrambler_(scrambler) {}

void SignIn::open() {
    // The administrator's password and the attempt and expiry rules, from the one settings row.
    fb::Statement settings(dm_.reading(),
                           QStringLiteral("select pwdadm,uacmaxtry,uacpwdtimeout from config where id=1"));
    const bool found = settings.executeAndFetch();
    // No settings row also counts as an administrator without a password.
    adminWithoutPassword_ = !found || storedpassword::isBlank(settings.asString("PWDADM"), scrambler_);
    if (found) {
        uacmaxtry_ = settings.asInt("UACMAXTRY");
        uacpwdtimeout_ = settings.asInt("UACPWDTIMEOUT");
    }
    intentos_ = uacmaxtry_;

    // The administrator is always index 0, so a single entry means no users to choose and
    // preselects the administrator.
    entries_ = {{-1, QStringLiteral("Administrador")}};
    for (const auto& [id, name] : signInUsers(dm_.reading()))
        entries_.push_back({id, name});

    // 0 means nobody remembered; a remembered id missing from the list leaves nothing selected and
    // remember off.
    defUser_ = ini_.readInteger(QStringLiteral("Config"), QStringLiteral("DefUser"), 0);
    selected_ = -1;
    remember_ = false;
    if (defUser_ != 0) {
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            if (entries_[i].id == defUser_) {
                selected_ = static_cast<int>(i);
                remember_ = true;
            }
        }
    } else if (entries_.size() == 1) {
        selected_ = 0;
    }
}

std::optional<SignIn::UserRow> SignIn::readUser(int id) {
    fb::Statement s(dm_.reading(), QStringLiteral("select * from medicos where id=?"));
    s.bindAll({id});
    if (!s.executeAndFetch())
        return std::nullopt;
    UserRow row;
    row.id = id;
    row.name = s.asString("NOMBRE").trimmed();
    row.colegiado = s.asString("COLEGIADO").trimmed();
    row.contras = s.asString("CONTRAS");
    // UACPWD2 to UACPWD5 go to history[0] to history[3].
    for (int i = 0; i < 4; ++i)
        row.history[i] = s.asString(QStringLiteral("UACPWD%1").arg(i + 2));
    row.tipo = s.asString("TIPO").trimmed();
    row.sinAgenda = s.asString("SINAGENDA").trimmed();
    // Type 'G' counts as inactive even when ACTIVO is 'S'.
    row.active = s.asString("ACTIVO").trimmed() == u'S' && row.tipo != u'G';
    row.locked = s.asString("BLOQUEADO").trimmed() == u'S';
    row.passwordChanged = s.asDate("UACPWDFECHA");
    return row;
}

// With a 90-day timeout the password still works on day 90 after the change and expires on day 91;
// an unknown change date never expires.
bool SignIn::expired(const UserRow& row) const {
    return uacpwdtimeout_ > 0 && row.passwordChanged.isValid() &&
           clock().today() > row.passwordChanged.addDays(uacpwdtimeout_);
}

// Checks in order: missing or inactive, locked, expired; the first failure shows its message.
bool SignIn::admissible(const std::optional<UserRow>& row, const QString& name) {
    if (!row || !row->active) {
        ui().warning(QStringLiteral("El usuario %1 ya no puede iniciar sesión.").arg(name) + blankLine() +
                         QStringLiteral("Consulte con el administrador."),
                     kAttention);
        return false;
    }
    if (row->locked) {
        ui().warning(lockedText(row->name), kAttention);
        return false;
    }
    if (expired(*row)) {
        ui().info(
            QStringLiteral("Su contraseña ha caducado.") + blankLine() +
            QStringLiteral("Consulte con el administrador para que le proporcione una nueva contraseña."));
        return false;
    }
    return true;
}

bool SignIn::select(int index) {
    if (index < 0 || index >= static_cast<int>(entries_.size())) {
        clearSelection();
        return false;
    }
    const SignInEntry& entry = entries_[static_cast<std::size_t>(index)];
    // Choosing anyone other than the remembered user turns remember off.
    if (entry.id != defUser_)
        remember_ = false;
    // The administrator has no row and is never vetted here.
    if (entry.id != -1 && !admissible(readUser(entry.id), entry.name)) {
        clearSelection();
        return false;
    }
    selected_ = index;
    return true;
}

SignIn::Result SignIn::accept(const QString& typed) {
    if (selected_ < 0)
        return Result::NothingSelected;
    const SignInEntry entry = entries_[static_cast<std::size_t>(selected_)];
    return entry.id == -1 ? acceptAdministrator(typed) : acceptUser(entry, typed);
}

SignIn::Result SignIn::acceptUser(const SignInEntry& entry, const QString& typed) {
    const std::optional<UserRow> row = readUser(entry.id);
    if (!admissible(row, entry.name)) {
        clearSelection();
        return Result::Refused;
    }
    // A wrong password keeps the selection so the user can retype.
    if (!storedpassword::matchesPadded(row->contras, typed, scrambler_)) {
        wrongUserPassword(*row);
        return Result::Refused;
    }

    RunState& run = runState();
    run.CurrentUserId = row->id;
    run.CurrentUserName = row->name;
    run.CurrentUserColegiado = row->colegiado;
    run.CurrentUserIsDoctor = row->tipo == u'M';
    run.CurrentUserSinAgenda = row->sinAgenda == u'S';
    succeeded_ = true;
    logEntry(row->id, LogLogin);

    // The history is upgraded too; the six values follow the placeholders: CONTRAS, UACPWD2–5,
    // then the id.
    if (storedpassword::isLegacy(row->contras)) {
        std::vector<QVariant> values{storedpassword::make(typed)};
        for (const QString& earlier : row->history)
            values.push_back(storedpassword::upgraded(earlier, scrambler_));
        values.push_back(row->id);
        fb::UnitOfWork unit(dm_.mainDatabase());
        fb::execute(
            unit.main(),
            QStringLiteral(
                "update medicos set contras=?, uacpwd2=?, uacpwd3=?, uacpwd4=?, uacpwd5=? where id=?"),
            values);
        unit.commit();
    }

    if (uacpwdtimeout_ > 0 && row->passwordChanged.isValid()) {
        // Timeout 90, changed 80 days ago: 10 days left, so the warning shows; on the last day it
        // reads 0.
        const qint64 daysLeft = clock().today().daysTo(row->passwordChanged.addDays(uacpwdtimeout_));
        if (daysLeft <= 15)
            ui().info(
                QStringLiteral("Su contraseña caduca en %1 dias.").arg(daysLeft) + blankLine() +
                QStringLiteral("Es IMPRESCINDIBLE que la cambie antes de que caduque, de lo contrario no "
                               "podrá acceder al programa.") +
                blankLine() +
                QStringLiteral("Utilice la opción 'Menú' -> 'Cambiar mi contraseña' si tiene acceso a ella") +
                lineBreak() +
                QStringLiteral(
                    "o contacte con el administrador para que le proporcione una nueva contraseña"));
    }
    return Result::SignedIn;
}

// Misses count only when a maximum is set. With 3: the first miss leaves 2, the second warns of
// the lock, and the third locks the account and ends the program.
void SignIn::wrongUserPassword(const UserRow& row) {
    logEntry(row.id, LogLoginIncorrecto);
    if (uacmaxtry_ <= 0) {
        wrongPassword();
        return;
    }
    --intentos_;
    if (intentos_ > 1) {
        ui().warning(QStringLiteral("Contraseña incorrecta. Le quedan %1 intentos").arg(intentos_),
                     kAttention);
    } else if (intentos_ == 1) {
        ui().warning(QStringLiteral("Contraseña incorrecta. Si vuelve a equivocarse se bloqueará su cuenta."),
                     kAttention);
    } else {
        // The lock is committed before the message and endProgram, so it holds after exit.
        fb::UnitOfWork unit(dm_.mainDatabase());
        fb::execute(unit.main(), QStringLiteral("update medicos set bloqueado='S' where id=?"), {row.id});
        unit.commit();
        ui().message(MessageKind::Error, kAttention,
                     blankLine() +
                         QStringLiteral("Su cuenta ha sido bloqueada por sobrepasar el número de intentos de "
                                        "acceso permitidos.") +
                         blankLine() + QStringLiteral("Consulte con el administrador para desbloquearla.") +
                         blankLine());
        endProgram(1);
    }
}

SignIn::Result SignIn::acceptAdministrator(const QString& typed) {
    const QString stored = fb::value::toString(
        fb::queryValue(dm_.reading(), QStringLiteral("select pwdadm from config where id=1")));
    // Administrator misses never use up attempts or lock anything.
    if (!storedpassword::matchesExactly(stored, typed, scrambler_)) {
        logEntry(-1, LogLoginIncorrecto);
        wrongPassword();
        return Result::Refused;
    }
    RunState& run = runState();
    run.CurrentUserId = -1;
    run.CurrentUserName = QStringLiteral("Administrador");
    run.CurrentUserColegiado.clear();
    run.CurrentUserIsDoctor = false;
    run.CurrentUserSinAgenda = false;
    succeeded_ = true;
    logEntry(-1, LogLogin);
    // A blank stored password is not rewritten, so an administrator without a password stays
    // without one.
    if (storedpassword::isLegacy(stored) && !stored.trimmed().isEmpty()) {
        fb::UnitOfWork unit(dm_.mainDatabase());
        fb::execute(unit.main(), QStringLiteral("update config set pwdadm=? where id=1"),
                    {storedpassword::make(typed)});
        unit.commit();
    }
    return Result::SignedIn;
}

// Writes only when the remembered id changes: remember on for another user stores the current id,
// and remember off for the remembered user resets it to 0.
void SignIn::close() {
    if (!succeeded_)
        return;
    const int current = runState().CurrentUserId;
    try {
        if (remember_ && current != defUser_)
            ini_.writeInteger(QStringLiteral("Config"), QStringLiteral("DefUser"), current);
        else if (!remember_ && current == defUser_)
            ini_.writeInteger(QStringLiteral("Config"), QStringLiteral("DefUser"), 0);
    } catch (const IniError&) {
        // Remembering the user is a convenience of the workstation; the sign-in stands.
    }
}

} // namespace pv

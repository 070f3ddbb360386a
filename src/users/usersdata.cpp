/*
 * Keeps the data access and the rules for users: one MEDICOS data set read through dm.reading(),
 * plus free helpers for the sign-in list, the list SQL, access rights and the default desktop.
 * Each command checks rights through runState, asks through ui() and then writes in one writeUnit,
 * so its statements commit or roll back together. A row changed elsewhere during a unit goes to
 * reportChangedElsewhere, which acts on whether the user had typed anything (Typed). Editors call
 * prepareEditor before showing a row; Guardar settles every agenda question before its unit
 * starts.
 */
#include "users/usersdata.h"

#include "config/runstate.h"
#include "db/agendarows.h"
#include "db/datamod.h"
#include "log/logactions.h"
#include "log/tpvlog.h"
#include "platform/fb/dataset.h"
#include "platform/fb/error.h"
#include "platform/fb/query.h"
#include "platform/fb/transaction.h"
#include "platform/fb/unitofwork.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/uiservice.h"
#include "users/storedpassword.h"

namespace pv {

namespace {

// MEDICOS as the program writes it.
const fb::TableDescription kMedicos = {
    QStringLiteral("MEDICOS"),
    {
        QStringLiteral("ID"),        QStringLiteral("NOMBRE"),    QStringLiteral("ACTIVO"),
        QStringLiteral("COLEGIADO"), QStringLiteral("CONTRAS"),   QStringLiteral("USUARIO"),
        QStringLiteral("TIPO"),      QStringLiteral("DNI"),       QStringLiteral("ESPECIALIDAD"),
        QStringLiteral("PERMISOS"),  QStringLiteral("UACPWD2"),   QStringLiteral("UACPWD3"),
        QStringLiteral("UACPWD4"),   QStringLiteral("UACPWD5"),   QStringLiteral("UACPWDFECHA"),
        QStringLiteral("BLOQUEADO"), QStringLiteral("SINAGENDA"), QStringLiteral("IDINFORME"),
        QStringLiteral("IDIMPRESO"), QStringLiteral("IDHISTCLI"), QStringLiteral("LOPDSW"),
        QStringLiteral("LOPDTXT"),
    },
    {QStringLiteral("ID")}};

// Trimmed text of a one-letter code column, so a stored "S " compares equal to 'S'.
QString flag(const fb::DataSet& ds, const char* field) {
    return ds.asString(field).trimmed();
}

} // namespace

QString onlyTheAdministrator(const QString& what) {
    return QStringLiteral("Solo el administrador puede ") + what + blankLine() +
           QStringLiteral("Inicie sesión como administrador.");
}

// Active users of any kind except 'G', ordered by name, as (id, trimmed name) pairs.
std::vector<std::pair<int, QString>> signInUsers(fb::Transaction& reading) {
    std::vector<std::pair<int, QString>> users;
    for (const auto& row : fb::queryRows(
             reading,
             QStringLiteral("select id, nombre from medicos where activo='S' and tipo<>'G' order by nombre")))
        users.emplace_back(static_cast<int>(fb::value::toInt64(row.at(0))),
                           fb::value::toString(row.at(1)).trimmed());
    return users;
}

// 'G' rows are always left out. Example: Medicos with onlyActive gives "select * from medicos
// where tipo<>'G' and tipo='M' and activo='S' order by nombre".
QString userListSql(UserKindFilter kind, bool onlyActive) {
    QStringList conditions{QStringLiteral("tipo<>'G'")};
    if (kind == UserKindFilter::Medicos)
        conditions << QStringLiteral("tipo='M'");
    else if (kind == UserKindFilter::Administrativos)
        conditions << QStringLiteral("tipo='A'");
    if (onlyActive)
        conditions << QStringLiteral("activo='S'");
    return QStringLiteral("select * from medicos where ") + conditions.join(QStringLiteral(" and ")) +
           QStringLiteral(" order by nombre");
}

// The order is {unlock, adminFields, ownFields}. Example: a locked user seen by an administrator
// gives all true; a non-administrator on their own row gives {false, false, true}; on anyone
// else's row, all false.
UserEditorAccess userEditorAccess(bool administrator, bool ownRow, bool locked) {
    return {administrator && locked, administrator, administrator || ownRow};
}

// Pairs of desktop cell and menu item that writeDefaultDesktop inserts for a user with no desktop
// yet.
const std::vector<std::pair<int, QString>>& defaultUserDesktop() {
    static const std::vector<std::pair<int, QString>> cells = {
        {1, QStringLiteral("miVisitas")},      {2, QStringLiteral("miAgenda")},
        {7, QStringLiteral("miSalir")},        {15, QStringLiteral("miMedicos")},
        {22, QStringLiteral("miAyuda")},       {23, QStringLiteral("miAcercade")},
        {24, QStringLiteral("miSugerencias")}, {27, QStringLiteral("miCopiadeseguridad")},
    };
    return cells;
}

UsersData::UsersData(Tdm& dm, const TpvEncrypt& scrambler)
    : dm_(dm), scrambler_(scrambler), medicos_(std::make_unique<fb::DataSet>(dm.reading())) {
    medicos_->setTable(kMedicos);
    // ID comes from the IDMEDICO generator when the row is posted, so a new row has no ID before
    // then; mayOpenMenuAccess and Guardar rely on this.
    medicos_->setKeyGenerator(QStringLiteral("ID"), QStringLiteral("IDMEDICO"), fb::KeyTiming::OnPost);
}

UsersData::~UsersData() = default;

void UsersData::filter(UserKindFilter kind, bool onlyActive) {
    medicos_->close();
    medicos_->setSelectSql(userListSql(kind, onlyActive));
    medicos_->open();
}

// Reopens the data set on the single user with this ID.
void UsersData::openOne(int id) {
    medicos_->close();
    medicos_->setSelectSql(QStringLiteral("select * from medicos where id=:ID"));
    medicos_->setParam(QStringLiteral("ID"), id);
    medicos_->open();
}

// Administrators only. The appended row stays in Insert with its defaults and is not posted here.
// PERMISOS gets one 'S' per visit tab (with 6 tabs, "SSSSSS"), and each default layout gets ID 1.
bool UsersData::Nuevo() {
    if (!runState().isAdministrator()) {
        ui().info(onlyTheAdministrator(QStringLiteral("crear usuarios.")));
        return false;
    }
    fb::DataSet& m = *medicos_;
    m.append();
    m.setValue(QStringLiteral("TIPO"), QStringLiteral("M"));
    m.setValue(QStringLiteral("SINAGENDA"), QStringLiteral("N"));
    m.setValue(QStringLiteral("ACTIVO"), QStringLiteral("S"));
    m.setValue(QStringLiteral("CONTRAS"), storedpassword::make(QString()));
    m.setValue(QStringLiteral("USUARIO"), QVariant());
    m.setValue(QStringLiteral("PERMISOS"), QString(kVisitTabCount, u'S'));
    m.setValue(QStringLiteral("IDINFORME"), 1);
    m.setValue(QStringLiteral("IDIMPRESO"), 1);
    m.setValue(QStringLiteral("IDHISTCLI"), 1);
    m.setValue(QStringLiteral("LOPDSW"), QStringLiteral("N"));
    return true;
}

// No current row returns false with no message; an administrator, or a user on their own row, may
// edit.
bool UsersData::mayEdit() {
    if (medicos_->currentRow() < 0)
        return false;
    if (runState().isAdministrator() || medicos_->asInt("ID") == runState().CurrentUserId)
        return true;
    ui().message(MessageKind::Warning, QStringLiteral("Info"),
                 QStringLiteral("Acceso restringido al administrador."));
    return false;
}

// A user with visits is never deleted. If already inactive, only a warning is shown; if active,
// the user is offered a switch to inactive. Otherwise, after confirmation, the agenda (for 'M'
// users), access rows, config2 rows and the user row are removed in one unit.
bool UsersData::Borrar() {
    fb::DataSet& m = *medicos_;
    if (m.currentRow() < 0)
        return false;
    if (!runState().isAdministrator()) {
        ui().info(onlyTheAdministrator(QStringLiteral("eliminar usuarios.")));
        return false;
    }
    const int id = m.asInt("ID");
    const qint64 visits = fb::value::toInt64(
        fb::queryValue(dm_.reading(), QStringLiteral("select count(*) from visitas where medico=?"), {id}));
    if (visits > 0) {
        const QString text =
            QStringLiteral("Hay %1 visitas hechas por este médico y por lo tanto no se puede borrar.")
                .arg(visits) +
            blankLine();
        if (flag(m, "ACTIVO") != u'S') {
            ui().warning(text);
            return false;
        }
        if (!ui().confirm(text + QStringLiteral("¿ Desea pasarlo a inactivo ?"),
                          QStringLiteral("¡ Atención !")))
            return false;
        // Typed::No: only ACTIVO changes here, so on a conflict there is nothing the user typed to
        // keep.
        m.edit();
        m.setValue(QStringLiteral("ACTIVO"), QStringLiteral("."));
        return writeUnit(Typed::No, [&](fb::Transaction& writer) { m.post(writer); });
    }
    if (!ui().confirm(QStringLiteral("¿ Seguro que quiere borrar el usuario %1 ?").arg(flag(m, "NOMBRE")),
                      QStringLiteral("¡ Atención !")))
        return false;
    // Everything of the user goes, or nothing does.
    const bool practitioner = flag(m, "TIPO") == u'M';
    return writeUnit(Typed::No, [&](fb::Transaction& writer) {
        if (practitioner)
            deleteAgenda(writer, id);
        fb::execute(writer, QStringLiteral("delete from accesos where idusuario=?"), {id});
        fb::execute(writer, QStringLiteral("delete from config2 where usu=?"), {id});
        m.remove(writer);
    });
}

// reloadCurrent returning false means the row is no longer in the database.
bool UsersData::reloadForEdit() {
    if (medicos_->reloadCurrent())
        return true;
    ui().warning(QStringLiteral("Otro puesto ha borrado este usuario."));
    return false;
}

// Only RowChangedElsewhere is caught here; any other fb::Error reaches the caller, and nothing is
// committed because commit runs only after every step.
bool UsersData::writeUnit(Typed typed, const std::function<void(fb::Transaction&)>& steps) {
    try {
        fb::UnitOfWork unit(dm_.mainDatabase());
        steps(unit.main());
        unit.commit();
        return true;
    } catch (const fb::RowChangedElsewhere& e) {
        // The unit is rolled back by now: the row is as it was before the command.
        reportChangedElsewhere(typed, e);
        return false;
    }
}

// Typed::No cancels, warns and reloads the row. Typed::Yes keeps what was typed when the row was
// deleted, so it can be copied. When the row was changed, the user may choose, with No as the
// default, to drop their edits and reload.
void UsersData::reportChangedElsewhere(Typed typed, const fb::RowChangedElsewhere& e) {
    fb::DataSet& m = *medicos_;
    if (typed == Typed::No) {
        // Nothing of the user's to keep: the list shows the row as it now is, or drops it.
        m.cancel();
        ui().warning(e.message() + blankLine() + QStringLiteral("No se ha hecho nada."));
        m.reloadCurrent();
        return;
    }
    if (e.kind() == fb::RowChangedElsewhere::Kind::Deleted) {
        ui().warning(e.message() + blankLine() +
                     QStringLiteral("Lo que ha escrito no se ha guardado. Puede copiarlo antes de salir."));
        return;
    }
    if (!ui().confirm(e.message() + blankLine() + QStringLiteral("Lo que ha escrito no se ha guardado.") +
                          blankLine() +
                          QStringLiteral("¿ Desea ver los datos actuales del usuario ? (se perderá lo que "
                                         "ha escrito)"),
                      QStringLiteral("¡ Atención !"), Answer::No))
        return;
    m.cancel();
    reloadForEdit();
}

// A practitioner's agenda shares the user's ID, as createAgenda makes it. All four deletes run in
// the caller's transaction.
void UsersData::deleteAgenda(fb::Transaction& writer, int id) {
    fb::execute(writer, QStringLiteral("delete from accesos where idagenda=?"), {id});
    fb::execute(writer, QStringLiteral("delete from agendas where id=?"), {id});
    fb::execute(writer, QStringLiteral("delete from apuntes where idagenda=?"), {id});
    fb::execute(writer, QStringLiteral("delete from horariosa where agenda=?"), {id});
}

// Nothing happens with no row or a new one. LOPDSW or SINAGENDA holding anything but "S" or "N"
// (for example "." or empty) is set to "N", and the row is posted and committed at once in its own
// unit.
void UsersData::prepareEditor() {
    fb::DataSet& m = *medicos_;
    if (m.currentRow() < 0 || m.state() == fb::DataSetState::Insert)
        return;
    bool changed = false;
    for (const char* field : {"LOPDSW", "SINAGENDA"}) {
        const QString value = flag(m, field);
        if (value != u'S' && value != u'N') {
            m.edit();
            m.setValue(QLatin1String(field), QStringLiteral("N"));
            changed = true;
        }
    }
    if (!changed)
        return;
    fb::UnitOfWork unit(dm_.mainDatabase());
    m.post(unit.main());
    unit.commit();
}

// Active, kind 'M', and SINAGENDA not 'S'; a SINAGENDA of "N" or "." both count as having an
// agenda.
bool UsersData::shouldHaveAgenda() const {
    const fb::DataSet& m = *medicos_;
    return flag(m, "ACTIVO") == u'S' && flag(m, "TIPO") == u'M' && flag(m, "SINAGENDA") != u'S';
}

// Blank values are skipped, and the list is sorted again after trimming, because a value with
// leading blanks changes place once trimmed.
QStringList UsersData::specialities() {
    QStringList values;
    for (const auto& row :
         fb::queryRows(dm_.reading(),
                       QStringLiteral("select distinct especialidad from medicos order by especialidad"))) {
        const QString value = fb::value::toString(row.at(0)).trimmed();
        if (!value.isEmpty())
            values << value;
    }
    values.sort();
    return values;
}

// Any kind other than Informes or Impresos reads histclicab. The caller owns the returned data
// set, which is already open.
std::unique_ptr<fb::DataSet> UsersData::layouts(LayoutKind kind) {
    const char* table = kind == LayoutKind::Informes   ? "informescab"
                        : kind == LayoutKind::Impresos ? "impresoscab"
                                                       : "histclicab";
    auto list = std::make_unique<fb::DataSet>(dm_.reading());
    list->setSelectSql(QStringLiteral("select * from %1 order by nombre").arg(QLatin1String(table)));
    list->open();
    return list;
}

bool UsersData::hasAgenda(int id) {
    return fb::queryExists(dm_.reading(), QStringLiteral("select id from agendas where id=?"), {id});
}

// An empty name refuses the save before anything is changed. The name is stored trimmed and in
// capitals. Whether an agenda is created or removed is decided before the unit: an active 'M' user
// without one gets one; a user who no longer qualifies but has one is asked, and No keeps it.
bool UsersData::Guardar(const VisitTabPermissions& permissions) {
    fb::DataSet& m = *medicos_;
    const QString name = m.asString("NOMBRE").trimmed().toUpper();
    if (name.isEmpty()) {
        ui().info(QStringLiteral("Introduzca el nombre del usuario."));
        return false;
    }
    m.edit();
    m.setValue(QStringLiteral("NOMBRE"), name);
    m.setValue(QStringLiteral("PERMISOS"), writePermisos(permissions));
    // The question comes first: the save then runs as one unit of work.
    const bool isNew = m.state() == fb::DataSetState::Insert;
    const int known = isNew ? 0 : m.asInt("ID");
    // A new row has no ID yet, so it is never taken to have an agenda.
    const bool had = !isNew && hasAgenda(known);
    const bool createOne = shouldHaveAgenda() && !had;
    const bool removeOne =
        !shouldHaveAgenda() && had &&
        ui().ask(MessageKind::Confirmation, QStringLiteral("Atención"),
                 QStringLiteral("Este usuario ya no debería tener agenda.") + blankLine() +
                     QStringLiteral("¿ Desea eliminar su agenda y sus citas ?") + blankLine() +
                     QStringLiteral("Atención : no quedará nada de la agenda de este médico."),
                 {Answer::Yes, Answer::No}, Answer::No) == Answer::Yes;

    const bool written = writeUnit(Typed::Yes, [&](fb::Transaction& writer) {
        m.post(writer);
        const int id = m.asInt("ID");
        writeDefaultDesktop(writer, id);
        if (createOne)
            createAgenda(writer, id);
        if (removeOne)
            deleteAgenda(writer, id);
    });
    if (!written)
        return false;
    // Read after the unit, because a new row only gets its ID when posted.
    const int id = m.asInt("ID");

    if (createOne)
        ui().info(QStringLiteral("Se ha creado la agenda de este médico."));
    if (removeOne && TpvLog::exists())
        TpvLog::instance().post(runState().CurrentUserId, LogAgendaBorrar,
                                QStringLiteral("MED=%1 ID=%2").arg(name).arg(id));
    return true;
}

void UsersData::createAgenda(fb::Transaction& writer, int id) {
    // Each part on its own: a part that fails is left out and made at the next save, which looks
    // again; the user is saved either way.
    try {
        // Rolling back to the savepoint drops only this part; the user's row and desktop in the
        // same transaction stay.
        fb::Savepoint part(writer);
        SqlNuevaAgenda(writer, id);
        part.release();
    } catch (const fb::Error&) {
    }
    try {
        fb::Savepoint part(writer);
        fb::execute(writer, QStringLiteral("insert into accesos (idagenda,idusuario) values (?,?)"),
                    {id, id});
        part.release();
    } catch (const fb::Error&) {
    }
}

void UsersData::writeDefaultDesktop(fb::Transaction& writer, int id) {
    // A user who already has a desktop keeps it as configured.
    if (fb::queryExists(writer,
                        QStringLiteral("select first 1 id from config2 where usu=? and opcion='ESCRITORIO'"),
                        {id}))
        return;
    // Each cell gets a new config2 ID from the IDCONFIG generator, with emp 0.
    for (const auto& [cell, item] : defaultUserDesktop())
        fb::execute(writer,
                    QStringLiteral("insert into config2 (id, emp, usu, opcion, opcioni, valorc) "
                                   "values (gen_id(IDCONFIG, 1), 0, ?, 'ESCRITORIO', ?, ?)"),
                    {id, cell, item});
}

// Allowed only for an administrator on a locked row. BLOQUEADO is set to "N" and posted as
// Typed::Yes, so a conflict keeps the edit open.
bool UsersData::Desbloquear() {
    fb::DataSet& m = *medicos_;
    if (!editorAccess().unlock)
        return false;
    if (!ui().confirm(blankLine() + QStringLiteral("Este usuario está actualmente bloqueado.") + blankLine() +
                          QStringLiteral("¿ Desea desbloquearlo ?") + blankLine(),
                      QStringLiteral("Usuario bloqueado")))
        return false;
    m.edit();
    m.setValue(QStringLiteral("BLOQUEADO"), QStringLiteral("N"));
    if (!writeUnit(Typed::Yes, [&](fb::Transaction& writer) { m.post(writer); }))
        return false;
    ui().info(QStringLiteral("Usuario desbloqueado correctamente."));
    return true;
}

bool UsersData::CambiarContrasena(const PasswordWindow& window) {
    fb::DataSet& m = *medicos_;
    if (m.currentRow() < 0)
        return false;
    if (!editorAccess().ownFields) {
        ui().info(
            QStringLiteral("Sólo el administrador o el propio usuario pueden cambiar las contraseñas."));
        return false;
    }
    // Posting the password would save a new user before it has a name.
    if (m.state() == fb::DataSetState::Insert && m.asString("NOMBRE").trimmed().isEmpty()) {
        ui().info(QStringLiteral("Introduzca el nombre del usuario."));
        return false;
    }
    PasswordRequest request;
    request.caption = flag(m, "NOMBRE");
    // Administrators get an empty pwdold; other users get the stored CONTRAS. The earlier
    // passwords passed are the current one and the four before it.
    request.pwdold = runState().isAdministrator() ? QString() : m.asString("CONTRAS");
    request.earlier = {m.asString("CONTRAS"), m.asString("UACPWD2"), m.asString("UACPWD3"),
                       m.asString("UACPWD4"), m.asString("UACPWD5")};
    const std::optional<QString> stored = window(request);
    if (!stored)
        return false;
    m.edit();
    // History shifts from the oldest end, so each value is copied before it is overwritten: 4→5,
    // 3→4, 2→3, CONTRAS→2, then the new one goes into CONTRAS.
    m.setValue(QStringLiteral("UACPWD5"), m.value("UACPWD4"));
    m.setValue(QStringLiteral("UACPWD4"), m.value("UACPWD3"));
    m.setValue(QStringLiteral("UACPWD3"), m.value("UACPWD2"));
    m.setValue(QStringLiteral("UACPWD2"), m.value("CONTRAS"));
    m.setValue(QStringLiteral("CONTRAS"), *stored);
    m.setValue(QStringLiteral("UACPWDFECHA"), clock().now());
    // For a new row this post saves the whole user too, not only the password.
    if (!writeUnit(Typed::Yes, [&](fb::Transaction& writer) { m.post(writer); }))
        return false;
    ui().info(QStringLiteral("La contraseña se ha cambiado correctamente."));
    return true;
}

bool UsersData::mayOpenMenuAccess() {
    if (!runState().isAdministrator()) {
        ui().info(onlyTheAdministrator(QStringLiteral("modificar el acceso al menú.")));
        return false;
    }
    // A row still in Insert, or one without an ID, has nothing for TfAccesos to key on.
    if (medicos_->state() == fb::DataSetState::Insert || medicos_->isNull("ID")) {
        ui().info(QStringLiteral("Debe guardar el usuario para poder acceder a su menú"));
        return false;
    }
    return true;
}

UserEditorAccess UsersData::editorAccess() const {
    const fb::DataSet& m = *medicos_;
    // A row counts as one's own only when it is saved and its ID is the signed-in user's; a new
    // row never does.
    const bool own = m.currentRow() >= 0 && m.state() != fb::DataSetState::Insert &&
                     m.asInt("ID") == runState().CurrentUserId;
    return userEditorAccess(runState().isAdministrator(), own, flag(m, "BLOQUEADO") == u'S');
}

} // namespace pv

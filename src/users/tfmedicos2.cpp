/*
 * Builds and runs the editor for the current row of the users data set. It has three tabs: the
 * user's own fields with visit-tab permissions and account buttons, the default layouts, and the
 * per-user LOPD text; the last two are hidden for kind "A". Most widgets are tied to MEDICOS
 * columns through a FieldBinder, so typing edits the row itself. The visit-tab checkboxes are read
 * from PERMISOS once and handed to UsersData only when saving. Saving and the account actions are
 * done by UsersData; when one fails, followRecord brings the window back in line with the row, and
 * done() settles any unsaved insert or edit on every way of closing.
 */
#include "users/tfmedicos2.h"

#include "common/dialogparts.h"
#include "common/fieldbinder.h"
#include "common/tpvcombobox.h"
#include "common/tpvformutils.h"
#include "common/tpvrichedit.h"
#include "config/runstate.h"
#include "db/connectionloss.h"
#include "db/datamod.h"
#include "platform/fb/dataset.h"
#include "platform/fb/error.h"
#include "platform/runtime/uiservice.h"
#include "users/tfaccesos.h"
#include "users/tfpassword.h"
#include "users/usersdata.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace pv {

namespace {

// Stored TIPO codes, listed in the same order as the items added to kind_ ("Médico", then
// "Administrativo").
const QStringList kKinds = {QStringLiteral("M"), QStringLiteral("A")};

// Text for the LOPD tab, its paragraphs joined with lineBreak().
QString lopdExplanation() {
    return QStringLiteral(
               "Cada informe médico incluye al final una coletilla con la información de la LOPD.") +
           lineBreak() +
           QStringLiteral("Normalmente esa coletilla se coge de lo que haya introducido en la opción "
                          "\"Configuración\" -> \"LOPD\".") +
           lineBreak() +
           QStringLiteral(
               "Si quiere que este médico tenga una coletilla LOPD personalizada, marque la casilla "
               "\"Usar coletilla LOPD personalizada\" y a continuación clique en el botón \"Editar\" "
               "para introducir el texto.");
}

// Fills a combo with the layouts of one kind, showing NOMBRE and keyed by ID; the list data set is
// released when this returns.
void loadLayouts(TpvComboBox* combo, UsersData& users, LayoutKind kind) {
    const std::unique_ptr<fb::DataSet> list = users.layouts(kind);
    combo->LoadAll(*list, QStringLiteral("NOMBRE"), QString(), QStringLiteral("ID"));
}

} // namespace

// The steps run in order: prepareEditor may post the row, build binds the widgets, and
// showKindTabs and applyAccess then need the widgets that build made.
TfMedicos2::TfMedicos2(UsersData& users, const TpvEncrypt& scrambler, bool isNew, QWidget* parent)
    : QDialog(parent), users_(users), scrambler_(scrambler) {
    setObjectName(QStringLiteral("TfMedicos2"));
    setWindowTitle(isNew ? QStringLiteral("Nuevo usuario") : QStringLiteral("Editar usuario"));
    // Runs before build, so the bound widgets already show the LOPDSW and SINAGENDA values as
    // prepareEditor left them.
    users_.prepareEditor();
    // Kept so that followRecord can tell whether the row under the cursor is still this user; it
    // stays 0 for a new one.
    if (!isNew)
        editedId_ = users_.medicos().asInt("ID");
    build(isNew);
    tabs_->setCurrentIndex(0);
    showKindTabs();
    applyAccess();
    rememberWindowState(this, 1);
}

void TfMedicos2::build(bool isNew) {
    fb::DataSet& m = users_.medicos();
    // One binder over the users data set; each bind call below ties a widget to one column of the
    // current row.
    binder_ = new FieldBinder(&m, this);

    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("EdNombre"));
    binder_->bindText(name_, QStringLiteral("NOMBRE"), true);
    kind_ = new QComboBox(this);
    kind_->setObjectName(QStringLiteral("CbTipo"));
    kind_->addItems({QStringLiteral("Médico"), QStringLiteral("Administrativo")});
    binder_->bindChoice(kind_, QStringLiteral("TIPO"), kKinds);
    active_ = new QCheckBox(QStringLiteral("Activo"), this);
    active_->setObjectName(QStringLiteral("CbActivo"));
    // ACTIVO is stored as "S" when ticked and "." when not, the same value UsersData::Borrar
    // writes when it makes a user inactive.
    binder_->bindFlag(active_, QStringLiteral("ACTIVO"), QStringLiteral("S"), QStringLiteral("."));
    noAgenda_ = new QCheckBox(QStringLiteral("Este médico no tiene agenda"), this);
    noAgenda_->setObjectName(QStringLiteral("CbSinAgenda"));
    binder_->bindFlag(noAgenda_, QStringLiteral("SINAGENDA"));
    colegiado_ = new QLineEdit(this);
    colegiado_->setObjectName(QStringLiteral("EdColegiado"));
    binder_->bindText(colegiado_, QStringLiteral("COLEGIADO"));
    dni_ = new QLineEdit(this);
    dni_->setObjectName(QStringLiteral("EdDni"));
    binder_->bindText(dni_, QStringLiteral("DNI"), true);
    speciality_ = new QComboBox(this);
    speciality_->setObjectName(QStringLiteral("CbEspecialidad"));
    // The list is filled before binding, so the stored value can be matched; the combo is
    // editable, so a speciality not in the list can be typed.
    fillSpecialities();
    binder_->bindEditableText(speciality_, QStringLiteral("ESPECIALIDAD"), true);
    auto* specialityHelp = new QToolButton(this);
    specialityHelp->setObjectName(QStringLiteral("SbEspecialidad"));
    specialityHelp->setText(QStringLiteral("?"));
    connect(specialityHelp, &QToolButton::clicked, this, [] {
        ui().info(QStringLiteral("Si la epecialidad que busca no está en el desplegable, puede introducirla "
                                 "escribiendo directamente en el cuadro."));
    });
    // Changing the kind in the combo shows or hides the doctor tabs at once, without waiting for a
    // save.
    connect(binder_, &FieldBinder::fieldEdited, this, [this](const QString& field) {
        if (field == u"TIPO")
            showKindTabs();
    });

    permissionsBox_ = new QGroupBox(QStringLiteral("Pestañas de la visita que puede ver"), this);
    permissionsBox_->setObjectName(QStringLiteral("GbPermisos"));
    auto* permissionsGrid = new QGridLayout(permissionsBox_);
    // The boxes start from PERMISOS as stored; later ticks only change the boxes, and
    // permissions() reads them back on saving.
    const VisitTabPermissions flags = readPermisos(m.asString("PERMISOS"));
    for (int k = 0; k < kVisitTabCount; ++k) {
        auto* box = new QCheckBox(visitTabNames()[static_cast<std::size_t>(k)], permissionsBox_);
        box->setObjectName(QStringLiteral("CbPermiso%1").arg(k + 1));
        box->setChecked(flags[static_cast<std::size_t>(k)]);
        // Ticking a box is a change of the user: the row goes into edit, PERMISOS is built on saving.
        connect(box, &QCheckBox::clicked, this, [this] { users_.medicos().edit(); });
        permissionBoxes_[static_cast<std::size_t>(k)] = box;
        // Three boxes per row: box k = 4 goes to grid row 1, column 1.
        permissionsGrid->addWidget(box, k / 3, k % 3);
    }

    // A new user has no password yet, so the button offers to enter one rather than change it.
    password_ =
        namedButton(this, "BbContrasena",
                    isNew ? QStringLiteral("Introducir contraseña") : QStringLiteral("Cambiar contraseña"));
    unlock_ = namedButton(this, "BbDesbloquear", QStringLiteral("Desbloquear"));
    menuAccess_ = namedButton(this, "BbAccesoMenu", QStringLiteral("Acceso menú"));
    connect(password_, &QPushButton::clicked, this, &TfMedicos2::CambiarContrasena);
    connect(unlock_, &QPushButton::clicked, this, &TfMedicos2::Desbloquear);
    connect(menuAccess_, &QPushButton::clicked, this, &TfMedicos2::AccesoMenu);

    auto* general = new QWidget(this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Nombre"), name_);
    form->addRow(QStringLiteral("Tipo"), kind_);
    auto* specialityRow = new QHBoxLayout;
    specialityRow->addWidget(speciality_, 1);
    specialityRow->addWidget(specialityHelp);
    form->addRow(QStringLiteral("Especialidad"), specialityRow);
    form->addRow(QStringLiteral("Nº Colegiado"), colegiado_);
    form->addRow(QStringLiteral("DNI"), dni_);
    auto* flagsRow = new QHBoxLayout;
    flagsRow->addWidget(active_);
    flagsRow->addWidget(noAgenda_);
    flagsRow->addStretch();
    auto* accountRow = new QHBoxLayout;
    accountRow->addWidget(password_);
    accountRow->addWidget(unlock_);
    accountRow->addWidget(menuAccess_);
    accountRow->addStretch();
    auto* generalLayout = new QVBoxLayout(general);
    generalLayout->addLayout(form);
    generalLayout->addLayout(flagsRow);
    generalLayout->addWidget(permissionsBox_);
    generalLayout->addLayout(accountRow);
    generalLayout->addStretch();

    doctorTab_ = new QWidget(this);
    informe_ = new TpvComboBox(doctorTab_);
    informe_->setObjectName(QStringLiteral("CbInforme"));
    impreso_ = new TpvComboBox(doctorTab_);
    impreso_->setObjectName(QStringLiteral("CbImpreso"));
    histcli_ = new TpvComboBox(doctorTab_);
    histcli_->setObjectName(QStringLiteral("CbHistCli"));
    // The layout lists are loaded before bindLookup, so the stored IDINFORME, IDIMPRESO and
    // IDHISTCLI values can be matched against them.
    loadLayouts(informe_, users_, LayoutKind::Informes);
    loadLayouts(impreso_, users_, LayoutKind::Impresos);
    loadLayouts(histcli_, users_, LayoutKind::HistoriaClinica);
    binder_->bindLookup(informe_, QStringLiteral("IDINFORME"));
    binder_->bindLookup(impreso_, QStringLiteral("IDIMPRESO"));
    binder_->bindLookup(histcli_, QStringLiteral("IDHISTCLI"));
    auto* doctorForm = new QFormLayout(doctorTab_);
    doctorForm->addRow(QStringLiteral("Informe por defecto"), informe_);
    doctorForm->addRow(QStringLiteral("Impreso por defecto"), impreso_);
    doctorForm->addRow(QStringLiteral("Historia clínica por defecto"), histcli_);

    lopdTab_ = new QWidget(this);
    auto* explanation = new QLabel(lopdExplanation(), lopdTab_);
    explanation->setWordWrap(true);
    ownLopd_ = new QCheckBox(QStringLiteral("Usar coletilla LOPD personalizada"), lopdTab_);
    ownLopd_->setObjectName(QStringLiteral("CbLopd"));
    binder_->bindFlag(ownLopd_, QStringLiteral("LOPDSW"));
    // The rich edit is bound on its own rather than through the binder; save() flushes it into the
    // row before posting.
    lopdText_ = new TpvDBRichEdit(lopdTab_);
    lopdText_->setObjectName(QStringLiteral("RichLopd"));
    lopdText_->bind(&m, QStringLiteral("LOPDTXT"));
    auto* editLopd = namedButton(lopdTab_, "BbEditarLopd", QStringLiteral("Editar"));
    connect(editLopd, &QPushButton::clicked, this, &TfMedicos2::EditarLopd);
    auto* lopdLayout = new QVBoxLayout(lopdTab_);
    lopdLayout->addWidget(explanation);
    auto* lopdRow = new QHBoxLayout;
    lopdRow->addWidget(ownLopd_);
    lopdRow->addStretch();
    lopdRow->addWidget(editLopd);
    lopdLayout->addLayout(lopdRow);
    lopdLayout->addWidget(lopdText_, 1);

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("PageControl"));
    tabs_->addTab(general, QStringLiteral("Usuario"));
    tabs_->addTab(doctorTab_, QStringLiteral("Médicos"));
    tabs_->addTab(lopdTab_, QStringLiteral("Lopd"));

    auto* save = namedButton(this, "BbGuardar", QStringLiteral("Guardar"));
    auto* quit = namedButton(this, "BbSalir", QStringLiteral("Salir"));
    connect(save, &QPushButton::clicked, this, &TfMedicos2::Guardar);
    // "Salir" rejects, which still goes through done() and its unsaved-changes check.
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addLayout(buttonRow({save, quit}));
    resize(620, 520);
}

void TfMedicos2::fillSpecialities() {
    // The choices are the distinct non-empty specialities already stored for any user.
    speciality_->addItems(users_.specialities());
}

// Any TIPO other than "A" after trimming counts as a practitioner: "M" or an empty value shows
// both tabs, "A" hides them.
void TfMedicos2::showKindTabs() {
    const bool doctor = users_.medicos().asString("TIPO").trimmed() != u'A';
    tabs_->setTabVisible(tabs_->indexOf(doctorTab_), doctor);
    tabs_->setTabVisible(tabs_->indexOf(lopdTab_), doctor);
}

// Three separate rights: unlocking, the administrator-only fields and the user's own fields.
// Example: a non-administrator on their own row gets {false, false, true}, so the name and
// password can change but not the kind or permissions.
void TfMedicos2::applyAccess() {
    const UserEditorAccess access = users_.editorAccess();
    unlock_->setEnabled(access.unlock);
    for (QWidget* w :
         std::initializer_list<QWidget*>{kind_, noAgenda_, active_, permissionsBox_, menuAccess_})
        w->setEnabled(access.adminFields);
    for (QWidget* w : std::initializer_list<QWidget*>{name_, speciality_, colegiado_, dni_, password_})
        w->setEnabled(access.ownFields);
}

// One flag per box, in visit-tab order: index k is the box labelled visitTabNames()[k].
VisitTabPermissions TfMedicos2::permissions() const {
    VisitTabPermissions flags{};
    for (std::size_t k = 0; k < flags.size(); ++k)
        flags[k] = permissionBoxes_[k]->isChecked();
    return flags;
}

// saved_ is set before accept(), so done() sees the row as saved and neither cancels it nor asks
// again.
bool TfMedicos2::Guardar() {
    if (!save())
        return false;
    saved_ = true;
    accept();
    return true;
}

// The rich edit is flushed first, so the LOPD text typed so far is in the row when
// UsersData::Guardar posts it.
bool TfMedicos2::save() {
    lopdText_->flush();
    bool saved = false;
    try {
        saved = users_.Guardar(permissions());
    } catch (const fb::Error& e) {
        // Nothing was written; what was typed stays, so the save can be tried again.
        showDatabaseError(e);
    }
    // UsersData::Guardar also returns false without throwing (empty name, changed elsewhere); in
    // every failed case the window is brought in line with the row.
    if (!saved)
        followRecord();
    return saved;
}

// Once unlocked, the row is no longer locked, so the button turns off; a refused or failed unlock
// may have reloaded the row, hence followRecord.
void TfMedicos2::Desbloquear() {
    if (users_.Desbloquear())
        unlock_->setEnabled(false);
    else
        followRecord();
}

void TfMedicos2::CambiarContrasena() {
    // The password window is passed in as a callable, so UsersData opens it only after its own
    // checks pass.
    if (!users_.CambiarContrasena(TfPassword::modal(Tdm::instance(), scrambler_, this)))
        followRecord();
}

// Only for an existing user whose row is back in Browse state, which is how a write conflict with
// Typed::No, or a reload the user accepted, leaves it.
void TfMedicos2::followRecord() {
    const fb::DataSet& m = users_.medicos();
    if (editedId_ == 0 || m.state() != fb::DataSetState::Browse)
        return; // still in edit, with what was typed
    // No current row, or a different ID under the cursor, means the user was removed or dropped on
    // reload; reject() closes without asking, because the row is not in Insert or Edit.
    if (m.currentRow() < 0 || m.asInt("ID") != editedId_) {
        reject();
        return;
    }
    const VisitTabPermissions flags = readPermisos(m.asString("PERMISOS"));
    for (std::size_t k = 0; k < flags.size(); ++k)
        permissionBoxes_[k]->setChecked(flags[k]);
    // The reloaded row may have a different BLOQUEADO value or owner rights, so access is worked
    // out again.
    applyAccess();
}

void TfMedicos2::AccesoMenu() {
    // Refused for non-administrators and for a user not yet posted, which has no ID for TfAccesos
    // to use.
    if (!users_.mayOpenMenuAccess())
        return;
    fb::DataSet& m = users_.medicos();
    TfAccesos window(Tdm::instance(), m.asInt("ID"), m.asString("NOMBRE").trimmed(), this);
    window.exec();
}

void TfMedicos2::EditarLopd() {
    lopdText_->Editar();
}

// Every way of closing passes here. An unsaved insert is dropped without asking; an unsaved edit
// is saved or cancelled as the user chooses; a row in Browse closes as it is.
void TfMedicos2::done(int result) {
    fb::DataSet& m = users_.medicos();
    if (!saved_ && m.state() == fb::DataSetState::Insert) {
        m.cancel(); // a new user that was never saved is dropped
    } else if (!saved_ && m.state() == fb::DataSetState::Edit) {
        const bool wanted = ui().confirm(QStringLiteral("Tiene cambios sin guardar.") + blankLine() +
                                             QStringLiteral("¿ Desea guardar los cambios antes de salir ?"),
                                         QStringLiteral("¿ ?"));
        if (wanted) {
            // When this save succeeds, saved_ is not needed: QDialog::done is called directly
            // below.
            if (!save())
                return; // the window stays, with the reason shown
        } else {
            m.cancel();
        }
    }
    QDialog::done(result);
}

} // namespace pv

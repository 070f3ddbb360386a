/*
 * Reads the practice settings at start. The CONFIG row with ID 1 fills the configuration and the
 * two report fonts, and the remaining keys come from the Tdm settings store, each with its
 * default. Scrambled columns pass through the given TpvEncrypt before they reach the
 * configuration.
 */
#include "db/practicesettings.h"

#include "config/runstate.h"
#include "config/tpvconfig.h"
#include "db/datamod.h"
#include "platform/crypto/tpvencrypt.h"

namespace pv {

namespace {

// A font from the CONFIG columns with the given prefix ("FONT" or "TFONT"): a style column equal
// to 1 adds that style.
QFont fontFrom(const fb::Statement& row, const QString& prefix) {
    // A size of 0 or below keeps QFont's default point size. The style columns are compared with
    // 1, so any other value turns that style off.
    QFont font(row.asString(prefix + QStringLiteral("NAME")).trimmed());
    const int size = row.asInt(prefix + QStringLiteral("SIZE"));
    if (size > 0)
        font.setPointSize(size);
    font.setBold(row.asInt(prefix + QStringLiteral("BOLD")) == 1);
    font.setItalic(row.asInt(prefix + QStringLiteral("ITALIC")) == 1);
    font.setUnderline(row.asInt(prefix + QStringLiteral("UNDERLINE")) == 1);
    font.setStrikeOut(row.asInt(prefix + QStringLiteral("STRIKEOUT")) == 1);
    return font;
}

bool isYes(const QString& flag) {
    return flag == QLatin1String("S");
}

} // namespace

bool LoadPracticeSettings(Tdm& dm, TpvConfig& config, RunState& run, const TpvEncrypt& scrambler) {
    fb::Statement row(dm.reading(), QStringLiteral("select * from config where id=1"));
    // Returning before any assignment leaves the configuration and fonts untouched when row 1 is
    // absent.
    if (!row.executeAndFetch())
        return false;
    const QString smsUser = row.asString("SMSUSU").trimmed();
    // The SMS password is read only when a user is stored; with no user, both keep their previous
    // values, and an empty PWDZIP likewise keeps the previous Pwdzip.
    if (!smsUser.isEmpty()) {
        config.SmsUsu = scrambler.DesEncripta(smsUser);
        config.SmsPwd = scrambler.DesEncripta(row.asString("SMSPWD").trimmed());
    }
    config.SmsProveedor = row.asInt("SMSPRO");
    const QString zip = row.asString("PWDZIP").trimmed();
    if (!zip.isEmpty())
        config.Pwdzip = scrambler.DesEncripta(zip);
    config.SeguridadVisitasBorrar = row.asInt("SEG_VISITAS_BORRAR");
    config.SeguridadVisitasModificar = row.asInt("SEG_VISITAS_MODIFICAR");
    config.SeguridadParrafoModificar = row.asInt("SEG_PARRAFO_MODIFICAR");
    config.SeguridadObsModificar = row.asInt("SEG_OBS_MODIFICAR");
    config.SeguridadDocBorrar = row.asInt("SEG_DOC_BORRAR");
    // LOPD 'S' turns the warning off; any other value, including the 'N' a new settings row holds,
    // keeps it on.
    config.LopdAvisar = !isYes(row.asString("LOPD"));
    config.WagendaUrl = row.asString("WAGENDAURL");
    run.ParagraphFont = fontFrom(row, QStringLiteral("FONT"));
    run.TitleFont = fontFrom(row, QStringLiteral("TFONT"));

    // Yes/no keys are stored as 'S' or 'N'. The two agenda permissions default to on, while
    // SoloAdmModHist, EmailSSL and EmailTLS default to off.
    config.AgendaPermisoUsuarios =
        isYes(dm.LoadCfgStr(QStringLiteral("AgendaPermisoUsuarios"), QStringLiteral("S")));
    config.AgendaPermisoHorarios =
        isYes(dm.LoadCfgStr(QStringLiteral("AgendaPermisoHorarios"), QStringLiteral("S")));
    config.SoloAdmModHist = isYes(dm.LoadCfgStr(QStringLiteral("SoloAdmModHist"), QStringLiteral("N")));
    config.EmailOrigen = dm.LoadCfgStr(QStringLiteral("EmailOrigen"), QString());
    config.EmailSmtp = dm.LoadCfgStr(QStringLiteral("EmailSmtp"), QString());
    config.EmailPuerto = dm.LoadCfgInt(QStringLiteral("EmailPuerto"), 0);
    config.EmailUsuario = dm.LoadCfgStr(QStringLiteral("EmailUsuario"), QString());
    config.EmailPwd = dm.LoadCfgStr(QStringLiteral("EmailPwd"), QString());
    config.EmailSSL = isYes(dm.LoadCfgStr(QStringLiteral("EmailSSL"), QStringLiteral("N")));
    config.EmailTLS = isYes(dm.LoadCfgStr(QStringLiteral("EmailTLS"), QStringLiteral("N")));
    config.EmailPauseSec = dm.LoadCfgInt(QStringLiteral("EmailPauseSec"), 0);
    config.EmailPauseEmail = dm.LoadCfgInt(QStringLiteral("EmailPauseEmail"), 0);
    return true;
}

} // namespace pv

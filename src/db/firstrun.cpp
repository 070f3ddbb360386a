#include "db/firstrun.h"

#include "db/datamod.h"

namespace pv {

void SeedSettingsRow(Tdm& dm) {
    dm.ExecSql(
        QStringLiteral(
            "INSERT INTO CONFIG (ID, LOPD, FONTNAME, FONTSIZE, FONTBOLD, FONTITALIC, FONTUNDERLINE, "
            "FONTSTRIKEOUT, TFONTNAME, TFONTSIZE, TFONTBOLD, TFONTITALIC, TFONTUNDERLINE, TFONTSTRIKEOUT, "
            "UACMAXTRY, UACMINLONG, UACPWDTIMEOUT, UACSWLETRAS, UACSWNUM, UACSWSIM, UACSWPWDNOREPEAT) "
            "VALUES (1, 'N', ?, 10, 0, 0, 0, 0, ?, 10, 1, 0, 1, 0, 0, 6, 0, 'N', 'N', 'N', 'N')"),
        {QStringLiteral("Arial"), QStringLiteral("Arial")});
    dm.Ibt().commitRetaining();
}

} // namespace pv

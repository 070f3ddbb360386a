// The practice settings loaded at start from the settings row and the settings store.

#include "support/datamodulefixture.h"

#include "config/tpvconfig.h"
#include "db/firstrun.h"
#include "db/practicesettings.h"
#include "platform/crypto/tpvencrypt.h"

using namespace pv;

namespace {

// The fixture's temporary folder backs the configuration, and run comes from the fixture.
class PracticeSettingsTest : public pvtest::DataModuleTest {
protected:
    TpvConfig config{folder.path()};
};

// On a database without the settings row, the load reports false and leaves both the configuration
// and the run state at their defaults.
TEST_F(PracticeSettingsTest, ANewDatabaseHasNoRowAndKeepsTheDefaults) {
    EXPECT_FALSE(LoadPracticeSettings(*dm, config, run, TpvEncrypt()));
    EXPECT_TRUE(config.LopdAvisar);
    EXPECT_EQ(run.TitleFont, defaultTitleFont());
}

// SeedSettingsRow writes the settings row first, so the load finds it and reports true.
TEST_F(PracticeSettingsTest, TheSeededRowGivesTheDefaultFontsAndPolicy) {
    SeedSettingsRow(*dm, folder.path());
    ASSERT_TRUE(LoadPracticeSettings(*dm, config, run, TpvEncrypt()));
    EXPECT_EQ(run.ParagraphFont.family(), QStringLiteral("Arial"));
    EXPECT_EQ(run.ParagraphFont.pointSize(), 10);
    EXPECT_FALSE(run.ParagraphFont.bold());
    EXPECT_TRUE(run.TitleFont.bold());
    EXPECT_TRUE(run.TitleFont.underline());
    EXPECT_FALSE(run.TitleFont.italic());
    EXPECT_TRUE(config.LopdAvisar);
    // The values are read through committed(), so the expectations hold only if the load committed
    // what it wrote. That includes 12 rows of the settings store under user 0.
    EXPECT_EQ(committed(QStringLiteral("select uacminlong from config where id=1")).toInt(), 6);
    EXPECT_EQ(committed(QStringLiteral("select count(*) from config2 where usu=0")).toInt(), 12)
        << "the practice's keys are stored with their defaults and committed";
}

// The SMS account, SMS password and zip password are stored scrambled by the same TpvEncrypt that
// is passed to the load. The configuration is therefore expected to hold their plain text.
TEST_F(PracticeSettingsTest, StoredValuesReachTheConfiguration) {
    const TpvEncrypt scrambler;
    sql(QStringLiteral("insert into config (id, fontname, fontsize, fontitalic, fontstrikeout, tfontname, "
                       "tfontsize, tfontbold, smsusu, smspwd, smspro, pwdzip, seg_visitas_borrar, "
                       "seg_doc_borrar, lopd, wagendaurl) values (1, 'Times', 12, 1, 1, 'Courier', 14, 0, "
                       "?, ?, 2, ?, 30, 7, 'S', 'https://agenda.example/')"),
        {scrambler.Encripta(QStringLiteral("cuenta")), scrambler.Encripta(QStringLiteral("clave")),
         scrambler.Encripta(QStringLiteral("zip"))});
    // These keys go to the settings store rather than the settings row. AgendaPermisoHorarios and
    // EmailSSL are never saved, so they keep their default values: true and false.
    dm->SaveCfgStr(QStringLiteral("AgendaPermisoUsuarios"), QStringLiteral("N"));
    dm->SaveCfgStr(QStringLiteral("SoloAdmModHist"), QStringLiteral("S"));
    dm->SaveCfgStr(QStringLiteral("EmailTLS"), QStringLiteral("S"));
    dm->SaveCfgInt(QStringLiteral("EmailPuerto"), 587);
    ASSERT_TRUE(LoadPracticeSettings(*dm, config, run, scrambler));
    EXPECT_EQ(config.SmsUsu, QStringLiteral("cuenta"));
    EXPECT_EQ(config.SmsPwd, QStringLiteral("clave"));
    EXPECT_EQ(config.SmsProveedor, 2);
    EXPECT_EQ(config.Pwdzip, QStringLiteral("zip"));
    EXPECT_EQ(config.SeguridadVisitasBorrar, 30);
    EXPECT_EQ(config.SeguridadDocBorrar, 7);
    // The row stores lopd as 'S', and the warning flag is expected to be off.
    EXPECT_FALSE(config.LopdAvisar);
    EXPECT_EQ(config.WagendaUrl, QStringLiteral("https://agenda.example/"));
    EXPECT_FALSE(config.AgendaPermisoUsuarios);
    EXPECT_TRUE(config.AgendaPermisoHorarios);
    EXPECT_TRUE(config.SoloAdmModHist);
    EXPECT_TRUE(config.EmailTLS);
    EXPECT_FALSE(config.EmailSSL);
    EXPECT_EQ(config.EmailPuerto, 587);
    EXPECT_EQ(run.ParagraphFont.family(), QStringLiteral("Times"));
    EXPECT_EQ(run.ParagraphFont.pointSize(), 12);
    EXPECT_TRUE(run.ParagraphFont.italic());
    EXPECT_TRUE(run.ParagraphFont.strikeOut());
    EXPECT_FALSE(run.TitleFont.bold());
    EXPECT_EQ(run.TitleFont.pointSize(), 14);
}

// A password stored without an account is not decoded: both the account and the password stay
// empty after the load.
TEST_F(PracticeSettingsTest, TheSmsPasswordIsReadOnlyWithAnAccount) {
    const TpvEncrypt scrambler;
    sql(QStringLiteral("insert into config (id, smspwd) values (1, ?)"),
        {scrambler.Encripta(QStringLiteral("huérfana"))});
    ASSERT_TRUE(LoadPracticeSettings(*dm, config, run, scrambler));
    EXPECT_EQ(config.SmsUsu, QString());
    EXPECT_EQ(config.SmsPwd, QString());
}

} // namespace

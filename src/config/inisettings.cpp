/*
 * Loads the workstation's initialisation file into RunState and TpvConfig, and recognises a
 * damaged file before it is read. readInitialisationFile resolves the database and template paths
 * first, each through pathKey. pathKey falls back to a location built from the program folder or
 * from the main database's folder. Then the "Config", "Sombra", "Tablet" and "Registro" keys are
 * copied with their defaults. Only a failed write-back of the "PathDb" key stops the read.
 */
#include "config/inisettings.h"

#include "config/runstate.h"
#include "config/tpvconfig.h"
#include "platform/ini/inifile.h"

#include <QDir>
#include <QFileInfo>

namespace pv {

namespace {

const QString kGeneral = QStringLiteral("General");

// Reads a "General" path key; when it is empty, writes it back empty and gives the fallback.
QString pathKey(IniFile& ini, const QString& key, const QString& fallback, bool* wasSet,
                QString* writeError) {
    const QString value = ini.readString(kGeneral, key);
    // wasSet is optional; when given, it records whether the file named a value, before any
    // fallback is chosen.
    if (wasSet)
        *wasSet = !value.isEmpty();
    if (!value.isEmpty())
        return value;
    // The write is tried on every empty read, even when the key is already present but blank; a
    // failure reaches writeError only when the caller passes one, and the fallback is returned
    // either way.
    try {
        ini.writeString(kGeneral, key, QString());
    } catch (const IniError& e) {
        if (writeError)
            *writeError = e.message();
    }
    return fallback;
}

} // namespace

QString folderPart(const QString& filePath) {
    // Scans from the end for the last '/', '\' or ':'; with none, cut stays -1 and left(0) gives
    // an empty folder, so "pulvana.db" yields "" and paths derived from it become bare file names.
    qsizetype cut = -1;
    for (qsizetype i = filePath.size() - 1; i >= 0; --i) {
        const QChar c = filePath[i];
        if (c == u'/' || c == u'\\' || c == u':') {
            cut = i;
            break;
        }
    }
    return filePath.left(cut + 1);
}

QString damagedInitialisationFile(const TpvConfig& config) {
    const QString path = config.iniPath();
    // A missing file is not damaged, since readInitialisationFile reads it as empty and falls
    // back; only an existing file without the section gets the message.
    if (!QFileInfo::exists(path) || IniFile(path).sectionExists(kGeneral))
        return {};
    return QStringLiteral("El archivo de configuración ") + QDir::toNativeSeparators(path) +
           QStringLiteral(" no tiene la sección [General] o no se puede leer.") + blankLine() +
           QStringLiteral(
               "Puede estar dañado: recupérelo de una copia o corríjalo. Sin él, este puesto no sabe "
               "dónde están sus bases de datos.") +
           lineBreak() + cannotGoOn();
}

QString readInitialisationFile(TpvConfig& config, RunState& run) {
    IniFile ini(config.iniPath());

    QString pathDbError;
    // Falls back to the program folder's main database; PathDbInIni keeps whether the file named
    // one.
    run.PathDb = pathKey(ini, QStringLiteral("PathDb"), config.PathExe + config.NomGdb, &run.PathDbInIni,
                         &pathDbError);
    // Only this key's write-back failure is returned to the caller; the other pathKey calls pass
    // no error slot, so their failures are dropped.
    if (!pathDbError.isEmpty())
        return pathDbError;
    // The documents and log fallbacks follow the main database: with PathDb "srv:/data/pulvana.db"
    // and an empty "PathDbDoc", the documents path becomes "srv:/data/pulvanadoc.db".
    const QString folder = folderPart(run.PathDb);
    run.PathDbDoc = pathKey(ini, QStringLiteral("PathDbDoc"), folder + config.NomGdb2, nullptr, nullptr);
    run.PathDbLog =
        pathKey(ini, QStringLiteral("PathDbLog"), folder + QStringLiteral("logs.db"), nullptr, nullptr);
    run.PathFr3 =
        pathKey(ini, QStringLiteral("PathFr3"), config.PathExe + QStringLiteral("fr3/"), nullptr, nullptr);
    // Keeps the trailing delimiter that RunState promises for PathFr3: a file value "plantillas"
    // becomes "plantillas/", while the fallback already ends with one.
    if (!run.PathFr3.endsWith(u'/') && !run.PathFr3.endsWith(u'\\'))
        run.PathFr3 += u'/';

    const QString cfg = QStringLiteral("Config");
    run.CopiasInforme = ini.readInteger(cfg, QStringLiteral("CopiasInforme"), 1);
    run.CopiasEtiVis = ini.readInteger(cfg, QStringLiteral("CopiasEtiVis"), 1);
    run.CopiasEtiPac = ini.readInteger(cfg, QStringLiteral("CopiasEtiPac"), 1);
    run.ImpEtiVis = ini.readInteger(cfg, QStringLiteral("ImpEtiVis"), -1);
    run.ImpEtiPac = ini.readInteger(cfg, QStringLiteral("ImpEtiPac"), -1);
    run.DobleClic = ini.readInteger(cfg, QStringLiteral("DobleClic"), 0);
    run.MemoColor = ini.readInteger(cfg, QStringLiteral("MemoColor"), 16777215);
    run.PathGbk = ini.readString(cfg, QStringLiteral("PathGbk"));
    run.AutoBackupIn = ini.readBool(cfg, QStringLiteral("AutoBackupIn"), false);
    run.AutoBackupOut = ini.readBool(cfg, QStringLiteral("AutoBackupOut"), false);
    // Stored as a letter: "F" when the key is true, "C" otherwise.
    config.RicheditAlt =
        ini.readBool(cfg, QStringLiteral("RicheditAlt"), false) ? QStringLiteral("F") : QStringLiteral("C");

    const QString sombra = QStringLiteral("Sombra");
    config.SombraActivo = ini.readBool(sombra, QStringLiteral("Activo"), false);
    // Every value read here replaces the member's default even when the key is missing:
    // SombraAlpha then becomes 96, not the 128 that TpvConfig starts with.
    config.SombraAlpha = ini.readInteger(sombra, QStringLiteral("Alpha"), 96);

    const QString tablet = QStringLiteral("Tablet");
    config.TabletExe = ini.readString(tablet, QStringLiteral("Exe"));
    config.TabletDirTmp = ini.readString(tablet, QStringLiteral("DirTmp"));
    config.TabletCopiar = ini.readBool(tablet, QStringLiteral("Copiar"), false);
    config.TableDirCopiar = ini.readString(tablet, QStringLiteral("DirCopiar"));
    config.TabletAddDoc = ini.readBool(tablet, QStringLiteral("AddDoc"), false);
    config.TabletEliminar = ini.readBool(tablet, QStringLiteral("Eliminar"), false);
    config.TabletClipboard = ini.readInteger(tablet, QStringLiteral("Clipboard"), 1);
    config.TabletNoInfo = ini.readBool(tablet, QStringLiteral("NoInfo"), false);

    // The practice's registered name comes with the installation's initialisation file.
    config.setRnom(ini.readString(QStringLiteral("Registro"), QStringLiteral("Nombre")));
    return {};
}

} // namespace pv

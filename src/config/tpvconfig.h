#pragma once

#include <QString>

namespace pv {

// Branding of the distributor that supplied the installation.
struct TDistribuidor {
    int Codigo = 1;
    QString UrlCorta;    // shown in the status bar
    QString UrlLarga;    // opened from the status bar
    QString UrlContacto; // contact page
    QString InstallDir;
    QString NomComercial; // the application title
    QString Banner;       // the main window's banner
};

// The one configuration object of the run: the workstation's initialisation-file values and the
// practice settings loaded from the main database. Field names are the system's own.
class TpvConfig {
public:
    // `programFolder` is the folder of the executable; it gets a trailing delimiter.
    explicit TpvConfig(const QString& programFolder);
    ~TpvConfig();
    TpvConfig(const TpvConfig&) = delete;
    TpvConfig& operator=(const TpvConfig&) = delete;

    // The run's configuration (the one created last).
    static TpvConfig& instance();

    const QString& Rnom() const { return rnom_; }
    void setRnom(const QString& name) { rnom_ = name; }

    TDistribuidor Distribuidor;
    QString PathExe;
    QString NomGdb = QStringLiteral("pulvana.db");
    QString NomGdb2 = QStringLiteral("pulvanadoc.db");
    QString NomIni = QStringLiteral("pulvana.ini");
    QString SmsUsu;
    QString SmsPwd;
    int SmsProveedor = 0;
    QString Pwdzip;
    QString PathZip;
    int SeguridadVisitasBorrar = 0;
    int SeguridadVisitasModificar = 0;
    int SeguridadParrafoModificar = 0;
    int SeguridadObsModificar = 0;
    int SeguridadDocBorrar = 0;
    bool LopdAvisar = true;
    bool SombraActivo = false;
    int SombraAlpha = 128;
    QString WagendaUrl;
    bool AgendaPermisoUsuarios = true;
    bool AgendaPermisoHorarios = true;
    QString TabletExe;
    QString TabletDirTmp;
    bool TabletCopiar = false;
    QString TableDirCopiar;
    bool TabletAddDoc = false;
    bool TabletEliminar = false;
    int TabletClipboard = 1;
    bool TabletNoInfo = false;
    bool SoloAdmModHist = false;
    bool ClicConfigEscritorio = false;
    QString RicheditAlt = QStringLiteral("C");
    QString EmailOrigen;
    QString EmailSmtp;
    int EmailPuerto = 0;
    QString EmailUsuario;
    QString EmailPwd;
    bool EmailSSL = false;
    bool EmailTLS = false;
    int EmailPauseSec = 0;
    int EmailPauseEmail = 0;

    // The initialisation file's full path.
    QString iniPath() const { return PathExe + NomIni; }

    // The path of a special folder of the user (QStandardPaths location); empty when unknown.
    static QString GetSpecialFolderPath(int location);

private:
    QString rnom_;
};

// The banner text for a commercial name: two blanks, then every character followed by a blank
// separator ("  P u l v a n a   2 0 1 6").
QString bannerOf(const QString& commercialName);

} // namespace pv

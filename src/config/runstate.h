#pragma once

#include <QFont>
#include <QString>

namespace pv {

// The report fonts every run starts with: Arial 10, the title bold and underlined.
QFont defaultParagraphFont();
QFont defaultTitleFont();

// The values that live for the whole run and that many screens read: who is signed in, where the
// databases and templates are, the workstation's print choices and the practice's report fonts.
// Their names are the system's own.
struct RunState {
    int CurrentUserId = -1; // -1: the built-in administrator
    QString CurrentUserName;
    QString CurrentUserColegiado;
    bool CurrentUserIsDoctor = false;
    bool CurrentUserSinAgenda = false;
    bool MayUseCodedDiagnoses = true;

    QString PathDb;
    QString PathDbDoc;
    QString PathDbLog;
    QString PathFr3; // always ends with a path delimiter
    bool PathDbInIni = false;
    // The backups: their folder ("Config"/"PathGbk"; empty: the program folder) and whether one is
    // offered after signing in and when the program closes.
    QString PathGbk;
    bool AutoBackupIn = false;
    bool AutoBackupOut = false;

    int CopiasInforme = 1;
    int CopiasEtiVis = 1;
    int CopiasEtiPac = 1;
    int ImpEtiVis = -1;
    int ImpEtiPac = -1;
    int DobleClic = 0;
    int MemoColor = 16777215; // a Windows colour value

    QFont ParagraphFont = defaultParagraphFont();
    QFont TitleFont = defaultTitleFont();

    // The condition patient pick-lists add to their query; built from constants only.
    QString ActivePatientFilter = QStringLiteral("1=1");
    bool RestartRequired = false;
    // Started with the argument "local": the news tab reads the local test server.
    bool NewsFromLocalServer = false;

    bool isAdministrator() const { return CurrentUserId == -1; }
};

// The run's state. Tests may reset it with resetRunState().
RunState& runState();
void resetRunState();

// The multi-line message joins of the system (CR LF) as shown on screen.
QString lineBreak();
QString blankLine();
// The close of every message that ends the run: it cannot go on, ask the system's administrator.
QString cannotGoOn();

} // namespace pv

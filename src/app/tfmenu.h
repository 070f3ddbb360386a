#pragma once

#include "app/wagendasync.h"

#include <QMainWindow>
#include <QPointer>
#include <QSet>
#include <functional>
#include <map>

class QLabel;
class QMenu;
class QTabWidget;

namespace pv {

class TpvConfig;
class TfSombra;
class TFsplash;

// The main window: the main menu, the banner, the status bar, the desktop, notes and news tabs,
// the web-agenda synchronisation and the orderly shutdown. Every screen of the program is
// opened from here.
class TfMenu : public QMainWindow {
    Q_OBJECT
public:
    explicit TfMenu(TpvConfig& config, QWidget* parent = nullptr);
    ~TfMenu() override;

    // The command that a menu item runs; items without one are disabled.
    void setScreen(const QString& component, std::function<void()> open);
    // The sign-in run at the first show; returning false ends the run.
    void setSignIn(std::function<bool()> signIn) { signIn_ = std::move(signIn); }
    // Where the menu entries denied to a user come from (MENUSU by default).
    void setDeniedKeys(std::function<QSet<QString>(int)> source) { deniedKeys_ = std::move(source); }
    // The backup window in automatic mode: offered after signing in ("AutoBackupIn", when the
    // user may make backups) and as the program closes ("AutoBackupOut").
    void setAutomaticBackup(std::function<void()> backup) { automaticBackup_ = std::move(backup); }

    // Runs a command as the menu, a shortcut or a desktop cell asks for it: nothing when the
    // user's rights hide it; the administrator's commands tell anyone else they are his.
    void runCommand(const QString& component);
    // Hides and disables the entries denied to the signed-in user, with everything under them.
    void applyMenuRights(const QSet<QString>& denied);
    // Ends the run cleanly when the sign-in step is reached (start-up measurements).
    void setStopAtSignIn(bool stop) { stopAtSignIn_ = stop; }
    // The splash, taken down when the sign-in shows.
    void setSplash(std::unique_ptr<TFsplash> splash);

    // The menu entry of a component name (an item or a menu's own entry); nullptr when unknown.
    QAction* menuAction(const QString& component) const;

    // Starts a web-agenda synchronisation, or asks for one more when one is running.
    void SyncWagenda() { sync_.SyncWagenda(); }
    WagendaSync& sync() { return sync_; }

    QTabWidget* tabs() const { return tabs_; }
    QLabel* statusPanel(int index) const;
    TfSombra* overlay() const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildMenu();
    void buildBody();
    void buildStatusBar();
    void firstShow();
    void layoutStatusPanels();
    bool mayRun(const QString& component) const;

    TpvConfig& config_;
    WagendaSync sync_;
    std::map<QString, QAction*> actions_;
    std::map<QString, std::function<void()>> screens_;
    std::function<bool()> signIn_;
    std::function<QSet<QString>(int)> deniedKeys_;
    std::function<void()> automaticBackup_;
    QSet<QString> denied_;
    std::unique_ptr<TFsplash> splash_;
    QTabWidget* tabs_ = nullptr;
    QLabel* banner_ = nullptr;
    QLabel* panels_[4] = {};
    QPointer<TfSombra> overlay_;
    bool shownOnce_ = false;
    bool stopAtSignIn_ = false;
};

// The patient filter for the signed-in user: no restriction for the administrator; for everyone
// else deactivated patients and patients whose data were cancelled are left out.
QString activePatientFilterFor(bool administrator);

} // namespace pv

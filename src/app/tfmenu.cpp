/*
 * Builds the main window and routes every menu command. The constructor builds the menus from the
 * static definitions with every item disabled, and setScreen enables an item by giving it a
 * command. Triggers go through runCommand, which needs a registered command and the user's rights,
 * and tells non-administrators that administrator commands are not theirs. The first show drops
 * the splash and runs the sign-in. It then sets the title, status panels, patient filter and menu
 * rights for that user and may offer a backup. A dimming overlay follows modal blocking, and
 * closing is refused while a web-agenda sync runs.
 */
#include "app/tfmenu.h"

#include "app/tfsombra.h"
#include "app/tfsplash.h"
#include "common/menudefinition.h"
#include "common/tpvformutils.h"
#include "config/runstate.h"
#include "config/tpvconfig.h"
#include "db/datamod.h"
#include "db/formatting.h"
#include "log/logactions.h"
#include "log/tpvlog.h"
#include "platform/fb/error.h"
#include "platform/runtime/programend.h"
#include "platform/runtime/uiservice.h"
#include "users/menurights.h"
#include "users/tflogin.h"
#include "users/usersdata.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>

namespace pv {

namespace {

// The banner down the left edge of the window; a click on it brings the desktop back.
class BannerLabel : public QLabel {
public:
    BannerLabel(const QString& text, QTabWidget* tabs, QWidget* parent) : QLabel(parent), tabs_(tabs) {
        setObjectName(QStringLiteral("LbBanner"));
        setText(text);
        // The text is drawn rotated into this 34-pixel strip, so it reads from bottom to top.
        setFixedWidth(34);
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(0x1F, 0x4E, 0x79));
        p.setPen(Qt::white);
        p.setFont(QFont(QStringLiteral("Arial"), 12, QFont::Bold));
        // Moving the origin to the bottom-left corner and rotating by -90° makes x run upwards.
        // The text rectangle therefore swaps height and width, e.g. a 34×700 label draws into
        // 700×34.
        p.translate(0, height());
        p.rotate(-90);
        p.drawText(QRect(0, 0, height(), width()), Qt::AlignLeft | Qt::AlignVCenter, text());
    }
    void enterEvent(QEnterEvent*) override {
        // The pointing hand shows only when a tab other than the desktop (index 0) is current,
        // since only then does a click change anything.
        setCursor(tabs_->currentIndex() != 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    void mousePressEvent(QMouseEvent*) override { tabs_->setCurrentIndex(0); }

private:
    QTabWidget* tabs_;
};

QString noticeOfRunningSync() {
    return QStringLiteral("El programa está sincronizando la agenda web.") + blankLine() +
           QStringLiteral("Espere a que finalice.");
}

} // namespace

QString activePatientFilterFor(bool administrator) {
    // An always-true condition, so callers can use the result the same way for both kinds of user.
    if (administrator)
        return QStringLiteral("1=1");
    return QStringLiteral("(desactivado is null or desactivado<>'S') and (lopdno is null or lopdno<>'S')");
}

TfMenu::TfMenu(TpvConfig& config, QWidget* parent) : QMainWindow(parent), config_(config) {
    setObjectName(QStringLiteral("TfMenu"));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    signIn_ = [this] { return TfLogin::run(this); };
    // With no data module, the empty set denies nothing. Both defaults can be replaced through
    // setSignIn and setDeniedKeys before the first show.
    deniedKeys_ = [](int user) {
        return Tdm::exists() ? deniedMenuKeys(Tdm::instance(), user) : QSet<QString>();
    };
    buildMenu();
    buildBody();
    buildStatusBar();
    // Allowed by default; applyMenuRights turns it off when the user is denied the coded-diagnoses
    // entry.
    runState().MayUseCodedDiagnoses = true;
    tabs_->setCurrentIndex(0);
    // The exit item is the only command registered here; every other item stays disabled until a
    // setScreen call.
    setScreen(QStringLiteral("miSalir"), [this] { close(); });

    connect(&sync_, &WagendaSync::progressText, this,
            [this](const QString& text) { panels_[1]->setText(text); });

    resize(1024, 700);
    TpvFormUtils().LoadFormPosition(this, 1);
    // Maximised only when the primary screen is 1001 to 1399 pixels wide. For example, 1366
    // maximises, while 1000 or 1920 keep the saved or default size.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const int width = screen->size().width();
        if (width > 1000 && width < 1400)
            setWindowState(windowState() | Qt::WindowMaximized);
    }
    QApplication::restoreOverrideCursor();
}

TfMenu::~TfMenu() {
    // Lets a running sync worker finish before sync_ and the panels it writes to are destroyed.
    sync_.waitForWorker();
}

void TfMenu::buildMenu() {
    std::map<QString, QMenu*> menus;
    for (const MenuDefinition& m : topLevelMenus()) {
        QMenu* menu = menuBar()->addMenu(QString::fromUtf8(m.caption));
        menu->setObjectName(QString::fromLatin1(m.component));
        menus[menu->objectName()] = menu;
        // Each menu's own entry is stored too, so rights can hide a whole menu by its component
        // name.
        actions_[menu->objectName()] = menu->menuAction();
    }
    std::map<QString, QString> submenuCaptions;
    for (const MenuDefinition& m : subMenus())
        submenuCaptions[QString::fromLatin1(m.component)] = QString::fromUtf8(m.caption);

    for (const MenuItemDefinition& item : menuItems()) {
        // at() throws std::out_of_range when an item names a menu that is not among the top-level
        // definitions.
        QMenu* parent = menus.at(QString::fromLatin1(item.menu));
        if (item.submenu) {
            const QString name = QString::fromLatin1(item.submenu);
            auto found = menus.find(name);
            if (found == menus.end()) {
                // A submenu is created by the first item that names it and reused by later ones.
                // Its caption must be in subMenus, or at() throws.
                QMenu* sub = parent->addMenu(submenuCaptions.at(name));
                sub->setObjectName(name);
                actions_[name] = sub->menuAction();
                found = menus.emplace(name, sub).first;
            }
            parent = found->second;
        }
        if (item.separatorBefore)
            parent->addSeparator();
        QAction* action = parent->addAction(QString::fromUtf8(item.caption));
        action->setObjectName(QString::fromLatin1(item.component));
        // Stays disabled until setScreen gives it a command.
        action->setEnabled(false);
        const QString component = action->objectName();
        // The component is captured by value, so each action runs its own name.
        connect(action, &QAction::triggered, this, [this, component] { runCommand(component); });
        actions_[component] = action;
    }
}

void TfMenu::buildBody() {
    auto* body = new QWidget(this);
    auto* layout = new QHBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    tabs_ = new QTabWidget(body);
    tabs_->setObjectName(QStringLiteral("PcMenu"));
    // Tab 0, the desktop, is the one the banner click returns to.
    const char* tabNames[][2] = {
        {"TsEscritorio", "Escritorio"}, {"TsNotas", "Notas"}, {"TsNovedades", "Novedades"}};
    for (const auto& tab : tabNames) {
        auto* page = new QWidget(tabs_);
        page->setObjectName(QString::fromLatin1(tab[0]));
        tabs_->addTab(page, QString::fromUtf8(tab[1]));
    }
    banner_ = new BannerLabel(config_.Distribuidor.Banner, tabs_, body);
    layout->addWidget(banner_);
    layout->addWidget(tabs_, 1);
    setCentralWidget(body);
}

void TfMenu::buildStatusBar() {
    // Panel 0 shows the practice name and fills the rest of the bar, 1 the sync text, 2 the
    // version and 3 the distributor link.
    for (int i = 0; i < 4; ++i) {
        panels_[i] = new QLabel(statusBar());
        panels_[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        statusBar()->addWidget(panels_[i]);
    }
    panels_[1]->setStyleSheet(QStringLiteral("QLabel { color: red; font-weight: bold; }"));
    panels_[1]->setFixedWidth(250);
    panels_[2]->setFixedWidth(90);
    panels_[3]->setTextFormat(Qt::RichText);
    panels_[3]->setCursor(Qt::PointingHandCursor);
    connect(panels_[3], &QLabel::linkActivated, this,
            [this](const QString&) { QDesktopServices::openUrl(QUrl(config_.Distribuidor.UrlLarga)); });
}

TfSombra* TfMenu::overlay() const {
    return overlay_;
}

QLabel* TfMenu::statusPanel(int index) const {
    // Out-of-range indexes give nullptr instead of reading past the array.
    return index >= 0 && index < 4 ? panels_[index] : nullptr;
}

void TfMenu::layoutStatusPanels() {
    const int linkWidth = panels_[3]->fontMetrics().horizontalAdvance(config_.Distribuidor.UrlCorta);
    panels_[3]->setFixedWidth(linkWidth + 8);
    // Panel 0 gets what is left of the bar after panels 1 and 2, the link text and 40 pixels. For
    // example, a 1000-pixel bar with a 100-pixel link gives 1000-250-90-100-40 = 520, and the
    // width never goes below 0.
    const int width = statusBar()->width() - panels_[1]->width() - panels_[2]->width() - linkWidth - 40;
    panels_[0]->setFixedWidth(std::max(0, width));
}

void TfMenu::setScreen(const QString& component, std::function<void()> open) {
    // Registering again replaces the earlier command. An unknown component still stores the
    // command but enables no entry.
    screens_[component] = std::move(open);
    if (QAction* action = menuAction(component))
        action->setEnabled(true);
}

void TfMenu::runCommand(const QString& component) {
    const auto screen = screens_.find(component);
    // Unregistered commands and commands denied by rights do nothing and show nothing.
    if (screen == screens_.end() || !mayRun(component))
        return;
    if (isAdministratorCommand(component) && !runState().isAdministrator()) {
        ui().info(onlyTheAdministrator(QStringLiteral("usar esta opción.")));
        return;
    }
    screen->second();
}

bool TfMenu::mayRun(const QString& component) const {
    const MenuTree& tree = MenuTree::rights();
    const int node = tree.indexOf(component);
    if (node < 0)
        return true; // the administrator's commands are checked on their own
    // A command is refused when its own key or any ancestor's key is denied, e.g. an item under a
    // denied submenu, even if its own key is allowed.
    std::vector<int> path = tree.ancestors(node);
    path.push_back(node);
    for (int n : path)
        if (denied_.contains(menuRightsKey(tree.node(n).key)))
            return false;
    return true;
}

void TfMenu::applyMenuRights(const QSet<QString>& denied) {
    // Stored for mayRun, so commands that come from outside the menu are refused too.
    denied_ = denied;
    for (const auto& [component, action] : actions_) {
        if (!denied.contains(menuRightsKey(component)))
            continue;
        action->setVisible(false);
        action->setEnabled(false);
        // Shortcuts must not reach what hangs under a hidden menu either.
        if (QMenu* menu = action->menu())
            for (QAction* inner : menu->findChildren<QAction*>())
                inner->setEnabled(false);
    }
    // The coded-diagnoses flag follows the denied set each time rights are applied.
    runState().MayUseCodedDiagnoses = !denied.contains(QStringLiteral("miDiagnsticoscodificados"));
}

void TfMenu::setSplash(std::unique_ptr<TFsplash> splash) {
    splash_ = std::move(splash);
}

QAction* TfMenu::menuAction(const QString& component) const {
    const auto found = actions_.find(component);
    return found == actions_.end() ? nullptr : found->second;
}

void TfMenu::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (shownOnce_)
        return;
    // firstShow runs only on the first show; later show events only get the base handling.
    shownOnce_ = true;
    firstShow();
}

void TfMenu::firstShow() {
    // Ends with code 0 before the splash is dropped or the sign-in runs.
    if (stopAtSignIn_)
        endProgram(0);
    splash_.reset();
    // A refused or cancelled sign-in ends the run with code 0.
    if (!signIn_())
        endProgram(0);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QFile::remove(config_.PathExe + QStringLiteral("splash.jpg"));

    RunState& run = runState();
    setWindowTitle(run.CurrentUserName);
    QGuiApplication::setApplicationDisplayName(config_.Distribuidor.NomComercial);
    // Chosen after sign-in, from whether the user who signed in is the administrator.
    run.ActivePatientFilter = activePatientFilterFor(run.isAdministrator());

    panels_[0]->setText(config_.Rnom());
    panels_[2]->setText(QStringLiteral("Ver. ") + ProgramVersion());
    // Both URL strings are HTML-escaped, so characters such as & or < show as text inside the
    // link.
    panels_[3]->setText(
        QStringLiteral("<a href=\"%1\" style=\"color:#0066cc; text-decoration:underline\">%2</a>")
            .arg(config_.Distribuidor.UrlLarga.toHtmlEscaped(),
                 config_.Distribuidor.UrlCorta.toHtmlEscaped()));
    layoutStatusPanels();

    if (run.isAdministrator()) {
        // The administrator loses the change-password entry. Anyone else loses the administrator
        // menu and gets the rights from deniedKeys_.
        menuAction(QStringLiteral("miCambiarmicontrasea"))->setVisible(false);
    } else {
        menuAction(QStringLiteral("miAdministrador"))->setVisible(false);
        applyMenuRights(deniedKeys_(run.CurrentUserId));
    }
    QApplication::restoreOverrideCursor();
    const QAction* backup = menuAction(QStringLiteral("miCopiadeseguridad"));
    // Offered only when the run state asks for it, a backup callback is set, and the backup entry
    // exists and is still visible, so a user denied backups is not offered one.
    if (run.AutoBackupIn && automaticBackup_ && backup && backup->isVisible())
        // Once the main window has painted itself, so the backup does not open over nothing.
        QTimer::singleShot(0, this, [this] { automaticBackup_(); });
}

void TfMenu::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // Recomputed on every resize, because panel 0 takes whatever width the others leave.
    layoutStatusPanels();
}

bool TfMenu::event(QEvent* event) {
    // Created only when a modal window blocks this one, shading is on, and no overlay exists yet.
    // Because overlay_ is a QPointer, it becomes null after the delete, so the next block makes a
    // new one.
    if (event->type() == QEvent::WindowBlocked && config_.SombraActivo && !overlay_)
        overlay_ = TfSombra::Execute(this, config_.SombraAlpha);
    else if (event->type() == QEvent::WindowUnblocked && overlay_)
        delete overlay_.data();
    return QMainWindow::event(event);
}

void TfMenu::closeEvent(QCloseEvent* event) {
    // Closing is refused while a sync runs, and the user is told to wait.
    if (sync_.swSyncing()) {
        ui().info(noticeOfRunningSync(), QStringLiteral("Agenda web"));
        event->ignore();
        return;
    }
    try {
        if (TpvLog::exists())
            TpvLog::instance().post(runState().CurrentUserId, LogLogout);
    } catch (const fb::Error&) {
        // A server that is gone does not keep the program from closing, nor repeats its error.
    }
    // The window position is saved before the closing backup is offered.
    TpvFormUtils().SaveFormPosition(this, 1);
    if (runState().AutoBackupOut && automaticBackup_)
        automaticBackup_();
    event->accept();
}

} // namespace pv

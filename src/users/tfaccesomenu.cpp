/*
 * A dialog that edits, one main-menu entry at a time, which sign-in users may use that entry. The
 * tree chooses the entry, and CommandMenuRights holds the ticks of the users list. Each edit goes
 * to rights_ first; showTicks then repaints the list from it and enables Guardar while unsaved
 * changes exist. showing_ is raised while the code itself moves the tree or sets ticks, so the
 * signals this causes are ignored.
 */
#include "users/tfaccesomenu.h"

#include "common/dialogparts.h"
#include "common/tpvformutils.h"
#include "db/datamod.h"
#include "platform/runtime/uiservice.h"
#include "users/tfaccesos.h"
#include "users/usersdata.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace pv {

TfAccesomenu::TfAccesomenu(Tdm& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
    setObjectName(QStringLiteral("TfAccesomenu"));
    setWindowTitle(QStringLiteral("Acceso a menú"));

    std::vector<int> ids;
    users_ = new QListWidget(this);
    users_->setObjectName(QStringLiteral("LbUsuarios"));
    // List row u and ids[u] name the same user, and rights_ gets the ids in this order, so
    // rights_->ticked(u) lines up with row u.
    for (const auto& [id, name] : signInUsers(dm.reading())) {
        ids.push_back(id);
        auto* item = new QListWidgetItem(name, users_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    }
    rights_ = std::make_unique<CommandMenuRights>(MenuTree::rights(), ids, CommandMenuRights::loadRows(dm));

    tree_ = menuRightsTree(this, MenuTree::rights(), false, items_);
    frame_ = new QGroupBox(this);
    frame_->setObjectName(QStringLiteral("GbUsuarios"));
    auto* frameLayout = new QVBoxLayout(frame_);
    frameLayout->addWidget(users_);

    save_ = namedButton(this, "BbGuardar", QStringLiteral("Guardar cambios"));
    auto* quit = namedButton(this, "BbSalir", QStringLiteral("Salir"));
    connect(save_, &QPushButton::clicked, this, &TfAccesomenu::GuardarCambios);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);

    connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        if (!showing_ && current)
            selectEntry(MenuTree::rights().node(current->data(0, Qt::UserRole).toInt()).key);
    });
    connect(users_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (!showing_)
            setUserTicked(users_->row(item), item->checkState() == Qt::Checked);
    });
    users_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(users_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        showMarkingMenu(
            users_, at, [this] { markAll(); }, [this] { unmarkAll(); }, [this] { invert(); });
    });

    auto* body = new QHBoxLayout;
    body->addWidget(tree_, 1);
    body->addWidget(frame_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addLayout(buttonRow({save_, quit}));
    resize(760, 560);
    rememberWindowState(this, 1);

    // An empty menu tree leaves no entry chosen and the list unticked.
    if (MenuTree::rights().size() > 0)
        showNode(0);
}

void TfAccesomenu::showNode(int node) {
    rights_->selectNode(node);
    showing_ = true;
    // Without showing_, this setCurrentItem would fire currentItemChanged and call selectEntry
    // again.
    tree_->setCurrentItem(items_[static_cast<std::size_t>(node)]);
    showing_ = false;
    frame_->setTitle(MenuTree::rights().path(node));
    showTicks();
}

void TfAccesomenu::showTicks() {
    showing_ = true;
    for (int u = 0; u < users_->count(); ++u)
        users_->item(u)->setCheckState(rights_->ticked(u) ? Qt::Checked : Qt::Unchecked);
    showing_ = false;
    save_->setEnabled(rights_->changed());
}

void TfAccesomenu::askToSave() {
    if (rights_->changed() && ui().confirm(QStringLiteral("¿ Desea guardar los cambios ?"),
                                           QStringLiteral("Tiene cambios sin guardar")))
        GuardarCambios();
}

void TfAccesomenu::selectEntry(const QString& key) {
    const int node = MenuTree::rights().indexOf(key);
    // A key that is not in the tree, or the entry already shown, does nothing, so no save question
    // is asked.
    if (node < 0 || node == rights_->currentNode())
        return;
    // The question comes before showNode calls selectNode, so unsaved ticks are offered for saving
    // on the entry they were made on.
    askToSave();
    showNode(node);
}

void TfAccesomenu::setUserTicked(int user, bool on) {
    rights_->setTicked(user, on);
    showTicks();
}

void TfAccesomenu::markAll() {
    rights_->markAll();
    showTicks();
}

void TfAccesomenu::unmarkAll() {
    rights_->unmarkAll();
    showTicks();
}

void TfAccesomenu::invert() {
    rights_->invert();
    showTicks();
}

void TfAccesomenu::GuardarCambios() {
    rights_->save(dm_);
    // Repainting after the save refreshes the Guardar button, which rights_->changed() now
    // decides.
    showTicks();
}

void TfAccesomenu::done(int result) {
    // Every way of closing passes through done, so unsaved ticks are offered for saving before the
    // dialog goes; the result code is passed on unchanged.
    askToSave();
    QDialog::done(result);
}

} // namespace pv

/*
 * Builds the main menu as a tree of items, one per MenuTree node, and uses it in a dialog that
 * sets which entries one user may open. UserMenuRights starts from the user's denied keys and
 * keeps one tick per node. Each change from a click, toggle or the marking menu goes to it first.
 * showTicks then copies every tick back to the items, with showing_ raised so that the itemChanged
 * signals this fires are ignored. Guardar saves the rights for the user and closes the dialog as
 * accepted.
 */
#include "users/tfaccesos.h"

#include "common/dialogparts.h"
#include "platform/runtime/uiservice.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace pv {

QTreeWidget* menuRightsTree(QWidget* parent, const MenuTree& tree, bool checkable,
                            std::vector<QTreeWidgetItem*>& items) {
    auto* widget = new QTreeWidget(parent);
    widget->setObjectName(QStringLiteral("TreeMenu"));
    widget->setHeaderHidden(true);
    // items[i] becomes the item of node i; a child is hung under items[node.parent], so a parent
    // must have a lower index than its children.
    items.assign(static_cast<std::size_t>(tree.size()), nullptr);
    for (int i = 0; i < tree.size(); ++i) {
        const MenuNode& node = tree.node(i);
        auto* item = node.parent < 0 ? new QTreeWidgetItem(widget)
                                     : new QTreeWidgetItem(items[static_cast<std::size_t>(node.parent)]);
        item->setText(0, node.caption);
        // The node index kept in UserRole is how the handlers map an item back to its MenuTree
        // node.
        item->setData(0, Qt::UserRole, i);
        if (checkable)
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        items[static_cast<std::size_t>(i)] = item;
    }
    widget->expandAll();
    return widget;
}

TfAccesos::TfAccesos(Tdm& dm, int vIdUsu, const QString& userName, QWidget* parent)
    : QDialog(parent), dm_(dm), user_(vIdUsu),
      rights_(std::make_unique<UserMenuRights>(MenuTree::rights(), deniedMenuKeys(dm, vIdUsu))) {
    setObjectName(QStringLiteral("TfAccesos"));
    setWindowTitle(userName);

    auto* heading =
        new QLabel(QStringLiteral("Puede impedir el acceso a determinadas opciones del menú. Para ello, "
                                  "desmarque la casilla correspondiente"),
                   this);
    heading->setWordWrap(true);
    tree_ = menuRightsTree(this, MenuTree::rights(), true, items_);
    showTicks();
    connect(tree_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) {
        if (showing_)
            return;
        // The whole tree is repainted from rights_ instead of trusting the clicked box, so the
        // view shows whatever rights_ holds after the change.
        rights_->setTicked(item->data(0, Qt::UserRole).toInt(), item->checkState(0) == Qt::Checked);
        showTicks();
    });
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        showMarkingMenu(
            tree_, at, [this] { markAll(); }, [this] { unmarkAll(); }, [this] { invert(); });
    });

    auto* save = namedButton(this, "BbGuardar", QStringLiteral("Guardar Configuración"));
    auto* quit = namedButton(this, "BbSalir", QStringLiteral("Salir"));
    connect(save, &QPushButton::clicked, this, &TfAccesos::Guardar);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(tree_);
    layout->addLayout(buttonRow({save, quit}));
    resize(420, 600);
}

void TfAccesos::showTicks() {
    showing_ = true;
    for (std::size_t i = 0; i < items_.size(); ++i)
        items_[i]->setCheckState(0, rights_->ticked(static_cast<int>(i)) ? Qt::Checked : Qt::Unchecked);
    showing_ = false;
}

QTreeWidgetItem* TfAccesos::item(const QString& key) const {
    const int index = MenuTree::rights().indexOf(key);
    return index < 0 ? nullptr : items_[static_cast<std::size_t>(index)];
}

void TfAccesos::toggle(const QString& key) {
    QTreeWidgetItem* i = item(key);
    // The key must be one in the menu. Changing the check state fires itemChanged, so rights_ is
    // updated by the same handler as a click.
    i->setCheckState(0, i->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

void TfAccesos::markAll() {
    rights_->markAll();
    showTicks();
}

void TfAccesos::unmarkAll() {
    rights_->unmarkAll();
    showTicks();
}

void TfAccesos::invert() {
    rights_->invert();
    showTicks();
}

void TfAccesos::Guardar() {
    const auto buttons = findChildren<QPushButton*>();
    for (QPushButton* b : buttons)
        b->setEnabled(false);
    {
        // The guard enables the buttons again when the block ends, also when save throws, so a
        // failed save leaves the dialog usable.
        const auto enableAgain = qScopeGuard([&buttons] {
            for (QPushButton* b : buttons)
                b->setEnabled(true);
        });
        rights_->save(dm_, user_);
    }
    // This is reached only when save returns normally; the dialog then closes as accepted.
    ui().info(QStringLiteral("Los cambios se aplicarán la próxima vez que el usuario inicie sesión."));
    accept();
}

} // namespace pv

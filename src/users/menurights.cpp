/*
 * Builds the tree of menu entries whose access can be withheld, and edits MENUSU rows, where a row
 * (user, key) means that user is denied that entry. MenuTree is built once from the static menu
 * definitions and shared through rights(); both editors keep a reference to it and address nodes
 * by index. UserMenuRights edits one user across every entry, while CommandMenuRights edits one
 * entry across a list of users and needs selectNode before its marks can be read. Each save writes
 * only the differences from the rows it last knew, commits, then takes the new state as its
 * baseline, so a second save writes nothing.
 */
#include "users/menurights.h"

#include "common/menudefinition.h"
#include "db/datamod.h"
#include "platform/fb/query.h"

#include <map>

namespace pv {

namespace {

// The top-level menu with this component is left out, and so are its items, because they then find
// no menu in the lookup below.
const QString kAdministratorMenu = QStringLiteral("miAdministrador");

void insertRow(fb::Transaction& writer, int user, const QString& key) {
    // Another workstation may have denied the same entry since this one read the rights.
    fb::execute(
        writer,
        QStringLiteral("update or insert into menusu (idusu, opcion) values (?, ?) matching (idusu, opcion)"),
        {user, key});
}

void deleteRow(fb::Transaction& writer, int user, const QString& key) {
    fb::execute(writer, QStringLiteral("delete from menusu where idusu=? and opcion=?"), {user, key});
}

} // namespace

// Every read and write of MENUSU goes through this cut, so the tree's full keys compare with
// stored rows; keys of 30 characters or fewer come back unchanged.
QString menuRightsKey(const QString& component) {
    return component.left(30);
}

// Top-level menus are added first as roots, then items in menuItems() order, each submenu created
// the first time an item names it; so every parent has a lower index than its children.
MenuTree::MenuTree() {
    std::map<QString, int> menus;
    for (const MenuDefinition& m : topLevelMenus()) {
        const QString key = QString::fromLatin1(m.component);
        if (key != kAdministratorMenu)
            menus[key] = add(key, QString::fromUtf8(m.caption), -1);
    }
    // An item naming a submenu absent from subMenus() gets an empty caption, because operator[]
    // inserts a default value.
    std::map<QString, QString> submenuCaptions;
    for (const MenuDefinition& s : subMenus())
        submenuCaptions[QString::fromLatin1(s.component)] = QString::fromUtf8(s.caption);
    for (const MenuItemDefinition& item : menuItems()) {
        const auto menu = menus.find(QString::fromLatin1(item.menu));
        if (menu == menus.end())
            continue; // the administrator's commands
        int parent = menu->second;
        if (item.submenu) {
            const QString submenu = QString::fromLatin1(item.submenu);
            // The submenu node is shared by every later item that names it; indexOf scans all
            // nodes.
            int index = indexOf(submenu);
            if (index < 0)
                index = add(submenu, submenuCaptions[submenu], parent);
            parent = index;
        }
        // Only item captions lose their '&' marks; menu and submenu captions keep them.
        add(QString::fromLatin1(item.component), QString::fromUtf8(item.caption).remove(u'&'), parent);
    }
}

// Function-local static: built on the first call and kept until the program ends, so the
// references the editors hold stay valid.
const MenuTree& MenuTree::rights() {
    static const MenuTree tree;
    return tree;
}

int MenuTree::add(const QString& key, const QString& caption, int parent) {
    const int index = size();
    // push_back may reallocate nodes_, so the parent is reached by index afterwards rather than
    // through a reference taken before.
    nodes_.push_back({key, caption, parent, {}});
    if (parent < 0)
        roots_.push_back(index);
    else
        nodes_[static_cast<std::size_t>(parent)].children.push_back(index);
    return index;
}

int MenuTree::indexOf(const QString& key) const {
    for (int i = 0; i < size(); ++i)
        if (node(i).key == key)
            return i;
    return -1;
}

// Pre-order: each child is followed by all of its own descendants; empty for a leaf. Menu M with
// submenu S holding a and b, then item c, gives S, a, b, c.
std::vector<int> MenuTree::descendants(int index) const {
    std::vector<int> out;
    for (int child : node(index).children) {
        out.push_back(child);
        const std::vector<int> below = descendants(child);
        out.insert(out.end(), below.begin(), below.end());
    }
    return out;
}

// Follows parent links up to a root; empty for a root.
std::vector<int> MenuTree::ancestors(int index) const {
    std::vector<int> out;
    for (int p = node(index).parent; p >= 0; p = node(p).parent)
        out.push_back(p);
    return out;
}

QString MenuTree::path(int index) const {
    // Prepending each ancestor, nearest first, leaves the root's caption at the front.
    QStringList captions{node(index).caption};
    for (int p : ancestors(index))
        captions.prepend(node(p).caption);
    return captions.join(QStringLiteral(" : "));
}

QSet<QString> deniedMenuKeys(Tdm& dm, int user) {
    QSet<QString> keys;
    for (const auto& row :
         fb::queryRows(dm.reading(), QStringLiteral("select opcion from menusu where idusu=?"), {user}))
        keys.insert(fb::value::toString(row.at(0)).trimmed());
    return keys;
}

// A denied key matching no node stays in denied_ but is never written by save.
UserMenuRights::UserMenuRights(const MenuTree& tree, QSet<QString> denied)
    : tree_(tree), denied_(std::move(denied)), ticked_(static_cast<std::size_t>(tree.size())) {
    for (int i = 0; i < tree.size(); ++i)
        ticked_[static_cast<std::size_t>(i)] = !denied_.contains(menuRightsKey(tree.node(i).key));
}

// An out-of-range node throws from at() before anything changes. markAll, unmarkAll and invert set
// marks directly, without walking the tree.
void UserMenuRights::setTicked(int node, bool on) {
    ticked_.at(static_cast<std::size_t>(node)) = on;
    for (int other : on ? tree_.ancestors(node) : tree_.descendants(node))
        ticked_[static_cast<std::size_t>(other)] = on;
}

void UserMenuRights::markAll() {
    ticked_.assign(ticked_.size(), true);
}

void UserMenuRights::unmarkAll() {
    ticked_.assign(ticked_.size(), false);
}

void UserMenuRights::invert() {
    ticked_.flip();
}

// Ticked with a known row deletes it; unticked without one inserts it; any other case writes
// nothing. All writes go in one unit of work.
void UserMenuRights::save(Tdm& dm, int user) {
    fb::UnitOfWork unit(dm.mainDatabase());
    for (int i = 0; i < tree_.size(); ++i) {
        const QString key = menuRightsKey(tree_.node(i).key);
        const bool hasRow = denied_.contains(key);
        if (ticked(i) && hasRow)
            deleteRow(unit.main(), user, key);
        else if (!ticked(i) && !hasRow)
            insertRow(unit.main(), user, key);
    }
    unit.commit();
    // Rebuilt from the marks after the commit so it matches what was written; keys outside the
    // tree drop out.
    denied_.clear();
    for (int i = 0; i < tree_.size(); ++i)
        if (!ticked(i))
            denied_.insert(menuRightsKey(tree_.node(i).key));
}

CommandMenuRights::CommandMenuRights(const MenuTree& tree, std::vector<int> users, std::set<Row> rows)
    : tree_(tree), users_(std::move(users)), rows_(std::move(rows)) {}

std::set<CommandMenuRights::Row> CommandMenuRights::loadRows(Tdm& dm) {
    std::set<Row> rows;
    for (const auto& row :
         fb::queryRows(dm.reading(), QStringLiteral("select idusu, opcion from menusu order by idusu")))
        rows.insert(
            {static_cast<int>(fb::value::toInt64(row.at(0))), fb::value::toString(row.at(1)).trimmed()});
    return rows;
}

// The new entry's marks become the saved baseline, so changed() is false at once and unsaved marks
// of the previous entry are lost.
void CommandMenuRights::selectNode(int node) {
    node_ = node;
    const QString key = menuRightsKey(tree_.node(node).key);
    ticks_.assign(users_.size(), true);
    for (std::size_t u = 0; u < users_.size(); ++u)
        ticks_[u] = !rows_.contains({users_[u], key});
    saved_ = ticks_;
}

// user is a position in users_, not a user id.
void CommandMenuRights::setTicked(int user, bool on) {
    ticks_.at(static_cast<std::size_t>(user)) = on;
}

void CommandMenuRights::markAll() {
    ticks_.assign(ticks_.size(), true);
}

void CommandMenuRights::unmarkAll() {
    ticks_.assign(ticks_.size(), false);
}

void CommandMenuRights::invert() {
    ticks_.flip();
}

void CommandMenuRights::save(Tdm& dm) {
    if (node_ < 0)
        return;
    fb::UnitOfWork unit(dm.mainDatabase());
    // Working on a copy leaves rows_ unchanged if a statement throws before the commit.
    std::set<Row> rows = rows_;
    for (std::size_t u = 0; u < users_.size(); ++u) {
        if (ticks_[u] == saved_[u])
            continue;
        const int user = users_[u];
        std::vector<int> nodes{node_};
        // Denying item a under submenu S under menu M inserts only a's row; allowing a deletes the
        // rows of a, S and M, so the user can reach it.
        const std::vector<int> more = ticks_[u] ? tree_.ancestors(node_) : tree_.descendants(node_);
        nodes.insert(nodes.end(), more.begin(), more.end());
        for (int n : nodes) {
            const Row row{user, menuRightsKey(tree_.node(n).key)};
            if (ticks_[u] && rows.contains(row)) {
                deleteRow(unit.main(), user, row.second);
                rows.erase(row);
            } else if (!ticks_[u] && !rows.contains(row)) {
                insertRow(unit.main(), user, row.second);
                rows.insert(row);
            }
        }
    }
    unit.commit();
    rows_ = std::move(rows);
    saved_ = ticks_;
}

} // namespace pv

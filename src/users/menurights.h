#pragma once

#include <QSet>
#include <QString>
#include <set>
#include <utility>
#include <vector>

namespace pv {

class Tdm;

// One entry of the main menu as the access rights see it: its key (component name), its
// caption, and where it hangs.
struct MenuNode {
    QString key;
    QString caption;
    int parent = -1;
    std::vector<int> children;
};

// The main menu without separators and without the administrator menu: the 68 entries whose
// access can be denied to a user, at every depth (the menus themselves are entries too).
class MenuTree {
public:
    static const MenuTree& rights();

    int size() const { return static_cast<int>(nodes_.size()); }
    const MenuNode& node(int index) const { return nodes_.at(static_cast<std::size_t>(index)); }
    const std::vector<int>& roots() const { return roots_; }
    int indexOf(const QString& key) const; // -1 when unknown
    std::vector<int> descendants(int index) const;
    std::vector<int> ancestors(int index) const; // nearest first
    // The captions from the top, joined by " : " ("Facturación : Baremos : Copiar Baremos").
    QString path(int index) const;

private:
    MenuTree();
    int add(const QString& key, const QString& caption, int parent);

    std::vector<MenuNode> nodes_;
    std::vector<int> roots_;
};

// A MENUSU key: the component name cut to the column's 30 characters.
QString menuRightsKey(const QString& component);

// The keys denied to a user (MENUSU rows).
QSet<QString> deniedMenuKeys(Tdm& dm, int user);

// The per-user editor's marks: ticked means allowed. Unticking an entry unticks everything under
// it; ticking one ticks everything above it.
class UserMenuRights {
public:
    UserMenuRights(const MenuTree& tree, QSet<QString> denied);

    bool ticked(int node) const { return ticked_.at(static_cast<std::size_t>(node)); }
    void setTicked(int node, bool on);
    void markAll();
    void unmarkAll();
    void invert();

    // Deletes the rows of entries now ticked and inserts those of entries now unticked, in one
    // savepoint of the main transaction, then commits retaining.
    void save(Tdm& dm, int user);

private:
    const MenuTree& tree_;
    QSet<QString> denied_;
    std::vector<bool> ticked_;
};

// The per-command editor: for one entry of the menu at a time, which users may use it.
class CommandMenuRights {
public:
    using Row = std::pair<int, QString>; // (user, key)

    CommandMenuRights(const MenuTree& tree, std::vector<int> users, std::set<Row> rows);
    static std::set<Row> loadRows(Tdm& dm);

    void selectNode(int node);
    int currentNode() const { return node_; }
    // Ticked: the user may use the current entry.
    bool ticked(int user) const { return ticks_.at(static_cast<std::size_t>(user)); }
    void setTicked(int user, bool on);
    void markAll();
    void unmarkAll();
    void invert();
    bool changed() const { return ticks_ != saved_; }

    // For every user whose mark changed: allowed now → delete the user's rows for the entry and
    // every entry above it; denied now → insert the missing rows of the entry and everything
    // under it. One savepoint, then a commit retaining.
    void save(Tdm& dm);
    const std::set<Row>& rows() const { return rows_; }

private:
    const MenuTree& tree_;
    std::vector<int> users_;
    std::set<Row> rows_;
    int node_ = -1;
    std::vector<bool> ticks_;
    std::vector<bool> saved_;
};

} // namespace pv

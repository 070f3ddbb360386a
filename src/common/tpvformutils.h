#pragma once

#include <QString>

class QTableView;
class QWidget;

namespace pv {

// Window positions and grid column layouts of this workstation, kept in "forms.ini" of the
// program folder (one section per window, named after it). A layout stored for an older
// version of a window is not applied. Nothing here ever reports an error: a file that cannot be
// read or written leaves windows and grids as designed.
class TpvFormUtils {
public:
    // `file` is the full path of "forms.ini"; by default the one of the program folder.
    explicit TpvFormUtils(QString file = defaultFile());
    static QString defaultFile();

    QString Suffix;

    void LoadFormPosition(QWidget* form, int version);
    void SaveFormPosition(QWidget* form, int version);
    void LoadGridColumns(QWidget* form, QTableView* grid, int version);
    void SaveGridColumns(QWidget* form, QTableView* grid, int version);

private:
    QString section(const QWidget* form) const;
    QString prefix(const QTableView* grid) const;
    QString file_;
};

// Gives each column of a grid the width of its title and of the rows in view, up to `maxWidth`,
// so that names are not cut and empty flag columns take no more than their title.
void fitColumnsToContents(QTableView* grid, int maxWidth = 360);

// Keeps the widths and hidden columns of a grid when its list is read again (a search, a
// refresh): the view would otherwise give every column its default width at each reading.
void keepColumnsOnRefresh(QTableView* grid);

// Restores a window's position (and its grids' columns) when it first shows and saves them when
// it goes away, however it does, as every window of the program does. The grids open with
// columns fitted to their titles and contents, unless the user's own arrangement was saved, and
// keep them when their lists are read again.
void rememberWindowState(QWidget* window, int version, std::initializer_list<QTableView*> grids = {});

} // namespace pv

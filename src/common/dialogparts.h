#pragma once

#include <QColor>
#include <QIcon>

#include <QString>
#include <functional>
#include <initializer_list>

class QHBoxLayout;
class QLineEdit;
class QPoint;
class QPushButton;
class QTableView;
class QWidget;

namespace pv {

// A grid that only shows rows: one whole row chosen at a time, alternate shading, no row numbers,
// the last column taking the width left, nothing edited in place.
void browseRows(QTableView* grid);
// A push button known by its object name (tests and favourites find controls by name).
QPushButton* namedButton(QWidget* parent, const char* name, const QString& caption);
// For a window whose text boxes act on Enter themselves (a search, an entry added to a list): its
// buttons do not also take the Enter, as a dialog's buttons otherwise do.
void enterStaysInTheField(QWidget* window);

// The row of buttons at the foot of a window: `left` at the left, `right` pushed to the right.
QHBoxLayout* buttonRow(std::initializer_list<QWidget*> right, std::initializer_list<QWidget*> left = {});

// Puts what was typed into capitals, the cursor staying where it was; returns the edit's text.
QString upperCaseTyped(QLineEdit* edit, const QString& typed);
// An edit whose text is always in capitals as the user types.
void forceUpperCase(QLineEdit* edit);

// The "Email" caption that writes to the address in `address`: it opens the mail program with
// "mailto:" and the address, or says `noAddress` when there is none.
QPushButton*
emailLink(QWidget* parent, QLineEdit* address,
          const QString& noAddress = QStringLiteral("Debe introducir el correo electrónico del paciente."));

// A round 16-pixel badge with a letter on a colour: the kind of a row in a list (M practitioner,
// A office staff, G an agenda of no practitioner).
QIcon letterBadge(QChar letter, const QColor& colour);

// The context menu of lists with tick boxes: "Marcar todos", "Desmarcar todos" and
// "Invertir selección", shown at a point of `view`'s viewport.
void showMarkingMenu(QWidget* view, const QPoint& at, const std::function<void()>& markAll,
                     const std::function<void()>& unmarkAll, const std::function<void()>& invert);

} // namespace pv

/*
 * Free helpers that configure Qt widgets and build recurring window pieces; they keep no state.
 * The one link between them is that forceUpperCase hooks upperCaseTyped to an edit's textEdited
 * signal, and FieldBinder::bindText calls upperCaseTyped too.
 */
#include "common/dialogparts.h"

#include "platform/runtime/uiservice.h"

#include <QAbstractScrollArea>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTableView>
#include <QUrl>

namespace pv {

void browseRows(QTableView* grid) {
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setAlternatingRowColors(true);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
}

QPushButton* namedButton(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

void enterStaysInTheField(QWidget* window) {
    // findChildren searches all descendants, but only the buttons that exist at the call; buttons
    // added later still take Enter, so call this once the window is built.
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
}

QString upperCaseTyped(QLineEdit* edit, const QString& typed) {
    const QString upper = typed.toUpper();
    // setText moves the cursor to the end, so it is called only when the case changed, and the
    // cursor is put back: typing "b" between "A" and "C" gives "ABC" with the cursor still after
    // the B.
    if (upper != typed) {
        const int cursor = edit->cursorPosition();
        edit->setText(upper);
        edit->setCursorPosition(cursor);
    }
    return upper;
}

void forceUpperCase(QLineEdit* edit) {
    // textEdited is emitted for the user's changes only, not for setText, so the setText inside
    // upperCaseTyped does not fire this again.
    QObject::connect(edit, &QLineEdit::textEdited, edit,
                     [edit](const QString& typed) { upperCaseTyped(edit, typed); });
}

QHBoxLayout* buttonRow(std::initializer_list<QWidget*> right, std::initializer_list<QWidget*> left) {
    auto* row = new QHBoxLayout;
    for (QWidget* w : left)
        row->addWidget(w);
    // The stretch between the two groups takes the spare width: buttonRow({ok, cancel}, {help})
    // puts help at the left edge and ok and cancel together at the right.
    row->addStretch();
    for (QWidget* w : right)
        row->addWidget(w);
    return row;
}

void showMarkingMenu(QWidget* view, const QPoint& at, const std::function<void()>& markAll,
                     const std::function<void()>& unmarkAll, const std::function<void()>& invert) {
    QMenu menu(view);
    menu.addAction(QStringLiteral("Marcar todos"), markAll);
    menu.addAction(QStringLiteral("Desmarcar todos"), unmarkAll);
    menu.addAction(QStringLiteral("Invertir selección"), invert);
    // For scroll areas such as item views, `at` is taken in viewport coordinates, as their
    // context-menu positions are; other widgets map from themselves.
    const auto* scrolled = qobject_cast<QAbstractScrollArea*>(view);
    menu.exec((scrolled ? scrolled->viewport() : view)->mapToGlobal(at));
}

QIcon letterBadge(QChar letter, const QColor& colour) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(colour);
    p.setPen(Qt::NoPen);
    p.drawEllipse(0, 0, 16, 16);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString(letter));
    return QIcon(pixmap);
}

QPushButton* emailLink(QWidget* parent, QLineEdit* address, const QString& noAddress) {
    auto* mail = new QPushButton(QStringLiteral("Email"), parent);
    mail->setObjectName(QStringLiteral("LbEmail"));
    mail->setFlat(true);
    mail->setStyleSheet(QStringLiteral("text-align: left; padding: 0; color: palette(link);"));
    mail->setCursor(Qt::PointingHandCursor);
    // The address is read when the button is clicked, not when it is made; with `mail` as the
    // context object, the connection ends with the button.
    QObject::connect(mail, &QPushButton::clicked, mail, [address, noAddress] {
        const QString to = address->text().trimmed();
        if (to.isEmpty())
            ui().warning(noAddress);
        else
            QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + to));
    });
    return mail;
}

} // namespace pv

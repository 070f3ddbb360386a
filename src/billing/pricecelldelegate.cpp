/*
 * Gives each cell a QLineEdit editor whose length limit or alignment depends on which of the three
 * stored column indexes the cell is in; any other column gets the same editor with no limits.
 */
#include "billing/pricecelldelegate.h"

#include <QLineEdit>

namespace pv {

PriceCellDelegate::PriceCellDelegate(int nameColumn, int codeColumn, int priceColumn, QObject* parent)
    : QStyledItemDelegate(parent), nameColumn_(nameColumn), codeColumn_(codeColumn),
      priceColumn_(priceColumn) {}

QWidget* PriceCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                         const QModelIndex& index) const {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QStringLiteral("EdCelda"));
    if (index.column() == nameColumn_) {
        edit->setMaxLength(80);
    } else if (index.column() == codeColumn_) {
        edit->setMaxLength(20);
    } else if (index.column() == priceColumn_) {
        edit->setAlignment(Qt::AlignRight);
        // Runs only on user typing: setText does not emit textEdited, so the replacement does not
        // retrigger itself. The cursor is saved and restored because setText moves it to the end.
        connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& typed) {
            if (!typed.contains(u'.'))
                return;
            const int cursor = edit->cursorPosition();
            edit->setText(QString(typed).replace(u'.', u','));
            edit->setCursorPosition(cursor);
        });
    }
    return edit;
}

} // namespace pv
